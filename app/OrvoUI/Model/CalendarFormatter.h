#pragma once
// The calendar operations of Calendar.h for many dates in one calendar and
// one locale: the ICU calendar and each pattern's formatter are made once
// and reused, since making them costs far more than using them. One thread
// at a time.

#include "OrvoUI/Model/Calendar.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

class CalendarFormatter {
  public:
    CalendarFormatter(const Calendar& calendar, std::string_view locale);
    ~CalendarFormatter();
    CalendarFormatter(const CalendarFormatter&) = delete;
    CalendarFormatter& operator=(const CalendarFormatter&) = delete;

    std::string format(double at, std::string_view pattern);
    std::optional<double> startOfDay(double at);
    std::optional<double> addingDays(double at, int days);
    std::optional<bool> sameWeek(double a, double b);
    // The calendar year `at` falls in, in the calendar's zone; none when ICU
    // cannot tell.
    std::optional<int> year(double at);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace OrvoUI::Model
