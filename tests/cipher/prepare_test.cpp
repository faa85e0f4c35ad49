#include "prepare.h"

#include <gtest/gtest.h>

#include <vector>

#include "plain_abs_mod.h"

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

TEST(MixPasses, MatchesAPlainInPlaceRendering) {
  std::vector<Word> target{0xDEADBEEFU, 0x01234567U, 0x89ABCDEFU, 0x80000000U, 0x7FFFFFFFU};
  const std::vector<Word> source{0xFFFFFFFFU, 0x00000003U, 0xCAFEBABEU};
  std::vector<Word> expected = target;
  for (int pass = 0; pass < 3; ++pass) {
    for (Word j = 0; j < expected.size(); ++j) {
      const Word c = expected[j];
      const Word d = c ^ source[plain_abs_mod(j + c, 3)];
      const Word e = expected[plain_abs_mod(j + d, 5)];
      expected[j] = rotr32(c, plain_abs_mod(d, 32)) ^ e;
    }
  }
  mix_passes(target.data(), target.size(), source.data(), source.size(), 3);
  EXPECT_EQ(target, expected);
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
