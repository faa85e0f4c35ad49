// A folder with a key, a gamma and an input, and the texts morlak prints.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "run_morlak.h"
#include "test_files.h"

namespace morlak_test {

// `line`, then the usage text, as every argument or driver failure ends.
inline std::string with_usage(const std::string& line) { return line + usage + "\n"; }

inline std::string in_file_report(const std::string& in, std::size_t size, const std::string& out) {
  return "In file:\t" + in + "   " + std::to_string(size) + " bytes\nOut file:\t" + out +
         "\nWorking...\n";
}

// True when `text` is exactly `head`, then `closing`, then one "Time:" line.
inline bool ends_with_time(const std::string& text, const std::string& head,
                           const std::string& closing) {
  static const std::regex time_line("Time:\t[ 0-9.e+-]{10} seconds\n");
  if (text.compare(0, head.size(), head) != 0) return false;
  const std::string rest = text.substr(head.size());
  if (rest.compare(0, closing.size(), closing) != 0) return false;
  return std::regex_match(rest.substr(closing.size()), time_line);
}

class MorlakFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("key", pseudo_random_bytes(37, 1));
    dir.write("gamma", pseudo_random_bytes(101, 2));
  }
  Outcome morlak(const std::vector<std::string>& args, long long file_size_limit = 0) const {
    return run_morlak(dir.path(), args, file_size_limit);
  }
  TempDir dir;
};

}  // namespace morlak_test
