#include "AudioCommon/WAVWriter.h"

#include "AudioCommon/AudioLoadError.h"
#include "Files/Files.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AudioCommon::WAVWriter {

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

std::int16_t pcm16(float s) {
    if (std::isnan(s)) return 0;
    if (!(s < 1.0f)) return 32767;
    return static_cast<std::int16_t>(std::max(s, -1.0f) * 32767.0f);
}

std::vector<std::uint8_t> encodeFrames(std::span<const float> left, std::span<const float> right,
                                       std::size_t frames, std::uint16_t channels,
                                       std::int64_t sampleRate) {
    constexpr std::uint64_t max32 = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t dataSize = 2ull * channels * frames;
    if (sampleRate < 0 || static_cast<std::uint64_t>(sampleRate) * 2 * channels > max32 ||
        36 + dataSize > max32) {
        throw AudioLoadError::unsupportedFormat(
            "sample rate or length does not fit a WAV file's header");
    }
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataSize);
    putTag(out, "RIFF");
    put32(out, static_cast<std::uint32_t>(36 + dataSize));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate * 2 * channels));
    put16(out, static_cast<std::uint16_t>(2 * channels));
    put16(out, 16);
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(dataSize));
    for (std::size_t i = 0; i < frames; ++i) {
        put16(out, static_cast<std::uint16_t>(pcm16(left[i])));
        if (channels == 2) put16(out, static_cast<std::uint16_t>(pcm16(right[i])));
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> encode(std::span<const float> samples, std::int64_t sampleRate) {
    return encodeFrames(samples, {}, samples.size(), 1, sampleRate);
}

std::vector<std::uint8_t> encodeStereo(std::span<const float> left, std::span<const float> right,
                                       std::int64_t sampleRate) {
    return encodeFrames(left, right, std::min(left.size(), right.size()), 2, sampleRate);
}

void write(std::span<const float> samples, std::int64_t sampleRate,
           const std::filesystem::path& path) {
    platform::files::writeAtomically(path, encode(samples, sampleRate));
}

void writeStereo(std::span<const float> left, std::span<const float> right, std::int64_t sampleRate,
                 const std::filesystem::path& path) {
    platform::files::writeAtomically(path, encodeStereo(left, right, sampleRate));
}

}  // namespace AudioCommon::WAVWriter
