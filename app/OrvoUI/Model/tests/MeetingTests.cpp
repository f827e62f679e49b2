/*
 * Checks how a meeting's duration text becomes seconds, how an untitled meeting is named from its
 * start, and how a person and a voice profile are recognised. The parser answers with no value for
 * a text it cannot read, while the step that fills a record from its text turns that into 0.
 * Titles depend on an instant and a calendar, so the cases fix both and do not depend on the
 * machine's own zone.
 */
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"

#include "UtcTime.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

using test_support::utc;

// Two fields with a colon are minutes and seconds, so 1:30 is 90; three start with hours, so
// 1:02:03 is 3600 + 120 + 3. "<1 min" counts as a full minute, and the dash is a readable 0, not a
// missing value. Hours are not limited to a day.
TEST(MeetingDuration, ReadsTheTextsTheAppWrites) {
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"52 min", 3120},
        {"<1 min", 60},
        {"1 h 05 min", 3900},
        {"3 h 12 min", 11520},
        {"1 h 00 min", 3600},
        {"14 min", 840},
        {"2h", 7200},
        {"2 h", 7200},
        {"1:30", 90},
        {"1:02:03", 3723},
        {"—", 0},
        {"0 min", 0},
        {"125 h 59 min", 125 * 3600 + 59 * 60},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(Meeting::seconds(text), seconds) << text;
    }
}

// The form is strict: no outer spaces, signs, fractions or capitals, and a smaller unit after a
// larger one needs two digits below 60. 99999999999 min would still fit 64 bits as seconds, so
// range is limited more tightly than by overflow; the hour text does not fit even as a plain
// number.
TEST(MeetingDuration, RefusesOtherTexts) {
    for (std::string_view text :
         {"",        "h",        "90 sec",          "1.5 h",
          "1H 20M",  "1:30 min", "52 minutes",      " 52 min",
          "52 min ", "1 h 5",    "1 h 60 min",      "1:60",
          "1:2",     ":30",      "1:02:03:04",      "-5 min",
          "+5 min",  "min",      "99999999999 min", "9999999999999999999999 h",
          "١٢ min",  "1 h 05"}) {
        EXPECT_EQ(Meeting::seconds(text), std::nullopt) << text;
    }
}

TEST(MeetingRecord, DurationFromTextAndEquality) {
    Meeting m{.id = "m1", .title = "Standup", .duration = "14 min"};
    EXPECT_EQ(Meeting::withDurationFromText(m).durationSeconds, 840);
    m.duration = "90 sec";
    // An unreadable text ends as 0, the same as "0 min", so the seconds alone cannot tell the two
    // apart.
    EXPECT_EQ(Meeting::withDurationFromText(m).durationSeconds, 0);

    // Seconds given directly are kept: 845 stands although the text would give 840. Only
    // withDurationFromText derives them.
    Meeting given{.id = "m1", .title = "Standup", .duration = "14 min", .durationSeconds = 845};
    EXPECT_EQ(given.durationSeconds, 845);

    Meeting other = given;
    other.title = "Retro";
    EXPECT_NE(given, other);
    // Reset first, so that the engine is the only difference left and the title cannot hide a
    // missing comparison.
    other = given;
    other.speakerEngine = SpeakerEngine::unified;
    EXPECT_NE(given, other);
}

TEST(MeetingUntitledTitle, EnglishTwentyFourHourInTheCalendarsZone) {
    // The locales are deliberately not English: only the zone may affect the title, while its
    // words and 24-hour form stay English.
    const Calendar london{.timeZone = "Europe/London", .locale = "vi_VN"};
    const Calendar tokyo{.timeZone = "Asia/Tokyo", .locale = "ja_JP"};
    struct Case {
        double at;
        Calendar calendar;
        std::string title;
    };
    const std::vector<Case> cases = {
        // 13:30 UTC is 14:30 summer time in London.
        {utc(2025, 6, 5, 13, 30), london, "Untitled meeting – Thu 5 Jun, 14:30"},
        // The same instant is already the next day in Tokyo.
        {utc(2025, 6, 5, 15, 0), tokyo, "Untitled meeting – Fri 6 Jun, 00:00"},
        {utc(2025, 6, 5, 14, 59), tokyo, "Untitled meeting – Thu 5 Jun, 23:59"},
        {utc(2025, 1, 1, 0, 0), london, "Untitled meeting – Wed 1 Jan, 00:00"},
        // ICU's English (United Kingdom) abbreviates September as "Sept".
        {utc(2025, 9, 1, 8, 5), london, "Untitled meeting – Mon 1 Sept, 09:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Meeting::untitledTitle(c.at, c.calendar), c.title);
    }
}

TEST(PersonRecord, SlotZeroIsTheUser) {
    EXPECT_TRUE((Person{"me", "Me", "ME", "You", 0}).isMe());
    EXPECT_FALSE((Person{"s1", "Speaker 1", "S1", "Speaker", 1}).isMe());
    // The raw values are the texts "No profile" and "Enrolled", not the enumerator names, which is
    // why "none" finds nothing.
    EXPECT_EQ(fromRawValue<VoiceProfile>("No profile"), VoiceProfile::none);
    EXPECT_EQ(fromRawValue<VoiceProfile>("Enrolled"), VoiceProfile::enrolled);
    EXPECT_EQ(fromRawValue<VoiceProfile>("none"), std::nullopt);
    EXPECT_EQ(rawValue(VoiceProfile::learning), "Learning");
}

}  // namespace
}  // namespace OrvoUI::Model
