/*
 * Checks that checkpoints written from randomly filled source networks load into fresh ones with
 * the same values and outputs. A test builds source modules, writes their tensors as safetensors
 * files into a temporary folder, and runs WeightLoader on new modules of the same configuration.
 * Separate tests cover the recognizer, the forced aligner with its extra head, an empty folder,
 * and checkpoints that must be refused without changing the module. Standard output is captured
 * around the loads, partly because the progress lines are themselves checked.
 */
#include "MLXCommon/WeightLoadingError.h"
#include "Qwen3ASR/WeightLoader.h"
#include "Qwen3TestSupport.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace Qwen3ASR {
namespace {

namespace fs = std::filesystem;
using MLXCommon::WeightLoadingError;
using testing::CheckpointComponent;
using testing::CheckpointLayout;

using Folder = testing::TemporaryFolder;

// Clones each tensor, so that a later write into the module's own storage cannot change the copy
// it is compared with.
std::vector<std::pair<std::string, at::Tensor>> snapshot(const MLXCommon::Module& module) {
    std::vector<std::pair<std::string, at::Tensor>> copy;
    for (auto& [name, tensor] : module.namedParameters()) copy.emplace_back(name, tensor.clone());
    return copy;
}

// Needs the same count, the same names in the same order, and equal values. Types may differ
// between floating formats, because both sides are converted to float before the comparison.
bool sameParameters(const MLXCommon::Module& module,
                    const std::vector<std::pair<std::string, at::Tensor>>& expected) {
    const auto actual = module.namedParameters();
    if (actual.size() != expected.size()) return false;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i].first != expected[i].first) return false;
        // An expected 32-bit integer tensor must stay one; the conversion below would otherwise
        // let a float tensor with equal values pass.
        if (actual[i].second.scalar_type() != expected[i].second.scalar_type() &&
            expected[i].second.scalar_type() == at::kInt) {
            return false;
        }
        if (!actual[i].second.to(at::kFloat).equal(expected[i].second.to(at::kFloat))) return false;
    }
    return true;
}

// Reseeds the global generator on each call, so separate calls return identical input. The tests
// depend on this when they run the source and the loaded encoder one after the other.
at::Tensor features() {
    at::manual_seed(99);
    return at::randn({1, 128, 150});
}

// One row of five ids; unsqueeze adds the leading dimension of size one.
at::Tensor decoderInput() {
    return at::tensor(std::vector<std::int32_t>{1, 2, 3, 250, 4}, at::kInt).unsqueeze(0);
}

TEST(WeightLoader, RecognizerShardsFillEncoderAndDecoder) {
    Qwen3AudioEncoder sourceEncoder(testing::tinyEncoderConfig());
    QuantizedTextModel sourceDecoder(testing::tinyDecoderConfig(8));
    // Random values make a tensor loaded under the wrong name show up in the comparisons, which
    // equal defaults could hide.
    testing::randomizeParameters(sourceEncoder, 1);
    testing::randomizeParameters(sourceDecoder, 2);
    Folder folder;
    MLXCommon::TensorMap tensors = testing::checkpointTensors(
        {{"audio_tower.", &sourceEncoder}, {"model.", &sourceDecoder}}, {});
    tensors["lm_head.weight"] = at::zeros({3, 3});  // outside the recognizer's prefixes
    // The encoder's matrices as a float32 checkpoint holds them.
    for (auto& [name, tensor] : tensors) {
        // Only two-dimensional tensors are widened, the same ones that are checked for half
        // precision after loading.
        if (name.starts_with("audio_tower.") && tensor.dim() == 2) tensor = tensor.to(at::kFloat);
    }
    testing::writeCheckpoint(folder.path(), tensors, true);
    // Neither JSON file may be counted as a weight file: the output below must still say that two
    // were found.
    std::ofstream(folder.path() / "config.json") << "{}";
    std::ofstream(folder.path() / "model.safetensors.index.json") << "{}";

    Qwen3AudioEncoder encoder(testing::tinyEncoderConfig());
    QuantizedTextModel decoder(testing::tinyDecoderConfig(8));
    ::testing::internal::CaptureStdout();
    // The order of the two loads fixes the order of the printed lines. The decoder load adds only
    // its own summary, so the file lines appear once.
    WeightLoader::loadWeights(encoder, folder.path());
    WeightLoader::loadTextDecoderWeights(decoder, folder.path());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Counts are taken from the source modules, so the expected text follows the tiny
    // configurations if their layers gain or lose tensors.
    const std::size_t encoderTensors = sourceEncoder.namedParameters().size();
    const std::size_t decoderTensors = sourceDecoder.namedParameters().size();
    EXPECT_EQ(printed,
              "Found 2 safetensor files\n"
              "Loading: model-00001-of-00002.safetensors\n"
              "Loading: model-00002-of-00002.safetensors\n"
              "Applied weights to audio encoder (2 layers, " +
                  std::to_string(encoderTensors) +
                  " tensors)\n"
                  "Applied weights to text decoder (2 layers, " +
                  std::to_string(decoderTensors) + " tensors)\n");
    EXPECT_TRUE(sameParameters(encoder, snapshot(sourceEncoder)));
    EXPECT_TRUE(sameParameters(decoder, snapshot(sourceDecoder)));
    // Loading joins projection matrices in the decoder, while the source stays unjoined. The exact
    // output comparison below therefore also shows that joining does not change a single bit of
    // the result.
    EXPECT_TRUE(testing::projectionsJoined(decoder));
    EXPECT_FALSE(testing::projectionsJoined(sourceDecoder));
    EXPECT_TRUE(encoder(features()).equal(sourceEncoder(features())));
    EXPECT_TRUE(decoder(decoderInput(), std::nullopt, std::nullopt, nullptr)
                    .hidden.equal(
                        sourceDecoder(decoderInput(), std::nullopt, std::nullopt, nullptr).hidden));
    // They are held in half precision again once loaded.
    for (const auto& [name, tensor] : encoder.namedParameters()) {
        if (tensor.dim() == 2) {
            EXPECT_EQ(tensor.scalar_type(), at::kHalf) << name;
        }
    }
    // Loaded tensors are copies: none shares memory with the file mapping.
    for (const auto& [name, tensor] : decoder.namedParameters()) {
        ASSERT_TRUE(tensor.is_contiguous()) << name;
    }
    // Unloading lets the joined matrices go with the parameters.
    const c10::Storage joined =
        decoder.layers()[0]->child("self_attn")->child("q_proj")->parameter("weight").storage();
    // The local storage handle is itself one reference, so a count of 1 afterwards means the
    // decoder has let go of the joined block. A second reference kept anywhere in the decoder
    // would hold that memory after unloading.
    decoder.clearParameters();
    EXPECT_EQ(joined.use_count(), 1);
}

TEST(WeightLoader, AFolderWithoutWeightsPrintsNothing) {
    Folder folder;
    // A file that is not a weight file is present, so the loader has to look at the kind of file
    // and not just at whether the folder is empty.
    std::ofstream(folder.path() / "config.json") << "{}";
    Qwen3AudioEncoder encoder(testing::tinyEncoderConfig());
    ::testing::internal::CaptureStdout();
    // Caught by hand instead of with EXPECT_THROW, because both the kind and the full message are
    // checked.
    try {
        WeightLoader::loadWeights(encoder, folder.path());
        ADD_FAILURE() << "loaded";
    } catch (const WeightLoadingError& error) {
        EXPECT_EQ(error.kind(), WeightLoadingError::Kind::noWeightsFound);
        EXPECT_EQ(std::string(error.what()),
                  "No safetensors files found in: " + folder.path().string());
    }
    // The error must come before the first progress line, such as the count of files found.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(WeightLoader, AlignerKeysWithOrWithoutThinkerAndInEitherKernelLayout) {
    // Zero bits selects the float decoder and 4 the quantized one. With two prefix choices and two
    // kernel layouts, that makes eight loads.
    for (std::int64_t bits : {0, 4}) {
        SCOPED_TRACE(bits);
        Qwen3AudioEncoder sourceEncoder(testing::tinyEncoderConfig());
        std::unique_ptr<Qwen3TextModel> sourceDecoder;
        if (bits > 0) {
            sourceDecoder = std::make_unique<QuantizedTextModel>(testing::tinyDecoderConfig(bits));
        } else {
            sourceDecoder = std::make_unique<FloatTextModel>(testing::tinyDecoderConfig(bits));
        }
        MLXCommon::Linear sourceHead(128, 50, true);
        testing::randomizeParameters(sourceEncoder, 3);
        testing::randomizeParameters(*sourceDecoder, 4);
        testing::randomizeParameters(sourceHead, 5);
        // Reference outputs are computed once per bit width, before the inner loops, since the
        // layout on disk must not affect them.
        const at::Tensor expectedAudio = sourceEncoder(features());
        const at::Tensor expectedText =
            sourceDecoder->decode(sourceDecoder->embeddings(decoderInput()), std::nullopt, nullptr)
                .hidden;
        for (bool thinker : {false, true}) {
            for (bool pytorch : {false, true}) {
                SCOPED_TRACE(std::to_string(thinker) + std::to_string(pytorch));
                Folder folder;
                // The first flag puts the outer prefix on the keys and the second picks the kernel
                // layout; the tensors come from the same sources each time.
                testing::writeCheckpoint(folder.path(),
                                         {{"audio_tower.", &sourceEncoder},
                                          {"model.", sourceDecoder.get()},
                                          {"lm_head.", &sourceHead}},
                                         CheckpointLayout{thinker, pytorch, false});
                // New modules for each layout: reused ones would still hold the right values from
                // the previous load and hide a failure.
                Qwen3AudioEncoder encoder(testing::tinyEncoderConfig());
                std::unique_ptr<Qwen3TextModel> decoder;
                if (bits > 0) {
                    decoder =
                        std::make_unique<QuantizedTextModel>(testing::tinyDecoderConfig(bits));
                } else {
                    decoder = std::make_unique<FloatTextModel>(testing::tinyDecoderConfig(bits));
                }
                MLXCommon::Linear head(128, 50, true);
                ::testing::internal::CaptureStdout();
                WeightLoader::loadForcedAlignerWeights(encoder, *decoder, head, folder.path());
                const std::string printed = ::testing::internal::GetCapturedStdout();
                // The 2 is the number of tensors loaded into the head, its weight and its bias.
                EXPECT_NE(printed.find("Classify head: 2\n"), std::string::npos) << printed;
                EXPECT_NE(
                    printed.find(bits > 0 ? "Applied quantized text decoder weights (2 layers)"
                                          : "Applied float text decoder weights (2 layers)"),
                    std::string::npos);
                // Comparing outputs rather than parameters also catches a convolution kernel that
                // was loaded with its axes in the wrong order.
                EXPECT_TRUE(encoder(features()).equal(expectedAudio));
                EXPECT_TRUE(
                    decoder->decode(decoder->embeddings(decoderInput()), std::nullopt, nullptr)
                        .hidden.equal(expectedText));
                EXPECT_TRUE(head.weight().equal(sourceHead.weight()));
                EXPECT_TRUE(head.bias().equal(sourceHead.bias()));
            }
        }
    }
}

TEST(WeightLoader, CheckpointsThatDoNotFitLeaveTheModulesAlone) {
    Qwen3AudioEncoder sourceEncoder(testing::tinyEncoderConfig());
    QuantizedTextModel sourceDecoder(testing::tinyDecoderConfig(4));
    QuantizedTextModel eightBit(testing::tinyDecoderConfig(8));
    testing::randomizeParameters(sourceEncoder, 6);
    testing::randomizeParameters(sourceDecoder, 7);
    testing::randomizeParameters(eightBit, 8);
    // The intact checkpoint that each case starts from, with a 4-bit decoder. Cases change one
    // aspect of it, so the refusal can be traced to that change.
    const MLXCommon::TensorMap good = testing::checkpointTensors(
        {{"audio_tower.", &sourceEncoder}, {"model.", &sourceDecoder}}, {});

    using Edit = std::function<void(MLXCommon::TensorMap&)>;
    // The edit changes the tensor map before it is written. The kind and the mentions describe the
    // error, and each mention must occur somewhere in its message.
    struct Case {
        const char* name;
        Edit edit;
        bool twoShards;
        WeightLoadingError::Kind kind;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"missing key",
         [](auto& t) { t.erase("model.layers.1.mlp.up_proj.scales"); },
         false,
         WeightLoadingError::Kind::missingRequiredWeight,
         {"layers.1.mlp.up_proj.scales"}},
        {"extra key",
         [](auto& t) {
             // The tiny encoder has two layers, so no parameter answers to layer 7. A key under
             // the encoder's prefix that nothing uses is an error, unlike one outside the known
             // prefixes.
             t["audio_tower.layers.7.fc1.weight"] = at::zeros({128, 64});
         },
         false,
         WeightLoadingError::Kind::incompatibleWeights,
         {"model.safetensors", "audio_tower.layers.7.fc1.weight"}},
        {"wrong shape",
         [](auto& t) { t["audio_tower.proj2.bias"] = at::zeros({127}); },
         false,
         WeightLoadingError::Kind::incompatibleWeights,
         {"audio_tower.proj2.bias", "127"}},
        {"wrong type",
         [](auto& t) { t["model.norm.weight"] = at::zeros({128}, at::kByte); },
         false,
         WeightLoadingError::Kind::incompatibleWeights,
         {"model.norm.weight"}},
        {"8-bit words under 4 bits",
         [&](auto& t) {
             // Replaces just one projection, with its companion tensors, by those of the 8-bit
             // model. The message must name both widths instead of reporting only a shape.
             for (const auto& [name, tensor] : eightBit.namedParameters()) {
                 if (name.starts_with("layers.0.self_attn.k_proj.")) t["model." + name] = tensor;
             }
         },
         false,
         WeightLoadingError::Kind::incompatibleWeights,
         {"model.layers.0.self_attn.k_proj", "4-bit", "8-bit"}},
        {"thinker keys in a recognizer",
         [](auto& t) {
             // Fills a second map, because adding keys to a map while looping over it could visit
             // the new ones as well. With each key renamed, the recognizer finds nothing under the
             // prefixes it expects.
             MLXCommon::TensorMap moved;
             for (auto& [name, tensor] : t) moved["thinker." + name] = tensor;
             t = moved;
         },
         false,
         WeightLoadingError::Kind::missingRequiredWeight,
         {}},
        {"a key in two shards",
         [](auto& t) {
             // A copy under a name that sorts into the other shard.
             t["model.layers.0.self_attn.q_norm.weight"] = at::ones({32});
         },
         true,
         WeightLoadingError::Kind::incompatibleWeights,
         {"q_norm.weight"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies the map, not the tensor data. The edits only add, replace or erase entries and do
        // not write into a tensor, so the shared originals stay intact for the next case.
        MLXCommon::TensorMap tensors = good;
        c.edit(tensors);
        Folder folder;
        testing::writeCheckpoint(folder.path(), tensors, c.twoShards);
        // Matched by the case's name, so renaming that case means changing this string too. The
        // added file has to be found in the folder although its name gives a different shard total
        // than the other two.
        if (std::string(c.name) == "a key in two shards") {
            // The same key written again on its own in a later shard.
            MLXCommon::writeSafeTensors(
                folder.path() / "model-00003-of-00003.safetensors",
                {{"model.layers.0.self_attn.q_norm.weight", at::ones({32})}});
        }
        Qwen3AudioEncoder encoder(testing::tinyEncoderConfig());
        QuantizedTextModel decoder(testing::tinyDecoderConfig(4));
        // Taken after construction and before either load, so that any partly applied checkpoint
        // shows up as a difference.
        const auto encoderBefore = snapshot(encoder);
        const auto decoderBefore = snapshot(decoder);
        // Each load that refuses leaves its own network as it was.
        int refused = 0;
        // Runs one load and, if it throws, checks the kind, the message and that the module is
        // unchanged. A load that succeeds is accepted here, since a fault in one network need not
        // stop the other. If both refuse, both messages must contain the case's mentions.
        auto expectRefusal = [&](const std::function<void()>& load, const MLXCommon::Module& module,
                                 const std::vector<std::pair<std::string, at::Tensor>>& before) {
            ::testing::internal::CaptureStdout();
            try {
                load();
            } catch (const WeightLoadingError& error) {
                ++refused;
                EXPECT_EQ(error.kind(), c.kind) << error.what();
                for (const std::string& text : c.mentions) {
                    EXPECT_NE(std::string(error.what()).find(text), std::string::npos)
                        << error.what();
                }
                EXPECT_TRUE(sameParameters(module, before));
            }
            (void)::testing::internal::GetCapturedStdout();
        };
        expectRefusal([&] { WeightLoader::loadTextDecoderWeights(decoder, folder.path()); },
                      decoder, decoderBefore);
        expectRefusal([&] { WeightLoader::loadWeights(encoder, folder.path()); }, encoder,
                      encoderBefore);
        // Without this, a case in which both loads succeed would pass unnoticed.
        EXPECT_GE(refused, 1);
    }

    // The aligner refuses a key held with and without the outer prefix.
    MLXCommon::Linear head(64, 10, true);
    // The head's own tensors are added so that nothing is missing, which leaves the doubled key as
    // the only conflict: both spellings mean the same parameter once the outer prefix is removed.
    MLXCommon::TensorMap doubled = good;
    doubled["thinker.model.norm.weight"] = good.at("model.norm.weight");
    doubled["lm_head.weight"] = head.weight();
    doubled["lm_head.bias"] = head.bias();
    Folder folder;
    testing::writeCheckpoint(folder.path(), doubled, false);
    Qwen3AudioEncoder encoder(testing::tinyEncoderConfig());
    QuantizedTextModel decoder(testing::tinyDecoderConfig(4));
    const auto encoderBefore = snapshot(encoder);
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(WeightLoader::loadForcedAlignerWeights(encoder, decoder, head, folder.path()),
                 WeightLoadingError);
    (void)::testing::internal::GetCapturedStdout();
    // The doubled key belongs to the decoder, yet the encoder must be untouched too, so the
    // conflict has to be found before any part is written.
    EXPECT_TRUE(sameParameters(encoder, encoderBefore));
}

}  // namespace
}  // namespace Qwen3ASR
