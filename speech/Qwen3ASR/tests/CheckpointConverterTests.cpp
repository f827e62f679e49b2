/*
 * Runs checkpoint conversions on small publisher checkpoints written to a temporary folder and
 * checks both the result and what is left on disk. A request is built by listing the source
 * folder, converted, and the target is then read back through the project's own loaders, so the
 * written names, layouts and widths are tested together. Loaded tensors are compared with the
 * publisher's tensors kept in memory. The refusal and cancellation tests check the kind of error
 * and that nothing new appears beside the target. The source files must exist before a request is
 * built, because the listing is taken at that moment.
 */
#include "AudioCommon/ConversionManifest.h"
#include "MLXCommon/ConversionError.h"
#include "MLXCommon/Quantization.h"
#include "Qwen3ASR/CheckpointConverter.h"
#include "Qwen3ASR/ForcedAlignerVariant.h"
#include "Qwen3ASR/Qwen3ForcedAligner.h"
#include "Qwen3ASR/WeightLoader.h"
#include "Qwen3TestSupport.h"

#include "Crypto/Crypto.h"
#include "Error/Error.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace Qwen3ASR {
namespace {

namespace fs = std::filesystem;
using AudioCommon::CheckpointConversion;
using AudioCommon::CheckpointKind;
using MLXCommon::ConversionError;

using Folder = testing::TemporaryFolder;

// Keeps what the loaders print out of the test log. The body must not capture stdout itself, since
// gtest allows one stdout capture at a time.
std::string captured(const std::function<void()>& body) {
    ::testing::internal::CaptureStdout();
    body();
    return ::testing::internal::GetCapturedStdout();
}

using testing::writeText;

// Binary mode returns the bytes unchanged. A file that cannot be opened gives an empty string, so
// a deleted marker file fails the comparison with its text instead of throwing.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using testing::PublisherCheckpoint;

// Lists whatever is in the source folder with no size or hash pinned; tests that need a pin set it
// on the returned request. A source folder that does not exist makes the directory iterator throw.
CheckpointConversion requestFor(const fs::path& source, const fs::path& target, CheckpointKind kind,
                                int bits) {
    CheckpointConversion request;
    request.kind = kind;
    request.source = source;
    request.target = target;
    request.bits = bits;
    request.sourceRepository = "Qwen/Qwen3-ASR-0.6B";
    for (const auto& entry : fs::directory_iterator(source))
        request.files.push_back({entry.path().filename().string(), std::nullopt, std::nullopt});
    // Directory iteration has no fixed order, so sorting keeps the request the same on each run
    // and file system.
    std::sort(request.files.begin(), request.files.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    return request;
}

// Hidden folders a conversion may leave beside its target.
std::vector<std::string> leftovers(const fs::path& parent) {
    std::vector<std::string> names;
    // A missing parent counts as empty, which lets the refusal test accept a converter that
    // created no folder at all. The names come in directory order, so callers compare against at
    // most one name.
    if (!fs::exists(parent)) return names;
    for (const auto& entry : fs::directory_iterator(parent))
        names.push_back(entry.path().filename().string());
    return names;
}

// Every quantized parameter equals the project's quantizer applied to the
// publisher's tensor, and every float one the publisher's tensor itself.
void expectDecoderFrom(const Qwen3TextModel& decoder, const PublisherCheckpoint& checkpoint,
                       int bits, const std::string& prefix) {
    // The map lets a weight look up its companions by name: one with a ".scales" entry beside it
    // is treated as quantized, any other as float.
    std::map<std::string, at::Tensor> loaded;
    for (const auto& [name, tensor] : decoder.namedParameters()) loaded[name] = tensor;
    std::size_t quantized = 0;
    for (const auto& [name, tensor] : loaded) {
        // Scales and biases are checked together with the weight they belong to.
        if (name.ends_with(".scales") || name.ends_with(".biases")) continue;
        // Cuts the seven characters of ".weight", so "layers.0.mlp.down_proj.weight" gives
        // "layers.0.mlp.down_proj", to which ".scales" and ".biases" are added.
        const std::string base = name.substr(0, name.size() - std::string(".weight").size());
        const at::Tensor source = checkpoint[prefix + name];
        if (loaded.count(base + ".scales")) {
            // Groups are 64 columns wide. The packed weight must match bit for bit, while scales
            // and biases are compared as float so that their stored type may differ.
            const MLXCommon::QuantizedTensor expected = MLXCommon::quantize(source, 64, bits);
            EXPECT_TRUE(tensor.equal(expected.weight)) << name;
            EXPECT_TRUE(
                loaded.at(base + ".scales").to(at::kFloat).equal(expected.scales.to(at::kFloat)))
                << name;
            EXPECT_TRUE(
                loaded.at(base + ".biases").to(at::kFloat).equal(expected.biases.to(at::kFloat)))
                << name;
            // Without this count a decoder left wholly in float would pass the loop above. With
            // two layers, for example, a quantized decoder must reach 1 + 7 * 2 = 15.
            ++quantized;
        } else {
            EXPECT_TRUE(tensor.to(at::kFloat).equal(source.to(at::kFloat))) << name;
        }
    }
    // The token table and seven projections per layer.
    EXPECT_EQ(quantized, bits == 0 ? 0u : 1u + 7u * decoder.layers().size());
}

struct RecognizerCase {
    int bits;
    bool shards;
};

// Converts at both widths, once from a single weight file and once from shards, and follows the
// result through the loaders, the manifest and the files on disk.
TEST(CheckpointConverter, RecognizerLoadsAsQuantizedDirectly) {
    for (const RecognizerCase c : {RecognizerCase{8, false}, RecognizerCase{4, true}}) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits, shards " << c.shards);
        Folder folder;
        const fs::path source = folder.path() / "Qwen" / "Qwen3-ASR-0.6B";
        // The folder name says 8bit in the 4-bit case too. The width comes from the request, and
        // the manifest check below expects 4 there.
        const fs::path target = folder.path() / "kestrova" / "Qwen3-ASR-0.6B-MLX-8bit";
        const PublisherCheckpoint checkpoint(source, CheckpointKind::recognizer, c.shards, 7);
        std::vector<double> fractions;
        CheckpointConverter::convert(requestFor(source, target, CheckpointKind::recognizer, c.bits),
                                     [&](double f) { fractions.push_back(f); });
        // An empty list would make the call to back() below undefined, so the test stops here.
        // Equal neighbours pass the sorted check: progress may stand still but not go back.
        ASSERT_FALSE(fractions.empty());
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        EXPECT_EQ(fractions.back(), 1.0);

        Qwen3AudioEncoder encoder(testing::tinyEncoderConfig());
        QuantizedTextModel decoder(testing::tinyDecoderConfig(c.bits));
        // The encoder and the decoder are loaded from the same target folder, so one conversion
        // has to serve both loaders.
        captured([&] {
            WeightLoader::loadWeights(encoder, target);
            WeightLoader::loadTextDecoderWeights(decoder, target);
        });
        expectDecoderFrom(decoder, checkpoint, c.bits, "thinker.model.");
        // The encoder's first convolution computes what the publisher's
        // kernel does in its own layout.
        at::manual_seed(3);
        const at::Tensor x = at::randn({1, 1, 16, 20});
        // The reference includes the GELU, so the encoder's conv2d1 has to apply the activation as
        // well as the kernel, with stride 2 and padding 1.
        const at::Tensor reference = at::gelu(at::conv2d(
            x, checkpoint["thinker.audio_tower.conv2d1.weight"].to(at::kFloat),
            checkpoint["thinker.audio_tower.conv2d1.bias"].to(at::kFloat), {2, 2}, {1, 1}));
        EXPECT_TRUE(at::allclose(encoder.conv2d1()(x), reference, 1e-4, 1e-4));

        const auto manifest = AudioCommon::readConversionManifest(target);
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->bits, c.bits);
        EXPECT_EQ(manifest->converterVersion, CheckpointConverter::version);
        EXPECT_EQ(manifest->sourceRepository, "Qwen/Qwen3-ASR-0.6B");
        // Splitting the weights adds two files to the five of the plain checkpoint. The assertion
        // also keeps the hash loop below from passing on an empty list.
        ASSERT_EQ(manifest->sourceFiles.size(), c.shards ? 7u : 5u);
        // The request carried no hashes, so the ones in the manifest must have been computed from
        // the source files during conversion.
        for (const auto& file : manifest->sourceFiles)
            EXPECT_EQ(file.sha256,
                      platform::crypto::hex(platform::crypto::sha256File(source / file.path)))
                << file.path;
        EXPECT_TRUE(AudioCommon::isCompleteConversion(target, CheckpointConverter::version));
        // Only the converted folder is left, and the publisher's files stay.
        EXPECT_EQ(leftovers(target.parent_path()),
                  std::vector<std::string>{"Qwen3-ASR-0.6B-MLX-8bit"});
        EXPECT_TRUE(fs::exists(source / "config.json"));
        // The tied head is not carried over.
        const MLXCommon::TensorMap written =
            MLXCommon::readSafeTensors(target / "model.safetensors");
        // Both spellings are checked, so the head can come back neither under the publisher's
        // prefix nor without it.
        EXPECT_EQ(written.count("lm_head.weight"), 0u);
        EXPECT_EQ(written.count("thinker.lm_head.weight"), 0u);
    }
}

// Width 0 means no quantization: the folder must then be recognized as bf16, and expectDecoderFrom
// expects no quantized tensor.
TEST(CheckpointConverter, AlignerLoadsAtItsWidth) {
    for (const int bits : {8, 0}) {
        SCOPED_TRACE(bits);
        Folder folder;
        const fs::path source = folder.path() / "source";
        const fs::path target = folder.path() / "aligner";
        const PublisherCheckpoint checkpoint(source, CheckpointKind::forcedAligner, false, 11);
        CheckpointConverter::convert(
            requestFor(source, target, CheckpointKind::forcedAligner, bits));
        // The variant is found from the written folder alone, without being told the width.
        const auto variant = ForcedAlignerVariants::detectPackaging(target);
        ASSERT_TRUE(variant);
        EXPECT_EQ(*variant, bits == 0 ? ForcedAlignerVariant::bf16 : ForcedAlignerVariant::mlx8bit);
        std::unique_ptr<Qwen3ForcedAligner> aligner;
        captured([&] {
            aligner = Qwen3ForcedAligner::loadFromFolder(
                target, testing::tinyEncoderConfig(64), testing::tinyAlignerDecoderConfig(bits),
                PublisherCheckpoint::tinyClasses, bits == 0);
        });
        expectDecoderFrom(aligner->textDecoder(), checkpoint, bits, "thinker.model.");
        // In an aligner checkpoint thinker.lm_head belongs to the classifier, so it is carried
        // over, unlike the recognizer's tied head.
        EXPECT_TRUE(aligner->classifyHead()
                        .parameter("bias")
                        .to(at::kFloat)
                        .equal(checkpoint["thinker.lm_head.bias"].to(at::kFloat)));
    }
}

// Each case spoils one thing in a request that is otherwise good, then checks the kind of error
// and that the target's parent is still absent or empty.
TEST(CheckpointConverter, RefusesSourcesThatDisagreeBeforeWriting) {
    Folder folder;
    const fs::path source = folder.path() / "source";
    const fs::path target = folder.path() / "models" / "recognizer";
    const PublisherCheckpoint checkpoint(source, CheckpointKind::recognizer, false, 5);
    struct Case {
        const char* name;
        std::function<void(CheckpointConversion&)> change;
        ConversionError::Kind kind;
    };
    // The true hash lets the size case be wrong in its size alone.
    const std::string right =
        platform::crypto::hex(platform::crypto::sha256File(source / "model.safetensors"));
    const Case cases[] = {
        {"pinned hash",
         [&](CheckpointConversion& r) {
             // Sixty-four zeros have the length of a SHA-256 in hex, so the refusal comes from the
             // mismatch and not from a malformed value.
             for (auto& f : r.files)
                 if (f.path == "model.safetensors") f.sha256 = std::string(64, '0');
         },
         ConversionError::Kind::wrongHash},
        {"pinned size",
         [&](CheckpointConversion& r) {
             for (auto& f : r.files)
                 if (f.path == "model.safetensors") {
                     f.size = 12;
                     f.sha256 = right;
                 }
         },
         ConversionError::Kind::wrongSize},
        {"tokenizer absent",
         [](CheckpointConversion& r) {
             // The file stays on disk and is dropped from the list only, so the request decides
             // what is present, not the folder.
             std::erase_if(r.files, [](const auto& f) { return f.path == "vocab.json"; });
         },
         ConversionError::Kind::missingFile},
        {"listed file gone",
         [](CheckpointConversion& r) {
             // The reverse case: the list names a file that the folder does not have.
             r.files.push_back({"model-extra.safetensors", std::nullopt, std::nullopt});
         },
         ConversionError::Kind::missingFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh request for each case keeps one change from reaching the next.
        CheckpointConversion request = requestFor(source, target, CheckpointKind::recognizer, 8);
        c.change(request);
        try {
            CheckpointConverter::convert(request);
            ADD_FAILURE() << "converted";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
        }
        EXPECT_TRUE(leftovers(target.parent_path()).empty());
    }
}

// The target already holds a model, marked by the file "older". Two failures follow, one by
// cancellation and one by a tensor that cannot be quantized, and each must leave that folder as it
// was.
TEST(CheckpointConverter, FailedOrCancelledConversionLeavesTheOlderModel) {
    Folder folder;
    const fs::path source = folder.path() / "source";
    const fs::path target = folder.path() / "models" / "recognizer";
    PublisherCheckpoint checkpoint(source, CheckpointKind::recognizer, true, 9);
    fs::create_directories(target);
    writeText(target / "older", "kept");

    // Cancelled half-way through the weights.
    std::stop_source stop;
    EXPECT_THROW(CheckpointConverter::convert(
                     requestFor(source, target, CheckpointKind::recognizer, 8),
                     [&](double f) {
                         // The stop is requested from inside the progress callback, so the
                         // converter has to look at its token again after reporting progress.
                         if (f > 0.7) stop.request_stop();
                     },
                     stop.get_token()),
                 platform::CancellationError);
    EXPECT_EQ(leftovers(target.parent_path()), std::vector<std::string>{"recognizer"});
    EXPECT_EQ(readText(target / "older"), "kept");

    // A projection whose columns do not divide into groups.
    checkpoint.tensors["thinker.model.layers.0.mlp.down_proj.weight"] =
        at::zeros({128, 100}, at::kBFloat16);
    // The first checkpoint was written as shards. Clearing the folder keeps them from being listed
    // beside the single file written next.
    fs::remove_all(source);
    fs::create_directories(source);
    MLXCommon::writeSafeTensors(source / "model.safetensors", checkpoint.tensors);
    // The text files need only be present here: the conversion gets past them and fails on the
    // tensor. With groups of 64, 100 columns leave 36 over.
    for (const char* name : {"config.json", "merges.txt", "tokenizer_config.json", "vocab.json"})
        writeText(source / name, "{}");
    try {
        CheckpointConverter::convert(requestFor(source, target, CheckpointKind::recognizer, 4));
        ADD_FAILURE() << "converted";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.kind(), ConversionError::Kind::unsupportedTensor);
        // The message has to name the tensor, so that a user can tell which one was refused.
        EXPECT_NE(std::string(error.what()).find("down_proj"), std::string::npos);
    }
    EXPECT_EQ(leftovers(target.parent_path()), std::vector<std::string>{"recognizer"});
    EXPECT_EQ(readText(target / "older"), "kept");
}

}  // namespace
}  // namespace Qwen3ASR
