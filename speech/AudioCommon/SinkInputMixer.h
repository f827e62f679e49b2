#pragma once
// Mixes the monitor streams of several applications' playback into one
// signal. The streams are lined up by sample count: a block is mixed once
// every playing stream has delivered it. A stream that falls silent (paused,
// corked), behind (played by another output, whose clock runs slower) or
// late (a server that hands a stream over in bursts) while the others run
// on by more than `stallFrames` no longer holds the mix back and joins again
// at its current position. Each stretch of time is mixed once: the part of
// a joining stream's audio stamped before the end of what was mixed already
// is left out, as the late audio of a burst is.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace AudioCommon {

class SinkInputMixer {
  public:
    // `onBlock` gets each mixed block (the sum of the streams, as the sink
    // plays them) and the time of its first sample in CLOCK_MONOTONIC ns.
    using BlockHandler = std::function<void(std::vector<float>&& block, std::uint64_t firstNs)>;

    SinkInputMixer(double rate, std::size_t blockFrames, std::size_t stallFrames,
                   BlockHandler onBlock);

    // Samples of one stream, with the time of the sample after the last one.
    void push(std::uint32_t stream, std::span<const float> samples, std::uint64_t endNs);
    void remove(std::uint32_t stream);
    void clear();
    std::size_t streamCount() const { return streams_.size(); }

  private:
    struct Stream {
        std::deque<float> samples;
        std::uint64_t headNs = 0;  // time of samples.front()
        bool stalled = false;
        // New, or back after it was set aside, and none of its audio kept yet.
        bool joining = true;
    };

    // Drops the front of a joining stream's samples for time already mixed.
    void skipMixedTime(Stream& stream);

    void mixReady();

    double rate_;
    std::size_t blockFrames_;
    std::size_t stallFrames_;
    BlockHandler onBlock_;
    std::map<std::uint32_t, Stream> streams_;
    // The time the last mixed block ends at; none before the first.
    std::optional<std::uint64_t> mixedEndNs_;
};

}  // namespace AudioCommon
