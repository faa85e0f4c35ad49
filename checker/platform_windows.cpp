// The Windows side of platform.h. Files are opened with CreateFileW and handed
// to the C run-time as descriptors, so File keeps its int; every read and
// write goes through the handle. Narrow strings are UTF-8: the program's
// manifest makes that the process code page, and names are widened here.
#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "check_error.h"

namespace uniscan::platform {

namespace {

std::wstring to_wide(const std::string& text) {
  const int length = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), n);
  return out;
}

// The error numbers whose texts io_error_text knows; other errors keep
// their own number.
int error_number_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return ENOENT;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return static_cast<int>(error);
  }
}

[[noreturn]] void throw_error(DWORD error) {
  throw CheckError(io_error_text(error_number_of(error)));
}
[[noreturn]] void throw_last_error() { throw_error(::GetLastError()); }

HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)); }

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD largest_transfer = DWORD{1} << 30;  // ReadFile and WriteFile count in 32 bits

// Shows UTF-8 texts, such as file names, as such on a console, and gives the
// console its own code page back at the end.
struct ConsoleInUtf8 {
  UINT previous = ::GetConsoleOutputCP();
  ConsoleInUtf8() {
    if (previous != 0 && previous != CP_UTF8) ::SetConsoleOutputCP(CP_UTF8);
  }
  ~ConsoleInUtf8() {
    if (previous != 0 && previous != CP_UTF8) ::SetConsoleOutputCP(previous);
  }
} console_in_utf8;

}  // namespace

// ------------------------------------------------------------------ files

// `flags` is the access asked for.
File File::open_checked(const std::string& path, int flags) {
  HANDLE handle = ::CreateFileW(to_wide(path).c_str(), static_cast<DWORD>(flags), share_all,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw_last_error();
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    throw_error(ERROR_TOO_MANY_OPEN_FILES);
  }
  return File(descriptor);
}

File File::open_for_reading(const std::string& path) {
  return open_checked(path, static_cast<int>(GENERIC_READ));
}

File File::open_for_appending(const std::string& path) {
  // Append access alone: the system then puts each write at the end as one
  // step, so runs of several scripts into one results file never overwrite
  // each other's values (the C run-time's O_APPEND seeks, then writes).
  return open_checked(path, FILE_APPEND_DATA | SYNCHRONIZE | FILE_READ_ATTRIBUTES);
}

File::~File() {
  if (descriptor_ >= 0) ::_close(descriptor_);
}

std::uint64_t File::size() const {
  HANDLE handle = handle_of(descriptor_);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(handle, &size) == 0) throw_last_error();
  return static_cast<std::uint64_t>(size.QuadPart);
}

namespace {

// One ReadFile, at `offset` or, when it is negative, at the current position;
// 0 at the end of the file or of a pipe.
std::size_t read_once(HANDLE handle, std::span<unsigned char> buffer, long long offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  const auto ask = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), largest_transfer));
  DWORD got = 0;
  if (::ReadFile(handle, buffer.data(), ask, &got, offset < 0 ? nullptr : &where) == 0) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    throw_error(error);
  }
  return got;
}

}  // namespace

std::size_t File::read_some(std::span<unsigned char> buffer) {
  return read_once(handle_of(descriptor_), buffer, -1);
}

// Moves the file's position, which pread leaves alone; read_some and
// read_some_at are never used on one file together.
std::size_t File::read_some_at(std::span<unsigned char> buffer, std::uint64_t offset) const {
  return read_once(handle_of(descriptor_), buffer, static_cast<long long>(offset));
}

void File::append_whole(std::string_view bytes) {
  if (bytes.empty()) return;
  HANDLE handle = handle_of(descriptor_);
  const auto ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), largest_transfer));
  DWORD put = 0;
  const bool written = ::WriteFile(handle, bytes.data(), ask, &put, nullptr) != 0;
  if (written && put == bytes.size()) return;
  const DWORD reason = written ? ERROR_DISK_FULL : ::GetLastError();
  if (put > 0 && ::GetFileType(handle) == FILE_TYPE_DISK) {
    // Part of the text went in: the file is cut back to where it began.
    // Append access cannot cut, so the file is opened once more for that.
    LARGE_INTEGER end{};
    wchar_t path[MAX_PATH * 4];
    if (::GetFileSizeEx(handle, &end) != 0 && end.QuadPart >= put &&
        ::GetFinalPathNameByHandleW(handle, path, static_cast<DWORD>(std::size(path)), 0) <
            std::size(path)) {
      HANDLE cutter =
          ::CreateFileW(path, GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, 0, nullptr);
      if (cutter != INVALID_HANDLE_VALUE) {
        FILE_END_OF_FILE_INFO cut{};
        cut.EndOfFile.QuadPart = end.QuadPart - put;
        ::SetFileInformationByHandle(cutter, FileEndOfFileInfo, &cut, sizeof cut);
        ::CloseHandle(cutter);
      }
    }
  }
  throw_error(reason);
}

void File::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::_close(descriptor) != 0) throw_error(ERROR_WRITE_FAULT);
}

// ---------------------------------------------------------------- process

// Windows has no file-size limit signal: a write past any limit just fails.
void report_file_size_limit_as_write_error() {}

// This build has no window to show.
bool display_available() { return false; }

std::string program_folder() {
  std::wstring program(32768, L'\0');
  const DWORD length =
      ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  if (length == 0 || length >= program.size()) return {};
  program.resize(length);
  program.resize(program.find_last_of(L"\\/") + 1);
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, program.data(), static_cast<int>(program.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string folder(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, program.data(), static_cast<int>(program.size()), folder.data(),
                        n, nullptr, nullptr);
  return folder;
}

void* load_module_function(const std::string& path, const char* name, std::string& error) {
  HMODULE module = ::LoadLibraryExW(to_wide(path).c_str(), nullptr, 0);
  if (module == nullptr) {
    error = "cannot load " + path + " (Windows error " + std::to_string(::GetLastError()) + ")";
    return nullptr;
  }
  // The module stays loaded until the process ends.
  void* function = reinterpret_cast<void*>(::GetProcAddress(module, name));
  if (function == nullptr) error = path + " has no entry point";
  return function;
}

}  // namespace uniscan::platform
