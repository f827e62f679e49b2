/*
 * Translates the user's front-end choices into pipeline settings, and settings back into the
 * room-voices choice. pipelineConfig starts from the request, lowers it to what was actually
 * loaded, then writes the result over the base config. Hybrid and unified engines handle
 * background voices in different places, which shapes most of the branches.
 */
#include "OrvoCapture/CaptureFrontEndConfig.h"

namespace OrvoCapture::CaptureFrontEndConfig {

using OrvoPipeline::FrontEnd;
using OrvoPipeline::MicSpeakers::Mode;
using OrvoUI::Model::NoiseFilter;
using OrvoUI::Model::RoomVoices;
using OrvoUI::Model::SpeakerEngine;

OrvoPipeline::PipelineRunnerConfig pipelineConfig(const OrvoUI::Model::CaptureFrontEnd& frontEnd,
                                                  const OrvoPipeline::FrontEndComponents* loaded,
                                                  OrvoPipeline::UnifiedDiarization::Config unified,
                                                  OrvoPipeline::PipelineRunnerConfig base) {
    // Fields not assigned below keep the caller's base values.
    OrvoPipeline::PipelineRunnerConfig config = std::move(base);
    config.livePartials = OrvoPipeline::LivePartials{1.0, 0.8};

    const bool hybrid = frontEnd.speakerEngine == SpeakerEngine::hybrid;
    NoiseFilter noiseFilter = frontEnd.noiseFilter;
    bool echo = frontEnd.echoCancellation;
    // Applies to the microphone diarizer only, so it is false for the unified engine whatever the
    // user chose.
    bool dropBackground = frontEnd.dropBackground && hybrid;
    // Null means nothing is known about the loaded parts and the request stands. Otherwise a step
    // without its factory is switched off: hybrid with dropBackground but no makeMicDiarizer ends
    // up as meOnly.
    if (loaded != nullptr) {
        if (!loaded->makeDenoiser) noiseFilter = NoiseFilter::off;
        if (!loaded->makeEchoCanceller) echo = false;
        if (!loaded->makeMicDiarizer) dropBackground = false;
    }

    // Only the microphone is denoised, and only voice detection hears it.
    config.frontEnd =
        FrontEnd{denoiser(noiseFilter),
                 {OrvoDomain::Track::me},
                 FrontEnd::DenoiseTarget::vad,
                 echo ? FrontEnd::EchoCancellerKind::ambrel : FrontEnd::EchoCancellerKind::off};
    config.micSpeakers.mode = dropBackground ? Mode::dropBackground : Mode::meOnly;
    if (hybrid) {
        config.diarization = OrvoPipeline::DiarizationMode::hybrid();
    } else {
        // The unified engine drops background voices itself; no microphone
        // diarizer is asked for.
        unified.dropBackground = frontEnd.dropBackground;
        config.diarization = OrvoPipeline::DiarizationMode::unified(std::move(unified));
    }
    return config;
}

FrontEnd::DenoiserKind denoiser(NoiseFilter filter) {
    switch (filter) {
        case NoiseFilter::off:
            return FrontEnd::DenoiserKind::off;
        case NoiseFilter::deepFilterNet:
            return FrontEnd::DenoiserKind::deepFilterNet;
        case NoiseFilter::rnnoise:
            return FrontEnd::DenoiserKind::rnnoise;
    }
    return FrontEnd::DenoiserKind::off;
}

// With unified set, micSpeakers is ignored and dropBackground decides. Otherwise dropBackground is
// ignored and the mode decides, so (false, diarize, true) gives separate.
RoomVoices roomVoices(bool unified, Mode micSpeakers, bool dropBackground) {
    if (unified) return dropBackground ? RoomVoices::dropBackground : RoomVoices::separate;
    switch (micSpeakers) {
        case Mode::meOnly:
            return RoomVoices::meOnly;
        case Mode::diarize:
            return RoomVoices::separate;
        case Mode::dropBackground:
            return RoomVoices::dropBackground;
    }
    return RoomVoices::meOnly;
}

}  // namespace OrvoCapture::CaptureFrontEndConfig
