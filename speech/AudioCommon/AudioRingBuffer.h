#pragma once
// A small locked ring of float samples for any number of threads: writing
// into a full ring overwrites the oldest samples, and a read always returns
// as many samples as asked, zeros after what the ring held.

#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

namespace AudioCommon {

class AudioRingBuffer {
  public:
    // A negative capacity is a programming error; a ring of capacity 0 may
    // be made but never written or read.
    explicit AudioRingBuffer(std::ptrdiff_t capacity);

    std::ptrdiff_t capacity() const { return capacity_; }

    void write(std::span<const float> samples);
    void write(const float* samples, std::ptrdiff_t count);
    std::vector<float> read(std::ptrdiff_t count);
    std::ptrdiff_t available() const;

  private:
    mutable std::mutex lock_;
    std::vector<float> buffer_;
    std::ptrdiff_t readPos_ = 0;
    std::ptrdiff_t writePos_ = 0;
    std::ptrdiff_t count_ = 0;
    const std::ptrdiff_t capacity_;
};

}  // namespace AudioCommon
