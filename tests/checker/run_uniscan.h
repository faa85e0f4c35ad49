// Runs the uniscan program as a separate process, the way a script would.
#pragma once

#include <sys/resource.h>
#include <filesystem>
#include <string>
#include <vector>

namespace uniscan::test {

struct RunResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string output;
  std::string errors;
};

struct RunOptions {
  std::filesystem::path folder;            // the current folder of the run
  std::string locale = "C";                // LC_ALL of the run
  bool unprivileged = false;               // run as "nobody" when we are root
  bool program_alone = false;              // a copy of the program without its window module
  rlim_t file_size_limit = RLIM_INFINITY;  // RLIMIT_FSIZE of the run, in bytes
  std::vector<std::string> environment{};  // NAME=value entries added for the run
};

// No display is given to the run unless `environment` names one: DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed from its environment.
// SIGXFSZ has its default action, which ends a process that writes past its
// file-size limit. A run that aborts dumps no core.
RunResult run_uniscan(const std::vector<std::string>& arguments, const RunOptions& options);

}  // namespace uniscan::test
