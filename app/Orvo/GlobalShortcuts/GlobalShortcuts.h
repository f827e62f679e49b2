#pragma once
// Keys that reach Orvo from any app: the desktop binds them, and tells Orvo
// when one is pressed. Where the desktop provides none, `available` stays
// false and Settings shows the command the user can bind in the desktop's
// keyboard settings instead.

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QDBusConnection;

namespace Orvo {

// One key Orvo asks the desktop for.
struct GlobalShortcut {
    // Stable across runs: the desktop keeps the user's choice under it.
    QString id;
    // What the key does, as the desktop's settings list it.
    QString description;
    // The key Orvo proposes, in the portal's shortcut syntax
    // ("CTRL+SHIFT+R"); the desktop and the user decide.
    QString preferredTrigger;
};

class GlobalShortcuts : public QObject {
    Q_OBJECT
  public:
    // Until the desktop has answered, Orvo says neither that its keys work
    // from any app nor that they need binding by hand.
    enum class State { unknown, available, unavailable };

    using QObject::QObject;
    virtual State state() const = 0;
    // Asks the desktop for these keys; `stateChanged` follows its answer:
    // available when it took them, unavailable when it has no global
    // shortcuts or the user declined.
    virtual void bind(const std::vector<GlobalShortcut>& shortcuts) = 0;
    // The key the desktop bound to `id`, in the desktop's own words
    // ("Ctrl+Shift+R", "Press Super+R"); empty until it has said.
    virtual QString trigger(const QString& id) const = 0;

  signals:
    void stateChanged();
    // The desktop told a trigger anew: it bound the keys, or the user
    // chose another key in its settings.
    void triggersChanged();
    // The key of `id` was pressed, in whatever app had the focus.
    void activated(const QString& id);
};

// Through the desktop portal's GlobalShortcuts interface
// (org.freedesktop.portal.GlobalShortcuts) on `bus`, the session bus in the
// app. Every call is asynchronous, so that a slow portal never holds the
// main thread.
std::unique_ptr<GlobalShortcuts> portalGlobalShortcuts(const QDBusConnection& bus,
                                                       QObject* parent = nullptr);

}  // namespace Orvo
