/*
 * Loads the models up front, then puts each track's share in a one-shot box that the returned
 * factories empty on request. The factories capture the box maps by value, but the maps hold
 * shared pointers, so copies of a factory still draw from the same boxes. Both loops load on first
 * use: an empty track set loads nothing, and without a refined track no pipeline is loaded.
 */
#include "OrvoSpeech/UnifiedDiarizationLoader.h"

#include "OrvoSpeech/Community1Stages.h"
#include "OrvoSpeech/FrontEndLoaderError.h"
#include "OrvoSpeech/Handoff.h"
#include "OrvoSpeech/HybridDiarization.h"

#include <map>
#include <memory>
#include <string>

namespace OrvoSpeech::UnifiedDiarizationLoader {

using OrvoDomain::Track;
using ZadidiRIR::Community1DiarizationPipeline;

namespace {

template <class T>
using Boxes = std::map<Track, std::shared_ptr<Handoff<std::shared_ptr<T>>>>;

// An absent box and an emptied one both leave `taken` empty, so an unknown track and a second
// request for the same track raise the same error.
template <class T>
std::shared_ptr<T> takeFrom(const Boxes<T>& boxes, Track track, const std::string& name) {
    const auto box = boxes.find(track);
    std::optional<std::shared_ptr<T>> taken;
    if (box != boxes.end()) taken = box->second->take();
    if (!taken) throw FrontEndLoaderError::notLoaded(name + std::string(rawValue(track)));
    return std::move(*taken);
}

}  // namespace

OrvoPipeline::UnifiedDiarizationComponents load(
    const MLXCommon::CoreMLLoader& loader, const OrvoPipeline::UnifiedDiarization::Config& config,
    const std::set<Track>& tracks, bool offline,
    const OrvoPipeline::WindowedDiarizer::Config& window) {
    // A throw below drops the boxes, which releases everything loaded so far.
    Boxes<Community1Stages> analyzers;
    std::optional<std::string> embeddingModel;
    // The tracks' analyzers share one pair of networks.
    std::shared_ptr<Community1Stages> loaded;
    for (Track track : tracks) {
        if (!loaded) loaded = Community1Stages::load(loader, offline);
        // The first track gets the loaded instance itself and later ones a sibling from
        // sharingNetworks(), so the boxes do not hold one analyzer object twice.
        auto stages = analyzers.empty() ? loaded : loaded->sharingNetworks();
        embeddingModel = stages->embeddingModel();
        analyzers[track] =
            std::make_shared<Handoff<std::shared_ptr<Community1Stages>>>(std::move(stages));
    }
    // So do the refined tracks' final passes: a pipeline's diarize() keeps
    // nothing between calls, so both tracks' blocks may run on it at once.
    Boxes<Community1DiarizationPipeline> pipelines;
    std::shared_ptr<Community1DiarizationPipeline> pipeline;
    for (Track track : tracks) {
        if (config.refineTracks.count(track) == 0) continue;
        if (!pipeline) pipeline = HybridDiarization::loadPipeline(loader, offline);
        pipelines[track] =
            std::make_shared<Handoff<std::shared_ptr<Community1DiarizationPipeline>>>(pipeline);
    }

    OrvoPipeline::UnifiedDiarizationComponents components;
    components.makeAnalyzer =
        [analyzers](Track track) -> std::shared_ptr<OrvoPipeline::SpeakerWindowAnalyzer> {
        return takeFrom(analyzers, track, "Community-1 stages for ");
    };
    // Without a refined track makeFinal stays as the components were constructed, and no factory
    // is set that could only throw.
    if (!pipelines.empty()) {
        components.makeFinal = [pipelines, window](Track track) {
            return HybridDiarization::windowedCommunity1(
                takeFrom(pipelines, track, "Community-1 for "), window,
                ZadidiRIR::Community1SpeakerBounds::inferred());
        };
    }
    components.embeddingModel = std::move(embeddingModel);
    return components;
}

}  // namespace OrvoSpeech::UnifiedDiarizationLoader
