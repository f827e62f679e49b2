#pragma once
// The factories of a run's front-end stages, supplied by the model adapters.
// An empty function means the component is not available. Each call must
// build a stage of its own: stages keep per-track state.

#include "OrvoDomain/Track.h"
#include "OrvoPipeline/Denoiser.h"
#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/EchoCanceller.h"

#include <functional>
#include <memory>

namespace OrvoPipeline {

struct FrontEndComponents {
    // Callable from any thread; may throw.
    std::function<std::shared_ptr<Denoiser>(OrvoDomain::Track)> makeDenoiser;
    std::function<std::shared_ptr<EchoCanceller>()> makeEchoCanceller;
    // A diarizer that tells apart several voices on the microphone track.
    std::function<std::shared_ptr<Diarizer>()> makeMicDiarizer;

    static FrontEndComponents none() { return {}; }
};

}  // namespace OrvoPipeline
