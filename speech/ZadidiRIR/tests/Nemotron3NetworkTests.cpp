/*
 * Checks a diarization network and its backend against an independent calculation. A small random
 * checkpoint is built in memory, with each network weight kept twice: once as the loader receives
 * it and once as plain floats for a reference written in double-precision loops. The same random
 * input then goes through both, and the largest difference must stay under a small tolerance.
 * Further tests compare the network with itself across padding, widening and thread counts, feed
 * the loader checkpoints altered one entry at a time, and check which configurations and input
 * sizes the backend refuses.
 */
#include "MLXCommon/Quantization.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TensorThreads.h"
#include "Nemotron3TestSupport.h"
#include "TemporaryFolder.h"
#include "ZadidiRIR/Nemotron3MLXBackend.h"
#include "ZadidiRIR/Nemotron3MLXNetwork.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZadidiRIR {
namespace {

using Matrix = std::vector<std::vector<double>>;
using Kind = Nemotron3DiarizationError::Kind;

// 64 wide, 4 heads of 16, 2 layers, 684 positions; 16 mel bins stacked by
// 4, so every linear layer's input is a multiple of the quantization group.
Nemotron3NetworkShape tinyShape() {
    Nemotron3NetworkShape s;
    s.melBins = 16;
    s.stack = 4;
    s.width = 64;
    s.heads = 4;
    s.layers = 2;
    s.feedForward = 128;
    s.headWidth = 64;
    s.speakers = 4;
    s.upsample = 4;
    s.positions = 684;
    return s;
}

// Keeps the first dimension as rows and flattens the rest into columns. The contiguous copy
// matters because the loop walks the raw pointer in row order. The first dimension must not be
// zero, since the -1 could not be inferred for an empty tensor.
Matrix toMatrix(const at::Tensor& t) {
    const at::Tensor c = t.to(at::kDouble).contiguous().reshape({t.size(0), -1});
    const double* data = c.data_ptr<double>();
    Matrix m(static_cast<std::size_t>(c.size(0)));
    for (std::size_t i = 0; i < m.size(); ++i) {
        m[i].assign(data + i * static_cast<std::size_t>(c.size(1)),
                    data + (i + 1) * static_cast<std::size_t>(c.size(1)));
    }
    return m;
}

std::vector<double> toVector(const at::Tensor& t) {
    const at::Tensor c = t.to(at::kDouble).contiguous().reshape({-1});
    return std::vector<double>(c.data_ptr<double>(), c.data_ptr<double>() + c.numel());
}

// A synthetic checkpoint in the file's own layout: w_qkv in full precision,
// the other linear layers quantized, feed-forward layers under their
// numbered names, the silence tensor and a stray tensor; and the float
// weights the reference reads (the quantized ones dequantized).
struct Checkpoint {
    // Keys and number formats here are those handed to loadNemotron3Network, so tests that alter a
    // checkpoint edit a copy of this map.
    MLXCommon::TensorMap file;
    std::map<std::string, at::Tensor> plain;  // by network path (linear1 / linear2 names)

    explicit Checkpoint(const Nemotron3NetworkShape& s, std::uint64_t seed = 3) {
        // Seeding makes the weights repeatable, but the draws happen in sequence: adding or
        // reordering a layer below changes the values of every tensor drawn after it.
        at::manual_seed(static_cast<std::int64_t>(seed));
        // Adds one layer to both maps. The two names differ only for the feed-forward layers,
        // which the file numbers as net.0 and net.3 while the network calls them linear1 and
        // linear2.
        auto linear = [&](const std::string& name, const std::string& stored, std::int64_t in,
                          std::int64_t out, bool bias, bool quantized) {
            // Dividing by the square root of the input width keeps the outputs at about the scale
            // of the inputs, so values do not grow from layer to layer.
            const at::Tensor w = at::randn({out, in}) / std::sqrt(static_cast<double>(in));
            if (quantized) {
                const auto q = MLXCommon::quantize(w, 64, 8);
                file[stored + ".weight"] = q.weight;
                file[stored + ".scales"] = q.scales;
                file[stored + ".biases"] = q.biases;
                // The reference gets the weights after the rounding of quantization, not the
                // original w. Otherwise the comparison would also measure quantization error, and
                // a tight tolerance could not hold.
                plain[name + ".weight"] =
                    MLXCommon::dequantize(q.weight, q.scales, q.biases, 64, 8);
            } else {
                file[stored + ".weight"] = w;
                plain[name + ".weight"] = w;
            }
            // Biases stay in float even for quantized layers, and the chained assignment gives
            // both maps the same tensor.
            if (bias) file[stored + ".bias"] = plain[name + ".bias"] = 0.1 * at::randn({out});
        };
        auto norm = [&](const std::string& name) {
            file[name + ".weight"] = plain[name + ".weight"] = 1 + 0.1 * at::randn({s.width});
            file[name + ".bias"] = plain[name + ".bias"] = 0.1 * at::randn({s.width});
        };
        linear("encoder.pre_encode.proj", "encoder.pre_encode.proj", s.stack * s.melBins, s.width,
               false, true);
        norm("encoder.embed_norm");
        for (std::int64_t l = 0; l < s.layers; ++l) {
            const std::string p = "encoder.layers." + std::to_string(l);
            norm(p + ".norm1");
            norm(p + ".norm2");
            // One projection yields query, key and value side by side, hence three times the
            // width. It has no bias and is the one linear layer left unquantized, so loading has
            // to cope with both kinds in one model.
            linear(p + ".attn.w_qkv", p + ".attn.w_qkv", s.width, 3 * s.width, false, false);
            linear(p + ".attn.out_proj", p + ".attn.out_proj", s.width, s.width, true, true);
            linear(p + ".ffn.linear1", p + ".ffn.net.0", s.width, s.feedForward, true, true);
            linear(p + ".ffn.linear2", p + ".ffn.net.3", s.feedForward, s.width, true, true);
        }
        norm("encoder.final_norm");
        const std::string h = "sortformer_modules.";
        linear(h + "encoder_proj", h + "encoder_proj", s.width, s.headWidth, true, true);
        // An asymmetric kernel: a wrong tap or channel order changes the result.
        file[h + "subpixel_upsample.weight"] = plain[h + "subpixel_upsample.weight"] =
            at::randn({s.headWidth * s.upsample, 3, s.headWidth}) / std::sqrt(3.0 * s.headWidth);
        file[h + "subpixel_upsample.bias"] = plain[h + "subpixel_upsample.bias"] =
            0.1 * at::randn({s.headWidth * s.upsample});
        linear(h + "first_hidden_to_hidden", h + "first_hidden_to_hidden", s.headWidth, s.headWidth,
               true, true);
        linear(h + "single_hidden_to_spks", h + "single_hidden_to_spks", s.headWidth, s.speakers,
               true, true);
        // Stored in half precision and only in the file map, because the reference never reads it;
        // the loader hands it back separately from the network.
        file[h + "learnable_sil_emb"] = at::randn({s.width}).to(at::kHalf);
        // Lies outside the encoder and sortformer_modules prefixes, and loading must still succeed
        // with it present. A stray name under the encoder prefix is refused instead, as a later
        // test shows.
        file["other.x"] = at::randn({3});
    }
    // Lookup uses at(), so a misspelt weight name throws instead of quietly adding an empty
    // tensor.
    Matrix m(const std::string& key) const { return toMatrix(plain.at(key)); }
    std::vector<double> v(const std::string& key) const { return toVector(plain.at(key)); }
};

// The network again in double-precision loops, straight from its definition.
struct Reference {
    const Nemotron3NetworkShape s;
    // Held by reference, so the checkpoint must outlive this object; the tests keep it in a local
    // variable for that reason.
    const Checkpoint& c;

    // Weights are indexed [output][input], so each output is the dot product of one weight row
    // with one input row. A null bias counts as zero.
    static Matrix linear(const Matrix& x, const Matrix& w, const std::vector<double>* b = nullptr) {
        Matrix y(x.size(), std::vector<double>(w.size()));
        for (std::size_t t = 0; t < x.size(); ++t)
            for (std::size_t o = 0; o < w.size(); ++o) {
                double sum = b ? (*b)[o] : 0.0;
                for (std::size_t i = 0; i < x[t].size(); ++i) sum += w[o][i] * x[t][i];
                y[t][o] = sum;
            }
        return y;
    }
    Matrix linear(const Matrix& x, const std::string& name, bool bias) const {
        // The vector needs a name of its own because the call below takes its address.
        const std::vector<double> b = bias ? c.v(name + ".bias") : std::vector<double>{};
        return linear(x, c.m(name + ".weight"), bias ? &b : nullptr);
    }
    // Layer normalization over each row separately. The variance divides by the full count, not
    // count minus one, and 1e-5 is added inside the square root so that a constant row does not
    // divide by zero.
    Matrix norm(const Matrix& x, const std::string& name) const {
        const auto w = c.v(name + ".weight");
        const auto b = c.v(name + ".bias");
        Matrix y = x;
        for (auto& row : y) {
            double mean = 0, var = 0;
            for (double v : row) mean += v;
            mean /= static_cast<double>(row.size());
            for (double v : row) var += (v - mean) * (v - mean);
            var /= static_cast<double>(row.size());
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = (row[i] - mean) / std::sqrt(var + 1e-5) * w[i] + b[i];
        }
        return y;
    }
    // The exact form of GELU through the error function, not the tanh approximation, which would
    // give slightly different numbers.
    static void gelu(Matrix& x) {
        for (auto& row : x)
            for (double& v : row) v = 0.5 * v * (1 + std::erf(v / std::sqrt(2.0)));
    }
    static void relu(Matrix& x) {
        for (auto& row : x)
            for (double& v : row) v = std::max(0.0, v);
    }
    // Rotary position encoding that pairs element j with element j + half, not with its neighbour.
    // Position 0 leaves the vector unchanged, as the cosine is 1 and the sine 0.
    std::vector<double> rope(std::vector<double> x, std::size_t position) const {
        const std::size_t d = x.size(), half = d / 2;
        std::vector<double> out(d);
        for (std::size_t j = 0; j < d; ++j) {
            // The remainder gives both members of a pair the same frequency. With d = 16, elements
            // 1 and 9 both use the exponent 2/16, so the inverse is 10000^-0.125, about 0.316
            // radians per position.
            const double inverse = 1.0 / std::pow(10000.0, static_cast<double>(2 * (j % half)) /
                                                               static_cast<double>(d));
            const double angle = static_cast<double>(position) * inverse;
            const double rotated = j < half ? -x[j + half] : x[j - half];
            out[j] = x[j] * std::cos(angle) + rotated * std::sin(angle);
        }
        return out;
    }
    // Multi-head attention in which rows from valid onwards are masked as keys but still computed
    // as queries. Their results are harmless to the valid rows, since no valid row gives them
    // weight.
    Matrix attention(const Matrix& x, const std::string& p, std::int64_t valid) const {
        // Columns are laid out as all queries, then all keys, then all values. With width 64 and
        // heads of 16, head 1 has its query in columns 16 to 31, its key in 80 to 95 and its value
        // in 144 to 159.
        const Matrix qkv = linear(x, p + ".w_qkv", false);
        const std::size_t t = x.size(), w = static_cast<std::size_t>(s.width);
        const std::size_t dh = static_cast<std::size_t>(s.headDimension());
        Matrix merged(t, std::vector<double>(w));
        for (std::size_t h = 0; h < static_cast<std::size_t>(s.heads); ++h) {
            std::vector<std::vector<double>> q(t), k(t);
            for (std::size_t i = 0; i < t; ++i) {
                // Queries and keys are rotated by their row index; the values are read unrotated
                // further down.
                q[i] = rope({qkv[i].begin() + h * dh, qkv[i].begin() + (h + 1) * dh}, i);
                k[i] = rope({qkv[i].begin() + w + h * dh, qkv[i].begin() + w + (h + 1) * dh}, i);
            }
            for (std::size_t i = 0; i < t; ++i) {
                std::vector<double> score(t);
                double most = -1e300;
                for (std::size_t j = 0; j < t; ++j) {
                    double dot = 0;
                    for (std::size_t d = 0; d < dh; ++d) dot += q[i][d] * k[j][d];
                    // Padding keys are pushed down by 10000 instead of being removed. Next to a
                    // valid key their weight underflows to zero, while with no valid key at all
                    // every score drops equally and the softmax stays defined.
                    score[j] = dot / std::sqrt(static_cast<double>(dh)) +
                               (static_cast<std::int64_t>(j) < valid ? 0.0 : -10000.0);
                    most = std::max(most, score[j]);
                }
                double total = 0;
                // Subtracting the largest score first makes the biggest term exactly 1, so the
                // total is never zero. With valid = 0 every score is near -10000, and a direct
                // exponential would underflow and lead to 0/0. The assignment inside the sum also
                // replaces each score with its unnormalized weight.
                for (double& v : score) total += (v = std::exp(v - most));
                for (std::size_t d = 0; d < dh; ++d) {
                    double sum = 0;
                    for (std::size_t j = 0; j < t; ++j)
                        sum += score[j] / total * qkv[j][2 * w + h * dh + d];
                    merged[i][h * dh + d] = sum;
                }
            }
        }
        return linear(merged, p + ".out_proj", true);
    }
    // Adds in place, for the residual connections; y must be at least as large as x in both
    // dimensions.
    static void add(Matrix& x, const Matrix& y) {
        for (std::size_t i = 0; i < x.size(); ++i)
            for (std::size_t j = 0; j < x[i].size(); ++j) x[i][j] += y[i][j];
    }
    // Runs everything after the pre-encoder. The first result holds upsample rows per input row,
    // the second one row per input row.
    std::pair<Matrix, Matrix> head(const Matrix& packed, std::int64_t valid) const {
        Matrix h = norm(packed, "encoder.embed_norm");
        for (std::int64_t l = 0; l < s.layers; ++l) {
            const std::string p = "encoder.layers." + std::to_string(l);
            // Normalization applies to the branch input only, and the result is added to the
            // unnormalized h. Normalizing h itself would be a different network.
            add(h, attention(norm(h, p + ".norm1"), p + ".attn", valid));
            Matrix f = linear(norm(h, p + ".norm2"), p + ".ffn.linear1", true);
            gelu(f);
            add(h, linear(f, p + ".ffn.linear2", true));
        }
        h = norm(h, "encoder.final_norm");
        const Matrix e = linear(h, "sortformer_modules.encoder_proj", true);
        // Flattened in row order, so the weight for output o, tap and input channel ch sits at (o
        // * 3 + tap) * tf + ch.
        const std::vector<double> kernel =
            c.v("sortformer_modules.subpixel_upsample.weight");  // [out, 3, in]
        const auto bias = c.v("sortformer_modules.subpixel_upsample.bias");
        const std::size_t t = e.size(), tf = static_cast<std::size_t>(s.headWidth),
                          up = static_cast<std::size_t>(s.upsample);
        Matrix frames(t * up, std::vector<double>(tf));
        for (std::size_t i = 0; i < t; ++i)
            for (std::size_t o = 0; o < tf * up; ++o) {
                double sum = bias[o];
                for (int tap = 0; tap < 3; ++tap) {
                    // Taps 0, 1 and 2 read the previous, current and next row. Neighbours beyond
                    // either end are skipped, which equals padding the sequence with one zero row
                    // on each side.
                    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) + tap - 1;
                    if (at < 0 || at >= static_cast<std::ptrdiff_t>(t)) continue;
                    for (std::size_t ch = 0; ch < tf; ++ch)
                        sum += kernel[(o * 3 + static_cast<std::size_t>(tap)) * tf + ch] *
                               e[static_cast<std::size_t>(at)][ch];
                }
                // Each block of tf outputs becomes one finer frame. With tf = 64 and up = 4,
                // output 130 of row 5 lands in frame 5 * 4 + 2 = 22, channel 2.
                frames[i * up + o / tf][o % tf] = sum;  // 10 ms frame i*up + group
            }
        relu(frames);
        Matrix hidden = linear(frames, "sortformer_modules.first_hidden_to_hidden", true);
        relu(hidden);
        Matrix high = linear(hidden, "sortformer_modules.single_hidden_to_spks", true);
        // Sigmoid for frames that come from valid rows, exact zero for the rest. With 40 valid
        // rows and an upsampling of 4, frames 0 to 159 get probabilities and 160 onwards are zero.
        for (std::size_t f = 0; f < high.size(); ++f)
            for (double& v : high[f])
                v = static_cast<std::int64_t>(f) < valid * s.upsample ? 1 / (1 + std::exp(-v))
                                                                      : 0.0;
        // Each coarse row is the mean of its up fine frames, taken after the sigmoid and the
        // zeroing, so padding rows average to exactly zero.
        Matrix low(t, std::vector<double>(static_cast<std::size_t>(s.speakers), 0.0));
        for (std::size_t f = 0; f < high.size(); ++f)
            for (std::size_t k = 0; k < low[0].size(); ++k)
                low[f / up][k] += high[f][k] / static_cast<double>(up);
        return {high, low};
    }
};

// Largest absolute difference over all elements. Leading dimensions of the tensor are folded into
// rows of the expected width, and the expected matrix must have at least as many rows as result.
double worstDifference(const at::Tensor& actual, const Matrix& expected) {
    const Matrix a = toMatrix(actual.reshape({-1, static_cast<std::int64_t>(expected[0].size())}));
    double worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].size(); ++j)
            worst = std::max(worst, std::abs(a[i][j] - expected[i][j]));
    return worst;
}

TEST(Nemotron3MLXNetwork, ASyntheticCheckpointMatchesThePlainLoopReference) {
    const Nemotron3NetworkShape shape = tinyShape();
    const Checkpoint checkpoint(shape);
    const Nemotron3LoadedNetwork loaded =
        loadNemotron3Network(checkpoint.file, shape, "model.safetensors");
    // Exact equality is fair here, because widening half precision to float loses nothing.
    EXPECT_EQ(loaded.learnedSilenceEmbedding.size(), 64u);
    EXPECT_EQ(loaded.learnedSilenceEmbedding[5],
              checkpoint.file.at("sortformer_modules.learnable_sil_emb")[5].item<float>());
    // w_qkv stayed full precision; the others are packed.
    const auto params = loaded.network->namedParameters();
    std::map<std::string, at::Tensor> byName(params.begin(), params.end());
    EXPECT_EQ(byName.at("encoder.layers.0.attn.w_qkv.weight").scalar_type(), at::kFloat);
    // Integer storage shows that the layer kept its packed codes, and a missing scales entry below
    // shows that w_qkv was never quantized.
    EXPECT_EQ(byName.at("encoder.layers.1.ffn.linear1.weight").scalar_type(), at::kInt);
    EXPECT_EQ(byName.count("encoder.layers.0.attn.w_qkv.scales"), 0u);

    at::NoGradGuard noGrad;
    at::manual_seed(11);
    const Reference reference{shape, checkpoint};
    // Pre-encoder: 4 stacked frames of 16 bins per row.
    const at::Tensor mel = at::randn({1, 24, 16});
    const at::Tensor embedded = loaded.network->encoder().preEncode()(mel);
    Matrix rows(6);
    const Matrix frames = toMatrix(mel[0]);
    for (std::size_t r = 0; r < 6; ++r)
        for (std::size_t f = 0; f < 4; ++f)
            rows[r].insert(rows[r].end(), frames[4 * r + f].begin(), frames[4 * r + f].end());
    EXPECT_LT(
        worstDifference(embedded[0],
                        Reference::linear(rows, checkpoint.m("encoder.pre_encode.proj.weight"))),
        1e-4);

    // The head over 48 packed frames, of which 40 are valid.
    const at::Tensor packed = at::randn({1, 48, 64});
    // 48 rows become 48 * 4 = 192 fine frames, and the 8 padding rows check the masking as well as
    // the arithmetic.
    const auto out = loaded.network->inferHead(packed, 40);
    const auto [high, low] = reference.head(toMatrix(packed[0]), 40);
    EXPECT_EQ(out.high.sizes(), (at::IntArrayRef{1, 192, 4}));
    EXPECT_EQ(out.low.sizes(), (at::IntArrayRef{1, 48, 4}));
    EXPECT_LT(worstDifference(out.high[0], high), 1e-4);
    EXPECT_LT(worstDifference(out.low[0], low), 1e-4);
}

TEST(Nemotron3MLXNetwork, ValidRowsAloneAndWeightsWidenedAtLoadGiveTheSameOutputs) {
    const Nemotron3NetworkShape shape = tinyShape();
    const Checkpoint checkpoint(shape);
    const auto packed = loadNemotron3Network(checkpoint.file, shape, "model.safetensors");
    const auto widened = loadNemotron3Network(checkpoint.file, shape, "model.safetensors", true);
    const auto params = widened.network->namedParameters();
    // With the last argument set, even the layers stored as packed integers must come out as float
    // parameters.
    EXPECT_TRUE(std::all_of(params.begin(), params.end(),
                            [](const auto& p) { return p.second.scalar_type() == at::kFloat; }));
    at::NoGradGuard noGrad;
    at::manual_seed(2);
    const at::Tensor x = at::randn({1, 48, 64});
    // Covers no valid rows, a single one, an ordinary count, one short of full and completely
    // full, where the masked and the shortened calculation are most likely to part ways.
    for (std::int64_t valid : {0, 1, 30, 47, 48}) {
        SCOPED_TRACE(valid);
        const auto all = packed.network->inferHead(x, valid);
        // Takes the same full input, yet must return outputs of full size that agree with the
        // masked run, padding included.
        const auto rows = packed.network->inferHeadOnValidRows(x, valid);
        EXPECT_EQ(rows.high.sizes(), all.high.sizes());
        EXPECT_LT((rows.high - all.high).abs().max().item<float>(), 1e-5f);
        EXPECT_LT((rows.low - all.low).abs().max().item<float>(), 1e-5f);
        // The looser tolerance allows for the different arithmetic of packed and widened weights;
        // the comparison above uses the same weights on both sides.
        const auto plain = widened.network->inferHead(x, valid);
        EXPECT_LT((plain.high - all.high).abs().max().item<float>(), 1e-4f);
    }
}

// Long enough that the packed layers are widened for the call, their
// products cut into pieces on the pool and the heads attended one by one.
TEST(Nemotron3MLXNetwork, OneAndFourThreadsGiveTheSameHead) {
    const Nemotron3NetworkShape shape = tinyShape();
    const Checkpoint checkpoint(shape);
    const auto loaded = loadNemotron3Network(checkpoint.file, shape, "model.safetensors");
    at::NoGradGuard noGrad;
    at::manual_seed(5);
    const at::Tensor x = at::randn({1, 600, 64});
    const auto run = [&](int threads) {
        // Named so that it lives until inferHead has returned; an unnamed temporary would be
        // destroyed before the call.
        const MLXCommon::TensorThreadScope scope(threads);
        return loaded.network->inferHead(x, 590);
    };
    const auto one = run(1);
    const auto four = run(4);
    EXPECT_LT((one.high - four.high).abs().max().item<float>(), 1e-5f);
    EXPECT_LT((one.low - four.low).abs().max().item<float>(), 1e-5f);
    // Agreement between thread counts alone would also pass if both were wrong in the same way, so
    // each run is tied to the reference through one of its outputs.
    const auto [high, low] = Reference{shape, checkpoint}.head(toMatrix(x[0]), 590);
    EXPECT_LT(worstDifference(one.high[0], high), 1e-4);
    EXPECT_LT(worstDifference(four.low[0], low), 1e-4);
}

TEST(Nemotron3MLXNetwork, CheckpointsThatDoNotFitAreIncompatibleWeights) {
    const Nemotron3NetworkShape shape = tinyShape();
    struct Case {
        const char* name;
        // Makes a single alteration to a good checkpoint; the error message must then contain the
        // text in says.
        std::function<void(MLXCommon::TensorMap&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"stray encoder tensor", [](auto& w) { w["encoder.x"] = at::zeros({2}); }, "encoder.x"},
        {"missing tensor", [](auto& w) { w.erase("encoder.final_norm.bias"); },
         "encoder.final_norm.bias"},
        {"mis-shaped tensor", [](auto& w) { w["encoder.embed_norm.weight"] = at::ones({63}); },
         "encoder.embed_norm.weight"},
        {"quantized weight of the wrong width",
         [](auto& w) {
             // 64 inputs at 8 bits fill 16 words of 32 bits, so 8 words per row is half of what
             // the layer needs. The error is expected to name linear1, the network's path, and not
             // the net.0 key from the file.
             w["encoder.layers.0.ffn.net.0.weight"] = at::zeros({128, 8}, at::kInt);
         },
         "encoder.layers.0.ffn.linear1"},
        {"no silence", [](auto& w) { w.erase("sortformer_modules.learnable_sil_emb"); },
         "learnable silence embedding is missing"},
        {"short silence",
         [](auto& w) { w["sortformer_modules.learnable_sil_emb"] = at::zeros({63}); },
         "learnable silence embedding must contain 64 values"},
    };
    const Checkpoint checkpoint(shape);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied for each case so that alterations do not pile up. The tensors themselves may be
        // shared, which is fine as the cases replace or erase entries and never write into a
        // tensor.
        MLXCommon::TensorMap weights = checkpoint.file;
        c.change(weights);
        try {
            loadNemotron3Network(weights, shape, "model.safetensors");
            // Records a failure without throwing, so reaching it means that loading wrongly
            // succeeded, and the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const Nemotron3DiarizationError& error) {
            EXPECT_EQ(error.kind(), Kind::incompatibleWeights);
            EXPECT_NE(error.message().find(c.says), std::string::npos) << error.message();
        }
    }
    // Names already in the network's own form load as well.
    MLXCommon::TensorMap renamed;
    for (const auto& [key, tensor] : checkpoint.file) {
        std::string name = key;
        // The pattern is 11 characters long including both dots, so
        // "encoder.layers.0.ffn.net.0.weight" becomes "encoder.layers.0.ffn.linear1.weight".
        if (auto at = name.find(".ffn.net.0."); at != std::string::npos)
            name.replace(at, 11, ".ffn.linear1.");
        if (auto at = name.find(".ffn.net.3."); at != std::string::npos)
            name.replace(at, 11, ".ffn.linear2.");
        renamed[name] = tensor;
    }
    EXPECT_NO_THROW(loadNemotron3Network(renamed, shape, "model.safetensors"));
}

nlohmann::json artifactConfig() {
    return testing::nemotron3ArtifactConfig();
}

TEST(Nemotron3MLXBackend, NeedsAffineGroup64Int8WeightsAndTheirFile) {
    testing::TemporaryFolder folder;
    struct Case {
        const char* name;
        nlohmann::json quantization;
    };
    // Each entry departs from the accepted settings in its own way; leaving the mode out is
    // refused just like a wrong value.
    const Case cases[] = {
        {"group 32", {{"group_size", 32}, {"bits", 8}, {"mode", "affine"}}},
        {"4 bits", {{"group_size", 64}, {"bits", 4}, {"mode", "affine"}}},
        {"no mode", {{"group_size", 64}, {"bits", 8}}},
        {"empty", nlohmann::json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json config = artifactConfig();
        config["quantization"] = c.quantization;
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the backend reads it. Each case overwrites the previous one.
        std::ofstream(folder / "config.json") << config.dump();
        try {
            Nemotron3MLXBackend backend(folder.path());
            ADD_FAILURE() << "loaded";
        } catch (const Nemotron3DiarizationError& error) {
            EXPECT_EQ(error.userDescription(),
                      "Invalid Nemotron 3 artifact configuration: MLX runtime requires affine "
                      "group-64 INT8 weights");
        }
    }
    // The unaltered configuration gets past the quantization check, so the next obstacle is the
    // weights file, which is never written to the folder. The error must carry its full path.
    std::ofstream(folder / "config.json") << artifactConfig().dump();
    try {
        Nemotron3MLXBackend backend(folder.path());
        ADD_FAILURE() << "loaded";
    } catch (const Nemotron3DiarizationError& error) {
        EXPECT_EQ(error.kind(), Kind::missingArtifact);
        EXPECT_EQ(error.message(), (folder / "model.safetensors").string());
    }
}

TEST(Nemotron3MLXBackend, PaddingFramesComeOutZeroAndWrongSizesAreRefused) {
    // The exported geometry with one layer of random weights.
    Nemotron3NetworkShape shape;
    shape.layers = 1;
    auto network = std::make_shared<Nemotron3MLXNetwork>(shape);
    // Built from a network in memory, so no artifact folder is needed. The 512 silence values
    // match the width of the packed rows below.
    Nemotron3MLXBackend backend(network, std::vector<float>(512, 0.5f));
    at::manual_seed(5);
    const at::Tensor packedTensor = at::randn({684 * 512});
    const std::vector<float> packed(packedTensor.data_ptr<float>(),
                                    packedTensor.data_ptr<float>() + packedTensor.numel());

    const Nemotron3HeadOutput out = backend.predictHead(packed, 300);
    // 684 rows * 8 fine frames * 8 speakers = 43776 values, and 684 * 8 = 5472 for the coarse
    // output.
    ASSERT_EQ(out.high.size(), 43776u);
    ASSERT_EQ(out.low.size(), 5472u);
    // 300 valid rows cover 300 * 8 = 2400 fine frames of 8 speakers each, so everything from value
    // 19200 onwards belongs to padding.
    EXPECT_TRUE(std::all_of(out.high.begin() + 2400 * 8, out.high.end(),
                            [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(
        std::all_of(out.low.begin() + 300 * 8, out.low.end(), [](float v) { return v == 0.0f; }));
    // Without this check, an output made up entirely of zeros would satisfy the padding checks
    // above.
    EXPECT_TRUE(std::any_of(out.high.begin(), out.high.begin() + 2400 * 8,
                            [](float v) { return v > 0.0f; }));

    // Zero valid rows is an accepted input, unlike -1 below, and yields zeros throughout.
    const Nemotron3HeadOutput none = backend.predictHead(packed, 0);
    EXPECT_TRUE(std::all_of(none.high.begin(), none.high.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(none.low.begin(), none.low.end(), [](float v) { return v == 0.0f; }));

    // 3040 frames * 128 bins = 389120 values go in; stacking by 8 leaves 380 rows of 512, which is
    // 194560 values.
    EXPECT_EQ(backend.preencode(std::vector<float>(389120, 0.25f)).size(), 194560u);
    // The limits are probed by one step: one value short of 389120, one short of 684 * 512 =
    // 350208, one valid row more than 684 and one less than zero.
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"MLX pre-encoder expects 3040 × 128 values",
         [&] { backend.preencode(std::vector<float>(389119)); }},
        {"MLX head received invalid packed embeddings",
         [&] { backend.predictHead(std::vector<float>(350207), 10); }},
        {"MLX head received invalid packed embeddings", [&] { backend.predictHead(packed, 685); }},
        {"MLX head received invalid packed embeddings", [&] { backend.predictHead(packed, -1); }},
    };
    for (const auto& [message, call] : refused) {
        SCOPED_TRACE(message);
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const Nemotron3DiarizationError& error) {
            EXPECT_EQ(error.kind(), Kind::runtime);
            EXPECT_EQ(error.message(), message);
        }
    }
}

}  // namespace
}  // namespace ZadidiRIR
