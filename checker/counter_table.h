// The 256 counters of byte values, one for each value 0 to 255.
#pragma once

#include <array>
#include <cstdint>

namespace uniscan {

using CounterTable = std::array<std::uint64_t, 256>;

}  // namespace uniscan
