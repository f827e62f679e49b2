/*
 * Runs Silero voice detection through both of its engines and compares the results with
 * independent calculations. The mlx side loads seeded weights from a temporary folder and is held
 * against a naive reference and the network's own forward; the coreml side talks to a scripted
 * runner that records what it was fed. Audio moves in chunks of 512 samples, each preceded by the
 * last 64 samples before it, and the state tensors h and c pass from one chunk to the next. Scores
 * therefore depend on all chunks since the last reset, so two models can be compared only after
 * the same sequence of calls.
 */
#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "Log/Log.h"
#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/WeightLoadingError.h"
#include "RunnerStandIn.h"
#include "SileroReference.h"
#include "TemporaryFolder.h"
#include "ZadidiRIR/SileroChunkKernel.h"
#include "ZadidiRIR/SileroVADModel.h"
#include "ZadidiRIR/SileroVADNetwork.h"

#include <c10/util/Half.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ZadidiRIR {
namespace {

using AudioCommon::AudioModelError;
using MLXCommon::MLMultiArray;
using testing::noise;
using testing::SileroReference;
using testing::TemporaryFolder;

// Writes the weights and then loads them back, so each test also goes through the real file
// format. The mlx engine gets noBackend() because it needs no compiled-model runner. Calling it
// twice on one folder with the same weights gives two models with separate state.
std::shared_ptr<SileroVADModel> loadModel(const TemporaryFolder& folder,
                                          const MLXCommon::TensorMap& weights) {
    testing::writeSileroWeights(folder.path(), weights);
    return SileroVADModel::fromFolder(folder.path(), SileroVADEngine::mlx, "test/silero",
                                      testing::noBackend());
}

// Returns a view, not a copy, so the audio must outlive the span. subspan does not check its
// range: index * 512 + 512 must not exceed the size, which is why callers size their noise in
// whole chunks or ask only for chunks that are full.
std::span<const float> chunkOf(const std::vector<float>& audio, std::size_t index) {
    return std::span<const float>(audio).subspan(index * 512, 512);
}

// Scores each chunk three ways: the model, the naive reference, and the network stepped by hand.
// Both comparisons use the reference as the expected value, so a failure shows which of the two
// paths has drifted.
TEST(SileroVADModel, ChunksEqualTheNaiveReferenceWithCarriedContextAndState) {
    TemporaryFolder folder;
    const MLXCommon::TensorMap weights = testing::sileroWeights(1);
    auto model = loadModel(folder, weights);
    SileroReference reference(weights);

    // The network's own forward, stepped with its returned state, is the
    // second reference for the prepared chunk path.
    SileroVADNetwork network;
    // The strict loader is given the same map the model was loaded from, so a difference in scores
    // cannot come from different weights.
    MLXCommon::CommonWeightLoader::applyWeightsStrictly(network, weights, "w");
    std::optional<at::Tensor> h, c;
    // A sequence begins with 64 zeros as context, because no audio precedes the first chunk.
    std::vector<float> context(64, 0.0f);

    std::vector<float> audio = noise(512 * 6, 2);
    // Samples 1024 to 1535 are chunk 2. Chunk 3 then has sound of its own but an all-zero context,
    // so both the silent input and the way out of it are covered.
    std::fill(audio.begin() + 1024, audio.begin() + 1536, 0.0f);  // one silent chunk
    for (std::size_t k = 0; k < 6; ++k) {
        std::span<const float> chunk = chunkOf(audio, k);
        const double expected = reference.score(chunk);
        EXPECT_NEAR(model->processChunk(chunk), expected, 1e-4) << "chunk " << k;

        // The network takes 64 + 512 = 576 samples. The input must be built before the context is
        // replaced below, otherwise the chunk would be preceded by its own tail.
        std::vector<float> input = context;
        input.insert(input.end(), chunk.begin(), chunk.end());
        context.assign(chunk.end() - 64, chunk.end());
        // from_blob only borrows the vector's memory, and the vector dies at the end of this pass;
        // clone gives the tensor storage of its own.
        at::Tensor x = at::from_blob(input.data(), {1, 576}, at::kFloat).clone();
        auto [p, nh, nc] = network.forward(x, h, c);
        // Both optionals are empty on the first pass, which makes the network begin without a
        // state. From then on each pass feeds back what the previous one returned.
        h = nh;
        c = nc;
        EXPECT_NEAR(p.item<float>(), expected, 1e-4) << "chunk " << k;
        EXPECT_EQ(p.sizes(), (std::vector<std::int64_t>{1}));
        EXPECT_EQ(nh.sizes(), (std::vector<std::int64_t>{1, 1, 128}));
    }
    EXPECT_EQ(model->engine(), SileroVADEngine::mlx);
    EXPECT_EQ(model->chunkSize(), 512);
    EXPECT_EQ(model->inputSampleRate(), 16000);
}

// The prepared chunk path against the module forward over a long run: the
// carried state, not just the probability that the sigmoid flattens, stays
// on the reference, from a fresh start and again after one.
TEST(SileroChunkKernel, ProbabilityAndCarriedStateFollowTheModuleForward) {
    for (std::uint64_t seed : {3u, 4u}) {
        SileroVADNetwork network;
        MLXCommon::CommonWeightLoader::applyWeightsStrictly(network, testing::sileroWeights(seed),
                                                            "w");
        SileroChunkKernel kernel(network);
        // The kernel is given complete 576-sample inputs, so context is simply part of the noise
        // here and successive inputs do not overlap.
        const std::vector<float> audio = noise(576 * 24, seed + 10);
        std::vector<float> h, c;
        // The test only ever sets this flag to false. The kernel has to raise it after a chunk, or
        // the second chunk would ignore the carried state and leave the reference.
        bool hasState = false;
        std::optional<at::Tensor> rh, rc;
        for (std::size_t k = 0; k < 24; ++k) {
            // h and c keep their 128 old values on purpose and only the flag is cleared. The
            // kernel must go by the flag, not by whether the vectors are empty.
            if (k == 16) {  // a fresh sequence in the middle
                hasState = false;
                rh.reset();
                rc.reset();
            }
            std::span<const float> input = std::span<const float>(audio).subspan(k * 576, 576);
            const float p = kernel.score(input, h, c, hasState);
            at::Tensor x =
                at::from_blob(const_cast<float*>(input.data()), {1, 576}, at::kFloat).clone();
            auto [rp, nh, nc] = network.forward(x, rh, rc);
            rh = nh;
            rc = nc;
            EXPECT_NEAR(p, rp.item<float>(), 1e-4) << "seed " << seed << " chunk " << k;
            // These must be fatal checks: the tensors below read 128 floats straight from the
            // vectors' memory and would run past the end of shorter ones.
            ASSERT_EQ(h.size(), 128u);
            ASSERT_EQ(c.size(), 128u);
            // No clone is needed, since both views are read before the next score call changes the
            // vectors.
            const at::Tensor hk = at::from_blob(h.data(), {1, 1, 128}, at::kFloat);
            const at::Tensor ck = at::from_blob(c.data(), {1, 1, 128}, at::kFloat);
            // The largest single difference counts, so one wrong element among the 128 cannot hide
            // in an average.
            EXPECT_LT((hk - nh).abs().max().item<float>(), 1e-4) << "chunk " << k;
            EXPECT_LT((ck - nc).abs().max().item<float>(), 1e-4) << "chunk " << k;
        }
    }
}

// A model that has scored chunks and been reset must give bit-identical scores to one that never
// scored anything. Exact comparison is possible because both run the same code on the same
// weights.
TEST(SileroVADModel, AResetModelEqualsAFreshOne) {
    TemporaryFolder folder;
    const MLXCommon::TensorMap weights = testing::sileroWeights(3);
    auto a = loadModel(folder, weights);
    // Builds the second model from a network filled by the weight loader, so the direct
    // constructor is covered as well as fromFolder. It reads the file that loadModel wrote for the
    // first model, so it has to come after it.
    auto b = std::make_shared<SileroVADModel>([&] {
        auto network = std::make_shared<SileroVADNetwork>();
        SileroWeightLoader::loadWeights(*network, folder.path());
        return network;
    }());
    const std::vector<float> audio = noise(512 * 6, 4);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(a->processChunk(chunkOf(audio, k)), b->processChunk(chunkOf(audio, k)));
    }
    // Only b is reset; a keeps the state of chunks 0 to 2 and serves as the counterexample below.
    b->resetState();
    auto fresh = loadModel(folder, weights);
    bool differs = false;
    for (std::size_t k = 3; k < 6; ++k) {
        const float pb = b->processChunk(chunkOf(audio, k));
        EXPECT_EQ(pb, fresh->processChunk(chunkOf(audio, k)));
        // Shows that state matters for this audio. Without one difference from the model that was
        // not reset, the equality above would hold even if resetState did nothing. Once differs is
        // true, a scores no further chunks, and one difference is enough.
        differs = differs || pb != a->processChunk(chunkOf(audio, k));
    }
    EXPECT_TRUE(differs);
}

// Padding is added on the right along the middle axis, and the last sample is not repeated: 1 2 3
// 4 5 padded by 2 continues with 4 3. Five samples can mirror at most four, so a padding of 5
// returns the input unchanged, as do zero and negative values.
TEST(SileroVADNetwork, ReflectionPadMirrorsTheEndWithoutTheLastSample) {
    at::Tensor x = at::arange(1, 6, at::kFloat).reshape({1, 5, 1});
    struct Case {
        std::int64_t padding;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {2, {1, 2, 3, 4, 5, 4, 3}}, {4, {1, 2, 3, 4, 5, 4, 3, 2, 1}},
        {5, {1, 2, 3, 4, 5}},       {0, {1, 2, 3, 4, 5}},
        {-1, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        // The result is made contiguous before its raw pointer is read, because a view may store
        // its elements in another order.
        at::Tensor y = reflectionPadRight(x, c.padding).reshape({-1}).contiguous();
        EXPECT_EQ(std::vector<float>(y.data_ptr<float>(), y.data_ptr<float>() + y.numel()),
                  c.expected)
            << c.padding;
    }
}

// Parsing is exact and case-sensitive: unknown text, including the empty string, gives nullopt
// rather than a default engine.
TEST(SileroVADModel, EngineRawValuesAreLowerCase) {
    EXPECT_EQ(rawValue(SileroVADEngine::mlx), "mlx");
    EXPECT_EQ(rawValue(SileroVADEngine::coreml), "coreml");
    EXPECT_EQ(sileroVADEngineFromRawValue("coreml"), SileroVADEngine::coreml);
    EXPECT_EQ(sileroVADEngineFromRawValue("mlx"), SileroVADEngine::mlx);
    EXPECT_EQ(sileroVADEngineFromRawValue("CoreML"), std::nullopt);
    EXPECT_EQ(sileroVADEngineFromRawValue(""), std::nullopt);
}

// Each case makes one change to a complete set of weights and expects the matching error kind,
// with both the file's path and the offending key in the message. Extra keys are refused as firmly
// as absent ones.
TEST(SileroWeightLoader, RefusesCheckpointsThatDoNotFitNamingFileAndKey) {
    using Kind = MLXCommon::WeightLoadingError::Kind;
    struct Case {
        const char* name;
        std::function<void(MLXCommon::TensorMap&)> change;
        Kind kind;
        // Text that must occur in the message; for shape and type errors it includes the details
        // and not just the key.
        const char* key;
    };
    const std::vector<Case> cases = {
        {"optimizer leftover", [](auto& w) { w["optimizer.step"] = at::zeros({1}); },
         Kind::incompatibleWeights, "'optimizer.step'"},
        {"bias on the transform", [](auto& w) { w["stft.bias"] = at::zeros({258}); },
         Kind::incompatibleWeights, "'stft.bias'"},
        {"missing", [](auto& w) { w.erase("encoder.2.bias"); }, Kind::missingRequiredWeight,
         "'encoder.2.bias'"},
        {"mis-shaped",
         [](auto& w) {
             // The two dimensions are swapped, so the tensor still holds 65536 values. Only a
             // comparison of shapes, not of element counts, can notice it.
             w["lstm.Wh"] = at::zeros({128, 512});
         },
         Kind::incompatibleWeights, "'lstm.Wh' has shape [128, 512], expected [512, 128]"},
        {"integer", [](auto& w) { w["decoder.bias"] = at::zeros({1}, at::kInt); },
         Kind::incompatibleWeights, "'decoder.bias' has type Int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        MLXCommon::TensorMap weights = testing::sileroWeights(5);
        // The change has to happen before the file is written, since loading sees only the file.
        c.change(weights);
        testing::writeSileroWeights(folder.path(), weights);
        try {
            SileroVADModel::fromFolder(folder.path(), SileroVADEngine::mlx, "m",
                                       testing::noBackend());
            // Reached when loading wrongly succeeds. ADD_FAILURE records the failure and carries
            // on, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const MLXCommon::WeightLoadingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            const std::string text = error.what();
            EXPECT_NE(text.find((folder / "model.safetensors").string()), std::string::npos)
                << text;
            EXPECT_NE(text.find(c.key), std::string::npos) << text;
        }
    }
    // A folder without any safetensors file is a different kind of error from a bad file, and its
    // message names the folder because there is no file to name.
    TemporaryFolder empty;
    try {
        SileroVADModel::fromFolder(empty.path(), SileroVADEngine::mlx, "m", testing::noBackend());
        ADD_FAILURE() << "loaded";
    } catch (const MLXCommon::WeightLoadingError& error) {
        EXPECT_EQ(error.kind(), Kind::noWeightsFound);
        EXPECT_EQ(std::string(error.what()),
                  "No safetensors files found in: " + empty.path().string());
    }
}

// The weights are put in the folder before the call, and that folder is passed in as the cache.
// The download steps are reported even so, and the fraction 0.8 comes twice, so listeners must
// accept a repeated value.
TEST(SileroVADModel, PretrainedLoadingFromAFilledCacheReportsItsSteps) {
    TemporaryFolder folder;
    testing::writeSileroWeights(folder.path(), testing::sileroWeights(6));
    std::vector<std::pair<double, std::string>> steps;
    auto model = SileroVADModel::fromPretrained(
        testing::noBackend(), std::nullopt, SileroVADEngine::mlx, folder.path(), true,
        [&](double fraction, const std::string& text) { steps.emplace_back(fraction, text); });
    EXPECT_TRUE(model->isLoaded());
    const std::vector<std::pair<double, std::string>> expected{{0.0, "Downloading model..."},
                                                               {0.8, "Downloading weights..."},
                                                               {0.8, "Loading model..."},
                                                               {1.0, "Ready"}};
    // Compares the whole list, so an added, dropped or reordered step fails as well as a changed
    // text.
    EXPECT_EQ(steps, expected);
}

TEST(SileroVADModel, DetectSpeechScoresWholeChunksThenOnePaddedChunk) {
    TemporaryFolder folder;
    // Every chunk is speech, so the one region spans exactly the chunks scored.
    auto model = loadModel(folder, testing::sileroWeights(7, 30.0f));
    struct Case {
        std::size_t samples;
        float end;
    };
    // The end time is the number of chunks times 512 / 16000 = 0.032 s. 1000 samples make one
    // whole chunk and one padded chunk, so 0.064; 1024 make exactly two with no extra; 1025 need a
    // third, so 0.096; 8000 / 512 = 15.6 rounds up to 16, so 0.512.
    const Case cases[] = {{0, 0}, {1000, 0.064f}, {1024, 0.064f}, {1025, 0.096f}, {8000, 0.512f}};
    for (const Case& c : cases) {
        const std::vector<float> audio = noise(c.samples, 8);
        VADConfig config = VADConfig::sileroDefault();
        // With no minimum duration, a region of only two chunks cannot be dropped for being short.
        config.minSpeechDuration = 0;
        auto segments = model->detectSpeech(audio, 16000, config);
        if (c.samples == 0) {
            EXPECT_TRUE(segments.empty());
            continue;
        }
        ASSERT_EQ(segments.size(), 1u) << c.samples;
        EXPECT_EQ(segments[0].startTime, 0.0f);
        EXPECT_FLOAT_EQ(segments[0].endTime, c.end) << c.samples;
    }
}

// Looks at the state that detectSpeech leaves behind, not at its segments. A second model is
// driven by hand through the chunks the detector should have scored, and both then score one
// further chunk.
TEST(SileroVADModel, DetectSpeechResetsFirstAndPadsTheLastChunkWithZeros) {
    TemporaryFolder folder;
    const MLXCommon::TensorMap weights = testing::sileroWeights(9);
    auto model = loadModel(folder, weights);
    auto manual = loadModel(folder, weights);
    const std::vector<float> audio = noise(1000, 10);
    const std::vector<float> next = noise(512, 11);

    model->processChunk(next);  // state the detector must forget
    model->detectSpeech(audio, 16000);
    // The 488 samples after the first chunk are filled up with 24 zeros, the same padding the
    // detector is expected to apply.
    std::vector<float> padded(audio.begin() + 512, audio.end());
    padded.resize(512, 0.0f);
    manual->processChunk(chunkOf(audio, 0));
    manual->processChunk(padded);
    // The state left behind is that of the padded chunk.
    EXPECT_EQ(model->processChunk(next), manual->processChunk(next));
}

TEST(SileroVADModel, DetectSpeechPresetsAndRatesAgree) {
    TemporaryFolder folder;
    auto model = loadModel(folder, testing::sileroWeights(12, 0.3f));
    std::vector<float> audio = noise(16000, 13);
    // Silences samples 6000 to 10999, about 0.31 s in the middle of one second, so the audio is
    // not uniform noise.
    for (std::size_t i = 6000; i < 11000; ++i) audio[i] = 0;
    // Compares the times exactly. Both sides are expected to run the same calculation, so no
    // tolerance is allowed.
    auto equal = [](const std::vector<AudioCommon::SpeechSegment>& a,
                    const std::vector<AudioCommon::SpeechSegment>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].startTime != b[i].startTime || a[i].endTime != b[i].endTime) return false;
        }
        return true;
    };
    VADConfig loose = VADConfig::sileroDefault();
    loose.minSpeechDuration = 0;
    EXPECT_TRUE(equal(model->detectSpeech(audio, 16000),
                      model->detectSpeech(audio, 16000, VADConfig::sileroDefault())));
    // Going down to 8 kHz and back loses content, so the original audio would be an unfair
    // comparison. Converting back here gives the detector's 8 kHz path a 16 kHz input that should
    // match its own conversion.
    const std::vector<float> at8k = AudioCommon::AudioFileLoader::resample(audio, 16000, 8000);
    const std::vector<float> back = AudioCommon::AudioFileLoader::resample(at8k, 8000, 16000);
    EXPECT_TRUE(
        equal(model->detectSpeech(at8k, 8000, loose), model->detectSpeech(back, 16000, loose)));
    // Two empty lists would also count as equal, so this makes sure the comparison above had
    // segments to compare.
    EXPECT_FALSE(model->detectSpeech(back, 16000, loose).empty());

    // A rate that cannot be converted gives nothing rather than audio at the
    // wrong rate.
    std::vector<platform::LogRecord> records;
    // The sink refers to a local vector, so it has to be removed before the test ends. That is
    // done ahead of the ASSERT below, which would return from the test early.
    platform::setLogSink([&](const platform::LogRecord& r) { records.push_back(r); });
    EXPECT_TRUE(model->detectSpeech(audio, -5, loose).empty());
    platform::setLogSink({});
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().level, platform::LogLevel::error);
}

TEST(SileroVADModel, UnloadFreesTheWeights) {
    TemporaryFolder folder;
    const MLXCommon::TensorMap weights = testing::sileroWeights(14);
    auto model = loadModel(folder, weights);
    // The parameters' bytes, whatever the chunk path keeps beside them.
    std::int64_t parameterBytes = 0;
    for (const auto& [name, tensor] : weights) parameterBytes += tensor.nbytes();
    // Held against the sum of the tensors' own sizes, so the figure excludes any prepared copies.
    EXPECT_EQ(model->memoryFootprint(), parameterBytes);
    model->unload();
    EXPECT_FALSE(model->isLoaded());
    EXPECT_EQ(model->memoryFootprint(), 0);
    // A second unload must do no harm, because the weights are already gone.
    model->unload();
    EXPECT_FALSE(model->isLoaded());
}

// EXPECT_DEATH runs its statement in a child process, so the model in this process survives the
// first check and can be unloaded for the second. The text is matched against what the child
// writes to standard error.
TEST(SileroVADModelDeathTest, ScoringAfterUnloadOrAWrongChunkStops) {
    TemporaryFolder folder;
    auto model = loadModel(folder, testing::sileroWeights(15));
    EXPECT_DEATH(model->processChunk(std::vector<float>(511)), "not 512");
    model->unload();
    EXPECT_DEATH(model->processChunk(std::vector<float>(512)), "MLX network not loaded");
}

// One number fills all 128 elements, so a test can tell from a single value which prediction a
// state came from.
MLMultiArray state(float value) {
    return MLMultiArray{{1, 1, 128}, std::vector<float>(128, value)};
}

// c is the negative of h, so a model that swapped the two on their way back would be caught.
MLXCommon::MLFeatures answerWith(float probability, float stateValue) {
    return {{"probability", MLMultiArray{{1, 1}, std::vector<float>{probability}}},
            {"h_out", state(stateValue)},
            {"c_out", state(-stateValue)}};
}

// The base is constructed first, so the folder and the loader are ready when the model is loaded
// in the constructor body. Tests set the runner's answer afterwards, before the first chunk.
struct RunnerBundle : testing::StandInBundle {
    std::shared_ptr<SileroVADModel> model;

    RunnerBundle() : testing::StandInBundle("silero_vad.mlmodelc") {
        model = SileroVADModel::fromFolder(folder.path(), SileroVADEngine::coreml, "test/coreml",
                                           loader);
    }
};

// Rounds a float to half precision and back. Values such as 0.3 change slightly on the way, so
// expectations rounded like this can be compared exactly.
float half(float v) {
    return static_cast<float>(c10::Half(v));
}

TEST(SileroVADRunner, StartsFromZeroStateAndFeedsOutputsBackUnchanged) {
    RunnerBundle bundle;
    // Calls count from 0, so the first answer carries 0.25 and the second 0.5. The state that call
    // 1 receives must be the 0.25 returned by call 0.
    bundle.runner->answer = [](std::size_t call, const auto&) {
        return answerWith(0.3f, 0.25f * (call + 1));
    };
    SileroVADModel& model = *bundle.model;
    EXPECT_EQ(model.engine(), SileroVADEngine::coreml);
    // The coreml engine reports no footprint even while a model is loaded, unlike mlx, which
    // reports its parameters.
    EXPECT_EQ(model.memoryFootprint(), 0);

    const std::vector<float> audio = noise(512 * 3, 16);
    EXPECT_EQ(model.processChunk(chunkOf(audio, 0)), half(0.3f));
    EXPECT_EQ(model.processChunk(chunkOf(audio, 1)), half(0.3f));
    // A reference to the runner's record, so the call made after the reset below appears in it
    // too.
    auto& calls = bundle.runner->inputs;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].at("h").floats(), state(0).floats());
    EXPECT_EQ(calls[0].at("c").shape, (std::vector<std::int64_t>{1, 1, 128}));
    EXPECT_EQ(calls[1].at("h").floats(), state(0.25f).floats());
    EXPECT_EQ(calls[1].at("c").floats(), state(-0.25f).floats());

    // Audio is the context then the chunk, in half precision.
    const MLMultiArray& second = calls[1].at("audio");
    EXPECT_EQ(second.shape, (std::vector<std::int64_t>{1, 1, 576}));
    // 448 is 512 - 64, the start of the last 64 samples of chunk 0. They come first, and chunk 1
    // follows from position 64.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(second.floats()[i], half(audio[448 + i]));
    for (int i = 0; i < 512; ++i) EXPECT_EQ(second.floats()[64 + i], half(audio[512 + i]));

    // A reset must clear both the state and the context; clearing only h and c would leave the
    // tail of chunk 1 in front of chunk 2.
    model.resetState();
    model.processChunk(chunkOf(audio, 2));
    EXPECT_EQ(calls[2].at("h").floats(), state(0).floats());
    for (int i = 0; i < 64; ++i) EXPECT_EQ(calls[2].at("audio").floats()[i], 0.0f);
}

// Call 0 succeeds, call 1 throws, call 2 lacks one output, and call 3 succeeds again. The two
// failures score 0 and must not disturb the stream for the chunk after them.
TEST(SileroVADRunner, AFailedOrIncompletePredictionScoresZeroAndKeepsTheContextMoving) {
    RunnerBundle bundle;
    bundle.runner->answer = [](std::size_t call, const auto&) -> MLXCommon::MLFeatures {
        if (call == 1) throw std::runtime_error("prediction failed");
        if (call == 2) {
            // This answer has a usable probability and an h state of 5, and neither may be used.
            // Taking h without its partner would leave the two states from different chunks, and
            // call 3 would show 5 instead of 1.
            MLXCommon::MLFeatures partial = answerWith(0.9f, 5);
            partial.erase("c_out");
            return partial;
        }
        return answerWith(0.7f, static_cast<float>(call + 1));
    };
    const std::vector<float> audio = noise(512 * 4, 17);
    SileroVADModel& model = *bundle.model;
    EXPECT_EQ(model.processChunk(chunkOf(audio, 0)), half(0.7f));
    EXPECT_EQ(model.processChunk(chunkOf(audio, 1)), 0.0f);
    EXPECT_EQ(model.processChunk(chunkOf(audio, 2)), 0.0f);
    EXPECT_EQ(model.processChunk(chunkOf(audio, 3)), half(0.7f));
    EXPECT_EQ(model.failedPredictionCount(), 2);
    auto& calls = bundle.runner->inputs;
    // The state stays that of the last good prediction; the context moved on.
    EXPECT_EQ(calls[3].at("h").floats(), state(1).floats());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(calls[3].at("audio").floats()[i], half(audio[1024 + 448 + i]));

    model.unload();
    // With coreml an unloaded model scores 0, whereas the mlx engine stops the process in the same
    // situation.
    EXPECT_EQ(model.processChunk(chunkOf(audio, 0)), 0.0f);
    EXPECT_EQ(calls.size(), 4u);  // no model, no prediction
}

// Each failed chunk is counted but only some are logged, so a broken bundle on a live stream does
// not flood the log.
TEST(SileroVADRunner, FailuresAreLoggedFirstThenEveryHundredth) {
    RunnerBundle bundle;
    bundle.runner->answer = [](std::size_t, const auto&) -> MLXCommon::MLFeatures {
        throw std::runtime_error("broken bundle");
    };
    int errors = 0;
    platform::setLogSink([&](const platform::LogRecord& r) {
        if (r.level == platform::LogLevel::error) ++errors;
    });
    const std::vector<float> chunk(512, 0.1f);
    for (int i = 0; i < 250; ++i) bundle.model->processChunk(chunk);
    // The sink refers to a local counter and must be gone before the test returns.
    platform::setLogSink({});
    EXPECT_EQ(bundle.model->failedPredictionCount(), 250);
    EXPECT_EQ(errors, 3);  // failures 1, 101 and 201
}

// Goes through two steps with the same missing backend. The bundle's existence is checked first,
// so the first attempt reports a missing path and only the second gets as far as the backend.
TEST(SileroVADRunner, LoadingFailsWithoutABundleOrABackend) {
    TemporaryFolder folder;
    try {
        SileroVADModel::fromFolder(folder.path(), SileroVADEngine::coreml, "kestrova/x",
                                   testing::noBackend());
        ADD_FAILURE() << "loaded";
    } catch (const AudioModelError& error) {
        EXPECT_EQ(error.kind(), AudioModelError::Kind::modelLoadFailed);
        EXPECT_EQ(error.reason(),
                  "CoreML model not found at " + (folder / "silero_vad.mlmodelc").string());
        // No exception lies behind a simple missing path, so there is nothing to attach.
        EXPECT_EQ(error.underlying(), nullptr);
    }
    // An empty directory is enough to pass the existence check, which does not look inside.
    std::filesystem::create_directories(folder / "silero_vad.mlmodelc");
    try {
        SileroVADModel::fromFolder(folder.path(), SileroVADEngine::coreml, "kestrova/x",
                                   testing::noBackend());
        ADD_FAILURE() << "loaded";
    } catch (const AudioModelError& error) {
        EXPECT_EQ(error.modelId(), "kestrova/x");
        EXPECT_EQ(error.reason(), "Failed to load CoreML model");
        try {
            // The cause is stored as an exception_ptr and can be inspected only by rethrowing it.
            // A cause of another type would pass the inner catch and fail the test.
            std::rethrow_exception(error.underlying());
        } catch (const MLXCommon::ModelRunnerError& cause) {
            EXPECT_EQ(cause.kind(), MLXCommon::ModelRunnerError::Kind::notAvailableOnPlatform);
            EXPECT_EQ(cause.modelName(), "silero_vad");
        }
    }
}

}  // namespace
}  // namespace ZadidiRIR
