/*
 * Turns audio and its known transcript into word times by running an audio encoder, a token
 * embedding table and a fixed-length text decoder in turn. Loading from a repository fetches a
 * folder and passes it to the directory loader, which builds the three parts, reads two settings
 * and attaches a tokenizer when one is found. An alignment computes mel features, encodes them,
 * embeds a prompt, writes the audio rows over part of it, decodes, and picks one class per
 * timestamp slot, which the last steps turn into times. The parts have to agree on one hidden
 * size, and a tokenizer must be set before the first alignment.
 */
#include "Qwen3ASR/CoreMLForcedAligner.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "MLXCommon/Qwen3Tokenizer.h"
#include "Qwen3ASR/CoreMLRepository.h"
#include "Qwen3ASR/CoreMLTextDecoder.h"
#include "Qwen3ASR/ForcedAlignmentSteps.h"
#include "Qwen3ASR/TextPreprocessor.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <string_view>

namespace Qwen3ASR {

namespace fs = std::filesystem;
using AudioCommon::AlignedWord;
using AudioCommon::AudioModelError;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

namespace {

// These labels are the operation names in the errors thrown below: the first for input, prompt and
// splice problems, the second for problems with the decoder's output.
const std::string alignerOperation = "CoreML forced aligner";
const std::string decoderOperation = "CoreML forced aligner decoder";

// Passed to the wrapped CoreMLASREncoder so that its errors name the aligner. The length message
// is a function because it quotes the rejected frame count; the other texts are fixed.
const CoreMLASREncoder::ErrorTexts encoderTexts = {
    "CoreML forced aligner encoder",
    [](std::int64_t frames) {
        return "Audio too long: " + std::to_string(frames) + " mel frames exceeds fixed " +
               std::to_string(CoreMLASREncoder::paddedMelLength) +
               ". Segment with VAD or process in 30 s windows.";
    },
    "Missing audio_embeddings or output_length output",
    "Missing audio_embeddings or output_length output"};

// An unset variable and values such as "true" or "01" count as off. align asks again on each call,
// so a change in the environment takes effect without reloading the models.
bool environmentIsOne(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string_view(value) == "1";
}

// Starts out with the aligner's defaults, so readSettings can return early when the file is absent
// or malformed, and a rejected key leaves the other one untouched.
struct Settings {
    std::int64_t classifyNum = CoreMLForcedAligner::defaultClassifyNum;
    float segmentTime = CoreMLForcedAligner::defaultSegmentTime;
};

// config.json is the repository's, not ours: a count that is not a positive
// integer, or a step that is not a positive finite single-precision number,
// would put every word at one time or at none, so it keeps the default.
Settings readSettings(const fs::path& folder) {
    Settings settings;
    std::ifstream file(folder / "config.json");
    if (!file) return settings;
    // The false argument turns off parse exceptions: malformed JSON comes back as a discarded
    // value, which the next test maps to the defaults. Loading therefore does not fail because of
    // a broken config.json.
    const nlohmann::json json = nlohmann::json::parse(file, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return settings;
    // The JSON type decides, not just the value: 4000 is taken, while 4000.0, "4000" and -1 are
    // not unsigned integers and leave the default in place.
    if (auto found = json.find("classify_num"); found != json.end()) {
        // Positive integers parse as unsigned, negative ones as signed.
        if (found->is_number_unsigned()) {
            const auto count = found->get<std::uint64_t>();
            // The value is read unsigned but stored signed. Without the upper bound a count above
            // 2^63 - 1 would become negative in the cast, and the class loop in argmaxAtPositions
            // would then never run.
            if (count > 0 &&
                count <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                settings.classifyNum = static_cast<std::int64_t>(count);
            }
        }
    }
    if (auto found = json.find("timestamp_segment_time");
        found != json.end() && found->is_number()) {
        // The checks come after narrowing to float because that is the value later used. For
        // example, 1e-50 is positive as a double but rounds to 0.0f, so it is refused and the
        // default step stays.
        const auto step = static_cast<float>(found->get<double>());
        if (std::isfinite(step) && step > 0.0f) settings.segmentTime = step;
    }
    return settings;
}

// The storage types accepted for audio embeddings before spliceAudioEmbeddings copies rows out of
// them; int32 and float64 are turned away there with an error that gives the raw type value.
bool isFloatStorage(MLMultiArrayDataType type) {
    return type == MLMultiArrayDataType::float16 || type == MLMultiArrayDataType::float32;
}

}  // namespace

// hiddenSize is stored as given and not compared with the model here. A model whose embeddings
// have another width is noticed only during align, when spliceAudioEmbeddings compares shapes.
CoreMLForcedAlignerEncoder::CoreMLForcedAlignerEncoder(std::shared_ptr<MLXCommon::MLModel> model,
                                                       std::int64_t hiddenSize)
    : encoder_(std::move(model), encoderTexts), hiddenSize_(hiddenSize) {}

fs::path CoreMLForcedAlignerEncoder::resolveURL(const fs::path& folder, const std::string& name) {
    const fs::path compiled = folder / (name + ".mlmodelc");
    const fs::path package = folder / (name + ".mlpackage");
    // The error_code overloads keep exists from throwing, so a path that cannot be examined counts
    // as absent. When both bundles are present the compiled one wins, because it is tested first.
    std::error_code error;
    if (fs::exists(compiled, error)) return compiled;
    if (fs::exists(package, error)) return package;
    throw AudioModelError::modelLoadFailed(
        name, "Neither " + compiled.string() + " nor " + package.string() + " exists");
}

std::unique_ptr<CoreMLForcedAlignerEncoder> CoreMLForcedAlignerEncoder::load(
    const fs::path& folder, MLXCommon::MLComputeUnits computeUnits,
    const MLXCommon::CoreMLLoader& loader, std::int64_t hiddenSize) {
    const fs::path bundle = resolveURL(folder, "audio_encoder");
    return std::make_unique<CoreMLForcedAlignerEncoder>(
        loader.load(bundle, computeUnits, "audio_encoder"), hiddenSize);
}

CoreMLForcedAlignerEncoder::EncodedAudio CoreMLForcedAlignerEncoder::encode(
    std::span<const float> melData, std::int64_t melBins, std::int64_t timeFrames) {
    return encoder_.encodeRaw(melData, melBins, timeFrames);
}

void CoreMLForcedAlignerEncoder::warmUp() {
    encoder_.warmUp();
}

CoreMLForcedAlignerDecoder::CoreMLForcedAlignerDecoder(std::shared_ptr<MLXCommon::MLModel> model,
                                                       std::int64_t fixedT)
    : model_(std::move(model)), fixedT_(fixedT) {}

std::unique_ptr<CoreMLForcedAlignerDecoder> CoreMLForcedAlignerDecoder::load(
    const fs::path& folder, MLXCommon::MLComputeUnits computeUnits,
    const MLXCommon::CoreMLLoader& loader) {
    const fs::path bundle = CoreMLForcedAlignerEncoder::resolveURL(folder, "text_decoder");
    auto model = loader.load(bundle, computeUnits, "text_decoder");
    std::int64_t fixedT = defaultFixedT;
    // The length is taken from the model's own declaration, since prompts must be padded to
    // exactly what it was exported for. A declared shape of [1, 512, 1024] gives fixedT = 512; a
    // shape with another rank or a second dimension of 0 leaves defaultFixedT.
    for (const auto& input : model->inputDescriptions()) {
        if (input.name == "inputs_embeds" && input.shape.size() == 3 && input.shape[1] > 0) {
            fixedT = input.shape[1];
        }
    }
    return std::make_unique<CoreMLForcedAlignerDecoder>(std::move(model), fixedT);
}

// Runs one prediction. The input should already be padded to fixedT rows, as embed does it,
// because nothing here checks or adjusts its shape.
MLMultiArray CoreMLForcedAlignerDecoder::run(const MLMultiArray& inputsEmbeds) {
    const MLXCommon::MLFeatures outputs = model_->prediction({{"inputs_embeds", inputsEmbeds}});
    auto logits = outputs.find("logits");
    if (logits == outputs.end()) {
        throw AudioModelError::inferenceFailed(decoderOperation, "Missing logits output");
    }
    return logits->second;
}

// Uses a zero tensor of the same shape as a real prompt, so the fixed-length path is exercised.
// The result is dropped, but a model without a logits output still throws here. The hidden size is
// a parameter because the decoder does not store one.
void CoreMLForcedAlignerDecoder::warmUp(std::int64_t hiddenSize) {
    (void)run(MLMultiArray::zeros({1, fixedT_, hiddenSize}, MLMultiArrayDataType::float32));
}

// Takes ownership of the three parts. None of them may be null, since warmUp, align and the
// accessors dereference them without a test. The tokenizer starts out empty and is set separately.
CoreMLForcedAligner::CoreMLForcedAligner(std::unique_ptr<CoreMLForcedAlignerEncoder> audioEncoder,
                                         std::unique_ptr<CoreMLForcedAlignerEmbedding> embedding,
                                         std::unique_ptr<CoreMLForcedAlignerDecoder> textDecoder,
                                         std::int64_t classifyNum, float segmentTime)
    : audioEncoder_(std::move(audioEncoder)),
      embedding_(std::move(embedding)),
      textDecoder_(std::move(textDecoder)),
      classifyNum_(classifyNum),
      segmentTime_(segmentTime) {}

CoreMLForcedAligner::~CoreMLForcedAligner() = default;

std::unique_ptr<CoreMLForcedAligner> CoreMLForcedAligner::fromPretrained(
    const MLXCommon::CoreMLLoader& loader, const std::string& modelId,
    MLXCommon::MLComputeUnits encoderComputeUnits, MLXCommon::MLComputeUnits decoderComputeUnits,
    const std::optional<fs::path>& cacheDir, bool offlineMode,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    // Patterns for both bundle forms are listed because resolveURL accepts either one, so a
    // repository needs to hold just one form of each model.
    const fs::path folder = fetchCoreMLRepository(
        modelId, cacheDir,
        {"audio_encoder.mlpackage/**", "text_decoder.mlpackage/**", "audio_encoder.mlmodelc/**",
         "text_decoder.mlmodelc/**", CoreMLForcedAlignerEmbedding::binFilename, "config.json",
         "vocab.json", "merges.txt", "tokenizer_config.json"},
        offlineMode, progressHandler, "Downloading CoreML aligner...", "Loading CoreML models...",
        0.8);
    auto aligner = fromDirectory(folder, encoderComputeUnits, decoderComputeUnits, loader);
    // An empty handler has to be skipped, since calling an empty std::function throws. Completion
    // is reported after fromDirectory returns, so a failed load never reports "Ready".
    if (progressHandler) progressHandler(1.0, "Ready");
    return aligner;
}

// Loads in the order encoder, table, decoder, and the first failure ends the load with its own
// error; the unique_ptrs release whatever was already built. Using geometry.hiddenSize for both
// encoder and table is what makes their widths agree later in align.
std::unique_ptr<CoreMLForcedAligner> CoreMLForcedAligner::fromDirectory(
    const fs::path& folder, MLXCommon::MLComputeUnits encoderComputeUnits,
    MLXCommon::MLComputeUnits decoderComputeUnits, const MLXCommon::CoreMLLoader& loader,
    const CoreMLForcedAlignerTableGeometry& geometry) {
    auto encoder =
        CoreMLForcedAlignerEncoder::load(folder, encoderComputeUnits, loader, geometry.hiddenSize);
    auto embedding = CoreMLForcedAlignerEmbedding::load(folder, geometry);
    auto decoder = CoreMLForcedAlignerDecoder::load(folder, decoderComputeUnits, loader);
    const Settings settings = readSettings(folder);
    auto aligner = std::make_unique<CoreMLForcedAligner>(std::move(encoder), std::move(embedding),
                                                         std::move(decoder), settings.classifyNum,
                                                         settings.segmentTime);
    // A folder without tokenizer files still yields an aligner. align then throws until the caller
    // supplies a tokenizer through setTokenizer.
    if (auto tokenizer = MLXCommon::Qwen3Tokenizer::loadIfPresent(folder))
        aligner->setTokenizer(std::move(tokenizer));
    return aligner;
}

// Passing null makes the next align throw. align reads this member directly, without a lock or a
// reference of its own, which is why a swap must not overlap with a running call.
void CoreMLForcedAligner::setTokenizer(
    std::shared_ptr<const MLXCommon::TokenizerProtocol> tokenizer) {
    tokenizer_ = std::move(tokenizer);
}

// Runs the parts in the order align uses them. The table step embeds three ids padded to 16 rows,
// which is enough to touch the rows of ids 0 to 2; the decoder step needs its full fixed length.
void CoreMLForcedAligner::warmUp() {
    audioEncoder_->warmUp();
    const std::int32_t ids[] = {0, 1, 2};
    (void)embedding_->embed(ids, 16, embedding_->hiddenSize());
    textDecoder_->warmUp(embedding_->hiddenSize());
}

// The steps depend on each other: the encoder's output length n sets the size of the prompt, the
// prompt must fit fixedT before it is embedded, and audio rows can be spliced only into an
// embedded prompt. The time marks between the steps are taken on each call and printed only when
// profiling is on.
std::vector<AlignedWord> CoreMLForcedAligner::align(std::span<const float> audio,
                                                    const std::string& text,
                                                    std::int64_t sampleRate,
                                                    const std::string& language) {
    using Clock = std::chrono::steady_clock;
    if (!tokenizer_)
        throw AudioModelError::inferenceFailed(alignerOperation, "Tokenizer not loaded");
    // Rejected before anything else uses the rate, which is later a divisor when the duration is
    // computed.
    if (sampleRate < 1) {
        throw AudioModelError::inferenceFailed(
            alignerOperation, "Sample rate " + std::to_string(sampleRate) + " is not positive");
    }
    const bool profiling = environmentIsOne("COREML_ALIGN_PROFILE");
    const Clock::time_point start = Clock::now();

    // samples is only a view, so resampled must live as long as it does. It is declared at this
    // level, not inside the branch, for that reason; audio already at 16000 Hz is used in place
    // without a copy.
    std::vector<float> resampled;
    std::span<const float> samples = audio;
    if (sampleRate != 16000) {
        resampled = AudioCommon::AudioFileLoader::resample(audio, sampleRate, 16000,
                                                           AudioCommon::ResampleQuality::standard);
        samples = resampled;
    }
    const MelFeatures mel = featureExtractor_.extractFeaturesRaw(samples);
    const Clock::time_point melMark = Clock::now();

    const CoreMLForcedAlignerEncoder::EncodedAudio encoded =
        audioEncoder_->encode(mel.data, mel.melBins, mel.timeFrames);
    // The number of real audio rows. It is used three times below: to size the prompt, to bound
    // the splice and to find where the slotted text starts.
    const std::int64_t n = encoded.outputLength;
    const Clock::time_point encoderMark = Clock::now();

    const SlottedText slotted = TextPreprocessor::prepareForAlignment(text, *tokenizer_, language);
    // Text without words ends the call here, yet the mel and encoder steps have already run, so
    // audio that is too long throws even when the text is empty.
    if (slotted.words.empty()) return {};
    const std::vector<std::int32_t> prompt = ForcedAlignmentSteps::promptIds(n, slotted);
    const std::int64_t fixedT = textDecoder_->fixedT();
    const auto length = static_cast<std::int64_t>(prompt.size());
    // embed would refuse an overlong prompt too, but this check comes first so that the message
    // can tell the caller how to shorten the input. A prompt of exactly fixedT tokens is still
    // accepted.
    if (length > fixedT) {
        throw AudioModelError::inferenceFailed(
            alignerOperation,
            "Prompt length " + std::to_string(length) +
                " exceeds the exported fixed T=" + std::to_string(fixedT) +
                ". Trim text or chunk the audio (the 30 s audio encoder takes care of "
                "audio-side chunking, but a single align() pass still has to fit T tokens).");
    }
    // Asking for the encoder's hidden size makes embed compare it with the table's, so a mismatch
    // between the two parts throws before any audio row is written.
    MLMultiArray inputs = embedding_->embed(prompt, fixedT, audioEncoder_->hiddenSize());
    const Clock::time_point embeddingMark = Clock::now();

    // Replaces the n rows from audioStart, which so far hold ordinary token rows, with the
    // encoder's output. It must happen before the decoder runs, or the decoder would see no audio.
    spliceAudioEmbeddings(inputs, encoded.embeddings, ForcedAlignmentSteps::audioStart, n,
                          audioEncoder_->hiddenSize());
    const Clock::time_point spliceMark = Clock::now();

    const MLMultiArray logits = textDecoder_->run(inputs);
    const Clock::time_point decoderMark = Clock::now();

    // timestampPositions count from the start of the slotted text, while logits are indexed over
    // the whole prompt. With n = 100, slots at 0 and 3 become 100 + promptOverhead and 103 +
    // promptOverhead.
    const std::int64_t slottedStart = n + ForcedAlignmentSteps::promptOverhead;
    std::vector<std::int64_t> positions;
    positions.reserve(slotted.timestampPositions.size());
    for (std::int64_t p : slotted.timestampPositions) positions.push_back(slottedStart + p);
    const std::vector<std::int64_t> raw = argmaxAtPositions(logits, positions, classifyNum_);
    const Clock::time_point argmaxMark = Clock::now();

    // Uses the caller's samples and rate, not the resampled ones, so the length is that of the
    // original audio: 72000 samples at 48000 Hz give 1.5 s.
    const float duration = static_cast<float>(audio.size()) / static_cast<float>(sampleRate);
    // argmaxAtPositions decides each slot on its own, so nothing there relates one slot's class to
    // the next. This step sees the whole sequence together with the audio's duration, and its
    // result is what the word times are built from.
    const std::vector<std::int64_t> corrected =
        ForcedAlignmentSteps::correctedClasses(raw, classifyNum_, duration, segmentTime_);
    const Clock::time_point lisMark = Clock::now();

    // The embedding figure also covers text preparation and prompt building, since it runs from
    // the end of the encoder to the end of embed. The total stops before the words are built.
    if (profiling) {
        const auto ms = [](Clock::time_point from, Clock::time_point to) {
            return std::chrono::duration<double, std::milli>(to - from).count();
        };
        std::cout << fmt::format(
                         "[COREML-ALIGN-PROFILE] mel={:.1f}ms encoder={:.1f}ms "
                         "embedding={:.1f}ms splice={:.1f}ms decoder={:.1f}ms argmax={:.1f}ms "
                         "lis={:.1f}ms total={:.1f}ms (audio={:.1f}s, {} audioTokens, T={})",
                         ms(start, melMark), ms(melMark, encoderMark),
                         ms(encoderMark, embeddingMark), ms(embeddingMark, spliceMark),
                         ms(spliceMark, decoderMark), ms(decoderMark, argmaxMark),
                         ms(argmaxMark, lisMark), ms(start, lisMark), duration, n, fixedT)
                  << std::endl;
    }
    if (environmentIsOne("ALIGN_DEBUG")) {
        std::cout << "[coreml-align-debug] seqLen=" << length << " fixedT=" << fixedT
                  << " numAudioTokens=" << n << " audioStart=" << ForcedAlignmentSteps::audioStart
                  << " slottedStart=" << slottedStart << " timestamps=" << positions.size()
                  << " words=" << slotted.words.size() << "\n"
                  << "[coreml-align-debug] raw:       " << shapeText(raw) << "\n"
                  << "[coreml-align-debug] corrected: " << shapeText(corrected) << std::endl;
    }
    return ForcedAlignmentSteps::alignedWords(corrected, slotted.words, segmentTime_, duration);
}

// Checks shapes, bounds and storage before the first write, so a call refused by these checks
// leaves the target as it was.
void CoreMLForcedAligner::spliceAudioEmbeddings(MLMultiArray& into, const MLMultiArray& audioEmbeds,
                                                std::int64_t tokenStart,
                                                std::int64_t audioTokenCount,
                                                std::int64_t hiddenSize) {
    if (audioTokenCount < 1) return;
    if (into.shape.size() != 3 || audioEmbeds.shape.size() != 3 || into.shape[2] != hiddenSize ||
        audioEmbeds.shape[2] != hiddenSize) {
        throw AudioModelError::inferenceFailed(
            alignerOperation, "Embedding shape mismatch: token=" + shapeText(into.shape) +
                                  " audio=" + shapeText(audioEmbeds.shape) +
                                  " hidden=" + std::to_string(hiddenSize));
    }
    const std::int64_t tokenT = into.shape[1];
    const std::int64_t audioT = audioEmbeds.shape[1];
    // Both ends are tested: with tokenT = 10 and tokenStart = 4, at most 6 audio rows fit. audioT
    // may exceed the count, since the encoder's output can hold more rows than are real; the
    // surplus is ignored.
    if (tokenStart < 0 || tokenT < tokenStart + audioTokenCount || audioT < audioTokenCount) {
        throw AudioModelError::inferenceFailed(
            alignerOperation,
            "Audio splice out of bounds: tokenStart=" + std::to_string(tokenStart) +
                " audioTokenCount=" + std::to_string(audioTokenCount) +
                " tokenT=" + std::to_string(tokenT) + " audioT=" + std::to_string(audioT));
    }
    if (!isFloatStorage(audioEmbeds.dataType())) {
        throw AudioModelError::inferenceFailed(
            alignerOperation, "Unsupported audio embeddings dtype " +
                                  std::to_string(rawValue(audioEmbeds.dataType())));
    }
    // The target must be float32 because the values are fetched below as a vector of float, and
    // std::get throws std::bad_variant_access for another alternative. The consistency tests come
    // before element offsets are computed from the strides.
    if (into.dataType() != MLMultiArrayDataType::float32 || !into.isConsistent() ||
        !audioEmbeds.isConsistent()) {
        throw AudioModelError::inferenceFailed(
            alignerOperation, "Inconsistent embeddings: token=" + shapeText(into.shape) +
                                  " audio=" + shapeText(audioEmbeds.shape));
    }
    const std::vector<std::int64_t> strides = into.elementStrides();
    auto& values = std::get<std::vector<float>>(into.values);
    // One buffer is reused for all rows. It receives a source row as plain floats, whichever of
    // the two storage types the source has, and the inner loop then spreads it by the target's own
    // stride.
    std::vector<float> row(static_cast<std::size_t>(hiddenSize));
    for (std::int64_t k = 0; k < audioTokenCount; ++k) {
        copyEmbeddingRow(audioEmbeds, k, hiddenSize, row.data());
        // For a dense [1, 768, 1024] target the row stride is 1024 and the column stride 1, so
        // tokenStart = 4 and k = 2 give base 6144, the start of row 6.
        const std::int64_t base = (tokenStart + k) * strides[1];
        for (std::int64_t c = 0; c < hiddenSize; ++c) {
            values[static_cast<std::size_t>(base + c * strides[2])] =
                row[static_cast<std::size_t>(c)];
        }
    }
}

// Scans classifyNum classes at each requested position and returns one class per position in the
// same order, so duplicate positions give duplicate entries.
std::vector<std::int64_t> CoreMLForcedAligner::argmaxAtPositions(
    const MLMultiArray& logits, const std::vector<std::int64_t>& positions,
    std::int64_t classifyNum) {
    if (logits.shape.size() != 3) return {};
    if (!logits.isConsistent()) {
        throw AudioModelError::inferenceFailed(decoderOperation,
                                               "Inconsistent logits " + shapeText(logits.shape));
    }
    const std::int64_t steps = logits.shape[1];
    const std::int64_t classes = logits.shape[2];
    // Classes beyond classifyNum are allowed and ignored. The opposite case must throw, because
    // the scan would run past the end of a row and read values of the next position.
    if (classifyNum > classes) {
        throw AudioModelError::inferenceFailed(
            decoderOperation, "classify_num " + std::to_string(classifyNum) +
                                  " exceeds the logits' " + std::to_string(classes) + " classes");
    }
    if (logits.dataType() == MLMultiArrayDataType::int32) {
        throw AudioModelError::inferenceFailed(
            decoderOperation,
            "Unsupported logits dtype " + std::to_string(rawValue(logits.dataType())));
    }
    // Validates the whole list before any logit is read, since valueAt indexes the storage without
    // a bounds check.
    for (std::int64_t p : positions) {
        if (p < 0 || p >= steps) {
            throw AudioModelError::inferenceFailed(
                decoderOperation, "Timestamp position " + std::to_string(p) +
                                      " lies outside the logits' " + std::to_string(steps) +
                                      " positions");
        }
    }
    const std::vector<std::int64_t> strides = logits.elementStrides();
    // Reads one element as float whatever the storage type; int32 was refused above, so the
    // default case is left for float32. Doubles are narrowed, so two that differ only beyond float
    // precision compare as equal.
    const auto valueAt = [&](std::int64_t index) -> float {
        const auto i = static_cast<std::size_t>(index);
        switch (logits.dataType()) {
            case MLMultiArrayDataType::float16:
                return std::get<std::vector<MLXCommon::Float16>>(logits.values)[i].toFloat();
            case MLMultiArrayDataType::float64:
                return static_cast<float>(std::get<std::vector<double>>(logits.values)[i]);
            default:
                return std::get<std::vector<float>>(logits.values)[i];
        }
    };
    std::vector<std::int64_t> best;
    best.reserve(positions.size());
    for (std::int64_t p : positions) {
        std::int64_t bestClass = 0;
        float bestValue = -std::numeric_limits<float>::max();
        for (std::int64_t j = 0; j < classifyNum; ++j) {
            const float value = valueAt(p * strides[1] + j * strides[2]);
            // The strict comparison keeps the lowest class on a tie: values 0.1, 0.7, 0.7, 0.2
            // give class 1. NaN never compares greater, so it is passed over, and a position
            // holding nothing but NaN yields class 0.
            if (value > bestValue) {
                bestValue = value;
                bestClass = j;
            }
        }
        best.push_back(bestClass);
    }
    return best;
}

}  // namespace Qwen3ASR
