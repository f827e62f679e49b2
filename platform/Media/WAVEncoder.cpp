/*
 * Builds a complete WAV file in memory. encodeWAV first checks the length and rate against the
 * header's fields, then writes the header in order through the little-endian helpers, and last
 * converts the samples frame by frame.
 */
#include "Media/WAVEncoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform::media {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// NaN has to be handled first, as it would also pass the negated test below it. The scale is
// symmetric: 0.5 gives 16383, -1 and below give -32767, and -32768 does not occur.
std::int16_t pcm16(float s, NaNSample nan) {
    if (std::isnan(s)) return nan == NaNSample::silence ? 0 : 32767;
    if (!(s < 1.0f)) return 32767;
    return static_cast<std::int16_t>(std::max(s, -1.0f) * 32767.0f);
}

}  // namespace

std::vector<std::uint8_t> encodeWAV(std::span<const float> left, std::span<const float> right,
                                    bool stereo, std::int64_t sampleRate, NaNSample nan) {
    const std::uint16_t channels = stereo ? 2 : 1;
    const std::size_t frames = stereo ? std::min(left.size(), right.size()) : left.size();
    constexpr std::uint64_t max32 = std::numeric_limits<std::uint32_t>::max();
    // The RIFF size field holds 36 plus the data size, so that sum must fit 32 bits: at most
    // 1073741814 stereo frames.
    if (frames > (max32 - 36) / (2 * channels)) {
        throw std::length_error("too many samples for one WAV file");
    }
    const std::uint64_t dataSize = 2ull * channels * frames;
    if (sampleRate < 0 || static_cast<std::uint64_t>(sampleRate) * 2 * channels > max32) {
        throw std::length_error("sample rate too large for a WAV header");
    }
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataSize);
    putTag(out, "RIFF");
    // Counts the bytes after this field: 100 mono frames make 200 data bytes and a size of 236.
    put32(out, static_cast<std::uint32_t>(36 + dataSize));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate * 2 * channels));
    put16(out, static_cast<std::uint16_t>(2 * channels));
    put16(out, 16);
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(dataSize));
    for (std::size_t i = 0; i < frames; ++i) {
        // The cast keeps the two's-complement bits: -32767 becomes 0x8001, stored as 01 80.
        put16(out, static_cast<std::uint16_t>(pcm16(left[i], nan)));
        if (stereo) put16(out, static_cast<std::uint16_t>(pcm16(right[i], nan)));
    }
    return out;
}

}  // namespace platform::media
