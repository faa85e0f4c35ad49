// The signed remainder rule written plainly, by division, for tests that
// check the program's faster forms against it.
#pragma once

#include "words.h"

namespace morlak_test {

// |x| mod n, with x read as a signed 32-bit value.
inline morlak::Word plain_abs_mod(morlak::Word x, morlak::Word n) {
  const morlak::Word magnitude = (x & 0x80000000U) != 0 ? 0U - x : x;
  return magnitude % n;
}

}  // namespace morlak_test
