// A whole recording through the runner in unified mode: the real registry,
// live trackers, windowed final passes and unified track diarizers, with
// voices made of square-wave tones that a fake window analyser and a fake
// block diarizer tell apart by pitch. Both tracks are replayed in lockstep on
// the test clock, so the registry numbers the voices in the order they first
// speak and every field of the result is fixed.

#include "OrvoPipeline/FrameLevel.h"
#include "OrvoPipeline/PipelineRunner.h"
#include "OrvoPipeline/SpeakerWindowAnalyzer.h"
#include "OrvoPipeline/SpeechClarity.h"
#include "OrvoPipeline/WindowedDiarizer.h"

#include "OrvoAudio/FileAudioSource.h"

#include "AudioUnits.h"
#include "LockstepRun.h"
#include "RunnerFakes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace OrvoPipeline;
using orvo_test::DelayedStartSource;
using orvo_test::drive;
using orvo_test::EnergyVAD;
using orvo_test::EventLog;
using orvo_test::rate;
using orvo_test::TempFolder;
using orvo_test::tones;
using OrvoAudio::FileAudioSource;
using OrvoAudio::Pacing;
using OrvoAudio::TestClock;
using OrvoDomain::SpeakerIdentity;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;

namespace {

constexpr std::size_t voiceDimensions = 8;

std::vector<float> voiceAxis(std::size_t k) {
    std::vector<float> v(voiceDimensions, 0.0f);
    v[k] = 1.0f;
    return v;
}

// The voices, each a pitch (a whole number of cycles in 100 ms) and the
// embedding the fake models give it. R' is the room person R as heard
// through the call: another sound, a voice only 0.75 alike.
struct Voice {
    const char* name;
    double hz;
    std::vector<float> embedding;
};

const std::vector<Voice>& voices() {
    static const std::vector<Voice> table = [] {
        std::vector<float> rCall(voiceDimensions, 0.0f);
        rCall[2] = 0.75f;
        rCall[3] = static_cast<float>(std::sqrt(1.0 - 0.75 * 0.75));
        return std::vector<Voice>{{"U", 200, voiceAxis(0)}, {"A", 230, voiceAxis(1)},
                                  {"R", 260, voiceAxis(2)}, {"R'", 290, rCall},
                                  {"B", 320, voiceAxis(4)}, {"Bg", 350, voiceAxis(5)},
                                  {"C", 380, voiceAxis(6)}, {"X", 410, voiceAxis(7)}};
    }();
    return table;
}

constexpr double unknownHz = 560;  // a sound no model knows

// The voice whose pitch carries most of the frame's energy, if any does.
std::optional<std::size_t> dominantVoice(std::span<const float> frame) {
    double energy = 0;
    for (float x : frame) energy += double(x) * x;
    const auto n = static_cast<double>(frame.size());
    if (frame.empty() || energy / n < 1e-5) return std::nullopt;
    std::optional<std::size_t> best;
    double bestShare = 0.5;
    for (std::size_t v = 0; v < voices().size(); ++v) {
        const double coeff = 2 * std::cos(2 * std::numbers::pi * voices()[v].hz / rate);
        double s1 = 0, s2 = 0;
        for (float x : frame) {
            const double s = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        const double share = 2 * power / (n * energy);
        if (share > bestShare) {
            best = v;
            bestShare = share;
        }
    }
    return best;
}

std::size_t voiceIndex(const char* name) {
    for (std::size_t v = 0; v < voices().size(); ++v) {
        if (std::strcmp(voices()[v].name, name) == 0) return v;
    }
    throw std::runtime_error("no voice");
}

// Per 100 ms frame of the window: who speaks; local slots in order of first
// appearance.
class ToneAnalyzer final : public SpeakerWindowAnalyzer {
  public:
    int windowSamples() const override { return 5 * 16000; }
    double frameStep() const override { return 0.1; }
    double firstFrameCenter() const override { return 0.05; }
    int localSpeakers() const override { return 3; }
    std::string embeddingModel() const override { return "tones"; }

    SpeakerWindow analyze(std::span<const float> samples) override {
        SpeakerWindow window;
        window.embeddings.resize(3);
        std::vector<std::size_t> slots;  // voice of each local slot
        for (std::size_t from = 0; from + 1600 <= samples.size(); from += 1600) {
            std::vector<bool> active(3, false);
            if (auto v = dominantVoice(samples.subspan(from, 1600))) {
                auto it = std::find(slots.begin(), slots.end(), *v);
                if (it == slots.end() && slots.size() < 3) {
                    slots.push_back(*v);
                    it = slots.end() - 1;
                }
                if (it != slots.end()) {
                    const auto slot = static_cast<std::size_t>(it - slots.begin());
                    active[slot] = true;
                    window.embeddings[slot] = voices()[*v].embedding;
                }
            }
            window.activity.push_back(active);
        }
        return window;
    }
    std::vector<float> embed(std::span<const float>, std::span<const float>) override { return {}; }
};

// The final pass's block diarizer: the same pitches over the whole block.
BlockDiarization diarizeTones(const std::vector<float>& samples) {
    BlockDiarization result;
    std::optional<std::size_t> previous;
    for (std::size_t from = 0; from + 1600 <= samples.size(); from += 1600) {
        const auto v = dominantVoice(std::span<const float>(samples).subspan(from, 1600));
        const double t = static_cast<double>(from) / rate;
        if (v) {
            if (previous == v) {
                result.spans.back().span.end = t + 0.1;
            } else {
                result.spans.push_back({{t, t + 0.1}, static_cast<std::int64_t>(*v)});
                result.embeddings[static_cast<std::int64_t>(*v)] = voices()[*v].embedding;
            }
        }
        previous = v;
    }
    return result;
}

// Names the voice it hears; the user's voice leaking into the call audio is
// unintelligible and gives no text.
class ToneTranscriber final : public Transcriber {
  public:
    std::string identifier() const override { return "tones"; }
    std::string transcribe(const OrvoDomain::AudioSegment& segment, const TranscriptionContext&,
                           std::stop_token) override {
        std::lock_guard lock(mutex);
        segments.push_back(segment);
        const std::size_t middle = segment.samples.size() / 2;
        const auto v = dominantVoice(std::span<const float>(segment.samples).subspan(middle, 1600));
        if (segment.track == Track::others && v == voiceIndex("U")) return "";
        return v ? std::string(voices()[*v].name) + " speaking" : "a sound";
    }
    void release() override {}

    std::mutex mutex;
    std::vector<OrvoDomain::AudioSegment> segments;
};

class PassThroughGain final : public LevelStage {
  public:
    std::vector<float> process(std::vector<float> samples) override { return samples; }
    InputGainSummary levelReport() const override { return {std::nullopt, 0, 0, -20}; }
};

float amplitude(double dB) {
    return static_cast<float>(std::pow(10.0, dB / 20));
}

// A line's level as the runner measures it: every full frame of a square
// wave of amplitude a has the same level.
double levelOf(float a) {
    return frameLevelDB(std::vector<float>(320, a));
}

// The amplitude closest to `bound` from above (lifted) or below (kept at or
// under it), found over the float values themselves.
float amplitudeAt(double bound, bool atLeast) {
    auto lo = std::bit_cast<std::uint32_t>(amplitude(bound - 1));
    auto hi = std::bit_cast<std::uint32_t>(amplitude(bound + 1));
    while (hi - lo > 1) {  // level(lo) < bound <= level(hi)
        const std::uint32_t mid = lo + (hi - lo) / 2;
        (levelOf(std::bit_cast<float>(mid)) >= bound ? hi : lo) = mid;
    }
    return std::bit_cast<float>(atLeast ? hi : lo);
}

struct Square {
    double start, end;
    double hz;
    float amplitude;
};

std::vector<float> squares(double seconds, const std::vector<Square>& tones) {
    std::vector<float> out(static_cast<std::size_t>(seconds * rate), 0.0f);
    for (const Square& t : tones) {
        const auto from = static_cast<std::size_t>(std::lround(t.start * rate));
        const auto to = static_cast<std::size_t>(std::lround(t.end * rate));
        for (std::size_t i = from; i < to; ++i) {
            const double phase = 2 * std::numbers::pi * t.hz * double(i - from) / rate + 0.1;
            out[i] = std::sin(phase) >= 0 ? t.amplitude : -t.amplitude;
        }
    }
    return out;
}

struct Expected {
    Track track;
    double start;
    std::string speaker;  // wire form
    std::optional<std::int64_t> speakerId;
};

}  // namespace

TEST(PipelineRunnerUnified, AWholeRecordingSettlesItsSpeakers) {
    auto hz = [](const char* name) { return voices()[voiceIndex(name)].hz; };
    const float user = amplitude(-20);
    const double userLevel = levelOf(user);
    // The user's leftovers: exactly at the lifting bound, and 6.1 dB down.
    const float lifted = amplitudeAt(userLevel - 6.0, true);
    const float kept = amplitude(-26.1);
    // A voice in the room exactly 12 dB under the user.
    const float background = amplitudeAt(userLevel - 12.0, false);

    // Microphone: U the user, R a person in the room, Bg someone further
    // away, X a loud brief voice (the user's own, taken for another).
    const std::vector<Square> me = {
        {1.0, 5.5, hz("U"), user},          {17.0, 21.5, hz("R"), amplitude(-30)},
        {33.0, 35.5, hz("Bg"), background}, {49.0, 53.5, hz("X"), amplitude(-18)},
        {55.0, 59.0, hz("U"), user},        {61.0, 65.0, hz("R"), amplitude(-30)},
        {67.0, 71.0, hz("U"), user},        {73.0, 77.0, hz("R"), amplitude(-30)},
        {79.0, 83.0, hz("U"), user},        {85.0, 89.0, hz("R"), amplitude(-30)},
        {92.0, 94.0, unknownHz, lifted},    {97.0, 99.0, unknownHz, kept},
    };
    // Call audio: A, B, C and R' speak; the user's voice leaks in once.
    const float call = amplitude(-20);
    const std::vector<Square> others = {
        {9.0, 13.5, hz("A"), call},    {25.0, 29.5, hz("B"), call},
        {41.0, 45.5, hz("C"), call},   {57.0, 61.5, hz("R'"), call},
        {63.0, 67.0, hz("R'"), call},  {69.0, 73.0, hz("R'"), call},
        {75.0, 79.0, hz("R'"), call},  {80.0, 83.0, hz("U"), amplitude(-30)},
        {85.0, 87.0, hz("A"), call},   {88.0, 90.0, unknownHz, call},
        {96.0, 98.0, unknownHz, call},
    };

    TempFolder spool;
    auto clock = std::make_shared<TestClock>();
    auto transcriber = std::make_shared<ToneTranscriber>();
    EventLog events;
    std::mutex rostersMutex;
    std::vector<std::vector<SpeakerIdentity>> rosters;

    PipelineRunner runner;
    runner.sources = {std::make_shared<FileAudioSource>(squares(101, me), Track::me,
                                                        Pacing::realtime(1), 1600, clock),
                      std::make_shared<DelayedStartSource>(
                          std::make_shared<FileAudioSource>(squares(101, others), Track::others,
                                                            Pacing::realtime(1), 1600, clock),
                          clock, 0.05)};
    runner.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
    runner.transcriber = transcriber;
    runner.clock = clock;
    runner.config.frontEnd = FrontEnd::off();
    runner.makeInputGain = [](Track) { return std::make_shared<PassThroughGain>(); };
    UnifiedDiarization::Config unified;
    // The user's voice leaking into the call audio is recognised as the user.
    unified.registry.crossTrackThreshold = 0.95;
    unified.dropBackground = true;
    runner.config.diarization = DiarizationMode::unified(unified);
    UnifiedDiarizationComponents components;
    components.makeAnalyzer = [](Track) { return std::make_shared<ToneAnalyzer>(); };
    components.makeFinal = [&spool](Track) {
        return std::make_shared<WindowedDiarizer>(WindowedDiarizer::Config{}, diarizeTones,
                                                  spool.path());
    };
    components.embeddingModel = "tones";
    runner.unifiedComponents = components;
    runner.onEvent = events.callback();
    runner.onSpeakers = [&](const std::vector<SpeakerIdentity>& roster) {
        std::lock_guard lock(rostersMutex);
        rosters.push_back(roster);
    };

    const PipelineRunner::Result result = drive(runner, *clock, 0.05, 0.001);

    // Lines: the absorbed X becomes the user; R' is R; one unknown call line
    // takes A's number from a span 1 s away, the other stays unknown; the
    // leftover at the bound is lifted, the one under it is not; Bg's line is
    // set aside.
    const std::vector<Expected> expected = {
        {Track::me, 1.0, "me", 1},
        {Track::others, 9.0, "spk_2", 2},
        {Track::me, 17.0, "spk_3", 3},
        {Track::others, 25.0, "spk_4", 4},
        {Track::others, 41.0, "spk_6", 6},
        {Track::me, 49.0, "me", 1},
        {Track::me, 55.0, "me", 1},
        {Track::others, 57.0, "spk_3", 3},
        {Track::me, 61.0, "spk_3", 3},
        {Track::others, 63.0, "spk_3", 3},
        {Track::me, 67.0, "me", 1},
        {Track::others, 69.0, "spk_3", 3},
        {Track::me, 73.0, "spk_3", 3},
        {Track::others, 75.0, "spk_3", 3},
        {Track::me, 79.0, "me", 1},
        {Track::others, 85.0, "spk_2", 2},
        {Track::me, 85.0, "spk_3", 3},
        {Track::others, 88.0, "spk_2", 2},
        {Track::me, 92.0, "me", 1},
        {Track::others, 96.0, "unknown", std::nullopt},
        {Track::me, 97.0, "unknown", std::nullopt},
    };
    ASSERT_EQ(result.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.lines[i].track, expected[i].track);
        EXPECT_DOUBLE_EQ(result.lines[i].span.start, expected[i].start);
        EXPECT_EQ(result.lines[i].wireSpeaker(), expected[i].speaker);
        EXPECT_EQ(result.lines[i].speakerId, expected[i].speakerId);
    }
    ASSERT_EQ(result.backgroundLines.size(), 1u);
    EXPECT_DOUBLE_EQ(result.backgroundLines[0].span.start, 33.0);
    EXPECT_EQ(result.backgroundLines[0].speaker, SpeakerLabel::speaker(5));

    // Speakers: 7 merged into the user, 8 into 3; Bg flagged as background.
    std::vector<std::int64_t> ids;
    for (const auto& s : result.speakers) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    for (const auto& s : result.speakers) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(s.isMe, s.id == 1);
        EXPECT_EQ(s.isBackground, s.id == 5);
    }
    EXPECT_EQ(result.speakers[0].meEvidence, OrvoDomain::MeEvidence::nearField(userLevel + 120));
    EXPECT_NEAR(result.speakers[0].speechSeconds.at(Track::me), 16.5 + 4.5, 0.01);
    EXPECT_NEAR(result.speakers[2].speechSeconds.at(Track::me), 16.5, 0.01);
    EXPECT_NEAR(result.speakers[2].speechSeconds.at(Track::others), 16.5, 0.01);

    // Spans: renumbered; the user's id in the call audio is own-voice bleed.
    auto displays = [](const std::vector<MappedSpan>& spans) {
        std::set<std::int64_t> out;
        for (const auto& s : spans) out.insert(s.display);
        return out;
    };
    EXPECT_EQ(result.ownVoiceBleedSpeakers, std::vector<std::int64_t>{1});
    EXPECT_EQ(displays(result.diarization), (std::set<std::int64_t>{2, 3, 4, 6}));
    EXPECT_EQ(displays(result.micDiarization), (std::set<std::int64_t>{1, 3, 5}));
    EXPECT_EQ(displays(result.liveDiarization.at(Track::me)), (std::set<std::int64_t>{1, 3, 5, 7}));
    EXPECT_EQ(displays(result.liveDiarization.at(Track::others)),
              (std::set<std::int64_t>{1, 2, 4, 6, 8}));
    EXPECT_EQ(result.liveSpeakerIDs, (std::map<std::int64_t, std::int64_t>{{7, 1}, {8, 3}}));
    EXPECT_TRUE(result.roomDiarization.empty());

    // Figures.
    EXPECT_TRUE(result.unified);
    EXPECT_EQ(result.micFloorDB, -120.0);
    EXPECT_EQ(result.meChanges, 1);  // X was a rival until the user had spoken enough
    EXPECT_EQ(result.pendingSpeakers, (OrvoDomain::SpeakerRegistry::PendingOutcomes{8, 0, 0, 0}));
    EXPECT_TRUE(result.diarizerFailures.empty());
    EXPECT_EQ(result.inputGain.size(), 2u);
    EXPECT_EQ(result.inputGain.at(Track::me), (InputGainSummary{std::nullopt, 0, 0, -20}));
    FrontEndReport report;
    report.denoiseTarget = FrontEnd::off().denoiseTarget;
    report.meLevelDB = userLevel;
    report.roomSpeakers = 2;  // R and Bg
    report.backgroundLines = 1;
    EXPECT_EQ(result.frontEnd, report);
    // The final passes found the speakers the trackers had settled on.
    EXPECT_EQ(result.relabelsAfterSettle, 0);
    EXPECT_EQ(result.relabelsAtFinish, 0);

    // Microphone statistics from the lines the runner measured.
    std::map<std::int64_t, std::vector<double>> clarities;
    {
        std::lock_guard lock(transcriber->mutex);
        for (const auto& segment : transcriber->segments) {
            if (segment.track != Track::me) continue;
            const auto v = dominantVoice(
                std::span<const float>(segment.samples).subspan(segment.samples.size() / 2, 1600));
            if (!v) continue;
            const std::string name = voices()[*v].name;
            const std::int64_t id = name == "U" || name == "X" ? 1 : name == "R" ? 3 : 5;
            clarities[id].push_back(SpeechClarity::dB(segment.samples, 160));
        }
    }
    ASSERT_EQ(result.micSpeakerStats.size(), 3u);
    const std::vector<std::pair<std::int64_t, double>> micLevels = {
        {1, userLevel}, {3, levelOf(amplitude(-30))}, {5, levelOf(background)}};
    for (std::size_t i = 0; i < micLevels.size(); ++i) {
        const auto& stats = result.micSpeakerStats[i];
        EXPECT_EQ(stats.speaker, micLevels[i].first);
        EXPECT_EQ(stats.levelDB, micLevels[i].second);
        EXPECT_EQ(stats.clarityDB, MeResolver::median(clarities[stats.speaker]));
        EXPECT_EQ(stats.micSeconds,
                  result.speakers[static_cast<std::size_t>(stats.speaker - 1)].speechSeconds.at(
                      Track::me));
    }
    // The bounds were met as closely as the sample format allows.
    EXPECT_NEAR(levelOf(lifted) - userLevel, -6.0, 1e-4);
    EXPECT_NEAR(levelOf(background) - userLevel, -12.0, 1e-4);

    // The last roster handed out is the result's, before background flags.
    {
        std::lock_guard lock(rostersMutex);
        ASSERT_FALSE(rosters.empty());
        auto last = rosters.back();
        for (auto& s : last) s.isBackground = s.id == 5;
        EXPECT_EQ(last, result.speakers);
    }

    // The final pass sends the lines it changed, after everything else (X's
    // line has been the user's since the user was decided again during the
    // run).
    const auto all = events.all();
    const std::vector<std::string> finalEvents = {
        "line H0009 spk_3 \"R' speaking\"", "line H0011 spk_3 \"R' speaking\"",
        "line H0013 spk_3 \"R' speaking\"", "line H0015 spk_3 \"R' speaking\"",
        "line H0019 spk_2 \"a sound\"",     "line H0020 me \"a sound\"",
    };
    ASSERT_GE(all.size(), finalEvents.size());
    EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(finalEvents.size()),
                                       all.end()),
              finalEvents);
}
