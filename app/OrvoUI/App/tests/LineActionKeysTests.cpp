/*
 * Loads the line toolbar from inline QML with the key map of LineActionKeys and checks what its
 * buttons say. The map binds just the bookmark command, so one tooltip carries a key and the other
 * four are the bare label. The accessible names stay free of keys in every case.
 */
#include "OrvoUI/App/LineActionKeys.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>

namespace OrvoUI::App {
namespace {

TEST(LineActionKeys, TheToolbarNamesTheCommandTablesKeys) {
    EXPECT_EQ(LineActionKeys::keys(), (QVariantMap{{"bookmark", "Ctrl+B"}}));
    Testing::QmlHarness harness;
    QObject* bar = harness.loadInline(R"(
        import QtQuick
        import Orvo.App
        import Orvo.DesignSystem
        LineActions { copyable: true; hasMore: true; keys: LineActionKeys.keys })");
    ASSERT_NE(bar, nullptr);
    harness.settle();
    QStringList tips;
    QStringList names;
    for (QQuickItem* button : bar->findChildren<QQuickItem*>()) {
        // Matches the class by name, so the items that only make up a button's look are passed
        // over.
        if (!button->inherits("QQuickAbstractButton")) continue;
        tips << button->property("help").toString();
        names << QQmlProperty(button, QStringLiteral("Accessible.name"), qmlContext(button))
                     .read()
                     .toString();
    }
    // Sorted because the order in which child items are found is not what is being tested.
    std::sort(tips.begin(), tips.end());
    std::sort(names.begin(), names.end());
    // The table binds no Alt+Space, no highlight and no Shift+F10.
    EXPECT_EQ(tips, (QStringList{"Ask about this", "Bookmark  Ctrl+B", "Copy line", "Highlight",
                                 "More"}));
    EXPECT_EQ(names, (QStringList{"Ask about this", "Bookmark", "Copy line", "Highlight", "More"}));
}

}  // namespace
}  // namespace OrvoUI::App
