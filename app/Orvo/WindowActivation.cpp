#include "Orvo/WindowActivation.h"

#include "Desktop/StartupNotification.h"
#include "Desktop/WindowLists.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWindow>

#include <cstdint>

namespace Orvo {

namespace {

// The X connection of the app's windows, none on another window system.
xcb_connection_t* windowsX11Connection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

void bringForwardForLaunch(QWindow& window, const LaunchActivation& activation) {
    // The window manager raises a window named for a launch with the
    // launch's time; the app's own request carries the time of the last
    // event it had, which may be too old to take the focus.
    xcb_connection_t* x11 = windowsX11Connection();
    if (x11 && !activation.startupId.empty())
        platform::desktop::setWindowStartupId(x11, static_cast<std::uint32_t>(window.winId()),
                                              activation.startupId);
    // Qt's Wayland shell activates with the token it finds here, and drops
    // it once used.
    const bool token = !activation.activationToken.empty() &&
                       QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (token)
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activation.activationToken));
    window.show();
    window.raise();
    window.requestActivate();
    // Left unused by a compositor without activation: no later activation,
    // nor a program the app starts, may take it.
    if (token) qunsetenv("XDG_ACTIVATION_TOKEN");
    endLaunch(activation);
}

void endLaunch(const LaunchActivation& activation) {
    if (xcb_connection_t* x11 = windowsX11Connection(); x11 && !activation.startupId.empty())
        platform::desktop::completeStartup(x11, activation.startupId);
}

void keepOutOfWindowLists(QWindow& window, bool out) {
    if (xcb_connection_t* x11 = windowsX11Connection())
        platform::desktop::setSkipsWindowLists(x11, static_cast<std::uint32_t>(window.winId()),
                                               out);
}

}  // namespace Orvo
