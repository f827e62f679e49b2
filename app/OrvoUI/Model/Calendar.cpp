#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/CalendarFormatter.h"
#include "OrvoUI/Model/TimeZoneRule.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace OrvoUI::Model {
namespace {

icu::UnicodeString fromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Always the Gregorian calendar: ICU would give a Saudi, Thai or Iranian
// locale its region's calendar, whose days and years the English texts,
// the stored titles and the year-month-day fields callers pass do not
// mean. The locale still sets the week's first day and first week.
std::unique_ptr<icu::Calendar> makeCalendar(const Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    auto cal = std::make_unique<icu::GregorianCalendar>(
        makeTimeZone(calendar.timeZone).release(),
        icu::Locale::createCanonical(calendar.locale.c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    return cal;
}

constexpr double kMillis = 1000.0;

// Seconds east of UTC that the C library gives the host's local time at
// `at`; it reads every form TZ may take, POSIX rules included.
std::optional<long> hostOffset(std::time_t at) {
    tzset();
    std::tm local{};
    if (!localtime_r(&at, &local)) return std::nullopt;
    return local.tm_gmtoff;
}

// ICU's custom zone id for a fixed offset, e.g. "GMT+05:30".
std::string fixedOffsetZone(long offset) {
    if (offset == 0) return "UTC";
    const long magnitude = offset < 0 ? -offset : offset;
    char text[48];
    if (magnitude % 60 == 0)
        std::snprintf(text, sizeof text, "GMT%c%02ld:%02ld", offset < 0 ? '-' : '+',
                      magnitude / 3600, magnitude / 60 % 60);
    else
        std::snprintf(text, sizeof text, "GMT%c%02ld:%02ld:%02ld", offset < 0 ? '-' : '+',
                      magnitude / 3600, magnitude / 60 % 60, magnitude % 60);
    return text;
}

// Whether the zone gives every time of this year the C library's offset:
// the 15th of each month shows both seasons and any change a week or more
// off, and the present moment is checked as well.
bool agreesWithHost(const icu::TimeZone& zone, std::time_t now) {
    std::tm utc{};
    if (!gmtime_r(&now, &utc)) return false;
    std::vector<std::time_t> times = {now};
    for (int month = 0; month < 12; ++month) {
        std::tm mid{};
        mid.tm_year = utc.tm_year;
        mid.tm_mon = month;
        mid.tm_mday = 15;
        mid.tm_hour = 12;
        times.push_back(timegm(&mid));
    }
    for (const std::time_t at : times) {
        const std::optional<long> offset = hostOffset(at);
        UErrorCode status = U_ZERO_ERROR;
        int32_t raw = 0;
        int32_t daylight = 0;
        zone.getOffset(static_cast<UDate>(at) * kMillis, false, raw, daylight, status);
        if (!offset || U_FAILURE(status) || raw + daylight != *offset * 1000) return false;
    }
    return true;
}

// The host's zone as a `Calendar::timeZone` text. ICU reads TZ only when
// it names a zone: a POSIX rule such as "IST-5:30" leaves it on
// /etc/localtime's zone or its unknown one, and every time would show in
// another zone than the clock on the desktop. A rule with its own
// daylight-saving dates stands as it is where it gives the C library's
// times; else ICU's answer stands where it agrees with the C library now,
// and otherwise the C library's present offset does.
std::string hostTimeZone() {
    const std::time_t now = std::time(nullptr);
    if (const char* tz = std::getenv("TZ")) {
        const std::unique_ptr<icu::TimeZone> rule = timeZoneFromRule(tz);
        if (rule && agreesWithHost(*rule, now)) return tz;
    }
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    std::string detected;
    icu::UnicodeString id;
    if (zone) {
        zone->getID(id);
        id.toUTF8String(detected);
    }
    const std::optional<long> offset = hostOffset(now);
    if (!offset) return detected.empty() ? "UTC" : detected;
    icu::UnicodeString unknown;
    if (zone && id != icu::TimeZone::getUnknown().getID(unknown)) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t raw = 0;
        int32_t daylight = 0;
        zone->getOffset(static_cast<UDate>(now) * kMillis, false, raw, daylight, status);
        if (U_SUCCESS(status) && raw + daylight == *offset * 1000) return detected;
    }
    return fixedOffsetZone(*offset);
}

}  // namespace

Calendar Calendar::current() {
    Calendar calendar;
    calendar.timeZone = hostTimeZone();
    calendar.locale = icu::Locale::getDefault().getName();
    return calendar;
}

struct CalendarFormatter::Impl {
    std::unique_ptr<icu::Calendar> calendar;
    icu::Locale locale;
    // Formatters by pattern; a pattern ICU refuses maps to none.
    std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> formats;

    icu::SimpleDateFormat* formatter(std::string_view pattern) {
        auto it = formats.find(pattern);
        if (it == formats.end()) {
            UErrorCode status = U_ZERO_ERROR;
            auto made = std::make_unique<icu::SimpleDateFormat>(fromUtf8(pattern), locale, status);
            if (U_FAILURE(status))
                made.reset();
            else
                made->setCalendar(*calendar);
            it = formats.emplace(std::string(pattern), std::move(made)).first;
        }
        return it->second.get();
    }
};

CalendarFormatter::CalendarFormatter(const Calendar& calendar, std::string_view locale)
    : impl_(std::make_unique<Impl>(Impl{
          makeCalendar(calendar), icu::Locale::createCanonical(std::string(locale).c_str()), {}})) {
}

CalendarFormatter::~CalendarFormatter() = default;

std::string CalendarFormatter::format(double at, std::string_view pattern) {
    if (!impl_->calendar || !std::isfinite(at)) return {};
    auto* format = impl_->formatter(pattern);
    if (!format) return {};
    icu::UnicodeString out;
    format->format(at * kMillis, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<double> CalendarFormatter::startOfDay(double at) {
    icu::Calendar* cal = impl_->calendar.get();
    if (!cal || !std::isfinite(at)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(at * kMillis, status);
    const int32_t year = cal->get(UCAL_YEAR, status);
    const int32_t month = cal->get(UCAL_MONTH, status);
    const int32_t day = cal->get(UCAL_DATE, status);
    const int32_t era = cal->get(UCAL_ERA, status);
    if (U_FAILURE(status)) return std::nullopt;
    cal->clear();
    cal->set(UCAL_ERA, era);
    cal->set(year, month, day, 0, 0, 0);
    const UDate start = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return start / kMillis;
}

std::optional<double> CalendarFormatter::addingDays(double at, int days) {
    icu::Calendar* cal = impl_->calendar.get();
    if (!cal || !std::isfinite(at)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(at * kMillis, status);
    cal->add(UCAL_DATE, days, status);
    const UDate moved = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return moved / kMillis;
}

std::optional<int> CalendarFormatter::year(double at) {
    icu::Calendar* cal = impl_->calendar.get();
    if (!cal || !std::isfinite(at)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(at * kMillis, status);
    // The extended year counts on through era boundaries, so two years of
    // different eras never compare equal.
    const int32_t year = cal->get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status)) return std::nullopt;
    return year;
}

std::string formatDate(double at, const Calendar& calendar, std::string_view pattern,
                       std::string_view locale) {
    return CalendarFormatter(calendar, locale).format(at, pattern);
}

std::optional<bool> CalendarFormatter::sameWeek(double a, double b) {
    icu::Calendar* cal = impl_->calendar.get();
    if (!cal || !std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The week-numbering year, so the days of a week that spans New Year
    // count as one week.
    const auto week = [&](double at) {
        cal->setTime(at * kMillis, status);
        return std::pair{cal->get(UCAL_YEAR_WOY, status), cal->get(UCAL_WEEK_OF_YEAR, status)};
    };
    const auto first = week(a);
    const auto second = week(b);
    if (U_FAILURE(status)) return std::nullopt;
    return first == second;
}

std::optional<double> startOfDay(double at, const Calendar& calendar) {
    return CalendarFormatter(calendar, calendar.locale).startOfDay(at);
}

std::optional<double> addingDays(double at, int days, const Calendar& calendar) {
    return CalendarFormatter(calendar, calendar.locale).addingDays(at, days);
}

std::optional<double> secondsToNextDay(double at, const Calendar& calendar) {
    CalendarFormatter formatter(calendar, calendar.locale);
    const auto today = formatter.startOfDay(at);
    if (!today) return std::nullopt;
    const auto tomorrow = formatter.addingDays(*today, 1);
    if (!tomorrow || *tomorrow <= at) return std::nullopt;
    return *tomorrow - at;
}

std::optional<bool> sameWeek(double a, double b, const Calendar& calendar) {
    return CalendarFormatter(calendar, calendar.locale).sameWeek(a, b);
}

std::optional<double> dateAt(const Calendar& calendar, int year, int month, int day, int hour,
                             int minute, int second) {
    const std::unique_ptr<icu::Calendar> cal = makeCalendar(calendar);
    if (!cal) return std::nullopt;
    // ICU stands in its "unknown" zone (GMT) for an id it does not know,
    // which would place the moment in the wrong zone without a word.
    icu::UnicodeString zone;
    cal->getTimeZone().getID(zone);
    icu::UnicodeString unknown;
    if (zone == icu::TimeZone::getUnknown().getID(unknown)) return std::nullopt;
    cal->setLenient(false);
    cal->clear();
    cal->set(year, month - 1, day, hour, minute, second);
    UErrorCode status = U_ZERO_ERROR;
    const UDate at = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return at / kMillis;
}

}  // namespace OrvoUI::Model
