/*
 * Checks how NPZ archives are turned into named float arrays, and how the auxiliary data loader
 * uses them. The tests assemble archives member by member, so they can vary one header field or
 * cut the bytes at a chosen place. Well-formed input is compared by value, while broken input must
 * raise an error that names the archive and the member. Most cases decode from memory; those that
 * go through the loader write a temporary file first.
 */
#include "MLXCommon/WeightLoadingError.h"
#include "NpzTestSupport.h"
#include "SpeechEnhancement/DeepFilterNet3WeightLoader.h"
#include "SpeechEnhancement/NpzReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace SpeechEnhancement {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace SpeechEnhancement::testing;

// The fixed label stands in for a file name and comes back in error messages, where the
// malformed-member test looks for it.
NpzReader::Arrays decode(const std::string& bytes) {
    return NpzReader::decode(bytes, "test.npz");
}

// Steps of one half from a chosen start make neighbouring values differ, so a shifted or reordered
// read shows up.
std::vector<float> ramp(std::size_t count, float start) {
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = start + 0.5f * static_cast<float>(i);
    return values;
}

TEST(NpzReader, AuxiliaryArraysRoundTripUnderTheirNames) {
    const std::vector<std::pair<std::string, std::vector<float>>> arrays = {
        {"erb_fb", ramp(12, 1.0f)},           {"erb_inv_fb", ramp(12, -3.0f)},
        {"window", ramp(8, 0.25f)},           {"mean_norm_state", ramp(4, -60.0f)},
        {"unit_norm_state", ramp(6, 0.001f)},
    };
    // Members are stored with the ".npy" suffix, but the arrays are looked up without it.
    std::vector<Member> members;
    for (const auto& [name, values] : arrays) members.push_back({name + ".npy", npyOf(values)});
    TemporaryFolder folder;
    const auto file = folder.write("auxiliary.npz", archive(members));

    const NpzReader::Arrays read = NpzReader::read(file);
    ASSERT_EQ(read.size(), arrays.size());
    for (const auto& [name, values] : arrays) EXPECT_EQ(read.at(name), values) << name;

    // Loads the same file through the loader. Each array starts at a different value, so two
    // swapped fields would fail the comparison.
    const auto data = DeepFilterNet3WeightLoader::loadAuxiliaryData(file);
    EXPECT_EQ(data.erbFb, arrays[0].second);
    EXPECT_EQ(data.erbInvFb, arrays[1].second);
    EXPECT_EQ(data.window, arrays[2].second);
    EXPECT_EQ(data.meanNormState, arrays[3].second);
    EXPECT_EQ(data.unitNormState, arrays[4].second);
}

// One archive lacks only unit_norm_state and the other file has no bytes at all. Both must end in
// the same missing-weight error, whose text says auxiliary.npz whatever the file is called.
TEST(NpzReader, AuxiliaryDataMissingAKeyIsAMissingWeight) {
    TemporaryFolder folder;
    const auto partial =
        folder.write("partial.npz", archive({{"erb_fb.npy", npyOf({1})},
                                             {"erb_inv_fb.npy", npyOf({1})},
                                             {"window.npy", npyOf({1})},
                                             {"mean_norm_state.npy", npyOf({1})}}));
    const auto empty = folder.write("empty.npz", "");
    for (const auto& file : {partial, empty}) {
        try {
            DeepFilterNet3WeightLoader::loadAuxiliaryData(file);
            ADD_FAILURE() << file;
        } catch (const MLXCommon::WeightLoadingError& error) {
            EXPECT_EQ(error.kind(), MLXCommon::WeightLoadingError::Kind::missingRequiredWeight);
            EXPECT_EQ(error.userDescription(),
                      "Missing required weight: Missing keys in auxiliary.npz");
        }
    }
    // A path that does not exist must also throw, but the kind of error is left open.
    EXPECT_ANY_THROW(DeepFilterNet3WeightLoader::loadAuxiliaryData(folder.path() / "none.npz"));
}

// The repeated name has arrays of different lengths, so the result also shows that the later one
// replaces the earlier rather than being merged with it. A member without the suffix keeps its
// name, and bytes that are no archive give an empty result, not an error.
TEST(NpzReader, LaterMemberOfTheSameNameWinsAndForeignFilesAreEmpty) {
    const auto arrays =
        decode(archive({{"a.npy", npyOf({1, 2})}, {"b", npyOf({7})}, {"a.npy", npyOf({3, 4, 5})}}));
    EXPECT_EQ(arrays.at("a"), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(arrays.at("b"), (std::vector<float>{7}));
    EXPECT_TRUE(decode("").empty());
    EXPECT_TRUE(decode("just some text, not an archive").empty());
}

TEST(NpzReader, ReadsVersionsOrdersAndConvertedTypes) {
    // 2 x 3 column-major: columns (1 4) (2 5) (3 6).
    const std::string fortran = floatBytes({1, 4, 2, 5, 3, 6});
    std::string doubles, halves;
    // Doubles must narrow to the nearest float, which 1e-3 tests because it has no exact binary
    // form.
    for (double value : {0.5, -2.25, 1e-3}) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        appendLittleEndian(doubles, bits, 8);
    }
    // Half-precision patterns chosen by case: 0x3C00 is 1, 0xC100 is -(1 + 256 / 1024) * 2 = -2.5,
    // 0x0001 is the smallest subnormal, 2^-24, and 0x7C00 is infinity.
    for (std::uint16_t half : {0x3C00, 0xC100, 0x0001, 0x7C00}) appendLittleEndian(halves, half, 2);
    const auto arrays = decode(archive({
        {"fortran2d.npy", npyBytes("<f4", "2, 3", fortran, Order::fortran)},
        {"fortran1d.npy", npyBytes("<f4", "3,", floatBytes({1, 2, 3}), Order::fortran)},
        {"v2.npy", npyBytes("<f4", "2, 3", floatBytes({1, 2, 3, 4, 5, 6}), Order::c, 2)},
        {"spaced.npy", npyBytes("<f4", " 481 ,\n 32 ", floatBytes(ramp(481 * 32, 0)))},
        {"wide.npy", npyBytes("<f8", "3,", doubles)},
        {"half.npy", npyBytes("<f2", "4,", halves)},
    }));
    // Column-major input must come out in row-major order, whereas for the one-dimensional array
    // the order flag changes nothing.
    EXPECT_THAT(arrays.at("fortran2d"), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_THAT(arrays.at("fortran1d"), ElementsAre(1, 2, 3));
    EXPECT_THAT(arrays.at("v2"), ElementsAre(1, 2, 3, 4, 5, 6));
    // The shape text has stray spaces and a line break inside the tuple, which the header parser
    // must accept.
    EXPECT_EQ(arrays.at("spaced"), ramp(481 * 32, 0));
    EXPECT_THAT(arrays.at("wide"), ElementsAre(0.5f, -2.25f, 1e-3f));
    EXPECT_THAT(arrays.at("half"), ElementsAre(1.0f, -2.5f, std::ldexp(1.0f, -24), INFINITY));
}

TEST(NpzReader, MalformedMembersAreRefusedNamingTheMember) {
    // Sixteen bytes of valid payload shared by most cases, so that only the header or the archive
    // entry is at fault. The ragged case cuts it to 6 bytes, which is not a whole number of
    // floats.
    const std::string four = floatBytes({1, 2, 3, 4});
    // Each case pairs one faulty member with a fragment its message must contain. The empty-header
    // bytes are given with an explicit length of 10, since the string would otherwise end at its
    // first zero byte.
    struct Case {
        const char* what;
        Member member;
        const char* message;
    } cases[] = {
        {"scalar", {"s.npy", npyBytes("<f4", "", floatBytes({1}))}, "scalar"},
        {"ragged payload", {"r.npy", npyBytes("<f4", "1,", four.substr(0, 6))}, "payload length"},
        {"zero dimension",
         {"z0.npy", npyBytes("<f4", "0, 3", "")},
         "empty arrays are not supported"},
        {"empty header", {"h.npy", std::string("\x93NUMPY\x01\x00\x00\x00", 10) + four}, "empty"},
        {"integers", {"i.npy", npyBytes("<i4", "4,", four)}, "'<i4'"},
        {"big endian", {"b.npy", npyBytes(">f4", "4,", four)}, "'>f4'"},
        {"shape mismatch", {"m.npy", npyBytes("<f4", "5,", four)}, "shape"},
        {"deflated", Member("d.npy", npyOf({1, 2, 3, 4})).withMethod(8), "compressed"},
        {"data descriptor", Member("dd.npy", npyOf({1, 2, 3, 4})).withFlags(0x8),
         "data descriptor"},
        {"not npy", {"x.npy", "0123456789abcdef"}, "not an NPY"},
        {"version 9", {"v.npy", npyBytes("<f4", "4,", four, Order::c, 9)}, "version"},
        {"zip64 too short", Member("z.npy", npyOf({1})).withZip64(8), "ZIP64"},
    };
    for (const Case& c : cases) {
        try {
            // A valid member comes first, so the error has to name the second one and not simply
            // the first in the archive.
            decode(archive({{"good.npy", npyOf({1})}, c.member}));
            ADD_FAILURE() << c.what;
        } catch (const NpzError& error) {
            EXPECT_THAT(error.what(), HasSubstr("test.npz: member \"" + c.member.name + "\""))
                << c.what;
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.what;
        }
    }
}

TEST(NpzReader, TruncatedArchivesAreRefusedWithoutReadingPastTheEnd) {
    const std::string whole = zipMember({"window.npy", npyOf({1, 2, 3})});
    const std::string zip64 = zipMember(Member("window.npy", npyOf({1, 2, 3})).withZip64());
    // Proves that the uncut ZIP64 member decodes, so the failures below are due to the cuts.
    EXPECT_THAT(decode(zip64).at("window"), ElementsAre(1, 2, 3));
    // Every cut inside the header, the name, the extra field or the data;
    // the copy ends exactly at the cut so a sanitizer sees any overread.
    for (const std::string* member : {&whole, &zip64}) {
        // Starts at 4 so that the four-byte signature is always whole; with less, the bytes would
        // not be recognisable as a ZIP entry.
        for (std::size_t cut = 4; cut < member->size(); ++cut) {
            const std::string bytes = member->substr(0, cut);
            EXPECT_THROW(decode(bytes), NpzError) << cut;
        }
    }
    // A name and an extra field whose lengths run past the end.
    std::string longName = whole.substr(0, 30);
    longName[26] = '\xFF';
    EXPECT_THROW(decode(longName), NpzError);
    std::string longExtra = whole;
    // Offsets 28 and 29 hold the length of the extra field, which now claims 65535 bytes.
    longExtra[28] = '\xFF';
    longExtra[29] = '\xFF';
    EXPECT_THROW(decode(longExtra), NpzError);
}

}  // namespace
}  // namespace SpeechEnhancement
