#include "block_step.h"

namespace morlak {

namespace {
// The steps reach the block's words in random order, each on the chain of the
// one before; fetching the whole block into the cache first spares them a miss.
void prefetch_block(const Word* block, Word n) {
  constexpr Word words_per_line = 64 / sizeof(Word);
  for (Word k = 0; k < n; k += words_per_line) __builtin_prefetch(block + k);
}
}  // namespace

void encipher_block(const BlockKeys& keys, Word* block, Word n, std::int32_t mcyc) {
  if (n == 0) return;
  prefetch_block(block, n);
  const Modulus n_block(n);
  const Word last_i = keys.n_key.value() - 1;
  Word i = 0;
  for (std::int32_t cycle = 0; cycle < mcyc; ++cycle) {
    for (Word k = 0; k < n; ++k) {
      block_step(keys, block, n_block, k, i);
      i = i == last_i ? 0 : i + 1;
    }
  }
}

void decipher_block(const BlockKeys& keys, Word* block, Word n, std::int32_t mcyc) {
  if (n == 0 || mcyc < 1) return;
  prefetch_block(block, n);
  const Modulus n_block(n);
  const Word n_key = keys.n_key.value();
  Word i = last_step_position(n, mcyc, n_key);
  for (std::int32_t cycle = 0; cycle < mcyc; ++cycle) {
    for (Word k = n; k-- > 0;) {
      block_step_inverse(keys, block, n_block, k, i);
      i = i == 0 ? n_key - 1 : i - 1;
    }
  }
}

}  // namespace morlak
