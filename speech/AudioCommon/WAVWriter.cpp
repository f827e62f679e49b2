/*
 * Turns float samples into WAV bytes and, in the file forms, writes them in one atomic step.
 * Encoding is finished before the path is touched, so a rate or length the header cannot hold
 * throws and leaves an existing file as it was.
 */
#include "AudioCommon/WAVWriter.h"

#include "AudioCommon/AudioLoadError.h"
#include "Files/Files.h"
#include "Media/WAVEncoder.h"

#include <stdexcept>

namespace AudioCommon::WAVWriter {

namespace {

// Shared by both forms; mono passes an empty right channel with stereo false.
std::vector<std::uint8_t> encoded(std::span<const float> left, std::span<const float> right,
                                  bool stereo, std::int64_t sampleRate) {
    try {
        return platform::media::encodeWAV(left, right, stereo, sampleRate,
                                          platform::media::NaNSample::silence);
    } catch (const std::length_error&) {
        // Translated here so that callers meet the audio module's typed error instead of a
        // standard library exception.
        throw AudioLoadError::unsupportedFormat(
            "sample rate or length does not fit a WAV file's header");
    }
}

}  // namespace

std::vector<std::uint8_t> encode(std::span<const float> samples, std::int64_t sampleRate) {
    return encoded(samples, {}, false, sampleRate);
}

std::vector<std::uint8_t> encodeStereo(std::span<const float> left, std::span<const float> right,
                                       std::int64_t sampleRate) {
    return encoded(left, right, true, sampleRate);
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
