#pragma once
// A long audio file read as fixed-duration mono chunks at a requested rate,
// in the shape live capture delivers, without holding the file in memory.

#include "AudioCommon/AudioChannelSelection.h"
#include "AudioCommon/CapturedAudioChunk.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace platform::media {
class AudioFileReader;
}

namespace AudioCommon {

struct AudioFileStreamOptions {
    std::int64_t targetSampleRate = 16000;  // at least 1
    double chunkDuration = 1.0;             // seconds, positive and finite
    AudioChannelSelection channelSelection = AudioChannelSelection::mixAll();
    ResampleQuality resampleQuality = ResampleQuality::standard;

    bool operator==(const AudioFileStreamOptions&) const = default;
};

// The rate converter as the chunk reader drives it: each call fills up to
// `capacity` frames, pulling mono input from `source` (which returns at most
// the frames asked for, and an empty span at the end of the input).
class ChunkConverter {
  public:
    using Source = std::function<std::span<const float>(std::size_t maxFrames)>;
    struct Result {
        std::vector<float> samples;
        bool endOfStream = false;  // the input has ended and nothing is left
    };

    virtual ~ChunkConverter() = default;
    virtual Result convert(std::size_t capacity, const Source& source) = 0;
};

using ChunkConverterFactory = std::function<std::unique_ptr<ChunkConverter>(
    double sourceRate, double targetRate, ResampleQuality quality)>;

// One iteration over a file: reads blocks, mixes the selected channels to
// mono, converts the rate and delivers chunks one chunk ahead, so the last
// one is marked final. Not for use from several threads at once.
class AudioFileChunkReader {
  public:
    // Throws AudioLoadError (invalidStreamConfiguration, unsupportedFormat,
    // invalidChannelSelection) and platform::media::MediaError.
    AudioFileChunkReader(const std::filesystem::path& path, const AudioFileStreamOptions& options,
                         const ChunkConverterFactory& converterFactory = {});
    ~AudioFileChunkReader();

    // The next chunk, or nothing at the end. Throws read and conversion errors.
    std::optional<CapturedAudioChunk> readChunk();

    static std::vector<std::int64_t> resolveChannels(const AudioChannelSelection& selection,
                                                     std::int64_t available) {
        return AudioCommon::resolveChannels(selection, available);
    }

    std::uint32_t sourceFramesPerRead() const { return sourceFramesPerRead_; }
    std::uint32_t targetFramesPerChunk() const { return targetFramesPerChunk_; }
    bool converts() const { return converter_ != nullptr; }

    // The soxr-backed converter used when no factory is given.
    static std::unique_ptr<ChunkConverter> makeDefaultConverter(double sourceRate,
                                                                double targetRate,
                                                                ResampleQuality quality);

  private:
    std::optional<std::vector<float>> readMixedSource(std::size_t maxFrames);
    std::optional<std::vector<float>> produceSamples();

    std::unique_ptr<platform::media::AudioFileReader> file_;
    std::int64_t targetSampleRate_;
    std::vector<std::int64_t> selectedChannels_;
    std::uint32_t sourceFramesPerRead_ = 1;
    std::uint32_t targetFramesPerChunk_ = 1;
    std::unique_ptr<ChunkConverter> converter_;
    std::vector<float> converterInputBuffer_;
    bool sourceEnded_ = false;
    bool conversionEnded_ = false;
    std::optional<std::vector<float>> pendingSamples_;
    std::int64_t outputFrameIndex_ = 0;
};

class AudioFileStream {
  public:
    AudioFileStream(std::filesystem::path path, AudioFileStreamOptions options,
                    ChunkConverterFactory converterFactory = {})
        : path_(std::move(path)),
          options_(std::move(options)),
          converterFactory_(std::move(converterFactory)) {}

    class Iterator {
      public:
        // The next chunk, or nothing after the final one. An error from opening
        // the file is thrown by the first call, and later calls return nothing.
        // Throws platform::CancellationError, before any reading, once `stop`
        // has been requested.
        std::optional<CapturedAudioChunk> next(std::stop_token stop = {});

      private:
        friend class AudioFileStream;
        std::unique_ptr<AudioFileChunkReader> reader_;
        std::exception_ptr initializationError_;
    };

    // Opens the file anew: every iterator reads it independently from its start.
    Iterator makeIterator() const;

    const std::filesystem::path& path() const { return path_; }
    const AudioFileStreamOptions& options() const { return options_; }

  private:
    std::filesystem::path path_;
    AudioFileStreamOptions options_;
    ChunkConverterFactory converterFactory_;
};

}  // namespace AudioCommon
