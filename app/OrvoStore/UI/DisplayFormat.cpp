#include "OrvoStore/UI/DisplayFormat.h"

#include "OrvoUI/Model/TranscriptProgress.h"

#include <fmt/format.h>

#include <algorithm>

namespace OrvoStore::UI::DisplayFormat {
namespace {

constexpr const char* kLocale = "en_US_POSIX";

}  // namespace

Dates::Dates(double now, const OrvoUI::Model::Calendar& calendar)
    : formatter_(calendar, kLocale),
      today_(formatter_.startOfDay(now)),
      year_(formatter_.year(now)) {
    if (const auto yesterday = formatter_.addingDays(now, -1))
        yesterday_ = formatter_.startOfDay(*yesterday);
}

std::string Dates::when(double at) {
    const auto time = formatter_.format(at, "HH:mm");
    const auto day = formatter_.startOfDay(at);
    if (day && day == today_) return "Today, " + time;
    if (day && day == yesterday_) return "Yesterday, " + time;
    // A library spans years: a day of another year than today's, past or to
    // come, names its year, so 4 March of two years apart read apart. The
    // year takes the weekday's place, which says little that long ago and
    // would make the text wider than the lists' date columns.
    const auto year = formatter_.year(at);
    if (year && year == year_) return formatter_.format(at, "EEE d MMM") + ", " + time;
    return formatter_.format(at, "d MMM y") + ", " + time;
}

std::string when(double at, double now, const OrvoUI::Model::Calendar& calendar) {
    return Dates(now, calendar).when(at);
}

std::string duration(std::int64_t seconds) {
    const std::int64_t r = std::max<std::int64_t>(seconds, 0) + 30;
    if (r < 60) return "<1 min";
    if (r >= 3600) return fmt::format("{} h {:02} min", r / 3600, (r / 60) % 60);
    return fmt::format("{} min", r / 60);
}

std::string shortTime(std::int64_t ms) {
    if (ms >= 3'600'000)
        return fmt::format("{}:{:02}:{:02}", ms / 3'600'000, (ms / 60'000) % 60, (ms / 1000) % 60);
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

std::string transcriptProgress(double fraction) {
    return OrvoUI::Model::transcriptProgressText(fraction);
}

std::pair<std::string, OrvoUI::Model::MeetingTone> status(const MeetingRecord& m) {
    using Tone = OrvoUI::Model::MeetingTone;
    if (m.lifecycle == MeetingLifecycle::recording) return {"Recording", Tone::local};
    if (m.privacy == PrivacyState::localOnly) return {"AI off", Tone::local};
    switch (m.aiState) {
        case AIState::off:
            return {"AI on", Tone::ready};
        case AIState::queued:
            return {"Queued \u00B7 offline", Tone::queued};
        case AIState::generating:
            return {"Generating summary", Tone::ready};
        case AIState::ready:
            return {"Summary ready", Tone::ready};
        case AIState::failed:
            return {"Summary failed", Tone::queued};
    }
    return {"Summary failed", Tone::queued};
}

}  // namespace OrvoStore::UI::DisplayFormat
