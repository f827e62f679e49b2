#pragma once
// How long a recording's audio stays on disk, and how the choice is kept in
// the settings: the number of days as a JSON integer under
// "OrvoKeepAudioDays", 0 meaning for ever. Anything else stored there (an
// unknown count, a text, a fraction) reads as for ever, so a damaged setting
// never removes audio.

#include "OrvoUI/Model/Settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace OrvoUI::Model {

// Each case's value is its raw value: the days kept, 0 for ever. Qt takes
// the plain word "forever" for a loop macro, hence the underscore.
enum class AudioRetention : int { week = 7, month = 30, quarter = 90, forever_ = 0 };

inline constexpr std::array<AudioRetention, 4> allAudioRetentions = {
    AudioRetention::week, AudioRetention::month, AudioRetention::quarter, AudioRetention::forever_};
inline constexpr AudioRetention standardAudioRetention = AudioRetention::forever_;
inline constexpr std::string_view audioRetentionDefaultsKey = "OrvoKeepAudioDays";

constexpr std::int64_t rawValue(AudioRetention retention) {
    return static_cast<std::int64_t>(retention);
}
// Exactly 0, 7, 30 and 90 name a case.
std::optional<AudioRetention> audioRetention(std::int64_t value);
// None for ever.
std::optional<std::int64_t> days(AudioRetention retention);
// "7 days", "30 days", "90 days", "Forever".
std::string_view label(AudioRetention retention);

AudioRetention savedAudioRetention(const Settings& settings);
void saveAudioRetention(AudioRetention retention, Settings& settings);

}  // namespace OrvoUI::Model
