/*
 * Keeps the latest samples in a fixed-size ring under a lock. Writes advance writePos_, reads
 * advance readPos_, both wrapping at the capacity, and count_ tells a full ring from an empty one
 * when the two positions meet. Neither side waits: a full ring loses its oldest samples and a
 * short read is padded with zeros.
 */
#include "AudioCommon/AudioRingBuffer.h"

#include "Error/ProgrammingError.h"

#include <algorithm>

namespace AudioCommon {

namespace {

std::size_t slots(std::ptrdiff_t capacity) {
    // Checked before the cast, which would turn a negative capacity into a huge size.
    platform::precondition(capacity >= 0, "AudioRingBuffer: capacity must not be negative");
    return static_cast<std::size_t>(capacity);
}

}  // namespace

AudioRingBuffer::AudioRingBuffer(std::ptrdiff_t capacity)
    : buffer_(slots(capacity), 0.0f), capacity_(capacity) {}

void AudioRingBuffer::write(std::span<const float> samples) {
    std::lock_guard guard(lock_);
    if (samples.empty()) return;
    platform::precondition(capacity_ > 0, "AudioRingBuffer: write into a ring of capacity 0");
    for (float sample : samples) {
        // Dropping the oldest sample makes room: writing 1, 2, 3, 4 into an empty ring of capacity
        // 3 leaves 2, 3, 4.
        if (count_ == capacity_) {
            readPos_ = (readPos_ + 1) % capacity_;
            count_ = capacity_ - 1;
        }
        buffer_[static_cast<std::size_t>(writePos_)] = sample;
        writePos_ = (writePos_ + 1) % capacity_;
        ++count_;
    }
}

void AudioRingBuffer::write(const float* samples, std::ptrdiff_t count) {
    platform::precondition(count >= 0, "AudioRingBuffer: negative write count");
    write(std::span<const float>(samples, static_cast<std::size_t>(count)));
}

std::vector<float> AudioRingBuffer::read(std::ptrdiff_t count) {
    platform::precondition(count >= 0, "AudioRingBuffer: negative read count");
    std::vector<float> out(static_cast<std::size_t>(count), 0.0f);
    std::lock_guard guard(lock_);
    platform::precondition(capacity_ > 0, "AudioRingBuffer: read from a ring of capacity 0");
    // Asking for 5 with 2 stored returns those 2 followed by three zeros.
    const std::ptrdiff_t taken = std::min(count, count_);
    for (std::ptrdiff_t i = 0; i < taken; ++i) {
        out[static_cast<std::size_t>(i)] = buffer_[static_cast<std::size_t>(readPos_)];
        readPos_ = (readPos_ + 1) % capacity_;
    }
    count_ -= taken;
    return out;
}

std::ptrdiff_t AudioRingBuffer::available() const {
    std::lock_guard guard(lock_);
    return count_;
}

}  // namespace AudioCommon
