#include "block_step.h"

#include <algorithm>

namespace morlak {

namespace {
constexpr Word words_per_line = 64 / sizeof(Word);
}  // namespace

// Two steps per loop pass: the compiler then keeps the step's values in
// registers instead of copying them round, some 10 % faster (bench/).
#define STEP_PAIRS _Pragma("GCC unroll 2")

namespace {

// The steps reach a block's words in random order, each on the chain of the
// one before; asking for the block's lines first spares them the misses. The
// lines are asked for in the order the cycles start on them: enciphering runs
// up the block, deciphering down.
void prefetch_upward(const Word* block, Word n) {
  for (Word k = 0; k < n; k += words_per_line) __builtin_prefetch(block + k);
}

void prefetch_downward(const Word* block, Word n) {
  for (Word end = n; end > 0; end -= std::min(end, words_per_line))
    __builtin_prefetch(block + end - 1);
}

// Calls f(keys, n_block) with every modulus of the kind its divisor needs. The
// typed keys are local copies, so the compiler need not reload the moduli
// after every store to a block or key word, which might otherwise alias them.
template <class F>
void with_typed_moduli(const BlockKeys& keys, Word n, F&& f) {
  keys.n_key.visit([&](const auto n_key) {
    keys.n_gamma.visit([&](const auto n_gamma) {
      Modulus(n).visit([&](const auto n_block) {
        const BasicBlockKeys<decltype(n_key), decltype(n_gamma)> typed{keys.key_words, n_key,
                                                                       keys.gamma, n_gamma};
        f(typed, n_block);
      });
    });
  });
}
}  // namespace

void fill_gamma_entries(const Word* gamma_words, const Modulus& n_gamma, GammaEntry* entries) {
  for (Word g = 0; g < n_gamma.value(); ++g) {
    const Word h = distinct_index(g, gamma_words[g], n_gamma);
    entries[g] = {gamma_words[g], gamma_words[g] ^ rotr32(gamma_words[h], h)};
  }
}

void encipher_block(BlockKeys& keys, Word* block, Word n, std::int32_t mcyc) {
  if (n == 0) return;
  prefetch_upward(block, n);
  with_typed_moduli(keys, n, [&](const auto& typed, const auto& n_block) {
    const Word n_key = typed.n_key.value();
    Word i = 0;
    for (std::int32_t cycle = 0; cycle < mcyc; ++cycle) {
      // In runs that wrap neither k nor i, so that i moves on without a test.
      for (Word k = 0; k < n;) {
        const Word run = std::min(n - k, n_key - i);
        STEP_PAIRS
        for (const Word end = k + run; k < end; ++k, ++i) block_step(typed, block, n_block, k, i);
        if (i == n_key) i = 0;
      }
    }
  });
}

void decipher_block(BlockKeys& keys, Word* block, Word n, std::int32_t mcyc) {
  if (n == 0 || mcyc < 1) return;
  prefetch_downward(block, n);
  with_typed_moduli(keys, n, [&](const auto& typed, const auto& n_block) {
    const Word n_key = typed.n_key.value();
    // i + 1 and k + 1 run down, in runs that wrap neither, as in encipher_block.
    Word i_end = last_step_position(n, mcyc, n_key) + 1;
    for (std::int32_t cycle = 0; cycle < mcyc; ++cycle) {
      for (Word k_end = n; k_end > 0;) {
        const Word run = std::min(k_end, i_end);
        STEP_PAIRS
        for (const Word stop = k_end - run; k_end > stop; --k_end, --i_end)
          block_step_inverse(typed, block, n_block, k_end - 1, i_end - 1);
        if (i_end == 0) i_end = n_key;
      }
    }
  });
}

// The next block is asked for while the steps work on this one.
void encipher_blocks(BlockKeys& keys, Word* blocks, std::int64_t count, Word n, std::int32_t mcyc) {
  for (std::int64_t b = 0; b < count; ++b) {
    if (b + 1 < count) prefetch_upward(blocks + (b + 1) * n, n);
    encipher_block(keys, blocks + b * n, n, mcyc);
  }
}

void decipher_blocks(BlockKeys& keys, Word* blocks, std::int64_t count, Word n, std::int32_t mcyc) {
  for (std::int64_t b = count - 1; b >= 0; --b) {
    if (b > 0) prefetch_downward(blocks + (b - 1) * n, n);
    decipher_block(keys, blocks + b * n, n, mcyc);
  }
}

}  // namespace morlak
