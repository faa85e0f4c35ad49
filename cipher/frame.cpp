/*
 * Does the work every driver shares: parsing counts, opening and checking files, loading key and
 * gamma files as words, putting the output in place and reporting the time. Each failure prints
 * through fail, which returns false, so a driver can return fail(...) at once. Drivers call
 * open_files first, then parse and load, then start_output once every input has been checked, and
 * last close_files and report_done.
 */
#include "frame.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "platform.h"

namespace morlak {

// Example: "  -12abc" skips the spaces, notes the sign, reads 12, stops at 'a' and gives -12. "",
// "abc" and "0" give nothing.
std::optional<std::int32_t> parse_count(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // The bound 2^31 lets "-2147483648" through, and it keeps long digit strings from overflowing
    // the 64-bit sum.
    if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // "2147483648" is refused here; "-2147483648" becomes INT32_MIN. Other negative values are
  // accepted.
  if (value == 0 || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool DriverFrame::fail(const char* message) {
  std::fputs(message, stdout);
  return false;
}

bool DriverFrame::fail(const Failure& failure) {
  fail(failure.message);
  if (failure.path != nullptr) {
    // Standard output keeps its fixed texts; what the system said goes beside them.
    std::fflush(stdout);
    std::fprintf(stderr, "morlak: %s: %s\n", failure.path, failure.reason.c_str());
  }
  return false;
}

Failure DriverFrame::input_failure(const std::string& reason) const {
  return {input_read_failed, paths_.input, reason};
}

Failure DriverFrame::output_failure(const std::string& reason) const {
  return {output_write_failed, paths_.output, reason};
}

bool DriverFrame::open_files(const OpenMessages& messages) {
  input_ = platform::open_regular_for_reading(paths_.input);
  if (!input_.is_open()) return fail({messages.input, paths_.input, platform::failure_reason()});
  // The output replaces its file: never let that destroy one of the inputs.
  for (const char* other : {paths_.input, paths_.key, paths_.gamma}) {
    // Compares device and inode, so a link to an input matches; an output path with no file yet
    // never matches.
    if (platform::same_file(paths_.output, other))
      return fail("Output file must differ from the input, key and gamm files!\n");
  }
  // Opened only after the check, so a clash never creates or touches the output.
  if (!output_.open(paths_.output))
    return fail({messages.output, paths_.output, platform::failure_reason()});
  input_size_ = platform::file_size(input_.get());
  if (input_size_ < 0) return fail(input_failure(platform::failure_reason()));
  std::printf("In file:\t%s   %" PRId64 " bytes\nOut file:\t%s\n", paths_.input, input_size_,
              paths_.output);
  std::fputs("Working...\n", stdout);
  // The clock starts once the files are open, so key and gamma loading is counted in the time.
  start_ms_ = platform::milliseconds_since_start();
  return true;
}

bool DriverFrame::parse(const char* text, std::int32_t& value) {
  const auto parsed = parse_count(text);
  if (!parsed) return fail("Value must be integer!\n");
  value = *parsed;
  return true;
}

bool DriverFrame::load_words(const char* path, const WordFileRule& rule, WordBuffer& words) {
  const platform::File file = platform::open_regular_for_reading(path);
  if (!file.is_open()) return fail({rule.open_failed, path, platform::failure_reason()});
  const std::int64_t size = platform::file_size(file.get());
  if (size < 0) return fail({rule.read_failed, path, platform::failure_reason()});
  // Tested before min_bytes, so an empty file gets its own message. With min_bytes 1, as in both
  // rules here, any non-empty file passes the next test.
  if (size == 0) return fail(rule.empty);
  if (size < rule.min_bytes) return fail(rule.too_short);
  const std::int64_t n = word_count(size);
  // Every index sum is formed in 32 bits, so no array may have more words.
  if (n > std::int64_t{UINT32_MAX} || !words.obtain(static_cast<std::size_t>(n)))
    return fail(out_of_memory);
  if (!load_word_file(file.get(), size, words.data()))
    return fail({rule.read_failed, path, platform::failure_reason()});
  return true;
}

bool DriverFrame::load_key_twice(const WordFileRule& rule) {
  if (!load_words(paths_.key, rule, key_words)) return false;
  if (!key_copy.obtain(key_words.size())) return fail(out_of_memory);
  // After this, key_copy equals key_words word for word and has the same length.
  std::copy_n(key_words.data(), key_words.size(), key_copy.data());
  return true;
}

bool DriverFrame::start_output() {
  // On failure, fail prints the message and makes the whole expression false.
  return output_.start() || fail(output_failure(platform::failure_reason()));
}

bool DriverFrame::close_files() {
  // The input is closed before the commit. A commit failure is reported as a failed output write.
  input_.close();
  return output_.commit() || fail(output_failure(platform::failure_reason()));
}

void DriverFrame::report_done(const char* closing_line) {
  const std::int64_t elapsed_ms = platform::milliseconds_since_start() - start_ms_;
  std::fputs(closing_line, stdout);
  // Example: 1234 ms prints as 1.234 seconds, right-aligned in ten columns.
  std::printf("Time:\t%10.10g seconds\n", static_cast<double>(elapsed_ms) * 0.001);
}

}  // namespace morlak
