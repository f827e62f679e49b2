/*
 * These tests drive the harness as any other test would and check its promises from outside. QML
 * errors must surface as test failures, objects must be found and reached by clicks and keys, and
 * a scene must render to the same bytes twice. Settling must also run work queued by other work.
 * The input and rendering tests share one scene, whose sizes and colours the expected values
 * depend on.
 */
#include "OrvoUI/Testing/QmlHarness.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>

namespace OrvoUI::Testing {
namespace {

TEST(QmlHarnessFailures, ReportTheQmlMessage) {
    struct Case {
        const char* name;
        const char* qml;
        const char* message;
    };
    const Case cases[] = {
        {"binding loop", R"(
            import QtQuick
            Item { width: height + 1; height: width + 1 })",
         "Binding loop detected"},
        {"bad import", R"(
            import QtQuick
            import Orvo.NoSuchModule
            Item {})",
         "module \"Orvo.NoSuchModule\" is not installed"},
        {"type error", R"(
            import QtQuick
            Item { property int count: "many" })",
         "Invalid property assignment"},
        {"console warning", R"(
            import QtQuick
            Item { Component.onCompleted: console.warn("something is off") })",
         "something is off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This passes only when the block yields exactly one non-fatal failure whose text contains
        // the message, so a second warning from the same QML breaks the case. The harness is
        // created and destroyed inside the block, so failures reported by its destructor are
        // caught too.
        EXPECT_NONFATAL_FAILURE(
            {
                QmlHarness harness;
                harness.loadInline(c.qml);
            },
            c.message);
    }
}

// The three cells span x 0 to 60 and y 0 to 20; the target spans x 60 to 100 and y 40 to 70.
// Moving or resizing them changes what the clicks and pixel checks hit. The root holds focus so
// that typed keys reach its handler.
constexpr const char* cleanScene = R"(
    import QtQuick
    import QtQuick.Controls.Basic
    import Orvo.DesignSystem
    Rectangle {
        id: scene
        width: 120; height: 80
        color: Tok.resolve("#fafafa", "#101012")
        property int clicks: 0
        property string typed: ""
        focus: true
        Keys.onPressed: (event) => { if (event.text.length > 0) scene.typed += event.text }
        Row {
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    objectName: "cell." + index
                    width: 20; height: 20
                    color: index === 1 ? "#5b4bd6" : "#d92d20"
                }
            }
        }
        MouseArea {
            objectName: "target"
            x: 60; y: 40; width: 40; height: 30
            onClicked: scene.clicks += 1
        }
        Popup {
            objectName: "menu"
            Rectangle { objectName: "menu.entry"; width: 10; height: 10 }
        }
        IconGlyph { x: 90; y: 4; name: "mic"; pixelSize: 24; color: "#1c1c1e" }
    })";

TEST(QmlHarnessScene, FindsItemsAndDeliversInput) {
    QmlHarness harness;
    QObject* root = harness.loadInline(cleanScene);
    ASSERT_NE(root, nullptr);
    // The names cover repeated delegates, a plain child, and a popup with its content, though
    // nothing here opens the popup.
    for (const char* name : {"cell.0", "cell.2", "target", "menu", "menu.entry"}) {
        EXPECT_NE(harness.find(QString::fromLatin1(name)), nullptr) << name;
    }
    EXPECT_EQ(harness.find(QStringLiteral("cell.3")), nullptr);
    ASSERT_NE(harness.window(), nullptr);
    EXPECT_EQ(harness.window()->size(), QSize(120, 80));
    EXPECT_EQ(harness.window()->devicePixelRatio(), 1.0);

    harness.click(harness.findItem(QStringLiteral("target")));
    EXPECT_EQ(root->property("clicks").toInt(), 1);
    // The cell's centre is (10, 10), outside the target, so the count must stay at 1.
    harness.click(harness.findItem(QStringLiteral("cell.0")));
    EXPECT_EQ(root->property("clicks").toInt(), 1);
    harness.type(QStringLiteral("ok"));
    EXPECT_EQ(root->property("typed").toString(), "ok");
}

TEST(QmlHarnessScene, RendersAlikeTwice) {
    // Declared outside the block so that the picture outlives the first harness, which is gone
    // before the second starts.
    QImage first;
    {
        QmlHarness harness;
        ASSERT_NE(harness.loadInline(cleanScene), nullptr);
        first = harness.grab();
    }
    QmlHarness harness;
    ASSERT_NE(harness.loadInline(cleanScene), nullptr);
    const QImage second = harness.grab();
    ASSERT_EQ(first.size(), QSize(120, 80));
    ASSERT_EQ(first.format(), second.format());
    // The comparison below reads this many bytes from both pictures, so a size mismatch has to
    // stop the test first.
    ASSERT_EQ(first.sizeInBytes(), second.sizeInBytes());
    EXPECT_EQ(0, std::memcmp(first.constBits(), second.constBits(), first.sizeInBytes()));
    // Not blank: the scene's colours are there.
    EXPECT_EQ(first.pixelColor(30, 10), QColor("#5b4bd6"));
    EXPECT_EQ(first.pixelColor(110, 70), QColor("#fafafa"));
}

TEST(QmlHarnessExecutor, SettleRunsQueuedWork) {
    QmlHarness harness;
    int ran = 0;
    harness.executor().post([&] {
        ++ran;
        // Posted while the first task runs, so one pass over the tasks queued at the start would
        // leave the count at 1.
        harness.executor().post([&] { ++ran; });
    });
    harness.settle();
    EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace OrvoUI::Testing
