// The window's one tooltip: when its gate lets it open (real pointer
// movement, not after a press until the pointer leaves, not for what a
// sheet covers), where it stands and how it looks.

#include "OrvoUI/DesignSystem/Components/TooltipGate.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

constexpr const char* tooltipScene = R"(
    import QtQuick
    import QtQuick.Controls
    import Orvo.DesignSystem
    Item {
        width: 500; height: 320
        property alias host: host
        property alias star: star
        property alias sheet: sheet
        property string starHelp: "Star"
        property int starDelay: 0
        // Hovered as Qt Quick makes an item that moves under a resting
        // pointer hovered, without the pointer moving.
        property bool underRestingPointer: false
        property alias slider: slider
        Item {
            id: slider
            objectName: "slider"
            x: 20; y: 220; width: 100; height: 40
            ToolTip.visible: parent.underRestingPointer
            ToolTip.delay: 0
            ToolTip.text: "Settings"
        }
        TooltipHost { id: host }
        Button {
            id: star
            objectName: "star"
            x: 20; y: 20; width: 100; height: 40
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: parent.starDelay
            ToolTip.text: parent.starHelp
        }
        Item {
            id: sheet
            x: 240; y: 120; width: 240; height: 180
            Button {
                objectName: "inside"
                x: 20; y: 20; width: 100; height: 40
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.text: "Close"
            }
        }
    })";

struct TooltipRig {
    // `host` declares the scene's TooltipHost, with the id `host`.
    explicit TooltipRig(const char* host = "TooltipHost { id: host }") {
        QByteArray scene(tooltipScene);
        scene.replace("TooltipHost { id: host }", host);
        root = harness.loadInline(scene);
        if (!root) return;
        gate = qobject_cast<TooltipGate*>(root->property("host").value<QObject*>());
        gate->setClock([this] { return now; });
        tip = gate->property("tip").value<QObject*>();
        // The system drops a move to where the pointer already is, and the
        // last test left it somewhere: each test starts from this corner.
        moveTo(QPointF(495, 315));
    }
    void settle() {
        harness.settle();
        harness.grab();
        harness.settle();
    }
    void moveTo(QPointF scene) {
        QTest::mouseMove(harness.window(), scene.toPoint());
        settle();
    }
    QPointF centreOf(const char* name) {
        QQuickItem* item = harness.findItem(QString::fromLatin1(name));
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    // Open and drawn.
    bool shown() const {
        return tip->property("visible").toBool() && gate->property("shows").toBool();
    }
    QString text() const { return tip->property("text").toString(); }

    Testing::QmlHarness harness;
    QObject* root = nullptr;
    TooltipGate* gate = nullptr;
    QObject* tip = nullptr;
    double now = 100;
};

TEST(TooltipQml, AnItemSlidingUnderARestingPointerShowsNoTooltip) {
    TooltipRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.moveTo(QPointF(70, 140));
    rig.now += 10;
    auto* slider = rig.root->property("slider").value<QQuickItem*>();
    slider->setY(120);
    rig.root->setProperty("underRestingPointer", true);
    rig.settle();
    EXPECT_FALSE(rig.shown());
    rig.root->setProperty("underRestingPointer", false);
    rig.settle();

    // The pointer moving on an item is the hover the tooltip waits for.
    rig.moveTo(rig.centreOf("star"));
    EXPECT_TRUE(rig.shown());
    EXPECT_EQ(rig.text(), QStringLiteral("Star"));
}

// A list scrolled by the wheel under a resting pointer: the item that comes
// to rest under it shows its tooltip, as if the pointer had moved onto it,
// but not once the pointer and the wheel have both been still for longer
// than a hover's wait. The tooltip on show closes as the wheel turns.
TEST(TooltipQml, AnItemTheWheelBringsUnderARestingPointerShowsItsTooltip) {
    for (const double restAfterWheel : {0.0, 10.0}) {
        SCOPED_TRACE(restAfterWheel);
        TooltipRig rig;
        ASSERT_NE(rig.root, nullptr);
        const QPointF centre = rig.centreOf("star");
        rig.moveTo(centre);
        ASSERT_TRUE(rig.shown());
        rig.now += 10;
        QWheelEvent wheel(centre, rig.harness.window()->mapToGlobal(centre), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(rig.harness.window(), &wheel);
        rig.settle();
        EXPECT_FALSE(rig.shown()) << "the wheel closes the tooltip on show";

        rig.now += restAfterWheel;
        auto* slider = rig.root->property("slider").value<QQuickItem*>();
        slider->setPosition(centre - QPointF(slider->width() / 2, slider->height() / 2));
        slider->setZ(1);
        rig.root->setProperty("underRestingPointer", true);
        rig.settle();
        EXPECT_EQ(rig.shown(), restAfterWheel == 0);
        if (restAfterWheel == 0) {
            EXPECT_EQ(rig.text(), QStringLiteral("Settings"));
        }
    }
}

TEST(TooltipQml, APressClosesItUntilThePointerLeavesAndComesBack) {
    TooltipRig rig;
    ASSERT_NE(rig.root, nullptr);
    const QPointF centre = rig.centreOf("star");
    rig.moveTo(centre);
    ASSERT_TRUE(rig.shown());
    QTest::mouseClick(rig.harness.window(), Qt::LeftButton, {}, centre.toPoint());
    rig.root->setProperty("starHelp", QStringLiteral("Unstar"));
    rig.settle();
    EXPECT_FALSE(rig.shown());
    rig.moveTo(centre + QPointF(3, 1));
    EXPECT_FALSE(rig.shown()) << "still on the item pressed";

    rig.moveTo(QPointF(300, 20));
    rig.moveTo(centre);
    EXPECT_TRUE(rig.shown());
    EXPECT_EQ(rig.text(), QStringLiteral("Unstar"));
}

// A control's help can change while its tooltip waits out its delay (a
// click that switches what the control does) and while it shows: the
// tooltip reads the help as it is then, not as it was when the pointer came.
TEST(TooltipQml, ItsTextFollowsTheHelpChangedDuringTheDelayOrWhileShown) {
    TooltipRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.root->setProperty("starDelay", 30);
    rig.moveTo(rig.centreOf("star"));
    ASSERT_FALSE(rig.shown()) << "still waiting";
    rig.root->setProperty("starHelp", QStringLiteral("Unstar"));
    // Qt's own delay timer, not the app's executor, opens it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.shown(); }, 2000));
    QQuickItem* words = rig.harness.findItem(QStringLiteral("tooltip.text"));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(rig.text(), QStringLiteral("Unstar"));
    EXPECT_EQ(words->property("text").toString(), QStringLiteral("Unstar"));

    rig.root->setProperty("starHelp", QStringLiteral("Star"));
    rig.settle();
    EXPECT_TRUE(rig.shown());
    EXPECT_EQ(words->property("text").toString(), QStringLiteral("Star"));
}

TEST(TooltipQml, AnOpenSheetKeepsTheTooltipsOfWhatItCovers) {
    TooltipRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.gate->setSheet(rig.root->property("sheet").value<QQuickItem*>());
    rig.moveTo(rig.centreOf("star"));
    EXPECT_FALSE(rig.shown());
    rig.moveTo(rig.centreOf("inside"));
    EXPECT_TRUE(rig.shown());
    EXPECT_EQ(rig.text(), QStringLiteral("Close"));
}

// In the design's look below the pointer, also where the window was still
// making its first frame: a host not yet ready leaves the shared tooltip,
// the style's whole control, unmade, and sets it up once ready.
TEST(TooltipQml, StandsBelowThePointerInTheDesignsLook) {
    struct Case {
        const char* name;
        const char* host;
        bool readyLater;
    };
    for (const Case& c : {Case{"ready", "TooltipHost { id: host }", false},
                          Case{"ready later", "TooltipHost { id: host; ready: false }", true}}) {
        SCOPED_TRACE(c.name);
        TooltipRig rig(c.host);
        ASSERT_NE(rig.root, nullptr);
        const QPointF centre = rig.centreOf("star");
        if (c.readyLater) {
            EXPECT_EQ(rig.tip, nullptr);
            rig.moveTo(centre);
            EXPECT_FALSE(rig.gate->property("shows").toBool());
            rig.gate->setProperty("ready", true);
            rig.tip = rig.gate->property("tip").value<QObject*>();
            ASSERT_NE(rig.tip, nullptr);
            rig.moveTo(QPointF(300, 20));
        }
        rig.moveTo(centre);
        ASSERT_TRUE(rig.shown());
        EXPECT_EQ(rig.text(), QStringLiteral("Star"));
        QQuickItem* ground = rig.harness.findItem(QStringLiteral("tooltip.ground"));
        QQuickItem* words = rig.harness.findItem(QStringLiteral("tooltip.text"));
        ASSERT_NE(ground, nullptr);
        ASSERT_NE(words, nullptr);
        const QPointF at = ground->mapToScene(QPointF(0, 0));
        EXPECT_NEAR(at.x(), centre.x() + 12, 1);
        EXPECT_NEAR(at.y(), centre.y() + 18, 1);
        EXPECT_NEAR(words->mapToScene(QPointF(0, 0)).x(), at.x() + 8, 1);
        EXPECT_EQ(ground->property("radius").toDouble(), 7);
        EXPECT_EQ(ground->property("color").value<QColor>(), Tok::t1().color(ColorScheme::light));
        EXPECT_EQ(words->property("color").value<QColor>(), Tok::win().color(ColorScheme::light));
        EXPECT_LE(ground->width(), 320);
    }
}

// The popup takes in its faces: made inside another item they stayed
// there, the text drawn at the window's corner and the ground where the
// first tooltip opened.
TEST(TooltipQml, ItsTextStandsInItsGroundWhereverItOpens) {
    TooltipRig rig;
    ASSERT_NE(rig.root, nullptr);
    for (const char* name : {"star", "inside"}) {
        const QPointF centre = rig.centreOf(name);
        rig.moveTo(QPointF(495, 315));
        rig.moveTo(centre);
        ASSERT_TRUE(rig.shown()) << name;
        QQuickItem* ground = rig.harness.findItem(QStringLiteral("tooltip.ground"));
        QQuickItem* words = rig.harness.findItem(QStringLiteral("tooltip.text"));
        ASSERT_NE(ground, nullptr);
        ASSERT_NE(words, nullptr);
        const QRectF groundRect(ground->mapToScene(QPointF(0, 0)),
                                QSizeF(ground->width(), ground->height()));
        const QRectF wordsRect(words->mapToScene(QPointF(0, 0)),
                               QSizeF(words->width(), words->height()));
        EXPECT_NEAR(groundRect.x(), centre.x() + 12, 1) << name;
        EXPECT_NEAR(groundRect.y(), centre.y() + 18, 1) << name;
        EXPECT_NEAR(wordsRect.x(), groundRect.x() + 8, 1) << name;
        EXPECT_NEAR(wordsRect.y(), groundRect.y() + 5, 1) << name;
        EXPECT_TRUE(groundRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(wordsRect)) << name;
    }
}

// The overlay's buttons are in a window of their own, with the one host
// in the main window: the gate follows the pointer there too, a sheet of
// the main window covers nothing of it, and the tooltip stays inside it
// near its right edge.
TEST(TooltipQml, AControlInAnotherWindowShowsItsTooltipInsideThatWindow) {
    TooltipRig rig(R"(
        TooltipHost { id: host }
        property alias far: far
        Window {
            id: other
            visible: true
            width: 300; height: 120
            Button {
                id: far
                x: 250; y: 10; width: 40; height: 40
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.text: "Open main window  Ctrl+Shift+M"
            }
        })");
    ASSERT_NE(rig.root, nullptr);
    auto* far = rig.root->property("far").value<QQuickItem*>();
    ASSERT_NE(far, nullptr);
    QQuickWindow* other = far->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    rig.gate->setSheet(rig.root->property("sheet").value<QQuickItem*>());

    // Moving in the main window first: a pointer there is none here.
    rig.moveTo(rig.centreOf("star"));
    const QPointF centre = far->mapToScene(QPointF(far->width() / 2, far->height() / 2));
    QTest::mouseMove(other, QPoint(5, 100));
    rig.settle();
    QTest::mouseMove(other, centre.toPoint());
    rig.settle();
    ASSERT_TRUE(rig.shown());
    EXPECT_EQ(rig.text(), QStringLiteral("Open main window  Ctrl+Shift+M"));
    QQuickItem* ground = nullptr;
    std::vector<QQuickItem*> items{other->contentItem()};
    while (!items.empty() && !ground) {
        QQuickItem* item = items.back();
        items.pop_back();
        if (item->objectName() == QStringLiteral("tooltip.ground")) ground = item;
        for (QQuickItem* child : item->childItems()) items.push_back(child);
    }
    ASSERT_NE(ground, nullptr);
    const QPointF at = ground->mapToScene(QPointF(0, 0));
    EXPECT_NEAR(at.y(), centre.y() + 18, 1);
    EXPECT_GE(at.x(), 0);
    EXPECT_LE(at.x() + ground->width(), other->width() - 8 + 1);

    // A press there closes it, as in the main window.
    QTest::mouseClick(other, Qt::LeftButton, {}, centre.toPoint());
    rig.settle();
    EXPECT_FALSE(rig.shown());

    // A window with no room above or below the pointer (a compact pill)
    // shows none: it would lie over the pointer and take the click meant
    // for the control.
    other->setHeight(44);
    far->setY(2);
    rig.settle();
    QTest::mouseMove(other, QPoint(5, 40));
    rig.settle();
    const QPointF low = far->mapToScene(QPointF(far->width() / 2, far->height() / 2));
    QTest::mouseMove(other, low.toPoint());
    rig.settle();
    EXPECT_FALSE(rig.shown());
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
