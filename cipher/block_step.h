// The block step, its inverse and the cycles over one block: the hot loops of block mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "words.h"

namespace morlak {

// What a step takes from the gamma at g: the word G[g], and the gamma's share
// of the new block word, G[g] ^ rotr32(G[h], h). The share depends on g alone,
// as block mode never changes the gamma: tabulated once, it spares every step a
// remainder and two dependent loads. Side by side, both come from one line.
struct GammaEntry {
  Word word;
  Word share;
};

// The key state and the prepared gamma that every step of a run reads. The
// cycles below use it with each modulus of the kind its divisor needs.
template <class KeyModulus, class GammaModulus>
struct BasicBlockKeys {
  Word* key_words;
  KeyModulus n_key;
  const GammaEntry* gamma;  // from fill_gamma_entries
  GammaModulus n_gamma;
};
using BlockKeys = BasicBlockKeys<Modulus, Modulus>;

// Tabulates the prepared gamma for the steps; entries has room for n_gamma.
void fill_gamma_entries(const Word* gamma_words, const Modulus& n_gamma, GammaEntry* entries);

// The steps need a key of at least two words: then l below differs from i, so
// K[l] is rewritten from ki in one expression without reading K[i] again.
inline constexpr std::size_t min_key_words = 2;

// Mixes block word k into the key state at key position i and the state back into the block.
template <class Keys, class BlockModulus>
inline void block_step(const Keys& keys, Word* block, const BlockModulus& n_block, Word k, Word i) {
  Word* const K = keys.key_words;
  const Word w = block[k];
  const Word ki = K[i] ^ w;
  K[i] = ki;
  const Word l = distinct_index(i, ki, keys.n_key);
  const Word m = distinct_index(k, ki, n_block);
  const Word bm = block[m];
  block[m] = bm ^ rotr32(w, m);
  const Word g = abs_mod(ki, keys.n_gamma);
  const GammaEntry gamma = keys.gamma[g];
  K[l] = rotr32(rotr32(K[l], l) ^ ki, g) ^ gamma.word;
  block[k] = gamma.share ^ rotr32(bm, g);
}

// Undoes block_step(k, i) given the state that step left.
template <class Keys, class BlockModulus>
inline void block_step_inverse(const Keys& keys, Word* block, const BlockModulus& n_block, Word k,
                               Word i) {
  Word* const K = keys.key_words;
  const Word ki = K[i];
  const Word g = abs_mod(ki, keys.n_gamma);
  const GammaEntry gamma = keys.gamma[g];
  const Word v = rotl32(block[k] ^ gamma.share, g);
  const Word l = distinct_index(i, ki, keys.n_key);
  K[l] = rotl32(rotl32(K[l] ^ gamma.word, g) ^ ki, l);
  const Word m = distinct_index(k, ki, n_block);
  const Word bk =
      rotl32(block[m] ^ v, m);  // kept: m differs from k, so block[k] need not be read back
  block[k] = bk;
  block[m] = v;
  K[i] = ki ^ bk;
}

// The key position of the last of n x mcyc steps that started at 0 (mcyc >= 1).
constexpr Word last_step_position(Word n, std::int32_t mcyc, Word n_key) {
  // The product needs 64 bits for large blocks with many cycles.
  const auto end = static_cast<Word>(std::uint64_t{n} * static_cast<std::uint64_t>(mcyc) % n_key);
  return end == 0 ? n_key - 1 : end - 1;
}

// mcyc cycles of block_step over a block of n words, the key position running
// from 0. The key state in `keys` runs on.
void encipher_block(BlockKeys& keys, Word* block, Word n, std::int32_t mcyc);
// The same cycles undone, the key position running back from where they ended.
void decipher_block(BlockKeys& keys, Word* block, Word n, std::int32_t mcyc);

// The cycles over `count` consecutive blocks of n words each: enciphering from
// the first to the last, deciphering from the last to the first.
void encipher_blocks(BlockKeys& keys, Word* blocks, std::int64_t count, Word n, std::int32_t mcyc);
void decipher_blocks(BlockKeys& keys, Word* blocks, std::int64_t count, Word n, std::int32_t mcyc);

}  // namespace morlak
