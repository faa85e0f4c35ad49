// A progress line on standard error for long runs, only when that is a terminal.
#pragma once

#include <cstdint>

namespace morlak {

class Progress {
 public:
  explicit Progress(std::int64_t total_bytes);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();  // erases the line

  // Notes that `bytes` more are done; redraws at most ten times a second.
  void advance(std::int64_t bytes);

 private:
  void draw(std::int64_t now_ms);

  bool shown_;
  std::int64_t total_;
  std::int64_t done_ = 0;
  std::int64_t start_ms_;
  std::int64_t drawn_ms_ = -1;
};

}  // namespace morlak
