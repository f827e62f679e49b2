/*
 * Moves segments to the consumer along two paths under one mutex: if take() is already waiting,
 * send() or offerPartial() puts the item in handed_ and wakes it; otherwise the item is stored
 * until takeLocked() picks it up. waiting_ records which kind the consumer accepts and is reset by
 * whoever wakes it, so a second producer cannot overwrite handed_. That slot holds one item, so
 * the code needs a single consumer.
 */
#include "OrvoPipeline/SegmentQueue.h"

#include "Error/Error.h"

#include <algorithm>

namespace OrvoPipeline {

using OrvoDomain::AudioSegment;

SegmentQueue::SegmentQueue(int tracks, int capacity)
    : openTracks_(tracks), room_(static_cast<std::size_t>(std::max(capacity, 1))) {}

void SegmentQueue::send(AudioSegment segment) {
    // Waits before locking, so a sender blocked on a full queue does not hold the mutex that
    // take() needs to free a place.
    room_.acquire(closing_.get_token());  // throws CancellationError when closed
    std::unique_lock lock(mutex_);
    if (closed_) {
        lock.unlock();
        throw platform::CancellationError();
    }
    // A final segment supersedes a stored partial that starts before its end: a final ending at
    // 5.0 removes a partial starting at 2.0 but keeps one starting at 5.0.
    auto partial = partials_.find(segment.track);
    if (partial != partials_.end() && segment.span.end > partial->second.span.start) {
        partials_.erase(partial);
    }
    if (waiting_ == Waiting::segment || waiting_ == Waiting::item) {
        // Straight to the consumer: the segment never takes a place.
        deliverLocked(Item{Item::Kind::segment, std::move(segment)});
        lock.unlock();
        // Gives back the permit acquired above, since takeLocked() releases one only for a segment
        // popped from items_.
        room_.release();
        return;
    }
    items_.push_back(std::move(segment));
}

void SegmentQueue::deliverLocked(Item item) {
    handed_ = std::move(item);
    waiting_ = Waiting::none;
    consumerWake_.notify_one();
}

void SegmentQueue::offerPartial(AudioSegment segment) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    if (waiting_ == Waiting::item && items_.empty()) {
        deliverLocked(Item{Item::Kind::partial, std::move(segment)});
        return;
    }
    const auto track = segment.track;
    partials_.insert_or_assign(track, std::move(segment));
}

std::optional<SegmentQueue::Item> SegmentQueue::takeLocked(bool withPartials) {
    if (!items_.empty()) {
        Item item{Item::Kind::segment, std::move(items_.front())};
        items_.pop_front();
        room_.release();
        return item;
    }
    if (withPartials && !partials_.empty()) {
        auto earliest = partials_.begin();
        for (auto it = partials_.begin(); it != partials_.end(); ++it) {
            if (it->second.span.start < earliest->second.span.start) earliest = it;
        }
        Item item{Item::Kind::partial, std::move(earliest->second)};
        partials_.erase(earliest);
        return item;
    }
    return std::nullopt;
}

std::optional<SegmentQueue::Item> SegmentQueue::take(bool withPartials) {
    std::unique_lock lock(mutex_);
    if (closed_) return std::nullopt;
    if (auto item = takeLocked(withPartials)) return item;
    // Checked after the stored items, so whatever was queued before the last trackDone() is still
    // delivered.
    if (openTracks_ <= 0) return std::nullopt;
    waiting_ = withPartials ? Waiting::item : Waiting::segment;
    handed_.reset();
    releasedEmpty_ = false;
    consumerWake_.wait(lock, [&] { return handed_.has_value() || releasedEmpty_; });
    releasedEmpty_ = false;
    auto item = std::move(handed_);
    handed_.reset();
    return item;
}

std::optional<SegmentQueue::Item> SegmentQueue::nextItem() {
    return take(true);
}

std::optional<AudioSegment> SegmentQueue::next() {
    auto item = take(false);
    if (!item) return std::nullopt;
    return std::move(item->segment);
}

void SegmentQueue::trackDone() {
    std::lock_guard lock(mutex_);
    openTracks_ -= 1;
    if (openTracks_ > 0) return;
    // Nothing can arrive any more: a waiting consumer has nothing to wait for.
    if (items_.empty() && waiting_ != Waiting::none) {
        if (waiting_ == Waiting::item) partials_.clear();
        waiting_ = Waiting::none;
        releasedEmpty_ = true;
        consumerWake_.notify_one();
    }
}

void SegmentQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        items_.clear();
        partials_.clear();
        if (waiting_ != Waiting::none) {
            waiting_ = Waiting::none;
            releasedEmpty_ = true;
            consumerWake_.notify_one();
        }
    }
    // Requested outside the mutex, because stop callbacks run inside this call. closed_ is already
    // set, so a sender that still gets a permit throws instead of queueing.
    closing_.request_stop();
}

bool SegmentQueue::consumerWaiting() const {
    std::lock_guard lock(mutex_);
    return waiting_ != Waiting::none;
}

}  // namespace OrvoPipeline
