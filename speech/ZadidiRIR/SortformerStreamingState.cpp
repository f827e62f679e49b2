/*
 * Reserves a streaming state's two embedding buffers once, each for its full length plus one
 * update period or one chunk of frames, and empties them between streams without giving the memory
 * up.
 */
#include "ZadidiRIR/SortformerStreamingState.h"

#include "Error/ProgrammingError.h"

namespace ZadidiRIR {

namespace {

std::size_t capacity(std::int64_t frames, std::int64_t extra, std::int64_t width) {
    std::int64_t rows = 0;
    std::int64_t values = 0;
    // A product such as -1 row of 512 values does not overflow, but would turn into a huge size_t.
    if (__builtin_add_overflow(frames, extra, &rows) ||
        __builtin_mul_overflow(rows, width, &values) || values < 0) {
        platform::programmingError("SortformerStreamingState: buffer size overflows");
    }
    return static_cast<std::size_t>(values);
}

}  // namespace

SortformerStreamingState::SortformerStreamingState(const SortformerConfig& config) {
    const std::int64_t d = config.fcDModel;
    spkcache.reserve(capacity(config.spkcacheLen, config.spkcacheUpdatePeriod, d));
    fifo.reserve(
        capacity(config.fifoLen, truncatedFrames(config.chunkLenSeconds, "chunkLenSeconds"), d));
    meanSilenceEmbedding.assign(static_cast<std::size_t>(d), 0.0f);
}

void SortformerStreamingState::reset() {
    spkcache.clear();
    fifo.clear();
    spkcacheLength = 0;
    fifoLength = 0;
    spkcachePreds.reset();
    fifoPreds.reset();
    // Refilled at its own size, not cleared: D values must remain.
    meanSilenceEmbedding.assign(meanSilenceEmbedding.size(), 0.0f);
    silenceFrameCount = 0;
}

}  // namespace ZadidiRIR
