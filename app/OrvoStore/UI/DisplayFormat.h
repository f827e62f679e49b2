#pragma once
// The date, length, time and status texts of the meeting lists and search
// results. Always English (en_US_POSIX), in the given calendar's time zone.

#include "OrvoStore/Records.h"

#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Meeting.h"

#include <cstdint>
#include <string>
#include <utility>

namespace OrvoStore::UI::DisplayFormat {

// "Today, HH:mm", "Yesterday, HH:mm" or "EEE d MMM, HH:mm".
std::string when(double at, double now, const OrvoUI::Model::Calendar& calendar);
// Rounded to the nearest minute: "<1 min", "52 min", "1 h 05 min".
std::string duration(std::int64_t seconds);
// "mm:ss", or "h:mm:ss" from one hour on; milliseconds truncated.
std::string shortTime(std::int64_t ms);
// The status text and tone a meeting shows.
std::pair<std::string, OrvoUI::Model::MeetingTone> status(const MeetingRecord& meeting);

}  // namespace OrvoStore::UI::DisplayFormat
