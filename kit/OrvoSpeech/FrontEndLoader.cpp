/*
 * Loads the front-end models a run needs and wraps them in factories the run calls later. Loading
 * happens up front, so a missing model fails before the run starts and not in the middle of it.
 * Models that serve a single user wait in a Handoff box until their factory takes them. A setting
 * that is off leaves its factory unassigned, so users must check for that.
 */
#include "OrvoSpeech/FrontEndLoader.h"

#include "AudioCommon/ModelCache.h"
#include "OrvoPipeline/RNNoiseDenoiser.h"
#include "OrvoPipeline/RNNoiseModel.h"
#include "OrvoSpeech/AmbrelEchoCancellerAdapter.h"
#include "OrvoSpeech/FrontEndLoaderError.h"
#include "OrvoSpeech/Handoff.h"
#include "OrvoSpeech/HybridDiarization.h"
#include "SpeechEnhancement/AmbrelEchoCanceller.h"

#include <map>
#include <memory>

namespace OrvoSpeech::FrontEndLoader {

using OrvoDomain::Track;
using OrvoPipeline::FrontEnd;

std::filesystem::path rnnoiseWeightsURL() {
    return AudioCommon::HuggingFaceDownloader::getCacheDirectory(std::string(rnnoiseCacheId)) /
           std::string(OrvoPipeline::RNNoiseModel::fileName);
}

OrvoPipeline::FrontEndComponents load(const MLXCommon::CoreMLLoader& loader,
                                      const OrvoPipeline::PipelineRunnerConfig& config,
                                      const std::set<Track>& tracks, bool offline,
                                      const DeepFilterNetDenoiser::Config& deepFilterNet) {
    // A throw below drops what was loaded so far with these locals.
    OrvoPipeline::FrontEndComponents components;
    switch (config.frontEnd.denoiser) {
        case FrontEnd::DenoiserKind::off:
            break;
        case FrontEnd::DenoiserKind::rnnoise: {
            auto model = std::make_shared<const OrvoPipeline::RNNoiseModel>(rnnoiseWeightsURL());
            // Ignores the track: each call makes a new denoiser, and all of them share the one
            // constant model.
            components.makeDenoiser = [model](Track) -> std::shared_ptr<OrvoPipeline::Denoiser> {
                return std::make_shared<OrvoPipeline::RNNoiseDenoiser>(model);
            };
            break;
        }
        case FrontEnd::DenoiserKind::deepFilterNet: {
            using Box = Handoff<std::shared_ptr<SpeechEnhancement::SpeechEnhancer>>;
            // A track gets a box only when it is both in this run and chosen for denoising, so no
            // enhancer is loaded for nothing.
            std::map<Track, std::shared_ptr<Box>> boxes;
            for (Track track : tracks) {
                if (config.frontEnd.denoiseTracks.count(track) == 0) continue;
                boxes[track] = std::make_shared<Box>(DeepFilterNetDenoiser::load(loader, offline));
            }
            // The boxes are held by shared pointer, because the factory may be copied and a
            // Handoff cannot be. All copies reach the same boxes, so a track's enhancer is still
            // given out once.
            components.makeDenoiser =
                [boxes, deepFilterNet](Track track) -> std::shared_ptr<OrvoPipeline::Denoiser> {
                const auto box = boxes.find(track);
                std::optional<std::shared_ptr<SpeechEnhancement::SpeechEnhancer>> enhancer;
                // A track without a box and a box already emptied both leave `enhancer` empty and
                // end in the same error.
                if (box != boxes.end()) enhancer = box->second->take();
                if (!enhancer) {
                    throw FrontEndLoaderError::notLoaded("DeepFilterNet3 for " +
                                                         std::string(rawValue(track)));
                }
                return std::make_shared<DeepFilterNetDenoiser>(std::move(*enhancer), deepFilterNet);
            };
            break;
        }
    }
    // Both tracks are required; with only one of them the setting has no effect and raises no
    // error.
    if (config.frontEnd.echoCancellation == FrontEnd::EchoCancellerKind::ambrel &&
        tracks.count(Track::me) != 0 && tracks.count(Track::others) != 0) {
        auto box =
            std::make_shared<Handoff<std::shared_ptr<SpeechEnhancement::AmbrelEchoCanceller>>>(
                SpeechEnhancement::AmbrelEchoCanceller::adaptiveOnly());
        components.makeEchoCanceller = [box]() -> std::shared_ptr<OrvoPipeline::EchoCanceller> {
            auto canceller = box->take();
            // A second call finds the box empty and throws, so two cancellers never share one
            // model.
            if (!canceller) throw FrontEndLoaderError::notLoaded("Ambrel");
            return std::make_shared<AmbrelEchoCancellerAdapter>(
                makeEchoFrameCanceller(std::move(*canceller)));
        };
    }
    // In the meOnly mode no microphone diarizer is loaded.
    if (config.micSpeakers.mode != OrvoPipeline::MicSpeakers::Mode::meOnly) {
        HybridDiarization::WindowedFactory windowed = HybridDiarization::loadWindowedCommunity1(
            loader, offline, OrvoPipeline::WindowedDiarizer::Config{600, 300, 5, 0.6, true},
            std::nullopt, std::nullopt);
        components.makeMicDiarizer = [windowed]() -> std::shared_ptr<OrvoPipeline::Diarizer> {
            return windowed();
        };
    }
    return components;
}

}  // namespace OrvoSpeech::FrontEndLoader
