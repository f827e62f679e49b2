#include "MLXCommon/Layers.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/QuantizedKernels.h"
#include "MLXCommon/QuantizedProduct.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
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

::testing::AssertionResult matchesFloatSums(const at::Tensor& actual, const at::Tensor& expected,
                                            const QuantizedTensor& q, const at::Tensor& x, int bits,
                                            double tolerance);

TEST(Quantization, MatmulEqualsDequantizeThenMultiply) {
    // Against the bit-stream reading above, for every width.
    for (int bits : {2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE(std::to_string(bits) + " bits against the bit stream");
        QuantizedTensor q = quantize(at::randn({48, 128}), 64, bits);
        at::Tensor x = at::randn({2, 3, 128});
        at::Tensor reference = at::matmul(x.to(at::kDouble), naiveDequantize(q, 64, bits).t());
        at::Tensor result = quantizedMatmul(x, q.weight, q.scales, q.biases, 64, bits);
        EXPECT_TRUE(matchesFloatSums(result, reference.to(at::kFloat), q, x, bits, 1e-5));
    }
    for (int bits : {4, 8, 3}) {
        for (std::int64_t rows : {48, 700}) {  // one block, and several blocks
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(rows) + " rows");
            QuantizedTensor q = quantize(at::randn({rows, 256}), 64, bits);
            at::Tensor x = at::randn({2, 3, 256});
            at::Tensor reference =
                at::matmul(x, dequantize(q.weight, q.scales, q.biases, 64, bits).t());
            at::Tensor result = quantizedMatmul(x, q.weight, q.scales, q.biases, 64, bits);
            EXPECT_TRUE(matchesFloatSums(result, reference, q, x, bits, 1e-5));
        }
    }
}

std::string describe(int bits, int groupSize, at::ScalarType scaleType, std::int64_t rows,
                     std::int64_t columns, std::int64_t activations) {
    return std::to_string(bits) + " bits, groups of " + std::to_string(groupSize) + ", " +
           c10::toString(scaleType) + " scales, " + std::to_string(rows) + "x" +
           std::to_string(columns) + ", " + std::to_string(activations) + " rows of activations";
}

// The size of the terms a row kernel adds up for each output value: over the
// groups, |scale| * sum |x| * level plus |bias| * |sum x|. Two sums of the
// same terms in different orders differ by rounding on this scale, however
// much the terms cancel.
at::Tensor termMagnitude(const QuantizedTensor& q, const at::Tensor& x, int groupSize, int bits) {
    const std::int64_t rows = q.weight.size(0);
    const std::int64_t columns = q.weight.size(1) * 32 / bits;
    const std::int64_t groups = columns / groupSize;
    at::Tensor levels = unpackQuantized(q.weight, bits).to(at::kDouble);
    at::Tensor scaled =
        (levels.reshape({rows, groups, groupSize}) * q.scales.to(at::kDouble).abs().unsqueeze(-1))
            .reshape({rows, columns});
    at::Tensor values = x.to(at::kDouble);
    at::Tensor groupSums = values.reshape({-1, groups, groupSize}).sum(-1).abs();
    return at::matmul(values.abs(), scaled.t()) +
           at::matmul(groupSums, q.biases.to(at::kDouble).abs().t());
}

::testing::AssertionResult withinOfTerms(const at::Tensor& actual, const at::Tensor& expected,
                                         const at::Tensor& magnitude, double tolerance) {
    if (actual.sizes() != expected.sizes()) {
        return ::testing::AssertionFailure()
               << "shape " << actual.sizes() << " vs " << expected.sizes();
    }
    at::Tensor ratio =
        (actual.to(at::kDouble) - expected.to(at::kDouble)).abs() / (magnitude + 1e-30);
    const double worst = ratio.max().item<double>();
    if (worst > tolerance) {
        return ::testing::AssertionFailure()
               << "largest difference " << worst << " of the terms' size";
    }
    return ::testing::AssertionSuccess();
}

constexpr QuantizedKernel integerKernels[] = {QuantizedKernel::avx512vnni, QuantizedKernel::avxvnni,
                                              QuantizedKernel::avx2integer};

// Whether `kernel` multiplies digits of the activations for this layout
// rather than the activations themselves.
bool roundsToDigits(QuantizedKernel kernel, int bits, int groupSize) {
    return std::find(std::begin(integerKernels), std::end(integerKernels), kernel) !=
               std::end(integerKernels) &&
           quantized::integerKernelHandles(bits, groupSize);
}

// How far an integer kernel's product may be from the float sums beyond
// their rounding: it rounds each activation to a multiple of 1 /
// largestDigitValue (1 / 32639, about 2^-15) of its group's largest
// magnitude M, off by at most M / 65278, and a row meets that error in each
// of its groups through |scale| times the group's levels (0 to 15); its
// offsets meet the groups' sums of the activations as they are. Over the
// groups, |scale| * (the sum of the group's levels) * M / 65278, for each
// activation row and weight row.
at::Tensor digitRounding(const QuantizedTensor& q, const at::Tensor& x) {
    const std::int64_t rows = q.weight.size(0);
    const std::int64_t columns = q.weight.size(1) * 32 / 4;
    const std::int64_t groups = columns / quantized::integerGroupSize;
    const at::Tensor levelSums = unpackQuantized(q.weight, 4)
                                     .to(at::kDouble)
                                     .reshape({rows, groups, quantized::integerGroupSize})
                                     .sum(-1);
    const at::Tensor largest =
        x.to(at::kDouble).abs().reshape({-1, groups, quantized::integerGroupSize}).amax(-1);
    return at::matmul(largest, (levelSums * q.scales.to(at::kDouble).abs()).t()) /
           (2.0 * quantized::largestDigitValue);
}

// An integer kernel's product against the float sums: within `tolerance`
// of the terms' size, as any other order of the sums, plus the rounding of
// the activations to digits.
::testing::AssertionResult withinOfTermsAndDigits(const at::Tensor& actual,
                                                  const at::Tensor& expected,
                                                  const at::Tensor& terms, double tolerance,
                                                  const QuantizedTensor& q, const at::Tensor& x) {
    if (actual.sizes() != expected.sizes()) {
        return ::testing::AssertionFailure()
               << "shape " << actual.sizes() << " vs " << expected.sizes();
    }
    const at::Tensor bound = terms * tolerance + digitRounding(q, x);
    const at::Tensor ratio =
        (actual.to(at::kDouble) - expected.to(at::kDouble)).abs() / (bound + 1e-300);
    const double worst = ratio.max().item<double>();
    if (worst > 1) {
        return ::testing::AssertionFailure() << "largest difference " << worst << " of the bound";
    }
    return ::testing::AssertionSuccess();
}

// A product of quantizedMatmul (groups of 64) against the float sums, as
// allCloseRelative; where the dispatch takes an integer kernel's digits of
// the activations (a few rows at 4 bits, on a processor that has one), on
// the scale of the terms with the digits' rounding.
::testing::AssertionResult matchesFloatSums(const at::Tensor& actual, const at::Tensor& expected,
                                            const QuantizedTensor& q, const at::Tensor& x, int bits,
                                            double tolerance) {
    const at::Tensor rows = x.reshape({-1, x.size(-1)});
    if (rows.size(0) > quantizedRowKernelLimit ||
        !roundsToDigits(fastestQuantizedKernel(), bits, 64)) {
        return allCloseRelative(actual, expected, tolerance);
    }
    return withinOfTermsAndDigits(actual.reshape({rows.size(0), -1}),
                                  expected.reshape({rows.size(0), -1}),
                                  termMagnitude(q, rows, 64, bits), tolerance, q, rows);
}

// Every layout the row kernels see: widths the vector kernels take and
// others, groups that are and are not a multiple of their vector width, and
// rows of more than sixteen groups, a whole and a partial vector of them.
struct RowLayout {
    int bits;
    int groupSize;
    std::int64_t columns;
};
constexpr RowLayout rowLayouts[] = {
    {8, 64, 192}, {8, 32, 96},  {8, 128, 256}, {8, 8, 40},    {8, 40, 120}, {8, 24, 48},
    {4, 64, 192}, {4, 32, 64},  {4, 128, 256}, {4, 96, 192},  {4, 40, 120}, {4, 16, 64},
    {2, 64, 128}, {3, 64, 128}, {5, 64, 128},  {6, 64, 128},  {3, 32, 96},  {6, 16, 48},
    {8, 8, 200},  {4, 32, 640}, {4, 64, 1024}, {4, 64, 1088},
};

// Runs `check(q, x, layout)` for every layout, scale type and number
// of activation rows (odd weight row counts, one row with three activations).
template <class Check>
void forEveryRowLayout(Check&& check) {
    for (const RowLayout& layout : rowLayouts) {
        for (at::ScalarType scaleType : {at::kBFloat16, at::kHalf, at::kFloat}) {
            for (std::int64_t activations : {1, 2, 3, 8}) {
                const std::int64_t rows = activations == 3 ? 1 : 37;
                SCOPED_TRACE(describe(layout.bits, layout.groupSize, scaleType, rows,
                                      layout.columns, activations));
                QuantizedTensor q = quantize(at::randn({rows, layout.columns}), layout.groupSize,
                                             layout.bits, scaleType);
                check(q, at::randn({activations, layout.columns}), layout);
            }
        }
    }
}

// The portable kernel and the dispatch against the bit-stream reading in
// double precision, on the scale of the terms summed: a float sum's rounding
// grows with its terms, not with its result, and random rows whose terms
// cancel would otherwise fail now and then.
TEST(QuantizedProduct, RowKernelsMatchTheReferenceForEveryLayout) {
    forEveryRowLayout([](const QuantizedTensor& q, const at::Tensor& x, const RowLayout& layout) {
        at::Tensor reference =
            at::matmul(x.to(at::kDouble), naiveDequantize(q, layout.groupSize, layout.bits).t());
        // A kernel sums a group's activations before it scales the bias, so
        // that sum rounds on the scale of |x| even where x cancels.
        const std::int64_t groups = layout.columns / layout.groupSize;
        const at::Tensor groupAbsSums =
            x.to(at::kDouble).abs().reshape({-1, groups, layout.groupSize}).sum(-1);
        const at::Tensor terms = termMagnitude(q, x, layout.groupSize, layout.bits) +
                                 at::matmul(groupAbsSums, q.biases.to(at::kDouble).abs().t());
        at::Tensor portable = quantizedRowProduct(x, q.weight, q.scales, q.biases, layout.groupSize,
                                                  layout.bits, QuantizedKernel::portable, 1);
        EXPECT_TRUE(withinOfTerms(portable, reference, terms, 1e-5));
        at::Tensor dispatched =
            quantizedMatmul(x, q.weight, q.scales, q.biases, layout.groupSize, layout.bits);
        if (roundsToDigits(fastestQuantizedKernel(), layout.bits, layout.groupSize)) {
            EXPECT_TRUE(withinOfTermsAndDigits(dispatched, reference, terms, 1e-5, q, x));
        } else {
            EXPECT_TRUE(withinOfTerms(dispatched, reference, terms, 1e-5));
        }
    });
}

// Each vector kernel against the portable one: the same sums in another
// order, within 1e-6 of the size of the terms.
class VectorRowKernel : public ::testing::TestWithParam<QuantizedKernel> {};

TEST_P(VectorRowKernel, MatchesThePortableKernelForEveryLayout) {
    const QuantizedKernel kernel = GetParam();
    if (!isAvailable(kernel)) GTEST_SKIP() << "the processor lacks the instruction set";
    forEveryRowLayout([kernel](const QuantizedTensor& q, const at::Tensor& x,
                               const RowLayout& layout) {
        at::Tensor portable = quantizedRowProduct(x, q.weight, q.scales, q.biases, layout.groupSize,
                                                  layout.bits, QuantizedKernel::portable, 1);
        at::Tensor vector = quantizedRowProduct(x, q.weight, q.scales, q.biases, layout.groupSize,
                                                layout.bits, kernel, 1);
        const at::Tensor terms = termMagnitude(q, x, layout.groupSize, layout.bits);
        if (roundsToDigits(kernel, layout.bits, layout.groupSize)) {
            EXPECT_TRUE(withinOfTermsAndDigits(vector, portable, terms, 1e-6, q, x));
        } else {
            EXPECT_TRUE(withinOfTerms(vector, portable, terms, 1e-6));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(QuantizedProduct, VectorRowKernel,
                         ::testing::Values(QuantizedKernel::avx2, QuantizedKernel::avx512,
                                           QuantizedKernel::avx512vnni, QuantizedKernel::avxvnni,
                                           QuantizedKernel::avx2integer),
                         [](const ::testing::TestParamInfo<QuantizedKernel>& info) {
                             switch (info.param) {
                                 case QuantizedKernel::avx2:
                                     return "AVX2";
                                 case QuantizedKernel::avx512:
                                     return "AVX512";
                                 case QuantizedKernel::avx512vnni:
                                     return "AVX512VNNI";
                                 case QuantizedKernel::avx2integer:
                                     return "AVX2Integer";
                                 default:
                                     return "AVXVNNI";
                             }
                         });

// The integer kernels take whole 4-bit groups of 64 in runs of two (a block
// of digits) and of eight (one vector of group totals): every count of
// groups from one to past two runs of eight, with a last odd group, a last
// partial run or none, against the portable kernel; weight rows of one, an
// odd number and more than a chunk's prefetch distance; one activation row,
// a pair, and pairs with one left over.
TEST(QuantizedProduct, IntegerKernelsMatchThePortableKernelForEveryGroupCount) {
    for (QuantizedKernel kernel : integerKernels) {
        if (!isAvailable(kernel)) continue;
        for (std::int64_t groups : {1, 2, 3, 7, 8, 9, 15, 16, 17, 23, 24, 25, 48}) {
            for (std::int64_t rows : {1, 5, 19}) {
                for (std::int64_t activations : {1, 2, 5}) {
                    const at::ScalarType scaleType =
                        std::array{at::kBFloat16, at::kHalf, at::kFloat}[(groups + rows) % 3];
                    SCOPED_TRACE(std::to_string(static_cast<int>(kernel)) + ": " +
                                 describe(4, 64, scaleType, rows, groups * 64, activations));
                    const QuantizedTensor q =
                        quantize(at::randn({rows, groups * 64}), 64, 4, scaleType);
                    // Groups of activations of different sizes, so that each
                    // group's digits have a scale of their own.
                    const at::Tensor x = at::randn({activations, groups * 64}) *
                                         at::rand({activations, groups, 1})
                                             .mul(8)
                                             .exp()
                                             .expand({activations, groups, 64})
                                             .reshape({activations, groups * 64});
                    const at::Tensor portable = quantizedRowProduct(
                        x, q.weight, q.scales, q.biases, 64, 4, QuantizedKernel::portable, 1);
                    const at::Tensor integer =
                        quantizedRowProduct(x, q.weight, q.scales, q.biases, 64, 4, kernel, 1);
                    EXPECT_TRUE(withinOfTermsAndDigits(integer, portable,
                                                       termMagnitude(q, x, 64, 4), 1e-6, q, x));
                }
            }
        }
    }
}

// The AVX2 integer kernel reads two groups side by side, each 16-bit lane
// one group's: activations in one group alone, each group of a row in turn
// (the first or second of a pair, of a whole run of eight or of the pairs
// and the odd group after it), must come out as that group's sum with its
// own scales, whichever lanes its partner's digits sat beside.
TEST(QuantizedProduct, AVX2IntegerKernelKeepsEachGroupOfAPairToItself) {
    if (!isAvailable(QuantizedKernel::avx2integer)) GTEST_SKIP() << "the processor lacks AVX2";
    for (std::int64_t groups : {2, 3, 11}) {
        const QuantizedTensor q = quantize(at::randn({7, groups * 64}), 64, 4);
        for (std::int64_t only = 0; only < groups; ++only) {
            SCOPED_TRACE(std::to_string(groups) + " groups, group " + std::to_string(only));
            at::Tensor x = at::zeros({1, groups * 64});
            x.narrow(1, only * 64, 64).copy_(at::randn({64}) * 1e3);
            const at::Tensor portable = quantizedRowProduct(x, q.weight, q.scales, q.biases, 64, 4,
                                                            QuantizedKernel::portable, 1);
            const at::Tensor integer = quantizedRowProduct(x, q.weight, q.scales, q.biases, 64, 4,
                                                           QuantizedKernel::avx2integer, 1);
            EXPECT_TRUE(
                withinOfTermsAndDigits(integer, portable, termMagnitude(q, x, 64, 4), 1e-6, q, x));
        }
    }
}

// The kernel each processor gets: the integer dot products where it has
// them, else on AVX2 the byte multiply-adds rather than floats.
TEST(QuantizedProduct, DispatchPicksTheKernelOfTheProcessorsFeatures) {
    struct Case {
        ProcessorFeatures features;
        QuantizedKernel kernel;
    };
    const Case cases[] = {
        {{}, QuantizedKernel::portable},
        {{.avx2 = true}, QuantizedKernel::avx2integer},
        {{.avx2 = true, .avxvnni = true}, QuantizedKernel::avxvnni},
        {{.avx2 = true, .avx512 = true}, QuantizedKernel::avx512},
        {{.avx2 = true, .avx512 = true, .avx512vnni = true}, QuantizedKernel::avx512vnni},
        {{.avx2 = true, .avx512 = true, .avx512vnni = true, .avxvnni = true},
         QuantizedKernel::avx512vnni},
        {{.avx2 = true, .avx512 = true, .avxvnni = true}, QuantizedKernel::avx512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.features.avx2) + std::to_string(c.features.avx512) +
                     std::to_string(c.features.avx512vnni) + std::to_string(c.features.avxvnni));
        EXPECT_EQ(fastestQuantizedKernel(c.features), c.kernel);
    }
    const ProcessorFeatures here = processorFeatures();
    EXPECT_EQ(here.avx2, isAvailable(QuantizedKernel::avx2));
    EXPECT_EQ(here.avx512, isAvailable(QuantizedKernel::avx512));
    EXPECT_EQ(fastestQuantizedKernel(), fastestQuantizedKernel(here));
    EXPECT_TRUE(isAvailable(fastestQuantizedKernel()));
}

// The integer kernels scale each group's digits to the group's largest
// value: a group of zeros, a group whose values span thirty orders of
// magnitude and a group of one large value stay as close to the float sums
// as random ones.
TEST(QuantizedProduct, IntegerKernelsKeepGroupsOfAnyRange) {
    const QuantizedTensor q = quantize(at::randn({19, 320}), 64, 4);
    at::Tensor x = at::randn({2, 320});
    x[0].narrow(0, 0, 64).zero_();
    x[0].narrow(0, 64, 64).copy_(at::pow(10.0, at::linspace(-30, 0, 64)) * at::randn({64}).sign());
    x[1].narrow(0, 128, 64).zero_();
    x[1][150] = 1e20f;
    auto product = [&q, &x](QuantizedKernel kernel) {
        return quantizedRowProduct(x, q.weight, q.scales, q.biases, 64, 4, kernel, 1);
    };
    for (QuantizedKernel kernel : integerKernels) {
        if (!isAvailable(kernel)) continue;
        SCOPED_TRACE(static_cast<int>(kernel));
        EXPECT_TRUE(withinOfTermsAndDigits(product(kernel), product(QuantizedKernel::portable),
                                           termMagnitude(q, x, 64, 4), 1e-6, q, x));
    }
}

// Each digit of an activation at its weight: groups whose values the two
// digits hold exactly (integers up to the digits' largest, itself among
// them, on either side of each digit's range, and the same over a power of
// two), where an integer kernel is as close to the float sums as float
// rounding is; and a group of one large value among many below one unit of
// the more significant digit, which only the less significant one holds.
// A digit dropped, shifted by the wrong amount or read in the other's
// place moves a product by many times the bound.
TEST(QuantizedProduct, IntegerKernelsKeepEveryDigitOfEachValue) {
    const float largest = quantized::largestDigitValue;
    const at::Tensor integers = [largest] {
        at::Tensor group = at::randint(-32639, 32640, {64}).to(at::kFloat);
        const float edges[] = {largest, -largest, 127, -128, 128, -129,  255,    256,
                               -256,    -257,     1,   -1,   0,   32512, -32512, 32383};
        for (std::size_t i = 0; i < std::size(edges); ++i) group[4 * i] = edges[i];
        return group;
    }();
    // Below 128 / 32639 of the largest: each value's more significant digit
    // is zero, its less significant one 80 to 127 in magnitude.
    const at::Tensor smallBesideLarge = [] {
        at::Tensor group = (at::rand({64}) * 0.14 + 0.25) * at::randn({64}).sign();
        group[37] = -100;
        return group;
    }();
    struct Case {
        const char* name;
        at::Tensor group;
        bool exact;
    };
    const Case cases[] = {
        {"integers the digits hold", integers, true},
        {"those integers times 2^-20", integers * std::ldexp(1.0f, -20), true},
        {"those integers times 2^20", integers * std::ldexp(1.0f, 20), true},
        {"one large value among small ones", smallBesideLarge, false},
    };
    const QuantizedTensor q = quantize(at::randn({19, 256}), 64, 4);
    for (QuantizedKernel kernel : integerKernels) {
        if (!isAvailable(kernel)) continue;
        for (const Case& c : cases) {
            for (std::int64_t activations : {1, 2}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(kernel)) + ", " + c.name + ", " +
                             std::to_string(activations) + " rows of activations");
                // The group in the second of four, beside groups of random
                // values of its size in the other activation row.
                at::Tensor x = at::zeros({activations, 256});
                x[0].narrow(0, 64, 64).copy_(c.group);
                if (activations == 2) x[1].copy_(at::randn({256}) * c.group.abs().max());
                const at::Tensor portable = quantizedRowProduct(x, q.weight, q.scales, q.biases, 64,
                                                                4, QuantizedKernel::portable, 1);
                const at::Tensor integer =
                    quantizedRowProduct(x, q.weight, q.scales, q.biases, 64, 4, kernel, 1);
                const at::Tensor terms = termMagnitude(q, x, 64, 4);
                if (c.exact) {
                    EXPECT_TRUE(withinOfTerms(integer.narrow(0, 0, 1), portable.narrow(0, 0, 1),
                                              terms.narrow(0, 0, 1), 1e-6));
                }
                EXPECT_TRUE(withinOfTermsAndDigits(integer, portable, terms, 1e-6, q, x));
            }
        }
    }
}

// The group sums on AVX2 against sums in double precision, within float
// rounding of the values' size: groups of one vector, of two, of an odd
// number of vectors and of many, each with values that cancel.
TEST(QuantizedProduct, AVX2GroupSumsMatchTheSumsOfEveryGroup) {
    if (!isAvailable(QuantizedKernel::avx2)) GTEST_SKIP() << "the processor lacks AVX2";
    for (int groupSize : {8, 16, 24, 40, 64, 128}) {
        SCOPED_TRACE(groupSize);
        const std::int64_t groups = 5;
        const at::Tensor x = at::randn({groups * groupSize}) * 100;
        std::vector<float> sums(groups, std::nanf(""));
        quantized::groupSumsAVX2(x.data_ptr<float>(), groups, groupSize, sums.data());
        const at::Tensor exact = x.to(at::kDouble).reshape({groups, groupSize}).sum(1);
        const at::Tensor size = x.to(at::kDouble).abs().reshape({groups, groupSize}).sum(1);
        for (std::int64_t g = 0; g < groups; ++g) {
            EXPECT_NEAR(sums[g], exact[g].item<double>(), 1e-6 * size[g].item<double>()) << g;
        }
    }
}

// The digits on AVX2, and those made in the AVX2 integer kernel's order,
// against the portable ones, bit for bit, with their scales: one group (a padded block) to many,
// groups of zeros, of a NaN or an infinity, of values spanning thirty orders of magnitude, and of
// values that scale to exact halves, where rounding away from zero shows.
TEST(QuantizedProduct, AVX2DigitsMatchThePortableOnesBitForBit) {
    if (!isAvailable(QuantizedKernel::avx2)) GTEST_SKIP() << "the processor lacks AVX2";
    auto halves = [] {
        // A largest value of twice the digits' largest halves every value:
        // the odd integers become exact ties, of either sign.
        at::Tensor group = at::arange(1, 65, at::kFloat) * 2 - 1;
        group[63] = 2.0f * quantized::largestDigitValue;
        return group * at::where(at::arange(64) % 3 == 0, -1, 1);
    };
    struct Digits {
        const char* name;
        at::Tensor x;
    };
    at::Tensor special = at::randn({6 * 64});
    special.narrow(0, 0, 64).zero_();
    special[70] = std::numeric_limits<float>::quiet_NaN();
    special[140] = std::numeric_limits<float>::infinity();
    special.narrow(0, 192, 64)
        .copy_(at::pow(10.0, at::linspace(-30, 0, 64)) * at::randn({64}).sign());
    special.narrow(0, 256, 64).copy_(halves());
    const Digits cases[] = {
        {"one group", at::randn({64})},
        {"three groups", at::randn({192}) * 1e-3},
        {"seventeen groups", at::randn({17 * 64}) * 1e4},
        {"zeros, NaN, infinity, wide range, ties", special},
    };
    for (const Digits& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t columns = c.x.numel();
        const std::int64_t blocks = (columns + 127) / 128;
        std::vector<std::int8_t> portable(blocks * quantized::integerBlockBytes, 1);
        std::vector<std::int8_t> avx2(portable.size(), 2);
        std::vector<float> portableScales(blocks * 16, 1), avx2Scales(blocks * 16, 2);
        quantized::digitsForNibbles(c.x.data_ptr<float>(), columns, portable.data(),
                                    portableScales.data());
        quantized::digitsForNibblesAVX2(c.x.data_ptr<float>(), columns, avx2.data(),
                                        avx2Scales.data());
        EXPECT_EQ(portable, avx2);
        EXPECT_EQ(0, std::memcmp(portableScales.data(), avx2Scales.data(),
                                 portableScales.size() * sizeof(float)));
        // Made in the AVX2 integer kernel's order in one pass, as the portable
        // digits rearranged with their groups' scales.
        const std::int64_t groups = columns / quantized::integerGroupSize;
        quantized::pairDigitsForAVX2(portable.data(), blocks);
        std::vector<float> groupScales(groups, 1), pairedScales(groups, 2);
        quantized::groupScalesOfDigits(portableScales.data(), groups, groupScales.data());
        std::vector<std::int8_t> paired(portable.size(), 3);
        quantized::pairedDigitsForAVX2(c.x.data_ptr<float>(), columns, paired.data(),
                                       pairedScales.data());
        EXPECT_EQ(portable, paired);
        EXPECT_EQ(0, std::memcmp(groupScales.data(), pairedScales.data(),
                                 groupScales.size() * sizeof(float)));
    }
}

// Each output row is computed whole by one thread, so the thread count
// cannot change a result: products large enough to be split are checked bit
// for bit against one thread, on either side of the dispatch limit, where
// the blocked path takes over.
TEST(QuantizedProduct, ThreadsSplitRowsWithoutChangingResults) {
    for (int bits : {8, 4, 5}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        QuantizedTensor q = quantize(at::randn({3001, 512}), 64, bits);
        for (std::int64_t activations : {std::int64_t{1}, std::int64_t{3}, quantizedRowKernelLimit,
                                         quantizedRowKernelLimit + 1}) {
            SCOPED_TRACE(std::to_string(activations) + " rows of activations");
            at::Tensor x = at::randn({activations, 512});
            for (QuantizedKernel kernel :
                 {QuantizedKernel::portable, QuantizedKernel::avx2, QuantizedKernel::avx512,
                  QuantizedKernel::avx512vnni, QuantizedKernel::avxvnni}) {
                if (!isAvailable(kernel)) continue;
                at::Tensor one =
                    quantizedRowProduct(x, q.weight, q.scales, q.biases, 64, bits, kernel, 1);
                for (int threads : {2, 8}) {
                    EXPECT_TRUE(one.equal(quantizedRowProduct(x, q.weight, q.scales, q.biases, 64,
                                                              bits, kernel, threads)));
                }
            }
            at::Tensor reference =
                at::matmul(x, dequantize(q.weight, q.scales, q.biases, 64, bits).t());
            EXPECT_TRUE(allCloseRelative(
                quantizedBlockProduct(x, q.weight, q.scales, q.biases, 64, bits), reference, 1e-5));
            // Each block of weight rows is its own product, so the blocks
            // shared over threads give exactly what one thread gives.
            at::Tensor alone;
            {
                TensorThreadScope scope(1);
                alone = quantizedBlockProduct(x, q.weight, q.scales, q.biases, 64, bits);
            }
            {
                TensorThreadScope scope(8);
                EXPECT_TRUE(
                    alone.equal(quantizedBlockProduct(x, q.weight, q.scales, q.biases, 64, bits)));
            }
            EXPECT_TRUE(matchesFloatSums(quantizedMatmul(x, q.weight, q.scales, q.biases, 64, bits),
                                         reference, q, x, bits, 1e-5));
        }
    }
}

// Keeps the chunks an epilogue is handed and the products in them.
class RecordedChunks final : public RowProductEpilogue {
  public:
    RecordedChunks(std::int64_t multiple, std::int64_t rows, std::int64_t activations)
        : values(at::full({activations, rows}, -1.0f)), multiple_(multiple), rows_(rows) {}
    std::int64_t rowMultiple() const override { return multiple_; }
    void write(std::int64_t firstRow, std::int64_t rows, const float* products,
               std::int64_t activationRows) const override {
        const std::lock_guard<std::mutex> held(lock_);
        chunks.emplace_back(firstRow, rows);
        for (std::int64_t q = 0; q < activationRows; ++q) {
            std::copy_n(products + q * rows, rows, values.data_ptr<float>() + q * rows_ + firstRow);
        }
    }

    mutable std::vector<std::pair<std::int64_t, std::int64_t>> chunks;
    at::Tensor values;

  private:
    std::int64_t multiple_, rows_;
    mutable std::mutex lock_;
};

// Each chunk starts at a multiple of the rows the epilogue asks for and, but
// for the last, spans such a multiple; the chunks cover every row once, with
// the products the output tensor would hold.
TEST(QuantizedProduct, AnEpilogueIsHandedEveryRowOnceInWholeMultiples) {
    for (int bits : {8, 4}) {
        QuantizedTensor q = quantize(at::randn({1000, 512}), 64, bits);
        for (std::int64_t activations : {1, 3}) {
            const at::Tensor x = at::randn({activations, 512});
            const QuantizedKernel kernel = fastestQuantizedKernel();
            const at::Tensor expected =
                quantizedRowProduct(x, q.weight, q.scales, q.biases, 64, bits, kernel, 1);
            for (int threads : {1, 4}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(activations) +
                             " rows of activations, " + std::to_string(threads) + " threads");
                RecordedChunks recorded(96, 1000, activations);
                quantizedRowProduct(x, q.weight, q.scales, q.biases, 64, bits, kernel, threads,
                                    recorded);
                EXPECT_TRUE(recorded.values.equal(expected));
                std::sort(recorded.chunks.begin(), recorded.chunks.end());
                ASSERT_GT(recorded.chunks.size(), 1u);
                std::int64_t next = 0;
                for (const auto& [first, rows] : recorded.chunks) {
                    EXPECT_EQ(first, next);
                    EXPECT_EQ(first % 96, 0);
                    if (first + rows < 1000) {
                        EXPECT_EQ(rows % 96, 0) << first;
                    }
                    next = first + rows;
                }
                EXPECT_EQ(next, 1000);
            }
        }
    }
}

// The gated product and the product plus a residual, each made chunk by
// chunk on the threads that made its products, give what the product and
// then the gating or the sum give, bit for bit: on one thread and several
// (each chunk of gate rows beside the same up rows, the last chunk short of
// the others), for one and a few rows of activations, and on the blocked
// path, where a prompt's many rows are gated on several threads too. A
// residual the chunks cannot read in place is added afterwards.
TEST(QuantizedProduct, GatedAndSummedProductsEqualTheProductThenTheStep) {
    for (int bits : {8, 4}) {
        const std::int64_t width = 601;
        QuantizedTensor q = quantize(at::randn({2 * width, 256}), 64, bits);
        for (std::int64_t activations :
             {std::int64_t{1}, std::int64_t{3}, quantizedRowKernelLimit + 1, std::int64_t{300}}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(activations) +
                         " rows of activations");
            const at::Tensor x = at::randn({activations, 256});
            const at::Tensor residual = at::randn({activations, 2 * width});
            const at::Tensor across = at::randn({2 * width, activations}).t();
            const at::Tensor all = quantizedMatmul(x, q.weight, q.scales, q.biases, 64, bits);
            const at::Tensor gated =
                gateProducts(all.narrow(-1, 0, width), all.narrow(-1, width, width));
            for (int threads : {1, 4}) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                TensorThreadScope scope(threads);
                EXPECT_TRUE(
                    quantizedGatedMatmul(x, q.weight, q.scales, q.biases, 64, bits).equal(gated));
                EXPECT_TRUE(quantizedMatmulPlus(residual, x, q.weight, q.scales, q.biases, 64, bits)
                                .equal(residual + all));
                EXPECT_TRUE(quantizedMatmulPlus(across, x, q.weight, q.scales, q.biases, 64, bits)
                                .equal(across + all));
            }
        }
    }
    // The gating itself, against silu in double precision.
    const at::Tensor gates = at::randn({5, 7}) * 6;
    const at::Tensor ups = at::randn({5, 7});
    const at::Tensor g = gates.to(at::kDouble);
    EXPECT_TRUE(allCloseRelative(gateProducts(gates, ups),
                                 (g / (1 + at::exp(-g)) * ups.to(at::kDouble)).to(at::kFloat),
                                 1e-6));
}

// Jobs of every size from two callers at once (a second caller runs on its
// own thread while the first holds the workers); `job(chunks)` runs one and
// says how many of its chunks were not run or delivered exactly once.
template <class RunJob>
int wrongChunksFromTwoCallers(RunJob&& job) {
    std::atomic<int> wrong{0};
    auto jobs = [&](int seed) {
        for (int j = 0; j < 300; ++j) wrong += job(1 + (j * 7 + seed) % 97);
    };
    std::thread other([&] { jobs(3); });
    jobs(0);
    other.join();
    return wrong.load();
}

TEST(WorkerPool, RunsEveryChunkOnceAndPassesOnTheFirstFailure) {
    WorkerPool& pool = WorkerPool::shared();
    EXPECT_EQ(wrongChunksFromTwoCallers([&pool](std::int64_t chunks) {
                  std::vector<std::atomic<int>> runs(static_cast<std::size_t>(chunks));
                  pool.run(chunks, 8,
                           [&](std::int64_t chunk) { runs[static_cast<std::size_t>(chunk)]++; });
                  int wrong = 0;
                  for (const auto& count : runs) wrong += count.load() != 1;
                  return wrong;
              }),
              0);

    std::atomic<int> ran{0};
    try {
        pool.run(64, 8, [&](std::int64_t chunk) {
            ran++;
            if (chunk == 40) throw std::runtime_error("chunk 40");
        });
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "chunk 40");
    }
    EXPECT_EQ(ran.load(), 64);
    std::atomic<int> after{0};
    pool.run(16, 8, [&](std::int64_t) { after++; });
    EXPECT_EQ(after.load(), 16);
}

// A thread held up inside a chunk leaves the rest of its share to the others:
// here one chunk waits until every other chunk has run, which it cannot if
// the chunks after it wait for the thread that holds it.
TEST(WorkerPool, ChunksLeftByAHeldUpThreadAreTakenByTheOthers) {
    using namespace std::chrono_literals;
    std::atomic<int> others{0};
    std::atomic<bool> waitedOut{false};
    WorkerPool::shared().run(8, 2, [&](std::int64_t chunk) {
        if (chunk != 0) {
            others++;
            return;
        }
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (others.load() < 7) {
            if (std::chrono::steady_clock::now() > until) {
                waitedOut = true;
                return;
            }
            std::this_thread::yield();
        }
    });
    EXPECT_FALSE(waitedOut.load());
    EXPECT_EQ(others.load(), 7);
}

// A repeatable job's chunks are each delivered once, every one before run()
// returns; a chunk that throws is rethrown and the others still delivered.
TEST(WorkerPool, DeliversEveryChunkOfARepeatableJobOnceBeforeReturning) {
    struct Counted : WorkerPool::Job {
        Counted(std::int64_t chunks, std::int64_t failing)
            : Job(chunks, true), deliveries(static_cast<std::size_t>(chunks)), failing(failing) {}
        void run(std::int64_t chunk) override {
            if (chunk == failing) throw std::runtime_error("chunk " + std::to_string(chunk));
            if (deliver(chunk)) {
                if (chunk == failingWhileWriting) {
                    throw std::runtime_error("writing chunk " + std::to_string(chunk));
                }
                deliveries[static_cast<std::size_t>(chunk)]++;
                delivered(chunk);
            }
        }
        int wrong(std::int64_t except = -1) const {
            int count = 0;
            for (std::size_t c = 0; c < deliveries.size(); ++c) {
                count += static_cast<std::int64_t>(c) != except && deliveries[c].load() != 1;
            }
            return count;
        }
        std::vector<std::atomic<int>> deliveries;
        const std::int64_t failing;
        std::int64_t failingWhileWriting = -1;
    };
    EXPECT_EQ(wrongChunksFromTwoCallers([](std::int64_t chunks) {
                  auto job = std::make_shared<Counted>(chunks, -1);
                  WorkerPool::shared().run(job, 8);
                  return job->wrong();
              }),
              0);

    auto failing = std::make_shared<Counted>(64, 40);
    try {
        WorkerPool::shared().run(failing, 8);
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "chunk 40");
    }
    EXPECT_EQ(failing->wrong(40), 0);

    // A chunk that fails after its deliver(), while writing its result, is
    // rethrown too, instead of keeping the caller waiting for it.
    auto failingLate = std::make_shared<Counted>(64, -1);
    failingLate->failingWhileWriting = 21;
    try {
        WorkerPool::shared().run(failingLate, 8);
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "writing chunk 21");
    }
    EXPECT_EQ(failingLate->wrong(21), 0);
    auto after = std::make_shared<Counted>(16, -1);
    WorkerPool::shared().run(after, 8);
    EXPECT_EQ(after->wrong(), 0);
}

// A job whose workers' chunks are held until released, after run()
// returns: the caller runs them again itself.
struct HeldOnWorkers : WorkerPool::Job {
    HeldOnWorkers() : Job(8, true) {}
    void run(std::int64_t chunk) override {
        if (std::this_thread::get_id() != caller) {
            std::unique_lock<std::mutex> lock(mutex);
            workerStarted = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
            lateDelivery = deliver(chunk);
            if (lateDelivery) delivered(chunk);
            workerDone = true;
            changed.notify_all();
            return;
        }
        {
            // The caller's first chunk waits until a worker holds one.
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(5), [&] { return workerStarted; });
        }
        if (deliver(chunk)) {
            results[static_cast<std::size_t>(chunk)] = chunk + 1;
            delivered(chunk);
        }
    }
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool workerStarted = false, released = false, workerDone = false, lateDelivery = false;
    std::vector<std::int64_t> results = std::vector<std::int64_t>(8, 0);
};

// A worker descheduled inside a chunk does not hold the job up: the caller
// runs that chunk again and delivers it, and the worker's late result is
// dropped. Here the workers' chunks are held until after run() returns.
TEST(WorkerPool, RunsAgainAChunkHeldUpOnAWorker) {
    using namespace std::chrono_literals;
    auto job = std::make_shared<HeldOnWorkers>();
    WorkerPool::shared().run(job, 2);
    std::unique_lock<std::mutex> lock(job->mutex);
    EXPECT_TRUE(job->workerStarted);
    EXPECT_FALSE(job->workerDone);
    EXPECT_EQ(job->results, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    job->released = true;
    job->changed.notify_all();
    EXPECT_TRUE(job->changed.wait_for(lock, 20s, [&] { return job->workerDone; }));
    EXPECT_FALSE(job->lateDelivery);
}

// The workers keep the job they last took part in for its caller's thread to
// let go of; a job no caller takes back is let go of once the pool is idle,
// so that what it holds (a model's weights) does not outlast it. Here a
// worker is still inside its chunk when the caller returns, so the caller
// cannot take the job back.
TEST(WorkerPool, LetsGoOfAFinishedJobOnceIdle) {
    using namespace std::chrono_literals;
    WorkerPool pool;
    auto job = std::make_shared<HeldOnWorkers>();
    pool.run(job, 2);
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        ASSERT_TRUE(job->workerStarted);
        job->released = true;
        job->changed.notify_all();
        ASSERT_TRUE(job->changed.wait_for(lock, 20s, [&] { return job->workerDone; }));
    }
    const std::weak_ptr<HeldOnWorkers> held = job;
    job.reset();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!held.expired() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(held.expired()) << "an idle pool still holds the job it finished";
}

// A process that ends while a worker is still inside a chunk the caller
// already ran again does not tear down the statics of what the chunk runs
// (libtorch's, in the app) under it: the exit waits for the worker. The watch
// is made before the pool, so it is destroyed after the pool's exit handler.
TEST(WorkerPoolDeathTest, ExitWaitsForAWorkerStillInsideAChunk) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct ExitWatch {
        std::atomic<bool> inside{false};
        ~ExitWatch() {
            if (inside.load()) std::_Exit(3);
        }
    };
    struct HeldAtExit : WorkerPool::Job {
        explicit HeldAtExit(std::atomic<bool>& inside)
            : Job(8, true), inside(inside), caller(std::this_thread::get_id()) {}
        void run(std::int64_t chunk) override {
            using namespace std::chrono_literals;
            if (std::this_thread::get_id() != caller) {
                inside = true;
                std::this_thread::sleep_for(300ms);
                if (deliver(chunk)) delivered(chunk);
                inside = false;
                return;
            }
            const auto until = std::chrono::steady_clock::now() + 5s;
            while (!inside.load() && std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
            if (deliver(chunk)) delivered(chunk);
        }
        std::atomic<bool>& inside;
        const std::thread::id caller;
    };
    EXPECT_EXIT(
        {
            static ExitWatch watch;
            WorkerPool::shared().run(std::make_shared<HeldAtExit>(watch.inside), 2);
            std::exit(watch.inside.load() ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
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
    EXPECT_TRUE(matchesFloatSums(linear(x), at::matmul(x, floatWeight.t()) + bias, q, x, 4, 1e-5));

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

// A residual plus a layer's output, the sum made by the product's threads
// for a quantized layer without a bias, is the residual plus the output,
// bit for bit, with the bias where a layer has one.
TEST(QuantizedLayers, ResidualPlusALayerIsTheResidualPlusItsOutput) {
    for (auto [bits, bias] : {std::pair{0, false}, {0, true}, {8, false}, {4, false}, {4, true}}) {
        SCOPED_TRACE(std::to_string(bits) + (bias ? " bits with a bias" : " bits"));
        const auto layer = makeMaybeQuantizedLinear(256, 700, bias, 64, bits);
        if (bias) layer->updateParameters({{"bias", at::randn({700})}});
        for (std::int64_t rows : {std::int64_t{1}, std::int64_t{2}, quantizedRowKernelLimit + 1}) {
            const at::Tensor x = at::randn({rows, 1, 256});
            const at::Tensor residual = at::randn({rows, 1, 700});
            for (int threads : {1, 4}) {
                TensorThreadScope scope(threads);
                EXPECT_TRUE(residualPlus(residual, *layer, x).equal(residual + (*layer)(x)))
                    << rows << " rows, " << threads << " threads";
            }
        }
    }
}

}  // namespace
}  // namespace MLXCommon
