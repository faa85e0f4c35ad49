// Block decryption of arbitrary block files with arbitrary key and gamma words:
// it must answer with a verdict or a message, never crash or overrun.
#include <string>

#include "block.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  const std::string gcyc = std::to_string(static_cast<int>(in.byte() % 6) - 1);
  const std::string mcyc = std::to_string(static_cast<int>(in.byte() % 5) - 1);
  const std::string length = std::to_string(static_cast<int>(in.byte()) - 8);
  fuzz::write("key", in.stretch(40));
  fuzz::write("gamma", in.stretch(40));
  fuzz::write("blocks", in.rest());
  morlak::block_decrypt_file(fuzz::path("blocks").c_str(), fuzz::path("plain").c_str(),
                             fuzz::path("key").c_str(), fuzz::path("gamma").c_str(), gcyc.c_str(),
                             mcyc.c_str(), length.c_str());
  return 0;
}
