// The texts the user sees for the operating system's error numbers, and
// the full stop of every report.

#include "check_error.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace uniscan {
namespace {

// Each errno value is paired with the text io_error_text must give. Numbers without a text of
// their own are expected as "I/O error" followed by the number, as EIO, EISDIR and ETXTBSY show.
TEST(CheckerErrorText, ForEachOperatingSystemError) {
  const struct {
    int error_number;
    const char* text;
  } cases[] = {
      {ENOENT, "File not found"},
      {ENOTDIR, "Invalid filename"},
      {EMFILE, "Too many open files"},
      {ENFILE, "Too many open files"},
      {EACCES, "File access denied"},
      {EPERM, "File access denied"},
      {EROFS, "File access denied"},
      {ENOSPC, "Disk full"},
      {EIO, "I/O error 5"},
      {EISDIR, "I/O error 21"},
#ifndef _WIN32
      {ETXTBSY, "I/O error 26"},  // Linux's number for it
#endif
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::io_error_text(c.error_number), c.text) << c.error_number;
}

// ENOENT gives "Invalid filename" when the folder of the path is missing and "File not found" when
// it exists. A relative name counts as lying in the current folder. Other numbers keep their usual
// text, so EACCES stays "File access denied" even for a missing folder.
TEST(CheckerErrorText, MissingFolderOnlyWhenTheFolderIsMissing) {
  EXPECT_EQ(platform::open_error_text(ENOENT, "/no/such/folder/file"), "Invalid filename");
  const auto in_a_folder = std::filesystem::temp_directory_path() / "no-such-file-here";
  EXPECT_EQ(platform::open_error_text(ENOENT, in_a_folder.string()), "File not found");
  EXPECT_EQ(platform::open_error_text(ENOENT, "relative-name"), "File not found");
  EXPECT_EQ(platform::open_error_text(EACCES, "/no/such/folder/file"), "File access denied");
}

// with_full_stop adds a full stop only to a text that does not already end with one, so an empty
// text becomes just ".".
TEST(CheckerErrorText, FullStopAddedOnlyWhenMissing) {
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"File not found", "File not found."},
      {"Already ended.", "Already ended."},
      {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(with_full_stop(c.text), c.report);
}

}  // namespace
}  // namespace uniscan
