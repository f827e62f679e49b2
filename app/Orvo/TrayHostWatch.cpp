#include "Orvo/TrayHostWatch.h"

#include "Desktop/TrayManagerWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSocketNotifier>

#include <cstdint>
#include <utility>

namespace Orvo {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

// The first answer holds up the launch; a watcher that does not answer by
// then is taken as having no host, until it tells of one.
constexpr int firstAnswerMilliseconds = 2000;

QDBusMessage hostRegisteredQuestion() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

bool hostRegisteredIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

class X11TrayHostWatch final : public TrayHostWatch {
  public:
    explicit X11TrayHostWatch(std::unique_ptr<platform::desktop::TrayManagerWatch> watch)
        : watch_(std::move(watch)), events_(watch_->descriptor(), QSocketNotifier::Read) {
        connect(&events_, &QSocketNotifier::activated, this, [this] {
            const bool changed = watch_->readEvents();
            // A display that went away leaves its descriptor readable for
            // good: listening on would spin.
            if (!watch_->connected()) events_.setEnabled(false);
            if (changed) emit availableChanged();
        });
    }

    bool available() const override { return watch_->available(); }

  private:
    std::unique_ptr<platform::desktop::TrayManagerWatch> watch_;
    QSocketNotifier events_;
};

class StatusNotifierHostWatch final : public TrayHostWatch {
    Q_OBJECT

  public:
    explicit StatusNotifierHostWatch(const QDBusConnection& bus)
        : bus_(bus), owner_(watcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
        // Listened to before the first question, so that a host that comes
        // or goes meanwhile is asked about again.
        connect(&owner_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    if (owner.isEmpty())
                        settle(false, ++asked_);
                    else
                        ask();
                });
        for (const char* signal :
             {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            bus_.connect(watcherService, watcherPath, watcherInterface, QString::fromLatin1(signal),
                         this, SLOT(hostsChanged()));
        available_ = hostRegisteredIn(
            bus_.call(hostRegisteredQuestion(), QDBus::Block, firstAnswerMilliseconds));
    }

    bool available() const override { return available_; }

  private slots:
    // One host of several may have gone: the watcher says whether any is left.
    void hostsChanged() { ask(); }

  private:
    void ask() {
        const std::uint64_t asked = ++asked_;
        auto* reply = new QDBusPendingCallWatcher(bus_.asyncCall(hostRegisteredQuestion()), this);
        connect(reply, &QDBusPendingCallWatcher::finished, this,
                [this, asked](QDBusPendingCallWatcher* answered) {
                    answered->deleteLater();
                    settle(hostRegisteredIn(answered->reply()), asked);
                });
    }

    // An answer to a question that a later one has overtaken is dropped.
    void settle(bool available, std::uint64_t asked) {
        if (asked != asked_ || available == available_) return;
        available_ = available;
        emit availableChanged();
    }

    QDBusConnection bus_;
    QDBusServiceWatcher owner_;
    bool available_ = false;
    std::uint64_t asked_ = 0;
};

}  // namespace

std::unique_ptr<TrayHostWatch> x11TrayHostWatch() {
    auto watch = std::make_unique<platform::desktop::TrayManagerWatch>();
    if (!watch->connected()) return nullptr;
    return std::make_unique<X11TrayHostWatch>(std::move(watch));
}

std::unique_ptr<TrayHostWatch> statusNotifierHostWatch(const QDBusConnection& bus) {
    if (!bus.isConnected()) return nullptr;
    return std::make_unique<StatusNotifierHostWatch>(bus);
}

}  // namespace Orvo

#include "TrayHostWatch.moc"
