/*
 * Turns a checkpoint folder into the loader's folder in a fixed order: pick the weights file,
 * check the manifest, plan the output tensors, stream them one at a time as float16, copy the base
 * files and commit. planSteps pairs each layout entry with the source tensor that feeds it, so the
 * write loop makes no naming decisions of its own. The writer's plan and the loop that appends to
 * it come from the same list of steps and must keep its order. Cancellation is polled before each
 * tensor and once more before the commit.
 */
#include "OrvoTranslation/M2M100Converter.h"

#include "Error/Error.h"
#include "MLXCommon/ConversionError.h"
#include "MLXCommon/ConvertedFolder.h"
#include "MLXCommon/PyTorchCheckpoint.h"
#include "MLXCommon/SafeTensorsSource.h"
#include "MLXCommon/SafeTensorsWriter.h"
#include "OrvoTranslation/M2M100Config.h"
#include "OrvoTranslation/M2M100Network.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace OrvoTranslation::M2M100Converter {

namespace fs = std::filesystem;
using MLXCommon::ConversionError;
using MLXCommon::TensorRecord;

namespace {

// The stacks' token tables and the output head are the shared embedding
// itself; a checkpoint keeps at least one of them.
constexpr std::array<const char*, 4> embeddingNames{
    "model.shared.weight", "model.encoder.embed_tokens.weight", "model.decoder.embed_tokens.weight",
    "lm_head.weight"};

// Buffers of the sinusoidal position tables, which older saves kept and the
// network computes for itself.
bool isPositionTable(const std::string& name) {
    return name == "model.encoder.embed_positions.weights" ||
           name == "model.decoder.embed_positions.weights" ||
           name == "model.encoder.embed_positions._float_tensor" ||
           name == "model.decoder.embed_positions._float_tensor";
}

// Formats a shape for an error message: {2, 3} gives "[2, 3]" and an empty shape gives "[]".
std::string shapeWords(const std::vector<std::int64_t>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        text += (i ? ", " : "") + std::to_string(shape[i]);
    }
    return text + "]";
}

// The two names differ only for the shared embedding, which may come from one of its copies.
struct Step {
    std::string source;  // the name in the checkpoint
    MLXCommon::PlannedTensor output;
};

// Each tensor the loader expects, in its layout's order, with the source
// tensor that provides it. Everything is checked here, before a byte is
// written.
std::vector<Step> planSteps(const MLXCommon::TensorSource& source, const M2M100Config& config) {
    // The map holds addresses, not copies, so the source's records must stay in place while it is
    // in use.
    std::map<std::string, const TensorRecord*> records;
    for (const TensorRecord& record : source.records()) records.emplace(record.name, &record);
    std::optional<std::string> embedding;
    // The first name of the list that is present wins. A checkpoint holding only "lm_head.weight"
    // therefore feeds "model.shared.weight" from it.
    for (const char* name : embeddingNames) {
        if (!embedding && records.contains(name)) embedding = name;
    }
    if (!embedding) throw ConversionError::unsupportedTensor("model.shared.weight", "is missing");
    std::vector<Step> steps;
    std::map<std::string, std::vector<std::int64_t>> expected;
    for (auto& [name, shape] : m2m100WeightLayout(config)) {
        // Errors about a missing tensor give the layout's name, while the type and shape errors
        // below give the name in the checkpoint.
        const std::string from = name == "model.shared.weight" ? *embedding : name;
        const auto found = records.find(from);
        if (found == records.end()) throw ConversionError::unsupportedTensor(name, "is missing");
        const TensorRecord& record = *found->second;
        if (!at::isFloatingType(record.dtype)) {
            throw ConversionError::unsupportedTensor(from, "is not a float tensor");
        }
        if (record.shape != shape) {
            throw ConversionError::unsupportedTensor(
                from, "has shape " + shapeWords(record.shape) + " instead of " + shapeWords(shape));
        }
        // The shape is copied here before the next line moves it away, so these two lines cannot
        // be swapped.
        expected.emplace(name, shape);
        steps.push_back({from, {name, MLXCommon::SafeTensorsDType::F16, std::move(shape)}});
    }
    // The loop above finds what is missing, this one what is extra. Embedding copies that were not
    // chosen and position tables pass by name and get no step, so they are not written.
    for (const TensorRecord& record : source.records()) {
        const bool known = expected.contains(record.name) || isPositionTable(record.name) ||
                           std::find(embeddingNames.begin(), embeddingNames.end(), record.name) !=
                               embeddingNames.end();
        // A tensor the network would not use means another model or another
        // version of this one: refused rather than converted wrongly.
        if (!known)
            throw ConversionError::unsupportedTensor(record.name, "is not part of the model");
    }
    return steps;
}

// The file name alone decides the reader. convert passes a name from weightFiles, so the second
// case is "pytorch_model.bin".
std::unique_ptr<MLXCommon::TensorSource> openWeights(const fs::path& file) {
    if (file.filename() == "model.safetensors") {
        return std::make_unique<MLXCommon::SafeTensorsSource>(std::vector<fs::path>{file});
    }
    return std::make_unique<MLXCommon::PyTorchCheckpoint>(file);
}

// Counts at the source's element size rather than float16's, because progress is measured in
// source bytes. A float32 tensor of [1024, 1024] counts 4194304 bytes although half of that is
// written.
std::uint64_t recordBytes(const MLXCommon::PlannedTensor& planned, const TensorRecord& record) {
    std::uint64_t count = 1;
    for (const std::int64_t size : planned.shape) count *= static_cast<std::uint64_t>(size);
    return count * at::elementSize(record.dtype);
}

}  // namespace

void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& report, std::stop_token stop) {
    const auto listed = [&](const char* name) {
        return std::any_of(request.files.begin(), request.files.end(),
                           [&](const auto& file) { return file.path == name; });
    };
    std::optional<std::string> weights;
    // With both weight files listed, "model.safetensors" is taken and the other is not opened for
    // its tensors.
    for (const char* name : weightFiles) {
        if (!weights && listed(name)) weights = name;
    }
    if (!weights) throw ConversionError::missingFile(weightFiles.back());
    for (const char* name : baseFiles) {
        if (!listed(name)) throw ConversionError::missingFile(name);
    }

    // Hashing reads every byte once, the conversion the weights once more.
    const std::uint64_t total = std::max<std::uint64_t>(1, 2 * MLXCommon::sourceBytes(request));
    std::uint64_t done = 0;
    const auto advanced = [&](std::uint64_t bytes) {
        // The clamp keeps the reported fraction at 1 or below, and the lower bound of 1 on the
        // total avoids a division by zero for an empty request.
        done = std::min(total, done + bytes);
        if (report) report(static_cast<double>(done) / static_cast<double>(total));
    };

    // The check shares `advanced` with the tensor loop below, so both move one progress count.
    AudioCommon::ConversionManifest manifest =
        MLXCommon::checkedManifest(request, version, 0, advanced, stop);

    const M2M100Config config = M2M100Config::load(request.source);
    const auto source = openWeights(request.source / *weights);
    const std::vector<Step> steps = planSteps(*source, config);
    // The steps name tensors planSteps has already found, so the lookups with at() below succeed.
    std::map<std::string, const TensorRecord*> records;
    for (const TensorRecord& record : source->records()) records.emplace(record.name, &record);

    // Created only after the plan has passed, so a refused checkpoint does not get as far as the
    // target.
    MLXCommon::ConvertedFolder folder(request.target);
    {
        // The inner block ends the writer's life before the file is synced and the folder
        // committed.
        std::vector<MLXCommon::PlannedTensor> plan;
        for (const Step& step : steps) plan.push_back(step.output);
        MLXCommon::SafeTensorsWriter writer(folder.path() / weightsFile, std::move(plan));
        // append receives no name, so the tensors have to arrive in the order of the plan.
        for (const Step& step : steps) {
            if (stop.stop_requested()) throw platform::CancellationError();
            const at::Tensor read = source->read(step.source);
            const at::Tensor half = read.to(at::kHalf).contiguous();
            // A value float16 cannot hold would become infinite and silently
            // spoil every translation.
            if (!at::isfinite(half).all().item<bool>() && at::isfinite(read).all().item<bool>()) {
                throw ConversionError::unsupportedTensor(step.source, "does not fit float16");
            }
            writer.append(half);
            advanced(recordBytes(step.output, *records.at(step.source)));
        }
        writer.finish();
    }
    folder.sync(weightsFile);
    std::error_code error;
    // A directory that already exists does not set the error; a real failure does.
    fs::create_directory(folder.path() / baseFolder, error);
    if (error) throw ConversionError::notWritten(std::string(baseFolder) + ": " + error.message());
    for (const char* name : baseFiles) {
        folder.copyIn(request.source / name, std::string(baseFolder) + "/" + name);
    }
    // The last point where a stop request is honoured; after it the folder is committed.
    if (stop.stop_requested()) throw platform::CancellationError();
    folder.commit(std::move(manifest));
    // The tensor loop does not count base files or skipped tensors, so the running count may end
    // short of the total. This closes the gap.
    if (report) report(1.0);
}

}  // namespace OrvoTranslation::M2M100Converter
