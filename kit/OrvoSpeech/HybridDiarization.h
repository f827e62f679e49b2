#pragma once
// The diarizers of the hybrid speaker engine, loaded ahead of a recording:
// the windowed Community-1 diarizer that gives a track's final speaker turns,
// and the hybrid one that adds the streaming Sortformer as its live view.
// Loads return single-use factories: each loaded model goes to one diarizer,
// and a second call fails with FrontEndLoaderError::notLoaded.

#include "MLXCommon/CoreMLLoader.h"
#include "OrvoPipeline/BlockDiarization.h"
#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/WindowedDiarizer.h"
#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1DiarizationPipeline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace OrvoSpeech::HybridDiarization {

inline constexpr std::string_view finalModelId = "kestrova/Pyannote-Community-1-CoreML";

// Told of every diarized block: its index from 0, its sample count and what
// was found.
using BlockObserver = std::function<void(std::int64_t index, std::int64_t samples,
                                         const OrvoPipeline::BlockDiarization& block)>;
using DiarizerFactory = std::function<std::shared_ptr<OrvoPipeline::Diarizer>()>;
using WindowedFactory = std::function<std::shared_ptr<OrvoPipeline::WindowedDiarizer>()>;

// The Community-1 pipeline from the speech model cache with its default
// settings, on CPU and Neural Engine units. Throws the loading error.
std::shared_ptr<ZadidiRIR::Community1DiarizationPipeline> loadPipeline(
    const MLXCommon::CoreMLLoader& loader, bool offline);

// A windowed diarizer whose blocks the pipeline diarizes within `bounds`.
std::shared_ptr<OrvoPipeline::WindowedDiarizer> windowedCommunity1(
    std::shared_ptr<ZadidiRIR::Community1DiarizationPipeline> pipeline,
    const OrvoPipeline::WindowedDiarizer::Config& config,
    const ZadidiRIR::Community1SpeakerBounds& bounds, BlockObserver observer = {});

// No exact count, at least 1, at most `maxSpeakers`, else `speakers`.
ZadidiRIR::Community1SpeakerBounds speakerBounds(std::optional<std::int64_t> speakers,
                                                 std::optional<std::int64_t> maxSpeakers);

// Loads the pipeline now; the factory's diarizer has no exact speaker count,
// at least 1 and at most `maxSpeakers`, else `speakers`.
WindowedFactory loadWindowedCommunity1(const MLXCommon::CoreMLLoader& loader, bool offline,
                                       const OrvoPipeline::WindowedDiarizer::Config& config,
                                       std::optional<std::int64_t> speakers,
                                       std::optional<std::int64_t> maxSpeakers,
                                       BlockObserver observer = {});

// Loads the streaming Sortformer session, then the pipeline; the factory's
// diarizer is live Sortformer over a windowed final pass.
DiarizerFactory load(const MLXCommon::CoreMLLoader& loader, bool offline,
                     const OrvoPipeline::WindowedDiarizer::Config& window,
                     std::optional<std::int64_t> maxSpeakers);

}  // namespace OrvoSpeech::HybridDiarization
