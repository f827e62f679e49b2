// The wrapping row: its geometry on plain sizes, and the item that lays out
// its children by it.

#include "OrvoUI/DesignSystem/Components/FlowRow.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

TEST(FlowGeometry, SizesAndPlacementsWrapAtTheSameChildren) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<QSizeF> children;
        std::optional<double> width;
        std::optional<double> lineSpacing;
        QSizeF size;
        std::vector<QPointF> placed;  // within 0 … width
    };
    const std::vector<Case> cases{
        {"no children, a width", {}, 200.0, std::nullopt, {200, 0}, {}},
        {"no children, no width", {}, std::nullopt, std::nullopt, {0, 0}, {}},
        {"one line", {{40, 10}, {50, 20}}, 200.0, std::nullopt, {200, 20}, {{0, 0}, {50, 0}}},
        {"an edge exactly at the width stays",
         {{95, 10}, {95, 10}},
         200.0,
         std::nullopt,
         {200, 10},
         {{0, 0}, {105, 0}}},
        {"passing the edge wraps; mixed heights share their top",
         {{95, 10}, {96, 30}, {50, 12}},
         200.0,
         std::nullopt,
         {200, 50},
         {{0, 0}, {0, 20}, {106, 20}}},
        {"a child wider than the row stays first and the next wraps",
         {{300, 10}, {20, 10}},
         200.0,
         std::nullopt,
         {200, 30},
         {{0, 0}, {0, 20}}},
        {"line spacing 0 makes lines touch",
         {{150, 10}, {150, 10}},
         200.0,
         0.0,
         {200, 20},
         {{0, 0}, {0, 10}}},
        {"line spacing of its own",
         {{150, 10}, {150, 10}},
         200.0,
         4.0,
         {200, 24},
         {{0, 0}, {0, 14}}},
        {"no width: one line of the sum and the spacings",
         {{40, 10}, {50, 20}, {30, 5}},
         std::nullopt,
         std::nullopt,
         {140, 20},
         {}},
        {"an infinite width reports the widest line",
         {{40, 10}, {50, 20}},
         infinity,
         std::nullopt,
         {100, 20},
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlowGeometry::size(c.children, c.width, 10, c.lineSpacing), c.size) << c.what;
        if (c.width && std::isfinite(*c.width)) {
            EXPECT_EQ(FlowGeometry::placements(c.children, 0, *c.width, 10, c.lineSpacing),
                      c.placed)
                << c.what;
        }
    }
    // Bounds that do not start at 0 wrap back to their own left edge.
    EXPECT_EQ(FlowGeometry::placements({{150, 10}, {150, 10}}, 30, 230, 10, std::nullopt),
              (std::vector<QPointF>{{30, 0}, {30, 20}}));
}

constexpr const char* flowScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        width: 400; height: 200
        property alias flow: flow
        property alias free: free
        FlowRow {
            id: flow
            width: 200
            spacing: 10
            Rectangle { objectName: "a"; implicitWidth: 95; implicitHeight: 10 }
            Rectangle { objectName: "b"; implicitWidth: 96; implicitHeight: 30 }
            Rectangle { objectName: "c"; implicitWidth: 50; implicitHeight: 12 }
            Rectangle { objectName: "hidden"; visible: false; implicitWidth: 500; implicitHeight: 500 }
        }
        FlowRow {
            id: free
            y: 100
            spacing: 10
            Rectangle { implicitWidth: 40; implicitHeight: 10 }
            Rectangle { implicitWidth: 50; implicitHeight: 20 }
        }
    })";

TEST(FlowRow, LaysItsChildrenOutAsTheGeometrySaysAndFollowsTheirChanges) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(flowScene);
    ASSERT_NE(root, nullptr);
    harness.settle();
    harness.grab();
    auto* flow = root->property("flow").value<QQuickItem*>();
    const auto relayOut = [&] {
        harness.settle();
        harness.grab();
    };
    const auto at = [&](const char* name) {
        QQuickItem* item = harness.findItem(QString::fromLatin1(name));
        return QRectF(item->position(), item->size());
    };
    EXPECT_EQ(at("a"), QRectF(0, 0, 95, 10));
    EXPECT_EQ(at("b"), QRectF(0, 20, 96, 30));
    EXPECT_EQ(at("c"), QRectF(106, 20, 50, 12));
    EXPECT_DOUBLE_EQ(flow->implicitHeight(), 50);
    // The implicit width is one line's, never unbounded.
    EXPECT_DOUBLE_EQ(flow->implicitWidth(), 95 + 10 + 96 + 10 + 50);

    flow->setProperty("lineSpacing", 0);
    relayOut();
    EXPECT_EQ(at("b"), QRectF(0, 10, 96, 30));
    // Unset again, lines are `spacing` apart.
    QQmlProperty(flow, QStringLiteral("lineSpacing")).reset();
    relayOut();
    EXPECT_EQ(at("b"), QRectF(0, 20, 96, 30));

    // A right edge exactly at the width stays on the line.
    harness.findItem(QStringLiteral("b"))->setImplicitWidth(95);
    relayOut();
    EXPECT_EQ(at("b"), QRectF(105, 0, 95, 30));
    EXPECT_EQ(at("c"), QRectF(0, 40, 50, 12));
    harness.findItem(QStringLiteral("a"))->setImplicitWidth(30);
    relayOut();
    EXPECT_EQ(at("c"), QRectF(30 + 10 + 95 + 10, 0, 50, 12));
    EXPECT_DOUBLE_EQ(flow->implicitHeight(), 30);

    // Without a width of its own it is one line.
    auto* free = root->property("free").value<QQuickItem*>();
    EXPECT_DOUBLE_EQ(free->width(), 100);
    EXPECT_DOUBLE_EQ(free->height(), 20);

    // Hidden with an ancestor (the window's content under the consent card
    // is, and is still drawn), it keeps its lines; a child given to it
    // meanwhile takes its place after the rest, here on a line of its own.
    const QRectF c = at("c");
    auto* scene = qobject_cast<QQuickItem*>(root);
    scene->setVisible(false);
    auto* added = new QQuickItem();
    added->setImplicitWidth(20);
    added->setImplicitHeight(10);
    added->setParentItem(flow);
    relayOut();
    EXPECT_EQ(at("c"), c);
    EXPECT_EQ(QRectF(added->position(), added->size()), QRectF(0, 40, 20, 10));
    EXPECT_DOUBLE_EQ(flow->implicitHeight(), 50) << "the hidden child stays out";
    // Shown again, each child says for itself.
    scene->setVisible(true);
    harness.findItem(QStringLiteral("hidden"))->setVisible(true);
    relayOut();
    EXPECT_GT(flow->implicitHeight(), 500);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
