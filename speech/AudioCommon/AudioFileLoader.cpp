/*
 * Loads audio files as float samples, and converts sample buffers between rates. There are three
 * ways in: load mixes to mono block by block through one running Resampler, loadStereo decodes
 * everything and converts a pair at once, and loadWAV parses 16-bit PCM bytes directly and keeps
 * the file's own rate. Buffer conversions go through convertChecked, which reports converter
 * errors as AudioLoadError. The resample functions build on it, falling back to the unconverted
 * input where resampleChecked would throw. Both conversion routes fit their output to the length
 * given by expectedLength, so block-wise and whole-buffer results agree in size.
 */
#include "AudioCommon/AudioFileLoader.h"

#include "AudioCommon/AudioLoadError.h"
#include "AudioCommon/AudioLog.h"
#include "Files/Files.h"
#include "Log/Log.h"
#include "Media/AudioFileReader.h"
#include "Media/Resampler.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace AudioCommon {

namespace fs = std::filesystem;
using platform::media::Resampler;
using platform::media::ResamplerQuality;

namespace {

// Created on first use and never deleted, so it can still be used while other static objects are
// being destroyed at exit.
const platform::Logger& loaderLog() {
    static const platform::Logger* logger =
        new platform::Logger(std::string(AudioLog::audioSubsystem), "AudioFileLoader");
    return *logger;
}

ResamplerQuality qualityOf(ResampleQuality quality) {
    return quality == ResampleQuality::mastering ? ResamplerQuality::veryHigh
                                                 : ResamplerQuality::high;
}

// round(n * to / from), halves away from zero, as (to / from) * n in double.
std::int64_t expectedLength(std::size_t n, std::int64_t fromRate, std::int64_t toRate) {
    // For example, 1000 samples from 44100 Hz to 16000 Hz give 362.81, so 363; one sample from
    // 48000 Hz to 16000 Hz gives 0.33, so 0. Callers must rule out a zero fromRate first.
    return std::llround(static_cast<double>(toRate) / static_cast<double>(fromRate) *
                        static_cast<double>(n));
}

// Converts interleaved frames and fits every channel to the expected length:
// extra output cut from the end, missing output padded with zeros.
std::vector<std::vector<float>> convertChannels(const std::vector<std::vector<float>>& channels,
                                                std::int64_t fromRate, std::int64_t toRate,
                                                ResampleQuality quality) {
    // Needs at least one channel, and every channel as long as the first, because n bounds the
    // reads from all of them.
    const std::size_t k = channels.size();
    const std::size_t n = channels[0].size();
    const std::int64_t expected = expectedLength(n, fromRate, toRate);
    // Sample i of channel c sits at i * k + c, so with two channels sample 3 of the second is at
    // index 7.
    std::vector<float> interleaved(n * k);
    for (std::size_t c = 0; c < k; ++c) {
        for (std::size_t i = 0; i < n; ++i) interleaved[i * k + c] = channels[c][i];
    }
    const std::vector<float> converted =
        Resampler::convert(interleaved, static_cast<double>(fromRate), static_cast<double>(toRate),
                           static_cast<unsigned>(k), qualityOf(quality));
    const std::size_t produced = converted.size() / k;
    std::vector<std::vector<float>> out(
        k, std::vector<float>(static_cast<std::size_t>(expected), 0.0f));
    // Copying stops at the shorter of the two lengths; the zeros already in out serve as the
    // padding.
    const std::size_t keep = std::min<std::size_t>(produced, static_cast<std::size_t>(expected));
    for (std::size_t c = 0; c < k; ++c) {
        for (std::size_t i = 0; i < keep; ++i) out[c][i] = converted[i * k + c];
    }
    return out;
}

// Throws AudioLoadError::conversionFailed; an expected length of 0 gives
// empty channels.
std::vector<std::vector<float>> convertChecked(const std::vector<std::vector<float>>& channels,
                                               std::int64_t fromRate, std::int64_t toRate,
                                               ResampleQuality quality) {
    // Must come before expectedLength, which divides by fromRate.
    if (fromRate <= 0 || toRate <= 0) {
        throw AudioLoadError::conversionFailed("cannot convert from " + std::to_string(fromRate) +
                                               " Hz to " + std::to_string(toRate) + " Hz");
    }
    // The converter's output, with its margin, is counted in 32 bits.
    const std::int64_t expected = expectedLength(channels[0].size(), fromRate, toRate);
    if (expected > std::int64_t{std::numeric_limits<std::uint32_t>::max()} - 4096) {
        throw AudioLoadError::conversionFailed("the converted audio would be too long");
    }
    try {
        // Translating MediaError here lets callers such as resample catch AudioLoadError alone.
        return convertChannels(channels, fromRate, toRate, quality);
    } catch (const platform::media::MediaError& error) {
        throw AudioLoadError::conversionFailed(error.what());
    }
}

// Reads a little-endian value byte by byte, whatever the host's byte order or the alignment. The
// caller must know that at + 1 is inside the span.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Each byte is widened to unsigned before its shift; as a promoted int, a top byte of 0x80 or more
// shifted by 24 would reach the sign bit. Needs four readable bytes.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Compares exactly four bytes, so the tag's trailing space counts, as in "fmt ". The caller
// ensures that the four bytes exist.
bool tagIs(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

constexpr std::size_t kLoadBlockFrames = 1 << 16;

constexpr std::uint16_t kFormatPCM = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The PCM sub-format GUID of an extensible format chunk.
constexpr std::uint8_t kPCMSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

namespace {

// A rate change that would lengthen the file's audio beyond the load bound is
// refused before anything is decoded, as the buffer for it cannot be had.
void checkUpsampling(std::int64_t fileRate, std::int64_t targetSampleRate) {
    // Compared as doubles, so a large rate cannot overflow an integer product. A ratio exactly at
    // the bound is still accepted.
    if (static_cast<double>(targetSampleRate) >
        static_cast<double>(fileRate) * platform::media::maximumLoadUpsampling) {
        throw AudioLoadError::bufferCreationFailed();
    }
}

// Runs a whole-file load, reporting memory that cannot be had as the
// buffer that cannot be made.
template <class Load>
auto withinMemory(Load load) -> decltype(load()) {
    // A vector throws length_error when asked for more than max_size elements and bad_alloc when
    // the allocation itself fails; callers see the same error for both. Other exceptions,
    // AudioLoadError among them, pass through unchanged.
    try {
        return load();
    } catch (const std::bad_alloc&) {
        throw AudioLoadError::bufferCreationFailed();
    } catch (const std::length_error&) {
        throw AudioLoadError::bufferCreationFailed();
    }
}

std::vector<float> loadMono(platform::media::AudioFileReader& reader, std::int64_t targetSampleRate,
                            ResampleQuality quality, const std::vector<std::int64_t>& selected) {
    const std::int64_t fileRate = reader.sampleRate();
    // Decoded, mixed and converted block by block: memory holds the mono
    // result only, never the whole file at its own rate and channel count.
    std::unique_ptr<Resampler> resampler;
    if (fileRate != targetSampleRate) {
        // Only reached when the rates differ. The target is checked before the upsampling bound,
        // which a zero or negative rate would pass.
        if (targetSampleRate <= 0) {
            throw AudioLoadError::conversionFailed("cannot convert to " +
                                                   std::to_string(targetSampleRate) + " Hz");
        }
        checkUpsampling(fileRate, targetSampleRate);
        try {
            resampler = std::make_unique<Resampler>(static_cast<double>(fileRate),
                                                    static_cast<double>(targetSampleRate), 1,
                                                    qualityOf(quality));
        } catch (const platform::media::MediaError& error) {
            throw AudioLoadError::conversionFailed(error.what());
        }
    }
    std::vector<float> out;
    const double ratio = resampler ? static_cast<double>(targetSampleRate) / fileRate : 1.0;
    // Reserving is only a head start: the estimate is capped, and a longer result grows the vector
    // as blocks arrive.
    out.reserve(static_cast<std::size_t>(
        std::min(static_cast<double>(reader.reservableFrames()) * ratio,
                 static_cast<double>(platform::media::maximumReservedSamples))));
    std::size_t inputFrames = 0;
    // While the converted length would round to 0 the input is kept: such a
    // file comes back unconverted, as resample() hands back such input.
    std::vector<float> tooShort;
    platform::media::PlanarAudio block;
    for (;;) {
        for (auto& channel : block) channel.clear();
        if (reader.read(kLoadBlockFrames, block) == 0) break;
        // Mixing comes before conversion, so the resampler handles one channel however many the
        // file has.
        std::vector<float> mono = mixToMono(block, selected);
        inputFrames += mono.size();
        if (resampler) {
            // The same resampler sees every block in order and appends to out, so the signal is
            // converted as one stream and not as separate pieces.
            resampler->process(mono, out);
            // From 48000 Hz to 8000 Hz, two frames round to 0 and are kept, while four round to 1.
            // The total only grows, so once it rounds to 1 or more nothing further is stored here.
            if (expectedLength(inputFrames, fileRate, targetSampleRate) == 0) {
                tooShort.insert(tooShort.end(), mono.begin(), mono.end());
            }
        } else {
            out.insert(out.end(), mono.begin(), mono.end());
        }
    }
    // Without a resampler out is already complete, and with no input there is nothing to flush.
    if (!resampler || inputFrames == 0) return out;
    if (expectedLength(inputFrames, fileRate, targetSampleRate) == 0) {
        // The conversion inside gives no samples here, so resample logs that and returns the
        // input, still at the file's rate.
        return AudioFileLoader::resample(tooShort, fileRate, targetSampleRate, quality);
    }
    // Flush has to precede the resize: it appends what the converter still holds, and only then
    // can the total be cut or zero-padded to the expected length.
    resampler->flush(out);
    out.resize(static_cast<std::size_t>(expectedLength(inputFrames, fileRate, targetSampleRate)),
               0.0f);
    return out;
}

}  // namespace

std::vector<float> AudioFileLoader::load(const fs::path& path, std::int64_t targetSampleRate,
                                         ResampleQuality quality,
                                         const AudioChannelSelection& channelSelection) {
    platform::media::AudioFileReader reader(path);
    // Resolved before any block is read, so a bad selection fails without decoding the whole file.
    const auto selected = resolveChannels(channelSelection, reader.channelCount());
    return withinMemory([&] { return loadMono(reader, targetSampleRate, quality, selected); });
}

std::vector<std::vector<float>> AudioFileLoader::loadStereo(const fs::path& path,
                                                            std::int64_t targetSampleRate,
                                                            ResampleQuality quality) {
    platform::media::AudioFileReader reader(path);
    // A target of zero or less skips this check and is left to convertChecked, which rejects it
    // with a conversion error.
    if (reader.sampleRate() != targetSampleRate && targetSampleRate > 0)
        checkUpsampling(reader.sampleRate(), targetSampleRate);
    return withinMemory([&] {
        auto channels = reader.readAll();
        std::vector<std::vector<float>> pair;
        // Channel 0 is copied, not moved, because a mono file needs it again for the second side.
        // Channels beyond the second are ignored.
        pair.push_back(channels[0]);
        pair.push_back(channels.size() >= 2 ? std::move(channels[1]) : channels[0]);
        // An empty file returns two empty channels here, whatever the target rate.
        if (reader.sampleRate() == targetSampleRate || pair[0].empty()) return pair;
        return convertChecked(pair, reader.sampleRate(), targetSampleRate, quality);
    });
}

WAVContents AudioFileLoader::loadWAV(const fs::path& path,
                                     const AudioChannelSelection& channelSelection) {
    const std::string bytes = platform::files::readFile(path);
    // The span only borrows from bytes, which lives until parseWAV has returned; the contents
    // handed back own their samples.
    return parseWAV(std::span<const std::uint8_t>(
                        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    channelSelection);
}

WAVContents AudioFileLoader::parseWAV(std::span<const std::uint8_t> bytes,
                                      const AudioChannelSelection& channelSelection) {
    // The length test comes first so that neither tag is read past the end. The size field between
    // the two tags is not consulted.
    if (bytes.size() < 12 || !tagIs(bytes, 0, "RIFF") || !tagIs(bytes, 8, "WAVE")) {
        throw AudioLoadError::invalidWAVFile();
    }
    // Walk the chunks wherever they are, stepping over pad bytes, so JUNK,
    // LIST or fact chunks and longer format chunks are read like any other.
    std::optional<std::size_t> formatAt;
    std::optional<std::pair<std::size_t, std::size_t>> data;  // offset, size
    std::size_t offset = 12;
    // The loop condition guarantees a full 8-byte chunk header, and the walk ends once both chunks
    // are known, in whichever order they come.
    while (offset + 8 <= bytes.size() && !(formatAt && data)) {
        const std::size_t size = u32(bytes, offset + 4);
        const std::size_t body = offset + 8;
        // Body is at most bytes.size() here, so the subtraction cannot wrap. A chunk that claims
        // more than the remaining bytes is refused, not shortened.
        if (size > bytes.size() - body) throw AudioLoadError::invalidWAVFile();
        if (tagIs(bytes, offset, "fmt ")) {
            if (size < 16) throw AudioLoadError::invalidWAVFile();
            formatAt = body;
        } else if (tagIs(bytes, offset, "data")) {
            data = {body, size};
        }
        // Chunks start at even offsets: a size of 5 advances by 6. If the pad byte is absent at
        // the very end, offset passes the end and the loop stops.
        offset = body + size + (size & 1);
    }
    if (!formatAt || !data) throw AudioLoadError::invalidWAVFile();

    // The 16-byte minimum checked in the walk covers each fixed field read from here, up to the
    // bit depth at offset 14.
    const std::size_t f = *formatAt;
    std::uint16_t tag = u16(bytes, f);
    // The chunk's size field lies 4 bytes before its body. It must be at least 40 before the
    // comparison may read the 16 bytes at offset 24, so the order of these tests matters.
    if (tag == kFormatExtensible && u32(bytes, f - 4) >= 40 &&
        std::memcmp(bytes.data() + f + 24, kPCMSubFormat, 16) == 0) {
        tag = kFormatPCM;
    }
    if (tag != kFormatPCM) throw AudioLoadError::unsupportedFormat("Not PCM format");
    const std::uint16_t channelCount = u16(bytes, f + 2);
    if (channelCount == 0) throw AudioLoadError::invalidWAVFile();
    const std::uint32_t sampleRate = u32(bytes, f + 4);
    if (u16(bytes, f + 14) != 16) throw AudioLoadError::unsupportedFormat("Not 16-bit");

    const auto selected = resolveChannels(channelSelection, channelCount);
    const auto [dataAt, dataSize] = *data;
    // Rounds down to whole frames, which keeps every read inside the data chunk: 10 bytes of
    // stereo give 2 frames, and the last 2 bytes are dropped.
    const std::size_t frames = dataSize / (2u * channelCount);
    WAVContents out;
    out.sampleRate = sampleRate;
    out.samples.assign(frames, 0.0f);
    const float weight = 1.0f / static_cast<float>(selected.size());
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (std::int64_t ch : selected) {
            const std::size_t at = dataAt + (i * channelCount + static_cast<std::size_t>(ch)) * 2;
            // The cast restores the sign: 0x8000 becomes -32768 and so exactly -1.0, while 0x7FFF
            // gives just under 1.0.
            const auto sample = static_cast<std::int16_t>(u16(bytes, at));
            sum += weight * (static_cast<float>(sample) / 32768.0f);
        }
        out.samples[i] = sum;
    }
    return out;
}

// Hands back the input when conversion fails or yields nothing, so the result may still be at
// fromRate; the return value does not say which, only the log does. Callers that must know should
// use resampleChecked. Running out of memory is not caught here.
std::vector<float> AudioFileLoader::resample(std::span<const float> samples, std::int64_t fromRate,
                                             std::int64_t toRate, ResampleQuality quality) {
    std::vector<float> input(samples.begin(), samples.end());
    if (fromRate == toRate || samples.empty()) return input;
    try {
        auto out = resampleChecked(samples, fromRate, toRate, quality);
        if (!out.empty()) return out;
        loaderLog().error(
            "Resampling {} samples from {} Hz to {} Hz gives no samples; passing "
            "the input on at its own rate",
            platform::pub(samples.size()), platform::pub(fromRate), platform::pub(toRate));
    } catch (const AudioLoadError& error) {
        loaderLog().error(
            "Resampling from {} Hz to {} Hz failed, passing the input on at its "
            "own rate: {}",
            platform::pub(fromRate), platform::pub(toRate),
            platform::pub(std::string(error.what())));
    }
    return input;
}

// Unlike resample, this lets AudioLoadError reach the caller, and returns an empty vector when the
// expected length rounds to 0.
std::vector<float> AudioFileLoader::resampleChecked(std::span<const float> samples,
                                                    std::int64_t fromRate, std::int64_t toRate,
                                                    ResampleQuality quality) {
    if (fromRate == toRate || samples.empty()) return {samples.begin(), samples.end()};
    return std::move(convertChecked({std::vector<float>(samples.begin(), samples.end())}, fromRate,
                                    toRate, quality)[0]);
}

std::vector<std::vector<float>> AudioFileLoader::resampleStereo(
    const std::vector<std::vector<float>>& channels, std::int64_t fromRate, std::int64_t toRate,
    ResampleQuality quality) {
    if (channels.empty()) return {};
    if (channels.size() == 2) {
        // convertChannels bounds every channel by the first one's length, so a pair of unequal
        // lengths must not reach it and is returned as it came.
        if (fromRate == toRate || channels[0].empty() || channels[0].size() != channels[1].size()) {
            return channels;
        }
        try {
            // Both channels go through one converter as interleaved frames. An empty result also
            // drops to the loop below, where resample returns each input unchanged.
            auto joint = convertChecked(channels, fromRate, toRate, quality);
            if (!joint[0].empty()) return joint;
        } catch (const AudioLoadError&) {
            // Falls back to one channel at a time below, which logs.
        }
    }
    std::vector<std::vector<float>> out;
    out.reserve(channels.size());
    // Each channel gets its own conversion here, so they need not share a length.
    for (const auto& channel : channels)
        out.push_back(resample(channel, fromRate, toRate, quality));
    return out;
}

AudioFileStream AudioFileLoader::stream(const fs::path& path,
                                        const AudioFileStreamOptions& options) {
    return AudioFileStream(path, options);
}

}  // namespace AudioCommon
