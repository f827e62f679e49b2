/*
 * Encodes ONNX models by hand, field by field, and checks which initializers OnnxInitializerSource
 * lists and reads, and which models it refuses. The helpers nest as the messages do: tensors and
 * subgraph nodes go into graph(), its result into model(), and writeModel() puts the bytes on disk
 * for the source to open. Since a subgraph is itself a graph() result, branches can be nested to
 * any depth. The first test covers the storage forms and the qualified names, the second the kind
 * of CheckpointError each bad model gives.
 */
#include "MLXCommon/OnnxInitializerSource.h"
#include "MLXCommon/testing/CheckpointFixtures.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace MLXCommon {
namespace {

using testing::TemporaryFolder;
using Kind = CheckpointError::Kind;
namespace proto = testing::proto;

// TensorProto fields: dims 1, data_type 2, float_data 4, int32_data 5,
// int64_data 7, name 8, raw_data 9, data_location 14.
std::string rawTensor(const std::string& name, const std::vector<std::int64_t>& dims, int type,
                      const std::string& data) {
    // Nothing ties the data's length to the dims or the type here, which lets the refusal cases
    // build tensors that contradict themselves.
    return proto::packed(1, dims) + proto::number(2, static_cast<std::uint64_t>(type)) +
           proto::bytes(8, name) + proto::bytes(9, data);
}

std::string floatTensor(const std::string& name, const std::vector<std::int64_t>& dims,
                        const std::vector<float>& values) {
    // Data type 1 is float32, stored as raw little-endian bytes.
    return rawTensor(name, dims, 1, proto::littleEndian(values));
}

// GraphProto: node 1, name 2, initializer 5.
std::string graph(const std::vector<std::string>& initializers,
                  const std::vector<std::string>& nodes = {}) {
    // Nodes are written ahead of the initializers, yet the tests expect a graph's own initializers
    // to be listed before those of its subgraphs. The source's order therefore can't simply be the
    // order of the bytes.
    std::string out = proto::bytes(2, "g");
    for (const auto& node : nodes) out += proto::bytes(1, node);
    for (const auto& tensor : initializers) out += proto::bytes(5, tensor);
    return out;
}

// NodeProto: name 3, op_type 4, attribute 5; AttributeProto: name 1, g 6,
// graphs 11, type 20 (GRAPH 5, GRAPHS 10).
std::string subgraphNode(const std::string& name, const std::string& op,
                         const std::vector<std::pair<std::string, std::string>>& graphs,
                         const std::vector<std::string>& listed = {}) {
    // An empty name leaves the field out altogether, so the source has to make up a name for the
    // node, such as "If#0".
    std::string out = (name.empty() ? "" : proto::bytes(3, name)) + proto::bytes(4, op);
    for (const auto& [attribute, body] : graphs) {
        out += proto::bytes(
            5, proto::bytes(1, attribute) + proto::number(20, 5) + proto::bytes(6, body));
    }
    if (!listed.empty()) {
        // All the listed graphs share one attribute, so only their index tells them apart, as in
        // "branches[0]".
        std::string attribute = proto::bytes(1, "branches") + proto::number(20, 10);
        for (const auto& body : listed) attribute += proto::bytes(11, body);
        out += proto::bytes(5, attribute);
    }
    return out;
}

// ModelProto: ir_version 1, opset_import 8, graph 7.
std::string model(const std::string& graphBody) {
    return proto::number(1, 8) + proto::bytes(8, proto::number(2, 17)) + proto::bytes(7, graphBody);
}

std::filesystem::path writeModel(const TemporaryFolder& folder, const std::string& bytes) {
    const auto path = folder / "model.onnx";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the path is returned. Truncating lets one folder serve for model after model.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

TEST(OnnxInitializers, ReadsEveryStorageFormAndQualifiesSubgraphs) {
    TemporaryFolder folder;
    const std::string typed =
        proto::packed(1, {3}) + proto::number(2, 1) + proto::bytes(8, "typed_floats") +
        proto::bytes(4, proto::littleEndian(std::vector<float>{0.5f, -1.f, 2.f}));
    // Data type 7 is int64; 1 << 40 would be lost if a value passed through 32 bits.
    const std::string int64s = proto::packed(1, {2}) + proto::number(2, 7) +
                               proto::bytes(8, "steps") + proto::packed(7, {-5, 1ll << 40});
    // Data type 10 is float16, whose int32 entries hold bit patterns rather than numbers: 0x3c00
    // is 1.0 and 0xc000 is -2.0.
    const std::string halves = proto::number(1, 2) + proto::number(2, 10) +
                               proto::bytes(8, "half") +
                               proto::packed(5, {0x3c00, 0xc000});  // dims one a field
    // Negative int32 values are sign-extended varints of ten bytes.
    const std::string bytesOfInt8 = proto::packed(1, {3}) + proto::number(2, 3) +
                                    proto::bytes(8, "int8") + proto::packed(5, {-3, 5, -128});
    const std::string thenBranch = graph({floatTensor("w", {2}, {1, 2})});
    // The same tensor name "w" appears at every level, which is no duplicate because each
    // subgraph's path is put in front of it.
    const std::string elseBranch = graph(
        {floatTensor("w", {2}, {3, 4})},
        {subgraphNode("inner", "If", {{"then_branch", graph({floatTensor("w", {1}, {9})})}})});
    const std::string bytes = model(graph(
        {floatTensor("w", {2, 3}, {1, 2, 3, 4, 5, 6}), typed, int64s, halves, bytesOfInt8},
        {subgraphNode("", "If", {{"then_branch", thenBranch}, {"else_branch", elseBranch}}),
         subgraphNode("loop", "Loop", {}, {graph({floatTensor("w", {1}, {7})}), graph({})})}));
    // The loop's second body is an empty graph and must add no record.
    OnnxInitializerSource source(writeModel(folder, bytes));

    const std::vector<std::string> names = {"w",
                                            "typed_floats",
                                            "steps",
                                            "half",
                                            "int8",
                                            "If#0/then_branch/w",
                                            "If#0/else_branch/w",
                                            "If#0/else_branch/inner/then_branch/w",
                                            "loop/branches[0]/w"};
    // Fatal on a mismatch, because the loop below indexes the records by the expected names.
    ASSERT_EQ(source.records().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(source.records()[i].name, names[i]);
    EXPECT_TRUE(at::equal(source.read("w"), at::arange(1, 7, at::kFloat).reshape({2, 3})));
    EXPECT_TRUE(at::equal(source.read("typed_floats"), at::tensor({0.5f, -1.f, 2.f})));
    EXPECT_TRUE(at::equal(source.read("steps"),
                          at::tensor(std::vector<std::int64_t>{-5, std::int64_t{1} << 40})));
    EXPECT_TRUE(at::equal(source.read("half"), at::tensor({1.f, -2.f}).to(at::kHalf)));
    EXPECT_TRUE(at::equal(source.read("If#0/else_branch/w"), at::tensor({3.f, 4.f})));
    EXPECT_TRUE(at::equal(source.read("If#0/else_branch/inner/then_branch/w"), at::tensor({9.f})));
    EXPECT_EQ(source.records()[3].dtype, at::kHalf);
    // The values are built as int32 and then narrowed, as the file stores them; -128 checks the
    // lowest int8.
    EXPECT_TRUE(at::equal(source.read("int8"), at::tensor({-3, 5, -128}, at::kInt).to(at::kChar)));
    EXPECT_THROW(source.read("absent"), CheckpointError);
}

// Wraps a graph holding one initializer in the given number of If branches, so there is a single
// record at any depth: nested(2) gives "n/then_branch/n/then_branch/w". The tests read 10 levels
// and refuse 40, which leaves the exact bound open.
std::string nested(int depth) {
    std::string body = graph({floatTensor("w", {1}, {1})});
    for (int i = 0; i < depth; ++i)
        body = graph({}, {subgraphNode("n", "If", {{"then_branch", body}})});
    return body;
}

TEST(OnnxInitializers, RefusesHostileAndDamagedModels) {
    // The graph is the model's last field, so cutting three bytes off the end leaves its length
    // prefix claiming more than the file holds.
    const std::string good = model(graph({floatTensor("w", {2}, {1, 2})}));
    // Each case breaks one rule. Raw data of 8 bytes falls short of the 12 that three floats need;
    // the huge shape asks for 2^60 elements, which must be refused before anything is allocated
    // for them. The two nodes named "n" both lead to "n/b/w", so they count as a duplicate just as
    // two equal names in one graph do. The overlong varint has eleven continuation bytes where ten
    // bytes are the most a varint may take.
    const struct {
        const char* name;
        std::string bytes;
        Kind expected;
    } cases[] = {
        {"external data",
         model(graph(
             {proto::packed(1, {2}) + proto::number(2, 1) + proto::bytes(8, "w") +
              proto::bytes(13, proto::bytes(1, "location") + proto::bytes(2, "../../secret")) +
              proto::number(14, 1)})),
         Kind::unsupported},
        {"raw data shorter than the shape",
         model(graph({rawTensor("w", {3}, 1, std::string(8, '\0'))})), Kind::malformed},
        {"typed data of the wrong count",
         model(graph({proto::packed(1, {3}) + proto::number(2, 7) + proto::bytes(8, "w") +
                      proto::packed(7, {1, 2})})),
         Kind::malformed},
        {"no data for a non-empty tensor",
         model(graph({proto::packed(1, {3}) + proto::number(2, 1) + proto::bytes(8, "w")})),
         Kind::malformed},
        {"strings", model(graph({rawTensor("w", {1}, 8, "x")})), Kind::unsupported},
        {"an unknown type", model(graph({rawTensor("w", {1}, 99, "x")})), Kind::unsupported},
        {"a huge shape", model(graph({rawTensor("w", {1ll << 30, 1ll << 30}, 1, "")})),
         Kind::tooLarge},
        {"a duplicate name", model(graph({floatTensor("w", {1}, {1}), floatTensor("w", {1}, {2})})),
         Kind::malformed},
        {"colliding node names",
         model(graph({}, {subgraphNode("n", "If", {{"b", graph({floatTensor("w", {1}, {1})})}}),
                          subgraphNode("n", "If", {{"b", graph({floatTensor("w", {1}, {1})})}})})),
         Kind::malformed},
        {"subgraphs nested too deeply", model(nested(40)), Kind::tooLarge},
        {"a truncated file", good.substr(0, good.size() - 3), Kind::truncated},
        {"a length past the end", proto::varint((7 << 3) | 2) + proto::varint(1000) + "abc",
         Kind::truncated},
        {"a group wire type", proto::varint((7 << 3) | 3) + "xyz", Kind::malformed},
        {"an overlong varint", proto::varint(1 << 3) + std::string(11, '\xff'), Kind::malformed},
        {"no graph", proto::number(1, 8), Kind::malformed},
        {"an empty file", "", Kind::malformed},
        {"an unnamed initializer", model(graph({floatTensor("", {1}, {1})})), Kind::malformed},
    };
    TemporaryFolder folder;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        try {
            OnnxInitializerSource source(writeModel(folder, testCase.bytes));
            // Reached only if the constructor took the model, as no tensor is read here. The
            // failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const CheckpointError& error) {
            EXPECT_EQ(error.kind(), testCase.expected) << error.what();
            // The description meant for users has to name the file, whatever the kind of error.
            EXPECT_NE(error.userDescription().find("model.onnx"), std::string::npos);
        }
    }
    // Nesting within the bound reads.
    EXPECT_EQ(OnnxInitializerSource(writeModel(folder, model(nested(10)))).records().size(), 1u);
}

}  // namespace
}  // namespace MLXCommon
