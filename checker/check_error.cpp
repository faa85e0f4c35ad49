/*
 * Gives error texts a closing full stop when they lack one.
 */
#include "check_error.h"

namespace uniscan {

std::string with_full_stop(std::string text) {
  if (text.empty() || text.back() != '.') text += '.';
  return text;
}

}  // namespace uniscan
