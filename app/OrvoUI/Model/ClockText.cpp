/*
 * Formats second counts as clock text; the short form trims the long one.
 */
#include "OrvoUI/Model/ClockText.h"

#include <cinttypes>
#include <cstdio>

namespace OrvoUI::Model {

std::string formatClock(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t hours = seconds / 3600;
    // Total minutes less those counted as hours: 3725 gives 62 - 60 = 2, hence "01:02:05".
    const std::int64_t minutes = seconds / 60 - hours * 60;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, hours, minutes,
                  seconds % 60);
    return buffer;
}

std::string formatShortClock(std::int64_t seconds) {
    std::string text = formatClock(seconds);
    if (text.starts_with("00:")) text.erase(0, 3);
    return text;
}

}  // namespace OrvoUI::Model
