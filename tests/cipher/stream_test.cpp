// Stream mode: known answers, round trips and the rules of the output.
#include "stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "known_answers.h"
#include "morlak_fixture.h"
#include "plain_steps.h"

namespace morlak_test {
namespace {

using morlak::Word;

class StreamKnownAnswers : public MorlakFolder {};

TEST_F(StreamKnownAnswers, EncipherAndDecipherEveryRecord) {
  const auto records = read_known_answers("stream.txt");
  ASSERT_GE(records.size(), 5U);
  for (const auto& r : records) {
    SCOPED_TRACE("plain " + r.at("plain"));
    dir.write("k", from_hex(r.at("key")));
    dir.write("g", from_hex(r.at("gamma")));
    dir.write("p", from_hex(r.at("plain")));
    const Outcome enc = morlak({"e", "-s", "p", "c", "k", "g", r.at("gcyc")});
    EXPECT_EQ(enc.status, 0) << enc.output;
    EXPECT_TRUE(ends_with_time(after_banner(enc),
                               in_file_report("p", r.at("plain").size() / 2, "c"), "Done.\n"))
        << enc.output;
    EXPECT_EQ(to_hex(dir.read("c")), r.at("cipher"));
    dir.write("c", from_hex(r.at("cipher")));
    const Outcome dec = morlak({"d", "-s", "c", "back", "k", "g", r.at("gcyc")});
    EXPECT_EQ(dec.status, 0) << dec.output;
    EXPECT_EQ(to_hex(dir.read("back")), r.at("plain"));
  }
}

class StreamRoundTrip : public MorlakFolder {};

TEST_F(StreamRoundTrip, EveryLengthComesBackWithItsOwnLength) {
  // 0, partial words alone, whole words, whole words plus a partial word, and
  // lengths around the program's 1 MiB buffer.
  const std::size_t mib = std::size_t{1} << 20;
  const std::size_t lengths[] = {0,  1,  2,  3,    4,       5,   6,       7,       8,          9,
                                 63, 64, 65, 4099, mib - 1, mib, mib + 1, mib + 4, 2 * mib + 3};
  for (const std::size_t n : lengths) {
    SCOPED_TRACE(n);
    const Bytes plain = pseudo_random_bytes(n, static_cast<unsigned>(n));
    dir.write("in", plain);
    ASSERT_EQ(morlak({"e", "-s", "in", "enc", "key", "gamma", "3"}).status, 0);
    const Bytes enc = dir.read("enc");
    ASSERT_EQ(enc.size(), n);
    if (n >= 4) {
      EXPECT_NE(enc, plain);
    }
    ASSERT_EQ(morlak({"d", "-s", "enc", "dec", "key", "gamma", "3"}).status, 0);
    EXPECT_EQ(dir.read("dec"), plain);
  }
}

TEST_F(StreamRoundTrip, AChangedWordChangesOnlyThatWordOfTheOutput) {
  Bytes plain = pseudo_random_bytes(4 * 50 + 3, 7);
  dir.write("a", plain);
  plain[4 * 20 + 1] ^= 0x40;
  dir.write("b", plain);
  ASSERT_EQ(morlak({"e", "-s", "a", "ea", "key", "gamma", "2"}).status, 0);
  ASSERT_EQ(morlak({"e", "-s", "b", "eb", "key", "gamma", "2"}).status, 0);
  const Bytes ea = dir.read("ea"), eb = dir.read("eb");
  for (std::size_t word = 0; word * 4 < ea.size(); ++word) {
    const bool same = ea.substr(word * 4, 4) == eb.substr(word * 4, 4);
    EXPECT_EQ(same, word != 20) << "word " << word;
  }
}

TEST_F(StreamRoundTrip, AnotherKeyGammaOrCountStillDeciphersToTheRightLength) {
  const Bytes plain = pseudo_random_bytes(1001, 3);
  dir.write("in", plain);
  dir.write("other", pseudo_random_bytes(37, 99));
  ASSERT_EQ(morlak({"e", "-s", "in", "enc", "key", "gamma", "4"}).status, 0);
  const std::vector<std::vector<std::string>> wrong = {
      {"d", "-s", "enc", "dec", "other", "gamma", "4"},
      {"d", "-s", "enc", "dec", "key", "other", "4"},
      {"d", "-s", "enc", "dec", "key", "gamma", "5"},
  };
  for (const auto& args : wrong) {
    const Outcome run = morlak(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(ends_with_time(after_banner(run), in_file_report("enc", 1001, "dec"), "Done.\n"));
    const Bytes dec = dir.read("dec");
    EXPECT_EQ(dec.size(), plain.size());
    EXPECT_NE(dec, plain);
  }
}

TEST_F(StreamRoundTrip, ANegativeCountRunsNoPreparationAndStillRoundTrips) {
  const Bytes plain = pseudo_random_bytes(99, 5);
  dir.write("in", plain);
  ASSERT_EQ(morlak({"e", "-s", "in", "enc", "key", "gamma", "-3"}).status, 0);
  ASSERT_EQ(morlak({"e", "-s", "in", "enc2", "key", "gamma", "-1"}).status, 0);
  EXPECT_EQ(dir.read("enc"), dir.read("enc2"));  // no pass either way
  ASSERT_EQ(morlak({"d", "-s", "enc", "dec", "key", "gamma", "-1"}).status, 0);
  EXPECT_EQ(dir.read("dec"), plain);
}

TEST_F(StreamRoundTrip, AOneWordKeyIsAccepted) {
  dir.write("k1", "abc");
  const Bytes plain = pseudo_random_bytes(50, 9);
  dir.write("in", plain);
  ASSERT_EQ(morlak({"e", "-s", "in", "enc", "k1", "gamma", "4"}).status, 0);
  ASSERT_EQ(morlak({"d", "-s", "enc", "dec", "k1", "gamma", "4"}).status, 0);
  EXPECT_EQ(dir.read("dec"), plain);
}

// The in-memory word transform agrees with the state it is built from.
TEST(StreamWords, DecipheringUndoesEncipheringWordByWord) {
  std::vector<Word> key{1, 2, 3, 0x80000000U}, gamma{9, 8, 7, 6, 5, 0xFFFFFFFFU};
  std::vector<Word> key2 = key, gamma2 = gamma;
  Bytes data = pseudo_random_bytes(4 * 1000, 11);
  const Bytes original = data;
  auto* bytes = reinterpret_cast<unsigned char*>(data.data());
  morlak::StreamState enc(key.data(), key.size(), gamma.data(), gamma.size());
  morlak::stream_words(enc, morlak::StreamDirection::encipher, bytes, 1000);
  EXPECT_NE(data, original);
  morlak::StreamState dec(key2.data(), key2.size(), gamma2.data(), gamma2.size());
  morlak::stream_words(dec, morlak::StreamDirection::decipher, bytes, 1000);
  EXPECT_EQ(data, original);
}

// The word loop takes its remainders by masks or reciprocals, keeps the state
// in locals and begins each step's key half a step early; for every kind of key
// and gamma size it must give what the plain step gives, words and state alike,
// also when the words come in two calls, and so must the single step that a
// final partial word takes. One- and two-word gammas make consecutive steps pick
// the same gamma word often, the early half's rare case; a one-word key wraps
// the key position at every step.
TEST(StreamWords, EqualThePlainStepForEveryKindOfSize) {
  std::mt19937 engine(7);  // fixed seed: a failure replays
  for (const Word n_key : {1U, 2U, 3U, 8U, 250U, 256U}) {
    for (const Word n_gamma : {1U, 2U, 5U, 16U, 1000U, 1024U}) {
      std::vector<Word> key(n_key), gamma(n_gamma);
      for (auto* v : {&key, &gamma})
        for (auto& w : *v) w = static_cast<Word>(engine());
      auto plain_key = key, plain_gamma = gamma;
      // Enough words for the key position and the gamma to wrap several times.
      const std::size_t n_words = 3 * std::max(n_key, n_gamma) + 5;
      Bytes data = pseudo_random_bytes(4 * n_words, n_key * 7919 + n_gamma);
      Bytes expected = data;
      Word p = 0;
      for (std::size_t t = 0; t < n_words; ++t) {
        Word w = 0;
        for (int b = 3; b >= 0; --b)
          w = (w << 8) | static_cast<unsigned char>(expected[4 * t + static_cast<std::size_t>(b)]);
        const PlainKeystream ks = plain_stream_step(plain_key, plain_gamma, p);
        w = morlak::rotr32(w ^ ks.x, ks.s);
        for (std::size_t b = 0; b < 4; ++b)
          expected[4 * t + b] = static_cast<char>((w >> (8 * b)) & 0xFF);
      }
      morlak::StreamState state(key.data(), key.size(), gamma.data(), gamma.size());
      auto* const bytes = reinterpret_cast<unsigned char*>(data.data());
      const std::size_t first = n_words / 3;
      morlak::stream_words(state, morlak::StreamDirection::encipher, bytes, first);
      morlak::stream_words(state, morlak::StreamDirection::encipher, bytes + 4 * first,
                           n_words - first);
      ASSERT_EQ(to_hex(data), to_hex(expected)) << n_key << " " << n_gamma;
      ASSERT_EQ(key, plain_key) << n_key << " " << n_gamma;
      ASSERT_EQ(gamma, plain_gamma) << n_key << " " << n_gamma;
      ASSERT_EQ(state.stream_step().x, plain_stream_step(plain_key, plain_gamma, p).x);
    }
  }
}

}  // namespace
}  // namespace morlak_test
