// The glossary screen on an offscreen window over the bridge and the kit's
// fakes (or the demo library): which layout, side panel and banner each
// width shows and where the terms stand after a resize across those widths,
// the count texts, what the rows show (a long term in a two-line row too),
// what a click, a double click, Return, a swipe and a suggestion's Add do,
// and renders of its states in light and dark.

#include "SwipeGesture.h"

#include "EnteredScreenPage.h"
#include "ListKeysTable.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/Components/SwipeDeleteRow.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SheetKind.h"
#include "OrvoUI/Screens/Glossary/GlossaryScreenModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::GlossaryTerm;
using Model::ContractKit::AppModelTesting;

QByteArray glossaryHostQml(double width, int height) {
    return TestPages::enteredScreenPage(width, height, "GlossaryScreen {}");
}

// The order matters: tests take e-KYC as element 0 and as the first row. The second term has no
// aliases and carries markup in its meaning, for the cases of an empty "Heard as" and of escaped
// data.
std::vector<GlossaryTerm> twoTerms() {
    return {
        {"e-KYC", "Acronym", "e KYC, ee kai", "Electronic know-your-customer check", "EN|VI", "12"},
        {"Đà Nẵng", "Place", "", "A city <b>in</b> Vietnam", "VI", "3"}};
}

// The order of the members is needed. `bridge` is built from `testing.model`, so `testing` comes
// first, and as members are destroyed in reverse, the harness with its QML goes before the bridge
// and the model that the QML is bound to.
struct GlossaryScreenRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Stays null when the QML fails to load. The constructor then stops early, and a test must
    // check this before it calls screen() or part(), which read through it.
    QObject* root = nullptr;

    static AppModelTesting::Options opening() {
        AppModelTesting::Options options;
        options.screen =
            Model::Screen{Model::Screen::Kind::glossary, {}, Model::DetailTab::summary, {}};
        return options;
    }

    // `sample` marks the kit's store as the demo library's, so its calls are
    // recorded; `demo` runs on the real demo library instead.
    GlossaryScreenRig(double width, std::vector<GlossaryTerm> terms, bool sample = false,
                      DesignSystem::EnvironmentOverrides environment = {}, bool demo = false,
                      double height = 640)
        : testing([&] {
              // Set inside the initializer because the kit reads its options while it is
              // constructed; the `sampleStore` flag written on the store below is a separate
              // switch, set afterwards.
              AppModelTesting::Options options = opening();
              options.sampleStore = demo;
              return options;
          }()) {
        // The store is filled before the page is loaded, so the screen finds its terms when it is
        // made and needs no later update.
        testing.store->setGlossary(std::move(terms));
        testing.store->sampleStore = sample;
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(glossaryHostQml(width, static_cast<int>(height)));
        if (!root) return;
        // The page is loaded with `entered` false, so no screen exists yet. Writing the size to
        // the window first means that the screen is created in the right layout and does not start
        // in one and switch to another.
        resize(width, height);
        root->setProperty("entered", true);
        harness.settle();
        harness.grab();
    }

    // The window resized in one step, as the root view passes it on: the
    // classes follow the new width at once, then the height changes, and
    // the window is drawn only after both.
    void resize(double width, double height) {
        // Read before anything changes, so the first write pairs the new width with the old
        // height. Going from 1300 by 880 to 1000 by 700, the window layout reads 1000 by 880 first
        // and 1000 by 700 after that.
        const double oldHeight = root->property("height").toDouble();
        DesignSystem::WindowLayout::write(
            *harness.window(), Model::LayoutContext(Model::LayoutSize{width, oldHeight}));
        root->setProperty("width", width);
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, height}));
        root->setProperty("height", height);
        harness.settle();
        harness.grab();
    }

    // Null until `entered` is set, since the page's `screen` is the item of a Loader that is
    // inactive before then.
    QQuickItem* screen() const { return root->property("screen").value<QQuickItem*>(); }
    // Reads an item the screen exposes as a QML property. A name that is no such property gives
    // null, and the screen must have been entered.
    QQuickItem* part(const char* name) const {
        return screen()->property(name).value<QQuickItem*>();
    }
    QQuickItem* row(const std::string& term) const {
        return harness.findItem(QString::fromStdString("glossary.row." + term));
    }
    std::optional<Model::SheetKind> sheet() const {
        return navigationOf(*testing.model).sheet.get();
    }
    // QTest takes window coordinates, so the item's centre is mapped to the scene first.
    void doubleClick(QQuickItem* item) {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseDClick(harness.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        harness.settle();
    }
};

// Every text drawn under `item`, in tree order.
void collectTexts(QQuickItem* item, QStringList& out) {
    // An item counts when it is visible, has a text that isn't empty and also has a `textFormat`
    // property. The last test keeps Text items and leaves out controls that merely have a `text`
    // of their own, whose label would otherwise be listed twice.
    const QVariant text = item->property("text");
    if (text.isValid() && item->isVisible() && !text.toString().isEmpty() &&
        item->metaObject()->indexOfProperty("textFormat") >= 0)
        out.push_back(text.toString());
    // Children are visited in the order of the item tree, and the tests that compare whole lists
    // rely on that order.
    for (QQuickItem* child : item->childItems()) collectTexts(child, out);
}

// A null item gives an empty list, so a row that isn't there fails a comparison and does not crash
// the test.
QStringList glossaryTextsIn(QQuickItem* item) {
    QStringList out;
    if (item) collectTexts(item, out);
    return out;
}

TEST(GlossaryScreenQml, EachWidthShowsItsLayoutSidePanelAndBanner) {
    struct Case {
        double width;
        bool sample;
        bool table;
        bool side;
        double sideWidth;
        bool banner;
    };
    // The widths stand on both sides of the two limits, 960 and 1280. The table depends on the
    // width alone, from 1280 up. The panel and the banner need sample mode and exclude each other:
    // the banner below 960, the panel from 960, 240 wide and then 280 once the table shows.
    const Case cases[] = {
        {959, false, false, false, 0, false},  {960, false, false, false, 0, false},
        {1279, false, false, false, 0, false}, {1280, false, true, false, 0, false},
        {959, true, false, false, 0, true},    {960, true, false, true, 240, false},
        {1279, true, false, true, 240, false}, {1280, true, true, true, 280, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.sample ? " sample" : " real"));
        GlossaryScreenRig rig(c.width, twoTerms(), c.sample);
        ASSERT_NE(rig.root, nullptr);
        EXPECT_EQ(rig.screen()->property("table").toBool(), c.table);
        EXPECT_EQ(rig.part("tableHeader")->isVisible(), c.table);
        QQuickItem* side = rig.part("side");
        EXPECT_EQ(side->isVisible(), c.side);
        if (c.side) {
            EXPECT_DOUBLE_EQ(side->width(), c.sideWidth);
        }
        EXPECT_EQ(rig.part("banner")->isVisible(), c.banner);
        // In sample mode the title says 214 although the store holds two terms here, and says the
        // same over an empty store in a later test, so that figure does not come from the stored
        // terms.
        EXPECT_EQ(rig.part("title")->property("count").toString(),
                  c.sample ? "214 terms" : "2 terms");
        if (c.table) {
            EXPECT_TRUE(
                glossaryTextsIn(rig.part("tableHeader")).contains("Aliases · mis-hearings"));
        }
    }
}

// A pack row is no control: a screen reader hears whether the pack is
// installed, never the drawn "Add" as if it were a command to press.
TEST(GlossaryScreenQml, APackRowReadsItsNameCountAndWhetherItIsInstalled) {
    GlossaryScreenRig rig(1280, twoTerms(), true);
    ASSERT_NE(rig.root, nullptr);
    QStringList spoken;
    for (QAccessibleInterface* at : Testing::accessibleTree(rig.harness.window()))
        if (at->role() == QAccessible::StaticText) spoken.push_back(at->text(QAccessible::Name));
    struct Case {
        const char* pack;
        const char* state;
    };
    for (const Case c : {Case{"Business Analysis", "Installed"}, Case{"Software", "Installed"},
                         Case{"Finance & Banking", "Not installed"}}) {
        const QString name = QString::fromUtf8(c.pack);
        // The comma is part of the prefix, so a pack is matched by its whole name and not by the
        // start of a longer one.
        const auto found = std::find_if(spoken.begin(), spoken.end(), [&](const QString& text) {
            return text.startsWith(name + ", ");
        });
        ASSERT_NE(found, spoken.end()) << c.pack;
        // Matching from " terms, " on takes in the whole state, so "Installed" can't be satisfied
        // by the end of some longer wording.
        EXPECT_TRUE(found->endsWith(QStringLiteral(" terms, ") + QString::fromUtf8(c.state)))
            << found->toStdString();
    }
}

TEST(GlossaryScreenQml, AnEmptyGlossaryShowsTheNoteWithThePanelOnlyInSampleMode) {
    for (const bool sample : {false, true}) {
        for (const double width : {800.0, 1100.0, 1400.0}) {
            SCOPED_TRACE(std::to_string(width) + (sample ? " sample" : " real"));
            GlossaryScreenRig rig(width, std::vector<GlossaryTerm>{}, sample);
            ASSERT_NE(rig.root, nullptr);
            EXPECT_TRUE(rig.part("emptyNote")->isVisible());
            EXPECT_FALSE(rig.part("list")->isVisible());
            // Of the six combinations only sample mode at 1100 and at 1400 shows the panel; 800 is
            // under the limit of 960.
            EXPECT_EQ(rig.part("side")->isVisible(), sample && width >= 960);
            EXPECT_EQ(rig.part("title")->property("count").toString(),
                      sample ? "214 terms" : "0 terms");
        }
    }
}

TEST(GlossaryScreenQml, CountTextsFollowTheStoredTerms) {
    GlossaryScreenRig rig(1300, std::vector<GlossaryTerm>{});
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* title = rig.part("title");
    EXPECT_EQ(title->property("count").toString(), "0 terms");
    // The terms are replaced while the screen is up, so this checks that the title follows the
    // store and is not just right at the start. One term also checks the singular.
    rig.testing.store->setGlossary({twoTerms()[0]});
    rig.harness.settle();
    EXPECT_EQ(title->property("count").toString(), "1 term");
    rig.testing.store->setGlossary(twoTerms());
    rig.harness.settle();
    EXPECT_EQ(title->property("count").toString(), "2 terms");
    EXPECT_FALSE(rig.part("emptyNote")->isVisible());
}

TEST(GlossaryScreenQml, RowsShowLanguagesAndHeardAsByLayout) {
    {
        GlossaryScreenRig rig(1300, twoTerms());
        ASSERT_NE(rig.root, nullptr);
        const QStringList texts = glossaryTextsIn(rig.row("e-KYC"));
        // The whole list is compared, so this fixes the order of the columns as well as their
        // texts. The stored "EN|VI" is drawn as "EN VI" here and as "EN, VI" in the two-line row
        // below.
        EXPECT_EQ(texts, (QStringList{"e-KYC", "Acronym", "e KYC, ee kai",
                                      "Electronic know-your-customer check", "EN VI", "12"}));
    }
    {
        GlossaryScreenRig rig(900, twoTerms());
        ASSERT_NE(rig.root, nullptr);
        const QStringList texts = glossaryTextsIn(rig.row("e-KYC"));
        // The term, its type with the languages, the times seen and the second line make four. The
        // check stops the test here because the lines after it index into the list.
        ASSERT_EQ(texts.size(), 4);
        EXPECT_EQ(texts[1], "Acronym · EN, VI");
        EXPECT_EQ(texts[2], "12×");
        // Empty aliases still end the line with "Heard as "; data is escaped.
        QQuickItem* city = rig.row("Đà Nẵng");
        ASSERT_NE(city, nullptr);
        // The property holds the source text, markup included. The font tags are the row's own,
        // while the tags inside the term's meaning must arrive as entities, or they would be drawn
        // as formatting.
        const QString second =
            city->property("secondLine").value<QQuickItem*>()->property("text").toString();
        EXPECT_TRUE(second.startsWith("A city &lt;b&gt;in&lt;/b&gt; Vietnam <font"));
        EXPECT_TRUE(second.endsWith("\">Heard as </font>"));
    }
}

// A window resized in one step across the table's width, and across the
// side panel's, with a row current: the terms start right under the
// toolbar, the table's header or the banner, whichever shows, with no band
// above the first row and nothing over it, and reach the window's bottom
// and the side panel's edge.
TEST(GlossaryScreenQml, AResizeAcrossALayoutWidthPlacesTheTermsUnderWhatShowsAboveThem) {
    std::vector<GlossaryTerm> terms = twoTerms();
    // Rows that the table's narrow term column makes tall.
    terms.push_back({std::string(80, 'W'), "Term", "", "", "EN", "0"});
    terms.push_back({"Kubernetes-Kubernetes-Kubernetes-Kubernetes", "Term", "", "", "EN", "0"});
    terms.push_back({"SprintX", "Term", "", "", "VI", "0"});
    struct Case {
        const char* what;
        bool sample;
        double fromWidth, fromHeight, toWidth, toHeight;
        double top;        // the list's, under the toolbar's 52 points
        double sideWidth;  // what the side panel takes at the right
    };
    // The expected top is the toolbar's 52 plus what shows under it: 82 with the 30-point table
    // header, 90 with the 38-point banner, and 52 alone otherwise. Each case crosses 960, 1280 or
    // both in a single step.
    const Case cases[] = {
        {"table to two lines", false, 1300, 880, 1000, 700, 52, 0},
        {"two lines to table", false, 1000, 700, 1300, 880, 52 + 30, 0},
        {"panel to banner", true, 1000, 880, 900, 700, 52 + 38, 0},
        {"banner to panel", true, 900, 700, 1000, 880, 52, 240},
        {"table and panel to banner", true, 1300, 880, 900, 700, 52 + 38, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlossaryScreenRig rig(c.fromWidth, terms, c.sample, {}, false, c.fromHeight);
        ASSERT_NE(rig.root, nullptr);
        // SprintX is the last row, under the tall ones. Making it current gives the list an item
        // to hold on to while the rows above it change height, which is when the first row could
        // end up away from the top.
        rig.harness.click(rig.row("SprintX"));
        rig.harness.settle();
        rig.resize(c.toWidth, c.toHeight);
        QQuickItem* list = rig.part("list");
        // Mapped into the screen's coordinates so that the edges compare directly with the
        // window's size: for "banner to panel" the right edge is 1000 - 240 = 760.
        const QRectF box = list->mapRectToItem(rig.screen(), list->boundingRect());
        EXPECT_EQ(box.top(), c.top);
        EXPECT_EQ(box.bottom(), c.toHeight);
        EXPECT_EQ(box.right(), c.toWidth - c.sideWidth);
        QQuickItem* first = rig.row("e-KYC");
        ASSERT_NE(first, nullptr);
        // Measured inside the list, so it fails both for a gap above the first row and for a list
        // left scrolled, which the list's own box can't show.
        EXPECT_EQ(first->mapToItem(list, QPointF(0, 0)).y(), 0);
    }
}

// Two-line rows at each of their widths: a term longer than its line,
// without a space to break at or with a few, wraps within what the type, the
// languages and the times seen leave it, and those stay whole beside it.
TEST(GlossaryScreenQml, ALongTermWrapsInItsTwoLineRowBesideItsTypeLanguagesAndCount) {
    // The longest terms the glossary takes: 80 characters.
    const std::vector<std::string> longTerms = {
        std::string(80, 'W'),
        "Kubernetes-Kubernetes-Kubernetes-Kubernetes-Kubernetes-Kubernetes-Kubernetes-Kub",
        "Electronic know your customer check for the opening of a new business account"};
    std::vector<GlossaryTerm> terms = twoTerms();
    for (const std::string& term : longTerms)
        terms.push_back({term, "Acronym", "", "", "EN|VI", "120"});
    for (const double width : {600.0, 800.0, 1100.0}) {
        SCOPED_TRACE(width);
        GlossaryScreenRig rig(width, terms);
        ASSERT_NE(rig.root, nullptr);
        // The parts read below belong to the two-line row, so the test stops if one of these
        // widths should ever get the table.
        ASSERT_FALSE(rig.screen()->property("table").toBool());
        for (const std::string& term : longTerms) {
            SCOPED_TRACE(term);
            QQuickItem* row = rig.row(term);
            ASSERT_NE(row, nullptr);
            // Gives a part's box in the row's coordinates, so parts that have different parents
            // can be compared edge to edge.
            const auto boxOf = [row](const char* part) {
                QQuickItem* item = row->property(part).value<QQuickItem*>();
                return item->mapRectToItem(row, QRectF(0, 0, item->width(), item->height()));
            };
            QQuickItem* termLine = row->property("termLine").value<QQuickItem*>();
            QQuickItem* kindLine = row->property("kindLine").value<QQuickItem*>();
            // Text that can't break paints wider than its item, so contentWidth shows whether the
            // term really wrapped. The check after it is needed too, because an elided term would
            // also fit.
            EXPECT_LE(termLine->property("contentWidth").toDouble(), termLine->width());
            EXPECT_FALSE(termLine->property("truncated").toBool());
            // With the checks below this forms a chain from left to right: term, type with
            // languages, times seen, the row's edge. Parts may touch but not overlap.
            EXPECT_LE(boxOf("termLine").right(), boxOf("kindLine").left());
            EXPECT_FALSE(kindLine->property("truncated").toBool());
            EXPECT_EQ(kindLine->property("text").toString(), "Acronym · EN, VI");
            EXPECT_LE(boxOf("kindLine").right(), boxOf("seenLine").left());
            EXPECT_LE(boxOf("seenLine").right(), row->width());
        }
    }
}

TEST(GlossaryScreenQml, ADoubleClickOrReturnOpensTheTermAndASingleClickMakesItCurrent) {
    for (const double width : {900.0, 1300.0}) {
        SCOPED_TRACE(width);
        GlossaryScreenRig rig(width, twoTerms());
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* row = rig.row("Đà Nẵng");
        ASSERT_NE(row, nullptr);
        rig.harness.click(row);
        rig.harness.settle();
        // The click must only select. Without this check, a sheet opened by the click would pass
        // for the one Return is to open.
        EXPECT_EQ(rig.sheet(), std::nullopt);
        // The keys go on from the row clicked.
        EXPECT_TRUE(rig.part("list")->hasActiveFocus());
        EXPECT_TRUE(row->property("current").toBool());
        rig.harness.key(Qt::Key_Return);
        rig.harness.settle();
        EXPECT_EQ(rig.sheet(), Model::SheetKind::glossaryTerm("Đà Nẵng"));

        // The sheet is closed by hand before each further step, since the one left open would
        // satisfy the next expectation without the step doing anything.
        Staging::set(navigationOf(*rig.testing.model).sheet, std::nullopt);
        rig.doubleClick(row);
        EXPECT_EQ(rig.sheet(), Model::SheetKind::glossaryTerm("Đà Nẵng"));

        Staging::set(navigationOf(*rig.testing.model).sheet, std::nullopt);
        rig.part("list")->forceActiveFocus();
        // The current row is the second of two, so Down has nowhere to go and Up then reaches
        // e-KYC. If Down wrapped to the first row, Up would lead back to Đà Nẵng and the check
        // would fail.
        rig.harness.key(Qt::Key_Down);
        rig.harness.key(Qt::Key_Up);
        rig.harness.key(Qt::Key_Return);
        rig.harness.settle();
        EXPECT_EQ(rig.sheet(), Model::SheetKind::glossaryTerm("e-KYC"));
    }
}

// Home, End and the page keys move the current term through a long
// glossary, in the table and in two-line rows; Return opens the term reached.
TEST(GlossaryScreenQml, HomeEndAndThePageKeysMoveThroughALongGlossary) {
    std::vector<GlossaryTerm> terms;
    // Two hundred rows are far more than a window 640 high can show, so the page keys and End have
    // to scroll.
    for (int n = 0; n < 200; ++n)
        terms.push_back({"Term" + std::to_string(n), "Jargon", "", "A word", "EN", "1"});
    for (const double width : {1300.0, 600.0}) {
        SCOPED_TRACE(width);
        GlossaryScreenRig rig(width, terms);
        ASSERT_NE(rig.root, nullptr);
        ListKeysTable::expectListKeys(ListKeysTable::harnessList(rig.part("list"), rig.harness));
        // End sets the current row whatever the shared key checks left it on, so Return must open
        // the last term, number 199 counting from 0.
        rig.harness.key(Qt::Key_End);
        rig.harness.key(Qt::Key_Return);
        rig.harness.settle();
        EXPECT_EQ(rig.sheet(), Model::SheetKind::glossaryTerm("Term199"));
    }
}

TEST(GlossaryScreenQml, TheMenuKeyOpensTheTermMenuWhoseEntriesEditAndDelete) {
    GlossaryScreenRig rig(1300, twoTerms());
    ASSERT_NE(rig.root, nullptr);
    // A single click on a row makes it the current one.
    rig.harness.click(rig.row("e-KYC"));
    rig.part("list")->forceActiveFocus();
    rig.harness.settle();
    EXPECT_EQ(rig.sheet(), std::nullopt);
    EXPECT_EQ(rig.part("list")->property("currentTerm").toString(), "e-KYC");
    // The menu opens on its first entry, Edit.
    rig.harness.key(Qt::Key_Menu);
    rig.harness.settle();
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_EQ(rig.sheet(), Model::SheetKind::glossaryTerm("e-KYC"));

    // Closed first, so that the empty sheet checked after Delete tells that this entry opened
    // none.
    Staging::set(navigationOf(*rig.testing.model).sheet, std::nullopt);
    rig.part("list")->forceActiveFocus();
    rig.harness.key(Qt::Key_F10, Qt::ShiftModifier);
    rig.harness.settle();
    // The menu starts on Edit, so one Down reaches Delete. Shift+F10 is the second way to open the
    // menu, after the Menu key above.
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_EQ(rig.sheet(), std::nullopt);
    ASSERT_EQ(rig.testing.store->glossary().size(), 1u);
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "Deleted \u201Ce-KYC\u201D");
}

TEST(GlossaryScreenQml, ToolbarButtonsOpenTheSheets) {
    GlossaryScreenRig rig(1300, twoTerms());
    ASSERT_NE(rig.root, nullptr);
    rig.harness.click(rig.harness.findItem("glossary.add"));
    rig.harness.settle();
    // A term sheet without a name is the one for a new term.
    EXPECT_EQ(rig.sheet(), Model::SheetKind::glossaryTerm(std::nullopt));
    // The page loads the glossary screen alone, without a sheet host, so the sheet just opened
    // exists only in the navigation state and doesn't cover this button.
    rig.harness.click(rig.harness.findItem("glossary.import"));
    rig.harness.settle();
    EXPECT_EQ(rig.sheet(), Model::SheetKind::of(Model::SheetKind::Kind::glossaryImport));
}

// A completed two-finger swipe to the right on `row`'s swipe area, if it
// has one.
bool swipeGlossaryRow(GlossaryScreenRig& rig, QQuickItem* row) {
    DesignSystem::SwipeDeleteRow* swipe = nullptr;
    for (QQuickItem* child : row->childItems()) {
        // For a child without a `swipe` property, or with one of another type, the conversion
        // gives null and the search goes on.
        swipe = child->property("swipe").value<DesignSystem::SwipeDeleteRow*>();
        if (swipe) break;
    }
    // This is a result and not an error: two-line rows have no swipe area, and the test below
    // expects false for them.
    if (!swipe) return false;
    SwipeGesture::across(*swipe);
    // The harness's executor is moved on by hand, so what the swipe puts off gets done without a
    // real wait.
    rig.harness.executor().advance(0.2);
    rig.harness.settle();
    return true;
}

TEST(GlossaryScreenQml, ASwipeDeletesATableRowAndUndoRestoresEveryField) {
    GlossaryScreenRig rig(1300, twoTerms());
    ASSERT_NE(rig.root, nullptr);
    ASSERT_TRUE(swipeGlossaryRow(rig, rig.row("e-KYC")));
    EXPECT_EQ(rig.testing.store->glossary().size(), 1u);
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "Deleted \u201Ce-KYC\u201D");
    ASSERT_TRUE(static_cast<bool>(toastsOf(*rig.testing.model).toastUndo()));
    // True takes the toast's undo along, while false, as used in the suggestion test, only clears
    // the toast.
    toastsOf(*rig.testing.model).dismissToast(true);
    rig.harness.settle();
    const auto glossary = rig.testing.store->glossary();
    ASSERT_EQ(glossary.size(), 2u);
    // The term comes back at the end of the list, although it was first before. Comparing the
    // whole struct covers the aliases, languages and times seen, which the row's name alone would
    // not.
    EXPECT_EQ(glossary.back(), twoTerms()[0]);

    GlossaryScreenRig narrow(900, twoTerms());
    ASSERT_NE(narrow.root, nullptr);
    EXPECT_FALSE(swipeGlossaryRow(narrow, narrow.row("e-KYC")));
    EXPECT_EQ(narrow.testing.store->glossary().size(), 2u);
}

TEST(GlossaryScreenQml, ASuggestionsAddSavesOnceAndASecondPressShowsNothing) {
    GlossaryScreenRig rig(1300, twoTerms(), true);
    ASSERT_NE(rig.root, nullptr);
    // The presses are made on the screen's model and not with the mouse, so the same term can be
    // added twice whatever its button looks like after the first time.
    auto* model = rig.screen()->property("screenModel").value<Screens::GlossaryScreenModel*>();
    ASSERT_NE(model, nullptr);
    const QList<Screens::GlossarySuggestionFace> suggestions = model->suggestions();
    ASSERT_EQ(suggestions.size(), 3);
    const Screens::GlossarySuggestionFace first = suggestions[0];
    const std::string term = first.term().toStdString();
    model->addSuggestion(first.term());
    rig.harness.settle();
    const auto glossary = rig.testing.store->glossary();
    ASSERT_EQ(glossary.size(), 3u);
    // The suggestion supplies just the term and its note; the other fields get set values: type
    // "Term", no aliases, "EN" and zero times seen.
    EXPECT_EQ(glossary.back(),
              (GlossaryTerm{term, "Term", "", first.note().toStdString(), "EN", "0"}));
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(),
              "Added \u201C" + term + "\u201D to the glossary");
    // The first toast is cleared so that finding none after the second press proves that press
    // showed nothing.
    toastsOf(*rig.testing.model).dismissToast(false);
    model->addSuggestion(first.term());
    rig.harness.settle();
    EXPECT_EQ(rig.testing.store->glossary().size(), 3u);
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), std::nullopt);
    // An added suggestion stays in the list, so there are still three.
    EXPECT_EQ(model->suggestions().size(), 3);
}

TEST(GlossaryScreenQml, RendersEmptyFilledNarrowAndWideInLightAndDark) {
    const QString folder = QDir::tempPath() + "/orvo-glossary";
    QDir().mkpath(folder);
    struct Case {
        const char* name;
        double width;
        bool filled;
        bool sample;
    };
    const Case cases[] = {
        {"s-sample", 800, true, true},  {"m-sample", 1100, true, true},
        {"l-sample", 1400, true, true}, {"l-real", 1400, true, false},
        {"s-real", 640, true, false},   {"empty", 1300, false, false},
    };
    for (const Case& c : cases) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            // Set so that a grab shows a settled state and not some moment of an animation.
            environment.staticMotion = true;
            // The case's `sample` goes in as the rig's `demo`, so these renders use the demo
            // library itself and not the kit's store marked as one.
            GlossaryScreenRig rig(c.width, c.filled ? twoTerms() : std::vector<GlossaryTerm>{},
                                  false, environment, c.sample);
            ASSERT_NE(rig.root, nullptr);
            const QImage image = rig.harness.grab();
            // Only the size is checked, with 640 being the rig's default height. How the twelve
            // images look is left to whoever opens them in the folder, where each run replaces the
            // last one's.
            EXPECT_EQ(image.size(), QSize(static_cast<int>(c.width), 640));
            image.save(folder + "/" + c.name + (dark ? "-dark" : "-light") + ".png");
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
