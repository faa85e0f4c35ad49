// Reading and writing on a second thread, so that I/O overlaps the steps.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "word_buffer.h"

namespace morlak {

// A stretch of a file: where it starts and how many bytes it has.
struct Stretch {
  std::int64_t offset;
  std::int64_t bytes;
};

// Gives the next stretch to read, or false when there is none. Made on the way,
// so that no list grows with the file.
using ReadPlan = std::function<bool(Stretch&)>;

// A file of `size` bytes from its start in chunks of `chunk` bytes. A last,
// shorter stretch always ends the plan (empty when size is a multiple).
ReadPlan forward_reads(std::int64_t size, std::int64_t chunk);

// One buffer being read, one being transformed, one being written; a single
// one where chunks are so large that memory matters more than overlap.
std::size_t buffers_for(std::int64_t chunk_bytes);

// Reads the planned stretches of the input ahead of the caller, in their order,
// and writes each chunk the caller hands back. Buffers are wiped when released.
class ChunkPipeline {
 public:
  struct Chunk {
    unsigned char* bytes = nullptr;
    std::int64_t size = 0;  // bytes read
    std::size_t buffer = 0;
    Word* words() const { return reinterpret_cast<Word*>(bytes); }
  };

  ChunkPipeline(int input, int output, std::int64_t chunk_bytes, ReadPlan reads,
                std::size_t buffers);
  ChunkPipeline(int input, int output, std::int64_t chunk_bytes, ReadPlan reads)
      : ChunkPipeline(input, output, chunk_bytes, std::move(reads), buffers_for(chunk_bytes)) {}
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;
  ~ChunkPipeline();

  // False when the buffers cannot be had.
  bool start();
  // The next stretch read; false on a read error (or a stretch the file no longer has).
  bool next(Chunk& chunk);
  // Hands a chunk back to be written: `bytes` of it at `offset` of the output,
  // or where the last write ended for a negative offset. False once a write failed.
  bool write(const Chunk& chunk, std::int64_t offset, std::int64_t bytes);
  // Waits until everything handed back is written; false when a write failed.
  bool finish();
  // Why the first read or write failed, once next(), write() or finish() said so.
  const std::string& failure_reason() const { return failure_reason_; }

 private:
  struct Job {
    std::size_t buffer;
    std::int64_t offset;
    std::int64_t bytes;
  };
  void run();
  void stop();
  void note_failure();  // with the lock held, on the worker

  int input_;
  int output_;
  std::int64_t chunk_bytes_;
  ReadPlan reads_;
  bool all_planned_ = false;
  std::vector<WordBuffer> buffers_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> free_;
  std::deque<Chunk> ready_;
  std::deque<Job> writes_;
  bool read_failed_ = false;
  std::string failure_reason_;
  bool write_failed_ = false;
  bool writing_ = false;
  bool reading_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace morlak
