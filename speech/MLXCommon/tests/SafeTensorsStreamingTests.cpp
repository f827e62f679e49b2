/*
 * Writes SafeTensors files one tensor at a time, reads them back by name, and quantizes a matrix
 * in blocks of rows. The writer is given its whole plan of names, types and shapes first, then
 * takes the tensors in that order, and finish completes the file. The source opens one or more
 * files as a single set of names. Block-wise quantization is held to exactly what quantizing the
 * whole matrix gives.
 */
#include "MLXCommon/Quantization.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/SafeTensorsSource.h"
#include "MLXCommon/SafeTensorsWriter.h"
#include "TensorTestSupport.h"

#include "Error/Error.h"

#include <gtest/gtest.h>

namespace MLXCommon {
namespace {

using testing::TemporaryFolder;

// A file written tensor by tensor reads back as the whole-file writer's
// would, and the source gives its tensors in the order of their bytes.
TEST(SafeTensorsStreaming, WrittenTensorByTensorReadsBackInFileOrder) {
    TemporaryFolder folder;
    at::manual_seed(1);
    // The tensor is signed 32-bit while the plan says U32; the two have the same width, and the
    // values are read back as at::kInt.
    const at::Tensor words = at::randint(0, 1 << 30, {3, 4}, at::kInt);
    const at::Tensor half = at::randn({5}).to(at::kBFloat16);
    const at::Tensor bytes = at::randint(0, 255, {7}, at::kByte);
    // The names are not in alphabetical order, so a source that sorted by name would fail the
    // record checks below.
    SafeTensorsWriter writer(folder.path() / "a.safetensors",
                             {{"z.words", SafeTensorsDType::U32, {3, 4}},
                              {"a.half", SafeTensorsDType::BF16, {5}},
                              {"m.bytes", SafeTensorsDType::U8, {7}}});
    EXPECT_EQ(writer.next(), "z.words");
    // append takes no name: each tensor is matched to the plan by its turn.
    writer.append(words);
    writer.append(half);
    writer.append(bytes);
    EXPECT_EQ(writer.next(), "");
    writer.finish();
    // The data alone is 48 + 10 + 7 = 65 bytes, and the file also holds its header, so totalBytes
    // has to count both.
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "a.safetensors"), writer.totalBytes());

    const SafeTensorsSource source({folder.path() / "a.safetensors"});
    ASSERT_EQ(source.records().size(), 3u);
    EXPECT_EQ(source.records()[0].name, "z.words");
    EXPECT_EQ(source.records()[1].name, "a.half");
    EXPECT_EQ(source.records()[2].name, "m.bytes");
    EXPECT_EQ(source.records()[1].dtype, at::kBFloat16);
    EXPECT_EQ(source.records()[0].shape, (std::vector<std::int64_t>{3, 4}));
    EXPECT_TRUE(source.read("z.words").equal(words));
    EXPECT_TRUE(source.read("a.half").equal(half));
    EXPECT_TRUE(source.read("m.bytes").equal(bytes));
    // The whole-file reader must accept the streamed file too, not just the source.
    EXPECT_TRUE(readSafeTensors(folder.path() / "a.safetensors").at("a.half").equal(half));
    EXPECT_THROW(source.read("absent"), SafeTensorsError);
}

TEST(SafeTensorsStreaming, TheWriterHoldsToItsPlan) {
    TemporaryFolder folder;
    const auto path = folder.path() / "b.safetensors";
    {
        SafeTensorsWriter writer(path, {{"w", SafeTensorsDType::F32, {2, 2}}});
        // Four floats fill the same 16 bytes as a 2 by 2 matrix, so comparing byte counts would
        // not be enough; the shape itself must match.
        EXPECT_THROW(writer.append(at::zeros({4})), SafeTensorsError);                // shape
        EXPECT_THROW(writer.append(at::zeros({2, 2}, at::kHalf)), SafeTensorsError);  // type
        // A refused append or finish leaves the writer usable and its place in the plan unchanged,
        // which is why the correct tensor is still accepted next.
        EXPECT_THROW(writer.finish(), SafeTensorsError);  // a tensor is missing
        writer.append(at::ones({2, 2}));
        EXPECT_THROW(writer.append(at::ones({2, 2})), SafeTensorsError);  // beyond the plan
        writer.finish();
    }
    // It never writes over a file, and a name is planned once.
    EXPECT_THROW(SafeTensorsWriter(path, {}), SafeTensorsError);
    // The repeated name is refused in the constructor, before a tensor is given.
    EXPECT_THROW(
        SafeTensorsWriter(folder.path() / "c.safetensors",
                          {{"w", SafeTensorsDType::F32, {1}}, {"w", SafeTensorsDType::F32, {1}}}),
        SafeTensorsError);
}

TEST(SafeTensorsStreaming, ANameInTwoShardsIsRefused) {
    TemporaryFolder folder;
    // Both files are valid by themselves; the clash on x appears only when they are opened
    // together.
    writeSafeTensors(folder.path() / "1.safetensors", {{"x", at::zeros({2})}});
    writeSafeTensors(folder.path() / "2.safetensors", {{"x", at::ones({2})}, {"y", at::ones({1})}});
    try {
        SafeTensorsSource source(
            {folder.path() / "1.safetensors", folder.path() / "2.safetensors"});
        ADD_FAILURE() << "opened";
    } catch (const SafeTensorsError& error) {
        EXPECT_EQ(error.kind(), SafeTensorsError::Kind::malformedHeader);
        // The message has to name the first shard, so that a reader can tell which files clash.
        EXPECT_NE(std::string(error.what()).find("1.safetensors"), std::string::npos);
    }
}

// Row blocks of any size give the quantizer's own result, from bf16 as from
// float, and a stop is heard between blocks.
TEST(SafeTensorsStreaming, QuantizingByRowsIsTheQuantizersResult) {
    at::manual_seed(4);
    const at::Tensor weights = at::randn({37, 128}).to(at::kBFloat16);
    for (const int bits : {4, 8}) {
        const QuantizedTensor whole = quantize(weights, 64, bits);
        // The blocks run from a single value, less than a row, through 640, which is five rows of
        // 128 and leaves two of the 37 rows over, to more than the 4736 values of the whole
        // matrix.
        for (const std::int64_t block : {1, 128 * 5, 1 << 20}) {
            SCOPED_TRACE(::testing::Message() << bits << " bits, blocks of " << block);
            const QuantizedTensor rows = quantizeByRows(weights, 64, bits, at::kBFloat16, block);
            EXPECT_TRUE(rows.weight.equal(whole.weight));
            EXPECT_TRUE(rows.scales.equal(whole.scales));
            EXPECT_TRUE(rows.biases.equal(whole.biases));
        }
    }
    std::stop_source stop;
    stop.request_stop();
    // The stop is requested before the call, so the quantizer must notice it and throw instead of
    // returning a result.
    EXPECT_THROW(quantizeByRows(weights, 64, 8, at::kBFloat16, 128, stop.get_token()),
                 platform::CancellationError);
}

}  // namespace
}  // namespace MLXCommon
