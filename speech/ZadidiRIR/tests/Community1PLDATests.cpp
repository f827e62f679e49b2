/*
 * Checks how the PLDA weights are read from safetensors bytes and how they transform speaker
 * embeddings. Helpers build a complete file in memory from a fill function, and a hook can change
 * its header so that it no longer agrees with the data. The first test feeds such files to the
 * parser and compares the error texts, then goes through a real file on disk. The second uses
 * identity-like matrices, so the expected output can be worked out by hand.
 */
#include "TemporaryFolder.h"
#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1PLDA.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

namespace ZadidiRIR {
namespace {

using nlohmann::json;

struct Tensor {
    std::string name;
    std::vector<std::int64_t> shape;
    std::vector<float> values;
};

// The six tensors, filled by `fill` (identity-like by default).
std::vector<Tensor> pldaTensors(std::function<float(const std::string&, std::size_t)> fill) {
    // This order is also the order of the data in the file. `plda.phi` comes last, and the case
    // that cuts off the final byte relies on that to name it.
    std::vector<Tensor> tensors{{"xvector.mean1", {256}, {}},       {"xvector.mean2", {128}, {}},
                                {"xvector.lda", {256, 128}, {}},    {"plda.mean", {128}, {}},
                                {"plda.transform", {128, 128}, {}}, {"plda.phi", {128}, {}}};
    for (Tensor& t : tensors) {
        std::size_t count = 1;
        for (auto d : t.shape) count *= static_cast<std::size_t>(d);
        // The index passed to `fill` is flat and row by row: in a [256, 128] tensor, index 129 is
        // row 1, column 1.
        for (std::size_t i = 0; i < count; ++i) t.values.push_back(fill(t.name, i));
    }
    return tensors;
}

// A safetensors file; `edit` may change the header before it is written.
std::string fileBytes(const std::vector<Tensor>& tensors,
                      const std::function<void(json&)>& edit = {}) {
    json header = json::object();
    std::string data;
    for (const Tensor& t : tensors) {
        // Offsets count from the start of the data section, not of the file, and the end is
        // exclusive. `xvector.mean1` takes bytes 0 to 1024 and `xvector.mean2` 1024 to 1536.
        const std::size_t begin = data.size();
        data.append(reinterpret_cast<const char*>(t.values.data()), t.values.size() * 4);
        header[t.name] = {
            {"dtype", "F32"}, {"shape", t.shape}, {"data_offsets", {begin, data.size()}}};
    }
    // This entry describes no tensor, and the parser has to accept a header that contains it.
    header["__metadata__"] = {{"format", "pt"}};
    // The edit runs after the offsets and data are fixed but before the header is measured. The
    // length prefix therefore fits the edited text, and only the edited field is wrong.
    if (edit) edit(header);
    const std::string text = header.dump();
    // The file starts with the header length in 8 bytes, little-endian by the format. The `memcpy`
    // writes the host's byte order, so the helper needs a little-endian host, as do the raw floats
    // above.
    std::string out(8, '\0');
    std::uint64_t n = text.size();
    std::memcpy(out.data(), &n, 8);
    return out + text + data;
}

float identityFill(const std::string& name, std::size_t i) {
    // Rows 128 to 255 stay zero, so this matrix keeps the first 128 values of an embedding and
    // drops the rest.
    if (name == "xvector.lda") return i / 128 == i % 128 ? 1.0f : 0.0f;  // [k, i]: k == i
    if (name == "plda.transform") return i / 128 == i % 128 ? 1.0f : 0.0f;
    if (name == "plda.phi") return 1.0f + static_cast<float>(i);
    return 0.0f;
}

// Returns the message of the expected error, or an empty string when parsing succeeds. An
// exception of another type escapes and fails the test.
std::string parseError(const std::string& bytes) {
    try {
        Community1PLDA::parse(std::span<const unsigned char>(
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    } catch (const Community1Error& error) {
        EXPECT_EQ(error.kind(), Community1Error::Kind::invalidBundle);
        return error.message();
    }
    return "";
}

// The length is free to disagree with `rest`: 3 before the two bytes "{}" claims one byte more
// than there is.
std::string withHeaderLength(std::uint64_t n, std::string rest) {
    std::string out(8, '\0');
    std::memcpy(out.data(), &n, 8);
    return out + rest;
}

TEST(Community1PLDA, EveryReadingFailureHasItsMessage) {
    const auto good = pldaTensors(identityFill);
    auto edited = [&](std::function<void(json&)> edit) { return fileBytes(good, edit); };
    const std::string full = fileBytes(good);
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // a prefix when it ends in ": "
    };
    // Two messages split the faulty entries: "metadata is invalid" is for a wrong dtype, a wrong
    // number of offsets or offsets that are not JSON integers (even 2.0), and "data range is
    // invalid" is for integer offsets that do not fit the tensor or the data.
    const std::vector<Case> cases = {
        {"seven bytes", std::string(7, '\0'), "PLDA safetensors header is truncated"},
        {"empty header", withHeaderLength(0, ""), "could not decode PLDA safetensors header: "},
        {"length past the end", withHeaderLength(3, "{}"),
         "PLDA safetensors header length is invalid"},
        {"array header", withHeaderLength(2, "[]"), "PLDA safetensors header is not an object"},
        {"missing phi", edited([](json& h) { h.erase("plda.phi"); }),
         "PLDA weights are missing 'plda.phi'"},
        {"entry not an object", edited([](json& h) { h["plda.mean"] = 3; }),
         "PLDA weights are missing 'plda.mean'"},
        {"transposed lda", edited([](json& h) {
             // Both shapes hold 32768 values, so a check of the byte count alone would let the
             // transposed matrix through.
             h["xvector.lda"]["shape"] = {128, 256};
         }),
         "PLDA tensor 'xvector.lda' has shape [128, 256], expected [256, 128]"},
        {"half precision", edited([](json& h) { h["xvector.lda"]["dtype"] = "F16"; }),
         "PLDA tensor 'xvector.lda' metadata is invalid"},
        {"real-valued offset", edited([](json& h) { h["plda.mean"]["data_offsets"][0] = 2.0; }),
         "PLDA tensor 'plda.mean' metadata is invalid"},
        {"exponent offset", edited([](json& h) { h["plda.mean"]["data_offsets"][1] = 1e3; }),
         "PLDA tensor 'plda.mean' metadata is invalid"},
        {"three offsets", edited([](json& h) { h["plda.mean"]["data_offsets"].push_back(1); }),
         "PLDA tensor 'plda.mean' metadata is invalid"},
        {"one byte short", edited([](json& h) {
             // 128 floats need 512 bytes, and this leaves a range of 511.
             auto& o = h["xvector.mean2"]["data_offsets"];
             o[1] = o[1].get<std::int64_t>() - 1;
         }),
         "PLDA tensor 'xvector.mean2' data range is invalid"},
        {"negative offset", edited([](json& h) {
             // 508 - (-4) is 512, the right size for 128 floats, so only the sign shows that the
             // range is wrong.
             h["plda.phi"]["data_offsets"] = {-4, 508};
         }),
         "PLDA tensor 'plda.phi' data range is invalid"},
        {"offsets near 2^64", edited([](json& h) {
             // 8 + n + end wraps around to a small number.
             h["plda.phi"]["data_offsets"] = {18446744073709551103ull, 18446744073709551615ull};
         }),
         "PLDA tensor 'plda.phi' data range is invalid"},
        {"wrapping end", edited([](json& h) {
             // The start is 2^64 - 4. In unsigned 64-bit arithmetic 508 minus that wraps to 512,
             // the right size, so the parser must compare start and end before it subtracts.
             h["plda.phi"]["data_offsets"] = {18446744073709551612ull, 508};
         }),
         "PLDA tensor 'plda.phi' data range is invalid"},
        {"past the data", full.substr(0, full.size() - 1),
         "PLDA tensor 'plda.phi' data range is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = parseError(c.bytes);
        if (c.message.ends_with(": ")) {
            EXPECT_TRUE(message.starts_with(c.message)) << message;
            // The rest of the message may vary, but something has to follow the fixed part.
            EXPECT_GT(message.size(), c.message.size());
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
    // The unedited file parses, so the failures above come from the edits and not from the helper.
    EXPECT_EQ(parseError(full), "");

    testing::TemporaryFolder folder;
    try {
        // The folder is still empty here, so this is the case of a missing file.
        Community1PLDA::load(folder / "plda.safetensors");
        ADD_FAILURE() << "loaded";
    } catch (const Community1Error& error) {
        EXPECT_TRUE(error.message().starts_with("could not load plda.safetensors: "))
            << error.message();
    }
    std::ofstream(folder / "plda.safetensors", std::ios::binary) << full;
    // `identityFill` sets phi to 1 + i, hence 6 at index 5.
    EXPECT_EQ(Community1PLDA::load(folder / "plda.safetensors").phi[5], 6.0f);
}

TEST(Community1PLDA, TransformOnAHandComputableFile) {
    const std::string bytes = fileBytes(pldaTensors(identityFill));
    const Community1PLDA plda = Community1PLDA::parse(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    std::mt19937 random(3);
    std::normal_distribution<float> normal;
    std::vector<float> x(256);
    for (float& v : x) v = normal(random);
    std::vector<float> longer = x;
    // Indices 256 to 299 hold 99, large enough to change the result visibly if they were read.
    longer.resize(300, 99.0f);
    const auto features = plda.transform({x, longer});
    ASSERT_EQ(features.size(), 2u);
    ASSERT_EQ(features[0].size(), 128u);
    double norm = 0;
    // The norm covers 128 values only, because the matrix drops the other half of the embedding.
    for (int i = 0; i < 128; ++i) norm += static_cast<double>(x[i]) * x[i];
    norm = std::sqrt(norm);
    for (int i = 0; i < 128; ++i) {
        // The factor is the square root of 128: the output is scaled to that length whatever the
        // size of the input.
        EXPECT_NEAR(features[0][i], 11.313708498984761 * x[i] / norm, 1e-9) << i;
    }
    EXPECT_EQ(features[1], features[0]);  // only the first 256 values count
    EXPECT_TRUE(plda.transform({}).empty());

    // An embedding equal to mean1 follows from -mean2 alone.
    const std::string shifted = fileBytes(pldaTensors([](const std::string& name, std::size_t i) {
        if (name == "xvector.mean1") return 0.5f;
        if (name == "xvector.mean2") return i == 3 ? 2.0f : 0.0f;
        return identityFill(name, i);
    }));
    const Community1PLDA other = Community1PLDA::parse(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(shifted.data()), shifted.size()));
    const auto f = other.transform({std::vector<float>(256, 0.5f)})[0];
    // Subtracting mean1 leaves zero, and subtracting mean2 leaves -2 at index 3 alone. Scaled to
    // length √128, that single value becomes -11.3137.
    for (int i = 0; i < 128; ++i) EXPECT_NEAR(f[i], i == 3 ? -11.313708498984761 : 0.0, 1e-12) << i;
    // A short embedding reads its missing values as 0.
    EXPECT_EQ(other.transform({std::vector<float>(100, 0.5f)})[0].size(), 128u);
}

}  // namespace
}  // namespace ZadidiRIR
