// Every operating-system call of morlak lives here, so a port touches one file.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace morlak::platform {

// Why the last failing call of this thread failed: the system's own text for
// its error (strerror), or a text of ours where the system gave none.
const std::string& failure_reason();

// An open file descriptor, closed when its owner goes.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  bool is_open() const { return fd_ >= 0; }
  int get() const { return fd_; }
  void close();

 private:
  int fd_ = -1;
};

// Opens for reading; not open on failure or when the path is not a regular
// file. Never waits: a FIFO without a writer is refused at once.
File open_regular_for_reading(const char* path);

// Where a run's output goes. A regular file, or a name that no file has yet,
// is written as a hidden temporary file beside it and renamed over it only
// once the run is complete, so that a failed or interrupted run leaves the
// folder as it was. Devices, FIFOs and terminals are written directly and are
// never renamed over, cut or removed.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // discards what was not committed

  // False when the output can be opened neither through a temporary file nor
  // directly.
  bool open(const char* path);
  int fd() const { return fd_; }
  // Called once every input has been checked, before the first write: an
  // output written in place (no temporary file could be made beside it) is
  // emptied only now.
  bool start();
  // Puts the finished file in the output's place with the permission bits of
  // the file it replaces (0666 less the umask for a new one); false when that
  // fails, and the output is then left as it was.
  bool commit();
  // Removes the temporary file; a file written in place or a device is closed.
  void discard();

 private:
  enum class Kind { closed, replacing, in_place, direct };
  Kind kind_ = Kind::closed;
  int fd_ = -1;
  std::string target_;  // the file the output replaces: the path, links followed
  std::string temporary_;
  unsigned permissions_ = 0;  // mode bits; on Windows, file attributes
  long long owner_ = -1;      // the replaced file's owner and group, -1 for a new file
  long long group_ = -1;
};

// Byte count of an open file, -1 when it cannot be taken.
std::int64_t file_size(int fd);
// True when both paths exist and name the same file (links followed).
bool same_file(const char* a, const char* b);

// Reads until n bytes came or the file ended; -1 on a read error. The _at forms
// work at `offset`, or at the file's current position when it is negative; on
// Windows they also move that position.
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
// Tells the interrupt handler whether a progress line stands on standard error.
void note_progress_line(bool shown);

// SIGINT, SIGTERM and SIGHUP remove a temporary output, erase the progress
// line and then end the process by the same signal. A signal ignored at the
// start (nohup, a background job) stays ignored. On Windows, Ctrl-C, Ctrl-Break
// and closing the console do the same.
void clean_up_on_interrupt();

// Holds those signals off this thread while it lives. A thread started
// meanwhile inherits that, so the handler runs on the thread that made the output.
// On Windows, where Ctrl-C, Ctrl-Break and closing the console are handled on
// a thread of their own, the handler waits until no thread holds them.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

#ifndef _WIN32
 private:
  sigset_t previous_;
#endif
};

// A file-size limit must fail the write, not kill the process.
void report_file_size_limit_as_write_error();

}  // namespace morlak::platform
