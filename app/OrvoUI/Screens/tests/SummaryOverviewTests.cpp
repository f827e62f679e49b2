// The summary overview on an offscreen window over the bridge and the kit's
// fakes: row markers, action chips, headlines and source chips; copying
// onto a fake clipboard with the check mark's time; jumps that unfold and
// flash; citations opened at narrow and wide classes; folding from the
// keyboard; long texts; then the overview drawn light and dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/TextEditTarget.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Screens/SummaryTab/SummaryOverviewModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// The root's objectName and the meeting id are fixed points for the rig: it finds the view as
// "overviewRoot" and stores its summary under "m1", so a change here must be made there too.
// WindowLayout.size is bound to the root's own width and height, which lets a test resize the
// scene through the root item. The edits property counts the view's edit signals for the keyboard
// test.
constexpr const char* overviewScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Screens
    import Orvo.App
    Rectangle {
        id: scene
        property int edits: 0
        width: 1400
        height: 1100
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        DetailSummaryTabModel {
            id: summary
            bridge: AppBridge
            meetingID: "m1"
        }
        DetailSummaryOverview {
            objectName: "overviewRoot"
            anchors.fill: parent
            anchors.margins: 16
            overview: summary.overview
            onEdit: scene.edits++
        }
    })";

// Tests pick sections by position, with Decisions at 1, Requirements at 3 and Notes at 4, so a new
// section belongs at the end. "Short text." has 11 characters and "Short texts." has 12, one on
// each side of the shortest lead. The first action and the Notes item repeat the texts of
// defaultStored(), whose citations are expected on those rows. The third action ends in a due mark
// without a date.
const std::string overviewMarkdown =
    "## Overview\n\n"
    "Short text. Then the rest.\n\n"
    "Short texts. Then the rest.\n\n"
    "## Decisions\n\n"
    "- Ship on Friday\n\n"
    "A paragraph that was decided\n\n"
    "## Action items\n\n"
    "1. QA: Send the **minutes** · due Friday · due Monday\n"
    "2. ann: Book the room\n"
    "3. Order lunch · due \n\n"
    "A plain paragraph among the actions\n\n"
    "## Requirements\n\n"
    "1. Upload documents\n\n"
    "## Notes\n\n"
    "- Cited six times\n";

// Keeps each copied text in order instead of touching the system clipboard, so a test can count
// the presses and tell the copy button's path from a copy made by the text view itself.
class FakeOverviewClipboard : public DesignSystem::Clipboard {
  public:
    void setPlainText(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

// Numbers the citations from 0, so ("minutes-", 2) gives "minutes-0" with "00:00" and "minutes-1"
// with "00:01". The single digit is put after "00:0", so the count should stay at 10 or below to
// keep that form. An empty meeting makes citations that name no meeting.
std::vector<Model::Citation> overviewChips(const std::string& prefix, int count,
                                           const std::string& meeting = "m1") {
    std::vector<Model::Citation> cites;
    for (int i = 0; i < count; ++i) {
        cites.emplace_back(prefix + std::to_string(i), "00:0" + std::to_string(i), meeting);
    }
    return cites;
}

// Leaving out the owner stores an item without one, which differs from an owner that is an empty
// string.
Model::SummaryItem overviewStored(std::string text, std::vector<Model::Citation> cites,
                                  std::optional<std::string> owner = std::nullopt) {
    Model::SummaryItem item;
    item.text = std::move(text);
    item.owner = std::move(owner);
    item.cites = std::move(cites);
    return item;
}

// Walks the visual tree depth first, taking a parent before its children and siblings in
// childItems() order, so results can be used by position, as in chips[1] or rows().front(). It
// goes on below an item it has taken, and a null start adds nothing.
void collectItems(QQuickItem* item, const std::function<bool(QQuickItem*)>& take,
                  std::vector<QQuickItem*>& out) {
    if (!item) return;
    if (take(item)) out.push_back(item);
    for (QQuickItem* child : item->childItems()) collectItems(child, take, out);
}

// The QML engine adds a generated suffix to the class name of a type written in QML, so only the
// start can be compared. A type whose name merely begins with the same letters would match as
// well.
bool isType(QQuickItem* item, const char* type) {
    return QString::fromUtf8(item->metaObject()->className()).startsWith(QString::fromUtf8(type));
}

// The order of the members matters. The bridge is built from testing.model, so testing comes
// first, and since members are destroyed in reverse, the harness with its engine and scene goes
// before the bridge and the model that the scene uses.
struct OverviewRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    std::shared_ptr<FakeOverviewClipboard> clipboard = std::make_shared<FakeOverviewClipboard>();
    QObject* root = nullptr;
    // Borrowed from the scene's view, and null when the scene, the view or its property is not
    // found. Tests therefore assert on it before anything else.
    SummaryOverviewModel* overview = nullptr;

    // Sets up the whole state before the scene loads: environment, size class, stored summary,
    // then the bridge, and the QML last. Giving a scheme also turns motion off, so tests that
    // watch timed entrances must leave it out, while tests that need scrolls to land or pictures
    // to be still pass one.
    explicit OverviewRig(Model::SizeClass sizeClass = Model::SizeClass::l,
                         const std::string& markdown = overviewMarkdown,
                         std::vector<Model::SummarySection> stored = defaultStored(),
                         std::optional<DesignSystem::ColorScheme> scheme = std::nullopt) {
        if (scheme) {
            auto environment = Testing::QmlHarness::fixedEnvironment();
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            harness.setEnvironment(environment);
        }
        Staging::set(layoutOf(*testing.model).sizeClass, sizeClass);
        // The markdown and the sections go in as two separate values under the same meeting. The
        // markdown supplies the rows, and the sections supply what it cannot hold, such as
        // citations. Queued work is then run, so none of this setup is still waiting when the
        // scene loads.
        testing.store->setStoredSummaryMarkdown("m1", markdown);
        testing.store->setSummary("m1", std::move(stored));
        testing.executor.runQueued();
        // Installed in the engine ahead of loadInline(), because the scene binds its model to
        // AppBridge as it is created.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(overviewScene);
        if (QQuickItem* view = item("overviewRoot")) {
            overview =
                qobject_cast<SummaryOverviewModel*>(view->property("overview").value<QObject*>());
        }
        // Swapped in before the constructor returns, so no copy made by a test can go to another
        // clipboard. The fake is shared, and the rig keeps its own hold on it to read the texts.
        if (overview) overview->setClipboard(clipboard);
        settle();
    }
    // The texts must stay the same as in overviewMarkdown, marks included, but without the "QA:"
    // prefix, which is held here as the owner. The Notes item has six citations, more than the
    // four chips a row shows, and they name no meeting.
    static std::vector<Model::SummarySection> defaultStored() {
        return {{"Action items",
                 {overviewStored("Send the **minutes** · due Friday · due Monday",
                                 overviewChips("minutes-", 2), "QA")}},
                {"Notes", {overviewStored("Cited six times", overviewChips("six-", 6, ""))}}};
    }
    // The first pass lets the scene handle what is pending, which may queue work on the executor.
    // That work is run, and the second pass lets the scene take up its results. With one pass
    // fewer, a test could read the view before the model's change reached it.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    // Moves the executor's clock and not real time, so the timed tests can step to just before and
    // just after a wait ends without sleeping.
    void advance(double seconds) {
        testing.executor.advance(seconds);
        settle();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    QQuickItem* item(const char* name) const { return item(QString::fromUtf8(name)); }
    QQuickItem* rootItem() const { return qobject_cast<QQuickItem*>(root); }
    // Searches the tree anew on each call, since folding or a new layout may change which rows
    // exist. Rows come in tree order, so the first belongs to the first card.
    std::vector<QQuickItem*> rows() const {
        std::vector<QQuickItem*> found;
        collectItems(
            rootItem(), [](QQuickItem* i) { return isType(i, "ItemRow"); }, found);
        return found;
    }
    // Compares the item's own text with its markdown marks, not the text drawn. The minutes row is
    // found as "Send the **minutes** · due Friday · due Monday", though it shows neither the
    // asterisks nor the last due part. The first match wins, and no match gives null.
    QQuickItem* row(const QString& text) const {
        for (QQuickItem* r : rows()) {
            if (r->property("item").value<OverviewItemFace>().text() == text) return r;
        }
        return nullptr;
    }
    // A part a view names by an alias property.
    static QQuickItem* child(QQuickItem* within, const char* alias) {
        // Null passes through, and an alias the item lacks also gives null, since an invalid
        // QVariant converts to a null pointer. Lookups can thus be chained, with one check on the
        // last result.
        return within ? within->property(alias).value<QQuickItem*>() : nullptr;
    }
    bool flashed(int sectionID) const { return overview && overview->flashed() == sectionID; }
};

TEST(SummaryOverviewRows, MarkersChipsAndHeadlines) {
    OverviewRig rig;
    ASSERT_NE(rig.overview, nullptr);
    struct Case {
        QString text;
        QString marker;
        QString shown;  // the row's text, "" when it is the item's own
        bool ownerChip;
        QString initial;
        QString due;
        int chips;
    };
    // The cases cover the rules for splitting an action. Only the last due part becomes a chip, so
    // "due Friday" stays in the text and "Monday" moves out. A due mark with no date stays as
    // text. The initial is upper case even for "ann". A paragraph gets the check under Decisions
    // but no marker among the actions, and six citations give four chips.
    const std::vector<Case> cases = {
        {"Short text. Then the rest.", "", "", false, "", "", 0},
        {"Short texts. Then the rest.", "", "Short texts. Then the rest.", false, "", "", 0},
        {"Ship on Friday", "check", "", false, "", "", 0},
        {"A paragraph that was decided", "check", "", false, "", "", 0},
        {"Send the **minutes** · due Friday · due Monday", "radio", "Send the minutes · due Friday",
         true, "Q", "Monday", 2},
        {"Book the room", "radio", "", true, "A", "", 0},
        {"Order lunch · due", "radio", "Order lunch · due", false, "", "", 0},
        {"A plain paragraph among the actions", "", "", false, "", "", 0},
        {"Upload documents", "number", "", false, "", "", 0},
        {"Cited six times", "dot", "", false, "", "", 4},
    };
    // The loop below looks up only the rows it expects, so this count is what catches an extra
    // row.
    EXPECT_EQ(rig.rows().size(), cases.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QQuickItem* row = rig.row(c.text);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->property("marker").toString(), c.marker);
        QQuickItem* text = OverviewRig::child(row, "textView");
        ASSERT_NE(text, nullptr);
        QString plain = text->property("text").toString();
        // Text documents in Qt part their blocks with U+2029 and not a newline, so it is replaced
        // before the comparison with an ordinary string.
        plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        EXPECT_EQ(plain, c.shown.isEmpty() ? c.text : c.shown);
        QQuickItem* owner = OverviewRig::child(row, "ownerChip");
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->isVisible(), c.ownerChip);
        if (c.ownerChip) {
            EXPECT_EQ(OverviewRig::child(row, "ownerInitial")->property("text").toString(),
                      c.initial);
        }
        QQuickItem* due = OverviewRig::child(row, "dueChip");
        EXPECT_EQ(due->isVisible(), !c.due.isEmpty());
        if (!c.due.isEmpty()) {
            EXPECT_EQ(OverviewRig::child(row, "dueText")->property("text").toString(), c.due);
        }
        std::vector<QQuickItem*> chips;
        // Counts the chips that exist in the row, whether visible or not. The visibility of their
        // container is checked apart, on the next line but one.
        collectItems(
            row, [](QQuickItem* i) { return isType(i, "SummaryOverviewSourceChip"); }, chips);
        EXPECT_EQ(static_cast<int>(chips.size()), c.chips);
        EXPECT_EQ(OverviewRig::child(row, "sourceChips")->isVisible(), c.chips > 0);
    }
    // The headline's lead is its own run: only a first sentence of 12 or
    // more characters makes one.
    EXPECT_EQ(OverviewRig::child(rig.row("Short texts. Then the rest."), "textView")
                  ->property("lead")
                  .toString(),
              "Short texts.");
    EXPECT_EQ(OverviewRig::child(rig.row("Short text. Then the rest."), "textView")
                  ->property("lead")
                  .toString(),
              "");
}

// A generated point whose text holds a fenced block: its card shows every
// line of it as the text it is, and the next card keeps its own rows.
TEST(SummaryOverviewRows, APointsCodeBlockShowsAsText) {
    // The markdown is made from the same sections that are stored, so both sources agree. One
    // stored point of four lines is expected to give four rows, followed by the single row of the
    // next card.
    const std::vector<Model::SummarySection> stored = {
        {"Overview", {overviewStored("Setup:\n```sh\nrun *all* __tests__ | [x]\n```", {})}},
        {"Decisions", {overviewStored("Ship on Friday", {})}}};
    OverviewRig rig(Model::SizeClass::l, Model::SummaryDocument::markdown(stored), stored);
    ASSERT_NE(rig.overview, nullptr);
    std::vector<std::string> shown;
    for (QQuickItem* row : rig.rows()) {
        QQuickItem* text = OverviewRig::child(row, "textView");
        ASSERT_NE(text, nullptr);
        shown.push_back(text->property("text").toString().toStdString());
    }
    // Inside the fence the asterisks, underscores, bar and brackets must come through as typed.
    // The fence lines themselves are rows too.
    EXPECT_EQ(shown, (std::vector<std::string>{"Setup:", "```sh", "run *all* __tests__ | [x]",
                                               "```", "Ship on Friday"}));
}

TEST(SummaryOverviewRows, CopyPutsTheShownTextAndKeepsTheCheckFromTheFirstPress) {
    OverviewRig rig;
    ASSERT_NE(rig.overview, nullptr);
    QQuickItem* row = rig.row("Send the **minutes** · due Friday · due Monday");
    ASSERT_NE(row, nullptr);
    QQuickItem* copy = OverviewRig::child(row, "copyButton");
    ASSERT_NE(copy, nullptr);
    // The button starts out fully transparent, but it is still there to take the click that
    // follows.
    EXPECT_DOUBLE_EQ(copy->opacity(), 0);
    rig.harness.click(copy);
    rig.settle();
    ASSERT_EQ(rig.clipboard->texts.size(), 1u);
    // The copy has both due parts, although the row's text shows only the first and the chip shows
    // the other. The owner is not part of it.
    EXPECT_EQ(rig.clipboard->texts.front(), "Send the minutes · due Friday · due Monday");
    EXPECT_TRUE(row->property("copied").toBool());
    // The first press is at 0 and the second at 0.6 seconds. The check is still there at 1.1 and
    // gone at 1.21, so its time runs from the first press. Had the second press restarted it, the
    // check would have outlasted the last expectation.
    rig.advance(0.6);
    rig.harness.click(copy);
    rig.settle();
    EXPECT_EQ(rig.clipboard->texts.size(), 2u);
    rig.advance(0.5);
    EXPECT_TRUE(row->property("copied").toBool());
    rig.advance(0.11);
    EXPECT_FALSE(row->property("copied").toBool());
}

TEST(SummaryOverviewRows, CopyLeavesTheMarkdownOfTheItemBehind) {
    OverviewRig rig;
    ASSERT_NE(rig.overview, nullptr);
    struct Case {
        std::string stored;
        std::string copied;
    };
    // Escaped marks lose only their backslash, so \*stars\* becomes *stars*, while real marks
    // vanish and a link leaves just its label.
    const std::vector<Case> cases = {
        {"Phase 1 = upload \\+ manual review.", "Phase 1 = upload + manual review."},
        {"\\*stars\\*", "*stars*"},
        {"**boldpaste**", "boldpaste"},
        {"Ask *Ann* about `v2` and ~~Friday~~", "Ask Ann about v2 and Friday"},
        {"See [the plan](https://example.org/plan)", "See the plan"},
        {"No marks at all", "No marks at all"},
    };
    for (const Case& c : cases) {
        // Calls the model directly, so the texts need not be in the summary on screen. The
        // clipboard keeps earlier copies, which is why the latest is read with back().
        rig.overview->copy(1, 1, QString::fromStdString(c.stored));
        ASSERT_FALSE(rig.clipboard->texts.empty());
        EXPECT_EQ(rig.clipboard->texts.back().toStdString(), c.copied) << c.stored;
    }
}

// A selection in a card's text is copied as the text it shows, as the
// row's copy button and the transcript copy: no HTML carrying the scheme's
// colours or the card's sizes, whether by the keys or the Edit menu.
TEST(SummaryOverviewRows, ASelectedTextCopiesAsPlainTextOnly) {
    enum class Way { ctrlC, ctrlInsert, editMenu };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"Ctrl+C", Way::ctrlC}, {"Ctrl+Insert", Way::ctrlInsert}, {"Edit menu", Way::editMenu}};
    // Each way gets its own rig, so focus and selection from one cannot carry over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverviewRig rig(Model::SizeClass::l, overviewMarkdown, OverviewRig::defaultStored(),
                        DesignSystem::ColorScheme::dark);
        ASSERT_NE(rig.overview, nullptr);
        QQuickItem* text = OverviewRig::child(
            rig.row("Send the **minutes** · due Friday · due Monday"), "textView");
        ASSERT_NE(text, nullptr);
        App::TextEditTarget target;
        // The click near the left edge gives the text view focus, which the key ways need. The
        // Edit menu's target is not connected to the window here, so it is told of the focus by
        // hand.
        rig.harness.click(text, {4, text->height() / 2});
        ASSERT_TRUE(text->hasActiveFocus());
        target.focusMoved(text);
        QMetaObject::invokeMethod(text, "selectAll");
        rig.settle();
        // The selection ends at "due Friday", because "due Monday" is drawn in the chip and is not
        // part of this text.
        ASSERT_EQ(text->property("selectedText").toString(), "Send the minutes · due Friday");
        // The system clipboard outlives each rig. Without clearing it, the text left by the
        // previous way could make this one pass.
        QGuiApplication::clipboard()->clear();
        switch (c.way) {
            case Way::ctrlC:
                rig.harness.key(Qt::Key_C, Qt::ControlModifier);
                break;
            case Way::ctrlInsert:
                rig.harness.key(Qt::Key_Insert, Qt::ControlModifier);
                break;
            case Way::editMenu:
                EXPECT_TRUE(target.run(App::TextEditTarget::Action::copy));
                break;
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // The joined list must be exactly this one format, so an added text/html would fail even
        // with the right plain text.
        EXPECT_EQ(data->formats().join(QLatin1Char(' ')).toStdString(), "text/plain");
        EXPECT_EQ(data->text(), "Send the minutes · due Friday");
        // Copying a selection goes to the system clipboard and not through the fake, which serves
        // the row's button.
        EXPECT_TRUE(rig.clipboard->texts.empty());
    }
}

// The document as the editor saves what the user typed: the pieces drawn
// without marks (the card's and the pill's title, the owner and due chips,
// the row's name) show the typed text, not the escapes or references.
TEST(SummaryOverviewRows, ChipsTitlesAndNamesShowTheTextAsTyped) {
    // The doubled backslashes are C++ escapes, so the markdown holds \& and \*now\*. No sections
    // are stored, so owner, due part and titles must come from the markdown alone.
    const std::string markdown =
        "## Next steps \\& risks\n\n"
        "- Ana: Send the deck \\& notes \\*now\\* \u00B7 due Friday\\<script\\>x\\</script\\>\n\n"
        "## Decisions &amp; more\n\n- Ship it\n";
    OverviewRig rig(Model::SizeClass::l, markdown, {});
    ASSERT_NE(rig.overview, nullptr);
    // The lookup text keeps the escapes and the due part but not "Ana:", since the owner has
    // already been split off the item's text.
    QQuickItem* row =
        rig.row(QStringLiteral("Send the deck \\& notes \\*now\\* \u00B7 due "
                               "Friday\\<script\\>x\\</script\\>"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(OverviewRig::child(row, "dueText")->property("text").toString(),
              QStringLiteral("Friday<script>x</script>"));
    EXPECT_EQ(OverviewRig::child(row, "ownerInitial")->property("text").toString(),
              QStringLiteral("A"));
    EXPECT_EQ(row->property("item").value<OverviewItemFace>().owner(), QStringLiteral("Ana"));
    EXPECT_EQ(OverviewRig::child(row, "textView")->property("text").toString(),
              QStringLiteral("Send the deck & notes *now*"));
    // Accessible.name is an attached property, which can only be resolved with the row's QML
    // context. The name includes the due part that the drawn text leaves to its chip.
    EXPECT_EQ(QQmlProperty::read(row, QStringLiteral("Accessible.name"), qmlContext(row)),
              QStringLiteral("Send the deck & notes *now* \u00B7 due Friday<script>x</script>"));

    const QStringList titles = {QStringLiteral("Next steps & risks"),
                                QStringLiteral("Decisions & more")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        const int id = rig.overview->sections().at(i).id();
        QQuickItem* pill = rig.item(QStringLiteral("summary.overview.jump.%1").arg(id));
        QQuickItem* card = rig.item(QStringLiteral("summary.overview.section.%1").arg(id));
        ASSERT_NE(pill, nullptr);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(OverviewRig::child(pill, "titleText")->property("text").toString(), titles[i]);
        EXPECT_EQ(OverviewRig::child(card, "titleText")->property("text").toString(), titles[i]);
    }
}

TEST(SummaryOverviewJump, UnfoldsScrollsAndFlashesTheLatestSection) {
    // Still motion: the scroll lands at once rather than in a spring.
    OverviewRig rig(Model::SizeClass::l, overviewMarkdown, OverviewRig::defaultStored(),
                    DesignSystem::ColorScheme::light);
    ASSERT_NE(rig.overview, nullptr);
    const auto sections = rig.overview->sections();
    ASSERT_EQ(sections.size(), 5);
    // Jumps, folds and flashes go by section id, so the ids are read from the model and not taken
    // to equal the positions.
    const int notes = sections.at(4).id();
    const int decisions = sections.at(1).id();
    // Folded beforehand so that the jump has something to unfold.
    rig.overview->toggle(notes);
    rig.settle();
    ASSERT_TRUE(rig.overview->isFolded(notes));

    QQuickItem* scroller = OverviewRig::child(rig.item("overviewRoot"), "cardScroller");
    ASSERT_NE(scroller, nullptr);
    // The lower height leaves the cards taller than their scroller, otherwise the jump to Notes
    // could not move contentY.
    rig.rootItem()->setHeight(420);
    rig.settle();
    EXPECT_DOUBLE_EQ(scroller->property("contentY").toDouble(), 0);

    rig.harness.click(rig.item(QStringLiteral("summary.overview.jump.%1").arg(notes)));
    rig.settle();
    EXPECT_FALSE(rig.overview->isFolded(notes));
    EXPECT_TRUE(rig.flashed(notes));
    EXPECT_GT(scroller->property("contentY").toDouble(), 0);
    // With the first jump at 0, the second comes at 0.6 seconds, while the first flash is still
    // running.
    rig.advance(0.6);
    rig.harness.click(rig.item(QStringLiteral("summary.overview.jump.%1").arg(decisions)));
    rig.settle();
    EXPECT_TRUE(rig.flashed(decisions));
    rig.advance(0.6);  // the first jump's wait ends and leaves the second alone
    EXPECT_TRUE(rig.flashed(decisions));
    // This is 1.05 seconds after the second jump, and the next step makes it 1.15. The flash must
    // end between the two, counted from the second jump and not the first.
    rig.advance(0.45);
    EXPECT_TRUE(rig.flashed(decisions));
    rig.advance(0.1);
    // -1 stands for no section being flashed.
    EXPECT_EQ(rig.overview->flashed(), -1);
}

TEST(SummaryOverviewJump, CardsAndCountsComeInStepByStep) {
    OverviewRig rig;
    ASSERT_NE(rig.overview, nullptr);
    // The rig was given no scheme, so motion is on. With still motion the steps below would have
    // nothing to time.
    ASSERT_FALSE(rig.overview->staticMotion());
    struct Step {
        double advance;
        int entranceStep;
        bool statsShown;
    };
    // The advances add up to 0, 0.07, 0.11, 0.12, 0.14, 0.21, 0.56 and 1.56 seconds. That makes
    // one entrance step per 0.07 seconds, stopping at 8, which is reached at 0.56. The counts
    // appear between 0.11 and 0.12, on a wait apart from the steps.
    const std::vector<Step> steps = {{0, 0, false},   {0.07, 1, false}, {0.04, 1, false},
                                     {0.01, 1, true}, {0.02, 2, true},  {0.07, 3, true},
                                     {0.35, 8, true}, {1.0, 8, true}};
    double at = 0;
    for (const auto& step : steps) {
        rig.advance(step.advance);
        at += step.advance;
        EXPECT_EQ(rig.overview->entranceStep(), step.entranceStep) << at;
        EXPECT_EQ(rig.overview->statsShown(), step.statsShown) << at;
    }
}

TEST(SummaryOverviewJump, ChipsOpenCitationsForTheClass) {
    struct Case {
        Model::SizeClass sizeClass;
        bool goesToTranscript;
    };
    for (const auto& c :
         std::vector<Case>{{Model::SizeClass::xs, true}, {Model::SizeClass::l, false}}) {
        SCOPED_TRACE(static_cast<int>(c.sizeClass));
        OverviewRig rig(c.sizeClass);
        ASSERT_NE(rig.overview, nullptr);
        // Both flags are set to the opposite of what the click should leave, so the expectations
        // below cannot hold by default.
        Staging::set(summariesOf(*rig.testing.model).summarySourcesVisible, true);
        Staging::set(layoutOf(*rig.testing.model).summaryTranscriptVisible, false);
        const auto before = navigationOf(*rig.testing.model).screen.get();
        QQuickItem* row = rig.row("Cited six times");
        ASSERT_NE(row, nullptr);
        std::vector<QQuickItem*> chips;
        collectItems(
            row, [](QQuickItem* i) { return isType(i, "SummaryOverviewSourceChip"); }, chips);
        ASSERT_EQ(chips.size(), 4u);
        // The second chip is pressed, so the line expected is "six-1". Pressing the first would
        // not show whether the chip's own citation is used.
        rig.harness.click(chips[1]);
        rig.settle();
        EXPECT_FALSE(summariesOf(*rig.testing.model).summarySourcesVisible.get());
        EXPECT_TRUE(layoutOf(*rig.testing.model).summaryTranscriptVisible.get());
        EXPECT_EQ(playbackOf(*rig.testing.model).playingLineID.get(), "six-1");
        // The stored citation names no meeting: the one on screen opens.
        EXPECT_EQ(navigationOf(*rig.testing.model).screen.get(),
                  c.goesToTranscript ? Model::Screen::detail("m1", Model::DetailTab::transcript)
                                     : before);
    }
}

TEST(SummaryOverviewKeys, TabReachesPillsAndHeadersAndSpaceFolds) {
    OverviewRig rig;
    ASSERT_NE(rig.overview, nullptr);
    const auto sections = rig.overview->sections();
    // The names of the pills and headers are gathered first and looked up afterwards, so the test
    // asks only that Tab reaches each of them, not in which order.
    std::vector<QString> wanted;
    for (const auto& value : sections) {
        wanted.push_back(QStringLiteral("summary.overview.jump.%1").arg(value.id()));
    }
    for (const auto& value : sections) {
        wanted.push_back(QStringLiteral("summary.overview.header.%1").arg(value.id()));
    }
    std::vector<QString> reached;
    // Far more presses than the ten names wanted, which leaves room for the other controls that
    // Tab stops at on the way.
    for (int i = 0; i < 80; ++i) {
        rig.harness.key(Qt::Key_Tab);
        QQuickItem* focus = rig.harness.window()->activeFocusItem();
        if (focus) reached.push_back(focus->objectName());
    }
    for (const auto& name : wanted) {
        EXPECT_NE(std::find(reached.begin(), reached.end(), name), reached.end())
            << name.toStdString();
    }
    const int first = sections.at(1).id();
    QQuickItem* header = rig.item(QStringLiteral("summary.overview.header.%1").arg(first));
    ASSERT_NE(header, nullptr);
    // Focus is set directly, since the presses above may have ended anywhere.
    header->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_TRUE(rig.overview->isFolded(first));
    // One section is folded and the others are open at this point, and the button must then fold
    // the rest and not unfold the one.
    rig.harness.click(rig.item("summary.overview.toggleAll"));
    rig.settle();
    EXPECT_TRUE(rig.overview->allFolded());
    rig.harness.click(rig.item("summary.overview.edit"));
    EXPECT_EQ(rig.root->property("edits").toInt(), 1);
}

TEST(SummaryOverviewLongText, TitlesStayOneLineInPillsAndItemsWrap) {
    std::string title;
    while (title.size() < 200) title += "Title ";
    // Cut to 199 characters plus a letter, so the title is exactly 200 long and ends in no space
    // that parsing could trim. The item's text below is made the same way, with 2000 characters.
    title = title.substr(0, 199) + "T";
    const std::string longItem = [] {
        std::string text;
        while (text.size() < 2000) text += "word ";
        return text.substr(0, 1999) + "x";
    }();
    OverviewRig rig(Model::SizeClass::l,
                    "## " + title + "\n\n- " + longItem + "\n\n## Decisions\n\n- Short\n", {});
    ASSERT_NE(rig.overview, nullptr);
    const int id = rig.overview->sections().at(0).id();
    QQuickItem* pill = rig.item(QStringLiteral("summary.overview.jump.%1").arg(id));
    ASSERT_NE(pill, nullptr);
    QQuickItem* pillTitle = OverviewRig::child(pill, "titleText");
    EXPECT_LE(pill->width(), rig.rootItem()->width());
    EXPECT_EQ(pillTitle->property("lineCount").toInt(), 1);
    // The whole title is still in the property, so the pill keeps to one line by how it draws the
    // text and not by shortening it.
    EXPECT_EQ(pillTitle->property("text").toString().size(), 200);
    QQuickItem* card = rig.item(QStringLiteral("summary.overview.section.%1").arg(id));
    QQuickItem* headerTitle = OverviewRig::child(card, "titleText");
    ASSERT_NE(headerTitle, nullptr);
    EXPECT_GT(headerTitle->property("lineCount").toInt(), 1);
    // The title and the card have different parents, so their right edges are compared in scene
    // coordinates.
    EXPECT_LE(headerTitle->mapToScene(QPointF(headerTitle->width(), 0)).x(),
              card->mapToScene(QPointF(card->width(), 0)).x());
    QQuickItem* row = rig.rows().front();
    QQuickItem* text = OverviewRig::child(row, "textView");
    EXPECT_GT(text->height(), 10 * 14);
    // The text is plain ASCII, so its size in bytes equals the number of characters in the
    // QString.
    EXPECT_EQ(text->property("text").toString().size(), static_cast<qsizetype>(longItem.size()));
    EXPECT_LE(row->width(), rig.rootItem()->width());
}

// A window narrowed from wide to nothing, the cards in two columns: a
// header's title keeps one line at its whole width while it fits, then
// wraps inside its card. Narrower than a letter, a wrapped text's own
// implicit width follows its width, so a title capped by it looped, and
// the harness fails on the binding loop.
TEST(SummaryOverviewLongText, HeaderTitlesWrapAsTheWindowNarrowsToNothing) {
    OverviewRig rig(Model::SizeClass::xl,
                    "## Overview\n\n- Scope agreed\n\n## Open questions for the vendor\n\n"
                    "- Who owns the queue\n\n## Next steps\n\n- Book the room\n",
                    {});
    ASSERT_NE(rig.overview, nullptr);
    ASSERT_TRUE(rig.overview->twoColumns());
    const int id = rig.overview->sections().at(1).id();
    QQuickItem* card = rig.item(QStringLiteral("summary.overview.section.%1").arg(id));
    QQuickItem* title = OverviewRig::child(card, "titleText");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("lineCount").toInt(), 1);
    // The width of the title on one line with room to spare, which the loop uses as the measure
    // for narrower windows.
    const qreal whole = title->width();
    EXPECT_GT(whole, 0);

    // Goes down one pixel at a time and settles at each, because a binding loop may show up only
    // in a small range of widths that larger steps would jump over.
    for (int width = 1400; width >= 0; --width) {
        rig.rootItem()->setWidth(width);
        rig.settle();
        if (width == 400) {
            EXPECT_GT(title->property("lineCount").toInt(), 1);
            EXPECT_LE(title->mapToScene(QPointF(title->width(), 0)).x(),
                      card->mapToScene(QPointF(card->width(), 0)).x());
        }
        // A title still on one line must have its full width, so it may not be squeezed before it
        // wraps. A title of width 0 is passed over, as there is nothing to compare.
        if (title->property("lineCount").toInt() == 1 && title->width() > 0) {
            ASSERT_DOUBLE_EQ(title->width(), whole) << "at " << width;
        }
    }
}

TEST(SummaryOverviewLayout, EmptySummaryKeepsTheButtons) {
    OverviewRig rig(Model::SizeClass::l, "", {});
    ASSERT_NE(rig.overview, nullptr);
    EXPECT_TRUE(rig.overview->sections().isEmpty());
    // With no sections the claim that all are folded holds trivially, so the button starts from
    // the folded state. Pressing it must still leave the set of folded ids empty.
    EXPECT_TRUE(rig.overview->allFolded());
    EXPECT_FALSE(OverviewRig::child(rig.item("overviewRoot"), "pillRow")->isVisible());
    EXPECT_TRUE(rig.item("summary.overview.toggleAll")->isVisible());
    rig.harness.click(rig.item("summary.overview.toggleAll"));
    rig.settle();
    EXPECT_TRUE(rig.overview->folded().isEmpty());
}

// A long title and item drawn at a narrow width, dark.
TEST(SummaryOverviewScenes, RenderLongTexts) {
    platform::testing::TemporaryFolder folder{"orvo-summary-overview-long"};
    const char* kept = std::getenv("ORVO_SUMMARY_OVERVIEW_PNG");
    // When the variable is set, the picture is written to that directory, which must exist because
    // QImage::save() creates none. Otherwise it goes to the temporary folder, and the test checks
    // only that drawing and saving work.
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    std::string title;
    while (title.size() < 200) title += "Long title ";
    std::string body;
    while (body.size() < 600) body += "**a** long `item` ";
    OverviewRig rig(Model::SizeClass::s,
                    "## " + title + "\n\n- " + body + "\n\n## Decisions\n\n- Short\n", {},
                    DesignSystem::ColorScheme::dark);
    ASSERT_NE(rig.overview, nullptr);
    // The rig stages the size class but the scene opens 1400 wide, so the width that goes with the
    // narrow class is set by hand.
    rig.rootItem()->setWidth(720);
    rig.settle();
    const QImage image = rig.harness.grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString((out / "overview-long-s-dark.png").string())));
}

// Drawn light and dark at a narrow and a wide width, one section folded.
TEST(SummaryOverviewScenes, RenderLightAndDarkNarrowAndWide) {
    platform::testing::TemporaryFolder folder{"orvo-summary-overview"};
    const char* kept = std::getenv("ORVO_SUMMARY_OVERVIEW_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    struct Case {
        const char* name;
        Model::SizeClass sizeClass;
        int width;
        DesignSystem::ColorScheme scheme;
    };
    // Class and width are set separately and have to be paired here. The names become file names,
    // so they must differ or one picture would overwrite another.
    const std::vector<Case> cases = {
        {"overview-l-light", Model::SizeClass::l, 1400, DesignSystem::ColorScheme::light},
        {"overview-l-dark", Model::SizeClass::l, 1400, DesignSystem::ColorScheme::dark},
        {"overview-s-light", Model::SizeClass::s, 720, DesignSystem::ColorScheme::light},
        {"overview-s-dark", Model::SizeClass::s, 720, DesignSystem::ColorScheme::dark},
    };
    for (const auto& c : cases) {
        OverviewRig rig(c.sizeClass, overviewMarkdown, OverviewRig::defaultStored(), c.scheme);
        ASSERT_NE(rig.overview, nullptr);
        rig.rootItem()->setWidth(c.width);
        // Position 3 is Requirements, so the pictures show a folded card between open ones. The
        // scheme given to the rig turns motion off, which keeps the grab from catching a fold
        // halfway.
        rig.overview->toggle(rig.overview->sections().at(3).id());
        rig.settle();
        const QImage image = rig.harness.grab();
        ASSERT_FALSE(image.isNull());
        const auto file = out / (std::string(c.name) + ".png");
        EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
