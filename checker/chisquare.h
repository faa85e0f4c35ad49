// How evenly the byte values of a file are spread: the 256 byte counts,
// Pearson's chi-square statistic against the even spread, and its text.
#pragma once

#include "check_error.h"
#include "counter_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace uniscan {

struct ByteHistogram {
  CounterTable byte_counts{};
  std::uint64_t size = 0;  // N: the bytes counted, the sum of byte_counts
};

// One read buffer per counting thread, reused for every read.
inline constexpr std::size_t read_block_size = std::size_t{1} << 20;
// Files from this size on are split between the processor's cores; below
// it, starting a thread costs more than it saves.
inline constexpr std::uint64_t parallel_threshold = std::uint64_t{8} << 20;

// Counts every byte of the named file. Throws CheckError when the file
// cannot be opened, read or closed.
ByteHistogram count_bytes(const std::string& file_name);

// The statistic over the byte values 0 to 255 with expectation size/256,
// summed in extended precision in ascending byte order. Throws
// CheckError("Invalid floating point operation") when size is 0.
long double chi_square(const CounterTable& byte_counts, std::uint64_t size);

// The display form: up to 4 digits a whole number ("294"), beyond that 4
// significant digits in scientific form ("2.55E4"), halves rounded up.
// The separator appears only in the scientific form.
std::string format_statistic(long double statistic, std::string_view decimal_separator);

// The statistic of `histogram` as batch mode and the window show it, with
// the user's decimal separator. Throws CheckError for an empty file.
std::string statistic_text(const ByteHistogram& histogram);

}  // namespace uniscan
