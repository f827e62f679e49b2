/*
 * Loads the overlay's anchor item from QML in a harness window and checks what it does once it has
 * its services. The item must offer the display's visible frame to accessibility only on request,
 * place its window at the standard anchor and leave the settings untouched. Services come after
 * loading, and the results are read only after the harness has settled.
 */
#include "OrvoUI/DesignSystem/AccessibilityID.h"
#include "OrvoUI/Surfaces/Overlay/OverlayAnchorView.h"
#include "OrvoUI/Surfaces/Overlay/OverlayPositions.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace OrvoUI::Surfaces {
namespace {

QByteArray anchorQml(bool exposes) {
    return QByteArray(
               "import QtQuick\nimport Orvo.Surfaces\n"
               "OverlayWindowAnchor { width: 200; height: 80; exposesDisplay: ") +
           (exposes ? "true" : "false") + " }\n";
}

// Built from Qt's own geometry and not through OverlayPlacement, so a mistake in the conversion
// cannot hide in the expected value.
QString expectedDisplayValue() {
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    return QStringLiteral("%1,%2,%3,%4")
        .arg(visible.x())
        .arg(visible.y())
        .arg(visible.width())
        .arg(visible.height());
}

TEST(OverlayWindowAnchorHook, ExposesTheDisplaysVisibleFrameOnlyWhenAsked) {
    for (const bool exposes : {true, false}) {
        SCOPED_TRACE(exposes ? "exposed" : "not exposed");
        Testing::QmlHarness harness;
        // The cast gives null when the root object is of another type, which the next line catches
        // before use.
        auto* view = qobject_cast<OverlayAnchorView*>(harness.loadInline(anchorQml(exposes)));
        ASSERT_TRUE(view);
        auto settings = std::make_shared<Model::MemorySettings>();
        view->setServices(settings, harness.executor());
        harness.settle();
        const std::string_view id = DesignSystem::AccessibilityID::overlayDisplay;
        // A string_view need not end in a zero byte, so the length is passed along.
        QQuickItem* hook = harness.findItem(QString::fromUtf8(id.data(), qsizetype(id.size())));
        if (!exposes) {
            EXPECT_EQ(hook, nullptr);
            // Without the hook there is nothing more to query, so the placement below is checked
            // only in the exposed round.
            continue;
        }
        ASSERT_TRUE(hook);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(hook);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->role(), QAccessible::StaticText);
        EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Overlay display"));
        EXPECT_EQ(element->text(QAccessible::Description), expectedDisplayValue());
        // Restored at the standard anchor when it was shown; nothing saved.
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is the left edge plus the width less 1, so 1 is added back. On a screen
        // 800 wide starting at 0 this gives 799 + 1 - 12 - 200 = 588.
        EXPECT_EQ(harness.window()->geometry(),
                  QRect(visible.right() + 1 - 12 - 200, visible.y() + 12, 200, 80));
        EXPECT_FALSE(settings->contains(OverlayPositions::defaultsKey));
    }
}

}  // namespace
}  // namespace OrvoUI::Surfaces
