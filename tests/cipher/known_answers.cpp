/*
 * Parses a known-answer file from the MORLAK_TEST_DATA folder into records. Records are split by
 * blank or whitespace-only lines, and '#' lines are skipped. Each line's name maps to its trimmed
 * value, and a repeated name keeps its last value.
 */
#include "known_answers.h"

#include <fstream>
#include <stdexcept>

namespace morlak_test {

std::vector<Record> read_known_answers(const std::string& file_name) {
  std::ifstream in(std::string(MORLAK_TEST_DATA) + "/" + file_name);
  if (!in) throw std::runtime_error("cannot open " + file_name);
  std::vector<Record> records;
  Record current;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '#') continue;
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      if (!current.empty()) records.push_back(std::move(current));
      current.clear();
      continue;
    }
    // With no colon, colon + 1 wraps to 0, so both the name and the value are the whole line.
    const auto colon = line.find(':');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(" \r") + 1);
    current[line.substr(0, colon)] = value;
  }
  if (!current.empty()) records.push_back(std::move(current));
  return records;
}

}  // namespace morlak_test
