/*
 * Shows a percentage, a rate and a remaining time on standard error while a run advances, and
 * erases that line on destruction. Nothing is drawn unless standard error is a terminal, but done
 * bytes are still counted.
 */
#include "progress.h"

#include <cstdio>

#include "platform.h"

namespace morlak {

namespace {
constexpr std::int64_t redraw_ms = 100;
}

Progress::Progress(std::int64_t total_bytes)
    : shown_(platform::standard_error_is_terminal()),
      total_(total_bytes),
      start_ms_(platform::milliseconds_since_start()) {}

Progress::~Progress() {
  // drawn_ms_ stays -1 until the first draw, so a line never drawn is never erased.
  if (shown_ && drawn_ms_ >= 0) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    platform::note_progress_line(false);
  }
}

void Progress::advance(std::int64_t bytes) {
  done_ += bytes;
  if (!shown_) return;
  const std::int64_t now = platform::milliseconds_since_start();
  if (drawn_ms_ < 0 || now - drawn_ms_ >= redraw_ms) draw(now);
}

void Progress::draw(std::int64_t now_ms) {
  drawn_ms_ = now_ms;
  const double percent =
      total_ > 0 ? 100.0 * static_cast<double>(done_) / static_cast<double>(total_) : 100.0;
  const double seconds = static_cast<double>(now_ms - start_ms_) / 1000.0;
  const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0.0;  // bytes per second
  std::fprintf(stderr, "\r%3.0f%%  %7.1f MB/s", percent, rate / 1e6);
  if (rate > 0 && done_ < total_) {
    // The time left is rounded to whole seconds; 3,000,000 bytes left at 2,000,000 bytes per
    // second gives 1.5 + 0.5, so "0:02 left".
    const auto left = static_cast<long long>(static_cast<double>(total_ - done_) / rate + 0.5);
    std::fprintf(stderr, "  %lld:%02lld left", left / 60, left % 60);
  }
  // Clears anything left over from a longer earlier line.
  std::fputs("\033[K", stderr);
  std::fflush(stderr);
  platform::note_progress_line(true);
}

}  // namespace morlak
