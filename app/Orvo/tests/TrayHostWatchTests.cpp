// The tray hosts on D-Bus, on a private bus on which the test serves the
// status-notifier watcher that a panel's tray runs, from a connection of
// its own: hosts register with it and leave it, and the watcher itself
// starts, quits and starts again.

#include "Orvo/TrayHostWatch.h"

#include "OrvoUI/Testing/QmlHarness.h"
#include "Secrets/testing/PrivateKeyring.h"
#include "testing/Deadline.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// Answers what the app asks of the watcher, whether any host is registered,
// and counts the questions. It answers on a thread of its own, as another
// program would, also while the app waits for it.
class FakeNotifierWatcher : public QDBusVirtualObject {
  public:
    explicit FakeNotifierWatcher(QDBusConnection bus) : bus_(std::move(bus)) {}

    std::atomic<int> asked = 0;
    std::atomic<int> hosts = 0;

    bool start() {
        return bus_.registerVirtualObject(watcherPath, this) &&
               bus_.registerService(watcherService);
    }
    void quit() {
        bus_.unregisterService(watcherService);
        bus_.unregisterObject(watcherPath);
    }
    void hostComes() {
        ++hosts;
        tell("StatusNotifierHostRegistered");
    }
    void hostGoes() {
        --hosts;
        tell("StatusNotifierHostUnregistered");
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QVariantList arguments = message.arguments();
        if (message.member() != QLatin1String("Get") || arguments.size() != 2 ||
            arguments[1].toString() != QLatin1String("IsStatusNotifierHostRegistered"))
            return false;
        ++asked;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(hosts > 0))));
        return true;
    }

  private:
    void tell(const char* signal) {
        bus_.send(
            QDBusMessage::createSignal(watcherPath, watcherService, QString::fromLatin1(signal)));
    }

    QDBusConnection bus_;
};

class TrayHostWatchOnDBus : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { OrvoUI::Testing::ensureGuiApplication(); }

    void SetUp() override {
        if (auto reason = platform::secrets::testing::PrivateKeyring::unavailableReason())
            GTEST_SKIP() << *reason;
        bus_.emplace(platform::secrets::testing::PrivateKeyring::Mode::busOnly);
        app_ = std::make_unique<QDBusConnection>(connect());
        ASSERT_TRUE(app_->isConnected());
        answering_.start();
    }

    void TearDown() override {
        watch_.reset();
        for (const auto& watcher : watchers_) watcher->quit();
        answering_.quit();
        answering_.wait();
        watchers_.clear();
        app_.reset();
        for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    }

    // A connection of its own to the private bus.
    QDBusConnection connect() {
        static int connections = 0;
        names_.push_back(QStringLiteral("tray-test%1").arg(++connections));
        return QDBusConnection::connectToBus(QString::fromStdString(bus_->busAddress()),
                                             names_.back());
    }

    // A watcher started on a connection of its own, as a panel that starts
    // again is another client of the bus.
    FakeNotifierWatcher& startWatcher(int hosts) {
        watchers_.push_back(std::make_unique<FakeNotifierWatcher>(connect()));
        FakeNotifierWatcher& watcher = *watchers_.back();
        watcher.moveToThread(&answering_);
        watcher.hosts = hosts;
        EXPECT_TRUE(watcher.start());
        return watcher;
    }

    Orvo::TrayHostWatch& watch() {
        watch_ = Orvo::statusNotifierHostWatch(*app_);
        EXPECT_NE(watch_, nullptr);
        return *watch_;
    }

    // Whether the watch tells a change within the limit.
    static bool changes(Orvo::TrayHostWatch& watch) {
        QSignalSpy changed(&watch, &Orvo::TrayHostWatch::availableChanged);
        return changed.wait(10000);
    }

    // The watch asked `watcher` again after what the test just did, and has
    // taken its answer: one asked after it on the same connection came back
    // later.
    bool askedAgain(FakeNotifierWatcher& watcher, int before) {
        if (!platform::testing::eventually([&] {
                QCoreApplication::processEvents();
                return watcher.asked > before;
            }))
            return false;
        QDBusMessage get = QDBusMessage::createMethodCall(
            watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
        app_->call(get);
        QCoreApplication::processEvents();
        return true;
    }

    std::optional<platform::secrets::testing::PrivateKeyring> bus_;
    std::vector<QString> names_;
    std::unique_ptr<QDBusConnection> app_;
    // Where the watchers answer.
    QThread answering_;
    std::vector<std::unique_ptr<FakeNotifierWatcher>> watchers_;
    std::unique_ptr<Orvo::TrayHostWatch> watch_;
};

TEST_F(TrayHostWatchOnDBus, AHostRegisteredAtTheStartIsThereAtOnce) {
    startWatcher(1);
    EXPECT_TRUE(watch().available());
}

TEST_F(TrayHostWatchOnDBus, HostsAndTheWatcherAreFollowedAsTheyComeAndGo) {
    Orvo::TrayHostWatch& hosts = watch();
    EXPECT_FALSE(hosts.available());

    // A watcher with no host yet is no tray.
    FakeNotifierWatcher& first = startWatcher(0);
    ASSERT_TRUE(askedAgain(first, 0));
    EXPECT_FALSE(hosts.available());

    first.hostComes();
    ASSERT_TRUE(changes(hosts));
    EXPECT_TRUE(hosts.available());
    first.hostGoes();
    ASSERT_TRUE(changes(hosts));
    EXPECT_FALSE(hosts.available());

    // The watcher quits with its host, and another starts with one.
    first.hostComes();
    ASSERT_TRUE(changes(hosts));
    first.quit();
    ASSERT_TRUE(changes(hosts));
    EXPECT_FALSE(hosts.available());
    FakeNotifierWatcher& second = startWatcher(1);
    ASSERT_TRUE(changes(hosts));
    EXPECT_TRUE(hosts.available());
    // The new watcher's hosts are heard too.
    second.hostGoes();
    ASSERT_TRUE(changes(hosts));
    EXPECT_FALSE(hosts.available());
}

// The tray lasts while any host is left.
TEST_F(TrayHostWatchOnDBus, OneHostOfTwoLeavingKeepsTheTray) {
    FakeNotifierWatcher& watcher = startWatcher(2);
    Orvo::TrayHostWatch& hosts = watch();
    ASSERT_TRUE(hosts.available());
    QSignalSpy changed(&hosts, &Orvo::TrayHostWatch::availableChanged);
    const int before = watcher.asked;
    watcher.hostGoes();
    ASSERT_TRUE(askedAgain(watcher, before));
    EXPECT_TRUE(hosts.available());
    EXPECT_EQ(changed.count(), 0);
}

TEST(TrayHostWatch, NoBusNoWatch) {
    OrvoUI::Testing::ensureGuiApplication();
    EXPECT_EQ(Orvo::statusNotifierHostWatch(QDBusConnection(QStringLiteral("no-such-bus"))),
              nullptr);
}

}  // namespace
