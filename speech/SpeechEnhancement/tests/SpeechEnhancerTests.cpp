// The noise suppressor end to end on test-written model folders: an
// identity network through the real loader and forward path, a scripted
// compiled stand-in, chunk geometry and cross-fades, loading and unloading.

#include "SpeechEnhancement/SpeechEnhancer.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "DeepFilterNet3Folder.h"
#include "MLXCommon/WeightLoadingError.h"
#include "NpzTestSupport.h"
#include "SpeechEnhancement/DeepFilterNet3Network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace SpeechEnhancement {
namespace {

namespace fs = std::filesystem;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

constexpr std::int64_t E = 32, D = 96, O = 5;

using testing::loadMLX;
using testing::MLXFolder;
using testing::writeArchive;

// The compiled variant: a stand-in answering per call.
class EnhancerStandIn final : public MLXCommon::MLModel {
  public:
    // Mask value and centre-tap coefficient of call n.
    std::function<std::pair<float, float>(std::size_t call)> gains = [](std::size_t) {
        return std::pair{1.0f, 1.0f};
    };
    // Read at each prediction, so a test may change it after loading.
    MLMultiArrayDataType type = MLMultiArrayDataType::float32;
    std::int64_t missingCoefs = 0;  // values left off the coefficient output
    // Frame count of each prediction so far; its size doubles as the index of the next call.
    std::vector<std::int64_t> frames;

    std::vector<MLXCommon::MLFeatureDescription> inputDescriptions() const override { return {}; }
    std::vector<MLXCommon::MLFeatureDescription> outputDescriptions() const override { return {}; }
    MLXCommon::MLComputeUnits computeUnits() const override {
        return MLXCommon::MLComputeUnits::all;
    }
    // Answers with a constant mask and a filter whose centre tap alone is non-zero, so gains of 1
    // and 1 pass the spectrum through unchanged.
    MLXCommon::MLFeatures prediction(const MLXCommon::MLFeatures& in) override {
        const std::int64_t t = in.at("feat_erb").shape[2];
        // The index is read before push_back, so the first call is number 0.
        const auto [mask, tap] = gains(frames.size());
        frames.push_back(t);
        std::vector<float> coefs(O * t * D * 2, 0.0f);
        // Coefficients run tap, frame, bin, then real and imaginary part. Skipping 2 * t * D pairs
        // reaches the middle one of five taps, and the factor 2 lands on real parts, leaving
        // imaginary parts zero. For t = 1 the first value written is at 384 of 960.
        for (std::int64_t i = 0; i < t * D; ++i) coefs[(2 * t * D + i) * 2] = tap;
        // Shortening the flat array gives the enhancer an output of the wrong size without
        // touching the mask.
        coefs.resize(coefs.size() - static_cast<std::size_t>(missingCoefs));
        return {{"erb_mask", as({1, 1, t, E}, std::vector<float>(t * E, mask))},
                {"df_coefs", as({static_cast<std::int64_t>(coefs.size())}, coefs)}};
    }

  private:
    // Packs the values as float32 directly, or converts them one by one to half precision for the
    // other setting.
    MLMultiArray as(std::vector<std::int64_t> shape, const std::vector<float>& values) const {
        if (type == MLMultiArrayDataType::float32) return {std::move(shape), values};
        std::vector<MLXCommon::Float16> half;
        for (float v : values) half.push_back(MLXCommon::Float16::fromFloat(v));
        return {std::move(shape), std::move(half)};
    }
};

struct CompiledEnhancerFolder {
    testing::TemporaryFolder folder;
    std::shared_ptr<EnhancerStandIn> model = std::make_shared<EnhancerStandIn>();
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();

    CompiledEnhancerFolder() {
        fs::create_directories(folder / "DeepFilterNet3.mlmodelc");
        MLXCommon::writeSafeTensors(folder / "no_weights.safetensors", {});
        writeArchive(folder / "auxiliary.npz");
        // The factory ignores its arguments and returns the same instance each time. It captures
        // `this`, so this object must stay in place for as long as the registry may call it.
        registry->registerNetwork("DeepFilterNet3", [this](const fs::path&, const auto&) {
            return std::static_pointer_cast<MLXCommon::MLModel>(model);
        });
    }
    std::shared_ptr<SpeechEnhancer> load() const {
        return SpeechEnhancer::fromPretrained(MLXCommon::CoreMLLoader(registry), std::nullopt,
                                              SpeechEnhancerEngine::coreml, folder.path(), true);
    }
};

// A sine plus reproducible noise, staying within about 0.4 of zero so that nothing comes near full
// scale.
std::vector<float> signal(std::int64_t count, unsigned seed = 1) {
    std::vector<float> x(static_cast<std::size_t>(count));
    std::uint32_t state = seed;
    for (std::int64_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, as the generator needs. The top 24 bits then fit
        // a float exactly and map to -0.5 up to just below 0.5.
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        x[i] = 0.3f * std::sin(0.01f * static_cast<float>(i)) + 0.2f * noise;
    }
    return x;
}

// A length mismatch is recorded as a failure, but the common part is still compared, so no index
// runs past the shorter vector.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
    EXPECT_EQ(a.size(), b.size());
    double worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, static_cast<double>(std::abs(a[i] - b[i])));
    return worst;
}

TEST(SpeechEnhancer, IdentityNetworkReturnsItsInputThroughTheWholePath) {
    MLXFolder mlx;
    const std::shared_ptr<SpeechEnhancer> enhancer = loadMLX(mlx.folder.path());
    EXPECT_EQ(enhancer->engine(), SpeechEnhancerEngine::mlx);
    // A single sample, one 480-sample hop, a whole number of hops and a length that is not one
    // (100000 / 480 is about 208.3).
    for (const std::int64_t count : {1, 480, 48000, 100000}) {
        SCOPED_TRACE(count);
        const std::vector<float> x = signal(count);
        EXPECT_LT(maxDifference(enhancer->enhance(x, 48000), x), 1e-4);
    }
    // A gain of 1 is exact in half precision too, so both element types can meet the same
    // tolerance.
    for (const MLMultiArrayDataType type :
         {MLMultiArrayDataType::float16, MLMultiArrayDataType::float32}) {
        CompiledEnhancerFolder compiled;
        compiled.model->type = type;
        const std::shared_ptr<SpeechEnhancer> standIn = compiled.load();
        EXPECT_EQ(standIn->engine(), SpeechEnhancerEngine::coreml);
        for (const std::int64_t count : {1, 480, 48000, 100000}) {
            SCOPED_TRACE(count);
            const std::vector<float> x = signal(count, 2);
            EXPECT_LT(maxDifference(standIn->enhance(x, 48000), x), 1e-4);
        }
    }
}

TEST(SpeechEnhancer, LengthsAndRepeatability) {
    MLXFolder mlx(testing::syntheticWeights(DeepFilterNet3Config::defaultConfig(), 31));
    const std::shared_ptr<SpeechEnhancer> enhancer = loadMLX(mlx.folder.path());
    EXPECT_TRUE(enhancer->enhance({}, 48000).empty());
    EXPECT_EQ(enhancer->enhance(signal(1), 48000).size(), 1u);
    const std::vector<float> x = signal(48000);
    const std::vector<float> first = enhancer->enhance(x, 48000);
    EXPECT_EQ(first.size(), 48000u);
    // Exact equality shows that one call leaves no state behind for the next.
    EXPECT_EQ(enhancer->enhance(x, 48000), first);
    EXPECT_GT(maxDifference(first, x), 1e-2);  // random weights do change the signal

    // Output stays at 48 kHz whatever the input rate, so 16 kHz input comes back about three times
    // as long. Asking resample() for the length avoids assuming how it rounds.
    const std::vector<float> at16k = signal(16000);
    EXPECT_EQ(enhancer->enhance(at16k, 16000).size(),
              AudioCommon::AudioFileLoader::resample(at16k, 16000, 48000).size());
}

// A plan takes enough chunks to respect the requested length, then evens them out. For 100000
// samples, 1.5 s is 72000 and 700 ms is 33600, so two chunks are needed; each becomes (100000 +
// 33600) / 2 = 66800, and the second starts at 66800 - 33600 = 33200. Input shorter than one chunk
// gives a single chunk with no overlap.
TEST(SpeechEnhancer, ChunkGeometry) {
    struct Case {
        std::int64_t length;
        double seconds, overlapMs;
        std::vector<std::int64_t> starts;
        std::int64_t chunk, overlap;
    };
    for (const Case& c : std::vector<Case>{{100000, 1.5, 700, {0, 33200}, 66800, 33600},
                                           {480000, 4, 100, {0, 158400, 316800}, 163200, 4800},
                                           {100000, 1.5, 0.01, {0, 50000}, 50001, 1},
                                           {100000, 1.5, 0.0417, {0, 49999}, 50001, 2},
                                           {50000, 1.5, 700, {0}, 50000, 0}}) {
        SCOPED_TRACE(c.length);
        const ChunkPlan plan = SpeechEnhancer::chunkPlan(c.length, c.seconds, c.overlapMs);
        EXPECT_EQ(plan.starts, c.starts);
        EXPECT_EQ(plan.length, c.chunk);
        EXPECT_EQ(plan.overlap, c.overlap);
        // Rounding up may carry the last chunk past the end: 50000 + 50001 is one more than
        // 100000.
        EXPECT_GE(plan.starts.back() + plan.length, c.length);
    }
}

TEST(SpeechEnhancer, ChunkedPassesJoinWithoutALevelBump) {
    CompiledEnhancerFolder compiled;
    const std::shared_ptr<SpeechEnhancer> enhancer = compiled.load();
    const std::vector<float> x = signal(100000, 3);
    // Identity chunks: the cross-fade weights sum to one, so the joined
    // output equals the input everywhere, overlaps included.
    std::vector<float> joined = enhancer->enhanceChunked(x, 48000, 1.5, 700);
    EXPECT_LT(maxDifference(joined, x), 1e-4);
    // One prediction per chunk, matching the two starts that ChunkGeometry expects for this
    // length.
    EXPECT_EQ(compiled.model->frames.size(), 2u);

    // One chunk covering the input is one pass.
    compiled.model->gains = [](std::size_t) { return std::pair{0.5f, 0.7f}; };
    // Three seconds is 144000 samples, more than the input holds. Gains other than 1 make sure the
    // equality compares processed audio, not a copy of the input.
    EXPECT_EQ(enhancer->enhanceChunked(x, 48000, 3, 700), enhancer->enhance(x, 48000));

    // Cross-fades of one and two samples: the first is the earlier chunk's,
    // the second the later chunk's. The chunks scale by 1 and by 0.25.
    compiled.model->gains = [](std::size_t call) {
        // Parity picks the chunk, so the number of earlier predictions must be even here: two from
        // the first join and one from each single pass make four. An extra enhance() call above
        // would swap the gains.
        const float g = call % 2 == 0 ? 1.0f : 0.25f;
        return std::pair{g, g};
    };
    joined = enhancer->enhanceChunked(x, 48000, 1.5, 0.01);
    EXPECT_EQ(joined.size(), x.size());
    // The first chunk covers 0 to 50000 and the second starts at 50000, so this is the one shared
    // sample.
    EXPECT_NEAR(joined[50000], x[50000], 1e-4);
    EXPECT_NEAR(joined[50001], 0.25f * x[50001], 1e-4);
    joined = enhancer->enhanceChunked(x, 48000, 1.5, 0.0417);
    // Here the second chunk starts at 49999, so samples 49999 and 50000 are shared and 49998 lies
    // before the fade.
    EXPECT_NEAR(joined[49999], x[49999], 1e-4);
    EXPECT_NEAR(joined[50000], 0.25f * x[50000], 1e-4);
    EXPECT_NEAR(joined[49998], x[49998], 1e-4);

    // The first pair has a short overlap, so the one-second chunk itself is refused. In the
    // second, 1000 ms is half of the two-second chunk; 700 ms of 1.5 s, just under half, is
    // accepted above.
    for (const auto& [seconds, overlap] :
         std::vector<std::pair<double, double>>{{1.0, 100}, {2.0, 1000}}) {
        try {
            enhancer->enhanceChunked(x, 48000, seconds, overlap);
            ADD_FAILURE();
        } catch (const AudioCommon::AudioModelError& error) {
            EXPECT_EQ(error.kind(), AudioCommon::AudioModelError::Kind::invalidConfiguration);
            EXPECT_EQ(error.model(), "DeepFilterNet3");
        }
    }
    EXPECT_TRUE(enhancer->enhanceChunked({}, 48000, 1.5, 700).empty());
}

TEST(SpeechEnhancer, LoadingEnginesAndUnloading) {
    MLXFolder mlx;
    std::vector<std::pair<double, std::string>> reports;
    // An empty registry shows that the MLX engine loads without any compiled backend.
    const MLXCommon::CoreMLLoader noBackend(std::make_shared<MLXCommon::MLNetworkRegistry>());
    const auto enhancer = SpeechEnhancer::fromPretrained(
        noBackend, "someone/deepfilternet3-mlx", std::nullopt, mlx.folder.path(), true,
        [&](double f, const std::string& text) { reports.emplace_back(f, text); });
    EXPECT_EQ(enhancer->engine(), SpeechEnhancerEngine::mlx);
    // Must be fatal: the checks below index from the end and would run out of range on a shorter
    // list. Reports between the first and the last two are left open.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), (std::pair<double, std::string>{0.0, "Downloading model..."}));
    EXPECT_EQ(reports[reports.size() - 2],
              (std::pair<double, std::string>{0.8, "Loading model..."}));
    EXPECT_EQ(reports.back(), (std::pair<double, std::string>{1.0, "Ready"}));

    // The same id on the compiled engine reaches the runner, which has
    // nothing for it on this platform.
    fs::create_directories(mlx.folder / "DeepFilterNet3.mlmodelc");
    try {
        SpeechEnhancer::fromPretrained(noBackend, "someone/deepfilternet3-mlx",
                                       SpeechEnhancerEngine::coreml, mlx.folder.path(), true);
        ADD_FAILURE();
    } catch (const MLXCommon::ModelRunnerError& error) {
        EXPECT_EQ(error.kind(), MLXCommon::ModelRunnerError::Kind::notAvailableOnPlatform);
    }

    MLXFolder incomplete;
    // Overwrites the folder's complete archive with one that lacks keys, so loading must stop at
    // the auxiliary data.
    writeArchive(incomplete.folder / "auxiliary.npz", false);
    try {
        loadMLX(incomplete.folder.path());
        ADD_FAILURE();
    } catch (const MLXCommon::WeightLoadingError& error) {
        EXPECT_EQ(error.userDescription(),
                  "Missing required weight: Missing keys in auxiliary.npz");
    }

    CompiledEnhancerFolder compiled;
    const std::shared_ptr<SpeechEnhancer> standIn = compiled.load();
    // Set after loading, so the short output first shows up in enhance().
    compiled.model->missingCoefs = 1;
    try {
        standIn->enhance(signal(4800), 48000);
        ADD_FAILURE();
    } catch (const DeepFilterNet3Error& error) {
        EXPECT_EQ(error, DeepFilterNet3Error::predictionFailed());
    }
    // The same enhancer must work again, so a failed prediction may not leave it broken.
    compiled.model->missingCoefs = 0;
    EXPECT_EQ(standIn->enhance(signal(4800), 48000).size(), 4800u);
    EXPECT_GT(enhancer->memoryFootprint(), 1000000);
    EXPECT_EQ(standIn->memoryFootprint(), SpeechEnhancer::compiledFootprint);
    for (const std::shared_ptr<SpeechEnhancer>& e : {enhancer, standIn}) {
        // The second call checks that unloading twice is harmless.
        e->unload();
        e->unload();
        EXPECT_FALSE(e->isLoaded());
        EXPECT_EQ(e->memoryFootprint(), 0);
        try {
            // Once unloaded, both engines must report the same error as a failed prediction.
            e->enhance(signal(4800), 48000);
            ADD_FAILURE();
        } catch (const DeepFilterNet3Error& error) {
            EXPECT_EQ(error, DeepFilterNet3Error::predictionFailed());
        }
    }
}

}  // namespace
}  // namespace SpeechEnhancement
