/*
 * Checks the rules that workspace names, meeting filters and drag payloads follow, mostly through
 * tables of input and expected result. The name tests go from cleaning up a typed name, through
 * refusing a reserved or taken one, to finding a free variant. The scope test runs one small set
 * of meetings through counting, filtering and single-meeting membership, which have to agree with
 * each other. Small builders supply the test data, and the tests share no state, so they can run
 * in any order.
 */
#include "OrvoUI/Model/MeetingFolder.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

namespace {

Meeting meeting(std::string id, std::optional<std::string> folder) {
    Meeting m;
    m.id = std::move(id);
    m.folderID = std::move(folder);
    return m;
}

// The values are positional, so they must follow the field order of MeetingFolder.
MeetingFolder folder(std::string id, std::string name) {
    return {std::move(id), std::move(name), {}, {}, 0};
}

std::vector<std::string> meetingIDs(const std::vector<Meeting>& meetings) {
    std::vector<std::string> out;
    for (const auto& m : meetings) out.push_back(m.id);
    return out;
}

}  // namespace

TEST(FolderName, Normalisation) {
    struct Case {
        std::string name;
        std::optional<std::string> normalized;
    };
    // Runs of whitespace, including CR LF and U+2028, collapse to one space, and a blank name
    // gives nullopt. The limit is 60 characters: 59 a's, a space and ten b's are cut after the
    // space, which is then trimmed, leaving 59. An e with a combining accent counts as one
    // character, so 59 x's still fit after it.
    const std::vector<Case> cases = {
        {" \t\n ", std::nullopt},
        {"", std::nullopt},
        {"  Design   review  ", "Design review"},
        {"Design\r\nreview\xE2\x80\xA8x", "Design review x"},
        {std::string(70, 'a'), std::string(60, 'a')},
        {std::string(59, 'a') + " " + std::string(10, 'b'), std::string(59, 'a')},
        {"e\xCC\x81" + std::string(65, 'x'),
         "e\xCC\x81" + std::string(59, 'x')},  // characters, not code points
    };
    for (const auto& c : cases) EXPECT_EQ(FolderName::normalized(c.name), c.normalized) << c.name;
}

TEST(FolderName, Problems) {
    const std::vector<MeetingFolder> folders = {folder("f1", "Design"),
                                                folder("f2", "Caf\xC3\xA9")};
    struct Case {
        std::string name;
        std::optional<std::string> except;
        std::optional<std::string> message;
    };
    // No message means the name is acceptable. The except id lets a workspace keep its own name:
    // "design" passes for f1 but still clashes with f1 when f2 is excepted. Messages quote the
    // name after whitespace cleanup, in the case it was typed.
    const std::vector<Case> cases = {
        {"  ", std::nullopt, "Enter a name."},
        {"unfiled", std::nullopt, "\u201Cunfiled\u201D is reserved. Choose another name."},
        {"UNFILED", std::nullopt, "\u201CUNFILED\u201D is reserved. Choose another name."},
        {"All Meetings", std::nullopt,
         "\u201CAll Meetings\u201D is reserved. Choose another name."},
        {"  All   meetings ", std::nullopt,
         "\u201CAll meetings\u201D is reserved. Choose another name."},
        {"design", "f1", std::nullopt},
        {"design", std::nullopt, "A workspace named \u201Cdesign\u201D already exists."},
        {"design", "f2", "A workspace named \u201Cdesign\u201D already exists."},
        {"CAFE", std::nullopt, "A workspace named \u201CCAFE\u201D already exists."},
        {"Research", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderName::problem(c.name, folders, c.except), c.message) << c.name;
    EXPECT_TRUE(FolderName::same("Caf\xC3\xA9", "cafe"));
    // The literal is split because c is a hex digit and would otherwise be read as part of the
    // \xA9 escape. The first letter, U+0110, has no Unicode decomposition, so removing combining
    // marks alone would not make it match d.
    EXPECT_TRUE(
        FolderName::same("\xC4\x90\xE1\xBB\xA9"
                         "c",
                         "duc"));
    EXPECT_FALSE(FolderName::same("cafe", "caff"));
}

TEST(FolderName, UniqueNames) {
    // Numbering starts at 2, and taken names are matched without regard to case, so "new workspace
    // 2" pushes the result to 3.
    EXPECT_EQ(FolderName::unique("New workspace", {"New workspace", "new workspace 2"}),
              "New workspace 3");
    EXPECT_EQ(FolderName::unique("New workspace", {"Other"}), "New workspace");
    EXPECT_EQ(FolderName::unique("Caf\xC3\xA9", {"cafe", "CAFE 2"}), "Caf\xC3\xA9 3");
}

TEST(FolderScopes, CountsFiltersAndMembershipAgree) {
    const std::vector<Meeting> meetings = {meeting("m1", "a"), meeting("m2", "a"),
                                           meeting("m3", "z"), meeting("m4", std::nullopt)};
    const std::vector<MeetingFolder> folders = {folder("a", "A")};
    // The meeting m3 names a folder that is not in the list, so it joins m4 in the unfiled count
    // and "z" gets no entry in byFolder.
    const FolderCounts counts(meetings, folders);
    EXPECT_EQ(counts.all, 4);
    EXPECT_EQ(counts.unfiled, 2);
    EXPECT_EQ(counts.byFolder, (std::map<std::string, std::int64_t>{{"a", 2}}));
    EXPECT_EQ(counts.count(std::nullopt), 4);
    EXPECT_EQ(counts.count(FolderScope::unfiled()), 2);
    EXPECT_EQ(counts.count(FolderScope::folder("a")), 2);
    EXPECT_EQ(counts.count(FolderScope::folder("z")), 0);

    struct Case {
        std::optional<FolderScope> scope;
        std::vector<std::string> meetings;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {"m1", "m2", "m3", "m4"}},
        {FolderScope::unfiled(), {"m3", "m4"}},
        {FolderScope::folder("a"), {"m1", "m2"}},
        {FolderScope::folder("z"), {}},
    };
    for (const auto& c : cases) {
        const std::vector<Meeting> filtered = inFolder(meetings, c.scope, folders);
        EXPECT_EQ(meetingIDs(filtered), c.meetings);
        // A list given up is narrowed the same way.
        EXPECT_EQ(inFolder(std::vector<Meeting>(meetings), c.scope, folders), filtered);
        // An empty scope means all meetings and cannot be dereferenced for the membership check
        // below.
        if (!c.scope) continue;
        EXPECT_EQ(static_cast<std::int64_t>(filtered.size()), counts.count(c.scope));
        // Membership of one meeting gives the same answer as the filter: the
        // meeting of the deleted workspace "z" is unfiled.
        for (const Meeting& m : meetings) {
            const bool listed =
                std::find(c.meetings.begin(), c.meetings.end(), m.id) != c.meetings.end();
            EXPECT_EQ(contains(*c.scope, m, folders), listed) << m.id;
        }
    }
    // With no folders left, even m1 and m2 count as unfiled.
    EXPECT_EQ(meetingIDs(inFolder(meetings, FolderScope::unfiled(), {})),
              (std::vector<std::string>{"m1", "m2", "m3", "m4"}));
    EXPECT_EQ(FolderCounts(meetings, {}), (FolderCounts(meetings, {})));
}

TEST(FolderScopes, OutlineKeysAndDragPayloads) {
    // A scope holding nullopt means unfiled, unlike an absent scope, which means no filter.
    EXPECT_EQ(outlineKey(FolderScope{std::nullopt}), "unfiled");
    EXPECT_TRUE(FolderScope{std::nullopt}.isUnfiled());
    EXPECT_EQ(outlineKey(FolderScope::folder("f7")), "f7");
    EXPECT_EQ(MeetingDrag::payload("m1"), "orvo-meeting:m1");
    EXPECT_EQ(MeetingDrag::meetingID("orvo-meeting:m1"), "m1");
    // A bare prefix yields an empty id, not nullopt, while a prefix in another case is rejected.
    EXPECT_EQ(MeetingDrag::meetingID("orvo-meeting:"), "");
    EXPECT_EQ(MeetingDrag::meetingID("ORVO-MEETING:m1"), std::nullopt);
    EXPECT_EQ(MeetingDrag::meetingID("orvo-speaker:s1"), std::nullopt);
}

TEST(MeetingFolder, EqualityAndHashing) {
    MeetingFolder a{"f", "A", std::nullopt, std::string("star"), 2};
    MeetingFolder b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<MeetingFolder>()(a), std::hash<MeetingFolder>()(b));
    b.color = "";
    EXPECT_NE(a, b);
    // Unequal values may share a hash in general; this expects color to contribute to it.
    EXPECT_NE(std::hash<MeetingFolder>()(a), std::hash<MeetingFolder>()(b));
}
