// Outputs appear whole or not at all: a failed or interrupted run leaves the
// output's folder as it was, a finished one replaces the output with the
// permissions of the file it replaced, and devices are written, never replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "morlak_fixture.h"

namespace morlak_test {
namespace {

namespace fs = std::filesystem;

// Every entry of a folder with what it holds (large files by their size) and
// its permission bits.
using Snapshot = std::map<std::string, std::pair<std::string, unsigned>>;

// lstat, not stat, so a link is recorded as a link and its target is left alone. Entries are keyed
// by name, so comparing two snapshots catches an added hidden temporary file, a missing file or a
// changed one.
Snapshot snapshot(const fs::path& dir) {
  Snapshot entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) throw std::runtime_error("lstat failed");
    std::string what;
    if (S_ISLNK(st.st_mode)) {
      what = "link to " + fs::read_symlink(entry.path()).string();
    } else if (S_ISREG(st.st_mode) && st.st_size <= (1 << 20)) {
      std::ifstream in(entry.path(), std::ios::binary);
      what.assign(std::istreambuf_iterator<char>(in), {});
    } else {
      what = std::to_string(st.st_mode & S_IFMT) + ", " + std::to_string(st.st_size) + " bytes";
    }
    // 07777 keeps the setuid, setgid and sticky bits along with the rwx bits.
    entries[entry.path().filename().string()] = {what, st.st_mode & 07777};
  }
  return entries;
}

// Every dotted entry counts, which takes in a temporary output left behind.
bool has_hidden_file(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string()[0] == '.') return true;
  return false;
}

unsigned permissions_of(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// umask can only be read by setting it, so the old mask is put straight back. For example, a mask
// of 022 gives 0644.
unsigned new_file_permissions() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A file of `size` zero bytes that takes no disk: the runs read it from memory.
void write_sparse(const fs::path& path, std::uintmax_t size) {
  // Creates or truncates the file; resize_file then extends it with zeros as a hole.
  std::ofstream{path};
  fs::resize_file(path, size);
}

struct Driver {
  const char* name;
  std::vector<std::string> head;  // command and mode
  std::string input;              // a valid input for this driver
  std::vector<std::string> counts;
};

// The inputs named here are made in SetUp: "plain" directly, "stream" and "blocks" by enciphering
// it.
const Driver drivers[] = {
    {"stream encryption", {"e", "-s"}, "plain", {"4"}},
    {"stream decryption", {"d", "-s"}, "stream", {"4"}},
    {"block encryption", {"e", "-b"}, "plain", {"4", "2", "10000"}},
    {"block decryption", {"d", "-b"}, "blocks", {"4", "2", "10000"}},
};

// Argument order is command, mode, input, output, key, gamma, then the counts. For block
// encryption, index 7 is therefore mcyc.
std::vector<std::string> arguments(const Driver& d, const std::string& input,
                                   const std::string& out, const std::string& key = "key",
                                   const std::string& gamma = "gamma") {
  std::vector<std::string> args = d.head;
  for (const auto& a : {input, out, key, gamma}) args.push_back(a);
  args.insert(args.end(), d.counts.begin(), d.counts.end());
  return args;
}

const Bytes precious = "an earlier file that must survive\n";

class OutputSafety : public MorlakFolder {
 protected:
  void SetUp() override {
    MorlakFolder::SetUp();
    // 3 MiB, so the 1 MiB file size limit below stops a run partway through its data.
    dir.write("plain", pseudo_random_bytes(3 << 20, 41));
    ASSERT_EQ(morlak({"e", "-s", "plain", "stream", "key", "gamma", "4"}).status, 0);
    ASSERT_EQ(morlak({"e", "-b", "plain", "blocks", "key", "gamma", "4", "2", "10000"}).status, 0);
    dir.write("k0", "");
    dir.write("damaged", "too short for a header");
  }
  // An earlier output with permission bits of its own.
  void write_precious(const std::string& name) const {
    dir.write(name, precious);
    // 0640 differs from what a new file gets under the usual umask, so a replacement that took
    // fresh permissions would show.
    fs::permissions(dir.path() / name, fs::perms(0640));
  }
};

TEST_F(OutputSafety, AFailedRunLeavesTheFolderAsItWas) {
  struct Cause {
    const char* why;
    std::function<std::vector<std::string>(const Driver&, const std::string& out)> args;
    long long file_size_limit;
    const char* only_for;  // a driver's command and mode, or all
  };
  const Cause causes[] = {
      {"missing key",
       [](const Driver& d, const std::string& out) { return arguments(d, d.input, out, "nokey"); },
       0, nullptr},
      {"missing gamma",
       [](const Driver& d, const std::string& out) {
         return arguments(d, d.input, out, "key", "nogamma");
       },
       0, nullptr},
      {"empty key",
       [](const Driver& d, const std::string& out) { return arguments(d, d.input, out, "k0"); }, 0,
       nullptr},
      {"bad number",
       [](const Driver& d, const std::string& out) {
         auto args = arguments(d, d.input, out);
         // Replaces the last count: gcyc in stream mode, block length in block mode.
         args.back() = "x";
         return args;
       },
       0, nullptr},
      {"damaged block file",
       [](const Driver& d, const std::string& out) { return arguments(d, "damaged", out); }, 0,
       "d-b"},
      {"no cycle when enciphering",
       [](const Driver& d, const std::string& out) {
         auto args = arguments(d, d.input, out);
         // Index 7 is mcyc, present only for block drivers, which is why this cause is limited to
         // "e-b".
         args[7] = "-1";
         return args;
       },
       0, "e-b"},
      {"no room for the first byte",
       [](const Driver& d, const std::string& out) { return arguments(d, d.input, out); }, 1,
       nullptr},
      {"a write error in mid-run",
       [](const Driver& d, const std::string& out) { return arguments(d, d.input, out); }, 1 << 20,
       nullptr},
  };
  // Each driver runs against each applicable cause, once over an earlier output and once with
  // none. Every run must exit with 1 and leave the folder snapshot unchanged.
  for (const auto& d : drivers) {
    for (const auto& c : causes) {
      // only_for is matched against command and mode joined, for example "d-b".
      if (c.only_for != nullptr && d.head[0] + d.head[1] != c.only_for) continue;
      for (const bool existing : {true, false}) {
        SCOPED_TRACE(std::string(d.name) + ", " + c.why +
                     (existing ? ", existing output" : ", no output"));
        // Clears what the previous iteration left, so the "no output" case really has none.
        fs::remove(dir.path() / "out");
        if (existing) write_precious("out");
        const Snapshot before = snapshot(dir.path());
        const Outcome run = morlak(c.args(d, "out"), c.file_size_limit);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(snapshot(dir.path()), before);
      }
    }
  }
}

TEST_F(OutputSafety, TheSampleCommandLeavesAnEarlierFileWhenItCannotFinish) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "existing file" : "no file");
    fs::remove(dir.path() / "copyright.enc");
    if (existing) write_precious("copyright.enc");
    const Snapshot before = snapshot(dir.path());
    const Outcome run = morlak({"c"}, 10);  // room for 10 of its 68 bytes
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(after_banner(run), "Error writing output file!\n");
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

TEST_F(OutputSafety, AnInterruptedRunLeavesTheFolderAsItWasAndEndsByItsSignal) {
  // Zeros from memory, enough for a second or more of work at full speed: the
  // stream drivers run fast, so they get more data; the block drivers more cycles.
  write_sparse(dir.path() / "zeros", std::uintmax_t{1} << 30);
  // The size is 64 MiB plus 11 * 4 = 44 bytes, all zero like "zeros".
  write_sparse(dir.path() / "zero blocks", 11 * 4 + (std::uintmax_t{64} << 20));  // a zero header
  const Driver slow_drivers[] = {
      {"stream encryption", {"e", "-s"}, "zeros", {"4"}},
      {"stream decryption", {"d", "-s"}, "zeros", {"4"}},
      {"block encryption", {"e", "-b"}, "zeros", {"4", "16", "10000"}},
      {"block decryption", {"d", "-b"}, "zero blocks", {"4", "16", "10000"}},
  };
  // Written once before the snapshot. Every interrupted run, for every driver and signal, must
  // leave it and add nothing.
  write_precious("out");
  const Snapshot before = snapshot(dir.path());
  for (const auto& d : slow_drivers) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(d.name) + ", signal " + std::to_string(signal_number));
      const Outcome run =
          run_morlak_interrupted(dir.path(), arguments(d, d.input, "out"), signal_number);
      // run encodes death by a signal as 128 plus its number, so this checks that morlak ended by
      // the signal itself, not by an exit.
      EXPECT_EQ(run.status, 128 + signal_number);
      EXPECT_EQ(snapshot(dir.path()), before);
    }
  }
  // On a terminal the progress line is erased before the end.
  const Outcome shown =
      run_morlak_interrupted(dir.path(), arguments(slow_drivers[0], "zeros", "out"), SIGINT, true);
  EXPECT_EQ(shown.status, 128 + SIGINT);
  EXPECT_NE(shown.errors.find("%"), std::string::npos) << shown.errors;
  // Carriage return followed by the terminal sequence that clears to the end of the line.
  const std::string erase = "\r\033[K";
  ASSERT_GE(shown.errors.size(), erase.size());
  EXPECT_EQ(shown.errors.substr(shown.errors.size() - erase.size()), erase);
  EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(OutputSafety, AFinishedRunReplacesTheOutputWithItsPermissions) {
  for (const auto& d : drivers) {
    SCOPED_TRACE(d.name);
    // "fresh" is made new each time, so it shows the permissions a new output gets and serves as
    // the expected content.
    fs::remove(dir.path() / "fresh");
    ASSERT_LE(morlak(arguments(d, d.input, "fresh")).status, 1);  // "Not decrypted" is 1
    EXPECT_EQ(permissions_of(dir.path() / "fresh"), new_file_permissions());
    write_precious("out");
    ASSERT_LE(morlak(arguments(d, d.input, "out")).status, 1);
    EXPECT_EQ(dir.read("out"), dir.read("fresh"));
    EXPECT_EQ(permissions_of(dir.path() / "out"), 0640U);
    // A completed replacement must not leave its temporary file behind.
    EXPECT_FALSE(has_hidden_file(dir.path()));
  }
}

TEST_F(OutputSafety, AnOutputThatIsALinkKeepsTheLinkAndReplacesWhatItPointsTo) {
  fs::create_directory(dir.path() / "elsewhere");
  write_precious("elsewhere/target");
  // The link target is relative and resolves from the link's own folder to elsewhere/target.
  fs::create_symlink("elsewhere/target", dir.path() / "link");
  // The same stream run is made through the link and directly, so the target must end up holding
  // exactly the direct output.
  ASSERT_EQ(morlak(arguments(drivers[0], "plain", "link")).status, 0);
  ASSERT_EQ(morlak(arguments(drivers[0], "plain", "direct")).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
  EXPECT_EQ(dir.read("elsewhere/target"), dir.read("direct"));
  EXPECT_EQ(permissions_of(dir.path() / "elsewhere/target"), 0640U);
  EXPECT_FALSE(has_hidden_file(dir.path()));
  EXPECT_FALSE(has_hidden_file(dir.path() / "elsewhere"));
}

TEST_F(OutputSafety, DevicesAreWrittenAndNeverReplaced) {
  // Major 1 minor 7 and major 1 minor 3 are, on Linux, the device that fails every write and the
  // one that discards it. mknod usually needs privilege, hence the skip.
  if (!make_character_device(dir.path() / "full", 1, 7) ||
      !make_character_device(dir.path() / "null", 1, 3))
    GTEST_SKIP() << "mknod is not permitted here";
  for (const auto& d : drivers) {
    SCOPED_TRACE(d.name);
    const Outcome full = morlak(arguments(d, d.input, "full"));
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.output.find("Error writing output file!\n"), std::string::npos) << full.output;
    // The discarding device takes the whole output. Block decryption may still end with "Not
    // decrypted", hence at most 1.
    EXPECT_LE(morlak(arguments(d, d.input, "null")).status, 1);
    EXPECT_TRUE(is_character_device(dir.path() / "full"));
    EXPECT_TRUE(is_character_device(dir.path() / "null"));
    EXPECT_FALSE(has_hidden_file(dir.path()));
  }
}

TEST_F(OutputSafety, AFifoReceivesExactlyTheStreamCiphertext) {
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  Bytes received;
  // Opening a FIFO blocks until the other end opens, so the reader must start before morlak opens
  // it for writing. The reader gets end of file once morlak closes.
  std::thread reader([&] {
    std::ifstream in(dir.path() / "fifo", std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), {});
  });
  const Outcome run = morlak(arguments(drivers[0], "plain", "fifo"));
  reader.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(received == dir.read("stream"));  // not printed: megabytes
  // The FIFO is still a FIFO, not swapped for a regular file.
  EXPECT_EQ(fs::status(dir.path() / "fifo").type(), fs::file_type::fifo);
}

// A folder that takes no new file, whoever runs the test: immutable for root,
// read-only for anyone else.
class LockedFolder {
 public:
  // Root passes permission checks, so it is locked by the immutable attribute. Anyone else gets a
  // read-only mode. If either step fails, locked_ stays false.
  explicit LockedFolder(fs::path dir) : dir_(std::move(dir)) {
    locked_ = ::geteuid() == 0
                  ? std::system(("chattr +i '" + dir_.string() + "' 2>/dev/null").c_str()) == 0
                  : ::chmod(dir_.c_str(), 0555) == 0;
  }
  // Undoes the lock so the temporary folder can be cleaned up afterwards.
  ~LockedFolder() {
    if (::geteuid() == 0) [[maybe_unused]]
      const int ignored = std::system(("chattr -i '" + dir_.string() + "'").c_str());
    else
      ::chmod(dir_.c_str(), 0755);
  }
  // Not copyable, so the unlock runs exactly once.
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  bool locked() const { return locked_; }

 private:
  fs::path dir_;
  bool locked_ = false;
};

TEST_F(OutputSafety, WithoutRoomForATemporaryFileTheOutputIsWrittenInPlace) {
  fs::create_directory(dir.path() / "locked");
  write_precious("locked/out");
  const auto in_parent = [&](const std::string& key) {
    return morlak(arguments(drivers[0], "plain", "locked/out", key, "gamma"));
  };
  // Locked only after write_precious, which needs to create the file inside the folder.
  const LockedFolder lock(dir.path() / "locked");
  if (!lock.locked()) GTEST_SKIP() << "the folder cannot be locked here";
  // A refusal before the data pass leaves the file as it was...
  EXPECT_EQ(in_parent("nokey").status, 1);
  EXPECT_EQ(dir.read("locked/out"), precious);
  // ...and a finished run writes it in place.
  EXPECT_EQ(in_parent("key").status, 0);
  // Same key, gamma and count as SetUp's "stream", so the in-place result must equal it byte for
  // byte.
  EXPECT_TRUE(dir.read("locked/out") == dir.read("stream"));
  // Writing into the existing file keeps its 0640 bits.
  EXPECT_EQ(permissions_of(dir.path() / "locked/out"), 0640U);
}

}  // namespace
}  // namespace morlak_test
