// The frame every driver runs in: set-up, word files, wind-up, clean-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform.h"
#include "word_buffer.h"

namespace morlak {

struct DriverPaths {
  const char* input;
  const char* output;
  const char* key;
  const char* gamma;
};

// What a driver says when its input or output cannot be opened.
struct OpenMessages {
  const char* input;
  const char* output;
};
inline constexpr OpenMessages plain_file_messages{"Error opening input file!\n",
                                                  "Error opening output file!\n"};

// How a key or gamma file is opened and which sizes it must have.
struct WordFileRule {
  const char* open_failed;
  const char* read_failed;
  const char* empty;
  std::int64_t min_bytes;
  const char* too_short;  // printed when the size is below min_bytes
};
inline constexpr WordFileRule key_file_rule{
    "Error opening key file!\n", "Error reading key file!\n", "Key file is empty!\n", 1, nullptr};
inline constexpr WordFileRule gamma_file_rule{"Error opening gamm file!\n",
                                              "Error reading gamm file!\n", "Gamm file is empty!\n",
                                              1, nullptr};

inline constexpr const char* out_of_memory = "Out of memory!\n";
inline constexpr const char* input_read_failed = "Error reading input file!\n";
inline constexpr const char* output_write_failed = "Error writing output file!\n";

// A failure to report: its message on standard output and, for a failure of
// the system, the file and the system's reason on standard error.
struct Failure {
  const char* message;
  const char* path = nullptr;
  std::string reason = {};
};

// The atoi rule (leading space, sign, digits up to the first other character);
// nothing for 0, text without digits, or a value beyond 32 bits.
std::optional<std::int32_t> parse_count(const char* text);

class DriverFrame {
 public:
  explicit DriverFrame(const DriverPaths& paths) : paths_(paths) {}
  DriverFrame(const DriverFrame&) = delete;
  DriverFrame& operator=(const DriverFrame&) = delete;
  // The clean-up is the members': buffers wiped and released, files closed,
  // an unfinished output discarded.
  ~DriverFrame() = default;

  // Opens input and output, reports them and starts the clock.
  bool open_files(const OpenMessages& messages);
  // Parses one numeric argument; "Value must be integer!" when it is refused.
  bool parse(const char* text, std::int32_t& value);
  // Reads a whole key or gamma file as words under `rule`.
  bool load_words(const char* path, const WordFileRule& rule, WordBuffer& words);
  // Loads the key file into key_words and an equal key_copy.
  bool load_key_twice(const WordFileRule& rule);
  // Readies the output for the data, once every input has been checked.
  bool start_output();
  // Closes the input and puts the finished output in its place; a failure
  // there is a failed write.
  bool close_files();
  // Prints the closing line and the time.
  void report_done(const char* closing_line);

  // Prints a failure message; returns false for the driver to pass on.
  static bool fail(const char* message);
  static bool fail(const Failure& failure);
  // Failures of the system on the input and on the output.
  Failure input_failure(const std::string& reason) const;
  Failure output_failure(const std::string& reason) const;

  int input() const { return input_.get(); }
  int output() const { return output_.fd(); }
  std::int64_t input_size() const { return input_size_; }

  WordBuffer key_words;
  WordBuffer key_copy;
  WordBuffer gamma_words;

 private:
  DriverPaths paths_;
  platform::File input_;
  platform::OutputFile output_;
  std::int64_t input_size_ = 0;
  std::int64_t start_ms_ = 0;
};

}  // namespace morlak
