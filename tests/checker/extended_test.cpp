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

constexpr std::uint64_t all_ones = ~std::uint64_t{0};

extended half() { return extended(1) / extended(2); }

// 1/2 + 2^-64: a half with one bit far below it.
extended just_over_half()
{
    const extended top(std::uint64_t{1} << 63);
    return (top + extended(1)) / top / extended(2);
}

long double scaled(std::uint64_t significand, int exponent)
{
    return std::ldexp(static_cast<long double>(significand), exponent);
}

struct rounding_case {
    const char* name;
    extended result;
    long double expected;
};

TEST(CheckerExtended, TableOfRoundings)
{
    const rounding_case cases[] = {
        {"a tie goes up to the even neighbour", extended(all_ones) + half(), scaled(1, 64)},
        {"a tie goes down to the even neighbour", extended(all_ones - 1) + half(),
         scaled(all_ones - 1, 0)},
        {"a bit far below a tie rounds a sum up", extended(all_ones - 1) + just_over_half(),
         scaled(all_ones, 0)},
        {"a bit far below a tie rounds a difference down", extended(all_ones - 1) - just_over_half(),
         scaled(all_ones - 2, 0)},
        {"a product keeps its nearest 64 bits", extended(all_ones) * extended(all_ones),
         scaled(all_ones - 1, 64)},
        {"a quotient is rounded from all its bits", extended(1) / extended(3),
         scaled(0xAAAAAAAAAAAAAAABu, -65)},
        {"an exact quotient", extended(2043) / extended(256), 7.98046875L},
        {"a difference below zero", extended(3) - extended(5), -2.0L},
        {"equal numbers cancel", extended(10) - extended(10), 0.0L},
        {"zero adds nothing", extended() + extended(7), 7.0L},
    };
    for (const rounding_case& c : cases)
        EXPECT_EQ(c.result.to_long_double(), c.expected) << c.name;
}

// value = magnitude / 2^shift, negated or not; exact in both formats.
struct operand {
    extended ours;
    long double machine;
};

operand random_operand(std::mt19937_64& random)
{
    const int width = static_cast<int>(random() % 64) + 1;
    const std::uint64_t magnitude = (random() >> (64 - width)) | (std::uint64_t{1} << (width - 1));
    const int shift = static_cast<int>(random() % 64);
    operand o{extended(magnitude) / extended(std::uint64_t{1} << shift),
              static_cast<long double>(magnitude) / static_cast<long double>(std::uint64_t{1} << shift)};
    if (random() % 2 != 0)
        o = {extended() - o.ours, -o.machine};
    return o;
}

TEST(CheckerExtended, SameAsTheX87FormatForRandomOperands)
{
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not the x87 extended format on this machine";
    constexpr std::uint64_t seed = 20240611;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 random(seed);
    for (int i = 0; i < 100000; ++i) {
        const operand a = random_operand(random);
        const operand b = random_operand(random);
        ASSERT_EQ((a.ours + b.ours).to_long_double(), a.machine + b.machine) << a.machine << " + " << b.machine;
        ASSERT_EQ((a.ours - b.ours).to_long_double(), a.machine - b.machine) << a.machine << " - " << b.machine;
        ASSERT_EQ((a.ours * b.ours).to_long_double(), a.machine * b.machine) << a.machine << " * " << b.machine;
        ASSERT_EQ((a.ours / b.ours).to_long_double(), a.machine / b.machine) << a.machine << " / " << b.machine;
    }
}

}  // namespace
}  // namespace uniscan
