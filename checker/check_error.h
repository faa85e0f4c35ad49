// The errors a check can end with. Each carries the text the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace uniscan {

class CheckError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Error reports end in a full stop; add one when the text has none.
std::string with_full_stop(std::string text);

}  // namespace uniscan
