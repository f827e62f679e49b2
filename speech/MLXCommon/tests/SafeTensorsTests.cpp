/*
 * Checks the SafeTensors reader and writer and the loader that gathers a folder of such files into
 * one map. Valid files come from the writer, and damaged or unusual ones are put together byte by
 * byte with writeRaw. kindOf turns a failed read into its error kind, so a test can tell one cause
 * of refusal from another. Each test works in a temporary folder of its own.
 */
#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/WeightLoadingError.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace MLXCommon {
namespace {

using testing::TemporaryFolder;

// A file written by hand: header text and raw data bytes.
void writeRaw(const std::filesystem::path& path, const std::string& header, const std::string& data,
              std::uint64_t claimedLength = 0) {
    // Zero stands for the header's real size, so this helper cannot claim a length of zero for a
    // header that has text.
    std::uint64_t length = claimedLength ? claimedLength : header.size();
    std::string bytes(8, '\0');
    // The length is stored in eight bytes, lowest first: 54 gives 54 and seven zeros, and 300
    // gives 0x2C, 0x01 and six zeros.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be read at once.
    std::ofstream(path, std::ios::binary) << bytes << header << data;
}

// Catches SafeTensorsError alone; an exception of another type leaves the function and fails the
// test.
SafeTensorsError::Kind kindOf(const std::filesystem::path& path) {
    try {
        readSafeTensors(path);
    } catch (const SafeTensorsError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "read succeeded";
    // Reached only after the failure above is recorded; the value merely satisfies the return
    // type.
    return SafeTensorsError::Kind::unreadable;
}

TEST(SafeTensors, RoundTripsEveryType) {
    TemporaryFolder folder;
    TensorMap tensors{
        {"f32", at::randn({2, 3})},
        {"f16", at::randn({4}).to(at::kHalf)},
        {"bf16", at::randn({3, 1}).to(at::kBFloat16)},
        {"i32", at::tensor({-1, 2, 3}, at::kInt)},
        {"u32", at::tensor({-1, 7}, at::kInt)},  // 0xFFFFFFFF survives as the same bits
        {"u8", at::tensor({0, 255}, at::kByte)},
        {"i8", at::tensor({-128, 127}, at::kChar)},
        {"scalar", at::tensor(3.5f)},
        {"empty", at::zeros({0, 4})},
    };
    // The last argument lists the tensors to store as unsigned. An at::kInt tensor cannot say so
    // itself, and it comes back as at::kInt.
    writeSafeTensors(folder / "a.safetensors", tensors, {{"format", "mlx"}}, {"u32"});
    TensorMap loaded = readSafeTensors(folder / "a.safetensors");
    ASSERT_EQ(loaded.size(), tensors.size());
    for (const auto& [name, tensor] : tensors) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loaded[name].scalar_type(), tensor.scalar_type());
        EXPECT_TRUE(loaded[name].equal(tensor));
    }
    EXPECT_EQ(readSafeTensorsMetadata(folder / "a.safetensors").at("format"), "mlx");
    // Views of the mapping stay valid after the map that held them is gone.
    at::Tensor kept = readSafeTensors(folder / "a.safetensors").at("f32");
    // The map returned by readSafeTensors was a temporary and is gone by now, so kept must itself
    // hold on to the memory it views.
    EXPECT_TRUE(kept.equal(tensors["f32"]));
    kept.mul_(2);  // a private mapping: the file is not changed
    EXPECT_TRUE(readSafeTensors(folder / "a.safetensors").at("f32").equal(tensors["f32"]));
}

// Each case breaks one rule of the format and expects the kind of error that belongs to it.
TEST(SafeTensors, RejectsDamagedFiles) {
    TemporaryFolder folder;
    const std::string eight(8, '\0');
    struct Case {
        const char* name;
        std::string header;
        std::string data;
        std::uint64_t claimed;
        SafeTensorsError::Kind kind;
    };
    // Offsets count from the end of the header. In the first case 16 bytes are declared but 8
    // exist; in the second b covers bytes 4 to 8 inside a; in the third 3 floats need 12 bytes,
    // not 8. The huge shape multiplies to 2^64, which wraps to 0 in 64 bits and would then seem to
    // fit its empty range. The last claims one byte over 2^27 and expects malformedHeader although
    // the file is short too, so the limit has to be checked before the file size.
    const Case cases[] = {
        {"truncated data", R"({"a":{"dtype":"F32","shape":[4],"data_offsets":[0,16]}})", eight, 0,
         SafeTensorsError::Kind::outOfBounds},
        {"overlap",
         R"({"a":{"dtype":"F32","shape":[2],"data_offsets":[0,8]},"b":{"dtype":"F32","shape":[1],"data_offsets":[4,8]}})",
         eight, 0, SafeTensorsError::Kind::overlap},
        {"shape and range disagree", R"({"a":{"dtype":"F32","shape":[3],"data_offsets":[0,8]}})",
         eight, 0, SafeTensorsError::Kind::outOfBounds},
        {"unknown dtype", R"({"a":{"dtype":"F64","shape":[1],"data_offsets":[0,8]}})", eight, 0,
         SafeTensorsError::Kind::unsupportedDType},
        {"not json", "{nope", "", 0, SafeTensorsError::Kind::malformedHeader},
        {"negative size", R"({"a":{"dtype":"F32","shape":[-1],"data_offsets":[0,0]}})", "", 0,
         SafeTensorsError::Kind::malformedHeader},
        {"huge shape",
         R"({"a":{"dtype":"F32","shape":[4294967296,4294967296],"data_offsets":[0,0]}})", "", 0,
         SafeTensorsError::Kind::outOfBounds},
        {"header past the end", "{}", "", 100, SafeTensorsError::Kind::truncated},
        {"header too long", "{}", "", (1ull << 27) + 1, SafeTensorsError::Kind::malformedHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "bad.safetensors";
        // Every case reuses one path, since opening the stream for output empties the old file.
        writeRaw(path, c.header, c.data, c.claimed);
        EXPECT_EQ(kindOf(path), c.kind);
    }
    // Three bytes cannot hold even the eight-byte length, so the file counts as truncated, while a
    // file that does not exist is unreadable.
    std::ofstream(folder / "short.safetensors") << "abc";
    EXPECT_EQ(kindOf(folder / "short.safetensors"), SafeTensorsError::Kind::truncated);
    EXPECT_EQ(kindOf(folder / "missing.safetensors"), SafeTensorsError::Kind::unreadable);
}

// A zero anywhere in the shape is a valid empty tensor, also in a file
// holding nothing else, whatever the other sizes.
TEST(SafeTensors, ZeroElementTensorsAreRead) {
    TemporaryFolder folder;
    writeSafeTensors(folder / "empty.safetensors", {{"e", at::zeros({2, 0})}}, {}, {});
    const TensorMap loaded = readSafeTensors(folder / "empty.safetensors");
    EXPECT_EQ(loaded.at("e").sizes(), (std::vector<std::int64_t>{2, 0}));

    // 1000000 * 0 * 3 is zero elements, which agrees with the empty range [0, 0].
    writeRaw(folder / "wide.safetensors",
             R"({"e":{"dtype":"F32","shape":[1000000,0,3],"data_offsets":[0,0]}})", "");
    EXPECT_EQ(readSafeTensors(folder / "wide.safetensors").at("e").sizes(),
              (std::vector<std::int64_t>{1000000, 0, 3}));
    // Sizes no tensor could have are still refused.
    writeRaw(folder / "huge.safetensors",
             R"({"e":{"dtype":"F32","shape":[4294967296,4294967296,0],"data_offsets":[0,0]}})", "");
    // The final zero makes the full product 0, but the first two sizes alone already overflow 64
    // bits. The sizes must be checked for overflow and not just by their product.
    EXPECT_EQ(kindOf(folder / "huge.safetensors"), SafeTensorsError::Kind::outOfBounds);
}

TEST(SafeTensors, MisalignedDataIsCopied) {
    TemporaryFolder folder;
    // A 54-byte header puts the data at offset 62, not a multiple of 4.
    float values[2] = {1.5f, -2.0f};
    std::string data(reinterpret_cast<const char*>(values), sizeof values);
    // The length of this header matters: 8 + 54 = 62 leaves a remainder of 2 when divided by 4.
    // Two more characters would put the data at 64, and the test would no longer meet misaligned
    // floats.
    writeRaw(folder / "odd.safetensors",
             R"({"a":{"dtype":"F32","shape":[2],"data_offsets":[0,8]}})", data);
    at::Tensor a = readSafeTensors(folder / "odd.safetensors").at("a");
    EXPECT_FLOAT_EQ(a[0].item<float>(), 1.5f);
    EXPECT_FLOAT_EQ(a[1].item<float>(), -2.0f);
}

TEST(CommonWeightLoader, LoadsAFolderInNameOrder) {
    TemporaryFolder folder;
    // b is written before a, so the result below shows that files are taken by name and not by
    // when they were made.
    writeSafeTensors(folder / "b.safetensors",
                     {{"enc.x", at::full({1}, 2.0f)}, {"dec.y", at::ones({1})}});
    writeSafeTensors(folder / "a.safetensors",
                     {{"enc.x", at::full({1}, 1.0f)}, {"enc.z", at::ones({2})}});
    // The index file lies beside the weights and must not be read as one of them.
    std::ofstream(folder / "model.safetensors.index.json") << "{}";
    TensorMap all = CommonWeightLoader::loadAllSafetensors(folder.path(), std::nullopt, false);
    // The two files hold four entries, but enc.x is in both, so three names remain and the later
    // file's value wins.
    EXPECT_EQ(all.size(), 3u);
    EXPECT_FLOAT_EQ(all.at("enc.x").item<float>(), 2.0f);  // b is read after a

    // The prefix selects enc.x and enc.z and leaves out dec.y; the last argument decides whether
    // the prefix is cut from the names.
    TensorMap stripped = CommonWeightLoader::loadAllSafetensors(folder.path(), "enc.", true);
    EXPECT_EQ(stripped.size(), 2u);
    EXPECT_TRUE(stripped.count("x") && stripped.count("z"));
    TensorMap whole = CommonWeightLoader::loadAllSafetensors(folder.path(), "enc.", false);
    EXPECT_TRUE(whole.count("enc.x"));
    // Exactly the given text is removed, so a prefix without its dot leaves the dot at the front
    // of the name.
    TensorMap dotted = CommonWeightLoader::loadAllSafetensors(folder.path(), "enc", true);
    EXPECT_TRUE(dotted.count(".x"));

    TemporaryFolder none;
    std::ofstream(none / "model.safetensors.index.json") << "{}";
    // The extension is matched by case, so this file does not count as weights and the folder is
    // reported as having none.
    std::ofstream(none / "MODEL.SAFETENSORS") << "x";
    try {
        CommonWeightLoader::loadAllSafetensors(none.path(), std::nullopt, false);
        ADD_FAILURE();
    } catch (const WeightLoadingError& error) {
        EXPECT_EQ(error.kind(), WeightLoadingError::Kind::noWeightsFound);
        EXPECT_EQ(std::string(error.what()),
                  "No safetensors files found in: " + none.path().string());
    }
}

}  // namespace
}  // namespace MLXCommon
