#pragma once
// The one async-stream primitive of the Qt-free packages: many producers, a
// blocking receive that honours a stop token, and the two buffering policies
// the design uses ("unbounded" and "buffer newest N").

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

namespace platform {

struct BufferingPolicy {
    // 0 means unbounded; otherwise only the newest `limit` elements are kept.
    std::size_t limit = 0;

    static BufferingPolicy unbounded() { return {0}; }
    static BufferingPolicy bufferingNewest(std::size_t n) { return {n == 0 ? 1 : n}; }
    bool isUnbounded() const { return limit == 0; }
};

enum class SendResult {
    enqueued,
    enqueuedDroppingOldest,  // the buffer was full; its oldest element was discarded
    closed,                  // the channel was closed; the element was discarded
};

template <class T>
class Channel {
  public:
    explicit Channel(BufferingPolicy policy = BufferingPolicy::unbounded()) : policy_(policy) {}

    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    SendResult send(T value) {
        SendResult result = SendResult::enqueued;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return SendResult::closed;
            if (!policy_.isUnbounded() && buffer_.size() >= policy_.limit) {
                buffer_.pop_front();
                result = SendResult::enqueuedDroppingOldest;
            }
            buffer_.push_back(std::move(value));
        }
        ready_.notify_one();
        return result;
    }

    // Blocks until an element arrives, the channel is closed and drained, or
    // the stop token is triggered; the last two return nothing. Elements sent
    // before close() are still delivered.
    std::optional<T> receive(std::stop_token stop = {}) {
        std::unique_lock lock(mutex_);
        ++waitingReceivers_;
        ready_.wait(lock, stop, [&] { return !buffer_.empty() || closed_; });
        --waitingReceivers_;
        return popLocked();
    }

    std::optional<T> tryReceive() {
        std::lock_guard lock(mutex_);
        return popLocked();
    }

    // Ends the stream: later sends are refused and receivers wake once the
    // buffer is drained. Idempotent.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

    bool isClosed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return buffer_.size();
    }

    // Callers inside receive(), waiting or about to return.
    std::size_t waitingReceivers() const {
        std::lock_guard lock(mutex_);
        return waitingReceivers_;
    }

  private:
    std::optional<T> popLocked() {
        if (buffer_.empty()) return std::nullopt;
        std::optional<T> value(std::move(buffer_.front()));
        buffer_.pop_front();
        return value;
    }

    const BufferingPolicy policy_;
    mutable std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<T> buffer_;
    bool closed_ = false;
    std::size_t waitingReceivers_ = 0;
};

}  // namespace platform
