#pragma once
// Sequential decoding of a local audio file into per-channel float samples
// at the file's own rate. Only plain local paths are opened, through FFmpeg's
// "file" protocol alone and a fixed list of audio containers, so a file can
// never make the decoder fetch other files or network resources. Samples are
// always finite: a float file's NaN and infinity read as silence. Packets the
// decoder cannot decode are dropped the way players do, and the stretch they
// held reads as silence, so what follows keeps its time.

#include "Media/MediaError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace platform::media {

// Per-channel samples, channel 0 first, all of one length.
using PlanarAudio = std::vector<std::vector<float>>;

class AudioFileReader {
  public:
    // Throws MediaError: notALocalFile for a URL-like location, cannotOpen,
    // notAudio when no allowed container or no audio stream is found,
    // decodeFailed when the decoder cannot be set up.
    explicit AudioFileReader(const std::filesystem::path& path);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int channelCount() const;
    int sampleRate() const;
    // Frames the container declares (from its duration), when it does.
    std::optional<std::int64_t> declaredFrameCount() const;
    // Frames worth reserving room for before reading: the declared count,
    // but never more than the file's bytes could hold as 8-bit samples nor
    // maximumReservedSamples in all, since the header is the file's own claim.
    std::size_t reservableFrames() const;

    // Appends up to maxFrames frames to `channels` (resized to channelCount()
    // vectors first) and returns how many were appended; 0 only at the end.
    // Throws MediaError::decodeFailed.
    std::size_t read(std::size_t maxFrames, PlanarAudio& channels);
    // True once every frame has been delivered.
    bool atEnd();
    // The frame the next read() starts with, counted from the first decoded
    // frame (encoder priming is not counted).
    std::int64_t position() const;
    // Exact: the next read() starts with frame `frame` (clamped to the
    // start; past the end the reader is at its end). Jumps to the packet a
    // little before it and decodes and discards up to it, so a seek never
    // decodes from the start of a long file. Throws MediaError::decodeFailed
    // for a file that cannot seek or has no timestamps.
    void seek(std::int64_t frame);
    // The number of frames the whole file decodes to, found by decoding
    // only its last seconds; leaves the reader at its end.
    std::int64_t decodedFrameCount();
    // Everything not read yet.
    PlanarAudio readAll();

    // The containers that are opened, as FFmpeg demuxer names.
    static const char* allowedContainers();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The most samples (all channels together) reserved ahead of reading.
inline constexpr std::size_t maximumReservedSamples = std::size_t{1} << 26;

// The largest factor by which loading a whole file may lengthen its audio
// when it changes the rate. Real sources run at 8 kHz or more and are read at
// 48 kHz at most (six times); a header claiming a rate of a few hertz would
// turn a small file into gigabytes of samples.
inline constexpr double maximumLoadUpsampling = 64;

// Whether `location` names something other than a plain path ("http://...",
// "concat:...", "file:..."): such locations are refused, never interpreted.
bool looksLikeUrl(const std::string& location);

}  // namespace platform::media
