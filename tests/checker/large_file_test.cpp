// Files of 2 GiB and more: every count and the size need more than 31 bits,
// and past 4 GiB more than 32.
// The file is sparse, so it costs no disk space, only reading time.

#include "chisquare.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <string>

namespace uniscan {
namespace {

// Zeros, then a few distinct bytes at the end: past 2^31 and past 2^32.
TEST(CheckerLargeFile, SparseFilesPastTwoAndFourGibibytes) {
  struct LargeCase {
    std::uint64_t zeros;
    std::string tail;
    std::string statistic;  // 256 * (zeros^2 + tail) / size - size, to 4 digits
  };
  const LargeCase cases[] = {
      {std::uint64_t{1} << 31, "xy", "5.476E11"},     // 547608329726.0...
      {std::uint64_t{1} << 32, "vwxyz", "1.095E12"},  // 1095216659195.0...
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.zeros + c.tail.size());
    test::TempFolder folder;
    const std::filesystem::path file = folder / "large.bin";
    int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::pwrite(descriptor, c.tail.data(), c.tail.size(), static_cast<off_t>(c.zeros)),
              static_cast<ssize_t>(c.tail.size()));
    ASSERT_EQ(::close(descriptor), 0);

    ByteHistogram histogram = count_bytes(file.string());

    CounterTable expected{};
    expected[0] = c.zeros;
    for (char byte : c.tail) expected[static_cast<unsigned char>(byte)] = 1;
    EXPECT_EQ(histogram.size, c.zeros + c.tail.size());
    EXPECT_EQ(histogram.byte_counts, expected);
    EXPECT_EQ(format_statistic(chi_square(histogram.byte_counts, histogram.size), "."),
              c.statistic);
  }
}

}  // namespace
}  // namespace uniscan
