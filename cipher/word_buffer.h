// An array that holds key material: zeroed when obtained, wiped when released.
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "platform.h"
#include "words.h"

namespace morlak {

// Arrays start on a page: the kernel copies file data into them and out of
// them, and a copy whose destination sits 1-31 bytes past its source modulo
// 4096 stalls on 4 KiB aliasing, where glibc puts large blocks 16 bytes past a
// page start. (On a Zen 3 VM with fast string copies, measured within noise:
// 0.10 s of system time per 256 MiB stream pass either way.)
inline constexpr std::size_t wiped_array_alignment = 4096;

template <class T>
class WipedArray {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(alignof(T) <= wiped_array_alignment);

 public:
  WipedArray() = default;
  WipedArray(const WipedArray&) = delete;
  WipedArray& operator=(const WipedArray&) = delete;
  ~WipedArray() { release(); }

  // False when the memory cannot be had.
  bool obtain(std::size_t n) {
    release();
    const std::size_t count = n == 0 ? 1 : n;
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) return false;
    void* const memory = ::operator new[](count * sizeof(T), alignment, std::nothrow);
    if (memory == nullptr) return false;
    std::memset(memory, 0, count * sizeof(T));
    words_.reset(static_cast<T*>(memory));
    size_ = n;
    return true;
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
  static constexpr std::align_val_t alignment{wiped_array_alignment};
  struct AlignedDelete {
    void operator()(T* p) const { ::operator delete[](p, alignment); }
  };
  std::unique_ptr<T[], AlignedDelete> words_;
  std::size_t size_ = 0;
};

using WordBuffer = WipedArray<Word>;

}  // namespace morlak
