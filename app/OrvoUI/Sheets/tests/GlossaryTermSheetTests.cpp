// The glossary term sheet driven as a user would: opening on a term or a
// vanished one, the enable rule against Return, the model's refusals in the
// problem line until the next edit, edits of letter case, a failed store
// write, languages other than the two offered, Escape while typing, Tab
// through the stops on show with what is typed kept, a click in another
// field mid-composition, the card in the smallest window as the window's
// sheet host shows it, and renders of adding, editing and a problem in
// light and dark.

#include "GlossarySheetHostRig.h"
#include "SheetRig.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/SheetKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

using Model::GlossaryTerm;

// Gives the scene for adding when `editing` is null and for editing that term otherwise. The term
// goes between QML quotes as it stands, so it must not contain a quote or a backslash.
QString termSheet(const char* editing = nullptr) {
    if (!editing) return QStringLiteral("GlossaryTermSheet { x: 40; y: 0 }");
    return QStringLiteral(R"(GlossaryTermSheet {
        x: 40; y: 0
        editing: true
        editingTerm: "%1"
    })")
        .arg(QString::fromUtf8(editing));
}

// Fills the store before a scene is loaded and marks the sheet as open in the model, which open()
// reads. The model's sheet names no term even in the editing tests: which term is edited comes
// from the scene's own properties.
struct TermSheetRig : SheetRig {
    explicit TermSheetRig(std::vector<GlossaryTerm> glossary = {}) : SheetRig(false) {
        testing.store->setGlossary(std::move(glossary));
        Staging::set(navigationOf(*testing.model).sheet,
                     Model::SheetKind::glossaryTerm(std::nullopt));
    }
    // Null when no sheet is loaded. problem() uses the result unchecked, so a scene has to be
    // loaded first.
    QObject* draft() const {
        QObject* sheet = harness.find("glossary.sheet");
        return sheet ? sheet->property("draft").value<QObject*>() : nullptr;
    }
    QString problem() const { return draft()->property("problem").toString(); }
    bool open() const { return navigationOf(*testing.model).sheet.get().has_value(); }
    void focusField(const char* name) {
        harness.findItem(QString::fromLatin1(name))->forceActiveFocus();
        harness.settle();
    }
    // Empties and fills the field with real key presses, so the sheet sees them as a user's edits.
    // The focus stays in the field, and a Return sent next comes from there.
    void replaceText(const char* field, const QString& text) {
        focusField(field);
        harness.key(Qt::Key_A, Qt::ControlModifier);
        harness.key(Qt::Key_Backspace);
        harness.type(text);
        harness.settle();
    }
};

// Sets a kind, aliases and a definition that no freshly added term has, and "7" for `seen` where a
// new entry gets "0". A stored entry can thus be told from one made anew.
GlossaryTerm storedTerm(std::string term, std::string language = "EN", std::string seen = "7") {
    return {std::move(term),      "Acronym",           "e kyc",
            "Know your customer", std::move(language), std::move(seen)};
}

TEST(GlossaryTermSheet, OpensOnTheExactTermWithTheFocusInTermAndEmptyForAGoneOne) {
    // The entry differing only in case comes first and has another language. A lookup that ignored
    // case would stop at it and show "ekyc" with "VI".
    TermSheetRig rig({storedTerm("ekyc", "VI"), storedTerm("eKYC", "EN")});
    ASSERT_NE(rig.load(termSheet("eKYC")), nullptr);
    EXPECT_EQ(rig.textOf("glossary.sheet.term"), "eKYC");
    EXPECT_EQ(rig.textOf("glossary.sheet.aliases"), "e kyc");
    EXPECT_EQ(rig.textOf("glossary.sheet.definition"), "Know your customer");
    EXPECT_EQ(rig.draft()->property("language").toString(), "EN");
    EXPECT_EQ(rig.draft()->property("title").toString(), "Edit term");
    EXPECT_EQ(rig.textOf("glossary.sheet.save"), "Save");
    EXPECT_TRUE(rig.harness.findItem("glossary.sheet.term")->hasActiveFocus());

    // The sheet still says it is editing, but its fields are empty, since the store has no such
    // term.
    TermSheetRig gone({storedTerm("eKYC")});
    ASSERT_NE(gone.load(termSheet("vanished")), nullptr);
    EXPECT_EQ(gone.draft()->property("title").toString(), "Edit term");
    EXPECT_EQ(gone.textOf("glossary.sheet.term"), "");
    EXPECT_EQ(gone.textOf("glossary.sheet.definition"), "");
    gone.replaceText("glossary.sheet.term", "Fresh");
    gone.harness.key(Qt::Key_Return);
    EXPECT_FALSE(gone.open());
    // The saved entry has a new term's kind, language and count, so nothing was carried over from
    // the stored eKYC.
    EXPECT_EQ(gone.testing.store->glossary().back(),
              (GlossaryTerm{"Fresh", "Term", "", "", "EN", "0"}));
    EXPECT_EQ(toastsOf(*gone.testing.model).toast(), "Saved \u201CFresh\u201D");

    TermSheetRig adding;
    ASSERT_NE(adding.load(termSheet()), nullptr);
    EXPECT_EQ(adding.draft()->property("title").toString(), "Add a term");
    EXPECT_EQ(adding.textOf("glossary.sheet.save"), "Add");
}

TEST(GlossaryTermSheet, SpacesDisableSaveYetReturnShowsTheProblemUntilTheNextEdit) {
    TermSheetRig rig;
    ASSERT_NE(rig.load(termSheet()), nullptr);
    QQuickItem* save = rig.harness.findItem("glossary.sheet.save");
    rig.replaceText("glossary.sheet.term", "   ");
    EXPECT_FALSE(save->isEnabled());
    rig.focusField("glossary.sheet.definition");
    // Return does not depend on the disabled button: the save is tried and refused, and the reason
    // appears in the problem line.
    rig.harness.key(Qt::Key_Return);
    EXPECT_TRUE(rig.open());
    EXPECT_EQ(rig.problem(), "Type the term");
    EXPECT_TRUE(rig.shows("glossary.sheet.error"));

    // A language change keeps the problem; typing clears it.
    rig.draft()->setProperty("language", "VI");
    rig.harness.settle();
    EXPECT_TRUE(rig.shows("glossary.sheet.error"));
    rig.focusField("glossary.sheet.aliases");
    rig.harness.type("x");
    rig.harness.settle();
    EXPECT_FALSE(rig.shows("glossary.sheet.error"));
    EXPECT_TRUE(rig.testing.store->glossary().empty());
}

TEST(GlossaryTermSheet, TheModelsRulesDecideWhatIsStored) {
    struct Case {
        const char* name;
        QString typed;
        std::vector<GlossaryTerm> stored;
        QString problem;  // "" for a save
        std::string savedTerm;
    };
    // Eighty characters is the longest term accepted, so this one is saved and the same with one
    // more letter is refused.
    const QString eighty(80, u'a');
    // The last two cases mark where two terms count as the same: "e-KYC" and "E-KYC" differ only
    // in case and clash, while "eKYC" has no hyphen and is stored beside "E-KYC".
    const std::vector<Case> cases = {
        {"80 characters", eighty, {}, "", eighty.toStdString()},
        {"81 characters", eighty + "a", {}, "That is too long for a term", ""},
        {"trimmed", "  two words  ", {}, "", "two words"},
        {"another letter case",
         "e-KYC",
         {storedTerm("E-KYC")},
         "\u201Ce-KYC\u201D is already in the glossary",
         ""},
        {"another hyphen", "eKYC", {storedTerm("E-KYC")}, "", "eKYC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TermSheetRig rig(c.stored);
        ASSERT_NE(rig.load(termSheet()), nullptr);
        rig.replaceText("glossary.sheet.term", c.typed);
        rig.harness.key(Qt::Key_Return);
        EXPECT_EQ(rig.problem(), c.problem);
        // The sheet stays open exactly when there is a problem. After a refusal the store is
        // unchanged and the field still holds the text as typed, ready to be corrected.
        EXPECT_EQ(rig.open(), !c.problem.isEmpty());
        if (c.problem.isEmpty()) {
            EXPECT_EQ(rig.testing.store->glossary().back().term, c.savedTerm);
        } else {
            EXPECT_EQ(rig.testing.store->glossary(), c.stored);
            EXPECT_EQ(rig.textOf("glossary.sheet.term"), c.typed);
        }
    }
}

TEST(GlossaryTermSheet, AnEditIntoAnotherCaseKeepsSeenAndAFailedWriteKeepsTheOldEntry) {
    {
        TermSheetRig rig({storedTerm("ekyc", "EN", "9")});
        ASSERT_NE(rig.load(termSheet("ekyc")), nullptr);
        // The new spelling matches the stored one except for case. It must not be refused as a
        // duplicate of the very entry being edited.
        rig.replaceText("glossary.sheet.term", "eKYC");
        rig.harness.click(rig.harness.findItem("glossary.sheet.save"));
        rig.harness.settle();
        EXPECT_FALSE(rig.open());
        const auto glossary = rig.testing.store->glossary();
        // One entry means that the old one was replaced and no second one added, and its count of
        // 9 came along.
        ASSERT_EQ(glossary.size(), 1u);
        EXPECT_EQ(glossary[0].term, "eKYC");
        EXPECT_EQ(glossary[0].seen, "9");
        EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "Saved \u201CeKYC\u201D");
    }
    {
        TermSheetRig rig({storedTerm("ekyc", "EN", "9")});
        ASSERT_NE(rig.load(termSheet("ekyc")), nullptr);
        // Writes fail from here on, after the sheet has read its term. Two fields are then
        // changed, so the comparison at the end would show either of them reaching the store.
        rig.testing.store->failWrites = true;
        rig.replaceText("glossary.sheet.definition", "Checks");
        rig.replaceText("glossary.sheet.term", "EKYC");
        rig.harness.key(Qt::Key_Return);
        EXPECT_TRUE(rig.open());
        EXPECT_EQ(rig.problem(), "Couldn\u2019t save \u201CEKYC\u201D");
        EXPECT_EQ(rig.testing.store->glossary(),
                  std::vector<GlossaryTerm>{storedTerm("ekyc", "EN", "9")});
    }
}

TEST(GlossaryTermSheet, AnotherLanguageSurvivesASaveAndEscapeWhileTypingClosesWithoutAStoreCall) {
    // The sheet offers English and Vietnamese, so neither choice stands for "DE". Saving a change
    // to another field has to carry the language through.
    TermSheetRig rig({storedTerm("Kanban", "DE")});
    ASSERT_NE(rig.load(termSheet("Kanban")), nullptr);
    rig.replaceText("glossary.sheet.definition", "Boards of cards");
    rig.harness.key(Qt::Key_Return);
    EXPECT_FALSE(rig.open());
    EXPECT_EQ(rig.testing.store->glossary().back().language, "DE");
    EXPECT_EQ(rig.testing.store->glossary().back().definition, "Boards of cards");

    TermSheetRig typing({storedTerm("Kanban")});
    ASSERT_NE(typing.load(termSheet("Kanban")), nullptr);
    typing.focusField("glossary.sheet.aliases");
    typing.harness.type("kan ban");
    // A single Escape closes the sheet although the focus is in a field with unsaved text, and
    // that text is dropped.
    typing.harness.key(Qt::Key_Escape);
    typing.harness.settle();
    EXPECT_FALSE(typing.open());
    EXPECT_EQ(typing.testing.store->glossary(), std::vector<GlossaryTerm>{storedTerm("Kanban")});
}

// Where a stop lies in the window, for the reading order.
QPointF glossarySheetStopPlace(const QQuickItem* item) {
    return item->mapToScene(QPointF(0, 0));
}

TEST(GlossaryTermSheet, TabWalksTheStopsOnShowInReadingOrderAndKeepsWhatIsTyped) {
    TermSheetRig rig;
    ASSERT_NE(rig.load(termSheet()), nullptr);
    QQuickWindow* window = rig.harness.window();
    QQuickItem* sheet = rig.harness.findItem("glossary.sheet");
    rig.harness.type("eKYC");
    rig.harness.settle();

    // Term, Heard as, Meaning, English, Vietnamese, Cancel, Add, and round
    // to Term; each field takes what is typed once the Tab has reached it.
    const std::vector<QString> typed = {"", "e KYC, ee kai", "Know your customer"};
    // The first stop is where the focus is on opening. Seven presses add seven more, so entry 7
    // should be Term again.
    std::vector<QQuickItem*> stops{window->activeFocusItem()};
    for (int press = 1; press <= 7; ++press) {
        rig.harness.key(Qt::Key_Tab);
        rig.harness.settle();
        stops.push_back(window->activeFocusItem());
        // Only presses 1 and 2 type anything, into Heard as and Meaning. Entry 0 is empty because
        // Term was filled before the walk, and from press 3 on the stops are buttons.
        if (press < static_cast<int>(typed.size())) {
            rig.harness.type(typed[static_cast<std::size_t>(press)]);
            rig.harness.settle();
        }
    }
    ASSERT_EQ(stops.size(), 8u);
    EXPECT_EQ(stops[0], rig.harness.findItem("glossary.sheet.term"));
    EXPECT_EQ(stops[1], rig.harness.findItem("glossary.sheet.aliases"));
    EXPECT_EQ(stops[2], rig.harness.findItem("glossary.sheet.definition"));
    EXPECT_EQ(stops[6], rig.harness.findItem("glossary.sheet.save"));
    EXPECT_EQ(stops[7], stops[0]);
    // The last entry is left out since it repeats the first. The other seven must all differ, so
    // no stop is visited twice in one round.
    EXPECT_EQ(std::set<QQuickItem*>(stops.begin(), stops.end() - 1).size(), 7u);
    // Stops before the last entry, because the step from Add back to Term goes up the card and
    // would break the order checked here.
    for (std::size_t at = 0; at + 1 < stops.size(); ++at) {
        SCOPED_TRACE(at);
        QQuickItem* stop = stops[at];
        ASSERT_NE(stop, nullptr);
        EXPECT_TRUE(stop->isVisible());
        EXPECT_GT(stop->width(), 0);
        EXPECT_GT(stop->height(), 0);
        EXPECT_TRUE(sheet->isAncestorOf(stop));
        if (at == 0) continue;
        // Below the stop before, or beside it on the same line.
        const QPointF before = glossarySheetStopPlace(stops[at - 1]);
        const QPointF here = glossarySheetStopPlace(stop);
        // One unit of slack separates a new line from the same line: a stop at (160, 300.5) after
        // one at (60, 300) counts as beside it, one at (60, 340) as below it.
        EXPECT_TRUE(here.y() > before.y() + 1 ||
                    (std::abs(here.y() - before.y()) <= 1 && here.x() > before.x()))
            << here.x() << "," << here.y() << " after " << before.x() << "," << before.y();
    }
    EXPECT_EQ(rig.textOf("glossary.sheet.aliases"), typed[1]);
    EXPECT_EQ(rig.draft()->property("aliases").toString(), typed[1]);
    EXPECT_EQ(rig.textOf("glossary.sheet.definition"), typed[2]);

    // Shift+Tab walks back the same way (the host brings it round at the
    // ends).
    stops[6]->forceActiveFocus();
    rig.harness.settle();
    // Counts from 5 down to 0. The index is unsigned, so it is lowered inside the condition, after
    // the test against zero, and never wraps round within the body.
    for (std::size_t at = 6; at-- > 0;) {
        rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
        rig.harness.settle();
        EXPECT_EQ(window->activeFocusItem(), stops[at]) << at;
    }

    // The walk back ended in Term, so Return saves from there, with what was typed in the other
    // two fields.
    rig.harness.key(Qt::Key_Return);
    EXPECT_FALSE(rig.open());
    ASSERT_FALSE(rig.testing.store->glossary().empty());
    const GlossaryTerm saved = rig.testing.store->glossary().back();
    EXPECT_EQ(saved.term, "eKYC");
    EXPECT_EQ(saved.aliases, "e KYC, ee kai");
    EXPECT_EQ(saved.definition, "Know your customer");
}

// A word composed in Term, then a click in Meaning: Qt's IBus context
// commits it to Term, and Unikey commits it again into Meaning, which the
// app's guard drops.
TEST(GlossaryTermSheet, AClickMidCompositionLeavesTheWordInTermAlone) {
    TermSheetRig rig;
    ASSERT_NE(rig.load(termSheet()), nullptr);
    QQuickItem* term = rig.harness.findItem("glossary.sheet.term");
    QQuickItem* meaning = rig.harness.findItem("glossary.sheet.definition");
    ASSERT_TRUE(term->hasActiveFocus());
    const QString word = QStringLiteral("Vi\u1EC7t");
    // Delivers one input method event directly to a field, with the text being composed and, if
    // there is any, the text to commit. With both empty it just ends a composition. sendEvent
    // returns after delivery, so the event can live on the stack.
    const auto send = [](QQuickItem* field, const QString& preedit, const QString& commit) {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty()) event.setCommitString(commit);
        QCoreApplication::sendEvent(field, &event);
    };
    // The word is first shown as being composed and then committed, both in Term and before the
    // focus moves.
    send(term, word, {});
    send(term, {}, word);
    rig.harness.click(meaning);
    ASSERT_TRUE(meaning->hasActiveFocus());
    // Plays the second commit: an event that clears the composition, then the same word again, now
    // sent to Meaning. Term has to keep the word once, and both the Meaning field and its draft
    // value have to stay empty.
    send(meaning, {}, {});
    send(meaning, {}, word);
    rig.harness.settle();
    EXPECT_EQ(rig.textOf("glossary.sheet.term"), word);
    EXPECT_EQ(rig.textOf("glossary.sheet.definition"), "");
    EXPECT_EQ(rig.draft()->property("definition").toString(), "");
}

// In the content area of the smallest window (420 by 480, less the menu
// bar) and of a 500 wide one, the card is too tall to stand 110 below the
// top: it rises just as far as keeps it whole, buttons and the problem
// line a refused save adds included, without having to scroll.
TEST(GlossaryTermSheet, TheCardRisesInAShortWindowUntilItsButtonsAreInIt) {
    for (const double width : {420.0, 500.0}) {
        SCOPED_TRACE(width);
        // The smallest window's 480 less 28 for the menu bar.
        constexpr double height = 452;
        GlossarySheetHostRig rig(width, height, Model::SheetKind::glossaryTerm(std::nullopt));
        QQuickItem* sheet = rig.sheet();
        ASSERT_NE(sheet, nullptr);
        QQuickItem* save = rig.harness.findItem("glossary.sheet.save");
        ASSERT_NE(save, nullptr);
        // Both passes use the same rig, and the order matters: the second one makes the card
        // taller by having an empty term refused, and the card has to be placed again.
        for (const bool problem : {false, true}) {
            SCOPED_TRACE(problem ? "with the problem line" : "as it opens");
            if (problem) {
                rig.harness.key(Qt::Key_Return);  // an empty term is refused
                rig.harness.settle();
                rig.harness.grab();
                ASSERT_TRUE(rig.harness.findItem("glossary.sheet.error")->isVisible());
            }
            const QRectF card = GlossarySheetHostRig::boxOf(sheet);
            EXPECT_LT(card.top(), 110);
            EXPECT_GE(card.top(), 16);
            // The bottom is fixed at 452 - 16 = 436. With the top from 16 up to just under 110,
            // the card may be at most 420 high and has to be more than 326.
            EXPECT_EQ(card.bottom(), height - 16);
            EXPECT_TRUE(
                QRectF(0, 0, width, height - 16).contains(GlossarySheetHostRig::boxOf(save)));
            ASSERT_NE(rig.frame(), nullptr);
            // The frame would be interactive if the card had to scroll; rising alone must be
            // enough here.
            EXPECT_FALSE(rig.frame()->property("interactive").toBool());
        }
    }
}

TEST(GlossaryTermSheet, RendersAddingEditingAndAProblemInLightAndDark) {
    const QString folder = QDir::tempPath() + "/orvo-glossary-term";
    // The folder has to exist before the pictures are saved. Their pixels are not checked: they
    // are written to be looked at, one for each form and scheme.
    QDir().mkpath(folder);
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        const bool dark = scheme == DesignSystem::ColorScheme::dark;
        for (const char* form : {"adding", "editing", "problem"}) {
            SCOPED_TRACE(std::string(form) + (dark ? " dark" : " light"));
            TermSheetRig rig({storedTerm("e-KYC")});
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            rig.harness.setEnvironment(environment);
            const std::string f = form;
            // Only the editing form opens on the stored term. The problem form starts as an added
            // term and gets its problem below.
            ASSERT_NE(rig.load(f == "editing" ? termSheet("e-KYC") : termSheet()), nullptr);
            if (f == "problem") {
                // Differs from the stored "e-KYC" only in case, so Return is refused and the
                // picture includes the problem line.
                rig.replaceText("glossary.sheet.term", "E-kyc");
                rig.harness.key(Qt::Key_Return);
            }
            const QImage image = rig.harness.grab();
            image.save(folder + "/" + form + (dark ? "-dark" : "-light") + ".png");
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
