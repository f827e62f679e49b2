/*
 * Turns parallel audio files into one normalised loudness curve by decoding each file twice. The
 * first pass, in measure, counts the frames that really come out, and the longest resulting
 * duration becomes the time axis shared by the tracks. The second pass, in rms, can only start
 * then, because the width of a bin depends on that duration. compute merges the tracks by taking
 * the maximum in each bin and finally divides by the loudest bin. Nothing is kept between calls.
 */
#include "OrvoStore/WaveformExtractor.h"

#include "Media/AudioFileReader.h"

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace OrvoStore::WaveformExtractor {
namespace {

// Upper limit on the frames requested per read, so a long recording is processed in blocks rather
// than loaded whole.
constexpr std::size_t kBlockFrames = 65'536;

// What the first pass learns about a file; the path is kept so that rms can open it again.
struct Track {
    fs::path path;
    std::int64_t frames = 0;
    int sampleRate = 0;
};

// The frames a file really decodes to; containers may declare more or less
// (priming and padding of lossy codecs).
std::optional<Track> measure(const fs::path& path) {
    try {
        platform::media::AudioFileReader reader(path);
        Track track{path, 0, reader.sampleRate()};
        platform::media::PlanarAudio block;
        while (true) {
            block.clear();
            const auto n = reader.read(kBlockFrames, block);
            if (n == 0) break;
            track.frames += static_cast<std::int64_t>(n);
        }
        // Later code divides by the sample rate and by a bin width derived from the frame count,
        // so neither may be zero.
        if (track.frames < 1 || track.sampleRate <= 0) return std::nullopt;
        return track;
    } catch (const std::exception&) {
        // An error at any point drops the whole file, even after blocks that decoded well.
        return std::nullopt;
    }
}

// Per-bin RMS of one track over bins spanning `totalSeconds`. A decoding
// error shortens the track's contribution.
std::vector<float> rms(const Track& track, std::int64_t bins, double totalSeconds) {
    std::vector<double> sums(static_cast<std::size_t>(bins), 0.0);
    std::vector<std::int64_t> counts(static_cast<std::size_t>(bins), 0);
    // Scaled by the track's own rate, so bins line up in time across tracks: 10 seconds in 100
    // bins is 4800 frames per bin at 48000 Hz and 4410 at 44100 Hz.
    const double framesPerBin = totalSeconds * track.sampleRate / static_cast<double>(bins);
    try {
        platform::media::AudioFileReader reader(track.path);
        platform::media::PlanarAudio block;
        std::int64_t pos = 0;
        while (true) {
            block.clear();
            const auto n = static_cast<std::int64_t>(reader.read(kBlockFrames, block));
            if (n == 0 || block.empty()) break;
            std::int64_t o = 0;
            while (o < n) {
                // The bin follows from the absolute position, pos + o. The cap keeps a position
                // that rounds up to the very end inside the last bin.
                const auto b = std::min<std::int64_t>(
                    bins - 1,
                    static_cast<std::int64_t>(static_cast<double>(pos + o) / framesPerBin));
                // End of bin b as an offset into this block. With 4410 frames per bin and pos
                // 65536, o = 0 falls in bin 14, which ends at frame 66150, so e is 614.
                auto e = static_cast<std::int64_t>(
                             std::ceil(framesPerBin * static_cast<double>(b + 1))) -
                         pos;
                // At least one frame is consumed per turn, otherwise the loop could stall on very
                // narrow bins; n stops a bin that continues in the next block.
                e = std::clamp<std::int64_t>(e, o + 1, n);
                for (const auto& channel : block) {
                    // Squares summed in single precision per span, then widened.
                    float sum = 0;
                    for (std::int64_t i = o; i < e; ++i) sum += channel[i] * channel[i];
                    sums[b] += static_cast<double>(sum);
                }
                // Counts samples over all channels, which makes the result a mean: two identical
                // channels are no louder than one.
                counts[b] += (e - o) * static_cast<std::int64_t>(block.size());
                o = e;
            }
            pos += n;
        }
    } catch (const std::exception&) {
        // What was summed so far stands.
    }
    std::vector<float> out(static_cast<std::size_t>(bins), 0.0f);
    // Bins beyond the end of a shorter track have no samples and stay 0, which also avoids
    // dividing by zero.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (counts[i] > 0)
            out[i] = static_cast<float>(std::sqrt(sums[i] / static_cast<double>(counts[i])));
    return out;
}

}  // namespace

double roundToThousandths(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

std::optional<OrvoUI::Model::MeetingWaveform> compute(const std::vector<fs::path>& files,
                                                      std::int64_t bins) {
    if (bins < 1) return std::nullopt;
    std::vector<Track> tracks;
    for (const auto& file : files)
        if (auto track = measure(file)) tracks.push_back(std::move(*track));
    if (tracks.empty()) return std::nullopt;
    double total = 0;
    for (const auto& t : tracks)
        total = std::max(total, static_cast<double>(t.frames) / t.sampleRate);
    if (!(total > 0)) return std::nullopt;

    std::vector<float> peaks(static_cast<std::size_t>(bins), 0.0f);
    for (const auto& t : tracks) {
        const auto values = rms(t, bins, total);
        for (std::size_t i = 0; i < peaks.size(); ++i) peaks[i] = std::max(peaks[i], values[i]);
    }
    // peaks has at least one element because bins below 1 were turned away above.
    const float loudest = *std::max_element(peaks.begin(), peaks.end());
    OrvoUI::Model::MeetingWaveform waveform;
    waveform.durationSeconds = total;
    waveform.peaks.reserve(peaks.size());
    // Peaks of 0.1 and 0.4 become 0.25 and 1. If every bin is silent the result is all zeros
    // instead of 0 / 0.
    for (const float p : peaks)
        waveform.peaks.push_back(loudest > 0 ? static_cast<double>(p / loudest) : 0.0);
    return waveform;
}

}  // namespace OrvoStore::WaveformExtractor
