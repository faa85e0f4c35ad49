#include "posix_file.h"

#include "check_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace uniscan {

namespace {

[[noreturn]] void throw_io_error(int error_number) {
  throw check_error(io_error_text(error_number));
}

}  // namespace

posix_file posix_file::open_checked(const std::string& path, int flags) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) throw check_error(open_error_text(errno, path));
  return posix_file(descriptor);
}

posix_file posix_file::open_for_reading(const std::string& path) {
  return open_checked(path, O_RDONLY);
}

posix_file posix_file::open_for_appending(const std::string& path) {
  // O_APPEND: runs of several scripts into one results file never
  // overwrite each other's values.
  return open_checked(path, O_WRONLY | O_APPEND);
}

posix_file::~posix_file() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::uint64_t posix_file::size() const {
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) throw_io_error(errno);
  if (!S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

std::size_t posix_file::read_some(std::span<unsigned char> buffer) {
  for (;;) {
    ssize_t got = ::read(descriptor_, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw_io_error(errno);
  }
}

std::size_t posix_file::read_some_at(std::span<unsigned char> buffer, std::uint64_t offset) const {
  for (;;) {
    ssize_t got = ::pread(descriptor_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw_io_error(errno);
  }
}

void posix_file::append_whole(std::string_view bytes) {
  if (bytes.empty()) return;
  ssize_t put;
  do {
    put = ::write(descriptor_, bytes.data(), bytes.size());
  } while (put < 0 && errno == EINTR);
  if (put < 0) throw_io_error(errno);
  if (put == 0) throw check_error("Disk full");
  const auto stored = static_cast<std::size_t>(put);
  if (stored == bytes.size()) return;

  // A short write: the file ends in part of the text. After an appending
  // write the position is the file's end, so the text began `put` bytes
  // before it.
  const off_t end = ::lseek(descriptor_, 0, SEEK_CUR);
  // The short write does not say why; writing the rest does (a full file
  // system, a file-size limit), and is cut off with the rest.
  const ssize_t more = ::write(descriptor_, bytes.data() + stored, bytes.size() - stored);
  const int reason = more < 0 ? errno : ENOSPC;
  struct stat status {};
  if (end >= put && ::fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode)) {
    int cut;
    do {
      cut = ::ftruncate(descriptor_, end - put);
    } while (cut != 0 && errno == EINTR);
  }
  throw_io_error(reason);
}

void posix_file::close() {
  int descriptor = descriptor_;
  descriptor_ = -1;
  // No retry on EINTR: on Linux the descriptor is gone either way.
  if (::close(descriptor) != 0 && errno != EINTR) throw_io_error(errno);
}

}  // namespace uniscan
