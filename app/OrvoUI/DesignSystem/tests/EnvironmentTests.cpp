/*
 * Checks how the desktop's settings, the app's own settings and the overrides combine into one
 * environment. resolveEnvironment is tested as a plain function over tables of inputs. The
 * Environment object is then built on a bus connection that cannot succeed, which shows its
 * defaults and its change signal without a desktop. The last test loads a QML scene and changes
 * the environment while an animation runs.
 */
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QDBusConnection>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

TEST(EnvironmentRule, AppearanceOverridesAndDesktop) {
    DesktopSettings darkDesktop;
    darkDesktop.colorScheme = ColorScheme::dark;
    darkDesktop.highContrast = true;
    darkDesktop.animationsEnabled = false;
    // Sets just some of the fields; those left unset have to let the layer below show through.
    EnvironmentOverrides lightAndStill;
    lightAndStill.colorScheme = ColorScheme::light;
    lightAndStill.staticMotion = true;
    lightAndStill.uiScale = 1.2;

    struct Case {
        const char* name;
        DesktopSettings desktop;
        AppearanceChoice appearance;
        EnvironmentOverrides overrides;
        ColorScheme scheme;
        bool increasedContrast;
        bool motionAllowed;
        double uiScale;
    };
    // For the colour scheme an override beats the app's setting, which beats the desktop. The
    // layers are resolved field by field: with the app set to light on a dark desktop, the raised
    // contrast and the stopped animations still come from the desktop.
    const std::vector<Case> cases = {
        {"nothing known",
         {},
         AppearanceChoice::followDesktop,
         {},
         ColorScheme::light,
         false,
         true,
         1},
        {"the desktop is followed",
         darkDesktop,
         AppearanceChoice::followDesktop,
         {},
         ColorScheme::dark,
         true,
         false,
         1},
        {"the app's light setting wins over the desktop",
         darkDesktop,
         AppearanceChoice::light,
         {},
         ColorScheme::light,
         true,
         false,
         1},
        {"the app's dark setting needs no desktop",
         {},
         AppearanceChoice::dark,
         {},
         ColorScheme::dark,
         false,
         true,
         1},
        {"overrides win over the setting",
         {},
         AppearanceChoice::dark,
         lightAndStill,
         ColorScheme::light,
         false,
         false,
         1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentValues values =
            resolveEnvironment(c.desktop, c.appearance, false, c.overrides);
        EXPECT_EQ(values.colorScheme, c.scheme);
        EXPECT_EQ(values.increasedContrast, c.increasedContrast);
        EXPECT_EQ(values.motionAllowed(), c.motionAllowed);
        EXPECT_EQ(values.uiScale, c.uiScale);
    }
}

TEST(EnvironmentRule, ReduceTransparencyIsTheAppsSettingUnlessOverridden) {
    EnvironmentOverrides opaque;
    opaque.reduceTransparency = true;
    // An override has three states: unset, true and false. An explicit false has to differ from
    // unset, or the last row could not turn off what the setting turned on.
    EnvironmentOverrides translucent;
    translucent.reduceTransparency = false;
    struct Case {
        const char* name;
        bool setting;
        EnvironmentOverrides overrides;
        bool reduceTransparency;
    };
    const std::vector<Case> cases = {
        {"off by default", false, {}, false},
        {"the setting turns it on", true, {}, true},
        {"an override turns it on", false, opaque, true},
        {"an override turns it off", true, translucent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveEnvironment({}, AppearanceChoice::followDesktop, c.setting, c.overrides)
                      .reduceTransparency,
                  c.reduceTransparency);
    }
}

TEST(EnvironmentDesktop, NoBusGivesLightWithMotion) {
    Testing::QmlHarness harness;  // for the application object
    // The socket path does not exist, so connecting fails at once and the result does not depend
    // on the machine's own session bus.
    const QDBusConnection noBus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/orvo-bus"), QStringLiteral("orvo-no-bus"));
    ASSERT_FALSE(noBus.isConnected());
    Environment environment(noBus);
    // A missing bus counts as a finished read, so code that waits for the desktop's answer is not
    // held up.
    EXPECT_TRUE(environment.desktopRead());
    EXPECT_EQ(environment.colorScheme(), "light");
    EXPECT_FALSE(environment.increasedContrast());
    EXPECT_TRUE(environment.motionAllowed());
    // Qt keeps connections by name for the whole process. Releasing the name lets another test
    // connect under it afresh.
    QDBusConnection::disconnectFromBus(QStringLiteral("orvo-no-bus"));
}

TEST(EnvironmentDesktop, TheReduceTransparencySettingChangesOnce) {
    Testing::QmlHarness harness;  // for the application object
    const QDBusConnection noBus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/orvo-bus"), QStringLiteral("orvo-no-bus"));
    {
        // The inner scope destroys the environment, which was built on this connection, before the
        // connection's name is released below.
        Environment environment(noBus);
        QSignalSpy changes(&environment, &Environment::changed);
        environment.setReduceTransparency(true);
        // Setting the same value again must stay silent, or everything that listens would be
        // refreshed for nothing.
        environment.setReduceTransparency(true);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_TRUE(environment.reduceTransparency());
        EXPECT_TRUE(environment.values().reduceTransparency);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("orvo-no-bus"));
}

TEST(EnvironmentMotion, EitherFlagStopsARepeatingAnimation) {
    struct Case {
        const char* name;
        EnvironmentOverrides change;
    };
    EnvironmentOverrides reduce;
    reduce.reduceMotion = true;
    EnvironmentOverrides still;
    still.staticMotion = true;
    for (const Case& c : {Case{"reduce motion", reduce}, Case{"static motion", still}}) {
        SCOPED_TRACE(c.name);
        Testing::QmlHarness harness;
        // The animation repeats for ever and is bound to motionAllowed, so nothing but the
        // environment stops it during the test.
        QObject* root = harness.loadInline(R"(
            import QtQuick
            import Orvo.DesignSystem
            Item {
                width: 40; height: 40
                Rectangle {
                    width: 10; height: 10
                    NumberAnimation on x {
                        objectName: "spin"
                        from: 0; to: 30; duration: 500
                        loops: Animation.Infinite
                        running: Environment.motionAllowed
                    }
                }
            })");
        ASSERT_NE(root, nullptr);
        QObject* spin = harness.find(QStringLiteral("spin"));
        ASSERT_NE(spin, nullptr);
        EXPECT_TRUE(spin->property("running").toBool());
        // The overrides change on a scene that is already loaded, so the binding has to react to a
        // live change and not just read the value once.
        harness.setEnvironment(c.change);
        harness.settle();
        EXPECT_FALSE(spin->property("running").toBool());
        // Empty overrides bring back the defaults. That the animation starts again shows the
        // binding is still in place after having been false.
        harness.setEnvironment({});
        harness.settle();
        EXPECT_TRUE(spin->property("running").toBool());
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
