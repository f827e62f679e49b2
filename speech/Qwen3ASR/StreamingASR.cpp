/*
 * Transcribes a whole audio buffer as if it were arriving live, cutting it into speech regions
 * with a voice activity detector. StreamingASR checks the recognizer, brings the audio to 16 kHz,
 * resets the detector and hands over to a Pass. The Pass feeds short pieces to the detector, turns
 * its start and end events into an open region, and calls the recognizer for partial texts, for
 * forced cuts of long regions and for the final text. Segments are returned together at the end,
 * in the order they were made.
 */
#include "Qwen3ASR/StreamingASR.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "Qwen3ASR/Qwen3ASRModel.h"
#include "Text/Text.h"
#include "ZadidiRIR/SileroVADModel.h"
#include "ZadidiRIR/StreamingVADProcessor.h"

#include <algorithm>
#include <variant>

namespace Qwen3ASR {

namespace {

constexpr std::int64_t rate = 16000;
// At 16 kHz this is 32 ms, which is also how often an open region is checked for a due partial or
// a forced cut.
constexpr std::int64_t pieceSize = 512;

// Adapts the loaded model to the recognizer interface, so that Pass depends on that interface
// alone.
class ModelRecognizer final : public StreamingRecognizer {
  public:
    explicit ModelRecognizer(std::shared_ptr<Qwen3ASRModel> model) : model_(std::move(model)) {}
    bool canTranscribe() const override { return model_->isLoaded() && model_->hasTextDecoder(); }
    std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                           const std::optional<std::string>& language, std::int64_t maxTokens,
                           const std::optional<std::string>& context) override {
        return model_->transcribe(audio, sampleRate, language, maxTokens, context);
    }

  private:
    std::shared_ptr<Qwen3ASRModel> model_;
};

// Truncates toward zero: 1.5 s becomes sample 24000.
std::int64_t samplePosition(float time) {
    return static_cast<std::int64_t>(time * static_cast<float>(rate));
}

float timeOf(std::int64_t sample) {
    return static_cast<float>(sample) / static_cast<float>(rate);
}

// One pass over a 16 kHz buffer; all its state.
class Pass {
  public:
    // The samples and the configuration are referred to, not copied, so both must outlive the
    // pass.
    Pass(StreamingRecognizer& recognizer, std::shared_ptr<AudioCommon::StreamingVADProvider> vad,
         std::span<const float> samples, const StreamingASRConfig& config)
        : recognizer_(recognizer),
          processor_(std::move(vad), config.vadConfig),
          samples_(samples),
          n_(static_cast<std::int64_t>(samples.size())),
          config_(config) {}

    // Meant for a single call per object, since the segments are moved out at the end.
    std::vector<TranscriptionSegment> run() {
        // The last piece may be short: 1200 samples go in as 512, 512 and 176.
        for (std::int64_t p = 0; p < n_; p = std::min(p + pieceSize, n_)) {
            const std::int64_t end = std::min(p + pieceSize, n_);
            // Events come first, so a region that ends in this piece is closed with its final text
            // and gets no partial afterwards.
            handle(processor_.process(
                samples_.subspan(static_cast<std::size_t>(p), static_cast<std::size_t>(end - p))));
            if (open_) advanceOpenRegion();
        }
        // The flush's events count like any others: speech that starts in
        // the padded remainder is opened and closed there.
        handle(processor_.flush());
        return std::move(segments_);
    }

  private:
    // An end event without an open region is ignored. A start event sets the sample position and
    // the time together, since one selects the audio and the other labels the segment.
    void handle(const std::vector<ZadidiRIR::VADEvent>& events) {
        for (const ZadidiRIR::VADEvent& event : events) {
            if (const auto* started = std::get_if<ZadidiRIR::SpeechStarted>(&event)) {
                regionStart_ = samplePosition(started->time);
                regionStartTime_ = started->time;
                markTime_ = started->time;
                open_ = true;
            } else if (open_) {
                const auto& segment = std::get<ZadidiRIR::SpeechEnded>(event).segment;
                // The detector's end time can lie past the buffer, as the flush pads the last
                // piece, so the position is held to the sample count.
                const std::int64_t e = std::min(n_, samplePosition(segment.endTime));
                // After a forced cut the text covers only what follows the
                // cut, so the segment starts there too.
                emitFinal(e, regionStartTime_, segment.endTime);
                open_ = false;
                regionStart_ = 0;
            }
        }
    }

    // Runs after each piece while speech is open. A partial and a forced cut can both fall due in
    // the same call, the partial first.
    void advanceOpenRegion() {
        const float now = processor_.currentTime();
        const float start = timeOf(regionStart_);
        if (config_.emitPartialResults && now - markTime_ >= config_.partialResultInterval) {
            const std::int64_t e = std::min(n_, samplePosition(now));
            // The mark moves before the text is known, so an empty partial also waits a full
            // interval before the next attempt.
            markTime_ = now;
            if (e <= regionStart_) return;
            const std::string text = singleSpaced(transcribe(regionStart_, e));
            // A partial carries the current index without advancing it, so it shares its number
            // with the later partials and the final segment of the same stretch.
            if (!text.empty()) segments_.push_back({text, start, now, false, index_});
        }
        // With a limit of 10 s, a region open since 2 s is cut at 12 s: the final covers 2 to 12
        // and the region goes on from sample 192000. It stays open, so the end event later emits
        // only the rest.
        if (now - start >= config_.maxSegmentDuration) {
            const std::int64_t c = samplePosition(now);
            emitFinal(std::min(n_, c), start, now);
            regionStart_ = c;
            regionStartTime_ = timeOf(c);
            if (config_.emitPartialResults) markTime_ = now;
        }
    }

    // The text always starts at regionStart_; startTime only labels it. An empty range or empty
    // text adds no segment and uses no index, so the numbers of finals have no gaps.
    void emitFinal(std::int64_t end, float startTime, float endTime) {
        if (end <= regionStart_) return;
        std::string text = transcribe(regionStart_, end);
        if (text.empty()) return;
        segments_.push_back({std::move(text), startTime, endTime, true, index_++});
    }

    // Callers must ensure that from is below to and that to is within the buffer, as the slice is
    // taken unchecked.
    std::string transcribe(std::int64_t from, std::int64_t to) {
        const std::vector<float> slice(samples_.begin() + from, samples_.begin() + to);
        return std::string(platform::text::trimmedWhiteSpace(recognizer_.transcribe(
            slice, rate, config_.language, config_.maxTokens, config_.context)));
    }

    // Drops leading, trailing and repeated spaces, so " a  b " becomes "a b". Only the space
    // character separates; tabs and line breaks stay. It is applied to partials, while finals keep
    // their inner spacing.
    static std::string singleSpaced(const std::string& text) {
        std::string joined;
        std::size_t begin = 0;
        while (begin < text.size()) {
            const std::size_t space = text.find(' ', begin);
            const std::size_t end = space == std::string::npos ? text.size() : space;
            if (end > begin) {
                if (!joined.empty()) joined += ' ';
                joined.append(text, begin, end - begin);
            }
            begin = end + 1;
        }
        return joined;
    }

    StreamingRecognizer& recognizer_;
    ZadidiRIR::StreamingVADProcessor processor_;
    std::span<const float> samples_;
    std::int64_t n_;
    const StreamingASRConfig& config_;

    bool open_ = false;
    std::int64_t regionStart_ = 0;
    float regionStartTime_ = 0;  // the event's start, or the latest cut
    // Time from which the next partial's interval is counted: the region's start, the last partial
    // attempt or a forced cut.
    float markTime_ = 0;
    std::int64_t index_ = 0;
    std::vector<TranscriptionSegment> segments_;
};

}  // namespace

// Built on first use and kept for the life of the program, so the reference stays valid.
const StreamingASRConfig& StreamingASRConfig::defaultConfig() {
    static const StreamingASRConfig preset;
    return preset;
}

StreamingASR::StreamingASR(std::shared_ptr<Qwen3ASRModel> asrModel,
                           std::shared_ptr<AudioCommon::StreamingVADProvider> vadModel)
    : StreamingASR(std::make_shared<ModelRecognizer>(std::move(asrModel)), std::move(vadModel)) {}

StreamingASR::StreamingASR(std::shared_ptr<StreamingRecognizer> asrModel,
                           std::shared_ptr<AudioCommon::StreamingVADProvider> vadModel)
    : asrModel_(std::move(asrModel)), vadModel_(std::move(vadModel)) {}

std::unique_ptr<StreamingASR> StreamingASR::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::string& asrModelId,
    const std::string& vadModelId, const std::optional<std::filesystem::path>& cacheDir,
    bool offlineMode, const AudioCommon::ModelLoadProgress& progressHandler) {
    std::shared_ptr<Qwen3ASRModel> recognizer =
        Qwen3ASRModel::fromPretrained(asrModelId, cacheDir, offlineMode, progressHandler);
    std::shared_ptr<ZadidiRIR::SileroVADModel> vad = ZadidiRIR::SileroVADModel::fromPretrained(
        coreML, vadModelId, ZadidiRIR::SileroVADEngine::mlx, cacheDir, offlineMode,
        progressHandler);
    return std::make_unique<StreamingASR>(std::move(recognizer), std::move(vad));
}

std::vector<TranscriptionSegment> StreamingASR::transcribeStream(std::span<const float> audio,
                                                                 std::int64_t sampleRate,
                                                                 const StreamingASRConfig& config) {
    // Diagnostic texts of a recognizer without weights are no transcript.
    if (!asrModel_->canTranscribe()) {
        throw AudioCommon::AudioModelError::inferenceFailed(
            "streaming transcription", "the recognizer is not loaded or has no text decoder");
    }
    // Owns the converted audio that samples then points into, so it has to live until the pass has
    // finished.
    std::vector<float> resampled;
    std::span<const float> samples = audio;
    if (sampleRate != rate) {
        resampled = AudioCommon::AudioFileLoader::resample(audio, sampleRate, rate,
                                                           AudioCommon::ResampleQuality::standard);
        samples = resampled;
    }
    // The detector is shared by successive calls, and what it remembers of earlier audio must not
    // affect this one.
    vadModel_->resetState();
    return Pass(*asrModel_, vadModel_, samples, config).run();
}

// Words are compared without regard to case, but the spelling comes from b: {"Hello", "World"} and
// {"hello", "word"} give {"hello"}. The first difference ends the prefix, and an empty list on
// either side gives an empty result.
std::vector<std::string> longestCommonPrefix(const std::vector<std::string>& a,
                                             const std::vector<std::string>& b) {
    std::vector<std::string> prefix;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (platform::text::lowercased(a[i]) != platform::text::lowercased(b[i])) break;
        prefix.push_back(b[i]);
    }
    return prefix;
}

}  // namespace Qwen3ASR
