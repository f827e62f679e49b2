/*
 * Checks how typing an @ leads to things that can be attached: finding the query at the end of a
 * text, listing matching workspaces, meetings and files, and deciding which files may be read. A
 * query found in the text filters the rows; a chosen workspace expands to its meetings, and folder
 * roots expand to the text files directly in them. The file tests work on real temporary folders
 * with symbolic links, because the result depends on where a path finally leads. Reading has its
 * own check, which applies the roots again to a single path.
 */
#include "OrvoUI/Model/MentionCatalog.h"

#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>

using namespace OrvoUI::Model;
namespace fs = std::filesystem;
using platform::testing::TemporaryFolder;

namespace {

// A store whose workspaces and AI permissions are plain public data, so a test can set them
// directly. Meetings still go through the base class.
class Store : public ContractKit::FakeMeetingStore {
  public:
    std::vector<MeetingFolder> folderList;
    std::set<std::string> allowed;

    std::vector<MeetingFolder> folders() const override { return folderList; }
    bool isAIAllowed(const std::string& id) const override { return allowed.contains(id); }

    // AI is allowed unless a test says otherwise, and a meeting without a start time is undated.
    void add(std::string id, std::string title, std::optional<std::string> folder = {},
             bool ai = true, std::optional<double> started = {}) {
        Meeting m;
        // Copied, not moved, because the id is needed again for the time text and the permission
        // set.
        m.id = id;
        m.title = std::move(title);
        m.when = "When " + id;
        m.folderID = std::move(folder);
        m.startedAt = started;
        if (ai) allowed.insert(id);
        addMeeting(std::move(m));
    }
};

std::vector<std::string> optionIDs(const std::vector<MentionOption>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.id());
    return out;
}

std::vector<std::string> names(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.filename().string());
    return out;
}

}  // namespace

// Only the last @ is looked at. It must stand at the start or after white space, and nothing after
// it may be white space. "@ok a@b" therefore has no query: its last sign follows a letter, and the
// search does not go back to the first.
TEST(MentionQuery, TheLastSignAfterWhiteSpaceWithNoWhiteSpaceAfterIt) {
    struct Case {
        std::string text;
        std::optional<std::string> query;
        std::string removed;
    };
    const std::vector<Case> cases = {
        {"@", "", ""},
        {"see @", "", "see "},
        {"see @road.map-v2!", "road.map-v2!", "see "},
        {"first\n@Bud", "Bud", "first\n"},
        {"tab\t@x", "x", "tab\t"},
        {"ideo\u3000@x", "x", "ideo\u3000"},  // an ideographic space is white space
        {"mail a@b", std::nullopt, "mail a@b"},
        {"year 2024@", std::nullopt, "year 2024@"},
        {"@one @two", "two", "@one "},
        {"@one two", std::nullopt, "@one two"},
        {"@one\n", std::nullopt, "@one\n"},
        {"@ok a@b", std::nullopt, "@ok a@b"},  // only the last sign counts
        {"no sign", std::nullopt, "no sign"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // An empty query and no query are different results: a bare @ is already active, with
        // nothing typed yet.
        EXPECT_EQ(MentionQuery::active(c.text), c.query) << c.text;
        // Removal cuts from the sign to the end and keeps the white space before it; a text
        // without an active query comes back unchanged.
        EXPECT_EQ(MentionQuery::removingActive(c.text), c.removed) << c.text;
    }
}

// Only the part after the last dot counts, so t.txt.gz is not text, and neither is a name with no
// extension or with nothing after the dot. The paths need not exist, as the name alone decides.
TEST(MentionFiles, TextExtensionsInAnyCase) {
    EXPECT_EQ(MentionFiles::textExtensions().size(), 26u);
    struct Case {
        std::string path;
        bool text;
    };
    const std::vector<Case> cases = {
        {"/a/notes.MD", true}, {"/a/b.Markdown", true}, {"/a/q.rtf", true},     {"/a/x.pdf", false},
        {"/a/README", false},  {"/a/archive.", false},  {"/a/t.txt.gz", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MentionFiles::isText(c.path), c.text) << c.path;
}

TEST(MentionCatalog, RowsMatchFoldedAnywhereAndLeaveOutTheCurrentAndAttached) {
    Store store;
    store.folderList = {{"f1", "Caf\xC3\xA9 team", {}, {}, 0}, {"f2", "Design", {}, {}, 1}};
    store.add("m1", "Weekly CAFE sync", "f1");
    store.add("m2", "Budget review", "f1", false);
    store.add("m3", "The caf\xC3\xA9 planning", std::nullopt);
    store.add("m4", "cafe current", "f1");
    const std::vector<fs::path> files = {"/home/u/Notes/cafe-menu.md", "/home/u/Notes/other.txt"};

    // The query is trimmed and folded for case and accents before matching. It is written as two
    // literals because a hex escape takes in every hex digit that follows, so F and E would
    // otherwise become part of it.
    const auto rows = MentionCatalog::options(store, "m4",
                                              " \tc\xC3\x81"
                                              "FE ",
                                              {}, files);
    // Workspaces come first, then meetings, then files. m4 matches too but is the current meeting,
    // and m2 does not contain the query.
    EXPECT_EQ(optionIDs(rows), (std::vector<std::string>{"folder:f1", "meeting:m1", "meeting:m3",
                                                         "file:/home/u/Notes/cafe-menu.md"}));
    EXPECT_EQ(rows[0].detail, "1 meeting with AI on");  // m4 is the current meeting
    EXPECT_TRUE(rows[0].available);
    EXPECT_EQ(rows[1].detail, "When m1");
    EXPECT_EQ(rows[3].detail, "Notes");

    // With an empty query everything matches, so what is left out here is left out for another
    // reason: m1 is already attached and m4 is current. Rows that cannot be used, such as m2 with
    // AI off, stay in the list and say why.
    const auto all = MentionCatalog::options(
        store, "m4", "", {SummaryMention::meeting("m1", "Weekly CAFE sync")}, files);
    EXPECT_EQ(optionIDs(all),
              (std::vector<std::string>{"folder:f1", "folder:f2", "meeting:m2", "meeting:m3",
                                        "file:/home/u/Notes/cafe-menu.md",
                                        "file:/home/u/Notes/other.txt"}));
    EXPECT_EQ(all[1].detail, "No meetings with AI on");
    EXPECT_FALSE(all[1].available);
    EXPECT_EQ(all[2].detail, "AI is off for this meeting");
    EXPECT_FALSE(all[2].available);
}

// Each kind has its own limit, so ten workspaces cannot push out the meetings or files.
TEST(MentionCatalog, RowsAreCappedThreeFiveThree) {
    Store store;
    std::vector<fs::path> files;
    for (int i = 0; i < 10; ++i) {
        store.add("m" + std::to_string(i), "Meeting " + std::to_string(i));
        store.folderList.push_back(
            {"f" + std::to_string(i), "Folder " + std::to_string(i), {}, {}, i});
        files.push_back("/r/file" + std::to_string(i) + ".txt");
    }
    const auto rows = MentionCatalog::options(store, "", "", {}, files);
    EXPECT_EQ(optionIDs(rows), (std::vector<std::string>{
                                   "folder:f0", "folder:f1", "folder:f2", "meeting:m0",
                                   "meeting:m1", "meeting:m2", "meeting:m3", "meeting:m4",
                                   "file:/r/file0.txt", "file:/r/file1.txt", "file:/r/file2.txt"}));
}

TEST(MentionCatalog, AWorkspaceStandsForItsFiveNewestAllowedMeetings) {
    Store store;
    store.folderList = {{"f", "Team", {}, {}, 0}};
    // Start times run from 100 to 106, so the newest five are a6 down to a2.
    for (int i = 0; i < 7; ++i) store.add("a" + std::to_string(i), "A", "f", true, 100.0 + i);
    store.add("undated", "U", "f");
    // This one and the two after it are dated later than the rest, so each would head the result
    // if its exclusion for permission, workspace or being current failed.
    store.add("off", "O", "f", false, 999);
    store.add("elsewhere", "E", "g", true, 999);
    store.add("current", "C", "f", true, 1000);

    const auto meetings = MentionCatalog::meetings("f", store, "current");
    std::vector<std::string> got;
    for (const auto& m : meetings) got.push_back(m.id);
    EXPECT_EQ(got, (std::vector<std::string>{"a6", "a5", "a4", "a3", "a2"}));
    // Eight meetings qualify, but the row states 5, the number that would actually be attached.
    EXPECT_EQ(MentionCatalog::options(store, "current", "team", {}, {})[0].detail,
              "5 meetings with AI on");

    // Undated meetings sort last, in the store's order.
    Store few;
    few.add("u1", "U", "f");
    few.add("d", "D", "f", true, 5);
    few.add("u2", "U", "f");
    got.clear();
    for (const auto& m : MentionCatalog::meetings("f", few, "")) got.push_back(m.id);
    EXPECT_EQ(got, (std::vector<std::string>{"d", "u1", "u2"}));
}

// Only files directly in a root are listed. Subfolders, hidden files, a folder with a text name,
// and links that lead outside or nowhere are left out, while a link to a file inside the root
// stays. A root that does not exist adds nothing and does not fail.
TEST(MentionCatalog, FilesOfFolderRootsStayInsideAndStopAtTheLimit) {
    TemporaryFolder tmp("orvo-mentions");
    tmp.write("outside/secret.txt", "s");
    tmp.write("Notes/b.md", "b");
    tmp.write("Notes/A.MD", "a");
    tmp.write("Notes/scan.pdf", "p");
    tmp.write("Notes/README", "r");
    tmp.write("Notes/.hidden.txt", "h");
    tmp.write("Notes/sub/deep.txt", "d");
    fs::create_directory(tmp / "Notes/folder.txt");
    fs::create_symlink(tmp / "outside/secret.txt", tmp / "Notes/leak.txt");
    fs::create_symlink(tmp / "Notes/b.md", tmp / "Notes/c-link.md");
    fs::create_symlink(tmp / "missing.txt", tmp / "Notes/dangling.txt");

    EXPECT_EQ(names(MentionCatalog::files({tmp / "Notes", tmp / "gone"}, 40)),
              (std::vector<std::string>{"A.MD", "b.md", "c-link.md"}));
    // Entries keep the path as listed, not the resolved one.
    EXPECT_EQ(MentionCatalog::files({tmp / "Notes"}, 40)[2], tmp / "Notes" / "c-link.md");

    // A link to the folder itself or a folder root reached through a link.
    fs::create_symlink(tmp / "Notes", tmp / "Linked");
    // The link is resolved for the root as well, or its files would seem to lie outside it. With a
    // limit of 1 the first name in order is returned, so sorting has to come before the cut, as a
    // folder is read in no fixed order.
    EXPECT_EQ(names(MentionCatalog::files({tmp / "Linked"}, 1)),
              (std::vector<std::string>{"A.MD"}));
}

TEST(MentionCatalog, LimitsAcrossRoots) {
    TemporaryFolder tmp("orvo-mentions");
    std::vector<fs::path> roots;
    for (const std::string dir : {"one", "two", "three"}) {
        for (int i = 0; i < 30; ++i) {
            char name[48];
            // Two digits make the order by name the same as the order by number, which the index
            // checks below rely on.
            std::snprintf(name, sizeof name, "%02d.txt", i);
            tmp.write(dir + "/" + name, "x");
        }
        roots.push_back(tmp / dir);
    }
    // The limit is shared by the roots in turn: 30 files from the first and 10 from the second,
    // and the third is not reached.
    const auto listed = MentionCatalog::files(roots, 40);
    ASSERT_EQ(listed.size(), 40u);
    EXPECT_EQ(listed[29], tmp / "one/29.txt");
    EXPECT_EQ(listed[30], tmp / "two/00.txt");
    EXPECT_EQ(listed[39], tmp / "two/09.txt");

    std::vector<fs::path> fileRoots;
    for (int i = 0; i < 45; ++i)
        fileRoots.push_back(tmp.write("files/f" + std::to_string(i) + ".md", "x"));
    fileRoots.push_back(tmp / "one");
    // Roots that are files themselves are not cut by the limit, so all 45 are listed. The folder
    // after them still adds its first file before the listing stops, which makes 46.
    const auto many = MentionCatalog::files(fileRoots, 40);
    ASSERT_EQ(many.size(), 46u);
    EXPECT_EQ(many[44], fileRoots[44]);
    EXPECT_EQ(many[45], tmp / "one/00.txt");
}

// The path is judged by where it leads at the moment of the call: the final target must be an
// existing text file that lies in a root folder or is itself a root. A file root allows that one
// file, not its neighbours.
TEST(MentionFiles, IsAllowedResolvesAtReadTime) {
    TemporaryFolder tmp("orvo-mentions");
    const auto inside = tmp.write("Notes/plan.md", "p");
    const auto outside = tmp.write("secret.txt", "s");
    const auto fileRoot = tmp.write("Desktop/todo.txt", "t");
    tmp.write("Notes/scan.pdf", "p");
    // The name begins with the name of the root folder, so a plain comparison of leading
    // characters would wrongly accept it.
    tmp.write("Notes2/x.txt", "x");
    fs::create_directory(tmp / "Notes/dir.txt");
    fs::create_symlink(outside, tmp / "Notes/leak.txt");
    // The link has a text name and its target lies inside the root, so only the extension of the
    // target can refuse it.
    fs::create_symlink(tmp / "Notes/scan.pdf", tmp / "Notes/scan.txt");
    const std::vector<fs::path> roots = {tmp / "Notes", fileRoot};

    struct Case {
        fs::path path;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {inside, true},
        {tmp / "Notes/../Notes/plan.md", true},
        {fileRoot, true},
        {outside, false},
        {tmp / "Notes/../secret.txt", false},
        {tmp / "Notes/leak.txt", false},
        {tmp / "Notes/dir.txt", false},
        {tmp / "Notes/scan.pdf", false},
        {tmp / "Notes/scan.txt", false},  // a text name for a PDF
        {tmp / "Notes2/x.txt", false},
        {tmp / "Desktop/other.txt", false},
        {tmp / "Notes/missing.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MentionFiles::isAllowed(c.path, roots), c.allowed) << c.path;
}
