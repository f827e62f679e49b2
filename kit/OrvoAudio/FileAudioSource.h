#pragma once
// Replay of recorded audio as if it were arriving live: a track held in
// memory (FileAudioSource) or a 16 kHz file decoded block by block while it
// plays (StreamingFileAudioSource), cut into fixed-size chunks and released
// by the pacing. Each chunk's startTime is its media time (sample position /
// 16000) whatever the speed. Every chunks() call replays from the start; a
// source value never changes, so it may be shared.

#include "OrvoAudio/AudioSource.h"
#include "OrvoAudio/Clock.h"
#include "OrvoAudio/Pacing.h"

#include "OrvoDomain/Track.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace OrvoAudio {

class FileAudioSource final : public AudioSource {
  public:
    // Decodes the whole file now; throws what AudioFileDecoder::load throws.
    // `chunkSamples` below 1 is a programming error.
    FileAudioSource(const std::filesystem::path& path, OrvoDomain::Track track, Pacing pacing,
                    std::int64_t chunkSamples, std::shared_ptr<PipelineClock> clock);
    // Samples already at 16 kHz mono.
    FileAudioSource(std::vector<float> samples, OrvoDomain::Track track, Pacing pacing,
                    std::int64_t chunkSamples, std::shared_ptr<PipelineClock> clock);

    OrvoDomain::Track track() const override { return track_; }
    std::unique_ptr<ChunkStream> chunks() override;

    const std::vector<float>& samples() const { return *samples_; }
    const Pacing& pacing() const { return pacing_; }
    std::int64_t chunkSamples() const { return chunkSamples_; }
    double duration() const { return static_cast<double>(samples_->size()) / 16000.0; }

  private:
    OrvoDomain::Track track_;
    std::shared_ptr<const std::vector<float>> samples_;
    Pacing pacing_;
    std::int64_t chunkSamples_;
    std::shared_ptr<PipelineClock> clock_;
};

class StreamingFileAudioSource final : public AudioSource {
  public:
    // Opens the file only to measure it; throws AudioDecodeError::unreadable.
    // `chunkSamples` below 1 is a programming error.
    StreamingFileAudioSource(std::filesystem::path path, OrvoDomain::Track track, Pacing pacing,
                             std::int64_t chunkSamples, std::shared_ptr<PipelineClock> clock);

    OrvoDomain::Track track() const override { return track_; }
    // A file that cannot be opened (again) gives a stream failing at its
    // first chunk. A file not at 16 kHz is decoded whole first.
    std::unique_ptr<ChunkStream> chunks() override;

    const std::filesystem::path& path() const { return path_; }
    // The file's length at its own rate, measured at construction.
    double duration() const { return duration_; }

  private:
    OrvoDomain::Track track_;
    std::filesystem::path path_;
    Pacing pacing_;
    std::int64_t chunkSamples_;
    std::shared_ptr<PipelineClock> clock_;
    double duration_ = 0;
};

}  // namespace OrvoAudio
