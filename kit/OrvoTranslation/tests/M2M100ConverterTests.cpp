/*
 * Runs the converter on a tiny network's weights saved the way the publisher ships them, then
 * judges it by what lies on disk and by what the loaders make of it. Each test builds a download
 * folder with writeBaseFiles and a weights file, describes it with requestFor and passes the
 * request to the converter. requestFor reads sizes and hashes from disk, so it has to come after
 * the files are written. Conversions that succeed are compared with the seeded weights. Those that
 * are cancelled or refused must leave the surrounding folder exactly as it was.
 */
#include "AudioCommon/ConversionManifest.h"
#include "Crypto/Crypto.h"
#include "Files/Files.h"
#include "M2M100ModelSupport.h"
#include "MLXCommon/CheckpointError.h"
#include "MLXCommon/ConversionError.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/testing/CheckpointFixtures.h"
#include "OrvoTranslation/M2M100Converter.h"
#include "OrvoTranslation/M2M100Model.h"
#include "OrvoTranslation/M2M100Translator.h"
#include "TranslationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace OrvoTranslation;
using namespace OrvoTranslation::testing;
namespace fs = std::filesystem;
using AudioCommon::CheckpointConversion;
using MLXCommon::ConversionError;
using Tensors = std::vector<std::pair<std::string, at::Tensor>>;

namespace {

// The tensors as the publisher's transformers checkpoint names them, in
// float32: the shared embedding with its copies in both stacks and the
// output head (one storage, as tied weights are saved), the layers, and the
// position tables older saves kept although the network computes them.
Tensors publisherTensors(const M2M100Config& config, const MLXCommon::TensorMap& weights) {
    // The seeded weights are float16, so this makes one float32 tensor. The four entries that use
    // it below are handles to the same storage, which is what makes them tied.
    const at::Tensor shared = weights.at("model.shared.weight").to(at::kFloat);
    Tensors tensors = {{"model.shared.weight", shared},
                       {"model.encoder.embed_tokens.weight", shared},
                       {"model.encoder.embed_positions.weights",
                        at::randn({config.maxPositionEmbeddings + 2, config.dModel})}};
    for (const auto& [name, shape] : m2m100WeightLayout(config)) {
        // The shared embedding already heads the list; adding it again would give the checkpoint a
        // duplicate key.
        if (name != "model.shared.weight")
            tensors.emplace_back(name, weights.at(name).to(at::kFloat));
        // The decoder's copies are placed where the encoder's last norm ends. They are added only
        // if the layout contains this very name, so renaming it there would silently drop them
        // from the list.
        if (name == "model.encoder.layer_norm.bias") {
            tensors.emplace_back("model.decoder.embed_tokens.weight", shared);
            tensors.emplace_back("model.decoder.embed_positions.weights",
                                 at::randn({config.maxPositionEmbeddings + 2, config.dModel}));
        }
    }
    tensors.emplace_back("lm_head.weight", shared);
    return tensors;
}

// Writes the files of a download other than the weights. The ids agree with tinyConfig: padding is
// 1, the end id is 2, and "a" at 30 lies below the vocabulary size of 40. The
// tokenizer_config.json is present in the folder but is not named in pickleFiles, so no request
// mentions it.
void writeBaseFiles(const fs::path& folder, const M2M100Config& config) {
    fs::create_directories(folder);
    platform::files::writeAtomically(folder / "config.json", configJson(config).dump());
    platform::files::writeAtomically(folder / "vocab.json",
                                     R"({"<s>": 0, "<pad>": 1, "</s>": 2, "<unk>": 3, "a": 30})");
    platform::files::writeAtomically(folder / "sentencepiece.bpe.model", std::string());
    platform::files::writeAtomically(folder / "special_tokens_map.json",
                                     R"({"additional_special_tokens": ["__en__", "__vi__"]})");
    platform::files::writeAtomically(folder / "tokenizer_config.json", R"({"src_lang": null})");
}

// The request for the files of the folder, each with its size and hash.
CheckpointConversion requestFor(const fs::path& source, const fs::path& target,
                                const std::vector<std::string>& names) {
    // The named files must already exist, because fs::file_size throws on a missing one. A test
    // that alters a file does so before this call to get a matching hash, and edits the returned
    // request to get a mismatch.
    CheckpointConversion request;
    request.source = source;
    request.target = target;
    request.sourceRepository = "facebook/m2m100_418M";
    request.revision = "0123456789abcdef0123456789abcdef01234567";
    for (const auto& name : names) {
        request.files.push_back(
            {name, static_cast<std::int64_t>(fs::file_size(source / name)),
             platform::crypto::hex(platform::crypto::sha256File(source / name))});
    }
    return request;
}

// The order matters to the tests: index 0 is the weights file, which they rename or give another
// hash, and the last entry is the special tokens file, which one case removes with pop_back.
const std::vector<std::string> pickleFiles = {"pytorch_model.bin", "config.json", "vocab.json",
                                              "sentencepiece.bpe.model", "special_tokens_map.json"};

// Lists the immediate children only. Directory iteration has no defined order, hence the sort
// before comparing. A leftover staging folder or partial file would show up here as an extra name.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(M2M100Converter, TurnsThePublishersPickleIntoAModelTheTranslatorLoads) {
    MLXCommon::configureTensorThreads(1);
    TemporaryFolder root;
    const auto config = tinyConfig(512);
    const auto weights = seededWeights(config);
    const fs::path source = root / "download";
    writeBaseFiles(source, config);
    MLXCommon::testing::writePyTorchCheckpoint(source / "pytorch_model.bin",
                                               publisherTensors(config, weights));
    const fs::path target = root / "M2M100-418M-MLX-FP16";
    std::vector<double> fractions;
    M2M100Converter::convert(requestFor(source, target, pickleFiles),
                             [&](double fraction) { fractions.push_back(fraction); });

    ASSERT_FALSE(fractions.empty());
    // Equal neighbours pass, so progress may stand still but may not go back. The last report has
    // to be exactly 1.0, not merely close to it.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(AudioCommon::isCompleteConversion(target, M2M100Converter::version));
    // This listing has to come before the reference model is written further down, since that adds
    // a third folder to the root.
    EXPECT_EQ(entries(root.path()), (std::vector<std::string>{"M2M100-418M-MLX-FP16", "download"}));
    const auto manifest = AudioCommon::readConversionManifest(target);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->sourceRepository, "facebook/m2m100_418M");
    EXPECT_EQ(manifest->sourceFiles.size(), pickleFiles.size());

    // Every weight the loader expects, exactly the float16 values, nothing else.
    const auto converted = MLXCommon::readSafeTensors(target / M2M100Converter::weightsFile);
    // An equal count together with every expected name being found rules out extras: the three
    // further copies of the embedding and both position tables must be gone.
    EXPECT_EQ(converted.size(), weights.size());
    for (const auto& [name, expected] : weights) {
        ASSERT_TRUE(converted.contains(name)) << name;
        EXPECT_EQ(converted.at(name).scalar_type(), at::kHalf) << name;
        // Exact equality is fair here because widening float16 to float32 and narrowing it again
        // returns the same value.
        EXPECT_TRUE(at::equal(converted.at(name), expected)) << name;
    }
    // The same network as one made from the weights directly.
    writeModel(root / "reference", config, weights);
    const auto reference = M2M100Model::load(
        root / "reference", root / "reference" / "m2m100_model_fp16.safetensors", 0);
    // The converted folder keeps the configuration in a subfolder and the weights at its top, so
    // the two paths are given separately.
    const auto model = M2M100Model::load(target / M2M100Converter::baseFolder,
                                         target / M2M100Converter::weightsFile, 0);
    // The sources differ in length, so the shorter row is padded and the mask takes part in the
    // comparison.
    const std::vector<std::vector<std::int64_t>> sources = {{5, 9, 13, 2}, {7, 2}};
    EXPECT_EQ(model->generate(sources, 4, 6), reference->generate(sources, 4, 6));
    // And the translation loader reads the folder as it is.
    M2M100Translator translator(target, 8, 128);
    // Only the number of results is checked: the weights are random, so the translated text has no
    // meaning to compare.
    EXPECT_EQ(translator.translate({{"a", "en", "vi"}}).size(), 1u);
}

TEST(M2M100Converter, TakesASafetensorsFileThatKeptOneCopyOfTheEmbedding) {
    MLXCommon::configureTensorThreads(1);
    TemporaryFolder root;
    const auto config = tinyConfig();
    const auto weights = seededWeights(config);
    const fs::path source = root / "download";
    writeBaseFiles(source, config);
    MLXCommon::TensorMap saved;
    for (const auto& [name, tensor] : publisherTensors(config, weights)) {
        // Three of the four names of the embedding are left out, so only the decoder's copy
        // remains. The converter has to bring it back under "model.shared.weight".
        if (name == "model.shared.weight" || name == "lm_head.weight" ||
            name == "model.encoder.embed_tokens.weight") {
            continue;
        }
        saved[name] = tensor.contiguous().clone();
    }
    MLXCommon::writeSafeTensors(source / "model.safetensors", saved);
    std::vector<std::string> names = pickleFiles;
    // Replaces the weights file's name at index 0; the other four files stay the same.
    names[0] = "model.safetensors";
    const fs::path target = root / "model";
    M2M100Converter::convert(requestFor(source, target, names));
    const auto converted = MLXCommon::readSafeTensors(target / M2M100Converter::weightsFile);
    EXPECT_TRUE(at::equal(converted.at("model.shared.weight"), weights.at("model.shared.weight")));
    // The saved position tables must not have been carried over, or the count would be higher.
    EXPECT_EQ(converted.size(), weights.size());
}

TEST(M2M100Converter, ACancelledConversionLeavesNothing) {
    MLXCommon::configureTensorThreads(1);
    TemporaryFolder root;
    const auto config = tinyConfig();
    const fs::path source = root / "download";
    writeBaseFiles(source, config);
    MLXCommon::testing::writePyTorchCheckpoint(source / "pytorch_model.bin",
                                               publisherTensors(config, seededWeights(config)));
    std::stop_source stop;
    // Past the hashing, while the weights are being written.
    const auto cancelLate = [&](double fraction) {
        // Later reports may ask again; a repeated stop request has no further effect.
        if (fraction > 0.6) stop.request_stop();
    };
    EXPECT_THROW(M2M100Converter::convert(requestFor(source, root / "model", pickleFiles),
                                          cancelLate, stop.get_token()),
                 platform::CancellationError);
    // Neither the target nor a half-written folder beside it may remain.
    EXPECT_EQ(entries(root.path()), std::vector<std::string>{"download"});
}

// One way to spoil a good download. The hooks run at different moments: `tensors` before the
// checkpoint is written, `files` after it so that it can overwrite the checkpoint, and `request`
// after hashing so that it can contradict the files. `check` receives the exception that the
// converter threw.
struct RefusedCase {
    const char* name;
    // Change the publisher's tensors, then its folder, then the request.
    std::function<void(Tensors&)> tensors;
    std::function<void(const fs::path& source)> files;
    std::function<void(CheckpointConversion&)> request;
    std::function<void(const std::exception&)> check;
};

std::function<void(const std::exception&)> conversionError(ConversionError::Kind kind) {
    // The kind is captured by value because the returned function outlives the parameter. A failed
    // ASSERT leaves only this lambda, which is enough to keep the null pointer from being read
    // below.
    return [kind](const std::exception& error) {
        const auto* typed = dynamic_cast<const ConversionError*>(&error);
        ASSERT_NE(typed, nullptr) << error.what();
        EXPECT_EQ(typed->kind(), kind) << error.what();
    };
}

// The value is moved into the match, so the name must occur only once in the list. A name that is
// not there changes nothing, and the case would then fail by converting.
void replaceTensor(Tensors& tensors, const std::string& name, at::Tensor value) {
    for (auto& [key, tensor] : tensors) {
        if (key == name) tensor = std::move(value);
    }
}

TEST(M2M100Converter, RefusesWhatWouldNotMakeTheModelAndKeepsTheInstalledOne) {
    MLXCommon::configureTensorThreads(1);
    const auto config = tinyConfig();
    const auto weights = seededWeights(config);
    // A generic lambda that takes anything, so it fits all three hook types despite their
    // different parameters.
    const auto none = [](auto&...) {};
    const RefusedCase cases[] = {
        {"a tensor the network does not have",
         [](Tensors& t) {
             t.emplace_back("model.encoder.layers.0.adapter.weight", at::zeros({4}));
         },
         none, none, conversionError(ConversionError::Kind::unsupportedTensor)},
        {"a misshapen tensor",
         [&](Tensors& t) { replaceTensor(t, "model.encoder.layers.0.fc1.bias", at::zeros({3})); },
         none, none, conversionError(ConversionError::Kind::unsupportedTensor)},
        {"a missing tensor",
         [](Tensors& t) {
             // The list is a vector of pairs, so the entry is found by its name rather than erased
             // by key.
             std::erase_if(t, [](const auto& entry) {
                 return entry.first == "model.decoder.layer_norm.weight";
             });
         },
         none, none, conversionError(ConversionError::Kind::unsupportedTensor)},
        {"a weight float16 cannot hold",
         [&](Tensors& t) {
             // The largest finite float16 value is 65504, so 1e6 would turn into infinity. The
             // shape is right, which leaves the value as the only reason to refuse.
             replaceTensor(t, "model.encoder.layers.1.fc2.bias", at::full({config.dModel}, 1e6f));
         },
         none, none, conversionError(ConversionError::Kind::unsupportedTensor)},
        {"integer weights",
         [&](Tensors& t) {
             // Again the right shape, so only the element type is at fault.
             replaceTensor(t, "model.encoder.layer_norm.bias",
                           at::zeros({config.dModel}, at::kInt));
         },
         none, none, conversionError(ConversionError::Kind::unsupportedTensor)},
        {"a pickle that calls os.system", none,
         [](const fs::path& source) {
             // In pickle opcodes: an empty dictionary, the key "w", the global and its argument;
             // 0x85 wraps the argument in a one-element tuple, R asks for the call, s stores the
             // result under the key and the dot ends the stream. The file replaces the good
             // checkpoint before hashing, so its hash matches and the refusal must come from the
             // pickle reader.
             MLXCommon::testing::PickleBytes pickle;
             pickle.proto(2).op('}').text("w").global("os", "system").text("touch /tmp/owned");
             pickle.op(0x85).op('R').op('s').op('.');
             MLXCommon::testing::writeZip(
                 source / "pytorch_model.bin",
                 MLXCommon::testing::checkpointMembers(pickle.bytes(), {}));
         },
         none,
         [](const std::exception& error) {
             const auto* typed = dynamic_cast<const MLXCommon::CheckpointError*>(&error);
             ASSERT_NE(typed, nullptr) << error.what();
             EXPECT_EQ(typed->kind(), MLXCommon::CheckpointError::Kind::forbidden);
         }},
        {"weights of another hash", none, none,
         [](CheckpointConversion& request) { request.files[0].sha256 = std::string(64, '0'); },
         conversionError(ConversionError::Kind::wrongHash)},
        {"no special tokens file", none, none,
         [](CheckpointConversion& request) { request.files.pop_back(); },
         conversionError(ConversionError::Kind::missingFile)},
    };
    for (const RefusedCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder root;
        const fs::path source = root / "download";
        writeBaseFiles(source, config);
        Tensors tensors = publisherTensors(config, weights);
        testCase.tensors(tensors);
        MLXCommon::testing::writePyTorchCheckpoint(source / "pytorch_model.bin", tensors);
        const fs::path target = root / "model";
        // The target already holds a file, standing for a model installed earlier. A refusal must
        // neither remove nor replace it.
        fs::create_directories(target);
        platform::files::writeAtomically(target / "installed", "the model in use");
        testCase.files(source);
        CheckpointConversion request = requestFor(source, target, pickleFiles);
        testCase.request(request);
        try {
            M2M100Converter::convert(request);
            // ADD_FAILURE records the failure without leaving the test, so the folder checks below
            // still run.
            ADD_FAILURE() << "converted";
        } catch (const std::exception& error) {
            testCase.check(error);
        }
        // No staging folder may stay beside the target, and inside it only the earlier file may be
        // found, with its content unchanged.
        EXPECT_EQ(entries(root.path()), (std::vector<std::string>{"download", "model"}));
        EXPECT_EQ(entries(target), (std::vector<std::string>{"installed"}));
        EXPECT_EQ(platform::files::readFile(target / "installed"), "the model in use");
    }
}

}  // namespace
