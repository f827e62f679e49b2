/*
 * Loads small QML scenes into a QmlHarness, overrides the environment and compares the colours on
 * the scene's objects with literals. The table tests keep one loaded scene for their cases, so
 * they show that live bindings follow a change of appearance, not just that a fresh load picks the
 * right value. The spy tests count colorChanged over a single override, to show that several
 * settings arrive as one change. After an override the harness has to settle before a colour is
 * read or a signal counted.
 */
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// Sets all three fields, the false ones too, so that a table row states its whole appearance and
// does not lean on the row before it.
EnvironmentOverrides appearanceChange(ColorScheme scheme, bool increasedContrast,
                                      bool reduceTransparency) {
    EnvironmentOverrides change;
    change.colorScheme = scheme;
    change.increasedContrast = increasedContrast;
    change.reduceTransparency = reduceTransparency;
    return change;
}

// light #101010, dark #202020; increased #303030 / #404040; solid #505050 /
// #606060.
constexpr const char* themedSwatch = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        width: 4; height: 4
        Rectangle {
            objectName: "plain"
            width: 2; height: 2
            color: Tok.resolve("#101010", "#202020")
        }
        Rectangle {
            objectName: "paired"
            width: 2; height: 2
            color: Tok.resolve("#101010", "#202020",
                                 { light: "#303030", dark: "#404040" },
                                 { light: "#505050", dark: "#606060" })
        }
    })";

TEST(TokResolve, PicksThePairTheEnvironmentAsksFor) {
    struct Case {
        const char* name;
        ColorScheme scheme;
        bool increased;
        bool solid;
        const char* plain;
        const char* paired;
    };
    // The plain swatch passes no extra pairs and goes by the scheme alone: with increased contrast
    // in dark it stays #202020 while the paired one turns #404040. With both settings on in light
    // the paired one gives #505050, not #303030.
    const std::vector<Case> cases = {
        {"light", ColorScheme::light, false, false, "#101010", "#101010"},
        {"dark", ColorScheme::dark, false, false, "#202020", "#202020"},
        {"increased contrast, light", ColorScheme::light, true, false, "#101010", "#303030"},
        {"increased contrast, dark", ColorScheme::dark, true, false, "#202020", "#404040"},
        {"reduced transparency, dark", ColorScheme::dark, false, true, "#202020", "#606060"},
        {"solid wins over increased", ColorScheme::light, true, true, "#101010", "#505050"},
    };
    Testing::QmlHarness harness;
    // Fatal on failure, since the lookups below dereference what they find in the scene.
    ASSERT_NE(harness.loadInline(themedSwatch), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.setEnvironment(appearanceChange(c.scheme, c.increased, c.solid));
        harness.settle();
        EXPECT_EQ(harness.find("plain")->property("color").value<QColor>(), QColor(c.plain));
        EXPECT_EQ(harness.find("paired")->property("color").value<QColor>(), QColor(c.paired));
    }
}

TEST(TokResolve, OneChangeOfTheEnvironmentChangesAColourOnce) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(themedSwatch), nullptr);
    QObject* paired = harness.find("paired");
    // Attached after loading, so that the colour the binding sets at creation is not counted.
    QSignalSpy changes(paired, SIGNAL(colorChanged()));
    // Three settings at once: the colour moves straight to its final value.
    harness.setEnvironment(appearanceChange(ColorScheme::dark, true, true));
    harness.settle();
    // Settings applied one by one could pass through #202020 or #404040 on the way and signal more
    // than once.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(paired->property("color").value<QColor>(), QColor("#606060"));
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A missing object fails
// the test by name and yields an invalid colour, so the rest of the row is still checked.
QColor colorOf(const Testing::QmlHarness& harness, const char* objectName) {
    QObject* object = harness.find(QString::fromLatin1(objectName));
    EXPECT_NE(object, nullptr) << objectName;
    return object ? object->property("color").value<QColor>() : QColor();
}

// The components of `color` at 8 bits and its opacity in hundredths.
std::string describe(const QColor& color) {
    char text[32];
    // QColor::name() leaves the alpha out, so it is added here: #eaeaef at 0.88 becomes
    // "#eaeaef@88". Rounding hides the small error of the alpha QColor stores. The temporary byte
    // array lives until the call ends, which keeps the pointer valid.
    std::snprintf(text, sizeof text, "%s@%d", color.name().toLatin1().constData(),
                  qRound(color.alphaF() * 100));
    return text;
}

// Slots 9 and 8 sit on either side of the palette's wrap: speaker 9 is the first of eight entries
// again, and fill 8 is the last.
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
    // The half swatches show that Tok.alpha replaces an opacity and does not scale it: border at
    // increased contrast has 46, and its half reads 50, not 23. The solid pair is left alone, so
    // sideHalf stays at 100 under reduced transparency.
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
        harness.setEnvironment(appearanceChange(c.scheme, c.increased, c.solid));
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
    // A QSignalSpy can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char* name : {"side", "border", "t3", "sideHalf", "speaker9"}) {
        spies.push_back(std::make_unique<QSignalSpy>(harness.find(QString::fromLatin1(name)),
                                                     SIGNAL(colorChanged())));
    }
    harness.setEnvironment(appearanceChange(ColorScheme::dark, true, true));
    harness.settle();
    // A count of 0 would mean a binding missed the change, 2 that it showed a colour in between.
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
    // The list reaches QML as an array counted from zero, so index 18 below is its nineteenth
    // entry.
    EXPECT_EQ(root->property("count").toInt(), 26);
    EXPECT_EQ(root->property("eighteenth").toString(), "Success");
    // No environment is set in this test: #005e31 is the light half of the localText token, so the
    // check relies on the harness starting in the light scheme.
    EXPECT_EQ(root->property("success").value<QColor>().name(), "#005e31");
    EXPECT_EQ(root->property("traffic").value<QColor>().name(), "#ff5f57");
    EXPECT_EQ(root->property("onMe").value<QColor>().name(), "#ffffff");
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
