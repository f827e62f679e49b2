/*
 * Checks how a voice print is built from a recording: cutting it into windows, finding the
 * dominant speaker in each, and averaging that speaker's embeddings by clean seconds.
 * ScriptedAnalyzer takes the place of the neural model, so activity and embeddings come from the
 * script and not from the audio. Clean time is therefore a number of frames times 0.016875 s,
 * whatever the samples hold.
 */
#include "OrvoSpeech/VoiceEnrollment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OrvoSpeech {
namespace {

// Answers each window from a script: frames where one speaker is alone and
// the embeddings; notes the windows it was given.
class ScriptedAnalyzer final : public OrvoPipeline::SpeakerWindowAnalyzer {
  public:
    // The script for one window. The embeddings are indexed by speaker, like the activity columns.
    struct Window {
        int speaker = 0;  // alone in the first `frames` frames
        int frames = 0;
        int otherFrames = 0;  // speaker 2 alone in the frames after those
        std::vector<std::optional<std::vector<float>>> embeddings;
    };
    std::vector<Window> script;
    std::vector<std::vector<float>> windows;

    // 10 s at 16 kHz, the length enroll must deliver for each window.
    int windowSamples() const override { return 160000; }
    double frameStep() const override { return 0.016875; }
    double firstFrameCenter() const override { return 0.0309375; }
    int localSpeakers() const override { return 3; }
    std::string embeddingModel() const override { return "test-embedding@1"; }
    OrvoPipeline::SpeakerWindow analyze(std::span<const float> samples) override {
        windows.emplace_back(samples.begin(), samples.end());
        // The window was stored just above, so size() - 1 is its index. at() throws if enroll asks
        // for more windows than were scripted.
        const Window& w = script.at(windows.size() - 1);
        OrvoPipeline::SpeakerWindow result;
        // Keep frames + otherFrames at 580 or less: the last nine frames are overwritten below
        // with two speakers at once.
        result.activity.assign(589, std::vector<bool>(3, false));
        for (int f = 0; f < w.frames; ++f) result.activity[f][w.speaker] = true;
        for (int f = w.frames; f < w.frames + w.otherFrames; ++f) result.activity[f][2] = true;
        // Overlapped frames count for nobody.
        for (int f = 580; f < 589; ++f) result.activity[f] = {true, true, false};
        result.embeddings = w.embeddings;
        return result;
    }
    std::vector<float> embed(std::span<const float>, std::span<const float>) override { return {}; }
};

std::vector<std::optional<std::vector<float>>> embeddings(std::vector<float> first,
                                                          std::vector<float> second = {1, 0},
                                                          std::vector<float> third = {0, 1}) {
    return {first, second, third};
}

TEST(VoiceEnrollment, CutsTheAudioIntoWindows) {
    // Seconds of audio and the first sample of each window. A tail of 3 s or more gets an extra
    // window that ends with the audio: 13 s are 208000 samples, so it starts at 208000 - 160000 =
    // 48000. A shorter tail, as at 12.99 s, is left out. Empty audio still gives one window.
    const std::pair<double, std::vector<std::int64_t>> cases[] = {
        {5, {0}},
        {12, {0}},
        {12.99, {0}},
        {13, {0, 48000}},
        {14, {0, 64000}},
        {20, {0, 160000}},
        {23, {0, 160000, 208000}},
        {0, {0}},
    };
    for (const auto& [seconds, starts] : cases) {
        EXPECT_EQ(VoiceEnrollment::windowStarts(static_cast<std::int64_t>(seconds * 16000)), starts)
            << seconds;
    }
}

TEST(VoiceEnrollment, NeedsEightSecondsOfCleanSpeech) {
    const std::vector<float> audio(160000, 0.1f);
    ScriptedAnalyzer short_;
    // 474 frames are 7.99875 s, just too little although the message rounds it to 8.0; the 475
    // frames used further down are 8.015625 s and pass.
    short_.script = {{1, 474, 0, embeddings({0, 0}, {3, 4})}};
    try {
        (void)VoiceEnrollment::enroll(audio, 16000, short_);
        ADD_FAILURE() << "enrolled";
    } catch (const VoiceEnrollment::Failure& failure) {
        EXPECT_DOUBLE_EQ(failure.seconds(), 474 * 0.016875);
        EXPECT_STREQ(failure.what(),
                     "only 8.0 s of clear speech (need 8 s): record again, closer to the mic");
    }
    ScriptedAnalyzer enough;
    enough.script = {{1, 475, 0, embeddings({0, 0}, {3, 4})}};
    const auto print = VoiceEnrollment::enroll(audio, 16000, enough);
    EXPECT_DOUBLE_EQ(print.speechSeconds, 475 * 0.016875);
    // Speaker 1's {3, 4} divided by its length 5. Speaker 0's zeros play no part.
    EXPECT_EQ(print.vector, (std::vector<float>{0.6f, 0.8f}));
    EXPECT_EQ(print.model, "test-embedding@1");
    EXPECT_EQ(print.version, 1);
    EXPECT_DOUBLE_EQ(print.consistency, 1.0);

    ScriptedAnalyzer nobody;
    // Only the overlapped frames are active here, so no speaker has any clean time.
    nobody.script = {{0, 0, 0, embeddings({1, 0})}};
    try {
        (void)VoiceEnrollment::enroll(audio, 16000, nobody);
        ADD_FAILURE() << "enrolled";
    } catch (const VoiceEnrollment::Failure& failure) {
        EXPECT_EQ(failure.seconds(), 0.0);
    }
}

TEST(VoiceEnrollment, WeighsWindowsByTheirCleanSeconds) {
    std::vector<float> audio(20 * 16000);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<float>(i % 100) / 100;
    ScriptedAnalyzer analyzer;
    // Window 1: speaker 2 speaks more alone than speaker 0. Window 2: its
    // dominant speaker's embedding is all zeros and counts for nothing.
    // Window 3 (none: 20 s is two full windows).
    analyzer.script = {{0, 100, 300, embeddings({1, 0}, {0, 1}, {0, 2})},
                       {1, 400, 0, embeddings({1, 0}, {0, 0}, {1, 0})}};
    try {
        (void)VoiceEnrollment::enroll(audio, 16000, analyzer);
        ADD_FAILURE() << "enrolled on 5 s";
    } catch (const VoiceEnrollment::Failure& failure) {
        // Only the 300 frames of speaker 2 in window 1 count, 5.0625 s. With the 400 frames of
        // window 2 it would be 11.8 s and enrolment would succeed.
        EXPECT_DOUBLE_EQ(failure.seconds(), 300 * 0.016875);
    }
    ASSERT_EQ(analyzer.windows.size(), 2u);
    EXPECT_EQ(analyzer.windows[1][0], audio[160000]);

    // Two directions: the centroid between them, weighted 3 : 1.
    ScriptedAnalyzer mixed;
    mixed.script = {{1, 450, 0, embeddings({0, 0}, {1, 0})},
                    {1, 150, 0, embeddings({0, 0}, {0, 1})}};
    const auto print = VoiceEnrollment::enroll(audio, 16000, mixed);
    // Length of the weighted sum (450, 150), about 474.3, which makes the print about (0.949,
    // 0.316).
    const double norm = std::sqrt(450.0 * 450 + 150.0 * 150);
    EXPECT_NEAR(print.vector[0], 450 / norm, 1e-6);
    EXPECT_NEAR(print.vector[1], 150 / norm, 1e-6);
    // Each window's agreement with the print, averaged by frames: (450 x 0.949 + 150 x 0.316) /
    // 600, about 0.79.
    EXPECT_NEAR(print.consistency, (450 * 450 / norm + 150 * 150 / norm) / 600, 1e-6);
    EXPECT_DOUBLE_EQ(print.speechSeconds, 600 * 0.016875);
}

TEST(VoiceEnrollment, PadsShortAudioAndConvertsOtherRates) {
    ScriptedAnalyzer analyzer;
    // 500 frames are 8.4375 s, enough to enrol although the audio lasts only 5 s.
    analyzer.script = {{0, 500, 0, embeddings({1, 0})}};
    const std::vector<float> audio(5 * 48000, 0.25f);
    (void)VoiceEnrollment::enroll(audio, 48000, analyzer);
    ASSERT_EQ(analyzer.windows.size(), 1u);
    const auto& window = analyzer.windows[0];
    // 240000 samples at 48 kHz become 80000 at 16 kHz, and zeros fill the rest of the window.
    ASSERT_EQ(window.size(), 160000u);
    // Taken from the middle of the speech, away from its edges, with some tolerance for the
    // resampling.
    EXPECT_NEAR(window[40000], 0.25f, 0.01f);
    EXPECT_EQ(window[80010], 0.0f);  // 5 s of audio, then zeros
    EXPECT_THROW((void)VoiceEnrollment::enroll(audio, 0, analyzer), std::exception);
}

}  // namespace
}  // namespace OrvoSpeech
