/*
 * Makes a uniquely named folder under the system temp directory, open to every user, and removes
 * it with all its contents when the TempFolder is destroyed; write puts files into it with a
 * chosen mode. The free functions build test contents: a whole file read back, seeded
 * pseudo-random bytes, squares modulo 251, and runs of consecutive byte values.
 */
#include "temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace uniscan::test {

TempFolder::TempFolder() {
#ifdef _WIN32
  // No mkdtemp: a random name, taken only where no folder has it yet.
  std::random_device random;
  do {
    path_ = std::filesystem::temp_directory_path() / ("uniscan-test-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(path_));
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "uniscan-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the folder it made.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
#endif
  // Open to every user: some tests run uniscan as an unprivileged user.
  std::filesystem::permissions(path_, std::filesystem::perms::all);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Errors are swallowed so that the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(std::string_view name, std::string_view bytes,
                                        mode_t mode) const {
  std::filesystem::path file = path_ / name;
  // An earlier file of the same name, perhaps made read-only by a previous call, is removed so the
  // stream can create it anew.
  std::filesystem::remove(file);
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }
  // The mode is set after writing, so a read-only mode such as 0444 still lets the bytes go in
  // first, and the umask does not change it.
  if (::chmod(file.string().c_str(), mode) != 0)
    throw std::runtime_error("cannot chmod " + file.string());
  return file;
}

std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string random_bytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(length, '\0');
  // Each byte is the low 8 bits of one mt19937 draw, so a given seed always gives the same bytes.
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFFu);
  return bytes;
}

std::string squares_mod_251(std::size_t length) {
  std::string bytes(length, '\0');
  // For example, i = 16 gives 256 % 251 = 5. Only squares modulo 251 occur, so the counts are
  // uneven.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * i % 251);
  return bytes;
}

// Each value from first to last inclusive is repeated copies times; each_value(0, 2, 2) gives
// bytes 0 0 1 1 2 2. When first is greater than last, the result is empty.
std::string each_value(unsigned first, unsigned last, std::size_t copies) {
  std::string bytes;
  for (unsigned value = first; value <= last; ++value)
    bytes.append(copies, static_cast<char>(value));
  return bytes;
}

}  // namespace uniscan::test
