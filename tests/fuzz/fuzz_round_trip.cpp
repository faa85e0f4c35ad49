// Enciphering then deciphering, in both modes, with arbitrary keys, gammas,
// counts and data: the result is the input, and block mode says so.
#include <cstdlib>
#include <string>

#include "block.h"
#include "fuzz_files.h"
#include "stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  const bool block_mode = (in.byte() & 1) != 0;
  // Counts of 0 are refused; -1 means no pass or cycle.
  const char* const gcycs[] = {"-1", "1", "2", "3", "4"};
  const char* const mcycs[] = {"-1", "1", "2", "3"};
  const std::string gcyc = gcycs[in.byte() % 5];
  const std::string mcyc = mcycs[in.byte() % 4];
  const std::string length = std::to_string(1 + in.byte() % 64);
  const std::string key = in.stretch(40);
  const std::string gamma = in.stretch(40);
  const std::string plain = in.rest();
  fuzz::write("key", key);
  fuzz::write("gamma", gamma);
  fuzz::write("plain", plain);
  const std::string p = fuzz::path("plain"), c = fuzz::path("cipher"), b = fuzz::path("back"),
                    k = fuzz::path("key"), g = fuzz::path("gamma");
  if (block_mode) {
    // Refused inputs: an empty gamma, a key shorter than five bytes, no cycle.
    const bool accepted = !gamma.empty() && key.size() >= 5 && mcyc != "-1";
    const bool enciphered = morlak::block_encrypt_file(p.c_str(), c.c_str(), k.c_str(), g.c_str(),
                                                       gcyc.c_str(), mcyc.c_str(), length.c_str());
    if (enciphered != accepted) std::abort();
    if (!enciphered) return 0;
    if (morlak::block_decrypt_file(c.c_str(), b.c_str(), k.c_str(), g.c_str(), gcyc.c_str(),
                                   mcyc.c_str(), length.c_str()) != morlak::BlockVerdict::decrypted)
      std::abort();
  } else {
    // Refused inputs: an empty key, a gamma shorter than five bytes.
    const bool accepted = !key.empty() && gamma.size() >= 5;
    const bool enciphered =
        morlak::stream_encrypt_file(p.c_str(), c.c_str(), k.c_str(), g.c_str(), gcyc.c_str());
    if (enciphered != accepted) std::abort();
    if (!enciphered) return 0;
    if (fuzz::read("cipher").size() != plain.size()) std::abort();
    if (!morlak::stream_decrypt_file(c.c_str(), b.c_str(), k.c_str(), g.c_str(), gcyc.c_str()))
      std::abort();
  }
  if (fuzz::read("back") != plain) std::abort();
  return 0;
}
