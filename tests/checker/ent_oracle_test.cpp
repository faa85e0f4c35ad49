// Debian's `ent` computes the same statistic on its own; it prints two
// decimals, so the two must agree to within half a hundredth.

#include "chisquare.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace uniscan {
namespace {

// The statistic as `ent` prints it: "... samples is 243.51, and ..."
std::optional<double> ent_statistic(const std::filesystem::path& file) {
  // The name is single-quoted for the shell. LC_ALL=C makes ent print a full stop as its decimal
  // point, the form strtod reads in the C locale. Its stderr is dropped so only the report is
  // read.
  std::string command = "LC_ALL=C ent '" + file.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string report;
  char buffer[512];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) report.append(buffer, got);
  // A nonzero exit status of ent, or a failed pclose, means there is no statistic to compare.
  if (::pclose(pipe) != 0) return std::nullopt;
  const std::string lead = "Chi square distribution for ";
  std::size_t at = report.find(lead);
  if (at == std::string::npos) return std::nullopt;
  // The number follows the first " is " after the lead. For "... samples is 243.51, and", strtod
  // reads 243.51 and stops at the comma.
  at = report.find(" is ", at);
  return std::strtod(report.c_str() + at + 4, nullptr);
}

TEST(CheckerEntOracle, SameStatisticAsEnt) {
  // command -v exits nonzero when ent is missing, so the test is skipped rather than failed.
  if (std::system("command -v ent >/dev/null 2>&1") != 0) GTEST_SKIP() << "ent is not installed";
  constexpr std::uint32_t seed = 7;
  std::cout << "random seed " << seed << '\n';
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"random", test::random_bytes(100000, seed)},
      {"random, odd length", test::random_bytes(65537, seed + 1)},
      {"squares mod 251", test::squares_mod_251(50000)},
      {"text", std::string(3000, 'e') + test::each_value('a', 'z', 50) + std::string(200, ' ')},
  };
  test::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = folder.write("input.bin", c.content);
    std::optional<double> expected = ent_statistic(file);
    ASSERT_TRUE(expected) << "no statistic in ent's report";
    ByteHistogram histogram = count_bytes(file.string());
    // ent rounds to two decimals, which moves its value by up to 0.005. The extra 0.0001 allows
    // for the conversion to double.
    EXPECT_NEAR(static_cast<double>(chi_square(histogram.byte_counts, histogram.size)), *expected,
                0.0051);
  }
}

}  // namespace
}  // namespace uniscan
