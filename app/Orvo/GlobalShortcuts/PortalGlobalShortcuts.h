#pragma once
// GlobalShortcuts through the desktop portal: one session per process,
// created on the first bind, whose keys the portal reports as Activated and
// whose triggers it describes in BindShortcuts' answer and in
// ShortcutsChanged.
// Each request's answer comes as a Response signal on a path of its own,
// which is listened to before the request is sent.

#include "Orvo/GlobalShortcuts/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QVariantMap>

#include <functional>

namespace Orvo {

class PortalGlobalShortcuts final : public GlobalShortcuts {
    Q_OBJECT
  public:
    PortalGlobalShortcuts(const QDBusConnection& bus, QObject* parent);
    State state() const override { return state_; }
    void bind(const std::vector<GlobalShortcut>& shortcuts) override;
    QString trigger(const QString& id) const override { return triggers_.value(id); }

  private slots:
    void onActivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);

  private:
    using Answer = std::function<void(uint response, const QVariantMap& results)>;
    // Sends `call` with a handle_token in `options` and runs `answer` on its
    // Response; a call the bus refuses (no portal, no such interface) makes
    // the shortcuts unavailable.
    void request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer);
    void createSession();
    void bindKeys();
    void settle(State state);
    // Takes each shortcut's trigger_description from a(sa{sv}) `shortcuts`.
    void takeTriggers(const QVariant& shortcuts);

    QDBusConnection bus_;
    State state_ = State::unknown;
    QString session_;
    std::vector<GlobalShortcut> shortcuts_;
    QHash<QString, QString> triggers_;
    bool creatingSession_ = false;
    int tokens_ = 0;
};

}  // namespace Orvo
