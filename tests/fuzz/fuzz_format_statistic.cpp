// The text of the statistic against a second, exact computation of the
// display rule: the value taken apart into its integer significand and
// power of two, and every rounding decision made in integer arithmetic.
// Values come from all magnitudes, and often lie on or a few units in the
// last place beside a half (9999.5, 12344.9, 0.5).
#include "chisquare.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

static_assert(LDBL_MANT_DIG == 64, "the significand is taken as 64 bits");

namespace {

// ------------------------------------------------------- unsigned integers

// Little-endian 32-bit limbs, no leading zero limbs; zero has none.
using Big = std::vector<std::uint32_t>;

void trim(Big& n) {
  while (!n.empty() && n.back() == 0) n.pop_back();
}

Big from_u64(std::uint64_t value) {
  Big n{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  trim(n);
  return n;
}

Big times(const Big& n, std::uint32_t factor) {
  Big product;
  product.reserve(n.size() + 1);
  std::uint64_t carry = 0;
  for (std::uint32_t limb : n) {
    carry += std::uint64_t{limb} * factor;
    product.push_back(static_cast<std::uint32_t>(carry));
    carry >>= 32;
  }
  product.push_back(static_cast<std::uint32_t>(carry));
  trim(product);
  return product;
}

Big shifted_left(const Big& n, unsigned bits) {
  Big shifted(bits / 32, 0);
  const unsigned part = bits % 32;
  std::uint32_t carry = 0;
  for (std::uint32_t limb : n) {
    shifted.push_back(part == 0 ? limb : (limb << part) | carry);
    carry = part == 0 ? 0 : limb >> (32 - part);
  }
  shifted.push_back(carry);
  trim(shifted);
  return shifted;
}

bool less(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

// 10^power, kept once made: every power up to the largest long double's
// 4933 digits is needed again and again.
const Big& power_of_ten(int power) {
  static std::vector<Big> powers{from_u64(1)};
  while (static_cast<int>(powers.size()) <= power) powers.push_back(times(powers.back(), 10u));
  return powers[static_cast<std::size_t>(power)];
}

std::size_t bit_length(const Big& n) {
  if (n.empty()) return 0;
  std::size_t bits = 32 * (n.size() - 1);
  for (std::uint32_t top = n.back(); top != 0; top >>= 1) ++bits;
  return bits;
}

// ------------------------------------------------------ the exact reference

std::string expected_text(long double x, std::string_view separator) {
  // x = significand * 2^exponent exactly, as value / denominator with a
  // power of two below: frexp and ldexp only move the binary exponent.
  int exponent = 0;
  const long double fraction = std::frexp(x, &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  exponent -= 64;
  const auto value_shift = static_cast<unsigned>(std::max(exponent, 0));
  const auto denominator_shift = static_cast<unsigned>(std::max(-exponent, 0));
  const Big value = shifted_left(from_u64(significand), value_shift);
  // denominator * 10^power
  auto scaled_power_of_ten = [&](int power) {
    return shifted_left(power_of_ten(power), denominator_shift);
  };

  // D, the digits before the point: the least D with x < 10^D. The bit
  // lengths give a lower bound; powers of ten are then tried upwards.
  int digits = 0;
  if (!less(value, scaled_power_of_ten(0))) {
    const auto log2 =
        static_cast<double>(bit_length(value)) - static_cast<double>(denominator_shift) - 1;
    digits = std::max(0, static_cast<int>((log2 - 1) * 0.30102999566398));
    while (!less(value, scaled_power_of_ten(digits))) ++digits;
  }

  // q = floor(x / unit) with unit 1 up to four digits, else the unit of
  // the fourth significant digit; then one rounding, halves up.
  const Big unit = scaled_power_of_ten(std::max(digits - 4, 0));
  std::uint32_t low = 0, high = 9999;
  while (low < high) {
    const std::uint32_t middle = (low + high + 1) / 2;
    if (less(value, times(unit, middle)))
      high = middle - 1;
    else
      low = middle;
  }
  const bool up = !less(times(value, 2), times(unit, 2 * low + 1));
  std::uint32_t rounded = low + (up ? 1 : 0);

  if (digits <= 4 && rounded <= 9999) return std::to_string(rounded);
  int power = digits - 1;
  if (rounded == 10000) {
    rounded = 1000;
    ++power;
  }
  std::string significant = std::to_string(rounded);  // four digits
  while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
  std::string text(1, significant[0]);
  if (significant.size() > 1) text.append(separator).append(significant, 1);
  return text + 'E' + std::to_string(power);
}

// ---------------------------------------------------------- the inputs

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint64_t bytes(int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | byte();
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The long double nearest to digits * 10^power.
long double decimal(std::uint64_t digits, int power) {
  const std::string text = std::to_string(digits) + 'e' + std::to_string(power);
  return std::strtold(text.c_str(), nullptr);
}

long double value_from(Reader& in) {
  long double x = 0;
  switch (in.byte() % 4) {
    case 0: {  // any significand, mostly near the range of the statistic
      const std::uint64_t significand = in.bytes(8);
      const std::uint8_t pick = in.byte();
      const int exponent = pick < 200 ? pick - 100 : static_cast<int>(in.bytes(2) % 32765) - 16445;
      x = std::ldexp(static_cast<long double>(significand), exponent);
      break;
    }
    case 1:  // a decimal of up to nine digits, such as 12344.9
      x = decimal(in.bytes(4) % 1000000000, in.byte() % 61 - 30);
      break;
    case 2:  // a half at the rounding place: q.5 times a power of ten
      x = decimal((in.bytes(2) % 20000) * 10 + 5, in.byte() % 50 - 11);
      break;
    default: {  // the ends of the range
      const long double ends[] = {0.0L, LDBL_TRUE_MIN, LDBL_MIN, 1.0L, LDBL_MAX};
      x = ends[in.byte() % std::size(ends)];
      break;
    }
  }
  // A few units in the last place to either side.
  const int steps = in.byte() % 9 - 4;
  for (int i = 0; i < std::abs(steps); ++i) x = std::nextafter(x, steps < 0 ? 0.0L : LDBL_MAX);
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  const std::string_view separators[] = {".", ",", "\u066B"};
  const std::string_view separator = separators[in.byte() % std::size(separators)];
  const long double x = value_from(in);
  if (!std::isfinite(x) || x < 0) return 0;

  const std::string expected = expected_text(x, separator);
  const std::string got = uniscan::format_statistic(x, separator);
  if (got != expected) {
    std::fprintf(stderr, "format_statistic(%La = %.40Lg) gave \"%s\", the rule gives \"%s\"\n", x,
                 x, got.c_str(), expected.c_str());
    std::abort();
  }
  return 0;
}
