#pragma once
// The streaming player's sample store: a fixed ring of floats with one
// writer and one reader that never wait on each other. One slot always
// stays free, so a ring of capacity C holds at most C - 1 samples.

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>

namespace AudioCommon {

class AudioSampleRingBuffer {
  public:
    // Allocates and zero-fills `capacity` slots (at least 1).
    explicit AudioSampleRingBuffer(std::ptrdiff_t capacity);
    AudioSampleRingBuffer(const AudioSampleRingBuffer&) = delete;
    AudioSampleRingBuffer& operator=(const AudioSampleRingBuffer&) = delete;

    std::ptrdiff_t capacity() const { return capacity_; }
    std::ptrdiff_t availableToRead() const;
    std::ptrdiff_t availableToWrite() const;

    // Writer side: stores what fits, in order, and returns how many; the
    // rest is dropped.
    std::ptrdiff_t write(std::span<const float> samples);
    // Reader side: copies up to `count` samples into `destination` (room for
    // `count`) and returns how many.
    std::ptrdiff_t read(float* destination, std::ptrdiff_t count);
    // Both positions back to 0; the contents stay. Neither side may run.
    void reset();

  private:
    std::unique_ptr<float[]> buffer_;
    const std::ptrdiff_t capacity_;
    std::atomic<std::ptrdiff_t> writePos_{0};
    std::atomic<std::ptrdiff_t> readPos_{0};
};

}  // namespace AudioCommon
