// Files for one fuzz input, in a private folder (in memory where possible).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

inline const std::string& folder() {
  static const std::string path = [] {
    std::string pattern =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm/morlak-fuzz-XXXXXX" : "/tmp/morlak-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // The drivers report on standard output; the fuzzer's own lines go to standard error.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return pattern;
  }();
  // Registered once `path` is made, so it runs before `path` is destroyed.
  [[maybe_unused]] static const bool removed_at_exit = std::atexit([] {
                                                         std::error_code ignored;
                                                         std::filesystem::remove_all(path, ignored);
                                                       }) == 0;
  return path;
}

inline std::string path(const char* name) { return folder() + "/" + name; }

inline void write(const char* name, const std::uint8_t* data, std::size_t size) {
  const int fd = open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size))) std::abort();
  close(fd);
}

inline std::string read(const char* name) {
  std::string bytes;
  const int fd = open(path(name).c_str(), O_RDONLY);
  if (fd < 0) return "<missing>";
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

// Takes the input apart: small numbers first, then stretches of bytes.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A stretch of at most `limit` bytes, its length taken from the next byte.
  std::string stretch(std::size_t limit) {
    std::size_t n = byte() % (limit + 1);
    if (n > size_ - at_) n = size_ - at_;
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }
  std::string rest() {
    std::string s(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

inline void write(const char* name, const std::string& bytes) {
  write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace fuzz
