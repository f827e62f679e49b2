/*
 * Implements the speech engine by handing each load to the loader of its model and returning the
 * result behind the pipeline's interfaces. Voice activity, diarization and front-end loads share
 * one runner; the recognizer and the translator load without it and are warmed up before they are
 * returned. Download stops and shared transfers act on the copy of the download code linked here,
 * so they have to be in place before a load starts. Checkpoint conversion picks its converter by
 * kind, and the thread setting becomes a budget for model work.
 */
#include "OrvoEngine/Module/LibtorchEngine.h"

#include "AudioCommon/DownloadContext.h"
#include "AudioCommon/FileTransfers.h"
#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/ThreadBudget.h"
#include "OrvoSpeech/FrontEndLoader.h"
#include "OrvoSpeech/FrontEndLoaderError.h"
#include "OrvoSpeech/Handoff.h"
#include "OrvoSpeech/HybridDiarization.h"
#include "OrvoSpeech/Qwen3Model.h"
#include "OrvoSpeech/Qwen3Transcriber.h"
#include "OrvoSpeech/SileroVADAdapter.h"
#include "OrvoSpeech/SortformerAdapter.h"
#include "OrvoSpeech/SpeechNetworks.h"
#include "OrvoSpeech/UnifiedDiarizationLoader.h"
#include "OrvoTranslation/M2M100Translator.h"
#include "Qwen3ASR/CheckpointConverter.h"
#include "SpeechEnhancement/DeepFilterNet3CheckpointConverter.h"
#include "ZadidiRIR/SileroCheckpointConverter.h"
#include "ZadidiRIR/SileroVADModel.h"
#include "ZadidiRIR/SpeakerCheckpointConverter.h"
#include "ZadidiRIR/VADConfig.h"

#include <utility>

namespace OrvoEngine {
namespace {

std::shared_ptr<const MLXCommon::CoreMLLoader> speechRunner() {
    auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
    // Registered before the loader takes the registry, because the loader is shared as const from
    // then on.
    OrvoSpeech::registerSpeechNetworks(*registry);
    return std::make_shared<const MLXCommon::CoreMLLoader>(std::move(registry));
}

class M2M100Adapter final : public Translator {
  public:
    explicit M2M100Adapter(std::shared_ptr<OrvoTranslation::M2M100Translator> inner)
        : inner_(std::move(inner)) {}

    std::vector<Result> translate(const std::vector<Item>& items) override {
        std::vector<OrvoTranslation::M2M100Translator::Item> given;
        given.reserve(items.size());
        for (const Item& item : items) given.push_back({item.text, item.source, item.target});
        std::vector<Result> results;
        // Results keep the order of the outcomes. A text that fails becomes a Failure at its own
        // place, so one bad item does not lose the others of its batch.
        for (auto& outcome : inner_->translate(given)) {
            if (auto* text = std::get_if<std::string>(&outcome)) {
                results.emplace_back(std::move(*text));
            } else {
                results.emplace_back(
                    Failure{std::get<OrvoTranslation::M2M100Error>(outcome).userDescription()});
            }
        }
        return results;
    }

  private:
    std::shared_ptr<OrvoTranslation::M2M100Translator> inner_;
};

}  // namespace

std::shared_ptr<OrvoSpeech::Qwen3Transcriber> loadQwen(const std::string& modelId,
                                                       const std::optional<std::string>& language,
                                                       bool offline,
                                                       const Qwen3ModelLoad& loadModel) {
    using OrvoSpeech::Qwen3Transcriber;
    // A given loadModel replaces the standard load; an empty one selects it.
    std::shared_ptr<OrvoSpeech::Qwen3Model> model =
        loadModel ? loadModel(modelId, offline) : Qwen3Transcriber::load(modelId, offline);
    // Warmed up with the same language the transcriber is made for, so that the first-run cost
    // falls into the load; if this throws, no transcriber is returned.
    Qwen3Transcriber::warmUp(*model, language);
    return std::make_shared<Qwen3Transcriber>(std::move(model), modelId, language,
                                              Qwen3Transcriber::defaultMLXCacheLimitMB);
}

std::shared_ptr<Translator> translatorOver(
    std::shared_ptr<OrvoTranslation::M2M100Translator> translator) {
    return std::make_shared<M2M100Adapter>(std::move(translator));
}

LibtorchEngine::LibtorchEngine() : runner_(speechRunner()) {}

LibtorchEngine::LibtorchEngine(std::shared_ptr<const MLXCommon::CoreMLLoader> runner)
    : runner_(std::move(runner)) {}

std::shared_ptr<OrvoPipeline::Transcriber> LibtorchEngine::loadRecognizer(
    const std::optional<std::string>& language, bool offline) {
    return loadQwen(recognizerId, language, offline);
}

std::shared_ptr<AudioCommon::StreamingVADProvider> LibtorchEngine::loadVoiceModel(bool offline) {
    // The array engine's Silero runs here; its compiled form does not.
    return ZadidiRIR::SileroVADModel::fromPretrained(
        *runner_, std::nullopt, ZadidiRIR::SileroVADEngine::mlx, std::nullopt, offline);
}

std::shared_ptr<OrvoPipeline::VoiceActivityDetector> LibtorchEngine::voiceActivityDetector(
    std::shared_ptr<AudioCommon::StreamingVADProvider> model) {
    // Each call makes a new adapter over the model it is given, which the caller can keep sharing.
    return std::make_shared<OrvoSpeech::SileroVADAdapter>(std::move(model),
                                                          ZadidiRIR::VADConfig::sileroDefault());
}

DiarizerFactory LibtorchEngine::loadHybridDiarizer(bool offline) {
    // loadUnifiedDiarization passes the same five values; the two agree only if they are changed
    // together.
    return OrvoSpeech::HybridDiarization::load(*runner_, offline, {600, 300, 5, 0.6, true},
                                               std::nullopt);
}

DiarizerFactory LibtorchEngine::loadSortformerDiarizer(bool offline) {
    // The session is loaded here, so a failed load shows up now and not when the factory is
    // called. A unique_ptr held by the lambda itself would make it move-only; the shared handoff
    // keeps the factory copyable, with its copies drawing on the same session.
    auto session = std::make_shared<
        OrvoSpeech::Handoff<std::unique_ptr<ZadidiRIR::SortformerStreamingSession>>>(
        OrvoSpeech::SortformerAdapter::load(*runner_, offline));
    return [session]() -> std::shared_ptr<OrvoPipeline::Diarizer> {
        auto taken = session->take();
        // The session can be given away once. A second call to the factory, or to a copy of it,
        // finds none left and throws.
        if (!taken) throw OrvoSpeech::FrontEndLoaderError::notLoaded("Sortformer");
        return std::make_shared<OrvoSpeech::SortformerAdapter>(std::move(*taken));
    };
}

OrvoPipeline::UnifiedDiarizationComponents LibtorchEngine::loadUnifiedDiarization(bool offline) {
    return OrvoSpeech::UnifiedDiarizationLoader::load(
        *runner_, OrvoPipeline::UnifiedDiarization::Config{},
        {OrvoDomain::Track::me, OrvoDomain::Track::others}, offline,
        OrvoPipeline::WindowedDiarizer::Config{600, 300, 5, 0.6, true});
}

OrvoPipeline::FrontEndComponents LibtorchEngine::loadFrontEnd(
    const OrvoPipeline::PipelineRunnerConfig& config, const std::set<OrvoDomain::Track>& tracks,
    bool offline) {
    return OrvoSpeech::FrontEndLoader::load(
        *runner_, config, tracks, offline,
        OrvoSpeech::DeepFilterNetDenoiser::Config{1.0, 1.0, 0.1});
}

std::shared_ptr<Translator> LibtorchEngine::loadTranslator(const std::filesystem::path& root,
                                                           int bits) {
    auto translator = std::make_shared<OrvoTranslation::M2M100Translator>(root, bits, 128);
    // Warming up before the adapter is made puts the first-run cost into the load, and an error
    // there reaches the loading caller instead of the first translation.
    translator->warmUp();
    return translatorOver(std::move(translator));
}

void LibtorchEngine::convertCheckpoint(const AudioCommon::CheckpointConversion& request,
                                       const AudioCommon::ConversionProgress& progress,
                                       std::stop_token stop) {
    // The qualified call runs the base class's version directly; an unqualified one would come
    // back to this method without end. The last branch takes every kind not named above it, so a
    // new kind that needs another converter has to get its own branch before it. Only one branch
    // runs, so stop is moved once.
    if (request.kind == AudioCommon::CheckpointKind::translator)
        SpeechEngine::convertCheckpoint(request, progress, std::move(stop));
    else if (request.kind == AudioCommon::CheckpointKind::voiceActivity)
        ZadidiRIR::SileroCheckpointConverter::convert(request, progress, std::move(stop));
    else if (request.kind == AudioCommon::CheckpointKind::speakers)
        ZadidiRIR::SpeakerCheckpointConverter::convert(request, progress, std::move(stop));
    else if (request.kind == AudioCommon::CheckpointKind::denoiser)
        SpeechEnhancement::DeepFilterNet3CheckpointConverter::convert(request, progress,
                                                                      std::move(stop));
    else
        Qwen3ASR::CheckpointConverter::convert(request, progress, std::move(stop));
}

void LibtorchEngine::runWithDownloadStop(std::stop_token stop, const std::function<void()>& load) {
    // This engine's loaders read the scope of the copy of the download code
    // they are linked with: in the module, the module's.
    const AudioCommon::DownloadStopScope downloads(std::move(stop));
    // The scope lasts for this call and also ends when the load throws.
    load();
}

void LibtorchEngine::shareFileTransfers(std::shared_ptr<AudioCommon::FileTransfers> transfers) {
    // The registry the loaders' copy of the download code claims files in:
    // in the module, the module's, until it takes the program's.
    AudioCommon::FileTransfers::share(std::move(transfers));
}

void LibtorchEngine::setModelThreads(int threads) {
    // The topology does not change while the app runs.
    static const int automatic = MLXCommon::automaticModelThreads(MLXCommon::physicalCores());
    // A positive number is taken as given: 6 means 6 threads. Zero and below choose the automatic
    // count worked out from the physical cores.
    const int count = threads > 0 ? threads : automatic;
    MLXCommon::configureThreadBudget(MLXCommon::splitModelThreads(count));
    // Model work outside both shares (translation, the earlier speaker
    // engine) stays within the budget too.
    MLXCommon::configureTensorThreads(count);
}

}  // namespace OrvoEngine
