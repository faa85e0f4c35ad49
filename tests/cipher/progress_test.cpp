// Progress on standard error: drawn only on a terminal, erased at the end, and
// standard output stays exactly as without it.
#include <gtest/gtest.h>

#include "morlak_fixture.h"

namespace morlak_test {
namespace {

// Standard output up to its closing line (the time differs between runs).
std::string without_time(const std::string& output) {
  return output.substr(0, output.rfind("Time:"));
}

class Progress : public MorlakFolder {};

TEST_F(Progress, OnlyATerminalSeesItAndItIsErasedAtTheEnd) {
  dir.write("plain", pseudo_random_bytes(16 << 20, 31));
  ASSERT_EQ(morlak({"e", "-b", "plain", "blocks", "key", "gamma", "4", "2", "10000"}).status, 0);
  ASSERT_EQ(morlak({"e", "-s", "plain", "stream", "key", "gamma", "4"}).status, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"e", "-s", "plain", "out", "key", "gamma", "4"},
      {"d", "-s", "stream", "out", "key", "gamma", "4"},
      {"e", "-b", "plain", "out", "key", "gamma", "4", "2", "10000"},
      {"d", "-b", "blocks", "out", "key", "gamma", "4", "2", "10000"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const Outcome quiet = morlak(args);
    const Bytes quiet_output = dir.read("out");
    const Outcome shown = run_morlak_on_terminal(dir.path(), args);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(quiet.errors, "");
    EXPECT_EQ(without_time(shown.output), without_time(quiet.output));
    EXPECT_EQ(dir.read("out"), quiet_output);
    EXPECT_NE(shown.errors.find("%"), std::string::npos) << shown.errors;
    EXPECT_NE(shown.errors.find(" MB/s"), std::string::npos) << shown.errors;
    const std::string erase = "\r\033[K";
    ASSERT_GE(shown.errors.size(), erase.size());
    EXPECT_EQ(shown.errors.substr(shown.errors.size() - erase.size()), erase);
  }
}

TEST_F(Progress, FailuresPrintNoProgressOnATerminal) {
  dir.write("plain", "data");
  const Outcome run =
      run_morlak_on_terminal(dir.path(), {"e", "-s", "plain", "out", "nokey", "gamma", "4"});
  EXPECT_EQ(run.status, 1);
  // Only the reason (the terminal ends its line with a carriage return too).
  EXPECT_EQ(run.errors, "morlak: nokey: No such file or directory\r\n");
}

}  // namespace
}  // namespace morlak_test
