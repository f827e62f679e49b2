#pragma once
// Audio from files and sample-rate changes of audio in memory: whole files as
// mono (or two channels) at a requested rate, 16-bit PCM WAV files through
// our own reader, and resampling of mono and multi-channel arrays.

#include "AudioCommon/AudioChannelSelection.h"
#include "AudioCommon/AudioFileStream.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace AudioCommon {

struct WAVContents {
    std::vector<float> samples;   // selected channels mixed to mono
    std::int64_t sampleRate = 0;  // as written in the header
};

namespace AudioFileLoader {

// The whole file as mono at `targetSampleRate`. Throws
// platform::media::MediaError when the file is not a readable local audio
// file, AudioLoadError::invalidChannelSelection, and
// AudioLoadError::conversionFailed when the rate cannot be changed.
std::vector<float> load(
    const std::filesystem::path& path, std::int64_t targetSampleRate,
    ResampleQuality quality = ResampleQuality::standard,
    const AudioChannelSelection& channelSelection = AudioChannelSelection::mixAll());

// Exactly two arrays, left then right (a mono file gives its channel twice;
// channels past the second are ignored), at `targetSampleRate`.
std::vector<std::vector<float>> loadStereo(const std::filesystem::path& path,
                                           std::int64_t targetSampleRate,
                                           ResampleQuality quality = ResampleQuality::standard);

// A 16-bit PCM WAV file, read by walking its chunks, without resampling.
// Throws platform::files::FileError, AudioLoadError::invalidWAVFile,
// unsupportedFormat ("Not PCM format", "Not 16-bit") and
// invalidChannelSelection.
WAVContents loadWAV(
    const std::filesystem::path& path,
    const AudioChannelSelection& channelSelection = AudioChannelSelection::mixAll());
WAVContents parseWAV(
    std::span<const std::uint8_t> bytes,
    const AudioChannelSelection& channelSelection = AudioChannelSelection::mixAll());

// Never fails: equal rates or empty input come back unchanged; otherwise the
// output holds exactly round(n * to / from) samples. When the conversion
// cannot be done, or the expected length rounds to 0, the input comes back
// at its source rate and the failure is logged at error level: callers that
// must not pass on audio at the wrong rate use resampleChecked.
std::vector<float> resample(std::span<const float> samples, std::int64_t fromRate,
                            std::int64_t toRate,
                            ResampleQuality quality = ResampleQuality::standard);

// The same length rule, but a conversion that cannot be done throws
// AudioLoadError::conversionFailed; an expected length of 0 gives no samples.
std::vector<float> resampleChecked(std::span<const float> samples, std::int64_t fromRate,
                                   std::int64_t toRate,
                                   ResampleQuality quality = ResampleQuality::standard);

// One resampled array per input channel, in order; never fails (a channel
// that cannot be converted keeps its input, logged at error level).
std::vector<std::vector<float>> resampleStereo(const std::vector<std::vector<float>>& channels,
                                               std::int64_t fromRate, std::int64_t toRate,
                                               ResampleQuality quality = ResampleQuality::standard);

// A chunked stream over the file; does not touch the file.
AudioFileStream stream(const std::filesystem::path& path, const AudioFileStreamOptions& options);

}  // namespace AudioFileLoader

}  // namespace AudioCommon
