// Runs on a private session bus (dbus-run-session), on which the test
// itself serves the portal's settings interface.

#include "OrvoUI/DesignSystem/DesktopPortal.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/TitleBarDoubleClick.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "testing/Deadline.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace OrvoUI::DesignSystem {
namespace {

// The portal's settings, served from a connection of its own.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

  public:
    // Uses a named connection, separate from the shared session bus one, so requests cross the bus
    // as they would to another process. The name is fixed, so only one instance should live at a
    // time.
    explicit FakePortal(std::map<std::pair<QString, QString>, QVariant> values)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-portal"))),
          values_(std::move(values)) {
        // The object is exported before the service name is claimed, so whoever sees the name can
        // already call Read. If the export fails, the name is not claimed at all.
        registered_ = bus_.registerObject(QString::fromLatin1(DesktopPortal::path), this,
                                          QDBusConnection::ExportAllSlots) &&
                      bus_.registerService(QString::fromLatin1(DesktopPortal::service));
    }
    // Gives up the name and the object before dropping the connection, so a later test can
    // register its own portal or run without one.
    ~FakePortal() override {
        bus_.unregisterService(QString::fromLatin1(DesktopPortal::service));
        bus_.unregisterObject(QString::fromLatin1(DesktopPortal::path));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    // Tests assert this first, because a portal that failed to register would look just like a
    // missing one.
    bool registered() const { return registered_; }

    // Stores the value before sending the signal, so a Read made in answer to the signal already
    // returns the new value.
    void change(const QString& group, const QString& key, const QVariant& value) {
        values_[{group, key}] = value;
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(DesktopPortal::path), QString::fromLatin1(DesktopPortal::interface),
            QStringLiteral("SettingChanged"));
        // The signal carries the value boxed once, unlike the reply of Read, so a reader has to
        // unwrap both forms.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        bus_.send(signal);
    }

  public slots:
    // Exported as a public slot under the interface named in the class info. A missing key is
    // answered with an error, not with an empty value.
    QDBusVariant Read(const QString& group, const QString& key) {
        const auto found = values_.find({group, key});
        if (found == values_.end()) {
            // This already answers the call, so the empty value returned below is not sent.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        // Boxed once more than declared, as the real portal does.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(found->second)));
    }

  private:
    QDBusConnection bus_;
    std::map<std::pair<QString, QString>, QVariant> values_;
    bool registered_ = false;
};

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// Settles the harness before each check, because the portal and its reader share the test's thread
// and need events handled to make progress. Callers assert the result, since false means the
// condition was not met.
bool settleUntil(Testing::QmlHarness& harness, const std::function<bool()>& done) {
    return platform::testing::eventually([&] {
        harness.settle();
        return done();
    });
}

// Follows the desktop rather than the harness's fixed values.
Environment& followTheDesktop(Testing::QmlHarness& harness) {
    Environment& environment = harness.environment();
    // Empty overrides leave each value to the app's setting or the desktop.
    environment.setOverrides({});
    return environment;
}

TEST(DesktopPortalEnvironment, ALightToDarkSwitchChangesABoundColourOnce) {
    // The value must be an unsigned integer: 2 reads as light here, and 1 as dark in the change
    // below.
    FakePortal portal({{{appearance, colorScheme}, QVariant::fromValue(2u)}});
    ASSERT_TRUE(portal.registered());
    Testing::QmlHarness harness;
    Environment& environment = followTheDesktop(harness);
    // The first read is asynchronous. Light is also the result without a portal, so checking
    // before the read is done would prove nothing.
    ASSERT_TRUE(settleUntil(harness, [&] { return environment.desktopRead(); }));
    ASSERT_EQ(environment.colorScheme(), "light");

    QObject* swatch = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Rectangle { width: 2; height: 2; color: Tok.resolve("#fafafa", "#101012") })");
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->property("color").value<QColor>(), QColor("#fafafa"));
    // Attached after the first colour is in place, so only the change caused by the switch is
    // counted.
    QSignalSpy changes(swatch, SIGNAL(colorChanged()));

    portal.change(appearance, colorScheme, QVariant::fromValue(1u));
    ASSERT_TRUE(settleUntil(harness, [&] { return environment.colorScheme() == "dark"; }));
    // Settles once more after the scheme has changed, so that a second, unneeded colour change
    // would arrive and be counted.
    harness.settle();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(swatch->property("color").value<QColor>(), QColor("#101012"));
}

TEST(DesktopPortalEnvironment, ReadsContrastAndAnimationsAtStart) {
    // The three settings come from three different groups. Each is set against its default, dark,
    // raised contrast and no animations, so a setting that was not read would show.
    FakePortal portal({
        {{appearance, colorScheme}, QVariant::fromValue(1u)},
        {{QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast")},
         true},
        {{QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")},
         false},
    });
    ASSERT_TRUE(portal.registered());
    Testing::QmlHarness harness;
    Environment& environment = followTheDesktop(harness);
    ASSERT_TRUE(settleUntil(harness, [&] { return environment.desktopRead(); }));
    EXPECT_EQ(environment.colorScheme(), "dark");
    EXPECT_TRUE(environment.increasedContrast());
    EXPECT_FALSE(environment.motionAllowed());

    // The app's setting wins over the desktop, and test overrides over both.
    environment.setAppearance(AppearanceChoice::light);
    EXPECT_EQ(environment.colorScheme(), "light");
    EnvironmentOverrides dark;
    dark.colorScheme = ColorScheme::dark;
    environment.setOverrides(dark);
    EXPECT_EQ(environment.colorScheme(), "dark");
}

TEST(DesktopPortalEnvironment, ValuesOfTheWrongTypeAreIgnored) {
    // The text "dark" has the right meaning but the wrong type, so the scheme stays at its light
    // default.
    FakePortal portal({{{appearance, colorScheme}, QStringLiteral("dark")}});
    ASSERT_TRUE(portal.registered());
    Testing::QmlHarness harness;
    Environment& environment = followTheDesktop(harness);
    ASSERT_TRUE(settleUntil(harness, [&] { return environment.desktopRead(); }));
    EXPECT_EQ(environment.colorScheme(), "light");
}

TEST(DesktopPortalEnvironment, ABusWithoutAPortalGivesLight) {
    Testing::QmlHarness harness;
    Environment& environment = followTheDesktop(harness);
    // The read has to count as done even when nobody answers, or this wait would fail. The
    // defaults are then light, normal contrast and motion allowed.
    ASSERT_TRUE(settleUntil(harness, [&] { return environment.desktopRead(); }));
    EXPECT_EQ(environment.colorScheme(), "light");
    EXPECT_FALSE(environment.increasedContrast());
    EXPECT_TRUE(environment.motionAllowed());
}

// The title bar's setting, asked for once per double click.
TEST(PortalTitleBarSettings, ReadsTheSettingAnewEachTimeAndAbsentWhenMissingOrNoText) {
    const QString group = QStringLiteral("org.gnome.desktop.wm.preferences");
    const QString key = QStringLiteral("action-double-click-titlebar");
    Testing::QmlHarness harness;
    // Turns the callback into a plain return value by waiting until it has run.
    const auto readNow = [&](PortalTitleBarSettings& settings) {
        // The outer optional tells whether the callback ran, the inner one whether the setting
        // exists. A single optional could not tell "no answer yet" from "answered as absent".
        std::optional<std::optional<QString>> answer;
        settings.readDoubleClickAction([&](std::optional<QString> value) { answer = value; });
        EXPECT_TRUE(settleUntil(harness, [&] { return answer.has_value(); }));
        // Drops the outer level; an answer that never came also ends up absent, but the
        // expectation above has then already failed.
        return answer.value_or(std::nullopt);
    };
    {
        PortalTitleBarSettings settings;
        // No portal on the bus yet.
        EXPECT_EQ(readNow(settings), std::nullopt);
    }
    FakePortal portal({{{group, key}, QStringLiteral("minimize")}});
    ASSERT_TRUE(portal.registered());
    PortalTitleBarSettings settings;
    EXPECT_EQ(readNow(settings), QStringLiteral("minimize"));
    // The same settings object must now give the new text, so a value kept from the first read
    // would fail.
    portal.change(group, key, QStringLiteral("toggle-maximize"));
    EXPECT_EQ(readNow(settings), QStringLiteral("toggle-maximize"));
    // A number is not text, so it counts as absent, and the earlier "toggle-maximize" must not be
    // returned in its place.
    portal.change(group, key, QVariant::fromValue(3u));
    EXPECT_EQ(readNow(settings), std::nullopt);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem

#include "DesktopPortalTests.moc"
