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
      : key_(key_copy),
        gamma_(gamma_words),
        n_key_(static_cast<Word>(n_key)),
        n_gamma_(static_cast<Word>(n_gamma)) {}

  // Advances the state by one data word and gives that word's keystream.
  Keystream stream_step() { return step(key_, gamma_, n_key_, n_gamma_, p_); }

  // Calls f(next), where next() is stream_step() with the moduli compiled for
  // their kinds and the state in locals, so a loop over many words keeps them
  // in registers (as the block cycles do).
  template <class F>
  void run(F&& f) {
    n_key_.visit([&](const auto n_key) {
      n_gamma_.visit([&](const auto n_gamma) {
        Word* const key = key_;
        Word* const gamma = gamma_;
        Word p = p_;
        f([&] { return step(key, gamma, n_key, n_gamma, p); });
        p_ = p;
      });
    });
  }

 private:
  template <class KeyModulus, class GammaModulus>
  static Keystream step(Word* key, Word* gamma, const KeyModulus& n_key,
                        const GammaModulus& n_gamma, Word& p) {
    const Word a = key[p];
    const Word g = abs_mod(a, n_gamma);
    const Word kp = a ^ gamma[g];
    key[p] = kp;
    const Word k = distinct_index(p, kp, n_key);
    gamma[g] = rotr32(rotr32(gamma[g], g) ^ key[k], k);
    const Word s = abs_mod(kp, n_gamma);
    const Word t = distinct_index(s, gamma[s], n_gamma);
    p = p == n_key.value() - 1 ? 0 : p + 1;
    return {gamma[s] ^ rotr32(gamma[t], t), s};
  }

  Word* key_;
  Word* gamma_;
  Modulus n_key_;
  Modulus n_gamma_;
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
