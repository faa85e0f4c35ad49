/*
 * Runs a worker thread that reads the planned stretches of the input into a fixed set of buffers
 * and writes back the chunks the caller returns, so that I/O overlaps the caller's work. One mutex
 * guards all shared state, and changed_ is notified after each change. A buffer index moves from
 * free_ into ready_ once it is read, then to the caller, then through writes_ back to free_ once
 * it is written. The caller calls start, takes chunks with next, hands them back with write and
 * ends with finish; the destructor stops and joins the worker.
 */
#include "chunk_pipeline.h"

#include <algorithm>

#include "platform.h"

namespace morlak {

// Chunks of up to 64 MiB (64 << 20 bytes) get three buffers; a 100 MiB chunk gets one, so its
// read, transform and write take turns.
std::size_t buffers_for(std::int64_t chunk_bytes) {
  return chunk_bytes <= (std::int64_t{64} << 20) ? 3 : 1;
}

// Example: size 10, chunk 4 gives {0,4}, {4,4}, {8,2}, then false. Size 8 gives {0,4}, {4,4}, then
// the empty {8,0} that ends the plan.
ReadPlan forward_reads(std::int64_t size, std::int64_t chunk) {
  return [size, chunk, offset = std::int64_t{0}, done = false](Stretch& next) mutable {
    if (done) return false;
    next = {offset, std::min(chunk, size - offset)};
    offset += chunk;
    done = next.bytes < chunk;
    return true;
  };
}

ChunkPipeline::ChunkPipeline(int input, int output, std::int64_t chunk_bytes, ReadPlan reads,
                             std::size_t buffers)
    : input_(input),
      output_(output),
      chunk_bytes_(chunk_bytes),
      reads_(std::move(reads)),
      buffers_(buffers) {}

ChunkPipeline::~ChunkPipeline() { stop(); }

// Every buffer is obtained before the worker starts; if any obtain fails, no thread is made.
bool ChunkPipeline::start() {
  const auto words = static_cast<std::size_t>(word_count(chunk_bytes_));
  for (std::size_t b = 0; b < buffers_.size(); ++b) {
    if (!buffers_[b].obtain(words)) return false;
    free_.push_back(b);
  }
  // Interrupts are the main thread's to handle: it owns the output.
  const platform::InterruptsHeld held;
  // The worker is made while `held` lives, so it inherits the held signals.
  worker_ = std::thread(&ChunkPipeline::run, this);
  return true;
}

// The worker returns at its next wake-up even if writes are still queued.
void ChunkPipeline::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool ChunkPipeline::next(Chunk& chunk) {
  std::unique_lock lock(mutex_);
  // Plan exhausted and no read in flight: ready_ can no longer grow.
  const auto all_read = [&] { return all_planned_ && !reading_; };
  changed_.wait(lock, [&] { return !ready_.empty() || read_failed_ || all_read(); });
  // Chunks read before a failure are still handed out first.
  if (ready_.empty()) return false;
  chunk = ready_.front();
  ready_.pop_front();
  return true;
}

bool ChunkPipeline::write(const Chunk& chunk, std::int64_t offset, std::int64_t bytes) {
  bool failed = false;
  {
    std::lock_guard lock(mutex_);
    writes_.push_back({chunk.buffer, offset, bytes});
    // This is the result of earlier writes; this job's own result shows up in a later write or in
    // finish.
    failed = write_failed_;
  }
  changed_.notify_all();
  return !failed;
}

bool ChunkPipeline::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return (writes_.empty() && !writing_) || write_failed_; });
  return !write_failed_;
}

void ChunkPipeline::note_failure() {
  // The first failure is the one to report; the text is never changed after.
  if (failure_reason_.empty()) failure_reason_ = platform::failure_reason();
}

void ChunkPipeline::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Writes first: each one frees a buffer for the next read.
    changed_.wait(lock, [&] {
      // A read starts only with a free buffer, a plan not yet exhausted and no earlier read
      // failure.
      return stopping_ || !writes_.empty() || (!free_.empty() && !all_planned_ && !read_failed_);
    });
    if (stopping_) return;
    if (!writes_.empty()) {
      const Job job = writes_.front();
      writes_.pop_front();
      writing_ = true;
      // I/O runs unlocked so the caller can take chunks or queue writes meanwhile; writing_ keeps
      // finish waiting after writes_ has emptied.
      lock.unlock();
      const void* const data = buffers_[job.buffer].data();
      const auto bytes = static_cast<std::size_t>(job.bytes);
      const bool ok = job.bytes == 0 || platform::write_fully_at(output_, data, bytes, job.offset);
      lock.lock();
      writing_ = false;
      // The buffer is freed even when the write failed.
      free_.push_back(job.buffer);
      if (!ok) {
        write_failed_ = true;
        note_failure();
      }
    } else {
      Stretch stretch{};
      if (!reads_(stretch)) {
        all_planned_ = true;
        changed_.notify_all();
        continue;
      }
      const std::size_t buffer = free_.back();
      free_.pop_back();
      reading_ = true;
      lock.unlock();
      auto* const bytes = reinterpret_cast<unsigned char*>(buffers_[buffer].data());
      // A short read, from a file that shrank, counts as a failure.
      const bool ok =
          stretch.bytes == 0 ||
          platform::read_fully_at(input_, bytes, static_cast<std::size_t>(stretch.bytes),
                                  stretch.offset) == stretch.bytes;
      lock.lock();
      reading_ = false;
      if (ok)
        ready_.push_back({bytes, stretch.bytes, buffer});
      else {
        read_failed_ = true;
        note_failure();
      }
    }
    changed_.notify_all();
  }
}

}  // namespace morlak
