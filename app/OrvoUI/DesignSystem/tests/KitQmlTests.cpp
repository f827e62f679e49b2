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

QColor colorOf(const Testing::QmlHarness& harness, const char* objectName) {
    QObject* object = harness.find(QString::fromLatin1(objectName));
    EXPECT_NE(object, nullptr) << objectName;
    return object ? object->property("color").value<QColor>() : QColor();
}

// The components of `color` at 8 bits and its opacity in hundredths.
std::string describe(const QColor& color) {
    char text[32];
    std::snprintf(text, sizeof text, "%s@%d", color.name().toLatin1().constData(),
                  qRound(color.alphaF() * 100));
    return text;
}

constexpr const char* tokenSwatches = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        width: 4; height: 4
        Rectangle { objectName: "side"; color: Tok.side }
        Rectangle { objectName: "border"; color: Tok.border }
        Rectangle { objectName: "t3"; color: Tok.t3 }
        Rectangle { objectName: "sideHalf"; color: Tok.alpha("side", 0.5) }
        Rectangle { objectName: "borderHalf"; color: Tok.alpha("border", 0.5) }
        Rectangle { objectName: "speaker9"; color: Tok.speaker(9) }
        Rectangle { objectName: "fill8"; color: Tok.speakerFill(8) }
    })";

TEST(TokQml, SelectionFollowsTheEnvironment) {
    struct Case {
        const char* name;
        ColorScheme scheme;
        bool increased;
        bool solid;
        const char* side;
        const char* border;
        const char* t3;
        const char* sideHalf;
        const char* borderHalf;
        const char* speaker9;
        const char* fill8;
    };
    const std::vector<Case> cases = {
        {"light", ColorScheme::light, false, false, "#eaeaef@88", "#000000@9", "#65656d@100",
         "#eaeaef@50", "#000000@50", "#c34e52@100", "#e6e3ce@100"},
        {"dark", ColorScheme::dark, false, false, "#2a2a2f@86", "#ffffff@8", "#a0a0a8@100",
         "#2a2a2f@50", "#ffffff@50", "#d36d60@100", "#394755@100"},
        {"increased contrast", ColorScheme::light, true, false, "#eaeaef@88", "#000000@46",
         "#55555c@100", "#eaeaef@50", "#000000@50", "#c34e52@100", "#e6e3ce@100"},
        {"increased contrast, dark", ColorScheme::dark, true, false, "#2a2a2f@86", "#ffffff@42",
         "#b4b4bc@100", "#2a2a2f@50", "#ffffff@50", "#d36d60@100", "#394755@100"},
        {"reduced transparency", ColorScheme::light, false, true, "#ededf1@100", "#000000@9",
         "#65656d@100", "#ededf1@100", "#000000@50", "#c34e52@100", "#e6e3ce@100"},
        {"both, dark", ColorScheme::dark, true, true, "#28282d@100", "#ffffff@42", "#b4b4bc@100",
         "#28282d@100", "#ffffff@50", "#d36d60@100", "#394755@100"},
    };
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(tokenSwatches), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentOverrides change;
        change.colorScheme = c.scheme;
        change.increasedContrast = c.increased;
        change.reduceTransparency = c.solid;
        harness.setEnvironment(change);
        harness.settle();
        EXPECT_EQ(describe(colorOf(harness, "side")), c.side);
        EXPECT_EQ(describe(colorOf(harness, "border")), c.border);
        EXPECT_EQ(describe(colorOf(harness, "t3")), c.t3);
        EXPECT_EQ(describe(colorOf(harness, "sideHalf")), c.sideHalf);
        EXPECT_EQ(describe(colorOf(harness, "borderHalf")), c.borderHalf);
        EXPECT_EQ(describe(colorOf(harness, "speaker9")), c.speaker9);
        EXPECT_EQ(describe(colorOf(harness, "fill8")), c.fill8);
    }
}

TEST(TokQml, AnAppearanceChangeMovesEveryColourOnce) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(tokenSwatches), nullptr);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char* name : {"side", "border", "t3", "sideHalf", "speaker9"}) {
        spies.push_back(std::make_unique<QSignalSpy>(harness.find(QString::fromLatin1(name)),
                                                     SIGNAL(colorChanged())));
    }
    EnvironmentOverrides change;
    change.colorScheme = ColorScheme::dark;
    change.increasedContrast = true;
    change.reduceTransparency = true;
    harness.setEnvironment(change);
    harness.settle();
    for (const auto& spy : spies) EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(describe(colorOf(harness, "side")), "#28282d@100");
}

TEST(TokQml, GalleryListAndFixedColours) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            property int count: Tok.all.length
            property string eighteenth: Tok.all[18].label
            property color success: Tok.all[18].color
            property color traffic: Tok.trafficRed
            property color onMe: Tok.onMe
        })");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("count").toInt(), 26);
    EXPECT_EQ(root->property("eighteenth").toString(), "Success");
    EXPECT_EQ(root->property("success").value<QColor>().name(), "#005e31");
    EXPECT_EQ(root->property("traffic").value<QColor>().name(), "#ff5f57");
    EXPECT_EQ(root->property("onMe").value<QColor>().name(), "#ffffff");
}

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
    EXPECT_NEAR(body.pointSizeF() * harness.window()->screen()->logicalDotsPerInchY() / 72, 15.6,
                1e-6);
    EXPECT_NEAR(harness.findItem("two")->height(), 45.24, 1);
}

TEST(TypeQml, ATextStyleAfterATypeStyleTakesTheLineHeightBack) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(styledTexts), nullptr);
    QObject* two = harness.find("two");
    QQmlProperty(two, QStringLiteral("Styled.textStyle"), qmlContext(two)).write(7);  // Body
    harness.settle();
    EXPECT_EQ(two->property("lineHeightMode").toInt(), 0);
    EXPECT_EQ(two->property("topPadding").toReal(), 0);
    EXPECT_EQ(two->property("bottomPadding").toReal(), 0);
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
