// An array that holds key material: zeroed when obtained, wiped when released.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "platform.h"
#include "words.h"

namespace morlak {

template <class T>
class WipedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  WipedArray() = default;
  WipedArray(const WipedArray&) = delete;
  WipedArray& operator=(const WipedArray&) = delete;
  ~WipedArray() { release(); }

  // False when the memory cannot be had.
  bool obtain(std::size_t n) {
    release();
    words_.reset(new (std::nothrow) T[n == 0 ? 1 : n]());
    size_ = words_ ? n : 0;
    return words_ != nullptr;
  }

  void release() {
    platform::wipe(words_.get(), size_ * sizeof(T));
    words_.reset();
    size_ = 0;
  }

  T* data() { return words_.get(); }
  const T* data() const { return words_.get(); }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return words_[i]; }
  const T& operator[](std::size_t i) const { return words_[i]; }

 private:
  std::unique_ptr<T[]> words_;
  std::size_t size_ = 0;
};

using WordBuffer = WipedArray<Word>;

}  // namespace morlak
