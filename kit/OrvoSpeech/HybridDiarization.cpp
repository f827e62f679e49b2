/*
 * Builds speaker diarizers in two stages: the models load at once, so a loading error reaches the
 * caller early, and a factory called later turns them into a diarizer. Each factory keeps its
 * model in a shared Handoff, so copies of the factory draw on the same model and a call that finds
 * it gone throws. The windowed diarizer feeds its blocks to the Community-1 pipeline and converts
 * the results; load puts a live Sortformer session in front of such a windowed pass.
 */
#include "OrvoSpeech/HybridDiarization.h"

#include "MLXCommon/ThreadBudget.h"
#include "OrvoPipeline/HybridDiarizer.h"
#include "OrvoSpeech/FrontEndLoaderError.h"
#include "OrvoSpeech/Handoff.h"
#include "OrvoSpeech/SortformerAdapter.h"

#include <string>
#include <utility>

namespace OrvoSpeech::HybridDiarization {

using ZadidiRIR::Community1DiarizationPipeline;

std::shared_ptr<Community1DiarizationPipeline> loadPipeline(const MLXCommon::CoreMLLoader& loader,
                                                            bool offline) {
    return Community1DiarizationPipeline::fromPretrained(
        loader, std::string(finalModelId), std::nullopt, offline,
        ZadidiRIR::Community1Config::defaultConfig(),
        MLXCommon::MLComputeUnits::cpuAndNeuralEngine);
}

std::shared_ptr<OrvoPipeline::WindowedDiarizer> windowedCommunity1(
    std::shared_ptr<Community1DiarizationPipeline> pipeline,
    const OrvoPipeline::WindowedDiarizer::Config& config,
    const ZadidiRIR::Community1SpeakerBounds& bounds, BlockObserver observer) {
    // The block function runs on the diarizer's one worker, so the counter
    // needs no lock.
    auto diarizeBlock = [pipeline = std::move(pipeline), bounds, observer = std::move(observer),
                         index = std::int64_t{0}](const std::vector<float>& samples) mutable {
        const MLXCommon::TensorConsumerScope consumer(MLXCommon::TensorConsumer::speakers);
        // The rate is fixed, so blocks must arrive as 16 kHz samples; nothing here resamples them.
        const ZadidiRIR::DiarizationResult result = pipeline->diarize(samples, 16000, bounds);
        OrvoPipeline::BlockDiarization block;
        block.spans.reserve(result.segments.size());
        for (const auto& segment : result.segments) {
            block.spans.push_back(
                {{static_cast<double>(segment.startTime), static_cast<double>(segment.endTime)},
                 segment.speakerId});
        }
        // An embedding's key is its position in the result, starting at 0, while spans carry
        // speakerId unchanged. Matching a span to its embedding therefore relies on both using the
        // same numbering.
        for (std::size_t k = 0; k < result.speakerEmbeddings.size(); ++k) {
            block.embeddings[static_cast<std::int64_t>(k)] = result.speakerEmbeddings[k];
        }
        // The observer gets the block by reference before it is returned, so it must copy what it
        // wants to keep. If it throws, the block is not returned and index does not advance.
        if (observer) observer(index, static_cast<std::int64_t>(samples.size()), block);
        ++index;
        return block;
    };
    return std::make_shared<OrvoPipeline::WindowedDiarizer>(config, std::move(diarizeBlock));
}

ZadidiRIR::Community1SpeakerBounds speakerBounds(std::optional<std::int64_t> speakers,
                                                 std::optional<std::int64_t> maxSpeakers) {
    ZadidiRIR::Community1SpeakerBounds bounds;
    bounds.exact = std::nullopt;
    bounds.minimum = 1;
    // maxSpeakers wins when both are given: speakers 3 with maxSpeakers 5 allows up to 5. With
    // speakers 3 alone the result may still have fewer than 3, and with neither the maximum stays
    // unset.
    bounds.maximum = maxSpeakers ? maxSpeakers : speakers;
    return bounds;
}

WindowedFactory loadWindowedCommunity1(const MLXCommon::CoreMLLoader& loader, bool offline,
                                       const OrvoPipeline::WindowedDiarizer::Config& config,
                                       std::optional<std::int64_t> speakers,
                                       std::optional<std::int64_t> maxSpeakers,
                                       BlockObserver observer) {
    // std::function may copy the returned lambda, and its captures are const when it runs. A
    // shared Handoff lets the model be moved out all the same, once across all copies.
    auto pipeline = std::make_shared<Handoff<std::shared_ptr<Community1DiarizationPipeline>>>(
        loadPipeline(loader, offline));
    auto observers = std::make_shared<Handoff<BlockObserver>>(std::move(observer));
    const ZadidiRIR::Community1SpeakerBounds bounds = speakerBounds(speakers, maxSpeakers);
    return [pipeline, observers, config, bounds]() {
        // Taking the pipeline comes first, so a repeated call throws here before it touches the
        // observer.
        auto taken = pipeline->take();
        if (!taken) throw FrontEndLoaderError::notLoaded("Community-1");
        return windowedCommunity1(std::move(*taken), config, bounds,
                                  observers->take().value_or(BlockObserver{}));
    };
}

DiarizerFactory load(const MLXCommon::CoreMLLoader& loader, bool offline,
                     const OrvoPipeline::WindowedDiarizer::Config& window,
                     std::optional<std::int64_t> maxSpeakers) {
    // The session is a move-only unique_ptr, which a std::function cannot hold directly; the
    // shared Handoff makes the lambda copyable. A failure here also spares loading the second
    // model.
    auto session =
        std::make_shared<Handoff<std::unique_ptr<ZadidiRIR::SortformerStreamingSession>>>(
            SortformerAdapter::load(loader, offline));
    // No speaker count is passed, so maxSpeakers alone sets the upper bound, and these blocks have
    // no observer.
    WindowedFactory final =
        loadWindowedCommunity1(loader, offline, window, std::nullopt, maxSpeakers);
    return [session, final = std::move(final)]() -> std::shared_ptr<OrvoPipeline::Diarizer> {
        // The session is used up before final() takes the pipeline, so the factory cannot be
        // called again even if final() throws.
        auto taken = session->take();
        if (!taken) throw FrontEndLoaderError::notLoaded("Sortformer");
        auto live = std::make_shared<SortformerAdapter>(std::move(*taken));
        return std::make_shared<OrvoPipeline::HybridDiarizer>(std::move(live), final());
    };
}

}  // namespace OrvoSpeech::HybridDiarization
