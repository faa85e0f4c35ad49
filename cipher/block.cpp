#include "block.h"

#include <cstdio>

namespace morlak {

namespace {
bool not_available() {
  std::fputs("Block mode is not available in this build.\n", stdout);
  return false;
}
}  // namespace

bool block_encrypt_file(const char*, const char*, const char*, const char*, const char*,
                        const char*, const char*) {
  return not_available();
}

BlockVerdict block_decrypt_file(const char*, const char*, const char*, const char*, const char*,
                                const char*, const char*) {
  not_available();
  return BlockVerdict::failed;
}

}  // namespace morlak
