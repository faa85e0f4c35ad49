// Numbers with a 64-bit significand, every result rounded to nearest with
// ties to even: the arithmetic of the x87 extended format, done in integers.
// The statistic is defined in that arithmetic, and a machine whose long
// double is another format (IEEE quadruple on s390x, for one) rounds its
// halves the other way now and then: 981.5 where x87 gives 981.4999...
#pragma once

#include <cstdint>

namespace uniscan {

class Extended {
 public:
  constexpr Extended() = default;  // zero
  explicit Extended(std::uint64_t whole);

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);  // b is not zero

  // Exact: long double has a significand of at least 64 bits wherever
  // this is built.
  long double to_long_double() const;

 private:
  __extension__ using uint128 = unsigned __int128;

  // significand * 2^exponent, rounded to 64 bits; inexact_below says that
  // nonzero bits were cut off below the last bit of significand, which then
  // holds at least 66 bits.
  static Extended rounded(uint128 significand, int exponent, bool negative, bool inexact_below);

  // (-1)^negative * significand_ * 2^exponent_; the top bit of a nonzero
  // significand is set, and zero has no sign. Exponents are not limited:
  // the statistic stays far from overflow and from subnormal numbers.
  std::uint64_t significand_ = 0;
  int exponent_ = 0;
  bool negative_ = false;
};

}  // namespace uniscan
