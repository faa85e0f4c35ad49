// The command line: what each argument list prints, its exit status and files.
#include <gtest/gtest.h>

#include <unistd.h>

#include "morlak_fixture.h"

namespace morlak_test {
namespace {

// One row of the argument-error table: the arguments passed, the text expected after the banner,
// and the exit status.
struct DispatchCase {
  const char* why;
  std::vector<std::string> args;
  std::string message;  // everything after the banner
  int status;
};

// Uses MorlakFolder's working folder `dir` and its `morlak` runner, and adds nothing of its own.
class Dispatch : public MorlakFolder {};

// Stream mode is satisfied by seven arguments and block mode by nine, whatever the letter case. A
// list that is too short yields "Not enough arguments." before the command or mode is judged, as
// the eight-argument "x -B" row shows. Only a list of full length can yield "Bad arguments.".
TEST_F(Dispatch, ArgumentErrorsNeverReachADriver) {
  const std::string not_enough = with_usage("Not enough arguments.\n\n");
  const std::string bad = with_usage("Bad arguments.\n\n");
  const DispatchCase cases[] = {
      {"no arguments", {}, not_enough, 1},
      {"six arguments", {"e", "-s", "in", "out", "key", "gamma"}, not_enough, 1},
      {"block mode needs nine", {"e", "-b", "in", "out", "key", "gamma", "4"}, not_enough, 1},
      {"block mode needs nine, whatever the command",
       {"x", "-B", "in", "out", "key", "gamma", "4", "2"},
       not_enough,
       1},
      // Bad arguments are a failure, not a success.
      {"block mode, unknown command",
       {"x", "-b", "in", "out", "key", "gamma", "4", "2", "8"},
       bad,
       1},
      {"stream mode, unknown command", {"x", "-s", "in", "out", "key", "gamma", "4"}, bad, 1},
      {"command is a whole word", {"enc", "-s", "in", "out", "key", "gamma", "4"}, bad, 1},
      {"unknown mode", {"e", "-x", "in", "out", "key", "gamma", "4"}, bad, 1},
      {"mode is a whole word", {"e", "-stream", "in", "out", "key", "gamma", "4"}, bad, 1},
  };
  // An input exists so that no row can fail for want of a file. Because "out" must be absent after
  // every row, no driver can have run.
  dir.write("in", "data");
  for (const auto& c : cases) {
    const Outcome run = morlak(c.args);
    // after_banner strips the banner, so only the message and the usage that follows it are
    // compared.
    EXPECT_EQ(after_banner(run), c.message) << c.why;
    EXPECT_EQ(run.status, c.status) << c.why;
    EXPECT_FALSE(dir.exists("out")) << c.why;
  }
}

// Five newlines are four banner lines plus the empty one, which the closing "\n\n" confirms. The
// banner must not contain the program's name.
TEST_F(Dispatch, TheBannerIsFourLinesAndAnEmptyOne) {
  const std::string& text = banner();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  EXPECT_EQ(text.find("morlak"), std::string::npos);
}

// Upper-case "E -S" and lower-case "e -s" must give byte-identical output, though the second run
// carries the block counts and a stray word. Decrypting with "D" must then restore the 23
// plaintext bytes.
TEST_F(Dispatch, CommandAndModeIgnoreLetterCaseAndExtraArgumentsAreIgnored) {
  const Bytes plain = pseudo_random_bytes(23, 4);
  dir.write("in", plain);
  ASSERT_EQ(morlak({"E", "-S", "in", "a", "key", "gamma", "4"}).status, 0);
  ASSERT_EQ(morlak({"e", "-s", "in", "b", "key", "gamma", "4", "2", "10000", "more"}).status, 0);
  EXPECT_EQ(dir.read("a"), dir.read("b"));
  ASSERT_EQ(morlak({"D", "-s", "a", "back", "key", "gamma", "4"}).status, 0);
  EXPECT_EQ(dir.read("back"), plain);
}

TEST_F(Dispatch, TheSampleCommandWritesItsFixedBlock) {
  // The program's fixed 68 bytes, written out here so that a changed byte shows.
  const Bytes sample = from_hex(
      "798092efb5ad9f74dfddd4eaf26d42dc4f567fab59f556558e240036e4fd92c5b2873162"
      "20a33e7c16ec041ad48fc7890ce300eedb030a74f748109240bc55b33ff92bd7");
  // Bare "c" and "C" with extra arguments both succeed silently and write the same file into the
  // working folder.
  for (const auto& args : std::vector<std::vector<std::string>>{{"c"}, {"C", "-b", "whatever"}}) {
    const Outcome run = morlak(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(after_banner(run), "");
    EXPECT_EQ(dir.read("copyright.enc"), sample);
  }
  // Checks that the hex literal itself still spells 68 bytes, so a mistyped literal fails here.
  EXPECT_EQ(sample.size(), 68U);
}

TEST_F(Dispatch, TheSampleCommandFailsWhereItCannotCreateItsFile) {
  if (::geteuid() == 0) {
    // root writes into a read-only folder; a folder of that name stops it instead
    std::filesystem::create_directory(dir.path() / "copyright.enc");
  } else {
    // For other users, the folder is left readable and enterable but not writable, so the file
    // cannot be created in it.
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  const Outcome run = morlak({"c"});
  EXPECT_EQ(after_banner(run), "Error opening output file!\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace morlak_test
