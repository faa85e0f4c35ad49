// uniscan started with a results file, as a script runs it: no window and
// no display, the statistic of "test2.txt" appended, errors on stderr.

#include "run_uniscan.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <clocale>
#include <optional>

namespace uniscan {
namespace {

using test::read_whole;
using test::run_uniscan;
using test::RunOptions;

constexpr const char* results = "results.txt";

struct BatchCase {
  const char* name;
  std::optional<std::string> input;           // test2.txt; none: missing
  std::optional<std::string> results_before;  // none: missing
  std::vector<std::string> arguments;
  int status;
  std::string errors;
  std::optional<std::string> results_after;  // none: still missing
  mode_t input_mode = 0644;
  mode_t results_mode = 0666;
  bool unprivileged = false;
  bool input_is_folder = false;    // test2.txt an empty folder
  bool results_is_folder = false;  // results.txt an empty folder
  rlim_t file_size_limit = RLIM_INFINITY;
};

// Every case names its fields: a table of thirteen columns read by position
// is easy to get wrong.
const BatchCase batch_cases[] = {
    {.name = "value framed by spaces",
     .input = "a",
     .results_before = "",
     .arguments = {results},
     .status = 0,
     .errors = "",
     .results_after = " 255 "},
    {.name = "earlier content kept",
     .input = "a",
     .results_before = "old",
     .arguments = {results},
     .status = 0,
     .errors = "",
     .results_after = "old 255 "},
    {.name = "further arguments ignored",
     .input = "a",
     .results_before = "",
     .arguments = {results, "more", "args"},
     .status = 0,
     .errors = "",
     .results_after = " 255 "},
    {.name = "missing input",
     .input = std::nullopt,
     .results_before = "",
     .arguments = {results},
     .status = 1,
     .errors = "uniscan: test2.txt: File not found.\n",
     .results_after = ""},
    {.name = "empty input",
     .input = "",
     .results_before = "",
     .arguments = {results},
     .status = 1,
     .errors = "uniscan: test2.txt: Invalid floating point operation.\n",
     .results_after = ""},
    {.name = "missing results file not created",
     .input = "a",
     .results_before = std::nullopt,
     .arguments = {results},
     .status = 1,
     .errors = "uniscan: results.txt: File not found.\n",
     .results_after = std::nullopt},
    {.name = "results file in a missing folder",
     .input = "a",
     .results_before = std::nullopt,
     .arguments = {"no-folder/results.txt"},
     .status = 1,
     .errors = "uniscan: no-folder/results.txt: Invalid filename.\n",
     .results_after = std::nullopt},
    {.name = "read-only input is judged",
     .input = "a",
     .results_before = "",
     .arguments = {results},
     .status = 0,
     .errors = "",
     .results_after = " 255 ",
     .input_mode = 0444,
     .unprivileged = true},
    {.name = "unreadable input",
     .input = "a",
     .results_before = "",
     .arguments = {results},
     .status = 1,
     .errors = "uniscan: test2.txt: File access denied.\n",
     .results_after = "",
     .input_mode = 0000,
     .unprivileged = true},
    {.name = "read-only results file",
     .input = "a",
     .results_before = "",
     .arguments = {results},
     .status = 1,
     .errors = "uniscan: results.txt: File access denied.\n",
     .results_after = "",
     .results_mode = 0444,
     .unprivileged = true},
    {.name = "input is a folder",
     .input = std::nullopt,
     .results_before = "",
     .arguments = {results},
     .status = 1,
     .errors = "uniscan: test2.txt: I/O error 21.\n",
     .results_after = "",
     .input_is_folder = true},
    {.name = "results file is a folder",
     .input = "a",
     .results_before = std::nullopt,
     .arguments = {results},
     .status = 1,
     .errors = "uniscan: results.txt: I/O error 21.\n",
     .results_after = std::nullopt,
     .results_is_folder = true},
    // Past the limit a write fails with EFBIG (27) instead of ending the
    // program by SIGXFSZ. The append is whole or absent: when the limit
    // cuts it short, the file is cut back to its old content.
    {.name = "results file at the file-size limit",
     .input = "a",
     .results_before = "full",
     .arguments = {results},
     .status = 1,
     .errors = "uniscan: results.txt: I/O error 27.\n",
     .results_after = "full",
     .file_size_limit = 4},
    {.name = "file-size limit reached while appending",
     .input = "a",
     .results_before = "old",
     .arguments = {results},
     .status = 1,
     .errors = "uniscan: results.txt: I/O error 27.\n",
     .results_after = "old",
     .file_size_limit = 5},
};

TEST(CheckerBatch, TableOfRuns) {
  for (const BatchCase& c : batch_cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    if (c.input) folder.write("test2.txt", *c.input, c.input_mode);
    if (c.input_is_folder) std::filesystem::create_directory(folder / "test2.txt");
    if (c.results_before) folder.write(results, *c.results_before, c.results_mode);
    if (c.results_is_folder) std::filesystem::create_directory(folder / results);

    test::RunResult run = run_uniscan(c.arguments, {.folder = folder.path(),
                                                    .unprivileged = c.unprivileged,
                                                    .file_size_limit = c.file_size_limit});

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.output, "");
    // The input is only ever read (its bits are opened up to look, in
    // case the test runs as the file's owner without root's rights).
    if (c.input) {
      std::filesystem::permissions(folder / "test2.txt", std::filesystem::perms::owner_read,
                                   std::filesystem::perm_options::add);
      EXPECT_EQ(read_whole(folder / "test2.txt"), *c.input);
    }
    if (c.input_is_folder) {
      EXPECT_TRUE(std::filesystem::is_empty(folder / "test2.txt"));
    }
    if (c.results_after) {
      EXPECT_EQ(read_whole(folder / results), *c.results_after);
    } else if (c.results_is_folder) {
      EXPECT_TRUE(std::filesystem::is_empty(folder / results));
    } else {
      EXPECT_FALSE(std::filesystem::exists(folder / results));
    }
  }
}

TEST(CheckerBatch, AResultsFileOnAFullDiskIsAnErrorAndStaysADevice) {
  // A full-disk device of our own (character device 1, 7), so no test writes to the system's.
  test::TempFolder folder;
  folder.write("test2.txt", "a");
  if (::mknod((folder / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "mknod is not permitted here";
  test::RunResult run = run_uniscan({"full"}, {.folder = folder.path()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "uniscan: full: Disk full.\n");
  struct stat status {};
  ASSERT_EQ(::lstat((folder / "full").c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST(CheckerBatch, ThreeRunsCollectOneLine) {
  test::TempFolder folder;
  folder.write(results, "");
  for (const std::string& input :
       {std::string("a"), test::each_value(0, 226, 9), test::each_value(0, 7)}) {
    folder.write("test2.txt", input);
    EXPECT_EQ(run_uniscan({results}, {folder.path()}).status, 0);
  }
  EXPECT_EQ(read_whole(folder / results), " 255  261  248 ");
}

TEST(CheckerBatch, InputMayBeItsOwnResultsFile) {
  // The input is closed before the results file is opened.
  test::TempFolder folder;
  folder.write("test2.txt", "a");
  EXPECT_EQ(run_uniscan({"test2.txt"}, {folder.path()}).status, 0);
  EXPECT_EQ(read_whole(folder / "test2.txt"), "a 255 ");
}

// --help, -h and --version answer on standard output only as the sole
// argument; a results file of such a name stays reachable.
TEST(CheckerCommandLine, HelpAndVersion) {
  const std::string help_start = "Usage: uniscan\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string output;  // the whole output, or the help's first line
    std::string errors;
    std::string appended_to;  // "": no results file changes
  } cases[] = {
      {{"--help"}, 0, help_start, "", ""},
      {{"-h"}, 0, help_start, "", ""},
      {{"--version"}, 0, "uniscan " PROJECT_VERSION "\n", "", ""},
      {{"./--help"}, 0, "", "", "--help"},
      {{"./-h"}, 0, "", "", "-h"},
      {{"./--version"}, 0, "", "", "--version"},
      {{"--help", "more"}, 0, "", "", "--help"},
      {{"--version", "more"}, 0, "", "", "--version"},
      {{"--Help"}, 1, "", "uniscan: --Help: File not found.\n", ""},
      {{"--"}, 1, "", "uniscan: --: File not found.\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " ..." : ""));
    test::TempFolder folder;
    folder.write("test2.txt", "a");
    const std::string names[] = {"--help", "-h", "--version"};
    for (const std::string& name : names) folder.write(name, "");

    test::RunResult run = run_uniscan(c.arguments, {folder.path()});

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    if (c.output == help_start) {
      EXPECT_EQ(run.output.substr(0, help_start.size()), help_start);
    } else {
      EXPECT_EQ(run.output, c.output);
    }
    for (const std::string& name : names) {
      EXPECT_EQ(read_whole(folder / name), c.appended_to == name ? " 255 " : "") << name;
    }
  }
}

TEST(CheckerCommandLine, HelpDescribesBothModes) {
  test::TempFolder folder;
  const test::RunResult help = run_uniscan({"--help"}, {folder.path()});
  EXPECT_EQ(run_uniscan({"-h"}, {folder.path()}).output, help.output);
  for (const char* part : {"window", "Start", "RESULTS_FILE", "test2.txt", "\" value \"",
                           "never created", "exit status is 0", "1 after an error", "./--help"}) {
    EXPECT_NE(help.output.find(part), std::string::npos) << part;
  }
}

bool locale_installed(const char* name) {
  locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
  if (locale == nullptr) return false;
  ::freelocale(locale);
  return true;
}

TEST(CheckerBatch, DecimalSeparatorOfTheUsersLocale) {
  const struct {
    const char* locale;
    const char* results_after;
  } cases[] = {
      {"C", " 2.55E4 "},
      {"de_DE.UTF-8", " 2,55E4 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    if (!locale_installed(c.locale)) {
      ADD_FAILURE() << c.locale << " is not installed (scripts/bootstrap generates it)";
      continue;
    }
    test::TempFolder folder;
    folder.write("test2.txt", std::string(100, 'a'));
    folder.write(results, "");
    EXPECT_EQ(run_uniscan({results}, {folder.path(), c.locale}).status, 0);
    EXPECT_EQ(read_whole(folder / results), c.results_after);
  }
}

#ifdef UNISCAN_WITH_WINDOW
// Without arguments and without a display the program says so and ends,
// before Qt is started: status 1, no abort.
TEST(CheckerWindowStart, WithoutADisplayItSaysSo) {
  const std::vector<std::string> environments[] = {
      {},
      {"DISPLAY=", "WAYLAND_DISPLAY="},
      {"QT_QPA_PLATFORM="},
  };
  for (const std::vector<std::string>& environment : environments) {
    test::TempFolder folder;
    test::RunResult run = run_uniscan({}, {.folder = folder.path(), .environment = environment});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "uniscan: no display to show the window on; for batch mode: uniscan RESULTS_FILE\n");
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }
}

// With a display named, the program loads the window from its module and
// leaves the rest to Qt; batch runs never do. These displays do not
// exist, so Qt itself ends the run.
TEST(CheckerWindowStart, WithADisplayTheWindowModuleIsLoaded) {
  const std::vector<std::string> environments[] = {
      {"QT_QPA_PLATFORM=no-such-platform"},
      {"DISPLAY=:9999"},
      {"WAYLAND_DISPLAY=no-such-display"},
  };
  for (const std::vector<std::string>& environment : environments) {
    SCOPED_TRACE(environment.front());
    test::TempFolder folder;
    test::RunResult run = run_uniscan({}, {.folder = folder.path(), .environment = environment});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.errors.find("uniscan:"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("platform plugin"), std::string::npos) << run.errors;
  }
}

TEST(CheckerWindowStart, AProgramWithoutItsModuleSaysSo) {
  test::TempFolder folder;
  test::RunResult run = run_uniscan({}, {.folder = folder.path(),
                                         .program_alone = true,
                                         .environment = {"QT_QPA_PLATFORM=no-such-platform"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors.rfind("uniscan: cannot load the window: ", 0), 0u) << run.errors;
}
#endif

}  // namespace
}  // namespace uniscan
