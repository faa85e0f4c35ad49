// Stream mode: one word at a time from a running state that never sees the data.
#pragma once

#include <algorithm>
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

  // Calls word(j, keystream) for each of the next n words, j from 0, with the
  // moduli compiled for their kinds and the state in locals, so that the loop
  // keeps them in registers (as the block cycles do).
  template <class F>
  void for_each_keystream(std::size_t n, F&& word) {
    if (n == 0) return;
    n_key_.visit([&](const auto n_key) {
      n_gamma_.visit([&](const auto n_gamma) { pipelined_steps(n_key, n_gamma, n, word); });
    });
  }

 private:
  // The steps of step() over n words, software-pipelined: the key half of the
  // next step (its key word, gamma index and gamma word) is read before this
  // step rewrites its gamma word, so the core starts each step's long chain of
  // loads one step earlier (12.3 -> 10.6 cycles/word with GCC, 11.5 -> 9.7 with clang).
  template <class KeyModulus, class GammaModulus, class F>
  void pipelined_steps(const KeyModulus n_key, const GammaModulus n_gamma, std::size_t n, F& word) {
    Word* const key = key_;
    Word* const gamma = gamma_;
    Word p = p_;
    // The key half of the step at p: gamma index g, gamma word gg, new key word kp.
    Word g = abs_mod(key[p], n_gamma);
    Word gg = gamma[g];
    Word kp = key[p] ^ gg;
    // The step at p, and the key half of the step at pn.
    const auto step_at = [&](Word pn, std::size_t j) __attribute__((always_inline)) {
      key[p] = kp;
      const Word k = distinct_index(p, kp, n_key);
      const Word next_a = key[pn];
      const Word next_g = abs_mod(next_a, n_gamma);
      Word next_gg = gamma[next_g];  // read before this step's gamma word is rewritten ...
      const Word new_gg = rotr32(rotr32(gg, g) ^ key[k], k);
      gamma[g] = new_gg;
      if (next_g == g) [[unlikely]] {
        // ... so the rare same word is taken on a branch; a conditional move
        // would make every next step wait for new_gg.
        next_gg = new_gg;
        asm volatile("" : "+r"(next_gg));
      }
      const Word s = abs_mod(kp, n_gamma);
      const Word t = distinct_index(s, gamma[s], n_gamma);
      word(j, Keystream{gamma[s] ^ rotr32(gamma[t], t), s});
      p = pn;
      g = next_g;
      gg = next_gg;
      kp = next_a ^ next_gg;
    };
    const Word last = n_key.value() - 1;
    for (std::size_t j = 0; j < n;) {
      // In runs that wrap no key position, so that the next one needs no test.
      const std::size_t run = std::min<std::size_t>(n - j, last - p);
      // Two steps per loop pass save register copies (61 -> 53 instructions per word with clang).
#pragma GCC unroll 2
      for (const std::size_t end = j + run; j < end; ++j) step_at(p + 1, j);
      if (j < n) step_at(0, j++);
    }
    p_ = p;
  }

  // One step on its own: advances the state by one data word and gives that word's keystream.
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
