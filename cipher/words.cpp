#include "words.h"

#include "platform.h"

namespace morlak {

bool load_word_file(int fd, std::int64_t size, Word* words) {
  const std::int64_t n = word_count(size);
  if (n == 0) return true;
  words[n - 1] = 0;  // the zero high bytes of a partial word
  const auto bytes = static_cast<std::size_t>(size);
  if (platform::read_fully(fd, words, bytes) != size) return false;
  from_little_endian(words, static_cast<std::size_t>(n));
  return true;
}

}  // namespace morlak
