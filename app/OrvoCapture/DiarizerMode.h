#pragma once
// The diarizer of the hybrid speaker engine, and the loading of its models
// ahead of a recording.

#include "OrvoPipeline/Diarizer.h"
#include "RawValue/RawValue.h"

#include <functional>
#include <memory>

namespace OrvoEngine {
class SpeechEngine;
}

namespace OrvoCapture {

enum class DiarizerMode { hybrid, sortformer };

constexpr auto rawValueTable(DiarizerMode) {
    return platform::rawValues<DiarizerMode>(
        {{DiarizerMode::hybrid, "hybrid"}, {DiarizerMode::sortformer, "sortformer"}});
}

// Whether a recording with this diarizer gives the shared recognizer back
// when its run ends.
constexpr bool releasesTranscriberWhenDone(DiarizerMode mode) {
    return mode == DiarizerMode::hybrid;
}

// Builds one recording's diarizer from the models a load put aside; a second
// call fails with the engine's "not loaded" error.
using DiarizerFactory = std::function<std::shared_ptr<OrvoPipeline::Diarizer>()>;

// sortformer: the streaming session alone; hybrid: the session as the live
// view over a windowed Community-1 final pass (600 s blocks). Offline: only
// files already in the speech model cache. Throws the loading error.
DiarizerFactory loadFactory(DiarizerMode mode, OrvoEngine::SpeechEngine& engine, bool offline);

}  // namespace OrvoCapture
