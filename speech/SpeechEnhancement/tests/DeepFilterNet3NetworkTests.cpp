// The whole network on libtorch at the real sizes against the plain-loop
// forward pass, its strict folder loader, and the compiled variant's
// wrapper over the model runner with a scripted stand-in.

#include "SpeechEnhancement/DeepFilterNet3Network.h"
#include "SpeechEnhancement/DeepFilterNet3WeightLoader.h"
#include "SpeechEnhancement/MLXDeepFilterNet3Network.h"

#include "DeepFilterNet3Reference.h"
#include "MLXCommon/WeightLoadingError.h"
#include "NpzTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace SpeechEnhancement {
namespace {

namespace fs = std::filesystem;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

const DeepFilterNet3Config& config() {
    return DeepFilterNet3Config::defaultConfig();
}

// Copies the values out, because the tensor that owns them is released on return.
std::vector<float> randomValues(std::int64_t count) {
    const at::Tensor t = at::randn({count}, at::kFloat);
    return {t.data_ptr<float>(), t.data_ptr<float>() + count};
}

// Both passes get the same seeded weights and inputs, so any difference comes from the arithmetic.
// The bound is ten times looser than the one for single layers, as single-precision error builds
// up through the whole network.
TEST(MLXDeepFilterNet3Network, ForwardMatchesThePlainLoopPassAtRealSizes) {
    const MLXCommon::TensorMap weights = testing::syntheticWeights(config(), 21);
    const MLXDeepFilterNet3Network network(weights, config());
    // The lengths surround the look-ahead of two frames: 1 and 2 are too short for a shift, 3 is
    // the shortest run that has one, and 9 is an ordinary run.
    for (const std::int64_t frames : {1, 2, 3, 9}) {
        SCOPED_TRACE(frames);
        // Seeding by length gives each run its own inputs, which stay the same whichever lengths
        // run before it.
        at::manual_seed(100 + frames);
        const std::vector<float> erb = randomValues(frames * 32);
        const std::vector<float> re = randomValues(frames * 96);
        const std::vector<float> im = randomValues(frames * 96);
        const DeepFilterNet3Output out = network.predict(erb, re, im, frames);
        const testing::ReferenceOutput expected =
            testing::referenceForward(weights, config(), erb, re, im, frames);
        // Both sizes are asserted before the loops, which use them to index the expected arrays.
        ASSERT_EQ(out.erbMask.size(), static_cast<std::size_t>(frames * 32));
        // Five taps for each frame and each of 96 bins, as real and imaginary parts: 9 frames give
        // 5 * 9 * 96 * 2 = 8640 values.
        ASSERT_EQ(out.coefs.size(), static_cast<std::size_t>(5 * frames * 96 * 2));
        double worst = 0;
        for (std::size_t i = 0; i < out.erbMask.size(); ++i)
            worst = std::max(worst, std::abs(out.erbMask[i] - expected.erbMask[i]));
        for (std::size_t i = 0; i < out.coefs.size(); ++i)
            worst = std::max(worst, std::abs(out.coefs[i] - expected.coefs[i]));
        EXPECT_LT(worst, 1e-4);
    }
}

TEST(MLXDeepFilterNet3Network, LookAheadShiftsOnlyRunsLongerThanItAndMaskStaysInRange) {
    const MLXDeepFilterNet3Network network(testing::syntheticWeights(config(), 22), config());
    at::manual_seed(5);
    // With three frames the first frame's output reads the third frame's
    // features; with two frames there is no shift, so frame 0 is causal.
    const std::vector<float> erb = randomValues(3 * 32), re = randomValues(3 * 96),
                             im = randomValues(3 * 96);
    std::vector<float> erbLast = erb;
    // Values are stored frame after frame with 32 bands each, so the third frame occupies indices
    // 64 to 95.
    for (int f = 0; f < 32; ++f) erbLast[2 * 32 + f] += 2.0f;
    // Runs the network on the first frames of the inputs and returns the 32 mask values of frame
    // 0. The spectrum features are the same in every call, so two results can differ only through
    // the band features or the length.
    const auto first = [&](const std::vector<float>& e, std::int64_t frames) {
        const DeepFilterNet3Output out = network.predict(
            {e.begin(), e.begin() + frames * 32}, {re.begin(), re.begin() + frames * 96},
            {im.begin(), im.begin() + frames * 96}, frames);
        return std::vector<float>(out.erbMask.begin(), out.erbMask.begin() + 32);
    };
    // Changing the third frame must alter the first frame's mask, which shows the look-ahead is
    // applied.
    EXPECT_NE(first(erb, 3), first(erbLast, 3));
    std::vector<float> erbSecond = erb;
    for (int f = 0; f < 32; ++f) erbSecond[32 + f] += 2.0f;
    // With two frames the change in the second must leave the first exactly as it was, hence
    // equality without a tolerance.
    EXPECT_EQ(first(erb, 2), first(erbSecond, 2));

    // Moderate inputs keep every gain strictly inside (0, 1); huge ones
    // saturate to the closed range in single precision.
    for (const float scale : {1.0f, 1e4f}) {
        std::vector<float> big = erb;
        for (float& v : big) v *= scale;
        const DeepFilterNet3Output out = network.predict(big, re, im, 3);
        for (const float v : out.erbMask) {
            // The mask is a sigmoid. Beyond an input of about 17 its distance from one falls below
            // half the float spacing there, so the result rounds to exactly 1. That is why the
            // scaled run allows the end points.
            if (scale == 1.0f) {
                EXPECT_GT(v, 0.0f);
                EXPECT_LT(v, 1.0f);
            } else {
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
            }
        }
    }
    // Zero frames are valid input and give an empty mask, not an error.
    EXPECT_TRUE(network.predict({}, {}, {}, 0).erbMask.empty());
}

// A model folder the test writes: synthetic checkpoint and auxiliary archive.
struct ModelFolder {
    // Weights and archive are written by separate calls, so a test can leave out either one.
    testing::TemporaryFolder folder;

    void writeWeights(const MLXCommon::TensorMap& weights) const {
        MLXCommon::writeSafeTensors(folder / "model.safetensors", weights);
    }
    // The element counts follow the default configuration: 481 bins by 32 bands in both
    // directions, a window of 960, and starting states for 32 bands and 96 bins. The constant
    // values are placeholders, as the tests using this folder look only at sizes and errors.
    void writeArchive() const {
        const std::vector<testing::Member> members{
            {"erb_fb.npy", testing::npyOf(std::vector<float>(481 * 32, 0.5f))},
            {"erb_inv_fb.npy", testing::npyOf(std::vector<float>(32 * 481, 0.25f))},
            {"window.npy", testing::npyOf(std::vector<float>(960, 1.0f))},
            {"mean_norm_state.npy", testing::npyOf(std::vector<float>(32, -60.0f))},
            {"unit_norm_state.npy", testing::npyOf(std::vector<float>(96, 0.001f))}};
        std::ofstream(folder / "auxiliary.npz", std::ios::binary) << testing::archive(members);
    }
};

// Turns a load into text, so a table can compare whole messages. Success returns "loaded", which
// matches no expected failure. Exceptions outside platform::Error are not caught and fail the
// test.
std::string loadFailure(const ModelFolder& model) {
    try {
        DeepFilterNet3WeightLoader::loadMLX(model.folder.path(), config());
    } catch (const platform::Error& error) {
        return error.userDescription();
    }
    return "loaded";
}

TEST(DeepFilterNet3WeightLoader, StrictMLXLoadingTable) {
    // One valid set serves as the base of every case, so each case differs from a loadable
    // checkpoint in a single tensor.
    const MLXCommon::TensorMap good = testing::syntheticWeights(config(), 23);
    struct Case {
        const char* what;
        std::function<void(MLXCommon::TensorMap&)> change;
        std::string text;
    };
    const std::vector<Case> cases{
        {"missing skip", [](auto& w) { w.erase("df_dec.df_skip.weight"); },
         "MLX DeepFilterNet3 weight missing: df_dec.df_skip.weight"},
        {"mask kernel of five",
         [](auto& w) {
             // The shape is valid in itself and has the usual four dimensions, so it is caught
             // only by comparing it with the configuration.
             w["erb_dec.conv0_out.conv.weight"] = at::zeros({1, 1, 5, 64});
         },
         "MLX DeepFilterNet3 weight erb_dec.conv0_out.conv.weight has unexpected shape [1, 1, 5, "
         "64]"},
        {"encoder recurrent input",
         [](auto& w) {
             // The 768 rows are right, three gates of 256, so the input width of 512 is the part
             // refused. The encoder's recurrent layer sees the squeezed width.
             w["enc.emb_gru.gru.Wx"] = at::zeros({768, 512});
         },
         "MLX DeepFilterNet3 weight enc.emb_gru.gru.Wx has unexpected shape [768, 512]"},
        {"decoder layer count", [](auto& w) { w.erase("erb_dec.emb_gru.gru.layers.1.bhn"); },
         "MLX DeepFilterNet3 weight missing: erb_dec.emb_gru.gru.layers.1.bhn"},
        {"extra tensor", [](auto& w) { w["df_dec.df_out.bias"] = at::zeros({960}); },
         "MLX DeepFilterNet3 weight not used: df_dec.df_out.bias"},
        {"integer tensor",
         [](auto& w) { w["enc.erb_conv0.conv.bias"] = at::zeros({64}, at::kInt); },
         "MLX DeepFilterNet3 weight enc.erb_conv0.conv.bias has unsupported element type Int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelFolder model;
        // Copying the map copies tensor handles, not their data. The cases therefore erase or
        // replace entries; writing into a tensor in place would also change the base set for the
        // cases that follow.
        MLXCommon::TensorMap weights = good;
        c.change(weights);
        model.writeWeights(weights);
        model.writeArchive();
        EXPECT_EQ(loadFailure(model), c.text);
    }
}

TEST(DeepFilterNet3WeightLoader, HalfPrecisionCheckpointsLoadAndMissingFilesAreNamed) {
    const MLXCommon::TensorMap weights = testing::syntheticWeights(config(), 24);
    // Encoder tensors are stored as float16 and the others as bfloat16, so a single file covers
    // both half-precision types.
    MLXCommon::TensorMap half;
    for (const auto& [name, tensor] : weights)
        half[name] = name.starts_with("enc.") ? tensor.to(at::kHalf) : tensor.to(at::kBFloat16);
    ModelFolder model;
    model.writeWeights(half);
    model.writeArchive();
    const auto [network, aux] = DeepFilterNet3WeightLoader::loadMLX(model.folder.path(), config());
    EXPECT_EQ(aux.window.size(), 960u);
    EXPECT_EQ(aux.unitNormState.size(), 96u);

    // The network runs on the widened copies.
    MLXCommon::TensorMap widened;
    // Widening a half-precision value to float is exact. The loaded network and one built from
    // these copies must therefore give identical coefficients, with no tolerance.
    for (const auto& [name, tensor] : half) widened[name] = tensor.to(at::kFloat);
    at::manual_seed(6);
    const std::vector<float> erb = randomValues(4 * 32), re = randomValues(4 * 96),
                             im = randomValues(4 * 96);
    EXPECT_EQ(network->predict(erb, re, im, 4).coefs,
              MLXDeepFilterNet3Network(widened, config()).predict(erb, re, im, 4).coefs);
    // The size counts the widened weights, four bytes for each element, not the two bytes stored
    // in the file.
    EXPECT_EQ(network->parameterBytes(), [&] {
        std::int64_t bytes = 0;
        for (const auto& [name, tensor] : weights) bytes += tensor.numel() * 4;
        return bytes;
    }());

    // This folder has the archive but no checkpoint, so the weights are what is reported missing.
    // The next one is the reverse.
    ModelFolder empty;
    empty.writeArchive();
    try {
        DeepFilterNet3WeightLoader::loadMLX(empty.folder.path(), config());
        ADD_FAILURE();
    } catch (const MLXCommon::WeightLoadingError& error) {
        EXPECT_EQ(error.kind(), MLXCommon::WeightLoadingError::Kind::noWeightsFound);
    }
    ModelFolder noArchive;
    noArchive.writeWeights(weights);
    EXPECT_EQ(loadFailure(noArchive), "Missing required weight: auxiliary.npz not found in " +
                                          noArchive.folder.path().string());
}

// The compiled variant behind the runner: a scripted stand-in registered
// under the bundle's stem.
class StandIn final : public MLXCommon::MLModel {
  public:
    // Keeps each request in order, so a test can inspect what the wrapper sent.
    std::vector<MLXCommon::MLFeatures> inputs;
    // Has to be set before the first prediction, as calling an empty function throws. It may be
    // replaced between predictions.
    std::function<MLXCommon::MLFeatures(const MLXCommon::MLFeatures&)> answer;

    std::vector<MLXCommon::MLFeatureDescription> inputDescriptions() const override { return {}; }
    std::vector<MLXCommon::MLFeatureDescription> outputDescriptions() const override { return {}; }
    MLXCommon::MLComputeUnits computeUnits() const override {
        return MLXCommon::MLComputeUnits::all;
    }
    MLXCommon::MLFeatures prediction(const MLXCommon::MLFeatures& in) override {
        // The request is recorded before the answer is computed, so it is kept even if the answer
        // throws.
        inputs.push_back(in);
        return answer(in);
    }
};

// Adds a compiled bundle to the model folder and registers a factory for it. The factory captures
// this, so an instance has to stay where it was constructed for as long as its registry is used.
struct CompiledFolder : ModelFolder {
    std::shared_ptr<StandIn> model = std::make_shared<StandIn>();
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    // One entry for each time the factory runs, which shows both how often a model was built and
    // with which setting.
    std::vector<MLXCommon::MLComputeUnits> units;

    CompiledFolder() {
        // An empty directory is enough, because the registered factory ignores the path and
        // returns the scripted model.
        fs::create_directories(folder / "DeepFilterNet3.mlmodelc");
        writeArchive();
        registry->registerNetwork("DeepFilterNet3",
                                  [this](const fs::path&, const auto& configuration) {
                                      units.push_back(configuration.computeUnits);
                                      // Every load hands out the same instance, so a test can
                                      // change the answer after the network has been created.
                                      return std::static_pointer_cast<MLXCommon::MLModel>(model);
                                  });
    }
    // Goes through the general loader, which is given the registry, and keeps only the network
    // from the returned pair.
    std::shared_ptr<DeepFilterNet3Network> load() const {
        return DeepFilterNet3WeightLoader::load(folder.path(), MLXCommon::CoreMLLoader(registry))
            .first;
    }
};

MLMultiArray arrayOf(std::vector<std::int64_t> shape, MLMultiArrayDataType type) {
    return MLMultiArray::zeros(std::move(shape), type);
}

TEST(DeepFilterNet3Network, CompiledWrapperPassesFeaturesAndReadsOutputsByType) {
    CompiledFolder bundle;
    bundle.model->answer = [](const MLXCommon::MLFeatures& in) {
        // The frame count is read from the request, so the answer fits every length without being
        // scripted again.
        const std::int64_t frames = in.at("feat_erb").shape[2];
        return MLXCommon::MLFeatures{
            {"erb_mask", arrayOf({1, 1, frames, 32}, MLMultiArrayDataType::float16)},
            {"df_coefs", arrayOf({1, 5, frames, 96, 2}, MLMultiArrayDataType::float32)}};
    };
    const std::shared_ptr<DeepFilterNet3Network> network = bundle.load();
    // Loading builds the model once and asks for all compute units.
    EXPECT_EQ(bundle.units, std::vector<MLXCommon::MLComputeUnits>{MLXCommon::MLComputeUnits::all});
    for (const std::int64_t frames : {1, 2, 37, 500}) {
        const DeepFilterNet3Prediction out =
            network->predict(arrayOf({1, 1, frames, 32}, MLMultiArrayDataType::float32),
                             arrayOf({1, 2, frames, 96}, MLMultiArrayDataType::float32));
        const MLXCommon::MLFeatures& sent = bundle.model->inputs.back();
        EXPECT_EQ(sent.at("feat_erb").shape, (std::vector<std::int64_t>{1, 1, frames, 32}));
        EXPECT_EQ(sent.at("feat_spec").shape, (std::vector<std::int64_t>{1, 2, frames, 96}));
        // The mask comes back as the float16 the model produced. The wrapper passes the type on,
        // so its callers have to read the array by its type.
        EXPECT_EQ(out.erbMask.dataType(), MLMultiArrayDataType::float16);
        EXPECT_EQ(out.dfCoefs.elementCount(), 5 * frames * 96 * 2);
    }

    // Scripts a fixed answer and reports whether prediction failed with exactly predictionFailed.
    // Any other DeepFilterNet3Error, or no exception, gives false; other exception types leave the
    // lambda and fail the test.
    const auto refusedWith = [&](MLXCommon::MLFeatures answer) {
        bundle.model->answer = [answer](const auto&) { return answer; };
        try {
            network->predict(arrayOf({1, 1, 1, 32}, MLMultiArrayDataType::float32),
                             arrayOf({1, 2, 1, 96}, MLMultiArrayDataType::float32));
        } catch (const DeepFilterNet3Error& error) {
            return error == DeepFilterNet3Error::predictionFailed();
        }
        return false;
    };
    const MLMultiArray mask = arrayOf({32}, MLMultiArrayDataType::float32);
    // One frame needs 5 * 96 * 2 = 960 coefficients. Both arrays are flat instead of shaped like
    // the model's outputs.
    const MLMultiArray coefs = arrayOf({960}, MLMultiArrayDataType::float32);
    EXPECT_TRUE(refusedWith({{"erb_mask", mask}}));
    EXPECT_TRUE(refusedWith({{"df_coefs", coefs}}));
    EXPECT_TRUE(refusedWith(
        {{"erb_mask", mask}, {"df_coefs", arrayOf({960}, MLMultiArrayDataType::int32)}}));
    // A float64 mask is refused just like int32 coefficients: float16 and float32 are the types
    // accepted in these cases.
    EXPECT_TRUE(refusedWith(
        {{"erb_mask", arrayOf({32}, MLMultiArrayDataType::float64)}, {"df_coefs", coefs}}));
    // The control case: both outputs present as float32 are accepted, so the refusals above come
    // from the missing output or its type and not from the flat shapes.
    EXPECT_FALSE(refusedWith({{"erb_mask", mask}, {"df_coefs", coefs}}));
}

TEST(DeepFilterNet3Network, CompiledFolderLoadFailures) {
    {
        CompiledFolder bundle;
        // Without the bundle the loader looks for a checkpoint instead. This folder has none, so
        // the message speaks of safetensors files.
        fs::remove_all(bundle.folder / "DeepFilterNet3.mlmodelc");
        try {
            bundle.load();
            ADD_FAILURE();
        } catch (const MLXCommon::WeightLoadingError& error) {
            EXPECT_EQ(error.kind(), MLXCommon::WeightLoadingError::Kind::noWeightsFound);
            EXPECT_EQ(error.userDescription(),
                      "No safetensors files found in: " + bundle.folder.path().string());
        }
    }
    {
        CompiledFolder bundle;
        fs::remove(bundle.folder / "auxiliary.npz");
        try {
            bundle.load();
            ADD_FAILURE();
        } catch (const MLXCommon::WeightLoadingError& error) {
            EXPECT_EQ(error.userDescription(),
                      "Missing required weight: auxiliary.npz not found in " +
                          bundle.folder.path().string());
        }
        // No compute units were recorded, so the factory never ran: a missing archive is reported
        // before the model is built.
        EXPECT_TRUE(bundle.units.empty());
    }
    {
        // The application registers no compiled network on this platform.
        CompiledFolder bundle;
        try {
            // The bundle and archive are both in place here and only the registry is empty, so the
            // error comes from the model runner and names the bundle's stem.
            DeepFilterNet3WeightLoader::load(
                bundle.folder.path(),
                MLXCommon::CoreMLLoader(std::make_shared<MLXCommon::MLNetworkRegistry>()));
            ADD_FAILURE();
        } catch (const MLXCommon::ModelRunnerError& error) {
            EXPECT_EQ(error.kind(), MLXCommon::ModelRunnerError::Kind::notAvailableOnPlatform);
            EXPECT_EQ(error.userDescription(),
                      "Model 'DeepFilterNet3' is not available on this platform");
        }
    }
}

}  // namespace
}  // namespace SpeechEnhancement
