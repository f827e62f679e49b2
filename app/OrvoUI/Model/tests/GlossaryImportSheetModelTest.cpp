// The import sheet's state and rules: reading files (size bound, special
// files, decodings), blank and empty texts, an over-long paste, choices
// carried over between plans, the counts and what the preview shows, the
// comparison lines and kind labels, the apply title, setting all conflicts,
// and a failed load that changes nothing else.

#include "OrvoUI/Model/GlossaryImportSheetModel.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using Sheet = GlossaryImportSheetModel;
using GlossaryImport::Kind;
using GlossaryImport::Resolution;

namespace {

// Builds a stored term from just the fields a case cares about. Several languages are given in one
// string with bars between them, as in "EN|VI".
GlossaryTerm storedEntry(std::string term, std::string aliases = "", std::string definition = "",
                         std::string language = "EN") {
    return {std::move(term),     "Term", std::move(aliases), std::move(definition),
            std::move(language), "2"};
}

// Binary mode keeps line ends and zero bytes as given. The stream closes when the function
// returns, so the bytes are in the file before a test reads it.
std::filesystem::path writeBytes(const std::filesystem::path& folder, const std::string& name,
                                 const std::string& bytes) {
    const auto path = folder / name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

// Sets the text first and then reads it against the glossary, the order the sheet needs to build a
// plan from what was typed.
Sheet sheetWith(const std::string& text, const std::vector<GlossaryTerm>& glossary = {}) {
    Sheet sheet;
    sheet.setText(text);
    sheet.read(glossary);
    return sheet;
}

// Finds the first item whose term matches exactly, so "New" and "new" are different items here.
// The sheet must have a plan. The result points to an item in that plan, so the tests look it up
// again after a new read. Null means no such term.
const GlossaryImport::Item* itemOf(const Sheet& sheet, const std::string& term) {
    for (const auto& item : sheet.plan()->items)
        if (item.row.term == term) return &item;
    return nullptr;
}

}  // namespace

// The limit itself is allowed and one byte more is refused. The special files must be refused for
// what they are: opening a FIFO that has no writer would normally wait, and reading /dev/zero
// would not come to an end.
TEST(GlossaryImportSheetFiles, ReadsUpToTheLimitAndRefusesMoreAndSpecialFiles) {
    platform::testing::TemporaryFolder dir;
    const std::size_t limit = GlossaryImport::maximumInputBytes;
    const auto exact = writeBytes(dir.path(), "exact.txt", std::string(limit, 'a'));
    const auto over = writeBytes(dir.path(), "over.txt", std::string(limit + 1, 'a'));
    const std::string fifo = (dir.path() / "pipe").string();
    // Mode 0600 lets the owner read the pipe, so the refusal expected below is not a matter of
    // permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::filesystem::path path;
        std::optional<std::string> problem;
    };
    const std::vector<Case> cases = {
        {"exactly 2 MiB", exact, std::nullopt},
        {"one byte more", over, "That file is over 2 MB: a glossary is a list of words."},
        {"a FIFO", fifo, "Couldn\u2019t read that file"},
        {"a directory", dir.path(), "Couldn\u2019t read that file"},
        {"a device", "/dev/zero", "Couldn\u2019t read that file"},
        {"missing", dir.path() / "none.csv", "Couldn\u2019t read that file"},
    };
    for (const Case& c : cases) {
        const Sheet::FileRead read = Sheet::readFile(c.path);
        EXPECT_EQ(read.problem, c.problem) << c.name;
        // A read gives either a text or a problem, so the text is there exactly when the case
        // expects no problem.
        EXPECT_EQ(read.text.has_value(), !c.problem) << c.name;
        if (read.text) {
            // At the limit the whole file has to come back, not a shortened part of it.
            EXPECT_EQ(read.text->size(), limit) << c.name;
        }
    }
}

// A byte order mark picks the encoding and is left out of the text. Bytes that are not UTF-8 may
// still be Windows-1252, but not when they hold zero bytes or other control characters that text
// does not use. An empty file counts as text here, and it is loaded() that reports it as empty.
TEST(GlossaryImportSheetFiles, DecodesUnicodeWithAndWithoutMarksAndWindows1252) {
    platform::testing::TemporaryFolder dir;
    struct Case {
        std::string name;
        std::string bytes;
        std::optional<std::string> text;
    };
    // Strings with zero bytes carry their length, as the constructor would otherwise stop at the
    // first zero. Literals are split after a hex escape because the escape takes in every hex
    // digit that follows: in "\xBFcaf" the c, a and f would become part of the number. The
    // Windows-1252 text has 12 bytes, an even count that could also be taken for UTF-16.
    const std::vector<Case> cases = {
        {"UTF-8", "caf\xC3\xA9;coffee", "caf\xC3\xA9;coffee"},
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         "caf\xC3\xA9"},
        {"UTF-16LE with a mark",
         std::string("\xFF\xFE"
                     "a\0b\0",
                     6),
         "ab"},
        {"UTF-16BE with a mark", std::string("\xFE\xFF\0a\0b", 6), "ab"},
        {"even-length Windows-1252", "caf\xE9;coffee\n", "caf\xC3\xA9;coffee\n"},
        {"0x81 and 0x00", std::string("\x81\x00", 2), std::nullopt},
        {"controls without a zero byte", "\x1F\x8B\x08\x81\x03term\x1B\x02", std::nullopt},
        {"no bytes at all", "", ""},
    };
    for (const Case& c : cases) {
        // One name serves for each case, since opening the file for writing drops what the case
        // before left in it.
        const auto path = writeBytes(dir.path(), "f.txt", c.bytes);
        const Sheet::FileRead read = Sheet::readFile(path);
        EXPECT_EQ(read.text, c.text) << c.name;
        if (!c.text) {
            EXPECT_EQ(read.problem, "That file isn\u2019t text") << c.name;
        }
    }
}

// loaded() sets the name and the text and builds the plan in one call, while typed text needs
// setText and then read. The extension keeps ruling the format after typing: "x,y\tz" is still
// split at the tab because the file was a .TSV.
TEST(GlossaryImportSheet, ALoadedFileNamesTheButtonAndKeepsItsExtensionAfterTyping) {
    Sheet sheet;
    sheet.loaded("/tmp/Terms.TSV", "a,b\tc\n", {});
    EXPECT_EQ(sheet.fileName(), "Terms.TSV");
    EXPECT_EQ(sheet.fileExtension(), "TSV");
    ASSERT_TRUE(sheet.plan());
    EXPECT_EQ(sheet.plan()->format, GlossaryImport::Format::tsv);
    EXPECT_EQ(sheet.plan()->items[0].row.term, "a,b");

    sheet.setText("x,y\tz\n");
    sheet.read({});
    EXPECT_EQ(sheet.fileName(), "Terms.TSV");
    EXPECT_EQ(sheet.plan()->format, GlossaryImport::Format::tsv);

    // A failed load afterwards shows its message and changes nothing else.
    const auto before = sheet.plan();
    sheet.loadFailed("That file isn\u2019t text");
    EXPECT_EQ(sheet.problem(), "That file isn\u2019t text");
    EXPECT_EQ(sheet.plan(), before);
    EXPECT_EQ(sheet.text(), "x,y\tz\n");
    EXPECT_EQ(sheet.fileName(), "Terms.TSV");
}

TEST(GlossaryImportSheet, ABlankFileTakesTheEarlierFilesPlaceAndIsToldAsEmpty) {
    for (const std::string blank : {"", "\n \r\n"}) {
        Sheet sheet;
        // A good file goes first, so that the checks show its plan being dropped and not merely
        // that a blank file makes none.
        sheet.loaded("/tmp/terms.csv", "Alpha\nBeta\n", {});
        ASSERT_TRUE(sheet.plan());
        sheet.loaded("/tmp/empty.csv", blank, {});
        // Unlike a failed load, a blank file does replace the name and the text of the one before.
        EXPECT_EQ(sheet.fileName(), "empty.csv");
        EXPECT_EQ(sheet.text(), blank);
        EXPECT_FALSE(sheet.plan());
        EXPECT_FALSE(sheet.canApply());
        EXPECT_EQ(sheet.problem(), "That file is empty");
        // Typing clears the line as it clears any other.
        sheet.setText("Gamma\n");
        sheet.read({});
        EXPECT_FALSE(sheet.problem());
    }
}

// Three ways to have nothing to import. Blank typing is no problem and makes no plan. "[]" is
// readable, so it makes a plan without items and says that no terms were found. A text over the
// limit makes no plan and reports a problem. The editor is 130 high without a plan and 64 with
// one.
TEST(GlossaryImportSheet, BlankEmptyAndOverLongTexts) {
    Sheet blank = sheetWith("  \n\t \n");
    EXPECT_FALSE(blank.plan());
    EXPECT_FALSE(blank.problem());
    EXPECT_EQ(blank.editorHeight(), 130);
    EXPECT_EQ(blank.applyTitle(), "Import");
    EXPECT_FALSE(blank.canApply());

    Sheet empty = sheetWith("[]", {});
    ASSERT_TRUE(empty.plan());
    EXPECT_EQ(empty.problem(), "No terms found in that text");
    EXPECT_EQ(empty.editorHeight(), 64);
    EXPECT_EQ(empty.summary(), "0 new, 0 conflicts, 0 already there, 0 listed twice, 0 skipped");

    Sheet longPaste;
    longPaste.setText(std::string(GlossaryImport::maximumInputBytes + 1, 'a'));
    // The parser throws on input of this size, so read must turn that into a message. The wording
    // says "text" here, where a file that is too long is told as "file".
    EXPECT_NO_THROW(longPaste.read({}));
    EXPECT_FALSE(longPaste.plan());
    EXPECT_EQ(longPaste.problem(), "That text is over 2 MB: a glossary is a list of words.");
}

// After each new read the items get their choices back by term, with letter case ignored. Terms
// without an earlier choice start from the default for their kind: a conflict keeps the stored
// entry and a new term is imported.
TEST(GlossaryImportSheet, ChoicesCarryOverByCaseFoldedTermTheFirstWinning) {
    const std::vector<GlossaryTerm> glossary = {storedEntry("Alpha", "a"),
                                                storedEntry("Beta", "b")};
    Sheet sheet = sheetWith("Alpha,x\nBeta,y\n", glossary);
    sheet.setChoice(itemOf(sheet, "Alpha")->id(), Resolution::merge);
    sheet.setText("Alpha,x\nBeta,yy\nGamma\n");
    sheet.read(glossary);
    EXPECT_EQ(itemOf(sheet, "Alpha")->resolution, Resolution::merge);
    // Beta was not chosen before, so its new aliases leave it at the default for a conflict.
    EXPECT_EQ(itemOf(sheet, "Beta")->resolution, Resolution::keepExisting);
    EXPECT_EQ(itemOf(sheet, "Gamma")->resolution, Resolution::useImported);

    // "alpha" then "ALPHA": the first item's choice is the one carried.
    Sheet twice = sheetWith("alpha,x\nALPHA,z\n", glossary);
    // The two items are chosen by position, with different choices. The later "ALPHA,q" then gets
    // useImported from "alpha", not merge from the item spelled just like it.
    twice.setChoice(twice.plan()->items[0].id(), Resolution::useImported);
    twice.setChoice(twice.plan()->items[1].id(), Resolution::merge);
    twice.setText("ALPHA,q\n");
    twice.read(glossary);
    EXPECT_EQ(twice.plan()->items[0].resolution, Resolution::useImported);

    // The same text again gives the same plan.
    const auto plan = twice.plan();
    twice.read(glossary);
    EXPECT_EQ(twice.plan(), plan);
}

// Conflicts and terms listed twice pass the problem filter, while new and already stored terms do
// not. Setting all conflicts at once is offered for two conflicts and not for one.
TEST(GlossaryImportSheet, CountsFilterAndListFollowThePlan) {
    const std::vector<GlossaryTerm> glossary = {storedEntry("Alpha", "a"), storedEntry("Beta", "b"),
                                                storedEntry("Same", "s")};
    struct Case {
        std::string name;
        std::string text;
        bool onlyProblems;
        bool setAll;
        // With the filter on and no problem in the plan, both the filter and the list are hidden.
        // With the filter off, the same text shows both.
        bool filter;
        bool list;
        // Skipped lines are not items. The last case therefore shows no items although its list is
        // visible, as the term of 81 characters is one over the limit and only counts as skipped.
        std::size_t shown;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"one conflict", "Alpha,x\nNew\n", true, false, true, true, 1,
         "1 new, 1 conflicts, 0 already there, 0 listed twice, 0 skipped"},
        {"two conflicts", "Alpha,x\nBeta,y\n", true, true, true, true, 2,
         "0 new, 2 conflicts, 0 already there, 0 listed twice, 0 skipped"},
        {"all new or there, filter on", "Same,s\nNew\n", true, false, false, false, 0,
         "1 new, 0 conflicts, 1 already there, 0 listed twice, 0 skipped"},
        {"all new or there, filter off", "Same,s\nNew\n", false, false, true, true, 2,
         "1 new, 0 conflicts, 1 already there, 0 listed twice, 0 skipped"},
        {"a duplicate", "New\nnew\n", true, false, true, true, 1,
         "1 new, 0 conflicts, 0 already there, 1 listed twice, 0 skipped"},
        {"only skipped, filter on", "New\n" + std::string(81, 'x') + "\n", true, false, true, true,
         0, "1 new, 0 conflicts, 0 already there, 0 listed twice, 1 skipped"},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        // Set before there is any text, so the cases also show that the filter setting outlasts
        // setText and read.
        sheet.setOnlyProblems(c.onlyProblems);
        sheet.setText(c.text);
        sheet.read(glossary);
        EXPECT_EQ(sheet.setAllShown(), c.setAll) << c.name;
        EXPECT_EQ(sheet.filterShown(), c.filter) << c.name;
        EXPECT_EQ(sheet.listShown(), c.list) << c.name;
        EXPECT_EQ(sheet.shownItems().size(), c.shown) << c.name;
        EXPECT_EQ(sheet.summary(), c.summary) << c.name;
    }
}

TEST(GlossaryImportSheet, ComparisonLinesAndKindLabels) {
    const std::vector<GlossaryTerm> glossary = {storedEntry("Alpha", "a", "", "EN|VI"),
                                                storedEntry("Same", "s")};
    Sheet sheet = sheetWith(
        "term,aliases,definition,language\nAlpha,b,Meaning,en\nSame,s,,\n"
        "New,,,\nnew,,,\n",
        glossary);
    const auto* alpha = itemOf(sheet, "Alpha");
    ASSERT_NE(alpha, nullptr);
    // The label names just the fields that differ, in the order in which the comparison lists
    // them.
    EXPECT_EQ(Sheet::kindLabel(*alpha), "Conflict \u00B7 aliases, meaning, language");
    EXPECT_EQ(Sheet::kindToken(*alpha), "warnText");
    // Values are shown in a form for reading: a missing one as a dash, the stored "EN|VI" with a
    // comma, and the imported "en" in capitals.
    EXPECT_EQ(Sheet::comparison(*alpha),
              (std::vector<Sheet::Comparison>{{"Aliases", "a", "b"},
                                              {"Meaning", "\u2013", "Meaning"},
                                              {"Language", "EN, VI", "EN"}}));
    EXPECT_EQ(Sheet::kindLabel(*itemOf(sheet, "Same")), "Already there");
    EXPECT_EQ(Sheet::kindToken(*itemOf(sheet, "Same")), "t3");
    EXPECT_EQ(Sheet::kindLabel(*itemOf(sheet, "New")), "New");
    EXPECT_EQ(Sheet::kindToken(*itemOf(sheet, "New")), "localText");
    EXPECT_EQ(Sheet::kindLabel(*itemOf(sheet, "new")), "Listed twice");
    // The 4 is the line where the term stood first, not the line of the repeat.
    EXPECT_EQ(itemOf(sheet, "new")->kind, Kind::duplicateInFile(4));

    // No stored term shows a dash for yours.
    GlossaryImport::Item orphan = *alpha;
    // Works on a copy, so the item in the sheet's plan keeps its stored term.
    orphan.existing.reset();
    EXPECT_EQ(Sheet::comparison(orphan)[0].yours, "\u2013");
}

TEST(GlossaryImportSheet, ApplyTitleAndSetAllChangeWithTheConflictsOnly) {
    const std::vector<GlossaryTerm> glossary = {storedEntry("Alpha", "a"),
                                                storedEntry("Beta", "b")};
    struct Case {
        std::string text;
        std::string title;
    };
    // No text means no plan and the bare title. "Alpha,a" equals the stored entry, so there is a
    // plan but nothing in it to import.
    const std::vector<Case> titles = {
        {"", "Import"},
        {"Alpha,a\n", "Nothing to import"},
        {"One\n", "Import 1 term"},
        {"One\nTwo\nThree\n", "Import 3 terms"},
    };
    for (const Case& c : titles) EXPECT_EQ(sheetWith(c.text, glossary).applyTitle(), c.title);

    Sheet sheet = sheetWith("Alpha,x\nBeta,y\nNew\nnew\n", glossary);
    // Only New counts. The two conflicts start as keepExisting, and the repeated "new" is not
    // imported a second time.
    EXPECT_EQ(sheet.applyTitle(), "Import 1 term");
    sheet.setChoice(itemOf(sheet, "Beta")->id(), Resolution::merge);
    EXPECT_EQ(sheet.applyTitle(), "Import 2 terms");
    sheet.setChoice(itemOf(sheet, "Beta")->id(), Resolution::keepExisting);
    EXPECT_EQ(sheet.applyTitle(), "Import 1 term");
    // Touches the conflicts alone. Alpha and Beta join New in the title's count of 3, while the
    // repeated "new" stays at keepExisting.
    sheet.setAll(Resolution::useImported);
    EXPECT_EQ(itemOf(sheet, "Alpha")->resolution, Resolution::useImported);
    EXPECT_EQ(itemOf(sheet, "Beta")->resolution, Resolution::useImported);
    EXPECT_EQ(itemOf(sheet, "New")->resolution, Resolution::useImported);
    EXPECT_EQ(itemOf(sheet, "new")->resolution, Resolution::keepExisting);
    EXPECT_EQ(sheet.applyTitle(), "Import 3 terms");
    sheet.setAll(Resolution::keepExisting);
    // Setting the conflicts back must not switch off a new term, so one import remains.
    EXPECT_EQ(itemOf(sheet, "New")->resolution, Resolution::useImported);
    EXPECT_EQ(sheet.applyTitle(), "Import 1 term");

    // An id no item has changes nothing.
    const auto plan = sheet.plan();
    sheet.setChoice(-1, Resolution::merge);
    EXPECT_EQ(sheet.plan(), plan);
    // Asking for the choice of an unknown id gives keepExisting, the answer that changes nothing
    // stored.
    EXPECT_EQ(sheet.choice(-1), Resolution::keepExisting);
}
