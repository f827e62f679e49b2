#pragma once
// Live diarization with the second end-to-end diarizer: 16 kHz samples are
// pushed as they arrive, every chunk whose core, right context and a 2-frame
// margin have come is run with the session's own speaker cache and FIFO,
// and each push returns the speaker turns of all frames confirmed so far.
//
// Turns are built incrementally: each confirmed 10 ms frame is binarised
// once, runs are closed frame by frame and the result is cached until new
// frames are confirmed or the thresholds change. These turns can differ from
// the offline pass's for the same audio, which binarises the whole
// recording at once (with its own end-of-audio clamp and merge rules).
// One caller at a time; nothing is locked.

#include "ZadidiRIR/DiarizationResult.h"
#include "ZadidiRIR/Nemotron3Artifact.h"
#include "ZadidiRIR/SortformerConfig.h"
#include "ZadidiRIR/SortformerMelExtractor.h"
#include "ZadidiRIR/SortformerStateUpdater.h"
#include "ZadidiRIR/SortformerStreamingState.h"
#include "ZadidiRIR/StreamingChunkFailures.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ZadidiRIR {

class Nemotron3StreamingSession {
  public:
    // How many samples must be pushed before the first chunk is confirmed:
    // (C + R) × 8 × 160 plus two mel frames. An overflow stops the process.
    static std::int64_t firstConfirmationSampleCount(std::int64_t coreEncoderFrames,
                                                     std::int64_t rightContextEncoderFrames);

    // C in 1 ... 340 and R in 0 ... 40 encoder frames, else
    // invalidConfiguration. The backend is shared with its diarizer.
    Nemotron3StreamingSession(std::shared_ptr<Nemotron3InferenceBackend> backend,
                              std::int64_t coreEncoderFrames,
                              std::int64_t rightContextEncoderFrames);

    // 16 kHz mono samples (not resampled here). A failed chunk is thrown with
    // the samples kept and the session as it was before that chunk, so the
    // next push retries it; a chunk failing three times in a row is confirmed
    // as non-speech. A push after finish() stops the process.
    DiarizationResult push(std::span<const float> audio);
    // Runs the remaining audio as final chunks once; later calls return the
    // result. A failure is thrown and leaves the session open.
    DiarizationResult finish();
    // A new stream on the same backend and geometry, keeping the thresholds.
    void reset();
    // The turns of everything confirmed so far.
    DiarizationResult currentResult();

    const DiarizationConfig& binarization() const { return binarization_; }
    // New thresholds for every later result, over the whole stream.
    void setBinarization(const DiarizationConfig& binarization);

    // Samples covered by confirmed frames.
    std::int64_t confirmedThroughSample() const { return confirmedThroughSample_; }
    bool isFinished() const { return finished_; }
    // 8 values per confirmed 10 ms frame, from the stream's start.
    const std::vector<float>& confirmedProbabilities() const { return confirmedProbabilities_; }
    // The head's speaker index behind each id of the latest result.
    const std::vector<std::int64_t>& speakerSlots() const { return speakerSlots_; }
    // Samples still buffered.
    std::int64_t retainedSamples() const { return static_cast<std::int64_t>(pcm_.size()); }

  private:
    void drain(bool flushing);
    void runChunk(std::int64_t startMelFrame, std::int64_t endMelFrame, std::int64_t rightOffset);
    void consumeNewProbabilities();

    std::shared_ptr<Nemotron3InferenceBackend> backend_;
    SortformerConfig config_;
    SortformerMelExtractor melExtractor_;
    SortformerStateUpdater updater_;
    SortformerStreamingState state_;
    std::int64_t coreEncoderFrames_;
    std::int64_t rightContextEncoderFrames_;
    std::vector<float> pcm_;
    std::int64_t pcmBaseSample_ = 0;
    std::int64_t totalSamples_ = 0;
    std::int64_t nextMelFrame_ = 0;
    std::vector<float> confirmedProbabilities_;
    std::int64_t processedProbabilityFrames_ = 0;
    std::vector<std::vector<AudioCommon::DiarizedSegment>> closedSegments_;
    std::vector<std::optional<std::int64_t>> openSpeechStarts_;
    DiarizationResult cachedResult_;
    std::vector<std::int64_t> speakerSlots_;
    bool resultDirty_ = false;
    bool thresholdsDirty_ = false;
    bool finished_ = false;
    DiarizationConfig binarization_ = DiarizationConfig::sortformer();
    std::int64_t confirmedThroughSample_ = 0;
    StreamingChunkFailures failures_;
};

}  // namespace ZadidiRIR
