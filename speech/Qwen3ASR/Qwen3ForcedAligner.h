#pragma once
// Word timings for a transcript that is already known. The audio encoder and
// a Qwen3 text decoder read the audio and the slotted text in one pass; a
// linear head picks a class of 0.08 s at each of the two timestamp slots of
// every word, and the raw classes are then made monotonic. Alignment runs
// synchronously on the caller's thread and keeps nothing between calls.

#include "AudioCommon/RecognitionResults.h"
#include "AudioCommon/SpeechModels.h"
#include "Qwen3ASR/ForcedAlignerVariant.h"
#include "Qwen3ASR/Qwen3ASRConfig.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MLXCommon {
class Linear;
class TokenizerProtocol;
}  // namespace MLXCommon

namespace Qwen3ASR {

class Qwen3AudioEncoder;
class Qwen3TextModel;
class WhisperFeatureExtractor;

class Qwen3ForcedAligner : public AudioCommon::ForcedAlignmentModel {
  public:
    static constexpr std::int64_t pretrainedClassifyNum = 5000;
    static constexpr float timestampSegmentTime = 0.08f;

    using ProgressHandler = std::function<void(double fraction, const std::string& message)>;
    using MessageHandler = std::function<void(const std::string& message)>;
    using AlignFunction = std::function<std::vector<AudioCommon::AlignedWord>(
        std::span<const float> audio, const std::string& text, std::int64_t sampleRate,
        const std::string& language)>;

    // Fresh parameters and no tokenizer.
    Qwen3ForcedAligner(const Qwen3AudioEncoderConfig& audioConfig,
                       const TextDecoderConfig& textConfig, std::int64_t classifyNum,
                       bool useFloatTextDecoder);
    ~Qwen3ForcedAligner() override;

    // Finds or downloads the checkpoint (the given folder, else the speech
    // model cache), then loads it. Throws what the cache lookup, the
    // downloader, the tokenizer and the weight loader throw.
    static std::unique_ptr<Qwen3ForcedAligner> fromPretrained(
        const std::string& modelId, const std::optional<std::filesystem::path>& cacheDir = {},
        bool offlineMode = false, const ProgressHandler& progress = {});
    // The loading from a folder that holds the checkpoint (progress from 0.8
    // on): the tokenizer when "vocab.json" is there, then every weight.
    static std::unique_ptr<Qwen3ForcedAligner> loadFromFolder(
        const std::filesystem::path& folder, const Qwen3AudioEncoderConfig& audioConfig,
        const TextDecoderConfig& textConfig, std::int64_t classifyNum, bool useFloatTextDecoder,
        const ProgressHandler& progress = {});

    // Never throws; without a tokenizer or without words the result is empty.
    std::vector<AudioCommon::AlignedWord> align(std::span<const float> audio,
                                                const std::string& text, std::int64_t sampleRate,
                                                const std::string& language);
    // A literal language would otherwise match both overloads.
    std::vector<AudioCommon::AlignedWord> align(std::span<const float> audio,
                                                const std::string& text, std::int64_t sampleRate,
                                                const char* language) {
        return align(audio, text, sampleRate, std::string(language));
    }
    // "English" when no language is given.
    std::vector<AudioCommon::AlignedWord> align(
        std::span<const float> audio, const std::string& text, std::int64_t sampleRate,
        const std::optional<std::string>& language) override;

    // Aligns recordings longer than the model places words in, pass by pass
    // (at most 10): where the times run past the audio or pile up on one
    // spot, the words before are kept and the rest of the text is aligned
    // again on the audio after them.
    std::vector<AudioCommon::AlignedWord> alignLong(std::span<const float> audio,
                                                    const std::string& text,
                                                    std::int64_t sampleRate,
                                                    const std::string& language,
                                                    const MessageHandler& progress = {});
    // The same passes over any single-pass aligner.
    static std::vector<AudioCommon::AlignedWord> alignLong(
        const AlignFunction& align, std::span<const float> audio, const std::string& text,
        std::int64_t sampleRate, const std::string& language, const MessageHandler& progress = {});

    static std::vector<AudioCommon::AlignedWord> offsetWords(
        std::vector<AudioCommon::AlignedWord> words, float offset);

    std::shared_ptr<const MLXCommon::TokenizerProtocol> tokenizer() const;
    void setTokenizer(std::shared_ptr<const MLXCommon::TokenizerProtocol> tokenizer);

    Qwen3AudioEncoder& audioEncoder() const;
    Qwen3TextModel& textDecoder() const;
    MLXCommon::Linear& classifyHead() const;
    const WhisperFeatureExtractor& featureExtractor() const;
    std::int64_t classifyNum() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Qwen3ASR
