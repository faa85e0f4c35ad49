// The yardstick for morlak's speed: its two enciphering passes written the
// plain way, with buffered stdio, a division for every remainder, one
// four-byte read and write per word in stream mode and one block per read in
// block mode. Its output equals morlak's byte for byte.
//
//   straight_port e -s IN OUT KEY GAMMA GCYC
//   straight_port e -b IN OUT KEY GAMMA GCYC MCYC LENGTH
//
// It prints nothing on success and checks no more than it needs to run.
#include <unistd.h>

#include <strings.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Word = std::uint32_t;

Word rotr32(Word x, Word n) {
  n %= 32;
  return n == 0 ? x : (x >> n) | (x << (32 - n));
}

// |x| mod n, x read as a signed 32-bit value.
Word abs_mod(Word x, Word n) {
  const Word magnitude = (x & 0x80000000U) != 0 ? 0U - x : x;
  return magnitude % n;
}

Word distinct_index(Word base, Word value, Word n) {
  Word t = abs_mod(base + value, n);
  if (t == base) {
    t = base + 1;
    if (t > n - 1) t = 0;
  }
  return t;
}

Word word_of(const unsigned char* b) {
  return Word{b[0]} | Word{b[1]} << 8 | Word{b[2]} << 16 | Word{b[3]} << 24;
}

void bytes_of(Word w, unsigned char* b) {
  for (int j = 0; j < 4; ++j) b[j] = static_cast<unsigned char>(w >> (8 * j));
}

long file_size(std::FILE* f) {
  const long here = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return size;
}

// A whole file as little-endian words, a final partial word zero-extended.
bool load_words(const char* path, std::vector<Word>& words) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(file_size(f)));
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (got != bytes.size() || bytes.empty()) return false;
  bytes.resize((bytes.size() + 3) / 4 * 4, 0);
  words.resize(bytes.size() / 4);
  for (std::size_t t = 0; t < words.size(); ++t) words[t] = word_of(&bytes[4 * t]);
  return true;
}

void mix_step(std::vector<Word>& T, const std::vector<Word>& S, Word j) {
  const auto nT = static_cast<Word>(T.size());
  const auto nS = static_cast<Word>(S.size());
  const Word c = T[j];
  const Word d = c ^ S[abs_mod(j + c, nS)];
  const Word s = abs_mod(d, 32);
  const Word e = T[abs_mod(j + d, nT)];
  T[j] = rotr32(c, s) ^ e;
}

void mix_passes(std::vector<Word>& T, const std::vector<Word>& S, int passes) {
  for (int pass = 0; pass < passes; ++pass)
    for (Word j = 0; j < T.size(); ++j) mix_step(T, S, j);
}

// ---------------------------------------------------------------- stream mode

int stream_encrypt(std::FILE* in, std::FILE* out, const char* out_path, std::vector<Word>& key_copy,
                   std::vector<Word>& gamma) {
  const auto nK = static_cast<Word>(key_copy.size());
  const auto nG = static_cast<Word>(gamma.size());
  const long size = file_size(in);
  const long r = size % 4;
  int pad_count = 0;
  Word p = 0;
  for (;;) {
    unsigned char b[4] = {0, 0, 0, 0};
    const std::size_t got = std::fread(b, 1, 4, in);
    bool partial = false;
    if (got < 4) {
      if (r == 0) break;
      // fread has left the last r bytes in b[0 .. r) and zeros above them.
      pad_count = static_cast<int>(4 - r);
      partial = true;
    }
    Word w = word_of(b);

    const Word a = key_copy[p];
    const Word g = abs_mod(a, nG);
    key_copy[p] = a ^ gamma[g];
    const Word k = distinct_index(p, key_copy[p], nK);
    gamma[g] = rotr32(rotr32(gamma[g], g) ^ key_copy[k], k);
    const Word s = abs_mod(key_copy[p], nG);
    const Word t = distinct_index(s, gamma[s], nG);
    const Word x = gamma[s] ^ rotr32(gamma[t], t);
    w = partial ? w ^ x : rotr32(w ^ x, s);
    p = p + 1;
    if (p > nK - 1) p = 0;

    bytes_of(w, b);
    std::fwrite(b, 1, 4, out);
    if (partial) break;
  }
  std::fclose(in);
  std::fclose(out);
  if (pad_count != 0 && ::truncate(out_path, size) != 0) return 1;
  return 0;
}

// ----------------------------------------------------------------- block mode

struct BlockState {
  std::vector<Word>& K;
  const std::vector<Word>& G;
  std::vector<Word>& B;
};

void block_step(BlockState& st, Word k, Word i, Word nB) {
  std::vector<Word>& K = st.K;
  const std::vector<Word>& G = st.G;
  std::vector<Word>& B = st.B;
  const auto nK = static_cast<Word>(K.size());
  const auto nG = static_cast<Word>(G.size());
  K[i] = K[i] ^ B[k];
  const Word l = distinct_index(i, K[i], nK);
  K[l] = rotr32(K[l], l) ^ K[i];
  const Word m = distinct_index(k, K[i], nB);
  const Word w = B[k];
  const Word bm = B[m];
  B[k] = bm;
  B[m] = bm ^ rotr32(w, m);
  const Word g = abs_mod(K[i], nG);
  K[l] = rotr32(K[l], g) ^ G[g];
  const Word h = distinct_index(g, G[g], nG);
  B[k] = rotr32(G[h], h) ^ rotr32(B[k], g) ^ G[g];
}

void write_words(std::FILE* out, const std::vector<Word>& words, std::size_t n) {
  std::vector<unsigned char> bytes(4 * n);
  for (std::size_t t = 0; t < n; ++t) bytes_of(words[t], &bytes[4 * t]);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
}

int block_encrypt(std::FILE* in, std::FILE* out, std::vector<Word>& key_words,
                  const std::vector<Word>& key_copy, const std::vector<Word>& gamma, int mcyc,
                  long length) {
  const auto nK = static_cast<Word>(key_words.size());
  const long size = file_size(in);
  const long r = size % 4;

  // The header's place; it is written once the key state is final.
  const std::vector<Word> placeholder(key_words.size() + 1, 0);
  write_words(out, placeholder, placeholder.size());

  // A block longer than the file shrinks to the file.
  long nBw = ((length > size ? size : length) + 3) / 4;
  // A one-word block could not be deciphered.
  if (nBw < 2) nBw = 2;
  std::vector<Word> B(static_cast<std::size_t>(nBw), 0);
  std::vector<unsigned char> bytes(4 * static_cast<std::size_t>(nBw));
  BlockState st{key_words, gamma, B};
  int pad_count = 0;

  for (;;) {
    const std::size_t got_bytes = std::fread(bytes.data(), 1, bytes.size(), in);
    const std::size_t got = got_bytes / 4;
    for (std::size_t t = 0; t < got; ++t) B[t] = word_of(&bytes[4 * t]);
    Word nB = static_cast<Word>(got);
    const bool final_block = got < static_cast<std::size_t>(nBw);
    if (final_block) {
      if (r != 0) {
        unsigned char last[4] = {0, 0, 0, 0};
        for (long j = 0; j < r; ++j) last[j] = bytes[4 * got + static_cast<std::size_t>(j)];
        B[got] = word_of(last);
        nB = nB + 1;
        pad_count = static_cast<int>(4 - r);
      }
      if (nB == 1) {
        // B[1] still holds the previous block's enciphered word 1 (0 before any block).
        nB = 2;
        pad_count += 4;
      }
    }
    Word i = 0;
    for (int cycle = 0; cycle < mcyc; ++cycle) {
      for (Word k = 0; k < nB; ++k) {
        block_step(st, k, i, nB);
        i = i + 1;
        if (i > nK - 1) i = 0;
      }
    }
    write_words(out, B, nB);
    if (final_block) break;
  }

  std::vector<Word> header(key_words.size() + 1);
  for (std::size_t t = 0; t < key_words.size(); ++t) header[t] = key_words[t] ^ key_copy[t];
  header[key_words.size()] = static_cast<Word>(pad_count);
  std::fseek(out, 0, SEEK_SET);
  write_words(out, header, header.size());
  std::fclose(in);
  std::fclose(out);
  return 0;
}

int usage() {
  std::fputs(
      "usage: straight_port e -s IN OUT KEY GAMMA GCYC\n"
      "       straight_port e -b IN OUT KEY GAMMA GCYC MCYC LENGTH\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 8 || strcasecmp(argv[1], "e") != 0) return usage();
  const bool block = strcasecmp(argv[2], "-b") == 0;
  if (!block && strcasecmp(argv[2], "-s") != 0) return usage();
  if (block && argc < 10) return usage();
  const int gcyc = std::atoi(argv[7]);
  const int mcyc = block ? std::atoi(argv[8]) : 0;
  const long length = block ? std::atol(argv[9]) : 0;
  if (gcyc == 0 || (block && (mcyc == 0 || length <= 0))) return usage();

  std::FILE* in = std::fopen(argv[3], "rb");
  std::FILE* out = std::fopen(argv[4], "wb");
  std::vector<Word> key_words;
  std::vector<Word> gamma;
  if (in == nullptr || out == nullptr || !load_words(argv[5], key_words) ||
      !load_words(argv[6], gamma)) {
    std::fputs("straight_port: cannot open or read a file\n", stderr);
    return 1;
  }
  std::vector<Word> key_copy = key_words;

  mix_passes(gamma, key_words, gcyc);
  if (block) return block_encrypt(in, out, key_words, key_copy, gamma, mcyc, length);
  mix_passes(key_copy, key_words, gcyc);
  return stream_encrypt(in, out, argv[4], key_copy, gamma);
}
