/*
 * Runs the morlak binary in a child process inside a given folder and returns its standard output,
 * standard error and status. A death by signal is reported as 128 plus the signal number. run does
 * the fork and exec and is given where standard error goes. The three public entry points differ
 * only in that target: an anonymous memory file, or the slave side of a pseudo-terminal whose
 * master the parent reads. For an interrupted run, the parent watches the folder for a hidden file
 * holding data, waits a little longer, then sends the signal. usage and banner are the exact texts
 * tests expect morlak to print.
 */
#include "run_morlak.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace morlak_test {

// Written out here, not taken from the program, so that a changed character fails a test.
const std::string usage =
    "USAGE: morlak <e or d(encrypt or decrypt)> <-b or -s(block or stream))> <in file> <out file> "
    "<key file> <gamm file> <number of gcyc> [<number of mcyc> <block length>]\t\t\t []-only for "
    "block mode\n"
    "\n"
    "in file \t: full path-name of the source file to encrypt/decrypt\n"
    "out file\t: full path-name of the target file to store the result of encrypt/decrypt "
    "operation\n"
    "key file\t: full path-name of the key file(key size limited only by amount of system memory)\n"
    "gamm file\t: full path-name of the file contain additional data(any type) for gamma(size "
    "limited only by amount of system memory)\n"
    "number of mcyc\t: number of main cycles of algorithm (not limited, usualy <5 is enough (2))\n"
    "number of gcyc\t: number of cycles for preparative of gamma (not limited, usualy <5 is enough "
    "(4))\n"
    "block length\t: length of block in bytes (limited only by amount of system memory, usualy "
    "10000 is optimum)";

// Built once on first call and shared by every later caller.
const std::string& banner() {
  static const std::string text =
      "Gamma word cipher for files, version 1.0\n"
      "Written and maintained by its developers.\n"
      "Copyright (c) 2026 the developers. Free software under the MIT license.\n"
      "Provided as is, without any warranty; the license gives the terms of use.\n"
      "\n";
  return text;
}

namespace {

// Reads until end of file or an error; either one ends the text without a throw.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// True once a hidden file in `dir` (morlak's temporary output) holds data.
bool temporary_output_has_data(const std::filesystem::path& dir) {
  // Errors are ignored because entries can vanish or be renamed while morlak is still working in
  // the folder.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    if (entry.path().filename().string()[0] == '.' && entry.is_regular_file(ignored) &&
        entry.file_size(ignored) > 0)
      return true;
  }
  return false;
}

// Sends `signal_number` to `pid` once its temporary output holds data; false
// when that never happened (the run ended first).
bool interrupt_in_mid_run(pid_t pid, const std::filesystem::path& dir, int signal_number) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!temporary_output_has_data(dir)) {
    // waitpid with WNOHANG returns nonzero once the child has ended, so a run that finishes first
    // is reported rather than signalled. Sixty seconds bounds the wait.
    if (std::chrono::steady_clock::now() > give_up || ::waitpid(pid, nullptr, WNOHANG) != 0)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Well into the data pass, with a progress line drawn where one is shown.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return ::kill(pid, signal_number) == 0;
}

// Runs morlak with its standard error on `error_fd`; a signal_number > 0 is
// sent in mid-run.
Outcome run(const std::filesystem::path& dir, const std::vector<std::string>& args,
            long long file_size_limit, int error_fd, int other_fd, int signal_number = 0,
            unsigned seconds_allowed = 0) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(error_fd, STDERR_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    // The child keeps no copy of the terminal's master side.
    if (other_fd >= 0) ::close(other_fd);
    // Exit codes 120 for a failed chdir and 121 for a failed exec tell the test's own failures
    // apart from morlak's statuses.
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    // As from an interactive shell, whatever the test runner ignores or blocks.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) ::signal(s, SIG_DFL);
    // Once the alarm fires, SIGALRM at its default action kills the run, reported as 128 +
    // SIGALRM.
    if (seconds_allowed > 0) ::alarm(seconds_allowed);  // survives the exec
    // RLIMIT_FSIZE caps every file the child writes at file_size_limit bytes; 0 leaves the limit
    // unset.
    if (file_size_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(file_size_limit),
                         static_cast<rlim_t>(file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // MORLAK_TEST_WRAPPER runs every command under a tool, for example
    // "valgrind --error-exitcode=99 -q".
    std::vector<std::string> words;
    if (const char* wrapper = std::getenv("MORLAK_TEST_WRAPPER")) {
      std::istringstream split(wrapper);
      // Split on whitespace only; quoting is not understood.
      for (std::string w; split >> w;) words.push_back(w);
    }
    words.emplace_back(MORLAK_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Since C++17, data() is writable, as execvp's argv needs.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(121);
  }
  ::close(pipe_fds[1]);
  if (signal_number > 0 && !interrupt_in_mid_run(pid, dir, signal_number))
    throw std::runtime_error("the run ended before it could be interrupted");
  Outcome outcome;
  outcome.output = read_all(pipe_fds[0]);
  ::close(pipe_fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // For example, death by SIGTERM (15) gives 143.
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return outcome;
}

}  // namespace

Outcome run_morlak(const std::filesystem::path& dir, const std::vector<std::string>& args,
                   long long file_size_limit, unsigned seconds_allowed) {
  // With MFD_CLOEXEC, this descriptor closes at exec, but the dup2 copy on standard error does
  // not, so only that copy reaches morlak.
  const int errors = ::memfd_create("morlak-errors", MFD_CLOEXEC);
  if (errors < 0) throw std::runtime_error("memfd_create failed");
  Outcome outcome = run(dir, args, file_size_limit, errors, -1, 0, seconds_allowed);
  ::lseek(errors, 0, SEEK_SET);
  outcome.errors = read_all(errors);
  ::close(errors);
  return outcome;
}

Outcome run_morlak_interrupted(const std::filesystem::path& dir,
                               const std::vector<std::string>& args, int signal_number,
                               bool on_terminal) {
  if (on_terminal) return run_morlak_on_terminal(dir, args, signal_number);
  const int errors = ::memfd_create("morlak-errors", MFD_CLOEXEC);
  if (errors < 0) throw std::runtime_error("memfd_create failed");
  Outcome outcome = run(dir, args, 0, errors, -1, signal_number);
  ::lseek(errors, 0, SEEK_SET);
  outcome.errors = read_all(errors);
  ::close(errors);
  return outcome;
}

Outcome run_morlak_on_terminal(const std::filesystem::path& dir,
                               const std::vector<std::string>& args, int signal_number) {
  int terminal = -1, screen = -1;
  // terminal is the master side the parent reads, and screen is the slave side given to morlak.
  // The terminal turns each "\n" into "\r\n".
  if (::openpty(&terminal, &screen, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  // As other_fd, the master is closed in the child.
  Outcome outcome = run(dir, args, 0, screen, terminal, signal_number);
  ::close(screen);
  outcome.errors = read_all(terminal);  // ends with EIO once the program has gone
  ::close(terminal);
  return outcome;
}

std::string after_banner(const Outcome& run) {
  // The prefix makes a missing banner show in the text a test compares.
  if (run.output.compare(0, banner().size(), banner()) != 0) return "<no banner>" + run.output;
  return run.output.substr(banner().size());
}

}  // namespace morlak_test
