/*
 * Checks how meetings are counted into smart folders, with a fixed now and fixed calendars so that
 * results do not hang on the machine's clock or locale. The table test pins exact folders and asks
 * for them two ways: by computing over the whole list and through a tally built from it. The edit
 * test lets one tally follow a run of changes, with fresh computation as the yardstick. The
 * remaining tests cover matching a single meeting and the folder's label, identifier, icon,
 * equality and hash.
 */
#include "OrvoUI/Model/SmartFolder.h"

#include "UtcTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace OrvoUI::Model {
namespace {

using test_support::utc;
using Kind = SmartFolder::Kind;

// Monday 14 December 2026, 10:00 in Berlin.
const double kFolderNow = utc(2026, 12, 14, 9, 0);
// The zone is the same and the week start differs, so a case can change the week's bounds without
// moving midnight. With now on Monday the 14th, the Sunday-based week is 13 to 19 December and the
// Monday-based one 14 to 20 December.
const Calendar kBerlinUS{"Europe/Berlin", "en_US"};  // weeks start on Sunday
const Calendar kBerlinDE{"Europe/Berlin", "de_DE"};  // weeks start on Monday

// Cases name the fields they care about with designated initializers, which must follow the
// declaration order. Other cases are positional, so a field added in the middle would shift them.
struct FolderMeeting {
    // General yields no template folder, so cases about time, stars or tags get no extra entry
    // from this default.
    std::string template_ = "General";
    std::vector<std::string> tags{};
    std::optional<double> startedAt{};
    // Neither today's nor yesterday's text, so a meeting without a start stays out of both time
    // folders unless a case sets this.
    std::string when = "Mon 5 Oct, 13:00";
    bool starred = false;
};

std::vector<Meeting> folderMeetings(const std::vector<FolderMeeting>& specs) {
    std::vector<Meeting> out;
    for (const auto& s : specs) {
        Meeting m;
        // The size before the push numbers the meetings m0, m1 and so on, the ids the edit test
        // looks up.
        m.id = "m" + std::to_string(out.size());
        m.template_ = s.template_;
        m.tags = s.tags;
        m.startedAt = s.startedAt;
        m.when = s.when;
        m.starred = s.starred;
        out.push_back(m);
    }
    return out;
}

SmartFolder folder(Kind kind, std::int64_t count) {
    return SmartFolder(std::move(kind), std::nullopt, count);
}

TEST(SmartFolderCompute, CountsRanksAndDropsEmptyFolders) {
    struct Case {
        const char* name;
        std::vector<FolderMeeting> meetings;
        Calendar calendar;
        std::size_t limit;
        std::vector<SmartFolder> expected;
    };
    const double sunday = utc(2026, 12, 13, 11, 0);  // 12:00 in Berlin
    // 18:00 in Berlin, eight hours after now: a meeting still to come counts like a past one.
    const double laterToday = utc(2026, 12, 14, 17, 0);
    // Gamma comes before Delta here though both have three, so a tie broken by input order would
    // fail the limit 2 case, which wants Delta.
    const std::vector<FolderMeeting> ranking = {{"Beta"},  {"Beta"},  {"Beta"},  {"Beta"},
                                                {"Beta"},  {"Gamma"}, {"Gamma"}, {"Gamma"},
                                                {"Delta"}, {"Delta"}, {"Delta"}};
    // Berlin is one hour ahead of UTC in December, so 22:59 UTC is a day's last minute and 23:00
    // the next midnight. A day or week holds its first midnight and not its closing one. In the
    // composed form case, e plus the combining accent becomes one letter whose UTF-8 starts with
    // 0xC3, after f at 0x66; the decomposed bytes start with 0x65 and would put it first.
    const std::vector<Case> cases = {
        {"no meetings", {}, kBerlinUS, 2, {}},
        {"Sunday is this week where weeks start on Sunday",
         {{.startedAt = sunday}},
         kBerlinUS,
         2,
         {folder(Kind::thisWeek(), 1)}},
        {"Sunday is last week where weeks start on Monday",
         {{.startedAt = sunday}},
         kBerlinDE,
         2,
         {}},
        {"later today is today and this week",
         {{.startedAt = laterToday}},
         kBerlinDE,
         2,
         {folder(Kind::today(), 1), folder(Kind::thisWeek(), 1)}},
        {"the week's last minute counts, the next week's first midnight does not",
         {{.startedAt = utc(2026, 12, 20, 22, 59)}, {.startedAt = utc(2026, 12, 20, 23, 0)}},
         kBerlinDE,
         2,
         {folder(Kind::thisWeek(), 1)}},
        {"today runs from its midnight to the next",
         {{.startedAt = utc(2026, 12, 13, 23, 0)},
          {.startedAt = utc(2026, 12, 13, 22, 59)},
          {.startedAt = utc(2026, 12, 14, 23, 0)}},
         kBerlinDE,
         2,
         {folder(Kind::today(), 1), folder(Kind::thisWeek(), 2)}},
        {"yesterday's text without a start counts for the week only",
         {{.when = "Yesterday, 15:30"}},
         kBerlinDE,
         2,
         {folder(Kind::thisWeek(), 1)}},
        {"today's text without a start",
         {{.when = "Today, 09:15", .starred = true}},
         kBerlinDE,
         2,
         {folder(Kind::today(), 1), folder(Kind::thisWeek(), 1), folder(Kind::starred(), 1)}},
        {"a start time wins over the text",
         {{.startedAt = utc(2026, 10, 5, 11, 0), .when = "Today, 10:00"}},
         kBerlinDE,
         2,
         {}},
        {"five, three and three with limit 2",
         ranking,
         kBerlinUS,
         2,
         {folder(Kind::template_("Beta"), 5), folder(Kind::template_("Delta"), 3)}},
        {"limit 0 leaves only the built-ins",
         [&] {
             auto m = ranking;
             m[0].starred = true;
             m[0].tags = {"x"};
             return m;
         }(),
         kBerlinUS,
         0,
         {folder(Kind::starred(), 1)}},
        {"upper case sorts before lower case",
         {{"alpha"}, {"Zeta"}},
         kBerlinUS,
         2,
         {folder(Kind::template_("Zeta"), 1), folder(Kind::template_("alpha"), 1)}},
        {"a tag listed twice counts once; General and empty names make none",
         {{"General", {"loan", "loan", ""}}, {"", {"loan", "ops"}}, {"General", {"ops", "x"}}},
         kBerlinUS,
         2,
         {folder(Kind::tag("loan"), 2), folder(Kind::tag("ops"), 2)}},
        {"ties go by the composed form's bytes",
         {{.tags = {"e\u0301t"}}, {.tags = {"ft"}}},
         kBerlinUS,
         2,
         {folder(Kind::tag("ft"), 1), folder(Kind::tag("e\u0301t"), 1)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SmartFolder::compute(folderMeetings(c.meetings), kFolderNow, c.calendar, c.limit),
                  c.expected)
            << c.name;
        EXPECT_EQ(SmartFolderTally(MeetingList(folderMeetings(c.meetings)))
                      .folders(kFolderNow, c.calendar, c.limit),
                  c.expected)
            << "tally, " << c.name;
    }
}

// A tally carried through a run of edits, one meeting at a time, counts what
// computing over the edited library counts after every step.
TEST(SmartFolderTally, FollowsEditsAsComputingAfreshWould) {
    const double today = utc(2026, 12, 14, 7, 0);
    std::vector<Meeting> library = folderMeetings({
        {"Beta", {"loan", "ops"}, today},
        {"Beta", {"loan"}, utc(2026, 12, 15, 8, 0)},
        {"Gamma", {"ops", "ops"}, std::nullopt, "Today, 09:15", true},
        {"General", {}, std::nullopt, "Yesterday, 16:00"},
        {"Delta", {"x"}, today},
    });
    SmartFolderTally tally{MeetingList(library)};
    struct Edit {
        const char* name;
        std::function<void(std::vector<Meeting>&)> apply;
        std::string id;
    };
    // The id must be in the list, since the result is dereferenced without a test against end().
    auto at = [](std::vector<Meeting>& meetings, const std::string& id) -> Meeting& {
        return *std::find_if(meetings.begin(), meetings.end(),
                             [&](const Meeting& m) { return m.id == id; });
    };
    // The edits build on each other, so their order matters: n must be added before its tags can
    // be cleared. Telling the tally about m3 again unchanged must not count it twice, and dropping
    // an id it does not hold must change nothing.
    const std::vector<Edit> edits = {
        {"star", [&](auto& l) { at(l, "m0").starred = true; }, "m0"},
        {"unstar the untimed one", [&](auto& l) { at(l, "m2").starred = false; }, "m2"},
        {"retemplate to General", [&](auto& l) { at(l, "m1").template_ = "General"; }, "m1"},
        {"retag",
         [&](auto& l) {
             // Listed twice, yet loan rises just from two meetings to three: m0, m1 and m4.
             at(l, "m4").tags = {"loan", "loan"};
         },
         "m4"},
        {"a start moves out of today",
         [&](auto& l) { at(l, "m0").startedAt = utc(2026, 1, 2, 3, 0); }, "m0"},
        {"a start given to an untimed one", [&](auto& l) { at(l, "m3").startedAt = today; }, "m3"},
        {"the same meeting told twice", [](auto&) {}, "m3"},
        {"removal",
         [&](auto& l) { std::erase_if(l, [](const Meeting& m) { return m.id == "m4"; }); }, "m4"},
        {"a new meeting",
         [&](auto& l) {
             Meeting m;
             m.id = "n";
             m.template_ = "Gamma";
             m.tags = {"new"};
             m.when = "Today, 08:00";
             l.push_back(m);
         },
         "n"},
        {"the last of a tag goes", [&](auto& l) { at(l, "n").tags = {}; }, "n"},
        {"an unknown one leaving", [](auto&) {}, "nobody"},
    };
    for (const Edit& edit : edits) {
        edit.apply(library);
        // Looked up after the edit, because adding or erasing can move the vector's elements. A
        // null pointer tells the tally that the meeting is gone.
        const auto found = std::find_if(library.begin(), library.end(),
                                        [&](const Meeting& m) { return m.id == edit.id; });
        tally.update(edit.id, found == library.end() ? nullptr : &*found);
        // One tally answers for both week starts, so it cannot hold week counts fixed to a single
        // calendar.
        for (const Calendar& calendar : {kBerlinUS, kBerlinDE}) {
            EXPECT_EQ(tally.folders(kFolderNow, calendar, 2),
                      SmartFolder::compute(library, kFolderNow, calendar, 2))
                << edit.name;
        }
    }
}

TEST(SmartFolderCompute, MatchesUsesTheSameRules) {
    const auto meetings = folderMeetings({{"Beta", {"loan"}, utc(2026, 12, 13, 11, 0)}});
    const Meeting& m = meetings.front();
    // The folders here carry a count of 0 and still match, so matching goes by kind and not by
    // count.
    EXPECT_TRUE(folder(Kind::thisWeek(), 0).matches(m, kFolderNow, kBerlinUS));
    EXPECT_FALSE(folder(Kind::thisWeek(), 0).matches(m, kFolderNow, kBerlinDE));
    EXPECT_FALSE(folder(Kind::today(), 0).matches(m, kFolderNow, kBerlinUS));
    EXPECT_TRUE(folder(Kind::template_("Beta"), 0).matches(m, kFolderNow, kBerlinUS));
    EXPECT_FALSE(folder(Kind::template_("beta"), 0).matches(m, kFolderNow, kBerlinUS));
    EXPECT_TRUE(folder(Kind::tag("loan"), 0).matches(m, kFolderNow, kBerlinUS));
    // The # belongs to the label, not to the tag's name.
    EXPECT_FALSE(folder(Kind::tag("#loan"), 0).matches(m, kFolderNow, kBerlinUS));
}

TEST(SmartFolderRecord, LabelsIdentifiersAndEquality) {
    struct Case {
        Kind kind;
        const char* label;
        const char* id;
        Icon icon;
    };
    const std::vector<Case> cases = {
        {Kind::today(), "Today", "today", Icon::today},
        {Kind::thisWeek(), "This Week", "week", Icon::dateRange},
        {Kind::starred(), "Starred", "starred", Icon::star},
        {Kind::template_("Stand-up"), "Stand-up", "template:Stand-up", Icon::category},
        {Kind::tag("loan-app"), "#loan-app", "tag:loan-app", Icon::sell},
    };
    for (const auto& c : cases) {
        const SmartFolder f(c.kind);
        EXPECT_EQ(f.label, c.label);
        EXPECT_EQ(f.id(), c.id);
        EXPECT_EQ(f.icon(), c.icon);
        EXPECT_EQ(f.count, 0);
    }
    const SmartFolder named(Kind::template_("Requirement workshop"), "Workshops", 3);
    EXPECT_EQ(named.label, "Workshops");
    EXPECT_EQ(named.id(), "template:Requirement workshop");

    const SmartFolder two = folder(Kind::today(), 2);
    const SmartFolder three = folder(Kind::today(), 3);
    // The count takes part in equality but not in the id, so a folder can be followed by id while
    // its count changes.
    EXPECT_NE(two, three);
    EXPECT_EQ(two.id(), three.id());
    EXPECT_NE(Kind::template_("a"), Kind::tag("a"));
    EXPECT_EQ(std::hash<SmartFolder>{}(two), std::hash<SmartFolder>{}(folder(Kind::today(), 2)));
}

}  // namespace
}  // namespace OrvoUI::Model
