// Loading any file as words: little-endian words, the last one zero-extended.
#include <cstdlib>
#include <vector>

#include "fuzz_files.h"
#include "platform.h"
#include "words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write("words", data, size);
  const morlak::platform::File file =
      morlak::platform::open_regular_for_reading(fuzz::path("words").c_str());
  const int fd = file.get();
  if (fd < 0) std::abort();
  const std::int64_t file_size = morlak::platform::file_size(fd);
  if (file_size != static_cast<std::int64_t>(size)) std::abort();
  std::vector<morlak::Word> words(static_cast<std::size_t>(morlak::word_count(file_size)) + 1,
                                  0xA5A5A5A5U);
  if (!morlak::load_word_file(fd, file_size, words.data())) std::abort();
  // An independent reading: byte j of the file is bits 8 (j mod 4) of word j / 4.
  for (std::size_t t = 0; t + 1 < words.size(); ++t) {
    morlak::Word expected = 0;
    for (std::size_t b = 0; b < 4; ++b) {
      const std::size_t j = 4 * t + b;
      if (j < size) expected |= static_cast<morlak::Word>(data[j]) << (8 * b);
    }
    if (words[t] != expected) std::abort();
  }
  if (words.back() != 0xA5A5A5A5U) std::abort();  // nothing written past the last word
  return 0;
}
