// Counting every byte of a file, whatever its size and however it is split
// between reads and threads, and the errors of opening and reading it.

#include "byte_counts.h"
#include "chisquare.h"
#include "error_text.h"
#include "pair_tally.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

namespace uniscan {
namespace {

using test::counts_of;
using test::error_text_of;

TEST(CheckerCountBytes, EverySizeAroundReadAndThreadBoundaries) {
  constexpr std::size_t block = read_block_size;
  constexpr std::size_t parallel = parallel_threshold;
  const std::size_t sizes[] = {
      // Around the pair counter's eight bytes a pass, the tail counted byte by byte.
      0,
      1,
      7,
      8,
      9,
      15,
      16,
      17,
      block - 1,
      block,
      block + 1,
      2 * block + 1,
      parallel - 1,
      parallel,
      parallel + 1,
      parallel + 3 * block + 7,
      3 * parallel + 5,
  };
  constexpr std::uint32_t seed = 20240604;
  std::cout << "random seed " << seed << '\n';
  test::TempFolder folder;
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string content = test::random_bytes(size, seed + static_cast<std::uint32_t>(size));
    ByteHistogram histogram = count_bytes(folder.write("input.bin", content).string());
    EXPECT_EQ(histogram.size, size);
    EXPECT_EQ(histogram.byte_counts, counts_of(content));
  }
}

// Bytes are counted in pairs, whose 32-bit counters are folded into the byte
// counts before they can overflow; a small fold size shows the folding at work
// on pieces of every length, odd ones and pieces larger than a fold included.
// The first bytes are counted one by one: none, some, or all of them.
TEST(CheckerCountBytes, PairCountsStayExactAcrossFolds) {
  const std::string content = test::random_bytes(5000, 7) + std::string(3000, '\x11');
  for (std::uint64_t fold_bytes :
       {std::uint64_t{16}, std::uint64_t{1000}, PairTally::default_fold_bytes}) {
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{333}, std::size_t{4096}}) {
      for (std::uint64_t single_bytes :
           {std::uint64_t{0}, std::uint64_t{2000}, PairTally::default_single_bytes}) {
        SCOPED_TRACE(testing::Message() << "fold " << fold_bytes << ", piece " << piece
                                        << ", single " << single_bytes);
        PairTally tally(fold_bytes, single_bytes);
        for (std::size_t at = 0; at < content.size(); at += piece) {
          const std::string_view part = std::string_view(content).substr(at, piece);
          tally.add({reinterpret_cast<const unsigned char*>(part.data()), part.size()});
        }
        CounterTable counts{};
        tally.add_to(counts);
        EXPECT_EQ(counts, counts_of(content));
      }
    }
  }
}

TEST(CheckerCountBytes, SkewedLargeFileCountedExactly) {
  // One value dominating a file big enough to be split between threads.
  std::string content(parallel_threshold * 2 + 3, 'A');
  for (std::size_t i = 0; i < content.size(); i += 4099) content[i] = static_cast<char>(i % 7);
  test::TempFolder folder;
  ByteHistogram histogram = count_bytes(folder.write("input.bin", content).string());
  EXPECT_EQ(histogram.byte_counts, counts_of(content));
}

TEST(CheckerCountBytes, PipeIsCountedToItsEnd) {
  // A pipe has no size to ask for: every byte that comes is counted.
  test::TempFolder folder;
  const std::filesystem::path fifo = folder / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string content = test::squares_mod_251(3 * read_block_size + 11);
  std::thread writer([&] {
    int descriptor = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(descriptor, 0);
    for (std::size_t at = 0; at < content.size();) {
      ssize_t put = ::write(descriptor, content.data() + at, content.size() - at);
      ASSERT_GT(put, 0);
      at += static_cast<std::size_t>(put);
    }
    ::close(descriptor);
  });
  ByteHistogram histogram = count_bytes(fifo.string());
  writer.join();
  EXPECT_EQ(histogram.size, content.size());
  EXPECT_EQ(histogram.byte_counts, counts_of(content));
}

TEST(CheckerCountBytes, ReadOnlyFileIsCounted) {
  test::TempFolder folder;
  auto file = folder.write("read-only.bin", "abc", 0444);
  EXPECT_EQ(count_bytes(file.string()).size, 3u);
}

TEST(CheckerCountBytes, OpenAndReadErrors) {
  test::TempFolder folder;
  folder.write("plain.txt", "x");
  std::filesystem::create_directory(folder / "folder");
  const struct {
    std::string name;
    const char* text;
  } cases[] = {
      {(folder / "missing.bin").string(), "File not found"},
      {(folder / "no-such-folder" / "x.bin").string(), "Invalid filename"},
      {(folder / "plain.txt" / "x.bin").string(),
       "Invalid filename"},                            // a file where a folder should be
      {(folder / "folder").string(), "I/O error 21"},  // EISDIR, from the first read
      {"", "File not found"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_text_of([&] { count_bytes(c.name); }), c.text) << '"' << c.name << '"';
}

TEST(CheckerCountBytes, NoFreeDescriptorIsTooManyOpenFiles) {
  test::TempFolder folder;
  const std::string file = folder.write("input.bin", "x").string();
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Fill the descriptor table of this process only, then try.
    rlimit limit{64, 64};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const int first_filler = ::dup(0);
    while (::dup(0) >= 0) {
    }
    std::string text = "(no error)";
    try {
      count_bytes(file);
    } catch (const CheckError& error) {
      // The sanitizers need a few descriptors to check the call below.
      for (int descriptor = first_filler; descriptor < first_filler + 4; ++descriptor)
        ::close(descriptor);
      text = error.what();
    }
    ssize_t ignored = ::write(report[1], text.data(), text.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  char buffer[128];
  ssize_t got = ::read(report[0], buffer, sizeof buffer);
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "Too many open files");
}

}  // namespace
}  // namespace uniscan
