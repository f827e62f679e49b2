/*
 * Passes samples from a writing thread to a reading one through a single buffer addressed by
 * absolute sample position. One mutex guards the positions and flags; each side sleeps on its own
 * condition and is woken after the other has changed the state. Reading moves the consumed
 * position, which both makes room for the writer and decides what may be discarded.
 */
#include "OrvoPipeline/EchoReferenceBus.h"

#include "Error/ProgrammingError.h"

#include <algorithm>

namespace OrvoPipeline {

namespace {

constexpr std::int64_t keepReadSamples = 160000;  // 10 s of already-read reference

}  // namespace

EchoReferenceBus::EchoReferenceBus(std::int64_t maxLead)
    : maxLead_(std::max<std::int64_t>(maxLead, 16000)) {}

void EchoReferenceBus::append(std::span<const float> samples) {
    {
        std::unique_lock lock(mutex_);
        ++waitingWriters_;
        // The lead is tested before the block is added, so it can overshoot: with a limit of 16000
        // and a lead of 15999, a block of 1600 still goes in and makes it 17599.
        writerWake_.wait(
            lock, [&] { return consumerDone_ || writtenEndLocked() - consumed_ < maxLead_; });
        --waitingWriters_;
        if (consumerDone_) return;
        buffer_.insert(buffer_.end(), samples.begin(), samples.end());
    }
    readerWake_.notify_all();
}

void EchoReferenceBus::end() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    readerWake_.notify_all();
}

std::vector<float> EchoReferenceBus::read(std::int64_t from, std::int64_t count) {
    platform::precondition(count >= 0, "EchoReferenceBus: negative read count");
    // Zero-filled up front, so positions that readPiece cannot copy stay silent.
    std::vector<float> out(static_cast<std::size_t>(count), 0.0f);
    // The writer stops maxLead samples past what was read, so a block longer
    // than that is taken in pieces, each one releasing the writer for the next.
    std::int64_t done = 0;
    do {  // an empty read still waits for its position
        // With a lead of 16000, a read of 40000 is taken as 16000, 16000 and 8000.
        const std::int64_t piece = std::min(count - done, maxLead_);
        readPiece(from + done, piece, std::span(out).subspan(static_cast<std::size_t>(done)));
        done += piece;
    } while (done < count);
    return out;
}

void EchoReferenceBus::readPiece(std::int64_t from, std::int64_t count, std::span<float> out) {
    {
        std::unique_lock lock(mutex_);
        ++waitingReaders_;
        readerWake_.wait(
            lock, [&] { return ended_ || consumerDone_ || writtenEndLocked() >= from + count; });
        --waitingReaders_;
        // The overlap of the request with what is held; if there is none, first is not below last
        // and nothing is copied.
        const std::int64_t first = std::max(from, bufferStart_);
        const std::int64_t last = std::min(writtenEndLocked(), from + count);
        for (std::int64_t p = first; p < last; ++p) {
            out[static_cast<std::size_t>(p - from)] =
                buffer_[static_cast<std::size_t>(p - bufferStart_)];
        }
        // Counts the whole request, even past the written end; the maximum keeps a repeated read
        // of older positions from moving it back.
        consumed_ = std::max(consumed_, from + count);
        trimLocked();
    }
    writerWake_.notify_all();
}

void EchoReferenceBus::finishConsuming() {
    {
        std::lock_guard lock(mutex_);
        consumerDone_ = true;
        buffer_.clear();
        buffer_.shrink_to_fit();
        // The emptied buffer now starts and ends at the consumed position.
        bufferStart_ = consumed_;
    }
    writerWake_.notify_all();
    readerWake_.notify_all();
}

void EchoReferenceBus::trimLocked() {
    // Limited to the written end, since the consumed position may lie beyond it once the input has
    // ended.
    const std::int64_t drop = std::min(writtenEndLocked(), consumed_) - bufferStart_;
    const bool wholeBuffer = drop >= 1 && drop >= static_cast<std::int64_t>(buffer_.size());
    // Erasing the front shifts all that remains, so it waits for a large step unless nothing would
    // remain to shift.
    if (drop > keepReadSamples || wholeBuffer) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + drop);
        bufferStart_ += drop;
    }
}

std::int64_t EchoReferenceBus::bufferStart() const {
    std::lock_guard lock(mutex_);
    return bufferStart_;
}

std::int64_t EchoReferenceBus::writtenEnd() const {
    std::lock_guard lock(mutex_);
    return writtenEndLocked();
}

int EchoReferenceBus::waitingWriters() const {
    std::lock_guard lock(mutex_);
    return waitingWriters_;
}

int EchoReferenceBus::waitingReaders() const {
    std::lock_guard lock(mutex_);
    return waitingReaders_;
}

}  // namespace OrvoPipeline
