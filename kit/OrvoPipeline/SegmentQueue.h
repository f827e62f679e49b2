#pragma once
// The hand-over from a run's track tasks to its single transcription
// consumer. Final segments are bounded by the capacity (a track that outruns
// the transcriber blocks in send(), first come first served); each track
// keeps at most its newest partial, which never blocks and never comes out
// before a waiting final segment.
//
// Every blocking call is released by trackDone() (from each track) or by
// close() (on failure), so no thread is left waiting.

#include "OrvoDomain/AudioSegment.h"
#include "OrvoDomain/Track.h"

#include "Channel/FairSemaphore.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>

namespace OrvoPipeline {

class SegmentQueue {
  public:
    struct Item {
        enum class Kind { segment, partial };
        Kind kind;
        OrvoDomain::AudioSegment segment;
    };

    // A capacity below 1 acts as 1.
    SegmentQueue(int tracks, int capacity);

    // Blocks while `capacity` final segments wait. Throws
    // platform::CancellationError once the queue is closed (the segment is
    // dropped).
    void send(OrvoDomain::AudioSegment segment);

    // Keeps the track's newest partial; never blocks; ignored once closed.
    void offerPartial(OrvoDomain::AudioSegment segment);

    // The consumer, when live partials are on: final segments first, then
    // the partial with the earliest start. Nothing once exhausted or closed.
    std::optional<Item> nextItem();

    // The consumer, when live partials are off: final segments only.
    std::optional<OrvoDomain::AudioSegment> next();

    // Called once by each track after its last segment.
    void trackDone();

    // Abandons everything waiting and releases every blocked caller.
    void close();

    // Track tasks currently blocked in send().
    std::size_t blockedSenders() const { return room_.waiterCount(); }
    // Whether the consumer is blocked in next() or nextItem().
    bool consumerWaiting() const;

  private:
    enum class Waiting { none, segment, item };

    std::optional<Item> take(bool withPartials);
    std::optional<Item> takeLocked(bool withPartials);
    void deliverLocked(Item item);

    mutable std::mutex mutex_;
    std::condition_variable consumerWake_;
    std::deque<OrvoDomain::AudioSegment> items_;
    std::map<OrvoDomain::Track, OrvoDomain::AudioSegment> partials_;
    int openTracks_;
    bool closed_ = false;
    Waiting waiting_ = Waiting::none;
    std::optional<Item> handed_;  // given straight to the waiting consumer
    bool releasedEmpty_ = false;  // the waiting consumer is to return nothing

    // One permit per free place; a taken segment hands its permit to the
    // longest-waiting sender.
    platform::FairSemaphore room_;
    std::stop_source closing_;
};

}  // namespace OrvoPipeline
