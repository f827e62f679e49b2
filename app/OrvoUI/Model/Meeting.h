#pragma once
// A meeting as the library lists and shows it: identity, titles, display
// texts already formatted for the list, and the facts screens and services
// filter on.

#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/CapturePreferences.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// Colour category of a meeting's status text.
enum class MeetingTone { ready, local, queued };

struct Meeting {
    std::string id{};
    std::string title{};
    std::string short_{};     // short title for narrow places
    std::string when{};       // e.g. "Today, 10:00"
    std::string duration{};   // e.g. "52 min" or "1 h 05 min"
    std::string template_{};  // name of the meeting's summary template
    std::vector<std::string> speakerIDs{};
    std::string status{};  // e.g. "Summary ready" or "AI off"
    MeetingTone tone = MeetingTone::local;
    bool starred = false;
    std::vector<std::string> tags{};
    std::int64_t durationSeconds = 0;
    std::optional<double> startedAt{};      // seconds since 1970
    std::optional<std::string> folderID{};  // absent when unfiled
    std::optional<RoomVoices> roomVoices{};
    std::int64_t backgroundLineCount = 0;
    std::optional<SpeakerEngine> speakerEngine{};

    // The meeting with `durationSeconds` read from its duration text, for
    // records built from display texts alone; a text the app does not write
    // gives 0.
    static Meeting withDurationFromText(Meeting meeting);

    // Reads the duration texts the app writes: "<1 min", "52 min",
    // "1 h 05 min", "2 h", clock forms "1:30" and "1:02:03", and "—" for none
    // (0). Any other text gives no value rather than a misreading ("90 sec",
    // "1.5 h").
    static std::optional<std::int64_t> seconds(std::string_view duration);

    // "Untitled meeting – " and the time as "EEE d MMM, HH:mm" in English
    // (en_GB) in the calendar's time zone.
    static std::string untitledTitle(double at, const Calendar& calendar);

    bool operator==(const Meeting&) const = default;
};

}  // namespace OrvoUI::Model
