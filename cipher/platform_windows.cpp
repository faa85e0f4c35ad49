// The Windows side of platform.h. Files are opened with CreateFileW and handed
// to the C run-time as descriptors (_open_osfhandle), so the rest of morlak
// keeps its int descriptors; every read and write goes through the handle.
// Narrow strings are UTF-8: the program's manifest makes that the process code
// page, so arguments arrive in it, and names are widened here for the system.
#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

namespace morlak::platform {

namespace {

const auto process_start = std::chrono::steady_clock::now();

thread_local std::string last_failure;

std::string to_utf8(const wchar_t* text, int length) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring to_wide(const std::string& text) {
  const int length = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), n);
  return out;
}

// The system's own text for its error, in the user's language, without the
// full stop and line end that message texts carry.
bool failed_with(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  last_failure = length > 0 ? to_utf8(text, static_cast<int>(length))
                            : "Windows error " + std::to_string(error);
  ::LocalFree(text);
  while (!last_failure.empty() && std::strchr(" .\r\n", last_failure.back()) != nullptr)
    last_failure.pop_back();
  return false;
}
bool failed_with(const char* reason) {
  last_failure = reason;
  return false;
}
bool failed() { return failed_with(::GetLastError()); }

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The handle as a C run-time descriptor, which then owns it; -1 on failure.
int adopt(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    failed_with("Too many open files");
  }
  return fd;
}

bool is_disk_file(HANDLE handle) { return ::GetFileType(handle) == FILE_TYPE_DISK; }

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The console control handler runs on a thread of its own. It and the code
// that makes, renames or removes the temporary output take turns through
// this lock; once the handler has it, it never lets go, as the process is
// ending.
std::recursive_mutex& interrupt_lock() {
  static std::recursive_mutex lock;
  return lock;
}
std::atomic<HANDLE> pending_temporary{nullptr};
std::atomic<bool> progress_line_shown{false};

// Marks the file to be removed when its last handle closes, which for a
// temporary output is at the latest when the process ends.
bool remove_when_closed(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  interrupt_lock().lock();  // held until the process is gone
  if (HANDLE temporary = pending_temporary.load()) remove_when_closed(temporary);
  if (progress_line_shown.load()) {
    static constexpr char erase[] = "\r\033[K";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), erase, sizeof erase - 1, &written, nullptr);
  }
  // Ends the process as the system's own handler does, with the status that
  // tells a caller it was interrupted; not left to that handler, which not
  // every Windows-like system ends the same way.
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The final path of an open file, links followed; empty when it cannot be had.
std::wstring final_path(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(
        handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n);
  }
}

// ".name.XXXXXX" in the folder of `target`, the X's random; empty when the name
// has no file part.
std::wstring temporary_name(const std::wstring& target) {
  const std::size_t slash = target.find_last_of(L"\\/:");
  const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == L"." || name == L"..") return {};
  // Room for the dot and the suffix within the usual 255-character name limit.
  constexpr std::size_t longest_name = 200;
  if (name.size() > longest_name) name.resize(longest_name);
  static constexpr wchar_t letters[] =
      L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(letters) - 2);
  std::wstring suffix(6, L'\0');
  for (wchar_t& c : suffix) c = letters[pick(random)];
  return folder + L"." + name + L"." + suffix;
}

// A new hidden file for the output, under a name no file has (as mkstemp
// makes one); INVALID_HANDLE_VALUE with the system's error otherwise.
HANDLE create_temporary(const std::wstring& target, std::wstring& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporary_name(target);
    if (name.empty()) {
      ::SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

constexpr DWORD largest_transfer = DWORD{1} << 30;  // ReadFile and WriteFile count in 32 bits

OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return where;
}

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

const std::string& failure_reason() { return last_failure; }

void File::close() {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
}

File open_regular_for_reading(const char* path) {
  HANDLE handle = ::CreateFileW(to_wide(path).c_str(), GENERIC_READ, share_all, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      failed_with("Is a directory");
    else
      failed_with(error);
    return File();
  }
  if (!is_disk_file(handle)) {
    ::CloseHandle(handle);
    failed_with("Not a regular file");
    return File();
  }
  return File(adopt(handle));
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const char* path) {
  discard();
  std::wstring target = to_wide(path);
  // Opening an existing file for writing changes nothing in it, and tells a
  // file from a device (NUL, CON, a pipe) and a file the user may not write.
  HANDLE existing =
      ::CreateFileW(target.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool exists = existing != INVALID_HANDLE_VALUE;
  // The attributes a new file gets; a replaced file's own are kept.
  permissions_ = FILE_ATTRIBUTE_NORMAL;
  if (!exists) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return failed_with(error);
  } else if (!is_disk_file(existing)) {
    fd_ = adopt(existing);  // a device takes the data as it comes
    kind_ = fd_ >= 0 ? Kind::direct : Kind::closed;
    return fd_ >= 0;
  } else {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(existing, &info) != 0) {
      constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
      if ((info.dwFileAttributes & kept) != 0) permissions_ = info.dwFileAttributes & kept;
      // A link is followed, so that the file it points to is replaced.
      if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if (std::wstring followed = final_path(existing); !followed.empty()) target = followed;
      }
    }
  }
  target_ = to_utf8(target.data(), static_cast<int>(target.size()));
  owner_ = group_ = -1;  // Windows keeps them with the folder's inherited security

  std::wstring name;
  {
    const InterruptsHeld held;
    HANDLE temporary = create_temporary(target, name);
    if (temporary != INVALID_HANDLE_VALUE) {
      if (exists) ::CloseHandle(existing);
      fd_ = adopt(temporary);
      if (fd_ < 0) {
        ::DeleteFileW(name.c_str());
        return false;
      }
      temporary_ = to_utf8(name.data(), static_cast<int>(name.size()));
      pending_temporary.store(temporary);
      kind_ = Kind::replacing;
      return true;
    }
  }
  // No temporary file beside it (a folder the user cannot write to): an
  // existing file is written in place, emptied only by start().
  if (!exists) return failed();
  fd_ = adopt(existing);
  kind_ = fd_ >= 0 ? Kind::in_place : Kind::closed;
  return fd_ >= 0;
}

bool OutputFile::start() { return kind_ != Kind::in_place || set_file_length(fd_, 0); }

bool OutputFile::commit() {
  if (kind_ == Kind::closed) return failed_with(ERROR_INVALID_HANDLE);
  if (kind_ != Kind::replacing) {
    const bool closed = ::_close(fd_) == 0 || failed_with("Cannot close the file");
    fd_ = -1;
    kind_ = Kind::closed;
    return closed;
  }
  const std::wstring target = to_wide(target_);
  const std::wstring temporary = to_wide(temporary_);
  const InterruptsHeld held;
  HANDLE handle = handle_of(fd_);
  // The new file is no longer hidden, unless the one it replaces was.
  FILE_BASIC_INFO basic{};
  bool done = ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0;
  if (done) {
    basic.FileAttributes = permissions_;
    done = ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
  }
  if (!done) failed();
  // Something other than a regular file may have taken the name meanwhile:
  // it is never renamed over.
  const DWORD now = ::GetFileAttributesW(target.c_str());
  if (done && now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY) != 0)
    done = failed_with("Taken meanwhile by something not a regular file");
  const bool marked = !done && remove_when_closed(handle);
  const bool closed = ::_close(fd_) == 0;
  fd_ = -1;
  if (done && !closed) done = failed_with("Cannot close the file");
  // One rename, which replaces the old file at once. Not ReplaceFileW: when
  // that fails halfway, the old file can be gone and the new one not in place.
  done =
      done && (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0 ||
               failed());
  if (!done && !marked) ::DeleteFileW(temporary.c_str());
  pending_temporary.store(nullptr);
  temporary_.clear();
  kind_ = Kind::closed;
  return done;
}

void OutputFile::discard() {
  if (kind_ == Kind::closed) return;
  if (kind_ == Kind::replacing) {
    const InterruptsHeld held;
    const bool marked = remove_when_closed(handle_of(fd_));
    ::_close(fd_);
    if (!marked) ::DeleteFileW(to_wide(temporary_).c_str());
    pending_temporary.store(nullptr);
  } else {
    ::_close(fd_);
  }
  fd_ = -1;
  temporary_.clear();
  kind_ = Kind::closed;
}

std::int64_t file_size(int fd) {
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(handle_of(fd), &size) == 0) {
    failed();
    return -1;
  }
  return size.QuadPart;
}

bool same_file(const char* a, const char* b) {
  // The volume and the file's index name a file, whatever the path.
  const auto identity = [](const char* path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = ::CreateFileW(to_wide(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  return identity(a, ia) && identity(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// With an offset, ReadFile and WriteFile also move the file's position, which
// pread and pwrite leave alone; no caller mixes the two on one file at once.
std::int64_t read_fully_at(int fd, void* buffer, std::size_t n, std::int64_t offset) {
  HANDLE handle = handle_of(fd);
  auto* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < n) {
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(n - got, largest_transfer));
    OVERLAPPED where = at_offset(offset + static_cast<std::int64_t>(got));
    DWORD r = 0;
    if (::ReadFile(handle, p + got, ask, &r, offset < 0 ? nullptr : &where) == 0) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE) {
        failed_with(error);
        return -1;
      }
      r = 0;
    }
    if (r == 0) {
      failed_with("File shrank while it was read");
      break;
    }
    got += r;
  }
  return static_cast<std::int64_t>(got);
}

std::int64_t read_fully(int fd, void* buffer, std::size_t n) {
  return read_fully_at(fd, buffer, n, -1);
}

bool write_fully_at(int fd, const void* buffer, std::size_t n, std::int64_t offset) {
  HANDLE handle = handle_of(fd);
  const auto* p = static_cast<const char*>(buffer);
  std::size_t put = 0;
  while (put < n) {
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(n - put, largest_transfer));
    OVERLAPPED where = at_offset(offset + static_cast<std::int64_t>(put));
    DWORD w = 0;
    if (::WriteFile(handle, p + put, ask, &w, offset < 0 ? nullptr : &where) == 0) return failed();
    if (w == 0) return failed_with(ERROR_DISK_FULL);
    put += w;
  }
  return true;
}

bool write_fully(int fd, const void* buffer, std::size_t n) {
  return write_fully_at(fd, buffer, n, -1);
}

bool set_file_length(int fd, std::int64_t length) {
  // A device such as NUL has no length to set.
  HANDLE handle = handle_of(fd);
  if (!is_disk_file(handle)) return true;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  return ::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end) != 0 || failed();
}

void wipe(void* p, std::size_t n) {
  if (p != nullptr && n != 0) ::SecureZeroMemory(p, n);
}

std::int64_t milliseconds_since_start() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               process_start)
      .count();
}

bool standard_error_is_terminal() {
  // A console, not NUL (which the C run-time's isatty also calls a terminal),
  // and one that takes the escape sequences the progress line redraws with.
  static const bool terminal = [] {
    HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode) == 0) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }();
  return terminal;
}

InterruptsHeld::InterruptsHeld() { interrupt_lock().lock(); }

InterruptsHeld::~InterruptsHeld() { interrupt_lock().unlock(); }

void note_progress_line(bool shown) { progress_line_shown.store(shown); }

void clean_up_on_interrupt() {
  // A program started with Ctrl-C ignored keeps ignoring it: the system then
  // calls no handler for it.
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

// Windows has no file-size limit signal: a write past any limit just fails.
void report_file_size_limit_as_write_error() {}

}  // namespace morlak::platform
