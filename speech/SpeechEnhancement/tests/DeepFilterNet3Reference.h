/*
 * Recomputes the network's outputs with scalar loops so that a test can hold ATen results against
 * them. Activations travel as Act, and are flattened to Rows wherever a grouped linear or
 * recurrent layer needs one vector per frame. referenceForward chains the layer helpers: two
 * encoder branches merge into one embedding, from which the mask decoder and the coefficient
 * decoder each work. It finds every weight by name in a tensor map, such as the one
 * syntheticWeights fills. The layer helpers keep nothing between calls, and the maxDifference
 * overloads reduce a comparison to the largest absolute error.
 */
#pragma once
// Plain-loop references of the noise suppressor's layers and forward pass in
// double precision, written from the checkpoint's layouts (channels-last
// activations, [out, kT, kF, in / groups] kernels, the stored transposed
// kernel scattered rather than flipped), and the synthetic checkpoints the
// tests write from the network's weight table.

#include "MLXCommon/SafeTensors.h"
#include "SpeechEnhancement/DeepFilterNet3Config.h"
#include "SpeechEnhancement/DeepFilterNet3WeightLoader.h"
#include "SpeechEnhancement/DeepFilterNet3Weights.h"

#include <ATen/ATen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace SpeechEnhancement::testing {

// Plausible analysis data for benchmarks at the default geometry: a
// square-root Hann window and ERB banks that put each bin in one band.
inline DeepFilterNet3WeightLoader::AuxiliaryData benchAuxiliaryData() {
    DeepFilterNet3WeightLoader::AuxiliaryData aux;
    aux.window.resize(960);
    // Dividing by 960 rather than 959 makes the window periodic. Each value equals sin(pi * i /
    // 960), so the squares of two samples 480 apart add up to 1.
    for (int i = 0; i < 960; ++i)
        aux.window[i] =
            static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / 960)));
    aux.erbFb.assign(481 * 32, 0.0f);
    aux.erbInvFb.assign(32 * 481, 0.0f);
    for (int k = 0; k < 481; ++k) {
        // Integer division gives bins 0 to 15 band 0 (15 * 32 / 481 = 0) and bin 16 band 1; the
        // last bin, 480, gives 15360 / 481 = 31.
        const int band = std::min(31, k * 32 / 481);
        // The two banks have transposed layouts: bin first here, band first in the inverse. Both
        // hold plain ones, so a band's weights sum to its number of bins, not to 1.
        aux.erbFb[k * 32 + band] = 1.0f;
        aux.erbInvFb[band * 481 + k] = 1.0f;
    }
    aux.meanNormState.assign(32, -60.0f);
    aux.unitNormState.assign(96, 0.001f);
    return aux;
}

// Activations [T, F, C], channels last.
struct Act {
    std::int64_t T = 0, F = 0, C = 0;
    // Row-major with the channel running fastest: for T = 2, F = 3, C = 4, element (1, 2, 3) sits
    // at (1 * 3 + 2) * 4 + 3 = 23, the last of 24.
    std::vector<double> v;

    Act() = default;
    // The zero fill matters: sepConvT accumulates into a fresh Act, and referenceForward leaves
    // the frames past the lookahead shift untouched.
    Act(std::int64_t t, std::int64_t f, std::int64_t c) : T(t), F(f), C(c), v(t * f * c, 0.0) {}
    double& at(std::int64_t t, std::int64_t f, std::int64_t c) { return v[(t * F + f) * C + c]; }
    // Reads outside the frames or bins give zero, which is how conv gets its padding without
    // building a padded copy. The channel index is not checked.
    double get(std::int64_t t, std::int64_t f, std::int64_t c) const {
        if (t < 0 || t >= T || f < 0 || f >= F) return 0.0;
        return v[(t * F + f) * C + c];
    }
};

// A torch activation [1, C, T, F] as channels-last.
inline Act fromTorch(const at::Tensor& x) {
    // Takes the first batch entry only. permute merely changes strides, so contiguous() has to
    // follow before the values can be copied as one linear block.
    const at::Tensor y = x[0].permute({1, 2, 0}).contiguous().to(at::kDouble);
    Act a(x.size(2), x.size(3), x.size(1));
    std::copy(y.data_ptr<double>(), y.data_ptr<double>() + y.numel(), a.v.begin());
    return a;
}

// Flattens in row-major order whatever the tensor's strides, which the index arithmetic of the
// layers relies on. Widening float to double is exact, so no error enters here.
inline std::vector<double> values(const at::Tensor& t) {
    const at::Tensor d = t.contiguous().to(at::kDouble);
    return {d.data_ptr<double>(), d.data_ptr<double>() + d.numel()};
}

// A differing shape is recorded as a non-fatal failure. Infinity comes back only when the element
// counts differ, because then the values cannot be paired up.
inline double maxDifference(const at::Tensor& actual, const Act& expected) {
    const Act a = fromTorch(actual);
    EXPECT_EQ(a.T, expected.T);
    EXPECT_EQ(a.F, expected.F);
    EXPECT_EQ(a.C, expected.C);
    if (a.v.size() != expected.v.size()) return INFINITY;
    double worst = 0;
    for (std::size_t i = 0; i < a.v.size(); ++i)
        worst = std::max(worst, std::abs(a.v[i] - expected.v[i]));
    return worst;
}

// Takes its argument by value, so the caller's activation stays as it was and can feed a later
// skip path.
inline Act relu(Act x) {
    for (double& value : x.v) value = std::max(0.0, value);
    return x;
}

// Weight [O, kT, kF, I/g]; timePad past frames in front, freqPad bins each side.
inline Act conv(const Act& x, const at::Tensor& weight, const at::Tensor& bias, std::int64_t groups,
                std::int64_t timePad, std::int64_t freqPad, std::int64_t fstride) {
    const std::vector<double> w = values(weight);
    // Callers pass {} for a layer without bias, which arrives as an undefined tensor and makes
    // each sum start at zero.
    const std::vector<double> b = bias.defined() ? values(bias) : std::vector<double>();
    const std::int64_t O = weight.size(0), kT = weight.size(1), kF = weight.size(2),
                       Ig = weight.size(3), Og = O / groups;
    // With timePad = kT - 1 the frame count is unchanged. In frequency, 32 bins with freqPad 1, a
    // kernel of 3 and stride 2 give (32 + 2 - 3) / 2 + 1 = 16.
    Act y(x.T + timePad - kT + 1, (x.F + 2 * freqPad - kF) / fstride + 1, O);
    for (std::int64_t t = 0; t < y.T; ++t)
        for (std::int64_t f = 0; f < y.F; ++f)
            for (std::int64_t o = 0; o < O; ++o) {
                double sum = b.empty() ? 0.0 : b[o];
                // Output o belongs to group o / Og and reads only that group's Ig inputs. With 64
                // outputs in 2 groups, o = 40 falls in group 1; for the two-channel spectrum that
                // is the imaginary part.
                const std::int64_t g = o / Og;
                // With timePad = kT - 1 the kernel covers frames t - kT + 1 to t, so no output
                // depends on a later frame.
                for (std::int64_t dt = 0; dt < kT; ++dt)
                    for (std::int64_t df = 0; df < kF; ++df)
                        for (std::int64_t i = 0; i < Ig; ++i)
                            sum += w[((o * kT + dt) * kF + df) * Ig + i] *
                                   x.get(t + dt - timePad, f * fstride + df - freqPad, g * Ig + i);
                y.at(t, f, o) = sum;
            }
    return y;
}

// Two past frames and one bin on each side keep both T and F for a 3 x 3 kernel. The pointwise
// step is optional, and the activation comes once, after whichever convolution is last.
inline Act inputConv(const Act& x, const at::Tensor& w, const at::Tensor& b, const at::Tensor& pw,
                     const at::Tensor& pwBias, std::int64_t groups) {
    Act y = conv(x, w, b, groups, 2, 1, 1);
    if (pw.defined()) y = conv(y, pw, pwBias, 1, 0, 0, 1);
    return relu(y);
}

// Using x.C groups makes the first convolution depthwise; the pointwise one then mixes channels
// and carries the only bias. There is no activation between them. No time padding is given, so the
// depthwise kernel must span one frame to keep T.
inline Act sepConv(const Act& x, const at::Tensor& dw, const at::Tensor& pw,
                   const at::Tensor& pwBias, std::int64_t fstride) {
    return relu(conv(conv(x, dw, {}, x.C, 0, 1, fstride), pw, pwBias, 1, 0, 0, 1));
}

// The stride-2 transposed convolution in scatter form with the stored kernel:
// input bin i adds into output bin 2i + k - 1.
inline Act sepConvT(const Act& x, const at::Tensor& dwt, const at::Tensor& pw,
                    const at::Tensor& pwBias) {
    const std::vector<double> w = values(dwt);  // [C, 1, 3, 1]
    // Starts at zero because odd output bins collect two terms: bin 2i + 1 gets k = 2 from input i
    // and k = 0 from input i + 1, while bin 2i gets only k = 1 from input i.
    Act y(x.T, 2 * x.F, x.C);
    for (std::int64_t t = 0; t < x.T; ++t)
        for (std::int64_t i = 0; i < x.F; ++i)
            for (std::int64_t k = 0; k < 3; ++k) {
                const std::int64_t j = 2 * i + k - 1;
                // Drops the one target that falls outside, j = -1 from i = 0, k = 0. At the top, i
                // = F - 1 with k = 2 reaches 2F - 1, which is still the last bin.
                if (j < 0 || j >= y.F) continue;
                for (std::int64_t c = 0; c < x.C; ++c)
                    y.at(t, j, c) += x.get(t, i, c) * w[c * 3 + k];
            }
    return relu(conv(y, pw, pwBias, 1, 0, 0, 1));
}

// A depthwise 1 x 1 convolution reduces to one scale and one offset per channel, so bins and
// frames never mix here.
inline Act pathway(const Act& x, const at::Tensor& weight, const at::Tensor& bias) {
    const std::vector<double> w = values(weight), b = values(bias);
    Act y = x;
    for (std::int64_t t = 0; t < x.T; ++t)
        for (std::int64_t f = 0; f < x.F; ++f)
            for (std::int64_t c = 0; c < x.C; ++c) y.at(t, f, c) = x.get(t, f, c) * w[c] + b[c];
    return relu(y);
}

// Adds by flat index and checks no shapes, so both activations must have the same T, F and C.
inline Act add(Act a, const Act& b) {
    for (std::size_t i = 0; i < a.v.size(); ++i) a.v[i] += b.v[i];
    return a;
}

// Rows [T][width].
using Rows = std::vector<std::vector<double>>;

// Joins a frame's bins and channels into one row with the channel fastest, so value (f, c) lands
// at f * C + c. Eight bins of 64 channels make a row of 512.
inline Rows rowsOf(const Act& x) {
    Rows rows(x.T);
    for (std::int64_t t = 0; t < x.T; ++t)
        rows[t].assign(x.v.begin() + t * x.F * x.C, x.v.begin() + (t + 1) * x.F * x.C);
    return rows;
}

inline Rows rowsOf(const at::Tensor& x) {
    const std::vector<double> v = values(x);
    const std::int64_t width = x.size(1);
    Rows rows(x.size(0));
    for (std::size_t t = 0; t < rows.size(); ++t)
        rows[t].assign(v.begin() + t * width, v.begin() + (t + 1) * width);
    return rows;
}

// A size mismatch shows as a failed expectation; the returned maximum covers only the part both
// sides have.
inline double maxDifference(const at::Tensor& actual, const Rows& expected) {
    const Rows a = rowsOf(actual);
    EXPECT_EQ(a.size(), expected.size());
    double worst = 0;
    for (std::size_t t = 0; t < std::min(a.size(), expected.size()); ++t) {
        EXPECT_EQ(a[t].size(), expected[t].size());
        for (std::size_t i = 0; i < std::min(a[t].size(), expected[t].size()); ++i)
            worst = std::max(worst, std::abs(a[t][i] - expected[t][i]));
    }
    return worst;
}

inline Rows groupedLinear(const Rows& x, const at::Tensor& weight) {
    const std::vector<double> w = values(weight);
    const std::int64_t G = weight.size(0), I = weight.size(1), K = weight.size(2);
    Rows y(x.size(), std::vector<double>(G * K, 0.0));
    for (std::size_t t = 0; t < x.size(); ++t)
        for (std::int64_t g = 0; g < G; ++g)
            for (std::int64_t k = 0; k < K; ++k) {
                double sum = 0;
                for (std::int64_t i = 0; i < I; ++i)
                    sum += x[t][g * I + i] * w[(g * I + i) * K + k];
                y[t][g * K + k] = sum;
            }
    return y;
}

inline Rows relu(Rows x) {
    for (auto& row : x)
        for (double& v : row) v = std::max(0.0, v);
    return x;
}

inline double sigmoid(double v) {
    return 1.0 / (1.0 + std::exp(-v));
}

// Wx, Wh and b stack three blocks of H rows: reset gate, update gate, candidate. The state starts
// at zero and is carried from row to row, so the rows must be in time order.
inline Rows gru(const Rows& x, const at::Tensor& wxT, const at::Tensor& whT, const at::Tensor& bT,
                const at::Tensor& bhnT) {
    const std::vector<double> wx = values(wxT), wh = values(whT), b = values(bT),
                              bhn = values(bhnT);
    const std::size_t H = bhn.size(), in = static_cast<std::size_t>(wxT.size(1));
    std::vector<double> h(H, 0.0);
    Rows out;
    for (const auto& row : x) {
        std::vector<double> xw(3 * H), hw(3 * H);
        for (std::size_t j = 0; j < 3 * H; ++j) {
            xw[j] = b[j];
            for (std::size_t i = 0; i < in; ++i) xw[j] += wx[j * in + i] * row[i];
            hw[j] = 0;
            for (std::size_t i = 0; i < H; ++i) hw[j] += wh[j * H + i] * h[i];
        }
        std::vector<double> next(H);
        for (std::size_t i = 0; i < H; ++i) {
            const double r = sigmoid(xw[i] + hw[i]);
            const double z = sigmoid(xw[H + i] + hw[H + i]);
            // The candidate's recurrent bias is scaled by the reset gate along with the recurrent
            // term, so it cannot be folded into b and comes separately as bhn.
            const double n = std::tanh(xw[2 * H + i] + r * (hw[2 * H + i] + bhn[i]));
            // An update gate near 1 keeps the old state, and one near 0 replaces it with the
            // candidate.
            next[i] = (1 - z) * n + z * h[i];
        }
        h = next;
        out.push_back(h);
    }
    return out;
}

// Normal values scaled by fan-in (the second axis of a grouped weight, all
// but the first axis otherwise); vectors at half scale.
inline MLXCommon::TensorMap syntheticWeights(const DeepFilterNet3Config& config,
                                             std::uint64_t seed) {
    // Seeds ATen's default generator. The tensors are drawn in table order, so reordering the
    // table changes the values a given seed yields.
    at::manual_seed(seed);
    MLXCommon::TensorMap weights;
    for (const DeepFilterNet3WeightSpec& spec : deepFilterNet3Weights(config)) {
        at::Tensor t = at::randn(spec.shape, at::kFloat);
        // The default of 4 gives vectors their half scale. A {16, 32, 16} weight is divided by
        // sqrt(32), and a {64, 3, 3, 1} kernel by sqrt(576 / 64) = 3.
        double fan = 4.0;
        if (spec.shape.size() == 3)
            fan = static_cast<double>(spec.shape[1]);
        else if (spec.shape.size() > 1)
            fan = static_cast<double>(t.numel() / spec.shape[0]);
        weights[spec.name] = t / std::sqrt(fan);
    }
    return weights;
}

struct ReferenceOutput {
    std::vector<double> erbMask;  // T x E
    std::vector<double> coefs;    // O x T x D x 2
};

// The whole forward pass, step by step as the checkpoint's layouts describe it.
inline ReferenceOutput referenceForward(const MLXCommon::TensorMap& w,
                                        const DeepFilterNet3Config& cfg,
                                        const std::vector<float>& erbFeats,
                                        const std::vector<float>& re, const std::vector<float>& im,
                                        std::int64_t T) {
    const std::int64_t E = cfg.erbBands, D = cfg.dfBins, O = cfg.dfOrder;
    // A clip no longer than the lookahead is not shifted at all. With T = 10 and a lookahead of 2,
    // frames 0 to 7 take inputs 2 to 9, and frames 8 and 9 stay zero.
    const std::int64_t shift =
        (cfg.convLookahead > 0 && cfg.convLookahead < T) ? cfg.convLookahead : 0;
    Act erb(T, E, 1), spec(T, D, 2);
    for (std::int64_t t = 0; t + shift < T; ++t) {
        for (std::int64_t f = 0; f < E; ++f) erb.at(t, f, 0) = erbFeats[(t + shift) * E + f];
        for (std::int64_t f = 0; f < D; ++f) {
            spec.at(t, f, 0) = re[(t + shift) * D + f];
            spec.at(t, f, 1) = im[(t + shift) * D + f];
        }
    }
    const auto W = [&](const std::string& name) { return w.at(name); };
    const auto sep = [&](const Act& x, const std::string& p, std::int64_t s) {
        return sepConv(x, W(p + ".dw.weight"), W(p + ".pw.weight"), W(p + ".pw.bias"), s);
    };
    const auto path = [&](const Act& x, const std::string& p) {
        return pathway(x, W(p + ".dw.weight"), W(p + ".dw.bias"));
    };
    // Projects the rows down, runs the recurrent layers in sequence and, if asked, projects back
    // up. Both projections are followed by a relu. The coefficient decoder passes false because it
    // works on at the hidden width.
    const auto squeezed = [&](const Rows& x, const std::string& block, std::int64_t layers,
                              bool output) {
        Rows y = relu(groupedLinear(x, W(block + ".linear_in.weight")));
        for (std::int64_t i = 0; i < layers; ++i) {
            const std::string p = deepFilterNet3GruPrefix(block, layers, i);
            y = gru(y, W(p + ".Wx"), W(p + ".Wh"), W(p + ".b"), W(p + ".bhn"));
        }
        if (output) y = relu(groupedLinear(y, W(block + ".linear_out.weight")));
        return y;
    };
    const Act e0 =
        inputConv(erb, W("enc.erb_conv0.conv.weight"), W("enc.erb_conv0.conv.bias"), {}, {}, 1);
    // With 32 bands the strides 2, 2 and 1 give 16, 8 and 8 bins; the mask decoder has to climb
    // back through the same sizes.
    const Act e1 = sep(e0, "enc.erb_conv1", 2);
    const Act e2 = sep(e1, "enc.erb_conv2", 2);
    const Act e3 = sep(e2, "enc.erb_conv3", 1);
    // Two groups keep the real and imaginary parts apart in the first convolution; the pointwise
    // step that follows mixes them and supplies the bias.
    const Act c0 = inputConv(spec, W("enc.df_conv0.conv.weight"), {}, W("enc.df_conv0.pw.weight"),
                             W("enc.df_conv0.pw.bias"), 2);
    const Act c1 = sep(c0, "enc.df_conv1", 2);
    const Rows cemb = relu(groupedLinear(rowsOf(c1), W("enc.df_fc_emb.weight")));
    // The two branches are summed element by element, so the projected spectrum rows must be as
    // wide as the flattened e3.
    Rows emb = rowsOf(e3);
    for (std::size_t t = 0; t < emb.size(); ++t)
        for (std::size_t i = 0; i < emb[t].size(); ++i) emb[t][i] += cemb[t][i];
    emb = squeezed(emb, "enc.emb_gru", cfg.encGruLayers, true);

    const Rows dRows = squeezed(emb, "erb_dec.emb_gru", cfg.erbDecGruLayers, true);
    // Undoes rowsOf for the decoder's rows, so linear_out must yield exactly e3.F * e3.C values
    // per frame.
    Act d(T, e3.F, e3.C);
    for (std::int64_t t = 0; t < T; ++t)
        std::copy(dRows[t].begin(), dRows[t].end(), d.v.begin() + t * e3.F * e3.C);
    // Each stage adds the encoder activation of equal size before it convolves. With 32 bands, d3
    // has 8 bins like e2, d2 has 16 like e1 and d1 has 32 like e0, which requires a band count
    // divisible by 4.
    const Act d3 = sep(add(path(e3, "erb_dec.conv3p"), d), "erb_dec.convt3", 1);
    const auto sepT = [&](const Act& x, const std::string& p) {
        return sepConvT(x, W(p + ".dwt.weight"), W(p + ".pw.weight"), W(p + ".pw.bias"));
    };
    const Act d2 = sepT(add(path(e2, "erb_dec.conv2p"), d3), "erb_dec.convt2");
    const Act d1 = sepT(add(path(e1, "erb_dec.conv1p"), d2), "erb_dec.convt1");
    const Act x = add(path(e0, "erb_dec.conv0p"), d1);
    // No relu follows here, since the sigmoid below needs negative values to produce mask entries
    // under one half.
    const Act m =
        conv(x, W("erb_dec.conv0_out.conv.weight"), W("erb_dec.conv0_out.conv.bias"), 1, 0, 1, 1);

    ReferenceOutput out;
    for (double v : m.v) out.erbMask.push_back(sigmoid(v));

    Rows c = squeezed(emb, "df_dec.df_gru", cfg.dfGruLayers, false);
    // The skip path starts from the shared embedding, bypasses the recurrent layers and has no
    // activation; its output must match their hidden width.
    const Rows skip = groupedLinear(emb, W("df_dec.df_skip.weight"));
    for (std::size_t t = 0; t < c.size(); ++t)
        for (std::size_t i = 0; i < c[t].size(); ++i) c[t][i] += skip[t][i];
    // Four past frames keep T for a kernel of five. The input is c0, which still has all D bins,
    // and the pointwise output needs 2 * O channels per bin.
    const Act p =
        relu(conv(conv(c0, W("df_dec.df_convp.conv.weight"), {}, 2, 4, 0, 1),
                  W("df_dec.df_convp.pw.weight"), W("df_dec.df_convp.pw.bias"), 1, 0, 0, 1));
    const Rows lin = groupedLinear(c, W("df_dec.df_out.weight"));
    out.coefs.assign(O * T * D * 2, 0.0);
    for (std::int64_t t = 0; t < T; ++t)
        for (std::int64_t f = 0; f < D; ++f)
            for (std::int64_t o = 0; o < O; ++o)
                for (std::int64_t k = 0; k < 2; ++k) {
                    // Each bin holds its taps as pairs, so tap 3, part 1 is channel 7. The output
                    // moves the tap to the outermost axis.
                    const std::int64_t ch = o * 2 + k;
                    // tanh bounds only the recurrent part. The convolution path is added
                    // afterwards, so a coefficient can exceed 1.
                    out.coefs[((o * T + t) * D + f) * 2 + k] =
                        std::tanh(lin[t][f * 2 * O + ch]) + p.get(t, f, ch);
                }
    return out;
}

}  // namespace SpeechEnhancement::testing
