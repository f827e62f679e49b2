/*
 * Writes small .npz archives and checks what NumpyArchive makes of them. npy() lays out one member
 * from a header text and data bytes, bytesOf() supplies those bytes, and the zip goes into a
 * temporary folder. One test reads arrays stored in either order; the other expects a
 * CheckpointError of a given kind from the constructor alone, before any read.
 */
#include "MLXCommon/NumpyArchive.h"

#include "MLXCommon/CheckpointError.h"
#include "MLXCommon/testing/CheckpointFixtures.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

namespace MLXCommon {
namespace {

using testing::TemporaryFolder;
using Kind = CheckpointError::Kind;

// One ".npy" member: a version 1 header over the given data bytes.
std::string npy(const std::string& header, const std::string& data) {
    std::string text = header;
    // Pads with spaces so that the ten bytes before the text, the text and its newline end on a
    // multiple of 64. The 59 characters of the "rows" header grow to 117, and 10 + 117 + 1 = 128.
    text.resize((10 + text.size() + 1 + 63) / 64 * 64 - 10 - 1, ' ');
    text += '\n';
    // The zero minor version is pushed separately, since a string built from a literal ends at its
    // first zero byte.
    std::string bytes = "\x93NUMPY\x01";
    bytes.push_back('\0');
    bytes.push_back(static_cast<char>(text.size() & 0xff));
    bytes.push_back(static_cast<char>(text.size() >> 8));
    return bytes + text + data;
}

template <typename T>
std::string bytesOf(const std::vector<T>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

TEST(NumpyArchive, ReadsShapesTypesAndEitherOrder) {
    TemporaryFolder folder;
    const auto path = folder / "arrays.npz";
    testing::writeZip(
        path,
        {{"rows.npy", npy("{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }",
                          bytesOf(std::vector<float>{1, 2, 3, 4, 5, 6}))},
         // Column-major: the same matrix as above.
         {"columns.npy", npy("{'descr': '<f8', 'fortran_order': True, 'shape': (2, 3), }",
                             bytesOf(std::vector<double>{1, 4, 2, 5, 3, 6}))},
         {"single.npy", npy("{'descr': '<f8', 'fortran_order': False, 'shape': (4,), }",
                            bytesOf(std::vector<double>{1, 2, 3, 4}))},
         {"notes.txt", "not an array"}},
        true);
    const NumpyArchive archive(path);
    // The text member is no array and gets no record; the others keep their order and lose the
    // ".npy" suffix.
    ASSERT_EQ(archive.records().size(), 3u);
    EXPECT_EQ(archive.records()[1].name, "columns");
    EXPECT_EQ(archive.records()[1].dtype, at::kDouble);
    EXPECT_EQ(archive.records()[1].shape, (std::vector<std::int64_t>{2, 3}));
    EXPECT_TRUE(at::equal(archive.read("rows").to(at::kDouble), archive.read("columns")));
    EXPECT_EQ(archive.read("single").sizes(), (at::IntArrayRef{4}));
    EXPECT_THROW(archive.read("notes"), CheckpointError);
}

TEST(NumpyArchive, RefusesArraysItCannotTakeAsTheyAre) {
    // These 48 bytes fit six eight-byte elements, so the first two cases fail by type alone, while
    // shape (7,) would need 56.
    const std::string six = bytesOf(std::vector<double>(6, 1.0));
    const std::vector<std::pair<const char*, std::pair<std::string, Kind>>> cases{
        {"an object array",
         {npy("{'descr': '|O', 'fortran_order': False, 'shape': (6,), }", six), Kind::unsupported}},
        {"big-endian numbers",
         {npy("{'descr': '>f8', 'fortran_order': False, 'shape': (6,), }", six),
          Kind::unsupported}},
        {"fewer bytes than its shape",
         {npy("{'descr': '<f8', 'fortran_order': False, 'shape': (7,), }", six),
          Kind::outOfBounds}},
        {"a header without its shape",
         {npy("{'descr': '<f8', 'fortran_order': False, }", six), Kind::malformed}},
        {"no array at all", {"plain text", Kind::malformed}},
    };
    for (const auto& [name, member] : cases) {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        const auto path = folder / "plda.npz";
        testing::writeZip(path, {{"psi.npy", member.first}});
        try {
            NumpyArchive archive(path);
            ADD_FAILURE() << "read";
        } catch (const CheckpointError& error) {
            EXPECT_EQ(error.kind(), member.second) << error.what();
            EXPECT_NE(std::string(error.what()).find("plda.npz"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace MLXCommon
