/*
 * Cuts the recording into 10 s windows, has the analyzer label each one, and keeps per window the
 * embedding of the speaker with the most frames in which nobody else is active. The kept unit
 * vectors, weighted by those seconds, are summed and normalized into the voiceprint. The total
 * weight decides whether the recording is accepted, and the weighted mean cosine to the result
 * becomes its consistency.
 */
#include "OrvoSpeech/VoiceEnrollment.h"

#include "AudioCommon/AudioFileLoader.h"
#include "OrvoDomain/SpeakerMath.h"
#include "OrvoSpeech/Community1Stages.h"

#include <fmt/format.h>

#include <algorithm>

namespace OrvoSpeech::VoiceEnrollment {

namespace {

constexpr std::int64_t window = 160000;
constexpr double frameSeconds = 0.016875;

}  // namespace

Failure Failure::notEnoughSpeech(double seconds) {
    return Failure(seconds,
                   fmt::format("only {:.1f} s of clear speech (need {:.0f} s): record again, "
                               "closer to the mic",
                               seconds, minimumSpeechSeconds));
}

// For 400000 samples (25 s) the loop yields 0 and 160000; the 80000 left over reach the 48000
// limit, so a third window starts at 240000 and overlaps the second by half. For 200000 samples
// the 40000 left over are dropped.
std::vector<std::int64_t> windowStarts(std::int64_t n) {
    std::vector<std::int64_t> starts;
    for (std::int64_t at = 0; at + window <= n; at += window) starts.push_back(at);
    if (starts.empty()) return {0};
    const std::int64_t left = n - (starts.back() + window);
    if (left >= 48000) starts.push_back(n - window);
    return starts;
}

OrvoDomain::Voiceprint enroll(std::span<const float> samples, std::int64_t sampleRate,
                              OrvoPipeline::SpeakerWindowAnalyzer& analyzer) {
    // A rate the converter cannot take must not be analysed as 16 kHz.
    std::vector<float> converted;
    std::span<const float> audio = samples;
    if (sampleRate != 16000) {
        converted = AudioCommon::AudioFileLoader::resampleChecked(samples, sampleRate, 16000);
        audio = converted;
    }
    const auto n = static_cast<std::int64_t>(audio.size());
    std::vector<std::pair<std::vector<float>, double>> kept;
    for (std::int64_t start : windowStarts(n)) {
        std::vector<float> frame(static_cast<std::size_t>(window), 0.0f);
        // Only audio shorter than one window makes `take` smaller than the window; the rest of the
        // frame then stays zero.
        const std::int64_t take = std::min(window, n - start);
        std::copy_n(audio.begin() + start, take, frame.begin());
        const OrvoPipeline::SpeakerWindow result = analyzer.analyze(frame);
        std::vector<std::int64_t> alone(result.embeddings.size(), 0);
        for (const auto& row : result.activity) {
            // Rows with nobody or with several speakers active count for no one, so overlapped
            // speech adds no weight.
            if (std::count(row.begin(), row.end(), true) != 1) continue;
            const auto speaker = std::find(row.begin(), row.end(), true) - row.begin();
            if (static_cast<std::size_t>(speaker) < alone.size())
                ++alone[static_cast<std::size_t>(speaker)];
        }
        if (alone.empty()) continue;
        // On a tie max_element returns the first maximum, so the lower slot wins.
        const auto best =
            static_cast<std::size_t>(std::max_element(alone.begin(), alone.end()) - alone.begin());
        if (alone[best] < 1) continue;
        auto unit = OrvoDomain::SpeakerMath::normalized(result.embeddings[best]);
        if (!unit) continue;
        kept.emplace_back(std::move(*unit), static_cast<double>(alone[best]) * frameSeconds);
    }
    double total = 0;
    for (const auto& [vector, seconds] : kept) total += seconds;
    // This also protects the steps below: an empty `kept` totals 0 and throws here, so
    // kept.front() exists and `total` is not zero from here on.
    if (total < minimumSpeechSeconds) throw Failure::notEnoughSpeech(total);

    std::vector<float> sum(kept.front().first.size(), 0.0f);
    for (const auto& [vector, seconds] : kept) {
        for (std::size_t i = 0; i < sum.size() && i < vector.size(); ++i) {
            sum[i] += vector[i] * static_cast<float>(seconds);
        }
    }
    const std::vector<float> centroid =
        OrvoDomain::SpeakerMath::normalized(std::span<const float>(sum)).value_or(sum);
    double consistency = 0;
    for (const auto& [vector, seconds] : kept) {
        consistency += seconds * OrvoDomain::SpeakerMath::cosine(vector, centroid);
    }
    OrvoDomain::Voiceprint print;
    print.vector =
        OrvoDomain::SpeakerMath::normalized(std::span<const float>(centroid)).value_or(centroid);
    print.model = analyzer.embeddingModel();
    print.version = 1;
    print.speechSeconds = total;
    print.consistency = consistency / total;
    return print;
}

OrvoDomain::Voiceprint enroll(std::span<const float> samples, std::int64_t sampleRate, bool offline,
                              const MLXCommon::CoreMLLoader& loader) {
    const auto analyzer = Community1Stages::load(loader, offline);
    return enroll(samples, sampleRate, *analyzer);
}

}  // namespace OrvoSpeech::VoiceEnrollment
