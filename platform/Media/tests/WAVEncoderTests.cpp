/*
 * Encodes short float signals with encodeMonoWAV and encodeWAV and checks the bytes that come
 * back: header fields, 16-bit samples, NaN and infinity, and the sample rates that are refused.
 * Two small readers, word and sample, decode the little-endian output, and sample counts on a
 * 44-byte header. Neither checks bounds, so the layout tests assert the total size before reading.
 */
#include "Media/WAVEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::media {
namespace {

std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // Bytes promote to int, so the top one is widened to unsigned first: 128 or more shifted by 24
    // would not fit a 32-bit int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::int16_t sample(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    // The cast brings back the sign: bytes 0x01 and 0xC0 join to 49153, which becomes -16383.
    return static_cast<std::int16_t>(bytes[44 + 2 * index] | bytes[45 + 2 * index] << 8);
}

TEST(WAVEncoder, HeaderAndSamplesOfOneChannel) {
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 2.0f, -2.0f, 1.0f, -1.0f};
    const auto bytes = encodeMonoWAV(samples, 16000, NaNSample::silence);
    ASSERT_EQ(bytes.size(), 44u + 2 * samples.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(word(bytes, 4), 36u + 2 * samples.size());
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(word(bytes, 16), 16u);
    EXPECT_EQ(word(bytes, 20), 1u | 1u << 16);  // PCM, one channel
    EXPECT_EQ(word(bytes, 24), 16000u);
    EXPECT_EQ(word(bytes, 28), 32000u);
    EXPECT_EQ(word(bytes, 32), 2u | 16u << 16);  // block align, bits
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(word(bytes, 40), 2 * samples.size());
    // Samples are clamped to -1..1, scaled by 32767 and cut toward zero: 0.5 gives 16383.5, stored
    // as 16383, and -2.0 gives -32767, not -32768.
    const std::vector<std::int16_t> expected = {0, 16383, -16383, 32767, -32767, 32767, -32767};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sample(bytes, i), expected[i]) << i;
}

TEST(WAVEncoder, NaNFollowsTheCallersChoiceAndInfinitiesClamp) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> samples = {nan, inf, -inf};
    const auto silent = encodeMonoWAV(samples, 8000, NaNSample::silence);
    const auto loud = encodeMonoWAV(samples, 8000, NaNSample::fullScale);
    EXPECT_EQ(sample(silent, 0), 0);
    EXPECT_EQ(sample(loud, 0), 32767);
    for (const auto* bytes : {&silent, &loud}) {
        EXPECT_EQ(sample(*bytes, 1), 32767);
        EXPECT_EQ(sample(*bytes, 2), -32767);
    }
}

TEST(WAVEncoder, TwoChannelsInterleaveTheShorterLength) {
    // Two full pairs exist, so the third left sample is dropped: 2 pairs of 2 samples of 2 bytes
    // make 8 data bytes.
    const std::vector<float> left = {0.5f, 0.25f, 1.0f};
    const std::vector<float> right = {-0.5f, -0.25f};
    const auto bytes = encodeWAV(left, right, true, 48000, NaNSample::silence);
    ASSERT_EQ(bytes.size(), 44u + 8);
    EXPECT_EQ(word(bytes, 20), 1u | 2u << 16);
    EXPECT_EQ(word(bytes, 28), 48000u * 4);
    EXPECT_EQ(word(bytes, 32), 4u | 16u << 16);
    EXPECT_EQ(word(bytes, 40), 8u);
    EXPECT_EQ(sample(bytes, 0), 16383);
    EXPECT_EQ(sample(bytes, 1), -16383);
    EXPECT_EQ(sample(bytes, 2), 8191);
    EXPECT_EQ(sample(bytes, 3), -8191);
}

TEST(WAVEncoder, RatesTheHeaderCannotStateAreRefused) {
    const std::vector<float> one = {0.0f};
    EXPECT_THROW(encodeMonoWAV(one, -1, NaNSample::silence), std::length_error);
    // The byte rate must fit 32 bits. At 2 bytes a frame, 2^31 gives 2^32 and is refused, while
    // one less gives 2^32 - 2 and passes; at 4 bytes a frame, 2^30 is already too much.
    EXPECT_THROW(encodeMonoWAV(one, std::int64_t{1} << 31, NaNSample::silence), std::length_error);
    EXPECT_NO_THROW(encodeMonoWAV(one, (std::int64_t{1} << 31) - 1, NaNSample::silence));
    EXPECT_THROW(encodeWAV(one, one, true, std::int64_t{1} << 30, NaNSample::silence),
                 std::length_error);
}

}  // namespace
}  // namespace platform::media
