// The statistic of small files, from the bytes on disk to its text.

#include "chisquare.h"
#include "error_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace uniscan {
namespace {

using test::each_value;
using test::squares_mod_251;

struct StatisticCase {
  const char* name;
  std::string content;
  std::optional<long double> statistic;  // where it is a whole number
  const char* text;
};

const StatisticCase statistic_cases[] = {
    {"one byte 0", std::string(1, '\0'), 255.0L, "255"},
    {"one byte 255", std::string(1, '\xFF'), 255.0L, "255"},
    {"100 equal bytes", std::string(100, 'a'), 25500.0L, "2.55E4"},
    {"3 equal bytes", std::string(3, 'z'), 765.0L, "765"},
    {"each value once", each_value(0, 255), 0.0L, "0"},
    {"each value 1000 times", each_value(0, 255, 1000), 0.0L, "0"},
    {"values 0 to 127 once", each_value(0, 127), 128.0L, "128"},
    {"8 values once", each_value(0, 7), 248.0L, "248"},
    {"227 values 9 times", each_value(0, 226, 9), 261.0L, "261"},
    {"10001 bytes", squares_mod_251(10001), std::nullopt, "1.036E4"},
    {"10002 bytes", squares_mod_251(10002), std::nullopt, "1.036E4"},
    // Exactly 298.5 and 777.5, but the terms are rounded to 64 bits on the
    // way, which lands the sums just below and just above the half.
    {"one value 30 times, 234 values 13 times", each_value(0, 0, 30) + each_value(1, 234, 13),
     std::nullopt, "298"},
    {"one value 38 times, 230 values 31 times", each_value(0, 0, 38) + each_value(1, 230, 31),
     std::nullopt, "778"},
};

TEST(CheckerChiSquare, TableOfFiles) {
  test::TempFolder folder;
  for (const StatisticCase& c : statistic_cases) {
    SCOPED_TRACE(c.name);
    ByteHistogram histogram = count_bytes(folder.write("input.bin", c.content).string());
    ASSERT_EQ(histogram.size, c.content.size());
    long double statistic = chi_square(histogram.byte_counts, histogram.size);
    if (c.statistic) {
      EXPECT_EQ(statistic, *c.statistic);
    }
    EXPECT_EQ(format_statistic(statistic, "."), c.text);
  }
}

TEST(CheckerChiSquare, EmptyFileIsInvalidOperation) {
  test::TempFolder folder;
  ByteHistogram histogram = count_bytes(folder.write("empty.bin", "").string());
  EXPECT_EQ(histogram.size, 0u);
  EXPECT_EQ(histogram.byte_counts, CounterTable{});
  EXPECT_EQ(test::error_text_of([&] { chi_square(histogram.byte_counts, histogram.size); }),
            "Invalid floating point operation");
}

}  // namespace
}  // namespace uniscan
