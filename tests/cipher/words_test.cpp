/*
 * Unit tests for morlak's word helpers: word counts, 32-bit rotations, the magnitude remainder
 * `abs_mod`, `Modulus` against `%`, `distinct_index`, loading little-endian word files, and
 * parsing the pass count.
 */
#include "words.h"

#include <gtest/gtest.h>

#include <random>

#include "frame.h"
#include "platform.h"
#include "test_files.h"

namespace morlak {
namespace {

TEST(WordCount, RoundsPartialWordsUp) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {0, 0}, {1, 1}, {3, 1}, {4, 1},
      {5, 2}, {8, 2}, {9, 3}, {std::int64_t{1} << 33, std::int64_t{1} << 31}};
  for (const auto& [size, words] : cases) EXPECT_EQ(word_count(size), words) << size;
}

TEST(Rotation, RightAndLeftByAmountMod32) {
  EXPECT_EQ(rotr32(0x00000001U, 1), 0x80000000U);
  EXPECT_EQ(rotr32(0x12345678U, 8), 0x78123456U);
  // The rotation amount is taken mod 32: 32 leaves the word unchanged and 33 acts as 1.
  EXPECT_EQ(rotr32(0x12345678U, 32), 0x12345678U);
  EXPECT_EQ(rotr32(0x12345678U, 33), rotr32(0x12345678U, 1));
  for (Word n : {0U, 1U, 5U, 31U, 32U, 77U, 0xFFFFFFFFU})
    EXPECT_EQ(rotl32(rotr32(0xDEADBEEFU, n), n), 0xDEADBEEFU) << n;
}

TEST(AbsMod, TakesTheMagnitudeOfTheSignedValue) {
  struct Case {
    std::int32_t x;
    Word n;
    Word expected;
  };
  // The word is read as signed, and the expected value is its magnitude mod n. For INT32_MIN mod
  // 10 the magnitude is 2147483648, giving 8. With n = 0xFFFFFFFF that same magnitude, 0x80000000,
  // is below n and stays as it is.
  const Case cases[] = {{-7, 5, 2},
                        {7, 5, 2},
                        {INT32_MIN, 10, 8},
                        {INT32_MIN, 32, 0},
                        {INT32_MAX, 1, 0},
                        {0, 9, 0},
                        {-1, 0xFFFFFFFFU, 1},
                        {INT32_MIN, 0xFFFFFFFFU, 0x80000000U},
                        {0x7FFFFFFF, 0xFFFFFFFFU, 0x7FFFFFFFU}};
  for (const auto& c : cases)
    EXPECT_EQ(abs_mod(static_cast<Word>(c.x), Modulus(c.n)), c.expected) << c.x << " mod " << c.n;
}

TEST(Modulus, AgreesWithDivisionForRandomDividendsAndDivisors) {
  std::mt19937 engine(20261216);  // fixed seed: a failure replays
  for (int i = 0; i < 200000; ++i) {
    const auto x = static_cast<Word>(engine());
    // Every third divisor is a random odd full-width word (the `| 1U` also keeps it nonzero); the
    // rest lie in 1..5000.
    const auto n = static_cast<Word>(i % 3 == 0 ? engine() | 1U : (engine() % 5000) + 1);
    ASSERT_EQ(Modulus(n).of(x), x % n) << x << " % " << n;
  }
  // Dividends around n and at both ends of the word range. For n = 1, n - 1 is 0.
  for (Word n : {1U, 2U, 3U, 4U, 7U, 1000U, 1024U, 0x80000000U, 0xFFFFFFFFU})
    for (Word x : {0U, 1U, n - 1, n, n + 1, 0x7FFFFFFFU, 0x80000000U, 0xFFFFFFFFU})
      EXPECT_EQ(Modulus(n).of(x), x % n) << x << " % " << n;
}

TEST(DistinctIndex, DiffersFromItsBaseWheneverTheRangeAllows) {
  struct Case {
    Word base, value, n, expected;
  };
  // The expected values are the signed remainder of base + value, moved on by one mod n when it
  // would equal base. Base 3, value 0, n 8: the sum 3 equals the base, so the answer is 4. With n
  // = 1 only 0 is possible.
  const Case cases[] = {
      {3, 0, 8, 4},           {7, 0, 8, 0}, {2, 1, 8, 3},
      {0, 12345, 1, 0},       {0, 0, 1, 0}, {5, 0x7FFFFFFFU, 8, 4},  // the sum wraps to -2^31 + 4
      {1, 0xFFFFFFFFU, 2, 0},                                        // 1 + (-1) = 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(distinct_index(c.base, c.value, Modulus(c.n)), c.expected)
        << c.base << ", " << c.value << ", " << c.n;
}

TEST(LoadWordFile, ReadsLittleEndianAndZeroExtendsAPartialLastWord) {
  struct Case {
    const char* hex;
    std::vector<Word> words;
  };
  const Case cases[] = {
      {"010203040506", {0x04030201U, 0x00000605U}},
      {"aabbcc", {0x00CCBBAAU}},
      {"01", {0x00000001U}},
      {"0102030405060708", {0x04030201U, 0x08070605U}},
      {"ffffffff01020304ff", {0xFFFFFFFFU, 0x04030201U, 0x000000FFU}},
  };
  morlak_test::TempDir dir;
  for (const auto& c : cases) {
    dir.write("f", morlak_test::from_hex(c.hex));
    const platform::File file = platform::open_regular_for_reading((dir / "f").c_str());
    const int fd = file.get();
    ASSERT_GE(fd, 0);
    const std::int64_t size = platform::file_size(fd);
    // Filled with 0xA5 bytes first, so a partial last word shows whether its high bytes are really
    // zeroed: "aabbcc" must give 0x00CCBBAA.
    std::vector<Word> words(static_cast<std::size_t>(word_count(size)), 0xA5A5A5A5U);
    ASSERT_TRUE(load_word_file(fd, size, words.data()));
    EXPECT_EQ(words, c.words) << c.hex;
  }
}

TEST(LoadWordFile, FailsWhenTheFileIsShorterThanItsSize) {
  morlak_test::TempDir dir;
  dir.write("f", "12345");
  const platform::File file = platform::open_regular_for_reading((dir / "f").c_str());
  const int fd = file.get();
  std::vector<Word> words(3);
  // The file holds 5 bytes but 9 is claimed, so the read comes up short and the load must report
  // false.
  EXPECT_FALSE(load_word_file(fd, 9, words.data()));
}

TEST(ParseCount, FollowsTheAtoiRuleAndRefusesZeroAndOverflow) {
  // Leading whitespace and one sign are accepted, and digits stop at the first non-digit ("4x" and
  // "1e3"). Zero is refused, "-0" included, as are no digits, a space after the sign, and anything
  // outside the int32 range.
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"4", 4},
      {"4x", 4},
      {" 7", 7},
      {"\t\n12", 12},
      {"-2", -2},
      {"+3", 3},
      {"0", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
      {"-0", std::nullopt},
      {"00010", 10},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"- 5", std::nullopt},
      {"1e3", 1},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(parse_count(text), expected) << '"' << text << '"';
}

}  // namespace
}  // namespace morlak
