// Byte counting at two bytes per increment: the counts of byte pairs, in a
// table of 65536 counters small enough to stay in the second-level cache. A
// byte's count is its row sum plus its column sum in that table.
#pragma once

#include "counter_table.h"

#include <cstdint>
#include <memory>
#include <span>

namespace uniscan {

class PairTally {
 public:
  // Every counter holds at most half the bytes added since the last fold,
  // so folding at least every 2^32 bytes keeps them within 32 bits.
  static constexpr std::uint64_t default_fold_bytes = std::uint64_t{1} << 32;

  // The first bytes, up to this many, are counted one by one: a small file
  // would spend more on zeroing the pair table's 256 KiB than on counting
  // (a batch run on 1000 bytes took twice as long with the table).
  static constexpr std::uint64_t default_single_bytes = std::uint64_t{64} << 10;

  explicit PairTally(std::uint64_t fold_bytes = default_fold_bytes,
                     std::uint64_t single_bytes = default_single_bytes);

  void add(std::span<const unsigned char> bytes) noexcept;
  // Adds every byte counted so far to counts.
  void add_to(CounterTable& counts) noexcept;

 private:
  void fold() noexcept;

  std::unique_ptr<std::uint32_t[]> pairs_;  // made when the single bytes are done
  CounterTable bytes_{};                    // folded counts, and the bytes counted one by one
  std::uint64_t unfolded_ = 0;
  std::uint64_t fold_bytes_;
  std::uint64_t single_bytes_;  // how many more bytes are counted one by one
};

}  // namespace uniscan
