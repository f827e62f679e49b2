#pragma once
// Loads the models a run's front-end settings ask for (the RNNoise weights
// or one DeepFilterNet3 enhancer per denoised track, the echo canceller, the
// microphone diarizer) and returns the run's factories. Each loaded model
// serves one run; the RNNoise weights serve any number of denoisers.

#include "MLXCommon/CoreMLLoader.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/FrontEndComponents.h"
#include "OrvoPipeline/PipelineRunnerConfig.h"
#include "OrvoSpeech/DeepFilterNetDenoiser.h"
#include "SpeechEnhancement/AmbrelEchoCanceller.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace OrvoSpeech::FrontEndLoader {

// The repository of the RNNoise weights, as the speech model catalogue
// names it.
inline constexpr std::string_view rnnoiseCacheId = "xiph/RNNoise-v0.2";

// Where the RNNoise weights lie in the speech model cache. Throws the cache
// folder's error.
std::filesystem::path rnnoiseWeightsURL();

// Reads the denoiser, the echo cancellation and the microphone speaker mode
// of `config`. Denoiser, echo canceller, microphone diarizer, in that order;
// the first failure ends the load with its error and releases what was
// loaded. The echo canceller loads only when both tracks are there, and is
// the adaptive filter alone: its learned parts have no public weights, so
// it reads no files.
OrvoPipeline::FrontEndComponents load(const MLXCommon::CoreMLLoader& loader,
                                      const OrvoPipeline::PipelineRunnerConfig& config,
                                      const std::set<OrvoDomain::Track>& tracks, bool offline,
                                      const DeepFilterNetDenoiser::Config& deepFilterNet);

}  // namespace OrvoSpeech::FrontEndLoader
