#pragma once

#include "check_error.h"

#include <string>

namespace uniscan::test {

// The text of the check_error that `action` throws, or "(no error)".
template <typename Action>
std::string error_text_of(Action&& action) {
  try {
    action();
  } catch (const check_error& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace uniscan::test
