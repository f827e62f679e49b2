#pragma once
// The app's windows around the model: the main window, the floating
// overlay that follows the model's overlay mode, the tray icon that shows
// whether a recording runs and opens its panel, and the quit signals.
// Main thread only; the engine and the model outlive the shell.

#include "Orvo/GlobalShortcuts/GlobalShortcuts.h"
#include "Orvo/LaunchOptions.h"
#include "Orvo/SingleInstance.h"

#include "OrvoUI/DesignSystem/EnvironmentValues.h"
#include "OrvoUI/Model/OverlayMode.h"
#include "OrvoUI/Model/Settings.h"
#include "OrvoUI/Surfaces/SurfaceWindows.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace OrvoUI::Model {
class AppModel;
}

class QIcon;
class QMessageBox;
class QQmlApplicationEngine;
class QSocketNotifier;

namespace OrvoUI::DesignSystem {
class Environment;
}
namespace OrvoUI::App {
class OrvoCommands;
}

namespace Orvo {

class MainWindowFrameKeeper;

// The tray icon as the shell drives it; tests give a fake, the app the
// system's (see systemTrayIcon).
class TrayIcon {
  public:
    virtual ~TrayIcon() = default;
    // False while the desktop has no tray host: the icon's entries stay in
    // the main window's menu, and closing that window quits an idle app.
    virtual bool isAvailable() const = 0;
    // Puts the icon in the tray, now or once a tray host starts: at login
    // the host may come up after Orvo.
    virtual void show() = 0;
    virtual void setRecording(bool recording) = 0;
    // The look of the panel the icon sits on: dark ink on a light panel,
    // white ink on a dark one.
    virtual void setPanelScheme(OrvoUI::DesignSystem::ColorScheme scheme) = 0;
    // The colours of the icon's menu: Orvo's own look, as the tray panel
    // and the windows have, whatever the desktop's panel.
    virtual void setMenuPalette(const QPalette& palette) { (void)palette; }
    // A short notice from the icon, where the host shows them.
    virtual void showMessage(const QString& title, const QString& text) {
        (void)title;
        (void)text;
    }

    // Set by the shell: a click on the icon. `at` is the icon's place on
    // the screen when the host tells it.
    std::function<void(std::optional<QRect> at)> onActivated;
    std::function<void()> onQuit;
    // Set by the shell: isAvailable() changed, as a tray host started or
    // quit while the app runs.
    std::function<void()> onAvailabilityChanged;
};

// QSystemTrayIcon with the brand icon and a menu holding Quit, available
// while a tray host of the kind Qt put the icon in is there.
std::unique_ptr<TrayIcon> systemTrayIcon();

// The look of the desktop's panel that holds the tray icon: a scheme fixed
// by a test or snapshot, else the desktop's colour scheme where it states
// one, else dark, as the panels of most desktops are; the app's own look
// says nothing about the panel.
OrvoUI::DesignSystem::ColorScheme trayPanelScheme(
    std::optional<OrvoUI::DesignSystem::ColorScheme> fixed,
    std::optional<OrvoUI::DesignSystem::ColorScheme> desktop);

// The tray menu's colours in the app's look: the ground, text and
// highlighted row of the app's own menus.
QPalette trayMenuPalette(const OrvoUI::DesignSystem::EnvironmentValues& values);

class AppShell : public QObject {
    Q_OBJECT

  public:
    struct Setup {
        LaunchOptions options;
        std::unique_ptr<TrayIcon> tray;  // none: no tray icon
        // The desktop's keys for Orvo; none: only the windows' own shortcuts.
        std::unique_ptr<GlobalShortcuts> globalShortcuts;
        // What the user binds in the desktop's keyboard settings where the
        // desktop binds no keys for Orvo (toggleRecordingCommand).
        std::string toggleRecordingCommand = "orvo --toggle-recording";
        // Every quit request of the shell (tray Quit, SIGTERM, SIGINT).
        std::function<void()> requestQuit;
        // Asked when the user quits (Ctrl+Q, the tray's Quit, closing the
        // window where that quits) while models download or convert: true
        // stops the work and quits. None: Qt's question box.
        std::function<void(std::function<void(bool)> answer)> askToStopModelWork;
        // Whether SIGTERM and SIGINT are turned into quit requests; once per
        // process.
        bool handleQuitSignals = false;
        // Where the overlay's place on each screen is kept; none: for this
        // run only.
        std::shared_ptr<OrvoUI::Model::Settings> settings;
    };

    static constexpr int defaultWidth = 1200;
    static constexpr int defaultHeight = 780;

    AppShell(QQmlApplicationEngine& engine, std::shared_ptr<OrvoUI::Model::AppModel> model,
             Setup setup);
    ~AppShell() override;

    // The QML files a launch's first frame is made of: the main window, its
    // routing table and menu bar, and the screen most launches open on.
    static QList<QUrl> firstFrameFiles();
    // The Qt modules with plugins of their own that those files import, in
    // the order the engine loads them.
    static QStringList firstFrameModules();
    // Every module those files import, Qt's and the app's own, for the
    // engine to import at once ahead of the files.
    static QStringList firstFrameImports();
    // The fonts that first frame lays its text out in, at the views' scale,
    // as the home screen shows a library with meetings in it.
    static QList<QFont> firstFrameFonts(double uiScale);
    // The views' scale the model asks for, within its bounds.
    static double viewScale(const OrvoUI::Model::AppModel& model);

    // Loads and shows the main window; null when it could not be loaded
    // (the engine has said why).
    QQuickWindow* openMainWindow();
    // The main window of this launch. One the desktop started at login
    // stays in the tray: the window is made but not shown, and it shows
    // only when no tray host has come up `trayHostWaitSeconds` later.
    QQuickWindow* openAtLaunch(bool loginItem);
    static constexpr double trayHostWaitSeconds = 10;
    QQuickWindow* mainWindow() const { return main_; }
    // Shows the main window again and asks for it to be brought forward;
    // a window system may refuse the focus (Wayland does without the
    // activation of the launch that asks).
    void showMainWindow(const LaunchActivation& activation = {});

    // What another launch (or this one's command line) asks for: the main
    // window forward, or a recording started or stopped as the shortcut
    // does it, and the launch's startup ended either way. Returns the
    // recording's state after it.
    InstanceState perform(InstanceAction action, const LaunchActivation& activation = {});
    // The same for another launch, which learns a start that did not
    // happen as an InstanceRefusal with the reason.
    InstanceState answer(InstanceAction action, const LaunchActivation& activation = {});
    // The recording's state as a launch is told it.
    InstanceState recordingState() const;

    static constexpr const char* stopModelWorkTitle = "Stop the download and quit?";
    static constexpr const char* stopModelWorkText =
        "Orvo is downloading or preparing its models. What is done so far is kept for the next "
        "try.";
    static constexpr const char* stopModelWorkAction = "Stop and Quit";
    static constexpr const char* stopImportTitle = "Stop copying the models and quit?";
    static constexpr const char* stopImportText =
        "Orvo is copying its speech models from a folder. The models copied so far are kept; "
        "the one being copied is left out.";
    static constexpr const char* stillRecordingTitle = "Orvo is still recording";
    static constexpr const char* stillRecordingText =
        "The recording goes on. Open Orvo from its icon in the tray to stop it.";

    // The command table of the main window's menu bar and shortcuts; its
    // "Quit Orvo" is a quit request. Null until the main window opens.
    OrvoUI::App::OrvoCommands* commands() const { return commands_; }

    // While open.
    QQuickWindow* overlayWindow() const { return overlay_; }
    QQuickWindow* trayPanel() const { return trayPanel_; }
    TrayIcon* tray() const { return tray_.get(); }
    GlobalShortcuts* globalShortcuts() const { return globalShortcuts_.get(); }

    // The key asked of the desktop: it starts and stops a recording from
    // any app, as `orvo --toggle-recording` does.
    static constexpr const char* toggleRecordingShortcut = "toggle-recording";

    // What the overlay and the tray panel show; the overlay's content reads
    // the window's `mode`. Null: the stand-in.
    void setOverlayContent(QQmlComponent* component);
    void setTrayPanelContent(QQmlComponent* component);

    // What the main window's root view shows of the other modules (a
    // RootRoutes object); null: nothing but empty, named areas.
    void setMainRoutes(QObject* routes);

    // The overlay's and the tray panel's own views (Orvo.Surfaces) in place
    // of the stand-ins, each compiled when it first opens, and the app's
    // routing table (Orvo.Screens' MainRoutes.qml) for the main window.
    void installSurfaces();

    // Opens the tray panel below (or above) the icon's place, else at the
    // pointer.
    void openTrayPanel(std::optional<QRect> at);
    // What a click on the tray icon does: opens the panel, or closes it
    // when it is open. The click that just took the panel away (a press
    // outside it or its loss of focus, within `sameClickSeconds`) opens
    // nothing.
    void toggleTrayPanel(std::optional<QRect> at);
    void closeTrayPanel();
    static constexpr double sameClickSeconds = 0.3;

    // The icon theme's "orvo" when installed, else the brand mark.
    static QIcon windowIcon();

  signals:
    // The main window's first frame is on the screen; once per shell, and
    // for a launch that keeps the window hidden, on its first turn.
    void firstFrame();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QQuickWindow* makeMainWindow(bool visible);
    // The first frame is said once: the first drawn, or the launch's own
    // turn when it keeps the window hidden.
    void sayFirstFrame();
    // What the surfaces ask of the windows: the main window forward (never
    // a new one) and the one quit path.
    class Windows final : public OrvoUI::Surfaces::SurfaceWindows {
      public:
        explicit Windows(AppShell& shell) : shell_(shell) {}
        void bringMainWindowForward() override;
        void quit() override;
        void closeTrayPanel() override;

      private:
        AppShell& shell_;
    };

    // Closing the main window ends an idle app that has no tray icon to
    // come back through; a recording goes on in the tray or the overlay.
    void mainWindowClosing();
    // Every quit request of the shell; model downloads are stopped, so the
    // quit does not wait for them.
    void requestQuit();
    // A quit the user asked for: while models download, only once they
    // said yes to stopping it.
    void userQuit();
    // While the question to stop the model work is up: once that work is
    // over, the question goes and the quit goes ahead.
    void modelWorkChanged();
    void liveStateChanged();
    void overlayChanged();
    // A tray host started or quit: what hangs on the icon follows, and an
    // app hidden in a tray that went is shown again.
    void trayAvailabilityChanged();
    // No main window shown and no tray icon: the overlay is the app's one
    // way in, and takes the keys and a place in the window lists.
    bool overlayIsOnlySurface() const;
    void updateOverlaySurface();
    void openOverlay(OrvoUI::Model::OverlayMode mode);
    void closeOverlay();
    // Outside its content's rounded corners the window is cut away: with
    // no compositor a transparent corner is no see-through one.
    void cutCorners(QQuickWindow* window);
    // The background that drags the overlay and keeps it at its screen's
    // saved place.
    void installOverlayAnchor(QQuickWindow* window);
    void updateTray();
    // The icon's ink and its menu's colours, after the look changed.
    void updateTrayScheme();
    // Tells the model where the start key works, as the desktop answered.
    void updateGlobalStartKey();
    // The panel closes as a popup menu does: on a press outside it and
    // when another window takes the focus.
    void watchTrayPanel(QQuickWindow* panel);
    void trayPanelLeft();
    // The window's glossary tips follow the library's glossary.
    void showGlossaryTips(OrvoUI::DesignSystem::Environment& environment);
    // The views' scale follows the model's.
    void showUIScale(OrvoUI::DesignSystem::Environment& environment);
    QQuickWindow* createWindow(const char* file, QQmlComponent* content);
    // A file of one of the app's QML modules, compiled; null (and logged)
    // when it does not compile.
    QQmlComponent* compile(const char* file, const char* module);
    void installMenuBar(QQuickWindow* window);
    void installQuitSignals();

    QQmlApplicationEngine& engine_;
    std::shared_ptr<OrvoUI::Model::AppModel> model_;
    Setup setup_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<GlobalShortcuts> globalShortcuts_;
    QPointer<QQuickWindow> main_;
    // Its parent is the main window; none when the launch forces a frame.
    QPointer<MainWindowFrameKeeper> frameKeeper_;
    OrvoUI::App::OrvoCommands* commands_ = nullptr;
    QPointer<QQuickWindow> overlay_;
    QPointer<QQuickWindow> trayPanel_;
    QPointer<QQmlComponent> overlayContent_;
    QPointer<QQmlComponent> trayPanelContent_;
    // Installed but not compiled yet: the file of Orvo.Surfaces that the
    // content is made from when its window first opens.
    const char* overlayContentFile_ = nullptr;
    const char* trayPanelContentFile_ = nullptr;
    // When a press outside or a loss of focus last closed the panel, on the
    // executor's clock.
    std::optional<double> trayPanelLeftAt_;
    bool trayPanelGrabbed_ = false;
    // What the icon was last told.
    std::optional<OrvoUI::DesignSystem::ColorScheme> trayScheme_;
    std::optional<QPalette> trayMenuPalette_;
    QPointer<QObject> mainRoutes_;
    // The overlay's places, one per screen.
    std::shared_ptr<OrvoUI::Model::Settings> settings_;
    QSocketNotifier* quitSignals_ = nullptr;
    bool quitRequested_ = false;
    bool firstFrameSaid_ = false;
    // A recording ran at the last change of the live state.
    bool recordingWasLive_ = false;
    // Ends the login launch's wait for a tray host with the shell.
    std::stop_source trayHostWait_;
    bool askingToStop_ = false;
    // Counts the questions asked, so that the answer to one withdrawn
    // (its work ended meanwhile) changes nothing.
    std::uint64_t stopQuestion_ = 0;
    // Qt's question box while it is up.
    QPointer<QMessageBox> stopBox_;
    // The main window closed on a recording with no tray to come back
    // through.
    bool recordingWithoutWindow_ = false;
    Windows windows_{*this};
};

}  // namespace Orvo
