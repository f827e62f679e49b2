/*
 * Runs a text decoder whose two halves are separate stateful models, feeding it fixed-size chunks
 * of embedding rows and returning the logits of the second half. Step and prefill calls first
 * validate their source, then writeChunk lays out rows, positions and mask and advances the
 * position, and runParts passes the chunk through both halves. The position and the two model
 * states describe one sequence and must move together, so resetCache renews all three. The
 * remaining helpers read configuration, convert embedding buffers to packed Float32 rows and pick
 * scores from the logits.
 */
#include "Qwen3ASR/CoreMLTextDecoder.h"

#include "AudioCommon/AudioModelError.h"
#include "Qwen3ASR/CoreMLRepository.h"

#include <ATen/ATen.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace Qwen3ASR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

namespace {

// Mask value of a column that a slot must not see; 0 marks a visible one.
constexpr float hiddenEntry = -10000.0f;
const std::string embeddingOperation = "CoreML audio embedding";

// Once this holds, floatAt yields a value for every element, which argmax relies on when it
// dereferences the result.
bool isFloatType(MLMultiArrayDataType type) {
    return type == MLMultiArrayDataType::float16 || type == MLMultiArrayDataType::float32 ||
           type == MLMultiArrayDataType::float64;
}

// Element at a storage index, as a float; nothing for integer data.
std::optional<float> floatAt(const MLMultiArray& array, std::int64_t index) {
    // The index counts stored elements with strides already applied, and the vector access below
    // is unchecked, so callers must have established that it is in range.
    const auto i = static_cast<std::size_t>(index);
    switch (array.dataType()) {
        case MLMultiArrayDataType::float32:
            return std::get<std::vector<float>>(array.values)[i];
        case MLMultiArrayDataType::float16:
            return std::get<std::vector<MLXCommon::Float16>>(array.values)[i].toFloat();
        case MLMultiArrayDataType::float64:
            return static_cast<float>(std::get<std::vector<double>>(array.values)[i]);
        case MLMultiArrayDataType::int32:
            return std::nullopt;
    }
    return std::nullopt;
}

// The returned reference points into `outputs`, so the map must outlive it. Consistency is checked
// here because later readers index the storage through the strides.
const MLMultiArray& output(const MLFeatures& outputs, const std::string& name,
                           const std::string& operation, const std::string& missing) {
    auto found = outputs.find(name);
    if (found == outputs.end()) throw AudioModelError::inferenceFailed(operation, missing);
    if (!found->second.isConsistent()) {
        throw AudioModelError::inferenceFailed(operation, "Inconsistent " + name + " output");
    }
    return found->second;
}

// Accepts only JSON integers of at least 1: 128 passes, while 128.0, "128", 0 and -1 give nothing
// and leave the caller's default in place.
std::optional<std::int64_t> positiveInteger(const nlohmann::json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    const auto number = value.get<std::int64_t>();
    if (number < 1) return std::nullopt;
    return number;
}

// A declared dimension of -1 fits any size.
bool fits(const std::vector<std::int64_t>& declared, const std::vector<std::int64_t>& wanted) {
    // The number of dimensions must agree as well: a declared [1, -1, 1024] fits [1, 128, 1024]
    // but not [128, 1024].
    if (declared.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        if (declared[i] != -1 && declared[i] != wanted[i]) return false;
    }
    return true;
}

// Compares only the inputs named in `wanted`; further inputs that the model declares are ignored.
// Failing at load gives a message naming the input and both shapes, before any chunk is built to
// the wrong size.
void checkDeclaredInputs(
    const MLXCommon::MLModel& model, const std::string& bundle,
    const std::vector<std::pair<std::string, std::vector<std::int64_t>>>& wanted) {
    const auto inputs = model.inputDescriptions();
    for (const auto& [name, shape] : wanted) {
        auto declared = std::find_if(inputs.begin(), inputs.end(),
                                     [&](const auto& input) { return input.name == name; });
        if (declared == inputs.end()) {
            throw AudioModelError::modelLoadFailed(
                bundle, "CoreML " + bundle + " declares no input " + name);
        }
        if (!fits(declared->shape, shape)) {
            throw AudioModelError::modelLoadFailed(
                bundle, "CoreML " + bundle + " input " + name + " has shape " +
                            shapeText(declared->shape) + " where config.json gives " +
                            shapeText(shape));
        }
    }
}

}  // namespace

std::string shapeText(const std::vector<std::int64_t>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(shape[i]);
    }
    return text + "]";
}

// Element c of row r is read at storage index r × rowStride + c × elementStride. With strides
// [399360, 1024, 1], element 5 of row 2 is at 2053. The leading dimensions contribute nothing, so
// rows come from their first entry. Using strides rather than `hidden` keeps this right for
// buffers with gaps between rows, and the destination is always packed.
void copyEmbeddingRow(const MLMultiArray& from, std::int64_t sourceRow, std::int64_t hidden,
                      float* to) {
    const std::vector<std::int64_t> strides = from.elementStrides();
    const std::int64_t rowStride = strides.size() >= 2 ? strides[strides.size() - 2] : hidden;
    const std::int64_t elementStride = strides.empty() ? 1 : strides.back();
    for (std::int64_t c = 0; c < hidden; ++c) {
        // The fallback serves integer data, which validateEmbeddingSource rejects beforehand.
        to[c] = floatAt(from, sourceRow * rowStride + c * elementStride).value_or(0.0f);
    }
}

CoreMLDecoderConfiguration CoreMLDecoderConfiguration::read(const fs::path& folder) {
    CoreMLDecoderConfiguration configuration;
    std::ifstream file(folder / "config.json");
    if (!file) return configuration;
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // line turns into the defaults.
    const nlohmann::json json = nlohmann::json::parse(file, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return configuration;
    // Each key stands alone: a bad value keeps that field's default without affecting the others.
    auto take = [&](const char* key, std::int64_t& field) {
        if (auto found = json.find(key); found != json.end()) {
            if (auto number = positiveInteger(*found)) field = *number;
        }
    };
    take("max_seq_length", configuration.maxSeqLength);
    take("vocab_size", configuration.vocabSize);
    take("hidden_size", configuration.hiddenSize);
    // Only the first entry counts: [64, 128] gives a batch size of 64. The emptiness test must
    // precede front().
    if (auto found = json.find("enumerated_t");
        found != json.end() && found->is_array() && !found->empty()) {
        if (auto number = positiveInteger(found->front())) configuration.batchSize = *number;
    }
    return configuration;
}

// The states are made from the members, not the parameters, which have been moved from by then.
// This depends on the class declaring the models before the states, since members are initialized
// in declaration order. Both decoder halves must be non-null.
CoreMLTextDecoder::CoreMLTextDecoder(std::shared_ptr<MLXCommon::MLModel> embeddingModel,
                                     std::shared_ptr<MLXCommon::MLModel> decoderPart1Model,
                                     std::shared_ptr<MLXCommon::MLModel> decoderPart2Model,
                                     std::int64_t maxSeqLength, std::int64_t vocabSize,
                                     std::int64_t hiddenSize, std::int64_t batchSize)
    : embeddingModel_(std::move(embeddingModel)),
      decoderPart1Model_(std::move(decoderPart1Model)),
      decoderPart2Model_(std::move(decoderPart2Model)),
      maxSeqLength_(maxSeqLength),
      vocabSize_(vocabSize),
      hiddenSize_(hiddenSize),
      batchSize_(batchSize),
      part1State_(decoderPart1Model_->makeState()),
      part2State_(decoderPart2Model_->makeState()) {}

// Looks for all three bundles before loading the first, so an incomplete folder fails without the
// cost of loading a model. The order of the names fixes the indices used for `bundles` below.
std::unique_ptr<CoreMLTextDecoder> CoreMLTextDecoder::load(const fs::path& folder,
                                                           MLXCommon::MLComputeUnits computeUnits,
                                                           const MLXCommon::CoreMLLoader& loader) {
    const CoreMLDecoderConfiguration config = CoreMLDecoderConfiguration::read(folder);
    std::vector<fs::path> bundles;
    for (const char* name : {"embedding", "decoder_part1", "decoder_part2"}) {
        const fs::path bundle = folder / (std::string(name) + ".mlmodelc");
        // The error_code overload does not throw on a filesystem error, so an unreadable path is
        // reported as a missing bundle.
        std::error_code error;
        if (!fs::exists(bundle, error)) {
            throw AudioModelError::modelLoadFailed(
                name, "CoreML " + std::string(name) + " not found in " + folder.string());
        }
        bundles.push_back(bundle);
    }
    auto embedding = loader.load(bundles[0], computeUnits, "embedding");
    auto part1 = loader.load(bundles[1], computeUnits, "decoder_part1");
    auto part2 = loader.load(bundles[2], computeUnits, "decoder_part2");
    const std::int64_t s = config.maxSeqLength, b = config.batchSize, h = config.hiddenSize;
    // Both halves receive the same three inputs from writeChunk, so both must accept its exact
    // shapes. With the default configuration these are [1, 128, 1024], [128] and [1, 1, 128,
    // 1024].
    for (auto [model, name] :
         {std::pair{part1.get(), "decoder_part1"}, {part2.get(), "decoder_part2"}}) {
        checkDeclaredInputs(
            *model, name,
            {{"input_embeds", {1, b, h}}, {"positions", {b}}, {"attention_mask", {1, 1, b, s}}});
    }
    return std::make_unique<CoreMLTextDecoder>(std::move(embedding), std::move(part1),
                                               std::move(part2), s, config.vocabSize, h, b);
}

std::unique_ptr<CoreMLTextDecoder> CoreMLTextDecoder::fromPretrained(
    const MLXCommon::CoreMLLoader& loader, const std::string& modelId,
    MLXCommon::MLComputeUnits computeUnits, const std::optional<fs::path>& cacheDir,
    bool offlineMode, const AudioCommon::ModelLoadProgress& progressHandler) {
    // Progress runs from 0 to 0.8 during the download, jumps to the default 0.9 before loading,
    // and reaches 1.0 only after load has returned; a failed load never reports "Ready".
    const fs::path folder = fetchCoreMLRepository(
        modelId, cacheDir,
        {"embedding.mlmodelc/**", "decoder_part1.mlmodelc/**", "decoder_part2.mlmodelc/**",
         "config.json"},
        offlineMode, progressHandler, "Downloading CoreML decoder...", "Loading CoreML decoder...");
    auto decoder = load(folder, computeUnits, loader);
    if (progressHandler) progressHandler(1.0, "Ready");
    return decoder;
}

// Neither the decoder's own states nor its position are touched, so a sequence in progress
// survives this call.
void CoreMLTextDecoder::warmUp() {
    (void)embed(0);
    auto state1 = decoderPart1Model_->makeState();
    auto state2 = decoderPart2Model_->makeState();
    MLMultiArray positions = MLMultiArray::zeros({batchSize_}, MLMultiArrayDataType::int32);
    auto& slots = std::get<std::vector<std::int32_t>>(positions.values);
    for (std::int64_t i = 0; i < batchSize_; ++i)
        slots[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(i);
    // Every column stays hidden and the embeddings are zero: the predictions are discarded, so the
    // inputs need only the right shapes and types.
    MLMultiArray mask{
        {1, 1, batchSize_, maxSeqLength_},
        std::vector<float>(static_cast<std::size_t>(batchSize_ * maxSeqLength_), hiddenEntry)};
    MLFeatures inputs{{"input_embeds", MLMultiArray::zeros({1, batchSize_, hiddenSize_},
                                                           MLMultiArrayDataType::float32)},
                      {"positions", positions},
                      {"attention_mask", mask}};
    const MLFeatures first = decoderPart1Model_->prediction(inputs, *state1);
    // As in runParts, only the embeddings are replaced; the second half reuses the same positions
    // and mask.
    inputs["input_embeds"] =
        output(first, "hidden_state", "CoreML decoder part1 warmup", "Missing hidden_state output");
    (void)decoderPart2Model_->prediction(inputs, *state2);
}

// Position and caches must be renewed together. With fresh states but an old position, the next
// mask would show columns that the new states have never filled.
void CoreMLTextDecoder::resetCache() {
    currentPosition_ = 0;
    part1State_ = decoderPart1Model_->makeState();
    part2State_ = decoderPart2Model_->makeState();
}

// Runs the lookup model on a [1, 1] id without any state, so it does not move the position. The
// array keeps the model's own data type and layout; code that reads a row from it validates it
// first.
MLMultiArray CoreMLTextDecoder::embed(std::int32_t tokenId) {
    const MLFeatures outputs = embeddingModel_->prediction(
        {{"token_id", MLMultiArray{{1, 1}, std::vector<std::int32_t>{tokenId}}}});
    return output(outputs, "embedding", "CoreML embedding", "Missing embedding output");
}

// Builds the inputs for one chunk and claims its positions. With B = 128, S = 1024, position 10
// and 3 real rows, there are 125 padding slots at positions 897 to 1021, and slots 125 to 127 take
// positions 10 to 12, seeing 11, 12 and 13 columns. Both range checks run before anything changes.
CoreMLTextDecoder::Chunk CoreMLTextDecoder::writeChunk(std::int64_t realCount,
                                                       const std::function<void(float*)>& source) {
    const std::int64_t p0 = currentPosition_;
    const std::int64_t limit = positionLimit();
    if (realCount < 1 || realCount > batchSize_) {
        throw AudioModelError::inferenceFailed(
            "CoreML decoder", "A chunk holds 1 to " + std::to_string(batchSize_) + " rows, not " +
                                  std::to_string(realCount));
    }
    // Ending exactly at the limit is allowed: with a limit of 897, one row at position 896 fits
    // and two do not.
    if (p0 + realCount > limit) {
        throw AudioModelError::inferenceFailed(
            "CoreML decoder", std::to_string(realCount) + " rows at position " +
                                  std::to_string(p0) + " pass the position limit " +
                                  std::to_string(limit));
    }
    // Padding comes first, so the newest real row is in the last slot whatever the count.
    const std::int64_t padding = batchSize_ - realCount;
    Chunk chunk{
        MLMultiArray::zeros({1, batchSize_, hiddenSize_}, MLMultiArrayDataType::float32),
        MLMultiArray::zeros({batchSize_}, MLMultiArrayDataType::int32),
        MLMultiArray{
            {1, 1, batchSize_, maxSeqLength_},
            std::vector<float>(static_cast<std::size_t>(batchSize_ * maxSeqLength_), hiddenEntry)}};
    auto& positions = std::get<std::vector<std::int32_t>>(chunk.positions.values);
    auto& mask = std::get<std::vector<float>>(chunk.attentionMask.values);
    for (std::int64_t slot = 0; slot < batchSize_; ++slot) {
        const bool real = slot >= padding;
        // Scratch positions start at the limit. A chunk has at least one real row, so the last
        // padding slot is at most B - 2 and its position at most L + B - 2 = S - 1, which is why
        // the limit is S - B + 1.
        const std::int64_t position = real ? p0 + slot - padding : limit + slot;
        positions[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(position);
        // Padding slots keep zero embeddings and a fully hidden mask row.
        if (!real) continue;
        // A real row sees itself and everything before it, never a later row of the same chunk.
        // Columns from the limit upward stay hidden, which keeps whatever padding wrote there out
        // of real rows.
        const std::int64_t visible = std::min(position + 1, limit);
        std::fill_n(mask.begin() + slot * maxSeqLength_, visible, 0.0f);
    }
    // The callback gets the address of the first real row, past the padding, and must write no
    // more than realCount × H floats.
    source(std::get<std::vector<float>>(chunk.inputEmbeds.values).data() + padding * hiddenSize_);
    // Advanced only after the rows are written, so an exception from the checks or from `source`
    // leaves the position as it was.
    currentPosition_ += realCount;
    return chunk;
}

// Carries one chunk through both halves. Each half must always be given its own state, and the
// chunks must arrive in the order writeChunk made them, since the states accumulate the sequence.
MLMultiArray CoreMLTextDecoder::runParts(const Chunk& chunk) {
    MLFeatures inputs{{"input_embeds", chunk.inputEmbeds},
                      {"positions", chunk.positions},
                      {"attention_mask", chunk.attentionMask}};
    const MLFeatures first = decoderPart1Model_->prediction(inputs, *part1State_);
    // The first half's hidden states take the place of the embeddings, while positions and mask
    // stay the same for the second half.
    inputs["input_embeds"] =
        output(first, "hidden_state", "CoreML decoder part1", "Missing hidden_state output");
    const MLFeatures second = decoderPart2Model_->prediction(inputs, *part2State_);
    return output(second, "logits", "CoreML decoder part2", "Missing logits output");
}

// Feeds a single row, which still costs a full chunk: with B = 128 it goes to slot 127 behind 127
// padding slots. Validation comes before writeChunk so that a bad buffer cannot claim a position.
MLMultiArray CoreMLTextDecoder::decoderStep(const MLMultiArray& embedding) {
    validateEmbeddingSource(embedding, hiddenSize_, 1);
    return runParts(
        writeChunk(1, [&](float* rows) { copyEmbeddingRow(embedding, 0, hiddenSize_, rows); }));
}

// Takes rows 0 to realCount - 1 of the buffer as one chunk. A count of 0 passes validation but is
// refused by writeChunk, as is one above the batch size; longer input must be split by the caller.
MLMultiArray CoreMLTextDecoder::decoderPrefill(const MLMultiArray& embeddings,
                                               std::int64_t realCount) {
    validateEmbeddingSource(embeddings, hiddenSize_, realCount);
    return runParts(writeChunk(realCount, [&](float* rows) {
        for (std::int64_t k = 0; k < realCount; ++k) {
            copyEmbeddingRow(embeddings, k, hiddenSize_, rows + k * hiddenSize_);
        }
    }));
}

MLMultiArray CoreMLTextDecoder::decoderPrefill(std::span<const float> flatEmbeddings,
                                               std::int64_t offset, std::int64_t realCount) {
    const auto available = static_cast<std::int64_t>(flatEmbeddings.size());
    // The end of the requested range is compared in values, not rows: offset 2 and count 3 at H =
    // 1024 need 5120 floats.
    if (offset < 0 || realCount < 0 || (offset + realCount) * hiddenSize_ > available) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation, "Requested rows " + std::to_string(offset) + " to " +
                                    std::to_string(offset + realCount - 1) + " of " +
                                    std::to_string(available) + " values of hidden size " +
                                    std::to_string(hiddenSize_));
    }
    return runParts(writeChunk(realCount, [&](float* rows) {
        // The span is packed Float32 already, so rows are copied in one block without strides or
        // conversion.
        std::copy_n(flatEmbeddings.begin() + offset * hiddenSize_, realCount * hiddenSize_, rows);
    }));
}

// Splits the tokens into chunks of at most the batch size and returns the logits of the last one.
// With B = 128, 300 tokens go in as 128, 128 and 44.
MLMultiArray CoreMLTextDecoder::decoderPrefillTokens(const std::vector<std::int32_t>& tokens) {
    if (tokens.empty())
        throw AudioModelError::inferenceFailed("CoreML decoder", "No tokens to prefill");
    const auto total = static_cast<std::int64_t>(tokens.size());
    // The whole request is checked up front. Left to writeChunk, an overlong list would fail only
    // after its earlier chunks had entered the caches.
    if (currentPosition_ + total > positionLimit()) {
        throw AudioModelError::inferenceFailed(
            "CoreML decoder", std::to_string(total) + " rows at position " +
                                  std::to_string(currentPosition_) + " pass the position limit " +
                                  std::to_string(positionLimit()));
    }
    MLMultiArray logits;
    for (std::int64_t from = 0; from < total; from += batchSize_) {
        const std::int64_t n = std::min(batchSize_, total - from);
        // Sized to the n rows of this round; writeChunk adds the padding for a short last chunk.
        MLMultiArray rows = MLMultiArray::zeros({1, n, hiddenSize_}, MLMultiArrayDataType::float32);
        auto& values = std::get<std::vector<float>>(rows.values);
        for (std::int64_t i = 0; i < n; ++i) {
            // The lookup takes one id at a time, so each token costs a model call. Its row is
            // validated and widened to Float32 before joining the chunk.
            const MLMultiArray embedding = embed(tokens[static_cast<std::size_t>(from + i)]);
            validateEmbeddingSource(embedding, hiddenSize_, 1);
            copyEmbeddingRow(embedding, 0, hiddenSize_, values.data() + i * hiddenSize_);
        }
        logits = decoderPrefill(rows, n);
    }
    return logits;
}

// Scans the last dimension from storage index 0. Scores [1, 5, 3] give 1, and with `skipping` set
// to 1 they give 2, the runner-up.
std::int64_t CoreMLTextDecoder::argmax(const MLMultiArray& logits,
                                       std::optional<std::int32_t> skipping) const {
    // Unusable arrays yield 0 here rather than an exception, unlike logit, which throws for
    // inconsistent storage.
    if (!isFloatType(logits.dataType()) || !logits.isConsistent()) return 0;
    const std::int64_t n = logits.shape.empty() ? logits.elementCount() : logits.shape.back();
    const std::vector<std::int64_t> strides = logits.elementStrides();
    const std::int64_t stride = strides.empty() ? 1 : strides.back();
    // These starting values are also the answer when no score exceeds negative infinity, for
    // instance when all are NaN: the result is then 0.
    std::int64_t best = 0;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (std::int64_t i = 0; i < n; ++i) {
        if (skipping && i == *skipping) continue;
        const float score = *floatAt(logits, i * stride);
        // The strict comparison keeps the earlier index on a tie: [2, 7, 7] gives 1.
        if (!std::isnan(score) && score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

// Reads one score from the same row that argmax scans. Integer logits give negative infinity, so
// such a score never beats a real one.
float CoreMLTextDecoder::logit(const MLMultiArray& logits, std::int32_t index) const {
    const std::int64_t n = logits.shape.empty() ? logits.elementCount() : logits.shape.back();
    if (index < 0 || index >= n || !logits.isConsistent()) {
        throw AudioModelError::inferenceFailed(
            "CoreML decoder", "Token id " + std::to_string(index) + " is outside the " +
                                  std::to_string(n) + " scores of the logits");
    }
    const std::vector<std::int64_t> strides = logits.elementStrides();
    const std::int64_t stride = strides.empty() ? 1 : strides.back();
    return floatAt(logits, index * stride).value_or(-std::numeric_limits<float>::infinity());
}

// The gate before copyEmbeddingRow, which does no checking of its own. The order matters: the
// shape must be known to be non-empty before its last entries are read, and the row count is
// compared before storage is examined, so the message names the first thing that is wrong.
void CoreMLTextDecoder::validateEmbeddingSource(const MLMultiArray& source, std::int64_t hidden,
                                                std::int64_t requiredRows) {
    if (!isFloatType(source.dataType())) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation,
            "Unsupported embeddings dtype (raw " + std::to_string(rawValue(source.dataType())) +
                ") — expected Float16, Float32 or Float64. Reading it as Float32 would silently "
                "corrupt every value.");
    }
    if (source.shape.empty() || source.shape.back() != hidden) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation, "Embedding width mismatch: buffer shape " +
                                    shapeText(source.shape) + " does not end in hidden size " +
                                    std::to_string(hidden));
    }
    if (requiredRows < 0) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation, "Negative row count " + std::to_string(requiredRows));
    }
    // A one-dimensional buffer is a single row. Otherwise only the second-to-last dimension
    // counts, matching what copyEmbeddingRow can reach: [2, 390, 1024] offers 390 rows, not 780.
    const std::int64_t rows = source.shape.size() == 1 ? 1 : source.shape[source.shape.size() - 2];
    if (rows < requiredRows) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation, "Requested " + std::to_string(requiredRows) +
                                    " embedding rows but buffer shape " + shapeText(source.shape) +
                                    " holds " + std::to_string(rows));
    }
    // Shape and storage must agree before any row is read through the strides.
    if (!source.isConsistent()) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation,
            "Embedding buffer of shape " + shapeText(source.shape) + " does not hold its values");
    }
}

// Copies one row into a packed Float32 [1, 1, hidden] array, whatever float type the source has,
// in the form decoderStep accepts.
MLMultiArray CoreMLTextDecoder::extractRow(const MLMultiArray& source, std::int64_t index,
                                           std::int64_t hidden) const {
    // Needed before the validation below: index -1 would ask for 0 rows, pass, and then read ahead
    // of the buffer.
    if (index < 0) {
        throw AudioModelError::inferenceFailed(embeddingOperation,
                                               "Negative embedding index " + std::to_string(index));
    }
    // Row `index` exists only if there are index + 1 rows; index 4 needs 5.
    validateEmbeddingSource(source, hidden, index + 1);
    MLMultiArray row = MLMultiArray::zeros({1, 1, hidden}, MLMultiArrayDataType::float32);
    copyEmbeddingRow(source, index, hidden, std::get<std::vector<float>>(row.values).data());
    return row;
}

// Takes the width from the buffer itself, not from the decoder's hidden size. A row of another
// width is therefore returned here and refused only when it reaches decoderStep.
MLMultiArray CoreMLTextDecoder::audioEmbeddingFromMultiArray(const MLMultiArray& embeddings,
                                                             std::int64_t index) const {
    if (embeddings.shape.empty() || embeddings.shape.back() <= 0) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation,
            "Embeddings have no trailing dimension (shape " + shapeText(embeddings.shape) + ")");
    }
    return extractRow(embeddings, index, embeddings.shape.back());
}

// Tensor counterpart of the multi-array version: expects [batch, rows, width] and reads from batch
// entry 0. The rank is tested first because size(1) is meaningful only for a tensor that has that
// dimension.
MLMultiArray CoreMLTextDecoder::audioEmbeddingToMultiArray(const at::Tensor& embeddings,
                                                           std::int64_t index) const {
    if (embeddings.dim() != 3 || index < 0 || index >= embeddings.size(1)) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation, "No embedding row " + std::to_string(index) + " in shape " +
                                    shapeText(embeddings.sizes().vec()));
    }
    const std::int64_t width = embeddings.size(2);
    // Conversion and contiguity together make the raw float pointer below valid for `width`
    // adjacent values. The named tensor keeps that memory alive until the vector has copied it.
    const at::Tensor row = embeddings[0][index].to(at::kFloat).contiguous();
    return MLMultiArray{{1, 1, width},
                        std::vector<float>(row.data_ptr<float>(), row.data_ptr<float>() + width)};
}

// Packs the first `count` rows so that row r starts at r × H, the layout the span form of
// decoderPrefill reads with its offset.
std::vector<float> CoreMLTextDecoder::audioEmbeddingsToFloatArray(const MLMultiArray& embeddings,
                                                                  std::int64_t count) const {
    validateEmbeddingSource(embeddings, hiddenSize_, count);
    // Negative counts have already thrown in the validation, so this handles 0, for which the
    // source must still be a valid buffer.
    if (count < 1) return {};
    std::vector<float> flat(static_cast<std::size_t>(count * hiddenSize_));
    for (std::int64_t r = 0; r < count; ++r) {
        copyEmbeddingRow(embeddings, r, hiddenSize_, flat.data() + r * hiddenSize_);
    }
    return flat;
}

}  // namespace Qwen3ASR
