/*
 * Pins down the text and records shown for stored data: dates, durations and status lines first,
 * then single records, then grouped search results. The current time and the calendar are passed
 * in as arguments, which lets the expected strings be written out as constants. The wording fixed
 * for the formatters turns up again inside mapped meetings and search hits, so a change of format
 * shows in several tests. Search mapping also takes maps of meetings, people and action items, and
 * the last test leaves some IDs out of them to settle what a hit looks like without its record.
 */
#include "OrvoStore/UI/DisplayFormat.h"
#include "OrvoStore/UI/RecordMapping.h"

#include <gtest/gtest.h>

namespace OrvoStore::UI {
namespace {

using OrvoUI::Model::Calendar;
using OrvoUI::Model::Icon;
using OrvoUI::Model::MeetingTone;
using OrvoUI::Model::SearchHit;
using OrvoUI::Model::SearchResultGroup;

const Calendar kNewYork{"America/New_York", "en_US"};

TEST(DisplayFormat, WhenAcrossMidnightClockChangesAndYearEnds) {
    struct Case {
        // Both moments are seconds since 1970 in UTC. Only the calendar decides which day and year
        // they fall in.
        double at, now;
        const char* expected;
        // Rows that name no calendar get New York; the two Tokyo rows override it.
        Calendar calendar = kNewYork;
    };
    // 2 November 2026, 10:00: the day after clocks went back.
    constexpr double dayAfterChange = 1'793'631'600;
    // 1 January 2027, 00:10.
    constexpr double newYear = 1'798'780'200;
    // 31 December 2026, 21:00, already 2027 in UTC.
    constexpr double newYearsEve = 1'798'768'800;
    const Calendar tokyo{"Asia/Tokyo", "ja_JP"};
    // The rows cover the forms of the label: Today, Yesterday, weekday with day and month inside
    // the current year, and day, month and year outside it. Days are calendar days, not blocks of
    // 24 hours. 1 November 2026 lasts 25 hours in New York, so it starts 90,000 seconds before the
    // midnight at 1'793'595'600, at 1'793'505'600. The row at 1'793'507'400 is 1,800 seconds after
    // that, hence 00:30 yesterday, though it is 24.5 hours before today began.
    const std::vector<Case> cases = {
        {1'793'595'600, dayAfterChange, "Today, 00:00"},
        {1'793'593'800, dayAfterChange, "Yesterday, 23:30"},
        {1'793'507'400, dayAfterChange, "Yesterday, 00:30"},  // still summer time then
        {1'793'505'540, dayAfterChange, "Sat 31 Oct, 23:59"},
        {1'793'462'400, dayAfterChange, "Sat 31 Oct, 12:00"},
        {1'795'528'800, dayAfterChange, "Tue 24 Nov, 09:00"},  // later this year
        {1'614'870'000, dayAfterChange, "4 Mar 2021, 10:00"},
        {1'800'021'600, dayAfterChange, "15 Jan 2027, 09:00"},  // next year
        {1'798'779'600, newYear, "Today, 00:00"},
        {1'798'779'000, newYear, "Yesterday, 23:50"},
        {1'798'639'500, newYear, "30 Dec 2026, 09:05"},
        {newYear, 1'798'779'000, "1 Jan 2027, 00:10"},  // ten minutes into next year
        // The year is the calendar's, not UTC's, on either side of UTC.
        {1'773'147'600, newYearsEve, "Tue 10 Mar, 09:00"},
        {1'798'765'200, 1'799'157'600, "31 Dec 2026, 20:00"},
        {1'798'758'000, 1'798'945'200, "Fri 1 Jan, 08:00", tokyo},
        {1'798'725'600, 1'798'945'200, "31 Dec 2026, 23:00", tokyo},
    };
    // Yesterday takes precedence over the change of year: ten minutes into 2027, 23:50 on 31
    // December is still "Yesterday". There is no such word for the coming day, so the reverse pair
    // gives the full date.
    for (const auto& c : cases) EXPECT_EQ(DisplayFormat::when(c.at, c.now, c.calendar), c.expected);
    // The zone is the calendar's: the same moment is already the next day in London.
    EXPECT_EQ(DisplayFormat::when(1'793'593'800, 1'793'593'800, Calendar{"Europe/London", "en_GB"}),
              "Today, 04:30");
}

TEST(DisplayFormat, DurationsShortTimesAndStatus) {
    // Durations round to the nearest minute before being split into hours. 3'569 seconds is 59.48
    // minutes and stays "59 min", while 3'570 is 59.5, becomes 60 and must read "1 h 00 min", not
    // "60 min". Negative input reads like zero.
    for (const auto& [seconds, text] :
         std::vector<std::pair<std::int64_t, const char*>>{{-5, "<1 min"},
                                                           {0, "<1 min"},
                                                           {29, "<1 min"},
                                                           {30, "1 min"},
                                                           {3'569, "59 min"},
                                                           {3'570, "1 h 00 min"},
                                                           {5'400, "1 h 30 min"},
                                                           {11'520, "3 h 12 min"}})
        EXPECT_EQ(DisplayFormat::duration(seconds), text) << seconds;
    // Positions are in milliseconds and are cut down to whole seconds, not rounded: 59'999 gives
    // 00:59. The hour appears only from 3'600'000 on and has no leading zero. Negative input is
    // shown as 00:00.
    for (const auto& [ms, text] :
         std::vector<std::pair<std::int64_t, const char*>>{{-5, "00:00"},
                                                           {0, "00:00"},
                                                           {59'999, "00:59"},
                                                           {3'599'999, "59:59"},
                                                           {3'600'000, "1:00:00"},
                                                           {3'661'999, "1:01:01"},
                                                           {36'000'000, "10:00:00"}})
        EXPECT_EQ(DisplayFormat::shortTime(ms), text) << ms;

    struct Case {
        MeetingLifecycle lifecycle;
        PrivacyState privacy;
        AIState ai;
        const char* text;
        MeetingTone tone;
    };
    using L = MeetingLifecycle;
    using P = PrivacyState;
    // The rows show an order of precedence. A running recording hides both privacy and AI state,
    // then local-only privacy hides the AI state, so a finished local meeting says "AI off" even
    // with a summary ready. Only a finished meeting with cloud allowed shows its AI state. Failed
    // shares the queued tone.
    const std::vector<Case> cases = {
        {L::recording, P::localOnly, AIState::off, "Recording", MeetingTone::local},
        {L::recording, P::cloudAllowed, AIState::ready, "Recording", MeetingTone::local},
        {L::finished, P::localOnly, AIState::ready, "AI off", MeetingTone::local},
        {L::finished, P::cloudAllowed, AIState::off, "AI on", MeetingTone::ready},
        {L::finished, P::cloudAllowed, AIState::queued, "Queued \u00B7 offline",
         MeetingTone::queued},
        {L::finished, P::cloudAllowed, AIState::generating, "Generating summary",
         MeetingTone::ready},
        {L::finished, P::cloudAllowed, AIState::ready, "Summary ready", MeetingTone::ready},
        {L::finished, P::cloudAllowed, AIState::failed, "Summary failed", MeetingTone::queued},
    };
    for (const auto& c : cases) {
        // A fresh record for each row keeps one case from leaking into the next; only these three
        // fields vary.
        MeetingRecord m;
        m.lifecycle = c.lifecycle;
        m.privacy = c.privacy;
        m.aiState = c.ai;
        EXPECT_EQ(DisplayFormat::status(m), std::make_pair(std::string(c.text), c.tone)) << c.text;
    }
}

TEST(RecordMapping, RecordsBecomeAppRecords) {
    MeetingRecord m;
    m.id = "m";
    m.title = "Weekly sync";
    m.startedAt = 1'793'595'600;
    // 59.5 minutes, the rounding edge again, so the mapped meeting must show "1 h 00 min".
    m.durationSeconds = 3'570;
    m.template_ = "General";
    m.participantIDs = {"me", "p1"};
    m.privacy = PrivacyState::cloudAllowed;
    m.aiState = AIState::ready;
    m.lifecycle = MeetingLifecycle::finished;
    m.starred = true;
    m.tags = {"x"};
    m.folderID = "f";
    m.backgroundLines = 4;
    const auto meeting = ui(m, 1'793'631'600, kNewYork);
    // No short title has been set yet, so the full title stands in. Setting one further down
    // replaces it.
    EXPECT_EQ(meeting.short_, "Weekly sync");
    EXPECT_EQ(meeting.when, "Today, 00:00");
    EXPECT_EQ(meeting.duration, "1 h 00 min");
    EXPECT_EQ(meeting.status, "Summary ready");
    EXPECT_EQ(meeting.speakerIDs, m.participantIDs);
    EXPECT_EQ(meeting.startedAt, m.startedAt);
    EXPECT_EQ(meeting.backgroundLineCount, 4);
    m.shortTitle = "Sync";
    EXPECT_EQ(ui(m, 0, kNewYork).short_, "Sync");

    // An icon name that isn't recognised falls back to the notes icon instead of failing.
    EXPECT_EQ(ui(TemplateRecord{"T", "no-such-icon", "Yours", "d", {"A"}, "r"}).icon, Icon::notes);
    EXPECT_EQ(ui(TemplateRecord{"T", "task_alt", "Yours", "d", {"A"}, "r"}).icon, Icon::taskAlt);
    // The count becomes plain text with its sign kept, even below zero.
    EXPECT_EQ(uiTerm(GlossaryRecord{"API", "Acronym", "a", "d", "EN", -3, "local"}).seen, "-3");

    ActionItemRecord a;
    a.id = "a";
    a.suggestion = SuggestionState::rejected;
    // Two days back: 1'793'500'000 is 22:26:40 on 31 October in New York, and now is 10:00 on 2
    // November.
    a.dueDate = 1'793'500'000;  // before today
    const auto item = ui(a, 1'793'631'600, kNewYork);
    // An item without an owner maps to an empty ID.
    EXPECT_EQ(item.ownerID, "");
    EXPECT_EQ(item.dueDate, a.dueDate);  // what an export writes for "Friday"
    // A rejected suggestion still counts as suggested by AI; only the state none, tested below,
    // clears the flag.
    EXPECT_TRUE(item.aiSuggested);
    EXPECT_TRUE(item.overdue);
    a.status = ActionStatus::done;
    a.suggestion = SuggestionState::none;
    // The due date is unchanged and still past, but a finished item is not overdue.
    EXPECT_FALSE(ui(a, 1'793'631'600, kNewYork).overdue);
    EXPECT_FALSE(ui(a, 1'793'631'600, kNewYork).aiSuggested);

    SummaryRecord s;
    s.sections = {{"Decisions",
                   {SummaryItemRecord{"1",
                                      false,
                                      "Ann",
                                      "Ship it",
                                      "High",
                                      true,
                                      {CitationRecord{"L1", "00:10", "m", "Other"}}}}}};
    const auto sections = uiSections(s);
    // Stops the test here if the section is missing, since the lines below index into it.
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].items[0].text, "Ship it");
    EXPECT_EQ(sections[0].items[0].cites[0].label, "Other");
    EXPECT_EQ(sections[0].items[0].priority, "High");
}

TEST(RecordMapping, SearchGroupsWithEveryTextAndCacheMisses) {
    MeetingRecord longMeeting;
    longMeeting.id = "m1";
    longMeeting.title = "Budget review";
    longMeeting.startedAt = 1'793'593'800;
    // Exactly one hour, against 59 minutes for the second meeting. The expected hits show the
    // length only for the first.
    longMeeting.durationSeconds = 3'600;
    longMeeting.template_ = "General";
    MeetingRecord shortMeeting = longMeeting;
    shortMeeting.id = "m2";
    shortMeeting.shortTitle = "Budget";
    shortMeeting.durationSeconds = 3'540;
    // The maps play the part of caches that lag behind the search: "gone", "ghost" and "a3" are
    // used below but have no entry.
    const std::map<std::string, MeetingRecord> meetings{{"m1", longMeeting}, {"m2", shortMeeting}};
    const std::map<std::string, PersonRecord> people{
        {"p1", PersonRecord{"p1", "Ann Lee", "AL", "", 1, VoiceProfile::none}}};
    ActionItemRecord sent;
    sent.id = "a1";
    sent.ownerID = "p1";
    sent.dueLabel = "Fri";
    sent.sourceTime = "12:00";
    sent.sync = SyncState::sent;
    sent.externalKey = "OPS-1";
    ActionItemRecord plain;
    plain.id = "a2";
    plain.ownerID = "ghost";
    plain.sync = SyncState::failed;
    const std::map<std::string, ActionItemRecord> items{{"a1", sent}, {"a2", plain}};

    SearchResults r;
    r.meetings = {
        {"m1", {"", "Budget", " review"}}, {"m2", {"", "Budget", ""}}, {"gone", {"a", "b", "c"}}};
    r.transcript = {{"m1", "L1", 3'600'000, "p1", "Ann Lee", {"the ", "budget", " is"}, 0},
                    {"gone", "L2", 61'000, "s1", "Speaker 1", {"", "budget", ""}, 0}};
    // Larger than the two rows given, to tell the total apart from the number of hits listed.
    r.transcriptCount = 7;
    r.summaries = {{"m2", 1, "Decisions", "2", "High", {"a ", "budget", " cut"}, 0},
                   {"gone", 1, "Notes", std::nullopt, std::nullopt, {"", "budget", ""}, 0}};
    r.summaryCount = 9;
    r.actionItems = {{"a1", "m1", {"Send ", "budget", ""}},
                     {"a2", "m1", {"", "budget", " plan"}},
                     {"a3", "m1", {"", "budget", "!"}}};
    const double now = 1'793'631'600;
    const auto groups = uiGroups(r, meetings, people, items, now, kNewYork);

    const std::string dot = " \u00B7 ";
    // Transcript and summary groups show the totals passed in, 7 and 9, while meetings and action
    // items count their rows. A missing record never drops a hit: it keeps its snippet and IDs and
    // loses only the text that came from the record. Optional parts bring their own separator, so
    // an item whose owner is unknown ends right after its snippet.
    const std::vector<SearchResultGroup> expected = {
        {Icon::description,
         "MEETINGS",
         "3",
         {SearchHit{"", "Budget", " review", "",
                    "Yesterday, 23:30" + dot + "General" + dot + "1 h 00 min", "m1", std::nullopt,
                    std::nullopt},
          SearchHit{"", "Budget", "", "", "Yesterday, 23:30" + dot + "General", "m2", std::nullopt,
                    std::nullopt},
          SearchHit{"a", "b", "c", "", "", "gone", std::nullopt, std::nullopt}}},
        {Icon::subject,
         "TRANSCRIPT",
         "7",
         {SearchHit{"Ann Lee: \u201Cthe ", "budget", " is\u201D", "1:00:00", "Budget review", "m1",
                    "L1", std::nullopt},
          SearchHit{"Speaker 1: \u201C", "budget", "\u201D", "01:01", "", "gone", "L2",
                    std::nullopt}}},
        {Icon::summarize,
         "SUMMARIES",
         "9",
         {SearchHit{"2" + dot + "a ", "budget", " cut" + dot + "High", "",
                    "Budget" + dot + "Decisions", "m2", std::nullopt, std::nullopt},
          SearchHit{"", "budget", "", "", dot + "Notes", "gone", std::nullopt, std::nullopt}}},
        {Icon::taskAlt,
         "ACTION ITEMS",
         "3",
         {SearchHit{"Send ", "budget", dot + "Ann Lee" + dot + "Fri", "12:00",
                    "OPS-1" + dot + "Sent", "m1", std::nullopt, "a1"},
          SearchHit{"", "budget", " plan", "", "Failed", "m1", std::nullopt, "a2"},
          SearchHit{"", "budget", "!", "", "", "m1", std::nullopt, "a3"}}},
    };
    ASSERT_EQ(groups.size(), expected.size());
    // Comparing group by group, with the index printed, shows which one differs.
    for (std::size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(groups[i], expected[i]) << i;

    SearchResults onlyLines;
    onlyLines.transcript = r.transcript;
    onlyLines.transcriptCount = 40;
    const auto one = uiGroups(onlyLines, meetings, people, items, now, kNewYork);
    // Groups without hits are left out altogether, so transcript hits alone give one group and
    // empty results give none.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].title, "TRANSCRIPT");
    EXPECT_EQ(one[0].count, "40");
    EXPECT_TRUE(uiGroups(SearchResults{}, meetings, people, items, now, kNewYork).empty());
}

}  // namespace
}  // namespace OrvoStore::UI
