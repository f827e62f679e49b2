/*
 * Checks the walk that looks through a folder for files worth attaching. On real temporary folders
 * it takes entries in name order, skips hidden ones and build folders, resolves links, asks the
 * filter about the files that remain and ranks the accepted ones by score and path. Files are then
 * read in rank order until the limit is filled or three attempts per place are spent. In the
 * result, scanned counts entries met apart from hidden ones, and leftOut counts ranked files that
 * were not chosen. DiscoveryReads records the reader's requests, which tells a file never opened
 * from one refused.
 */
#include "OrvoUI/Model/ContextDiscovery.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
namespace CD = ContextDiscovery;
namespace fs = std::filesystem;
using platform::testing::TemporaryFolder;

namespace {

// Long enough that the size takes nothing off the score.
const std::string discoveryProse(300, 'w');

std::string discoveryFileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A reader that reads files as they are, or answers as the test says, and
// keeps the paths it was asked for relative to the folder it was given.
struct DiscoveryReads {
    // Left empty, the reader returns the file's own bytes. It may throw a Refusal to play a file
    // that cannot be read.
    std::function<FileToText::Reading(const std::string& path)> answer;
    std::vector<std::string> asked;

    // The lambda holds this, so the DiscoveryReads object must outlive the reader and stay where
    // it is.
    CD::Reader reader() {
        return [this](const fs::path& folder, const fs::path& file) {
            // Purely textual, so folder and file must be spelled from the same root; resolving
            // links on one side alone would put dots into the path.
            const std::string path = file.lexically_relative(folder).string();
            asked.push_back(path);
            if (answer) return answer(path);
            return FileToText::Reading{discoveryFileText(file), {}, {}};
        };
    }
};

std::vector<std::string> discoveryPaths(const CD::Result& result) {
    std::vector<std::string> paths;
    for (const auto& candidate : result.chosen) paths.push_back(candidate.path);
    return paths;
}

// The temporary directory may itself lie behind a link, so expected absolute paths need the same
// resolving as the walk's.
std::string discoveryReal(const fs::path& path) {
    return fs::canonical(path).string();
}

}  // namespace

TEST(ContextDiscovery, Score) {
    struct Case {
        std::string name, ext;
        std::int64_t depth, bytes, score;
    };
    // The extension sets a base (40 for md, txt, pdf, docx and odt, 20 for json and tsv, 10 for
    // htm, 5 without one). A telling word in the name adds 25 once, each level costs 4, under 200
    // bytes costs 30 and over 120,000 costs 10. So report.pdf is 40 − 4 − 10 = 26 and data.json 20
    // − 8 − 30 = −18.
    const std::vector<Case> cases = {
        {"agenda.md", "md", 0, 5000, 65},
        {"report.pdf", "pdf", 1, 300'000, 26},
        {"data.json", "json", 2, 150, -18},
        {"inspection.txt", "txt", 0, 5000, 65},  // "spec" inside the word
        {"explanation.md", "md", 0, 5000, 65},   // "plan" inside the word
        {"readme-notes.md", "md", 0, 5000, 65},  // two words, one bonus
        {"Meeting-MINUTES.Docx", "docx", 0, 5000, 65},
        {"a.txt", "txt", 0, 199, 10},
        {"a.txt", "txt", 0, 200, 40},
        {"a.txt", "txt", 0, 120'000, 40},
        {"a.txt", "txt", 0, 120'001, 30},
        {"Makefile", "", 0, 500, 5},
        {"page.htm", "htm", 3, 500, -2},
        {"rows.tsv", "tsv", 0, 500, 20},
        {"a.odt", "odt", 6, 500, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CD::score(c.name, c.ext, c.depth, c.bytes), c.score) << c.name << " " << c.bytes;
}

TEST(ContextDiscovery, SkippedFolders) {
    const auto& names = CD::skippedFolders();
    // The count makes a change to the list show up even if the sampled names stay. Entries are in
    // lower case because folders such as DerivedData are matched without regard to case.
    EXPECT_EQ(names.size(), 21u);
    for (const char* name : {"node_modules", ".git", "build", "deriveddata", "library", "pods",
                             "__pycache__", "checkouts", "xcuserdata", ".cache"})
        EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_FALSE(names.contains("docs"));
}

TEST(ContextDiscovery, LinksLeadingOutsideAreCountedAndSkipped) {
    TemporaryFolder tmp("orvo-discovery");
    tmp.write("Notes/a.md", discoveryProse);
    // A sibling whose name extends the folder's is still outside it.
    tmp.write("Notes2/secret.md", "what lies outside the chosen folder");
    fs::create_symlink(tmp / "Notes2", tmp / "Notes/away");
    fs::create_symlink(tmp / "Notes2/secret.md", tmp / "Notes/leak.md");
    // A link back to the folder being walked counts as one of the eight entries but is not
    // entered, or the walk would go round in circles.
    fs::create_symlink(tmp / "Notes", tmp / "Notes/self");
    // Two links pointing at each other and, below, one pointing at nothing. They cannot be
    // resolved, and z.md, which sorts after all the links, shows that the walk carries on past
    // them.
    fs::create_symlink("loop2", tmp / "Notes/loop1");
    fs::create_symlink("loop1", tmp / "Notes/loop2");
    fs::create_symlink("missing.md", tmp / "Notes/gone.md");
    tmp.write("Notes/z.md", discoveryProse);

    DiscoveryReads reads;
    std::vector<std::string> examined;
    const auto result = CD::discover(
        tmp / "Notes", 12,
        [&](const fs::path& file) {
            examined.push_back(file.string());
            return FileToText::isFolderMaterial(file);
        },
        reads.reader());
    EXPECT_EQ(result.folder, "Notes");
    EXPECT_EQ(discoveryPaths(result), (std::vector<std::string>{"a.md", "z.md"}));
    EXPECT_EQ(result.leftOut, 0);
    // Every entry is counted, the skipped ones too.
    EXPECT_EQ(result.scanned, 8);
    EXPECT_FALSE(result.stoppedEarly);
    const std::string root = discoveryReal(tmp / "Notes");
    EXPECT_EQ(examined, (std::vector<std::string>{root + "/a.md", root + "/z.md"}));
}

TEST(ContextDiscovery, LinksInsideAreFollowedUnderTheTargetsPath) {
    TemporaryFolder tmp("orvo-discovery");
    // Seven levels down: reached only through the link, one level below the root.
    tmp.write("Notes/a/b/c/d/e/f/g/deep.md", discoveryProse);
    // Going down through a, the walk stops before listing g. Through alias the contents of g are
    // at depth 1, so having met g too deep must not bar it from being listed here.
    fs::create_symlink(tmp / "Notes/a/b/c/d/e/f/g", tmp / "Notes/alias");
    DiscoveryReads reads;
    const auto result =
        CD::discover(tmp / "Notes", 12, FileToText::isFolderMaterial, reads.reader());
    ASSERT_EQ(result.chosen.size(), 1u);
    EXPECT_EQ(result.chosen[0].path, "a/b/c/d/e/f/g/deep.md");
    EXPECT_EQ(result.chosen[0].name, "deep.md");
    EXPECT_EQ(result.chosen[0].score, 36);  // listed at depth 1
    EXPECT_EQ(result.chosen[0].bytes, 300);
    EXPECT_EQ(result.chosen[0].text, discoveryProse);
}

TEST(ContextDiscovery, SixLevelsAreListedAndNoMore) {
    TemporaryFolder tmp("orvo-discovery");
    tmp.write("a/b/c/d/e/f/six.md", discoveryProse);
    tmp.write("a/b/c/d/e/f/g/seven.md", discoveryProse);
    DiscoveryReads reads;
    const auto result = CD::discover(tmp.path(), 12, FileToText::isFolderMaterial, reads.reader());
    EXPECT_EQ(discoveryPaths(result), (std::vector<std::string>{"a/b/c/d/e/f/six.md"}));
    EXPECT_EQ(result.chosen.at(0).score, 40 - 24);
    // seven.md was not found, as opposed to left out: leftOut covers only files the walk has seen.
    EXPECT_EQ(result.leftOut, 0);
    // a … f, six.md and g, whose contents are never listed.
    EXPECT_EQ(result.scanned, 8);
}

TEST(ContextDiscovery, HiddenEntriesAndBuildFoldersAreLeftAlone) {
    TemporaryFolder tmp("orvo-discovery");
    for (const char* folder :
         {"Library", "BUILD", "DerivedData", "node_modules", ".hidden", "docs"})
        tmp.write(std::string(folder) + "/notes.md", discoveryProse);
    tmp.write(".secret.md", discoveryProse);
    tmp.write("docs/.draft.md", discoveryProse);
    std::vector<std::string> examined;
    DiscoveryReads reads;
    const auto result = CD::discover(
        tmp.path(), 12,
        [&](const fs::path& file) {
            // Accepting everything makes sure that what is missing was held back by the walk and
            // not by the filter.
            examined.push_back(file.filename().string());
            return true;
        },
        reads.reader());
    EXPECT_EQ(discoveryPaths(result), (std::vector<std::string>{"docs/notes.md"}));
    // Hidden entries are not even counted, while the skipped build folders are counted but not
    // opened.
    EXPECT_EQ(examined, (std::vector<std::string>{"notes.md"}));
    // Five folders not hidden and the one file in docs.
    EXPECT_EQ(result.scanned, 6);
}

TEST(ContextDiscovery, EntriesAreTakenInTheOrderOfTheirCanonicalNames) {
    TemporaryFolder tmp("orvo-discovery");
    // A decomposed "é" sorts as the composed one, after every ASCII letter.
    for (const char* name : {"e\u0301x.md", "f.md", "Z.md", "\u00E9a.md"})
        tmp.write(name, discoveryProse);
    std::vector<std::string> examined;
    DiscoveryReads reads;
    // A limit of 0 reads nothing but still walks, which is enough to see the order in which files
    // are examined.
    CD::discover(
        tmp.path(), 0,
        [&](const fs::path& file) {
            examined.push_back(file.filename().string());
            return true;
        },
        reads.reader());
    // By raw bytes the decomposed name starts with a plain e and would come before f.md. In
    // canonical form both accented names begin with é, and a precedes x.
    EXPECT_EQ(examined, (std::vector<std::string>{"Z.md", "f.md", "\u00E9a.md", "e\u0301x.md"}));
}

TEST(ContextDiscovery, EmptyFilesAreNeverRead) {
    TemporaryFolder tmp("orvo-discovery");
    // Counted as scanned, yet no candidate: it is neither read nor reported as left out.
    tmp.write("empty.md", "");
    tmp.write("full.md", discoveryProse);
    DiscoveryReads reads;
    const auto result = CD::discover(tmp.path(), 12, FileToText::isFolderMaterial, reads.reader());
    EXPECT_EQ(reads.asked, (std::vector<std::string>{"full.md"}));
    EXPECT_EQ(discoveryPaths(result), (std::vector<std::string>{"full.md"}));
    EXPECT_EQ(result.leftOut, 0);
    EXPECT_EQ(result.scanned, 2);
}

TEST(ContextDiscovery, AFileReachedTwiceIsOneCandidateAtItsSmallestDepth) {
    TemporaryFolder tmp("orvo-discovery");
    tmp.write("docs/plan.md", discoveryProse);
    // Met in order: again.md, docs, docs/plan.md, shortcut and plan.md through it, five entries
    // for one file. A folder reached a second way is listed again, so duplicates have to be merged
    // by the file's real path.
    fs::create_symlink(tmp / "docs", tmp / "shortcut");
    fs::create_symlink(tmp / "docs/plan.md", tmp / "again.md");
    DiscoveryReads reads;
    const auto result = CD::discover(tmp.path(), 12, FileToText::isFolderMaterial, reads.reader());
    ASSERT_EQ(discoveryPaths(result), (std::vector<std::string>{"docs/plan.md"}));
    // 40 plus 25 for plan, a word that again.md lacks: the score takes the target's name together
    // with the link's depth. By way of docs it would be 61.
    EXPECT_EQ(result.chosen[0].score, 65);  // through "again.md", directly in the folder
    EXPECT_EQ(reads.asked.size(), 1u);
    EXPECT_EQ(result.leftOut, 0);
    EXPECT_EQ(result.scanned, 5);
}

TEST(ContextDiscovery, AFolderChosenThroughALinkIsItsRealFolder) {
    TemporaryFolder tmp("orvo-discovery");
    tmp.write("real/Project/sub/two/a.md", discoveryProse);
    fs::create_symlink(tmp / "real/Project", tmp / "chosen");
    DiscoveryReads reads;
    const auto result =
        CD::discover(tmp / "chosen", 12, FileToText::isFolderMaterial, reads.reader());
    // The name comes from the resolved folder and paths are relative to it, so neither mentions
    // chosen.
    EXPECT_EQ(result.folder, "Project");
    EXPECT_EQ(discoveryPaths(result), (std::vector<std::string>{"sub/two/a.md"}));
    EXPECT_EQ(reads.asked, (std::vector<std::string>{"sub/two/a.md"}));
}

TEST(ContextDiscovery, WhatCannotBeListedGivesTheEmptyResult) {
    TemporaryFolder tmp("orvo-discovery");
    tmp.write("file.md", discoveryProse);
    DiscoveryReads reads;
    for (const fs::path& folder : {tmp / "missing", tmp / "file.md"}) {
        const auto result = CD::discover(folder, 12, FileToText::isFolderMaterial, reads.reader());
        // A missing folder and a plain file are no error: the result carries the name asked for
        // and zeros.
        EXPECT_EQ(result, (CD::Result{folder.filename().string(), {}, 0, 0, false}));
    }
    EXPECT_TRUE(reads.asked.empty());
}

TEST(ContextDiscovery, TheDefaultReaderReadsNothingOutsideTheFolder) {
    TemporaryFolder tmp("orvo-discovery");
    tmp.write("outside/secret.md", "what lies outside the chosen folder");
    tmp.write("Notes/inside.md", "the agenda of the week");
    tmp.write("Notes/swapped.md", "a file that becomes a link");
    fs::create_symlink(tmp / "outside/secret.md", tmp / "Notes/leak.md");
    // The walk examined swapped.md as a file; it becomes a link to the
    // outside before it is read.
    const auto swapping = [&](const fs::path& file) {
        // The filter runs between the walk's look at the entry and the read, a fixed point for a
        // swap that would otherwise depend on timing.
        if (file.filename() == "swapped.md") {
            fs::remove(file);
            fs::create_symlink(tmp / "outside/secret.md", file);
        }
        return FileToText::isFolderMaterial(file);
    };
    // No reader is passed, so the default one runs. It has to judge the file at the moment of
    // reading and not rely on what the walk saw.
    const auto result = CD::discover(tmp / "Notes", 12, swapping);
    ASSERT_EQ(discoveryPaths(result), (std::vector<std::string>{"inside.md"}));
    EXPECT_EQ(result.chosen[0].text, "the agenda of the week");
    // swapped.md was found and refused by the reader.
    EXPECT_EQ(result.leftOut, 1);
}

TEST(ContextDiscovery, ALimitOfZeroReadsNothing) {
    TemporaryFolder tmp("orvo-discovery");
    for (const char* name : {"a.md", "b.txt", "c/d.pdf"}) tmp.write(name, discoveryProse);
    DiscoveryReads reads;
    const auto result = CD::discover(tmp.path(), 0, FileToText::isFolderMaterial, reads.reader());
    EXPECT_TRUE(result.chosen.empty());
    EXPECT_EQ(result.leftOut, 3);
    EXPECT_TRUE(reads.asked.empty());
    // A negative limit acts like zero; turned into an unsigned count it would be huge.
    EXPECT_TRUE(
        CD::discover(tmp.path(), -1, FileToText::isFolderMaterial, reads.reader()).chosen.empty());
    EXPECT_TRUE(reads.asked.empty());
}

TEST(ContextDiscovery, TheBestReadableFilesAreChosen) {
    TemporaryFolder tmp("orvo-discovery");
    for (int i = 0; i < 20; ++i) {
        // The scores are equal, so the path decides the rank, and the leading zero keeps text
        // order and number order the same.
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        tmp.write("f" + number + ".md", discoveryProse);
    }
    DiscoveryReads reads;
    // Only the twelve that rank first can be read.
    reads.answer = [](const std::string& path) {
        // If reading went on after the twelfth success, these refusals would raise the number of
        // paths in asked.
        if (path >= "f12.md") throw FileToText::Refusal::unreadable();
        return FileToText::Reading{"text of " + path, {}, {}};
    };
    const auto result = CD::discover(tmp.path(), 12, FileToText::isFolderMaterial, reads.reader());
    ASSERT_EQ(result.chosen.size(), 12u);
    EXPECT_EQ(result.chosen.front().path, "f00.md");
    EXPECT_EQ(result.chosen.back().path, "f11.md");
    EXPECT_EQ(result.chosen.back().text, "text of f11.md");
    EXPECT_EQ(result.leftOut, 8);
    EXPECT_EQ(reads.asked.size(), 12u);
}

TEST(ContextDiscovery, ReadingStopsAfterThreeAttemptsPerPlace) {
    TemporaryFolder tmp("orvo-discovery");
    // The word notes earns the bonus, so these twelve rank at 65, ahead of the plain files at 40.
    for (int i = 0; i < 12; ++i)
        tmp.write("notes" + std::to_string(100 + i) + ".md", discoveryProse);
    for (int i = 0; i < 5; ++i) tmp.write("plain" + std::to_string(i) + ".md", discoveryProse);
    DiscoveryReads reads;
    int answered = 0;
    reads.answer = [&](const std::string& path) {
        if (path.starts_with("plain")) return FileToText::Reading{"readable", {}, {}};
        // Alternates blank text and refusals, so both kinds of failure are shown to use up an
        // attempt.
        if (answered++ % 2) throw FileToText::Refusal::empty();
        return FileToText::Reading{" \n\t\r\n ", {}, {"blank"}};
    };
    // Four places allow 3 × 4 = 12 attempts. The notes files use them all, so the five readable
    // ones are never tried and all 17 are left out.
    const auto result = CD::discover(tmp.path(), 4, FileToText::isFolderMaterial, reads.reader());
    EXPECT_TRUE(result.chosen.empty());
    EXPECT_EQ(reads.asked.size(), 12u);
    EXPECT_TRUE(reads.asked.back().starts_with("notes"));
    EXPECT_EQ(result.leftOut, 17);
}

TEST(ContextDiscovery, PicturesMakeACandidateAndBlankTextDoesNot) {
    TemporaryFolder tmp("orvo-discovery");
    for (const char* name : {"a.md", "b.md", "c.md", "d.md"}) tmp.write(name, discoveryProse);
    const FileToText::Picture picture{"image 1", {0xFF, 0xD8}, 4, 3};
    DiscoveryReads reads;
    reads.answer = [&](const std::string& path) {
        if (path == "a.md") return FileToText::Reading{"", {picture}, {"a picture"}};
        if (path == "b.md") return FileToText::Reading{"\u3000\n \u00A0", {}, {}};
        return FileToText::Reading{"\n  kept as read  \n", {}, {}};
    };
    // Two places: a.md takes one, b.md fails, c.md takes the other, and d.md is not read.
    const auto result = CD::discover(tmp.path(), 2, FileToText::isFolderMaterial, reads.reader());
    ASSERT_EQ(discoveryPaths(result), (std::vector<std::string>{"a.md", "c.md"}));
    // 300 is the size of the file on disk, not of the text the reader returned.
    EXPECT_EQ(result.chosen[0],
              (CD::Candidate{"a.md", "a.md", 300, 40, "", {picture}, {"a picture"}}));
    EXPECT_EQ(result.chosen[1].text, "\n  kept as read  \n");
    EXPECT_EQ(reads.asked, (std::vector<std::string>{"a.md", "b.md", "c.md"}));
    EXPECT_EQ(result.leftOut, 2);
}

TEST(ContextDiscovery, RankIsScoreThenFullPath) {
    TemporaryFolder tmp("orvo-discovery");
    tmp.write("b.md", discoveryProse);            // 40
    tmp.write("a/b.md", discoveryProse);          // 36: one level down
    tmp.write("REPORT.PDF", discoveryProse);      // 40: the extension lower-cased
    tmp.write("b.csv", discoveryProse);           // 20
    tmp.write("a/b/c/d/e/z.md", discoveryProse);  // 20, and its full path sorts first
    tmp.write("short.md", "tiny");                // 10
    tmp.write("c.md", discoveryProse);            // 40
    DiscoveryReads reads;
    const auto result = CD::discover(tmp.path(), 12, FileToText::isFolderMaterial, reads.reader());
    // Ties go by the full path, capitals first, so REPORT.PDF leads the three at 40, and
    // a/b/c/d/e/z.md precedes b.csv although it lies deeper.
    EXPECT_EQ(discoveryPaths(result),
              (std::vector<std::string>{"REPORT.PDF", "b.md", "c.md", "a/b.md", "a/b/c/d/e/z.md",
                                        "b.csv", "short.md"}));
    std::vector<std::int64_t> scores;
    for (const auto& candidate : result.chosen) scores.push_back(candidate.score);
    EXPECT_EQ(scores, (std::vector<std::int64_t>{40, 40, 40, 36, 20, 20, 10}));
}

TEST(ContextDiscovery, TheWalkStopsAtTheEntryLimit) {
    TemporaryFolder tmp("orvo-discovery");
    tmp.write("a/agenda.md", discoveryProse);
    // Five-digit numbers have equal width and sort before letters, so agenda.md is the last entry
    // of a and zz-agenda.md the last of b.
    for (int i = 0; i < 2999; ++i) tmp.write("a/" + std::to_string(10000 + i) + ".txt", "x");
    for (int i = 0; i < 2200; ++i) tmp.write("b/" + std::to_string(10000 + i) + ".txt", "x");
    // Past the limit: it would rank first.
    tmp.write("b/zz-agenda.md", discoveryProse);
    // The walks that enclose the stop count nothing further.
    tmp.write("c/after.md", discoveryProse);
    DiscoveryReads reads;
    const auto result = CD::discover(tmp.path(), 1, FileToText::isFolderMaterial, reads.reader());
    EXPECT_TRUE(result.stoppedEarly);
    // a, its 3,000 files and b make 3,002 entries, so 1,998 files of b reach the limit of 5,000.
    // The next entry is counted, ends the walk and is not kept.
    EXPECT_EQ(result.scanned, 5001);
    EXPECT_EQ(discoveryPaths(result), (std::vector<std::string>{"a/agenda.md"}));
    // a and its 3,000 files, b and the 1,998 of its files counted before the stop.
    EXPECT_EQ(result.leftOut, 3000 + 1998 - 1);
}

TEST(ContextDiscovery, PlainRead) {
    TemporaryFolder tmp("orvo-discovery");
    const std::string vietnamese = "xyz\u1EC7more";  // "ệ" is three bytes at 3..5
    // "日本" in UTF-16 has no zero byte; "🙏" is a surrogate pair without one.
    const std::string japaneseLE = "\xFF\xFE\xE5\x65\x2C\x67";
    const std::string japaneseBE = "\xFE\xFF\x65\xE5\x67\x2C";
    const std::string prayingLE = "\xFF\xFE\xE5\x65\x3D\xD8\x4F\xDE";
    struct Case {
        std::string label, bytes;
        std::int64_t maxBytes;
        std::optional<std::string> text;
    };
    // A character broken by the byte limit is dropped, but the same damage in a file read whole
    // makes it unreadable: vietnamese cut at 4 or 5 gives xyz, while a whole file ending in a lone
    // lead byte gives nothing. A zero byte among the first 4,096 rejects the file, one at offset
    // 4,096 does not. UTF-16 needs its leading mark, and half a unit or half a surrogate pair at
    // the cut is dropped too.
    const std::vector<Case> cases = {
        {"plain", "  hello \n", 100, "  hello \n"},
        {"cut plain", "hello world", 5, "hello"},
        {"zero byte early", "ab" + std::string(1, '\0') + "cd", 100, std::nullopt},
        {"zero byte past the probe", std::string(4096, 'a') + std::string(1, '\0') + "b", 5000,
         std::string(4096, 'a') + std::string(1, '\0') + "b"},
        {"cut after the first byte of ệ", vietnamese, 4, "xyz"},
        {"cut after the second byte of ệ", vietnamese, 5, "xyz"},
        {"ệ whole", vietnamese, 6, "xyz\u1EC7"},
        {"broken UTF-8, not cut", "ab\xC3", 100, std::nullopt},
        {"cut leaving nothing", "\u1EC7", 2, std::nullopt},
        {"UTF-16 little-endian with a mark", japaneseLE, 100, "\u65E5\u672C"},
        {"UTF-16 big-endian with a mark", japaneseBE, 100, "\u65E5\u672C"},
        {"UTF-16 cut inside a unit", japaneseLE, 5, "\u65E5"},
        {"UTF-16 surrogate pair", prayingLE, 100, "\u65E5\U0001F64F"},
        {"UTF-16 cut inside a surrogate pair", prayingLE, 6, "\u65E5"},
        {"UTF-16 without a mark", japaneseLE.substr(2), 100, std::nullopt},
        {"UTF-16 of Latin text has zero bytes", std::string("\xFF\xFEh\0i\0", 6), 100,
         std::nullopt},
        {"empty", "", 100, std::nullopt},
        {"blank", " \n\t\r\n\u3000", 100, std::nullopt},
        {"no bytes asked for", "hello", 0, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto file = tmp.write("case" + std::to_string(i) + ".txt", cases[i].bytes);
        EXPECT_EQ(CD::read(file, cases[i].maxBytes), cases[i].text) << cases[i].label;
    }
    EXPECT_EQ(CD::read(tmp / "missing.txt", 100), std::nullopt);
    EXPECT_EQ(CD::read(tmp.path(), 100), std::nullopt);
    // A pipe with no writer neither blocks the read nor counts as text.
    ASSERT_EQ(::mkfifo((tmp / "pipe.txt").c_str(), 0600), 0);
    // An ordinary open of a pipe waits for a writer, so a mistake here would hang the test and not
    // fail it.
    EXPECT_EQ(CD::read(tmp / "pipe.txt", 100), std::nullopt);
}
