// Known-answer records: "name: value" lines, records separated by blank lines,
// '#' starting a comment line.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace morlak_test {

using Record = std::map<std::string, std::string>;

std::vector<Record> read_known_answers(const std::string& file_name);

}  // namespace morlak_test
