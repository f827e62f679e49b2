// The stretch grid: its geometry as numbers, and through the item the
// rows, equal column widths, shared row heights and cells kept by row and
// item identity.

#include "OrvoUI/App/Window/StretchGrid.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

// Columns share what remains after the gaps: 320 less two gaps of 10 is 300, so three columns get
// 100 each. Requests below 1 count as 1, and the column count does not depend on the number of
// items. In the last case, three gaps of 12 need 36 of a width of 20, and the negative rest
// becomes 0.
TEST(StretchGridGeometry, ColumnsWidthsAndRowStarts) {
    struct Case {
        int items, requested;
        double width, spacing;
        int columns;
        double columnWidth;
        std::vector<int> starts;
    };
    const std::vector<Case> cases{
        {7, 3, 320, 10, 3, 100, {0, 3, 6}},
        {2, 3, 320, 10, 3, 100, {0}},
        {3, 0, 320, 10, 1, 320, {0, 1, 2}},
        {3, -3, 320, 10, 1, 320, {0, 1, 2}},
        {2, 1, 320, 10, 1, 320, {0, 1}},
        {0, 3, 320, 10, 3, 100, {}},
        // Spacing beyond the width leaves the columns nothing.
        {4, 4, 20, 12, 4, 0, {0}},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.items) + " in " + std::to_string(c.requested);
        EXPECT_EQ(StretchGridGeometry::columns(c.requested), c.columns) << what;
        EXPECT_DOUBLE_EQ(StretchGridGeometry::columnWidth(c.width, c.requested, c.spacing),
                         c.columnWidth)
            << what;
        EXPECT_EQ(StretchGridGeometry::rowStarts(c.items, c.requested), c.starts) << what;
    }
}

// The root counts finished cells in "made", which tells a reused cell from a new one. The "mark"
// property is bound to nothing in the data, so a value written to it lasts only as long as that
// cell object.
constexpr const char* gridScene = R"(
    import QtQuick
    import Orvo.App
    Item {
        width: 320; height: 400
        property int made: 0
        property alias grid: grid
        StretchGrid {
            id: grid
            width: parent.width
            columns: 3
            spacing: 10
            cell: Component {
                Rectangle {
                    required property var item
                    property string mark: ""
                    objectName: "cell." + item.id
                    implicitHeight: item.h
                    color: "#dddddd"
                    Component.onCompleted: grid.parent.made += 1
                }
            }
        }
    })";

// The keys "id" and "h" must match the names that the scene's cell reads from its item.
QVariantList gridItems(const std::vector<std::pair<const char*, double>>& entries) {
    QVariantList items;
    for (const auto& [id, height] : entries)
        items.push_back(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)},
                                    {QStringLiteral("h"), height}});
    return items;
}

// If the scene fails to load, the grid pointer stays null. The other methods use the pointers
// unchecked, so a test asserts on the grid before it calls them.
struct GridScene {
    Testing::QmlHarness harness;
    QObject* root = nullptr;
    StretchGrid* grid = nullptr;

    GridScene() {
        root = harness.loadInline(gridScene);
        if (root) grid = root->property("grid").value<StretchGrid*>();
    }
    // Sizes and positions are read only after the harness has settled and grabbed, so tests that
    // change the grid directly repeat these two steps.
    void show(const QVariantList& items) {
        grid->setItems(items);
        harness.settle();
        harness.grab();
    }
    // A missing cell gives an empty rectangle, so the comparison fails with a message and does not
    // crash on a null pointer.
    QRectF cellRect(int index) const {
        QQuickItem* cell = grid->cellAt(index);
        return cell ? QRectF(cell->position(), cell->size()) : QRectF();
    }
    int made() const { return root->property("made").toInt(); }
};

TEST(StretchGrid, SevenItemsInThreeColumnsMakeRowsOfThreeThreeAndOneOfEqualWidth) {
    GridScene scene;
    ASSERT_NE(scene.grid, nullptr);
    scene.show(
        gridItems({{"a", 40}, {"b", 80}, {"c", 60}, {"d", 20}, {"e", 20}, {"f", 20}, {"g", 30}}));
    EXPECT_EQ(scene.grid->rowCount(), 3);
    EXPECT_DOUBLE_EQ(scene.grid->columnWidth(), 100);
    // The tallest cell sets the height of its row: 40, 80 and 60 give 80. The second row then
    // starts at 80 + 10 = 90 and the third at 90 + 20 + 10 = 120, where its 30 bring the total to
    // 150.
    const std::vector<QRectF> expected{
        {0, 0, 100, 80},    {110, 0, 100, 80},  {220, 0, 100, 80}, {0, 90, 100, 20},
        {110, 90, 100, 20}, {220, 90, 100, 20}, {0, 120, 100, 30},
    };
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(scene.cellRect(index), expected[static_cast<std::size_t>(index)]) << index;
    // The fillers claim no height: the grid ends under the last cell.
    EXPECT_DOUBLE_EQ(scene.grid->implicitHeight(), 150);

    // Two items are a third each, not half.
    scene.show(gridItems({{"a", 40}, {"b", 50}}));
    EXPECT_EQ(scene.cellRect(0), QRectF(0, 0, 100, 50));
    EXPECT_EQ(scene.cellRect(1), QRectF(110, 0, 100, 50));

    // No items: nothing shown, no height.
    scene.show({});
    EXPECT_EQ(scene.grid->cellAt(0), nullptr);
    EXPECT_DOUBLE_EQ(scene.grid->implicitHeight(), 0);
}

// The setter accepts the odd value and the getter reports the corrected count of 1. With a single
// column the rows keep their own heights, so the second cell starts at 40 + 10 = 50.
TEST(StretchGrid, ColumnCountsBelowTwoGiveOneFullWidthColumn) {
    for (const int requested : {0, -3, 1}) {
        GridScene scene;
        ASSERT_NE(scene.grid, nullptr);
        scene.grid->setColumns(requested);
        scene.show(gridItems({{"a", 40}, {"b", 50}}));
        EXPECT_EQ(scene.grid->columns(), 1) << requested;
        EXPECT_EQ(scene.cellRect(0), QRectF(0, 0, 320, 40)) << requested;
        EXPECT_EQ(scene.cellRect(1), QRectF(0, 50, 320, 50)) << requested;
    }
}

TEST(StretchGrid, ACellGrowingMakesItsRowTallerAndAWidthChangeResizesTheColumns) {
    GridScene scene;
    ASSERT_NE(scene.grid, nullptr);
    scene.show(gridItems({{"a", 40}, {"b", 30}, {"c", 30}, {"d", 20}}));
    // The change comes from the cell and not from the items, so the grid has to follow its cells'
    // implicit heights. The first row grows from 40 to 70 and pushes "d" down to 80.
    scene.grid->cellAt(1)->setImplicitHeight(70);
    scene.harness.settle();
    scene.harness.grab();
    EXPECT_EQ(scene.cellRect(0), QRectF(0, 0, 100, 70));
    EXPECT_EQ(scene.cellRect(3), QRectF(0, 80, 100, 20));
    // With 620 the columns become (620 - 20) / 3 = 200 wide, so the third starts at 2 * 210 = 420.
    // The row keeps the height of 70.
    scene.grid->setWidth(620);
    scene.harness.settle();
    scene.harness.grab();
    EXPECT_EQ(scene.cellRect(2), QRectF(420, 0, 200, 70));
}

// Reuse depends on the row as well as the item id. "a" and "b" stay in the first row and keep
// their cells, while "c" and "d" change rows and are made again, which takes the count from 4 to
// 6.
TEST(StretchGrid, AnItemThatStaysInItsRowKeepsItsCellAndOneThatMovesRowsGetsANewOne) {
    GridScene scene;
    ASSERT_NE(scene.grid, nullptr);
    scene.show(gridItems({{"a", 40}, {"b", 40}, {"c", 40}, {"d", 40}}));
    EXPECT_EQ(scene.made(), 4);
    QQuickItem* b = scene.grid->cellAt(1);
    QQuickItem* d = scene.grid->cellAt(3);
    b->setProperty("mark", QStringLiteral("kept"));

    // "b" swaps places with "a" in the first row and changes; "d" moves up
    // into the first row; "c" goes down to the second.
    scene.show(gridItems({{"b", 60}, {"a", 40}, {"d", 40}, {"c", 40}}));
    EXPECT_EQ(scene.grid->cellAt(0), b);
    EXPECT_EQ(b->property("mark").toString(), "kept");
    // The kept cell still gets its new data: the height goes from 40 to 60 through the binding to
    // the item, while the mark set by hand survives.
    EXPECT_DOUBLE_EQ(b->implicitHeight(), 60);
    EXPECT_NE(scene.grid->cellAt(2), d);
    EXPECT_EQ(scene.made(), 6);
    EXPECT_EQ(scene.cellRect(0), QRectF(0, 0, 100, 60));
    EXPECT_EQ(scene.cellRect(1), QRectF(110, 0, 100, 60));
}

}  // namespace
}  // namespace OrvoUI::App
