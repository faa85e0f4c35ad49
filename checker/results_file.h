#pragma once

#include <string>
#include <string_view>

namespace uniscan {

// Appends " <statistic_text> " to the existing file at `path`, so that
// successive runs collect their values on one line, two spaces apart.
// A missing file is an error and is never created. The text is appended
// whole or not at all: a failed append leaves the file as it was.
void append_to_results_file(const std::string& path, std::string_view statistic_text);

}  // namespace uniscan
