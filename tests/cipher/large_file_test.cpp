// Files past 4 GiB: sizes, offsets and counts must all be 64-bit.
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <fstream>

#include "morlak_fixture.h"

namespace morlak_test {
namespace {

// 2^32 + 5 = 4294967301 bytes, so any size, offset or count cut to 32 bits comes out as 5 or less
// and shows up in the report or in the compared bytes.
constexpr std::uint64_t large_size = (std::uint64_t{4} << 30) + 5;
const Bytes tail = "\x01\x02\x03\x04\x05\x06\x07\x08\x09";  // the last bytes of the file

// Space free to an unprivileged user, as available blocks times fragment size. A failing statvfs
// gives 0, which makes SetUp skip.
std::uint64_t free_bytes(const std::filesystem::path& dir) {
  struct statvfs st {};
  return ::statvfs(dir.c_str(), &st) == 0 ? std::uint64_t{st.f_bavail} * st.f_frsize : 0;
}

// True when the file is large_size bytes, zero but for `tail` at its end.
::testing::AssertionResult is_sparse_input(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  std::uint64_t at = 0;
  const std::uint64_t tail_at = large_size - tail.size();
  // The last chunk is short, so read fails, but gcount still holds its bytes. The loop ends only
  // once a read yields nothing.
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i, ++at) {
      const char expected = at >= tail_at ? tail[at - tail_at] : '\0';
      if (buffer[static_cast<std::size_t>(i)] != expected)
        return ::testing::AssertionFailure() << "byte " << at << " differs";
    }
  }
  // A file that is too short passes the byte loop unnoticed, so its length is checked here.
  if (at != large_size) return ::testing::AssertionFailure() << "size " << at;
  return ::testing::AssertionSuccess();
}

class LargeFile : public MorlakFolder {
 protected:
  void SetUp() override {
    MorlakFolder::SetUp();
    // Input, output and deciphered copy: the last two are not sparse.
    if (free_bytes(dir.path()) < 3 * large_size) GTEST_SKIP() << "not enough free disk space";
    {
      std::ofstream out(dir / "in", std::ios::binary);
      // Seeking past the end and writing only the tail leaves a hole of zeros before it, so the
      // input takes almost no disk.
      out.seekp(static_cast<std::streamoff>(large_size - tail.size()));
      out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    }
    ASSERT_EQ(std::filesystem::file_size(dir.path() / "in"), large_size);
  }

  void round_trip(const std::string& mode, const std::vector<std::string>& counts,
                  const std::string& closing) {
    std::vector<std::string> enc{"e", mode, "in", "enc", "key", "gamma"};
    enc.insert(enc.end(), counts.begin(), counts.end());
    const Outcome e = morlak(enc);
    ASSERT_EQ(e.status, 0) << e.output;
    EXPECT_TRUE(ends_with_time(after_banner(e), in_file_report("in", large_size, "enc"), "Done.\n"))
        << e.output;
    // Block mode's ciphertext is not the input's size, so the decryption report expects the size
    // found on disk.
    const auto enc_size = std::filesystem::file_size(dir.path() / "enc");
    std::vector<std::string> dec{"d", mode, "enc", "dec", "key", "gamma"};
    dec.insert(dec.end(), counts.begin(), counts.end());
    const Outcome d = morlak(dec);
    // Removed as soon as decryption ends, before any check can return, to free its gigabytes.
    std::filesystem::remove(dir.path() / "enc");
    ASSERT_EQ(d.status, 0) << d.output;
    EXPECT_TRUE(ends_with_time(after_banner(d), in_file_report("enc", enc_size, "dec"), closing))
        << d.output;
    EXPECT_TRUE(is_sparse_input(dir.path() / "dec"));
  }
};

TEST_F(LargeFile, StreamModeRoundTripsPastFourGibibytes) { round_trip("-s", {"4"}, "Done.\n"); }

TEST_F(LargeFile, BlockModeRoundTripsPastFourGibibytes) {
  // Block mode adds mcyc and block length after gcyc, and its decryption closes with the success
  // line.
  round_trip("-b", {"4", "1", "10000"}, "Done.Successfuly decrypted.\n");
}

}  // namespace
}  // namespace morlak_test
