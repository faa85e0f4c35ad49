// A temporary folder for one test, with helpers to write and read its files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace morlak_test {

using Bytes = std::string;  // raw bytes

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }
  void write(std::string_view name, std::string_view bytes) const;
  Bytes read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// A character device node at `path`: 1, 7 is the full disk, 1, 3 the null device,
// so no test writes to the system's own; false where mknod is not permitted.
bool make_character_device(const std::filesystem::path& path, unsigned major, unsigned minor);
bool is_character_device(const std::filesystem::path& path);

Bytes from_hex(std::string_view hex);
std::string to_hex(std::string_view bytes);
// Bytes from a fixed seed, so a failure can be replayed.
Bytes pseudo_random_bytes(std::size_t n, unsigned seed);

}  // namespace morlak_test
