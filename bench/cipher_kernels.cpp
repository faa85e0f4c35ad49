// In-memory throughput of morlak's hot loops and uniscan's counting, the
// yardstick for the data passes. Rates are taken over wall time, like the
// timings of compare.sh, so that the two can be divided. The cipher kernels
// also report core cycles per word (and per block step), so that figures
// compare across machines; BM_core_clock states the clock they were counted with.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "block_step.h"
#include "chisquare.h"
#include "prepare.h"
#include "stream.h"

namespace {

using morlak::Word;

// ------------------------------------------------------------------ the clock

// The core clock in Hz, learnt from a chain of dependent adds, one cycle each:
// the machine may expose no cycle counters (a VM), and its clock is not the
// time stamp counter's. The best of several timings is the least disturbed.

// One cycle: the empty asm makes the add wait for the one before, unfolded.
inline void dependent_add(std::uint64_t& x) {
  x += 1;
  asm volatile("" : "+r"(x));
}

double measure_core_hz() {
  constexpr std::int64_t passes = std::int64_t{1} << 21;
  constexpr int adds_per_pass = 8;
  double best_seconds = 1e30;
  for (int timing = 0; timing < 5; ++timing) {
    std::uint64_t x = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t pass = 0; pass < passes; ++pass) {
      // Written out: a loop of one add would time its own branch instead.
      dependent_add(x), dependent_add(x), dependent_add(x), dependent_add(x);
      dependent_add(x), dependent_add(x), dependent_add(x), dependent_add(x);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(x);
    best_seconds = std::min(best_seconds, took.count());
  }
  return static_cast<double>(passes * adds_per_pass) / best_seconds;
}

// The highest clock of the process so far. Each kernel calibrates again right
// before it runs: a core that was idle may still be speeding up when a process
// starts (2.7 against 3.4 GHz measured), and a low clock would flatter the cycles.
double core_hz = 0;
void calibrate_core_clock() { core_hz = std::max(core_hz, measure_core_hz()); }

// Reports the core cycles that each of `units` (over all iterations) took, as
// the counter `name`: wall time x clock / units.
void report_cycles_per(benchmark::State& state, const char* name, double units) {
  state.counters[name] = benchmark::Counter(
      units / core_hz, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ----------------------------------------------------------------- the kernels

std::vector<Word> random_words(std::size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  std::vector<Word> words(n);
  for (auto& w : words) w = static_cast<Word>(engine());
  return words;
}

// Key of 1 KiB and gamma of 4 KiB, as in the comparison script.
constexpr std::size_t key_words = 256;
constexpr std::size_t gamma_words = 1024;
constexpr std::size_t data_bytes = std::size_t{1} << 20;

// Key and gamma sizes that are no power of two take the reciprocal remainder.
constexpr std::size_t uneven_key_words = 250;
constexpr std::size_t uneven_gamma_words = 1000;

void stream_kernel(benchmark::State& state, morlak::StreamDirection direction,
                   std::size_t n_key = key_words, std::size_t n_gamma = gamma_words) {
  auto key = random_words(n_key, 1);
  auto gamma = random_words(n_gamma, 2);
  auto data = random_words(data_bytes / 4, 3);
  morlak::StreamState stream(key.data(), key.size(), gamma.data(), gamma.size());
  calibrate_core_clock();
  for (auto _ : state) {
    morlak::stream_words(stream, direction, reinterpret_cast<unsigned char*>(data.data()),
                         data.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data_bytes));
  report_cycles_per(state, "cycles/word",
                    static_cast<double>(state.iterations()) * static_cast<double>(data.size()));
}
void BM_stream_encipher(benchmark::State& state) {
  stream_kernel(state, morlak::StreamDirection::encipher);
}
void BM_stream_decipher(benchmark::State& state) {
  stream_kernel(state, morlak::StreamDirection::decipher);
}
void BM_stream_encipher_uneven(benchmark::State& state) {
  stream_kernel(state, morlak::StreamDirection::encipher, uneven_key_words, uneven_gamma_words);
}
void BM_stream_decipher_uneven(benchmark::State& state) {
  stream_kernel(state, morlak::StreamDirection::decipher, uneven_key_words, uneven_gamma_words);
}

// One block of the usual 10000 bytes, two cycles.
constexpr Word block_words = 2500;
constexpr std::int32_t mcyc = 2;

using BlockCycles = void (*)(morlak::BlockKeys&, Word*, Word, std::int32_t);

void block_kernel(benchmark::State& state, BlockCycles cycles, std::size_t n_key,
                  std::size_t n_gamma) {
  auto key = random_words(n_key, 1);
  const auto gamma = random_words(n_gamma, 2);
  auto block = random_words(block_words, 3);
  const morlak::Modulus gamma_modulus(static_cast<Word>(n_gamma));
  std::vector<morlak::GammaEntry> table(n_gamma);
  morlak::fill_gamma_entries(gamma.data(), gamma_modulus, table.data());
  morlak::BlockKeys keys{key.data(), morlak::Modulus(static_cast<Word>(n_key)), table.data(),
                         gamma_modulus};
  calibrate_core_clock();
  for (auto _ : state) {
    cycles(keys, block.data(), block_words, mcyc);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block_words * 4));
  const double words = static_cast<double>(state.iterations()) * block_words;
  report_cycles_per(state, "cycles/word", words);
  report_cycles_per(state, "cycles/step", words * mcyc);
}
void BM_block_encipher(benchmark::State& state) {
  block_kernel(state, morlak::encipher_block, key_words, gamma_words);
}
void BM_block_encipher_uneven(benchmark::State& state) {
  block_kernel(state, morlak::encipher_block, uneven_key_words, uneven_gamma_words);
}
void BM_block_decipher(benchmark::State& state) {
  block_kernel(state, morlak::decipher_block, key_words, gamma_words);
}
void BM_block_decipher_uneven(benchmark::State& state) {
  block_kernel(state, morlak::decipher_block, uneven_key_words, uneven_gamma_words);
}

// One pass over a 4 KiB gamma; bytes are the gamma's.
void BM_mix_pass(benchmark::State& state) {
  auto gamma = random_words(gamma_words, 2);
  const auto key = random_words(key_words, 1);
  calibrate_core_clock();
  for (auto _ : state) {
    morlak::mix_passes(gamma.data(), gamma.size(), key.data(), key.size(), 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(gamma_words * 4));
  report_cycles_per(state, "cycles/word", static_cast<double>(state.iterations()) * gamma_words);
}

// uniscan's counting loop is private to count_bytes, so the kernel is
// count_bytes itself on a file in the page cache: large enough to be split
// between the cores, as the 256 MiB file of compare.sh is.
constexpr std::size_t counted_bytes = std::size_t{64} << 20;

class CountedFile {
 public:
  CountedFile()
      : path_(std::filesystem::temp_directory_path() /
              ("uniscan-kernel-" + std::to_string(::getpid()) + ".bin")) {
    const auto words = random_words(counted_bytes / 4, 4);
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(words.data()),
              static_cast<std::streamsize>(counted_bytes));
  }
  CountedFile(const CountedFile&) = delete;
  CountedFile& operator=(const CountedFile&) = delete;
  ~CountedFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

void BM_count_bytes(benchmark::State& state) {
  static const CountedFile file;  // written once, so it stays in the page cache
  benchmark::DoNotOptimize(uniscan::count_bytes(file.path()));  // warm-up read
  for (auto _ : state) {
    auto histogram = uniscan::count_bytes(file.path());
    benchmark::DoNotOptimize(histogram);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(counted_bytes));
}

// The clock the cycles above were counted with, in GHz (it runs last).
void BM_core_clock(benchmark::State& state) {
  for (auto _ : state) calibrate_core_clock();
  state.counters["GHz"] = core_hz / 1e9;
}

}  // namespace

BENCHMARK(BM_stream_encipher)->UseRealTime();
BENCHMARK(BM_stream_decipher)->UseRealTime();
BENCHMARK(BM_block_encipher)->UseRealTime();
BENCHMARK(BM_block_decipher)->UseRealTime();
BENCHMARK(BM_stream_encipher_uneven)->UseRealTime();
BENCHMARK(BM_stream_decipher_uneven)->UseRealTime();
BENCHMARK(BM_block_encipher_uneven)->UseRealTime();
BENCHMARK(BM_block_decipher_uneven)->UseRealTime();
BENCHMARK(BM_mix_pass)->UseRealTime();
BENCHMARK(BM_count_bytes)->UseRealTime();
BENCHMARK(BM_core_clock)->Iterations(1);
