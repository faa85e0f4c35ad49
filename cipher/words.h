// Words and the word arithmetic that every cipher step uses.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morlak {

using Word = std::uint32_t;

inline constexpr std::int64_t bytes_per_word = 4;

// Whole words a file of `size` bytes fills; a final partial word counts.
constexpr std::int64_t word_count(std::int64_t size) {
  return size / bytes_per_word + (size % bytes_per_word != 0 ? 1 : 0);
}

// Rotation amounts are taken mod 32.
constexpr Word rotr32(Word x, Word n) { return std::rotr(x, static_cast<int>(n & 31U)); }
constexpr Word rotl32(Word x, Word n) { return std::rotl(x, static_cast<int>(n & 31U)); }

// The magnitude of a word read as a signed 32-bit value (that of -2^31 is 2^31).
constexpr Word magnitude(Word x) { return (x & 0x80000000U) != 0 ? 0U - x : x; }

// A divisor fixed for a whole run. Division is the slowest part of every step,
// so the remainder uses a mask for a power of two (key and gamma files of 2^k
// words are common) and otherwise a precomputed reciprocal (Lemire's fastmod),
// exact for every 32-bit dividend and divisor.
class MaskModulus {
 public:
  constexpr explicit MaskModulus(Word n) : n_(n), mask_(n - 1) {}
  constexpr Word value() const { return n_; }
  constexpr Word of(Word x) const { return x & mask_; }

 private:
  Word n_;
  Word mask_;
};

class ReciprocalModulus {
 public:
  constexpr explicit ReciprocalModulus(Word n) : n_(n), reciprocal_(UINT64_MAX / n + 1) {}
  constexpr Word value() const { return n_; }
  constexpr Word of(Word x) const {
    const std::uint64_t low = reciprocal_ * x;
    return static_cast<Word>((static_cast<uint128>(low) * n_) >> 64);
  }

 private:
  __extension__ using uint128 = unsigned __int128;
  Word n_;
  std::uint64_t reciprocal_;
};

// Either of the two, chosen by the divisor. A hot loop calls visit() once to be
// compiled for the kind it got, sparing each remainder the choice.
class Modulus {
 public:
  // A power of two (0 included, which has no remainders) never uses the reciprocal.
  constexpr explicit Modulus(Word n)
      : power_of_two_((n & (n - 1)) == 0), mask_(n), reciprocal_(power_of_two_ ? 2 : n) {}
  constexpr Word value() const { return mask_.value(); }
  constexpr Word of(Word x) const { return power_of_two_ ? mask_.of(x) : reciprocal_.of(x); }
  template <class F>
  constexpr decltype(auto) visit(F&& f) const {
    return power_of_two_ ? f(mask_) : f(reciprocal_);
  }

 private:
  bool power_of_two_;
  MaskModulus mask_;
  ReciprocalModulus reciprocal_;
};

// |x| mod n, x read as signed.
template <class M>
constexpr Word abs_mod(Word x, const M& n) {
  return n.of(magnitude(x));
}

// An index from base + value that differs from base whenever n >= 2.
template <class M>
constexpr Word distinct_index(Word base, Word value, const M& n) {
  const Word t = abs_mod(base + value, n);
  if (t != base) [[likely]]
    return t;
  return base + 1 > n.value() - 1 ? 0 : base + 1;
}

inline Word load32_le(const unsigned char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

inline void store32_le(unsigned char* p, Word w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  std::memcpy(p, &w, sizeof w);
}

// Words as read from a file (little-endian) made host words, in place; nothing
// to do on a little-endian host.
inline void from_little_endian(Word* words, std::size_t n) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t t = 0; t < n; ++t) words[t] = __builtin_bswap32(words[t]);
  } else {
    (void)words;
    (void)n;
  }
}

// Host words made little-endian for a file, in place: the same swap.
inline void to_little_endian(Word* words, std::size_t n) { from_little_endian(words, n); }

// Fills words[0 .. word_count(size)) from an open file of `size` bytes; a final
// partial word is zero-extended. False when the file cannot be read whole.
bool load_word_file(int fd, std::int64_t size, Word* words);

}  // namespace morlak
