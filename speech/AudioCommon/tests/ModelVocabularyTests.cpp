/*
 * Pins down the shared vocabulary of the speech library: exact error texts, log channel names,
 * value comparisons and the default behaviour of the model interfaces. The first tests work on
 * plain values and need no models. The later ones derive small fakes that implement only the
 * required methods, then call the inherited or free functions built on top of them. Those fakes
 * make their arguments visible in the result, so a default that drops or swaps one shows up as a
 * wrong string or chunk.
 */
#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/PipelineLLM.h"
#include "AudioCommon/SpeechGenerationModel.h"
#include "AudioCommon/SpeechModels.h"
#include "AudioCommon/StreamingRecognitionError.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

using namespace AudioCommon;

namespace {

// Makes an exception_ptr without a throw, to serve as the underlying cause of an AudioModelError.
std::exception_ptr failure(const std::string& text) {
    return std::make_exception_ptr(std::runtime_error(text));
}

}  // namespace

TEST(AudioModelError, DescriptionsAreExact) {
    struct Case {
        AudioModelError error;
        AudioModelError::Kind kind;
        std::string text;
    };
    // Some kinds appear with and without a cause, because the cause is joined differently: a model
    // failure adds it in parentheses after the reason, a weight failure after a colon.
    const std::vector<Case> cases = {
        {AudioModelError::modelLoadFailed("m", "r"), AudioModelError::Kind::modelLoadFailed,
         "Failed to load model 'm': r"},
        {AudioModelError::modelLoadFailed("m", "r", failure("x")),
         AudioModelError::Kind::modelLoadFailed, "Failed to load model 'm': r (x)"},
        {AudioModelError::weightLoadingFailed("/w.bin"), AudioModelError::Kind::weightLoadingFailed,
         "Failed to load weights from '/w.bin'"},
        {AudioModelError::weightLoadingFailed("/w.bin", failure("bad magic")),
         AudioModelError::Kind::weightLoadingFailed,
         "Failed to load weights from '/w.bin': bad magic"},
        {AudioModelError::inferenceFailed("decode", "no logits"),
         AudioModelError::Kind::inferenceFailed, "Inference failed during decode: no logits"},
        {AudioModelError::invalidConfiguration("SmartTurn", "rate 0"),
         AudioModelError::Kind::invalidConfiguration,
         "Invalid configuration for 'SmartTurn': rate 0"},
        {AudioModelError::voiceNotFound("alice", "/voices"), AudioModelError::Kind::voiceNotFound,
         "Voice preset 'alice' not found at '/voices'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.userDescription(), c.text);
        // The text from what() has to equal the user description, so code that catches
        // std::exception sees the same words.
        EXPECT_EQ(std::string(c.error.what()), c.text);
    }
}

TEST(AudioModelError, UnderlyingPlatformErrorUsesItsUserDescription) {
    // This error carries two texts. The description must take the second, meant for users, where a
    // plain std::runtime_error supplies its what().
    auto underlying = std::make_exception_ptr(platform::Error("log text", "The file is damaged."));
    auto error = AudioModelError::modelLoadFailed("m", "r", underlying);
    EXPECT_EQ(error.userDescription(), "Failed to load model 'm': r (The file is damaged.)");
    EXPECT_TRUE(error.underlying());
}

TEST(AudioLog, ChannelsHaveTheirSubsystemAndCategory) {
    struct Case {
        // A reference, so the check reads the channel's own logger and not a copy.
        const platform::Logger& logger;
        const char* category;
    };
    for (const Case& c :
         {Case{AudioLog::modelLoading(), "ModelLoading"}, Case{AudioLog::inference(), "Inference"},
          Case{AudioLog::download(), "Download"}, Case{AudioLog::pipeline(), "Pipeline"}}) {
        EXPECT_EQ(c.logger.subsystem(), "tamrixspeech");
        EXPECT_EQ(c.logger.category(), c.category);
    }
    // Equal addresses mean that repeated calls hand out one logger object.
    EXPECT_EQ(&AudioLog::download(), &AudioLog::download());
}

TEST(StreamingRecognitionError, DescriptionAndEquality) {
    // The expected rate comes first and the received rate second; swapping them would change the
    // message below.
    auto error = StreamingRecognitionError::sampleRateMismatch(16000, 48000);
    EXPECT_EQ(error.userDescription(),
              "Streaming recognizer expects 16000 Hz audio, received 48000 Hz");
    EXPECT_EQ(error, StreamingRecognitionError::sampleRateMismatch(16000, 48000));
    EXPECT_FALSE(error == StreamingRecognitionError::sampleRateMismatch(16000, 44100));
}

TEST(SpeechRecords, SegmentsKeepNegativeDurationsAndChunksCompareHostTime) {
    // The duration is end minus start with no clamping at zero: 1.5 - 2.0 gives -0.5, and 0.25 -
    // 1.0 gives -0.75.
    EXPECT_FLOAT_EQ((SpeechSegment{2.0f, 1.5f}.duration()), -0.5f);
    EXPECT_FLOAT_EQ((DiarizedSegment{1.0f, 0.25f, 3}.duration()), -0.75f);

    CapturedAudioChunk a{{0.1f, 0.2f}, 16000, std::nullopt, 0, false};
    CapturedAudioChunk b = a;
    EXPECT_EQ(a, b);
    // A host time of zero is a real value and differs from having none, so this change alone must
    // break equality.
    b.hostTime = 0;
    EXPECT_NE(a, b);
    // Restores equality first, so that the next comparison depends on the changed sample alone.
    b = a;
    b.samples[1] = 0.3f;
    EXPECT_NE(a, b);
}

TEST(MessageRole, RawValues) {
    // Raw values 0 to 3 map to roles. The neighbours on both sides, 4 and -1, give an empty
    // optional instead of a role.
    EXPECT_EQ(messageRoleFromRawValue(3), MessageRole::tool);
    EXPECT_EQ(messageRoleFromRawValue(0), MessageRole::system);
    EXPECT_EQ(messageRoleFromRawValue(4), std::nullopt);
    EXPECT_EQ(messageRoleFromRawValue(-1), std::nullopt);
    EXPECT_EQ(rawValue(MessageRole::assistant), 2);
}

namespace {

class EchoRecognizer : public SpeechRecognitionModel {
  public:
    std::int64_t inputSampleRate() const override { return 16000; }
    std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                           const std::optional<std::string>& language) override {
        // Packs all three arguments into the text: 320 samples at 16000 with "vi" become
        // "320@16000/vi", and a missing language reads "none".
        return std::to_string(audio.size()) + "@" + std::to_string(sampleRate) + "/" +
               language.value_or("none");
    }
};

class RecordingSession : public StreamingRecognitionSession {
  public:
    std::int64_t sampleRate() const override { return 16000; }
    // Declaring this override hides the base overload that takes raw samples, which is why the
    // using declaration below brings it back into view.
    std::vector<StreamingRecognitionUpdate> push(const CapturedAudioChunk& chunk) override {
        if (chunk.sampleRate != 16000) {
            throw StreamingRecognitionError::sampleRateMismatch(16000, chunk.sampleRate);
        }
        // Stored after the rate check, so a rejected chunk leaves no trace in pushed.
        pushed.push_back(chunk);
        StreamingRecognitionUpdate update;
        update.text = "x";
        return {update};
    }
    std::vector<StreamingRecognitionUpdate> finish() override { return {}; }
    using StreamingRecognitionSession::push;

    std::vector<CapturedAudioChunk> pushed;
};

class FixedGenerator : public SpeechGenerationModel {
  public:
    explicit FixedGenerator(bool fail) : fail_(fail) {}
    std::int64_t sampleRate() const override { return 24000; }
    std::vector<float> generate(const std::string& text, const std::optional<std::string>&,
                                std::stop_token) override {
        // The text becomes the failure's reason, and nothing is generated.
        if (fail_) throw AudioModelError::inferenceFailed("generate", text);
        return {0.5f, -0.5f, 0.25f};
    }

  private:
    bool fail_;
};

// Generates until it is stopped.
class EndlessGenerator : public SpeechGenerationModel {
  public:
    std::int64_t sampleRate() const override { return 24000; }
    std::vector<float> generate(const std::string&, const std::optional<std::string>&,
                                std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        started_ = true;
        changed_.notify_all();
        // The predicate never holds, so only a stop request ends this wait. Waiting on a stop
        // token needs std::condition_variable_any; std::condition_variable has no such overload.
        changed_.wait(lock, stop, [] { return false; });
        stopped_ = true;
        return {};
    }
    void waitUntilStarted() {
        std::unique_lock lock(mutex_);
        // The flag covers the case where generate started before this call, when the notification
        // has already gone by.
        changed_.wait(lock, [this] { return started_; });
    }
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool started_ = false;
    bool stopped_ = false;
};

}  // namespace

TEST(SpeechModelDefaults, TranscribeWithLanguageForwardsWithoutLanguageOrScore) {
    EchoRecognizer recognizer;
    std::vector<float> audio(320);
    // The default passes the language on to transcribe but does not claim it as detected, so the
    // result's language stays empty although "vi" was given. Confidence stays 0 and words stay
    // absent.
    auto result = recognizer.transcribeWithLanguage(audio, 16000, std::string("vi"));
    EXPECT_EQ(result.text, "320@16000/vi");
    EXPECT_EQ(result.language, std::nullopt);
    EXPECT_EQ(result.confidence, 0.0f);
    EXPECT_FALSE(result.words.has_value());
}

TEST(SpeechModelDefaults, PushOfSamplesWrapsAChunkWithoutHostTime) {
    RecordingSession session;
    auto updates = session.push({1.0f, 2.0f}, 16000, 640, true);
    ASSERT_EQ(updates.size(), 1u);
    ASSERT_EQ(session.pushed.size(), 1u);
    EXPECT_EQ(session.pushed[0],
              (CapturedAudioChunk{{1.0f, 2.0f}, 16000, std::nullopt, 640, true}));
    // The session's own exception must come through the convenience overload unchanged.
    EXPECT_THROW(session.push({1.0f}, 48000, 0, false), StreamingRecognitionError);
}

TEST(SpeechModelDefaults, GenerateStreamDeliversOneFinalChunkOrTheFailure) {
    auto ok = generateStream(std::make_shared<FixedGenerator>(false), "hi", std::nullopt);
    auto chunk = ok.next();
    ASSERT_TRUE(chunk.has_value());
    EXPECT_EQ(chunk->samples, (std::vector<float>{0.5f, -0.5f, 0.25f}));
    // The fake's samples carry no rate, so this one has to come from the generator's sampleRate().
    EXPECT_EQ(chunk->sampleRate, 24000);
    EXPECT_EQ(chunk->frameIndex, 0);
    EXPECT_TRUE(chunk->isFinal);
    EXPECT_FALSE(chunk->elapsedTime.has_value());
    EXPECT_TRUE(chunk->textTokens.empty());
    // After the final chunk the stream ends with an empty optional, not with an error.
    EXPECT_FALSE(ok.next().has_value());

    auto failing = generateStream(std::make_shared<FixedGenerator>(true), "boom", std::nullopt);
    // Creating the stream succeeds even for a generator that fails; the exception surfaces at the
    // first next().
    EXPECT_THROW(failing.next(), AudioModelError);
}

TEST(SpeechModelDefaults, DroppingAGenerateStreamStopsAndJoinsItsWorker) {
    auto generator = std::make_shared<EndlessGenerator>();
    {
        auto stream = generateStream(generator, "on and on", std::nullopt);
        // Makes sure the worker is inside generate before the stream is dropped. Otherwise the
        // stop could arrive before there was anything to interrupt.
        generator->waitUntilStarted();
    }
    // The stream's end waited for the worker, which saw the stop.
    EXPECT_TRUE(generator->stopped());
    // A count of 1 shows that neither the worker nor the stream still holds the generator.
    EXPECT_EQ(generator.use_count(), 1);
}
