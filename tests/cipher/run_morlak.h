// Runs the built morlak in a folder and captures what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace morlak_test {

struct Outcome {
  int status = -1;     // exit status, or 128 + signal
  std::string output;  // standard output
  std::string errors;  // standard error
};

// The banner that every run prints first.
const std::string& banner();
// The usage text every argument error ends with.
extern const std::string usage;

// Runs morlak with `args` in `dir`; file_size_limit (bytes) sets RLIMIT_FSIZE
// when > 0; a run that takes longer than seconds_allowed (when > 0) is ended
// by SIGALRM, so a test of something that must not wait cannot hang.
Outcome run_morlak(const std::filesystem::path& dir, const std::vector<std::string>& args,
                   long long file_size_limit = 0, unsigned seconds_allowed = 0);

// Runs morlak as run_morlak does and sends it `signal_number` once its
// temporary output (a hidden file in `dir`) holds data, that is in mid-run.
Outcome run_morlak_interrupted(const std::filesystem::path& dir,
                               const std::vector<std::string>& args, int signal_number,
                               bool on_terminal = false);

// The same with standard error on a terminal (a pseudo-terminal whose screen
// output lands in `errors`); a signal_number > 0 is sent in mid-run.
Outcome run_morlak_on_terminal(const std::filesystem::path& dir,
                               const std::vector<std::string>& args, int signal_number = 0);

// The output of a run less the banner (which it must start with).
std::string after_banner(const Outcome& run);

}  // namespace morlak_test
