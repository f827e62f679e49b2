#pragma once
// One track's diarizer under the unified speaker engine. While the recording
// runs it is the live speaker tracker, whose slots are ids of the
// recording's shared speaker registry; beside it a windowed final pass may
// take the same audio. At the end the final pass's result replaces the live
// one, after dropping speakers heard mostly outside detected speech, joining
// slots that are one voice and tying every slot to a registry id. Without a
// final pass, with too little speech for one, or when the final pass fails,
// the live result stands: a failing refinement never costs the recording.
//
// Used from the track's task only, one call at a time.

#include "OrvoDomain/DiarizationSnapshot.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/FinalPassMerge.h"
#include "OrvoPipeline/StreamingSpeakerTracker.h"
#include "OrvoPipeline/VADEvent.h"
#include "OrvoPipeline/WindowedDiarizer.h"

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OrvoPipeline {

class UnifiedTrackDiarizer final : public Diarizer {
  public:
    using DebugHook = std::function<void(const std::map<std::string, std::any>&)>;

    // Sets the tracker's speech gate to `speechGated`. `final` may be null.
    UnifiedTrackDiarizer(OrvoDomain::Track track, std::unique_ptr<StreamingSpeakerTracker> tracker,
                         std::shared_ptr<WindowedDiarizer> final,
                         std::shared_ptr<OrvoDomain::SpeakerRegistry> registry,
                         double linkThreshold, double mergeThreshold, bool speechGated,
                         double mergeScale);
    // Queued final-pass blocks are cancelled when the diarizer goes.
    ~UnifiedTrackDiarizer() override;

    // The tracker's live snapshot. The final pass gets the samples first; if
    // it fails, it is dropped (see finalPassError()) and the tracker still
    // gets them. Tracker errors pass through.
    OrvoDomain::DiarizationSnapshot push(std::span<const float> samples) override;
    void observeSpeech(const std::vector<VADEvent>& events);
    // The final speakers as registry ids, or the live ones (see above).
    // Tracker errors pass through.
    OrvoDomain::DiarizationSnapshot finish() override;
    // In place of finish() after a failed push: the tracker settles what it
    // holds (its pending speakers, its live spans) and the final pass is
    // left out. Tracker errors pass through.
    void settleLive();

    OrvoDomain::Track track() const { return track_; }
    const StreamingSpeakerTracker& tracker() const { return *tracker_; }
    bool hasFinalPass() const { return final_ != nullptr; }
    double linkThreshold() const { return linkThreshold_; }
    double mergeThreshold() const { return mergeThreshold_; }
    double mergeScale() const { return mergeScale_; }

    // The tracker's final spans; empty before finish().
    const std::vector<OrvoDomain::DiarizedSpan>& liveSpans() const { return liveSpans_; }
    // Per registry id, its unit voice and seconds of speech from the final
    // pass; empty until finish().
    const std::map<std::int64_t, OrvoDomain::SpeakerRegistry::TrackVoice>& finalVoices() const {
        return finalVoices_;
    }
    std::int64_t droppedPhantoms() const { return droppedPhantoms_; }
    // The final pass was left out: too little speech, or it failed.
    bool skippedFinalPass() const { return skippedFinalPass_; }
    // Why the final pass failed, when it did; null otherwise.
    std::exception_ptr finalPassError() const { return finalPassError_; }
    // Windows analysed and skipped by the tracker.
    std::pair<std::int64_t, std::int64_t> windows() const {
        return {tracker_->windows(), tracker_->skippedWindows()};
    }

    // A developer's diagnostic hook, set in code only.
    void setDebug(DebugHook debug) { debug_ = std::move(debug); }

    // The final pass's speakers with their speech, first appearance and
    // overlap with each live id.
    static std::vector<OrvoDomain::SpeakerRegistry::FinalSpeaker> finalSpeakers(
        const std::vector<OrvoDomain::DiarizedSpan>& spans,
        std::vector<OrvoDomain::DiarizedSpan> live,
        const std::map<std::int64_t, std::vector<float>>& centroids);

    static SplitMerge mergeSplits(const OrvoDomain::DiarizationSnapshot& snapshot,
                                  const std::map<std::int64_t, std::vector<float>>& centroids,
                                  double threshold, const PairThreshold& pairThreshold) {
        return OrvoPipeline::mergeSplits(snapshot, centroids, threshold, pairThreshold);
    }

    // The merge threshold of a pair lowered by both slots' evidence:
    // scale × r(a) × r(b), r(s) = ceiling × s ÷ (s + half) with s at least
    // 0.1; none when `mergeScale` is 0 or less.
    static PairThreshold evidencePairThreshold(double mergeScale,
                                               const OrvoDomain::SpeakerRegistry::Config& config);

  private:
    void dropFinalPass(std::exception_ptr error);
    void report(const std::vector<OrvoDomain::SpeakerRegistry::FinalSpeaker>& speakers,
                const std::map<std::int64_t, std::int64_t>& link,
                const std::vector<OrvoDomain::DiarizedSpan>& spans) const;

    const OrvoDomain::Track track_;
    const std::unique_ptr<StreamingSpeakerTracker> tracker_;
    std::shared_ptr<WindowedDiarizer> final_;
    const std::shared_ptr<OrvoDomain::SpeakerRegistry> registry_;
    const double linkThreshold_;
    const double mergeThreshold_;
    const double mergeScale_;

    std::vector<OrvoDomain::DiarizedSpan> liveSpans_;
    std::map<std::int64_t, OrvoDomain::SpeakerRegistry::TrackVoice> finalVoices_;
    std::int64_t droppedPhantoms_ = 0;
    bool skippedFinalPass_ = false;
    std::exception_ptr finalPassError_;
    DebugHook debug_;
};

}  // namespace OrvoPipeline
