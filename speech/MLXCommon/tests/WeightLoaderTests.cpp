/*
 * Checks how weight maps reach layers, using small tensors on real layer objects. The lenient
 * appliers take the keys they find under a prefix and leave the rest of the layer alone, while the
 * checked quantized applier and the strict whole-tree loader throw typed errors. The failure tests
 * walk a table of cases and compare the error's kind and text, then confirm that the watched
 * weight did not change. Each test builds its own layers, so no state passes from one test to
 * another.
 */
#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/Layers.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/WeightLoadingError.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace MLXCommon {
namespace {

using namespace CommonWeightLoader;

// The lenient rule: a map without the layer's keys is no error, and a key that is absent keeps the
// tensor the layer was built with. The blocks below repeat this for plain, quantized, norm and MLP
// layers.
TEST(WeightAppliers, TakeWhatIsThereAndLeaveTheRest) {
    Linear linear(3, 2, true);
    const at::Tensor oldBias = linear.bias();
    applyLinearWeights(linear, "l", {{"other.weight", at::ones({2, 3})}});
    EXPECT_TRUE(linear.bias().equal(oldBias));
    at::Tensor weight = at::ones({2, 3});
    applyLinearWeights(linear, "l", {{"l.weight", weight}});
    EXPECT_TRUE(linear.weight().is_same(weight));  // the same tensor, not a copy
    EXPECT_TRUE(linear.bias().equal(oldBias));

    // A plain layer takes weight and bias only, even from a quantized checkpoint.
    Linear plain(64, 4, true);
    // The weight is full width, 64 floats per row, so it fits the plain layer as it stands. The
    // scales key must be passed over without creating a slot for it.
    applyQuantizedLinearWeights(plain, "q",
                                {{"q.weight", at::ones({4, 64})},
                                 {"q.scales", at::ones({4, 1})},
                                 {"q.bias", at::zeros({4})}});
    EXPECT_TRUE(plain.weight().equal(at::ones({4, 64})));
    EXPECT_FALSE(plain.hasParameterSlot("scales"));

    // With 64 columns, groups of 64 and 8 bits, each row packs into 64 * 8 / 32 = 16 words and has
    // one scale and one bias.
    QuantizedLinear quantized(64, 4, true, 64, 8);
    QuantizedTensor q = quantize(at::randn({4, 64}), 64, 8);
    const at::Tensor oldScales = quantized.scales();
    // The presence of a scales key decides which rule applies. Here it is left out on purpose, so
    // the packed weight is still taken while the layer's own scales must survive.
    applyMaybeQuantizedLinearWeights(quantized, "m",
                                     {{"m.weight", q.weight}, {"m.biases", q.biases}});
    EXPECT_TRUE(quantized.weight().equal(q.weight));
    EXPECT_TRUE(quantized.scales().equal(oldScales));  // no scales in the map: plain rule
    applyMaybeQuantizedLinearWeights(
        quantized, "m", {{"m.weight", q.weight}, {"m.scales", q.scales}, {"m.biases", q.biases}});
    EXPECT_TRUE(quantized.scales().equal(q.scales));

    // An input of ones has a mean square of 1, so the norm divides by sqrt(1 + 1e-5) and
    // multiplies by the loaded weight of 2. The bias in the map must have no effect on the result.
    RMSNorm norm(4);
    applyRMSNormWeights(norm, "n", {{"n.weight", at::full({4}, 2.0f)}, {"n.bias", at::ones({4})}});
    EXPECT_TRUE(
        norm(at::ones({1, 4})).equal(at::full({1, 4}, 2.0f) * at::rsqrt(at::tensor(1.0f + 1e-5f))));

    // Width 4 and hidden width 6: the gate and up projections are stored as [6, 4], the down
    // projection as [4, 6].
    MLP mlp(4, 6);
    applyMLPWeights(mlp, "mlp",
                    {{"mlp.gate_proj.weight", at::zeros({6, 4})},
                     {"mlp.up_proj.weight", at::ones({6, 4})},
                     {"mlp.down_proj.weight", at::ones({4, 6})}});
    EXPECT_TRUE(mlp.gateProj().weight().equal(at::zeros({6, 4})));
    // The zero gate wipes out the product with the up projection, whose weights are ones. A loader
    // that swapped the gate and up weights would give a nonzero output here.
    EXPECT_TRUE(mlp(at::randn({2, 4})).equal(at::zeros({2, 4})));  // silu(0) = 0
}

// With the last argument true, stored channels-first kernels are rearranged for layers that run
// channels-last. Shapes alone could hide a wrong axis order, so the outputs are also compared with
// the library's own convolutions on the stored kernels.
TEST(WeightAppliers, ConvolutionsTransposeFromChannelsFirst) {
    Conv1d conv(2, 3, 5);
    at::Tensor stored = at::randn({3, 2, 5});  // [out, in, kernel]
    applyConv1dWeights(conv, "c", {{"c.weight", stored}}, true);
    EXPECT_EQ(conv.parameter("weight").sizes(), (std::vector<std::int64_t>{3, 5, 2}));
    at::Tensor x = at::randn({1, 9, 2});
    // The library call wants [batch, channels, length], so x goes from [1, 9, 2] to [1, 2, 9] and
    // the result is turned back. The map holds no bias, hence the layer's initial one is used on
    // both sides.
    at::Tensor expected =
        at::conv1d(x.transpose(1, 2), stored, conv.parameter("bias")).transpose(1, 2);
    EXPECT_TRUE(testing::allClose(conv(x), expected, 1e-5));

    ConvTransposed1d up(2, 3, 4, 2);
    at::Tensor storedUp = at::randn({2, 3, 4});  // [in, out, kernel]
    // A transposed kernel is stored with the input channels first, so it needs another permutation
    // than the plain one: [2, 3, 4] must become [3, 4, 2], where swapping only the last two axes
    // would give [2, 4, 3].
    applyConvTransposed1dWeights(up, "u", {{"u.weight", storedUp}}, true);
    EXPECT_EQ(up.parameter("weight").sizes(), (std::vector<std::int64_t>{3, 4, 2}));
    at::Tensor expectedUp =
        at::conv_transpose1d(x.transpose(1, 2), storedUp, up.parameter("bias"), {2})
            .transpose(1, 2);
    EXPECT_TRUE(testing::allClose(up(x), expectedUp, 1e-5));
}

// The checked applier must tell a wrong configuration from a damaged tensor, because each calls
// for a different remedy. One layer serves all cases, so a rejected map must leave its weight in
// place for the next one.
TEST(CheckedQuantizedAppliers, ExplainMismatches) {
    const std::int64_t rows = 10;
    // 1024 columns at 8 bits give 1024 * 8 / 32 = 256 words per row, and groups of 64 give 1024 /
    // 64 = 16 scales.
    QuantizedLinear layer(1024, rows, false, 64, 8);  // weight [10, 256], scales [10, 16]
    const at::Tensor okWeight = at::zeros({rows, 256}, at::kInt);
    const at::Tensor okScales = at::zeros({rows, 16}, at::kBFloat16);
    struct Case {
        const char* name;
        TensorMap weights;
        QuantizedWeightMismatch::Kind kind;
        std::string message;
    };
    // The cases are told apart by arithmetic: 128 words mean 128 * 32 / 1024 = 4 bits, and 32
    // scales mean groups of 1024 / 32 = 32. 48 does not divide 1024, so no group size explains it
    // and it counts as a shape error. The empty map lacks both keys, and the weight is the one
    // reported.
    const Case cases[] = {
        {"no weight",
         {},
         QuantizedWeightMismatch::Kind::missingWeight,
         "Quantized weight missing from checkpoint: p.weight"},
        {"no scales",
         {{"p.weight", okWeight}},
         QuantizedWeightMismatch::Kind::missingScales,
         "Quantized weight p.weight has no matching p.scales"},
        {"4-bit packing",
         {{"p.weight", at::zeros({rows, 128}, at::kInt)}, {"p.scales", okScales}},
         QuantizedWeightMismatch::Kind::bits,
         "Quantization mismatch at p: config declares 8-bit weights but the checkpoint is packed "
         "4-bit. Fix the model config's quantization_bits rather than loading it as 8-bit."},
        {"group 32",
         {{"p.weight", okWeight}, {"p.scales", at::zeros({rows, 32})}},
         QuantizedWeightMismatch::Kind::groupSize,
         "Quantization mismatch at p: config declares group size 64 but the checkpoint's scales "
         "imply 32. Fix the model config's quantization_group_size."},
        {"scales 48",
         {{"p.weight", okWeight}, {"p.scales", at::zeros({rows, 48})}},
         QuantizedWeightMismatch::Kind::shape,
         "Weight shape mismatch at p.scales: expected [10, 16], got [10, 48]"},
        {"extra row",
         {{"p.weight", at::zeros({rows + 1, 256}, at::kInt)}, {"p.scales", okScales}},
         QuantizedWeightMismatch::Kind::shape,
         "Weight shape mismatch at p.weight: expected [10, 256], got [11, 256]"},
        {"three dimensions",
         {{"p.weight", at::zeros({rows, 256, 1}, at::kInt)}, {"p.scales", okScales}},
         QuantizedWeightMismatch::Kind::shape,
         "Weight shape mismatch at p.weight: expected [10, 256], got [10, 256, 1]"},
    };
    // Kept as a handle for an identity check, which also catches a replacement tensor that happens
    // to hold equal values.
    const at::Tensor before = layer.weight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            applyCheckedQuantizedLinearWeights(layer, "p", c.weights);
            ADD_FAILURE() << "accepted";
        } catch (const QuantizedWeightMismatch& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_TRUE(layer.weight().is_same(before));
    }
    // After all the refusals the same layer still accepts a matching map, and takes the very
    // tensor it was given.
    applyCheckedQuantizedLinearWeights(layer, "p",
                                       {{"p.weight", okWeight}, {"p.scales", okScales}});
    EXPECT_TRUE(layer.weight().is_same(okWeight));

    // The embedding declares 4 bits, which is 256 * 4 / 32 = 32 words per row. The map holds 64,
    // the packing of 8 bits, while its 256 / 64 = 4 scales fit, so only the bit width is at fault.
    PreQuantizedEmbedding embedding(100, 256, 64, 4);
    try {
        applyCheckedQuantizedEmbeddingWeights(
            embedding, "e",
            {{"e.weight", at::zeros({100, 64}, at::kInt)}, {"e.scales", at::zeros({100, 4})}});
        ADD_FAILURE();
    } catch (const QuantizedWeightMismatch& error) {
        EXPECT_EQ(error.kind(), QuantizedWeightMismatch::Kind::bits);
    }
}

}  // namespace
}  // namespace MLXCommon

namespace MLXCommon {
namespace {

// A two-level tree: "proj.weight", "proj.bias", "norm.weight", "norm.bias".
struct SmallNetwork final : Module {
    // The tree and the public members share the same layer objects, so a test can read through
    // proj and norm what the loader wrote through the registered names.
    SmallNetwork()
        : proj(std::make_shared<Linear>(3, 2, true)), norm(std::make_shared<LayerNorm>(2)) {
        registerModule("proj", proj);
        registerModule("norm", norm);
    }
    std::shared_ptr<Linear> proj;
    std::shared_ptr<LayerNorm> norm;
};

// One tensor for each parameter of SmallNetwork, each with its own fill value so that mixed-up
// keys would show. The failure cases start from this map and spoil one entry.
TensorMap completeWeights() {
    return {{"proj.weight", at::full({2, 3}, 0.5f)},
            {"proj.bias", at::full({2}, 0.25f)},
            {"norm.weight", at::full({2}, 2.0f)},
            {"norm.bias", at::full({2}, -1.0f)}};
}

// The half-precision weight must arrive as float, the type the layer holds. 0.5 is exact in both
// types, so the comparison needs no tolerance.
TEST(StrictWeights, FillsTheWholeTreeAndConvertsFloatTypes) {
    SmallNetwork network;
    TensorMap weights = completeWeights();
    weights["proj.weight"] = weights["proj.weight"].to(at::kHalf);
    CommonWeightLoader::applyWeightsStrictly(network, weights, "net.safetensors");
    EXPECT_EQ(network.proj->weight().scalar_type(), at::kFloat);
    EXPECT_TRUE(network.proj->weight().equal(at::full({2, 3}, 0.5f)));
    EXPECT_TRUE(network.norm->parameter("bias").equal(at::full({2}, -1.0f)));
}

// Each case gets a fresh network and a complete map with one change, so the error can only come
// from that change.
TEST(StrictWeights, RefusesMisfitsNamingFileAndKeyAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(TensorMap&)> change;
        WeightLoadingError::Kind kind;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"extra key", [](TensorMap& w) { w["proj.scales"] = at::ones({2}); },
         WeightLoadingError::Kind::incompatibleWeights,
         "net.safetensors: unexpected key 'proj.scales'"},
        {"missing key", [](TensorMap& w) { w.erase("norm.bias"); },
         WeightLoadingError::Kind::missingRequiredWeight, "net.safetensors: 'norm.bias'"},
        {"shape",
         [](TensorMap& w) {
             w["proj.weight"] = at::ones({3, 2});
         },
         WeightLoadingError::Kind::incompatibleWeights,
         "net.safetensors: 'proj.weight' has shape [3, 2], expected [2, 3]"},
        {"integer type", [](TensorMap& w) { w["proj.bias"] = at::ones({2}, at::kInt); },
         WeightLoadingError::Kind::incompatibleWeights,
         "net.safetensors: 'proj.bias' has type Int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallNetwork network;
        // A clone, since a plain handle would share storage with the layer and would follow any
        // write made in place.
        const at::Tensor before = network.proj->weight().clone();
        TensorMap weights = completeWeights();
        c.change(weights);
        try {
            CommonWeightLoader::applyWeightsStrictly(network, weights, "net.safetensors");
            ADD_FAILURE() << "loaded";
        } catch (const WeightLoadingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            // Only part of the message is compared: the file name, the key and the reason must
            // appear, and other wording around them is free.
            EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << error.what();
        }
        EXPECT_TRUE(network.proj->weight().equal(before));
    }
}

}  // namespace
}  // namespace MLXCommon
