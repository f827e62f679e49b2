/*
 * Turns the user's front-end choice into a list of steps, one per enabled feature, and runs them
 * one after another. Each step starts from a configuration with everything off, switches on its
 * own feature, loads it, and moves one component factory into the shared result. A step that
 * cannot load adds a note instead, so the others still get their turn.
 */
#include "OrvoCapture/FrontEndModels.h"

#include "Error/ExceptionTypeName.h"
#include "OrvoCapture/CaptureFrontEndConfig.h"
#include "OrvoCapture/CaptureLog.h"
#include "OrvoEngine/SpeechEngine.h"

#include <cstdlib>
#include <memory>
#include <optional>

namespace OrvoCapture {
namespace {

using OrvoDomain::Track;
using OrvoPipeline::FrontEnd;
using OrvoPipeline::FrontEndComponents;
using OrvoPipeline::PipelineRunnerConfig;
using OrvoUI::Model::NoiseFilter;
using OrvoUI::Model::SpeakerEngine;

struct Step {
    const char* name;
    // None for a feature that reads no model files.
    std::optional<SpeechModels::Model> model;
    std::set<Track> tracks;
    std::function<void(PipelineRunnerConfig&)> change;
    // Moves only this step's factory; taking over the whole of `from` would overwrite what earlier
    // steps have put in `into`.
    std::function<void(FrontEndComponents& from, FrontEndComponents& into)> take;
};

// List order is load order, and so the order of the notes; a feature that is off has no step and
// leaves no note.
std::vector<Step> steps(const OrvoUI::Model::CaptureFrontEnd& choice) {
    std::vector<Step> list;
    if (choice.echoCancellation) {
        list.push_back({"Echo cancellation",
                        std::nullopt,
                        {Track::me, Track::others},
                        [](PipelineRunnerConfig& c) {
                            c.frontEnd.echoCancellation = FrontEnd::EchoCancellerKind::ambrel;
                        },
                        [](FrontEndComponents& from, FrontEndComponents& into) {
                            into.makeEchoCanceller = std::move(from.makeEchoCanceller);
                        }});
    }
    if (choice.noiseFilter != NoiseFilter::off) {
        // Copied so that the lambdas stored in the step own the value and do not refer back to the
        // caller's choice.
        const NoiseFilter filter = choice.noiseFilter;
        list.push_back(
            {"Noise filter",
             filter == NoiseFilter::rnnoise ? SpeechModels::rnnoise() : SpeechModels::denoiser(),
             {Track::me},
             [filter](PipelineRunnerConfig& c) {
                 c.frontEnd.denoiser = CaptureFrontEndConfig::denoiser(filter);
                 c.frontEnd.denoiseTracks = {Track::me};
                 c.frontEnd.denoiseTarget = FrontEnd::DenoiseTarget::vad;
             },
             [](FrontEndComponents& from, FrontEndComponents& into) {
                 into.makeDenoiser = std::move(from.makeDenoiser);
             }});
    }
    // With another speaker engine the feature is left out silently: no step, so no note.
    if (choice.dropBackground && choice.speakerEngine == SpeakerEngine::hybrid) {
        list.push_back({"Background voices",
                        SpeechModels::finalDiarizer(),
                        {Track::me},
                        [](PipelineRunnerConfig& c) {
                            c.micSpeakers.mode = OrvoPipeline::MicSpeakers::Mode::dropBackground;
                        },
                        [](FrontEndComponents& from, FrontEndComponents& into) {
                            into.makeMicDiarizer = std::move(from.makeMicDiarizer);
                        }});
    }
    return list;
}

}  // namespace

FrontEndLoad FrontEndModels::load(const OrvoUI::Model::CaptureFrontEnd& frontEnd) const {
    FrontEndLoad result;
    for (const Step& step : steps(frontEnd)) {
        // Checked before loading, so missing files get a note of their own and the loader is not
        // called for them. A step without a model goes straight to loading.
        if (step.model && !SpeechModels::missing({*step.model}, cache).empty()) {
            result.notes.push_back(std::string(step.name) +
                                   " skipped: its speech files are not installed");
            continue;
        }
        // Fresh for each step: otherwise the loader would be asked again for the features of the
        // steps before.
        PipelineRunnerConfig config;
        config.frontEnd = FrontEnd::off();
        step.change(config);
        try {
            FrontEndComponents loaded = loadStep(config, step.tracks);
            step.take(loaded, result.components);
            // What else the step returned is released here.
        } catch (...) {
            captureLog().error("front-end model did not load ({}): {}", platform::pub(step.name),
                               platform::pub(platform::currentExceptionTypeName()));
            result.notes.push_back(std::string(step.name) + " skipped: it could not load");
        }
    }
    return result;
}

FrontEndModels FrontEndModels::system(std::filesystem::path cache, bool offline,
                                      std::shared_ptr<OrvoEngine::SpeechEngine> engine) {
    FrontEndModels models;
    models.cache = std::move(cache);
    // The lambda shares ownership of the engine, so the engine lives at least as long as any copy
    // of the loader.
    models.loadStep = [offline, engine = std::move(engine)](const PipelineRunnerConfig& config,
                                                            const std::set<Track>& tracks) {
        return engine->loadFrontEnd(config, tracks, offline);
    };
    return models;
}

}  // namespace OrvoCapture
