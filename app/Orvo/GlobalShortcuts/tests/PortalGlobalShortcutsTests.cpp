#include "Orvo/GlobalShortcuts/GlobalShortcuts.h"
#include "Orvo/GlobalShortcuts/PortalWire.h"

#include "Secrets/testing/PrivateKeyring.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Orvo::GlobalShortcuts;
namespace portal = Orvo::portal;

// The desktop portal's side of GlobalShortcuts, as a desktop that has them
// answers: a session per CreateSession, the keys taken (or declined) per
// BindShortcuts, each answer a Response on the request's own path after the
// call's reply.
class FakeShortcutsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
  public:
    explicit FakeShortcutsPortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    // What BindShortcuts answers: 0 the keys are taken, 1 the user declined.
    uint bindAnswer = 0;
    // How the desktop words the keys it binds; empty: it does not say.
    QString triggerText;
    QList<portal::Shortcut> bound;
    QString session;

    // The user chose another key for `id` in the desktop's settings.
    void rebind(const QString& id, const QString& text, const QString& sessionPath) {
        QDBusMessage signal = QDBusMessage::createSignal(portal::path, portal::shortcutsInterface,
                                                         "ShortcutsChanged");
        signal << QVariant::fromValue(QDBusObjectPath(sessionPath))
               << QVariant::fromValue(described({{id, {}}}, text));
        bus_.send(signal);
    }

    void press(const QString& id, const QString& sessionPath) {
        QDBusMessage signal =
            QDBusMessage::createSignal(portal::path, portal::shortcutsInterface, "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << qulonglong(7)
               << QVariantMap();
        bus_.send(signal);
    }

  public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message) {
        session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                      .arg(message.service().mid(1).replace('.', '_'),
                           options.value("session_handle_token").toString());
        QVariantMap results;
        results.insert("session_handle", QVariant::fromValue(QDBusObjectPath(session)));
        return answerLater(message, options, 0, results);
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath& sessionPath,
                                  const QList<Orvo::portal::Shortcut>& shortcuts,
                                  const QString& /*parentWindow*/, const QVariantMap& options,
                                  const QDBusMessage& message) {
        if (sessionPath.path() == session) bound = shortcuts;
        QVariantMap results;
        if (!triggerText.isEmpty())
            results.insert("shortcuts", QVariant::fromValue(described(shortcuts, triggerText)));
        return answerLater(message, options, sessionPath.path() == session ? bindAnswer : 2,
                           results);
    }

  private:
    static QList<portal::Shortcut> described(QList<portal::Shortcut> shortcuts,
                                             const QString& text) {
        for (portal::Shortcut& shortcut : shortcuts) {
            shortcut.properties.remove("preferred_trigger");
            shortcut.properties.insert("trigger_description", text);
        }
        return shortcuts;
    }

    QDBusObjectPath answerLater(const QDBusMessage& message, const QVariantMap& options,
                                uint response, const QVariantMap& results) {
        const QString path =
            portal::requestPath(message.service(), options.value("handle_token").toString());
        QMetaObject::invokeMethod(
            this,
            [this, path, response, results] {
                QDBusMessage signal =
                    QDBusMessage::createSignal(path, portal::requestInterface, "Response");
                signal << response << results;
                bus_.send(signal);
            },
            Qt::QueuedConnection);
        return QDBusObjectPath(path);
    }

    QDBusConnection bus_;
};

class PortalGlobalShortcuts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "OrvoGlobalShortcuts_tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        portal::registerWireTypes();
    }

    void SetUp() override {
        if (auto reason = platform::secrets::testing::PrivateKeyring::unavailableReason()) {
            GTEST_SKIP() << *reason;
        }
        bus_.emplace(platform::secrets::testing::PrivateKeyring::Mode::busOnly);
        static int connections = 0;
        const QString address = QString::fromStdString(bus_->busAddress());
        appName_ = QStringLiteral("app%1").arg(++connections);
        portalName_ = QStringLiteral("portal%1").arg(connections);
        app_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, appName_));
        portalBus_ =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, portalName_));
        ASSERT_TRUE(app_->isConnected() && portalBus_->isConnected());
    }

    void TearDown() override {
        shortcuts_.reset();
        if (portalBus_) {
            portalBus_->unregisterService(portal::service);
            portalBus_->unregisterObject(portal::path);
        }
        fake_.reset();
        app_.reset();
        portalBus_.reset();
        QDBusConnection::disconnectFromBus(appName_);
        QDBusConnection::disconnectFromBus(portalName_);
    }

    FakeShortcutsPortal& servePortal() {
        fake_ = std::make_unique<FakeShortcutsPortal>(*portalBus_);
        EXPECT_TRUE(
            portalBus_->registerObject(portal::path, fake_.get(), QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(portalBus_->registerService(portal::service));
        return *fake_;
    }

    GlobalShortcuts& bindToggle() {
        shortcuts_ = Orvo::portalGlobalShortcuts(*app_);
        shortcuts_->bind({{"toggle-recording", "Start or stop recording", "CTRL+SHIFT+R"}});
        return *shortcuts_;
    }

    // The state once the desktop has answered the bind.
    GlobalShortcuts::State answeredState(GlobalShortcuts& shortcuts) {
        QSignalSpy changed(&shortcuts, &GlobalShortcuts::stateChanged);
        if (shortcuts.state() == GlobalShortcuts::State::unknown) {
            EXPECT_TRUE(changed.wait(10000));
        }
        return shortcuts.state();
    }

    std::optional<platform::secrets::testing::PrivateKeyring> bus_;
    QString appName_;
    QString portalName_;
    std::unique_ptr<QDBusConnection> app_;
    std::unique_ptr<QDBusConnection> portalBus_;
    std::unique_ptr<FakeShortcutsPortal> fake_;
    std::unique_ptr<GlobalShortcuts> shortcuts_;
};

TEST_F(PortalGlobalShortcuts, TheDesktopTakesTheKeyAndReportsItsPresses) {
    FakeShortcutsPortal& fake = servePortal();
    GlobalShortcuts& shortcuts = bindToggle();
    ASSERT_EQ(answeredState(shortcuts), GlobalShortcuts::State::available);
    ASSERT_EQ(fake.bound.size(), 1);
    EXPECT_EQ(fake.bound[0].id, "toggle-recording");
    EXPECT_EQ(fake.bound[0].properties.value("description").toString(), "Start or stop recording");
    EXPECT_EQ(fake.bound[0].properties.value("preferred_trigger").toString(), "CTRL+SHIFT+R");

    QSignalSpy pressed(&shortcuts, &GlobalShortcuts::activated);
    // A key of another app's session is not Orvo's.
    fake.press("start-recording", "/org/freedesktop/portal/desktop/session/1_99/other");
    fake.press("toggle-recording", fake.session);
    ASSERT_TRUE(pressed.wait(10000));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toString(), "toggle-recording");
}

// The key the desktop chose is read as it words it, from the bind's answer
// before the keys are said to work, and again when the user rebinds it.
TEST_F(PortalGlobalShortcuts, TheTriggerIsReadAsTheDesktopWordsIt) {
    FakeShortcutsPortal& fake = servePortal();
    fake.triggerText = "Press Ctrl+Alt+R";
    GlobalShortcuts& shortcuts = bindToggle();
    EXPECT_EQ(shortcuts.trigger("toggle-recording"), "");
    QString whenAvailable;
    QObject::connect(&shortcuts, &GlobalShortcuts::stateChanged,
                     [&] { whenAvailable = shortcuts.trigger("toggle-recording"); });
    ASSERT_EQ(answeredState(shortcuts), GlobalShortcuts::State::available);
    EXPECT_EQ(whenAvailable, "Press Ctrl+Alt+R");

    QSignalSpy changed(&shortcuts, &GlobalShortcuts::triggersChanged);
    // Another app's session changes nothing of Orvo's.
    fake.rebind("toggle-recording", "F12", "/org/freedesktop/portal/desktop/session/1_99/other");
    fake.rebind("toggle-recording", "Super+R", fake.session);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shortcuts.trigger("toggle-recording"), "Super+R");
    EXPECT_EQ(shortcuts.trigger("show"), "");
}

TEST_F(PortalGlobalShortcuts, ADesktopWithoutThePortalHasNone) {
    EXPECT_EQ(answeredState(bindToggle()), GlobalShortcuts::State::unavailable);
}

TEST_F(PortalGlobalShortcuts, KeysTheUserDeclinedAreNotAvailable) {
    servePortal().bindAnswer = 1;
    EXPECT_EQ(answeredState(bindToggle()), GlobalShortcuts::State::unavailable);
}

}  // namespace

#include "PortalGlobalShortcutsTests.moc"
