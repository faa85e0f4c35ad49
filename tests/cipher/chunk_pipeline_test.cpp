// The reading and writing thread: every byte arrives once, in the planned
// order, with one buffer or three, and a failure on either side is reported.
#include "chunk_pipeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "test_files.h"

namespace morlak_test {
namespace {

using morlak::ChunkPipeline;

#ifdef _WIN32
constexpr int private_binary = O_BINARY | O_NOINHERIT;
#else
constexpr int private_binary = O_CLOEXEC;
#endif

// Opened for the test's life, closed at its end.
class Fd {
 public:
  Fd(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | private_binary, 0600)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
  }
  ~Fd() { ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Copies the planned stretches of `in` to the same places of `out`, each byte
// XORed with 0x5A as a stand-in for the steps; gives what failed, or "".
std::string copy_through(const Fd& in, const Fd& out, std::int64_t chunk, morlak::ReadPlan plan,
                         morlak::ReadPlan same_plan, std::size_t buffers) {
  ChunkPipeline pipeline(in.get(), out.get(), chunk, std::move(plan), buffers);
  if (!pipeline.start()) return "start";
  morlak::Stretch stretch{};
  while (same_plan(stretch)) {
    ChunkPipeline::Chunk c;
    if (!pipeline.next(c)) return "read: " + pipeline.failure_reason();
    if (c.size != stretch.bytes) return "a chunk of the wrong size";
    for (std::int64_t b = 0; b < c.size; ++b) c.bytes[b] ^= 0x5A;
    if (!pipeline.write(c, stretch.offset, c.size)) return "write: " + pipeline.failure_reason();
  }
  return pipeline.finish() ? "" : "write: " + pipeline.failure_reason();
}

Bytes xored(Bytes bytes) {
  for (auto& b : bytes) b = static_cast<char>(b ^ 0x5A);
  return bytes;
}

// The stretches of a file of `size` bytes from the last chunk to the first,
// as block deciphering reads them.
morlak::ReadPlan backward_reads(std::int64_t size, std::int64_t chunk) {
  return [size, chunk, start = (size - 1) / chunk * chunk](morlak::Stretch& next) mutable {
    if (start < 0 || size == 0) return false;
    next = {start, std::min(chunk, size - start)};
    start -= chunk;
    return true;
  };
}

TEST(ChunkPipeline, EveryByteArrivesOnceInEitherOrderWithOneOrThreeBuffers) {
  const TempDir dir;
  constexpr std::int64_t chunk = 4096;
  for (const std::int64_t size :
       {std::int64_t{0}, std::int64_t{1}, chunk - 1, chunk, chunk + 1, 7 * chunk + 3}) {
    const Bytes data =
        pseudo_random_bytes(static_cast<std::size_t>(size), static_cast<unsigned>(size));
    dir.write("in", data);
    for (const bool backward : {false, true}) {
      for (const std::size_t buffers : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(std::to_string(size) + " bytes, " + (backward ? "backward, " : "forward, ") +
                     std::to_string(buffers) + " buffers");
        const Fd in(dir / "in", O_RDONLY);
        const Fd out(dir / "out", O_WRONLY | O_CREAT | O_TRUNC);
        const auto plan = [&] {
          return backward ? backward_reads(size, chunk) : morlak::forward_reads(size, chunk);
        };
        EXPECT_EQ(copy_through(in, out, chunk, plan(), plan(), buffers), "");
        EXPECT_TRUE(dir.read("out") == xored(data));
      }
    }
  }
}

TEST(ChunkPipeline, LargeChunksTakeOneBuffer) {
  EXPECT_EQ(morlak::buffers_for(std::int64_t{1} << 20), 3U);
  EXPECT_EQ(morlak::buffers_for(std::int64_t{64} << 20), 3U);
  EXPECT_EQ(morlak::buffers_for((std::int64_t{64} << 20) + 4), 1U);
}

TEST(ChunkPipeline, FailuresOfReadingAndWritingAreReportedWithTheirReason) {
  const TempDir dir;
  dir.write("in", pseudo_random_bytes(10000, 3));
  struct Case {
    const char* why;
    int input_flags;
    int output_flags;
    std::int64_t planned;  // bytes the plan asks for
    std::string failure;
  };
  const Case cases[] = {
      {"the input cannot be read", O_WRONLY, O_WRONLY | O_CREAT, 10000,
       "read: Bad file descriptor"},
      {"the input is shorter than planned", O_RDONLY, O_WRONLY | O_CREAT, 20000,
       "read: File shrank while it was read"},
      {"the output cannot be written", O_RDONLY, O_RDONLY | O_CREAT, 10000,
       "write: Bad file descriptor"},
  };
  for (const auto& c : cases) {
    for (const std::size_t buffers : {std::size_t{1}, std::size_t{3}}) {
      SCOPED_TRACE(std::string(c.why) + ", " + std::to_string(buffers) + " buffers");
      const Fd in(dir / "in", c.input_flags);
      const Fd out(dir / "out", c.output_flags);
      const auto plan = [&] { return morlak::forward_reads(c.planned, 4096); };
      const std::string failure = copy_through(in, out, 4096, plan(), plan(), buffers);
#ifdef _WIN32
      // Windows words a missing access right its own way, in the user's
      // language: the step that failed and some reason must be there.
      if (c.failure.ends_with("Bad file descriptor")) {
        const std::string step = c.failure.substr(0, c.failure.find(' ') + 1);
        EXPECT_TRUE(failure.starts_with(step) && failure.size() > step.size()) << failure;
        continue;
      }
#endif
      EXPECT_EQ(failure, c.failure);
    }
  }
}

}  // namespace
}  // namespace morlak_test
