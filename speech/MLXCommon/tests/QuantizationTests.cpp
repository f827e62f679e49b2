#include "MLXCommon/Layers.h"
#include "MLXCommon/Quantization.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace MLXCommon {
namespace {

using testing::allClose;
using testing::allCloseRelative;

// The packing written out the slow way: value c of a row occupies bits
// c*bits ... c*bits + bits - 1 of the row's little-endian byte stream.
std::vector<std::uint8_t> naivePackRow(const std::vector<int>& values, int bits) {
    std::vector<std::uint8_t> bytes(values.size() * bits / 8, 0);
    for (std::size_t c = 0; c < values.size(); ++c) {
        for (int b = 0; b < bits; ++b) {
            if ((values[c] >> b) & 1) {
                std::size_t bit = c * bits + b;
                bytes[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
            }
        }
    }
    return bytes;
}

// Dequantizing written out the slow way, in double precision: value c of a
// row read bit by bit from the row's byte stream, times its group's stored
// scale, plus its stored bias.
at::Tensor naiveDequantize(const QuantizedTensor& q, int groupSize, int bits) {
    const std::int64_t rows = q.weight.size(0);
    const std::int64_t columns = q.weight.size(1) * 32 / bits;
    const at::Tensor scaleTable = q.scales.to(at::kDouble).contiguous();
    const at::Tensor biasTable = q.biases.to(at::kDouble).contiguous();
    const auto scales = scaleTable.accessor<double, 2>();
    const auto biases = biasTable.accessor<double, 2>();
    at::Tensor result = at::empty({rows, columns}, at::kDouble);
    auto out = result.accessor<double, 2>();
    for (std::int64_t r = 0; r < rows; ++r) {
        const at::Tensor packedRow = q.weight[r].contiguous();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(packedRow.data_ptr<int>());
        for (std::int64_t c = 0; c < columns; ++c) {
            int value = 0;
            for (int b = 0; b < bits; ++b) {
                const std::int64_t bit = c * bits + b;
                value |= ((bytes[bit / 8] >> (bit % 8)) & 1) << b;
            }
            const std::int64_t g = c / groupSize;
            out[r][c] = value * scales[r][g] + biases[r][g];
        }
    }
    return result;
}

TEST(Quantization, PackingMatchesTheBitStreamForEveryWidth) {
    for (int bits : {2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE(bits);
        const std::int64_t rows = 3;
        const std::int64_t columns = 64;
        at::Tensor values = at::randint(0, 1 << bits, {rows, columns}, at::kInt);
        at::Tensor packed = packQuantized(values, bits);
        ASSERT_EQ(packed.sizes(), (std::vector<std::int64_t>{rows, columns * bits / 32}));
        for (std::int64_t r = 0; r < rows; ++r) {
            std::vector<int> row(values[r].data_ptr<int>(), values[r].data_ptr<int>() + columns);
            std::vector<std::uint8_t> expected = naivePackRow(row, bits);
            at::Tensor packedRow = packed[r].contiguous();
            const auto* actual = reinterpret_cast<const std::uint8_t*>(packedRow.data_ptr<int>());
            EXPECT_EQ(std::vector<std::uint8_t>(actual, actual + expected.size()), expected);
        }
        EXPECT_TRUE(unpackQuantized(packed, bits).to(at::kInt).equal(values));
    }
    // Known words: four 8-bit values, least significant first.
    at::Tensor word = packQuantized(at::tensor({1, 2, 3, 4}, at::kInt).reshape({1, 4}), 8);
    EXPECT_EQ(static_cast<std::uint32_t>(word[0][0].item<int>()), 0x04030201u);
}

TEST(Quantization, DequantizedValuesStayWithinHalfAStep) {
    for (int bits : {2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE(bits);
        at::Tensor w = at::randn({8, 128});
        QuantizedTensor q = quantize(w, 64, bits, at::kFloat);
        at::Tensor back = dequantize(q.weight, q.scales, q.biases, 64, bits);
        at::Tensor step = q.scales.repeat_interleave(64, 1);
        EXPECT_TRUE(((back - w).abs() <= step * 0.5 + 1e-5).all().item<bool>());
    }
    // With bfloat16 scales and biases the levels are those of the stored,
    // rounded values: each weight goes to its nearest level, so it is within
    // half a step unless it lies beyond the last level, where it goes to
    // that level.
    for (int bits : {2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE(std::to_string(bits) + " bits, bfloat16");
        at::Tensor w = at::randn({8, 128});
        QuantizedTensor q = quantize(w, 64, bits);
        ASSERT_EQ(q.scales.scalar_type(), at::kBFloat16);
        at::Tensor back = dequantize(q.weight, q.scales, q.biases, 64, bits);
        at::Tensor step = q.scales.to(at::kFloat).repeat_interleave(64, 1);
        at::Tensor first = q.biases.to(at::kFloat).repeat_interleave(64, 1);
        at::Tensor last = first + step * static_cast<float>((1 << bits) - 1);
        at::Tensor outside = at::relu(first - w) + at::relu(w - last);
        EXPECT_TRUE(((back - w).abs() <= step * 0.5 + outside + 1e-5).all().item<bool>());
        EXPECT_TRUE(allClose(back, naiveDequantize(q, 64, bits).to(at::kFloat), 1e-5));
    }
}

TEST(Quantization, MatmulEqualsDequantizeThenMultiply) {
    // Against the bit-stream reading above, for every width.
    for (int bits : {2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE(std::to_string(bits) + " bits against the bit stream");
        QuantizedTensor q = quantize(at::randn({48, 128}), 64, bits);
        at::Tensor x = at::randn({2, 3, 128});
        at::Tensor reference = at::matmul(x.to(at::kDouble), naiveDequantize(q, 64, bits).t());
        at::Tensor result = quantizedMatmul(x, q.weight, q.scales, q.biases, 64, bits);
        EXPECT_TRUE(allCloseRelative(result, reference.to(at::kFloat), 1e-5));
    }
    for (int bits : {4, 8, 3}) {
        for (std::int64_t rows : {48, 700}) {  // one block, and several blocks
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(rows) + " rows");
            QuantizedTensor q = quantize(at::randn({rows, 256}), 64, bits);
            at::Tensor x = at::randn({2, 3, 256});
            at::Tensor reference =
                at::matmul(x, dequantize(q.weight, q.scales, q.biases, 64, bits).t());
            at::Tensor result = quantizedMatmul(x, q.weight, q.scales, q.biases, 64, bits);
            EXPECT_TRUE(allCloseRelative(result, reference, 1e-5));
        }
    }
}

TEST(QuantizedLayers, LinearAndEmbeddingMatchTheirFloatForms) {
    QuantizedLinear linear(128, 40, true, 64, 4);
    EXPECT_EQ(linear.weight().sizes(), (std::vector<std::int64_t>{40, 16}));
    QuantizedTensor q = quantize(at::randn({40, 128}), 64, 4);
    at::Tensor bias = at::randn({40});
    linear.updateParameters(
        {{"weight", q.weight}, {"scales", q.scales}, {"biases", q.biases}, {"bias", bias}});
    at::Tensor x = at::randn({5, 128});
    at::Tensor floatWeight = dequantize(q.weight, q.scales, q.biases, 64, 4);
    EXPECT_TRUE(allCloseRelative(linear(x), at::matmul(x, floatWeight.t()) + bias, 1e-5));

    PreQuantizedEmbedding embedding(1000, 256, 64, 8);
    EXPECT_EQ(embedding.weight().sizes(), (std::vector<std::int64_t>{1000, 64}));
    EXPECT_EQ(embedding.scales().sizes(), (std::vector<std::int64_t>{1000, 4}));
    EXPECT_EQ(embedding.scales().scalar_type(), at::kBFloat16);
    EXPECT_TRUE(embedding.trainableParameters().empty());
    EXPECT_EQ(embedding.namedParameters().size(), 3u);
    EXPECT_EQ(PreQuantizedEmbedding(1000, 256, 64, 4).weight().sizes(),
              (std::vector<std::int64_t>{1000, 32}));

    QuantizedTensor table = quantize(at::randn({1000, 256}), 64, 8);
    embedding.updateParameters(
        {{"weight", table.weight}, {"scales", table.scales}, {"biases", table.biases}});
    at::Tensor floatTable = dequantize(table.weight, table.scales, table.biases, 64, 8);
    at::Tensor ids = at::tensor({3, 999, 0, 3, 500}, at::kLong).reshape({1, 5});
    at::Tensor rows = embedding(ids);
    EXPECT_EQ(rows.sizes(), (std::vector<std::int64_t>{1, 5, 256}));
    // Rows come out in the scales' type, like the float table converted to it.
    at::Tensor expectedRows =
        floatTable.index_select(0, ids.reshape({-1})).reshape({1, 5, 256}).to(at::kBFloat16);
    EXPECT_TRUE(allClose(rows, expectedRows, 1e-5));
    EXPECT_EQ(embedding(at::tensor({1, 2, 3}, at::kLong)).sizes(),
              (std::vector<std::int64_t>{3, 256}));
    at::Tensor hidden = at::randn({1, 1, 256});
    at::Tensor logits = embedding.asLinear(hidden);
    EXPECT_EQ(logits.sizes(), (std::vector<std::int64_t>{1, 1, 1000}));
    EXPECT_TRUE(allCloseRelative(logits, at::matmul(hidden, floatTable.t()), 1e-5));
}

TEST(QuantizedLayers, BitWidthChoosesThePlainOrQuantizedLayer) {
    EXPECT_EQ(dynamic_cast<QuantizedLinear*>(makeMaybeQuantizedLinear(64, 8, false, 64, 0).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<QuantizedLinear*>(makeMaybeQuantizedLinear(64, 8, false, 64, 8).get()),
              nullptr);
    QuantizedMLP plain(64, 128, 64, 0);
    EXPECT_EQ(dynamic_cast<QuantizedLinear*>(&plain.gateProj()), nullptr);
    QuantizedMLP quantized(64, 128, 64, 8);
    EXPECT_NE(dynamic_cast<QuantizedLinear*>(&quantized.downProj()), nullptr);
    EXPECT_EQ(quantized(at::randn({2, 64})).sizes(), (std::vector<std::int64_t>{2, 64}));

    MLP mlp(4, 6);
    at::Tensor x = at::randn({3, 4});
    at::Tensor expected = at::matmul(at::silu(at::matmul(x, mlp.gateProj().weight().t())) *
                                         at::matmul(x, mlp.upProj().weight().t()),
                                     mlp.downProj().weight().t());
    EXPECT_TRUE(allClose(mlp(x), expected, 1e-5));
}

}  // namespace
}  // namespace MLXCommon
