// The model runner's typed arrays, half precision, stateful models and the
// network registry keyed by repository and bundle.

#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/Float16.h"
#include "MLXCommon/MLMultiArray.h"
#include "TensorTestSupport.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace MLXCommon;
namespace fs = std::filesystem;

namespace {

// Comparing bits rather than floats tells -0 from 0 and lets NaN results be checked, since a NaN
// never equals itself.
std::uint16_t halfOf(float value) {
    return Float16::fromFloat(value).bits;
}

// Reaches values that are awkward to write as literals, such as NaNs with a chosen payload.
float fromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

}  // namespace

TEST(Float16, EveryHalfValueRoundTripsThroughFloat) {
    // The counter is wider than 16 bits on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // the loop would never end.
    for (std::uint32_t bits = 0; bits <= 0xFFFF; ++bits) {
        const Float16 half{static_cast<std::uint16_t>(bits)};
        const float widened = half.toFloat();
        ASSERT_EQ(Float16::fromFloat(widened).bits, bits) << std::hex << bits;
        // A half is NaN when its five exponent bits are all ones and its ten fraction bits are not
        // all zero; with a zero fraction it is an infinity. NaNs take part in the round trip too,
        // so their payload bits have to survive it.
        const bool nan = (bits & 0x7C00) == 0x7C00 && (bits & 0x3FF) != 0;
        ASSERT_EQ(std::isnan(widened), nan) << std::hex << bits;
    }
    // Independent values: the smallest subnormal, the largest normal, one.
    EXPECT_EQ(Float16{0x0001}.toFloat(), std::ldexp(1.0f, -24));
    EXPECT_EQ(Float16{0x7BFF}.toFloat(), 65504.0f);
    EXPECT_EQ(Float16{0x3C00}.toFloat(), 1.0f);
    EXPECT_EQ(Float16{0xC000}.toFloat(), -2.0f);
    EXPECT_EQ(Float16{0x7C00}.toFloat(), std::numeric_limits<float>::infinity());
}

TEST(Float16, RoundsToNearestEvenOverflowsToInfinityAndKeepsSubnormals) {
    // The gap between neighbouring halves just above 1, so half of it is an exact tie between
    // 0x3C00 and 0x3C01.
    const float ulpAtOne = std::ldexp(1.0f, -10);
    struct Case {
        const char* name;
        float value;
        std::uint16_t half;
    };
    // A tie goes to the neighbour whose last bit is 0: 1.5 gaps above 1 lies between 0x3C01 and
    // 0x3C02 and gives 0x3C02. At the top, 65520 is midway between 65504 and 65536, so it becomes
    // infinity while the float just below it stays 65504. Subnormals count in units of 2^-24: 3 *
    // 2^-25 is 1.5 units and rounds to 2, and 2047 * 2^-25 is 1023.5 units and rounds to 1024,
    // which is 0x0400, the smallest normal.
    const Case cases[] = {
        {"tie down to even", 1.0f + ulpAtOne / 2, 0x3C00},
        {"tie up to even", 1.0f + 3 * ulpAtOne / 2, 0x3C02},
        {"just above a tie", std::nextafter(1.0f + ulpAtOne / 2, 2.0f), 0x3C01},
        {"just below a tie", std::nextafter(1.0f + 3 * ulpAtOne / 2, 0.0f), 0x3C01},
        {"largest normal", 65504.0f, 0x7BFF},
        {"below the overflow tie", std::nextafter(65520.0f, 0.0f), 0x7BFF},
        {"overflow tie", 65520.0f, 0x7C00},
        {"far too large", 1e10f, 0x7C00},
        {"negative overflow", -1e10f, 0xFC00},
        {"infinity", std::numeric_limits<float>::infinity(), 0x7C00},
        {"smallest subnormal", std::ldexp(1.0f, -24), 0x0001},
        {"largest subnormal", std::ldexp(1023.0f, -24), 0x03FF},
        {"subnormal tie to even", std::ldexp(3.0f, -25), 0x0002},
        {"half the smallest subnormal", std::ldexp(1.0f, -25), 0x0000},
        {"above half the smallest", std::nextafter(std::ldexp(1.0f, -25), 1.0f), 0x0001},
        {"rounds up into the normals", std::ldexp(2047.0f, -25), 0x0400},
        {"negative subnormal", -std::ldexp(5.0f, -24), 0x8005},
        {"float subnormal", fromBits(0x00000001), 0x0000},
        {"negative zero", -0.0f, 0x8000},
    };
    for (const auto& c : cases) EXPECT_EQ(halfOf(c.value), c.half) << c.name;
    EXPECT_EQ(halfOf(fromBits(0x7FC00000)) & 0x7E00, 0x7E00);  // a quiet NaN stays one
    // This payload sits in the lowest of 23 fraction bits and a half keeps only the top ten. Plain
    // truncation would leave a zero fraction, which reads as infinity, so the next check asks for
    // a nonzero one.
    EXPECT_EQ(halfOf(fromBits(0x7F800001)) & 0x7C00, 0x7C00);  // NaN with a low payload
    EXPECT_NE(halfOf(fromBits(0x7F800001)) & 0x3FF, 0);

    // Against the tensor library's conversion over many bit patterns.
    std::mt19937 random(3);
    // The fixed seed draws the same patterns on every run. NaNs are drawn again, so this
    // comparison covers finite values and infinities, while the checks above deal with NaN.
    std::vector<float> values(100000);
    for (auto& v : values) {
        do {
            v = fromBits(random());
        } while (std::isnan(v));
    }
    const at::Tensor halves = at::tensor(values).to(at::kHalf);
    // Points into the memory of halves, which therefore has to outlive the loop below.
    const auto* expected = reinterpret_cast<const std::uint16_t*>(halves.data_ptr());
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(halfOf(values[i]), expected[i]) << values[i];
    }
}

TEST(MLMultiArray, TypesCarryTheirRawNumbers) {
    struct Case {
        MLMultiArrayDataType type;
        std::int32_t raw;
    };
    for (const Case& c :
         {Case{MLMultiArrayDataType::float16, 65552}, Case{MLMultiArrayDataType::float32, 65568},
          Case{MLMultiArrayDataType::float64, 65600}, Case{MLMultiArrayDataType::int32, 131104}}) {
        EXPECT_EQ(rawValue(c.type), c.raw);
        const auto zeros = MLMultiArray::zeros({2, 3}, c.type);
        EXPECT_EQ(zeros.dataType(), c.type);
        EXPECT_TRUE(zeros.isConsistent());
        EXPECT_EQ(zeros.elementCount(), 6);
        // Row-major strides: a step along the first axis of [2, 3] passes a whole row of 3 values,
        // a step along the second passes one.
        EXPECT_EQ(zeros.elementStrides(), (std::vector<std::int64_t>{3, 1}));
    }
    // The element type follows from the vector the array was built with; nothing states it
    // separately.
    EXPECT_EQ((MLMultiArray{{2}, std::vector<float>{1, 2}}.dataType()),
              MLMultiArrayDataType::float32);
    const MLFeatureDescription described{"token_id", {1, 1}, MLMultiArrayDataType::int32};
    EXPECT_EQ(described.dataType, MLMultiArrayDataType::int32);
    // A description that names no type counts as float32.
    EXPECT_EQ((MLFeatureDescription{"x", {-1}}.dataType), MLMultiArrayDataType::float32);
}

TEST(MLMultiArray, ReadsEveryFloatTypeAsContiguousFloats) {
    // Each of these values is exact in half precision, 65504 being the largest finite one, so all
    // three types can be compared for equality without a tolerance.
    const std::vector<float> expected{1.5f, -2.0f, 0.25f, 65504.0f};
    std::vector<Float16> halves;
    for (float v : expected) halves.push_back(Float16::fromFloat(v));
    const std::vector<MLMultiArray> arrays = {
        {{2, 2}, expected, {}},
        {{2, 2}, halves, {}},
        {{2, 2}, std::vector<double>{1.5, -2.0, 0.25, 65504.0}, {}},
    };
    for (const auto& array : arrays) {
        EXPECT_EQ(contiguousFloats(array), expected) << rawValue(array.dataType());
    }
    // Double precision is narrowed by rounding to the nearest float.
    EXPECT_EQ(contiguousFloats({{1}, std::vector<double>{0.1}, {}}), std::vector<float>{0.1f});
    EXPECT_TRUE(
        contiguousFloats(MLMultiArray::zeros({3, 0}, MLMultiArrayDataType::float16)).empty());
    // An empty shape is a scalar and holds one value, unlike a shape with a 0 in it, which holds
    // none.
    EXPECT_EQ(contiguousFloats({{}, std::vector<float>{7}, {}}), std::vector<float>{7});
}

TEST(MLMultiArray, StridedReadsFollowTheStrides) {
    // A 3 × 2 array that is the transpose of the row-major 2 × 3 storage
    // 0 1 2 / 3 4 5, as a transposing network would hand it back.
    const MLMultiArray transposed{{3, 2}, std::vector<float>{0, 1, 2, 3, 4, 5}, {1, 3}};
    EXPECT_TRUE(transposed.isConsistent());
    // Element (i, j) is read at i * 1 + j * 3, so the first row takes storage places 0 and 3, the
    // second 1 and 4, the third 2 and 5.
    EXPECT_EQ(contiguousFloats(transposed), (std::vector<float>{0, 3, 1, 4, 2, 5}));

    // Rows padded to a stride of 4, in half precision; the padding is never read.
    std::vector<Float16> padded;
    for (float v : {1.0f, 2.0f, 3.0f, 99.0f, 4.0f, 5.0f, 6.0f})
        padded.push_back(Float16::fromFloat(v));
    // The second row starts at place 4, and the farthest element is at 1 * 4 + 2 * 1 = 6, so seven
    // values are enough: the last row needs no padding after it.
    const MLMultiArray rows{{2, 3}, padded, {4, 1}};
    EXPECT_EQ(contiguousFloats(rows), (std::vector<float>{1, 2, 3, 4, 5, 6}));

    // Three axes, transposed from [2, 2, 3] storage to [3, 2, 2].
    std::vector<double> storage(12);
    for (std::size_t i = 0; i < storage.size(); ++i) storage[i] = static_cast<double>(i);
    // The farthest element, (2, 1, 1), sits at 2 * 1 + 1 * 3 + 1 * 6 = 11, the last of the twelve
    // stored values.
    const MLMultiArray cube{{3, 2, 2}, storage, {1, 3, 6}};
    std::vector<float> expected;
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 2; ++b) {
            for (int c = 0; c < 2; ++c) expected.push_back(static_cast<float>(a + 3 * b + 6 * c));
        }
    }
    EXPECT_EQ(contiguousFloats(cube), expected);
    // A broadcast axis of stride 0 repeats its values.
    EXPECT_EQ(contiguousFloats({{2, 2}, std::vector<float>{7, 8}, {0, 1}}),
              (std::vector<float>{7, 8, 7, 8}));
}

// Two kinds of refusal are kept apart: a type that is not read as floats, and a shape, strides and
// value count that disagree.
TEST(MLMultiArray, RefusesIntegersAndValueCountsThatDoNotMatch) {
    try {
        contiguousFloats({{2}, std::vector<std::int32_t>{1, 2}, {}});
        FAIL() << "int32 was read as floats";
    } catch (const MLMultiArrayError& error) {
        EXPECT_EQ(error.kind(), MLMultiArrayError::Kind::unsupportedDataType);
        // The message has to carry the raw number of the type, here that of int32.
        EXPECT_NE(std::string(error.what()).find("131104"), std::string::npos) << error.what();
    }
    struct Case {
        const char* name;
        MLMultiArray array;
    };
    // Without strides the count must match the shape exactly, so 5 and 7 values both fail for [2,
    // 3]. With strides the storage must reach the farthest element: [3, 2] with strides 1 and 3
    // reaches place 2 + 3 = 5 and needs six values, one more than it has.
    const std::vector<Case> cases = {
        {"too few", {{2, 3}, std::vector<float>(5), {}}},
        {"too many", {{2, 3}, std::vector<float>(7), {}}},
        {"negative size", {{-1}, std::vector<float>{}, {}}},
        {"strides short of the farthest element", {{3, 2}, std::vector<float>(5), {1, 3}}},
        {"one stride too few", {{2, 2}, std::vector<float>(4), {1}}},
        {"negative stride", {{2}, std::vector<float>(4), {-1}}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.array.isConsistent()) << c.name;
        try {
            contiguousFloats(c.array);
            // Records the failure and goes on, so one bad case does not hide the others.
            ADD_FAILURE() << c.name << " was read";
        } catch (const MLMultiArrayError& error) {
            EXPECT_EQ(error.kind(), MLMultiArrayError::Kind::inconsistent) << c.name;
        }
    }
    EXPECT_EQ(std::string(MLMultiArrayError::inconsistent(cases[0].array).what()),
              "Multi-array of shape [2, 3] does not match its 5 values");
    // Padded storage beyond the farthest element is fine when strided.
    EXPECT_TRUE((MLMultiArray{{2, 2}, std::vector<float>(8), {4, 1}}.isConsistent()));
    // An array without elements has no farthest one, so empty storage satisfies any strides like
    // these.
    EXPECT_TRUE((MLMultiArray{{0, 5}, std::vector<float>{}, {5, 1}}.isConsistent()));
}

namespace {

// Sums every input it was given into its state; the output is the running
// sum, so each state advances on its own.
class RunningSum final : public MLModel {
  public:
    // The total lives in the state and not in the model, which is what lets one model serve
    // several independent runs.
    struct Sum final : MLState {
        float total = 0;
    };
    std::vector<MLFeatureDescription> inputDescriptions() const override { return {{"x", {1}}}; }
    std::vector<MLFeatureDescription> outputDescriptions() const override { return {{"sum", {1}}}; }
    MLComputeUnits computeUnits() const override { return MLComputeUnits::cpuOnly; }
    // A call that forgets the state fails loudly instead of summing into nothing.
    MLFeatures prediction(const MLFeatures&) override { throw std::logic_error("needs a state"); }
    std::shared_ptr<MLState> makeState() override { return std::make_shared<Sum>(); }
    MLFeatures prediction(const MLFeatures& inputs, MLState& state) override {
        // The cast to a reference throws std::bad_cast when the state was made by a different kind
        // of model.
        auto& sum = dynamic_cast<Sum&>(state);
        sum.total += contiguousFloats(inputs.at("x")).at(0);
        return {{"sum", MLMultiArray{{1}, std::vector<float>{sum.total}, {}}}};
    }
};

// Overrides neither makeState nor the prediction that takes a state, so calls to those reach the
// base class's own versions.
class Stateless final : public MLModel {
  public:
    std::vector<MLFeatureDescription> inputDescriptions() const override { return {}; }
    std::vector<MLFeatureDescription> outputDescriptions() const override { return {}; }
    MLComputeUnits computeUnits() const override { return MLComputeUnits::cpuOnly; }
    MLFeatures prediction(const MLFeatures& inputs) override { return inputs; }
};

// Wraps x as a one-element array, runs one step on the given state and unwraps the new total.
float sumAfter(MLModel& model, MLState& state, float x) {
    return model.prediction({{"x", MLMultiArray{{1}, std::vector<float>{x}, {}}}}, state)
        .at("sum")
        .floats()
        .at(0);
}

}  // namespace

TEST(MLModel, PredictionsWithAStateAdvanceOnlyThatState) {
    RunningSum model;
    const auto first = model.makeState();
    const auto second = model.makeState();
    // The calls on the two states are interleaved: the first goes 1, 3, then 7 after the second
    // has taken 10. A total shared between them would give 17 at the last step.
    EXPECT_EQ(sumAfter(model, *first, 1), 1);
    EXPECT_EQ(sumAfter(model, *first, 2), 3);
    EXPECT_EQ(sumAfter(model, *second, 10), 10);
    EXPECT_EQ(sumAfter(model, *first, 4), 7);
    // A fresh state starts over.
    EXPECT_EQ(sumAfter(model, *model.makeState(), 5), 5);

    Stateless stateless;
    // The reference to the base is needed to compile the call with a state below: the one-argument
    // override in Stateless hides the base's other prediction overload.
    MLModel& plain = stateless;  // as callers hold it
    try {
        plain.makeState();
        FAIL() << "a stateless model made a state";
    } catch (const ModelRunnerError& error) {
        EXPECT_EQ(error.kind(), ModelRunnerError::Kind::statelessModel);
    }
    // Handing over a state from another model does not help; a model without states still refuses
    // the call.
    EXPECT_THROW(plain.prediction({}, *first), ModelRunnerError);
}

namespace {

// Reports its name as that of its only output, so a test can tell which registered factory built
// the model it got back.
class Named final : public MLModel {
  public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    std::vector<MLFeatureDescription> inputDescriptions() const override { return {}; }
    std::vector<MLFeatureDescription> outputDescriptions() const override { return {{name_, {1}}}; }
    MLComputeUnits computeUnits() const override { return MLComputeUnits::cpuOnly; }
    MLFeatures prediction(const MLFeatures&) override { return {}; }

  private:
    std::string name_;
};

std::string nameOf(const std::shared_ptr<MLModel>& model) {
    return model->outputDescriptions().at(0).name;
}

}  // namespace

TEST(MLNetworkRegistry, BundlesOfTwoRepositoriesWithOneFolderNameNeverCollide) {
    MLXCommon::testing::TemporaryFolder cache;
    auto registry = std::make_shared<MLNetworkRegistry>();
    for (const char* repository : {"kestrova/asr-decoder", "kestrova/aligner"}) {
        registry->registerNetwork(
            repository, "embedding",
            [name = std::string(repository)](const fs::path&, const MLModelConfiguration&) {
                // The factory keeps its own copy of the repository name, and the model it makes
                // carries that name on.
                return std::make_shared<Named>(name);
            });
    }
    // Both registrations use the folder name "embedding"; two entries show that the second did not
    // replace the first.
    EXPECT_EQ(registry->networks().size(), 2u);
    const CoreMLLoader loader(registry);
    // Makes an empty bundle folder. The factories here ignore its contents, but it has to exist,
    // because loading an absent folder is a different error.
    auto bundle = [&](const fs::path& relative) {
        fs::create_directories(cache / relative);
        return cache.path() / relative;
    };
    // Found from the cache layout: models/<owner>/<name>/, or the flat folder.
    const auto decoder = bundle("models/kestrova/asr-decoder/embedding.mlmodelc");
    // In the flat layout owner and name share one folder, joined by an underscore, and it still
    // leads to kestrova/aligner.
    const auto aligner = bundle("kestrova_aligner/embedding.mlmodelc");
    EXPECT_EQ(nameOf(loader.load(decoder, MLComputeUnits::cpuOnly)), "kestrova/asr-decoder");
    EXPECT_EQ(nameOf(loader.load(aligner, MLComputeUnits::cpuOnly)), "kestrova/aligner");
    // Named by the caller, wherever the folder is.
    const auto elsewhere = bundle("mine/embedding.mlmodelc");
    // The folder "mine" leads to no registered repository, so the name passed as the last argument
    // decides.
    EXPECT_EQ(nameOf(loader.load(elsewhere, MLComputeUnits::cpuOnly, std::nullopt,
                                 std::string("kestrova/aligner"))),
              "kestrova/aligner");
    // A bundle of a repository without a network of its own is not run on
    // another's network, even with the same folder name.
    for (const auto& folder : {elsewhere, bundle("models/other/repo/embedding.mlmodelc")}) {
        try {
            loader.load(folder, MLComputeUnits::cpuOnly);
            ADD_FAILURE() << folder;
        } catch (const ModelRunnerError& error) {
            EXPECT_EQ(error.kind(), ModelRunnerError::Kind::notAvailableOnPlatform);
        }
    }
    // A name from the caller outranks the path. This folder lies under kestrova/asr-decoder, which
    // has a network, yet the load fails because the named repository has none.
    EXPECT_THROW(
        loader.load(decoder, MLComputeUnits::cpuOnly, std::nullopt, std::string("kestrova/other")),
        ModelRunnerError);
    // The repository is known but this bundle name is not; the lookup then returns an empty
    // factory and does not throw.
    EXPECT_FALSE(registry->factory({"kestrova/asr-decoder", "decoder_part1"}));

    // A network for a folder name from any repository serves the bundles no
    // repository's own network claims, and only those.
    registry->registerNetwork("embedding", [](const fs::path&, const MLModelConfiguration&) {
        return std::make_shared<Named>("stand-in");
    });
    // The loader was built before this registration and still finds it, since it shares the
    // registry with the test. The same folder was refused a few lines above.
    EXPECT_EQ(nameOf(loader.load(elsewhere, MLComputeUnits::cpuOnly)), "stand-in");
    EXPECT_EQ(nameOf(loader.load(decoder, MLComputeUnits::cpuOnly, std::nullopt,
                                 std::string("kestrova/other"))),
              "stand-in");
    // The general network does not displace the specific ones: a repository's own entry is still
    // preferred.
    EXPECT_EQ(nameOf(loader.load(decoder, MLComputeUnits::cpuOnly)), "kestrova/asr-decoder");
    EXPECT_EQ(nameOf(loader.load(aligner, MLComputeUnits::cpuOnly)), "kestrova/aligner");
}

TEST(MLNetworkRegistry, ANetworkNamedByTheCallerServesAnyFolder) {
    MLXCommon::testing::TemporaryFolder cache;
    auto registry = std::make_shared<MLNetworkRegistry>();
    registry->registerNetwork("embedding", [](const fs::path&, const MLModelConfiguration&) {
        return std::make_shared<Named>("by folder");
    });
    registry->registerNetwork("pair-embedding", [](const fs::path&, const MLModelConfiguration&) {
        return std::make_shared<Named>("by name");
    });
    const CoreMLLoader loader(registry);
    fs::create_directories(cache / "embedding.mlmodelc");
    MLModelConfiguration configuration{MLComputeUnits::cpuOnly};
    // Both names are registered and the folder's own would pick "by folder", so getting "by name"
    // shows that the requested name decides.
    EXPECT_EQ(
        nameOf(loader.loadNetwork("pair-embedding", cache / "embedding.mlmodelc", configuration)),
        "by name");
    try {
        // An unknown name is an error even though the folder's name has a network; there is no
        // falling back to it. The error carries the name that was asked for, not the folder's.
        loader.loadNetwork("pair-segmentation", cache / "embedding.mlmodelc", configuration);
        ADD_FAILURE();
    } catch (const ModelRunnerError& error) {
        EXPECT_EQ(error.kind(), ModelRunnerError::Kind::notAvailableOnPlatform);
        EXPECT_EQ(error.modelName(), "pair-segmentation");
    }
    try {
        // Here the name is registered and only the folder is missing, which is reported as
        // modelNotFound and not as a missing network.
        loader.loadNetwork("pair-embedding", cache / "absent.mlmodelc", configuration);
        ADD_FAILURE();
    } catch (const ModelRunnerError& error) {
        EXPECT_EQ(error.kind(), ModelRunnerError::Kind::modelNotFound);
    }
}
