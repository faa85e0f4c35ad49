#include "run_uniscan.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace uniscan::test {

namespace {

constexpr uid_t nobody = 65534;

std::vector<std::string> environment_for(const RunOptions& options) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::string_view name = text.substr(0, text.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
        name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_"))
      continue;
    environment.emplace_back(text);
  }
  environment.push_back("LC_ALL=" + options.locale);
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  return environment;
}

// Reads both pipes to their ends without letting either fill up.
void collect(int output_pipe, int error_pipe, RunResult& result) {
  pollfd pipes[2] = {{output_pipe, POLLIN, 0}, {error_pipe, POLLIN, 0}};
  std::string* targets[2] = {&result.output, &result.errors};
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (::poll(pipes, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = ::read(pipes[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        targets[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(pipes[i].fd);
        pipes[i].fd = -1;
        --open_pipes;
      }
    }
  }
}

// A copy of the program that "nobody" can reach: the build folder may lie in
// a folder that only root may enter (a fresh clone in a private temp folder).
class ProgramCopy {
 public:
  ProgramCopy() : path_((folder_ / "uniscan").string()) {
    // Readable and searchable by all, but writable by us alone: others
    // must not swap the program that runs.
    const auto everyone = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                          std::filesystem::perms::others_exec;
    std::filesystem::permissions(folder_.path(), everyone);
    std::filesystem::copy_file(UNISCAN_PROGRAM, path_);
    std::filesystem::permissions(path_, everyone);
  }
  const std::string& path() const { return path_; }

 private:
  TempFolder folder_;
  std::string path_;
};

// The copy also stands apart from the window module beside the program.
const char* program(const RunOptions& options) {
  if (!options.program_alone && !(options.unprivileged && ::geteuid() == 0)) return UNISCAN_PROGRAM;
  static const ProgramCopy copy;
  return copy.path().c_str();
}

}  // namespace

RunResult run_uniscan(const std::vector<std::string>& arguments, const RunOptions& options) {
  std::vector<std::string> environment = environment_for(options);
  // UNISCAN_TEST_WRAPPER runs the program under a tool, for example
  // "qemu-s390x" for a build of another machine.
  std::vector<std::string> wrapper;
  if (const char* words = std::getenv("UNISCAN_TEST_WRAPPER")) {
    std::istringstream split(words);
    for (std::string word; split >> word;) wrapper.push_back(word);
  }
  std::vector<char*> argv;
  for (std::string& word : wrapper) argv.push_back(word.data());
  argv.push_back(const_cast<char*>(program(options)));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int output_pipe[2];
  int error_pipe[2];
  if (::pipe(output_pipe) != 0 || ::pipe(error_pipe) != 0)
    throw std::runtime_error("cannot make pipes");
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    ::dup2(output_pipe[1], STDOUT_FILENO);
    ::dup2(error_pipe[1], STDERR_FILENO);
    for (int descriptor : {output_pipe[0], output_pipe[1], error_pipe[0], error_pipe[1]})
      ::close(descriptor);
    int null_input = ::open("/dev/null", O_RDONLY);
    ::dup2(null_input, STDIN_FILENO);
    if (::chdir(options.folder.c_str()) != 0) ::_exit(126);
    if (options.file_size_limit != RLIM_INFINITY) {
      const rlimit file_size{options.file_size_limit, options.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(126);
    }
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    std::signal(SIGXFSZ, SIG_DFL);  // whatever our own runner set
    if (options.unprivileged && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
        ::_exit(126);
    }
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(output_pipe[1]);
  ::close(error_pipe[1]);
  RunResult result;
  collect(output_pipe[0], error_pipe[0], result);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace uniscan::test
