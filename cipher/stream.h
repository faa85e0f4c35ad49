// Stream mode: one word at a time from a running state that never sees the data.
#pragma once

#include <cstddef>

#include "words.h"

namespace morlak {

struct Keystream {
  Word x;  // XORed into the data word
  Word s;  // rotation of a full data word
};

// The running state: key_copy, gamma_words and the key position p.
class StreamState {
 public:
  StreamState(Word* key_copy, std::size_t n_key, Word* gamma_words, std::size_t n_gamma)
      : key_(key_copy), gamma_(gamma_words), n_key_(static_cast<Word>(n_key)),
        n_gamma_(static_cast<Word>(n_gamma)), last_p_(static_cast<Word>(n_key - 1)) {}

  // Advances the state by one data word and gives that word's keystream.
  Keystream stream_step() {
    Word* const k_p = key_ + p_;
    const Word a = *k_p;
    const Word g = abs_mod(a, n_gamma_);
    *k_p = a ^ gamma_[g];
    const Word k = distinct_index(p_, *k_p, n_key_);
    gamma_[g] = rotr32(rotr32(gamma_[g], g) ^ key_[k], k);
    const Word s = abs_mod(*k_p, n_gamma_);
    const Word t = distinct_index(s, gamma_[s], n_gamma_);
    p_ = p_ == last_p_ ? 0 : p_ + 1;
    return {gamma_[s] ^ rotr32(gamma_[t], t), s};
  }

 private:
  Word* key_;
  Word* gamma_;
  Modulus n_key_;
  Modulus n_gamma_;
  Word last_p_;
  Word p_ = 0;
};

// The data transforms; a final partial word is XORed only, never rotated.
constexpr Word encipher_full(Word w, Keystream ks) { return rotr32(w ^ ks.x, ks.s); }
constexpr Word decipher_full(Word w, Keystream ks) { return rotl32(w, ks.s) ^ ks.x; }

enum class StreamDirection { encipher, decipher };

// Transforms n_words little-endian words in place.
void stream_words(StreamState& state, StreamDirection direction, unsigned char* bytes,
                  std::size_t n_words);

// Both drivers take the command-line texts and return success.
bool stream_encrypt_file(const char* in, const char* out, const char* key, const char* gamma,
                         const char* gcyc_text);
bool stream_decrypt_file(const char* in, const char* out, const char* key, const char* gamma,
                         const char* gcyc_text);

}  // namespace morlak
