/*
 * Checks the rules the store's record types keep without a database: how initials and a line's
 * track are derived when not given, when an action item is overdue, how enumerations map to stored
 * text, and what makes two records equal. The cases call static factories and plain comparisons,
 * so no order of calls matters.
 */
#include "OrvoStore/Records.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

TEST(PersonRecordInitials, FirstAndLastWord) {
    // The first letters of the first and last word count, so "blue green river" gives BR; a single
    // word gives one letter and no word at all gives "?". A letter keeps its combining accent, and
    // upper-casing may lengthen it, as ß becomes SS. No-break and em spaces separate words too.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"blue river", "BR"},
        {"blue green river", "BR"},
        {"  river  ", "R"},
        {"", "?"},
        {"   ", "?"},
        {"blue\triver", "BR"},
        {"blue\nriver", "BR"},
        {"élan vital", "ÉV"},
        {"e\u0301lan vital", "E\u0301V"},
        {"ßtraße", "SS"},
        {"\u00a0linh\u2003tran", "LT"},
    };
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(PersonRecord::initialsFor(name), initials) << "'" << name << "'";
}

TEST(PersonRecordInitials, GivenInitialsAreKeptEvenWhenEmpty) {
    EXPECT_EQ(
        PersonRecord::make("p", "blue river", std::nullopt, "", 1, VoiceProfile::none).initials,
        "BR");
    // An empty string is a given value and stays empty; only nullopt asks for initials to be
    // derived. Given initials are not upper-cased either.
    EXPECT_EQ(PersonRecord::make("p", "blue river", "", "", 1, VoiceProfile::none).initials, "");
    EXPECT_EQ(PersonRecord::make("p", "blue river", "xY", "", 1, VoiceProfile::none).initials,
              "xY");
}

TEST(NewLineTrack, DerivedFromTheKeyOnlyWhenNotGiven) {
    // Among the r keys, "r3" belongs to the local track, but "r0" and a bare "r" do not.
    const std::vector<std::pair<std::string, Track>> cases = {
        {"me", Track::me},          {"r3", Track::me},
        {"r0", Track::others},      {"r", Track::others},
        {"s2", Track::others},      {"pending", Track::others},
        {"unknown", Track::others}, {"speaker-1", Track::others},
    };
    for (const auto& [key, track] : cases) {
        EXPECT_EQ(
            NewLine::make(std::nullopt, 0, std::nullopt, key, std::nullopt, LineLanguage::en, "x")
                .track,
            track)
            << key;
    }
    // An explicit track wins over the key: "me" alone would give Track::me.
    EXPECT_EQ(
        NewLine::make(std::nullopt, 0, std::nullopt, "me", Track::others, LineLanguage::en, "x")
            .track,
        Track::others);
}

TEST(ActionItemOverdue, ComparesWithTheStartOfToday) {
    const OrvoUI::Model::Calendar calendar{"Europe/London", "en_GB"};
    // 2025-06-11 12:00 BST; local midnight is 2025-06-10 23:00 UTC.
    const double now = 1749639600;
    // Twelve hours (43200 seconds) before now.
    const double midnight = 1749596400;
    struct Case {
        std::optional<double> due;
        ActionStatus status;
        bool overdue;
    };
    // The limit is exclusive: due at midnight is not overdue, one minute earlier is. A done item
    // is not overdue even a week late, nor is one without a due date.
    for (const auto& c :
         std::vector<Case>{{midnight - 60, ActionStatus::todo, true},
                           {midnight, ActionStatus::todo, false},
                           {midnight - 7 * 86400, ActionStatus::done, false},
                           {std::nullopt, ActionStatus::todo, false},
                           {midnight - 7 * 86400, ActionStatus::inProgress, true}}) {
        ActionItemRecord item;
        item.dueDate = c.due;
        item.status = c.status;
        EXPECT_EQ(item.isOverdue(now, calendar), c.overdue);
    }
}

TEST(StoredEnumerations, ReadExactTextOnly) {
    EXPECT_EQ(fromRawValue<PrivacyState>("cloud"), PrivacyState::cloudAllowed);
    EXPECT_EQ(fromRawValue<MeetingLifecycle>("finished"), MeetingLifecycle::finished);
    // Case and spaces count, and text that matches no case gives nullopt instead of a default.
    for (const char* text : {"Cloud", " cloud", ""})
        EXPECT_EQ(fromRawValue<PrivacyState>(text), std::nullopt) << text;
    EXPECT_EQ(fromRawValue<MeetingLifecycle>("Finished"), std::nullopt);
    EXPECT_EQ(rawValue(SuggestionState::rejected), "rejected");
    EXPECT_EQ(rawValue(AIState::generating), "generating");
    EXPECT_EQ(allCases<AIState>().size(), 5u);
    EXPECT_EQ(allCases<PrivacyState>().front(), PrivacyState::localOnly);
}

TEST(RecordEquality, OptionalPresenceCountsAndLineIdsArePerMeeting) {
    MeetingRecord a;
    a.id = "m";
    MeetingRecord b = a;
    // An empty folder id differs from an absent one.
    b.folderID = "";
    EXPECT_NE(a, b);
    LineRecord x;
    x.id = "L-0001";
    x.meetingID = "m1";
    LineRecord y = x;
    y.meetingID = "m2";
    EXPECT_NE(x, y);
}

}  // namespace
}  // namespace OrvoStore
