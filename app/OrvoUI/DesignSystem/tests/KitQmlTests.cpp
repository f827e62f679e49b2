/*
 * Loads small QML scenes into a harness and reads back the geometry, fonts and attached properties
 * that the design system gives to text and icons. The text tests share one scene and find its
 * items by object name, while the icon test builds its scene for each case. Changes made after
 * loading are followed by a settle call before anything is measured, so that bindings and layout
 * have caught up.
 */
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// The line break in "two" is explicit, so it has two lines without needing a width to wrap at.
// Only "caption" uses textStyle; the others use typeStyle, which can also set the line height.
constexpr const char* styledTexts = R"(
    import QtQuick
    import Orvo.DesignSystem
    Column {
        Text { objectName: "one"; text: "Body"; Styled.typeStyle: Type.Body }
        Text { objectName: "two"; text: "Body\nagain"; Styled.typeStyle: Type.Body }
        Text { objectName: "title"; text: "Title"; Styled.typeStyle: Type.LargeTitle }
        Text { objectName: "caption"; text: "Caption"; Styled.textStyle: Type.Caption }
        Text { objectName: "mono"; text: "0123"; Styled.typeStyle: Type.Mono }
    })";

// Body is 13 pixels with a 1.45 multiple, so one line is 13 x 1.45 = 18.85 and two are 37.7.
TEST(TypeQml, LinesTakeTheirCssHeight) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(styledTexts), nullptr);
    QQuickItem* one = harness.findItem("one");
    QQuickItem* two = harness.findItem("two");
    EXPECT_NEAR(one->height(), 18.85, 0.5);
    EXPECT_NEAR(two->height(), 37.7, 1);
    const QFont body = one->property("font").value<QFont>();
    EXPECT_EQ(body.family(), "Inter");
    EXPECT_EQ(body.weight(), QFont::Normal);
    // QFontInfo gives the resolved size in pixels; QFont::pixelSize() is -1 for a font sized in
    // points.
    EXPECT_NEAR(QFontInfo(body).pixelSize(), 13, 0.5);
    // Half the 2.85 points of extra spacing above the text, as in CSS.
    EXPECT_NEAR(one->property("topPadding").toReal(), 1.425, 1e-9);
    EXPECT_EQ(harness.find("mono")->property("font").value<QFont>().family(), "JetBrains Mono");
    // A multiple below the natural line leaves the line alone.
    EXPECT_EQ(harness.find("title")->property("lineHeightMode").toInt(), 0);
    // A text style sets the font and nothing else.
    QObject* caption = harness.find("caption");
    EXPECT_EQ(caption->property("lineHeightMode").toInt(), 0);
    EXPECT_EQ(caption->property("lineHeight").toReal(), 1.0);
    EXPECT_EQ(caption->property("topPadding").toReal(), 0);
    EXPECT_EQ(caption->property("font").value<QFont>().weight(), QFont::DemiBold);
}

// The scale changes after the scene is loaded, so this covers styles being applied again, not just
// their first application.
TEST(TypeQml, TheUIScaleReappliesEveryStyle) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(styledTexts), nullptr);
    EnvironmentOverrides larger;
    larger.uiScale = 1.2;
    harness.setEnvironment(larger);
    harness.settle();
    QQuickItem* one = harness.findItem("one");
    // 15.6-point text, 1.45 x 15.6 a line.
    EXPECT_NEAR(one->height(), 22.62, 0.5);
    const QFont body = one->property("font").value<QFont>();
    // Points become pixels through the screen's DPI: points x DPI / 72 must equal 13 x 1.2 = 15.6.
    EXPECT_NEAR(body.pointSizeF() * harness.window()->screen()->logicalDotsPerInchY() / 72, 15.6,
                1e-6);
    EXPECT_NEAR(harness.findItem("two")->height(), 45.24, 1);
}

TEST(TypeQml, ATextStyleAfterATypeStyleTakesTheLineHeightBack) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(styledTexts), nullptr);
    QObject* two = harness.find("two");
    // The attached name resolves through the item's QML context, which supplies the import that
    // defines Styled.
    QQmlProperty(two, QStringLiteral("Styled.textStyle"), qmlContext(two)).write(7);  // Body
    harness.settle();
    EXPECT_EQ(two->property("lineHeightMode").toInt(), 0);
    EXPECT_EQ(two->property("topPadding").toReal(), 0);
    EXPECT_EQ(two->property("bottomPadding").toReal(), 0);
    // Two styled lines carry 2 x 2.85 = 5.7 of extra spacing, so losing it clears the margin of 4.
    EXPECT_LT(harness.findItem("two")->height(), 37.7 - 4);
}

TEST(IconViewQml, TheBoxFollowsTheUIScale) {
    struct Case {
        const char* name;
        double scale;
        double size;
        double side;
        double glyph;
    };
    // The side is size x scale and the glyph 0.8 of the side: 16 x 1.25 = 20 gives 16, and 14 x 1
    // = 14 gives 11.2.
    for (const Case& c : {Case{"at 1.25", 1.25, 16, 20, 16}, Case{"by default", 1, 14, 14, 11.2}}) {
        SCOPED_TRACE(c.name);
        Testing::QmlHarness harness;
        EnvironmentOverrides scale;
        scale.uiScale = c.scale;
        harness.setEnvironment(scale);
        const QByteArray qml = QByteArray(R"(
            import QtQuick
            import Orvo.DesignSystem
            Item {
                width: 40; height: 40
                IconView { objectName: "icon"; icon: "mic"; size: )") +
                               QByteArray::number(c.size) + " }\n}";
        ASSERT_NE(harness.loadInline(qml), nullptr);
        QQuickItem* icon = harness.findItem("icon");
        EXPECT_DOUBLE_EQ(icon->width(), c.side);
        EXPECT_DOUBLE_EQ(icon->height(), c.side);
        // Must hold before first() is called, which is invalid on an empty list.
        ASSERT_EQ(icon->childItems().size(), 1);
        QQuickItem* glyph = icon->childItems().first();
        EXPECT_NEAR(glyph->property("pixelSize").toReal(), c.glyph, 1e-9);
        EXPECT_EQ(glyph->x(), 0);
        EXPECT_EQ(glyph->y(), 0);
        EXPECT_TRUE(QQmlProperty(icon, QStringLiteral("Accessible.ignored"), qmlContext(icon))
                        .read()
                        .toBool());
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
