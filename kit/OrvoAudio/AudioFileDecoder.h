#pragma once
// Audio files as the pipeline's 16 kHz mono samples: whole-file decoding
// (channels mixed down, rate converted), block-by-block reading of files
// already at 16 kHz, and 16-bit PCM WAV writing. Decoding goes through the
// media layer, which opens local files only.

#include "OrvoAudio/AudioDecodeError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace platform::media {
class AudioFileReader;
}

namespace OrvoAudio::AudioFileDecoder {

inline constexpr double sampleRate = 16000;

// The whole file at 16 kHz mono. Throws AudioDecodeError; a failed decode
// yields nothing partial.
std::vector<float> load(const std::filesystem::path& path);

// Mono 16-bit PCM; `sampleRate` goes into the header unchanged (the samples
// are not converted). Samples are clamped to [-1, 1], scaled by 32767 and
// truncated; a NaN becomes 32767. Written atomically; throws the file
// layer's error, or std::length_error for more samples than a WAV header can
// describe.
void writeWAV(std::span<const float> samples, std::uint32_t sampleRate,
              const std::filesystem::path& path);

// Reads a file sequentially as mono at its own rate, never holding much more
// than one block plus what the caller has not taken yet. Meant for files
// whose rate is already 16 kHz (isNativeRate()); it does not convert.
class BlockReader {
  public:
    // Throws AudioDecodeError: unreadable when the file cannot be opened,
    // conversionFailed for a block size of 0.
    BlockReader(const std::filesystem::path& path, std::uint32_t blockFrames);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    bool isNativeRate() const { return isNativeRate_; }

    // Up to `count` further samples; fewer only at the end of the file, none
    // once it is exhausted. Throws AudioDecodeError::unreadable.
    std::vector<float> next(std::size_t count);

  private:
    std::filesystem::path path_;
    std::unique_ptr<platform::media::AudioFileReader> file_;
    std::size_t blockFrames_;
    std::vector<float> pending_;
    std::size_t pendingStart_ = 0;
    bool atEnd_ = false;
    bool isNativeRate_ = false;
};

// Length of the file in seconds at its own rate. Throws
// AudioDecodeError::unreadable.
double duration(const std::filesystem::path& path);

}  // namespace OrvoAudio::AudioFileDecoder
