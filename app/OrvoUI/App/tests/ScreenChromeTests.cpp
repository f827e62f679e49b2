// The screen toolbar with its title and search button, the toolbar inset
// handed down the tree, and the inspector column: where their parts sit in
// each window class, and what presses on the bar do to the window.

#include "OrvoUI/App/Window/Chrome.h"
#include "OrvoUI/DesignSystem/Components/WindowActions.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/TitleBarDoubleClick.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "OrvoUI/Testing/WindowActionsLog.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

// Loads small inline QML scenes through the test harness and measures what comes out: item
// positions, visible parts, logged window actions and, for the inspector, single pixels. The
// toolbar tests each build a ToolbarScene, change a root property or the size, call layOut and
// only then read geometry, because a property change alone does not settle the layout. The inset
// test needs no layout and works on the attached Chrome objects directly. chromeAttached reads an
// attached property by its QML name, resolved in the object's own QML context.
QVariant chromeAttached(QObject* object, const char* property) {
    return QQmlProperty(object, QString::fromLatin1(property), qmlContext(object)).read();
}

// The tests drive this scene through its root properties. `count` is a var so that it can hold a
// text, an empty text or null, which the title treats differently. `searches` counts activations
// of the button. WindowLayout.size is bound to the root's own size, so the window class follows
// the root and not the native window.
constexpr const char* toolbarScene = R"(
    import QtQuick
    import QtQuick.Controls
    import QtQuick.Layouts
    import Orvo.App
    import Orvo.DesignSystem
    Rectangle {
        id: scene
        width: 1100; height: 780
        color: Tok.win
        property real inset: 104
        property int searches: 0
        property var count: "12"
        property string title: "Meetings"
        WindowLayout.size: Qt.size(width, height)
        Item {
            objectName: "host"
            width: parent.width; height: parent.height
            Chrome.toolbarLeadingInset: scene.inset
            ScreenToolbar {
                objectName: "toolbar"
                width: parent.width
                showsDivider: true
                ToolbarTitle { objectName: "title"; title: scene.title; count: scene.count }
                Item { Layout.fillWidth: true }
                ToolbarSearchButton { onActivated: scene.searches += 1 }
            }
        }
    })";

// Holds the harness and pointers to two objects found through it. The test body must assert that
// `root` is not null before it uses the other helpers, since a failed load leaves `toolbar` null
// as well.
struct ToolbarScene {
    Testing::QmlHarness harness;
    QObject* root = nullptr;
    QQuickItem* toolbar = nullptr;

    ToolbarScene() {
        root = harness.loadInline(toolbarScene);
        if (!root) return;
        toolbar = harness.findItem(QStringLiteral("toolbar"));
        layOut();
    }
    // Call this after each change to the root and before reading positions. The image that grab
    // returns is dropped here, so the call is made only for its effect on the scene.
    void layOut() {
        harness.settle();
        harness.grab();
    }
    // Sets the root's size as well as the window's: the bound WindowLayout.size reads the root, so
    // resizing the window alone would not be enough to rely on. The casts drop any fraction of the
    // window size.
    void resize(double width, double height) {
        root->setProperty("width", width);
        root->setProperty("height", height);
        harness.window()->resize(static_cast<int>(width), static_cast<int>(height));
        layOut();
    }
    // Looks an item up by object name. "toolbar.search" is not named in the scene text; that name
    // comes from ToolbarSearchButton itself.
    QQuickItem* item(const char* name) const { return harness.findItem(QString::fromLatin1(name)); }
    // `item`'s left edge in the toolbar's coordinates.
    double xInToolbar(QQuickItem* item) const { return item->mapToItem(toolbar, QPointF()).x(); }
};

TEST(ScreenToolbar, TheInsetAddsToTheLeadingPaddingAndTheDividerSpansTheWholeBar) {
    // Inset 0 is run too, so that a bar which ignored the inset or had 104 built in would fail one
    // of the two rounds.
    for (const double inset : {104.0, 0.0}) {
        ToolbarScene scene;
        ASSERT_NE(scene.root, nullptr);
        scene.root->setProperty("inset", inset);
        scene.layOut();
        // The title starts after the inset plus 20 of padding: 104 + 20 = 124 in the first round,
        // 0 + 20 = 20 in the second. The divider below stays at 0 in both, so the inset must not
        // reach it.
        EXPECT_DOUBLE_EQ(scene.xInToolbar(scene.item("title")), inset + 20) << inset;
        auto* divider = scene.toolbar->property("divider").value<QQuickItem*>();
        EXPECT_TRUE(divider->isVisible());
        EXPECT_DOUBLE_EQ(divider->x(), 0) << inset;
        EXPECT_DOUBLE_EQ(divider->width(), 1100) << inset;
        EXPECT_DOUBLE_EQ(divider->y() + divider->height(), scene.toolbar->height());
        // The search button ends `trailing` before the bar's end.
        QQuickItem* search = scene.item("toolbar.search");
        EXPECT_DOUBLE_EQ(scene.xInToolbar(search) + search->width(), 1100 - 16) << inset;
        // Without the divider the bar keeps its size.
        scene.toolbar->setProperty("showsDivider", false);
        scene.layOut();
        EXPECT_FALSE(divider->isVisible());
        // The height is 52 with the divider hidden, and above the divider's lower edge met the
        // bar's lower edge, so the line has to lie inside the bar's height and not add to it.
        EXPECT_DOUBLE_EQ(scene.toolbar->height(), 52);
    }
}

TEST(ScreenToolbar, AShortWindowGetsTheShortBar) {
    ToolbarScene scene;
    ASSERT_NE(scene.root, nullptr);
    EXPECT_DOUBLE_EQ(scene.toolbar->height(), 52);
    // 599 and 600 stand on either side of the limit: a height of 599 gives the 40 bar, and 600
    // already gives the 52 one. The width stays at 1100, so only the height can cause the change.
    scene.resize(1100, 599);
    EXPECT_DOUBLE_EQ(scene.toolbar->height(), 40);
    scene.resize(1100, 600);
    EXPECT_DOUBLE_EQ(scene.toolbar->height(), 52);
    // The content stays centred in the bar.
    QQuickItem* search = scene.item("toolbar.search");
    // The button is 28 high in a bar of 52, which leaves (52 - 28) / 2 = 12 above it. The integer
    // division loses nothing here.
    EXPECT_DOUBLE_EQ(search->mapToItem(scene.toolbar, QPointF()).y(), (52 - 28) / 2);
}

TEST(ToolbarTitle, ACountStandsTenPointsOnEvenWhenEmptyAndALongTitleIsCut) {
    ToolbarScene scene;
    ASSERT_NE(scene.root, nullptr);
    QQuickItem* title = scene.item("title");
    auto* titleText = title->property("titleText").value<QQuickItem*>();
    auto* countText = title->property("countText").value<QQuickItem*>();
    EXPECT_TRUE(countText->isVisible());
    // The gap is measured from the title text's actual width, not from its implicit width, so the
    // count follows the text as it is laid out.
    EXPECT_DOUBLE_EQ(countText->x(), titleText->width() + 10);

    // An empty string is still a count: the text stays visible with no width of its own, and the
    // title's implicit width keeps the 10 of the gap.
    scene.root->setProperty("count", QString());
    scene.layOut();
    EXPECT_TRUE(countText->isVisible());
    EXPECT_DOUBLE_EQ(title->implicitWidth(), titleText->implicitWidth() + 10);

    // The nullptr variant reaches QML as null, which means no count at all. Both the text and its
    // gap go, so the implicit width falls back to that of the title text alone.
    scene.root->setProperty("count", QVariant::fromValue(nullptr));
    scene.layOut();
    EXPECT_FALSE(countText->isVisible());
    EXPECT_DOUBLE_EQ(title->implicitWidth(), titleText->implicitWidth());

    // 300 wide letters cannot fit a bar 1100 wide. The title has to be cut on one line, neither
    // wrapping and making the bar taller nor pushing over the search button.
    scene.root->setProperty("title", QString(300, QLatin1Char('W')));
    scene.layOut();
    EXPECT_EQ(titleText->property("lineCount").toInt(), 1);
    EXPECT_TRUE(titleText->property("truncated").toBool());
    EXPECT_DOUBLE_EQ(scene.toolbar->height(), 52);
    QQuickItem* search = scene.item("toolbar.search");
    // Both edges are mapped into the toolbar's coordinates because the two items have different
    // parents. The count is still null here, so the title text is the last thing before the
    // button.
    EXPECT_GE(search->mapToItem(scene.toolbar, QPointF()).x(),
              titleText->mapToItem(scene.toolbar, QPointF(titleText->width(), 0)).x());
}

TEST(ToolbarSearchButton, AnIconSquareInNarrowWindowsAndTheLabelAndHintFromM) {
    struct Case {
        double width;
        bool wide;
    };
    // 760 still gives the square and 1100 the wide form, so the change falls somewhere between
    // these widths. 1440 and 1920 show that the wide form does not grow any further.
    for (const Case& c : {Case{560, false}, Case{760, false}, Case{1100, true}, Case{1440, true},
                          Case{1920, true}}) {
        ToolbarScene scene;
        ASSERT_NE(scene.root, nullptr);
        scene.resize(c.width, 780);
        QQuickItem* search = scene.item("toolbar.search");
        const std::string what = std::to_string(c.width);
        EXPECT_DOUBLE_EQ(search->width(), c.wide ? 210 : 28) << what;
        EXPECT_DOUBLE_EQ(search->height(), 28) << what;
        auto* label = search->property("label").value<QQuickItem*>();
        auto* hint = search->property("hint").value<QQuickItem*>();
        EXPECT_EQ(label->isVisible(), c.wide) << what;
        EXPECT_EQ(hint->isVisible(), c.wide) << what;
        // The hint's text is checked in the narrow form too, where the hint is hidden but keeps
        // its text.
        EXPECT_EQ(hint->property("text").toString(), "Ctrl+Shift+F");
        if (c.wide) {
            // "Search" after the icon, the hint at the trailing end.
            EXPECT_DOUBLE_EQ(label->mapToItem(search, QPointF()).x(), 6 + 16 + 6) << what;
            // Mapping the hint's right edge makes the check independent of how wide its text is:
            // it must end at 210 - 6 = 204.
            EXPECT_DOUBLE_EQ(hint->mapToItem(search, QPointF(hint->width(), 0)).x(), 210 - 6);
        }
        // The name and tooltip are the same in both forms, so the square without a visible label
        // still says what it does.
        EXPECT_EQ(chromeAttached(search, "Accessible.name").toString(), "Search");
        EXPECT_EQ(chromeAttached(search, "ToolTip.text").toString(), "Search  Ctrl+Shift+F");
    }
}

TEST(ScreenToolbar, PressesOnEmptySpaceMoveAndZoomWhileTheSearchButtonKeepsItsClick) {
    // The log and the settings are declared before the scene so that they are destroyed after it.
    // The scene's engine holds them attached, and must not outlive them.
    Testing::WindowActionsLog actions;
    Testing::TitleBarSettingsScript settings;
    ToolbarScene scene;
    attachWindowActions(scene.harness.engine(), actions);
    DesignSystem::attachTitleBarSettings(scene.harness.engine(), settings);
    ASSERT_NE(scene.root, nullptr);
    QQuickWindow* window = scene.harness.window();
    // Presses, moves in four steps to 40 right and 3 down, and releases at the last point. With
    // several moves in one drag, code that reported each of them would log more than the single
    // "move" expected.
    const auto drag = [&](QPoint from) {
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(window, from + QPoint(10 * step, 3));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 3));
        scene.harness.settle();
    };

    // Empty space, and the title's text, move the window; once per drag.
    drag(QPoint(600, 26));
    // The title starts at 104 + 20 = 124, so x = 140 falls on its text, and y = 26 is the middle
    // of the 52 bar.
    drag(QPoint(140, 26));
    EXPECT_EQ(actions.log, (std::vector<std::string>{"move", "move"}));
    // The inset's room is the bar's too.
    actions.log.clear();
    drag(QPoint(50, 26));
    EXPECT_EQ(actions.log, std::vector<std::string>{"move"});

    // An empty `setting` stands for a setting that is absent, which is different from the value
    // "none": the first zooms, the second does nothing.
    struct Click {
        std::optional<QString> setting;
        std::vector<std::string> log;
    };
    for (const Click& c :
         {Click{std::nullopt, {"zoom"}}, Click{QStringLiteral("minimize"), {"minimise"}},
          Click{QStringLiteral("none"), {}}}) {
        // The log keeps growing between rounds, so it is cleared before each double click.
        actions.log.clear();
        settings.value = c.setting;
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(600, 26));
        scene.harness.settle();
        EXPECT_EQ(actions.log, c.log) << (c.setting ? c.setting->toStdString() : "absent");
    }

    actions.log.clear();
    QQuickItem* search = scene.item("toolbar.search");
    scene.harness.click(search);
    EXPECT_EQ(scene.root->property("searches").toInt(), 1);
    // A drag that starts on the button stays the button's.
    drag(search->mapToScene(QPointF(10, 14)).toPoint());
    // The log was cleared before the click, so this covers both the click and the drag: neither
    // may move or zoom the window.
    EXPECT_TRUE(actions.log.empty());
}

TEST(ToolbarSearchButton, SpaceAndReturnRunItFromTheKeyboard) {
    ToolbarScene scene;
    ASSERT_NE(scene.root, nullptr);
    QQuickItem* search = scene.item("toolbar.search");
    // Keys go to the item with active focus, so the button must have it before they are sent. Each
    // of the two keys then counts one search, giving 2.
    search->forceActiveFocus(Qt::TabFocusReason);
    scene.harness.key(Qt::Key_Space);
    scene.harness.key(Qt::Key_Return);
    EXPECT_EQ(scene.root->property("searches").toInt(), 2);
}

// `leaf` lies under `inner`, which sets nothing, under `outer` with 104. `other` offers a second
// value to move the leaf to, and `bare` has no setting anywhere above it.
constexpr const char* insetScene = R"(
    import QtQuick
    import Orvo.App
    Item {
        width: 300; height: 100
        property alias inner: inner
        property alias other: other
        Item {
            objectName: "outer"
            Chrome.toolbarLeadingInset: 104
            Item {
                id: inner
                Item { id: leaf; objectName: "leaf" }
            }
        }
        Item {
            id: other
            Chrome.toolbarLeadingInset: 30
        }
        Item { objectName: "bare" }
    })";

TEST(Chrome, TheInsetComesFromTheNearestItemAboveThatSetsItAndFollowsMovesAndChanges) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(insetScene);
    ASSERT_NE(root, nullptr);
    QQuickItem* leaf = harness.findItem(QStringLiteral("leaf"));
    // qmlAttachedPropertiesObject creates the attached object when there is none yet, so items
    // that never mention Chrome in the QML can be asked as well.
    const auto insetOf = [](QObject* object) {
        auto* attached = qobject_cast<ChromeAttached*>(qmlAttachedPropertiesObject<Chrome>(object));
        return attached->toolbarLeadingInset();
    };
    EXPECT_EQ(insetOf(leaf), 104);
    EXPECT_EQ(insetOf(harness.findItem(QStringLiteral("bare"))), 0);

    // A value set in between wins; set back, the one above shows again.
    auto* inner = root->property("inner").value<QQuickItem*>();
    auto* innerChrome = qobject_cast<ChromeAttached*>(qmlAttachedPropertiesObject<Chrome>(inner));
    innerChrome->setToolbarLeadingInset(8);
    EXPECT_EQ(insetOf(leaf), 8);
    innerChrome->resetToolbarLeadingInset();
    EXPECT_EQ(insetOf(leaf), 104);

    auto* outer = harness.findItem(QStringLiteral("outer"));
    qobject_cast<ChromeAttached*>(qmlAttachedPropertiesObject<Chrome>(outer))
        ->setToolbarLeadingInset(0);
    // The new value passes through `inner`, which was set and reset before: a reset item must go
    // on following the one above it.
    EXPECT_EQ(insetOf(leaf), 0);

    // setParentItem changes the visual parent, and that is the chain the inset follows: 30 under
    // `other`, and 0 once there is no parent.
    leaf->setParentItem(root->property("other").value<QQuickItem*>());
    EXPECT_EQ(insetOf(leaf), 30);
    leaf->setParentItem(nullptr);
    EXPECT_EQ(insetOf(leaf), 0);
}

// The filling Item takes what the 300 panel leaves of the 800 row. The header is transparent so
// that the pixels sampled in the top row show the panel and not the header. "natural" sets no
// panelWidth and so takes its width from its content, 180.
constexpr const char* inspectorScene = R"(
    import QtQuick
    import QtQuick.Layouts
    import Orvo.App
    import Orvo.DesignSystem
    Rectangle {
        width: 800; height: 500
        color: Tok.win
        RowLayout {
            anchors.fill: parent
            spacing: 0
            Item { Layout.fillWidth: true; Layout.fillHeight: true }
            InspectorPanel {
                objectName: "inspector"
                panelWidth: 300
                Rectangle { objectName: "header"; width: parent.width; height: 40; color: "transparent" }
            }
        }
        InspectorPanel {
            objectName: "natural"
            Item { implicitWidth: 180; implicitHeight: 20; width: 180; height: 20 }
        }
    })";

TEST(InspectorPanel, IsAsWideAsAskedAsTallAsItsPlaceWithAHairlineOnTheLeadingEdgeOnly) {
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        Testing::QmlHarness harness;
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        // The colour scheme is set before the scene loads, so the one grab below already shows it.
        harness.setEnvironment(environment);
        ASSERT_NE(harness.loadInline(inspectorScene), nullptr);
        harness.settle();
        const QImage image = harness.grab();
        QQuickItem* panel = harness.findItem(QStringLiteral("inspector"));
        EXPECT_DOUBLE_EQ(panel->width(), 300);
        EXPECT_DOUBLE_EQ(panel->height(), 500);
        // 800 - 300 = 500, so the panel's first pixel column is x = 500. The samples below treat
        // image pixels as scene units, which needs a grab at scale 1.
        EXPECT_DOUBLE_EQ(panel->x(), 500);
        EXPECT_DOUBLE_EQ(harness.findItem(QStringLiteral("header"))->width(), 300);
        EXPECT_DOUBLE_EQ(harness.findItem(QStringLiteral("natural"))->width(), 180);

        // The fill is sampled at the panel's centre, 500 + 150 across and 250 down, and the border
        // in its first column. Other pixels are compared with these two, so no colour value is
        // fixed here.
        const QColor fill = image.pixelColor(650, 250);
        const QColor border = image.pixelColor(500, 250);
        EXPECT_NE(fill, border);
        // The first and last rows match the border colour, so the hairline must run the full
        // height from 0 to 499.
        EXPECT_EQ(image.pixelColor(500, 0), border);
        EXPECT_EQ(image.pixelColor(500, 499), border);
        // No line along the top, bottom or trailing edge.
        for (const QPoint at : {QPoint(650, 0), QPoint(650, 499), QPoint(799, 250)})
            EXPECT_EQ(image.pixelColor(at), fill) << at.x() << "," << at.y();
    }
}

}  // namespace
}  // namespace OrvoUI::App
