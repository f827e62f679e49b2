#pragma once
// The settings of one transcription run and the report of what its front end
// did (the runner names these PipelineRunner::Config, ::LivePartials and
// ::FrontEndReport).

#include "OrvoDomain/Glossary.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/FrontEnd.h"
#include "OrvoPipeline/MicSpeakersConfig.h"
#include "OrvoPipeline/Segmenter.h"
#include "OrvoPipeline/UnifiedDiarization.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoPipeline {

struct LivePartials {
    double minimum = 1.0;   // an open stretch must last this long before a partial
    double interval = 0.8;  // least track time between two partials of one track

    friend bool operator==(const LivePartials&, const LivePartials&) = default;
};

struct PipelineRunnerConfig {
    Segmenter::Config segmenter;
    OrvoDomain::Glossary glossary;
    double diarizerPushSeconds = 0.5;
    int maxQueuedSegments = 8;
    double ownVoiceBleedMinFraction = 0.5;
    FrontEnd frontEnd = FrontEnd::recommended();
    MicSpeakers::Config micSpeakers;
    double echoReferenceMaxLeadSeconds = 30.0;
    DiarizationMode diarization;  // hybrid
    std::optional<LivePartials> livePartials;
};

struct FrontEndReport {
    std::vector<OrvoDomain::Track> denoisedTracks;  // in allTracks order
    FrontEnd::DenoiserKind denoiser = FrontEnd::DenoiserKind::off;
    FrontEnd::DenoiseTarget denoiseTarget = FrontEnd::DenoiseTarget::vad;
    FrontEnd::EchoCancellerKind echoCancellation = FrontEnd::EchoCancellerKind::off;
    MicSpeakers::Mode micSpeakers = MicSpeakers::Mode::meOnly;
    // One note per requested piece that cannot run.
    std::vector<std::string> skipped;
    std::optional<double> meLevelDB;
    int roomSpeakers = 0;
    int backgroundLines = 0;

    friend bool operator==(const FrontEndReport&, const FrontEndReport&) = default;
};

}  // namespace OrvoPipeline
