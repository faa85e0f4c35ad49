#pragma once
// An open file descriptor whose every operation is checked at once; a
// failure throws check_error with the text for the operating system's code.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace uniscan {

class posix_file {
 public:
  // Only read access is asked for, so read-only files can be judged.
  static posix_file open_for_reading(const std::string& path);
  // An existing file, written at its end; a missing file is not created.
  static posix_file open_for_appending(const std::string& path);

  // Returned only as a fresh object, which needs no copy or move.
  posix_file(const posix_file&) = delete;
  posix_file& operator=(const posix_file&) = delete;
  ~posix_file();  // closes without checking; call close() to check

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
  explicit posix_file(int descriptor) noexcept : descriptor_(descriptor) {}
  static posix_file open_checked(const std::string& path, int flags);

  int descriptor_;
};

}  // namespace uniscan
