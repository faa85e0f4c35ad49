/*
 * Wraps the statistic in one space on each side, then opens the results file for appending and
 * writes the entry in one call.
 */
#include "results_file.h"

#include "platform.h"

namespace uniscan {

void append_to_results_file(const std::string& path, std::string_view statistic_text) {
  std::string entry;
  entry.reserve(statistic_text.size() + 2);
  entry += ' ';
  entry += statistic_text;
  entry += ' ';

  platform::File results = platform::File::open_for_appending(path);
  results.append_whole(entry);
  results.close();
}

}  // namespace uniscan
