// The cipher's steps written plainly: every remainder by division, every word
// read where the rule reads it, nothing tabulated or unrolled. The program's
// fast forms are tested against these.
#pragma once

#include <cstdint>
#include <vector>

#include "words.h"

namespace morlak_test {

using morlak::rotr32;
using morlak::Word;

// |x| mod n, with x read as a signed 32-bit value.
inline Word plain_abs_mod(Word x, Word n) {
  const Word magnitude = (x & 0x80000000U) != 0 ? 0U - x : x;
  return magnitude % n;
}

// An index from base + value that differs from base whenever n >= 2.
inline Word plain_distinct_index(Word base, Word value, Word n) {
  const Word t = plain_abs_mod(base + value, n);
  return t != base ? t : (base + 1 > n - 1 ? 0 : base + 1);
}

// `passes` passes of the mixing step over T, positions ascending, in place.
inline void plain_mix_passes(std::vector<Word>& T, const std::vector<Word>& S,
                             std::int32_t passes) {
  const auto nT = static_cast<Word>(T.size());
  const auto nS = static_cast<Word>(S.size());
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    for (Word j = 0; j < nT; ++j) {
      const Word c = T[j];
      const Word d = c ^ S[plain_abs_mod(j + c, nS)];
      const Word e = T[plain_abs_mod(j + d, nT)];
      T[j] = rotr32(c, plain_abs_mod(d, 32)) ^ e;
    }
  }
}

// mcyc cycles of the block step over block B, the key position running from 0.
inline void plain_encipher_block(std::vector<Word>& K, const std::vector<Word>& G,
                                 std::vector<Word>& B, std::int32_t mcyc) {
  const auto nK = static_cast<Word>(K.size());
  const auto nG = static_cast<Word>(G.size());
  const auto nB = static_cast<Word>(B.size());
  Word i = 0;
  for (std::int32_t cycle = 0; cycle < mcyc; ++cycle) {
    for (Word k = 0; k < nB; ++k) {
      K[i] ^= B[k];
      const Word l = plain_distinct_index(i, K[i], nK);
      K[l] = rotr32(K[l], l) ^ K[i];
      const Word m = plain_distinct_index(k, K[i], nB);
      const Word w = B[k];
      B[k] = B[m];
      B[m] = B[m] ^ rotr32(w, m);
      const Word g = plain_abs_mod(K[i], nG);
      K[l] = rotr32(K[l], g) ^ G[g];
      const Word h = plain_distinct_index(g, G[g], nG);
      B[k] = rotr32(G[h], h) ^ rotr32(B[k], g) ^ G[g];
      i = i + 1 > nK - 1 ? 0 : i + 1;
    }
  }
}

// One stream step at key position p: advances key, gamma and p, and gives the
// keystream word x and the rotation s of a full data word.
struct PlainKeystream {
  Word x;
  Word s;
};
inline PlainKeystream plain_stream_step(std::vector<Word>& key, std::vector<Word>& gamma, Word& p) {
  const auto nK = static_cast<Word>(key.size());
  const auto nG = static_cast<Word>(gamma.size());
  const Word a = key[p];
  const Word g = plain_abs_mod(a, nG);
  key[p] = a ^ gamma[g];
  const Word k = plain_distinct_index(p, key[p], nK);
  gamma[g] = rotr32(rotr32(gamma[g], g) ^ key[k], k);
  const Word s = plain_abs_mod(key[p], nG);
  const Word t = plain_distinct_index(s, gamma[s], nG);
  const Word x = gamma[s] ^ rotr32(gamma[t], t);
  p = p + 1 > nK - 1 ? 0 : p + 1;
  return {x, s};
}

}  // namespace morlak_test
