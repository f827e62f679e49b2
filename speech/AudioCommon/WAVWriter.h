#pragma once
// Writes float samples as canonical 16-bit PCM WAV files (44-byte header),
// the form AudioFileLoader::loadWAV reads.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace AudioCommon::WAVWriter {

// The file's bytes: samples clamped to -1 ... 1, times 32767, truncated
// toward zero; a NaN sample is written as 0. Throws
// AudioLoadError::unsupportedFormat when the rate or length cannot be
// stated in the header's 32-bit fields.
std::vector<std::uint8_t> encode(std::span<const float> samples, std::int64_t sampleRate);
std::vector<std::uint8_t> encodeStereo(std::span<const float> left, std::span<const float> right,
                                       std::int64_t sampleRate);

// Mono file, written atomically (a crash leaves the old file or the new
// one). Throws platform::files::FileError when it cannot be written.
void write(std::span<const float> samples, std::int64_t sampleRate,
           const std::filesystem::path& path);
// Two channels, min(left, right) frames interleaved left then right.
void writeStereo(std::span<const float> left, std::span<const float> right, std::int64_t sampleRate,
                 const std::filesystem::path& path);

}  // namespace AudioCommon::WAVWriter
