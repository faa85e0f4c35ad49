// The text of the error a check ends with, for tests that expect one.
#pragma once

#include "check_error.h"

#include <string>

namespace uniscan::test {

// The text of the CheckError that `action` throws, or "(no error)".
template <typename Action>
std::string error_text_of(Action&& action) {
  try {
    action();
  } catch (const CheckError& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace uniscan::test
