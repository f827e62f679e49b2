#pragma once
// Whether a tray host is there to hold the app's icon, told as hosts start
// and quit: on X11 the screen's tray selection, on D-Bus the status-notifier
// watcher and the hosts registered with it. Driven by the window system's
// and the bus's events: at rest nothing runs. Main thread only.

#include <QObject>

#include <memory>

class QDBusConnection;

namespace Orvo {

class TrayHostWatch : public QObject {
    Q_OBJECT

  public:
    virtual bool available() const = 0;

  signals:
    // available() is another than when last told.
    void availableChanged();
};

// The tray of the X display the app's windows are on (DISPLAY); none when
// that display cannot be reached.
std::unique_ptr<TrayHostWatch> x11TrayHostWatch();

// The hosts registered with the status-notifier watcher on `bus`; none when
// the bus is not connected. Its first answer is asked at once, waiting for
// the watcher's reply.
std::unique_ptr<TrayHostWatch> statusNotifierHostWatch(const QDBusConnection& bus);

}  // namespace Orvo
