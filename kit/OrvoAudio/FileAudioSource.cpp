/*
 * Replays audio from files or memory as paced chunks of one track. FileAudioSource holds all
 * samples from construction and shares them with its streams; StreamingFileAudioSource opens its
 * file on each chunks() call, reading in blocks if the rate is already 16 kHz and loading it whole
 * if not. Consumers call ReplayStream::next(), which runs the subclass's produce() and keeps its
 * first error. The streams that carry samples pace a chunk by its end position, stamp it with its
 * start time and then advance the cursor.
 */
#include "OrvoAudio/FileAudioSource.h"

#include "OrvoAudio/AudioFileDecoder.h"

#include "Error/ProgrammingError.h"

#include <algorithm>
#include <exception>

namespace OrvoAudio {

using OrvoDomain::TimedChunk;
using OrvoDomain::Track;

namespace {

// A stream ends for good with its first error: every later request gets the
// same error again.
class ReplayStream : public ChunkStream {
  public:
    std::optional<TimedChunk> next(std::stop_token stop) final {
        if (error_) std::rethrow_exception(error_);
        try {
            return produce(stop);
        } catch (...) {
            // Cancellation is kept too: once a stop has interrupted a stream, later calls throw
            // the same error even with a fresh token.
            error_ = std::current_exception();
            throw;
        }
    }

  protected:
    virtual std::optional<TimedChunk> produce(std::stop_token stop) = 0;

  private:
    std::exception_ptr error_;
};

// Carries a failure met inside chunks() to the first next() call, since chunks() itself must not
// throw.
class FailedStream final : public ReplayStream {
  public:
    explicit FailedStream(std::exception_ptr error) : error_(std::move(error)) {}

  private:
    std::optional<TimedChunk> produce(std::stop_token) override { std::rethrow_exception(error_); }
    std::exception_ptr error_;
};

// Shares ownership of the samples, so a stream copies only the chunk it hands out and may outlive
// its source.
class MemoryStream final : public ReplayStream {
  public:
    MemoryStream(Track track, std::shared_ptr<const std::vector<float>> samples,
                 std::int64_t chunkSamples, PacedCursor cursor)
        : track_(track),
          samples_(std::move(samples)),
          chunkSamples_(chunkSamples),
          cursor_(std::move(cursor)) {}

  private:
    // With 40000 samples and chunks of 16000, the chunks start at 0 s, 1 s and 2 s, the last
    // holding 8000 samples; the fourth call returns nothing.
    std::optional<TimedChunk> produce(std::stop_token stop) override {
        const auto count = static_cast<std::int64_t>(samples_->size());
        if (cursor_.index >= count) return std::nullopt;
        const std::int64_t end = std::min(count, cursor_.index + chunkSamples_);
        // Paced by the end of the chunk, because a live recording could not deliver it before its
        // last sample. The wait comes before the copy, so an interrupted one builds no chunk.
        cursor_.pace(end, stop);
        TimedChunk chunk{
            track_, std::vector<float>(samples_->begin() + cursor_.index, samples_->begin() + end),
            static_cast<double>(cursor_.index) / 16000.0};
        cursor_.index = end;
        return chunk;
    }

    Track track_;
    std::shared_ptr<const std::vector<float>> samples_;
    std::int64_t chunkSamples_;
    PacedCursor cursor_;
};

// Reads ahead of the clock by at most one chunk.
class BlockStream final : public ReplayStream {
  public:
    BlockStream(Track track, std::unique_ptr<AudioFileDecoder::BlockReader> reader,
                std::int64_t chunkSamples, PacedCursor cursor)
        : track_(track),
          reader_(std::move(reader)),
          chunkSamples_(chunkSamples),
          cursor_(std::move(cursor)) {}

  private:
    std::optional<TimedChunk> produce(std::stop_token stop) override {
        // Read before pacing, because the last chunk may be short and its end is known only from
        // the samples received. If the wait then throws, these samples are lost, but the base
        // class repeats the error, so no reader sees a gap.
        std::vector<float> samples = reader_->next(static_cast<std::size_t>(chunkSamples_));
        if (samples.empty()) return std::nullopt;
        // Counted before the samples are moved into the chunk; the cursor still needs the number
        // afterwards.
        const auto taken = static_cast<std::int64_t>(samples.size());
        cursor_.pace(cursor_.index + taken, stop);
        TimedChunk chunk{track_, std::move(samples), static_cast<double>(cursor_.index) / 16000.0};
        cursor_.index += taken;
        return chunk;
    }

    Track track_;
    std::unique_ptr<AudioFileDecoder::BlockReader> reader_;
    std::int64_t chunkSamples_;
    PacedCursor cursor_;
};

}  // namespace

// Decodes the whole file during construction, so an AudioDecodeError leaves the constructor rather
// than arriving through a stream.
FileAudioSource::FileAudioSource(const std::filesystem::path& path, Track track, Pacing pacing,
                                 std::int64_t chunkSamples, std::shared_ptr<PipelineClock> clock)
    : FileAudioSource(AudioFileDecoder::load(path), track, pacing, chunkSamples, std::move(clock)) {
}

FileAudioSource::FileAudioSource(std::vector<float> samples, Track track, Pacing pacing,
                                 std::int64_t chunkSamples, std::shared_ptr<PipelineClock> clock)
    : track_(track),
      samples_(std::make_shared<const std::vector<float>>(std::move(samples))),
      pacing_(pacing),
      chunkSamples_(chunkSamples),
      clock_(std::move(clock)) {
    // A size of 0 would never advance the cursor, and the stream would hand out empty chunks
    // without end.
    platform::precondition(chunkSamples_ >= 1, "a replay chunk needs at least one sample");
}

std::unique_ptr<ChunkStream> FileAudioSource::chunks() {
    // Each call gets its own cursor over the same samples, so streams advance independently.
    return std::make_unique<MemoryStream>(track_, samples_, chunkSamples_,
                                          PacedCursor(pacing_, clock_));
}

StreamingFileAudioSource::StreamingFileAudioSource(std::filesystem::path path, Track track,
                                                   Pacing pacing, std::int64_t chunkSamples,
                                                   std::shared_ptr<PipelineClock> clock)
    : track_(track),
      path_(std::move(path)),
      pacing_(pacing),
      chunkSamples_(chunkSamples),
      clock_(std::move(clock)) {
    // With a size of 0 the block reader would return no samples, which a stream takes for the end
    // of the file.
    platform::precondition(chunkSamples_ >= 1, "a replay chunk needs at least one sample");
    // Opens the file, so a missing or unreadable one already throws here.
    duration_ = AudioFileDecoder::duration(path_);
}

std::unique_ptr<ChunkStream> StreamingFileAudioSource::chunks() {
    std::unique_ptr<AudioFileDecoder::BlockReader> reader;
    try {
        reader = std::make_unique<AudioFileDecoder::BlockReader>(path_, 64000);
        if (reader->isNativeRate()) {
            return std::make_unique<BlockStream>(track_, std::move(reader), chunkSamples_,
                                                 PacedCursor(pacing_, clock_));
        }
        // Lets go of the reader before load() opens the same file again.
        reader.reset();
        auto samples = std::make_shared<const std::vector<float>>(AudioFileDecoder::load(path_));
        return std::make_unique<MemoryStream>(track_, std::move(samples), chunkSamples_,
                                              PacedCursor(pacing_, clock_));
    } catch (...) {
        // The file may have vanished or changed since construction; such errors reach the consumer
        // through the stream.
        return std::make_unique<FailedStream>(std::current_exception());
    }
}

}  // namespace OrvoAudio
