/*
 * Hands float samples from one writing thread to one reading thread without a lock. write() fills
 * free slots and then moves the write position; read() copies samples out and then moves the read
 * position. During streaming each side stores only its own position and loads the other's, and the
 * acquire and release pairs make the samples visible along with it.
 */
#include "AudioCommon/AudioSampleRingBuffer.h"

#include "Error/ProgrammingError.h"

#include <algorithm>

namespace AudioCommon {

namespace {

// Equal positions mean empty. With capacity 8, write 2 and read 6, it gives 8 - 6 + 2 = 4.
std::ptrdiff_t held(std::ptrdiff_t write, std::ptrdiff_t read, std::ptrdiff_t capacity) {
    return write >= read ? write - read : capacity - read + write;
}

std::size_t sampleSlots(std::ptrdiff_t capacity) {
    // Capacity 0 would make the modulo in write() and read() divide by zero.
    platform::precondition(capacity >= 1, "AudioSampleRingBuffer: capacity must be at least 1");
    return static_cast<std::size_t>(capacity);
}

}  // namespace

AudioSampleRingBuffer::AudioSampleRingBuffer(std::ptrdiff_t capacity)
    : buffer_(std::make_unique<float[]>(sampleSlots(capacity))), capacity_(capacity) {}

std::ptrdiff_t AudioSampleRingBuffer::availableToRead() const {
    return held(writePos_.load(std::memory_order_acquire), readPos_.load(std::memory_order_acquire),
                capacity_);
}

std::ptrdiff_t AudioSampleRingBuffer::availableToWrite() const {
    return capacity_ - availableToRead() - 1;
}

std::ptrdiff_t AudioSampleRingBuffer::write(std::span<const float> samples) {
    const std::ptrdiff_t write = writePos_.load(std::memory_order_relaxed);
    const std::ptrdiff_t read = readPos_.load(std::memory_order_acquire);
    // Filling the last slot would make both positions equal, and the full ring would look empty.
    const std::ptrdiff_t room = capacity_ - held(write, read, capacity_) - 1;
    const std::ptrdiff_t count = std::min(room, static_cast<std::ptrdiff_t>(samples.size()));
    if (count <= 0) return 0;
    // With capacity 8, write at 6 and 4 samples, 2 go to slots 6 and 7, 2 to slots 0 and 1, and
    // the position becomes 2.
    const std::ptrdiff_t first = std::min(count, capacity_ - write);
    std::copy_n(samples.data(), first, buffer_.get() + write);
    std::copy_n(samples.data() + first, count - first, buffer_.get());
    // Published only once the samples are in place.
    writePos_.store((write + count) % capacity_, std::memory_order_release);
    return count;
}

std::ptrdiff_t AudioSampleRingBuffer::read(float* destination, std::ptrdiff_t count) {
    const std::ptrdiff_t read = readPos_.load(std::memory_order_relaxed);
    const std::ptrdiff_t write = writePos_.load(std::memory_order_acquire);
    const std::ptrdiff_t n = std::min(count, held(write, read, capacity_));
    // Also catches a negative count.
    if (n <= 0) return 0;
    const std::ptrdiff_t first = std::min(n, capacity_ - read);
    std::copy_n(buffer_.get() + read, first, destination);
    std::copy_n(buffer_.get(), n - first, destination + first);
    // Released only once the samples have been copied out.
    readPos_.store((read + n) % capacity_, std::memory_order_release);
    return n;
}

void AudioSampleRingBuffer::reset() {
    writePos_.store(0, std::memory_order_release);
    readPos_.store(0, std::memory_order_release);
}

}  // namespace AudioCommon
