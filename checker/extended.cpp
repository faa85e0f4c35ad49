#include "extended.h"

#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace uniscan {

static_assert(std::numeric_limits<long double>::digits >= 64,
              "the statistic is handed on as a long double, which must hold 64 significant bits");

Extended::Extended(std::uint64_t whole) {
  if (whole != 0) {
    const int shift = std::countl_zero(whole);
    significand_ = whole << shift;
    exponent_ = -shift;
  }
}

Extended Extended::rounded(uint128 significand, int exponent, bool negative, bool inexact_below) {
  Extended result;
  if (significand == 0) return result;
  const auto high = static_cast<std::uint64_t>(significand >> 64);
  const int width =
      static_cast<int>(high != 0 ? 64 + std::bit_width(high)
                                 : std::bit_width(static_cast<std::uint64_t>(significand)));
  result.negative_ = negative;
  if (width <= 64) {  // exact
    result.significand_ = static_cast<std::uint64_t>(significand) << (64 - width);
    result.exponent_ = exponent - (64 - width);
    return result;
  }
  const int dropped = width - 64;
  auto kept = static_cast<std::uint64_t>(significand >> dropped);
  const uint128 rest = significand & ((uint128{1} << dropped) - 1);
  const uint128 half = uint128{1} << (dropped - 1);
  result.exponent_ = exponent + dropped;
  if (rest > half || (rest == half && (inexact_below || (kept & 1) != 0))) {
    if (++kept == 0) {  // carried out of the top bit
      kept = std::uint64_t{1} << 63;
      ++result.exponent_;
    }
  }
  result.significand_ = kept;
  return result;
}

Extended operator+(Extended a, Extended b) {
  if (b.significand_ == 0) return a;
  if (a.significand_ == 0) return b;
  if (a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ < b.significand_))
    std::swap(a, b);
  // a, the larger, moved up by 63 bits leaves room for the carry; b's bits
  // that fall below the 128 are only told apart from zero.
  constexpr int headroom = 63;
  const int gap = a.exponent_ - b.exponent_;
  const Extended::uint128 big = Extended::uint128{a.significand_} << headroom;
  Extended::uint128 small;
  bool inexact_below = false;
  if (gap <= headroom) {
    small = Extended::uint128{b.significand_} << (headroom - gap);
  } else if (gap - headroom < 64) {
    const int shift = gap - headroom;
    small = b.significand_ >> shift;
    inexact_below = (b.significand_ & ((std::uint64_t{1} << shift) - 1)) != 0;
  } else {
    small = 0;
    inexact_below = true;
  }
  const int exponent = a.exponent_ - headroom;
  if (a.negative_ == b.negative_)
    return Extended::rounded(big + small, exponent, a.negative_, inexact_below);
  // Cut-off bits of b lower the difference below big - small: by less
  // than one, so one less with bits below it.
  return Extended::rounded(big - small - (inexact_below ? 1 : 0), exponent, a.negative_,
                           inexact_below);
}

Extended operator-(Extended a, Extended b) {
  b.negative_ = !b.negative_ && b.significand_ != 0;
  return a + b;
}

Extended operator*(Extended a, Extended b) {
  const Extended::uint128 product = Extended::uint128{a.significand_} * b.significand_;  // exact
  return Extended::rounded(product, a.exponent_ + b.exponent_, a.negative_ != b.negative_, false);
}

Extended operator/(Extended a, Extended b) {
  // 64 or 65 quotient bits, then two more, so that rounding sees the bit
  // after the last one kept and whether anything follows.
  const Extended::uint128 dividend = Extended::uint128{a.significand_} << 64;
  Extended::uint128 quotient = dividend / b.significand_;
  Extended::uint128 remainder = dividend % b.significand_;
  quotient = (quotient << 2) | ((remainder << 2) / b.significand_);
  remainder = (remainder << 2) % b.significand_;
  return Extended::rounded(quotient, a.exponent_ - b.exponent_ - 66, a.negative_ != b.negative_,
                           remainder != 0);
}

long double Extended::to_long_double() const {
  const long double magnitude = std::ldexp(static_cast<long double>(significand_), exponent_);
  return negative_ ? -magnitude : magnitude;
}

}  // namespace uniscan
