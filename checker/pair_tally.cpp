#include "pair_tally.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace uniscan {

namespace {
constexpr std::size_t pair_values = 65536;
}

PairTally::PairTally(std::uint64_t fold_bytes, std::uint64_t single_bytes)
    : fold_bytes_(fold_bytes), single_bytes_(single_bytes) {}

void PairTally::add(std::span<const unsigned char> bytes) noexcept {
  if (!pairs_) {
    if (bytes.size() <= single_bytes_) {
      single_bytes_ -= bytes.size();
      for (const unsigned char b : bytes) ++bytes_[b];
      return;
    }
    // Without memory for the table, every byte is counted one by one.
    pairs_.reset(new (std::nothrow) std::uint32_t[pair_values]());
    if (!pairs_) {
      single_bytes_ = UINT64_MAX;
      for (const unsigned char b : bytes) ++bytes_[b];
      return;
    }
  }
  if (unfolded_ + bytes.size() > fold_bytes_) fold();
  unfolded_ += bytes.size();
  const unsigned char* p = bytes.data();
  std::size_t n = bytes.size();
  std::uint32_t* const pairs = pairs_.get();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    // The pairs are (byte 0, 1), (2, 3) and so on in either byte order;
    // which byte of a pair lands in the high half does not matter.
    ++pairs[word & 0xffff];
    ++pairs[(word >> 16) & 0xffff];
    ++pairs[(word >> 32) & 0xffff];
    ++pairs[word >> 48];
  }
  for (; i < n; ++i) ++bytes_[p[i]];
}

void PairTally::fold() noexcept {
  if (!pairs_) return;
  std::uint32_t* const pairs = pairs_.get();
  for (std::size_t pair = 0; pair < pair_values; ++pair) {
    bytes_[pair & 0xff] += pairs[pair];
    bytes_[pair >> 8] += pairs[pair];
    pairs[pair] = 0;
  }
  unfolded_ = 0;
}

void PairTally::add_to(CounterTable& counts) noexcept {
  fold();
  for (std::size_t value = 0; value < counts.size(); ++value) counts[value] += bytes_[value];
}

}  // namespace uniscan
