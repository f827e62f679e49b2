/*
 * Turns a window of audio into per-frame speaker activity and speaker vectors with two networks.
 * The constructor reads the feature names from the bundle's configuration and opens both networks.
 * analyze() then runs segmentation, builds one frame mask per local speaker from its result, and
 * sends the three masks through the embedding network in a single call. embed() goes straight to
 * that second step with a mask from its caller. Both check their input sizes first, because the
 * private steps build fixed shapes from the samples without a check of their own.
 */
#include "OrvoSpeech/Community1Stages.h"

#include "AudioCommon/HuggingFaceDownloader.h"
#include "MLXCommon/ThreadBudget.h"
#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1CoreMLModels.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

namespace OrvoSpeech {

namespace fs = std::filesystem;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;
using ZadidiRIR::Community1Error;

namespace {

// 10 s at 16 kHz. windowSamples() in the header states the same number on its own, so the two must
// change together.
constexpr std::int64_t window = 160000;
constexpr std::int64_t frames = Community1Stages::framesPerWindow;
constexpr std::int64_t speakers = 3;
constexpr std::int64_t dimension = Community1Stages::dimension;

// Tells two failures apart in the message, a file that cannot be opened and text that is not JSON,
// but throws the same kind of error for both.
nlohmann::json readConfig(const fs::path& directory) {
    const fs::path file = directory / "config.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Community1Error::invalidBundle("cannot read " + file.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Community1Error::invalidBundle("cannot read " + file.string());
    // With the last argument false the parser does not throw; bad text, an empty file included,
    // comes back as a discarded value, which the next check turns into a bundle error.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded())
        throw Community1Error::invalidBundle("invalid JSON in " + file.string());
    // Anything but an object names nothing, so every default stays.
    return json.is_object() ? json : nlohmann::json::object();
}

// Overwrites `name` only when the section is an object and the key holds a string. In any other
// case the caller's value stays, which is how the defaults in Names survive a partial
// configuration.
void readName(const nlohmann::json& config, const char* section, const char* key,
              std::string& name) {
    const auto object = config.find(section);
    if (object == config.end() || !object->is_object()) return;
    const auto value = object->find(key);
    if (value != object->end() && value->is_string()) name = value->get<std::string>();
}

// Copies the values, so the array does not depend on the caller's buffer. The shape is not
// compared with the number of values here; callers must pass a matching pair.
MLMultiArray array(std::span<const float> values, std::vector<std::int64_t> shape) {
    return MLMultiArray{std::move(shape), std::vector<float>(values.begin(), values.end())};
}

// The result refers into `outputs`, so the map must outlive it. Callers keep the prediction in a
// local variable for that reason.
const MLMultiArray& output(const MLFeatures& outputs, const std::string& name,
                           const std::string& stage) {
    const auto found = outputs.find(name);
    if (found == outputs.end()) throw Community1Error::inference(stage, "missing output");
    return found->second;
}

// Compares the total number of elements, not the shape: {1, 589, 7} and {589, 7} both hold 4123
// values and both pass. The exact count is what lets callers index the result without further
// range checks.
std::vector<float> floats(const MLMultiArray& values, std::int64_t count) {
    if (values.elementCount() != count) {
        throw Community1Error::inference("output", "expected " + std::to_string(count) +
                                                       " values, got " +
                                                       std::to_string(values.elementCount()));
    }
    if (values.dataType() == MLMultiArrayDataType::int32) {
        throw Community1Error::inference(
            "output", "unsupported type " + std::to_string(rawValue(values.dataType())));
    }
    // Conversion errors are rethrown as Community1Error, so callers see one error type for every
    // unusable output.
    try {
        return MLXCommon::contiguousFloats(values);
    } catch (const MLXCommon::MLMultiArrayError& error) {
        throw Community1Error::inference("output", error.what());
    }
}

void requireWindow(std::span<const float> samples) {
    if (static_cast<std::int64_t>(samples.size()) != window) {
        throw Community1Error::inference("input", "expected " + std::to_string(window) +
                                                      " samples, got " +
                                                      std::to_string(samples.size()));
    }
}

}  // namespace

// Built once, on the first call, and kept for the life of the program, so the returned reference
// stays valid.
const std::vector<std::string>& Community1Stages::bundleFiles() {
    static const std::vector<std::string> files{"segmentation.mlmodelc/**", "embedding.mlmodelc/**",
                                                "plda.safetensors", "config.json"};
    return files;
}

// The configuration is read before either network is opened, so a broken one fails without the
// cost of a model load.
Community1Stages::Community1Stages(const fs::path& directory,
                                   MLXCommon::MLComputeUnits computeUnits,
                                   const MLXCommon::CoreMLLoader& loader) {
    const nlohmann::json config = readConfig(directory);
    readName(config, "segmentation", "input_name", names_.segInput);
    readName(config, "segmentation", "output_name", names_.segOutput);
    readName(config, "embedding", "waveform_input_name", names_.embWaveform);
    readName(config, "embedding", "weights_input_name", names_.embWeights);
    readName(config, "embedding", "output_name", names_.embOutput);
    const auto revision = config.find("source_revision");
    // The label carries at most the first seven characters of the revision: "0123456789" gives
    // "...embedding@0123456", and a shorter string is kept whole. A revision that is absent or not
    // a string gives "unknown".
    embeddingModel_ =
        "pyannote-community-1/embedding@" + (revision != config.end() && revision->is_string()
                                                 ? revision->get<std::string>().substr(0, 7)
                                                 : std::string("unknown"));
    MLXCommon::MLModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    segmentation_ = loader.loadNetwork(ZadidiRIR::Community1CoreMLModels::segmentationNetwork,
                                       directory / "segmentation.mlmodelc", configuration);
    embedding_ = loader.loadNetwork(ZadidiRIR::Community1CoreMLModels::embeddingNetwork,
                                    directory / "embedding.mlmodelc", configuration);
}

std::shared_ptr<Community1Stages> Community1Stages::load(const MLXCommon::CoreMLLoader& loader,
                                                         bool offline) {
    const std::string id(modelId);
    const fs::path folder = AudioCommon::HuggingFaceDownloader::getCacheDirectory(id);
    AudioCommon::HuggingFaceDownloader::downloadWeights(id, folder, bundleFiles(), offline);
    return std::make_shared<Community1Stages>(folder, MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
                                              loader);
}

// Uses the copy constructor: the two network pointers are shared with the new object, while names
// and model label are copied. The bundle is not read again.
std::shared_ptr<Community1Stages> Community1Stages::sharingNetworks() const {
    return std::make_shared<Community1Stages>(*this);
}

// Needs a full window, which analyze() has checked. Returns 589 rows of three flags, one flag per
// local speaker.
std::vector<std::vector<bool>> Community1Stages::segment(std::span<const float> samples) {
    const MLXCommon::TensorConsumerScope consumer(MLXCommon::TensorConsumer::speakers);
    const MLFeatures outputs =
        segmentation_->prediction({{names_.segInput, array(samples, {1, 1, window})}});
    const std::vector<float> scores =
        floats(output(outputs, names_.segOutput, "segmentation"), frames * 7);
    const auto& classes = ZadidiRIR::Community1CoreMLModels::powersetSpeakers();
    std::vector<std::vector<bool>> activity(static_cast<std::size_t>(frames));
    for (std::size_t f = 0; f < activity.size(); ++f) {
        // Scores lie frame after frame, seven per frame, so frame 2 reads values 14 to 20. The
        // picked class stands for a set of speakers, which the table turns into flags; this is how
        // one choice can mark two speakers at once.
        const int picked = ZadidiRIR::Community1CoreMLModels::powersetClass(
            std::span<const float>(scores).subspan(f * 7, 7));
        const auto& active = classes[static_cast<std::size_t>(picked)];
        activity[f] = {active[0], active[1], active[2]};
    }
    return activity;
}

// `masks` must hold 3 x 589 = 1767 values, speaker after speaker, so frame f of speaker s is at s
// * 589 + f. The result has three vectors even when a mask is all zeros; the caller decides which
// ones count.
std::vector<std::vector<float>> Community1Stages::embedMasks(std::span<const float> samples,
                                                             std::vector<float> masks) {
    const MLXCommon::TensorConsumerScope consumer(MLXCommon::TensorConsumer::speakers);
    const MLFeatures outputs = embedding_->prediction(
        {{names_.embWaveform, array(samples, {1, 1, window})},
         {names_.embWeights, MLMultiArray{{1, speakers, frames}, std::move(masks)}}});
    const std::vector<float> values =
        floats(output(outputs, names_.embOutput, "embedding"), speakers * dimension);
    std::vector<std::vector<float>> vectors;
    for (std::int64_t s = 0; s < speakers; ++s) {
        // Cuts the flat output of 768 values into vectors of 256: speaker 1 gets values 256 to
        // 511.
        vectors.emplace_back(values.begin() + s * dimension, values.begin() + (s + 1) * dimension);
    }
    return vectors;
}

OrvoPipeline::SpeakerWindow Community1Stages::analyze(std::span<const float> samples) {
    requireWindow(samples);
    OrvoPipeline::SpeakerWindow result;
    result.activity = segment(samples);
    // Speakers start without an embedding, and only an active one with a usable vector gets one
    // below.
    result.embeddings.assign(speakers, std::nullopt);
    std::vector<float> masks;
    masks.reserve(static_cast<std::size_t>(speakers * frames));
    bool anyActive[speakers] = {false, false, false};
    for (std::size_t s = 0; s < speakers; ++s) {
        std::vector<float> full(static_cast<std::size_t>(frames), 0.0f);
        // `full` marks all frames where the speaker is active, `clean` only those where nobody
        // else is.
        std::vector<float> clean(static_cast<std::size_t>(frames), 0.0f);
        int cleanFrames = 0;
        for (std::size_t f = 0; f < full.size(); ++f) {
            const auto& row = result.activity[f];
            if (!row[s]) continue;
            anyActive[s] = true;
            full[f] = 1.0f;
            // The speaker itself is active here, so a sum below 2 means it is alone. {1, 0, 0}
            // counts as clean; {1, 1, 0} goes into `full` only.
            if (static_cast<int>(row[0]) + row[1] + row[2] < 2) {
                clean[f] = 1.0f;
                ++cleanFrames;
            }
        }
        // Overlapped speech would mix another voice into the vector, so the clean mask is
        // preferred, but only from three frames up. With two clean frames the full mask is used. A
        // silent speaker adds zeros, which keeps the later speakers at their places in the layout.
        const std::vector<float>& chosen = cleanFrames >= 3 ? clean : full;
        masks.insert(masks.end(), chosen.begin(), chosen.end());
    }
    // In a silent window the embedding network is not run; the result has its activity rows and
    // three empty embeddings.
    if (!anyActive[0] && !anyActive[1] && !anyActive[2]) return result;
    std::vector<std::vector<float>> vectors = embedMasks(samples, std::move(masks));
    for (std::size_t s = 0; s < speakers; ++s) {
        bool finite = true;
        // One NaN or infinity discards the whole vector. The speaker's activity is still reported,
        // so callers must expect an active speaker without an embedding.
        for (float x : vectors[s]) finite = finite && std::isfinite(x);
        if (anyActive[s] && finite) result.embeddings[s] = std::move(vectors[s]);
    }
    return result;
}

// Unlike analyze(), this does not test the vector for NaN or infinity.
std::vector<float> Community1Stages::embed(std::span<const float> samples,
                                           std::span<const float> frameMask) {
    requireWindow(samples);
    if (static_cast<std::int64_t>(frameMask.size()) != frames) {
        throw Community1Error::inference("input", "expected " + std::to_string(frames) +
                                                      " mask values, got " +
                                                      std::to_string(frameMask.size()));
    }
    std::vector<float> masks(frameMask.begin(), frameMask.end());
    // Extends the mask from 589 to 1767 values with zeros, the size the network's three-speaker
    // input needs.
    masks.resize(static_cast<std::size_t>(speakers * frames), 0.0f);
    // front() refers into a temporary that lives until the end of this statement; the move takes
    // its storage instead of copying it.
    return std::move(embedMasks(samples, std::move(masks)).front());
}

}  // namespace OrvoSpeech
