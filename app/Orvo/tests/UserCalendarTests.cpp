// The calendar the composition root hands every screen and store: the
// user's locale and zone as the process finds them.

#include "OrvoStore/UI/DisplayFormat.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Export/MeetingExport.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Screens/Home/HomeScreenRules.h"
#include "testing/ScopedTimeZone.h"

#include <unicode/locid.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrvoUI::Model::Calendar;

// The ICU default locale of the process for the scope, as the user's
// LANG would set it.
class DefaultLocale {
  public:
    explicit DefaultLocale(const char* name) : saved_(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale::createCanonical(name), status);
    }
    ~DefaultLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

  private:
    icu::Locale saved_;
};

// The C library's offset at `at` as ICU's "xxx" pattern writes it.
std::string libcOffset(std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    const long offset = local.tm_gmtoff;
    const long magnitude = offset < 0 ? -offset : offset;
    char text[48];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                  magnitude / 60 % 60);
    return text;
}

// Noon UTC of a June 2025 day.
double juneNoon(int day) {
    return 1'748'779'200.0 + (day - 1) * 86'400.0;
}

TEST(UserCalendar, DatesAreGregorianAndTheWeekIsTheLocales) {
    // Thursday 5 June 2025, 13:30 UTC.
    constexpr double at = 1'749'130'200;
    constexpr double aYearLater = at + 365 * 86'400.0;
    struct Case {
        const char* locale;
        int weekStartsOnJune;  // 7 Saturday, 8 Sunday, 9 Monday
    };
    // The first four count years in another calendar than the Gregorian
    // one, which English names and stored titles cannot follow.
    const std::vector<Case> cases = {
        {"ar_SA", 8}, {"th_TH", 8}, {"ja_JP@calendar=japanese", 8},
        {"fa_IR", 7}, {"en_US", 8}, {"en_GB", 9},
    };
    for (const Case& c : cases) {
        const DefaultLocale locale(c.locale);
        Calendar calendar = Calendar::current();
        calendar.timeZone = "UTC";
        const OrvoUI::Model::Meeting meeting{.id = "m", .startedAt = at};

        EXPECT_EQ(OrvoUI::Model::Meeting::untitledTitle(at, calendar),
                  "Untitled meeting – Thu 5 Jun, 13:30")
            << c.locale;
        EXPECT_EQ(OrvoUI::Screens::HomeScreen::today(at, calendar), "Thursday, 5 June") << c.locale;
        EXPECT_EQ(OrvoStore::UI::DisplayFormat::when(at, aYearLater, calendar), "5 Jun 2025, 13:30")
            << c.locale;
        EXPECT_EQ(OrvoStore::UI::DisplayFormat::when(at, at + 2 * 86'400.0, calendar),
                  "Thu 5 Jun, 13:30")
            << c.locale;
        EXPECT_EQ(OrvoUI::Model::MeetingExport::dateText(meeting, calendar),
                  "Thu 5 Jun 2025, 13:30")
            << c.locale;
        EXPECT_EQ(OrvoUI::Model::dateAt(calendar, 2025, 6, 5, 13, 30, 0), at) << c.locale;

        const double first = juneNoon(c.weekStartsOnJune);
        EXPECT_EQ(OrvoUI::Model::sameWeek(first - 86'400, first, calendar), false) << c.locale;
        EXPECT_EQ(OrvoUI::Model::sameWeek(first, first + 6 * 86'400, calendar), true) << c.locale;
    }
}

TEST(UserCalendar, TheZoneIsTheOneTheDesktopClockShows) {
    const std::time_t now = std::time(nullptr);
    // 15 January and 15 July 2025, noon UTC: either side of daylight saving.
    const std::vector<std::time_t> seasons = {1'736'942'400, 1'752'580'800};
    struct Case {
        const char* tz;  // null: unset, /etc/localtime decides
        bool allSeasons;
    };
    const std::vector<Case> cases = {
        {"Asia/Kolkata", true},
        {":Asia/Kolkata", true},
        {"America/New_York", true},
        {"EST5EDT", true},
        {"IST-5:30", true},
        {"<+0545>-5:45", true},
        {"<-03>3", true},
        {"", true},
        {nullptr, true},
        {"CET-1CEST,M3.5.0,M10.5.0/3", true},
        // A rule of its own that ICU's yearly rules cannot follow (a change
        // that leaves February's last week): right for the present.
        {"<+01>-1<+02>,M2.5.0/30,M10.5.0", false},
    };
    for (const Case& c : cases) {
        const platform::testing::ScopedTimeZone zone(c.tz);
        const std::string name = c.tz ? c.tz : "(unset)";
        const Calendar calendar = Calendar::current();
        std::vector<std::time_t> times = {now};
        if (c.allSeasons) times.insert(times.end(), seasons.begin(), seasons.end());
        for (const std::time_t at : times) {
            EXPECT_EQ(
                OrvoUI::Model::formatDate(static_cast<double>(at), calendar, "xxx", "en_US_POSIX"),
                libcOffset(at))
                << name << " at " << at << " as " << calendar.timeZone;
        }
    }
}

// The C library's local time at `at`, as the pattern "yyyy-MM-dd HH:mm:ss"
// writes it.
std::string libcLocalTime(std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

long libcOffsetSeconds(std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    return local.tm_gmtoff;
}

// The first seconds of a new offset in the year, as the C library has them.
std::vector<std::time_t> libcChanges(int year) {
    std::tm first{};
    first.tm_year = year - 1900;
    first.tm_mday = 1;
    const std::time_t begin = timegm(&first);
    first.tm_year += 1;
    const std::time_t end = timegm(&first);
    std::vector<std::time_t> changes;
    for (std::time_t day = begin; day < end; day += 86'400) {
        std::time_t before = day;
        std::time_t after = day + 86'400;
        if (libcOffsetSeconds(before) == libcOffsetSeconds(after)) continue;
        while (after - before > 1) {
            const std::time_t mid = before + (after - before) / 2;
            (libcOffsetSeconds(mid) == libcOffsetSeconds(before) ? before : after) = mid;
        }
        changes.push_back(after);
    }
    return changes;
}

TEST(UserCalendar, ARuleWithItsOwnDaylightSavingShowsEachSeasonsHour) {
    const std::vector<const char*> rules = {
        "CET-1CEST,M3.5.0,M10.5.0/3",
        "EST5EDT,M3.2.0,M11.1.0",
        "<+03>-3<+04>,J80/2,J264/2",
        "<-03>3<-02>,5/1:30,50",
        // A change at a time before midnight or past it.
        "<-02>2<-01>,M3.5.0/-1,M10.5.0/0",
        "IST-2IDT,M3.4.4/26,M10.5.0",
        // Southern summers, and a "daylight" time behind standard time.
        "NZST-12NZDT,M9.5.0,M4.1.0/3",
        "IST-1GMT0,M10.5.0,M3.5.0/1",
        // Offsets and times with minutes and signs, either offset given.
        "<+0530>-5:30<+0615>-6:15,M4.1.0/+2:30,M9.5.0/3:45",
        "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
    };
    for (const char* rule : rules) {
        const platform::testing::ScopedTimeZone zone(rule);
        const Calendar calendar = Calendar::current();
        for (const int year : {2024, 2025}) {
            std::tm mid{};
            mid.tm_year = year - 1900;
            mid.tm_mday = 15;
            mid.tm_hour = 12;
            const std::time_t winter = timegm(&mid);
            mid.tm_mon = 6;
            const std::time_t summer = timegm(&mid);
            std::vector<std::time_t> times = {winter, summer};
            const std::vector<std::time_t> changes = libcChanges(year);
            ASSERT_EQ(changes.size(), 2U) << rule << " in " << year;
            for (const std::time_t change : changes)
                times.insert(times.end(), {change - 1, change, change + 1});
            for (const std::time_t at : times)
                EXPECT_EQ(OrvoUI::Model::formatDate(static_cast<double>(at), calendar,
                                                    "yyyy-MM-dd HH:mm:ss", "en_US_POSIX"),
                          libcLocalTime(at))
                    << rule << " at " << at << " as " << calendar.timeZone;
            for (const std::time_t at : {winter, summer}) {
                std::tm local{};
                localtime_r(&at, &local);
                EXPECT_EQ(
                    OrvoUI::Model::dateAt(calendar, local.tm_year + 1900, local.tm_mon + 1,
                                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec),
                    static_cast<double>(at))
                    << rule << " at " << at << " as " << calendar.timeZone;
            }
        }
    }
}

}  // namespace
