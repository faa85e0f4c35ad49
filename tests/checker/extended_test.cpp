// Arithmetic with a 64-bit significand: the roundings that decide halves,
// and agreement with the x87 extended format where the machine has it.

#include "extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace uniscan {
namespace {

// 2^64 - 1: all 64 significand bits are set, so adding a half needs a rounding to decide the
// result.
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

// Exactly 0.5, since the quotient fits.
Extended half() { return Extended(1) / Extended(2); }

// 1/2 + 2^-64: a half with one bit far below it.
Extended just_over_half() {
  // top is 2^63. (2^63 + 1) / 2^63 = 1 + 2^-63 fits in 64 bits, and halving that gives 1/2 + 2^-64
  // exactly.
  const Extended top(std::uint64_t{1} << 63);
  return (top + Extended(1)) / top / Extended(2);
}

// Gives significand times 2^exponent; for example, scaled(1, 64) is 2^64.
long double scaled(std::uint64_t significand, int exponent) {
  return std::ldexp(static_cast<long double>(significand), exponent);
}

struct rounding_case {
  const char* name;
  Extended result;
  long double expected;
};

// (2^64 - 1) + 1/2 lies halfway between an odd and an even neighbour, so it rounds up to 2^64,
// while 2^64 - 2 is even and keeps its tie. The 2^-64 bit breaks a tie: up for a sum, down for a
// difference. (2^64 - 1)^2 = (2^64 - 2)·2^64 + 1, and the remainder of 1 is dropped.
TEST(CheckerExtended, TableOfRoundings) {
  const rounding_case cases[] = {
      {"a tie goes up to the even neighbour", Extended(all_ones) + half(), scaled(1, 64)},
      {"a tie goes down to the even neighbour", Extended(all_ones - 1) + half(),
       scaled(all_ones - 1, 0)},
      {"a bit far below a tie rounds a sum up", Extended(all_ones - 1) + just_over_half(),
       scaled(all_ones, 0)},
      {"a bit far below a tie rounds a difference down", Extended(all_ones - 1) - just_over_half(),
       scaled(all_ones - 2, 0)},
      {"a product keeps its nearest 64 bits", Extended(all_ones) * Extended(all_ones),
       scaled(all_ones - 1, 64)},
      {"a quotient is rounded from all its bits", Extended(1) / Extended(3),
       scaled(0xAAAAAAAAAAAAAAABu, -65)},
      {"an exact quotient", Extended(2043) / Extended(256), 7.98046875L},
      {"a difference below zero", Extended(3) - Extended(5), -2.0L},
      {"equal numbers cancel", Extended(10) - Extended(10), 0.0L},
      {"zero adds nothing", Extended() + Extended(7), 7.0L},
  };
  for (const rounding_case& c : cases) EXPECT_EQ(c.result.to_long_double(), c.expected) << c.name;
}

// value = magnitude / 2^shift, negated or not; exact in both formats.
struct operand {
  Extended ours;
  long double machine;
};

operand random_operand(std::mt19937_64& random) {
  // width runs from 1 to 64. Setting the top bit gives magnitude exactly width bits, and shift
  // runs from 0 to 63. Dividing by a power of two is exact, so both formats start from the same
  // value.
  const int width = static_cast<int>(random() % 64) + 1;
  const std::uint64_t magnitude = (random() >> (64 - width)) | (std::uint64_t{1} << (width - 1));
  const int shift = static_cast<int>(random() % 64);
  operand o{
      Extended(magnitude) / Extended(std::uint64_t{1} << shift),
      static_cast<long double>(magnitude) / static_cast<long double>(std::uint64_t{1} << shift)};
  // Negation is done as 0 - x, which is exact.
  if (random() % 2 != 0) o = {Extended() - o.ours, -o.machine};
  return o;
}

TEST(CheckerExtended, SameAsTheX87FormatForRandomOperands) {
  // Results can match bit for bit only where long double has a 64-bit significand.
  if (std::numeric_limits<long double>::digits != 64)
    GTEST_SKIP() << "long double is not the x87 extended format on this machine";
  constexpr std::uint64_t seed = 20240611;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 random(seed);
  // 100000 random pairs, each checked in all four operations. ASSERT stops at the first mismatch
  // and prints its operands.
  for (int i = 0; i < 100000; ++i) {
    const operand a = random_operand(random);
    const operand b = random_operand(random);
    ASSERT_EQ((a.ours + b.ours).to_long_double(), a.machine + b.machine)
        << a.machine << " + " << b.machine;
    ASSERT_EQ((a.ours - b.ours).to_long_double(), a.machine - b.machine)
        << a.machine << " - " << b.machine;
    ASSERT_EQ((a.ours * b.ours).to_long_double(), a.machine * b.machine)
        << a.machine << " * " << b.machine;
    ASSERT_EQ((a.ours / b.ours).to_long_double(), a.machine / b.machine)
        << a.machine << " / " << b.machine;
  }
}

}  // namespace
}  // namespace uniscan
