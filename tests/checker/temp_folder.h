// A fresh folder per test, removed with its contents afterwards.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace uniscan::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // Writes `bytes` to `name` (replacing it) and gives it `mode`.
  std::filesystem::path write(std::string_view name, std::string_view bytes,
                              mode_t mode = 0644) const;

 private:
  std::filesystem::path path_;
};

std::string read_whole(const std::filesystem::path& file);

// Deterministic pseudo-random bytes; tests print the seed they use.
std::string random_bytes(std::size_t length, std::uint32_t seed);

// Byte i is (i * i) mod 251: an uneven spread with no period of 256.
std::string squares_mod_251(std::size_t length);

// `copies` copies of each byte value from `first` to `last`, in order.
std::string each_value(unsigned first, unsigned last, std::size_t copies = 1);

}  // namespace uniscan::test
