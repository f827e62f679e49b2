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
        // A rule of its own that ICU cannot follow: right for the present.
        {"CET-1CEST,M3.5.0,M10.5.0/3", false},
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

}  // namespace
