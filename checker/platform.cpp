// The parts of uniscan's platform layer that are the same on every system:
// the texts for error numbers, and the locale.
#include "platform.h"

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <system_error>

namespace uniscan::platform {

// ------------------------------------------------------------ error texts

std::string io_error_text(int error_number) {
  // Numbers without their own text keep the number, so 42 becomes "I/O error 42".
  switch (error_number) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
      return "File access denied";
    case ENOSPC:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(error_number);
  }
}

std::string open_error_text(int error_number, const std::string& path) {
  if (error_number == ENOENT) {
    // "a/b.txt" gives the folder "a"; a bare "b.txt" gives an empty folder and stays "File not
    // found".
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    // When the folder cannot be examined, is_directory fails into `ignored` and returns false, so
    // the name is reported as invalid.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ignored))
      return "Invalid filename";
  }
  return io_error_text(error_number);
}

// ----------------------------------------------------------------- locale

void use_the_users_locale() { std::setlocale(LC_ALL, ""); }

std::string decimal_separator() {
  const char* separator = std::localeconv()->decimal_point;
  // An empty or null decimal_point falls back to ".", so callers always get a separator.
  return separator != nullptr && *separator != '\0' ? separator : ".";
}

}  // namespace uniscan::platform
