/*
 * Gives speech probabilities for successive 512 sample chunks, either from the chunk kernel or
 * from a Core ML model, and builds whole-recording detection on top. processChunk puts the end of
 * the previous chunk in front of the new one and hands both to the chosen engine. That context and
 * the recurrent state persist between calls, so chunks of one stream must arrive in order, with
 * resetState between streams. detectSpeech resets the state itself, scores the recording chunk by
 * chunk and leaves the segmenting to VADPipeline.
 */
#include "ZadidiRIR/SileroVADModel.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "Error/ProgrammingError.h"
#include "ZadidiRIR/CompiledBundle.h"
#include "ZadidiRIR/DetectorAudio.h"
#include "ZadidiRIR/SileroChunkKernel.h"
#include "ZadidiRIR/SileroVADNetwork.h"
#include "ZadidiRIR/VADPipeline.h"

#include <c10/util/Half.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;
using AudioCommon::SpeechSegment;

namespace {

constexpr std::int64_t stateSize = 128;

// Goes to 16 bits and back, so the value stays a float but keeps only half precision: 0.1 becomes
// about 0.099976.
float toHalfPrecision(float value) {
    return static_cast<float>(c10::Half(value));
}

std::vector<float> halfRounded(std::span<const float> values) {
    std::vector<float> rounded(values.size());
    std::transform(values.begin(), values.end(), rounded.begin(), toHalfPrecision);
    return rounded;
}

// An empty or inconsistent array gives no value, which scoreOnRunner treats as a failed
// prediction.
std::optional<float> firstElement(const MLXCommon::MLMultiArray& array) {
    if (array.elementCount() < 1 || !array.isConsistent()) return std::nullopt;
    if (array.dataType() == MLXCommon::MLMultiArrayDataType::int32) {
        return static_cast<float>(array.ints().front());
    }
    return MLXCommon::contiguousFloats(array).front();
}

}  // namespace

// These strings must stay in step with the parser below, which accepts exactly these spellings.
std::string_view rawValue(SileroVADEngine engine) {
    return engine == SileroVADEngine::mlx ? "mlx" : "coreml";
}

std::optional<SileroVADEngine> sileroVADEngineFromRawValue(std::string_view text) {
    if (text == "mlx") return SileroVADEngine::mlx;
    if (text == "coreml") return SileroVADEngine::coreml;
    return std::nullopt;
}

// The relative paths an engine's folder holds; fromFolder opens the same weights file or bundle.
std::vector<std::string> SileroVADModel::folderFiles(SileroVADEngine engine) {
    if (engine == SileroVADEngine::mlx) return {"model.safetensors"};
    return {"config.json", "silero_vad.mlmodelc/coremldata.bin", "silero_vad.mlmodelc/model.mil",
            "silero_vad.mlmodelc/weights/weight.bin"};
}

std::shared_ptr<SileroVADModel> SileroVADModel::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::optional<std::string>& modelId,
    SileroVADEngine engine, const std::optional<fs::path>& cacheDir, bool offlineMode,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    // The engine decides the default model id, the extra files to fetch and the progress text.
    const bool mlx = engine == SileroVADEngine::mlx;
    const std::string id =
        modelId.value_or(std::string(mlx ? defaultModelId : defaultCoreMLModelId));
    AudioCommon::reportProgress(progressHandler, 0.0, "Downloading model...");
    // A given cacheDir is used as it is, without a subfolder for the model id.
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(id);
    std::vector<std::string> extra;
    if (!mlx) extra = {"silero_vad.mlmodelc/**", "config.json"};
    const char* text = mlx ? "Downloading weights..." : "Downloading CoreML model...";
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        id, folder, extra, offlineMode, std::nullopt, [&](double fraction) {
            // The download fills the first 0.8 of the progress, so half a download reports 0.4.
            // fromFolder continues at 0.8.
            AudioCommon::reportProgress(progressHandler, 0.8 * fraction, text);
        });
    return fromFolder(folder, engine, id, coreML, progressHandler);
}

std::shared_ptr<SileroVADModel> SileroVADModel::fromFolder(
    const fs::path& folder, SileroVADEngine engine, const std::string& modelId,
    const MLXCommon::CoreMLLoader& coreML, const AudioCommon::ModelLoadProgress& progressHandler) {
    if (engine == SileroVADEngine::mlx) {
        AudioCommon::reportProgress(progressHandler, 0.8, "Loading model...");
        // The weights must be loaded before the model is constructed, because its constructor
        // packs them into the chunk kernel. Weights loaded into the network afterwards would not
        // reach the scores.
        auto network = std::make_shared<SileroVADNetwork>();
        SileroWeightLoader::loadWeights(*network, folder);
        AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
        return std::make_shared<SileroVADModel>(std::move(network));
    }
    AudioCommon::reportProgress(progressHandler, 0.8, "Loading CoreML model...");
    auto model = loadCompiledBundle(coreML, folder / "silero_vad.mlmodelc", modelId,
                                    MLXCommon::MLComputeUnits::cpuAndNeuralEngine);
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return std::shared_ptr<SileroVADModel>(new SileroVADModel(std::move(model)));
}

// The kernel is built from *network_, so network must not be null and network_ has to be declared
// before kernel_: members are initialised in declaration order, not in the order written here.
SileroVADModel::SileroVADModel(std::shared_ptr<SileroVADNetwork> network)
    : engine_(SileroVADEngine::mlx),
      network_(std::move(network)),
      kernel_(std::make_unique<SileroChunkKernel>(*network_)),
      context_(contextSamples, 0.0f) {}

SileroVADModel::SileroVADModel(std::shared_ptr<MLXCommon::MLModel> coreMLModel)
    : engine_(SileroVADEngine::coreml),
      coremlModel_(std::move(coreMLModel)),
      context_(contextSamples, 0.0f) {}

// Defined here, where SileroChunkKernel is a complete type, as the unique_ptr needs to delete it.
SileroVADModel::~SileroVADModel() = default;

float SileroVADModel::processChunk(std::span<const float> samples) {
    if (static_cast<std::int64_t>(samples.size()) != chunkSamples) {
        platform::programmingError("SileroVADModel: a chunk holds ", std::to_string(samples.size()),
                                   " samples, not 512");
    }
    // Context first, then the chunk: 64 + 512 = 576 samples, the length the kernel expects.
    input_.assign(context_.begin(), context_.end());
    input_.insert(input_.end(), samples.begin(), samples.end());
    // The last 64 samples become the next call's context. This has to follow the assembly of
    // input_, which still needs the old ones, and it happens even when the prediction then fails.
    std::copy(samples.end() - contextSamples, samples.end(), context_.begin());
    if (engine_ == SileroVADEngine::mlx) return scoreOnNetwork(input_);
    // After unload() the Core ML engine scores 0, while the other engine reports a programming
    // error.
    if (!coremlModel_) return 0.0f;
    return scoreOnRunner(input_);
}

float SileroVADModel::scoreOnNetwork(std::span<const float> input) {
    if (!kernel_) {
        platform::programmingError("MLX network not loaded");
    }
    return kernel_->score(input, h_, c_, hasState_);
}

float SileroVADModel::scoreOnRunner(std::span<const float> input) {
    using MLXCommon::MLMultiArray;
    // The first chunk after construction or a reset starts from zero states of shape [1, 1, 128].
    if (!coremlH_) {
        coremlH_ = MLMultiArray{{1, 1, stateSize}, std::vector<float>(stateSize, 0.0f)};
        coremlC_ = coremlH_;
    }
    try {
        MLXCommon::MLFeatures inputs;
        // Only the audio is rounded to half precision here; the states go back in as the model
        // returned them.
        inputs["audio"] =
            MLMultiArray{{1, 1, static_cast<std::int64_t>(input.size())}, halfRounded(input)};
        inputs["h"] = *coremlH_;
        inputs["c"] = *coremlC_;
        MLXCommon::MLFeatures outputs = coremlModel_->prediction(inputs);
        auto h = outputs.find("h_out");
        auto c = outputs.find("c_out");
        auto p = outputs.find("probability");
        std::optional<float> probability;
        if (p != outputs.end()) probability = firstElement(p->second);
        // All three outputs are checked before a state is replaced, so a failed prediction keeps
        // the states of the last good chunk.
        if (h == outputs.end() || c == outputs.end() || !probability) {
            throw AudioModelError::inferenceFailed("Silero VAD",
                                                   "missing 'h_out', 'c_out' or 'probability'");
        }
        coremlH_ = std::move(h->second);
        coremlC_ = std::move(c->second);
        return toHalfPrecision(*probability);
    } catch (const std::exception& error) {
        // Counts across streams: resetState does not clear it. The log lines come at failures 1,
        // 101, 201 and so on.
        ++failedPredictions_;
        // The first failure and every hundredth after it: a broken bundle
        // fails 31 times a second.
        if (failedPredictions_ % 100 == 1) {
            AudioCommon::AudioLog::inference().error(
                "Silero CoreML prediction failed ({} so far), scoring 0: {}",
                platform::pub(failedPredictions_),
                platform::pub(AudioCommon::describeError(error)));
        }
        // A failure does not reach the caller as an exception; the chunk just counts as no speech.
        return 0.0f;
    }
}

// Clears the state of both engines and the audio context, so that nothing of the last stream
// affects the next. With hasState_ false the kernel starts from zeros.
void SileroVADModel::resetState() {
    h_.clear();
    c_.clear();
    hasState_ = false;
    coremlH_.reset();
    coremlC_.reset();
    std::fill(context_.begin(), context_.end(), 0.0f);
}

std::vector<SpeechSegment> SileroVADModel::detectSpeech(std::span<const float> audio,
                                                        std::int64_t rate) {
    return detectSpeech(audio, rate, VADConfig::sileroDefault());
}

std::vector<SpeechSegment> SileroVADModel::detectSpeech(std::span<const float> audio,
                                                        std::int64_t rate,
                                                        const VADConfig& config) {
    std::vector<float> converted;
    // converted is declared outside the call because the returned samples may lie in it; it must
    // live as long as they are read.
    const auto at16k = audioAtRate(audio, rate, sampleRate, "Silero", converted);
    if (!at16k) return {};
    const std::span<const float> samples = *at16k;
    // Discards the state of a stream in progress, so one object should not serve processChunk and
    // detectSpeech interleaved.
    resetState();
    std::vector<float> probabilities;
    std::vector<float> chunk(chunkSamples);
    // The last chunk may be partial: 1300 samples give three chunks, the third with 276 samples
    // and 236 zeros.
    for (std::size_t start = 0; start < samples.size(); start += chunkSamples) {
        const std::size_t count = std::min<std::size_t>(chunkSamples, samples.size() - start);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), count, chunk.begin());
        // The buffer is reused, so without this the end of the previous chunk would follow the
        // last samples.
        std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(count), chunk.end(), 0.0f);
        probabilities.push_back(processChunk(chunk));
    }
    if (probabilities.empty()) return {};
    // The caller's settings are kept except for the window, which is stretched over the whole
    // recording with no overlap. Each probability covers 512 / 16000 = 0.032 s, so 100 of them
    // make one window of 3.2 s.
    VADConfig windows = config;
    const auto n = static_cast<std::int64_t>(probabilities.size());
    windows.windowDuration = static_cast<float>(n) * 0.032f;
    windows.stepRatio = 1.0f;
    return VADPipeline{windows, sampleRate, n}.binarize(probabilities);
}

// May be called repeatedly; later calls return at once. The kernel holds its own copy of the
// weights, so clearing the network's parameters alone would not release them.
void SileroVADModel::unload() {
    if (!loaded_) return;
    if (network_) network_->clearParameters();
    kernel_.reset();
    coremlModel_.reset();
    loaded_ = false;
}

// A Core ML model has no network here and therefore reports 0, as an unloaded model does.
std::int64_t SileroVADModel::memoryFootprint() const {
    // The parameters' bytes, as every model reports them; the chunk path's
    // repacked copy of the same weights is not counted again.
    if (!loaded_ || !network_) return 0;
    return network_->parameterMemoryBytes();
}

}  // namespace ZadidiRIR
