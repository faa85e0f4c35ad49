/*
 * POSIX calls behind the platform interface: opening, sizes, file identity, full reads and writes
 * at an offset, file length, wiping memory and a clock. Failures are reported as -1 or false.
 * Calls interrupted by a signal (EINTR) are retried rather than reported.
 */
#include "platform.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morlak::platform {

namespace {
// Set during static initialisation before main, so times count from about process start.
const auto process_start = std::chrono::steady_clock::now();
}

int open_regular_for_reading(const char* path) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st{};
  // Directories, FIFOs and devices are closed and refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int open_for_writing(const char* path) {
  // The umask further narrows mode 0666.
  return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool close_file(int fd) { return ::close(fd) == 0; }

std::int64_t file_size(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool same_file(const char* a, const char* b) {
  struct stat sa{}, sb{};
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Returns fewer than n bytes only at end of file: asking for 10 with 4 left gives 4. A negative
// offset reads at the current position; otherwise pread reads at offset + got and leaves the
// position alone.
std::int64_t read_fully_at(int fd, void* buffer, std::size_t n, std::int64_t offset) {
  auto* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = offset < 0 ? ::read(fd, p + got, n - got)
                                 : ::pread(fd, p + got, n - got, static_cast<off_t>(offset) +
                                                                     static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<std::int64_t>(got);
}

std::int64_t read_fully(int fd, void* buffer, std::size_t n) {
  return read_fully_at(fd, buffer, n, -1);
}

bool write_fully_at(int fd, const void* buffer, std::size_t n, std::int64_t offset) {
  const auto* p = static_cast<const char*>(buffer);
  std::size_t put = 0;
  while (put < n) {
    const ssize_t w = offset < 0 ? ::write(fd, p + put, n - put)
                                 : ::pwrite(fd, p + put, n - put, static_cast<off_t>(offset) +
                                                                      static_cast<off_t>(put));
    if (w < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, which keeps the loop from spinning.
    if (w <= 0) return false;
    put += static_cast<std::size_t>(w);
  }
  return true;
}

bool write_fully(int fd, const void* buffer, std::size_t n) {
  return write_fully_at(fd, buffer, n, -1);
}

bool set_file_length(int fd, std::int64_t length) {
  // A device such as /dev/null has no length to set.
  struct stat st{};
  if (::fstat(fd, &st) != 0) return false;
  // Non-regular files report success without being cut.
  return !S_ISREG(st.st_mode) || ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}

void wipe(void* p, std::size_t n) {
  // Null pointers and zero lengths are skipped.
  if (p != nullptr && n != 0) ::explicit_bzero(p, n);
}

std::int64_t milliseconds_since_start() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               process_start)
      .count();
}

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

// With SIGXFSZ ignored, a write past the limit fails with EFBIG and no longer ends the process.
void report_file_size_limit_as_write_error() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace morlak::platform
