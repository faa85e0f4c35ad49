#include "prepare.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "plain_steps.h"

namespace morlak {
namespace {

// mix_step written out once more, plainly, with % and a separate array for
// the values of this pass, to show the in-place, ascending update matters.
using morlak_test::plain_abs_mod;

TEST(MixStep, ANegativeMixedWordRotatesByItsMagnitude) {
  // T = {c}, S = {c ^ 0x80000004}: d = 0x80000004, whose magnitude mod 32 is 28.
  const Word c = 0x00000010U;
  std::vector<Word> target{c};
  const std::vector<Word> source{c ^ 0x80000004U};
  mix_step(target.data(), Modulus(1), source.data(), Modulus(1), 0);
  EXPECT_EQ(target[0], rotr32(c, 28) ^ c);  // e is c itself when nT = 1
}

TEST(MixStep, LaterPositionsSeeThisPassesEarlierWords) {
  // Two target words; the e index of step j = 1 is 1 + d, which for this
  // source falls on 0, the word already rewritten in this pass.
  std::vector<Word> target{0x11111111U, 0x00000001U};
  const std::vector<Word> source{0x00000000U};
  const Word c0 = target[0], c1 = target[1];
  mix_step(target.data(), Modulus(2), source.data(), Modulus(1), 0);
  const Word d0 = c0 ^ source[0];
  const Word after0 = rotr32(c0, plain_abs_mod(d0, 32)) ^ (plain_abs_mod(0 + d0, 2) == 0 ? c0 : c1);
  EXPECT_EQ(target[0], after0);
  mix_step(target.data(), Modulus(2), source.data(), Modulus(1), 1);
  const Word d1 = c1 ^ source[0];
  ASSERT_EQ(plain_abs_mod(1 + d1, 2), 0U);
  EXPECT_EQ(target[1], rotr32(c1, plain_abs_mod(d1, 32)) ^ after0);
}

// The passes take remainders by masks or reciprocals; for every kind of target
// and source size they must give what the plain step gives.
TEST(MixPasses, EqualThePlainStepForEveryKindOfSize) {
  std::mt19937 engine(3);  // fixed seed: a failure replays
  for (const Word n_target : {1U, 2U, 5U, 64U, 1000U, 1024U}) {
    for (const Word n_source : {1U, 3U, 16U, 250U, 256U}) {
      std::vector<Word> target(n_target), source(n_source);
      for (auto* v : {&target, &source})
        for (auto& w : *v) w = static_cast<Word>(engine());
      target[0] = 0x80000000U;  // the most negative value has a magnitude of its own
      std::vector<Word> expected = target;
      morlak_test::plain_mix_passes(expected, source, 3);
      mix_passes(target.data(), target.size(), source.data(), source.size(), 3);
      ASSERT_EQ(target, expected) << n_target << " " << n_source;
    }
  }
}

TEST(MixPasses, ACountBelowOneLeavesTheTargetAsLoaded) {
  const std::vector<Word> loaded{1, 2, 3};
  const std::vector<Word> source{4, 5};
  for (std::int32_t passes : {-1, -100, INT32_MIN}) {
    std::vector<Word> target = loaded;
    mix_passes(target.data(), target.size(), source.data(), source.size(), passes);
    EXPECT_EQ(target, loaded) << passes;
  }
}

TEST(PrepareStreamKey, ReadsTheUnpreparedKeyAsItsSource) {
  const std::vector<Word> key{0x01020304U, 0xA0B0C0D0U, 0x55555555U};
  std::vector<Word> key_copy = key;
  prepare_stream_key(key_copy.data(), key.data(), key.size(), 2);
  std::vector<Word> expected = key;
  const std::vector<Word> source = key;
  mix_passes(expected.data(), expected.size(), source.data(), source.size(), 2);
  EXPECT_EQ(key_copy, expected);
  EXPECT_NE(key_copy, key);
}

}  // namespace
}  // namespace morlak
