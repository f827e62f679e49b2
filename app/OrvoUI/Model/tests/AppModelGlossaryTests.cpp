// Glossary edits on the application model over the kit's store, which keys
// terms as the library does (ASCII letter case ignored): the term sheet's
// refusals, adding, editing with the old seen count and category, a refused
// save, imports with their undo, and deletion with undo.

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/GlossaryTerm.h"

#include "GlossaryRows.h"

#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::test_support::row;

namespace {

// Fixes the category to Acronym because a term saved fresh gets Term, so a row that kept its
// category through an edit can be told from one written anew. Heard-as is empty and the language
// is EN; the seen count is text, not a number.
GlossaryTerm term(std::string text, std::string seen = "3", std::string definition = "") {
    return {std::move(text), "Acronym", "", std::move(definition), "EN", std::move(seen)};
}

// Owns one model and its store for a single case. The tests build a new rig in each loop pass, so
// neither rows nor a toast carry over from the case before.
struct GlossaryRig {
    AppModelTesting rig;

    // The four default seen counts all differ (12, 5, 7, 2), so a count found on an edited row
    // tells which row it came from. The third term starts with a letter outside ASCII, for the
    // cases where ASCII folding is not enough.
    explicit GlossaryRig(std::vector<GlossaryTerm> glossary = {term("KYC", "12"), term("term", "5"),
                                                               term("\u00FCber", "7"),
                                                               term("SLA", "2")}) {
        rig.store->setGlossary(std::move(glossary));
    }

    // Lets the rig stand in for the model in calls such as libraryOf(*r) and toastsOf(*r).
    AppModel& operator*() const { return *rig.model; }
    AppModel* operator->() const { return rig.model.get(); }
    // Returns a copy, so a snapshot taken before an action stays as it was and can be compared
    // with the rows afterwards.
    std::vector<GlossaryTerm> stored() const { return rig.store->glossary(); }
    std::vector<std::string> terms() const {
        std::vector<std::string> out;
        for (const GlossaryTerm& t : stored()) out.push_back(t.term);
        return out;
    }
    // A missing toast becomes readable text, so an expectation on the wording fails with a plain
    // mismatch. Tests that expect no toast compare the optional itself instead.
    std::string toast() const { return toastsOf(*rig).toast().value_or("<none>"); }
    // Returns nullopt when the save went through, otherwise the problem to show. Heard-as and
    // definition are padded with blanks on purpose: rows expected to hold "know your customer" and
    // "Checks" also prove the trimming. Without a replacing term the call adds; with one it edits
    // that term.
    std::optional<std::string> save(const std::string& text,
                                    const std::optional<std::string>& replacing = std::nullopt) {
        return libraryOf(*rig).saveGlossaryTerm(text, " know your customer ", "  Checks  ", "EN|VI",
                                                replacing);
    }
};

// Each character takes three code points and five UTF-8 bytes, so 80 of them make 240 code points
// and 400 bytes. A length limit that counted either of those instead of whole characters would
// refuse the 80 that must pass.
std::string termGraphemes(std::size_t count) {
    std::string text;
    // One character of three code points, in every normal form.
    for (std::size_t i = 0; i < count; ++i) text += "x\u0323\u0302";
    return text;
}

}  // namespace

// A refusal here comes back only as the returned problem: no row changes and no toast appears. A
// failed write differs, as it is toasted too.
TEST(AppModelGlossary, TheTermSheetIsAnsweredWithoutTouchingTheGlossary) {
    struct Case {
        const char* what;
        std::string term;
        std::optional<std::string> replacing;
        std::string problem;
    };
    // The problem quotes the term as cleaned but in the case typed: " kyc " is reported as kyc,
    // not as the stored KYC. Clashes are looked for after invisible characters are gone and
    // accents composed, and beyond ASCII case. In the edit case only KYC is being replaced, so Sla
    // still collides with the stored SLA.
    const Case cases[] = {
        {"empty", "", std::nullopt, "Type the term"},
        {"blanks", " \n\t ", std::nullopt, "Type the term"},
        {"81 characters", termGraphemes(81), std::nullopt, "That is too long for a term"},
        {"another case, ASCII", " kyc ", std::nullopt,
         "\u201Ckyc\u201D is already in the glossary"},
        {"another case, beyond ASCII", "\u00DCBER", std::nullopt,
         "\u201C\u00DCBER\u201D is already in the glossary"},
        {"an edit onto another term", "Sla", "KYC", "\u201CSla\u201D is already in the glossary"},
        {"a zero-width space", "KYC\u200B", std::nullopt,
         "\u201CKYC\u201D is already in the glossary"},
        {"a word joiner", "\u2060SLA", std::nullopt, "\u201CSLA\u201D is already in the glossary"},
        {"a byte order mark", "\uFEFFterm", std::nullopt,
         "\u201Cterm\u201D is already in the glossary"},
        {"a decomposed accent", "U\u0308ber", std::nullopt,
         "\u201C\u00DCber\u201D is already in the glossary"},
    };
    for (const auto& c : cases) {
        GlossaryRig r;
        const auto before = r.stored();
        EXPECT_EQ(r.save(c.term, c.replacing), c.problem) << c.what;
        // Compares whole rows, so a changed count or definition would show as well as an added
        // term.
        EXPECT_EQ(r.stored(), before) << c.what;
        EXPECT_EQ(toastsOf(*r).toast(), std::nullopt) << c.what;
    }
}

// With its three outer blanks the text is 83 characters long, yet it is accepted: the limit of 80
// applies after trimming.
TEST(AppModelGlossary, ANewTermIsAddedTrimmedWithNoSightings) {
    GlossaryRig r;
    EXPECT_EQ(r.save("  " + termGraphemes(80) + " "), std::nullopt);
    // A new row goes to the end of the glossary, so back() is the one just saved.
    EXPECT_EQ(r.stored().back(), (GlossaryTerm{termGraphemes(80), "Term", "know your customer",
                                               "Checks", "EN|VI", "0"}));
    EXPECT_EQ(r.toast(), "Added \u201C" + termGraphemes(80) + "\u201D to the glossary");
}

TEST(AppModelGlossary, TheTermAndHeardAsAreKeptOnOneLineAndTheDefinitionAsWritten) {
    struct Case {
        std::string term, heardAs, definition;
        GlossaryTerm saved;
    };
    // A tab or line break inside a term or heard-as turns into one space, and CR LF counts as a
    // single break, while two typed spaces in "Service  level" both stay. Outer blanks go,
    // including the no-break space after the accented word. The definition keeps its inner line
    // break.
    const Case cases[] = {
        {"Know\nYour\tCustomer",
         "kay why\r\nsee, kyc\t",
         "Checks\non people",
         {"Know Your Customer", "Term", "kay why see, kyc", "Checks\non people", "EN", "0"}},
        {" \nService  level\r\n", "  ", "", {"Service  level", "Term", "", "", "EN", "0"}},
        // Composed, and without the invisible characters a paste brings;
        // the joiners that shape words and emoji stay.
        {"\uFEFFZero\u200Bwidth\u2060 Cafe\u0301\u00A0",
         "zero\u00ADwidth, cafe\u0301",
         "",
         {"Zerowidth Caf\u00E9", "Term", "zerowidth, caf\u00E9", "", "EN", "0"}},
        {"\U0001F469\u200D\U0001F4BB dev",
         "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
         "",
         {"\U0001F469\u200D\U0001F4BB dev", "Term",
          "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", "", "EN", "0"}},
    };
    for (const auto& c : cases) {
        GlossaryRig r;
        // Calls the library directly because the rig's save fixes the heard-as and definition,
        // which vary here.
        EXPECT_EQ(
            libraryOf(*r).saveGlossaryTerm(c.term, c.heardAs, c.definition, "EN", std::nullopt),
            std::nullopt)
            << c.term;
        EXPECT_EQ(r.stored().back(), c.saved) << c.term;
    }
}

TEST(AppModelGlossary, AnEditKeepsTheSeenCountAndCategoryAndDropsTheOldForm) {
    struct Case {
        const char* what;
        std::string replacing;
        std::string term;
        std::vector<std::string> terms;
        std::string seen;
        // Only the last case overrides this: with no old row to take a category from, the save
        // falls back to Term and a count of 0.
        std::string type = "Acronym";
    };
    // The expected order matters: the replaced row leaves its place and the saved one stands last,
    // so KYC goes from first to the end as eKYC. SLA is already last, so the unchanged case shows
    // only that no second row appears.
    const Case cases[] = {
        {"a new spelling", "KYC", "eKYC", {"term", "\u00FCber", "SLA", "eKYC"}, "12"},
        // One row under the library's key, whose save keeps the stored
        // spelling: the old row goes in the same write, as a new spelling's.
        {"ASCII case only", "term", "Term", {"KYC", "\u00FCber", "SLA", "Term"}, "5"},
        // Two rows under the library's key: the new one is added, the old deleted.
        {"case beyond ASCII", "\u00FCber", "\u00DCber", {"KYC", "term", "SLA", "\u00DCber"}, "7"},
        {"unchanged", "SLA", "SLA", {"KYC", "term", "\u00FCber", "SLA"}, "2"},
        {"a term no longer stored",
         "gone",
         "Gone",
         {"KYC", "term", "\u00FCber", "SLA", "Gone"},
         "0",
         "Term"},
    };
    for (const auto& c : cases) {
        GlossaryRig r;
        EXPECT_EQ(r.save(c.term, c.replacing), std::nullopt) << c.what;
        EXPECT_EQ(r.terms(), c.terms) << c.what;
        // The check on the list of terms above already requires the saved term to be present, so
        // this loop cannot pass by finding no matching row.
        for (const GlossaryTerm& t : r.stored()) {
            if (t.term != c.term) continue;
            EXPECT_EQ(
                t, (GlossaryTerm{c.term, c.type, "know your customer", "Checks", "EN|VI", c.seen}))
                << c.what;
        }
        // The wording follows the request, not the outcome: a save that names a term to replace
        // says Saved even when that term was gone and a new row was added.
        EXPECT_EQ(r.toast(), "Saved \u201C" + c.term + "\u201D") << c.what;
    }
}

// An edit both writes a new row and drops the old one. If the write fails neither half may happen,
// or the term being edited would be lost.
TEST(AppModelGlossary, ARefusedSaveKeepsTheTermBeingEdited) {
    for (const std::string replacing : {"KYC", "\u00FCber"}) {
        GlossaryRig r;
        const auto before = r.stored();
        // Set after the rows are seeded and copied, so the save is the first write it affects.
        r.rig.store->failWrites = true;
        // One text serves both as the returned problem and as the toast, and it names the new
        // term, not the one being replaced.
        const std::string problem = "Couldn\u2019t save \u201CeKYC\u201D";
        EXPECT_EQ(r.save("eKYC", replacing), problem) << replacing;
        EXPECT_EQ(r.stored(), before) << replacing;
        EXPECT_EQ(r.toast(), problem) << replacing;
        EXPECT_EQ(toastsOf(*r).toastKind(), ToastKind::failure) << replacing;
    }
}

TEST(AppModelGlossary, AnImportSaysWhatItWroteAndItsUndoPutsTheGlossaryBack) {
    // Plans need the stored rows as well as the imported ones, since whether a row is new, already
    // there or a conflict depends on both.
    const auto planOf = [](const std::vector<GlossaryImport::Row>& rows,
                           const std::vector<GlossaryTerm>& stored) {
        return GlossaryImport::plan({GlossaryImport::Format::list, rows, {}}, stored);
    };
    struct Case {
        const char* what;
        std::vector<GlossaryImport::Row> rows;
        bool useImported;  // for the conflicts
        std::int64_t written;
        std::string toast;
    };
    // A row matching a stored one apart from case, such as sla, counts as nothing to write; a
    // different definition makes it a conflict. In the last case one new term and two replacements
    // give 3 written, 2 updated. The updated part is left out of the toast when it would be zero.
    const Case cases[] = {
        {"nothing", {}, true, 0, "Nothing to import"},
        {"only what is stored", {row("KYC", 1), row("sla", 2)}, true, 0, "Nothing to import"},
        {"conflicts kept",
         {row("KYC", 1, "", "Know your customer")},
         false,
         0,
         "Nothing to import"},
        {"one", {row("OKR", 1)}, true, 1, "Imported 1 term"},
        {"two", {row("OKR", 1), row("SLO", 2)}, true, 2, "Imported 2 terms"},
        {"with replacements",
         {row("OKR", 1), row("kyc", 2, "", "Know your customer"), row("SLA", 3, "", "Agreement")},
         true,
         3,
         "Imported 3 terms \u00B7 2 updated"},
    };
    for (const auto& c : cases) {
        GlossaryRig r;
        int announced = 0;
        // Connected after the rig has seeded its store, so the seeding is not counted. A lambda
        // connected without a context object runs directly inside the emit, so the count is
        // current as soon as the call returns.
        QObject::connect(r.rig.store.get(), &MeetingStore::changed, [&](MeetingStore::Topic t) {
            if (t == MeetingStore::Topic::glossary) ++announced;
        });
        const auto before = r.stored();
        GlossaryImport::Plan plan = planOf(c.rows, before);
        for (auto& item : plan.items) {
            // Only conflicts take a choice; the other items keep what the plan gave them.
            if (item.kind.case_ == GlossaryImport::Kind::Case::conflict)
                item.resolution = c.useImported ? GlossaryImport::Resolution::useImported
                                                : GlossaryImport::Resolution::keepExisting;
        }
        EXPECT_EQ(libraryOf(*r).importGlossary(plan, "EN"), c.written) << c.what;
        EXPECT_EQ(r.toast(), c.toast) << c.what;
        // An import that wrote nothing must offer no undo and announce no change. The checks below
        // expect a change, so these cases stop here.
        if (c.written == 0) {
            EXPECT_EQ(r.stored(), before) << c.what;
            EXPECT_FALSE(toastsOf(*r).toastUndo()) << c.what;
            EXPECT_EQ(announced, 0) << c.what;
            continue;
        }
        EXPECT_NE(r.stored(), before) << c.what;
        // The whole import is one write, and so is its undo.
        EXPECT_EQ(announced, 1) << c.what;
        // Passing true runs the toast's undo. The comparison after it covers order and counts too,
        // so replaced rows must return to their old places.
        toastsOf(*r).dismissToast(true);
        EXPECT_EQ(r.stored(), before) << c.what;
        EXPECT_EQ(announced, 2) << c.what;
    }
}

// Sends the same text through the sheet and through an import and expects equal rows, so a
// cleaning step added to only one path fails here.
TEST(AppModelGlossary, AnImportStoresWhatTheTermSheetStores) {
    struct Case {
        const char* what;
        std::string term, heardAs;
    };
    // A hex escape in a C++ literal runs on while hex digits follow, so in new cases the character
    // after one must not be 0-9 or a-f, or the literal must be split.
    const Case cases[] = {
        {"a tab", "Tab\there", "kay\twhy"},
        {"0x01", "Al\x01pha", "al\x01pha"},
        {"ESC", "Esc\x1B[31mred", "esc\x1B"},
        {"BEL", "Bel\x07l", "ding\x07"},
        {"a line break", "Two\r\nlines", "too\nlines"},
        {"a zero-width space", "Zero\u200Bwidth", "zero\u200B width"},
    };
    for (const auto& c : cases) {
        GlossaryRig typed;
        // Must stop the test on failure: both rigs start with the same rows, so if both paths
        // refused the term, the comparison of last rows would match on the seeded SLA and prove
        // nothing.
        ASSERT_EQ(libraryOf(*typed).saveGlossaryTerm(c.term, c.heardAs, "", "EN", std::nullopt),
                  std::nullopt)
            << c.what;
        GlossaryRig imported;
        const GlossaryImport::Plan plan = GlossaryImport::plan(
            {GlossaryImport::Format::csv, {row(c.term, 1, c.heardAs)}, {}}, imported.stored());
        ASSERT_EQ(libraryOf(*imported).importGlossary(plan, "EN"), 1) << c.what;
        const GlossaryTerm kept = imported.stored().back();
        EXPECT_EQ(kept, typed.stored().back()) << c.what;
        // The cast matters where char is signed: bytes of 0x80 and up, as in any UTF-8 letter
        // beyond ASCII, would be negative and pass for control characters.
        const auto control = [](const std::string& text) {
            return std::any_of(text.begin(), text.end(),
                               [](char b) { return static_cast<unsigned char>(b) < 0x20; });
        };
        // Equality alone would also hold if both paths kept the control character, so its absence
        // is checked separately.
        EXPECT_FALSE(control(kept.term) || control(kept.aliases)) << c.what;
    }
}

TEST(AppModelGlossary, ADeletionIsUndoneWithTheDeletedCopy) {
    GlossaryRig r({term("KYC", "12", "Know your customer"), term("SLA")});
    // Unlike the clash check on saving, deletion does not fold case: kyc matches no row, so
    // nothing is removed and no toast appears.
    libraryOf(*r).deleteGlossaryTerm("kyc");  // terms are named exactly
    EXPECT_EQ(toastsOf(*r).toast(), std::nullopt);
    EXPECT_EQ(r.terms(), (std::vector<std::string>{"KYC", "SLA"}));

    libraryOf(*r).deleteGlossaryTerm("KYC");
    EXPECT_EQ(r.terms(), std::vector<std::string>{"SLA"});
    EXPECT_EQ(r.toast(), "Deleted \u201CKYC\u201D");
    toastsOf(*r).dismissToast(true);
    // The undo brings back the whole row, count and definition included, but at the end: KYC was
    // first and now follows SLA.
    EXPECT_EQ(r.stored().back(), term("KYC", "12", "Know your customer"));
}

// The store's key folds ASCII case only, so writing the imported spelling as it stands would leave
// two rows for one name. The update has to land on the stored spelling.
TEST(AppModelGlossary, UsingAnImportThatDiffersOnlyInNonASCIICaseUpdatesTheStoredEntry) {
    GlossaryRig r({term("\u0111\u00E0 n\u1EB5ng", "6", "a city")});
    GlossaryImport::Plan plan = GlossaryImport::plan(
        {GlossaryImport::Format::list, {row("\u0110\u00C0 N\u1EB4NG", 1, "", "Da Nang city")}, {}},
        r.stored());
    // Stops before items[0] is read if the plan came out empty.
    ASSERT_EQ(plan.items.size(), 1u);
    // The spellings match once case beyond ASCII is ignored, and the definitions differ, which
    // makes this a conflict and not a new term.
    ASSERT_EQ(plan.items[0].kind.case_, GlossaryImport::Kind::Case::conflict);
    plan.items[0].resolution = GlossaryImport::Resolution::useImported;
    EXPECT_EQ(libraryOf(*r).importGlossary(plan, "EN"), 1);
    const auto glossary = r.stored();
    ASSERT_EQ(glossary.size(), 1u);
    // Only the definition comes from the import; the stored spelling and the count of 6 stay.
    EXPECT_EQ(glossary[0].term, "\u0111\u00E0 n\u1EB5ng");
    EXPECT_EQ(glossary[0].definition, "Da Nang city");
    EXPECT_EQ(glossary[0].seen, "6");
    // The single row written is itself the update, so both numbers are 1.
    EXPECT_EQ(r.toast(), "Imported 1 term \u00B7 1 updated");
}
