// Block mode: known answers, the block file's layout, verdicts and refusals.
#include "block_step.h"
#include "prepare.h"

#include <gtest/gtest.h>

#include <random>

#include "known_answers.h"
#include "morlak_fixture.h"
#include "plain_steps.h"

namespace morlak_test {
namespace {

using morlak::Word;

// Expected output texts, written exactly as the program prints them.
const std::string shrunk = "File sise < block sise. Size of block set to size of file.\n";
const std::string damaged = "Ciphertext file is damaged or does not match the key file!\n";

// Reads the 32-bit little-endian word right after the key_words header words and takes it as
// signed. Bytes 06 00 00 00 give 6; FF FF FF FF give -1.
std::int32_t pad_count_of(const Bytes& block_file, std::size_t key_words) {
  std::uint32_t w = 0;
  for (int b = 3; b >= 0; --b)
    w = (w << 8) |
        static_cast<unsigned char>(block_file[key_words * 4 + static_cast<std::size_t>(b)]);
  return static_cast<std::int32_t>(w);
}

class BlockMode : public MorlakFolder {
 protected:
  // 37 bytes make (37 + 3) / 4 = 10 words. With the pad count word, the header is then 4·10 + 4 =
  // 44 bytes.
  static constexpr std::size_t key_words = 10;  // the fixture's 37-byte key
  // The parameters list mcyc before gcyc, but the command line takes gcyc first, then mcyc, then
  // the block length.
  Outcome encrypt(const std::string& in, const std::string& out, const std::string& length,
                  const std::string& mcyc = "2", const std::string& gcyc = "4",
                  const std::string& key = "key", const std::string& gamma = "gamma") const {
    return morlak({"e", "-b", in, out, key, gamma, gcyc, mcyc, length});
  }
  Outcome decrypt(const std::string& in, const std::string& out, const std::string& length,
                  const std::string& mcyc = "2", const std::string& gcyc = "4",
                  const std::string& key = "key", const std::string& gamma = "gamma") const {
    return morlak({"d", "-b", in, out, key, gamma, gcyc, mcyc, length});
  }
  // Requires status 0 and, after the banner, the input report followed by the success verdict.
  void expect_decrypted(const Outcome& run, const std::string& in, std::size_t size,
                        const std::string& out) const {
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(ends_with_time(after_banner(run), in_file_report(in, size, out),
                               "Done.Successfuly decrypted.\n"))
        << run.output;
  }
};

TEST_F(BlockMode, EncipherAndDecipherEveryKnownAnswer) {
  const auto records = read_known_answers("block.txt");
  // At least five records are required, so an empty or cut-short answer file fails instead of
  // passing with nothing checked.
  ASSERT_GE(records.size(), 5U);
  for (const auto& r : records) {
    SCOPED_TRACE("length " + r.at("length") + ", plain " + r.at("plain"));
    dir.write("k", from_hex(r.at("key")));
    dir.write("g", from_hex(r.at("gamma")));
    dir.write("p", from_hex(r.at("plain")));
    const Outcome enc = encrypt("p", "c", r.at("length"), r.at("mcyc"), r.at("gcyc"), "k", "g");
    EXPECT_EQ(enc.status, 0) << enc.output;
    EXPECT_EQ(to_hex(dir.read("c")), r.at("cipher"));
    // Decipherment starts from the recorded ciphertext, not from the fresh one, so it is checked
    // on its own even when encipherment fails.
    dir.write("c", from_hex(r.at("cipher")));
    const Outcome dec = decrypt("c", "back", r.at("length"), r.at("mcyc"), r.at("gcyc"), "k", "g");
    // Two hex digits per byte.
    expect_decrypted(dec, "c", r.at("cipher").size() / 2, "back");
    EXPECT_EQ(to_hex(dir.read("back")), r.at("plain"));
  }
}

TEST_F(BlockMode, TheBlockFileHasTheHeaderThePadCountAndWholeBlocks) {
  struct Case {
    std::size_t size;
    const char* length;
    std::size_t data_bytes;
    std::int32_t pad_count;
    bool shrunk;
  };
  // In every case pad_count = data_bytes − size. For example, 10 bytes make three words, the last
  // one partial. A length of 8 gives two-word blocks, so the last block holds one word and gains a
  // pad word: 16 bytes in all, and 16 − 10 = 6 pad bytes.
  const Case cases[] = {
      {16, "8", 16, 0, false},   // two full blocks, then an empty final block
      {12, "8", 16, 4, false},   // the last word and a pad word
      {20, "12", 20, 0, false},  // a final block of two words
      {10, "8", 16, 6, false},   // a partial word and a pad word
      {7, "10000", 8, 1, true},  // one block of a word and a partial word
      {8, "8", 8, 0, false},     // exactly one block
      {0, "8", 0, 0, true},      // the header alone
      {4, "10000", 8, 4, true},  // one word grows to a block of two
      {3, "2", 8, 5, false},     // a partial word alone, padded to two words
      {9, "4", 16, 7, false},    // blocks of at least two words
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, length " + c.length);
    // The seed differs for each size, so no two cases share their content.
    const Bytes plain = pseudo_random_bytes(c.size, static_cast<unsigned>(c.size) + 100);
    dir.write("in", plain);
    const Outcome enc = encrypt("in", "enc", c.length);
    EXPECT_TRUE(ends_with_time(after_banner(enc),
                               in_file_report("in", c.size, "enc") + (c.shrunk ? shrunk : ""),
                               "Done.\n"))
        << enc.output;
    const Bytes file = dir.read("enc");
    ASSERT_EQ(file.size(), 4 * key_words + 4 + c.data_bytes);
    EXPECT_EQ(pad_count_of(file, key_words), c.pad_count);
    // An empty input yields a header of zero bytes only.
    if (c.size == 0) {
      EXPECT_EQ(file, Bytes(4 * key_words + 4, '\0'));
    }
    expect_decrypted(decrypt("enc", "dec", c.length), "enc", file.size(), "dec");
    EXPECT_EQ(dir.read("dec"), plain);
  }
}

// Little-endian words of `bytes`, a final partial word zero-extended.
std::vector<Word> words_of(const Bytes& bytes) {
  // Rounds up to whole words. "abc" gives the single word 0x00636261.
  std::vector<Word> words((bytes.size() + 3) / 4);
  for (std::size_t b = 0; b < bytes.size(); ++b)
    words[b / 4] |= Word{static_cast<unsigned char>(bytes[b])} << (8 * (b % 4));
  return words;
}

// The last block of a block file deciphered with the key state its header
// holds, as deciphering starts: the words before the output is cut, so the
// padding shows.
std::vector<Word> last_block_deciphered(const Bytes& file, const Bytes& key, const Bytes& gamma,
                                        std::int32_t gcyc, std::int32_t mcyc, std::size_t n_block) {
  const std::vector<Word> key_file = words_of(key);
  std::vector<Word> gamma_words = words_of(gamma);
  morlak::prepare_gamma(gamma_words.data(), gamma_words.size(), key_file.data(), key_file.size(),
                        gcyc);
  std::vector<morlak::GammaEntry> table(gamma_words.size());
  const morlak::Modulus n_gamma(static_cast<Word>(gamma_words.size()));
  morlak::fill_gamma_entries(gamma_words.data(), n_gamma, table.data());
  const std::vector<Word> all = words_of(file);
  // XORing the header's first words with the key file's words gives the key state.
  std::vector<Word> state(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(key_file.size()));
  for (std::size_t t = 0; t < state.size(); ++t) state[t] ^= key_file[t];
  // Leaves out the header words and the pad count word.
  const std::size_t data_words = all.size() - key_file.size() - 1;
  // A remainder of zero means the last block is full. With 4 data words and n_block 2, last is 2.
  const std::size_t last = data_words % n_block == 0 ? n_block : data_words % n_block;
  std::vector<Word> block(all.end() - static_cast<std::ptrdiff_t>(last), all.end());
  morlak::BlockKeys keys{state.data(), morlak::Modulus(static_cast<Word>(state.size())),
                         table.data(), n_gamma};
  morlak::decipher_block(keys, block.data(), static_cast<Word>(block.size()), mcyc);
  return block;
}

TEST_F(BlockMode, ThePadWordRepeatsThePreviousBlocksSecondWord) {
  const Bytes key = dir.read("key"), gamma = dir.read("gamma");
  const std::pair<const char*, Bytes> cases[] = {
      {"after one block", pseudo_random_bytes(12, 5)},
      {"across the program's 1 MiB batches of blocks", pseudo_random_bytes((1 << 20) + 4, 6)},
  };
  for (const auto& [why, plain] : cases) {
    SCOPED_TRACE(why);
    dir.write("in", plain);
    ASSERT_EQ(encrypt("in", "enc", "8").status, 0);
    const Bytes file = dir.read("enc");
    const std::vector<Word> data = words_of(file.substr(4 * key_words + 4));
    // 12 plain bytes are 3 words plus one pad word, so 4; likewise 1 MiB + 4 bytes give 262145 + 1
    // words.
    ASSERT_EQ(data.size(), plain.size() / 4 + 1);
    // The last plain word, then the word 1 of the block before, as enciphered.
    const std::vector<Word> last = last_block_deciphered(file, key, gamma, 4, 2, 2);
    ASSERT_EQ(last.size(), 2U);
    EXPECT_EQ(last[0], words_of(plain).back());
    // For 12 bytes the data words are 0,1 | 2,3, and data.size() − 3 = 1 is word 1 of the block
    // before the last.
    EXPECT_EQ(last[1], data[data.size() - 3]);
  }
  // With no earlier block the pad word is zero.
  dir.write("in", "abc");
  ASSERT_EQ(encrypt("in", "enc", "8").status, 0);
  // "abc" is one partial word, zero-extended to 0x00636261, and the pad word after it is 0.
  EXPECT_EQ(last_block_deciphered(dir.read("enc"), key, gamma, 4, 2, 2),
            (std::vector<Word>{0x00636261U, 0U}));
}

TEST_F(BlockMode, EveryLengthAndBlockLengthRoundTrips) {
  // Sizes on and beside multiples of four, from an empty file to one of several thousand bytes.
  const std::size_t sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 10, 12, 16, 20, 39, 40, 41, 44, 4003};
  // The lengths include values that are not multiples of four and one longer than every file here.
  const char* lengths[] = {"1", "4", "5", "8", "40", "10000"};
  for (const char* length : lengths) {
    for (const std::size_t size : sizes) {
      SCOPED_TRACE(std::to_string(size) + " bytes, length " + length);
      const Bytes plain = pseudo_random_bytes(size, static_cast<unsigned>(size));
      dir.write("in", plain);
      ASSERT_EQ(encrypt("in", "enc", length, "3").status, 0);
      const Outcome dec = decrypt("enc", "dec", length, "3");
      EXPECT_EQ(dec.status, 0) << dec.output;
      EXPECT_NE(dec.output.find("Done.Successfuly decrypted.\n"), std::string::npos);
      EXPECT_EQ(dir.read("dec"), plain);
    }
  }
}

TEST_F(BlockMode, LargeFilesRoundTripAcrossBatchesOfBlocks) {
  const std::size_t mib = std::size_t{1} << 20;
  // File sizes at, just past and just short of 1 MiB, paired with block lengths that do and do not
  // reach across that size.
  const std::pair<std::size_t, const char*> cases[] = {
      {mib, "8"},
      {mib + 4, "8"},
      {mib + 3, "8"},
      {2 * mib + 4 * 7, "10000"},
      {3 * mib + 1, "10000"},
      {mib - 1, "1048580"},
      {5 * mib / 2, "3000000"},
  };
  for (const auto& [size, length] : cases) {
    SCOPED_TRACE(std::to_string(size) + " bytes, length " + length);
    const Bytes plain = pseudo_random_bytes(size, static_cast<unsigned>(size));
    dir.write("in", plain);
    ASSERT_EQ(encrypt("in", "enc", length, "1").status, 0);
    const Outcome dec = decrypt("enc", "dec", length, "1");
    EXPECT_NE(dec.output.find("Done.Successfuly decrypted.\n"), std::string::npos);
    EXPECT_TRUE(dir.read("dec") == plain);  // not printed: megabytes
  }
}

TEST_F(BlockMode, AnyBlockLengthThatCutsTheSameBlocksDeciphers) {
  struct Case {
    std::size_t size;
    const char* enciphered_with;
    std::vector<const char*> deciphered_with;
  };
  const Case cases[] = {
      {100, "9", {"10", "11", "12"}},                // the same word count
      {30, "10000", {"32", "10000", "2000000000"}},  // one block: any count at least its own
  };
  for (const auto& c : cases) {
    const Bytes plain = pseudo_random_bytes(c.size, 6);
    dir.write("in", plain);
    ASSERT_EQ(encrypt("in", "enc", c.enciphered_with).status, 0);
    for (const char* length : c.deciphered_with) {
      SCOPED_TRACE(std::string(c.enciphered_with) + " then " + length);
      expect_decrypted(decrypt("enc", "dec", length), "enc", dir.read("enc").size(), "dec");
      EXPECT_EQ(dir.read("dec"), plain);
    }
  }
  // Another word count cuts the blocks elsewhere.
  dir.write("in", pseudo_random_bytes(100, 6));
  ASSERT_EQ(encrypt("in", "enc", "9").status, 0);
  // 16 bytes make four words, so the blocks are cut in other places and deciphering fails with
  // status 1.
  EXPECT_EQ(decrypt("enc", "dec", "16").status, 1);
}

TEST_F(BlockMode, WrongInputsGiveTheNotDecryptedVerdictAsAFailure) {
  const Bytes plain = pseudo_random_bytes(1000, 9);
  dir.write("in", plain);
  // key2 is also 37 bytes, the same word count as key, so only its values differ.
  dir.write("key2", pseudo_random_bytes(37, 50));
  dir.write("gamma2", pseudo_random_bytes(101, 51));
  ASSERT_EQ(encrypt("in", "enc", "64").status, 0);
  const std::size_t size = dir.read("enc").size();
  struct Wrong {
    const char* why;
    std::vector<std::string> args;
  };
  const Wrong cases[] = {
      {"key", {"d", "-b", "enc", "dec", "key2", "gamma", "4", "2", "64"}},
      {"gamma", {"d", "-b", "enc", "dec", "key", "gamma2", "4", "2", "64"}},
      {"gcyc", {"d", "-b", "enc", "dec", "key", "gamma", "3", "2", "64"}},
      {"mcyc", {"d", "-b", "enc", "dec", "key", "gamma", "4", "1", "64"}},
  };
  for (const auto& c : cases) {
    const Outcome run = morlak(c.args);
    EXPECT_EQ(run.status, 1) << c.why;
    EXPECT_TRUE(ends_with_time(after_banner(run), in_file_report("enc", size, "dec"),
                               "Done.Not decrypted.\n"))
        << c.why << run.output;
    // Even a wrong decipherment writes an output the size of the plaintext.
    EXPECT_EQ(dir.read("dec").size(), plain.size()) << c.why;
  }
}

TEST_F(BlockMode, EqualBlocksEncipherDifferently) {
  const Bytes half = pseudo_random_bytes(64, 10);
  dir.write("in", half + half);
  ASSERT_EQ(encrypt("in", "enc", "64").status, 0);
  const Bytes data = dir.read("enc").substr(4 * key_words + 4);
  // The two halves fill one block each. Their ciphertexts differ because the key state moves on
  // after each block, as the first BlockStep test shows.
  EXPECT_NE(data.substr(0, 64), data.substr(64, 64));
}

TEST_F(BlockMode, EncipheringNeedsACycleButFilesWrittenWithoutOneStillDecipher) {
  const Bytes plain = pseudo_random_bytes(24, 12);
  dir.write("in", plain);
  for (const char* mcyc : {"-1", "-7"}) {
    const Outcome refused = encrypt("in", "enc", "8", mcyc);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(after_banner(refused), in_file_report("in", 24, "enc") +
                                         "Number of mcyc must be positive to encrypt!\n" +
                                         with_usage("Error encrypting file!\n"));
    // A refused encipherment leaves no output file.
    EXPECT_FALSE(dir.exists("enc"));
  }
  // Without a cycle the blocks were written as read behind a zero header; any
  // key of the same word count deciphers such a file.
  dir.write("old", Bytes(4 * key_words + 4, '\0') + plain);
  dir.write("key2", pseudo_random_bytes(40, 13));
  // The arguments are length "8", mcyc -5, gcyc "4" and key "key2".
  expect_decrypted(decrypt("old", "dec", "8", "-5", "4", "key2"), "old", 4 * key_words + 4 + 24,
                   "dec");
  EXPECT_EQ(dir.read("dec"), plain);
}

TEST_F(BlockMode, FailuresAreReportedWithTheirMessages) {
  dir.write("in", pseudo_random_bytes(40, 14));
  ASSERT_EQ(encrypt("in", "enc", "8").status, 0);
  const Bytes good = dir.read("enc");
  const std::size_t header = 4 * key_words + 4;
  // Replaces the pad count word, the last four header bytes, with pad in little-endian order.
  auto with_pad = [&](std::uint32_t pad) {
    Bytes f = good;
    for (std::size_t b = 0; b < 4; ++b)
      f[header - 4 + b] = static_cast<char>((pad >> (8 * b)) & 0xFF);
    return f;
  };
  // The file ends before the pad count word.
  dir.write("short", good.substr(0, header - 4));
  // One byte more than whole words allow.
  dir.write("odd", good + "x");
  dir.write("pad8", with_pad(8));
  dir.write("padneg", with_pad(0xFFFFFFFFU));
  // Key words, a pad count of 5 and a single data word, so the pad count exceeds the four data
  // bytes there are.
  dir.write("padbig", good.substr(0, header - 4) + Bytes("\x05\0\0\0", 4) + Bytes(4, 'a'));
  // k4 is a single word, under the five bytes that block mode needs.
  dir.write("k4", "1234");
  dir.write("k0", "");
  dir.write("g0", "");

  // The report printed once the input is open; cases that fail before that have none.
  const std::string enc_report = in_file_report("enc", good.size(), "out");
  const std::string in_report = in_file_report("in", 40, "out");
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string message;
    std::string dispatch;
  };
  const std::string dec_fail = with_usage("Error decrypting file!\n");
  const std::string enc_fail = with_usage("Error encrypting file!\n");
  // The messages show the order of the checks. Opening the input and the output comes before the
  // report. The numbers are checked before the key is opened, so "mcyc 0" with a missing key
  // reports only the number.
  const Case cases[] = {
      {"missing block file",
       {"d", "-b", "none", "out", "key", "gamma", "4", "2", "8"},
       "Error opening Ciphertext file!\n",
       dec_fail},
      {"output cannot be created",
       {"d", "-b", "enc", "no/out", "key", "gamma", "4", "2", "8"},
       "Error opening Plaintext file!\n",
       dec_fail},
      {"mcyc 0",
       {"d", "-b", "enc", "out", "none", "gamma", "4", "0", "8"},
       enc_report + "Value must be integer!\n",
       dec_fail},
      {"gcyc 0",
       {"d", "-b", "enc", "out", "key", "gamma", "0", "2", "8"},
       enc_report + "Value must be integer!\n",
       dec_fail},
      {"length not a number",
       {"d", "-b", "enc", "out", "key", "gamma", "4", "2", "x"},
       enc_report + "Value must be integer!\n",
       dec_fail},
      {"negative length, decrypting",
       {"d", "-b", "enc", "out", "key", "gamma", "4", "2", "-8"},
       enc_report + "Block length must be positive!\n",
       dec_fail},
      {"negative length, encrypting",
       {"e", "-b", "in", "out", "key", "gamma", "4", "2", "-8"},
       in_report + "Block length must be positive!\n",
       enc_fail},
      {"missing key, decrypting",
       {"d", "-b", "enc", "out", "none", "gamma", "4", "2", "8"},
       enc_report + "Error opening key file!\n",
       dec_fail},
      {"missing key, encrypting",
       {"e", "-b", "in", "out", "none", "gamma", "4", "2", "8"},
       in_report + "Error opening key file!\n",
       enc_fail},
      {"one-word key, decrypting",
       {"d", "-b", "enc", "out", "k4", "gamma", "4", "2", "8"},
       enc_report + "Key file must be at least 5 bytes long in block mode!\n",
       dec_fail},
      {"one-word key, encrypting",
       {"e", "-b", "in", "out", "k4", "gamma", "4", "2", "8"},
       in_report + "Key file must be at least 5 bytes long in block mode!\n",
       enc_fail},
      {"empty key",
       {"e", "-b", "in", "out", "k0", "gamma", "4", "2", "8"},
       in_report + "Key file is empty!\n",
       enc_fail},
      {"empty gamma",
       {"d", "-b", "enc", "out", "key", "g0", "4", "2", "8"},
       enc_report + "Gamm file is empty!\n",
       dec_fail},
      {"missing gamma, decrypting",
       {"d", "-b", "enc", "out", "key", "none", "4", "2", "8"},
       enc_report + "Error opening gamm file!\n",
       dec_fail},
      {"missing gamma, encrypting",
       {"e", "-b", "in", "out", "key", "none", "4", "2", "8"},
       in_report + "Error opening gamm file!\n",
       enc_fail},
      {"missing input, encrypting",
       {"e", "-b", "none", "out", "key", "gamma", "4", "2", "8"},
       "Error opening input file!\n",
       enc_fail},
      {"shorter than its header",
       {"d", "-b", "short", "out", "key", "gamma", "4", "2", "8"},
       in_file_report("short", header - 4, "out") + damaged,
       dec_fail},
      {"length not whole words",
       {"d", "-b", "odd", "out", "key", "gamma", "4", "2", "8"},
       in_file_report("odd", good.size() + 1, "out") + damaged,
       dec_fail},
      {"pad count above 7",
       {"d", "-b", "pad8", "out", "key", "gamma", "4", "2", "8"},
       in_file_report("pad8", good.size(), "out") + damaged,
       dec_fail},
      {"negative pad count",
       {"d", "-b", "padneg", "out", "key", "gamma", "4", "2", "8"},
       in_file_report("padneg", good.size(), "out") + damaged,
       dec_fail},
      {"pad count beyond the data",
       {"d", "-b", "padbig", "out", "key", "gamma", "4", "2", "8"},
       in_file_report("padbig", header + 4, "out") + damaged,
       dec_fail},
      {"output is the key",
       {"d", "-b", "enc", "key", "key", "gamma", "4", "2", "8"},
       "Output file must differ from the input, key and gamm files!\n",
       dec_fail},
      {"no cycle, encrypting",
       {"e", "-b", "in", "out", "key", "gamma", "4", "-1", "8"},
       in_report + "Number of mcyc must be positive to encrypt!\n",
       enc_fail},
      {"full disk",
       {"e", "-b", "in", "full", "key", "gamma", "4", "2", "8"},
       in_file_report("in", 40, "full") + "Error writing output file!\n",
       enc_fail},
  };
  // A disk that is full: a device of our own, where that may be made.
  const bool have_full = make_character_device(dir.path() / "full", 1, 7);
  const Bytes key = dir.read("key");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The full-disk case runs only where the device could be made.
    if (c.args[3] == "full" && !have_full) continue;
    // Removed first, so an "out" found afterwards can only come from this run.
    std::filesystem::remove(dir.path() / "out");
    const Outcome run = morlak(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(after_banner(run), c.message + c.dispatch);
    // No failure leaves an output behind, not even an empty one.
    EXPECT_FALSE(dir.exists("out"));
  }
  // The inputs stay untouched, the case with the key as output included.
  EXPECT_EQ(dir.read("key"), key);
  EXPECT_EQ(dir.read("enc"), good);
}

TEST_F(BlockMode, DecipheringToADeviceNeedsNoCut) {
  dir.write("in", pseudo_random_bytes(41, 15));
  ASSERT_EQ(encrypt("in", "enc", "8").status, 0);
  // 41 bytes end in a partial word; deciphering to /dev/null must still succeed.
  expect_decrypted(decrypt("enc", "/dev/null", "8"), "enc", dir.read("enc").size(), "/dev/null");
}

// Every step is undone by its inverse, from any state.
TEST(BlockStep, TheInverseRestoresBlockAndKeyState) {
  std::mt19937 engine(77);  // fixed seed: a failure replays
  for (int trial = 0; trial < 500; ++trial) {
    // Key of 2 to 8 words, gamma of 1 to 9, block of 2 to 7, and mcyc of 1 to 3.
    const auto n_key = static_cast<Word>(2 + engine() % 7);
    const auto n_gamma = static_cast<Word>(1 + engine() % 9);
    const auto n_block = static_cast<Word>(2 + engine() % 6);
    std::vector<Word> key(n_key), gamma(n_gamma), block(n_block);
    for (auto* v : {&key, &gamma, &block})
      for (auto& w : *v) w = static_cast<Word>(engine());
    const auto key0 = key;
    const auto block0 = block;
    std::vector<morlak::GammaEntry> table(n_gamma);
    morlak::fill_gamma_entries(gamma.data(), morlak::Modulus(n_gamma), table.data());
    morlak::BlockKeys keys{key.data(), morlak::Modulus(n_key), table.data(),
                           morlak::Modulus(n_gamma)};
    const auto mcyc = static_cast<std::int32_t>(1 + engine() % 3);
    morlak::encipher_block(keys, block.data(), n_block, mcyc);
    // Enciphering must change the key state, so restoring it below tests a real inverse and not a
    // step that does nothing.
    EXPECT_NE(key, key0);
    // The same keys object, now holding the changed state.
    morlak::decipher_block(keys, block.data(), n_block, mcyc);
    ASSERT_EQ(block, block0) << trial;
    ASSERT_EQ(key, key0) << trial;
  }
}

// The cycles take their remainders by masks or reciprocals and the gamma's
// share from a table, and count the key position in runs; for every kind of key, gamma and block
// size they must give what the plain step gives, block and key state alike.
TEST(BlockStep, TheCyclesEqualThePlainStepForEveryKindOfSize) {
  std::mt19937 engine(5);  // fixed seed: a failure replays
  const auto random_words = [&](Word n) {
    std::vector<Word> v(n);
    for (auto& w : v) w = static_cast<Word>(engine());
    return v;
  };
  // Powers of two and others, small and of the usual sizes, for each divisor.
  for (const Word n_key : {2U, 3U, 8U, 250U, 256U})
    for (const Word n_gamma : {1U, 5U, 16U, 1000U, 1024U})
      for (const Word n_block : {2U, 3U, 64U, 2047U, 2048U}) {
        auto key = random_words(n_key);
        const auto gamma = random_words(n_gamma);
        auto block = random_words(n_block);
        auto plain_key = key;
        auto plain_block = block;
        const auto mcyc = static_cast<std::int32_t>(1 + engine() % 3);
        std::vector<morlak::GammaEntry> table(n_gamma);
        morlak::fill_gamma_entries(gamma.data(), morlak::Modulus(n_gamma), table.data());
        morlak::BlockKeys keys{key.data(), morlak::Modulus(n_key), table.data(),
                               morlak::Modulus(n_gamma)};
        morlak::encipher_block(keys, block.data(), n_block, mcyc);
        // The reference step from plain_steps.h works on its own copies of key and block.
        plain_encipher_block(plain_key, gamma, plain_block, mcyc);
        ASSERT_EQ(block, plain_block) << n_key << " " << n_gamma << " " << n_block;
        ASSERT_EQ(key, plain_key) << n_key << " " << n_gamma << " " << n_block;
      }
}

// The key position of the encryption's last step on a block, from the whole
// product nB x mcyc, which can exceed 32 bits.
TEST(BlockStep, TheLastPositionUsesTheFullProduct) {
  struct Case {
    Word n_block;
    std::int32_t mcyc;
    Word n_key;
    Word expected;
  };
  // The cases follow (n_block × mcyc mod n_key) − 1, which becomes n_key − 1 when the remainder is
  // 0.
  const Case cases[] = {
      {2, 1, 2, 1},           // (2 mod 2) - 1 is negative: nK - 1
      {3, 2, 3, 2},           // likewise
      {5, 1, 3, 1},           // 5 mod 3 = 2, one back
      {2500, 1000000, 7, 0},  // 2500000000 (beyond 2^31) mod 7 = 1
      {536870912, INT32_MAX, 1000003, static_cast<Word>((536870912ULL * INT32_MAX) % 1000003 - 1)},
  };
  // The last product, 536870912 × INT32_MAX, is near 2^60, so its expected value is computed in
  // unsigned long long.
  for (const auto& c : cases)
    EXPECT_EQ(morlak::last_step_position(c.n_block, c.mcyc, c.n_key), c.expected)
        << c.n_block << " x " << c.mcyc << " mod " << c.n_key;
}

}  // namespace
}  // namespace morlak_test
