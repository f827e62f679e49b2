#include "MLXCommon/Float16.h"
#include "MLXCommon/GrowingTensor.h"
#include "MLXCommon/Quantization.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3TestSupport.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Qwen3ASR {
namespace {

using Matrix = std::vector<std::vector<double>>;

std::unique_ptr<Qwen3TextModel> tinyDecoder(std::int64_t bits, std::uint64_t seed) {
    const TextDecoderConfig config = testing::tinyDecoderConfig(bits);
    std::unique_ptr<Qwen3TextModel> model;
    if (bits > 0) {
        model = std::make_unique<QuantizedTextModel>(config);
    } else {
        model = std::make_unique<FloatTextModel>(config);
    }
    testing::randomizeParameters(*model, seed);
    return model;
}

// The decoder over its dequantized weights, position by position in double
// precision: query head h reads key-value head h / 2, and the rotary
// embedding turns the two halves of each head. Keys and values are rounded
// as the model's cache stores them (to half precision for the quantized
// decoder), since every position attends over the stored ones.
class TextModelReference {
  public:
    explicit TextModelReference(Qwen3TextModel& model, bool roundAsStored = true)
        : config_(model.config()), halfCache_(roundAsStored && model.cacheType() == at::kHalf) {
        for (auto& [path, module] : model.namedModules()) {
            if (auto* q = dynamic_cast<MLXCommon::QuantizedLinear*>(module)) {
                store(path, MLXCommon::dequantize(q->weight(), q->scales(), q->biases(),
                                                  q->groupSize(), q->bits()));
            } else if (auto* e = dynamic_cast<MLXCommon::PreQuantizedEmbedding*>(module)) {
                store(path, MLXCommon::dequantize(e->weight(), e->scales(), e->biases(),
                                                  e->groupSize(), e->bits()));
            }
        }
        for (auto& [name, tensor] : model.namedParameters()) {
            const std::string path = name.substr(0, name.rfind('.'));
            if (!weights_.count(path) && name.ends_with("weight")) store(path, tensor);
        }
    }

    Matrix embed(const std::vector<int>& ids) const {
        Matrix rows;
        for (int id : ids) rows.push_back(weights_.at("embed_tokens")[id]);
        return rows;
    }

    Matrix forward(Matrix x) const {
        const int heads = static_cast<int>(config_.numHeads);
        const int kvHeads = static_cast<int>(config_.numKVHeads);
        const int d = static_cast<int>(config_.headDim);
        const std::size_t n = x.size();
        for (int l = 0; l < config_.numLayers; ++l) {
            const std::string p = "layers." + std::to_string(l) + ".";
            Matrix q, k, v;
            for (std::size_t t = 0; t < n; ++t) {
                const std::vector<double> h = rms(x[t], p + "input_layernorm");
                q.push_back(
                    rotate(headNorm(linear(h, p + "self_attn.q_proj"), p + "self_attn.q_norm"), t));
                k.push_back(
                    rotate(headNorm(linear(h, p + "self_attn.k_proj"), p + "self_attn.k_norm"), t));
                v.push_back(linear(h, p + "self_attn.v_proj"));
                stored(k.back());
                stored(v.back());
            }
            for (std::size_t i = 0; i < n; ++i) {
                std::vector<double> merged(heads * d, 0.0);
                for (int h = 0; h < heads; ++h) {
                    const int g = h / (heads / kvHeads);
                    std::vector<double> scores(i + 1);
                    double largest = -1e300, total = 0;
                    for (std::size_t j = 0; j <= i; ++j) {
                        double s = 0;
                        for (int c = 0; c < d; ++c) s += q[i][h * d + c] * k[j][g * d + c];
                        scores[j] = s / std::sqrt(static_cast<double>(d));
                        largest = std::max(largest, scores[j]);
                    }
                    for (double& s : scores) total += (s = std::exp(s - largest));
                    for (std::size_t j = 0; j <= i; ++j) {
                        for (int c = 0; c < d; ++c)
                            merged[h * d + c] += scores[j] / total * v[j][g * d + c];
                    }
                }
                const std::vector<double> out = linear(merged, p + "self_attn.o_proj");
                for (std::size_t c = 0; c < out.size(); ++c) x[i][c] += out[c];
            }
            for (auto& row : x) {
                const std::vector<double> h = rms(row, p + "post_attention_layernorm");
                std::vector<double> gate = linear(h, p + "mlp.gate_proj");
                const std::vector<double> up = linear(h, p + "mlp.up_proj");
                for (std::size_t c = 0; c < gate.size(); ++c)
                    gate[c] = gate[c] / (1 + std::exp(-gate[c])) * up[c];
                const std::vector<double> down = linear(gate, p + "mlp.down_proj");
                for (std::size_t c = 0; c < row.size(); ++c) row[c] += down[c];
            }
        }
        for (auto& row : x) row = rms(row, "norm");
        return x;
    }

    std::vector<double> logits(const std::vector<double>& hidden) const {
        return linear(hidden, "embed_tokens");
    }

  private:
    void stored(std::vector<double>& row) const {
        if (!halfCache_) return;
        for (double& x : row) x = MLXCommon::Float16::fromFloat(static_cast<float>(x)).toFloat();
    }

    void store(const std::string& path, const at::Tensor& tensor) {
        at::Tensor t = tensor.to(at::kDouble).contiguous();
        if (t.dim() == 1) t = t.unsqueeze(0);
        Matrix m(t.size(0), std::vector<double>(t.size(1)));
        for (std::int64_t r = 0; r < t.size(0); ++r) {
            const double* row = t.data_ptr<double>() + r * t.size(1);
            m[r].assign(row, row + t.size(1));
        }
        weights_[path] = std::move(m);
    }

    std::vector<double> linear(const std::vector<double>& x, const std::string& path) const {
        const Matrix& w = weights_.at(path);
        std::vector<double> y(w.size(), 0.0);
        for (std::size_t o = 0; o < w.size(); ++o) {
            for (std::size_t i = 0; i < x.size(); ++i) y[o] += w[o][i] * x[i];
        }
        return y;
    }

    std::vector<double> rms(const std::vector<double>& x, const std::string& path) const {
        double square = 0;
        for (double v : x) square += v * v;
        const double scale = 1 / std::sqrt(square / x.size() + config_.rmsNormEps);
        std::vector<double> y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[i] * scale * weights_.at(path)[0][i];
        return y;
    }

    std::vector<double> headNorm(std::vector<double> x, const std::string& path) const {
        const std::size_t d = config_.headDim;
        for (std::size_t start = 0; start < x.size(); start += d) {
            std::vector<double> head(x.begin() + start, x.begin() + start + d);
            head = rms(head, path);
            std::copy(head.begin(), head.end(), x.begin() + start);
        }
        return x;
    }

    std::vector<double> rotate(std::vector<double> x, std::size_t position) const {
        const std::size_t d = config_.headDim, half = d / 2;
        for (std::size_t start = 0; start < x.size(); start += d) {
            for (std::size_t i = 0; i < half; ++i) {
                const double angle =
                    position * std::pow(static_cast<double>(config_.ropeTheta), -2.0 * i / d);
                const double a = x[start + i], b = x[start + half + i];
                x[start + i] = a * std::cos(angle) - b * std::sin(angle);
                x[start + half + i] = b * std::cos(angle) + a * std::sin(angle);
            }
        }
        return x;
    }

    TextDecoderConfig config_;
    bool halfCache_;
    std::map<std::string, Matrix> weights_;
};

// The relative rounding error of half precision, 2^-11; two cached values
// of the same position computed along different paths (a step, a prefill)
// round to the same or to adjacent halves, at most twice that apart.
constexpr double halfPrecisionRounding = 1.0 / 2048;

// How close a decoder's hidden states and logits come to the same ones
// computed another way (the reference, or a prefill for a step). At 4 bits
// its products round each activation to 1/32639 of its group's largest
// magnitude (MLXCommon's integer kernels, about 2^-15): against the
// reference each value is off by up to half that step, and two paths whose
// float sums differ in their last bits now and then round a value a whole
// step apart, which moves its product's outputs by up to 15 weight scales
// times the step. Through this decoder's two layers and their norms that
// came to some 3e-4 of the largest hidden value; 2^-10 leaves room for a
// few such steps. Every other width stays within 1e-4.
double closeness(std::int64_t bits) {
    return bits == 4 ? 1.0 / 1024 : 1e-4;
}

// Cached keys or values of the same positions: half precision rounds them
// to the same or adjacent halves; at 4 bits a step of an activation's
// rounding (closeness) may move one near zero by more than that.
bool sameStoredValues(const at::Tensor& a, const at::Tensor& b, std::int64_t bits) {
    const double relative = a.scalar_type() == at::kHalf ? 2 * halfPrecisionRounding : 1e-5;
    const double absolute = bits == 4 ? closeness(bits) : 1e-5;
    return a.scalar_type() == b.scalar_type() && a.allclose(b, relative, absolute);
}

double worstRelative(const at::Tensor& actual, const Matrix& expected) {
    at::Tensor a = actual.to(at::kDouble).contiguous().reshape({-1});
    const double* data = a.data_ptr<double>();
    double worst = 0, scale = 1;
    std::size_t index = 0;
    for (const auto& row : expected) {
        for (double v : row) {
            scale = std::max(scale, std::abs(v));
            if (index < static_cast<std::size_t>(a.numel()))
                worst = std::max(worst, std::abs(data[index] - v));
            ++index;
        }
    }
    return index == static_cast<std::size_t>(a.numel()) ? worst / scale : 1e300;
}

at::Tensor idTensor(const std::vector<int>& ids) {
    return at::tensor(std::vector<std::int32_t>(ids.begin(), ids.end()), at::kInt).unsqueeze(0);
}

// Gives every projection weights of its own (copies), so none views a
// joined matrix any more.
void readApart(Qwen3TextModel& model) {
    for (auto& [path, module] : model.namedModules()) {
        if (dynamic_cast<MLXCommon::Linear*>(module) == nullptr) continue;
        std::map<std::string, at::Tensor> copies;
        for (const auto& [name, tensor] : module->namedParameters()) copies[name] = tensor.clone();
        module->updateParameters(copies);
    }
}

TEST(Qwen3TextModel, EveryKindMatchesAPlainLoopReference) {
    const std::vector<int> ids = {5, 17, 299, 0, 42, 42, 7};
    // Each projection read on its own (randomized weights replaced the joined
    // matrices), then the projections of one input read in one product.
    for (auto [bits, joined] : {std::pair{4, false},
                                {5, false},
                                {8, false},
                                {0, false},
                                {4, true},
                                {8, true},
                                {0, true}}) {
        SCOPED_TRACE(::testing::Message() << bits << (joined ? " joined" : ""));
        auto model = tinyDecoder(bits, 10 + bits);
        if (joined) {
            model->joinProjections();
        } else {
            readApart(*model);
        }
        ASSERT_EQ(testing::projectionsJoined(*model), joined);
        const TextModelReference reference(*model);
        const Matrix expected = reference.forward(reference.embed(ids));
        const DecoderOutput output = (*model)(idTensor(ids), std::nullopt, std::nullopt, nullptr);
        ASSERT_EQ(output.hidden.sizes(), (std::vector<std::int64_t>{1, 7, 128}));
        EXPECT_LT(worstRelative(output.hidden, expected), closeness(bits));
        // Against keys and values kept exact, a half-precision cache is
        // within one rounding of half precision, 2^-11 of the largest.
        if (model->cacheType() == at::kHalf) {
            const TextModelReference exact(*model, false);
            EXPECT_LT(worstRelative(output.hidden, exact.forward(exact.embed(ids))),
                      halfPrecisionRounding);
        }
        ASSERT_EQ(output.cache.size(), 2u);
        EXPECT_EQ(output.cache[1].first.sizes(), (std::vector<std::int64_t>{1, 2, 7, 32}));
        if (bits > 0) {
            auto& quantized = static_cast<QuantizedTextModel&>(*model);
            const at::Tensor logits = quantized.embedTokens().asLinear(output.hidden[0][6]);
            EXPECT_LT(worstRelative(logits, {reference.logits(expected[6])}), closeness(bits));
        }
    }
}

TEST(Qwen3TextModel, CachedStepsEqualALongerPrefill) {
    for (std::int64_t bits : {4, 0}) {
        SCOPED_TRACE(bits);
        auto model = tinyDecoder(bits, 20 + bits);
        const std::vector<int> ids = {3, 1, 4, 1, 5, 9, 2, 6};
        const at::Tensor all = idTensor(ids);
        const DecoderOutput full = (*model)(all, std::nullopt, std::nullopt, nullptr);

        // Prefill of 7, then one cached step, equals the prefill of 8.
        const DecoderOutput seven =
            (*model)(all.narrow(1, 0, 7), std::nullopt, std::nullopt, nullptr);
        const DecoderOutput step =
            model->decode(model->embeddings(all.narrow(1, 7, 1)), std::nullopt, &seven.cache);
        EXPECT_TRUE(
            step.hidden[0][0].allclose(full.hidden[0][7], closeness(bits), closeness(bits)));
        EXPECT_EQ(step.cache[0].first.size(2), 8);

        // Three tokens over a cache of five equal the last three rows.
        const DecoderOutput five =
            (*model)(all.narrow(1, 0, 5), std::nullopt, std::nullopt, nullptr);
        const DecoderOutput three =
            (*model)(all.narrow(1, 5, 3), std::nullopt, std::nullopt, &five.cache);
        EXPECT_TRUE(three.hidden[0].allclose(full.hidden[0].narrow(0, 5, 3), closeness(bits),
                                             closeness(bits)));
        EXPECT_TRUE(sameStoredValues(three.cache[1].second, full.cache[1].second, bits));

        // Embeddings win over ids.
        const at::Tensor embeds = model->embeddings(all);
        const DecoderOutput withBoth =
            (*model)(idTensor({0, 0, 0, 0, 0, 0, 0, 0}), embeds, std::nullopt, nullptr);
        EXPECT_TRUE(withBoth.hidden.equal(full.hidden));
    }
}

KVCache copied(const KVCache& cache) {
    KVCache copy;
    for (const auto& [keys, values] : cache) copy.emplace_back(keys.clone(), values.clone());
    return copy;
}

bool sameCache(const KVCache& a, const KVCache& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].first.equal(b[i].first) || !a[i].second.equal(b[i].second)) return false;
    }
    return true;
}

TEST(Qwen3TextModel, StepsPastTheCachesRoomAndFromForksEqualLongerPrefills) {
    auto model = tinyDecoder(4, 31);
    std::vector<int> ids;
    for (int i = 0; i < 40; ++i) ids.push_back((i * 37 + 11) % 300);
    const at::Tensor all = idTensor(ids);
    const DecoderOutput full = (*model)(all, std::nullopt, std::nullopt, nullptr);

    // A token at a time from a prefill of 3, well past the first buffer.
    KVCache cache = (*model)(all.narrow(1, 0, 3), std::nullopt, std::nullopt, nullptr).cache;
    KVCache atThirtySix;
    for (std::int64_t t = 3; t < 40; ++t) {
        const DecoderOutput step =
            model->decode(model->embeddings(all.narrow(1, t, 1)), std::nullopt, &cache);
        ASSERT_TRUE(step.hidden[0][0].allclose(full.hidden[0][t], closeness(4), closeness(4))) << t;
        cache = step.cache;
        if (t == 35) atThirtySix = cache;
    }
    EXPECT_EQ(cache[1].first.size(2), 40);
    EXPECT_TRUE(sameStoredValues(cache[1].first, full.cache[1].first, 4));

    // A step from the cache of 36 positions, whose buffer the later steps
    // grew on, leaves the longer cache as it was and equals the prefill of
    // its own tokens.
    const KVCache before = copied(cache);
    const KVCache atThirtySixBefore = copied(atThirtySix);
    std::vector<int> forked(ids.begin(), ids.begin() + 36);
    forked.push_back(123);
    const DecoderOutput fork =
        model->decode(model->embeddings(idTensor({123})), std::nullopt, &atThirtySix);
    const DecoderOutput forkPrefill =
        (*model)(idTensor(forked), std::nullopt, std::nullopt, nullptr);
    EXPECT_TRUE(fork.hidden[0][0].allclose(forkPrefill.hidden[0][36], closeness(4), closeness(4)));
    EXPECT_TRUE(sameCache(cache, before));
    EXPECT_TRUE(sameCache(atThirtySix, atThirtySixBefore));
    // And the longer cache steps on as if the fork had not happened.
    const DecoderOutput onward =
        model->decode(model->embeddings(idTensor({ids[5]})), std::nullopt, &cache);
    std::vector<int> longer = ids;
    longer.push_back(ids[5]);
    const DecoderOutput onwardPrefill =
        (*model)(idTensor(longer), std::nullopt, std::nullopt, nullptr);
    EXPECT_TRUE(
        onward.hidden[0][0].allclose(onwardPrefill.hidden[0][40], closeness(4), closeness(4)));
}

// Many steps on the cache each step returns, through two doublings of its
// buffer: every step's logits equal those of the same step on a fresh copy
// of the cache (a concatenation per step, as the cache once grew), and a
// step that fits in the buffer's room writes in place, reusing its storage.
TEST(Qwen3TextModel, StepsOnTheCacheInPlaceGiveTheLogitsOfStepsOnCopies) {
    // Projections read apart, whose heads the caller takes from their
    // products, and joined, whose heads the product's threads write.
    for (bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "joined" : "apart");
        auto model = tinyDecoder(4, 53);
        if (joined) model->joinProjections();
        ASSERT_EQ(testing::projectionsJoined(*model), joined);
        auto& quantized = static_cast<QuantizedTextModel&>(*model);
        KVCache inPlace = (*model)(idTensor({7, 3, 5}), std::nullopt, std::nullopt, nullptr).cache;
        KVCache copies = copied(inPlace);
        int written = 0, grown = 0;
        for (int t = 0; t < 70; ++t) {
            const at::Tensor token = model->embeddings(idTensor({(t * 29 + 13) % 300}));
            const void* storage = inPlace[0].first.data_ptr();
            const std::int64_t room = MLXCommon::growingCapacity(inPlace[0].first, 2);
            const DecoderOutput step = model->decode(token, std::nullopt, &inPlace);
            const DecoderOutput fromCopies = model->decode(token, std::nullopt, &copies);
            ASSERT_TRUE(quantized.embedTokens()
                            .asLinear(step.hidden)
                            .equal(quantized.embedTokens().asLinear(fromCopies.hidden)))
                << t;
            const bool fits = inPlace[0].first.size(2) < room;
            EXPECT_EQ(step.cache[0].first.data_ptr() == storage, fits) << t;
            (fits ? written : grown) += 1;
            inPlace = step.cache;
            copies = copied(fromCopies.cache);
        }
        EXPECT_TRUE(sameCache(inPlace, copies));
        EXPECT_GE(grown, 2);
        EXPECT_GT(written, 60);

        // Keys with room beside values without: the keys are written in place,
        // the values copied, and the step is still the step on copies.
        KVCache mixed = inPlace;
        for (auto& [keys, values] : mixed) values = values.clone();
        const at::Tensor token = model->embeddings(idTensor({77}));
        const DecoderOutput step = model->decode(token, std::nullopt, &mixed);
        const DecoderOutput fromCopies = model->decode(token, std::nullopt, &copies);
        EXPECT_EQ(step.cache[0].first.data_ptr(), inPlace[0].first.data_ptr());
        EXPECT_TRUE(quantized.embedTokens()
                        .asLinear(step.hidden)
                        .equal(quantized.embedTokens().asLinear(fromCopies.hidden)));
        EXPECT_TRUE(sameCache(step.cache, fromCopies.cache));
    }
}

TEST(Qwen3TextModel, GrownCachesMergedOnTheBatchAxisStepLikeEachAlone) {
    auto model = tinyDecoder(8, 41);
    const std::vector<std::vector<int>> prompts = {{4, 8, 15, 16}, {23, 42, 7, 99}};
    std::vector<KVCache> caches;
    for (const auto& prompt : prompts) {
        KVCache cache = (*model)(idTensor(prompt), std::nullopt, std::nullopt, nullptr).cache;
        for (int token : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
            cache =
                model
                    ->decode(model->embeddings(idTensor({token + prompt[0]})), std::nullopt, &cache)
                    .cache;
        }
        caches.push_back(std::move(cache));
    }
    KVCache merged;
    for (std::size_t layer = 0; layer < caches[0].size(); ++layer) {
        merged.emplace_back(at::cat({caches[0][layer].first, caches[1][layer].first}, 0),
                            at::cat({caches[0][layer].second, caches[1][layer].second}, 0));
    }
    const at::Tensor ids = at::tensor(std::vector<std::int32_t>{3, 250}, at::kInt).unsqueeze(1);
    for (int step = 0; step < 3; ++step) {
        const DecoderOutput together = model->decode(model->embeddings(ids), std::nullopt, &merged);
        for (std::int64_t row = 0; row < 2; ++row) {
            const DecoderOutput alone =
                model->decode(model->embeddings(ids.narrow(0, row, 1)), std::nullopt, &caches[row]);
            EXPECT_TRUE(together.hidden[row].allclose(alone.hidden[0], 1e-4, 1e-4))
                << step << "," << row;
            caches[row] = alone.cache;
        }
        merged = together.cache;
    }
}

// Greedy decoding over a half-precision cache against the same over a
// float32 one (a cache passed in keeps its type), for 200 prompts of random
// embeddings standing for as many segments' audio: at least 99 % of them
// give the same 16 tokens. While the tokens agree, each step's hidden state
// is within 2^-9 of the largest value of the float32 cache's (four
// roundings of half precision: every layer attends over rounded keys and
// values, and the steps carry it on). Random weights leave many logits
// close together; where a token does change, the float32 cache chose it by
// less than that difference in the hidden state can move two logits.
TEST(Qwen3TextModel, GreedyTokensOverTheHalfCacheAreThoseOverTheFloatCache) {
    auto model = tinyDecoder(4, 77);
    model->joinProjections();
    ASSERT_EQ(model->cacheType(), at::kHalf);
    auto& quantized = static_cast<QuantizedTextModel&>(*model);
    const TextDecoderConfig& c = model->config();
    // A small token table, so that the prompt (as the audio would), not the
    // last token, decides what comes next.
    MLXCommon::PreQuantizedEmbedding& table = quantized.embedTokens();
    const MLXCommon::QuantizedTensor small =
        MLXCommon::quantize(at::randn({table.embeddingCount(), table.dimensions()}) * 0.05,
                            table.groupSize(), table.bits());
    table.updateParameters(
        {{"weight", small.weight}, {"scales", small.scales}, {"biases", small.biases}});
    const double longestRow = MLXCommon::dequantize(small.weight, small.scales, small.biases,
                                                    table.groupSize(), table.bits())
                                  .to(at::kDouble)
                                  .norm(2, {1})
                                  .max()
                                  .item<double>();
    struct Decoded {
        std::vector<int> tokens;
        std::vector<at::Tensor> hidden;
    };
    auto greedy = [&](const at::Tensor& prompt, const KVCache* start) {
        Decoded decoded;
        DecoderOutput out = model->decode(prompt, std::nullopt, start);
        at::Tensor last = out.hidden[0][prompt.size(1) - 1];
        for (int t = 0; t < 16; ++t) {
            decoded.hidden.push_back(last.to(at::kDouble));
            const at::Tensor logits = quantized.embedTokens().asLinear(last);
            decoded.tokens.push_back(static_cast<int>(logits.argmax().item<std::int64_t>()));
            out = model->decode(model->embeddings(idTensor({decoded.tokens.back()})), std::nullopt,
                                &out.cache);
            last = out.hidden[0][0];
        }
        EXPECT_EQ(out.cache[0].first.scalar_type(), start ? at::kFloat : at::kHalf);
        return decoded;
    };
    KVCache floatStart;
    for (std::int64_t i = 0; i < c.numLayers; ++i) {
        floatStart.emplace_back(at::empty({1, c.numKVHeads, 0, c.headDim}, at::kFloat),
                                at::empty({1, c.numKVHeads, 0, c.headDim}, at::kFloat));
    }
    const int prompts = 200;
    int same = 0;
    double worst = 0;
    std::set<std::vector<int>> distinct;
    for (int p = 0; p < prompts; ++p) {
        SCOPED_TRACE(p);
        const at::Tensor prompt = at::randn({1, 12, c.hiddenSize});
        const Decoded half = greedy(prompt, nullptr);
        const Decoded exact = greedy(prompt, &floatStart);
        same += half.tokens == exact.tokens;
        distinct.insert(exact.tokens);
        for (std::size_t t = 0; t < exact.tokens.size(); ++t) {
            const at::Tensor difference = half.hidden[t] - exact.hidden[t];
            if (half.tokens[t] != exact.tokens[t]) {
                const at::Tensor logits =
                    quantized.embedTokens().asLinear(exact.hidden[t].to(at::kFloat));
                const at::Tensor top = std::get<0>(logits.topk(2)).to(at::kDouble);
                const double margin = (top[0] - top[1]).item<double>();
                EXPECT_LT(margin, 2 * longestRow * difference.norm().item<double>()) << t;
                break;
            }
            const double scale = std::max(1.0, exact.hidden[t].abs().max().item<double>());
            worst = std::max(worst, difference.abs().max().item<double>() / scale);
        }
    }
    EXPECT_GE(same, prompts * 99 / 100);
    EXPECT_LT(worst, 4 * halfPrecisionRounding);
    // Prompts that all decoded alike would say little.
    EXPECT_GT(distinct.size(), static_cast<std::size_t>(prompts * 9 / 10));
}

TEST(Qwen3TextModel, CausalMasks) {
    const at::Tensor five = Qwen3TextModel::causalMask(5, 0);
    ASSERT_EQ(five.sizes(), (std::vector<std::int64_t>{1, 1, 5, 5}));
    const at::Tensor upper = at::triu(at::ones({5, 5}, at::kBool), 1);
    EXPECT_TRUE(five[0][0].eq(-1e9f).equal(upper));
    EXPECT_TRUE(five[0][0].masked_select(upper.logical_not()).eq(0).all().item<bool>());

    const at::Tensor later = Qwen3TextModel::causalMask(3, 5);
    ASSERT_EQ(later.sizes(), (std::vector<std::int64_t>{1, 1, 3, 8}));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(later[0][0][r][c].item<float>(), c > 5 + r ? -1e9f : 0.0f) << r << "," << c;
        }
    }
    EXPECT_EQ(Qwen3TextModel::causalMask(4, 3).sizes(), (std::vector<std::int64_t>{1, 1, 4, 7}));
}

TEST(Qwen3TextModel, ParameterNamesAreTheCheckpointKeys) {
    QuantizedTextModel quantized(testing::tinyDecoderConfig(4));
    std::map<std::string, std::vector<std::int64_t>> shapes;
    for (const auto& [name, tensor] : quantized.namedParameters())
        shapes[name] = tensor.sizes().vec();
    using Shape = std::vector<std::int64_t>;
    EXPECT_EQ(shapes.at("embed_tokens.weight"), (Shape{300, 16}));
    EXPECT_EQ(shapes.at("embed_tokens.scales"), (Shape{300, 2}));
    EXPECT_EQ(shapes.at("layers.1.self_attn.q_proj.weight"), (Shape{128, 16}));
    EXPECT_EQ(shapes.at("layers.1.self_attn.k_proj.biases"), (Shape{64, 2}));
    EXPECT_EQ(shapes.at("layers.0.self_attn.o_proj.weight"), (Shape{128, 16}));
    EXPECT_EQ(shapes.at("layers.0.self_attn.q_norm.weight"), (Shape{32}));
    EXPECT_EQ(shapes.at("layers.0.mlp.down_proj.weight"), (Shape{128, 32}));
    EXPECT_EQ(shapes.at("layers.0.input_layernorm.weight"), (Shape{128}));
    EXPECT_EQ(shapes.at("layers.0.post_attention_layernorm.weight"), (Shape{128}));
    EXPECT_EQ(shapes.at("norm.weight"), (Shape{128}));
    EXPECT_EQ(shapes.size(), 3u + 1u + 2u * (7u * 3u + 4u));

    FloatTextModel plain(testing::tinyDecoderConfig(4));
    std::map<std::string, std::vector<std::int64_t>> floatShapes;
    for (const auto& [name, tensor] : plain.namedParameters())
        floatShapes[name] = tensor.sizes().vec();
    EXPECT_EQ(floatShapes.at("embed_tokens.weight"), (Shape{300, 128}));
    EXPECT_EQ(floatShapes.at("layers.1.self_attn.k_proj.weight"), (Shape{64, 128}));
    EXPECT_EQ(floatShapes.size(), 1u + 1u + 2u * (7u + 4u));
}

}  // namespace
}  // namespace Qwen3ASR
