// A word array that holds key material: zeroed when obtained, wiped when released.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "platform.h"
#include "words.h"

namespace morlak {

class WordBuffer {
 public:
  WordBuffer() = default;
  WordBuffer(const WordBuffer&) = delete;
  WordBuffer& operator=(const WordBuffer&) = delete;
  ~WordBuffer() { release(); }

  // False when the memory cannot be had.
  bool obtain(std::size_t n) {
    release();
    words_.reset(new (std::nothrow) Word[n == 0 ? 1 : n]());
    size_ = words_ ? n : 0;
    return words_ != nullptr;
  }

  void release() {
    platform::wipe(words_.get(), size_ * sizeof(Word));
    words_.reset();
    size_ = 0;
  }

  Word* data() { return words_.get(); }
  const Word* data() const { return words_.get(); }
  std::size_t size() const { return size_; }
  Word& operator[](std::size_t i) { return words_[i]; }
  const Word& operator[](std::size_t i) const { return words_[i]; }

 private:
  std::unique_ptr<Word[]> words_;
  std::size_t size_ = 0;
};

}  // namespace morlak
