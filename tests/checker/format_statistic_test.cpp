// The text of the statistic: whole numbers up to four digits, four
// significant digits in scientific form beyond, halves rounded up from the
// full value.

#include "chisquare.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace uniscan {
namespace {

struct TextCase {
  long double value;
  const char* text;  // with a full stop as separator
};

constexpr TextCase text_cases[] = {
    {0.0L, "0"},
    {0.49L, "0"},
    {0.5L, "1"},
    {7.0L, "7"},
    {255.0L, "255"},
    {293.5L, "294"},
    {9999.0L, "9999"},
    {9999.4L, "9999"},
    {9999.5L, "1E4"},  // rounds to five digits: scientific
    {10000.0L, "1E4"},
    {12344.9L, "1.234E4"},  // one rounding from the full value, not two
    {12345.0L, "1.235E4"},  // an exact half goes up, not to even
    {12345.6L, "1.235E4"},
    {25500.0L, "2.55E4"},
    {99999.6L, "1E5"},  // the carry moves the power of ten
    {99995.0L, "1E5"},
    {99994.9L, "9.999E4"},
    {99944.0L, "9.994E4"},
    {100100.0L, "1.001E5"},
    {1234567.0L, "1.235E6"},
    {547608329726.0L, "5.476E11"},
    {1.5e30L, "1.5E30"},
};

TEST(CheckerFormatStatistic, TableWithFullStopAndComma) {
  for (const TextCase& c : text_cases) {
    std::string with_comma = c.text;
    std::replace(with_comma.begin(), with_comma.end(), '.', ',');
    EXPECT_EQ(format_statistic(c.value, "."), c.text) << static_cast<double>(c.value);
    EXPECT_EQ(format_statistic(c.value, ","), with_comma) << static_cast<double>(c.value);
  }
}

TEST(CheckerFormatStatistic, SeparatorOfSeveralBytesIsWrittenWhole) {
  EXPECT_EQ(format_statistic(25500.0L, "\u066B"), "2\u066B55E4");
}

TEST(CheckerFormatStatistic, ValueThatIsNoNumberIsRefused) {
  for (long double bad : {-1.0L, __builtin_nanl(""), __builtin_infl()})
    EXPECT_THROW(format_statistic(bad, "."), CheckError);
}

}  // namespace
}  // namespace uniscan
