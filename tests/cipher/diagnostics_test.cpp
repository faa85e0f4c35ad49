// What the user is told: the file and the system's reason on standard error
// beside the fixed messages, --help and --version, and no wait on a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "morlak_fixture.h"

namespace morlak_test {
namespace {

namespace fs = std::filesystem;

// Uses MorlakFolder's working folder `dir` and adds nothing.
class Diagnostics : public MorlakFolder {};

// The three exact spellings print usage or version with status 0. Near-miss spellings fall through
// to argument counting, so they get "Not enough arguments." and status 1.
TEST_F(Diagnostics, HelpAndVersionAnswerWithStatusZero) {
  struct Case {
    std::vector<std::string> args;
    std::string output;  // after the banner
    int status;
  };
  const Case cases[] = {
      {{"--help"}, usage + "\n", 0},
      {{"-h"}, usage + "\n", 0},
      {{"--version"}, "morlak 1.0.0\n", 0},
      // Only these exact words: anything else keeps its meaning.
      {{"--HELP"}, "Not enough arguments.\n\n" + usage + "\n", 1},
      {{"-help"}, "Not enough arguments.\n\n" + usage + "\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome run = run_morlak(dir.path(), c.args);
    EXPECT_EQ(after_banner(run), c.output);
    EXPECT_EQ(run.status, c.status);
    // None of these cases writes to standard error, not even the two that fail.
    EXPECT_EQ(run.errors, "");
  }
}

// Sets up one object for each way a path can be refused: a folder, a FIFO, a file with no
// permission bits, and a folder that can be entered but not written.
TEST_F(Diagnostics, FailuresOfTheSystemNameTheFileAndTheReason) {
  dir.write("in", "some data to work on");
  fs::create_directory(dir.path() / "folder");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  dir.write("locked", "no one may read this");
  // With every bit cleared, only root can still open "locked".
  fs::permissions(dir.path() / "locked", fs::perms::none);
  fs::create_directory(dir.path() / "shut");
  fs::permissions(dir.path() / "shut", fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root reads and writes whatever the bits say

  struct Case {
    const char* why;
    std::vector<std::string> files;  // in, out, key, gamma
    std::string message;             // on standard output, after the report where there is one
    std::string errors;
    // Marks the rows whose failure comes only from permission bits; these are skipped under root.
    bool needs_permissions = false;
  };
  // 20 is the length of "some data to work on", the input written above.
  const std::string report = in_file_report("in", 20, "out");
  // The expected texts show the order of opening. Failures of the input or the output come with no
  // report. Failures of the key or the gamma come after the report, so the report is printed once
  // input and output are open and before the key is opened.
  const Case cases[] = {
      {"missing input",
       {"none", "out", "key", "gamma"},
       "Error opening input file!\n",
       "morlak: none: No such file or directory\n"},
      {"input is a folder",
       {"folder", "out", "key", "gamma"},
       "Error opening input file!\n",
       "morlak: folder: Is a directory\n"},
      {"input is a FIFO",
       {"fifo", "out", "key", "gamma"},
       "Error opening input file!\n",
       "morlak: fifo: Not a regular file\n"},
      {"input not readable",
       {"locked", "out", "key", "gamma"},
       "Error opening input file!\n",
       "morlak: locked: Permission denied\n",
       true},
      {"missing key",
       {"in", "out", "none", "gamma"},
       report + "Error opening key file!\n",
       "morlak: none: No such file or directory\n"},
      {"key is a folder",
       {"in", "out", "folder", "gamma"},
       report + "Error opening key file!\n",
       "morlak: folder: Is a directory\n"},
      {"key is a FIFO",
       {"in", "out", "fifo", "gamma"},
       report + "Error opening key file!\n",
       "morlak: fifo: Not a regular file\n"},
      {"key not readable",
       {"in", "out", "locked", "gamma"},
       report + "Error opening key file!\n",
       "morlak: locked: Permission denied\n",
       true},
      {"missing gamma",
       {"in", "out", "key", "none"},
       report + "Error opening gamm file!\n",
       "morlak: none: No such file or directory\n"},
      {"gamma is a folder",
       {"in", "out", "key", "folder"},
       report + "Error opening gamm file!\n",
       "morlak: folder: Is a directory\n"},
      {"gamma is a FIFO",
       {"in", "out", "key", "fifo"},
       report + "Error opening gamm file!\n",
       "morlak: fifo: Not a regular file\n"},
      {"gamma not readable",
       {"in", "out", "key", "locked"},
       report + "Error opening gamm file!\n",
       "morlak: locked: Permission denied\n",
       true},
      {"output folder missing",
       {"in", "none/out", "key", "gamma"},
       "Error opening output file!\n",
       "morlak: none/out: No such file or directory\n"},
      {"output is a folder",
       {"in", "folder", "key", "gamma"},
       "Error opening output file!\n",
       "morlak: folder: Is a directory\n"},
      {"output in a folder not writable",
       {"in", "shut/out", "key", "gamma"},
       "Error opening output file!\n",
       "morlak: shut/out: Permission denied\n",
       true},
  };
  // Every row runs as "e -s <in> <out> <key> <gamma> 4", so only the four file names differ
  // between cases.
  for (const auto& c : cases) {
    if (c.needs_permissions && root) continue;
    SCOPED_TRACE(c.why);
    std::vector<std::string> args{"e", "-s"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    args.push_back("4");
    // A FIFO without a writer must be refused at once, not waited on.
    const Outcome run = run_morlak(dir.path(), args, 0, 30);
    EXPECT_EQ(run.status, 1);
    // Whatever the failure, its own message is followed by the same dispatch line and usage.
    EXPECT_EQ(after_banner(run), c.message + with_usage("Error processing file!\n"));
    EXPECT_EQ(run.errors, c.errors);
  }
}

}  // namespace
}  // namespace morlak_test
