#include "block.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "block_step.h"
#include "chunk_pipeline.h"
#include "frame.h"
#include "platform.h"
#include "prepare.h"
#include "progress.h"
#include "word_buffer.h"

namespace morlak {

namespace {

// A one-word key collapses the key state: such a file could never be deciphered.
constexpr WordFileRule block_key_rule{key_file_rule.open_failed, key_file_rule.read_failed,
                                      key_file_rule.empty, (min_key_words - 1) * bytes_per_word + 1,
                                      "Key file must be at least 5 bytes long in block mode!\n"};

constexpr OpenMessages block_file_messages{"Error opening Ciphertext file!\n",
                                           "Error opening Plaintext file!\n"};

constexpr const char* damaged = "Ciphertext file is damaged or does not match the key file!\n";

// A one-word block cannot be deciphered (its exchange zeroes the word), so
// every block has at least two words, in both directions.
constexpr std::int64_t min_block_words = 2;

// The largest pad count: a partial word's padding and then a pad word.
constexpr std::int64_t max_pad_bytes = 2 * bytes_per_word - 1;

// The header: the final key state XOR the key file, then the pad count.
constexpr std::int64_t header_bytes(std::size_t n_key) {
  return static_cast<std::int64_t>(n_key + 1) * bytes_per_word;
}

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

// Without a cycle the blocks would be written as read: the data in the clear.
// Deciphering still takes such a count, so files written that way stay readable.
bool cycles_encipher(std::int32_t mcyc) {
  return mcyc > 0 || DriverFrame::fail("Number of mcyc must be positive to encrypt!\n");
}

// The run's keys, the gamma tabulated into `table`; nothing when out of memory.
std::optional<BlockKeys> keys_of(DriverFrame& frame, WipedArray<GammaEntry>& table) {
  // The block key rule keeps shorter keys out.
  assert(frame.key_words.size() >= min_key_words);
  if (!table.obtain(frame.gamma_words.size())) return std::nullopt;
  const Modulus n_gamma(static_cast<Word>(frame.gamma_words.size()));
  fill_gamma_entries(frame.gamma_words.data(), n_gamma, table.data());
  return BlockKeys{frame.key_words.data(), Modulus(static_cast<Word>(frame.key_words.size())),
                   table.data(), n_gamma};
}

// Whole blocks are read and written in batches of about this size, so that
// system calls cost next to nothing against the steps.
constexpr std::int64_t batch_bytes = std::int64_t{1} << 20;

std::int64_t blocks_per_batch(std::int64_t n_block_words) {
  return std::max<std::int64_t>(1, batch_bytes / (n_block_words * bytes_per_word));
}

// Completes the final block from its `got` whole words and r further bytes;
// gives its word count and pad count.
Word form_final_block(Word* block, Word got, Word r, Word previous_word1, std::int32_t& pad_count) {
  Word n = got;
  pad_count = 0;
  if (r != 0) {
    // The partial word: the last r bytes, zero-extended.
    auto* const bytes = reinterpret_cast<unsigned char*>(block + got);
    std::fill(bytes + r, bytes + bytes_per_word, 0);
    from_little_endian(block + got, 1);
    n = got + 1;
    pad_count = static_cast<std::int32_t>(bytes_per_word - r);
  }
  if (n == 1) {
    // Filled up with the previous block's enciphered word 1 (zero before any block).
    block[1] = previous_word1;
    n = 2;
    pad_count += static_cast<std::int32_t>(bytes_per_word);
  }
  return n;
}

// The blocks in input order, a batch at a time; gives the failure, or nothing.
std::optional<Failure> encipher_file(DriverFrame& frame, std::int64_t n_block_words,
                                     std::int32_t mcyc, std::int32_t& pad_count) {
  // Room for the whole file and its final block, when that is less than a batch.
  const std::int64_t file_blocks = word_count(frame.input_size()) / n_block_words + 1;
  const std::int64_t batch_words =
      std::min(blocks_per_batch(n_block_words), file_blocks) * n_block_words;
  ChunkPipeline pipeline(frame.input(), frame.output(), batch_words * bytes_per_word,
                         forward_reads(frame.input_size(), batch_words * bytes_per_word));
  if (!pipeline.start()) return Failure{out_of_memory};

  WipedArray<GammaEntry> gamma_table;
  std::optional<BlockKeys> keys = keys_of(frame, gamma_table);
  if (!keys) return Failure{out_of_memory};
  const auto n_block = static_cast<Word>(n_block_words);
  Word previous_word1 = 0;
  Progress progress(frame.input_size());
  for (bool final_block = false; !final_block;) {
    ChunkPipeline::Chunk chunk;
    if (!pipeline.next(chunk)) return frame.input_failure(pipeline.failure_reason());
    Word* const batch = chunk.words();
    const std::int64_t got_words = chunk.size / bytes_per_word;
    final_block = got_words < batch_words;
    from_little_endian(batch, static_cast<std::size_t>(got_words));
    const std::int64_t full_blocks = got_words / n_block_words;
    encipher_blocks(*keys, batch, full_blocks, n_block, mcyc);
    if (full_blocks > 0) previous_word1 = batch[(full_blocks - 1) * n_block_words + 1];
    std::int64_t out_words = full_blocks * n_block_words;
    if (final_block) {
      Word* const last = batch + out_words;
      const Word n = form_final_block(last, static_cast<Word>(got_words - out_words),
                                      static_cast<Word>(chunk.size % bytes_per_word),
                                      previous_word1, pad_count);
      encipher_block(*keys, last, n, mcyc);
      out_words += n;
    }
    to_little_endian(batch, static_cast<std::size_t>(out_words));
    if (!pipeline.write(chunk, -1, out_words * bytes_per_word))
      return frame.output_failure(pipeline.failure_reason());
    progress.advance(chunk.size);
  }
  if (!pipeline.finish()) return frame.output_failure(pipeline.failure_reason());
  return std::nullopt;
}

// The blocks from the last to the first, a batch at a time, each deciphered to
// its place in the output; gives the failure, or nothing.
std::optional<Failure> decipher_file(DriverFrame& frame, std::int64_t n_block_words,
                                     std::int64_t data_words, std::int32_t pad_count,
                                     std::int32_t mcyc) {
  const std::int64_t data_start = header_bytes(frame.key_words.size());
  const std::int64_t plain_size = data_words * bytes_per_word - pad_count;
  const std::int64_t batch_blocks = blocks_per_batch(n_block_words);
  // The buffers never larger than the data needs.
  const std::int64_t buffer_words =
      std::min(batch_blocks * n_block_words, std::max(min_block_words, data_words));
  // Batches of blocks from the last block to the first, worked out on the way.
  struct Batch {
    std::int64_t first, last, start, bytes;  // blocks; data offset and length in bytes
  };
  const auto batch_ending_at = [=](std::int64_t last) {
    const std::int64_t first = std::max<std::int64_t>(0, last - batch_blocks + 1);
    const std::int64_t start = first * n_block_words * bytes_per_word;
    return Batch{first, last, start,
                 std::min(data_words, (last + 1) * n_block_words) * bytes_per_word - start};
  };
  const std::int64_t last_block = data_words / n_block_words;
  ReadPlan reads = [=, last = last_block](Stretch& next) mutable {
    if (last < 0) return false;
    const Batch b = batch_ending_at(last);
    next = {data_start + b.start, b.bytes};
    last -= batch_blocks;
    return true;
  };
  ChunkPipeline pipeline(frame.input(), frame.output(), buffer_words * bytes_per_word,
                         std::move(reads));
  if (!pipeline.start()) return Failure{out_of_memory};
  // The output takes its final length first, so the blocks, deciphered from the
  // last to the first, each go straight to their own place.
  if (!platform::set_file_length(frame.output(), plain_size))
    return frame.output_failure(platform::failure_reason());

  WipedArray<GammaEntry> gamma_table;
  std::optional<BlockKeys> keys = keys_of(frame, gamma_table);
  if (!keys) return Failure{out_of_memory};
  Progress progress(data_words * bytes_per_word);
  for (std::int64_t last = last_block; last >= 0; last -= batch_blocks) {
    const Batch b = batch_ending_at(last);
    ChunkPipeline::Chunk chunk;
    if (!pipeline.next(chunk)) return frame.input_failure(pipeline.failure_reason());
    Word* const batch = chunk.words();
    from_little_endian(batch, static_cast<std::size_t>(b.bytes / bytes_per_word));
    // The data's last block may be shorter than the rest (or empty): it goes first.
    std::int64_t whole_blocks = b.last - b.first + 1;
    if (const std::int64_t n = data_words - b.last * n_block_words; n < n_block_words) {
      decipher_block(*keys, batch + (b.last - b.first) * n_block_words, static_cast<Word>(n), mcyc);
      --whole_blocks;
    }
    decipher_blocks(*keys, batch, whole_blocks, static_cast<Word>(n_block_words), mcyc);
    to_little_endian(batch, static_cast<std::size_t>(b.bytes / bytes_per_word));
    // The pad bytes at the very end are not written: the output is already cut.
    if (!pipeline.write(chunk, b.start, std::min(b.bytes, plain_size - b.start)))
      return frame.output_failure(pipeline.failure_reason());
    progress.advance(b.bytes);
  }
  if (!pipeline.finish()) return frame.output_failure(pipeline.failure_reason());
  return std::nullopt;
}

}  // namespace

bool block_encrypt_file(const char* in, const char* out, const char* key, const char* gamma,
                        const char* gcyc_text, const char* mcyc_text, const char* length_text) {
  DriverFrame frame({in, out, key, gamma});
  Counts counts;
  if (!frame.open_files(plain_file_messages) ||
      !parse_counts(frame, gcyc_text, mcyc_text, length_text, counts) ||
      !cycles_encipher(counts.mcyc) || !frame.load_key_twice(block_key_rule) ||
      !frame.load_words(gamma, gamma_file_rule, frame.gamma_words) || !frame.start_output())
    return false;
  const std::size_t n_key = frame.key_words.size();

  // The header's place, filled in once the key state is final.
  WordBuffer header;
  const auto header_size = static_cast<std::size_t>(header_bytes(n_key));
  if (!header.obtain(n_key + 1)) return DriverFrame::fail(out_of_memory);
  if (!platform::write_fully(frame.output(), header.data(), header_size))
    return DriverFrame::fail(frame.output_failure(platform::failure_reason()));

  prepare_gamma(frame.gamma_words.data(), frame.gamma_words.size(), frame.key_words.data(), n_key,
                counts.gcyc);

  std::int64_t n_block_words = word_count(counts.length);
  if (counts.length > frame.input_size()) {
    std::fputs("File sise < block sise. Size of block set to size of file.\n", stdout);
    n_block_words = word_count(frame.input_size());
  }
  n_block_words = std::max(n_block_words, min_block_words);
  std::int32_t pad_count = 0;
  if (const auto failure = encipher_file(frame, n_block_words, counts.mcyc, pad_count))
    return DriverFrame::fail(*failure);

  for (std::size_t t = 0; t < n_key; ++t) header[t] = frame.key_words[t] ^ frame.key_copy[t];
  header[n_key] = static_cast<Word>(pad_count);
  to_little_endian(header.data(), n_key + 1);
  if (!platform::write_fully_at(frame.output(), header.data(), header_size, 0))
    return DriverFrame::fail(frame.output_failure(platform::failure_reason()));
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

  const std::int64_t size = frame.input_size();
  const std::int64_t header_size = header_bytes(n_key);
  const bool whole_words = size % bytes_per_word == 0;
  Word pad_word = 0;
  if (size < header_size || !whole_words ||
      !load_word_file(frame.input(), header_size - bytes_per_word, frame.key_words.data()) ||
      !load_word_file(frame.input(), bytes_per_word, &pad_word)) {
    if (size >= header_size && whole_words)
      DriverFrame::fail(frame.input_failure(platform::failure_reason()));
    else
      DriverFrame::fail(damaged);
    return BlockVerdict::failed;
  }
  const auto pad_count = static_cast<std::int32_t>(pad_word);
  const std::int64_t data_words = (size - header_size) / bytes_per_word;
  if (pad_count < 0 || pad_count > max_pad_bytes || pad_count > data_words * bytes_per_word) {
    DriverFrame::fail(damaged);
    return BlockVerdict::failed;
  }

  if (!frame.load_words(gamma, gamma_file_rule, frame.gamma_words) || !frame.start_output())
    return BlockVerdict::failed;

  // The encryption's block word count.
  const std::int64_t n_block_words = std::max(word_count(counts.length), min_block_words);

  prepare_gamma(frame.gamma_words.data(), frame.gamma_words.size(), frame.key_copy.data(), n_key,
                counts.gcyc);
  for (std::size_t t = 0; t < n_key; ++t) frame.key_words[t] ^= frame.key_copy[t];

  if (const auto failure =
          decipher_file(frame, n_block_words, data_words, pad_count, counts.mcyc)) {
    DriverFrame::fail(*failure);
    return BlockVerdict::failed;
  }
  if (!frame.close_files()) return BlockVerdict::failed;

  const bool decrypted =
      std::equal(frame.key_words.data(), frame.key_words.data() + n_key, frame.key_copy.data());
  frame.report_done(decrypted ? "Done.Successfuly decrypted.\n" : "Done.Not decrypted.\n");
  return decrypted ? BlockVerdict::decrypted : BlockVerdict::not_decrypted;
}

}  // namespace morlak
