// Every operating-system call of morlak lives here, so a port touches one file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morlak::platform {

// Open for reading; -1 on failure or when the path is not a regular file.
int open_regular_for_reading(const char* path);
// Create or empty for writing (the "wb" of the C library); -1 on failure.
int open_for_writing(const char* path);
bool close_file(int fd);

// Byte count of an open file, -1 when it cannot be taken.
std::int64_t file_size(int fd);
// True when both paths exist and name the same file (links followed).
bool same_file(const char* a, const char* b);

// Reads until n bytes came or the file ended; -1 on a read error. The _at forms
// work at `offset`, or at the file's current position when it is negative.
std::int64_t read_fully(int fd, void* buffer, std::size_t n);
std::int64_t read_fully_at(int fd, void* buffer, std::size_t n, std::int64_t offset);
// Writes all n bytes; false when the file takes no more.
bool write_fully(int fd, const void* buffer, std::size_t n);
bool write_fully_at(int fd, const void* buffer, std::size_t n, std::int64_t offset);
// Sets a regular file's length; other files (devices) are left as they are.
bool set_file_length(int fd, std::int64_t length);

// Clears memory in a way the optimiser may not drop.
void wipe(void* p, std::size_t n);

// Milliseconds since the process started.
std::int64_t milliseconds_since_start();

bool standard_error_is_terminal();

// A file-size limit must fail the write, not kill the process.
void report_file_size_limit_as_write_error();

}  // namespace morlak::platform
