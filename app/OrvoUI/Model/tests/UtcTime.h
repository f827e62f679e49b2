#pragma once
// Test helper: seconds since 1970 of a UTC calendar date and time.

#include <ctime>

namespace OrvoUI::Model::test_support {

inline double utc(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    return static_cast<double>(timegm(&tm));
}

}  // namespace OrvoUI::Model::test_support
