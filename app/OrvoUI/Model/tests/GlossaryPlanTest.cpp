/*
 * Checks how glossary rows read from an import file are matched with the stored terms, and what
 * each choice for a match would write back. Rows go through G::plan, which gives an item a kind
 * (new, same, conflict or duplicate in the file) and a starting resolution. The tests then change
 * that resolution by hand and ask G::result for the term to write, where std::nullopt means
 * nothing is written. Most tests build rows directly and skip the parser; the last one starts from
 * CSV text.
 */
#include "OrvoUI/Model/GlossaryImport.h"

#include "GlossaryRows.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;
namespace G = GlossaryImport;
using G::Kind;
using G::Resolution;
using OrvoUI::Model::test_support::row;

namespace {

// The parameters put the often varied fields first, so their order differs from that of
// GlossaryTerm, where the type comes second. The defaults "Acronym" and "4" differ from the "Term"
// and "0" that a new row gets, so an expected result shows whether the stored type and count were
// carried over.
GlossaryTerm stored(std::string term, std::string aliases = "", std::string definition = "",
                    std::string language = "", std::string type = "Acronym",
                    std::string seen = "4") {
    return {std::move(term),       std::move(type),     std::move(aliases),
            std::move(definition), std::move(language), std::move(seen)};
}

G::Plan planOf(std::vector<G::Row> rows, const std::vector<GlossaryTerm>& glossary) {
    return G::plan({G::Format::csv, std::move(rows), {{9, "No term"}}}, glossary);
}

}  // namespace

TEST(GlossaryPlan, Classification) {
    struct Case {
        std::string name;
        G::Row row;
        std::vector<GlossaryTerm> glossary;
        Kind kind;
    };
    // An empty field in a row is not compared, so "ekyc" alone is the same as a fully filled
    // "eKYC". Filled fields are compared without regard to letter case, and aliases and languages
    // also without regard to order: "EKYC, e kyc" equals "e KYC, ekyc". A language set that merely
    // contains the stored one still conflicts, as {EN, VI} against "EN" shows. Conflicts name the
    // differing fields in the order aliases, meaning, language, with the definition reported as
    // "meaning".
    const std::vector<Case> cases = {
        {"new", row("apple", 1), {}, Kind::new_()},
        {"same without fields",
         row("ekyc", 1),
         {stored("eKYC", "e kyc", "Know your customer", "EN")},
         Kind::same()},
        {"alias sets compare lower-cased",
         row("eKYC", 1, "EKYC, e kyc"),
         {stored("eKYC", "e KYC, ekyc")},
         Kind::same()},
        {"meaning ignores letter case",
         row("eKYC", 1, "", "KNOW your customer"),
         {stored("eKYC", "", "Know your customer")},
         Kind::same()},
        {"languages as sets",
         row("eKYC", 1, "", "", {"EN", "VI"}),
         {stored("eKYC", "", "", "VI|EN")},
         Kind::same()},
        {"language differs",
         row("eKYC", 1, "", "", {"EN", "VI"}),
         {stored("eKYC", "", "", "EN")},
         Kind::conflict({"language"})},
        {"all three differ",
         row("eKYC", 1, "x", "other", {"VI"}),
         {stored("eKYC", "y", "meaning", "EN")},
         Kind::conflict({"aliases", "meaning", "language"})},
        {"the first of alike stored terms",
         row("ABC", 1, "", "first"),
         {stored("abc", "", "first"), stored("Abc", "", "second")},
         Kind::same()},
    };
    for (const auto& c : cases) {
        const G::Plan p = planOf({c.row}, c.glossary);
        // ASSERT rather than EXPECT, because the lines below index items[0] and must not run on an
        // empty plan.
        ASSERT_EQ(p.items.size(), 1u) << c.name;
        EXPECT_EQ(p.items[0].kind, c.kind) << c.name;
        // Only a new term is set to be written from the start; a conflict keeps the stored term
        // until another resolution is chosen.
        EXPECT_EQ(p.items[0].resolution,
                  c.kind == Kind::new_() ? Resolution::useImported : Resolution::keepExisting)
            << c.name;
        // This shortcut holds because each glossary in the table is either empty or has the
        // matching term at index 0. A case with an unrelated stored term would need its own
        // expected value.
        EXPECT_EQ(p.items[0].existing.has_value(), !c.glossary.empty()) << c.name;
        if (!c.glossary.empty()) {
            EXPECT_EQ(*p.items[0].existing, c.glossary[0]) << c.name;
        }
    }
}

TEST(GlossaryPlan, TermsMatchAsTheyAreStoredNotByInvisibleDifferences) {
    struct Case {
        std::string name;
        G::Row row;
        std::string stored;  // with aliases "you a tee"
        Kind kind;
        std::string shown;  // the row's term as planned
    };
    const std::string cafe = "Caf\u00E9";
    // The planned term is composed, loses zero-width spaces, word joiners, byte order marks and
    // soft hyphens, and is trimmed. A tab followed by a control character becomes one space, so
    // "Tab\t\x01here" is planned as "Tab here". The stored side is cleaned for the comparison too,
    // since a decomposed stored "Café" still matches. Aliases get the same treatment, but a
    // zero-width joiner in one makes it differ.
    const std::vector<Case> cases = {
        {"a decomposed accent", row("Cafe\u0301", 1), cafe, Kind::same(), cafe},
        {"stored decomposed", row(cafe, 1), "Cafe\u0301", Kind::same(), cafe},
        {"a zero-width space", row("UAT\u200B", 1), "UAT", Kind::same(), "UAT"},
        {"a word joiner", row("Spr\u2060int", 1), "Sprint", Kind::same(), "Sprint"},
        {"a stray byte order mark", row("\uFEFFBRD", 1), "BRD", Kind::same(), "BRD"},
        {"a soft hyphen", row("Kan\u00ADban", 1), "Kanban", Kind::same(), "Kanban"},
        {"a trailing no-break space", row("Sprint\u00A0", 1), "Sprint", Kind::same(), "Sprint"},
        {"a tab and a control inside", row("Tab\t\x01here", 1), "Tab here", Kind::same(),
         "Tab here"},
        {"an alias with a zero-width space", row("UAT", 1, "you a tee\u200B"), "UAT", Kind::same(),
         "UAT"},
        {"an alias that differs", row("UAT", 1, "you a\u200Dtee"), "UAT",
         Kind::conflict({"aliases"}), "UAT"},
        // The joiners shape words and emoji: terms they tell apart stay apart.
        {"a zero-width joiner", row("\U0001F469\u200D\U0001F4BB", 1), "\U0001F469\U0001F4BB",
         Kind::new_(), "\U0001F469\u200D\U0001F4BB"},
        {"a zero-width non-joiner", row("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", 1),
         "\u0645\u06CC\u062E\u0648\u0627\u0647\u0645", Kind::new_(),
         "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"},
    };
    for (const auto& c : cases) {
        // The aliases are stored for every case but matter only in the two whose row has aliases;
        // in the others the row's field is empty and is not compared.
        const G::Plan p = planOf({c.row}, {stored(c.stored, "you a tee")});
        ASSERT_EQ(p.items.size(), 1u) << c.name;
        EXPECT_EQ(p.items[0].kind, c.kind) << c.name;
        EXPECT_EQ(p.items[0].row.term, c.shown) << c.name;
        // A conflict carries its stored term just as a match does; in this table only the new rows
        // have none.
        EXPECT_EQ(p.items[0].existing.has_value(), c.kind != Kind::new_()) << c.name;
    }
    // Alike once cleaned, two rows of one file are one term twice; a term of
    // invisible characters alone is no term.
    const G::Plan p = planOf({row("Caf\u00E9", 2), row("cafe\u0301\u200B", 4), row("\u200B", 7),
                              row("\uFEFF\u2060", 12)},
                             {});
    ASSERT_EQ(p.items.size(), 2u);
    EXPECT_EQ(p.items[1].kind, Kind::duplicateInFile(2));
    EXPECT_EQ(p.skipped,
              (std::vector<G::Skipped>{{7, "No term"}, {9, "No term"}, {12, "No term"}}));
}

TEST(GlossaryPlan, DuplicatesInOneFileAndCounts) {
    // One row of each kind, in order: "apple" is new, "Apple" repeats it, "pear" matches the
    // stored "PEAR", and "kiwi" conflicts because "fruit" differs from "bird".
    G::Plan p =
        planOf({row("apple", 2), row("Apple", 5, "x"), row("pear", 6), row("kiwi", 7, "", "fruit")},
               {stored("PEAR"), stored("kiwi", "", "bird")});
    EXPECT_EQ(p.items[1].kind, Kind::duplicateInFile(2));
    EXPECT_FALSE(p.items[1].willWrite());
    EXPECT_EQ(p.items[1].resolution, Resolution::keepExisting);
    EXPECT_EQ(p.items[1].id(), 5 * 100000 + 1);
    EXPECT_EQ(p.skipped, (std::vector<G::Skipped>{{9, "No term"}}));
    EXPECT_EQ(p.format, G::Format::csv);
    EXPECT_EQ(p.newCount(), 1u);
    EXPECT_EQ(p.sameCount(), 1u);
    EXPECT_EQ(p.conflictCount(), 1u);
    EXPECT_EQ(p.duplicateCount(), 1u);
    // Only "apple" is written at first, since the conflict on "kiwi" starts as keepExisting.
    EXPECT_EQ(p.writeCount(), 1u);
    // Only the write count follows the resolutions.
    p.items[3].resolution = Resolution::useImported;
    EXPECT_EQ(p.writeCount(), 2u);
    p.items[3].resolution = Resolution::merge;
    EXPECT_EQ(p.writeCount(), 2u);
    EXPECT_EQ(p.conflictCount(), 1u);
    EXPECT_EQ(p.newCount(), 1u);
    // A duplicate and an unchanged term give no result, which agrees with their being left out of
    // writeCount.
    EXPECT_EQ(G::result(p.items[1], "EN"), std::nullopt);
    EXPECT_EQ(G::result(p.items[2], "EN"), std::nullopt);
}

TEST(GlossaryPlan, ResultsOfNewRows) {
    const G::Plan p =
        planOf({row("apple", 1, "appel", "fruit"), row("pear", 2, "", "", {"EN", "VI"})}, {});
    // The second argument is the language for a new row that names none, so "apple" gets "VI".
    // "pear" has its own languages, which are joined with "|" and leave the argument unused.
    EXPECT_EQ(G::result(p.items[0], "VI"),
              (GlossaryTerm{"apple", "Term", "appel", "fruit", "VI", "0"}));
    EXPECT_EQ(G::result(p.items[1], "VI"), (GlossaryTerm{"pear", "Term", "", "", "EN|VI", "0"}));
}

TEST(GlossaryPlan, ResultsOfConflicts) {
    struct Case {
        std::string name;
        G::Row row;
        GlossaryTerm stored;
        Resolution resolution;
        std::optional<GlossaryTerm> written;
    };
    // A merge puts stored values first and adds what is new: "E KYC" is dropped as a repeat of "e
    // KYC" while "eKYC" is appended, and "VI" with EN gives "VI|EN". "ALL" gets no special
    // handling and becomes "ALL|EN". The stored spelling of the term, its type and its count
    // survive both merge and useImported. The fallback "EN" passed below is not applied to a
    // conflict, so a language empty on both sides stays empty.
    const std::vector<Case> cases = {
        {"keep", row("ekyc", 1, "x"), stored("eKYC", "y"), Resolution::keepExisting, std::nullopt},
        {"merge aliases", row("ekyc", 1, "E KYC, eKYC"), stored("eKYC", "e KYC"), Resolution::merge,
         GlossaryTerm{"eKYC", "Acronym", "e KYC, eKYC", "", "", "4"}},
        {"merge fills an empty definition", row("ekyc", 1, "", "Know your customer", {"EN"}),
         stored("eKYC", "", "", "VI"), Resolution::merge,
         GlossaryTerm{"eKYC", "Acronym", "", "Know your customer", "VI|EN", "4"}},
        {"merge keeps a stored definition", row("ekyc", 1, "", "other"),
         stored("eKYC", "", "mine", "ALL"), Resolution::merge,
         GlossaryTerm{"eKYC", "Acronym", "", "mine", "ALL", "4"}},
        {"merge adds languages", row("ekyc", 1, "", "", {"EN"}), stored("eKYC", "", "", "ALL"),
         Resolution::merge, GlossaryTerm{"eKYC", "Acronym", "", "", "ALL|EN", "4"}},
        {"use imported", row("EKYC", 1, "e-kyc", "Know your customer"),
         stored("eKYC", "e kyc", "old", "VI"), Resolution::useImported,
         GlossaryTerm{"eKYC", "Acronym", "e-kyc", "Know your customer", "VI", "4"}},
        // An empty imported field keeps what is stored.
        {"use imported keeps stored values for empty fields", row("EKYC", 1, "", "", {"EN"}),
         stored("eKYC", "e kyc", "old", "VI"), Resolution::useImported,
         GlossaryTerm{"eKYC", "Acronym", "e kyc", "old", "EN", "4"}},
    };
    for (const auto& c : cases) {
        G::Plan p = planOf({c.row}, {c.stored});
        // Only the case is compared, because the conflicting fields vary along the table. A row
        // that planned as anything but a conflict would not test the resolution set next.
        ASSERT_EQ(p.items[0].kind.case_, Kind::Case::conflict) << c.name;
        p.items[0].resolution = c.resolution;
        EXPECT_EQ(G::result(p.items[0], "EN"), c.written) << c.name;
    }
    // A merge needs a stored term.
    G::Item orphan{0, row("x", 1, "a"), Kind::conflict({"aliases"}), std::nullopt,
                   Resolution::merge};
    // The item is built by hand, as the conflicts planned above all come with a stored term.
    EXPECT_EQ(G::result(orphan, "EN"), std::nullopt);
}

TEST(GlossaryPlan, ParsedFileEndToEnd) {
    const auto parsed =
        G::parse("term,aliases,definition,language\napple,appel,,en\nApple,x,,\nekyc,,,\n", "csv");
    const G::Plan p = G::plan(parsed, {stored("eKYC", "e kyc", "Know your customer", "EN")});
    ASSERT_EQ(p.items.size(), 3u);
    EXPECT_EQ(p.items[0].kind, Kind::new_());
    EXPECT_EQ(p.items[1].kind, Kind::duplicateInFile(2));
    EXPECT_EQ(p.items[2].kind, Kind::same());
    EXPECT_EQ(G::result(p.items[0], "VI"), (GlossaryTerm{"apple", "Term", "appel", "", "EN", "0"}));
}
