#include "chisquare.h"

#include "check_error.h"
#include "extended.h"
#include "pair_tally.h"
#include "platform.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace uniscan {

// ---------------------------------------------------------------- counting

namespace {

constexpr unsigned max_counting_threads = 4;

std::unique_ptr<unsigned char[]> make_read_block() {
  return std::make_unique_for_overwrite<unsigned char[]>(read_block_size);
}

// Reads from the current position to the end; fits pipes and devices too.
void count_sequentially(platform::File& file, PairTally& counts) {
  auto block = make_read_block();
  while (std::size_t got = file.read_some({block.get(), read_block_size}))
    counts.add({block.get(), got});
}

// Reads [begin, end) through block, which has read_block_size bytes;
// end = UINT64_MAX reads to the end of the file.
void count_part(const platform::File& file, std::uint64_t begin, std::uint64_t end,
                PairTally& counts, unsigned char* block) {
  for (std::uint64_t at = begin; at < end;) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(read_block_size, end - at));
    std::size_t got = file.read_some_at({block, want}, at);
    if (got == 0) break;
    counts.add({block, got});
    at += got;
  }
}

unsigned counting_threads_for(std::uint64_t size) {
  if (size < parallel_threshold) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, max_counting_threads);
}

// The threads take the next read block in turn, so that a core the machine
// slows down simply counts fewer blocks. The thread with the last block reads
// on to the end, taking in whatever the file grew by since its size was taken.
void count_in_parallel(const platform::File& file, std::uint64_t size,
                       std::vector<PairTally>& parts) {
  std::atomic<std::uint64_t> next_block{0};
  std::vector<std::exception_ptr> failures(parts.size());
  const auto count_blocks = [&](std::size_t t) noexcept {
    try {
      auto block = make_read_block();
      for (;;) {
        std::uint64_t begin = next_block.fetch_add(read_block_size, std::memory_order_relaxed);
        if (begin >= size) return;
        std::uint64_t end = size - begin <= read_block_size ? UINT64_MAX : begin + read_block_size;
        count_part(file, begin, end, parts[t], block.get());
      }
    } catch (...) {
      failures[t] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> workers;
    for (std::size_t t = 1; t < parts.size(); ++t) workers.emplace_back(count_blocks, t);
    count_blocks(0);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

ByteHistogram count_bytes(const std::string& file_name) {
  platform::File file = platform::File::open_for_reading(file_name);
  std::uint64_t size = file.size();
  unsigned threads = counting_threads_for(size);
  std::vector<PairTally> parts(threads);
  if (threads == 1)
    count_sequentially(file, parts[0]);
  else
    count_in_parallel(file, size, parts);
  file.close();

  ByteHistogram histogram;
  for (PairTally& part : parts) part.add_to(histogram.byte_counts);
  for (std::uint64_t count : histogram.byte_counts) histogram.size += count;
  return histogram;
}

// --------------------------------------------------------------- statistic

long double chi_square(const CounterTable& byte_counts, std::uint64_t size) {
  // An empty file has no expectation to compare with (0/0).
  if (size == 0) throw CheckError("Invalid floating point operation");
  const Extended expected = Extended(size) / Extended(256);  // exact
  Extended sum;
  for (std::uint64_t count : byte_counts) {
    const Extended difference = Extended(count) - expected;
    sum = sum + difference * difference / expected;
  }
  return sum.to_long_double();
}

// ------------------------------------------------------------ display form

namespace {

constexpr int significant_digits = 4;
constexpr long double first_scientific_value = 10000.0L;

// The first four significant digits of x >= 9999.5, rounded half up from
// the full value, and the power of ten of the first one. The carry takes
// 9999.5 up to 1E4 just as it takes 99995 up to 1E5.
struct DecimalDigits {
  char digits[significant_digits];
  int exponent;
};

DecimalDigits round_to_four_digits(long double x) {
  // 40 digits tell a true half from a value a long double ulp off it.
  char text[64];
  auto written =
      std::to_chars(std::begin(text), std::end(text), x, std::chars_format::scientific, 39);
  std::string_view s(text, static_cast<std::size_t>(written.ptr - text));  // "d.ddd...e+XX"
  DecimalDigits result{};
  result.digits[0] = s[0];
  for (int i = 1; i < significant_digits; ++i)
    result.digits[i] = s[static_cast<std::size_t>(i + 1)];
  const char* power = s.data() + s.find('e') + 1;
  if (*power == '+') ++power;
  std::from_chars(power, s.data() + s.size(), result.exponent);

  if (s[significant_digits + 1] >= '5') {
    int i = significant_digits - 1;
    while (i >= 0 && result.digits[i] == '9') result.digits[i--] = '0';
    if (i >= 0) {
      ++result.digits[i];
    } else {  // 9999.5... became 10000...
      result.digits[0] = '1';
      ++result.exponent;
    }
  }
  return result;
}

std::string scientific_text(const DecimalDigits& d, std::string_view decimal_separator) {
  std::string text(1, d.digits[0]);
  int last = significant_digits - 1;
  while (last > 0 && d.digits[last] == '0') --last;
  if (last > 0) {
    text += decimal_separator;
    text.append(d.digits + 1, static_cast<std::size_t>(last));
  }
  return text + 'E' + std::to_string(d.exponent);
}

}  // namespace

std::string format_statistic(long double statistic, std::string_view decimal_separator) {
  if (!std::isfinite(statistic) || statistic < 0)
    throw CheckError("Invalid floating point operation");
  const long double whole = std::round(statistic);  // halves away from 0: up
  if (whole < first_scientific_value) return std::to_string(static_cast<unsigned>(whole));
  return scientific_text(round_to_four_digits(statistic), decimal_separator);
}

std::string statistic_text(const ByteHistogram& histogram) {
  return format_statistic(chi_square(histogram.byte_counts, histogram.size),
                          platform::decimal_separator());
}

}  // namespace uniscan
