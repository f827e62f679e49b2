#pragma once
// Loads the unified speaker engine's models ahead of a recording: one window
// analyzer per track, all on one pair of networks, and a Community-1 pipeline
// for the refined tracks, shared by their final passes; each track's part is
// handed out once by the returned factories.

#include "MLXCommon/CoreMLLoader.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/UnifiedDiarization.h"
#include "OrvoPipeline/WindowedDiarizer.h"

#include <set>

namespace OrvoSpeech::UnifiedDiarizationLoader {

// Loads one after another, analyzers first; the first failure ends the load
// with its error (what was loaded is released). A factory asked for a track
// it holds nothing for (any more) fails with FrontEndLoaderError::notLoaded
// ("Community-1 stages for me", "Community-1 for others").
OrvoPipeline::UnifiedDiarizationComponents load(
    const MLXCommon::CoreMLLoader& loader, const OrvoPipeline::UnifiedDiarization::Config& config,
    const std::set<OrvoDomain::Track>& tracks, bool offline,
    const OrvoPipeline::WindowedDiarizer::Config& window);

}  // namespace OrvoSpeech::UnifiedDiarizationLoader
