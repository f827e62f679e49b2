/*
 * Checks the network's numbers, its weight loading and configuration parsing, and the greedy
 * search. Numbers are compared with ReferenceNetwork, or with the float model when the weights are
 * quantised. TinyModel supplies a model on disk, and stepLogits drives encoding, the start of
 * decoding and the single steps in the order the cache needs. The search is tested on networks
 * from fixedChoice, whose preferred ids are known in advance, so whole outputs can be written
 * down. Loader and parser tests check that an error names the tensor or key at fault.
 */
#include "Files/Files.h"
#include "M2M100ModelSupport.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WeightLoadingError.h"
#include "OrvoTranslation/M2M100Error.h"
#include "OrvoTranslation/M2M100Model.h"
#include "TranslationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace OrvoTranslation;
using namespace OrvoTranslation::testing;
using Ids = std::vector<std::int64_t>;

namespace {

// The tiny networks run fastest on one thread, and a loaded machine does
// not slow them down.
const bool singleThreaded = [] {
    // Runs when the globals of this file are initialised, so the tests find the setting already
    // made.
    MLXCommon::configureTensorThreads(1);
    return true;
}();

// Largest |a - b| over (1 + largest |b|).
double relativeDifference(const at::Tensor& actual, const std::vector<double>& expected) {
    // Flattened row by row to line up with `expected`. The loop follows `expected`, so the tensor
    // must hold at least that many values.
    const at::Tensor a = actual.to(at::kDouble).contiguous().reshape({-1});
    double worst = 0, scale = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        worst =
            std::max(worst, std::abs(a[static_cast<std::int64_t>(i)].item<double>() - expected[i]));
        scale = std::max(scale, std::abs(expected[i]));
    }
    // The 1 keeps an all-zero expectation from dividing by zero. If 3 is expected and 3.004 comes,
    // the result is 0.004 / 4 = 0.001.
    return worst / (1 + scale);
}

std::vector<double> flatten(const ReferenceNetwork::Matrix& m) {
    std::vector<double> out;
    for (const auto& row : m) out.insert(out.end(), row.begin(), row.end());
    return out;
}

// A seeded model in a temporary folder that lasts as long as this object. The members are
// initialised in the order declared: `weights` is drawn from `config`, so `config` has to stay
// above it.
struct TinyModel {
    TemporaryFolder folder;
    M2M100Config config = tinyConfig();
    MLXCommon::TensorMap weights = seededWeights(config);

    TinyModel() {
        // Only the file gets the output head, a second name for the embedding that the loader must
        // accept. `weights` stays without it, so it still matches the layout.
        auto withHead = weights;
        withHead["lm_head.weight"] = weights["model.shared.weight"];
        writeModel(folder.path(), config, withHead);
    }
    // 0 loads float weights, 8 and 4 pack them. Other widths, such as 16 and 3, also give float,
    // as a test below checks.
    std::unique_ptr<M2M100Model> load(int bits) const {
        return M2M100Model::load(folder.path(), folder / "m2m100_model_fp16.safetensors", bits);
    }
};

// Ids of `source` as the model's decoder continues it from `tokens`, one
// decoder step after another, with the logits of each step.
std::vector<at::Tensor> stepLogits(const M2MNetwork& network, const Ids& source,
                                   const Ids& tokens) {
    const auto length = static_cast<std::int64_t>(source.size());
    const at::Tensor ids = at::tensor(source, at::kLong).reshape({1, length});
    // A single row without padding, so each position is marked as real.
    const at::Tensor mask = at::ones({1, length}, at::kLong);
    at::InferenceMode inference;
    // The state carries the caches from step to step. Each call must therefore use the same state
    // and the next position, counted from 0.
    auto state = network.startDecoding(network.encode(ids, mask), mask);
    std::vector<at::Tensor> out;
    for (std::size_t s = 0; s < tokens.size(); ++s) {
        // Feeds the given token, not the one the model would choose, so two networks can be
        // compared on identical input.
        out.push_back(network.decoderStep(at::full({1, 1}, tokens[s], at::kLong),
                                          static_cast<std::int64_t>(s), state));
    }
    return out;
}

}  // namespace

TEST(M2M100Model, SinusoidalPositions) {
    const at::Tensor table = M2MNetwork::sinusoids(4, 4, 1);
    ASSERT_EQ(table.sizes(), (at::IntArrayRef{4, 4}));
    // A width of 4 gives two frequencies, 1 and 1/10000, hence the arguments 2 and 0.0002 in row
    // 2. Row 1 is the padding row and stays zero, while row 0 has sin 0 = 0 and cos 0 = 1.
    const std::vector<std::vector<double>> expected = {
        {0, 0, 1, 1},
        {0, 0, 0, 0},
        {std::sin(2.0), std::sin(0.0002), std::cos(2.0), std::cos(0.0002)},
        {std::sin(3.0), std::sin(0.0003), std::cos(3.0), std::cos(0.0003)}};
    for (std::int64_t r = 0; r < 4; ++r) {
        for (std::int64_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(table[r][c].item<double>(), expected[r][c], 1e-6) << r << "," << c;
        }
    }
    const at::Tensor odd = M2MNetwork::sinusoids(3, 5, 7);  // padding outside: no row zeroed
    ASSERT_EQ(odd.sizes(), (at::IntArrayRef{3, 5}));
    // With a width of 5 the sines and cosines fill columns 0 to 3, and the odd last column stays
    // zero.
    EXPECT_EQ(odd.select(1, 4).abs().sum().item<double>(), 0.0);
    EXPECT_NEAR(odd[2][0].item<double>(), std::sin(2.0), 1e-6);

    // The square root of the width, 64.
    EXPECT_EQ(M2M100Model(tinyConfig(), 0).embedScale(), 8.0f);
    auto unscaled = tinyConfig();
    unscaled.scaleEmbedding = false;
    EXPECT_EQ(M2M100Model(unscaled, 0).embedScale(), 1.0f);

    // Real positions get 0 and masked ones minus infinity, which softmax turns into a weight of
    // zero when it is added to the scores. The two middle dimensions of size 1 let it broadcast
    // over heads and queries.
    const at::Tensor bias = M2MNetwork::paddingBias(at::tensor(Ids{1, 1, 1, 0, 0}).reshape({1, 5}));
    ASSERT_EQ(bias.sizes(), (at::IntArrayRef{1, 1, 1, 5}));
    EXPECT_EQ(bias[0][0][0][2].item<float>(), 0.0f);
    EXPECT_EQ(bias[0][0][0][3].item<float>(), -std::numeric_limits<float>::infinity());
}

TEST(M2M100Model, TreeNamesMatchTheCheckpointLayout) {
    const M2M100Model model(tinyConfig(), 0);
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> names;
    for (const auto& [name, tensor] : model.network().namedParameters()) {
        names.emplace_back(name, tensor.sizes().vec());
    }
    // Two vectors are compared, so the order of the parameters counts as well as their names and
    // shapes.
    EXPECT_EQ(names, m2m100WeightLayout(tinyConfig()));
}

TEST(M2M100Model, EncoderAndDecoderMatchThePlainReference) {
    const TinyModel tiny;
    const auto model = tiny.load(0);
    const ReferenceNetwork reference(tiny.config, tiny.weights);
    const auto& network = model->network();

    // Two rows, the second padded: each real position matches the reference.
    const Ids first{5, 9, 13, 17, 21, 2}, second{6, 10, 2};
    // Starts with padding ids and a zero mask everywhere; the loops below then fill in only the
    // real positions.
    at::Tensor ids = at::full({2, 6}, tiny.config.padTokenId, at::kLong);
    at::Tensor mask = at::zeros({2, 6}, at::kLong);
    for (std::int64_t i = 0; i < 6; ++i)
        ids[0][i] = first[static_cast<std::size_t>(i)], mask[0][i] = 1;
    for (std::int64_t i = 0; i < 3; ++i)
        ids[1][i] = second[static_cast<std::size_t>(i)], mask[1][i] = 1;
    at::InferenceMode inference;
    const at::Tensor memory = network.encode(ids, mask);
    EXPECT_LT(relativeDifference(memory[0], flatten(reference.encode(first))), 1e-4);
    // Only the first three positions of the second row are real. What the encoder gives for the
    // padded ones has no counterpart in the reference.
    EXPECT_LT(relativeDifference(memory[1].narrow(0, 0, 3), flatten(reference.encode(second))),
              1e-4);

    // Cached steps equal the reference's recomputation of the whole prefix.
    const Ids tokens{2, 11, 30, 4, 4};
    const auto logits = stepLogits(network, first, tokens);
    const auto memoryReference = reference.encode(first);
    for (std::size_t s = 0; s < tokens.size(); ++s) {
        // Step s has read tokens 0 to s, so the reference gets the first s + 1 of them.
        const Ids prefix(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(s) + 1);
        EXPECT_LT(relativeDifference(logits[s], reference.logits(memoryReference, prefix)), 1e-4)
            << s;
    }
}

// The self-attention caches are written in place: started with room for
// three positions (so they grow several times on the way) or for exactly
// every step, two rows of a batch (the second padded, and fed the end id
// from the tenth step as a finished row is) give the reference's logits
// at every step, alike bit for bit; a step past the bound grows the cache
// and keeps what it held.
TEST(M2M100Model, InPlaceCachesMatchTheReferenceOverManySteps) {
    // The run takes 41 steps, more than the default bound of 32 positions.
    const auto config = tinyConfig(64);
    const auto weights = seededWeights(config);
    M2M100Model model(config, 0);
    model.network().assignWeights(weights);
    const auto& network = model.network();
    const ReferenceNetwork reference(config, weights);

    const std::vector<Ids> sources{{5, 9, 13, 17, 21, 2}, {6, 10, 2}};
    at::Tensor ids = at::full({2, 6}, config.padTokenId, at::kLong);
    at::Tensor mask = at::zeros({2, 6}, at::kLong);
    for (std::int64_t r = 0; r < 2; ++r) {
        for (std::size_t i = 0; i < sources[static_cast<std::size_t>(r)].size(); ++i) {
            ids[r][static_cast<std::int64_t>(i)] = sources[static_cast<std::size_t>(r)][i];
            mask[r][static_cast<std::int64_t>(i)] = 1;
        }
    }
    const std::vector<ReferenceNetwork::Matrix> memories{reference.encode(sources[0]),
                                                         reference.encode(sources[1])};
    constexpr std::int64_t steps = 40;
    at::InferenceMode inference;
    const at::Tensor memory = network.encode(ids, mask);
    // The last argument is the room the caches start with. Both states share the same encoder
    // output, so any difference between them comes from the caches alone.
    auto growing = network.startDecoding(memory, mask, 3);
    auto bounded = network.startDecoding(memory, mask, steps);
    // The full history of each row. The network is fed only the last id, while the reference
    // recomputes from all of them.
    std::vector<Ids> tokens{{config.decoderStartTokenId}, {config.decoderStartTokenId}};
    auto checkReference = [&](const at::Tensor& logits, std::int64_t s) {
        for (std::size_t r = 0; r < 2; ++r) {
            EXPECT_LT(relativeDifference(logits[static_cast<std::int64_t>(r)],
                                         reference.logits(memories[r], tokens[r])),
                      1e-4)
                << "row " << r << ", step " << s;
        }
    };
    for (std::int64_t s = 0; s < steps; ++s) {
        const at::Tensor input =
            at::tensor(Ids{tokens[0].back(), tokens[1].back()}).reshape({2, 1});
        const at::Tensor logits = network.decoderStep(input, s, growing);
        EXPECT_TRUE(at::equal(logits, network.decoderStep(input, s, bounded))) << s;
        // The reference costs more with each added token, so it is consulted only at every sixth
        // step; the two states are compared at each step.
        if (s % 6 == 0) checkReference(logits, s);
        // With 40 ids this gives 3 to 39, which avoids the padding, start and end ids. For s = 6
        // it is 3 + 42 % 37 = 8.
        tokens[0].push_back(3 + (s * 7) % (config.vocabSize - 3));
        tokens[1].push_back(s >= 10 ? config.eosTokenId : 3 + (s * 11) % (config.vocabSize - 3));
    }
    EXPECT_EQ(bounded.capacity(), steps);
    // Room doubles when it runs out: 3, 6, 12, 24, 48, the first of these to hold 40 steps.
    EXPECT_EQ(growing.capacity(), 48);
    const at::Tensor input = at::tensor(Ids{tokens[0].back(), tokens[1].back()}).reshape({2, 1});
    // One step more than the state was made for. Its room doubles from 40 to 80, and the logits
    // still have to match, which they would not if growing had lost the earlier positions.
    checkReference(network.decoderStep(input, steps, bounded), steps);
    EXPECT_EQ(bounded.capacity(), 2 * steps);
    // `length` counts the positions held, here 41, and is separate from the room available.
    EXPECT_EQ(bounded.length, steps + 1);
}

// The step reads the decoder's query, key and value weights as one joined
// matrix; a layer whose weight is replaced behind the network's back is
// read on its own, so the step sees the new weight, float and packed alike.
TEST(M2M100Model, JoinedProjectionsFollowReplacedWeights) {
    const TinyModel tiny;
    const Ids source{5, 9, 13, 17, 21, 2}, tokens{2, 11, 30};
    for (int bits : {0, 8}) {
        const auto model = tiny.load(bits);
        auto& network = model->network();
        // Taken before any replacement, as the baseline for both comparisons below.
        const at::Tensor before = stepLogits(network, source, tokens).back();
        // Goes down the module tree by name to the query projection of the second decoder layer.
        auto* query = network.child("model")
                          ->child("decoder")
                          ->child("layers")
                          ->child("1")
                          ->child("self_attn")
                          ->child("q_proj");
        ASSERT_NE(query, nullptr);
        std::map<std::string, at::Tensor> copies;
        // The clones have the same values in new storage. The first update therefore changes which
        // tensors the layer holds but not what they say, and the logits must stay the same.
        for (const auto& [name, tensor] : query->namedParameters()) copies[name] = tensor.clone();
        query->updateParameters(copies);
        auto largestChange = [&] {
            return (stepLogits(network, source, tokens).back() - before).abs().max().item<double>();
        };
        EXPECT_LT(largestChange(), 1e-6) << bits;
        // Doubling the weight (for packed rows, their scales) doubles the queries.
        const std::string factor = bits ? "scales" : "weight";
        copies[factor] = copies[factor] * 2;
        query->updateParameters(copies);
        // If the step still read the old joined matrix, the change would be zero and this would
        // fail.
        EXPECT_GT(largestChange(), 1e-3) << bits;
    }
}

TEST(M2M100Model, PaddedRowsGenerateAsAlone) {
    const TinyModel tiny;
    const auto model = tiny.load(0);
    const Ids longer{5, 9, 13, 17, 21, 25, 2}, shorter{6, 10, 2};
    // The arguments are the sources, the forced target id and the limit on the length. The shorter
    // source is padded to seven ids here and not padded when it runs alone below.
    const auto batch = model->generate({longer, shorter}, 30, 10);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0], model->generate({longer}, 30, 10)[0]);
    EXPECT_EQ(batch[1], model->generate({shorter}, 30, 10)[0]);
    // The forced target id is part of the result, as its first entry.
    EXPECT_EQ(batch[1].front(), 30);
    EXPECT_TRUE(model->generate({}, 30).empty());
    // Empty sources still get one result each, in place, and these are empty too.
    EXPECT_EQ(model->generate({{}, {}}, 30), (std::vector<Ids>{{}, {}}));
}

TEST(M2M100Model, QuantisedWeightsStayCloseToFloat) {
    const TinyModel tiny;
    const auto full = tiny.load(0);
    const Ids source{5, 9, 13, 17, 21, 2}, tokens{2, 11, 30};
    // The float model is the yardstick here, not the plain reference, so only the effect of
    // quantising is measured.
    const auto reference = stepLogits(full->network(), source, tokens);
    // Four bits lose more than eight, hence the wider tolerance.
    for (const auto& [bits, tolerance] : {std::pair{8, 0.05}, std::pair{4, 0.4}}) {
        const auto model = tiny.load(bits);
        const auto& network = model->network();
        // Every linear layer whose input width is a multiple of 64 is packed.
        for (const auto& [name, tensor] : network.namedParameters()) {
            const bool packed = name.ends_with(".scales");
            // The decoder's fc2 takes 96 inputs, which is not a multiple of 64, so it is the one
            // linear layer expected to stay float.
            const bool floatFc2 = name.find("decoder.layers") != std::string::npos &&
                                  name.find(".fc2.") != std::string::npos;
            if (name.ends_with("fc2.weight") || name.ends_with("proj.weight") ||
                name.ends_with("fc1.weight") || name == "model.shared.weight") {
                // Packed weights are held as 32-bit integers that contain several values each.
                EXPECT_EQ(tensor.scalar_type(), floatFc2 ? at::kFloat : at::kInt) << name;
            }
            if (packed) {
                EXPECT_EQ(tensor.scalar_type(), at::kHalf) << name;
            }
            if (name.find("layer_norm") != std::string::npos) {
                EXPECT_EQ(tensor.scalar_type(), at::kFloat) << name;
            }
        }
        const auto logits = stepLogits(network, source, tokens);
        for (std::size_t s = 0; s < tokens.size(); ++s) {
            const at::Tensor r = reference[s].to(at::kDouble);
            const std::vector<double> expected(r.data_ptr<double>(),
                                               r.data_ptr<double>() + r.numel());
            EXPECT_LT(relativeDifference(logits[s], expected), tolerance)
                << bits << " bits, step " << s;
            // A difference of exactly zero would mean that the packed weights were not used at
            // all.
            EXPECT_GT(relativeDifference(logits[s], expected), 0.0)
                << bits << " bits really quantise";
        }
    }
    // Neither 0, 16 nor 3 packs anything: each parameter must come out as float32, although the
    // file holds float16.
    for (int bits : {0, 16, 3}) {
        for (const auto& [name, tensor] : tiny.load(bits)->network().namedParameters()) {
            EXPECT_EQ(tensor.scalar_type(), at::kFloat) << bits << " " << name;
        }
    }
}

TEST(M2M100Model, LoadErrorsNameTheFileAndTheTensor) {
    const TinyModel tiny;
    struct Case {
        const char* name;
        std::function<void(MLXCommon::TensorMap&, nlohmann::json&)> damage;
        std::string mentions;
    };
    // Each case spoils one tensor and expects its name in the error. In the third, 63 columns
    // stand where the configuration asks for 64.
    const std::vector<Case> cases = {
        {"extra tensor",
         [](auto& w, auto&) { w["model.encoder.extra.weight"] = at::zeros({2}, at::kHalf); },
         "model.encoder.extra.weight"},
        {"missing bias", [](auto& w, auto&) { w.erase("model.decoder.layers.1.fc2.bias"); },
         "model.decoder.layers.1.fc2.bias"},
        {"wrong shape",
         [](auto& w, auto&) {
             w["model.encoder.layers.0.fc1.weight"] = at::zeros({128, 63}, at::kHalf);
         },
         "model.encoder.layers.0.fc1.weight"},
        {"integer tensor",
         [](auto& w, auto&) { w["model.encoder.layer_norm.bias"] = at::zeros({64}, at::kInt); },
         "model.encoder.layer_norm.bias"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        // A fresh copy for each case, so that one damage does not carry over into the next.
        auto weights = tiny.weights;
        auto json = configJson(tiny.config);
        c.damage(weights, json);
        writeModel(folder.path(), tiny.config, weights);
        try {
            M2M100Model::load(folder.path(), folder / "m2m100_model_fp16.safetensors", 8);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const MLXCommon::WeightLoadingError& error) {
            const std::string text = error.what();
            // The message must name both the file and the tensor. An error of another type is not
            // caught here and fails the test.
            EXPECT_NE(text.find("m2m100_model_fp16.safetensors"), std::string::npos) << text;
            EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
        }
    }

    TemporaryFolder folder;
    auto weights = tiny.weights;
    weights.erase("model.shared.weight");
    // The embedding is present only under the encoder's name. The converter accepts such a file,
    // but the model loader insists on the shared name.
    weights["model.encoder.embed_tokens.weight"] = tiny.weights.at("model.shared.weight");
    writeModel(folder.path(), tiny.config, weights);
    try {
        M2M100Model::load(folder.path(), folder / "m2m100_model_fp16.safetensors", 0);
        ADD_FAILURE() << "loaded without the shared embedding";
    } catch (const M2M100Error& error) {
        // The error is compared as a whole, so its kind and the tensor's name both count; the next
        // line fixes the text shown to the user.
        EXPECT_EQ(error, M2M100Error::missingWeight("model.shared.weight"));
        EXPECT_EQ(error.userDescription(), "Translation model is incomplete (model.shared.weight)");
    }
}

TEST(M2M100Model, ConfigurationKeysAreRequired) {
    const auto json = configJson(tinyConfig());
    // Shows that the unchanged JSON is valid, so each refusal below is due to the one key that was
    // changed.
    EXPECT_EQ(M2M100Config::parse(json.dump()), tinyConfig());
    struct Case {
        const char* key;
        nlohmann::json value;  // null: the key is removed
        std::string reason;
    };
    // Several values sit just past a limit: ids run from 0 to 39, so 40 is one too many for the
    // end id, and 4294967296 is 2 to the 32nd. Three heads cannot share a width of 64 evenly.
    const std::vector<Case> cases = {
        {"scale_embedding", nullptr, "missing \"scale_embedding\""},
        {"d_model", nullptr, "missing \"d_model\""},
        {"scale_embedding", 1, "\"scale_embedding\" is not a boolean"},
        {"vocab_size", "40", "\"vocab_size\" is not an integer"},
        {"vocab_size", 4.5, "\"vocab_size\" is not an integer"},
        {"d_model", 0, "\"d_model\" is out of range"},
        {"d_model", 4294967296ll, "\"d_model\" is out of range"},
        {"encoder_attention_heads", 3, "attention heads do not divide \"d_model\""},
        {"eos_token_id", 40, "\"eos_token_id\" is out of range"},
        {"pad_token_id", -1, "\"pad_token_id\" is out of range"},
    };
    for (const auto& c : cases) {
        auto changed = json;
        // Null marks removal in this table, so a key that is present with the value null cannot be
        // expressed as a case.
        if (c.value.is_null()) {
            changed.erase(c.key);
        } else {
            changed[c.key] = c.value;
        }
        try {
            M2M100Config::parse(changed.dump());
            ADD_FAILURE() << c.key << " accepted";
        } catch (const M2M100Error& error) {
            EXPECT_EQ(error, M2M100Error::badFile("config.json (" + c.reason + ")"))
                << error.what();
        }
    }
    // Empty input, JSON that is not an object, and a number too large for a double. All three must
    // surface as the model's own error, not as the JSON library's.
    for (const char* bytes : {"", "[1]", "{\"d_model\": 1e400}"}) {
        EXPECT_THROW(M2M100Config::parse(bytes), M2M100Error) << bytes;
    }
    TemporaryFolder folder;
    // A missing file is reported by the file reader's error type, which sets it apart from a file
    // with bad content.
    EXPECT_THROW(M2M100Config::load(folder.path()), platform::files::FileError);
}

namespace {

// A network whose logits do not depend on its input: attention outputs and
// feed-forward blocks add nothing, and the decoder's final norm gives its
// bias b whatever comes in, so the logits are b times the embedding table:
// `best` first, `runnerUp` second.
std::unique_ptr<M2M100Model> fixedChoice(std::int64_t best, std::int64_t runnerUp,
                                         std::int64_t maxPositions = 32,
                                         std::int64_t startToken = 2) {
    auto config = tinyConfig(maxPositions);
    config.decoderStartTokenId = startToken;
    auto model = std::make_unique<M2M100Model>(config, 0);
    MLXCommon::TensorMap weights;
    for (const auto& [name, shape] : m2m100WeightLayout(config)) {
        // Matches weights and biases alike. Both are zero, so each attention and feed-forward
        // block adds nothing to its input. Tensors not listed here are not assigned and cannot
        // reach the logits.
        if (name.find("out_proj") != std::string::npos || name.find(".fc2.") != std::string::npos) {
            weights[name] = at::zeros(shape, at::kFloat);
        }
    }
    at::Tensor table = at::rand({config.vocabSize, config.dModel}, at::kFloat) * 0.1;
    // Column 0 alone decides the logits, so it is cleared before the two ids get their values. The
    // random rest keeps the embeddings distinct without affecting the choice.
    table.select(1, 0).zero_();
    // With b equal to 1 in column 0 and 0 elsewhere, the logit of an id is its entry in that
    // column: 3 for `best`, 2 for `runnerUp` and 0 for the others. The two ids must differ, or the
    // second write would replace the first.
    table[best][0] = 3;
    table[runnerUp][0] = 2;
    weights["model.shared.weight"] = table;
    // A zero weight wipes out whatever the norm receives and leaves only its bias.
    weights["model.decoder.layer_norm.weight"] = at::zeros({config.dModel}, at::kFloat);
    at::Tensor b = at::zeros({config.dModel}, at::kFloat);
    b[0] = 1;
    weights["model.decoder.layer_norm.bias"] = b;
    model->network().assignWeights(weights);
    return model;
}

}  // namespace

TEST(M2M100Model, GreedySearchBlocksRepeats) {
    const auto model = fixedChoice(7, 8);
    const Ids source{5, 9, 2};
    // 7 wins until three stand in a row. A fourth is barred, so the runner-up 8 steps in, and
    // after it 7 may start a new run. The limit of 9 includes the forced 30.
    EXPECT_EQ(model->generate({source}, 30, 9)[0], (Ids{30, 7, 7, 7, 8, 7, 7, 7, 8}));
    // The forced target counts: it and two more make three.
    EXPECT_EQ(model->generate({source}, 7, 6)[0], (Ids{7, 7, 7, 8, 7, 7}));
    // So does the start token.
    const auto startIsBest = fixedChoice(7, 8, 32, 7);
    // The start token does not appear in the result but counts towards the run: with it, two 7s
    // already make three, so 8 comes one place earlier than above.
    EXPECT_EQ(startIsBest->generate({source}, 7, 6)[0], (Ids{7, 7, 8, 7, 7, 7}));
    // A source with a run of three may repeat without limit.
    EXPECT_EQ(model->generate({{5, 6, 6, 6, 2}}, 30, 7)[0], (Ids{30, 7, 7, 7, 7, 7, 7}));
    // Below two the target alone; a target that is the end id ends at once.
    for (std::int64_t maxNew : {-1, 0, 1}) {
        // The target is returned even for a limit of zero or below, once for each source.
        EXPECT_EQ(model->generate({source, source}, 30, maxNew), (std::vector<Ids>{{30}, {30}}));
    }
    EXPECT_EQ(model->generate({source, {4}}, 2), (std::vector<Ids>{{2}, {2}}));
}

TEST(M2M100Model, GreedySearchLimitsAndEarlyEnds) {
    // The longest result here has 400 ids, so the network needs more than the default number of
    // positions.
    const auto model = fixedChoice(7, 8, 512);
    auto withoutRuns = [](std::size_t n) {
        Ids ids;
        // Alternates 5 and 6, so no id repeats in a row and the limit on runs stays in force.
        for (std::size_t i = 0; i < n; ++i) ids.push_back(static_cast<std::int64_t>(5 + i % 2));
        return ids;
    };
    // Without a limit argument the length depends on the source. The end id is neither first nor
    // second choice, so only that limit stops the search: 10 source ids give 36, and 200 give 400
    // further down.
    EXPECT_EQ(model->generate({withoutRuns(10)}, 30)[0].size(), 36u);
    EXPECT_EQ(model->generate({withoutRuns(10), {4, 2}}, 30)[1].size(), 36u);  // the longest counts
    EXPECT_EQ(model->generate({withoutRuns(200)}, 30)[0].size(), 400u);

    // The runner-up is the end id: a row that must give way to it ends there,
    // while a row whose source repeats runs on to the limit, each in its place.
    const auto ending = fixedChoice(7, 2);
    // The first and third sources hold 6 three times in a row, so their rows may repeat 7 up to
    // the limit of 8. The second has no such run: after three 7s it must take the end id, and its
    // result stops there without being filled up while the other rows go on.
    const auto results = ending->generate({{5, 6, 6, 6, 2}, {5, 9, 2}, {5, 6, 6, 6}}, 30, 8);
    EXPECT_EQ(
        results,
        (std::vector<Ids>{{30, 7, 7, 7, 7, 7, 7, 7}, {30, 7, 7, 7, 2}, {30, 7, 7, 7, 7, 7, 7, 7}}));
}
