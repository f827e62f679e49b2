#pragma once
// The decision, taken once at the start of a run, of what its front end runs:
// which tracks get a denoiser, whether echo cancellation runs, whether the
// microphone is diarized and whether the unified engine is used. A requested
// piece without its model is dropped with a note, never a failure.

#include "OrvoDomain/Track.h"
#include "OrvoPipeline/FrontEndComponents.h"
#include "OrvoPipeline/PipelineRunnerConfig.h"
#include "OrvoPipeline/UnifiedDiarization.h"

#include <optional>
#include <set>

namespace OrvoPipeline {

struct FrontEndPlan {
    std::set<OrvoDomain::Track> denoise;
    bool echo = false;
    bool diarizeMic = false;  // hybrid engine only
    FrontEndReport report;
    // Present exactly when the run uses the unified engine.
    std::optional<UnifiedDiarization::Config> unified;

    // `tracks` are the tracks of the run's sources.
    static FrontEndPlan make(const std::set<OrvoDomain::Track>& tracks,
                             const PipelineRunnerConfig& config,
                             const FrontEndComponents& components, bool hasUnifiedComponents);
};

}  // namespace OrvoPipeline
