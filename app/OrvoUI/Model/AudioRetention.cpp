/*
 * Converts retention choices to and from the day counts kept in the settings, and to their labels.
 * Loading checks the stored number against the known cases instead of casting it.
 */
#include "OrvoUI/Model/AudioRetention.h"

namespace OrvoUI::Model {

std::optional<AudioRetention> audioRetention(std::int64_t value) {
    for (const auto retention : allAudioRetentions) {
        if (rawValue(retention) == value) return retention;
    }
    return std::nullopt;
}

std::optional<std::int64_t> days(AudioRetention retention) {
    // Without this case the raw value 0 would read as keeping audio for no days.
    if (retention == AudioRetention::forever_) return std::nullopt;
    return rawValue(retention);
}

std::string_view label(AudioRetention retention) {
    switch (retention) {
        case AudioRetention::week:
            return "7 days";
        case AudioRetention::month:
            return "30 days";
        case AudioRetention::quarter:
            return "90 days";
        case AudioRetention::forever_:
            break;
    }
    return "Forever";
}

AudioRetention savedAudioRetention(const Settings& settings) {
    const auto stored = settings.integer(audioRetentionDefaultsKey);
    if (!stored) return AudioRetention::forever_;
    // A stored 45 matches no case and so becomes for ever.
    return audioRetention(*stored).value_or(AudioRetention::forever_);
}

void saveAudioRetention(AudioRetention retention, Settings& settings) {
    // For ever is written as 0, not by removing the key.
    settings.setInteger(audioRetentionDefaultsKey, rawValue(retention));
}

}  // namespace OrvoUI::Model
