/*
 * Hands back audio at the wanted rate, either as the caller's own samples or as a resampled copy
 * held in the caller's buffer.
 */
#include "ZadidiRIR/DetectorAudio.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"

namespace ZadidiRIR {

std::optional<std::span<const float>> audioAtRate(std::span<const float> audio, std::int64_t rate,
                                                  std::int64_t targetRate,
                                                  std::string_view detector,
                                                  std::vector<float>& converted) {
    // Cleared before anything else, so old samples do not survive a call that converts nothing or
    // fails. `audio` must therefore not be a view of `converted`.
    converted.clear();
    if (rate == targetRate) return audio;
    try {
        converted = AudioCommon::AudioFileLoader::resampleChecked(audio, rate, targetRate);
    } catch (const std::exception& error) {
        AudioCommon::AudioLog::inference().error("{} speech detection skipped: {}",
                                                 platform::pub(detector),
                                                 platform::pub(AudioCommon::describeError(error)));
        return std::nullopt;
    }
    // The view stays valid while the caller keeps `converted` alive and unchanged.
    return std::span<const float>(converted);
}

}  // namespace ZadidiRIR
