#include "run_morlak.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "cli.h"

namespace morlak_test {

const std::string usage = morlak::usage_text;

const std::string& banner() {
  // Taken from a run, so the tests stay with whatever the banner says.
  static const std::string text = [] {
    const auto run = run_morlak(std::filesystem::temp_directory_path(), {"x"});
    return run.output.substr(0, run.output.find("\n\n") + 2);
  }();
  return text;
}

Outcome run_morlak(const std::filesystem::path& dir, const std::vector<std::string>& args,
               long long file_size_limit) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    if (file_size_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // MORLAK_TEST_WRAPPER runs every command under a tool, for example
    // "valgrind --error-exitcode=99 -q".
    std::vector<std::string> words;
    if (const char* wrapper = std::getenv("MORLAK_TEST_WRAPPER")) {
      std::istringstream split(wrapper);
      for (std::string w; split >> w;) words.push_back(w);
    }
    words.emplace_back(MORLAK_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(121);
  }
  ::close(pipe_fds[1]);
  Outcome run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

std::string after_banner(const Outcome& run) {
  if (run.output.compare(0, banner().size(), banner()) != 0) return "<no banner>" + run.output;
  return run.output.substr(banner().size());
}

}  // namespace morlak_test
