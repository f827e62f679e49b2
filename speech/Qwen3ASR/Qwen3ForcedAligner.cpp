/*
 * Places the words of a known text in time and, for long recordings, repeats that over what is
 * left of the audio. One pass of align turns samples into features, encoder rows and decoder
 * inputs, reads a class at each timestamp slot, and hands the classes to ForcedAlignmentSteps for
 * correction and conversion to words. The networks and the tokenizer live in State, which
 * loadFromFolder fills through the aligner's own accessors. A tokenizer has to be set before align
 * can return words. alignLong needs only a function that aligns one piece, so its passes do not
 * depend on the networks.
 */
#include "Qwen3ASR/Qwen3ForcedAligner.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioLog.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "AudioCommon/ModelCache.h"
#include "Error/ExceptionTypeName.h"
#include "MLXCommon/Layers.h"
#include "MLXCommon/Qwen3Tokenizer.h"
#include "Qwen3ASR/ForcedAlignmentSteps.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3Decoding.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3ASR/TextPreprocessor.h"
#include "Qwen3ASR/WeightLoader.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include <ATen/ATen.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace Qwen3ASR {

namespace fs = std::filesystem;
using AudioCommon::AlignedWord;

// Defined here so that the header can do with forward declarations of the networks. One branch of
// the decoder choice is converted to the base pointer explicitly, because the two model types have
// no common type the conditional could find by itself. The head gives one output per class.
struct Qwen3ForcedAligner::State {
    State(const Qwen3AudioEncoderConfig& audio, const TextDecoderConfig& text, std::int64_t classes,
          bool useFloat)
        : encoder(audio),
          decoder(useFloat ? std::shared_ptr<Qwen3TextModel>(std::make_shared<FloatTextModel>(text))
                           : std::make_shared<QuantizedTextModel>(text)),
          head(text.hiddenSize, classes, true),
          classifyNum(classes) {}

    Qwen3AudioEncoder encoder;
    // Held through the base class, so align runs the same code over the float and the quantized
    // decoder.
    std::shared_ptr<Qwen3TextModel> decoder;
    MLXCommon::Linear head;
    WhisperFeatureExtractor featureExtractor;
    // Null until setTokenizer is called; align then prints an error and returns no words.
    std::shared_ptr<const MLXCommon::TokenizerProtocol> tokenizer;
    // The same count the head was built with; align passes it on when the raw classes are
    // corrected.
    std::int64_t classifyNum;
};

namespace {

// An empty std::function throws when called, so the handler is tested first and callers may leave
// it out.
void reportAligner(const Qwen3ForcedAligner::ProgressHandler& progress, double fraction,
                   const std::string& message) {
    if (progress) progress(fraction, message);
}

// Covers from up to but not including to; equal bounds give "[]".
std::string listText(const std::vector<std::int64_t>& values, std::size_t from, std::size_t to) {
    std::string out = "[";
    for (std::size_t i = from; i < to; ++i)
        out += (i > from ? ", " : "") + std::to_string(values[i]);
    return out + "]";
}

// Prints only when ALIGN_DEBUG is exactly "1". Both lists are shown so that a correction can be
// compared with the classes it came from.
void printDebug(const std::vector<std::int64_t>& raw, const std::vector<std::int64_t>& corrected,
                std::int64_t audioTokens) {
    const char* flag = std::getenv("ALIGN_DEBUG");
    if (flag == nullptr || std::string_view(flag) != "1") return;
    const auto first = [](const std::vector<std::int64_t>& v) {
        return listText(v, 0, std::min<std::size_t>(10, v.size()));
    };
    const auto last = [](const std::vector<std::int64_t>& v) {
        // The minimum keeps the unsigned subtraction from wrapping on short lists: 75 values print
        // from index 15, while 40 values print from index 0.
        return listText(v, v.size() - std::min<std::size_t>(60, v.size()), v.size());
    };
    std::cout << "[align-debug] indices=" << raw.size() << " numAudioTokens=" << audioTokens << "\n"
              << "[align-debug] first 10 raw:       " << first(raw) << "\n"
              << "[align-debug] first 10 corrected: " << first(corrected) << "\n"
              << "[align-debug] last 60 raw:       " << last(raw) << "\n"
              << "[align-debug] last 60 corrected: " << last(corrected) << std::endl;
}

}  // namespace

Qwen3ForcedAligner::Qwen3ForcedAligner(const Qwen3AudioEncoderConfig& audioConfig,
                                       const TextDecoderConfig& textConfig,
                                       std::int64_t classifyNum, bool useFloatTextDecoder)
    : state_(std::make_unique<State>(audioConfig, textConfig, classifyNum, useFloatTextDecoder)) {}

// Defaulted here, where State is complete, since the unique pointer has to delete it.
Qwen3ForcedAligner::~Qwen3ForcedAligner() = default;

std::unique_ptr<Qwen3ForcedAligner> Qwen3ForcedAligner::loadFromFolder(
    const fs::path& folder, const Qwen3AudioEncoderConfig& audioConfig,
    const TextDecoderConfig& textConfig, std::int64_t classifyNum, bool useFloatTextDecoder,
    const ProgressHandler& progress) {
    reportAligner(progress, 0.8, "Loading tokenizer...");
    // The aligner is built with fresh parameters first and the loader then writes into its
    // modules. If loading throws, the unique pointer destroys the partly filled aligner and the
    // caller gets none.
    auto aligner = std::make_unique<Qwen3ForcedAligner>(audioConfig, textConfig, classifyNum,
                                                        useFloatTextDecoder);
    // A folder without a tokenizer still loads; align then returns no words until one is set.
    if (auto tokenizer = MLXCommon::Qwen3Tokenizer::loadIfPresent(folder))
        aligner->setTokenizer(std::move(tokenizer));
    reportAligner(progress, 0.85, "Loading audio encoder weights...");
    WeightLoader::loadForcedAlignerWeights(aligner->audioEncoder(), aligner->textDecoder(),
                                           aligner->classifyHead(), folder);
    reportAligner(progress, 1.0, "Ready");
    return aligner;
}

std::unique_ptr<Qwen3ForcedAligner> Qwen3ForcedAligner::fromPretrained(
    const std::string& modelId, const std::optional<fs::path>& cacheDir, bool offlineMode,
    const ProgressHandler& progress) {
    reportAligner(progress, 0.0, "Downloading model...");
    const fs::path folder = cacheDir ? *cacheDir
                                     : AudioCommon::HuggingFaceDownloader::getCacheDirectory(
                                           modelId, std::nullopt,
                                           AudioCommon::HuggingFaceDownloader::defaultCacheDirName);
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder,
        {"vocab.json", "merges.txt", "tokenizer_config.json", "quantize_config.json"}, offlineMode,
        std::nullopt, [&](double fraction) {
            // The download takes the first 0.8 of the progress range, so a half-finished one
            // reports 0.4 and loadFromFolder carries on from 0.8.
            reportAligner(progress, 0.8 * fraction, "Downloading weights...");
        });
    // Resolved after the download, when the folder has been filled. The one variant decides both
    // the text configuration and the decoder type, which keeps the two in agreement.
    const ForcedAlignerVariant variant = ForcedAlignerVariants::resolve(folder, modelId);
    return loadFromFolder(folder, Qwen3AudioEncoderConfig::forcedAligner,
                          ForcedAlignerVariants::textConfig(variant), pretrainedClassifyNum,
                          ForcedAlignerVariants::usesFloatTextDecoder(variant), progress);
}

// The early returns and the catch block give an empty list, so a caller cannot tell a failure from
// a text without words by the result alone.
std::vector<AlignedWord> Qwen3ForcedAligner::align(std::span<const float> audio,
                                                   const std::string& text, std::int64_t sampleRate,
                                                   const std::string& language) {
    if (!state_->tokenizer) {
        std::cout << "Error: tokenizer not loaded" << std::endl;
        return {};
    }
    // No duration, and no times, can be had from a rate below one sample a
    // second.
    if (sampleRate < 1) return {};
    try {
        // Declared outside the branch because samples may view it, and the view is read after the
        // branch ends.
        std::vector<float> resampled;
        std::span<const float> samples = audio;
        if (sampleRate != 16000) {
            resampled = AudioCommon::AudioFileLoader::resample(
                audio, sampleRate, 16000, AudioCommon::ResampleQuality::standard);
            samples = resampled;
        }
        const at::Tensor features = state_->featureExtractor.extractFeatures(samples);
        // The encoder takes a batch axis but its result is given one again here, so audioEmbeds is
        // [1, audioTokens, hiddenSize] and can be joined to the text rows.
        const at::Tensor audioEmbeds = state_->encoder(features.unsqueeze(0)).unsqueeze(0);
        const std::int64_t audioTokens = audioEmbeds.size(1);

        const SlottedText slotted =
            TextPreprocessor::prepareForAlignment(text, *state_->tokenizer, language);
        if (slotted.words.empty()) {
            std::cout << "Warning: no words found in text" << std::endl;
            return {};
        }

        const std::vector<std::int32_t> ids = ForcedAlignmentSteps::promptIds(audioTokens, slotted);
        const at::Tensor textEmbeds =
            state_->decoder->embeddings(at::tensor(ids, at::kInt).unsqueeze(0));
        // The splice relies on the prompt holding one unbroken run of audioTokens placeholders.
        // With the first at 6 and 100 audio rows, rows 0 to 5 are text, 6 to 105 audio, and text
        // resumes at 106.
        const auto found = std::find(ids.begin(), ids.end(), Qwen3ASRTokens::audioTokenId);
        const std::int64_t audioStart = found == ids.end() ? 0 : found - ids.begin();
        // Replacing rows one for one keeps the length, so positions in ids remain valid rows of
        // the decoder's output. The audio is converted to the text embeddings' type so that the
        // joined tensor keeps that type.
        const at::Tensor inputs =
            at::cat({textEmbeds.slice(1, 0, audioStart), audioEmbeds.to(textEmbeds.scalar_type()),
                     textEmbeds.slice(1, audioStart + audioTokens)},
                    1);
        const at::Tensor hidden = state_->decoder->decode(inputs, std::nullopt, nullptr).hidden;

        // The head and the arg-max only at the slots: the other rows are never read.
        const auto slottedStart = static_cast<std::int64_t>(ids.size() - slotted.tokenIds.size());
        // Slot positions count from the start of the slotted tokens, which end the prompt. With
        // 150 ids of which 40 are slotted, the start is 110 and slot position 3 is row 113.
        const at::Tensor slots = at::tensor(slotted.timestampPositions, at::kLong) + slottedStart;
        const at::Tensor classes = state_->head(hidden[0].index_select(0, slots)).argmax(1);
        std::vector<std::int64_t> raw(static_cast<std::size_t>(classes.size(0)));
        // The copy reads through a raw pointer, which needs 64-bit elements without gaps.
        const at::Tensor classesLong = classes.to(at::kLong).contiguous();
        std::copy_n(classesLong.data_ptr<std::int64_t>(), raw.size(), raw.begin());

        // Measured on the caller's samples and rate, not the resampled ones, so the limit is the
        // length of the recording as given.
        const float duration = static_cast<float>(audio.size()) / static_cast<float>(sampleRate);
        const std::vector<std::int64_t> corrected = ForcedAlignmentSteps::correctedClasses(
            raw, state_->classifyNum, duration, timestampSegmentTime);
        printDebug(raw, corrected, audioTokens);
        std::vector<AlignedWord> words = ForcedAlignmentSteps::alignedWords(
            corrected, slotted.words, timestampSegmentTime, duration);
        return words;
    } catch (const std::exception& error) {
        // The error's own text may quote tensor contents; its kind is enough.
        AudioCommon::AudioLog::inference().error("Qwen3 forced alignment failed ({})",
                                                 platform::pub(platform::exceptionTypeName(error)));
        return {};
    }
}

std::vector<AlignedWord> Qwen3ForcedAligner::align(std::span<const float> audio,
                                                   const std::string& text, std::int64_t sampleRate,
                                                   const std::optional<std::string>& language) {
    return align(audio, text, sampleRate, language.value_or("English"));
}

std::vector<AlignedWord> Qwen3ForcedAligner::alignLong(std::span<const float> audio,
                                                       const std::string& text,
                                                       std::int64_t sampleRate,
                                                       const std::string& language,
                                                       const MessageHandler& progress) {
    // Wraps this aligner's single pass for the static version. The captured pointer is used only
    // during the call below.
    const AlignFunction single = [this](std::span<const float> a, const std::string& t,
                                        std::int64_t rate, const std::string& lang) {
        return align(a, t, rate, lang);
    };
    return alignLong(single, audio, text, sampleRate, language, progress);
}

// Each pass aligns the current piece and looks for the first word whose time cannot be trusted,
// the cut. Words before it are kept; the words from it on become the text for the audio after the
// last kept word. The loop ends when a pass needs no cut, when too little audio is left, when a
// pass returns nothing, or at the tenth pass.
std::vector<AlignedWord> Qwen3ForcedAligner::alignLong(
    const AlignFunction& align, std::span<const float> audio, const std::string& text,
    std::int64_t sampleRate, const std::string& language, const MessageHandler& progress) {
    constexpr int lastPass = 10;
    if (sampleRate < 1) return {};
    std::span<const float> piece = audio;
    std::string currentText = text;
    float offset = 0.0f;
    std::vector<AlignedWord> result;
    // Word times are relative to the current piece, so offset must still be this pass's value when
    // words are appended.
    const auto append = [&](const std::vector<AlignedWord>& words, std::size_t from,
                            std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            result.push_back(
                {words[i].text, words[i].startTime + offset, words[i].endTime + offset});
    };
    for (int pass = 1; !piece.empty() && !currentText.empty(); ++pass) {
        const std::vector<AlignedWord> words = align(piece, currentText, sampleRate, language);
        // An empty pass ends the loop; words kept by earlier passes are still returned.
        if (words.empty()) break;
        const float duration = static_cast<float>(piece.size()) / static_cast<float>(sampleRate);
        // Pieces of at most 20 s, or with fewer than 10 words, are taken as they are, without
        // looking for a cut.
        if (duration <= 20.0f || words.size() < 10) {
            append(words, 0, words.size());
            break;
        }

        std::optional<std::size_t> cut;
        // The first sign is a word ending more than 0.25 s after the piece does. It takes
        // precedence: once it sets cut, the search for crowded words is skipped.
        for (std::size_t j = 0; j < words.size() && !cut; ++j)
            if (words[j].endTime > duration + 0.25f) cut = j;
        // The second sign is five words in a row starting less than 0.1 s after the first of them.
        // Starts of 30.00, 30.00, 30.08, 30.08 and 30.08 at indices 40 to 44 set the cut to 40.
        // The distance is taken from the run's first word, not the previous one, so steady steps
        // of 0.08 s open a new run at every second step.
        for (std::size_t run = 0, j = 1; !cut && j < words.size(); ++j) {
            if (std::fabs(words[j].startTime - words[run].startTime) >= 0.1f) {
                run = j;
            } else if (j - run + 1 >= 5) {
                cut = run;
            }
        }
        // Nothing to cut, or nothing before the cut to keep: this pass's
        // times are the best there are.
        if (!cut || *cut == 0) {
            append(words, 0, words.size());
            break;
        }

        append(words, 0, *cut);
        const float lastEnd = words[*cut - 1].endTime;
        // An end of 40 s at 16000 Hz gives sample 640000. The lower bound of 0 is needed because
        // converting a negative float to an unsigned type is undefined.
        const auto cutSample =
            static_cast<std::size_t>(std::max(0.0f, lastEnd * static_cast<float>(sampleRate)));
        // Has to come before subspan, which may not start beyond the end of the piece.
        if (cutSample >= piece.size()) break;
        const std::span<const float> remaining = piece.subspan(cutSample);
        const float remainingDuration =
            static_cast<float>(remaining.size()) / static_cast<float>(sampleRate);
        if (remainingDuration < 5.0f) break;

        // The rest of the text is the words themselves, so unspaced and
        // punctuated text stays in step with the cut.
        std::string remainingText;
        for (std::size_t i = *cut; i < words.size(); ++i)
            remainingText += (i > *cut ? " " : "") + words[i].text;

        if (progress) {
            progress(fmt::format(
                "Audio {:.1f}s saturated after word {} ({:.1f}s); chunking remaining {:.1f}s "
                "(pass {})",
                duration, *cut, lastEnd, remainingDuration, pass + 1));
        }
        // No further pass will run, so the words from the cut on keep the times they have. This
        // comes before offset moves, because those times belong to the current piece.
        if (pass == lastPass) {
            append(words, *cut, words.size());
            break;
        }
        // lastEnd is relative to the piece, so the shifts add up: cuts at 40 s and then 35 s move
        // the third pass's words by 75 s. The new piece is a view into the caller's audio, not a
        // copy.
        offset += lastEnd;
        piece = remaining;
        currentText = std::move(remainingText);
    }
    return result;
}

// Works on its own copy of the list, so the caller's words change only if they were moved in.
std::vector<AlignedWord> Qwen3ForcedAligner::offsetWords(std::vector<AlignedWord> words,
                                                         float offset) {
    if (offset == 0.0f) return words;
    for (auto& word : words) {
        word.startTime += offset;
        word.endTime += offset;
    }
    return words;
}

// The returned pointer shares ownership, so it stays valid after setTokenizer puts another in
// place.
std::shared_ptr<const MLXCommon::TokenizerProtocol> Qwen3ForcedAligner::tokenizer() const {
    return state_->tokenizer;
}

void Qwen3ForcedAligner::setTokenizer(
    std::shared_ptr<const MLXCommon::TokenizerProtocol> tokenizer) {
    state_->tokenizer = std::move(tokenizer);
}

// Constness does not reach through state_, so even a const aligner hands out a module that can be
// changed. The weight loader depends on this access to fill the parameters in place. The reference
// lasts only as long as the aligner.
Qwen3AudioEncoder& Qwen3ForcedAligner::audioEncoder() const {
    return state_->encoder;
}

Qwen3TextModel& Qwen3ForcedAligner::textDecoder() const {
    return *state_->decoder;
}

MLXCommon::Linear& Qwen3ForcedAligner::classifyHead() const {
    return state_->head;
}

const WhisperFeatureExtractor& Qwen3ForcedAligner::featureExtractor() const {
    return state_->featureExtractor;
}

std::int64_t Qwen3ForcedAligner::classifyNum() const {
    return state_->classifyNum;
}

}  // namespace Qwen3ASR
