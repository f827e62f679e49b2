#pragma once
// GlobalShortcuts through the desktop portal: one session per process,
// created on the first bind, whose keys the portal reports as Activated.
// Each request's answer comes as a Response signal on a path of its own,
// which is listened to before the request is sent.

#include "Orvo/GlobalShortcuts/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <functional>

namespace Orvo {

class PortalGlobalShortcuts final : public GlobalShortcuts {
    Q_OBJECT
  public:
    PortalGlobalShortcuts(const QDBusConnection& bus, QObject* parent);
    State state() const override { return state_; }
    void bind(const std::vector<GlobalShortcut>& shortcuts) override;

  private slots:
    void onActivated(const QDBusMessage& message);

  private:
    using Answer = std::function<void(uint response, const QVariantMap& results)>;
    // Sends `call` with a handle_token in `options` and runs `answer` on its
    // Response; a call the bus refuses (no portal, no such interface) makes
    // the shortcuts unavailable.
    void request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer);
    void createSession();
    void bindKeys();
    void settle(State state);

    QDBusConnection bus_;
    State state_ = State::unknown;
    QString session_;
    std::vector<GlobalShortcut> shortcuts_;
    bool creatingSession_ = false;
    int tokens_ = 0;
};

}  // namespace Orvo
