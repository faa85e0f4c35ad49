// The frame's failures: message, status and what is left on disk.
#include <gtest/gtest.h>

#include <functional>

#include "morlak_fixture.h"

namespace morlak_test {
namespace {

// absent: the output path must not exist after the run. untouched: an existing output keeps its
// bytes, or stays a character device.
enum class Output { absent, untouched };

struct FailureCase {
  const char* why;
  // Changes the fresh folder before the run, for example to remove the input or to add a folder,
  // link or device.
  std::function<void(TempDir&)> prepare;
  std::vector<std::string> args;  // after the command and the mode
  std::string message;            // after the banner, before the dispatch's line
  Output output;
};

// The report for an opened "in" of 10 bytes (the "0123456789" written by the test) with output
// "out".
const std::string report = in_file_report("in", 10, "out");

class StreamFrameFailures : public MorlakFolder {};

TEST_F(StreamFrameFailures, EachFailureIsReportedOnceAndLeavesItsOutput) {
  auto nothing = [](TempDir&) {};
  // Used when the output resolves to the input, key or gamma, including through a symbolic or hard
  // link. These rows expect no report, so this check comes before the input report is printed.
  const std::string differ = "Output file must differ from the input, key and gamm files!\n";
  // The count rows show that the count is read after the report and before the key is opened:
  // count 0 with the missing "nokey" still gives the count message. "4294967300" is just above
  // 4294967295, so a count that needs more than 32 bits is refused.
  const FailureCase cases[] = {
      {"missing input",
       [](TempDir& d) { std::filesystem::remove(d.path() / "in"); },
       {"in", "out", "key", "gamma", "4"},
       "Error opening input file!\n",
       Output::absent},
      {"input is a folder",
       [](TempDir& d) { std::filesystem::create_directory(d.path() / "dir"); },
       {"dir", "out", "key", "gamma", "4"},
       "Error opening input file!\n",
       Output::absent},
      {"output folder missing",
       nothing,
       {"in", "no/out", "key", "gamma", "4"},
       "Error opening output file!\n",
       Output::absent},
      {"missing key",
       nothing,
       {"in", "out", "nokey", "gamma", "4"},
       report + "Error opening key file!\n",
       Output::absent},
      {"key is a folder",
       [](TempDir& d) { std::filesystem::create_directory(d.path() / "kdir"); },
       {"in", "out", "kdir", "gamma", "4"},
       report + "Error opening key file!\n",
       Output::absent},
      {"count 0 is refused before the key is opened",
       nothing,
       {"in", "out", "nokey", "gamma", "0"},
       report + "Value must be integer!\n",
       Output::absent},
      {"count not a number",
       nothing,
       {"in", "out", "key", "gamma", "x"},
       report + "Value must be integer!\n",
       Output::absent},
      {"empty count",
       nothing,
       {"in", "out", "key", "gamma", ""},
       report + "Value must be integer!\n",
       Output::absent},
      {"count beyond 32 bits",
       nothing,
       {"in", "out", "key", "gamma", "4294967300"},
       report + "Value must be integer!\n",
       Output::absent},
      {"missing gamma",
       nothing,
       {"in", "out", "key", "nogamma", "4"},
       report + "Error opening gamm file!\n",
       Output::absent},
      {"empty key",
       [](TempDir& d) { d.write("k0", ""); },
       {"in", "out", "k0", "gamma", "4"},
       report + "Key file is empty!\n",
       Output::absent},
      {"empty gamma",
       [](TempDir& d) { d.write("g0", ""); },
       {"in", "out", "key", "g0", "4"},
       report + "Gamm file is empty!\n",
       Output::absent},
      {"one-word gamma gives no keystream",
       [](TempDir& d) { d.write("g4", "abcd"); },
       {"in", "out", "key", "g4", "4"},
       report + "Gamm file must be at least 5 bytes long in stream mode!\n",
       Output::absent},
      {"output is the input",
       nothing,
       {"in", "in", "key", "gamma", "4"},
       differ,
       Output::untouched},
      {"output is the key", nothing, {"in", "key", "key", "gamma", "4"}, differ, Output::untouched},
      {"output is the gamma",
       nothing,
       {"in", "gamma", "key", "gamma", "4"},
       differ,
       Output::untouched},
      {"output links to the key",
       [](TempDir& d) { std::filesystem::create_symlink("key", d.path() / "link"); },
       {"in", "link", "key", "gamma", "4"},
       differ,
       Output::untouched},
      {"output is a hard link of the input",
       [](TempDir& d) { std::filesystem::create_hard_link(d.path() / "in", d.path() / "hard"); },
       {"in", "hard", "key", "gamma", "4"},
       differ,
       Output::untouched},
      {"full disk",
       [](TempDir& d) { make_character_device(d.path() / "full", 1, 7); },
       {"in", "full", "key", "gamma", "4"},
       in_file_report("in", 10, "full") + "Error writing output file!\n",
       Output::untouched},
  };
  // Every row runs under both "e" and "d", each time in a new folder, so nothing a row creates can
  // affect the next.
  for (const char* command : {"e", "d"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(command) + ": " + c.why);
      TempDir fresh;
      // Fixed seeds let the closing checks regenerate the same bytes and prove that key and gamma
      // were not altered.
      fresh.write("key", pseudo_random_bytes(37, 1));
      fresh.write("gamma", pseudo_random_bytes(101, 2));
      fresh.write("in", "0123456789");
      c.prepare(fresh);
      // The output name is the second argument, after the input.
      const std::string target = c.args[1];
      // Where the device node could not be made, the "full disk" row has nothing to test.
      if (target == "full" && !is_character_device(fresh.path() / "full"))
        continue;  // no mknod here
      // Snapshots the target only when it is a regular file, because the untouched check compares
      // bytes only in that case.
      const Bytes before = std::filesystem::exists(fresh.path() / target) &&
                                   std::filesystem::is_regular_file(fresh.path() / target)
                               ? fresh.read(target)
                               : Bytes();
      std::vector<std::string> args{command, "-s"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const Outcome run = run_morlak(fresh.path(), args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(after_banner(run), c.message + with_usage("Error processing file!\n"));
      const auto out = fresh.path() / target;
      switch (c.output) {
        case Output::absent:
          EXPECT_FALSE(std::filesystem::exists(out));
          break;
        case Output::untouched:
          // The "full" target is a device, not a regular file, so its check is only that it is
          // still a character device.
          if (std::filesystem::is_regular_file(out))
            EXPECT_EQ(fresh.read(target), before);
          else
            EXPECT_TRUE(is_character_device(out));
          break;
      }
      EXPECT_EQ(fresh.read("key"), pseudo_random_bytes(37, 1));
      EXPECT_EQ(fresh.read("gamma"), pseudo_random_bytes(101, 2));
    }
  }
}

// With a 1 MiB limit on a 3 MiB input, the run must end with status 1 and the write message.
// Ending that way requires the oversized write to return an error rather than stop the process.
TEST_F(StreamFrameFailures, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProgram) {
  dir.write("in", pseudo_random_bytes(3 << 20, 8));
  const Outcome run = morlak({"e", "-s", "in", "out", "key", "gamma", "4"}, 1 << 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(after_banner(run), in_file_report("in", 3 << 20, "out") +
                                   "Error writing output file!\n" +
                                   with_usage("Error processing file!\n"));
}

// Zero input bytes are not a failure: both commands report 0 bytes, finish with "Done." and status
// 0, and leave an empty "out".
TEST_F(StreamFrameFailures, AnEmptyInputGivesAnEmptyOutput) {
  dir.write("in", "");
  for (const char* command : {"e", "d"}) {
    const Outcome run = morlak({command, "-s", "in", "out", "key", "gamma", "4"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(ends_with_time(after_banner(run), in_file_report("in", 0, "out"), "Done.\n"));
    EXPECT_EQ(dir.read("out"), "");
  }
}

}  // namespace
}  // namespace morlak_test
