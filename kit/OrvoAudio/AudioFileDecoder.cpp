/*
 * Turns audio files into mono float samples, either whole and resampled to 16 kHz or block by
 * block at the file's own rate; it also writes WAV files and measures durations. Reading starts
 * with open(), and both load() and BlockReader mix channels down through appendMono(). Media
 * errors raised while opening or reading become unreadable, while a failed resampling or a lack of
 * memory in load() becomes conversionFailed.
 */
#include "OrvoAudio/AudioFileDecoder.h"

#include "Files/Files.h"
#include "Media/AudioFileReader.h"
#include "Media/Resampler.h"
#include "Media/WAVEncoder.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace OrvoAudio::AudioFileDecoder {

namespace fs = std::filesystem;
using platform::media::AudioFileReader;
using platform::media::MediaError;
using platform::media::PlanarAudio;

namespace {

// Channel 0 alone, or the mean of all channels.
void appendMono(const PlanarAudio& channels, std::vector<float>& out) {
    if (channels.empty() || channels[0].empty()) return;
    // The first channel sets the frame count, so the others must hold at least as many samples.
    const std::size_t frames = channels[0].size();
    if (channels.size() == 1) {
        out.insert(out.end(), channels[0].begin(), channels[0].end());
        return;
    }
    const float scale = 1.0f / static_cast<float>(channels.size());
    // Appends after what `out` already holds. The new part starts at zero so that channels can be
    // summed in place: 0.2 and 0.6 add up to 0.8, and the scale of 0.5 makes that 0.4.
    const std::size_t base = out.size();
    out.resize(base + frames, 0.0f);
    float* dst = out.data() + base;
    for (const auto& channel : channels) {
        for (std::size_t i = 0; i < frames; ++i) dst[i] += channel[i];
    }
    for (std::size_t i = 0; i < frames; ++i) dst[i] *= scale;
}

AudioDecodeError unreadable(const fs::path& path, const MediaError& error) {
    return AudioDecodeError::unreadable(path, error.detail(), error.errnoValue());
}

// Opens the file, reporting a missing or unreadable one with the system's
// own message rather than the decoder's.
std::unique_ptr<AudioFileReader> open(const fs::path& path) {
    std::error_code error;
    const auto status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        // A missing file can show up as a status without an error code, so one is supplied for the
        // message and number.
        const auto why = error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
        throw AudioDecodeError::unreadable(path, why.message(), why.value());
    }
    try {
        return std::make_unique<AudioFileReader>(path);
    } catch (const MediaError& e) {
        throw unreadable(path, e);
    }
}

}  // namespace

std::vector<float> load(const fs::path& path) {
    auto reader = open(path);
    const int rate = reader->sampleRate();
    // A header claiming a rate of a few hertz would make a small file
    // gigabytes long at 16 kHz: refused before anything is decoded.
    if (sampleRate > rate * platform::media::maximumLoadUpsampling) {
        throw AudioDecodeError::conversionFailed(path);
    }
    PlanarAudio channels;
    std::vector<float> mono;
    try {
        channels = reader->readAll();
        appendMono(channels, mono);
        // Releases the separate channels before resampling, so they are not held in memory beside
        // the converted copy.
        channels.clear();
    } catch (const MediaError& e) {
        throw unreadable(path, e);
    } catch (const std::bad_alloc&) {
        throw AudioDecodeError::conversionFailed(path);
    }
    // Samples already at 16 kHz, and an empty file, skip the resampler.
    if (rate == static_cast<int>(sampleRate) || mono.empty()) return mono;
    try {
        return platform::media::Resampler::convert(mono, rate, sampleRate, 1);
    } catch (const MediaError&) {
        throw AudioDecodeError::conversionFailed(path);
    } catch (const std::bad_alloc&) {
        throw AudioDecodeError::conversionFailed(path);
    } catch (const std::length_error&) {
        // A result longer than a vector can hold is reported like a lack of memory.
        throw AudioDecodeError::conversionFailed(path);
    }
}

void writeWAV(std::span<const float> samples, std::uint32_t rate, const fs::path& path) {
    // The whole file is encoded in memory first, so an encoding error is thrown before anything is
    // written.
    const auto bytes =
        platform::media::encodeMonoWAV(samples, rate, platform::media::NaNSample::fullScale);
    platform::files::AtomicWriteOptions options;
    options.mode = 0644;
    platform::files::writeAtomically(path, bytes, options);
}

BlockReader::BlockReader(const fs::path& path, std::uint32_t blockFrames)
    : path_(path), file_(open(path)), blockFrames_(blockFrames) {
    isNativeRate_ = file_->sampleRate() == static_cast<int>(sampleRate);
    // With a block size of 0, next() could not tell a read from the end of the file. The file is
    // opened before this check, so an unreadable file is reported as such even then.
    if (blockFrames_ == 0) throw AudioDecodeError::conversionFailed(path);
}

// Defined here because the header only forward-declares AudioFileReader, and the unique_ptr needs
// the complete type to delete it.
BlockReader::~BlockReader() = default;

// Reads blocks until `count` samples are waiting or the file ends. With full blocks of 64000 and a
// count of 16000, the first call reads one block and the next three are served from the remaining
// 48000.
std::vector<float> BlockReader::next(std::size_t count) {
    while (pending_.size() - pendingStart_ < count && !atEnd_) {
        PlanarAudio block;
        std::size_t frames = 0;
        try {
            frames = file_->read(blockFrames_, block);
        } catch (const MediaError& e) {
            throw unreadable(path_, e);
        }
        if (frames == 0) {
            // Remembered so that later calls do not read past the end again.
            atEnd_ = true;
            break;
        }
        // Drop what was handed out before growing, so memory stays bounded.
        if (pendingStart_ > 0) {
            pending_.erase(pending_.begin(),
                           pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart_));
            pendingStart_ = 0;
        }
        appendMono(block, pending_);
    }
    const std::size_t end = std::min(pending_.size(), pendingStart_ + count);
    std::vector<float> out(pending_.begin() + static_cast<std::ptrdiff_t>(pendingStart_),
                           pending_.begin() + static_cast<std::ptrdiff_t>(end));
    // Only the offset moves here; erasing waits for the next read, which avoids shifting the
    // remaining samples on every call.
    pendingStart_ = end;
    return out;
}

// Uses the length declared by the container when there is one, which needs no decoding. Otherwise
// the whole file is read block by block and only the frame counts are kept.
double duration(const fs::path& path) {
    auto reader = open(path);
    const double rate = reader->sampleRate();
    if (auto frames = reader->declaredFrameCount()) return static_cast<double>(*frames) / rate;
    // No length in the container: count the frames.
    std::size_t total = 0;
    try {
        for (;;) {
            PlanarAudio block;
            const std::size_t n = reader->read(64000, block);
            if (n == 0) break;
            total += n;
        }
    } catch (const MediaError& e) {
        throw unreadable(path, e);
    }
    return static_cast<double>(total) / rate;
}

}  // namespace OrvoAudio::AudioFileDecoder
