/*
 * Checks Tok.resolve from inside QML bindings, with two swatches: one passes a light and a dark
 * colour, the other adds a pair for increased contrast and one for reduced transparency. The
 * environment is overridden through the harness, which settles before the colours are read back.
 * One test walks a table of appearances over a single loaded scene, the other counts the change
 * signals of one override.
 */
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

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
    // The last row settles the order of precedence: with both settings on, the third pair
    // (#505050) beats the second (#303030).
    const std::vector<Case> cases = {
        {"light", ColorScheme::light, false, false, "#101010", "#101010"},
        {"dark", ColorScheme::dark, false, false, "#202020", "#202020"},
        {"increased contrast, light", ColorScheme::light, true, false, "#101010", "#303030"},
        {"increased contrast, dark", ColorScheme::dark, true, false, "#202020", "#404040"},
        {"reduced transparency, dark", ColorScheme::dark, false, true, "#202020", "#606060"},
        {"solid wins over increased", ColorScheme::light, true, true, "#101010", "#505050"},
    };
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(themedSwatch), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row with all three fields set, so nothing carries over in it from
        // the row before.
        EnvironmentOverrides change;
        change.colorScheme = c.scheme;
        change.increasedContrast = c.increased;
        change.reduceTransparency = c.solid;
        harness.setEnvironment(change);
        harness.settle();
        EXPECT_EQ(harness.find("plain")->property("color").value<QColor>(), QColor(c.plain));
        EXPECT_EQ(harness.find("paired")->property("color").value<QColor>(), QColor(c.paired));
    }
}

TEST(TokResolve, OneChangeOfTheEnvironmentChangesAColourOnce) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(themedSwatch), nullptr);
    QObject* paired = harness.find("paired");
    // The spy starts after loading, which keeps the binding's first evaluation out of the count.
    QSignalSpy changes(paired, SIGNAL(colorChanged()));
    // Three settings at once: the colour moves straight to its final value.
    EnvironmentOverrides change;
    change.colorScheme = ColorScheme::dark;
    change.increasedContrast = true;
    change.reduceTransparency = true;
    // The three fields go in with one call, so the binding should be seen to change once, straight
    // to #606060.
    harness.setEnvironment(change);
    harness.settle();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(paired->property("color").value<QColor>(), QColor("#606060"));
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
