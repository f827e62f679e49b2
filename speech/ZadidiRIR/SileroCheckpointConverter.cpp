/*
 * Rewrites a voice activity checkpoint as the network's own weights file. A fixed table pairs the
 * network's tensors with their names in either source form; plan looks them up and checks them,
 * and convert carries out the resulting steps. Checking comes first: the request, the source file
 * and the plan must pass before the target folder is opened. The steps then run in table order,
 * and the folder is committed only once the weights are finished and synced.
 */
#include "ZadidiRIR/SileroCheckpointConverter.h"

#include "MLXCommon/ConversionError.h"
#include "MLXCommon/ConvertedFolder.h"
#include "MLXCommon/OnnxInitializerSource.h"
#include "MLXCommon/SafeTensorsSource.h"

#include "Error/Error.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace ZadidiRIR::SileroCheckpointConverter {

namespace fs = std::filesystem;
using MLXCommon::ConversionError;
using MLXCommon::TensorRecord;
using Operation = Step::Operation;

namespace {

// The ONNX model holds both rates' networks, each in a branch of one If
// node, their initializers named "16k/…" and "8k/…".
constexpr std::string_view branchPrefix = "16k/";

// One tensor of the network: its names in the ONNX model's 16 kHz branch
// and in the 16 kHz safetensors file (two of each for the summed biases),
// and its shape there.
struct Mapping {
    const char* name;
    Operation operation;
    // With one source name the second entry is null. Only sumBiases may read it, which plan
    // ensures through its count.
    std::array<const char*, 2> onnx;
    std::array<const char*, 2> plain;
    std::vector<std::int64_t> shape;
};

// The table's order is the order of the output file. Shapes are those of the source, before a
// kernel is transposed, and serve as the check in plan. The table is built once and lives for the
// whole program, so the reference stays valid.
const std::vector<Mapping>& mappings() {
    static const std::vector<Mapping> table{
        {"stft.weight",
         Operation::transposeKernel,
         {"stft.forward_basis_buffer"},
         {"stft_conv.weight"},
         {258, 1, 256}},
        {"encoder.0.weight",
         Operation::transposeKernel,
         {"encoder.0.reparam_conv.weight"},
         {"conv1.weight"},
         {128, 129, 3}},
        {"encoder.0.bias", Operation::copy, {"encoder.0.reparam_conv.bias"}, {"conv1.bias"}, {128}},
        {"encoder.1.weight",
         Operation::transposeKernel,
         {"encoder.1.reparam_conv.weight"},
         {"conv2.weight"},
         {64, 128, 3}},
        {"encoder.1.bias", Operation::copy, {"encoder.1.reparam_conv.bias"}, {"conv2.bias"}, {64}},
        {"encoder.2.weight",
         Operation::transposeKernel,
         {"encoder.2.reparam_conv.weight"},
         {"conv3.weight"},
         {64, 64, 3}},
        {"encoder.2.bias", Operation::copy, {"encoder.2.reparam_conv.bias"}, {"conv3.bias"}, {64}},
        {"encoder.3.weight",
         Operation::transposeKernel,
         {"encoder.3.reparam_conv.weight"},
         {"conv4.weight"},
         {128, 64, 3}},
        {"encoder.3.bias", Operation::copy, {"encoder.3.reparam_conv.bias"}, {"conv4.bias"}, {128}},
        // The cell's gates come in the order the network's step reads them:
        // input, forget, candidate, output.
        {"lstm.Wx",
         Operation::copy,
         {"decoder.rnn.weight_ih"},
         {"lstm_cell.weight_ih"},
         {512, 128}},
        {"lstm.Wh",
         Operation::copy,
         {"decoder.rnn.weight_hh"},
         {"lstm_cell.weight_hh"},
         {512, 128}},
        {"lstm.bias",
         Operation::sumBiases,
         {"decoder.rnn.bias_ih", "decoder.rnn.bias_hh"},
         {"lstm_cell.bias_ih", "lstm_cell.bias_hh"},
         {512}},
        {"decoder.weight",
         Operation::transposeKernel,
         {"decoder.decoder.2.weight"},
         {"final_conv.weight"},
         {1, 128, 1}},
        {"decoder.bias", Operation::copy, {"decoder.decoder.2.bias"}, {"final_conv.bias"}, {1}},
    };
    return table;
}

// The name within the 16 kHz branch, however deep the branch lies; none
// for a tensor outside it.
std::optional<std::string> branchName(const std::string& qualified) {
    // A name that begins with the prefix simply loses it.
    if (qualified.starts_with(branchPrefix)) return qualified.substr(branchPrefix.size());
    // The leading slash makes the match start at a path component: "If_0/16k/stft.weight" gives
    // "stft.weight", while "x16k/stft.weight" gives none. Of several matches the last one counts.
    const std::string marker = "/" + std::string(branchPrefix);
    const auto at = qualified.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    return qualified.substr(at + marker.size());
}

std::string shapeText(const std::vector<std::int64_t>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(shape[i]);
    return text + "]";
}

// These types are accepted because convert casts to float32: half widens, double narrows. Integer
// tensors, such as quantised weights, are refused.
bool isFloat(at::ScalarType type) {
    return type == at::kFloat || type == at::kHalf || type == at::kBFloat16 || type == at::kDouble;
}

using Index = std::map<std::string, const TensorRecord*>;

// The source's records by their names in the branch and by their own.
void indexRecords(const MLXCommon::TensorSource& source, Index& branch, Index& plain) {
    // Both maps point into the source's records, so the source has to outlive them.
    for (const TensorRecord& record : source.records()) {
        plain[record.name] = &record;
        // "16k/x" and "a/16k/x" shorten to the same name, which the emplace below detects.
        const auto name = branchName(record.name);
        if (!name) continue;
        // Two branches of 16 kHz weights would leave it open which one runs.
        if (!branch.emplace(*name, &record).second)
            throw ConversionError::unsupportedTensor(record.name, "is held twice");
    }
}

// Size in the source's own type, used for progress. [512, 128] in float32 is 262144 bytes, in half
// precision 131072; an empty shape counts as one element.
std::uint64_t bytesOf(const TensorRecord& record) {
    std::uint64_t count = 1;
    for (const std::int64_t size : record.shape) count *= static_cast<std::uint64_t>(size);
    return count * at::elementSize(record.dtype);
}

}  // namespace

// Resolves the whole table before returning, so a missing or unsuitable tensor is found while
// nothing has been written yet.
std::vector<Step> plan(const MLXCommon::TensorSource& source) {
    Index branch;
    Index plain;
    indexRecords(source, branch, plain);
    // The ONNX model's names when it has a 16 kHz branch, else the
    // safetensors file's.
    const bool onnx = !branch.empty();
    // One record under the 16 kHz prefix is enough to choose the ONNX names for the whole table;
    // the two naming forms are never mixed.
    const Index& index = onnx ? branch : plain;
    std::vector<Step> steps;
    for (const Mapping& mapping : mappings()) {
        Step step{mapping.name, {}, mapping.operation, mapping.shape};
        const std::size_t count = mapping.operation == Operation::sumBiases ? 2 : 1;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = onnx ? mapping.onnx[i] : mapping.plain[i];
            // The name for error messages, with the prefix put back so that it can be found in the
            // model.
            const std::string shown = onnx ? std::string(branchPrefix) + name : name;
            const auto found = index.find(name);
            if (found == index.end())
                throw ConversionError::unsupportedTensor(shown, "is not in the checkpoint");
            const TensorRecord& record = *found->second;
            // Compared in the source layout. For sumBiases both tensors must have the shape,
            // otherwise the addition could fail or broadcast.
            if (record.shape != mapping.shape)
                throw ConversionError::unsupportedTensor(
                    shown, "has the shape " + shapeText(record.shape) + ", not " +
                               shapeText(mapping.shape));
            if (!isFloat(record.dtype))
                throw ConversionError::unsupportedTensor(shown, "is not a float tensor");
            // The record's full name, not the shortened one, because convert reads the tensor and
            // finds its record by it.
            step.sources.push_back(record.name);
        }
        // [out, in, kernel] becomes [out, kernel, in]: {128, 129, 3} is announced as {128, 3,
        // 129}. This must agree with the permute in convert.
        if (mapping.operation == Operation::transposeKernel)
            step.shape = {mapping.shape[0], mapping.shape[2], mapping.shape[1]};
        steps.push_back(std::move(step));
    }
    return steps;
}

void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& report, std::stop_token stop) {
    if (request.kind != AudioCommon::CheckpointKind::voiceActivity)
        throw ConversionError::unsupportedTensor("model", "is not a voice activity checkpoint");
    // Other listed files do not count as weights. The comparison is case-sensitive, so ".ONNX" is
    // not recognised.
    std::vector<std::string> weights;
    for (const auto& file : request.files) {
        const std::string extension = fs::path(file.path).extension().string();
        if (extension == ".onnx" || extension == ".safetensors") weights.push_back(file.path);
    }
    if (weights.empty()) throw ConversionError::missingFile("silero_vad.onnx");
    if (weights.size() > 1)
        throw ConversionError::unsupportedTensor("model", "comes in more than one weights file");
    const fs::path weightsPath = request.source / weights.front();

    // Hashing reads every byte once, the conversion the tensors once more.
    const std::uint64_t total = std::max<std::uint64_t>(2 * MLXCommon::sourceBytes(request), 1);
    // Progress in bytes, capped at the total so that the fraction stays at or below 1. The total
    // is at least 1, which avoids dividing by zero for an empty source.
    std::uint64_t done = 0;
    auto advanced = [&](std::uint64_t bytes) {
        done = std::min(total, done + bytes);
        if (report) report(static_cast<double>(done) / static_cast<double>(total));
    };

    // Runs before the weights are opened, so a file that fails its check is not parsed.
    AudioCommon::ConversionManifest manifest =
        MLXCommon::checkedManifest(request, version, 0, advanced, stop);

    std::unique_ptr<MLXCommon::TensorSource> source;
    if (weightsPath.extension() == ".onnx")
        source = std::make_unique<MLXCommon::OnnxInitializerSource>(weightsPath);
    else
        source = std::make_unique<MLXCommon::SafeTensorsSource>(std::vector{weightsPath});
    // Planned before the target folder is created: a checkpoint that does not fit leaves the
    // target alone.
    const std::vector<Step> steps = plan(*source);
    // Keyed by full name like Step::sources. The pointers belong to source, which stays alive to
    // the end of the function.
    std::map<std::string, const TensorRecord*> records;
    for (const TensorRecord& record : source->records()) records[record.name] = &record;

    // The writer gets names and shapes up front and append passes only a tensor, so the loop below
    // must go through steps in this same order.
    std::vector<MLXCommon::PlannedTensor> planned;
    for (const Step& step : steps)
        planned.push_back({step.name, MLXCommon::SafeTensorsDType::F32, step.shape});
    MLXCommon::ConvertedFolder folder(request.target);
    {
        // The inner block destroys the writer before the folder syncs the file.
        MLXCommon::SafeTensorsWriter writer(folder.path() / weightsFile, planned);
        for (const Step& step : steps) {
            // Asked once per tensor, so a cancelled conversion stops at the next one and the
            // exception leaves before the commit.
            if (stop.stop_requested()) throw platform::CancellationError();
            at::Tensor tensor = source->read(step.sources.front()).to(at::kFloat);
            switch (step.operation) {
                case Operation::copy:
                    break;
                case Operation::transposeKernel:
                    // Only changes the view; contiguous() below puts the values into the new order
                    // in memory before they are written.
                    tensor = tensor.permute({0, 2, 1});
                    break;
                case Operation::sumBiases:
                    // The cell adds both biases to the same gate inputs, so one bias holding their
                    // sum gives the same gates: 0.2 and 0.1 become 0.3. Both are float32 before
                    // the addition.
                    tensor = tensor + source->read(step.sources.back()).to(at::kFloat);
                    break;
            }
            writer.append(tensor.contiguous());
            // Counts the bytes as stored in the source, for sumBiases those of both tensors.
            for (const std::string& name : step.sources) advanced(bytesOf(*records.at(name)));
        }
        writer.finish();
    }
    folder.sync(weightsFile);
    // The last chance to cancel; after the commit a stop request has no effect.
    if (stop.stop_requested()) throw platform::CancellationError();
    folder.commit(std::move(manifest));
    // Source bytes that belong to no step, such as the other rate's branch, were not counted in
    // the loop, so the end is reported explicitly.
    if (report) report(1.0);
}

}  // namespace ZadidiRIR::SileroCheckpointConverter
