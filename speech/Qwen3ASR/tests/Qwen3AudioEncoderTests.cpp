/*
 * Compares the audio encoder with a second implementation made of plain loops over doubles, then
 * tests the properties that make its faster evaluation valid. Spectrogram frames are cut into
 * chunks, shrunk eightfold in time by three convolutions, given positions and passed through
 * attention layers that see one window of rows at a time. Tests fill the encoder with seeded
 * random parameters first, because the reference copies the parameters when it is built. Further
 * tests cover thread counts, half-precision matrices, empty input and parameter names.
 */
#include "MLXCommon/TensorThreads.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3TestSupport.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Qwen3ASR {
namespace {

using Matrix = std::vector<std::vector<double>>;  // [rows][columns]

Qwen3AudioEncoderConfig tinyConfig() {
    return testing::tinyEncoderConfig();
}

// Every parameter drawn at a scale that keeps activations near 1. Random
// kernels are asymmetric along both axes, so a swapped row/time or
// channel/row order shows in the comparison.
void randomize(Qwen3AudioEncoder& encoder, std::uint64_t seed) {
    // Seeding first makes the values depend only on the seed and on the order in which parameters
    // are listed. Calling this after a Reference has been built would leave that reference with
    // the old values.
    at::manual_seed(seed);
    for (auto& [name, tensor] : encoder.namedParameters()) {
        // The number of inputs that feed one output. A kernel of shape [8, 3, 3, 8] has 576 / 8 =
        // 72, so its values are divided by about 8.5. Without this, sums would grow with layer
        // width and the differences would be hard to judge. Vectors are not scaled.
        const std::int64_t fanIn = tensor.dim() == 1 ? 1 : tensor.numel() / tensor.size(0);
        // Copied in place, so the tensor keeps its own type: a half-precision matrix stores the
        // rounded draw.
        tensor.copy_(at::randn(tensor.sizes()) / std::sqrt(static_cast<double>(fanIn)));
        // Norm weights multiply, so they are moved to lie around 1, while norm biases stay around
        // 0. The final norm is called ln_post and does not contain "norm", hence the second
        // search.
        if (name.find("norm") != std::string::npos || name.find("ln_post") != std::string::npos) {
            tensor.add_(name.ends_with("weight") ? 1.0 : 0.0);
        }
    }
}

// The forward pass written out step by step with a dense block mask, in
// double precision.
class Reference {
  public:
    explicit Reference(const Qwen3AudioEncoder& encoder) : config_(encoder.config()) {
        for (auto& [name, tensor] : encoder.namedParameters()) {
            // Widening to double is exact, so the reference works with the very values the encoder
            // holds, rounding to half precision included. The contiguous copy is needed because
            // the elements are read through a raw pointer in row order.
            at::Tensor t = tensor.to(at::kDouble).contiguous();
            parameters_[name] =
                std::vector<double>(t.data_ptr<double>(), t.data_ptr<double>() + t.numel());
        }
    }

    // Rows entering the first layer, [N][D].
    Matrix embed(const Matrix& spectrogram) const {  // [128][T]
        const int frames = static_cast<int>(spectrogram[0].size());
        const int chunk = static_cast<int>(2 * config_.nWindow);
        // Rounds up, so a remainder gets a chunk of its own: 250 frames with chunks of 100 make 3.
        const int count = (frames + chunk - 1) / chunk;
        // Several chunks share one length, and the last is filled up with zeros. A single chunk
        // keeps its own length, so a clip of 7 frames is convolved as 7 and not as 100.
        const int longest = count > 1 ? chunk : frames;
        Matrix rows;
        for (int c = 0; c < count; ++c) {
            const int start = c * chunk;
            const int length = std::min(chunk, frames - start);
            std::vector<Matrix> x(1, Matrix(128, std::vector<double>(longest, 0.0)));
            for (int m = 0; m < 128; ++m) {
                for (int t = 0; t < length; ++t) x[0][m][t] = spectrogram[m][start + t];
            }
            x = conv(x, "conv2d1");
            x = conv(x, "conv2d2");
            x = conv(x, "conv2d3");
            const int width = static_cast<int>(x[0][0].size());
            const int melRows = static_cast<int>(x[0].size());
            // Three convolutions each halve the time axis, rounding up: 100 becomes 50, 25, 13,
            // and (100 + 7) / 8 is 13 too. For a last chunk of 50 frames this keeps 7 rows and
            // drops the ones that come from padding alone.
            const int valid = (length + 7) / 8;
            for (int w = 0; w < valid; ++w) {
                std::vector<double> feature;
                // Channels vary slowest and mel rows fastest. The 128 mel rows shrink to 16, and
                // with 8 channels that gives the 128 inputs of conv_out. Another order would have
                // the same length and be caught only through the values.
                for (std::size_t ch = 0; ch < x.size(); ++ch) {
                    for (int r = 0; r < melRows; ++r) feature.push_back(x[ch][r][w]);
                }
                std::vector<double> row = linear(feature, "conv_out", false);
                const int half = static_cast<int>(config_.dModel / 2);
                for (int j = 0; j < half; ++j) {
                    // w counts rows within the chunk, so positions start again at 0 in each one.
                    // The rates fall geometrically from 1 at j = 0 to 1/10000 at j = half - 1.
                    // Sines fill the first half of the row and cosines the second.
                    const double angle = w * std::exp(j * -std::log(10000.0) / (half - 1));
                    row[j] += std::sin(angle);
                    row[half + j] += std::cos(angle);
                }
                rows.push_back(row);
            }
            (void)width;
        }
        return rows;
    }

    Matrix forward(const Matrix& spectrogram) const {
        Matrix x = embed(spectrogram);
        const std::vector<int> window = windowIds(x.size());
        for (int l = 0; l < config_.encoderLayers; ++l) {
            const std::string p = "layers." + std::to_string(l) + ".";
            // Normalisation applies to a copy, and the attention result is added to the rows as
            // they were before it. Normalising x itself would change the residual path.
            Matrix normed = x;
            for (auto& row : normed) row = layerNorm(row, p + "self_attn_layer_norm");
            Matrix attended = attention(normed, window, p + "self_attn.");
            for (std::size_t i = 0; i < x.size(); ++i) {
                for (std::size_t d = 0; d < x[i].size(); ++d) x[i][d] += attended[i][d];
            }
            for (auto& row : x) {
                // The same pattern for the feed-forward part, row by row: normalise, widen, GELU,
                // narrow, then add to the row that came in.
                std::vector<double> inner =
                    linear(layerNorm(row, p + "final_layer_norm"), p + "fc1");
                for (double& v : inner) v = gelu(v);
                const std::vector<double> outer = linear(inner, p + "fc2");
                for (std::size_t d = 0; d < row.size(); ++d) row[d] += outer[d];
            }
        }
        // No residual here, since proj2 changes the row to the output width.
        for (auto& row : x) {
            std::vector<double> h = linear(layerNorm(row, "ln_post"), "proj1");
            for (double& v : h) v = gelu(v);
            row = linear(h, "proj2");
        }
        return x;
    }

  private:
    // The exact form with the error function, not the tanh approximation, whose deviation could
    // exceed the tolerance of the comparison.
    static double gelu(double v) { return 0.5 * v * (1 + std::erf(v / std::sqrt(2.0))); }

    // x [in][rows][time] -> [out][ceil(rows/2)][ceil(time/2)], GELU applied.
    std::vector<Matrix> conv(const std::vector<Matrix>& x, const std::string& name) const {
        const std::vector<double>& w = parameters_.at(name + ".weight");  // [O][3][3][I]
        const std::vector<double>& b = parameters_.at(name + ".bias");
        const int in = static_cast<int>(x.size());
        const int height = static_cast<int>(x[0].size());
        const int width = static_cast<int>(x[0][0].size());
        const int out = static_cast<int>(b.size());
        // Stride 2 with one row of padding on each side gives half the size, rounded up: 25
        // becomes 13.
        const int h2 = (height + 1) / 2, w2 = (width + 1) / 2;
        std::vector<Matrix> y(out, Matrix(h2, std::vector<double>(w2)));
        for (int o = 0; o < out; ++o) {
            for (int r = 0; r < h2; ++r) {
                for (int t = 0; t < w2; ++t) {
                    double sum = b[o];
                    for (int kr = 0; kr < 3; ++kr) {
                        for (int kt = 0; kt < 3; ++kt) {
                            // The kernel is centred on position 2 * r, so kr = 0 at r = 0 looks at
                            // row -1. Positions outside the input are skipped, which equals
                            // padding with zeros.
                            const int sr = 2 * r + kr - 1, st = 2 * t + kt - 1;
                            if (sr < 0 || sr >= height || st < 0 || st >= width) continue;
                            for (int i = 0; i < in; ++i) {
                                // Kernels are stored with the input channel last, so the offset
                                // runs over output, kernel row, kernel time and then input
                                // channel.
                                sum += w[((o * 3 + kr) * 3 + kt) * in + i] * x[i][sr][st];
                            }
                        }
                    }
                    y[o][r][t] = gelu(sum);
                }
            }
        }
        return y;
    }

    // The output width follows from the weight's size and the input's length, with the matrix
    // stored one output after another. Callers pass bias = false for conv_out, which has no bias
    // entry, since looking one up would throw.
    std::vector<double> linear(const std::vector<double>& x, const std::string& name,
                               bool bias = true) const {
        const std::vector<double>& w = parameters_.at(name + ".weight");
        const std::size_t outputs = w.size() / x.size();
        std::vector<double> y(outputs, 0.0);
        for (std::size_t o = 0; o < outputs; ++o) {
            if (bias) y[o] = parameters_.at(name + ".bias")[o];
            for (std::size_t i = 0; i < x.size(); ++i) y[o] += w[o * x.size() + i] * x[i];
        }
        return y;
    }

    // The variance is divided by the full count, not by one less, and the epsilon is added under
    // the root, so a constant row gives zeros times the weight plus the bias.
    std::vector<double> layerNorm(const std::vector<double>& x, const std::string& name) const {
        double mean = 0, variance = 0;
        for (double v : x) mean += v;
        mean /= x.size();
        for (double v : x) variance += (v - mean) * (v - mean);
        variance /= x.size();
        const std::vector<double>& w = parameters_.at(name + ".weight");
        const std::vector<double>& b = parameters_.at(name + ".bias");
        std::vector<double> y(x.size());
        for (std::size_t d = 0; d < x.size(); ++d) {
            y[d] = (x[d] - mean) / std::sqrt(variance + config_.layerNormEps) * w[d] + b[d];
        }
        return y;
    }

    // Window index of every output row: windows of 13 * 8 rows from the start.
    std::vector<int> windowIds(std::size_t rows) const {
        std::vector<int> ids(rows);
        // Row 103 still belongs to window 0 and row 104 opens window 1, so 130 rows give a full
        // window and one of 26.
        for (std::size_t i = 0; i < rows; ++i) ids[i] = static_cast<int>(i / 104);
        return ids;
    }

    Matrix attention(const Matrix& x, const std::vector<int>& window, const std::string& p) const {
        Matrix q, k, v;
        for (const auto& row : x) {
            q.push_back(linear(row, p + "q_proj"));
            k.push_back(linear(row, p + "k_proj"));
            v.push_back(linear(row, p + "v_proj"));
        }
        const std::size_t n = x.size();
        const int heads = static_cast<int>(config_.encoderAttentionHeads);
        const int headDim = static_cast<int>(config_.dModel) / heads;
        Matrix merged(n, std::vector<double>(config_.dModel, 0.0));
        for (int h = 0; h < heads; ++h) {
            for (std::size_t i = 0; i < n; ++i) {
                std::vector<double> scores(n);
                // Lower than any possible score, masked ones near -1e9 included, so the first
                // score always replaces it.
                double largest = -1e300;
                for (std::size_t j = 0; j < n; ++j) {
                    double s = 0;
                    for (int d = 0; d < headDim; ++d)
                        s += q[i][h * headDim + d] * k[j][h * headDim + d];
                    // Other windows are masked by a large negative term and not skipped, as a
                    // dense mask would do it. After the softmax such a weight is zero in double
                    // precision.
                    scores[j] = s / std::sqrt(static_cast<double>(headDim)) +
                                (window[i] == window[j] ? 0.0 : -1e9);
                    largest = std::max(largest, scores[j]);
                }
                double total = 0;
                // Subtracting the largest score leaves every exponent at or below 0, so exp cannot
                // overflow and at least one term is 1. The total is therefore never zero. The
                // scores are overwritten in the same pass.
                for (double& s : scores) total += (s = std::exp(s - largest));
                for (std::size_t j = 0; j < n; ++j) {
                    for (int d = 0; d < headDim; ++d) {
                        merged[i][h * headDim + d] += scores[j] / total * v[j][h * headDim + d];
                    }
                }
            }
        }
        // The output projection runs after all heads have written their share of the row, because
        // it mixes them.
        for (auto& row : merged) row = linear(row, p + "out_proj");
        return merged;
    }

    Qwen3AudioEncoderConfig config_;
    std::map<std::string, std::vector<double>> parameters_;
};

at::Tensor randomFeatures(std::int64_t frames, std::uint64_t seed) {
    // Reseeds the global generator, so features depend only on the seed and the length and not on
    // what was drawn before.
    at::manual_seed(seed);
    return at::randn({1, 128, frames});
}

Matrix toMatrix(const at::Tensor& features) {  // [1, 128, T] -> [128][T]
    at::Tensor f = features.select(0, 0).to(at::kDouble).contiguous();
    Matrix m(f.size(0), std::vector<double>(f.size(1)));
    for (std::int64_t r = 0; r < f.size(0); ++r) {
        const double* row = f.data_ptr<double>() + r * f.size(1);
        m[r].assign(row, row + f.size(1));
    }
    return m;
}

double relativeDifference(const at::Tensor& actual, const Matrix& expected) {
    // A wrong number of rows returns a huge value, which fails any tolerance and keeps the loops
    // from reading past the data.
    if (actual.size(0) != static_cast<std::int64_t>(expected.size())) return 1e300;
    at::Tensor a = actual.to(at::kDouble).contiguous();
    const double* data = a.data_ptr<double>();
    // The scale starts at 1, so small outputs are judged by absolute error and only larger ones by
    // error relative to their greatest value.
    double worst = 0, scale = 1;
    for (const auto& row : expected) {
        for (double v : row) scale = std::max(scale, std::abs(v));
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (std::size_t d = 0; d < expected[i].size(); ++d) {
            worst = std::max(worst, std::abs(data[i * expected[i].size() + d] - expected[i][d]));
        }
    }
    return worst / scale;
}

TEST(Qwen3AudioEncoder, MatchesAPlainLoopReferenceWithADenseMask) {
    Qwen3AudioEncoder encoder(tinyConfig());
    randomize(encoder, 1);
    const Reference reference(encoder);
    // The lengths sit around the borders: 8 and 9 frames where a second row appears, 99 to 101
    // around one chunk, 250 with a partial last chunk. 1000 and 3000 give 130 and 390 rows, more
    // than one attention window.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {1, 1},    {7, 1},    {8, 1},    {9, 2},      {50, 7},     {99, 13},
        {100, 13}, {101, 14}, {250, 33}, {1000, 130}, {3000, 390},
    };
    for (const auto& [frames, rows] : cases) {
        SCOPED_TRACE(frames);
        EXPECT_EQ(encoder.getOutputLength(frames), rows);
        const at::Tensor features = randomFeatures(frames, 100 + frames);
        const at::Tensor output = encoder(features);
        ASSERT_EQ(output.sizes(), (std::vector<std::int64_t>{rows, 128}));
        EXPECT_LT(relativeDifference(output, reference.forward(toMatrix(features))), 1e-4);
    }
}

// 30 s: products and convolutions large enough to be cut into pieces.
TEST(Qwen3AudioEncoder, OneAndFourThreadsGiveTheSameOutput) {
    Qwen3AudioEncoder encoder(tinyConfig());
    randomize(encoder, 3);
    const at::Tensor features = randomFeatures(3000, 17);
    const auto run = [&](int threads) {
        // The thread count holds while this object lives, and the encoder runs before it is
        // destroyed.
        const MLXCommon::TensorThreadScope scope(threads);
        return encoder(features);
    };
    const at::Tensor one = run(1);
    const at::Tensor four = run(4);
    ASSERT_EQ(one.sizes(), four.sizes());
    // A small tolerance and not equality, because work cut into other pieces may add the same
    // numbers in another order.
    EXPECT_LT((one - four).abs().max().item<float>(), 1e-5f * one.abs().max().item<float>());
}

TEST(Qwen3AudioEncoder, WindowsAndTheBlockMask) {
    Qwen3AudioEncoder encoder(tinyConfig());
    using Bounds = std::vector<std::int64_t>;
    // The bounds are cumulative row positions, starting with 0 and ending with the row count. For
    // 2080 frames, 20 full chunks give 260 rows and the remaining 80 frames give 10, so the last
    // window runs from 208 to 270.
    EXPECT_EQ(encoder.attentionWindows(100), (Bounds{0, 13}));
    EXPECT_EQ(encoder.attentionWindows(250), (Bounds{0, 33}));
    EXPECT_EQ(encoder.attentionWindows(50), (Bounds{0, 7}));
    EXPECT_EQ(encoder.attentionWindows(1000), (Bounds{0, 104, 130}));
    EXPECT_EQ(encoder.attentionWindows(2080), (Bounds{0, 104, 208, 270}));

    const at::Tensor mask = Qwen3AudioEncoder::createBlockAttentionMask(130, {0, 104, 130});
    ASSERT_EQ(mask.sizes(), (std::vector<std::int64_t>{1, 1, 130, 130}));
    // Column 103 is the last one row 0 may see and column 104 the first that is blocked. Row 129
    // lies in the second window and checks the same border from the other side.
    EXPECT_EQ(mask[0][0][0][103].item<float>(), 0.0f);
    EXPECT_EQ(mask[0][0][0][104].item<float>(), -1e9f);
    EXPECT_EQ(mask[0][0][129][104].item<float>(), 0.0f);
    EXPECT_EQ(mask[0][0][129][0].item<float>(), -1e9f);

    // The windowed layer equals the layer under the dense mask.
    randomize(encoder, 2);
    at::manual_seed(3);
    // Attention layers take rows of the model width, 64 here, not of the output width of 128.
    const at::Tensor x = at::randn({1, 130, 64});
    const AudioEncoderLayer& layer = *encoder.layers()[0];
    EXPECT_TRUE(layer.forwardWithinWindows(x, {0, 104, 130}).allclose(layer(x, mask), 1e-5, 1e-5));
}

TEST(Qwen3AudioEncoder, WindowsAndChunksStayApart) {
    Qwen3AudioEncoder encoder(tinyConfig());
    randomize(encoder, 4);

    // Changing the audio of the second window leaves every row of the first
    // window bit for bit as it was.
    const at::Tensor features = randomFeatures(1000, 5);
    at::Tensor changed = features.clone();
    // Frame 800 is the start of the ninth chunk, and 8 chunks of 13 rows make 104, so the change
    // begins exactly at the second window.
    changed.narrow(2, 800, 200).mul_(-3.0);
    const at::Tensor before = encoder(features);
    const at::Tensor after = encoder(changed);
    EXPECT_TRUE(before.narrow(0, 0, 104).equal(after.narrow(0, 0, 104)));
    // Shows that the change had an effect, without which the equality above would prove nothing.
    EXPECT_FALSE(before.narrow(0, 104, 26).equal(after.narrow(0, 104, 26)));

    // Positions restart in every chunk: equal chunks give equal rows.
    at::Tensor repeated = randomFeatures(300, 6);
    // The second chunk becomes a copy of the first, so rows 0 to 12 and 13 to 25 differ only if a
    // position or a neighbour leaks in.
    repeated.narrow(2, 100, 100).copy_(repeated.narrow(2, 0, 100));
    const at::Tensor embedded = encoder.embedChunks(repeated);
    EXPECT_TRUE(embedded[0].allclose(embedded[13], 1e-6, 1e-6));
    EXPECT_TRUE(embedded.narrow(0, 0, 13).allclose(embedded.narrow(0, 13, 13), 1e-6, 1e-6));
    // Neighbouring rows must differ, otherwise the matches above would also hold for an encoder
    // that gives every row the same value.
    EXPECT_FALSE(embedded[0].allclose(embedded[1], 1e-3, 1e-3));

    // A short last chunk is padded with zeros to a whole chunk, and only its
    // valid rows are kept: the padding reaches neither the other chunks nor
    // the row count.
    const at::Tensor long250 = randomFeatures(250, 7);
    const at::Tensor whole = encoder.embedChunks(long250);
    ASSERT_EQ(whole.size(0), 33);
    const at::Tensor first200 = encoder.embedChunks(long250.narrow(2, 0, 200).contiguous());
    // The first two chunks give 26 rows, which must be the same whether or not a short third chunk
    // follows.
    EXPECT_TRUE(whole.narrow(0, 0, 26).allclose(first200, 1e-6, 1e-6));
    // Padding by hand to 300 frames makes the last chunk whole. It then yields 13 rows, and the
    // first 7 of them must equal the ones kept for the 50 real frames.
    const at::Tensor zeroPadded = at::constant_pad_nd(long250, {0, 50}, 0.0);
    EXPECT_TRUE(whole.narrow(0, 26, 7).allclose(encoder.embedChunks(zeroPadded).narrow(0, 26, 7),
                                                1e-6, 1e-6));
}

// The linear layers' matrices are held in half precision, whatever type
// a checkpoint gives them in; norms, biases and kernels stay float32. Against
// the same network with float32 matrices, 30 s of audio differ by at most
// 1e-3 of the output's largest value (measured: 3.5e-4 here, 2.4e-4 at the
// 0.6B model's shapes).
TEST(Qwen3AudioEncoder, MatricesInHalfPrecisionStayCloseToFloatOnes) {
    Qwen3AudioEncoder encoder(tinyConfig());
    for (const auto& [name, tensor] : encoder.namedParameters()) {
        SCOPED_TRACE(name);
        // The number of dimensions tells the kinds apart: matrices have two, kernels four, norms
        // and biases one.
        EXPECT_EQ(tensor.scalar_type(), tensor.dim() == 2 ? at::kHalf : at::kFloat);
    }
    Qwen3AudioEncoder floats(tinyConfig());
    std::vector<MLXCommon::Linear*> matrices{&floats.convOut(), &floats.proj1(), &floats.proj2()};
    for (const auto& layer : floats.layers()) {
        AudioSelfAttention& attention = layer->selfAttn();
        matrices.insert(matrices.end(), {&attention.qProj(), &attention.kProj(), &attention.vProj(),
                                         &attention.outProj(), &layer->fc1(), &layer->fc2()});
    }
    for (MLXCommon::Linear* layer : matrices) {
        // Replaces the weight with a float32 tensor. This has to come before randomize, whose copy
        // in place would otherwise round the draws to half precision and leave no difference to
        // measure.
        layer->updateParameters({{"weight", layer->weight().to(at::kFloat)}});
    }
    randomize(floats, 5);
    std::map<std::string, at::Tensor> values;
    for (const auto& [name, tensor] : floats.namedParameters()) values[name] = tensor;
    // The same values go into the ordinary encoder, where the copy rounds matrices to half
    // precision and leaves the rest as it is. Rounding is then the only way in which the two
    // networks' parameters differ.
    for (auto& [name, tensor] : encoder.namedParameters()) tensor.copy_(values.at(name));

    const at::Tensor features = randomFeatures(3000, 23);
    const at::Tensor expected = floats(features);
    const double difference = (encoder(features) - expected).abs().max().item<double>();
    EXPECT_LT(difference, 1e-3 * expected.abs().max().item<double>());
    EXPECT_GT(difference, 0.0);  // the matrices really are rounded
}

TEST(Qwen3AudioEncoder, EmptyInputAndParameterNames) {
    Qwen3AudioEncoder encoder(tinyConfig());
    // No frames give no rows, yet the output keeps its width of 128, so callers can join it with
    // other results.
    EXPECT_EQ(encoder(at::zeros({1, 128, 0})).sizes(), (std::vector<std::int64_t>{0, 128}));

    std::map<std::string, std::vector<std::int64_t>> shapes;
    for (const auto& [name, tensor] : encoder.namedParameters())
        shapes[name] = tensor.sizes().vec();
    using Shape = std::vector<std::int64_t>;
    // The names are the keys under which weights are looked up, so a renamed parameter shows here.
    // Kernels are listed as output, row, time, input channel.
    EXPECT_EQ(shapes.at("conv2d1.weight"), (Shape{8, 3, 3, 1}));
    EXPECT_EQ(shapes.at("conv2d2.weight"), (Shape{8, 3, 3, 8}));
    EXPECT_EQ(shapes.at("conv2d3.bias"), (Shape{8}));
    EXPECT_EQ(shapes.at("conv_out.weight"), (Shape{64, 128}));
    EXPECT_EQ(shapes.count("conv_out.bias"), 0u);
    EXPECT_EQ(shapes.at("ln_post.bias"), (Shape{64}));
    EXPECT_EQ(shapes.at("proj2.weight"), (Shape{128, 64}));
    EXPECT_EQ(shapes.at("layers.1.self_attn.q_proj.weight"), (Shape{64, 64}));
    EXPECT_EQ(shapes.at("layers.1.self_attn.out_proj.bias"), (Shape{64}));
    EXPECT_EQ(shapes.at("layers.0.fc1.weight"), (Shape{128, 64}));
    EXPECT_EQ(shapes.at("layers.0.fc2.weight"), (Shape{64, 128}));
    EXPECT_EQ(shapes.at("layers.0.self_attn_layer_norm.weight"), (Shape{64}));
    EXPECT_EQ(shapes.at("layers.0.final_layer_norm.bias"), (Shape{64}));
    // The total catches parameters not named above: three convolutions and two projections with
    // weight and bias, conv_out with a weight only, the final norm's two, and 16 for each of two
    // layers, 45 in all. A layer's 16 are weight and bias for four attention projections, two
    // feed-forward matrices and two norms.
    EXPECT_EQ(shapes.size(), 4u + 2u + 1u + 2u + 2u + 2u + 2u * 16u);
}

}  // namespace
}  // namespace Qwen3ASR
