/*
 * Tests the pictures that AtlasPaintedItem makes and the padding powerOfTwoPicture() gives a
 * picture. The first test loads each sample item into a QML window and compares its picture, laid
 * on white, with the pixels grabbed from that window. The others check single pixels: strokes at
 * device pixel ratio 2, and repeated edges and clear space in padded pictures.
 */
#include "OrvoUI/DesignSystem/AtlasPaintedItem.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace OrvoUI::DesignSystem {
namespace {

// The window's pixels under `item`, at ratio 1, as RGB.
QImage windowUnder(Testing::QmlHarness& harness, const QQuickItem& item, const QSize& size) {
    // The scene position is cut to whole pixels, so the item should stand on whole coordinates, as
    // the 7 and 5 used below do.
    const QPointF at = item.mapToScene(QPointF(0, 0));
    return harness.grab()
        .copy(QRect(QPoint(static_cast<int>(at.x()), static_cast<int>(at.y())), size))
        .convertToFormat(QImage::Format_RGB32);
}

// A picture laid on the harness's white, as RGB.
QImage onWhite(const QImage& picture) {
    QImage out(picture.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the see-through parts of the picture need the same
    // background as in the window.
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, picture);
    return out;
}

int differingPixels(const QImage& a, const QImage& b) {
    // Loops over a's size alone, so b must be at least as large; the caller cuts its grab to the
    // picture's size for this.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Each painted kind at an awkward size: fractional sizes, strokes, a
// gradient, a glyph of the icon font and a tinted SVG icon, a bitmap.
struct PaintedCase {
    // Both strings are pasted into QML source: the type's name, then the lines of its body.
    const char* type;
    const char* properties;
};
const PaintedCase paintedCases[] = {
    {"ContinuousRect", R"(width: 90.4; height: 41.6; radius: 10; color: "#f4f4f5"
        borderColor: "#40000000"; borderWidth: 1)"},
    {"ContinuousRect", R"(width: 53; height: 18; radius: 9; color: "#5e5ce6")"},
    {"IconGlyph", R"(name: "home"; pixelSize: 17; color: "#202024")"},
    {"IconGlyph", R"(width: 24.5; height: 20; name: "side_navigation"; pixelSize: 13.5
        color: "#5e5ce6")"},
    {"CapsuleBar", R"(width: 120; height: 6; trackColor: "#1f000000"; fillColor: "#34c759"
        tipColor: "#ff3b30"; fillX: -4; fillWidth: 71.5)"},
    {"BrandImageView", R"(width: 34; height: 30)"},
};

TEST(AtlasPaintedItem, ThePictureIsWhatThePaintedItemDraws) {
    for (const PaintedCase& painted : paintedCases) {
        SCOPED_TRACE(std::string(painted.type) + " " + painted.properties);
        Testing::QmlHarness harness;
        const QByteArray qml = QByteArray(R"(
            import QtQuick
            import Orvo.DesignSystem
            Item {
                width: 160; height: 60
                )") + painted.type +
                               R"( {
                    x: 7; y: 5; objectName: "painted"
                    )" + painted.properties +
                               R"(
                }
            })";
        ASSERT_NE(harness.loadInline(qml), nullptr);
        // The cast gives null both for an item that was not found and for one that is no
        // AtlasPaintedItem.
        auto* item = qobject_cast<AtlasPaintedItem*>(harness.findItem(QStringLiteral("painted")));
        ASSERT_NE(item, nullptr);
        const QImage picture = item->picture(1);
        // Fractional sizes round to the nearest pixel, halves upward: 90.4 x 41.6 gives 90 x 42,
        // and a width of 24.5 gives 25.
        ASSERT_EQ(picture.size(), QSize(static_cast<int>(std::lround(item->width())),
                                        static_cast<int>(std::lround(item->height()))));
        EXPECT_EQ(differingPixels(onWhite(picture), windowUnder(harness, *item, picture.size())),
                  0);
    }
}

TEST(AtlasPaintedItem, AtDevicePixelRatioTwoThePictureIsPaintedAtThatResolution) {
    // A one-point stroke is two device rows, both wholly the stroke's
    // colour, and the fill starts right below: a picture painted at ratio
    // one and stretched would blend the stroke into the fill.
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        ContinuousRect {
            objectName: "painted"
            width: 40.4; height: 30; radius: 8
            color: "#ff0000"; borderColor: "#0000ff"; borderWidth: 1
        })"),
              nullptr);
    auto* item = qobject_cast<AtlasPaintedItem*>(harness.findItem(QStringLiteral("painted")));
    ASSERT_NE(item, nullptr);
    const QImage picture = item->picture(2);
    // The width is 80, twice the rounded 40 points, and not the 81 that rounding 40.4 x 2 = 80.8
    // would give.
    ASSERT_EQ(picture.size(), QSize(80, 60));
    // Column 40 lies well clear of the corners, whose radius of 8 covers 16 pixels at this ratio.
    const int middle = picture.width() / 2;
    EXPECT_EQ(picture.pixelColor(middle, 0), QColor("#0000ff"));
    EXPECT_EQ(picture.pixelColor(middle, 1), QColor("#0000ff"));
    EXPECT_EQ(picture.pixelColor(middle, 2), QColor("#ff0000"));
    // On the right edge the stroke takes columns 78 and 79, so 77 is already fill.
    EXPECT_EQ(picture.pixelColor(79, 30), QColor("#0000ff"));
    EXPECT_EQ(picture.pixelColor(77, 30), QColor("#ff0000"));
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);  // the corner is cut
}

TEST(AtlasPaintedItem, APaddedPictureRepeatsItsEdgesOnceAndIsClearBeyond) {
    struct PadCase {
        QSize size, padded;
    };
    const PadCase cases[] = {
        {{3, 5}, {4, 8}}, {{4, 4}, {4, 4}}, {{5, 1}, {8, 1}}, {{1, 3}, {1, 4}}};
    for (const PadCase& pad : cases) {
        SCOPED_TRACE(std::to_string(pad.size.width()) + "x" + std::to_string(pad.size.height()));
        // Every pixel its own colour.
        QImage picture(pad.size, QImage::Format_RGBA8888_Premultiplied);
        // The largest factor is 4, giving 160, so no channel overflows and a pixel copied from the
        // wrong place shows.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, QColor(40 * x, 40 * y, 200, 255));
        const QImage padded = powerOfTwoPicture(picture);
        ASSERT_EQ(padded.size(), pad.padded);
        for (int y = 0; y < padded.height(); ++y) {
            for (int x = 0; x < padded.width(); ++x) {
                // With <= the column and row just past the picture count as inside, and std::min
                // maps them to its last ones. For 3 x 5 padded to 4 x 8, column 3 repeats column
                // 2, row 5 repeats row 4, and rows 6 and 7 are clear. At 4 x 4 nothing is added,
                // so nothing repeats.
                const bool inside = x <= picture.width() && y <= picture.height();
                const QColor expected = inside
                                            ? picture.pixelColor(std::min(x, picture.width() - 1),
                                                                 std::min(y, picture.height() - 1))
                                            : QColor(Qt::transparent);
                EXPECT_EQ(padded.pixelColor(x, y), expected) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
