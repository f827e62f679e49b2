#include "OrvoUI/DesignSystem/ContinuousRect.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/ShadowImages.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QEasingCurve>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// Every pixel as RGB on the harness's white.
QImage renderOf(Testing::QmlHarness& harness) {
    return harness.grab().convertToFormat(QImage::Format_RGB32);
}

int lightness(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y));
}

// A 40 x 30 rectangle at (10, 10): red fill, a 2-point blue stroke.
constexpr const char* strokedRect = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        width: 60; height: 50
        ContinuousRect {
            x: 10; y: 10; width: 40; height: 30
            radius: 8
            color: "#ff0000"
            borderColor: "#0000ff"
            borderWidth: 2
        }
    })";

TEST(ContinuousRectRender, FillsAndStrokesInsideItsBounds) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(strokedRect), nullptr);
    const QImage image = renderOf(harness);
    EXPECT_EQ(QColor(image.pixel(30, 25)), QColor("#ff0000"));  // the middle
    // The stroke's two rows are the first two of the bounds, on every side.
    EXPECT_EQ(QColor(image.pixel(30, 10)), QColor("#0000ff"));
    EXPECT_EQ(QColor(image.pixel(30, 11)), QColor("#0000ff"));
    EXPECT_EQ(QColor(image.pixel(30, 12)), QColor("#ff0000"));
    EXPECT_EQ(QColor(image.pixel(49, 25)), QColor("#0000ff"));
    EXPECT_EQ(QColor(image.pixel(10, 25)), QColor("#0000ff"));
    EXPECT_EQ(QColor(image.pixel(30, 39)), QColor("#0000ff"));
    // Nothing outside; the corner itself is cut.
    EXPECT_EQ(QColor(image.pixel(30, 9)), QColor("#ffffff"));
    EXPECT_EQ(QColor(image.pixel(50, 25)), QColor("#ffffff"));
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor("#ffffff"));
}

TEST(ContinuousRectRender, SmoothedCornersBlendIntoTheEdges) {
    // A continuous corner starts leaving the edge before a circular one of
    // the same radius: one and a half radii from the corner, the circular
    // edge is still straight and the smoothed one already curving.
    const QRectF box(0, 0, 100, 100);
    const QPainterPath circular = continuousRectPath(box, 20, 0);
    const QPainterPath smoothed = continuousRectPath(box, 20, 0.6);
    const QPointF nearEdge(0.1, 21);
    EXPECT_TRUE(circular.contains(nearEdge));
    EXPECT_FALSE(smoothed.contains(nearEdge));
    // At 45 degrees both follow the same circle.
    const double onArc = 20 - 20 / std::sqrt(2.0);
    EXPECT_TRUE(smoothed.contains(QPointF(onArc + 0.2, onArc + 0.2)));
    EXPECT_FALSE(smoothed.contains(QPointF(onArc - 0.2, onArc - 0.2)));
    // A radius of half the short side or more is a capsule, and no corner
    // reaches past the middle of a side.
    const QPainterPath capsule = continuousRectPath(QRectF(0, 0, 60, 20), 100);
    EXPECT_EQ(capsule.boundingRect(), QRectF(0, 0, 60, 20));
    EXPECT_TRUE(capsule.contains(QPointF(0.5, 10)));
    EXPECT_TRUE(capsule.contains(QPointF(30, 0.5)));
    EXPECT_FALSE(capsule.contains(QPointF(2, 2)));
    // No radius is a plain rectangle.
    EXPECT_TRUE(continuousRectPath(box, 0).contains(QPointF(0.1, 0.1)));
    EXPECT_TRUE(continuousRectPath(QRectF(0, 0, 0, 10), 4).isEmpty());
}

QByteArray popShadowScene(int radius, const char* fill = "#ffffff") {
    return QByteArray(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 200; height: 160
            PopShadow {
                id: shadow
                x: 50; y: 40; width: 100; height: 60
                radius: )") +
           QByteArray::number(radius) + R"(
                ContinuousRect { anchors.fill: parent; color: ")" +
           QByteArray(fill) + R"("; radius: shadow.radius }
            }
        })";
}

// One rectangle painted straight onto an image, or through a clip that
// makes it paint its outline anew, or after other looks were painted.
QImage paintedRect(ContinuousRect& rect, bool clipped) {
    QImage image(static_cast<int>(std::ceil(rect.width())),
                 static_cast<int>(std::ceil(rect.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (clipped) painter.setClipRect(image.rect());
    rect.paint(&painter);
    return image;
}

TEST(ContinuousRectRender, ALookPaintedBeforeDrawsAsIfPaintedAnew) {
    struct LookCase {
        qreal width, height, radius, borderWidth;
        const char* color;
        const char* border;
    };
    const LookCase looks[] = {
        {290.5, 150, 12, 1, "#ffffff", "#17000000"},
        {290.5, 150, 12, 1, "#f4f4f5", "#17000000"},  // another fill
        {290.5, 150, 12, 1, "#ffffff", "#40000000"},  // another border
        {290.5, 151, 12, 1, "#ffffff", "#17000000"},  // another height
        {290.5, 150, 7, 1, "#ffffff", "#17000000"},   // another radius
        {40.25, 18, 4, 0, "#0d000000", "#00000000"},  // a tag
    };
    ContinuousRect rect;
    std::vector<QImage> seen;
    for (int round = 0; round < 2; ++round) {
        for (const LookCase& look : looks) {
            SCOPED_TRACE(std::string(look.color) + " " + look.border + " " +
                         std::to_string(look.height) + " " + std::to_string(look.radius));
            rect.setSize(QSizeF(look.width, look.height));
            rect.setRadius(look.radius);
            rect.setBorderWidth(look.borderWidth);
            rect.setColor(QColor(look.color));
            rect.setBorderColor(QColor(look.border));
            const QImage kept = paintedRect(rect, false);
            EXPECT_TRUE(kept == paintedRect(rect, true));
            if (round == 0) {
                for (const QImage& other : seen) EXPECT_FALSE(kept == other);
                seen.push_back(kept);
            }
        }
    }
}

TEST(HairlineAndCardRender, RulesLieInsideAndBordersOverTheFill) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 320; height: 120
            Item {
                x: 10; y: 10; width: 300; height: 40
                Hairline { objectName: "top"; edge: Qt.TopEdge; color: "#ff0000" }
                Hairline { objectName: "trailing"; edge: Qt.RightEdge; color: "#0000ff" }
            }
            Card {
                x: 10; y: 60; width: 100; height: 50
                radius: 12; fill: "#00ff00"; border: Qt.rgba(0, 0, 0, 0.5)
            }
        })"),
              nullptr);
    const QQuickItem* top = harness.findItem("top");
    const QQuickItem* trailing = harness.findItem("trailing");
    EXPECT_EQ(QRectF(top->x(), top->y(), top->width(), top->height()), QRectF(0, 0, 300, 1));
    EXPECT_EQ(QRectF(trailing->x(), trailing->y(), trailing->width(), trailing->height()),
              QRectF(299, 0, 1, 40));
    const QImage image = renderOf(harness);
    EXPECT_EQ(QColor(image.pixel(150, 10)), QColor("#ff0000"));
    EXPECT_EQ(QColor(image.pixel(150, 11)), QColor("#ffffff"));
    EXPECT_EQ(QColor(image.pixel(309, 30)), QColor("#0000ff"));
    // The half-black outline over the green fill, not over the white.
    const QRgb outline = image.pixel(60, 60);
    EXPECT_EQ(qRed(outline), 0);
    EXPECT_NEAR(qGreen(outline), 128, 1);
    EXPECT_EQ(qBlue(outline), 0);
    EXPECT_EQ(QColor(image.pixel(60, 85)), QColor("#00ff00"));
}

TEST(PopShadowRender, TheShadowFallsBelow) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        Testing::QmlHarness harness;
        EnvironmentOverrides change;
        change.colorScheme = scheme;
        harness.setEnvironment(change);
        ASSERT_NE(harness.loadInline(popShadowScene(10, "#808080")), nullptr);
        const QImage image = renderOf(harness);
        // Six points outside the top and the bottom edge, in the middle.
        const int above = lightness(image, 100, 40 - 6);
        const int below = lightness(image, 100, 100 + 6);
        EXPECT_LT(below, above - 10);
        EXPECT_LT(below, 255);
        // Far away nothing is drawn.
        EXPECT_EQ(lightness(image, 2, 2), 255);
        // The outline, darker in the light scheme and lighter in the dark,
        // lies on the content's edge and not in its middle.
        const int middle = lightness(image, 100, 70);
        EXPECT_EQ(middle, 128);
        if (scheme == ColorScheme::light) {
            EXPECT_LT(lightness(image, 100, 40), middle);
        } else {
            EXPECT_GT(lightness(image, 100, 40), middle);
        }
    }
}

// A closed popover's shadow is not blurred while its screen loads: the
// image is asked for once the surface shows, and then drawn as ever.
TEST(PopShadowRender, AHiddenSurfaceAsksForItsImageOnceShown) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 200; height: 160
            property alias shown: holder.visible
            Item {
                id: holder
                anchors.fill: parent
                visible: false
                PopShadow {
                    id: shadow
                    x: 50; y: 40; width: 100; height: 60
                    radius: 10
                    ContinuousRect { anchors.fill: parent; color: "#808080"; radius: 10 }
                }
            }
        })");
    ASSERT_NE(root, nullptr);
    QQuickItem* image = nullptr;
    for (auto* item : root->findChildren<QQuickItem*>()) {
        if (item->inherits("QQuickBorderImage")) image = item;
    }
    ASSERT_NE(image, nullptr);
    renderOf(harness);
    EXPECT_TRUE(image->property("source").toUrl().isEmpty());
    root->setProperty("shown", true);
    const QImage shown = renderOf(harness);
    EXPECT_FALSE(image->property("source").toUrl().isEmpty());
    EXPECT_LT(lightness(shown, 100, 100 + 6), lightness(shown, 100, 40 - 6) - 10);
}

TEST(PopShadowRender, RadiusZeroIsSquare) {
    const auto cornerAndBeyond = [](int radius) {
        Testing::QmlHarness harness;
        EXPECT_NE(harness.loadInline(popShadowScene(radius)), nullptr);
        const QImage image = renderOf(harness);
        // The content's bottom-left corner pixel, and a point beyond that
        // corner, below and left of it.
        return std::pair(lightness(image, 50, 99), lightness(image, 47, 106));
    };
    const auto [squareCorner, squareBeyond] = cornerAndBeyond(0);
    const auto [roundCorner, roundBeyond] = cornerAndBeyond(10);
    // The square outline reaches into its corner; the round one's corner
    // pixel is outside the content, lit only by the shadow.
    EXPECT_GT(squareCorner, 200);
    EXPECT_LT(squareCorner, 255);
    EXPECT_LT(squareBeyond, roundBeyond);
    EXPECT_NE(squareCorner, roundCorner);
}

TEST(PopShadowRender, OneImagePerRadiusAndScheme) {
    const ShadowLayout light = ShadowImages::popLayout(10, ColorScheme::light);
    const ShadowLayout dark = ShadowImages::popLayout(10, ColorScheme::dark);
    EXPECT_NE(light.source, dark.source);
    EXPECT_NE(light.source, ShadowImages::popLayout(12, ColorScheme::light).source);
    EXPECT_EQ(light.offsetY, 10);
    EXPECT_EQ(dark.offsetY, 12);
    const QImage image = ShadowImages::popImage(10, ColorScheme::light);
    // Square, its middle row and column left for stretching.
    EXPECT_EQ(image.width(), image.height());
    EXPECT_EQ(image.width(), 2 * static_cast<int>(light.border) + 1);
    // The darkest the light shadow gets is its opacity, 16 % black.
    const int middle = image.width() / 2;
    EXPECT_NEAR(qAlpha(image.pixel(middle, middle)), 0.16 * 255, 1);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image, ShadowImages::popImage(10, ColorScheme::light));
}

// The controls' small shadows: one image per look, as dark as its opacity
// under the shape, reaching as far as its blur, and none past a zero blur.
TEST(DropShadowImages, EachLookIsItsOwnImage) {
    const ShadowLayout knob = ShadowImages::dropLayout(6, 0.3, 1, 1);
    EXPECT_EQ(knob.offsetY, 1);
    EXPECT_EQ(knob.margin, 2);
    EXPECT_EQ(knob.outline.alpha(), 0);
    EXPECT_NE(knob.source, ShadowImages::dropLayout(6, 0.14, 1, 1).source);
    EXPECT_NE(knob.source, ShadowImages::dropLayout(6, 0.3, 1.5, 1).source);
    EXPECT_NE(knob.source, ShadowImages::popLayout(6, ColorScheme::light).source);
    // The offset moves the image, it is not part of it.
    EXPECT_EQ(knob.source, ShadowImages::dropLayout(6, 0.3, 1, 3).source);

    const QImage image = ShadowImages::dropImage(6, 0.3, 1);
    EXPECT_EQ(image.width(), 2 * static_cast<int>(knob.border) + 1);
    const int middle = image.width() / 2;
    EXPECT_NEAR(qAlpha(image.pixel(middle, middle)), 0.3 * 255, 1);
    EXPECT_EQ(qAlpha(image.pixel(0, middle)), 0);
    // Soft at the shape's edge: half way between clear and full.
    const int edge = qAlpha(image.pixel(static_cast<int>(knob.margin), middle));
    EXPECT_GT(edge, 10);
    EXPECT_LT(edge, 70);

    const QImage sharp = ShadowImages::dropImage(6, 0.5, 0);
    EXPECT_EQ(ShadowImages::dropLayout(6, 0.5, 0, 1).margin, 0);
    EXPECT_NEAR(qAlpha(sharp.pixel(0, sharp.height() / 2)), 0.5 * 255, 1);
    // Out of range looks are clamped, never drawn inverted or brighter.
    EXPECT_EQ(ShadowImages::dropImage(6, 2, 1), ShadowImages::dropImage(6, 1, 1));
    EXPECT_EQ(ShadowImages::dropLayout(6, 0.3, -4, 1).margin, 0);
}

TEST(DropShadowRender, AKnobCastsItsShadowBelow) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Rectangle {
            width: 60; height: 60
            color: "white"
            Item {
                x: 20; y: 20; width: 16; height: 16
                ShadowImage { look: ShadowImages.drop(8, 0.5, 1.5, 1) }
                Rectangle { anchors.fill: parent; radius: 8; color: "#ff0000" }
            }
        })"),
              nullptr);
    const QImage image = renderOf(harness);
    // Just below the knob it is grey, just above it white: the shadow
    // falls one point down; far away nothing is drawn.
    EXPECT_LT(lightness(image, 28, 37), 235);
    EXPECT_GT(lightness(image, 28, 18), lightness(image, 28, 37));
    EXPECT_EQ(lightness(image, 2, 2), 255);
    EXPECT_EQ(QColor(image.pixel(28, 28)), QColor("#ff0000"));
}

TEST(KitRender, ASecondRenderIsByteIdentical) {
    const auto render = [] {
        Testing::QmlHarness harness;
        EXPECT_NE(harness.loadInline(R"(
            import QtQuick
            import Orvo.DesignSystem
            Rectangle {
                width: 220; height: 120
                color: Tok.win
                PopShadow {
                    x: 20; y: 20; width: 120; height: 60; radius: Metrics.radius.popover
                    ContinuousRect { anchors.fill: parent; color: Tok.pop; radius: 10 }
                }
                IconView { x: 170; y: 20; icon: "mic"; size: 20 }
                Text { x: 150; y: 60; text: "Aa"; Styled.typeStyle: Type.Body; color: Tok.t1 }
            })"),
                  nullptr);
        const QImage first = harness.grab();
        harness.window()->update();
        EXPECT_EQ(harness.grab(), first);
        return first;
    };
    EXPECT_EQ(render(), render());
}

TEST(WindowLayoutQml, EachWindowReadsTheContextItsRootWrites) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 1300; height: 500
            WindowLayout.size: Qt.size(width, height)
            WindowLayout.contentWidth: 500
            Item {
                objectName: "reader"
                property bool large: WindowLayout.context.sizeClass === LayoutClass.L
                property string label: WindowLayout.context.sizeClassLabel
                property real padX: WindowLayout.context.padX
                property real contentWidth: WindowLayout.context.contentWidth
                property bool isShort: WindowLayout.context.isShort
                property bool atLeastM: WindowLayout.context.atLeastM
            }
        })");
    ASSERT_NE(root, nullptr);
    QObject* reader = harness.find("reader");
    EXPECT_TRUE(reader->property("large").toBool());
    EXPECT_EQ(reader->property("label").toString(), "L");
    EXPECT_EQ(reader->property("padX").toReal(), 24);
    EXPECT_EQ(reader->property("contentWidth").toReal(), 500);
    EXPECT_TRUE(reader->property("isShort").toBool());
    root->setProperty("width", 650);
    harness.settle();
    EXPECT_EQ(reader->property("label").toString(), "XS");
    EXPECT_FALSE(reader->property("atLeastM").toBool());
    QQuickWindow* written = harness.window();

    // Another window that nothing writes sees the default context.
    harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 10; height: 10
            Item {
                objectName: "elsewhere"
                property string label: WindowLayout.context.sizeClassLabel
                property real windowWidth: WindowLayout.context.width
                property bool regular: WindowLayout.context.heightClass === LayoutClass.Regular
            }
        })");
    QObject* elsewhere = harness.find("elsewhere");
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_NE(harness.window(), written);
    EXPECT_EQ(elsewhere->property("label").toString(), "M");
    EXPECT_EQ(elsewhere->property("windowWidth").toReal(), 1100);
    EXPECT_TRUE(elsewhere->property("regular").toBool());
    EXPECT_EQ(WindowLayout::context(written).sizeClass, Model::SizeClass::xs);
}

TEST(MetricsQml, ValuesAndMotionReachAnimations) {
    Testing::QmlHarness harness;
    EnvironmentOverrides still;
    still.reduceMotion = true;
    harness.setEnvironment(still);
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            property real spaceM: Metrics.space.m
            property int steps: Metrics.space.scale.length
            property real rowLeading: Metrics.inset.row.leading
            property real minWidth: Metrics.dim.minWindow.width
            property real popover: Metrics.radius.popover
            property real menuIcon: Metrics.icon.menuEntry
            property real rise: Metrics.motion.riseOffset(Environment.reduceMotion)
            property int springDuration: Metrics.motion.spring(0.3, 0.8, !Environment.motionAllowed).duration
            property int fast: Metrics.motion.fastDuration
            property int standard: Metrics.motion.standardDuration
            property int slow: Metrics.motion.slowDuration
            NumberAnimation {
                objectName: "panel"
                duration: Metrics.motion.panel(Environment.reduceMotion).duration
                easing: Metrics.motion.panel(Environment.reduceMotion).easing
            }
        })");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("spaceM").toReal(), 12);
    EXPECT_EQ(root->property("steps").toInt(), 6);
    EXPECT_EQ(root->property("rowLeading").toReal(), 12);
    EXPECT_EQ(root->property("minWidth").toReal(), 420);
    EXPECT_EQ(root->property("popover").toReal(), 10);
    EXPECT_EQ(root->property("menuIcon").toReal(), 14);
    EXPECT_EQ(root->property("rise").toReal(), 0);
    EXPECT_EQ(root->property("springDuration").toInt(), 0);
    // The design's seconds, as the milliseconds an animation takes.
    EXPECT_EQ(root->property("fast").toInt(), 150);
    EXPECT_EQ(root->property("standard").toInt(), 180);
    EXPECT_EQ(root->property("slow").toInt(), 200);
    QObject* panel = harness.find("panel");
    EXPECT_EQ(panel->property("duration").toInt(), 150);
    const QEasingCurve easing = panel->property("easing").value<QEasingCurve>();
    EXPECT_EQ(easing.type(), QEasingCurve::BezierSpline);
    // Ease-out: quick at first, slow at the end.
    EXPECT_GT(easing.valueForProgress(0.5), 0.6);

    harness.setEnvironment({});
    harness.settle();
    EXPECT_EQ(panel->property("duration").toInt(), 180);
    EXPECT_EQ(root->property("rise").toReal(), 8);
    EXPECT_GT(root->property("springDuration").toInt(), 200);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
