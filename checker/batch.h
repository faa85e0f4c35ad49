// Batch mode: judge one file without a window and collect the result in a
// results file, for scripts that judge one file after another.
#pragma once

#include <iosfwd>
#include <string>

namespace uniscan {

// The file batch mode judges, in the current folder.
inline constexpr const char* batch_input_name = "test2.txt";

// Judges batch_input_name and appends its statistic to `results_path`.
// Returns the exit status: 0, or 1 after one line "uniscan: <file>: <error>."
// on `errors`, naming the input or the results file, whichever failed.
// Nothing is appended when the check fails.
int run_batch(const std::string& results_path, std::ostream& errors);

}  // namespace uniscan
