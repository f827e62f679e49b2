/*
 * Checks that converting a publisher's checkpoint gives a folder the network can load with the
 * expected weights, and that a refused source throws and leaves the target as it was. The tests
 * start from weights in the network's own layout, turn them into the publisher's layout, and write
 * them as safetensors or as ONNX protobuf bytes encoded by hand. The converter has to undo that,
 * so the result is loaded into a fresh network and compared with the starting weights. The refusal
 * cases damage one aspect of an otherwise good model and then look at the folders for leftovers.
 */
#include "AudioCommon/ConversionManifest.h"
#include "MLXCommon/ConversionError.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/testing/CheckpointFixtures.h"
#include "SileroReference.h"
#include "TemporaryFolder.h"
#include "ZadidiRIR/SileroCheckpointConverter.h"
#include "ZadidiRIR/SileroVADNetwork.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

namespace ZadidiRIR {
namespace {

namespace fs = std::filesystem;
namespace proto = MLXCommon::testing::proto;
using AudioCommon::CheckpointConversion;
using MLXCommon::ConversionError;
using Publisher = std::map<std::string, at::Tensor>;

// The ONNX model's name in its 16 kHz branch for a tensor of the
// publisher's safetensors file.
std::string onnxName(const std::string& plain) {
    // Cuts the prefix off and keeps the rest, so "lstm_cell.bias_hh" gives "bias_hh". Names
    // without a known prefix fall through to the last return, which reads one digit at index 4:
    // "conv3.bias" gives '3' - '1' = 2 and so "encoder.2.reparam_conv.bias".
    auto after = [&](const std::string& prefix) { return plain.substr(prefix.size()); };
    if (plain == "stft_conv.weight") return "stft.forward_basis_buffer";
    if (plain.starts_with("lstm_cell.")) return "decoder.rnn." + after("lstm_cell.");
    if (plain.starts_with("final_conv.")) return "decoder.decoder.2." + after("final_conv.");
    // "conv<i + 1>.<part>" is "encoder.<i>.reparam_conv.<part>".
    return "encoder." + std::to_string(plain[4] - '1') + ".reparam_conv" + plain.substr(5);
}

// The publisher's 16 kHz tensors under the ONNX model's names.
Publisher publisherOf(const MLXCommon::TensorMap& ours) {
    Publisher p;
    for (const auto& [name, tensor] : testing::publisherSileroWeights(ours))
        p[onnxName(name)] = tensor;
    return p;
}

// TensorProto: dims 1, data_type 2, name 8, raw_data 9.
std::string tensorProto(const std::string& name, const at::Tensor& tensor) {
    // ONNX data types: 6 is INT32 and 1 is FLOAT. Any dtype other than kInt is labelled FLOAT, so
    // pass only 32-bit floats or ints, or the label won't match the raw bytes.
    const int type = tensor.scalar_type() == at::kInt ? 6 : 1;
    std::vector<std::int64_t> dims(tensor.sizes().begin(), tensor.sizes().end());
    // The raw bytes are read straight from memory, so the elements must lie densely in row-major
    // order to agree with dims.
    const at::Tensor data = tensor.contiguous();
    const std::string raw(static_cast<const char*>(data.data_ptr()),
                          static_cast<std::size_t>(data.nbytes()));
    return proto::packed(1, dims) + proto::number(2, static_cast<std::uint64_t>(type)) +
           proto::bytes(8, name) + proto::bytes(9, raw);
}

// GraphProto: node 1, name 2, initializer 5.
std::string graphProto(const Publisher& tensors, const std::string& prefix,
                       const std::vector<std::string>& nodes = {}) {
    std::string out = proto::bytes(2, "g");
    // The tensors of a branch are its graph's initializers; the outer graph passes no tensors and
    // holds only nodes.
    for (const auto& node : nodes) out += proto::bytes(1, node);
    for (const auto& [name, tensor] : tensors)
        out += proto::bytes(5, tensorProto(prefix + name, tensor));
    return out;
}

// The publisher's layout: both rates' networks in the branches of one If
// node (NodeProto: op_type 4, attribute 5; AttributeProto: name 1, g 6,
// type 20), the 8 kHz one a decoy of other values.
std::string onnxModel(const Publisher& branch16k, bool twice = false) {
    // The decoy has the same names and shapes as the 16 kHz tensors, so only its values, 7
    // throughout, tell a wrong choice of branch apart. It also lacks whatever the caller removed
    // from the 16 kHz set.
    Publisher decoy;
    for (const auto& [name, tensor] : branch16k) decoy[name] = at::full_like(tensor, 7.0f);
    // Attribute type 5 is GRAPH in ONNX, which goes with the body being stored in field 6.
    auto attribute = [](const std::string& name, const std::string& body) {
        return proto::bytes(5,
                            proto::bytes(1, name) + proto::number(20, 5) + proto::bytes(6, body));
    };
    const std::string node = proto::bytes(4, "If") +
                             attribute("then_branch", graphProto(branch16k, "16k/")) +
                             attribute("else_branch", graphProto(decoy, "8k/"));
    std::vector<std::string> nodes{node};
    // Repeating the whole node makes each "16k/" name occur twice, which leaves no single branch
    // to choose.
    if (twice) nodes.push_back(node);
    // ModelProto: ir_version 1, opset_import 8 with its version in field 2, graph 7.
    return proto::number(1, 8) + proto::bytes(8, proto::number(2, 16)) +
           proto::bytes(7, graphProto({}, "", nodes));
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read straight away. An existing file is replaced, which the last test uses to swap the source
// under the same path.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

CheckpointConversion requestFor(const fs::path& source, const std::string& file,
                                const fs::path& target) {
    CheckpointConversion request;
    request.kind = AudioCommon::CheckpointKind::voiceActivity;
    request.source = source;
    // Neither optional is set, so no hash is expected by default; the refusal test fills in sha256
    // afterwards.
    request.files = {{file, std::nullopt, std::nullopt}};
    request.sourceRepository = "snakers4/silero-vad";
    request.bits = 0;
    request.target = target;
    return request;
}

// Lists one level only, enough to spot a stray file or folder beside the target. The folder must
// exist, since directory_iterator throws otherwise.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Compares in both directions: the loop finds parameters that are unexpected or have wrong values,
// and the final count finds expected tensors the network doesn't have.
void expectNetworkHolds(const fs::path& folder, const MLXCommon::TensorMap& expected) {
    SileroVADNetwork network;
    SileroWeightLoader::loadWeights(network, folder);
    std::size_t compared = 0;
    for (const auto& [name, tensor] : network.namedParameters()) {
        // Stops before expected.at() could throw on an unknown name. A fatal assertion leaves only
        // this helper, and the calling test goes on.
        ASSERT_TRUE(expected.count(name)) << name;
        // The tolerance is needed because the LSTM bias is split into two float parts and summed
        // again, which can round differently from the original.
        EXPECT_TRUE(at::allclose(tensor, expected.at(name), 1e-6, 1e-6)) << name;
        ++compared;
    }
    EXPECT_EQ(compared, expected.size());
}

TEST(SileroCheckpointConverter, TakesTheSixteenKilohertzBranchOfTheOnnxModel) {
    testing::TemporaryFolder folder;
    const auto ours = testing::sileroWeights(11);
    fs::create_directories(folder / "source");
    writeBytes(folder / "source" / "silero_vad.onnx", onnxModel(publisherOf(ours)));
    // "models" doesn't exist yet, so the conversion has to create the parent folder as well.
    const fs::path target = folder / "models" / "vad";
    std::vector<double> fractions;
    SileroCheckpointConverter::convert(requestFor(folder / "source", "silero_vad.onnx", target),
                                       [&](double f) { fractions.push_back(f); });

    expectNetworkHolds(target, ours);
    const auto manifest = AudioCommon::readConversionManifest(target);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->sourceRepository, "snakers4/silero-vad");
    ASSERT_EQ(manifest->sourceFiles.size(), 1u);
    EXPECT_EQ(manifest->sourceFiles[0].path, "silero_vad.onnx");
    EXPECT_TRUE(AudioCommon::isCompleteConversion(target, SileroCheckpointConverter::version));
    ASSERT_FALSE(fractions.empty());
    // Equal neighbours are allowed; progress just may not go backwards, and it has to end at
    // exactly 1.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    // Nothing but the finished model may remain here, so temporary output placed beside the target
    // must be gone.
    EXPECT_EQ(entriesOf(folder / "models"), std::vector<std::string>{"vad"});
    // The publisher's file stays.
    EXPECT_TRUE(fs::exists(folder / "source" / "silero_vad.onnx"));
}

TEST(SileroCheckpointConverter, TakesThePublishersSafetensorsFile) {
    testing::TemporaryFolder folder;
    const auto ours = testing::sileroWeights(12);
    fs::create_directories(folder / "data");
    // These are the same tensors the ONNX test uses, but under their plain names and without a
    // branch to choose.
    MLXCommon::writeSafeTensors(folder / "data" / "silero_vad_16k.safetensors",
                                testing::publisherSileroWeights(ours));
    const fs::path target = folder / "vad";
    SileroCheckpointConverter::convert(
        requestFor(folder / "data", "silero_vad_16k.safetensors", target));
    expectNetworkHolds(target, ours);
}

// A file the converter must refuse, with nothing written beside the target.
struct Refused {
    const char* what;
    // Builds the file's bytes when the case runs. The lambdas capture the test's locals by
    // reference, so a case must not outlive the test body.
    std::function<std::string()> file;
    ConversionError::Kind kind;
    std::optional<std::string> sha256 = std::nullopt;
};

TEST(SileroCheckpointConverter, RefusesWhatTheNetworkCannotTakeAndLeavesNothing) {
    const auto ours = testing::sileroWeights(13);
    const Publisher good = publisherOf(ours);
    // Works on a copy of the map, so the cases don't affect each other. Erasing a misspelt name
    // does nothing, and the case then fails with "converted" because the model is still complete.
    auto without = [&](const std::string& name) {
        Publisher p = good;
        p.erase(name);
        return p;
    };
    auto with = [&](const std::string& name, at::Tensor tensor) {
        Publisher p = good;
        p[name] = std::move(tensor);
        return p;
    };
    // Each case is meant to fail for one reason only. The integer bias keeps its shape [1] and
    // differs in type, and dropping bias_hh leaves a bias_ih that has the full 512 entries, so a
    // shape check on that half alone would not notice.
    const std::vector<Refused> cases{
        {"a missing initializer", [&] { return onnxModel(without("encoder.2.reparam_conv.bias")); },
         ConversionError::Kind::unsupportedTensor},
        {"a missing half of the summed bias",
         [&] { return onnxModel(without("decoder.rnn.bias_hh")); },
         ConversionError::Kind::unsupportedTensor},
        {"a kernel already transposed",
         [&] {
             // The network's kernel is [128, 3, 129] where the publisher's is [128, 129, 3]. Both
             // hold 49,536 elements, so only comparing the dimensions in order tells them apart.
             return onnxModel(with("encoder.0.reparam_conv.weight", ours.at("encoder.0.weight")));
         },
         ConversionError::Kind::unsupportedTensor},
        {"a head of another width",
         [&] {
             // The publisher's head is [1, 128, 1], one weight for each LSTM output.
             return onnxModel(with("decoder.decoder.2.weight", at::zeros({1, 64, 1})));
         },
         ConversionError::Kind::unsupportedTensor},
        {"an integer tensor",
         [&] { return onnxModel(with("decoder.decoder.2.bias", at::zeros({1}, at::kInt))); },
         ConversionError::Kind::unsupportedTensor},
        {"two 16 kHz branches", [&] { return onnxModel(good, true); },
         ConversionError::Kind::unsupportedTensor},
        {"only the 8 kHz branch", [&] { return onnxModel({}); },
         ConversionError::Kind::unsupportedTensor},
        {"another hash than expected", [&] { return onnxModel(good); },
         ConversionError::Kind::wrongHash, std::string(64, '0')},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.what);
        testing::TemporaryFolder folder;
        fs::create_directories(folder / "source");
        // Created up front so that the folder can be listed after a refusal, even though nothing
        // was written to it.
        fs::create_directories(folder / "models");
        writeBytes(folder / "source" / "silero_vad.onnx", refused.file());
        auto request = requestFor(folder / "source", "silero_vad.onnx", folder / "models" / "vad");
        request.files[0].sha256 = refused.sha256;
        try {
            SileroCheckpointConverter::convert(request);
            // Not fatal, so the folder checks below still run. An exception of another type isn't
            // caught here and fails the test.
            ADD_FAILURE() << "converted";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.kind(), refused.kind) << error.what();
        }
        EXPECT_TRUE(entriesOf(folder / "models").empty());
        EXPECT_EQ(entriesOf(folder / "source"), std::vector<std::string>{"silero_vad.onnx"});
    }
}

TEST(SileroCheckpointConverter, KeepsAnEarlierModelWhenRefused) {
    testing::TemporaryFolder folder;
    const auto ours = testing::sileroWeights(14);
    fs::create_directories(folder / "source");
    writeBytes(folder / "source" / "silero_vad.onnx", onnxModel(publisherOf(ours)));
    const fs::path target = folder / "vad";
    SileroCheckpointConverter::convert(requestFor(folder / "source", "silero_vad.onnx", target));
    // Another seed gives other values, so a partial overwrite of the first model would show in the
    // comparison below.
    Publisher broken = publisherOf(testing::sileroWeights(15));
    broken.erase("decoder.rnn.weight_hh");
    writeBytes(folder / "source" / "silero_vad.onnx", onnxModel(broken));
    // The target already holds a finished model, yet the second call must still read the source
    // and refuse it.
    EXPECT_THROW(SileroCheckpointConverter::convert(
                     requestFor(folder / "source", "silero_vad.onnx", target)),
                 ConversionError);
    // The values must still be those of seed 14, from the first conversion.
    expectNetworkHolds(target, ours);
    EXPECT_EQ(entriesOf(folder.path()), (std::vector<std::string>{"source", "vad"}));
}

}  // namespace
}  // namespace ZadidiRIR
