/*
 * Mixes one word array in place from another before any data word is touched: mix_passes runs
 * mix_step over every target word, in ascending order, for the given number of passes.
 */
#include "prepare.h"

namespace morlak {

void mix_step(Word* target, const Modulus& n_target, const Word* source, const Modulus& n_source,
              Word j) {
  const Word c = target[j];
  const Word d = c ^ source[abs_mod(j + c, n_source)];
  // The rotation is the low five bits of the signed magnitude of d; for example, d = 0xFFFFFFFF
  // (-1) gives s = 1.
  const Word s = magnitude(d) & 31U;
  const Word e = target[abs_mod(j + d, n_target)];  // read before target[j] changes
  target[j] = rotr32(c, s) ^ e;
}

void mix_passes(Word* target, std::size_t n_target, const Word* source, std::size_t n_source,
                std::int32_t passes) {
  const Modulus nt(static_cast<Word>(n_target));
  const Modulus ns(static_cast<Word>(n_source));
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    for (std::size_t j = 0; j < n_target; ++j)
      mix_step(target, nt, source, ns, static_cast<Word>(j));
  }
}

}  // namespace morlak
