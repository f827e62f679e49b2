// The sidebar's manual meeting order and the library's workspace groups, on
// the application model over the kit's fakes; the ordering rule itself on
// plain values; and the smart workspaces that narrow the library.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/SidebarOutlineState.h"
#include "OrvoUI/Model/SmartFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;

namespace {

// A bare id is enough for ordered() to rank, so the ordering rule can be tried on plain values
// with no model, store or meeting behind it.
struct OrderItem {
    std::string id;
};

std::vector<std::string> orderIDs(const std::vector<OrderItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.id);
    return out;
}

std::vector<std::string> sidebarMeetingIDs(const std::vector<Meeting>& meetings) {
    std::vector<std::string> out;
    for (const auto& m : meetings) out.push_back(m.id);
    return out;
}

// Library order, newest first: n1 n2 n3 in "a", u1 u2 unfiled, b1 in "b".
struct SidebarRig {
    AppModelTesting rig;
    // Counts runs of the outline hook. A move that is refused must leave it at 0, and one that is
    // taken must raise it by one.
    int outlineCalls = 0;

    // With withFolders false the meetings still carry the folder ids "a" and "b", but the store
    // holds no such workspaces. The grouping test uses this to see where meetings with an
    // unmatched folder end up.
    explicit SidebarRig(bool withFolders = true) {
        if (withFolders) {
            rig.store->addFolder({"a", "Alpha", std::nullopt, std::nullopt, 0});
            rig.store->addFolder({"b", "Beta", std::nullopt, std::nullopt, 1});
            rig.store->addFolder({"c", "Gamma", std::nullopt, std::nullopt, 2});
        }
        // The order of this table is the library order that the expected lists rest on. Taking the
        // rows of one folder from top to bottom gives its default list, for example n1, n2, n3 for
        // "a". Reordering a row changes many expectations below.
        for (const auto& [id, folder] :
             std::vector<std::pair<std::string, std::optional<std::string>>>{{"n1", "a"},
                                                                             {"u1", std::nullopt},
                                                                             {"n2", "a"},
                                                                             {"b1", "b"},
                                                                             {"u2", std::nullopt},
                                                                             {"n3", "a"}}) {
            Meeting meeting;
            meeting.id = id;
            meeting.folderID = folder;
            // One starred meeting lies in "a" and one is unfiled, while "b" has none, so a starred
            // filter empties a group that is otherwise present.
            meeting.starred = id == "n2" || id == "u2";
            rig.store->addMeeting(meeting);
        }
        // The hook keeps this rig's address, so a rig has to stay where it was built for as long
        // as its model may call the hook.
        hooksOf(*rig).onSidebarOutlineChange = [this](const SidebarOutlineState&) {
            ++outlineCalls;
        };
    }

    AppModel& operator*() const { return *rig.model; }
    AppModel* operator->() const { return rig.model.get(); }
    // Asks the model anew on each call, so a test can change the store or the outline and read the
    // list again through the same rig.
    std::vector<std::string> list(const FolderScope& scope) const {
        return sidebarMeetingIDs(workspacesOf(*rig).sidebarMeetings(scope));
    }
};

}  // namespace

TEST(SidebarOutlineState, OrdersByRankThenIncomingPlace) {
    struct Case {
        const char* what;
        // No value leaves the key "k" out of the map altogether, while an empty vector stores the
        // key with no ids. Both must leave the incoming order alone.
        std::optional<std::vector<std::string>> entry;
        std::vector<std::string> items;
        std::vector<std::string> expected;
    };
    // Ranked ids come first in the order of the entry, then the rest as they came in. With the
    // entry {c} and the items x, a, c, y, only c has a rank, so it goes to the front and x, a, y
    // keep their order.
    const Case cases[] = {
        {"no entry", {}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"empty entry", std::vector<std::string>{}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"full entry", std::vector<std::string>{"c", "a", "b"}, {"a", "b", "c"}, {"c", "a", "b"}},
        {"unranked follow in their order",
         std::vector<std::string>{"c"},
         {"x", "a", "c", "y"},
         {"c", "x", "a", "y"}},
        {"a repeated id keeps its first rank",
         std::vector<std::string>{"b", "a", "b"},
         {"a", "b"},
         {"b", "a"}},
        {"ids that match nothing are skipped",
         std::vector<std::string>{"gone", "b", "zz", "a"},
         {"a", "b", "c"},
         {"b", "a", "c"}},
    };
    for (const auto& c : cases) {
        SidebarOutlineState state;
        if (c.entry) state.meetingOrder["k"] = *c.entry;
        // A second list with the reverse order sits beside the tested one. If ordered() looked at
        // any key but "k", the cases without an entry would come out as c, b, a.
        state.meetingOrder["other"] = {"c", "b", "a"};
        std::vector<OrderItem> items;
        for (const auto& id : c.items) items.push_back({id});
        EXPECT_EQ(orderIDs(state.ordered(items, "k")), c.expected) << c.what;
    }
}

TEST(SidebarOrder, AListWithoutAnEntryIsNewestFirstAndNewcomersFollowTheStoredOnes) {
    SidebarRig s;
    EXPECT_EQ(s.list(FolderScope::folder("a")), (std::vector<std::string>{"n1", "n2", "n3"}));

    // The move turns the shown list n1, n2, n3 into n3, n1, n2 and stores ranks for all three,
    // which is why later arrivals can be told from stored meetings.
    workspacesOf(*s).moveSidebarMeeting("n3", "n1", FolderScope::folder("a"));
    EXPECT_EQ(s.list(FolderScope::folder("a")), (std::vector<std::string>{"n3", "n1", "n2"}));
    EXPECT_EQ(s.outlineCalls, 1);
    // b1 is newer than n2 and n3, yet lists below every stored entry.
    s.rig.store->moveMeeting("b1", "a");
    EXPECT_EQ(s.list(FolderScope::folder("a")), (std::vector<std::string>{"n3", "n1", "n2", "b1"}));
    // Moved away and back, a meeting takes its old place again.
    s.rig.store->moveMeeting("n1", "b");
    // Only the filing of n1 changed. Its rank stays in the entry for "a" and is passed over while
    // the meeting is elsewhere, which is what lets the next step bring it back between n3 and n2.
    EXPECT_EQ(s.list(FolderScope::folder("a")), (std::vector<std::string>{"n3", "n2", "b1"}));
    s.rig.store->moveMeeting("n1", "a");
    EXPECT_EQ(s.list(FolderScope::folder("a")), (std::vector<std::string>{"n3", "n1", "n2", "b1"}));
}

TEST(SidebarOrder, PlacesAMeetingBeforeATargetOrAtTheEnd) {
    struct Case {
        const char* what;
        std::string meeting;
        // No value asks for the end of the list. A target that the list does not contain is
        // treated the same way, so moving n1 before "zz" gives n2, n3, n1.
        std::optional<std::string> before;
        std::vector<std::string> expected;
        int calls;
    };
    // The two unknowns are handled differently: a moved meeting that is not in the list makes the
    // call do nothing, while a target that is not in the list still lets the move happen, to the
    // end.
    const Case cases[] = {
        {"on its own row", "n2", "n2", {"n1", "n2", "n3"}, 0},
        {"not in the list", "u1", "n1", {"n1", "n2", "n3"}, 0},
        {"unknown meeting", "zz", "n1", {"n1", "n2", "n3"}, 0},
        {"before the first", "n3", "n1", {"n3", "n1", "n2"}, 1},
        {"at the end", "n1", std::nullopt, {"n2", "n3", "n1"}, 1},
        {"before an unknown target", "n1", "zz", {"n2", "n3", "n1"}, 1},
        {"before a meeting of another list", "n2", "u1", {"n1", "n3", "n2"}, 1},
    };
    for (const auto& c : cases) {
        // Each case needs its own rig, since a stored order or a hook count left by one case would
        // change the next.
        SidebarRig s;
        workspacesOf(*s).moveSidebarMeeting(c.meeting, c.before, FolderScope::folder("a"));
        EXPECT_EQ(s.list(FolderScope::folder("a")), c.expected) << c.what;
        EXPECT_EQ(s.outlineCalls, c.calls) << c.what;
        // A refused move must not write the current order as an entry. Once stored, that order
        // would put later meetings at the bottom instead of in their newest-first place.
        EXPECT_EQ(workspacesOf(*s).sidebarOutline.get().meetingOrder.contains("a"), c.calls > 0)
            << c.what;
    }
}

TEST(SidebarOrder, TheUnfiledListIsKeyedUnfiledAndTakesAFormerWorkspacesMeetingsLast) {
    SidebarRig s;
    workspacesOf(*s).moveSidebarMeeting("u2", "u1", FolderScope::unfiled());
    // The whole map is compared, so an entry written under any further key would fail here as
    // well.
    EXPECT_EQ(workspacesOf(*s).sidebarOutline.get().meetingOrder,
              (std::map<std::string, std::vector<std::string>>{{"unfiled", {"u2", "u1"}}}));
    // Gives "a" the order n3, n1, n2 before it is deleted, so that the next list shows whether
    // that order travels with the meetings. It does not.
    workspacesOf(*s).moveSidebarMeeting("n3", "n1", FolderScope::folder("a"));

    workspacesOf(*s).deleteFolder("a");
    // The entry for "unfiled" ranks u2 and u1 only. The three meetings from "a" have no rank there
    // and follow in library order, n1, n2, n3.
    EXPECT_EQ(s.list(FolderScope::unfiled()),
              (std::vector<std::string>{"u2", "u1", "n1", "n2", "n3"}));
    // The deleted workspace's entry stays.
    EXPECT_TRUE(workspacesOf(*s).sidebarOutline.get().meetingOrder.contains("a"));
}

TEST(SidebarOrder, ADropFromAnotherListThenTheMoveLandsWhereItWasDropped) {
    SidebarRig s;
    // The drop has to come first, because it files b1 under "a", and moveSidebarMeeting ignores a
    // meeting that the scope's list does not hold. After the drop alone b1 would stand between n2
    // and n3.
    ASSERT_TRUE(workspacesOf(*s).dropMeetings({MeetingDrag::payload("b1")}, "a"));
    workspacesOf(*s).moveSidebarMeeting("b1", "n2", FolderScope::folder("a"));
    EXPECT_EQ(s.list(FolderScope::folder("a")), (std::vector<std::string>{"n1", "b1", "n2", "n3"}));
    EXPECT_EQ(s.list(FolderScope::folder("b")), std::vector<std::string>{});
}

TEST(SidebarOrder, AMeetingHiddenByAPendingDeletionComesBackInItsPlace) {
    SidebarRig s;
    // Stores n2, n3, n1, so the meeting that is hidden next stands in the middle and its return to
    // the right place can be seen.
    workspacesOf(*s).moveSidebarMeeting("n1", std::nullopt, FolderScope::folder("a"));
    // The pending set only filters what is listed. The stored order keeps n3 between n2 and n1, so
    // emptying the set restores the place with no further move.
    Staging::set(libraryOf(*s).pendingMeetingDeletions, std::set<std::string>{"n3"});
    EXPECT_EQ(s.list(FolderScope::folder("a")), (std::vector<std::string>{"n2", "n1"}));
    Staging::set(libraryOf(*s).pendingMeetingDeletions, std::set<std::string>{});
    EXPECT_EQ(s.list(FolderScope::folder("a")), (std::vector<std::string>{"n2", "n3", "n1"}));
}

TEST(SidebarOrder, TheLibraryGroupsByWorkspaceOnlyWhileItListsEveryMeeting) {
    using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // Reduces the groups to scope keys and meeting ids for comparison, and keeps apart two answers
    // that look alike: no value means the library is not grouped, an empty list means it is
    // grouped but has nothing to show.
    const auto groupsOf = [](const AppModel& model) -> std::optional<Groups> {
        const auto groups = workspacesOf(model).folderMeetingGroups();
        if (!groups) return std::nullopt;
        Groups out;
        for (const auto& g : *groups)
            out.push_back({outlineKey(g.scope), sidebarMeetingIDs(g.meetings)});
        return out;
    };

    SidebarRig s;
    // Workspace order, then unfiled; the empty workspace "c" gets no group,
    // and the sidebar's manual order does not apply here.
    workspacesOf(*s).moveSidebarMeeting("n3", "n1", FolderScope::folder("a"));
    EXPECT_EQ(groupsOf(*s.rig.model),
              (Groups{{"a", {"n1", "n2", "n3"}}, {"b", {"b1"}}, {"unfiled", {"u1", "u2"}}}));

    // The starred filter leaves n2 in "a" and u2 unfiled. Nothing in "b" passes, so its group
    // disappears instead of showing empty.
    Staging::set(libraryOf(*s).meetingsFolder, SmartFolder(SmartFolder::Kind::starred()));
    EXPECT_EQ(groupsOf(*s.rig.model), (Groups{{"a", {"n2"}}, {"unfiled", {"u2"}}}));
    Staging::set(libraryOf(*s).meetingsFolder, SmartFolder(SmartFolder::Kind::tag("none")));
    // No meeting has this tag, yet the answer is an empty list and not the missing value, since a
    // smart workspace alone does not end the grouping.
    EXPECT_EQ(groupsOf(*s.rig.model), Groups{});

    for (const auto& scope : {FolderScope::unfiled(), FolderScope::folder("a")}) {
        // The tag filter from above is still set and by itself gives an empty list. The missing
        // value expected here therefore comes from the narrowed scope.
        Staging::set(libraryOf(*s).libraryFolder, scope);
        EXPECT_EQ(workspacesOf(*s).folderMeetingGroups(), std::nullopt) << outlineKey(scope);
    }

    // With no workspaces in the store, all six meetings fall into the one unfiled group in library
    // order, though four of them name a folder.
    SidebarRig flat(false);
    EXPECT_EQ(groupsOf(*flat.rig.model),
              (Groups{{"unfiled", {"n1", "u1", "n2", "b1", "u2", "n3"}}}));
    AppModelTesting empty;
    EXPECT_EQ(workspacesOf(*empty).folderMeetingGroups(), std::vector<FolderMeetingGroup>{});
}

TEST(SmartFolder, MembershipLabelsAndIdentity) {
    // Thursday 13 June 2024, 12:00 UTC.
    const double now = 1'718'280'000;
    // The zone and locale are passed in along with the time, so the results do not depend on the
    // clock or the settings of the machine. In en_GB the week starts on Monday.
    const Calendar utc{"UTC", "en_GB"};
    struct Case {
        const char* what;
        SmartFolder::Kind kind;
        Meeting meeting;
        bool matches;
    };
    const auto started = [](double at) {
        Meeting m;
        m.startedAt = at;
        return m;
    };
    // Sets the date text and no start time, so a match has to come from the words, such as "Today"
    // or "Yesterday", and not from a timestamp.
    const auto shown = [](std::string when) {
        Meeting m;
        m.when = std::move(when);
        return m;
    };
    Meeting tagged;
    tagged.tags = {"ops", "q3"};
    tagged.template_ = "Standup";
    tagged.starred = true;
    // Seen from Thursday 13 June, three days back is Monday 10 June and three ahead is Sunday 16
    // June, the two ends of the week, and four back is the Sunday before it. Template names and
    // tags must match in case too, so "standup" and "Q3" fail.
    const Case cases[] = {
        {"today, earlier today", SmartFolder::Kind::today(), started(now - 11 * 3600), true},
        {"today, later today", SmartFolder::Kind::today(), started(now + 11 * 3600), true},
        {"today, yesterday", SmartFolder::Kind::today(), started(now - 13 * 3600), false},
        {"today, by its date text", SmartFolder::Kind::today(), shown("Today, 10:00"), true},
        {"today, yesterday's text", SmartFolder::Kind::today(), shown("Yesterday, 10:00"), false},
        {"week, Monday", SmartFolder::Kind::thisWeek(), started(now - 3 * 86400), true},
        {"week, later this week", SmartFolder::Kind::thisWeek(), started(now + 3 * 86400), true},
        {"week, last Sunday", SmartFolder::Kind::thisWeek(), started(now - 4 * 86400), false},
        {"week, yesterday's text", SmartFolder::Kind::thisWeek(), shown("Yesterday, 9:00"), true},
        {"week, an older text", SmartFolder::Kind::thisWeek(), shown("Mon 3 Jun"), false},
        {"starred", SmartFolder::Kind::starred(), tagged, true},
        {"not starred", SmartFolder::Kind::starred(), Meeting{}, false},
        {"template", SmartFolder::Kind::template_("Standup"), tagged, true},
        {"template, other case", SmartFolder::Kind::template_("standup"), tagged, false},
        {"tag", SmartFolder::Kind::tag("q3"), tagged, true},
        {"tag, absent", SmartFolder::Kind::tag("Q3"), tagged, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartFolder(c.kind).matches(c.meeting, now, utc), c.matches) << c.what;

    // Where the week starts is the locale's: Sunday 9 June and Monday 10 June.
    const double sunday = now - 4 * 86400;
    const double monday = now - 3 * 86400;
    // Sunday closes the earlier week where weeks start on Monday, and opens the same week as
    // Monday 10 June where they start on Sunday. The same two times therefore give opposite
    // answers.
    EXPECT_EQ(sameWeek(sunday, monday, utc), false);
    EXPECT_EQ(sameWeek(sunday, monday, Calendar{"UTC", "en_US"}), true);

    EXPECT_EQ(SmartFolder(SmartFolder::Kind::thisWeek()).label, "This Week");
    EXPECT_EQ(SmartFolder(SmartFolder::Kind::tag("ops")).label, "#ops");
    const auto labelled = SmartFolder(SmartFolder::Kind::template_("Standup"), "Daily", 4);
    EXPECT_EQ(labelled.label, "Daily");
    // The id comes from the kind and its value, not from the label, so renaming the entry to
    // "Daily" leaves its identity alone.
    EXPECT_EQ(labelled.id(), "template:Standup");
    EXPECT_EQ(SmartFolder(SmartFolder::Kind::thisWeek()).id(), "week");
    const auto today3 = SmartFolder(SmartFolder::Kind::today(), std::nullopt, 3);
    const auto today5 = SmartFolder(SmartFolder::Kind::today(), std::nullopt, 5);
    // The third argument takes part in equality but not in the id: 3 and 5 make two unequal values
    // that still name the same smart workspace.
    EXPECT_NE(today3, today5);
    EXPECT_EQ(today3.id(), today5.id());
}
