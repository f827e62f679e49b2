// The sidebar outline as the settings keep it: what a settings file of each
// shape reads as, what is written and in which order, and the two plain
// steps behind the manual order (ranking a list, recording a move); then
// the writes the application model's change callback makes.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Settings.h"
#include "OrvoUI/Model/SidebarOutlineState.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;

namespace {

using Order = std::map<std::string, std::vector<std::string>>;

// Returns a path in a new, empty folder; the file is left for the test to write. The process ID in
// the name keeps parallel runs from deleting each other's folders.
std::filesystem::path outlineSettingsFile(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvo-outline-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "Orvo.json";
}

// The smallest item for the ordering tests: ordered is called on a list of these and needs nothing
// beyond the id.
struct OutlineItem {
    std::string id;
};

// Reduces items to their IDs in list order, so a result compares directly with a list of texts.
std::vector<std::string> outlineItemIDs(const std::vector<OutlineItem>& items) {
    std::vector<std::string> out;
    for (const OutlineItem& item : items) out.push_back(item.id);
    return out;
}

}  // namespace

TEST(SidebarOutlineSaved, EachKeyReadsOnItsOwnAndFallsBackToItsDefault) {
    struct Case {
        const char* what;
        const char* json;
        bool meetings;
        bool folders;
        std::set<std::string> expanded;
        Order order;
    };
    // A key whose value has the wrong type falls back alone, and the others still count. In the
    // row with the number 7, one bad list discards the whole order, "unfiled" included, while the
    // false flag and "f1" are kept. A 0 is no boolean, so that flag stays at its default, true.
    const Case cases[] = {
        {"fresh settings", "{}", true, true, {}, {}},
        {"stored flags",
         R"({"OrvoSidebarMeetingsExpanded": false,
                             "OrvoSidebarFoldersExpanded": false})",
         false,
         false,
         {},
         {}},
        {"a flag stored as a text or a number",
         R"({"OrvoSidebarMeetingsExpanded": "false",
                                                    "OrvoSidebarFoldersExpanded": 0})",
         true,
         true,
         {},
         {}},
        {"a doubled workspace id",
         R"({"OrvoSidebarExpandedFolderIDs": ["b", "a", "b"]})",
         true,
         true,
         {"a", "b"},
         {}},
        {"workspace ids that are not all texts",
         R"({"OrvoSidebarExpandedFolderIDs": ["a", 1]})",
         true,
         true,
         {},
         {}},
        {"an order",
         R"({"OrvoSidebarMeetingOrder": {"unfiled": ["m3", "m1"], "f1": []}})",
         true,
         true,
         {},
         Order{{"unfiled", {"m3", "m1"}}, {"f1", {}}}},
        {"an order with one list holding a number",
         R"({
             "OrvoSidebarMeetingsExpanded": false,
             "OrvoSidebarExpandedFolderIDs": ["f1"],
             "OrvoSidebarMeetingOrder": {"unfiled": ["m3", "m1"], "f1": ["m2", 7]}})",
         false,
         true,
         {"f1"},
         {}},
        {"an order that is a list", R"({"OrvoSidebarMeetingOrder": ["m1"]})", true, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = outlineSettingsFile("saved");
        // The unnamed stream closes at the end of this statement, so the whole text is on disk
        // before the store on the next line reads it.
        std::ofstream(path) << c.json;
        const FileSettings settings(path);
        const SidebarOutlineState state = SidebarOutlineState::saved(settings);
        EXPECT_EQ(state.meetingsExpanded, c.meetings);
        EXPECT_EQ(state.foldersExpanded, c.folders);
        EXPECT_EQ(state.expandedFolderIDs, c.expanded);
        EXPECT_EQ(state.meetingOrder, c.order);
        std::filesystem::remove_all(path.parent_path());
    }
}

TEST(SidebarOutlineSaved, SaveWritesAllFourKeysWithTheWorkspacesInByteOrder) {
    const auto path = outlineSettingsFile("save");
    // Only the folders flag is changed below; the meetings flag keeps its default, and the test
    // expects that default to be written as true.
    SidebarOutlineState state;
    state.foldersExpanded = false;
    // "Z" < "a" < "é" in UTF-8 bytes, as in code points.
    state.expandedFolderIDs = {"\xC3\xA9", "b", "a", "Z"};
    state.meetingOrder = {{"unfiled", {"m3", "m1"}}, {"f1", {}}};
    {
        // The block ends the store's life, which brings the values to disk before the file is
        // reopened.
        FileSettings settings(path);
        state.save(settings);
    }
    const FileSettings reopened(path);
    EXPECT_EQ(reopened.boolean(SidebarOutlineState::meetingsKey), true);
    EXPECT_EQ(reopened.boolean(SidebarOutlineState::foldersKey), false);
    EXPECT_EQ(reopened.stringArray(SidebarOutlineState::expandedFoldersKey),
              (std::vector<std::string>{"Z", "a", "b", "\xC3\xA9"}));
    // The full round trip, including "f1" with its empty list, which must not be dropped from the
    // order.
    EXPECT_EQ(SidebarOutlineState::saved(reopened), state);

    // Empty values are written too, never left out.
    MemorySettings memory;
    // A default state has no expanded folders and no order, so two of the four keys hold empty
    // values.
    SidebarOutlineState().save(memory);
    EXPECT_EQ(memory.keys(), (std::vector<std::string>{
                                 "OrvoSidebarExpandedFolderIDs", "OrvoSidebarFoldersExpanded",
                                 "OrvoSidebarMeetingOrder", "OrvoSidebarMeetingsExpanded"}));
    // Compares with an empty list, not with nullopt, which is what a key left out would give.
    EXPECT_EQ(memory.stringArray(SidebarOutlineState::expandedFoldersKey),
              std::vector<std::string>{});
    EXPECT_EQ(memory.stringListMap(SidebarOutlineState::meetingOrderKey), Order{});
    std::filesystem::remove_all(path.parent_path());
}

TEST(SidebarOutlineOrder, RanksTheSavedIdsFirstAndMovesRecordTheWholeList) {
    struct OrderCase {
        const char* what;
        Order saved;
        std::vector<std::string> items;
        std::vector<std::string> expected;
    };
    // Saved IDs come first in their saved order, then the remaining items in the order they were
    // passed: m3 and m1 lead, and m2 and m4 follow. A repeat in the saved list must not show an
    // item twice. With no entry for "k", or an empty one, the items keep their order.
    const OrderCase orders[] = {
        {"m3, m1 over m1 to m4",
         {{"k", {"m3", "m1"}}},
         {"m1", "m2", "m3", "m4"},
         {"m3", "m1", "m2", "m4"}},
        {"a repeated id keeps its first place",
         {{"k", {"m1", "m2", "m1"}}},
         {"m2", "m1"},
         {"m1", "m2"}},
        {"another list's order", {{"other", {"m2", "m1"}}}, {"m1", "m2"}, {"m1", "m2"}},
        {"an empty entry", {{"k", {}}}, {"m1", "m2"}, {"m1", "m2"}},
    };
    for (const OrderCase& c : orders) {
        SidebarOutlineState state;
        state.meetingOrder = c.saved;
        std::vector<OutlineItem> items;
        // Builds the items in the order of the case, since that order decides where unsaved ones
        // end up.
        for (const std::string& id : c.items) items.push_back({id});
        EXPECT_EQ(outlineItemIDs(state.ordered(items, "k")), c.expected) << c.what;
    }

    struct MoveCase {
        const char* what;
        std::string moved;
        std::optional<std::string> before;
        std::vector<std::string> expected;
    };
    // The list as the user sees it. A move starts from this and not from the saved order, so items
    // that were never ranked get a place too.
    const std::vector<std::string> shown{"m3", "m1", "m2", "m4"};
    // The moved ID is taken out first and then put in front of the target: without m4 the list is
    // m3, m1, m2, and placing m4 before m1 gives m3, m4, m1, m2. With no target, or one that is
    // not in the list, it goes to the end.
    const MoveCase moves[] = {
        {"m4 before m1", "m4", "m1", {"m3", "m4", "m1", "m2"}},
        {"no target", "m3", std::nullopt, {"m1", "m2", "m4", "m3"}},
        {"a target not shown", "m1", "gone", {"m3", "m2", "m4", "m1"}},
    };
    for (const MoveCase& c : moves) {
        SidebarOutlineState state;
        // "stale" is not among the shown items. It must disappear, because a move replaces the
        // whole entry for its key, while the entry for "other" stays as it was.
        state.meetingOrder = {{"k", {"stale"}}, {"other", {"x"}}};
        state.move(c.moved, c.before, shown, "k");
        EXPECT_EQ(state.meetingOrder.at("k"), c.expected) << c.what;
        EXPECT_EQ(state.meetingOrder.at("other"), std::vector<std::string>{"x"}) << c.what;
    }
}

TEST(SidebarOutlineOrder, EveryRealChangeOnTheModelIsWrittenAndAnEqualOneIsNot) {
    AppModelTesting testing;
    MemorySettings settings;
    int writes = 0;
    // Stands in for the application's own callback: it saves the outline to memory and counts the
    // calls, so the test can tell one write from two.
    hooksOf(*testing).onSidebarOutlineChange = [&](const SidebarOutlineState& outline) {
        outline.save(settings);
        ++writes;
    };
    // Keeps a copy of the starting state, to compare with after the two toggles.
    const SidebarOutlineState first = workspacesOf(*testing).sidebarOutline.get();
    Staging::update(workspacesOf(*testing).sidebarOutline,
                    [](SidebarOutlineState& o) { o.toggleFolder("f1"); });
    EXPECT_EQ(settings.stringArray(SidebarOutlineState::expandedFoldersKey),
              std::vector<std::string>{"f1"});
    Staging::update(workspacesOf(*testing).sidebarOutline,
                    [](SidebarOutlineState& o) { o.toggleFolder("f1"); });
    // Toggling the same folder twice leads back to the start. Both steps were real changes,
    // though, so two writes are expected, not none.
    EXPECT_EQ(workspacesOf(*testing).sidebarOutline.get(), first);
    EXPECT_EQ(writes, 2);
    // The second write must replace the stored "f1" with an empty list; a skipped write would
    // leave the folder expanded at the next start.
    EXPECT_EQ(settings.stringArray(SidebarOutlineState::expandedFoldersKey),
              std::vector<std::string>{});

    // Opening a section that is open already.
    Staging::update(workspacesOf(*testing).sidebarOutline,
                    [](SidebarOutlineState& o) { o.meetingsExpanded = true; });
    // The update ran but left the state equal to the one before, so the callback must not have
    // been called and the count stays at 2.
    EXPECT_EQ(writes, 2);
}
