/*
 * Turns a float checkpoint into one safetensors file plus its companion files, with the decoder's
 * matrices quantized if bits are asked for. convert checks the request, has the source files
 * hashed into a manifest, and then calls plan and write. plan works from tensor records alone and
 * fixes every output name, type, shape and position; write then reads the tensors one at a time
 * and appends them in exactly that order. Both must be given the same bits, and the folder is
 * committed last. Progress and cancellation run through the hashing and the writing.
 */
#include "Qwen3ASR/CheckpointConverter.h"

#include "MLXCommon/ConversionError.h"
#include "MLXCommon/ConvertedFolder.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/SafeTensorsSource.h"

#include "Error/Error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <set>

namespace Qwen3ASR::CheckpointConverter {

namespace fs = std::filesystem;
using AudioCommon::CheckpointKind;
using MLXCommon::ConversionError;
using MLXCommon::PlannedTensor;
using MLXCommon::SafeTensorsDType;
using MLXCommon::TensorRecord;
using Operation = Step::Operation;

namespace {

constexpr std::string_view outerPrefix = "thinker.";
constexpr std::string_view encoderPrefix = "audio_tower.";
constexpr std::string_view decoderPrefix = "model.";
constexpr std::string_view headPrefix = "lm_head.";
// The files beside the weights that the loaders read.
constexpr std::array<const char*, 4> companionFiles{"config.json", "merges.txt",
                                                    "tokenizer_config.json", "vocab.json"};
constexpr const char* packagingFile = "quantize_config.json";

// substr clamps its length, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The size test must come first: the subtraction is unsigned and would wrap for a text shorter
// than the suffix.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isFloat(at::ScalarType type) {
    return type == at::kFloat || type == at::kHalf || type == at::kBFloat16;
}

// Types outside this list, such as 64-bit integers, give no value, and addPlanned turns that into
// an error.
std::optional<SafeTensorsDType> dtypeOf(at::ScalarType type) {
    switch (type) {
        case at::kFloat:
            return SafeTensorsDType::F32;
        case at::kHalf:
            return SafeTensorsDType::F16;
        case at::kBFloat16:
            return SafeTensorsDType::BF16;
        case at::kInt:
            return SafeTensorsDType::I32;
        case at::kByte:
            return SafeTensorsDType::U8;
        case at::kChar:
            return SafeTensorsDType::I8;
        default:
            return std::nullopt;
    }
}

// The decoder's projections and its token table are what the quantized
// decoder holds quantized; its norms stay float.
bool quantizedInDecoder(std::string_view name) {
    // Expects the name without its "model." prefix. The dots around each part make it match a
    // whole path element, and the suffix test keeps biases out: "layers.3.self_attn.q_proj.weight"
    // is quantized, the same name ending in ".bias" is copied.
    if (name == "embed_tokens.weight") return true;
    if (!startsWith(name, "layers.") || !endsWith(name, "_proj.weight")) return false;
    for (const char* part :
         {".self_attn.q_proj.", ".self_attn.k_proj.", ".self_attn.v_proj.", ".self_attn.o_proj.",
          ".mlp.gate_proj.", ".mlp.up_proj.", ".mlp.down_proj."}) {
        if (name.find(part) != std::string_view::npos) return true;
    }
    return false;
}

bool isEncoderKernel(std::string_view name) {
    return name == "conv2d1.weight" || name == "conv2d2.weight" || name == "conv2d3.weight";
}

// Where a source name goes and how: none for tensors the loaders never read.
std::optional<Step> stepFor(const TensorRecord& record, CheckpointKind kind, int bits) {
    std::string_view name = record.name;
    if (startsWith(name, outerPrefix)) name.remove_prefix(outerPrefix.size());
    // The step keeps both names: write looks the tensor up by the full source name, while the
    // output carries the one without the outer prefix.
    Step step{record.name, std::string(name), Operation::copy};
    if (startsWith(name, encoderPrefix)) {
        // The aligner's loader lays kernels out itself, whichever way they come.
        if (kind == CheckpointKind::recognizer &&
            isEncoderKernel(name.substr(encoderPrefix.size())))
            step.operation = Operation::transposeKernel;
        return step;
    }
    if (startsWith(name, decoderPrefix)) {
        // At 0 bits nothing is quantized, and the decoder's tensors are copied in their own type.
        if (bits > 0 && quantizedInDecoder(name.substr(decoderPrefix.size())))
            step.operation = Operation::quantize;
        return step;
    }
    // The recognizer's output head is the token table again; the aligner's
    // is its classifier.
    if (startsWith(name, headPrefix) && kind == CheckpointKind::forcedAligner) return step;
    return std::nullopt;
}

// The name must end in ".weight", which holds for whatever quantizedInDecoder accepts.
// "model.embed_tokens.weight" gives "model.embed_tokens", the stem for the scales and biases.
std::string baseOf(const std::string& weightName) {
    return weightName.substr(0, weightName.size() - std::string_view(".weight").size());
}

// Size in the source's own type, for progress. A half-precision [2, 3] tensor counts 12 bytes, and
// a tensor without dimensions counts as one element.
std::uint64_t bytesOf(const TensorRecord& record) {
    std::uint64_t count = 1;
    for (const std::int64_t size : record.shape) count *= static_cast<std::uint64_t>(size);
    return count * at::elementSize(record.dtype);
}

// Adds one step together with the tensors that step will append in write: one for a copy or a
// kernel, three for a quantized matrix. The shapes and their order here must agree with what write
// produces.
void addPlanned(Layout& layout, const Step& step, const TensorRecord& record, int bits) {
    if (!isFloat(record.dtype) && step.operation != Operation::copy)
        throw ConversionError::unsupportedTensor(record.name, "is not a float tensor");
    switch (step.operation) {
        case Operation::copy: {
            const auto dtype = dtypeOf(record.dtype);
            if (!dtype) throw ConversionError::unsupportedTensor(record.name, "has no stored type");
            layout.tensors.push_back({step.name, *dtype, record.shape});
            break;
        }
        case Operation::transposeKernel: {
            if (record.shape.size() != 4)
                throw ConversionError::unsupportedTensor(record.name, "is not a 2-D kernel");
            const auto& s = record.shape;
            // Moves axis 1 to the end, the same permutation write applies: [8, 1, 3, 3] becomes
            // [8, 3, 3, 1]. dtypeOf has a value here because the check at the top admits only
            // float types.
            layout.tensors.push_back({step.name, *dtypeOf(record.dtype), {s[0], s[2], s[3], s[1]}});
            break;
        }
        case Operation::quantize: {
            // A partly filled group or word could not be described by the shapes below. At 4 bits,
            // 1024 columns become 128 words and 16 scales and biases per row.
            if (record.shape.size() != 2 || record.shape[1] % groupSize != 0 ||
                (record.shape[1] * bits) % 32 != 0)
                throw ConversionError::unsupportedTensor(
                    record.name, "is not a matrix of whole groups of 64 columns");
            const std::int64_t rows = record.shape[0];
            const std::int64_t columns = record.shape[1];
            const std::string base = baseOf(step.name);
            layout.tensors.push_back(
                {step.name, SafeTensorsDType::U32, {rows, columns * bits / 32}});
            layout.tensors.push_back(
                {base + ".scales", SafeTensorsDType::BF16, {rows, columns / groupSize}});
            layout.tensors.push_back(
                {base + ".biases", SafeTensorsDType::BF16, {rows, columns / groupSize}});
            break;
        }
    }
    layout.steps.push_back(step);
}

// The insertion-ordered JSON type keeps "quantization" with its bits before its group size, so
// equal settings give equal text.
std::string packaging(int bits) {
    nlohmann::ordered_json json = {{"quantization", {{"bits", bits}, {"group_size", groupSize}}}};
    return json.dump(2) + "\n";
}

// Reports fractions of the whole, at most one per half percent.
class Progress {
  public:
    // Holds the callback by reference, so it must outlive this object. A total of at least 1 keeps
    // the division valid for an empty source.
    Progress(const AudioCommon::ConversionProgress& report, std::uint64_t total)
        : report_(report), total_(std::max<std::uint64_t>(total, 1)) {}
    void advance(std::uint64_t bytes) {
        // Capped at the total, so the fraction cannot pass 1. With a total of 1000, a step of 4
        // bytes is held back at 0.004 and a second one is reported as 0.008; the next report then
        // waits for another half percent from there.
        done_ = std::min(total_, done_ + bytes);
        const double fraction = static_cast<double>(done_) / static_cast<double>(total_);
        if (report_ && fraction - reported_ >= 0.005) {
            reported_ = fraction;
            report_(fraction);
        }
    }
    void finish() {
        // Needed because skipped tensors are never counted, which can leave the running fraction
        // short of 1.
        if (report_) report_(1.0);
    }

  private:
    const AudioCommon::ConversionProgress& report_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    double reported_ = 0;
};

}  // namespace

// Sorts the records into two layouts, quantized and copied, and joins them into one. Kernels to be
// transposed go with the copies, since they too yield a single tensor. Records without a step are
// dropped.
Layout plan(const MLXCommon::TensorSource& source, CheckpointKind kind, int bits) {
    Layout quantized;
    Layout copied;
    std::set<std::string> names;
    for (const TensorRecord& record : source.records()) {
        const auto step = stepFor(record, kind, bits);
        if (!step) continue;
        // A key held with and without the outer prefix would be written twice.
        if (!names.insert(step->name).second)
            throw ConversionError::unsupportedTensor(record.name, "is held twice");
        addPlanned(step->operation == Operation::quantize ? quantized : copied, *step, record,
                   bits);
    }
    // Quantized triples first, then the copies by falling element size:
    // every tensor then starts aligned to its element, with no gaps between.
    std::vector<std::size_t> order(copied.steps.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return MLXCommon::elementBytes(copied.tensors[a].dtype) >
               MLXCommon::elementBytes(copied.tensors[b].dtype);
    });
    // The triples can lead without padding: the weights are 4-byte words, and the 2-byte scales
    // and biases have equal counts, so together they fill whole 4-byte units. 3 rows of one group
    // give 6 + 6 = 12 bytes.
    Layout layout = std::move(quantized);
    for (const std::size_t i : order) {
        layout.steps.push_back(copied.steps[i]);
        layout.tensors.push_back(copied.tensors[i]);
    }
    return layout;
}

void write(const MLXCommon::TensorSource& source, const Layout& layout, int bits,
           const fs::path& path, const std::function<void(std::uint64_t)>& advanced,
           const std::stop_token& stop) {
    // Indexes the records by source name, for the byte counts reported after each step. A layout
    // made from another source fails at the lookup below if a name is absent.
    std::map<std::string, const TensorRecord*> records;
    for (const TensorRecord& record : source.records()) records[record.name] = &record;
    // The writer gets the full tensor list up front, so the appends below must follow it one for
    // one.
    MLXCommon::SafeTensorsWriter writer(path, layout.tensors);
    for (const Step& step : layout.steps) {
        // Checked before each tensor; within a large matrix the quantizer gets the same stop
        // token.
        if (stop.stop_requested()) throw platform::CancellationError();
        const TensorRecord& record = *records.at(step.source);
        at::Tensor tensor = source.read(step.source);
        switch (step.operation) {
            case Operation::copy:
                writer.append(tensor);
                break;
            case Operation::transposeKernel:
                // permute only changes the strides, so contiguous lays the values out in the new
                // order before they are appended.
                writer.append(tensor.permute({0, 2, 3, 1}).contiguous());
                break;
            case Operation::quantize: {
                const MLXCommon::QuantizedTensor q = MLXCommon::quantizeByRows(
                    tensor, groupSize, bits, at::kBFloat16, 1 << 20, stop);
                // Lets go of the float matrix before the results are written, so this function
                // does not hold it through the three appends.
                tensor = at::Tensor();
                writer.append(q.weight);
                writer.append(q.scales);
                writer.append(q.biases);
                break;
            }
        }
        // Counts source bytes rather than written ones, to match the total convert computed from
        // the source files.
        if (advanced) advanced(bytesOf(record));
    }
    writer.finish();
}

// Bad requests and unlisted files are refused before hashing starts, so these errors come without
// the long read. The target folder is opened only once the plan has succeeded.
void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& report, std::stop_token stop) {
    if (request.kind == CheckpointKind::translator)
        throw ConversionError::unsupportedTensor("model", "is not a recognizer or an aligner");
    const bool recognizer = request.kind == CheckpointKind::recognizer;
    // A recognizer must be 4 or 8 bits, while an aligner may also be 5, or 0 to keep its decoder
    // unquantized.
    if (recognizer
            ? (request.bits != 4 && request.bits != 8)
            : (request.bits != 0 && request.bits != 4 && request.bits != 5 && request.bits != 8))
        throw ConversionError::unsupportedTensor(
            "model", "cannot be made at " + std::to_string(request.bits) + " bits");
    // Only safetensors files at the top level count; one in a subfolder is ignored. Sorting makes
    // the order independent of how the request lists them.
    std::vector<fs::path> weights;
    for (const auto& file : request.files)
        if (fs::path(file.path).parent_path().empty() && endsWith(file.path, ".safetensors"))
            weights.push_back(request.source / file.path);
    std::sort(weights.begin(), weights.end());
    if (weights.empty()) throw ConversionError::missingFile(weightsFile);
    for (const char* name : companionFiles) {
        const bool listed = std::any_of(request.files.begin(), request.files.end(),
                                        [&](const auto& file) { return file.path == name; });
        if (!listed) throw ConversionError::missingFile(name);
    }

    // Hashing reads every byte once, the conversion the tensors once more.
    Progress progress(report, 2 * MLXCommon::sourceBytes(request));
    auto advanced = [&progress](std::uint64_t bytes) { progress.advance(bytes); };

    // The manifest is made before any tensor is converted and handed over only at the commit.
    AudioCommon::ConversionManifest manifest =
        MLXCommon::checkedManifest(request, version, request.bits, advanced, stop);

    const MLXCommon::SafeTensorsSource source(weights);
    const Layout layout = plan(source, request.kind, request.bits);
    MLXCommon::ConvertedFolder folder(request.target);
    write(source, layout, request.bits, folder.path() / weightsFile, advanced, stop);
    folder.sync(weightsFile);
    for (const char* name : companionFiles) folder.copyIn(request.source / name, name);
    // Only the aligner gets this file, and at 0 bits it is written too, with bits set to 0.
    if (!recognizer) folder.write(packagingFile, packaging(request.bits));
    // The last chance to cancel: a stop seen here throws before the commit, and one that comes
    // later no longer has an effect in this function.
    if (stop.stop_requested()) throw platform::CancellationError();
    folder.commit(std::move(manifest));
    progress.finish();
}

}  // namespace Qwen3ASR::CheckpointConverter
