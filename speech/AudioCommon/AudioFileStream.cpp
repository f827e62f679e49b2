/*
 * Turns an audio file into mono chunks at the target rate, holding about one source block and one
 * look-ahead chunk at a time. An iterator owns one reader; next() goes through readChunk to
 * produceSamples, which returns mixed source blocks directly when the rates match. Otherwise it
 * drives the converter, and the converter pulls its input back through readMixedSource. Two end
 * flags, one for the file and one for the converter, keep either from being asked again once it
 * has finished.
 */
#include "AudioCommon/AudioFileStream.h"

#include "AudioCommon/AudioLoadError.h"
#include "Media/AudioFileReader.h"
#include "Media/Resampler.h"

#include <cmath>
#include <limits>
#include <utility>

namespace AudioCommon {

namespace {

// Calls that give neither samples nor an end of stream; the third in a row throws, so a stalled
// converter cannot loop forever.
constexpr int kMaxConverterCallsWithoutOutput = 3;

// Works on one channel, because blocks are mixed to mono before they get here.
class SoxrChunkConverter final : public ChunkConverter {
  public:
    SoxrChunkConverter(double sourceRate, double targetRate, ResampleQuality quality)
        : resampler_(sourceRate, targetRate, 1,
                     quality == ResampleQuality::mastering
                         ? platform::media::ResamplerQuality::veryHigh
                         : platform::media::ResamplerQuality::high) {}

    // When the output is an exact multiple of the capacity, the last full result does not carry
    // the end; the next call produces 0 samples and reports it.
    Result convert(std::size_t capacity, const Source& source) override {
        Result result;
        result.samples.reserve(capacity);
        const std::size_t produced = resampler_.pull(source, capacity, result.samples);
        // The resampler fills the whole request while input remains.
        result.endOfStream = produced < capacity;
        return result;
    }

  private:
    platform::media::Resampler resampler_;
};

}  // namespace

std::unique_ptr<ChunkConverter> AudioFileChunkReader::makeDefaultConverter(
    double sourceRate, double targetRate, ResampleQuality quality) {
    return std::make_unique<SoxrChunkConverter>(sourceRate, targetRate, quality);
}

AudioFileChunkReader::AudioFileChunkReader(const std::filesystem::path& path,
                                           const AudioFileStreamOptions& options,
                                           const ChunkConverterFactory& converterFactory)
    : targetSampleRate_(options.targetSampleRate) {
    if (options.targetSampleRate < 1) {
        throw AudioLoadError::invalidStreamConfiguration("Target sample rate must be positive");
    }
    // Written as a negation so that NaN is refused too; infinity passes the first test and fails
    // the second.
    if (!(options.chunkDuration > 0) || !std::isfinite(options.chunkDuration)) {
        throw AudioLoadError::invalidStreamConfiguration(
            "Chunk duration must be positive and finite");
    }
    file_ = std::make_unique<platform::media::AudioFileReader>(path);
    if (file_->channelCount() < 1) {
        throw AudioLoadError::unsupportedFormat("Audio file has no channels");
    }
    selectedChannels_ = resolveChannels(options.channelSelection, file_->channelCount());

    const double sourceRate = file_->sampleRate();
    const double sourceBlock = std::round(options.chunkDuration * sourceRate);
    const double chunk =
        std::round(options.chunkDuration * static_cast<double>(options.targetSampleRate));
    // Checked while still double, because casting a value beyond the range of uint32 is undefined
    // behaviour.
    constexpr double limit = std::numeric_limits<std::uint32_t>::max();
    if (sourceBlock > limit || chunk > limit) {
        throw AudioLoadError::invalidStreamConfiguration("Chunk duration is too large");
    }
    // A very short duration can round to 0 frames: 0.00001 s at 16000 Hz is 0.16. One frame is the
    // least that still makes progress.
    sourceFramesPerRead_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(sourceBlock));
    targetFramesPerChunk_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(chunk));

    // The file's rate is compared after rounding, so 15999.6 counts as 16000 and gets no
    // converter.
    if (std::llround(sourceRate) != options.targetSampleRate) {
        try {
            converter_ =
                converterFactory
                    ? converterFactory(sourceRate, static_cast<double>(options.targetSampleRate),
                                       options.resampleQuality)
                    : makeDefaultConverter(sourceRate,
                                           static_cast<double>(options.targetSampleRate),
                                           options.resampleQuality);
        } catch (const platform::media::MediaError&) {
            converter_.reset();
        }
        // Reached both when creation threw and when a factory returned null.
        if (!converter_)
            throw AudioLoadError::unsupportedFormat("Cannot create sample-rate converter");
    }
}

// Defined here because the header only forward-declares AudioFileReader, and unique_ptr needs the
// complete type to delete it.
AudioFileChunkReader::~AudioFileChunkReader() = default;

std::optional<std::vector<float>> AudioFileChunkReader::readMixedSource(std::size_t maxFrames) {
    if (sourceEnded_) return std::nullopt;
    platform::media::PlanarAudio block;
    const std::size_t frames = file_->read(maxFrames, block);
    if (frames == 0) {
        sourceEnded_ = true;
        return std::nullopt;
    }
    if (file_->atEnd()) sourceEnded_ = true;  // the frames just read still count
    return mixToMono(block, selectedChannels_);
}

// Gives the next run of samples, or nothing once the input and the converter are drained.
std::optional<std::vector<float>> AudioFileChunkReader::produceSamples() {
    if (!converter_) return readMixedSource(sourceFramesPerRead_);

    const ChunkConverter::Source source = [this](std::size_t asked) -> std::span<const float> {
        if (sourceEnded_) return {};
        // A large request is cut to one block, so the input buffer stays within the configured
        // block size.
        const std::size_t frames =
            std::max<std::size_t>(1, std::min<std::size_t>(sourceFramesPerRead_, asked));
        auto block = readMixedSource(frames);
        if (!block) return {};
        // Kept here so the block outlives the converter's read of it.
        converterInputBuffer_ = std::move(*block);
        return converterInputBuffer_;
    };
    for (int call = 1;; ++call) {
        if (conversionEnded_) return std::nullopt;
        ChunkConverter::Result result;
        try {
            result = converter_->convert(targetFramesPerChunk_, source);
        } catch (const platform::media::MediaError& error) {
            throw AudioLoadError::conversionFailed(error.what());
        }
        // Remembered before the samples go out: the last ones are still returned, and the next
        // call ends without touching the converter.
        if (result.endOfStream) conversionEnded_ = true;
        if (!result.samples.empty()) return std::move(result.samples);
        if (conversionEnded_) return std::nullopt;
        if (call >= kMaxConverterCallsWithoutOutput) {
            throw AudioLoadError::conversionFailed("Sample-rate converter made no progress");
        }
    }
}

// For 40000 output samples in chunks of 16000, the sizes are 16000, 16000 and 8000, the frame
// indexes 0, 16000 and 32000, and only the third is final.
std::optional<CapturedAudioChunk> AudioFileChunkReader::readChunk() {
    // Empty on the first call and after the final chunk; in the latter case the end flags make
    // produceSamples return nothing again.
    if (!pendingSamples_) pendingSamples_ = produceSamples();
    if (!pendingSamples_) return std::nullopt;
    // Read the look-ahead first: if it fails, the ready chunk stays pending.
    auto next = produceSamples();
    CapturedAudioChunk chunk;
    chunk.samples = std::move(*pendingSamples_);
    pendingSamples_ = std::move(next);
    chunk.sampleRate = targetSampleRate_;
    chunk.frameIndex = outputFrameIndex_;
    chunk.isFinal = !pendingSamples_.has_value();
    outputFrameIndex_ += static_cast<std::int64_t>(chunk.samples.size());
    return chunk;
}

AudioFileStream::Iterator AudioFileStream::makeIterator() const {
    Iterator iterator;
    try {
        iterator.reader_ =
            std::make_unique<AudioFileChunkReader>(path_, options_, converterFactory_);
    } catch (...) {
        // Opening errors are kept for next(), so making an iterator does not throw them.
        iterator.initializationError_ = std::current_exception();
    }
    return iterator;
}

std::optional<CapturedAudioChunk> AudioFileStream::Iterator::next(std::stop_token stop) {
    if (stop.stop_requested()) throw platform::CancellationError();
    // The exchange clears the error, so a later call falls through to the missing reader and
    // reports the end.
    if (initializationError_) std::rethrow_exception(std::exchange(initializationError_, nullptr));
    if (!reader_) return std::nullopt;
    return reader_->readChunk();
}

}  // namespace AudioCommon
