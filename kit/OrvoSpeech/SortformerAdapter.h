#pragma once
// The streaming Sortformer session as a pipeline diarizer: its cumulative
// result becomes a snapshot confirmed up to a fixed look-ahead behind the
// audio pushed so far. One track; not pushed after finish().

#include "MLXCommon/CoreMLLoader.h"
#include "OrvoPipeline/Diarizer.h"
#include "ZadidiRIR/DiarizationResult.h"
#include "ZadidiRIR/SortformerStreamingSession.h"

#include <memory>

namespace OrvoSpeech {

class SortformerAdapter final : public OrvoPipeline::Diarizer {
  public:
    // Seconds behind the pushed audio that the session may still revise.
    static constexpr double pendingLookahead = 1.1;

    explicit SortformerAdapter(std::unique_ptr<ZadidiRIR::SortformerStreamingSession> session);

    // 16 kHz samples. The seconds count even when the session then fails;
    // its error passes unchanged.
    OrvoDomain::DiarizationSnapshot push(std::span<const float> samples) override;
    // Everything final (confirmed until +infinity).
    OrvoDomain::DiarizationSnapshot finish() override;

    double pushedSeconds() const { return pushedSeconds_; }

    // The default repository with the streaming preset on CPU and Neural
    // Engine units (offline: only files already in the cache). Throws the
    // loading error; without a runner network for the bundle that is
    // MLXCommon::ModelRunnerError::notAvailableOnPlatform.
    static std::unique_ptr<ZadidiRIR::SortformerStreamingSession> load(
        const MLXCommon::CoreMLLoader& coreML, bool offline);

    // Segments in order as spans of their speaker's slot; embeddings are
    // not passed on.
    static OrvoDomain::DiarizationSnapshot snapshot(const ZadidiRIR::DiarizationResult& result,
                                                    double confirmedUntil);

  private:
    std::unique_ptr<ZadidiRIR::SortformerStreamingSession> session_;
    double pushedSeconds_ = 0;
};

}  // namespace OrvoSpeech
