#pragma once
// A real capture session's parts over the stand-in speech models, for the
// helper programs that record on a private sound server as Orvo does: the
// models installed in the cache the options name, the capture backend's
// services (no front-end models, the fake microphone, the host clock, the
// given sound server) and a warm-up that holds the stand-in recognizer.

#include "OrvoCapture/Capture.h"
#include "OrvoCapture/HostClock.h"
#include "PulseAudio/PulseContext.h"
#include "StandInModels.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoCapture::standin {

// Services whose speech models are `models`' (kept alive by the caller),
// installed in the unified engine's cache under `options`, recording from
// the sound server at `server` as the client `client`.
inline SystemCaptureBackend::Services recordingServices(const StandInModels& models,
                                                        const SystemCaptureOptions& options,
                                                        const std::string& client,
                                                        const std::string& server) {
    for (const auto& model :
         SpeechModels::capture(OrvoUI::Model::SpeakerEngine::unified, options.diarizer)) {
        install(model, SpeechModels::cacheDirectory(options.environment));
    }
    SystemCaptureBackend::Services services;
    services.cache = models.cache;
    services.recognizer = models.recognizer;
    services.engine = models.speechEngine;
    services.frontEndModels = [](const std::filesystem::path& cache, bool) {
        return FrontEndModels{cache, [](const OrvoPipeline::PipelineRunnerConfig&,
                                        const std::set<OrvoDomain::Track>&) {
                                  return OrvoPipeline::FrontEndComponents{};
                              }};
    };
    services.microphone = std::make_shared<FakeMicrophone>();
    services.hostClock = std::make_shared<HostClock>();
    services.soundServer = platform::pulse::PulseContext::connect(client, server);
    return services;
}

// The warm-up holds the stand-in recognizer ahead of the recording.
inline SpeechModelWarmup::Loader recordingWarmup(const StandInModels& models) {
    SpeechModelWarmup::Loader warmup;
    warmup.missing = [](OrvoUI::Model::SpeakerEngine) { return std::vector<std::string>{}; };
    warmup.load = [recognizer = models.recognizer](
                      const std::optional<std::string>& hint, OrvoUI::Model::SpeakerEngine,
                      std::stop_token stop) { recognizer->transcriber(hint, true, stop); };
    warmup.unload = [recognizer = models.recognizer] { recognizer->unload(); };
    warmup.loadFrontEnd = [](const OrvoUI::Model::CaptureFrontEnd&, std::stop_token) {};
    return warmup;
}

}  // namespace OrvoCapture::standin
