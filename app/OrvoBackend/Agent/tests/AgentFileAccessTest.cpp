/*
 * Pins down what granted roots allow when files are resolved, listed, read, converted and
 * searched, using real files, links and pipes in temporary folders. A Tree lays out granted and
 * outside files, access() builds the object under test over it, and failureOf turns a thrown Error
 * into a value that can be compared. The swap tests change the disk from the beforeOpen hook,
 * between the path check and the open. They and the hard link test run with beneathSyscall on and
 * off, since both settings must give the same answers.
 */
#include "OrvoBackend/Agent/AgentFileAccess.h"

#include "Text/Text.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

using OrvoBackend::Agent::AgentFileAccess;
using Failure = AgentFileAccess::Failure;
using platform::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// Gives nullopt when the call returns normally, so comparing with an expected Failure also fails
// when nothing was thrown. Any other exception type passes through and fails the test by itself.
template <class F>
std::optional<Failure> failureOf(F&& call) {
    try {
        call();
    } catch (const AgentFileAccess::Error& error) {
        return error.failure();
    }
    return std::nullopt;
}

// Roots Notes/ and the file root Desktop/plan.txt, with Notes2/ beside them
// and secrets outside.
struct Tree {
    TemporaryFolder tmp{"orvo-agent-files"};
    fs::path notes, plan;

    Tree() {
        tmp.write("secret.txt", "outside secret");
        tmp.write("outside/x.txt", "outside x");
        tmp.write("Notes2/x.txt", "sibling");
        tmp.write("Desktop/other.txt", "other");
        plan = tmp.write("Desktop/plan.txt", "the plan");
        tmp.write("Notes/a.txt", "note a");
        tmp.write("Notes/scratch/x.txt", "scratch x");
        tmp.write("Notes/.env", "TOKEN=1");
        tmp.write("Notes/a/.git/config", "[core]");
        // resolve() answers canonical paths, and the temporary folder may itself lie below a link,
        // so expected values are built on the canonical form. Notes must already exist here, which
        // the writes above see to.
        notes = fs::canonical(tmp / "Notes");
        fs::create_symlink(tmp / "outside", notes / "out-link");
        // hop1 is made before its target exists, which a symlink allows. The chain runs hop1,
        // hop2, secret.txt, so a check of the first target alone would still see a path inside
        // Notes.
        fs::create_symlink(notes / "hop2", notes / "hop1");
        fs::create_symlink(tmp / "secret.txt", notes / "hop2");
        // A relative target is taken from the folder holding the link, so this one ends at
        // Notes/scratch/x.txt and stays inside the root.
        fs::create_symlink("scratch/x.txt", notes / "inner-link.txt");
    }

    // The roots go in as plain temporary paths, not canonical ones, so the tests also cover their
    // being made canonical.
    AgentFileAccess access(AgentFileAccess::Options options = {}) const {
        return AgentFileAccess({tmp / "Notes", tmp / "Desktop/plan.txt"}, std::move(options));
    }
};

}  // namespace

TEST(AgentFileAccess, ResolvingStaysInsideTheRoots) {
    Tree tree;
    const auto access = tree.access();
    const std::string longPath(1025, 'a');
    struct Case {
        std::string path;
        std::optional<Failure> failure;
        fs::path resolved;
    };
    // Relative paths are looked up below Notes, while "plan.txt" is found by the file root's own
    // name. Its neighbour other.txt stays refused, so granting a file does not grant its folder.
    // Notes2 begins with the same letters as Notes, which catches a plain string prefix check.
    // plans/q3.md is inside but missing, hence notFound. The "a\0b" case passes its length, as the
    // string would otherwise end at the zero byte.
    const std::vector<Case> cases = {
        {"../secret.txt", Failure::notGranted, {}},
        {"/etc/hosts", Failure::notGranted, {}},
        {"out-link/x.txt", Failure::notGranted, {}},
        {"hop1", Failure::notGranted, {}},
        {"inner-link.txt", std::nullopt, tree.notes / "scratch/x.txt"},
        {"  a.txt\n", std::nullopt, tree.notes / "a.txt"},
        {"scratch/../a.txt", std::nullopt, tree.notes / "a.txt"},
        {"plans/q3.md", Failure::notFound, {}},
        {(tree.notes / "a.txt").string(), std::nullopt, tree.notes / "a.txt"},
        {"plan.txt", std::nullopt, fs::canonical(tree.plan)},
        {"other.txt", Failure::notGranted, {}},
        {(tree.tmp / "Notes2/x.txt").string(), Failure::notGranted, {}},
        {".env", Failure::notGranted, {}},
        {"a/.git/config", Failure::notGranted, {}},
        {std::string("a\0b", 3), Failure::notGranted, {}},
        {longPath, Failure::notGranted, {}},
        {" \t\n", Failure::notGranted, {}},
        {"~nobody/x", Failure::notGranted, {}},
    };
    for (const auto& c : cases) {
        if (c.failure) {
            EXPECT_EQ(failureOf([&] { access.resolve(c.path); }), c.failure) << c.path;
        } else {
            EXPECT_EQ(access.resolve(c.path), c.resolved) << c.path;
        }
    }
    // The same access object refused this path a moment ago, so finding it now shows that a failed
    // lookup is not remembered.
    tree.tmp.write("Notes/plans/q3.md", "q3");
    EXPECT_EQ(access.resolve("plans/q3.md"), tree.notes / "plans/q3.md");

    // "~" expands to the home folder; inside a root it is accepted.
    const char* home = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = home ? home : "";
    ::setenv("HOME", tree.tmp.path().c_str(), 1);
    EXPECT_EQ(access.resolve("~/Notes/a.txt"), tree.notes / "a.txt");
    EXPECT_EQ(failureOf([&] { access.resolve("~/secret.txt"); }), Failure::notGranted);
    ::setenv("HOME", saved.c_str(), 1);

    // The root itself counts as contained, not just what lies below it.
    EXPECT_TRUE(access.contains(tree.notes));
    EXPECT_FALSE(access.contains(fs::canonical(tree.tmp / "Notes2")));
}

TEST(AgentFileAccess, ADeletedRootUsesItsParent) {
    Tree tree;
    tree.tmp.write("Desktop/gone.txt", "x");
    const AgentFileAccess access({tree.tmp / "Desktop/gone.txt"});
    // Removed only after the access object was made, so the root was a real file when it was
    // granted. Its name must still be known, giving notFound, while plan.txt in the same folder
    // stays refused: losing the file must not widen the grant to its parent.
    fs::remove(tree.tmp / "Desktop/gone.txt");
    EXPECT_EQ(failureOf([&] { access.resolve("gone.txt"); }), Failure::notFound);
    EXPECT_EQ(failureOf([&] { access.resolve("plan.txt"); }), Failure::notGranted);
}

TEST(AgentFileAccess, AFolderSwappedForALinkAfterTheCheckIsNeverFollowed) {
    for (const bool beneath : {true, false}) {
        Tree tree;
        tree.tmp.write("outside/scratch/x.txt", "OUTSIDE CONTENT");
        AgentFileAccess::Options options;
        options.beneathSyscall = beneath;
        // The real folder is moved away and a link of the same name takes its place, leading to a
        // folder that also holds x.txt. Following the link would therefore succeed and return the
        // outside content. The hook has no guard, so a second call would throw from the rename.
        options.beforeOpen = [&](const fs::path&) {
            fs::rename(tree.notes / "scratch", tree.tmp / "moved");
            fs::create_symlink(tree.tmp / "outside/scratch", tree.notes / "scratch");
        };
        const auto access = tree.access(options);
        std::optional<AgentFileAccess::Text> text;
        const auto failure = failureOf([&] { text = access.read("scratch/x.txt"); });
        EXPECT_EQ(failure, Failure::notGranted) << "beneath " << beneath;
        // The streamed text is evaluated only when the expectation fails, which is exactly when
        // the optional holds a value.
        EXPECT_FALSE(text) << text->text;
    }
}

// The roots themselves swapped after the value was made: the folder root for
// a link to another folder, and the file root's folder for a link to one
// holding a file of the same name.
TEST(AgentFileAccess, ARootSwappedForALinkIsNeverFollowed) {
    struct Case {
        std::string path;
        std::string moved;  // below the temporary folder
        std::string target;
    };
    const std::vector<Case> cases = {{"a.txt", "Notes", "outside"},
                                     {"plan.txt", "Desktop", "elsewhere"}};
    for (const bool beneath : {true, false}) {
        for (const bool converted : {false, true}) {
            for (const auto& c : cases) {
                Tree tree;
                // Puts a file of the requested name at the link's target, such as outside/a.txt or
                // elsewhere/plan.txt, so that following the link would find something to read.
                tree.tmp.write(c.target + "/" + c.path, "OUTSIDE CONTENT");
                bool swapped = false;
                AgentFileAccess::Options options;
                options.beneathSyscall = beneath;
                options.beforeOpen = [&](const fs::path&) {
                    // exchange returns the old value: the first call sees false and swaps, later
                    // calls see true and leave the disk alone. A second rename would disturb the
                    // link already in place.
                    if (std::exchange(swapped, true)) return;
                    fs::rename(tree.tmp / c.moved, tree.tmp / (c.moved + "-moved"));
                    fs::create_symlink(tree.tmp / c.target, tree.tmp / c.moved);
                };
                const auto access = tree.access(options);
                std::string text;
                const auto failure = failureOf([&] {
                    text = converted ? access.readConverted(c.path).reading.text
                                     : access.read(c.path).text;
                });
                // Without this, a notGranted from the earlier path check would pass the test
                // though no swap had happened.
                EXPECT_TRUE(swapped);
                EXPECT_EQ(failure, Failure::notGranted)
                    << c.path << " beneath " << beneath << " converted " << converted;
                EXPECT_EQ(text, "");
            }
        }
    }
}

// A second name of a file outside the roots, made inside one.
TEST(AgentFileAccess, AFileWithAnotherHardLinkIsNotGranted) {
    for (const bool beneath : {true, false}) {
        Tree tree;
        // The new name is a real entry inside Notes with no link to follow, so its path alone
        // gives no reason to refuse it.
        fs::create_hard_link(tree.tmp / "secret.txt", tree.notes / "linked.txt");
        // Gives the file root a second name too, so the reads of plan.txt below show that the hard
        // link rule does not apply to it.
        fs::create_hard_link(tree.plan, tree.tmp / "plan-copy.txt");
        AgentFileAccess::Options options;
        options.beneathSyscall = beneath;
        const auto access = tree.access(options);
        EXPECT_EQ(failureOf([&] { access.read("linked.txt"); }), Failure::notGranted)
            << "beneath " << beneath;
        EXPECT_EQ(failureOf([&] { access.readConverted("linked.txt"); }), Failure::notGranted)
            << "beneath " << beneath;
        // Search leaves such a file out instead of failing as a whole.
        EXPECT_TRUE(access.search("outside secret").empty()) << "beneath " << beneath;
        // The file the user chose as a root is theirs, whatever its other names.
        EXPECT_EQ(access.read("plan.txt").text, "the plan");
        EXPECT_EQ(access.readConverted("plan.txt").reading.text, "the plan");
        EXPECT_EQ(access.read("a.txt").text, "note a");
    }
}

TEST(AgentFileAccess, Listing) {
    // Entries are ordered by their own names, not the shown ones: inner-link.txt sorts between
    // a.txt and scratch, and so x.txt appears there.
    Tree tree;
    // Hidden entries and links out ("out-link", "hop1", "hop2") are skipped; the
    // inner link shows its target's name; the file root comes last.
    EXPECT_EQ(tree.access().list(),
              (std::vector<std::string>{"a/", "a.txt", "x.txt", "scratch/", "plan.txt"}));
    // The folder holds nothing but .git, which is hidden.
    EXPECT_TRUE(tree.access().list("a").empty());
    EXPECT_EQ(tree.access().list("scratch"), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(tree.access().list("a.txt"), std::vector<std::string>{"a.txt"});

    TemporaryFolder big("orvo-agent-list");
    for (int i = 0; i < 350; ++i) {
        char name[48];
        // Zero padding makes name order match number order, which the checks on the first and last
        // names rely on.
        std::snprintf(name, sizeof name, "f%03d.txt", i);
        big.write(name, "x");
    }
    fs::create_directory(big / "dir");
    big.write(".hidden", "h");
    const auto names = AgentFileAccess({big.path()}).list();
    // The list stops at 200 names: dir/ plus f000 to f198 makes 1 + 199. The hidden file takes
    // none of the places.
    ASSERT_EQ(names.size(), 200u);
    EXPECT_EQ(names.front(), "dir/");
    EXPECT_EQ(names[1], "f000.txt");
    EXPECT_EQ(names.back(), "f198.txt");
}

TEST(AgentFileAccess, ReadingText) {
    Tree tree;
    const auto access = tree.access();
    const auto plan = access.read("plan.txt");
    EXPECT_EQ(plan.name, "plan.txt");
    EXPECT_EQ(plan.text, "the plan");
    EXPECT_FALSE(plan.truncated);

    tree.tmp.write("Notes/big.log", std::string(5'000'000, 'x'));
    // The two-byte character straddles the limit, with its first byte the last one allowed. The
    // cut must drop that half character, leaving maxFileBytes - 1 bytes of valid text.
    const std::string mb = std::string(AgentFileAccess::maxFileBytes - 1, 'y') + "\xC3\xA9" +
                           std::string(500'000, 'z');
    tree.tmp.write("Notes/mb.txt", mb);
    tree.tmp.write("Notes/nul.txt", std::string("ab\0c", 4));
    tree.tmp.write("Notes/doc.pdf", "%PDF-1.4");
    tree.tmp.write("Notes/README", "no extension is text");
    // Little-endian UTF-16 with its byte order mark. The length is given because the text contains
    // zero bytes, which nul.txt shows are refused in plain text.
    tree.tmp.write("Notes/utf16.md", std::string("\xFF\xFEH\0i\0", 6));
    // A lone 0xE9 byte is not valid UTF-8.
    tree.tmp.write("Notes/latin1.txt", "caf\xE9");
    // Opening a pipe for reading normally waits for a writer, so a careless open would hang here
    // instead of failing.
    ASSERT_EQ(::mkfifo((tree.notes / "pipe.txt").c_str(), 0600), 0);

    EXPECT_EQ(failureOf([&] { access.read("big.log"); }), Failure::tooLarge);
    const auto cut = access.read("mb.txt");
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.text, std::string(AgentFileAccess::maxFileBytes - 1, 'y'));
    EXPECT_EQ(failureOf([&] { access.read("nul.txt"); }), Failure::notText);
    EXPECT_EQ(failureOf([&] { access.read("doc.pdf"); }), Failure::notText);
    EXPECT_EQ(failureOf([&] { access.read("pipe.txt"); }), Failure::notText);
    EXPECT_EQ(failureOf([&] { access.read("scratch"); }), Failure::notText);
    EXPECT_EQ(failureOf([&] { access.read("latin1.txt"); }), Failure::notText);
    EXPECT_EQ(access.read("README").text, "no extension is text");
    EXPECT_EQ(access.read("utf16.md").text, "Hi");
    EXPECT_TRUE(access.isPicture("a.txt") == false);
    // The content is no picture, so the answer comes from the extension, in either case.
    tree.tmp.write("Notes/p.PNG", "x");
    EXPECT_TRUE(access.isPicture("p.PNG"));
    // A refused path gives false here, not an Error.
    EXPECT_FALSE(access.isPicture("../secret.png"));
}

TEST(AgentFileAccess, ReadingConvertedDocuments) {
    Tree tree;
    const auto access = tree.access();
    tree.tmp.write("Notes/page.html", "<p>Hello <b>team</b></p>");
    const auto page = access.readConverted("page.html");
    EXPECT_EQ(page.name, "page.html");
    // Each tag becomes one space and existing spaces stay: "Hello " followed by the bold tag gives
    // two spaces, and the two closing tags give the two at the end.
    EXPECT_EQ(page.reading.text, " Hello  team  ");
    EXPECT_EQ(page.reading.notes, std::vector<std::string>{"Tags removed"});

    tree.tmp.write("Notes/sheet.xlsx", "x");
    tree.tmp.write("Notes/blank.md", " \n ");
    tree.tmp.write("Notes/broken.pdf", "not a pdf");
    tree.tmp.write("Notes/huge.txt", "");
    // One byte more than 30 * 1024 * 1024. truncate sets the size without writing the data, so the
    // test stays quick.
    ASSERT_EQ(::truncate((tree.notes / "huge.txt").c_str(), 31'457'281), 0);
    struct Case {
        std::string path;
        Failure failure;
    };
    // blank.md holds only white space and counts as no text. broken.pdf is a type that can be
    // converted, so bad content gives unreadable, whereas read() refuses a PDF as notText.
    const std::vector<Case> cases = {
        {"sheet.xlsx", Failure::notText},    {"blank.md", Failure::notText},
        {"broken.pdf", Failure::unreadable}, {"huge.txt", Failure::tooLarge},
        {"scratch", Failure::notText},       {"../secret.txt", Failure::notGranted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { access.readConverted(c.path); }), c.failure) << c.path;
}

TEST(AgentFileAccess, Searching) {
    Tree tree;
    std::string notes;
    for (int i = 1; i <= 11; ++i) notes += "line " + std::to_string(i) + "\n";
    notes += "  \tThe Q3 Budget review " + std::string(300, 'x') + "\n";
    tree.tmp.write("Notes/notes.md", notes);
    tree.tmp.write("Notes/.hidden.md", "budget q3 hidden");
    tree.tmp.write("outside/leak.md", "budget q3 outside");
    const auto access = tree.access();
    // Case, word order and the doubled space all differ from the line in the file, so words must
    // be matched one by one. The hidden file and the one behind out-link also hold both words but
    // give no hit.
    const auto hits = access.search("budget  Q3");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].starts_with("notes.md:12: The Q3 Budget review x")) << hits[0];
    // The trimmed line is 21 + 300 = 321 characters and is cut to 240. The name and line number in
    // front are not counted in that limit.
    EXPECT_EQ(platform::text::graphemeCount(hits[0]), std::string("notes.md:12: ").size() + 240);

    // Nothing to look for: not even the path is checked.
    EXPECT_TRUE(access.search(" \n\t", "/etc").empty());
    EXPECT_EQ(failureOf([&] { access.search("x", "/etc"); }), Failure::notGranted);

    TemporaryFolder many("orvo-agent-search");
    std::string lines;
    // Forty matching lines in one file against a limit of 25 hits.
    for (int i = 0; i < 40; ++i) lines += "match here\n";
    many.write("a.txt", lines);
    EXPECT_EQ(AgentFileAccess({many.path()}).search("match").size(), 25u);

    TemporaryFolder wide("orvo-agent-search");
    // The only match is in the last of 5001 names, one past the number of files a search looks at.
    // Removing f0000.txt below makes it the 5000th, and it is found.
    for (int i = 0; i < 5001; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "f%04d.txt", i);
        wide.write(name, i == 5000 ? "needle" : "hay");
    }
    EXPECT_TRUE(AgentFileAccess({wide.path()}).search("needle").empty());
    fs::remove(wide / "f0000.txt");
    EXPECT_EQ(AgentFileAccess({wide.path()}).search("needle"),
              std::vector<std::string>{"f5000.txt:1: needle"});
}
