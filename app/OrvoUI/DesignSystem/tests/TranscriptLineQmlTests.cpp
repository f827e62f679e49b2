/*
 * Loads small QML scenes into an offscreen harness and checks the finished transcript line, its
 * action bar and the line still being spoken through their properties, signals, accessibility data
 * and rendered pixels. A test builds QML text with its own properties spliced in, loads it, lets
 * it settle, then drives it with mouse, keys or assistive actions before it measures. LineScene
 * carries this path for the finished line, and the action bar and partial line tests use a harness
 * directly. Expected colours come from the light scheme's tokens, so a token change moves the
 * expectation with it, while sizes and positions are written out as numbers.
 */
#include "ControlTestSupport.h"

#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// One line view on the window background, 480 wide, with `props` added.
QByteArray lineScene(const QByteArray& props, const QByteArray& time = "00:12:34",
                     const QByteArray& text = "{Um, }the [roadmap] slips a week") {
    // The pieces are joined as plain text, so `props` must be valid QML in itself, with semicolons
    // between properties, and must not set `line`, `y` or `width` again. The row starts at y 40 to
    // leave room above it for the toolbar, which hangs 16 over its top edge. The alias lets C++
    // reach the row from the root object.
    return R"(
        import QtQuick
        import Orvo.DesignSystem
        Rectangle {
            width: 480; height: 120
            color: Tok.win
            TranscriptLineView {
                id: view
                y: 40
                width: parent.width
                line: ({id: "l7", time: ")" +
           time + R"(", text: ")" + text + R"(", language: "EN"})
                )" +
           props + R"(
            }
            property alias view: view
        })";
}

// Holds one loaded line and the harness it lives in. When loading fails `view` stays null, so a
// test asserts on it before it calls the helpers, which use it unchecked.
struct LineScene {
    explicit LineScene(const QByteArray& props, const QByteArray& time = "00:12:34") {
        root = harness.loadInline(lineScene(props, time));
        if (root == nullptr) return;
        view = root->property("view").value<QQuickItem*>();
        harness.settle();
        // Draws one frame up front; the image is dropped, and tests that need pixels grab again.
        harness.grab();
    }
    // The row's colour between its time and its text, near its bottom: clear
    // of both, and of the toolbar's shadow.
    QColor tint() {
        // With the standard metrics the text starts at x 62 and "12:34" at x 12, so x 56 falls in
        // the gap. The scene position is used directly as an image position, which needs one image
        // pixel per scene unit.
        const QImage image = harness.grab();
        return image.pixelColor(view->mapToScene(QPointF(56, view->height() - 5)).toPoint());
    }
    // Leaves the pointer 30 in from the right edge at mid height, for example x 450 in a 480 wide
    // row, far from the pixel that tint() reads.
    void hover() {
        const QPoint at =
            view->mapToScene(QPointF(view->width() - 30, view->height() / 2)).toPoint();
        // Four moves, from 3 to the right down to 0, so the pointer travels within the row and
        // ends exactly on `at`.
        for (int step = 3; step >= 0; --step)
            QTest::mouseMove(harness.window(), at + QPoint(step, 0));
        // Lets the hover reach the bindings before a caller reads `hovering`, the toolbar or the
        // colour.
        harness.settle();
    }
    // Reads an object the view exposes as a property; a name it lacks, or one that holds no
    // object, gives null.
    QObject* part(const char* name) { return view->property(name).value<QObject*>(); }
    // Qt keeps and owns the interface, so callers must not delete it.
    QAccessibleInterface* accessible() { return QAccessible::queryAccessibleInterface(view); }

    // Built before the constructor body runs, since the body loads into it. `root` and `view` are
    // borrowed from the loaded scene and are not deleted here.
    Testing::QmlHarness harness;
    QObject* root = nullptr;
    QQuickItem* view = nullptr;
};

// `over` composed onto `under`, as the renderer blends it.
QColor over(const OrvoColor& token, const OrvoColor& under) {
    // Both colours are taken from the light scheme, so this fits only scenes that stay in it.
    // `under` counts as opaque: black at alpha 0.1 over white gives 0.9 in each channel.
    const QColor f = token.color(ColorScheme::light);
    const QColor b = under.color(ColorScheme::light);
    const double a = f.alphaF();
    return QColor::fromRgbF(f.redF() * a + b.redF() * (1 - a),
                            f.greenF() * a + b.greenF() * (1 - a),
                            f.blueF() * a + b.blueF() * (1 - a));
}

// Compares 8 bit channels with a slack of 3 for rounding in the blend. Alpha is not compared.
void expectNear(const QColor& actual, const QColor& expected, const std::string& what) {
    EXPECT_NEAR(actual.red(), expected.red(), 3) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 3) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 3) << what;
}

// Fixes which state wins when several apply: cited over highlighted, and highlighted over hover.
// Playing shares the cited tint, a bookmark adds none, and hover tints only a tappable row.
TEST(TranscriptLineQml, TintsByState) {
    struct Case {
        std::string name;
        QByteArray props;
        // Says whether the test moves the pointer in, and is also the value `hovering` must then
        // have, tappable or not.
        bool hovered;
        QColor expected;
    };
    const QColor window = Tok::win().color(ColorScheme::light);
    const std::vector<Case> cases = {
        {"plain", "", false, window},
        {"plain, hovered, tappable", "tappable: true", true, over(Tok::hover(), Tok::win())},
        {"plain, hovered, not tappable", "", true, window},
        {"hovered without actions", "tappable: true; showsActions: false", true,
         over(Tok::hover(), Tok::win())},
        {"cited and highlighted", "lineState: ({cited: true, highlighted: true})", false,
         over(Tok::accentSoft(), Tok::win())},
        {"highlighted, hovered, tappable", "tappable: true; lineState: ({highlighted: true})", true,
         over(Tok::warnSoft(), Tok::win())},
        {"playing", "lineState: ({playing: true})", false, over(Tok::accentSoft(), Tok::win())},
        {"bookmarked only", "lineState: ({bookmarked: true})", false, window},
    };
    // A fresh scene for each case, so no hover or state carries over. A failed ASSERT leaves the
    // whole test, and the later cases do not run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineScene scene(c.props);
        ASSERT_NE(scene.view, nullptr);
        if (c.hovered) scene.hover();
        EXPECT_EQ(scene.view->property("hovering").toBool(), c.hovered);
        // The toolbar needs the hover and `showsActions`, but not `tappable`. The expectation
        // searches `props` for this exact spelling, so a case written with other spacing would be
        // judged wrongly.
        EXPECT_EQ(qobject_cast<QQuickItem*>(scene.part("toolbar"))->isVisible(),
                  c.hovered && !c.props.contains("showsActions: false"));
        expectNear(scene.tint(), c.expected, c.name);
    }
}

// Four scenes, one for each mark: the bar while playing, the bar for a bookmark, the frame while
// editing and the fade when dimmed.
TEST(TranscriptLineQml, MarksTimeFrameAndDimming) {
    {
        LineScene scene("lineState: ({playing: true, bookmarked: true})");
        ASSERT_NE(scene.view, nullptr);
        auto* bar = qobject_cast<QQuickItem*>(scene.part("marker"));
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->x(), 2);
        EXPECT_EQ(bar->y(), 6);
        EXPECT_EQ(bar->width(), 3);
        // With y at 6, a height 12 less than the row's leaves 6 free at the bottom too.
        EXPECT_EQ(bar->height(), scene.view->height() - 12);
        const QImage image = scene.harness.grab();
        if (qEnvironmentVariableIsSet("ORVO_DUMP")) image.save("/tmp/x/bar.png");
        // Measured from the row's left edge, 2 + 1.5 = 3.5 rounds to column 4, the last of the
        // bar's columns 2 to 4, so the sample still hits it.
        expectNear(image.pixelColor(bar->mapToScene(QPointF(1.5, bar->height() / 2)).toPoint()),
                   Tok::accent().color(ColorScheme::light), "bar");
        // Playing turns the time to the accent text colour even with a bookmark set; the bookmark
        // alone, in the next scene, leaves it at `t3`. A property is read here, not a blended
        // pixel, so the match is exact.
        EXPECT_EQ(scene.part("timeLabel")->property("color").value<QColor>().rgba(),
                  Tok::accentText().color(ColorScheme::light).rgba());
        EXPECT_FALSE(qobject_cast<QQuickItem*>(scene.part("editFrame"))->isVisible());
    }
    {
        LineScene scene("lineState: ({bookmarked: true})");
        ASSERT_NE(scene.view, nullptr);
        EXPECT_TRUE(qobject_cast<QQuickItem*>(scene.part("marker"))->isVisible());
        EXPECT_EQ(scene.part("timeLabel")->property("color").value<QColor>().rgba(),
                  Tok::t3().color(ColorScheme::light).rgba());
    }
    {
        LineScene scene("lineState: ({editing: true})");
        ASSERT_NE(scene.view, nullptr);
        EXPECT_FALSE(qobject_cast<QQuickItem*>(scene.part("marker"))->isVisible());
        EXPECT_TRUE(qobject_cast<QQuickItem*>(scene.part("editFrame"))->isVisible());
        const QImage image = scene.harness.grab();
        // Samples the middle of the row's top edge, where the frame's line runs and no text lies.
        // The border token may be translucent, so it is blended with the window colour first.
        expectNear(
            image.pixelColor(scene.view->mapToScene(QPointF(scene.view->width() / 2, 0)).toPoint()),
            over(Tok::borderStrong(), Tok::win()), "frame");
    }
    {
        LineScene scene("lineState: ({dimmed: true})");
        ASSERT_NE(scene.view, nullptr);
        // The toolbar shows only under the pointer, so the row must be hovered before its place
        // and opacity can be checked.
        scene.hover();
        EXPECT_DOUBLE_EQ(scene.view->opacity(), 0.3);
        auto* toolbar = qobject_cast<QQuickItem*>(scene.part("toolbar"));
        ASSERT_NE(toolbar, nullptr);
        EXPECT_TRUE(toolbar->isVisible());
        // The row's opacity covers the toolbar inside it.
        EXPECT_TRUE(scene.view->isAncestorOf(toolbar));
        // Qt Quick multiplies opacity down the tree, so a toolbar at 1 inside a row at 0.3 is
        // drawn at 0.3. A lower value of its own would fade it twice.
        EXPECT_DOUBLE_EQ(toolbar->opacity(), 1);
        // It hangs over the row's top right corner.
        const QPointF corner = toolbar->mapToItem(scene.view, QPointF(toolbar->width(), 0));
        // For the 480 wide row this is x 476 and 16 above the top edge, which is scene y 24 and so
        // still inside the window.
        EXPECT_EQ(corner, QPointF(scene.view->width() - 4, -16));
    }
}

// Metrics decide where the time starts, whether it is shown and where the text begins. The zero
// hour of "00:12:34" is dropped, and the caption metrics blank the label but keep the object.
TEST(TranscriptLineQml, TimeColumnByMetrics) {
    struct Case {
        QByteArray metrics;
        qreal inset;
        QString shown;
        qreal gutter;
    };
    for (const auto& c : {Case{"TranscriptRules.standard", 12, "12:34", 62},
                          Case{"TranscriptRules.compact", 10, "12:34", 52},
                          Case{"TranscriptRules.caption", 0, "", 14}}) {
        SCOPED_TRACE(c.metrics.toStdString());
        LineScene scene("metrics: " + c.metrics);
        ASSERT_NE(scene.view, nullptr);
        QObject* time = scene.part("timeLabel");
        EXPECT_EQ(time->property("x").toReal(), c.inset);
        EXPECT_EQ(time->property("text").toString(), c.shown);
        // The text item's x counts from its parent, so the parent's own x is added to get the
        // distance from the row's edge.
        EXPECT_EQ(scene.part("textItem")->property("x").toReal() +
                      qobject_cast<QQuickItem*>(scene.part("textItem"))->parentItem()->x(),
                  c.gutter);
    }
}

// Past the first hour a time is wider than the minutes; the finished and
// the partial line both keep it clear of the text.
TEST(TranscriptLineQml, ATimePastTheFirstHourEndsBeforeTheText) {
    struct Case {
        QByteArray metrics;
        qreal gutter;
    };
    for (const Case& c :
         {Case{"TranscriptRules.standard", 62}, Case{"TranscriptRules.compact", 52}}) {
        SCOPED_TRACE(c.metrics.toStdString());
        LineScene scene("metrics: " + c.metrics, "03:59:53");
        ASSERT_NE(scene.view, nullptr);
        auto* time = qobject_cast<QQuickItem*>(scene.part("timeLabel"));
        ASSERT_NE(time, nullptr);
        EXPECT_EQ(time->property("text").toString(), "03:59:53");
        EXPECT_GE(time->x(), 6);
        // Three units stay free before the text: the time ends by 59 in the standard column and by
        // 49 in the compact one. The painted width counts here, not the item's width, and 0.01
        // absorbs fractional rounding. The lower bound of 6 keeps a long time from sliding out at
        // the left.
        EXPECT_LE(time->x() + time->property("contentWidth").toReal(), c.gutter - 3 + 0.01);

        Testing::QmlHarness harness;
        // The partial line is the root here, so its parts are read from the loaded object without
        // an alias. `metrics` comes last so that the closing brace can follow it directly.
        QObject* partial = harness.loadInline(R"(
            import QtQuick
            import Orvo.DesignSystem
            PartialLineView { width: 420; time: "03:59:53"; text: "and"; metrics: )" +
                                              c.metrics + "}");
        ASSERT_NE(partial, nullptr);
        harness.settle();
        auto* partialTime = partial->property("timeLabel").value<QQuickItem*>();
        EXPECT_GE(partialTime->x(), 6);
        EXPECT_LE(partialTime->x() + partialTime->property("contentWidth").toReal(),
                  c.gutter - 3 + 0.01);
    }
}

TEST(TranscriptLineQml, TapsOnlyWhenTappable) {
    for (const bool tappable : {false, true}) {
        LineScene scene(tappable ? "tappable: true" : "");
        ASSERT_NE(scene.view, nullptr);
        // `tapped` is declared in QML and has no C++ member to point to, so the spy takes the
        // signal by its text signature.
        QSignalSpy taps(scene.view, SIGNAL(tapped()));
        scene.harness.click(scene.view);
        // Keys go to the item with active focus, so without this Return might not reach the row.
        // The click and the key each count once, which makes 2 for a tappable row and 0 otherwise.
        scene.view->forceActiveFocus();
        scene.harness.key(Qt::Key_Return);
        EXPECT_EQ(taps.count(), tappable ? 2 : 0) << tappable;
    }
}

// The spoken name is the time, a full stop and the text with its markup removed: square brackets
// vanish, and the part in braces is left out unless `showFiller` is set. Caption metrics hide the
// time on screen, yet the name keeps it.
TEST(TranscriptLineQml, AccessibleNamesAndIdentifier) {
    struct Case {
        QByteArray props;
        QByteArray time;
        QString label;
    };
    for (const auto& c :
         {Case{"", "00:12:34", "12:34. the roadmap slips a week"},
          Case{"showFiller: true", "00:12:34", "12:34. Um, the roadmap slips a week"},
          Case{"metrics: TranscriptRules.caption", "00:12:34", "12:34. the roadmap slips a week"},
          Case{"", "01:02:05", "01:02:05. the roadmap slips a week"}}) {
        LineScene scene(c.props, c.time);
        ASSERT_NE(scene.view, nullptr);
        EXPECT_EQ(scene.view->objectName(), "transcript.line.l7");
        QAccessibleInterface* accessible = scene.accessible();
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.label);
        EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    }
    // Bookmark and translation go to the description, joined by a comma, and not into the name.
    LineScene marked("lineState: ({bookmarked: true, translation: \"Hello\"})");
    ASSERT_NE(marked.view, nullptr);
    EXPECT_EQ(marked.accessible()->text(QAccessible::Description),
              "Bookmarked, Translation: Hello");
}

// Matches by class name, as QQuickMenuItem has no public C++ header. Hidden items are found too,
// which the keyboard menu test relies on, and null means no item has that title.
QObject* menuItemTitled(QObject* menu, const QString& title) {
    for (QObject* child : menu->findChildren<QObject*>())
        if (child->inherits("QQuickMenuItem") && child->property("text").toString() == title)
            return child;
    return nullptr;
}

TEST(TranscriptLineQml, AssistivePressOnlyWhenTappable) {
    for (const bool tappable : {false, true}) {
        SCOPED_TRACE(tappable);
        LineScene scene(tappable ? "tappable: true" : "");
        ASSERT_NE(scene.view, nullptr);
        QAccessibleActionInterface* actions = scene.accessible()->actionInterface();
        ASSERT_NE(actions, nullptr);
        QStringList names = actions->actionNames();
        // A focusable item may offer a focus action as well; it is taken out so that only the
        // press is compared.
        names.removeAll(QAccessibleActionInterface::setFocusAction());
        EXPECT_EQ(names, tappable ? QStringList{QAccessibleActionInterface::pressAction()}
                                  : QStringList{});
        QSignalSpy taps(scene.view, SIGNAL(tapped()));
        // Pressed even when the action is not offered, to prove that a plain row stays silent and
        // does not merely hide it.
        actions->doAction(QAccessibleActionInterface::pressAction());
        scene.harness.settle();
        EXPECT_EQ(taps.count(), tappable ? 1 : 0);
    }
}

// Opens the menu with Shift+F10 and later with the Menu key, and runs its items in between. Only
// "Play from Here" depends on `tappable`, and it is the item that emits `tapped`.
TEST(TranscriptLineQml, TheMenuFromTheKeyboardRunsTheActions) {
    for (const bool tappable : {false, true}) {
        SCOPED_TRACE(tappable);
        LineScene scene(tappable ? "tappable: true" : "");
        ASSERT_NE(scene.view, nullptr);
        QSignalSpy taps(scene.view, SIGNAL(tapped()));
        QSignalSpy bookmarks(scene.view, SIGNAL(bookmark()));
        QSignalSpy highlights(scene.view, SIGNAL(highlight()));
        QSignalSpy asks(scene.view, SIGNAL(ask()));
        QObject* menu = scene.part("menu");
        scene.view->forceActiveFocus();
        scene.harness.key(Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(menu->property("visible").toBool());
        QStringList shown;
        for (QObject* child : menu->findChildren<QQuickItem*>())
            if (child->inherits("QQuickMenuItem") && child->property("visible").toBool())
                shown << child->property("text").toString();
        // Sorted because the order of child objects is not what is tested. `expected` must
        // therefore be alphabetical, and appending "Play from Here" last keeps it so.
        shown.sort();
        QStringList expected{"Ask About This", "Bookmark", "Highlight"};
        if (tappable) expected << "Play from Here";
        EXPECT_EQ(shown, expected);
        // Includes "Play from Here" while it is hidden: the item must exist, but triggering it on
        // a row that is not tappable must leave the `tapped` count at 0.
        for (const char* title : {"Bookmark", "Highlight", "Ask About This", "Play from Here"}) {
            QObject* item = menuItemTitled(menu, title);
            ASSERT_NE(item, nullptr) << title;
            QMetaObject::invokeMethod(item, "triggered");
        }
        scene.harness.settle();
        EXPECT_EQ(bookmarks.count(), 1);
        EXPECT_EQ(highlights.count(), 1);
        EXPECT_EQ(asks.count(), 1);
        EXPECT_EQ(taps.count(), tappable ? 1 : 0);
        scene.harness.key(Qt::Key_Escape);
        EXPECT_FALSE(menu->property("visible").toBool());
        // Focus may have gone to the menu while it was open, so it is put back on the row before
        // the next key.
        scene.view->forceActiveFocus();
        scene.harness.key(Qt::Key_Menu);
        EXPECT_TRUE(menu->property("visible").toBool());
    }
}

// The first bar keeps its defaults and the second turns on both optional buttons. Only two actions
// get a shortcut, so tooltips with and without one appear together.
constexpr const char* actionsScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Row {
        spacing: 20
        LineActions { objectName: "three" }
        LineActions {
            objectName: "five"; copyable: true; hasMore: true
            lineState: ({bookmarked: true})
            keys: ({bookmark: "Ctrl+B", more: "Shift+F10"})
        }
    })";

// Two more buttons widen the bar from 81 to 133, so each takes 26, and the height stays the same.
TEST(LineActionsQml, SizesButtonsAndTooltips) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(actionsScene), nullptr);
    harness.settle();
    QQuickItem* three = harness.findItem("three");
    QQuickItem* five = harness.findItem("five");
    EXPECT_EQ(three->implicitWidth(), 81);
    EXPECT_EQ(three->implicitHeight(), 29);
    EXPECT_EQ(five->implicitWidth(), 133);
    EXPECT_EQ(five->implicitHeight(), 29);

    // Counts only buttons on show, so one that exists but is hidden does not add to the total.
    auto buttonsOf = [](QQuickItem* bar) {
        std::vector<QQuickItem*> shown;
        for (QQuickItem* button : bar->findChildren<QQuickItem*>())
            if (button->inherits("QQuickAbstractButton") && button->isVisible())
                shown.push_back(button);
        return shown;
    };
    EXPECT_EQ(buttonsOf(three).size(), 3u);
    const auto all = buttonsOf(five);
    ASSERT_EQ(all.size(), 5u);
    QStringList tips;
    QStringList names;
    int withName = 0;
    for (QQuickItem* button : all) {
        tips << button->property("help").toString();
        names << attachedOf(button, "Accessible.name").toString();
        if (!button->objectName().isEmpty()) {
            ++withName;
            EXPECT_EQ(button->objectName(), "transcript.lineMore");
        }
    }
    EXPECT_EQ(withName, 1);
    // Both lists are sorted, so the checks do not depend on the order in which findChildren
    // returns the buttons.
    std::sort(tips.begin(), tips.end());
    std::sort(names.begin(), names.end());
    // A shortcut follows its label after two spaces, and only in the tooltip: the accessible name
    // stays "Bookmark" where the tip reads "Bookmark  Ctrl+B".
    EXPECT_EQ(tips, (QStringList{"Ask about this", "Bookmark  Ctrl+B", "Copy line", "Highlight",
                                 "More  Shift+F10"}));
    EXPECT_EQ(names, (QStringList{"Ask about this", "Bookmark", "Copy line", "Highlight", "More"}));
    // The bar is bookmarked but not highlighted, so one icon shows the active colour and the other
    // the resting one.
    for (QQuickItem* button : all) {
        const QString icon = button->property("iconName").toString();
        const QColor color = button->property("color").value<QColor>();
        if (icon == "bookmark") {
            EXPECT_EQ(color.rgba(), Tok::accentText().color(ColorScheme::light).rgba());
        } else if (icon == "ink_highlighter") {
            EXPECT_EQ(color.rgba(), Tok::t2().color(ColorScheme::light).rgba());
        }
    }
}

// The partial line is the root object, so tests read its parts from what loadInline returns.
// `props` must not set `width` or `time` again.
QByteArray partialScene(const QByteArray& props) {
    return R"(
        import QtQuick
        import Orvo.DesignSystem
        PartialLineView {
            width: 420
            time: "00:03:12"
            )" +
           props + R"(
        })";
}

// Unlike the finished line, this one keeps the zero hour, so "00:03:12" has to move left of the
// usual inset to end by 49, three before the compact text column.
TEST(PartialLineQml, NameTimeAndCaret) {
    Testing::QmlHarness harness;
    QObject* view =
        harness.loadInline(partialScene("text: \"so the plan\"; metrics: TranscriptRules.compact"));
    ASSERT_NE(view, nullptr);
    harness.settle();
    EXPECT_EQ(view->objectName(), "live.partial");
    EXPECT_EQ(attachedOf(view, "Accessible.name").toString(), "Still speaking: so the plan");
    auto* time = view->property("timeLabel").value<QQuickItem*>();
    // Eight characters do not fit 12 in from the narrow column's edge.
    EXPECT_LT(time->x(), 12);
    EXPECT_LE(time->x() + time->property("contentWidth").toReal(), 52 - 3 + 0.01);
    EXPECT_EQ(time->property("text").toString(), "00:03:12");
    EXPECT_TRUE(view->property("blinking").toBool());
    auto* caret = view->property("caret").value<QQuickItem*>();
    EXPECT_EQ(caret->height(), 13.5 + 1);
    // With text present the caret stands after it; the empty case below puts it at 0.
    EXPECT_GT(caret->x(), 2);
}

// The name keeps its prefix and trailing space with nothing after it, and the caret gets no gap
// before it.
TEST(PartialLineQml, AnEmptyTextIsTheCaretAlone) {
    Testing::QmlHarness harness;
    QObject* view = harness.loadInline(partialScene("text: \"\""));
    ASSERT_NE(view, nullptr);
    harness.settle();
    EXPECT_EQ(attachedOf(view, "Accessible.name").toString(), "Still speaking: ");
    EXPECT_EQ(view->property("caret").value<QQuickItem*>()->x(), 0);
}

// Either setting alone must stop the blinking, so each is tried in its own harness, set before the
// scene loads.
TEST(PartialLineQml, TheCaretIsSteadyWithoutMotion) {
    EnvironmentOverrides reduce;
    reduce.reduceMotion = true;
    EnvironmentOverrides still;
    still.staticMotion = true;
    for (const auto& overrides : {reduce, still}) {
        Testing::QmlHarness harness;
        harness.setEnvironment(overrides);
        QObject* view = harness.loadInline(partialScene("text: \"so\""));
        ASSERT_NE(view, nullptr);
        harness.settle();
        EXPECT_FALSE(view->property("blinking").toBool());
        EXPECT_EQ(view->property("caret").value<QQuickItem*>()->opacity(), 1);
    }
    // Motion turned off while it blinks leaves the caret shown.
    Testing::QmlHarness harness;
    QObject* view = harness.loadInline(partialScene("text: \"so\""));
    ASSERT_NE(view, nullptr);
    auto* caret = view->property("caret").value<QQuickItem*>();
    // Stands in for a blink caught halfway. Stopping the animation alone would leave the caret at
    // 0.4, so the view has to bring it back to 1.
    caret->setOpacity(0.4);
    harness.setEnvironment(reduce);
    harness.settle();
    EXPECT_FALSE(view->property("blinking").toBool());
    EXPECT_EQ(caret->opacity(), 1);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
