/*
 * Queues store changes under one mutex between the threads that announce them and the listener
 * that takes them. deliver appends at the back and wakes a waiter; next and the try calls pop from
 * the front. Both end and finish set ended_, after which deliver adds nothing, but end leaves the
 * buffer to be drained while finish empties it and runs the termination handler.
 */
#include "OrvoStore/ChangeStream.h"

namespace OrvoStore {

ChangeStream::ChangeStream(std::function<void()> onTermination)
    : onTermination_(std::move(onTermination)) {}

ChangeStream::~ChangeStream() {
    finish();
}

std::optional<StoreChange> ChangeStream::next(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, stop, [&] { return !buffer_.empty() || ended_; });
    if (buffer_.empty()) return std::nullopt;
    StoreChange change = std::move(buffer_.front().change);
    buffer_.pop_front();
    return change;
}

std::optional<StoreChange> ChangeStream::tryNext() {
    if (auto delivered = tryNextDelivered()) return std::move(delivered->change);
    return std::nullopt;
}

bool ChangeStream::waitForChange(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, stop, [&] { return !buffer_.empty() || ended_; });
    // A requested stop wins here even with a change buffered, whereas next would still hand that
    // change out.
    return !buffer_.empty() && !stop.stop_requested();
}

std::optional<ChangeStream::Delivered> ChangeStream::tryNextDelivered() {
    std::lock_guard lock(mutex_);
    if (buffer_.empty()) return std::nullopt;
    Delivered delivered = std::move(buffer_.front());
    buffer_.pop_front();
    return delivered;
}

ChangeStream::OwnWrites::OwnWrites(ChangeStream* stream) : stream_(stream) {
    if (!stream_) return;
    std::lock_guard lock(stream_->mutex_);
    // Only the outermost scope takes a new serial; a nested one finds the depth above 0 and shares
    // it.
    if (stream_->ownDepth_++ == 0) {
        stream_->ownThread_ = std::this_thread::get_id();
        ++stream_->ownSerial_;
    }
    serial_ = stream_->ownSerial_;
}

ChangeStream::OwnWrites::~OwnWrites() {
    if (!stream_) return;
    std::lock_guard lock(stream_->mutex_);
    if (--stream_->ownDepth_ == 0) stream_->ownThread_ = {};
}

void ChangeStream::finish() {
    std::function<void()> termination;
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        buffer_.clear();
        // Taken out under the lock, so a second finish, such as the destructor's, finds no handler
        // to run.
        termination = std::move(onTermination_);
        onTermination_ = nullptr;
    }
    ready_.notify_all();
    // Outside our lock: the handler takes the store's observer lock.
    if (termination) termination();
}

std::size_t ChangeStream::pending() const {
    std::lock_guard lock(mutex_);
    return buffer_.size();
}

void ChangeStream::deliver(const StoreChange& change) {
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        if (buffer_.size() >= bufferLimit) {
            // With 256 changes waiting, the 257th leaves just one `all`, marked not own so that
            // the listener doesn't skip it as an echo.
            buffer_.clear();
            buffer_.push_back({StoreChange::all(), false});
        } else {
            const bool own = ownDepth_ > 0 && ownThread_ == std::this_thread::get_id();
            buffer_.push_back({change, own, own ? ownSerial_ : 0});
        }
    }
    ready_.notify_one();
}

void ChangeStream::end() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        onTermination_ = nullptr;
    }
    ready_.notify_all();
}

}  // namespace OrvoStore
