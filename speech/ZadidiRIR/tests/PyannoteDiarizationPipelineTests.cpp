#include "AudioCommon/ModelCache.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/WeightLoadingError.h"
#include "RandomWeights.h"
#include "RunnerStandIn.h"
#include "SileroReference.h"
#include "TemporaryFolder.h"
#include "ZadidiRIR/PyannoteDiarizationPipeline.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ZadidiRIR {
namespace {

using AudioCommon::SpeechSegment;
// Frames in the activity of one 10 s window, so a frame is 10/589 s, or about 271.6 samples at 16
// kHz.
constexpr std::int64_t framesPerWindow = 589;

// Activity from a function of (window, local speaker, frame); records the
// batches it was given.
class ScriptedSegmenter final : public PyannoteSegmenter {
  public:
    // Left unset it means silence: hardActivity tests it before calling, as an empty std::function
    // would throw.
    std::function<bool(std::int64_t window, std::int64_t speaker, std::int64_t frame)> active;
    std::vector<std::int64_t> batchSizes;
    std::vector<std::vector<float>> batches;

    std::vector<PyannoteWindowActivity> hardActivity(std::span<const float> batch,
                                                     std::int64_t windows,
                                                     std::int64_t windowSamples) override {
        EXPECT_EQ(windowSamples, 160000);
        EXPECT_EQ(static_cast<std::int64_t>(batch.size()), windows * windowSamples);
        batchSizes.push_back(windows);
        batches.emplace_back(batch.begin(), batch.end());
        std::vector<PyannoteWindowActivity> out(static_cast<std::size_t>(windows));
        for (std::int64_t w = 0; w < windows; ++w)
            for (std::int64_t s = 0; s < 3; ++s)
                for (std::int64_t f = 0; f < framesPerWindow; ++f)
                    out[static_cast<std::size_t>(w)][static_cast<std::size_t>(s)].push_back(
                        active && active(next_ + w, s, f) ? 1.0f : 0.0f);
        // Window numbers run on across batches, so the first window of a second batch after 8
        // windows is number 8. They also run on across calls: a second diarize on the same rig
        // does not start again at 0. The scripts here ignore the number, so a rig can be used
        // twice.
        next_ += windows;
        return out;
    }

  private:
    std::int64_t next_ = 0;
};

// A voice from the sign of the audio's mean: two fixed directions.
class ScriptedEmbedder final : public PyannoteEmbedder {
  public:
    std::vector<std::vector<float>> inputs;
    // The two default directions are at right angles, so voices of opposite sign have a cosine
    // similarity of 0.
    std::vector<float> positive = {1, 0, 0};
    std::vector<float> negative = {0, 1, 0};

    std::vector<float> embed(std::span<const float> audio, std::int64_t sampleRate) override {
        EXPECT_EQ(sampleRate, 16000);
        inputs.emplace_back(audio.begin(), audio.end());
        double sum = 0;
        for (float v : audio) sum += v;
        std::vector<float> out(256, 0.0f);
        // A sum of exactly zero, as from silent or empty audio, counts as positive.
        const auto& direction = sum >= 0 ? positive : negative;
        std::copy(direction.begin(), direction.end(), out.begin());
        return out;
    }
};

// Ignores the audio and answers with the regions a test has set. Left empty they mean no speech at
// all, so a rig with the filter needs them set before a run that should find turns.
class ScriptedDetector final : public PyannoteSpeechDetector {
  public:
    std::vector<SpeechSegment> regions;
    std::vector<SpeechSegment> detectSpeech(std::span<const float>, std::int64_t) override {
        return regions;
    }
};

struct PyannoteRig {
    std::shared_ptr<ScriptedSegmenter> segmenter = std::make_shared<ScriptedSegmenter>();
    std::shared_ptr<ScriptedEmbedder> embedder = std::make_shared<ScriptedEmbedder>();
    // Stays null unless the filter is asked for, so a test may touch it only on a rig built with
    // true.
    std::shared_ptr<ScriptedDetector> detector;
    std::shared_ptr<PyannoteDiarizationPipeline> pipeline;

    explicit PyannoteRig(bool filter = false) {
        // Must come before the pipeline is built, which is handed the pointer as it stands then.
        // Regions can still be set afterwards, since the rig and the pipeline share the object.
        if (filter) detector = std::make_shared<ScriptedDetector>();
        pipeline =
            std::make_shared<PyannoteDiarizationPipeline>(segmenter, embedder, detector, 16000);
    }
};

// The parentheses matter: braces would ask for a list of two elements instead of count copies.
std::vector<float> constant(std::size_t count, float value) {
    return std::vector<float>(count, value);
}

using Bounds = std::vector<std::pair<std::int64_t, std::int64_t>>;

// A window is 10 s long and starts 1 s after the one before. When the regular windows stop short
// of the end, one more is aligned to it: 168000 samples leave 8000 over, so the extra window
// starts at 8000, not 16000. With 176000 the second regular window ends exactly at the end and
// nothing is added.
TEST(PyannoteDiarizationPipeline, WindowsCoverTheInputWithOneAlignedToTheEnd) {
    const std::pair<std::int64_t, Bounds> cases[] = {
        {160000, {{0, 160000}}},
        {168000, {{0, 160000}, {8000, 168000}}},
        {80000, {{0, 80000}}},
        {176000, {{0, 160000}, {16000, 176000}}},
    };
    for (const auto& [samples, expected] : cases) {
        SCOPED_TRACE(samples);
        EXPECT_EQ(PyannoteDiarizationPipeline::windowBounds(samples, 160000, 16000), expected);
    }
    // Starts run from 0 to 160000 in steps of 16000, which makes 160000 / 16000 + 1 = 11 windows,
    // the last already touching the end.
    const Bounds twenty = PyannoteDiarizationPipeline::windowBounds(320000, 160000, 16000);
    ASSERT_EQ(twenty.size(), 11u);
    EXPECT_EQ(twenty.back(), (std::pair<std::int64_t, std::int64_t>{160000, 320000}));
    EXPECT_FLOAT_EQ(PyannoteDiarizationPipeline::frameDuration(), 0.016977929f);

    // Shorter than a window: one zero-padded window that owns all the input.
    PyannoteRig rig;
    rig.segmenter->active = [](auto, auto s, auto) { return s == 0; };
    const DiarizationResult result =
        rig.pipeline->diarize(constant(80000, 0.2f), 16000, DiarizationConfig::defaultConfig());
    ASSERT_EQ(rig.segmenter->batches.size(), 1u);
    const auto& batch = rig.segmenter->batches[0];
    // The last real sample; everything from index 80000 on is padding.
    EXPECT_EQ(batch[79999], 0.2f);
    EXPECT_TRUE(std::all_of(batch.begin() + 80000, batch.end(), [](float v) { return v == 0; }));
    ASSERT_EQ(result.segments.size(), 1u);
    EXPECT_FLOAT_EQ(result.segments[0].startTime, 0.0f);
    // The script reports speech in all 589 frames, 10 s of them, so the turn has to be cut at the
    // input's end, 80000 / 16000 = 5 s.
    EXPECT_FLOAT_EQ(result.segments[0].endTime, 5.0f);
    EXPECT_EQ(result.numSpeakers, 1);
    ASSERT_EQ(result.speakerEmbeddings.size(), 1u);
    EXPECT_EQ(result.speakerEmbeddings[0].size(), 256u);
    // Only clean speech up to the input's end was embedded.
    ASSERT_EQ(rig.embedder->inputs.size(), 1u);
    EXPECT_NEAR(static_cast<double>(rig.embedder->inputs[0].size()), 80000.0, 1.0);
}

// At most eight windows go to the segmenter at a time, and a batch is reported under the number of
// its first window. Segmenting and embedding each count one step per window, so 20 windows make 40
// steps, and 3 batches plus 20 embeddings make 23 reports.
TEST(PyannoteDiarizationPipeline, ProgressCountsBatchesOfEightAndEveryWindowsEmbedding) {
    PyannoteRig rig;
    rig.segmenter->active = [](auto, auto s, auto) { return s == 0; };
    const std::vector<float> audio = constant(464000, 0.1f);  // 29 s: 20 windows
    std::vector<std::pair<std::string, float>> reports;
    const DiarizationResult result =
        rig.pipeline->diarize(audio, 16000, DiarizationConfig::defaultConfig(),
                              [&](float fraction, const std::string& s) {
                                  reports.emplace_back(s, fraction);
                                  return true;
                              });
    EXPECT_EQ(rig.segmenter->batchSizes, (std::vector<std::int64_t>{8, 8, 4}));
    ASSERT_EQ(reports.size(), 23u);
    EXPECT_EQ(reports[0], (std::pair<std::string, float>{"Segmenting 1/20", 0.0f}));
    EXPECT_EQ(reports[1].first, "Segmenting 9/20");
    // Segmenting is reported before the batch runs: 8 of 40 steps are done when window 9 is next.
    EXPECT_FLOAT_EQ(reports[1].second, 0.2f);
    EXPECT_EQ(reports[2].first, "Segmenting 17/20");
    EXPECT_FLOAT_EQ(reports[2].second, 0.4f);
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(reports[static_cast<std::size_t>(2 + k)].first,
                  "Embedding " + std::to_string(k) + "/20");
        EXPECT_FLOAT_EQ(reports[static_cast<std::size_t>(2 + k)].second,
                        static_cast<float>(20 + k) / 40.0f);
    }
    // An embedding's report already counts itself: (20 + 1) / 40 for the first, which lets the
    // last one reach 1.
    EXPECT_FLOAT_EQ(reports[3].second, 0.525f);
    ASSERT_EQ(result.segments.size(), 1u);  // one voice, every stretch merged
    EXPECT_FLOAT_EQ(result.segments[0].endTime, 29.0f);

    // A false answer at any stage gives the empty result.
    for (const std::string stop :
         {"VAD pre-filtering", "Segmenting 9/20", "Embedding 1/20", "Embedding 20/20"}) {
        SCOPED_TRACE(stop);
        // Built with the filter because the run above, without it, has no "VAD pre-filtering"
        // report that could be answered with false.
        PyannoteRig filtered(true);
        filtered.segmenter->active = rig.segmenter->active;
        // Speech throughout, so the filter lets the run go on to the later stages.
        filtered.detector->regions = {{0.0f, 29.0f}};
        const DiarizationResult stopped = filtered.pipeline->diarize(
            audio, 16000, DiarizationConfig::defaultConfig(),
            [&](float, const std::string& status) { return status != stop; });
        EXPECT_TRUE(stopped.segments.empty());
        EXPECT_EQ(stopped.numSpeakers, 0);
        EXPECT_TRUE(stopped.speakerEmbeddings.empty());
    }
}

// Frames in which two local speakers talk at once are left out of the audio given to the embedder.
// A speaker with less than 0.5 s remaining gets neither an embedding nor a turn.
TEST(PyannoteDiarizationPipeline, OnlyCleanFramesOfHalfASecondOrMoreAreEmbedded) {
    // One 10 s window whose sample values are their indices.
    std::vector<float> audio(160000);
    // A float holds whole numbers of this size exactly, so neighbours differ by exactly 1 and any
    // other step shows where samples were cut out.
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<float>(i);
    PyannoteRig rig;
    // Speaker 0 talks throughout; speaker 1 only over it (frames 100 to 300).
    rig.segmenter->active = [](auto, auto s, auto f) {
        return s == 0 || (s == 1 && f >= 100 && f <= 300);
    };
    const DiarizationResult result =
        rig.pipeline->diarize(audio, 16000, DiarizationConfig::defaultConfig());
    ASSERT_EQ(rig.embedder->inputs.size(), 1u);
    const std::vector<float>& clean = rig.embedder->inputs[0];
    // Frames 0 to 99, then 301 to 588, each 10/589 s of samples.
    EXPECT_EQ(clean.front(), 0.0f);
    const auto jump =
        std::adjacent_find(clean.begin(), clean.end(), [](float a, float b) { return b != a + 1; });
    ASSERT_NE(jump, clean.end());
    // Frame 100 starts at 100 * 160000 / 589 = 27164.7, so the first stretch ends just before it;
    // frame 301 starts at 81765.7. The tolerance of one sample leaves the rounding open.
    EXPECT_NEAR(static_cast<double>(*jump), 27163.0, 1.0);
    EXPECT_NEAR(static_cast<double>(*(jump + 1)), 81765.0, 1.0);
    EXPECT_NEAR(static_cast<double>(clean.back()), 159999.0, 1.0);
    ASSERT_EQ(result.numSpeakers, 1);
    EXPECT_EQ(result.segments.size(), 1u);  // speaker 1 has no turn

    // 29 clean frames (7877 samples) are too few; 30 (8150) are enough.
    PyannoteRig shortRig;
    // Half a second is 8000 samples, which lies between the two lengths. Speaker 0 falls just
    // below it and speaker 1 just above, and they never overlap, so length alone decides.
    shortRig.segmenter->active = [](auto, auto s, auto f) {
        return (s == 0 && f < 29) || (s == 1 && f >= 100 && f < 130);
    };
    DiarizationConfig config = DiarizationConfig::defaultConfig();
    // No minimum turn length, so a turn of 30 frames, about 0.51 s, cannot be lost for being
    // short.
    config.minSpeechDuration = 0.0f;
    const DiarizationResult one = shortRig.pipeline->diarize(audio, 16000, config);
    ASSERT_EQ(shortRig.embedder->inputs.size(), 1u);
    EXPECT_NEAR(static_cast<double>(shortRig.embedder->inputs[0].size()), 8150.0, 1.0);
    // The one input starts at frame 100, so it is speaker 1's speech and not speaker 0's.
    EXPECT_NEAR(static_cast<double>(shortRig.embedder->inputs[0].front()), 27164.0, 1.0);
    ASSERT_EQ(one.segments.size(), 1u);
    EXPECT_NEAR(one.segments[0].startTime, 100 * 10.0 / 589, 1e-4);

    // Nobody with enough clean speech: the empty result.
    PyannoteRig overlapped;
    // Speakers 0 and 1 talk over each other in every frame, so neither has a clean one and the
    // embedder is not called at all.
    overlapped.segmenter->active = [](auto, auto s, auto) { return s < 2; };
    EXPECT_TRUE(overlapped.pipeline->diarize(audio, 16000, DiarizationConfig::defaultConfig())
                    .segments.empty());
    EXPECT_TRUE(overlapped.embedder->inputs.empty());
    // Empty audio is accepted too and gives no turns.
    EXPECT_TRUE(PyannoteRig()
                    .pipeline->diarize({}, 16000, DiarizationConfig::defaultConfig())
                    .segments.empty());
}

// Where windows overlap, each speaks only for the stretch nearest its centre. Window k covers k to
// k + 10 s with its centre at k + 5, so it owns k + 4.5 to k + 5.5. The first window also owns all
// before that and the last all after it: 0 to 5.5 and 14.5 to 20 for 20 s of audio.
TEST(PyannoteDiarizationPipeline, EachWindowOwnsItsMiddleSecond) {
    PyannoteRig rig;
    rig.segmenter->active = [](auto, auto s, auto) { return s == 0; };
    DiarizationConfig config = DiarizationConfig::defaultConfig();
    config.minSilenceDuration = 0.0f;  // touching turns stay apart
    const DiarizationResult result = rig.pipeline->diarize(constant(320000, 0.1f), 16000, config);
    ASSERT_EQ(result.segments.size(), 11u);
    EXPECT_FLOAT_EQ(result.segments[0].startTime, 0.0f);
    EXPECT_FLOAT_EQ(result.segments[0].endTime, 5.5f);
    for (std::size_t k = 1; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(result.segments[k].startTime, static_cast<float>(k) + 4.5f);
        EXPECT_FLOAT_EQ(result.segments[k].endTime, static_cast<float>(k) + 5.5f);
    }
    EXPECT_FLOAT_EQ(result.segments[10].startTime, 14.5f);
    EXPECT_FLOAT_EQ(result.segments[10].endTime, 20.0f);
    // One active local speaker in each of the 11 windows makes 11 embeddings, even though all of
    // them are the same voice.
    EXPECT_EQ(rig.embedder->inputs.size(), 11u);
    // Merged, with the default gap.
    PyannoteRig merged;
    merged.segmenter->active = rig.segmenter->active;
    const auto once = merged.pipeline->diarize(constant(320000, 0.1f), 16000);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_FLOAT_EQ(once[0].endTime, 20.0f);
}

// The single turn lasts 10 s, so it needs 5 s of detected speech to stay. Regions add up: 2 s and
// 3 s are enough, and the turn is then trimmed to the outer ends, 1 to 8 s, with the pause from 3
// to 5 s left inside. With 4.9 s it is dropped whole.
TEST(PyannoteDiarizationPipeline, TheSpeechFilterKeepsHalfCoveredTurnsTrimmedAndDropsTheRest) {
    struct Case {
        const char* name;
        std::vector<SpeechSegment> speech;
        std::vector<std::pair<float, float>> turns;
    };
    const Case cases[] = {
        {"half covered", {{2.0f, 7.0f}}, {{2.0f, 7.0f}}},
        {"half in two parts", {{1.0f, 3.0f}, {5.0f, 8.0f}}, {{1.0f, 8.0f}}},
        {"less than half", {{2.0f, 6.9f}}, {}},
        {"no speech", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PyannoteRig rig(true);
        rig.segmenter->active = [](auto, auto s, auto) { return s == 0; };
        rig.detector->regions = c.speech;
        const DiarizationResult result = rig.pipeline->diarize(constant(160000, 0.1f), 16000,
                                                               DiarizationConfig::defaultConfig());
        ASSERT_EQ(result.segments.size(), c.turns.size());
        for (std::size_t i = 0; i < c.turns.size(); ++i) {
            EXPECT_FLOAT_EQ(result.segments[i].startTime, c.turns[i].first);
            EXPECT_FLOAT_EQ(result.segments[i].endTime, c.turns[i].second);
        }
        // Without any detected speech the run ends before the segmenter is called.
        if (c.speech.empty()) {
            EXPECT_TRUE(rig.segmenter->batches.empty());
        }
    }
}

// The best match is the highest similarity, even a negative one. A search whose best score started
// at zero would find nobody here.
TEST(PyannoteDiarizationPipeline, ExtractionPicksTheCloserSpeakerEvenWhenBothAreFar) {
    // First half one voice, second half another; both point away from the
    // target, the second less so.
    std::vector<float> audio = constant(160000, 0.1f);
    std::fill(audio.begin() + 80000, audio.end(), -0.1f);
    PyannoteRig rig;
    // Against the target on the first axis the cosines are about -0.71 for this voice and -0.14
    // for the other, so the second half wins. Between the two voices it is about -0.4, far enough
    // apart for two speakers.
    rig.embedder->positive = {-1.0f, 0.0f, 1.0f};
    rig.embedder->negative = {-0.2f, 1.0f, -1.0f};
    rig.segmenter->active = [](auto, auto s, auto f) {
        // Frame 294 belongs to nobody because it straddles sample 80000, where the sign changes;
        // it spans about 79864 to 80136. Without the gap one voice's audio would hold samples of
        // both signs.
        return (s == 0 && f < 294) || (s == 1 && f >= 295);
    };
    std::vector<float> target(256, 0.0f);
    target[0] = 1.0f;
    const std::vector<SpeechSegment> turns = rig.pipeline->extractSpeaker(audio, 16000, target);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NEAR(turns[0].startTime, 295 * 10.0 / 589, 1e-4);
    EXPECT_FLOAT_EQ(turns[0].endTime, 10.0f);
    const DiarizationResult both =
        rig.pipeline->diarize(audio, 16000, DiarizationConfig::defaultConfig());
    EXPECT_EQ(both.numSpeakers, 2);

    // No script means no activity, so there is no speaker to compare with the target.
    PyannoteRig silent;
    EXPECT_TRUE(silent.pipeline->extractSpeaker(audio, 16000, target).empty());
}

TEST(PyannoteDiarizationPipeline, ThirtySecondsOnTheRealNetworksFromSyntheticCheckpoints) {
    // Inside this namespace testing:: names the project's own helpers, not GoogleTest's. The
    // checkpoints go into cache folders under this temporary base, the same base that
    // fromPretrained is given.
    testing::TemporaryFolder base;
    namespace hub = AudioCommon::HuggingFaceDownloader;
    const auto segFolder = hub::getCacheDirectory(
        std::string(PyannoteDiarizationPipeline::defaultSegmentationModelId), base.path());
    // Without "model.safetensors" (another weights file satisfies the cache).
    MLXCommon::writeSafeTensors(segFolder / "old.safetensors", {{"x", at::zeros({1})}});
    // The load has to throw. If it returns, ADD_FAILURE records that and the test goes on; an
    // exception of another type is not caught here and fails the test.
    try {
        PyannoteDiarizationPipeline::fromPretrained(
            testing::noBackend(),
            std::string(PyannoteDiarizationPipeline::defaultSegmentationModelId), std::nullopt,
            WeSpeakerEngine::mlx, true, base.path(), true);
        ADD_FAILURE() << "loaded";
    } catch (const MLXCommon::WeightLoadingError& error) {
        EXPECT_EQ(error.kind(), MLXCommon::WeightLoadingError::Kind::noWeightsFound);
    }

    // A classifier bias that makes every frame "first local speaker alone".
    SegmentationModel segmentation;
    MLXCommon::TensorMap segWeights = testing::randomWeights(segmentation, 21);
    at::Tensor bias = at::zeros({7});
    // The seven classes are silence, three speakers alone and three pairs, so index 1 is the first
    // speaker alone. The value is large so that it outweighs what the random weights add.
    bias[1] = 50.0f;
    segWeights["classifier.bias"] = bias;
    // "old.safetensors" stays in the folder, so this load must also cope with a second weights
    // file beside the right one.
    MLXCommon::writeSafeTensors(segFolder / "model.safetensors", segWeights);
    WeSpeakerNetwork wespeaker;
    MLXCommon::writeSafeTensors(
        hub::getCacheDirectory(std::string(WeSpeakerModel::defaultModelId), base.path()) /
            "model.safetensors",
        testing::randomWeights(wespeaker, 22));
    // A decoder bias that makes every chunk speech, so the filter passes.
    testing::writeSileroWeights(
        hub::getCacheDirectory(std::string(PyannoteDiarizationPipeline::vadFilterModelId),
                               base.path()),
        testing::sileroWeights(23, 20.0f));
    std::vector<std::pair<double, std::string>> reports;
    auto pipeline = PyannoteDiarizationPipeline::fromPretrained(
        testing::noBackend(), std::string(PyannoteDiarizationPipeline::defaultSegmentationModelId),
        std::nullopt, WeSpeakerEngine::mlx, true, base.path(), true,
        [&](double fraction, const std::string& text) { reports.emplace_back(fraction, text); });
    ASSERT_TRUE(pipeline->hasVADFilter());
    ASSERT_NE(pipeline->embeddingModel(), nullptr);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(),
              (std::pair<double, std::string>{0.0, "Downloading segmentation model..."}));
    EXPECT_EQ(reports.back(), (std::pair<double, std::string>{1.0, "Ready"}));
    // Equal fractions in a row are allowed; only a step backwards fails.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    EXPECT_NE(std::find(reports.begin(), reports.end(),
                        std::pair<double, std::string>{0.7, "Downloading VAD filter model..."}),
              reports.end());

    // 30 s give 21 windows, so more than one batch goes through the network. The fixed seed keeps
    // the noise the same from run to run.
    const std::vector<float> audio = testing::noise(16000 * 30, 24, 0.3f);
    const DiarizationResult result =
        pipeline->diarize(audio, 16000, DiarizationConfig::defaultConfig());
    // Random embedding weights make the number of speakers unpredictable, so the test asks only
    // for at least one and for exactly one embedding per speaker.
    EXPECT_EQ(result.speakerEmbeddings.size(), static_cast<std::size_t>(result.numSpeakers));
    EXPECT_GT(result.numSpeakers, 0);
    // Turn times are likewise checked only for order and for staying within the input.
    for (const auto& segment : result.segments) {
        EXPECT_LE(segment.startTime, segment.endTime);
        EXPECT_LE(segment.endTime, 30.0f);
    }
}

}  // namespace
}  // namespace ZadidiRIR
