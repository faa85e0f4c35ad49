#pragma once
// The errors a check can end with. Each carries the text the user sees;
// the texts are the program's established wording and must not change.

#include <stdexcept>
#include <string>

namespace uniscan {

class check_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text for an operating-system error number (errno) raised by a read,
// write, size query or close.
std::string io_error_text(int error_number);

// As io_error_text, for a failed open of `path`: a missing file whose
// folder does not exist either is reported as an invalid name.
std::string open_error_text(int error_number, const std::string& path);

// Error reports end in a full stop; add one when the text has none.
std::string with_full_stop(std::string text);

}  // namespace uniscan
