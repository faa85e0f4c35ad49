// The Linux (POSIX) side of platform.h: files, signals, the display and the
// window module.
#include "platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "check_error.h"

namespace uniscan::platform {

namespace {

[[noreturn]] void throw_io_error(int error_number) {
  throw CheckError(io_error_text(error_number));
}

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

// ------------------------------------------------------------------ files

File File::open_checked(const std::string& path, int flags) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) throw CheckError(open_error_text(errno, path));
  return File(descriptor);
}

File File::open_for_reading(const std::string& path) { return open_checked(path, O_RDONLY); }

File File::open_for_appending(const std::string& path) {
  // O_APPEND: runs of several scripts into one results file never
  // overwrite each other's values.
  return open_checked(path, O_WRONLY | O_APPEND);
}

File::~File() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::uint64_t File::size() const {
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) throw_io_error(errno);
  if (!S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

std::size_t File::read_some(std::span<unsigned char> buffer) {
  for (;;) {
    ssize_t got = ::read(descriptor_, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw_io_error(errno);
  }
}

std::size_t File::read_some_at(std::span<unsigned char> buffer, std::uint64_t offset) const {
  for (;;) {
    ssize_t got = ::pread(descriptor_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw_io_error(errno);
  }
}

void File::append_whole(std::string_view bytes) {
  if (bytes.empty()) return;
  ssize_t put;
  do {
    put = ::write(descriptor_, bytes.data(), bytes.size());
  } while (put < 0 && errno == EINTR);
  if (put < 0) throw_io_error(errno);
  if (put == 0) throw CheckError("Disk full");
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

void File::close() {
  int descriptor = descriptor_;
  descriptor_ = -1;
  // No retry on EINTR: on Linux the descriptor is gone either way.
  if (::close(descriptor) != 0 && errno != EINTR) throw_io_error(errno);
}

// ---------------------------------------------------------------- process

void report_file_size_limit_as_write_error() { std::signal(SIGXFSZ, SIG_IGN); }

bool display_available() {
  return is_set("DISPLAY") || is_set("WAYLAND_DISPLAY") || is_set("QT_QPA_PLATFORM");
}

std::string program_folder() {
  std::string program(4096, '\0');
  ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= program.size()) return {};
  program.resize(static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

void* load_module_function(const std::string& path, const char* name, std::string& error) {
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    error = ::dlerror();
    return nullptr;
  }
  // The module stays loaded until the process ends: Qt's exit handlers live in it.
  void* function = ::dlsym(module, name);
  if (function == nullptr) error = path + " has no entry point";
  return function;
}

}  // namespace uniscan::platform
