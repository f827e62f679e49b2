#pragma once
// The final, whole-recording diarization of one track: the track's audio is
// spooled to disk as it arrives, a block diarizer is run over blocks of about
// ten minutes whose borders sit at the quietest 100 ms near each nominal
// border, and the speaker linker joins the blocks' speakers into one set of
// ids. While the recording runs, every block whose borders are settled is
// diarized in the background, one at a time, so that finish() is left with
// the last block only.
//
// push() and finish() come from one caller, one call at a time.

#include "OrvoPipeline/AudioSpool.h"
#include "OrvoPipeline/BlockDiarization.h"
#include "OrvoPipeline/Diarizer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace OrvoPipeline {

class WindowedDiarizer final : public Diarizer {
  public:
    struct Config {
        double blockSeconds = 600;
        // A remainder shorter than this joins the block before it.
        double minLastBlockSeconds = 300;
        // Half-width of the search for a quiet border around a nominal one.
        double boundarySearchSeconds = 5;
        double linkThreshold = 0.6;
        // Diarize settled blocks in the background while audio arrives.
        bool incremental = true;

        friend bool operator==(const Config&, const Config&) = default;
    };

    // Spans in seconds from the block's first sample with block-local slots;
    // embeddings keyed by those slots. May throw.
    using DiarizeBlock = std::function<BlockDiarization(const std::vector<float>& samples)>;

    static constexpr int sampleRate = 16000;
    // Every diarizeBlock call runs on this diarizer's one worker thread.
    static constexpr std::string_view queueLabel = "orvoapp.windowed-diarizer";

    // blockSeconds must exceed twice boundarySearchSeconds (which must not be
    // negative), else the process stops. Throws AudioSpoolError when the
    // spool cannot be made under `cacheFolder`.
    WindowedDiarizer(Config config, DiarizeBlock diarizeBlock,
                     const std::filesystem::path& cacheFolder = AudioSpool::defaultCacheFolder());
    // Cancels the queued background blocks, waits for one being diarized and
    // removes the spool.
    ~WindowedDiarizer() override;

    WindowedDiarizer(const WindowedDiarizer&) = delete;
    WindowedDiarizer& operator=(const WindowedDiarizer&) = delete;

    const Config& config() const { return config_; }
    bool incremental() const { return incremental_; }
    void setIncremental(bool on) { incremental_ = on; }

    // Always the empty snapshot. Spool errors pass through.
    OrvoDomain::DiarizationSnapshot push(std::span<const float> samples) override;
    // The whole track, confirmed for good. Throws the first error of a
    // background block, or of a block diarized here, or of the spool.
    OrvoDomain::DiarizationSnapshot finish() override;

    // Borders of the last finish(): 0 first, the sample count last.
    const std::vector<std::int64_t>& lastBoundaries() const { return lastBoundaries_; }
    // Unit centroid per global speaker after the last finish().
    const std::map<std::int64_t, std::vector<float>>& lastCentroids() const {
        return lastCentroids_;
    }
    const AudioSpool& spool() const { return spool_; }
    // Blocks handed to the background so far.
    std::size_t startedBlocks() const { return started_; }

    // For a pass that will not be finished: background blocks still queued
    // never run; one being diarized completes and its result is dropped. A
    // later finish() throws platform::CancellationError. Returns at once.
    void cancel();

  private:
    struct Background;

    std::int64_t samplesOf(double seconds) const;
    std::int64_t quietestPoint(std::int64_t target) const;
    std::vector<std::int64_t> trackBorders() const;
    void settleAndStartBlocks();
    // False when the queue was cancelled.
    bool enqueue(std::function<void()> job);
    BlockDiarization diarizeOnQueue(const std::vector<float>& samples);

    Config config_;
    bool incremental_;
    DiarizeBlock diarizeBlock_;
    std::vector<std::int64_t> lastBoundaries_;
    std::map<std::int64_t, std::vector<float>> lastCentroids_;
    std::shared_ptr<Background> background_;
    std::thread worker_;
    std::vector<std::int64_t> fixedCuts_{0};
    std::size_t started_ = 0;
    AudioSpool spool_;
};

}  // namespace OrvoPipeline
