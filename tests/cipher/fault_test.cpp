// Every driver under faults: a full disk, a file-size limit, folders where files
// belong. Each fails with its message and status 1, and never changes its inputs.
#include <gtest/gtest.h>

#include "morlak_fixture.h"

namespace morlak_test {
namespace {

struct Driver {
  const char* name;
  std::vector<std::string> head;  // command and mode
  std::vector<std::string> tail;  // counts after the gamma file
  const char* input;              // a valid input for this driver
  std::string input_failed;
  std::string dispatch;
};

struct Fault {
  const char* name;
  std::string in, out, key, gamma;
  long long file_size_limit;
  enum { report_first, no_report } report;
  std::string message;  // empty: the driver's own input message
  std::string errors;   // the file and the system's reason, on standard error
};

class Faults : public MorlakFolder {};

TEST_F(Faults, EveryDriverFailsCleanly) {
  constexpr std::size_t size = 3 << 20;
  dir.write("plain", pseudo_random_bytes(size, 21));
  ASSERT_EQ(morlak({"e", "-b", "plain", "blocks", "key", "gamma", "4", "2", "10000"}).status, 0);
  ASSERT_EQ(morlak({"e", "-s", "plain", "stream", "key", "gamma", "4"}).status, 0);
  std::filesystem::create_directory(dir.path() / "folder");
  // A full disk: a device of our own, where that may be made.
  const bool have_full = make_character_device(dir.path() / "full", 1, 7);

  const std::string processing = with_usage("Error processing file!\n");
  const Driver drivers[] = {
      {"stream encryption", {"e", "-s"}, {"4"}, "plain", "Error opening input file!\n", processing},
      {"stream decryption",
       {"d", "-s"},
       {"4"},
       "stream",
       "Error opening input file!\n",
       processing},
      {"block encryption",
       {"e", "-b"},
       {"4", "2", "10000"},
       "plain",
       "Error opening input file!\n",
       with_usage("Error encrypting file!\n")},
      {"block decryption",
       {"d", "-b"},
       {"4", "2", "10000"},
       "blocks",
       "Error opening Ciphertext file!\n",
       with_usage("Error decrypting file!\n")},
  };
  const std::string write_failed = "Error writing output file!\n";
  for (const auto& d : drivers) {
    const Fault faults[] = {
        {"full disk", d.input, "full", "key", "gamma", 0, Fault::report_first, write_failed,
         "morlak: full: No space left on device\n"},
        {"file-size limit", d.input, "out", "key", "gamma", 1 << 20, Fault::report_first,
         write_failed, "morlak: out: File too large\n"},
        {"folder as input", "folder", "out", "key", "gamma", 0, Fault::no_report, "",
         "morlak: folder: Is a directory\n"},
        {"folder as key", d.input, "out", "folder", "gamma", 0, Fault::report_first,
         "Error opening key file!\n", "morlak: folder: Is a directory\n"},
        {"folder as gamma", d.input, "out", "key", "folder", 0, Fault::report_first,
         "Error opening gamm file!\n", "morlak: folder: Is a directory\n"},
    };
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(d.name) + ", " + f.name);
      if (f.out == "full" && !have_full) continue;
      const Bytes before = dir.read(d.input) + dir.read("key") + dir.read("gamma");
      std::vector<std::string> args = d.head;
      for (const auto& a : {f.in, f.out, f.key, f.gamma}) args.push_back(a);
      args.insert(args.end(), d.tail.begin(), d.tail.end());
      const Outcome run = morlak(args, f.file_size_limit);
      EXPECT_EQ(run.status, 1);
      const std::string message = f.message.empty() ? d.input_failed : f.message;
      const std::string report =
          f.report == Fault::report_first ? in_file_report(f.in, dir.read(f.in).size(), f.out) : "";
      EXPECT_EQ(after_banner(run), report + message + d.dispatch);
      EXPECT_EQ(run.errors, f.errors);
      EXPECT_EQ(dir.read(d.input) + dir.read("key") + dir.read("gamma"), before);
      std::filesystem::remove(dir.path() / "out");
    }
  }
}

}  // namespace
}  // namespace morlak_test
