#include "Orvo/ShownScreenWalk.h"

#include "OrvoUI/Testing/QmlHarness.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A screen holding the notice, a hidden screen and a list whose rows are
// all made (the view is taller than all of them), each row of a few items
// and with an item named like a screen.
QByteArray sceneWithRows(int rows) {
    return QByteArrayLiteral(R"(
import QtQuick
Item {
    width: 400
    height: 2000
    Rectangle {
        objectName: "screen.meetings"
        anchors.fill: parent
        Item {
            objectName: "banner.missingModels"
            width: 10
            height: 10
        }
        Item {
            objectName: "screen.hidden"
            visible: false
            Item { objectName: "banner.missingModels" }
        }
        ListView {
            objectName: "list"
            y: 10
            width: 400
            height: 1990
            model: )") +
           QByteArray::number(rows) + QByteArrayLiteral(R"(
            delegate: Item {
                required property int index
                width: 400
                height: 20
                Text { text: parent.index }
                Rectangle { width: 4; height: 4 }
                Item { objectName: "screen.row" }
            }
        }
    }
}
)");
}

TEST(ShownScreenWalk, NamesTheShownScreensAndNoticeWithoutReadingAListsRows) {
    struct Result {
        std::vector<std::string> names;
        std::size_t visited = 0;
    };
    std::vector<Result> results;
    for (const int rows : {2, 20, 90}) {
        SCOPED_TRACE(rows);
        OrvoUI::Testing::QmlHarness harness;
        ASSERT_NE(harness.loadInline(sceneWithRows(rows)), nullptr);
        harness.settle();
        auto* list = harness.findItem(QStringLiteral("list"));
        ASSERT_NE(list, nullptr);
        // Every row is made and shown, so a walk into the list would meet
        // each of them.
        ASSERT_EQ(list->property("count").toInt(), rows);
        ASSERT_NE(harness.window(), nullptr);
        const Orvo::ShownScreenWalk walk = Orvo::walkShownScreens(*harness.window()->contentItem());
        std::vector<std::string> names = walk.names;
        std::sort(names.begin(), names.end());
        results.push_back({names, walk.itemsVisited});
    }
    for (const Result& result : results) {
        EXPECT_EQ(result.names,
                  (std::vector<std::string>{"banner.missingModels", "screen.meetings"}));
        // As many items for two rows as for ninety.
        EXPECT_EQ(result.visited, results.front().visited);
    }
}

}  // namespace
