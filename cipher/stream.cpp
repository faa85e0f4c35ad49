/*
 * Enciphers or deciphers a whole file in stream mode. stream_file opens the files, parses gcyc,
 * and loads the key twice and the gamma. It mixes the gamma and the key copy with the original
 * key, then runs transform_file on a StreamState built over those arrays. transform_file reads
 * chunks through a ChunkPipeline, transforms each chunk's full words and any last 1 to 3 bytes,
 * writes the chunk back and advances the progress line. Each word takes the next state step in
 * file order, so both directions stay in step only over the same word sequence.
 */
#include "stream.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "chunk_pipeline.h"
#include "frame.h"
#include "prepare.h"
#include "progress.h"

namespace morlak {

namespace {

// Large reads and writes keep I/O negligible against the step chain.
constexpr std::int64_t chunk_bytes = std::int64_t{1} << 20;

// This is gamma_file_rule with its messages kept, except for the minimum size and its message.
constexpr WordFileRule stream_gamma_rule{
    gamma_file_rule.open_failed, gamma_file_rule.read_failed, gamma_file_rule.empty, 5,
    // A one-word gamma gives a zero keystream: the output would be the input.
    "Gamm file must be at least 5 bytes long in stream mode!\n"};

// The direction is a template parameter, so the choice between encipher_full and decipher_full is
// made at compile time rather than once per word.
template <StreamDirection direction>
void transform_words(StreamState& state, unsigned char* bytes, std::size_t n_words) {
  state.for_each_keystream(n_words, [bytes](std::size_t j, Keystream ks) {
    unsigned char* const at = bytes + j * bytes_per_word;
    const Word w = load32_le(at);
    store32_le(
        at, direction == StreamDirection::encipher ? encipher_full(w, ks) : decipher_full(w, ks));
  });
}

// The last 1 to 3 bytes, zero-extended, XORed with the keystream.
void transform_partial_word(StreamState& state, unsigned char* bytes, std::size_t r) {
  unsigned char word[bytes_per_word] = {};
  for (std::size_t j = 0; j < r; ++j) word[j] = bytes[j];
  // Only x is used. A rotation would move data bits into the zero padding bytes, which are never
  // stored. The step still advances the state by one word.
  const Word w = load32_le(word) ^ state.stream_step().x;
  store32_le(word, w);
  for (std::size_t j = 0; j < r; ++j) bytes[j] = word[j];
}

// The data pass, chunk by chunk; gives the failure, or nothing.
std::optional<Failure> transform_file(const DriverFrame& frame, StreamState& state,
                                      StreamDirection direction) {
  // A small file needs buffers no larger than itself.
  const std::int64_t chunk = std::min(
      chunk_bytes, std::max<std::int64_t>(1, word_count(frame.input_size())) * bytes_per_word);
  // With the chunk computed above, a 10-byte input has word_count 3 and gets 12-byte chunks; an
  // empty input gets 4.
  ChunkPipeline pipeline(frame.input(), frame.output(), chunk,
                         forward_reads(frame.input_size(), chunk));
  if (!pipeline.start()) return Failure{out_of_memory};
  Progress progress(frame.input_size());
  for (bool last = false; !last;) {
    ChunkPipeline::Chunk data;
    if (!pipeline.next(data)) return frame.input_failure(pipeline.failure_reason());
    // A chunk shorter than chunk, one of size zero included, is taken as the end of the input.
    last = data.size < chunk;
    const auto n = static_cast<std::size_t>(data.size);
    const std::size_t full_words = n / bytes_per_word;
    // Full words go first, so the partial word takes the next step of the state after them.
    stream_words(state, direction, data.bytes, full_words);
    // Only the input's own bytes are written, so the output needs no cut.
    if (const std::size_t r = n % bytes_per_word; r != 0)
      transform_partial_word(state, data.bytes + full_words * bytes_per_word, r);
    if (!pipeline.write(data, -1, data.size))
      return frame.output_failure(pipeline.failure_reason());
    progress.advance(data.size);
  }
  if (!pipeline.finish()) return frame.output_failure(pipeline.failure_reason());
  return std::nullopt;
}

bool stream_file(const DriverPaths& paths, const char* gcyc_text, StreamDirection direction) {
  DriverFrame frame(paths);
  std::int32_t gcyc = 0;
  if (!frame.open_files(plain_file_messages) || !frame.parse(gcyc_text, gcyc) ||
      !frame.load_key_twice(key_file_rule) ||
      !frame.load_words(paths.gamma, stream_gamma_rule, frame.gamma_words) || !frame.start_output())
    return false;
  const std::size_t n_key = frame.key_words.size();

  // The gamma is mixed while key_words is still unchanged, and key_copy is mixed afterwards from
  // that same key_words.
  prepare_gamma(frame.gamma_words.data(), frame.gamma_words.size(), frame.key_words.data(), n_key,
                gcyc);
  prepare_stream_key(frame.key_copy.data(), frame.key_words.data(), n_key, gcyc);

  // The state keeps pointers into frame's arrays and rewrites them as it runs, so frame must
  // outlive it.
  StreamState state(frame.key_copy.data(), n_key, frame.gamma_words.data(),
                    frame.gamma_words.size());
  if (const auto failure = transform_file(frame, state, direction))
    return DriverFrame::fail(*failure);
  if (!frame.close_files()) return false;
  frame.report_done("Done.\n");
  return true;
}

}  // namespace

void stream_words(StreamState& state, StreamDirection direction, unsigned char* bytes,
                  std::size_t n_words) {
  // Maps the run-time direction onto one of the two compiled loops.
  if (direction == StreamDirection::encipher)
    transform_words<StreamDirection::encipher>(state, bytes, n_words);
  else
    transform_words<StreamDirection::decipher>(state, bytes, n_words);
}

bool stream_encrypt_file(const char* in, const char* out, const char* key, const char* gamma,
                         const char* gcyc_text) {
  return stream_file({in, out, key, gamma}, gcyc_text, StreamDirection::encipher);
}

bool stream_decrypt_file(const char* in, const char* out, const char* key, const char* gamma,
                         const char* gcyc_text) {
  return stream_file({in, out, key, gamma}, gcyc_text, StreamDirection::decipher);
}

}  // namespace morlak
