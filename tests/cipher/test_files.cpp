/*
 * Gives each test a fresh, uniquely named folder under the system temp directory that is created
 * on construction and removed with all its contents on destruction. `write`, `read` and `exists`
 * resolve names inside that folder through binary file helpers that throw `std::runtime_error`
 * when a file cannot be opened or written. Alongside are character-device helpers (mknod/lstat on
 * POSIX, always false on Windows), hex conversion, and seeded pseudo-random bytes.
 */
#include "test_files.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/sysmacros.h>
#endif

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace morlak_test {

namespace {

// Reads the whole file in one step by streaming its buffer into a string stream, so empty files
// and embedded zero bytes come back as they are.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so a failed open and a short write both throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp: a random name, taken only where no folder has it yet.
  std::random_device random;
  // `create_directory` returns false when the name already exists, so the loop draws another
  // number until it creates a new folder.
  do {
    path_ = std::filesystem::temp_directory_path() / ("morlak-test-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(path_));
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "morlak-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, which is why it gets the mutable
  // `pattern.data()`; on success `pattern` holds the created path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner permissions are restored first so a test that left the folder read-only or unsearchable
  // does not stop remove_all. Errors are swallowed because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  write_file(path_ / name, bytes);
}
Bytes TempDir::read(std::string_view name) const { return read_file(path_ / name); }
bool TempDir::exists(std::string_view name) const { return std::filesystem::exists(path_ / name); }

#ifdef _WIN32
// Windows has no device nodes in folders.
bool make_character_device(const std::filesystem::path&, unsigned, unsigned) { return false; }
bool is_character_device(const std::filesystem::path&) { return false; }
#else
bool make_character_device(const std::filesystem::path& path, unsigned major, unsigned minor) {
  // mknod usually needs privilege; refusal comes back as false.
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

bool is_character_device(const std::filesystem::path& path) {
  struct stat st {};
  // lstat rather than stat, so a symlink pointing at a device does not count as one.
  return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}
#endif

Bytes from_hex(std::string_view hex) {
  Bytes bytes;
  // Takes two hex digits at a time and drops an odd trailing digit, e.g. "0a1" gives one byte,
  // 0x0a. A pair that does not begin with a hex digit makes stoi throw.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // High nibble first, in lowercase, e.g. byte 0xA5 becomes "a5".
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

Bytes pseudo_random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  Bytes bytes(n, '\0');
  // Keeps the low byte of each 32-bit draw, so the same seed always gives the same bytes.
  for (auto& b : bytes) b = static_cast<char>(engine() & 0xFF);
  return bytes;
}

}  // namespace morlak_test
