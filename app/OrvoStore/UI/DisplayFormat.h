#pragma once
// The date, length, time and status texts of the meeting lists and search
// results. Always English (en_US_POSIX), in the given calendar's time zone.

#include "OrvoStore/Records.h"

#include "OrvoUI/Model/CalendarFormatter.h"
#include "OrvoUI/Model/Meeting.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace OrvoStore::UI::DisplayFormat {

// The date texts of one pass over many records against one `now`: the ICU
// objects and the bounds of today and yesterday are made once for the pass.
class Dates {
  public:
    Dates(double now, const OrvoUI::Model::Calendar& calendar);

    // As `when` below.
    std::string when(double at);
    // Midnight that began `now`'s day; none when ICU cannot tell.
    std::optional<double> startOfToday() const { return today_; }

  private:
    OrvoUI::Model::CalendarFormatter formatter_;
    std::optional<double> today_;
    std::optional<double> yesterday_;
    std::optional<int> year_;
};

// "Today, HH:mm", "Yesterday, HH:mm", "EEE d MMM, HH:mm" in `now`'s year, or
// "d MMM y, HH:mm" in any other.
std::string when(double at, double now, const OrvoUI::Model::Calendar& calendar);
// Rounded to the nearest minute: "<1 min", "52 min", "1 h 05 min".
std::string duration(std::int64_t seconds);
// "mm:ss", or "h:mm:ss" from one hour on; milliseconds truncated.
std::string shortTime(std::int64_t ms);
// The status text and tone a meeting shows.
std::pair<std::string, OrvoUI::Model::MeetingTone> status(const MeetingRecord& meeting);
// The status of a meeting waiting for its transcript, `fraction` made.
std::string transcriptProgress(double fraction);

}  // namespace OrvoStore::UI::DisplayFormat
