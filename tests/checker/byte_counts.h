// The count of each byte value, taken one byte at a time: what uniscan's own
// counting is held to.
#pragma once

#include "chisquare.h"

#include <string_view>

namespace uniscan::test {

inline CounterTable counts_of(std::string_view bytes) {
  CounterTable counts{};
  for (char byte : bytes) ++counts[static_cast<unsigned char>(byte)];
  return counts;
}

}  // namespace uniscan::test
