// Mixing of the gamma and of the stream key before any data word is touched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "words.h"

namespace morlak {

// Rewrites target[j] from the target and the source, in place.
void mix_step(Word* target, const Modulus& n_target, const Word* source, const Modulus& n_source,
              Word j);

// `passes` passes of mix_step over the whole target, j ascending; none when passes < 1.
void mix_passes(Word* target, std::size_t n_target, const Word* source, std::size_t n_source,
                std::int32_t passes);

// gamma_words mixed with the key file's words as source.
inline void prepare_gamma(Word* gamma_words, std::size_t n_gamma, const Word* key_file_words,
                          std::size_t n_key, std::int32_t gcyc) {
  mix_passes(gamma_words, n_gamma, key_file_words, n_key, gcyc);
}

// key_copy, which enters equal to key_words, mixed with key_words as source.
inline void prepare_stream_key(Word* key_copy, const Word* key_words, std::size_t n_key,
                               std::int32_t gcyc) {
  mix_passes(key_copy, n_key, key_words, n_key, gcyc);
}

}  // namespace morlak
