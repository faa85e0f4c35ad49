// Files of 2 GiB and more: every count and the size need more than 31 bits.
// The file is sparse, so it costs no disk space, only reading time.

#include "chisquare.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace uniscan {
namespace {

TEST(CheckerLargeFile, TwoGibibytesAndTwoBytes)
{
    constexpr std::uint64_t zeros = std::uint64_t{1} << 31;
    test::temp_folder folder;
    const std::filesystem::path file = folder / "large.bin";
    int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::pwrite(descriptor, "xy", 2, static_cast<off_t>(zeros)), 2);
    ASSERT_EQ(::close(descriptor), 0);

    byte_histogram histogram = count_bytes(file.string());

    counter_table expected{};
    expected[0] = zeros;
    expected['x'] = 1;
    expected['y'] = 1;
    EXPECT_EQ(histogram.size, zeros + 2);
    EXPECT_EQ(histogram.byte_counts, expected);
    // 256 * (2^62 + 2) / (2^31 + 2) - (2^31 + 2) = 547608329726.0...
    EXPECT_EQ(format_statistic(chi_square(histogram.byte_counts, histogram.size), "."), "5.476E11");
}

}  // namespace
}  // namespace uniscan
