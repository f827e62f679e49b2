// The meetings screen's flat list read from the application model over the
// kit's store: grouped and flat forms in each layout with collapsed groups,
// the Unfiled group, smart workspaces, the empty notes; and the card grid's
// maths per width class.

#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/MeetingsFlattening.h"
#include "OrvoUI/Model/MeetingsLayout.h"

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

using ContractKit::AppModelTesting;

// The start time decides the place in the newest-first lists, so a larger number comes earlier.
// The title is derived from the id, and the fields not set here keep their defaults.
Meeting flatteningMeeting(std::string id, double startedAt, std::optional<std::string> folder,
                          bool starred = false) {
    Meeting m;
    m.id = std::move(id);
    m.title = "Meeting " + m.id;
    m.startedAt = startedAt;
    m.folderID = std::move(folder);
    m.starred = starred;
    return m;
}

// Each item as a short text: "G:<key>:<name>:<count>[:closed]", "C",
// "M:<id>", "K:<ids joined by ,>".
std::vector<std::string> shapeOf(const std::vector<MeetingsItem>& items) {
    std::vector<std::string> out;
    for (const MeetingsItem& item : items) {
        switch (item.kind) {
            case MeetingsItem::Kind::groupHeader:
                // The suffix appears only on a collapsed group, so expectations for open groups
                // stay short.
                out.push_back("G:" + item.groupKey + ":" + item.name + ":" +
                              std::to_string(item.count) + (item.expanded ? "" : ":closed"));
                break;
            case MeetingsItem::Kind::columnHeader:
                out.push_back("C");
                break;
            case MeetingsItem::Kind::meeting:
                // A meeting row carries its one meeting in the same list that a card row uses for
                // several; at() throws if that list is empty instead of reading past it.
                out.push_back("M:" + item.meetings.at(0).id);
                break;
            case MeetingsItem::Kind::cardRow: {
                std::string ids;
                // The comma goes before every id but the first, so a row with one card reads as
                // "K:m2".
                for (const Meeting& m : item.meetings) ids += (ids.empty() ? "" : ",") + m.id;
                out.push_back("K:" + ids);
                break;
            }
        }
    }
    return out;
}

// Two workspaces (Sales before Design), five meetings newest first: m1 and
// m4 in Sales, m2 starred in Design, m3 unfiled, m5 starred in a workspace
// that is gone.
struct FlatteningRig {
    AppModelTesting testing;

    FlatteningRig() {
        // By name Design would come before Sales, so Sales standing first in the expected lists
        // cannot come from alphabetical order.
        testing.store->addFolder(MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
        testing.store->addFolder(MeetingFolder{"f2", "Design", std::nullopt, std::nullopt, 1});
        testing.store->addMeeting(flatteningMeeting("m1", 500, "f1"));
        testing.store->addMeeting(flatteningMeeting("m2", 400, "f2", true));
        testing.store->addMeeting(flatteningMeeting("m3", 300, std::nullopt));
        testing.store->addMeeting(flatteningMeeting("m4", 200, "f1"));
        testing.store->addMeeting(flatteningMeeting("m5", 100, "gone", true));
    }

    // Runs the whole path from model to flat list and returns it in the short text form. The scope
    // and the smart workspace come from the model; layout, collapsed groups and column count are
    // set here.
    std::vector<std::string> flatten(MeetingsLayout layout, std::set<std::string> collapsed = {},
                                     int cardColumns = 2) {
        // Read anew on each call, so changes a test makes to the store or the selection beforehand
        // reach the list. The assignments below must follow, as they replace what was read.
        MeetingsFlattening::Input input = MeetingsFlattening::read(*testing.model);
        input.layout = layout;
        input.collapsed = std::move(collapsed);
        input.cardColumns = cardColumns;
        return shapeOf(MeetingsFlattening::flatten(input));
    }
};

using Shape = std::vector<std::string>;

// Without a scope the list is grouped: a header per workspace, then Unfiled, with each group's
// meetings newest first. With a scope it is flat, and only the list layout puts a column header on
// top. Collapsing drops a group's rows but keeps its header and full count. It has no effect on a
// flat list, which is why "f1" can be collapsed and its meetings still show, and a key that
// matches no group is ignored.
TEST(MeetingsFlattening, FormsLayoutsAndCollapsedGroups) {
    struct Case {
        const char* name;
        std::optional<FolderScope> scope;
        MeetingsLayout layout;
        std::set<std::string> collapsed;
        Shape expected;
    };
    const std::vector<Case> cases = {
        {"grouped list",
         std::nullopt,
         MeetingsLayout::list,
         {},
         {"G:f1:Sales:2", "M:m1", "M:m4", "G:f2:Design:1", "M:m2", "G:unfiled:Unfiled:2", "M:m3",
          "M:m5"}},
        {"grouped compact, Sales and Unfiled closed",
         std::nullopt,
         MeetingsLayout::compact,
         {"f1", "unfiled", "no-such-group"},
         {"G:f1:Sales:2:closed", "G:f2:Design:1", "M:m2", "G:unfiled:Unfiled:2:closed"}},
        {"grouped cards, two a row",
         std::nullopt,
         MeetingsLayout::cards,
         {},
         {"G:f1:Sales:2", "K:m1,m4", "G:f2:Design:1", "K:m2", "G:unfiled:Unfiled:2", "K:m3,m5"}},
        {"grouped cards, Design closed",
         std::nullopt,
         MeetingsLayout::cards,
         {"f2"},
         {"G:f1:Sales:2", "K:m1,m4", "G:f2:Design:1:closed", "G:unfiled:Unfiled:2", "K:m3,m5"}},
        {"flat list of Sales has the column header",
         FolderScope::folder("f1"),
         MeetingsLayout::list,
         {"f1"},
         {"C", "M:m1", "M:m4"}},
        {"flat compact of Unfiled holds the gone workspace's meeting",
         FolderScope::unfiled(),
         MeetingsLayout::compact,
         {},
         {"M:m3", "M:m5"}},
        {"flat cards", FolderScope::unfiled(), MeetingsLayout::cards, {}, {"K:m3,m5"}},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so a scope selected for one cannot carry over into the next.
        FlatteningRig rig;
        workspacesOf(*rig.testing.model).selectLibraryFolder(c.scope);
        EXPECT_EQ(rig.flatten(c.layout, c.collapsed), c.expected) << c.name;
    }
}

TEST(MeetingsFlattening, CardRowsHoldTheGridsColumns) {
    FlatteningRig rig;
    workspacesOf(*rig.testing.model).selectLibraryFolder(FolderScope::folder("f1"));
    // Added with start times 50 and 40, both older than m4 at 200, so they continue the list after
    // it. Four cards at three a row then give one full row and a short one that is not padded.
    rig.testing.store->addMeeting(flatteningMeeting("m6", 50, "f1"));
    rig.testing.store->addMeeting(flatteningMeeting("m7", 40, "f1"));
    EXPECT_EQ(rig.flatten(MeetingsLayout::cards, {}, 3), (Shape{"K:m1,m4,m6", "K:m7"}));
    EXPECT_EQ(rig.flatten(MeetingsLayout::cards, {}, 1), (Shape{"K:m1", "K:m4", "K:m6", "K:m7"}));
    // A count below one still lays one card a row.
    EXPECT_EQ(rig.flatten(MeetingsLayout::cards, {}, 0), (Shape{"K:m1", "K:m4", "K:m6", "K:m7"}));
}

// The Unfiled header is kept even when it is the only group, and a meeting whose workspace does
// not exist falls into it. The input is used exactly as read, so this also shows that a new model
// starts with rows rather than cards and with the group open.
TEST(MeetingsFlattening, NoWorkspacesIsOneUnfiledGroup) {
    AppModelTesting testing;
    testing.store->addMeeting(flatteningMeeting("a", 2, std::nullopt));
    testing.store->addMeeting(flatteningMeeting("b", 1, "gone"));
    MeetingsFlattening::Input input = MeetingsFlattening::read(*testing.model);
    EXPECT_EQ(shapeOf(MeetingsFlattening::flatten(input)),
              (Shape{"G:unfiled:Unfiled:2", "M:a", "M:b"}));
}

TEST(MeetingsFlattening, SmartWorkspaceKeepsOnlyMatchingGroupsWithTheirCounts) {
    FlatteningRig rig;
    // The filter is put into the library's state directly, with no scope selected, so the list
    // stays grouped. Only m2 and m5 are starred: Sales loses its header along with its rows, and
    // Unfiled counts 1 instead of 2 because m3 is filtered out.
    Staging::set(libraryOf(*rig.testing.model).meetingsFolder,
                 SmartFolder(SmartFolder::Kind::starred()));
    EXPECT_EQ(rig.flatten(MeetingsLayout::list),
              (Shape{"G:f2:Design:1", "M:m2", "G:unfiled:Unfiled:1", "M:m5"}));
}

TEST(MeetingsFlattening, KeysAndHeadersOfItems) {
    FlatteningRig rig;
    MeetingsFlattening::Input input = MeetingsFlattening::read(*rig.testing.model);
    input.layout = MeetingsLayout::cards;
    input.cardColumns = 1;
    const std::vector<MeetingsItem> items = MeetingsFlattening::flatten(input);
    // Three headers and, at one card a row, five card rows. By index: Sales at 0 with rows 1 and
    // 2, Design at 3 with row 4, Unfiled at 5 with rows 6 and 7.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].key, "group:f1");
    EXPECT_EQ(items[0].scope, FolderScope::folder("f1"));
    // A card row is keyed by its group and its number within that group, not by the meetings in
    // it, so the numbering starts again at 0 under each header.
    EXPECT_EQ(items[1].key, "cards:f1:0");
    EXPECT_EQ(items[2].key, "cards:f1:1");
    // Rows point back to the header they stand under; both rows of Sales name the same one.
    EXPECT_EQ(items[2].headerKey, "group:f1");
    EXPECT_EQ(items[5].key, "group:unfiled");
    EXPECT_EQ(items[5].scope, FolderScope::unfiled());
    EXPECT_EQ(items[7].headerKey, "group:unfiled");

    workspacesOf(*rig.testing.model).selectLibraryFolder(FolderScope::folder("f1"));
    // A fresh read replaces the card layout set above, so the flat list comes out as rows with a
    // column header: one header and two meetings.
    input = MeetingsFlattening::read(*rig.testing.model);
    const std::vector<MeetingsItem> flat = MeetingsFlattening::flatten(input);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[0].key, "columns");
    EXPECT_EQ(flat[1].key, "meeting:m1");
    EXPECT_EQ(flat[1].headerKey, "columns");
    // A flat list has no groups, so its rows have no group key, yet they still name the column
    // header as theirs.
    EXPECT_EQ(flat[1].groupKey, "");
}

// When nothing is shown, the flat list has no items at all, not even a column or group header, and
// the note takes its place. Each case first arranges the store so that its scope and filter match
// no meeting.
TEST(MeetingsFlattening, EmptyListsHaveNoHeadersAndTheirNote) {
    struct Case {
        const char* name;
        std::optional<FolderScope> scope;
        std::optional<SmartFolder> smart;
        MeetingsEmptyNote expected;
    };
    const std::string workspaceDetail =
        "Move a meeting here from its menu (right-click a row), drag a row onto the workspace, "
        "or pick the workspace on Home before you record.";
    // A smart workspace decides the note even when a scope is set as well. A workspace that no
    // longer exists takes the name Unfiled but keeps the workspace advice, because the scope
    // itself is not the unfiled one. Names with right-to-left letters or direction controls are
    // wrapped in U+2068 and U+2069, which isolate their direction from the sentence; a plain name
    // such as Empty is left as it is. For a tag the # sits inside the isolate.
    const std::vector<Case> cases = {
        {"all meetings",
         std::nullopt,
         std::nullopt,
         {"No meetings yet",
          "Recorded meetings appear here, with their transcript, summary and action items."}},
        {"unfiled",
         FolderScope::unfiled(),
         std::nullopt,
         {"No unfiled meetings", "Every meeting is in a workspace."}},
        {"a workspace",
         FolderScope::folder("f9"),
         std::nullopt,
         {"No meetings in Empty", workspaceDetail}},
        {"a workspace that is gone",
         FolderScope::folder("gone"),
         std::nullopt,
         {"No meetings in Unfiled", workspaceDetail}},
        {"a smart workspace over a scope",
         FolderScope::folder("f9"),
         SmartFolder(SmartFolder::Kind::tag("x")),
         {"No meetings in #x",
          "Meetings move in and out of smart workspaces as you record, star and tag them."}},
        // A right-to-left name would otherwise pull the sentence's end
        // around, and an override in it would turn what follows.
        {"a right-to-left workspace",
         FolderScope::folder("f8"),
         std::nullopt,
         {"No meetings in \u2068\u05EA\u05DB\u05E0\u05D5\u05DF\u2069", workspaceDetail}},
        {"a workspace with an override",
         FolderScope::folder("f7"),
         std::nullopt,
         {"No meetings in \u2068a\u202Eb\u202Cc\u2069", workspaceDetail}},
        {"a right-to-left tag",
         std::nullopt,
         SmartFolder(SmartFolder::Kind::tag("\u0648\u0633\u0645")),
         {"No meetings in \u2068#\u0648\u0633\u0645\u2069",
          "Meetings move in and out of smart workspaces as you record, star and tag them."}},
    };
    for (const Case& c : cases) {
        AppModelTesting testing;
        testing.store->addFolder(MeetingFolder{"f9", "Empty", std::nullopt, std::nullopt, 0});
        testing.store->addFolder(
            MeetingFolder{"f8", "\u05EA\u05DB\u05E0\u05D5\u05DF", std::nullopt, std::nullopt, 1});
        testing.store->addFolder(
            MeetingFolder{"f7", "a\u202Eb\u202Cc", std::nullopt, std::nullopt, 2});
        testing.store->addMeeting(flatteningMeeting("other", 1, std::nullopt));
        // The one meeting starts out unfiled, so a workspace scope is empty without further work.
        // For the unfiled scope it has to move into a workspace first.
        if (c.scope && !c.scope->isUnfiled()) {
            workspacesOf(*testing.model).selectLibraryFolder(c.scope);
        } else if (c.scope) {
            testing.store->moveMeeting("other", "f9");
            workspacesOf(*testing.model).selectLibraryFolder(c.scope);
        }
        // Without a scope every meeting in the store would count, so the store itself must be
        // emptied.
        if (!c.scope) testing.store->deleteMeeting("other");
        Staging::set(libraryOf(*testing.model).meetingsFolder, c.smart);
        const MeetingsFlattening::Input input = MeetingsFlattening::read(*testing.model);
        // Counted after scope and filter, so it is 0 even in the cases where the store still holds
        // the meeting.
        EXPECT_EQ(input.shownCount(), 0u) << c.name;
        EXPECT_TRUE(MeetingsFlattening::flatten(input).empty()) << c.name;
        EXPECT_EQ(MeetingsEmptyNote::of(c.scope, c.smart,
                                        workspacesOf(*testing.model).folderLabel(c.scope)),
                  c.expected)
            << c.name;
    }
}

// As many columns are used as fit at the class's minimum width with 12 between cards, and the
// cards then share the space. At S, 959 leaves 927 after the paddings; three cards of 240 and two
// gaps need 744, four would need 996, so there are three. The widths come in pairs around the
// class limits 700, 960 and 1280, where paddings and minimum can change.
TEST(MeetingsGrid, CardWidthsStayInTheirClassesRange) {
    struct Case {
        double width;
        SizeClass sizeClass;
        int columns;
    };
    // Page paddings: 16 at XS and S, 20 at M, 24 at L and XL.
    const std::vector<Case> cases = {
        {272, SizeClass::xs, 1},  {524, SizeClass::xs, 2}, {699, SizeClass::xs, 2},
        {700, SizeClass::s, 2},   {959, SizeClass::s, 3},  {960, SizeClass::m, 3},
        {1279, SizeClass::m, 4},  {1280, SizeClass::l, 4}, {1679, SizeClass::l, 5},
        {2400, SizeClass::xl, 7},
    };
    for (const Case& c : cases) {
        const MeetingsGrid grid = MeetingsGrid::of(c.width, c.sizeClass);
        const double available = c.width - 2 * padX(c.sizeClass);
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        // Holds only while at least one card of minimum width fits, so the narrower page is
        // checked separately below.
        EXPECT_GE(grid.cardWidth, MeetingsGrid::minimumCardWidth(c.sizeClass)) << c.width;
        EXPECT_LE(grid.cardWidth, 420) << c.width;
        // One gap fewer than there are columns. The small allowance covers rounding when the width
        // does not divide evenly.
        EXPECT_LE(grid.columns * grid.cardWidth + (grid.columns - 1) * 12, available + 1e-9)
            << c.width;
    }
    EXPECT_EQ(MeetingsGrid::minimumCardWidth(SizeClass::s), 240);
    EXPECT_EQ(MeetingsGrid::minimumCardWidth(SizeClass::m), 290);
    // Wider than the maximum allows: the cards stop at 420 and lead.
    EXPECT_EQ(MeetingsGrid::of(1000 + 32, SizeClass::xs), (MeetingsGrid{4, 241}));
    // Two cards of 290 and a gap need 592, but only 580 is available, so there is one column, and
    // its card stops at 420 instead of filling the page. In the line above, 1000 less three gaps
    // is 964, shared by four cards of 241.
    EXPECT_EQ(MeetingsGrid::of(580 + 40, SizeClass::m), (MeetingsGrid{1, 420}));
    // Narrower than one card: one card of the whole width.
    EXPECT_EQ(MeetingsGrid::of(200, SizeClass::xs), (MeetingsGrid{1, 168}));
}

// 138 is the floor, which also gives an empty row its height. Above it the tallest card decides,
// and its fraction is kept rather than rounded.
TEST(MeetingsGrid, RowIsAsHighAsItsTallestCard) {
    EXPECT_EQ(MeetingsGrid::rowHeight({}), 138);
    EXPECT_EQ(MeetingsGrid::rowHeight({120, 100}), 138);
    EXPECT_EQ(MeetingsGrid::rowHeight({140, 156.5, 138}), 156.5);
}

// Only the exact lower-case texts are recognised. A missing, unknown or differently capitalised
// value falls back to the list instead of failing.
TEST(MeetingsFlattening, StoredLayoutsStartAsTheyWereLeft) {
    const std::vector<std::pair<std::optional<std::string>, MeetingsLayout>> cases = {
        {std::nullopt, MeetingsLayout::list}, {"list", MeetingsLayout::list},
        {"cards", MeetingsLayout::cards},     {"compact", MeetingsLayout::compact},
        {"bogus", MeetingsLayout::list},      {"Cards", MeetingsLayout::list},
        {"", MeetingsLayout::list},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(storedMeetingsLayout(stored), expected) << stored.value_or("(none)");
    }
}

}  // namespace
}  // namespace OrvoUI::Model
