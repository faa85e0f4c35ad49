// Every operating-system call of uniscan lives here, so a port touches one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace uniscan::platform {

// An open file descriptor whose every operation is checked at once; a
// failure throws CheckError with the text for the operating system's code.
class File {
 public:
  // Only read access is asked for, so read-only files can be judged.
  static File open_for_reading(const std::string& path);
  // An existing file, written at its end; a missing file is not created.
  static File open_for_appending(const std::string& path);

  // Returned only as a fresh object, which needs no copy or move.
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();  // closes without checking; call close() to check

  // Size of a regular file; 0 for pipes, devices and the like.
  std::uint64_t size() const;
  // Bytes delivered into `buffer` from the current position; 0 at the end.
  std::size_t read_some(std::span<unsigned char> buffer);
  // As read_some, from `offset`, leaving the current position alone.
  std::size_t read_some_at(std::span<unsigned char> buffer, std::uint64_t offset) const;
  // All of `bytes` in one write at the end of the file, or nothing: after
  // a short write a regular file is cut back to where the write began.
  // For a descriptor opened with O_APPEND, so that the write is atomic
  // against other appenders.
  void append_whole(std::string_view bytes);
  void close();

 private:
  explicit File(int descriptor) noexcept : descriptor_(descriptor) {}
  static File open_checked(const std::string& path, int flags);

  int descriptor_;
};

// The text for an operating-system error number (errno) raised by a read,
// write, size query or close. The texts are the program's established
// wording and must not change.
std::string io_error_text(int error_number);

// As io_error_text, for a failed open of `path`: a missing file whose
// folder does not exist either is reported as an invalid name.
std::string open_error_text(int error_number, const std::string& path);

// Numbers, dates and texts as the user's locale has them.
void use_the_users_locale();
// The decimal separator of the user's numeric locale (LC_NUMERIC), once
// use_the_users_locale() has run; "." before that.
std::string decimal_separator();

// A file-size limit must fail the write, not kill the process.
void report_file_size_limit_as_write_error();

// An X or Wayland display, or a platform the user names for Qt (offscreen,
// a virtual frame buffer); without one, Qt would abort with a core dump.
bool display_available();

// The folder of the running program's own file, with a final slash, taken
// from the system rather than from anything the caller can set; empty when
// it cannot be known.
std::string program_folder();

// Loads the module at `path` for good and gives its function `name`, or
// nothing with the reason in `error`.
void* load_module_function(const std::string& path, const char* name, std::string& error);

}  // namespace uniscan::platform
