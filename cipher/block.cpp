#include "block.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "block_step.h"
#include "frame.h"
#include "platform.h"
#include "prepare.h"

namespace morlak {

namespace {

// A one-word key collapses the key state: such a file could never be deciphered.
constexpr WordFileRule block_key_rule{key_file_rule.open_failed, key_file_rule.read_failed,
                                      key_file_rule.empty, 5,
                                      "Key file must be at least 5 bytes long in block mode!\n"};

constexpr OpenMessages block_file_messages{"Error opening Ciphertext file!\n",
                                           "Error opening Plaintext file!\n"};

constexpr const char* damaged = "Ciphertext file is damaged or does not match the key file!\n";

// A one-word block cannot be deciphered (its exchange zeroes the word), so
// every block has at least two words, in both directions.
constexpr std::int64_t min_block_words = 2;

struct Counts {
  std::int32_t mcyc = 0;
  std::int32_t gcyc = 0;
  std::int32_t length = 0;
};

bool parse_counts(DriverFrame& frame, const char* gcyc_text, const char* mcyc_text,
                  const char* length_text, Counts& counts) {
  if (!frame.parse(mcyc_text, counts.mcyc) || !frame.parse(gcyc_text, counts.gcyc) ||
      !frame.parse(length_text, counts.length))
    return false;
  return counts.length > 0 || DriverFrame::fail("Block length must be positive!\n");
}

// Words are kept in the host's order in memory and little-endian in files.
void swap_to_little_endian(Word* words, std::size_t n) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t t = 0; t < n; ++t) words[t] = __builtin_bswap32(words[t]);
  } else {
    (void)words;
    (void)n;
  }
}

BlockKeys keys_of(DriverFrame& frame) {
  return {frame.key_words.data(), Modulus(static_cast<Word>(frame.key_words.size())),
          frame.gamma_words.data(), Modulus(static_cast<Word>(frame.gamma_words.size()))};
}

// Reads the next block; gives its word count and the final block's pad count.
// Returns false on a read error.
bool read_block(int input, Word* block, Word n_block_words, Word& n, std::int32_t& pad_count,
                bool& final_block) {
  auto* const bytes = reinterpret_cast<unsigned char*>(block);
  const std::int64_t got_bytes = platform::read_fully(input, bytes, std::size_t{n_block_words} * 4);
  if (got_bytes < 0) return false;
  const auto got = static_cast<Word>(got_bytes / bytes_per_word);
  const auto r = static_cast<Word>(got_bytes % bytes_per_word);
  swap_to_little_endian(block, got);
  final_block = got < n_block_words;
  n = got;
  pad_count = 0;
  if (!final_block) return true;
  if (r != 0) {
    // The partial word: the last r bytes, zero-extended.
    std::fill(bytes + got * 4 + r, bytes + got * 4 + 4, 0);
    swap_to_little_endian(block + got, 1);
    n = got + 1;
    pad_count = static_cast<std::int32_t>(4 - r);
  }
  if (n == 1) {
    // Word 1 stays as the previous block left it (zero before any block) as a pad word.
    n = 2;
    pad_count += 4;
  }
  return true;
}

bool write_words(int output, Word* words, std::size_t n) {
  swap_to_little_endian(words, n);
  const bool written = platform::write_fully(output, words, n * 4);
  swap_to_little_endian(words, n);
  return written;
}

}  // namespace

bool block_encrypt_file(const char* in, const char* out, const char* key, const char* gamma,
                        const char* gcyc_text, const char* mcyc_text, const char* length_text) {
  DriverFrame frame({in, out, key, gamma});
  Counts counts;
  if (!frame.open_files(plain_file_messages) ||
      !parse_counts(frame, gcyc_text, mcyc_text, length_text, counts) ||
      !frame.load_key_twice(block_key_rule) ||
      !frame.load_words(gamma, gamma_file_rule, frame.gamma_words))
    return false;
  const std::size_t n_key = frame.key_words.size();

  // The header's place, filled in once the key state is final.
  WordBuffer header;
  if (!header.obtain(n_key + 1)) return DriverFrame::fail(out_of_memory);
  if (!platform::write_fully(frame.output(), header.data(), (n_key + 1) * 4))
    return DriverFrame::fail(output_write_failed);

  prepare_gamma(frame.gamma_words.data(), frame.gamma_words.size(), frame.key_words.data(), n_key,
                counts.gcyc);

  std::int64_t n_block_words = word_count(counts.length);
  if (counts.length > frame.input_size()) {
    std::fputs("File sise < block sise. Size of block set to size of file.\n", stdout);
    n_block_words = word_count(frame.input_size());
  }
  n_block_words = std::max(n_block_words, min_block_words);
  if (!frame.data.obtain(static_cast<std::size_t>(n_block_words)))
    return DriverFrame::fail(out_of_memory);

  const BlockKeys keys = keys_of(frame);
  std::int32_t pad_count = 0;
  for (bool final_block = false; !final_block;) {
    Word n = 0;
    if (!read_block(frame.input(), frame.data.data(), static_cast<Word>(n_block_words), n,
                    pad_count, final_block))
      return DriverFrame::fail(input_read_failed);
    encipher_block(keys, frame.data.data(), n, counts.mcyc);
    if (!write_words(frame.output(), frame.data.data(), n))
      return DriverFrame::fail(output_write_failed);
  }

  for (std::size_t t = 0; t < n_key; ++t) header[t] = frame.key_words[t] ^ frame.key_copy[t];
  header[n_key] = static_cast<Word>(pad_count);
  swap_to_little_endian(header.data(), n_key + 1);
  if (!platform::write_fully_at(frame.output(), header.data(), (n_key + 1) * 4, 0))
    return DriverFrame::fail(output_write_failed);
  if (!frame.close_files()) return false;
  frame.report_done("Done.\n");
  return true;
}

BlockVerdict block_decrypt_file(const char* in, const char* out, const char* key, const char* gamma,
                                const char* gcyc_text, const char* mcyc_text,
                                const char* length_text) {
  DriverFrame frame({in, out, key, gamma});
  Counts counts;
  if (!frame.open_files(block_file_messages) ||
      !parse_counts(frame, gcyc_text, mcyc_text, length_text, counts) ||
      !frame.load_words(key, block_key_rule, frame.key_copy))
    return BlockVerdict::failed;
  const std::size_t n_key = frame.key_copy.size();
  if (!frame.key_words.obtain(n_key)) {
    DriverFrame::fail(out_of_memory);
    return BlockVerdict::failed;
  }

  // The header: the final key state XOR the key file, then the pad count.
  const std::int64_t size = frame.input_size();
  const auto header_bytes = static_cast<std::int64_t>(n_key + 1) * 4;
  Word pad_word = 0;
  if (size < header_bytes || size % 4 != 0 ||
      platform::read_fully(frame.input(), frame.key_words.data(), n_key * 4) !=
          static_cast<std::int64_t>(n_key * 4) ||
      platform::read_fully(frame.input(), &pad_word, 4) != 4) {
    DriverFrame::fail(size >= header_bytes && size % 4 == 0 ? input_read_failed : damaged);
    return BlockVerdict::failed;
  }
  swap_to_little_endian(frame.key_words.data(), n_key);
  swap_to_little_endian(&pad_word, 1);
  const auto pad_count = static_cast<std::int32_t>(pad_word);
  const std::int64_t data_words = (size - header_bytes) / 4;
  if (pad_count < 0 || pad_count > 7 || pad_count > data_words * 4) {
    DriverFrame::fail(damaged);
    return BlockVerdict::failed;
  }

  if (!frame.load_words(gamma, gamma_file_rule, frame.gamma_words)) return BlockVerdict::failed;

  // The encryption's block word count; the buffer never larger than the data needs.
  const std::int64_t n_block_words = std::max(word_count(counts.length), min_block_words);
  const std::int64_t buffer_words = std::min(n_block_words, std::max(min_block_words, data_words));
  if (!frame.data.obtain(static_cast<std::size_t>(buffer_words))) {
    DriverFrame::fail(out_of_memory);
    return BlockVerdict::failed;
  }

  // The output takes its final length first, so the blocks, deciphered from the
  // last to the first, each go straight to their own place.
  const std::int64_t plain_size = data_words * 4 - pad_count;
  if (!platform::set_file_length(frame.output(), plain_size)) {
    DriverFrame::fail(output_write_failed);
    return BlockVerdict::failed;
  }

  prepare_gamma(frame.gamma_words.data(), frame.gamma_words.size(), frame.key_copy.data(), n_key,
                counts.gcyc);
  for (std::size_t t = 0; t < n_key; ++t) frame.key_words[t] ^= frame.key_copy[t];

  const BlockKeys keys = keys_of(frame);
  const std::int64_t last_block = data_words / n_block_words;
  for (std::int64_t t = last_block; t >= 0; --t) {
    const std::int64_t n = t == last_block ? data_words - last_block * n_block_words : n_block_words;
    if (n == 0) continue;
    Word* const block = frame.data.data();
    const std::int64_t bytes = n * 4;
    if (platform::read_fully_at(frame.input(), block, static_cast<std::size_t>(bytes),
                                header_bytes + t * n_block_words * 4) != bytes) {
      DriverFrame::fail(input_read_failed);
      return BlockVerdict::failed;
    }
    swap_to_little_endian(block, static_cast<std::size_t>(n));
    decipher_block(keys, block, static_cast<Word>(n), counts.mcyc);
    swap_to_little_endian(block, static_cast<std::size_t>(n));
    // The pad bytes at the very end are not written: the output is already cut.
    const std::int64_t at = t * n_block_words * 4;
    const std::int64_t keep = std::min(bytes, plain_size - at);
    if (!platform::write_fully_at(frame.output(), block, static_cast<std::size_t>(keep), at)) {
      DriverFrame::fail(output_write_failed);
      return BlockVerdict::failed;
    }
  }
  if (!frame.close_files()) return BlockVerdict::failed;

  const bool decrypted =
      std::equal(frame.key_words.data(), frame.key_words.data() + n_key, frame.key_copy.data());
  frame.report_done(decrypted ? "Done.Successfuly decrypted.\n" : "Done.Not decrypted.\n");
  return decrypted ? BlockVerdict::decrypted : BlockVerdict::not_decrypted;
}

}  // namespace morlak
