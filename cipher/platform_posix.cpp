// The Linux (POSIX) side of platform.h.
#include "platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace morlak::platform {

namespace {

const auto process_start = std::chrono::steady_clock::now();

thread_local std::string last_failure;

// Notes why a call failed; false, for the caller to pass on.
bool failed_with(int error_number) {
  last_failure = std::strerror(error_number);
  return false;
}
bool failed_with(const char* reason) {
  last_failure = reason;
  return false;
}

// Read by the interrupt handler, so plain atomics and a path that stays put.
std::atomic<const char*> pending_temporary{nullptr};
std::atomic<bool> progress_line_shown{false};
constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_interrupt(int signal_number) {
  if (const char* path = pending_temporary.load()) ::unlink(path);
  if (progress_line_shown.load()) {
    static constexpr char erase[] = "\r\033[K";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, erase, sizeof erase - 1);
  }
  // Blocked until the handler returns; then the default action ends the process.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// The path with its symbolic links followed to the file they end at (which
// need not exist yet), so the temporary file is made in that file's folder.
std::string follow_links(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return path;
    target.resize(static_cast<std::size_t>(n));
    if (target.empty() || target[0] != '/') {
      const std::size_t slash = path.rfind('/');
      target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
    path = target;
  }
  return path;  // a loop: opening it fails as it should
}

// ".name.XXXXXX" in the folder of `target`; empty when the name has no file part.
std::string temporary_pattern(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return {};
  // Room for the dot and the suffix within the usual 255-byte name limit.
  constexpr std::size_t longest_name = 200;
  if (name.size() > longest_name) name.resize(longest_name);
  return folder + "." + name + ".XXXXXX";
}

unsigned current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

const std::string& failure_reason() { return last_failure; }

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

File open_regular_for_reading(const char* path) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    failed_with(errno);
    return File();
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (st.st_mode == 0)
      failed_with(errno);
    else if (S_ISDIR(st.st_mode))
      failed_with(EISDIR);
    else
      failed_with("Not a regular file");
    ::close(fd);
    return File();
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return File(fd);
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const char* path) {
  discard();
  target_ = follow_links(path);
  struct stat st {};
  const bool exists = ::lstat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return failed_with(errno);
  if (exists && !S_ISREG(st.st_mode)) {
    // A device, FIFO or terminal takes the data as it comes.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    kind_ = fd_ >= 0 ? Kind::direct : Kind::closed;
    return fd_ >= 0 || failed_with(errno);
  }
  if (exists) {
    // A file the user may not write is not replaced either.
    const int probe = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return failed_with(errno);
    ::close(probe);
    permissions_ = st.st_mode & 07777;
    owner_ = st.st_uid;
    group_ = st.st_gid;
  } else {
    permissions_ = 0666 & ~current_umask();
    owner_ = group_ = -1;
  }
  int temporary_error = EISDIR;  // a name without a file part
  if (std::string pattern = temporary_pattern(target_); !pattern.empty()) {
    const InterruptsHeld held;
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600 while it is written
    if (fd_ >= 0) {
      temporary_ = std::move(pattern);
      pending_temporary.store(temporary_.c_str());
      kind_ = Kind::replacing;
      return true;
    }
    temporary_error = errno;
  }
  // No temporary file beside it (a folder the user cannot write to): an
  // existing file is written in place, emptied only by start().
  if (!exists) return failed_with(temporary_error);
  fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  kind_ = fd_ >= 0 ? Kind::in_place : Kind::closed;
  return fd_ >= 0 || failed_with(errno);
}

bool OutputFile::start() {
  return kind_ != Kind::in_place || ::ftruncate(fd_, 0) == 0 || failed_with(errno);
}

bool OutputFile::commit() {
  if (kind_ == Kind::closed) return failed_with(EBADF);
  if (kind_ != Kind::replacing) {
    const bool closed = ::close(fd_) == 0 || failed_with(errno);
    fd_ = -1;
    kind_ = Kind::closed;
    return closed;
  }
  if (owner_ >= 0 &&
      (static_cast<uid_t>(owner_) != ::geteuid() || static_cast<gid_t>(group_) != ::getegid())) {
    // Keeps a replaced file's owner where the user may (root may).
    [[maybe_unused]] const int ignored =
        ::fchown(fd_, static_cast<uid_t>(owner_), static_cast<gid_t>(group_));
  }
  bool done = ::fchmod(fd_, static_cast<mode_t>(permissions_)) == 0 || failed_with(errno);
  done = (::close(fd_) == 0 || failed_with(errno)) && done;
  fd_ = -1;
  {
    const InterruptsHeld held;
    // Something other than a regular file may have taken the name meanwhile:
    // it is never renamed over.
    struct stat st {};
    const bool replaceable = ::lstat(target_.c_str(), &st) != 0 || S_ISREG(st.st_mode) ||
                             failed_with("Taken meanwhile by something not a regular file");
    done = done && replaceable &&
           (::rename(temporary_.c_str(), target_.c_str()) == 0 || failed_with(errno));
    if (!done) ::unlink(temporary_.c_str());
    pending_temporary.store(nullptr);
  }
  temporary_.clear();
  kind_ = Kind::closed;
  return done;
}

void OutputFile::discard() {
  if (kind_ == Kind::closed) return;
  ::close(fd_);
  fd_ = -1;
  if (kind_ == Kind::replacing) {
    const InterruptsHeld held;
    ::unlink(temporary_.c_str());
    pending_temporary.store(nullptr);
  }
  temporary_.clear();
  kind_ = Kind::closed;
}

std::int64_t file_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    failed_with(errno);
    return -1;
  }
  return static_cast<std::int64_t>(st.st_size);
}

bool same_file(const char* a, const char* b) {
  struct stat sa {
  }, sb{};
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::int64_t read_fully_at(int fd, void* buffer, std::size_t n, std::int64_t offset) {
  auto* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = offset < 0 ? ::read(fd, p + got, n - got)
                                 : ::pread(fd, p + got, n - got,
                                           static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      failed_with(errno);
      return -1;
    }
    if (r == 0) {
      // Not a failure here, but every caller asked for bytes the file had.
      failed_with("File shrank while it was read");
      break;
    }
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
                                 : ::pwrite(fd, p + put, n - put,
                                            static_cast<off_t>(offset) + static_cast<off_t>(put));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return failed_with(errno);
    if (w == 0) return failed_with(ENOSPC);
    put += static_cast<std::size_t>(w);
  }
  return true;
}

bool write_fully(int fd, const void* buffer, std::size_t n) {
  return write_fully_at(fd, buffer, n, -1);
}

bool set_file_length(int fd, std::int64_t length) {
  // A device such as /dev/null has no length to set.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failed_with(errno);
  return !S_ISREG(st.st_mode) || ::ftruncate(fd, static_cast<off_t>(length)) == 0 ||
         failed_with(errno);
}

void wipe(void* p, std::size_t n) {
  if (p != nullptr && n != 0) ::explicit_bzero(p, n);
}

std::int64_t milliseconds_since_start() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               process_start)
      .count();
}

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

InterruptsHeld::InterruptsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int s : interrupts) sigaddset(&held, s);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeld::~InterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void note_progress_line(bool shown) { progress_line_shown.store(shown); }

void clean_up_on_interrupt() {
  for (const int s : interrupts) {
    struct sigaction previous {};
    if (::sigaction(s, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (const int other : interrupts) sigaddset(&action.sa_mask, other);
    ::sigaction(s, &action, nullptr);
  }
}

void report_file_size_limit_as_write_error() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace morlak::platform
