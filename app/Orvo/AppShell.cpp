#include "Orvo/AppShell.h"

#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Orvo/MainWindowFrame.h"
#include "Orvo/ShownScreenWalk.h"
#include "Orvo/TrayHostWatch.h"
#include "Orvo/UITestWindowPlacement.h"
#include "Orvo/WindowActivation.h"
#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/Window/MainWindow.h"
#include "OrvoUI/App/Window/RootLayout.h"
#include "OrvoUI/DesignSystem/BrandImages.h"
#include "OrvoUI/DesignSystem/Components/ComponentRules.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/DesignSystem/TypeStyles.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Surfaces/Overlay/OverlayAnchorView.h"

#include "Error/Error.h"
#include "Log/Log.h"
#include "OrvoRuntime/MainExecutor.h"

#include <QAction>
#include <QCursor>
#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orvo {

namespace {

using OrvoUI::App::moduleFile;
using OrvoUI::DesignSystem::ColorScheme;
using OrvoUI::Model::AppModel;
using OrvoUI::Model::AppModelLayout;
using OrvoUI::Model::LiveSession;
using OrvoUI::Model::LiveState;
using OrvoUI::Model::MeetingStore;
using OrvoUI::Model::OverlayMode;

// The routing table, the menu bar, the screen most launches open on and the
// sidebar's outline sections (the routing table names them too).
constexpr const char* routesFile = "MainRoutes.qml";
constexpr const char* menuBarFile = "OrvoMenuBar.qml";
constexpr const char* homeScreenFile = "Home/HomeScreen.qml";
constexpr const char* sidebarSectionFiles[] = {"Sidebar/SidebarMeetingsSection.qml",
                                               "Sidebar/SidebarFoldersSection.qml"};

const platform::Logger& shellLog() {
    static const platform::Logger& logger = platform::appLogger("app");
    return logger;
}

// The hosts of the kind the icon goes to. Qt puts it on D-Bus when a host
// is registered with the status-notifier watcher as the icon is made (and
// follows the watcher from then on); otherwise, on X11, in the screen's
// tray, whenever one is up; otherwise nowhere, whatever starts later.
std::unique_ptr<TrayHostWatch> iconsTrayHosts() {
    if (auto hosts = statusNotifierHostWatch(QDBusConnection::sessionBus());
        hosts && hosts->available())
        return hosts;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return x11TrayHostWatch();
    return nullptr;
}

class SystemTrayIcon final : public TrayIcon {
  public:
    SystemTrayIcon() {
        if (hosts_)
            QObject::connect(hosts_.get(), &TrayHostWatch::availableChanged, &icon_, [this] {
                if (onAvailabilityChanged) onAvailabilityChanged();
            });
        icon_.setToolTip(QStringLiteral("Orvo"));
        auto* quit = menu_.addAction(QStringLiteral("Quit Orvo"));
        QObject::connect(quit, &QAction::triggered, &icon_, [this] {
            if (onQuit) onQuit();
        });
        icon_.setContextMenu(&menu_);
        QObject::connect(
            &icon_, &QSystemTrayIcon::activated, &icon_,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The menu is the host's to show; a double click comes
                // after the click that already opened or closed the panel.
                if (reason == QSystemTrayIcon::Context || reason == QSystemTrayIcon::DoubleClick)
                    return;
                const QRect at = icon_.geometry();
                if (onActivated)
                    onActivated(at.isValid() && !at.isEmpty() ? std::optional(at) : std::nullopt);
            });
        draw();
    }

    bool isAvailable() const override { return hosts_ && hosts_->available(); }
    void show() override {
        // On X11 Qt watches for a tray that starts later and docks the icon
        // in it. Elsewhere it looks once, at the first ask, for a tray host
        // on D-Bus: without one then, no host that starts later gets the
        // icon, and showing it would only set Qt watching for an X11 tray
        // it cannot reach (and warn that it cannot).
        if (!QSystemTrayIcon::isSystemTrayAvailable() &&
            QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        icon_.show();
    }
    void showMessage(const QString& title, const QString& text) override {
        icon_.showMessage(title, text, icon_.icon());
    }
    void setRecording(bool recording) override {
        recording_ = recording;
        draw();
    }
    void setPanelScheme(ColorScheme scheme) override {
        scheme_ = scheme;
        draw();
    }
    void setMenuPalette(const QPalette& palette) override { menu_.setPalette(palette); }

  private:
    void draw() {
        const auto& image = OrvoUI::DesignSystem::BrandImages::trayIcon(recording_).in(scheme_);
        icon_.setIcon(image.icon());
        icon_.setToolTip(image.label());
    }

    // Asked before the icon is made, as Qt asks then where to put it.
    std::unique_ptr<TrayHostWatch> hosts_ = iconsTrayHosts();
    QMenu menu_;
    QSystemTrayIcon icon_;
    bool recording_ = false;
    // Until the shell knows better: the panel of most trays is dark.
    ColorScheme scheme_ = ColorScheme::dark;
};

// A signal handler may only write to a pipe; the notifier reads it on the
// main thread.
int quitSignalPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(quitSignalPipe[1], &byte, 1);
}

// What `window` shows, for its log.
std::vector<std::string> shownScreenNames(const QQuickWindow* window) {
    return walkShownScreens(*window->contentItem()).names;
}

// The line owed for the next frame of the main window, from the window's
// thread (arm) and from the render thread (synced, swapped).
class ShownScreens {
  public:
    // The next frame after this one's sync says what it shows.
    void arm() {
        const std::lock_guard lock(mutex_);
        owed_ = true;
        names_.reset();
    }
    void synced(const QQuickWindow* window) {
        const std::lock_guard lock(mutex_);
        if (owed_) names_ = shownScreenNames(window);
    }
    // A frame synced before the line was owed says nothing, unless it
    // swaps on the window's thread, where the items can be read now. Nor
    // does one that shows no screen yet: the frame's first screen is made
    // a turn after the frame itself, and the line waits for it.
    void swapped(const QQuickWindow* window) {
        const std::lock_guard lock(mutex_);
        if (!owed_) return;
        if (!names_ && QThread::currentThread() == window->thread())
            names_ = shownScreenNames(window);
        if (!names_) return;
        if (std::ranges::none_of(
                *names_, [](const std::string& name) { return name.starts_with("screen."); })) {
            names_.reset();
            return;
        }
        for (const std::string& name : *names_)
            shellLog().notice("root view shows {}", platform::pub(name));
        owed_ = false;
        names_.reset();
    }

  private:
    std::mutex mutex_;
    bool owed_ = true;
    std::optional<std::vector<std::string>> names_;
};

QRegion roundedMask(const QSize& size, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// A hidden window lays nothing out: its layouts keep the sizes of when it
// was last shown, and so does a window sized to them. Inner layouts first,
// so that each outer one sums sizes already made; once more while the
// window's size still moves, since a layout may only then learn of a child
// shown or hidden.
void layOutHidden(QQuickWindow* window) {
    std::function<void(QQuickItem*)> polish = [&polish](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) polish(child);
        item->ensurePolished();
    };
    for (int pass = 0; pass < 4; ++pass) {
        const QSize before = window->size();
        polish(window->contentItem());
        if (window->size() == before) return;
    }
}

}  // namespace

std::unique_ptr<TrayIcon> systemTrayIcon() {
    return std::make_unique<SystemTrayIcon>();
}

ColorScheme trayPanelScheme(std::optional<ColorScheme> fixed, std::optional<ColorScheme> desktop) {
    return fixed.value_or(desktop.value_or(ColorScheme::dark));
}

QPalette trayMenuPalette(const OrvoUI::DesignSystem::EnvironmentValues& values) {
    using OrvoUI::DesignSystem::Token;
    const auto color = [&values](Token token) {
        return OrvoUI::DesignSystem::toQColor(OrvoUI::DesignSystem::Tok::color(token).rgba(values));
    };
    // The roles left unset come from the application's palette; these are
    // the ones a menu's styles draw with.
    QPalette palette;
    for (const auto role :
         {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button})
        palette.setColor(role, color(Token::pop));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, color(Token::t1));
        palette.setColor(QPalette::Disabled, role, color(Token::t3));
    }
    palette.setColor(QPalette::Highlight, color(Token::accentButton));
    palette.setColor(QPalette::HighlightedText, OrvoUI::DesignSystem::FixedColor::onAccent());
    return palette;
}

AppShell::AppShell(QQmlApplicationEngine& engine, std::shared_ptr<AppModel> model, Setup setup)
    : engine_(engine),
      model_(std::move(model)),
      setup_(std::move(setup)),
      tray_(std::move(setup_.tray)),
      globalShortcuts_(std::move(setup_.globalShortcuts)),
      settings_(setup_.settings ? setup_.settings
                                : std::make_shared<OrvoUI::Model::MemorySettings>()) {
    // Closing the main window keeps the app, its tray icon and a running
    // recording going; the shell itself decides when a close is a quit
    // request (mainWindowClosing), which goes the one quit path.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    OrvoUI::App::importOrvoModules(engine_);
    auto* environment = OrvoUI::DesignSystem::Environment::of(engine_);
    auto overrides = environment->overrides();
    // UI tests draw animations as still frames, unless they time them.
    overrides.staticMotion = setup_.options.uiTesting && !setup_.options.animates;
    environment->setOverrides(overrides);
    showGlossaryTips(*environment);

    showUIScale(*environment);

    // The initial mode opens nothing; only a change does.
    connectChanged(*model_, this, [this](OrvoUI::Model::AppModelTopic topic) {
        if (topic == OrvoUI::Model::AppModelNavigationTopic::overlay) overlayChanged();
        modelWorkChanged();
    });
    recordingWasLive_ = liveOf(*model_).state() != LiveState::idle;
    connect(&liveOf(*model_), &LiveSession::changed, this, [this](LiveSession::Topic topic) {
        if (topic == LiveSession::Topic::state) liveStateChanged();
    });
    if (tray_) {
        tray_->onActivated = [this](std::optional<QRect> at) { toggleTrayPanel(at); };
        tray_->onQuit = [this] { userQuit(); };
        tray_->onAvailabilityChanged = [this] { trayAvailabilityChanged(); };
        updateTray();
        updateTrayScheme();
        connect(environment, &OrvoUI::DesignSystem::Environment::changed, this,
                &AppShell::updateTrayScheme);
        // Also with no tray host yet: on X11 one that starts later takes it.
        tray_->show();
    }
    if (setup_.handleQuitSignals) installQuitSignals();
    OrvoUI::Surfaces::attachSurfaceWindows(engine_, windows_);
    if (globalShortcuts_) {
        connect(globalShortcuts_.get(), &GlobalShortcuts::activated, this,
                [this](const QString& id) {
                    if (id == QLatin1String(toggleRecordingShortcut))
                        perform(InstanceAction::toggleRecording);
                });
        connect(globalShortcuts_.get(), &GlobalShortcuts::stateChanged, this,
                &AppShell::updateGlobalStartKey);
        connect(globalShortcuts_.get(), &GlobalShortcuts::triggersChanged, this,
                &AppShell::updateGlobalStartKey);
        globalShortcuts_->bind(
            {{QString::fromLatin1(toggleRecordingShortcut),
              QStringLiteral("Start or stop recording"), QStringLiteral("CTRL+SHIFT+R")}});
        updateGlobalStartKey();
    }
}

void AppShell::updateGlobalStartKey() {
    using Reach = OrvoUI::Model::GlobalStartKey::Reach;
    Reach reach = Reach::unknown;
    std::string trigger;
    switch (globalShortcuts_->state()) {
        case GlobalShortcuts::State::available:
            reach = Reach::anyApp;
            trigger = globalShortcuts_->trigger(QString::fromLatin1(toggleRecordingShortcut))
                          .toStdString();
            break;
        case GlobalShortcuts::State::unavailable:
            reach = Reach::insideOrvo;
            break;
        case GlobalShortcuts::State::unknown:
            break;
    }
    recordingOf(*model_).describeGlobalStartKey(
        {reach, setup_.toggleRecordingCommand, std::move(trigger)});
}

void AppShell::Windows::bringMainWindowForward() {
    if (shell_.main_) shell_.showMainWindow();
}

void AppShell::Windows::quit() {
    shell_.userQuit();
}

void AppShell::Windows::closeTrayPanel() {
    shell_.closeTrayPanel();
}

QQmlComponent* AppShell::compile(const char* file, const char* module) {
    auto* component = new QQmlComponent(&engine_, moduleFile(file, module), this);
    if (component->isError()) {
        shellLog().error("cannot load {}: {}", platform::pub(file),
                         platform::pub(component->errorString().toStdString()));
        delete component;
        return nullptr;
    }
    return component;
}

QList<QUrl> AppShell::firstFrameFiles() {
    QList<QUrl> files{OrvoUI::App::mainWindowFile(), moduleFile(routesFile, "Screens"),
                      moduleFile(menuBarFile, "App/Window"), moduleFile(homeScreenFile, "Screens")};
    for (const char* section : sidebarSectionFiles) files.append(moduleFile(section, "Screens"));
    return files;
}

QStringList AppShell::firstFrameModules() {
    return {QStringLiteral("QtQml.WorkerScript"),    QStringLiteral("QtQuick.Controls.Basic"),
            QStringLiteral("QtQuick.Templates"),     QStringLiteral("QtQuick.Controls"),
            QStringLiteral("QtQuick.Controls.impl"), QStringLiteral("QtQuick.Shapes"),
            QStringLiteral("QtQuick.Layouts")};
}

QStringList AppShell::firstFrameImports() {
    QStringList modules{QStringLiteral("QtQuick")};
    modules += firstFrameModules();
    modules += QStringList{QStringLiteral("Orvo.DesignSystem"), QStringLiteral("Orvo.App"),
                           QStringLiteral("Orvo.Screens"), QStringLiteral("Orvo.Sheets"),
                           QStringLiteral("Orvo.Surfaces")};
    return modules;
}

QList<QFont> AppShell::firstFrameFonts(double uiScale) {
    using OrvoUI::DesignSystem::ComponentRules;
    using OrvoUI::DesignSystem::TypeStyle;
    using OrvoUI::DesignSystem::TypeStyles;
    QList<QFont> fonts;
    const auto add = [&fonts](const QFont& font) {
        if (!fonts.contains(font)) fonts.append(font);
    };
    // Some texts keep their size at every scale: the avatars' initials,
    // the labels of the status words, the pills and the links among them.
    std::vector<double> scales{uiScale};
    if (uiScale != 1) scales.push_back(1);
    for (const double scale : scales) {
        for (const TypeStyle style : {TypeStyle::headline, TypeStyle::body, TypeStyle::bodyEmphasis,
                                      TypeStyle::control, TypeStyle::secondary, TypeStyle::meta,
                                      TypeStyle::caption, TypeStyle::footnote, TypeStyle::mono}) {
            add(TypeStyles::font(style, scale));
        }
        // Sizes of their own: the section and card titles, the buttons' and
        // the agenda's labels, and the avatars' initials.
        struct Face {
            bool mono;
            double pixels;
            int weight;
        };
        constexpr Face faces[] = {
            {false, 14, QFont::Bold},     {false, 14, QFont::DemiBold},
            {false, 13.5, QFont::Normal}, {false, 13.5, QFont::DemiBold},
            {true, 12, QFont::DemiBold},  {true, 10.5, QFont::Medium},
            {false, 8, QFont::Bold},      {false, 8.5, QFont::Bold},
        };
        for (const Face& face : faces)
            add(ComponentRules::font(face.mono, face.pixels * scale, face.weight));
        // Text that sets only its pixel size keeps the application's font.
        for (const auto& [pixels, weight] :
             {std::pair{13, QFont::Normal}, std::pair{20, QFont::Bold}}) {
            QFont font = QGuiApplication::font();
            font.setPixelSize(static_cast<int>(pixels * scale));
            font.setWeight(weight);
            add(font);
        }
    }
    // Controls whose label is drawn in a font of its own keep it too.
    add(QGuiApplication::font());
    return fonts;
}

void AppShell::installSurfaces() {
    // The overlay's and the panel's views are compiled when they first
    // open: a launch that opens neither loads none of their types.
    overlayContentFile_ = "Overlay/FloatingOverlayView.qml";
    trayPanelContentFile_ = "MenuBar/MenuBarPanel.qml";
    if (QQmlComponent* routes = compile(routesFile, "Screens")) {
        QObject* table = routes->create();
        if (table) {
            table->setParent(this);
            setMainRoutes(table);
        } else {
            shellLog().error("cannot make the routing table: {}",
                             platform::pub(routes->errorString().toStdString()));
        }
        delete routes;
    }
}

void AppShell::setMainRoutes(QObject* routes) {
    mainRoutes_ = routes;
    if (main_ && routes) main_->setProperty("routes", QVariant::fromValue(routes));
}

void AppShell::showGlossaryTips(OrvoUI::DesignSystem::Environment& environment) {
    MeetingStore& store = storeOf(*model_);
    const bool sample = dynamic_cast<const OrvoUI::Model::SampleMeetingStore*>(&store) != nullptr;
    const auto show = [&store, sample, target = QPointer(&environment)] {
        if (target) target->setGlossaryTips(OrvoUI::App::glossaryTips(sample, store.glossary()));
    };
    show();
    // The sample library's tips are fixed.
    if (sample) return;
    connect(&store, &MeetingStore::changed, this, [show](MeetingStore::Topic topic) {
        if (topic == MeetingStore::Topic::glossary) show();
    });
}

double AppShell::viewScale(const AppModel& model) {
    // Restored settings can hold anything; the views stay within the
    // scale's bounds.
    const double scale = layoutOf(model).uiScale.get();
    return std::isfinite(scale)
               ? std::clamp(scale, AppModelLayout::uiScaleMinimum, AppModelLayout::uiScaleMaximum)
               : 1.0;
}

void AppShell::showUIScale(OrvoUI::DesignSystem::Environment& environment) {
    const auto show = [model = std::weak_ptr(model_), target = QPointer(&environment)] {
        const auto held = model.lock();
        if (!held || !target) return;
        auto overrides = target->overrides();
        overrides.uiScale = viewScale(*held);
        target->setOverrides(overrides);
    };
    show();
    connectChanged(*model_, this, [show](OrvoUI::Model::AppModelTopic topic) {
        if (topic == OrvoUI::Model::AppModelLayoutTopic::uiScale) show();
    });
}

AppShell::~AppShell() {
    trayHostWait_.request_stop();
    delete overlay_.data();
    delete trayPanel_.data();
}

QIcon AppShell::windowIcon() {
    // The install names its icons after the desktop entry; without them
    // (a build run from its folder, a theme that lacks the icon) the same
    // sizes come from the app itself.
    return OrvoUI::DesignSystem::BrandImages::windowIcon(
        QIcon::fromTheme(QGuiApplication::desktopFileName()));
}

QQuickWindow* AppShell::openMainWindow() {
    return makeMainWindow(true);
}

namespace {

// A login launch's window shows only when no tray host has come up to hold
// the app within the wait.
QCoro::Task<> showUnlessATrayHostComes(QPointer<AppShell> shell,
                                       OrvoRuntime::MainExecutor& executor, std::stop_token stop) {
    try {
        co_await executor.sleep(AppShell::trayHostWaitSeconds, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    if (!shell || (shell->tray() && shell->tray()->isAvailable())) co_return;
    shell->showMainWindow();
}

}  // namespace

QQuickWindow* AppShell::openAtLaunch(bool loginItem) {
    if (!loginItem || !tray_) return makeMainWindow(true);
    QQuickWindow* window = makeMainWindow(false);
    if (!window) return nullptr;
    // Nothing is drawn: what waits for the first frame runs now, so the
    // tray's panel and a recording started from it find the app ready.
    environmentOf(*model_).executor.post([shell = QPointer(this)] {
        if (shell) shell->sayFirstFrame();
    });
    if (!tray_->isAvailable()) {
        OrvoRuntime::spawn(showUnlessATrayHostComes(this, environmentOf(*model_).executor,
                                                    trayHostWait_.get_token()),
                           "tray host wait");
    }
    return window;
}

void AppShell::sayFirstFrame() {
    if (std::exchange(firstFrameSaid_, true)) return;
    emit firstFrame();
}

namespace {

WindowFrame openingFrame(const std::optional<SavedMainWindow>& saved,
                         const std::vector<WindowFrame>& areas, bool placeable,
                         const FrameMargins& decoration) {
    return openingMainWindowFrame(
        saved, {0, 0, double(AppShell::defaultWidth), double(AppShell::defaultHeight)}, areas,
        placeable, {OrvoUI::App::RootLayout::minimumWidth, OrvoUI::App::RootLayout::minimumHeight},
        decoration);
}

}  // namespace

QQuickWindow* AppShell::makeMainWindow(bool visible) {
    if (main_) return main_;
    // Made at its size and with its routes: a window resized once its views
    // exist lays its first screen out at the first-launch size's class and
    // then again at its own (a row layout that lost items to the class
    // change while it was being arranged crashed), and one given its routes
    // later first makes an empty screen in the routed one's place.
    const auto size = setup_.options.windowSize;
    // A size or place the launch forces (tests, screenshots) is not the
    // user's: such a window neither takes the saved frame nor keeps its own.
    const bool remembered = !size && !setup_.options.windowOrigin && !setup_.options.uiTesting;
    const bool placeable = windowsCanBePlaced();
    const auto saved = remembered ? SavedMainWindow::load(*settings_) : std::nullopt;
    // The screens and the decoration as the window is made: a decoration Qt
    // tells once the window is shown may differ from this estimate.
    const std::vector<WindowFrame> areas =
        remembered ? visibleScreenAreas() : std::vector<WindowFrame>{};
    const FrameMargins estimated = windowDecoration(nullptr, placeable);
    QVariantMap initial;
    if (!remembered) {
        initial.insert(QStringLiteral("width"),
                       size ? static_cast<int>(size->width) : defaultWidth);
        initial.insert(QStringLiteral("height"),
                       size ? static_cast<int>(size->height) : defaultHeight);
    } else {
        const WindowFrame opening = openingFrame(saved, areas, placeable, estimated);
        initial.insert(QStringLiteral("width"), static_cast<int>(std::lround(opening.width)));
        initial.insert(QStringLiteral("height"), static_cast<int>(std::lround(opening.height)));
        // A first launch is placed by the window manager, on the screen it
        // chooses; a window that was left somewhere goes back there.
        if (saved && placeable && !areas.empty()) {
            initial.insert(QStringLiteral("x"), static_cast<int>(std::lround(opening.x)));
            initial.insert(QStringLiteral("y"), static_cast<int>(std::lround(opening.y)));
        }
        if (saved && saved->maximized && visible)
            initial.insert(QStringLiteral("visibility"), QWindow::Maximized);
    }
    if (!visible) initial.insert(QStringLiteral("visible"), false);
    if (mainRoutes_)
        initial.insert(QStringLiteral("routes"), QVariant::fromValue(mainRoutes_.data()));
    QQuickWindow* window = OrvoUI::App::openMainWindow(engine_, initial);
    if (!window) return nullptr;
    main_ = window;
    // Whether the overlay is what is left of the app follows this window.
    connect(window, &QWindow::visibleChanged, this, &AppShell::updateOverlaySurface);
    if (remembered) {
        // Shown, the window tells the decoration Qt draws around it; one
        // that is not the one it was fitted with is fitted anew.
        const FrameMargins decoration = windowDecoration(window, placeable);
        if (window->isVisible() && window->windowStates() == Qt::WindowNoState &&
            decoration != estimated) {
            const WindowFrame refitted = openingFrame(saved, areas, placeable, decoration);
            window->resize(int(std::lround(refitted.width)), int(std::lround(refitted.height)));
        }
        frameKeeper_ = new MainWindowFrameKeeper(window, settings_, placeable);
    }
    if (setup_.options.windowOrigin)
        UITestWindowPlacement::install(window, *setup_.options.windowOrigin);
    installMenuBar(window);
    window->installEventFilter(this);
    // Which screen the first frame shows, and the first frame after each
    // change of screen: the window tests read it. Said as the frame
    // arrives, ahead of the work that waited for it, so that the line's
    // time is the frame's. A threaded render loop swaps on its own thread,
    // and the window's thread may then be held by the window system's next
    // expose frame before a queued line would reach it: the screens are
    // read at the frame's sync, while the window's thread waits, and said
    // from the swap on whichever thread it runs.
    const auto shown = std::make_shared<ShownScreens>();
    connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [window, shown] { shown->synced(window); }, Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, window, [window, shown] { shown->swapped(window); },
        Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, this, &AppShell::sayFirstFrame,
            Qt::SingleShotConnection);
    // The icon theme is searched once the first frame is on the screen, on
    // a turn of its own after the frame's other work: the search walks
    // every folder of the theme and its parents, and until it ends the
    // window shows the mark it was opened with.
    connect(
        this, &AppShell::firstFrame, this, [] { QGuiApplication::setWindowIcon(windowIcon()); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    connectChanged(*model_, window, [shown](OrvoUI::Model::AppModelTopic topic) {
        if (topic == OrvoUI::Model::AppModelNavigationTopic::screen) shown->arm();
    });
    return window;
}

void AppShell::installMenuBar(QQuickWindow* window) {
    if (!commands_) {
        commands_ = new OrvoUI::App::OrvoCommands(model_, this);
        commands_->quit = [this] { userQuit(); };
    }
    QQmlComponent component(&engine_, moduleFile(menuBarFile, "App/Window"));
    QObject* bar = component.createWithInitialProperties(
        {{QStringLiteral("commands"), QVariant::fromValue(commands_)}});
    if (!bar) {
        shellLog().error("cannot make the menu bar: {}",
                         platform::pub(component.errorString().toStdString()));
        return;
    }
    bar->setParent(window);
    window->setProperty("menuBar", QVariant::fromValue(qobject_cast<QQuickItem*>(bar)));
}

void AppShell::showMainWindow(const LaunchActivation& activation) {
    if (!main_) {
        openMainWindow();
        endLaunch(activation);
        return;
    }
    if (frameKeeper_) frameKeeper_->fitToScreens();
    bringForwardForLaunch(*main_, activation);
}

InstanceState AppShell::perform(InstanceAction action, const LaunchActivation& activation) {
    using OrvoUI::Model::RecordingTrigger;
    switch (action) {
        case InstanceAction::show:
            showMainWindow(activation);
            break;
        case InstanceAction::startRecording:
            // Asked to record, a paused recording goes on.
            if (liveOf(*model_).state() == LiveState::paused)
                recordingOf(*model_).resumeRecording();
            else if (liveOf(*model_).state() == LiveState::idle)
                recordingOf(*model_).startRecording(RecordingTrigger::shortcut);
            break;
        case InstanceAction::stopRecording:
            if (recordingOf(*model_).isRecordingActive())
                recordingOf(*model_).stopRecording();
            else
                recordingOf(*model_).cancelPendingStart();
            break;
        case InstanceAction::toggleRecording:
            recordingOf(*model_).toggleRecording(RecordingTrigger::shortcut);
            break;
    }
    // A recording asked for from the desktop brings no window forward; the
    // launcher stops waiting for one all the same.
    if (action != InstanceAction::show) endLaunch(activation);
    return recordingState();
}

InstanceState AppShell::answer(InstanceAction action, const LaunchActivation& activation) {
    const bool wasIdle = liveOf(*model_).state() == LiveState::idle;
    const InstanceState state = perform(action, activation);
    // A start that was asked for and did not happen is the asker's failure
    // too, with the reason the toast gives.
    const bool startAsked =
        action == InstanceAction::startRecording || action == InstanceAction::toggleRecording;
    if (!startAsked || !wasIdle || state != "idle") return state;
    if (const auto failure = liveOf(*model_).failure()) throw InstanceRefusal(*failure);
    if (const auto& blocked = recordingOf(*model_).startBlockedReason.get())
        throw InstanceRefusal(std::string(OrvoUI::Model::AppModelRecording::startRefusedPrefix) +
                              *blocked);
    return state;
}

InstanceState AppShell::recordingState() const {
    if (OrvoUI::Model::isFinishingOf(*model_)) return "saving";
    switch (liveOf(*model_).state()) {
        case LiveState::recording:
            return "recording";
        case LiveState::paused:
            return "paused";
        case LiveState::idle:
            break;
    }
    return recordingOf(*model_).pendingStart.get() ? "starting" : "idle";
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_.data() && event->type() == QEvent::Close) mainWindowClosing();
    QQuickWindow* panel = trayPanel_;
    if (panel && watched == panel) {
        if (event->type() == QEvent::Expose && panel->isExposed() && !trayPanelGrabbed_) {
            // Only a window on the screen can take the pointer and the
            // keys; with them, a press anywhere reaches the panel.
            const bool mouse = panel->setMouseGrabEnabled(true);
            const bool keys = panel->setKeyboardGrabEnabled(true);
            trayPanelGrabbed_ = mouse || keys;
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<const QMouseEvent*>(event);
            if (!QRectF(QPointF(0, 0), QSizeF(panel->size())).contains(press->position())) {
                trayPanelLeft();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppShell::mainWindowClosing() {
    const bool trayShown = tray_ && tray_->isAvailable();
    if (recordingOf(*model_).isRecordingActive()) {
        if (trayShown) {
            tray_->showMessage(QString::fromUtf8(stillRecordingTitle),
                               QString::fromUtf8(stillRecordingText));
        } else {
            // Without a tray the overlay is what is left of the app.
            recordingWithoutWindow_ = true;
            if (!navigationOf(*model_).overlay.get())
                navigationOf(*model_).showOverlay(OverlayMode::standard);
        }
        return;
    }
    if (!trayShown) userQuit();
}

void AppShell::requestQuit() {
    quitRequested_ = true;
    modelSetupOf(*model_).stopModelWork();
    if (setup_.requestQuit) setup_.requestQuit();
}

void AppShell::userQuit() {
    if (!modelSetupOf(*model_).modelWorkRunning()) {
        requestQuit();
        return;
    }
    if (askingToStop_) return;
    askingToStop_ = true;
    const std::uint64_t asked = ++stopQuestion_;
    auto answer = [shell = QPointer<AppShell>(this), asked](bool stop) {
        // A question withdrawn when its work ended was answered by the quit.
        if (!shell || !shell->askingToStop_ || shell->stopQuestion_ != asked) return;
        shell->askingToStop_ = false;
        if (stop) {
            shell->requestQuit();
            return;
        }
        // A close that would have quit leaves no way back otherwise.
        const bool trayShown = shell->tray_ && shell->tray_->isAvailable();
        if (!trayShown && shell->main_ && !shell->main_->isVisible()) shell->showMainWindow();
    };
    if (setup_.askToStopModelWork) {
        setup_.askToStopModelWork(std::move(answer));
        return;
    }
    // A copy from a folder is no download: the question names what stops.
    const auto& setup = modelSetupOf(*model_);
    const bool copying = setup.speechImportRunning() && !setup.modelSetup.get().isRunning();
    auto* box = new QMessageBox(
        QMessageBox::Question, QString::fromUtf8(copying ? stopImportTitle : stopModelWorkTitle),
        QString::fromUtf8(copying ? stopImportText : stopModelWorkText), QMessageBox::NoButton);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* stop =
        box->addButton(QString::fromUtf8(stopModelWorkAction), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    connect(box, &QMessageBox::finished, this,
            [box, stop, answer]() mutable { answer(box->clickedButton() == stop); });
    stopBox_ = box;
    box->open();
}

void AppShell::modelWorkChanged() {
    if (!askingToStop_ || modelSetupOf(*model_).modelWorkRunning()) return;
    // The download the question names finished, failed or was stopped
    // behind it: nothing is left to stop, and the user asked to quit.
    askingToStop_ = false;
    if (stopBox_) stopBox_->close();
    requestQuit();
}

void AppShell::liveStateChanged() {
    updateTray();
    // The overlay follows a recording: once it ends, however it was stopped
    // (the overlay's Stop, the main window, another launch's
    // --stop-recording), its dot, clock and controls would show a recording
    // that is no more.
    const bool live = liveOf(*model_).state() != LiveState::idle;
    if (std::exchange(recordingWasLive_, live) && !live && navigationOf(*model_).overlay.get())
        navigationOf(*model_).showOverlay(std::nullopt);
    // A recording that went on with no window to come back to ends in the
    // window again, showing what was recorded, unless the app is quitting.
    if (liveOf(*model_).state() != LiveState::idle || !recordingWithoutWindow_) return;
    recordingWithoutWindow_ = false;
    if (!quitRequested_) showMainWindow();
}

void AppShell::setOverlayContent(QQmlComponent* component) {
    overlayContentFile_ = nullptr;
    overlayContent_ = component;
    if (overlay_ && component) overlay_->setProperty("content", QVariant::fromValue(component));
}

void AppShell::setTrayPanelContent(QQmlComponent* component) {
    trayPanelContentFile_ = nullptr;
    trayPanelContent_ = component;
    if (trayPanel_ && component) trayPanel_->setProperty("content", QVariant::fromValue(component));
}

QQuickWindow* AppShell::createWindow(const char* file, QQmlComponent* content) {
    QQmlComponent component(&engine_, moduleFile(file, "App/Window"));
    QObject* made = component.create();
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        shellLog().error("cannot open the window {}: {}", platform::pub(file),
                         platform::pub(component.errorString().toStdString()));
        delete made;
        return nullptr;
    }
    if (content) window->setProperty("content", QVariant::fromValue(content));
    return window;
}

void AppShell::overlayChanged() {
    const auto mode = navigationOf(*model_).overlay.get();
    if (!mode) {
        const bool wasOnly = overlay_ && overlayIsOnlySurface();
        closeOverlay();
        // Put away while it was all that was left (also by the Stop that
        // ends its recording), the overlay would leave the app with no
        // window and no icon to come back by: a recording that nothing can
        // stop, or an app that only another launch reaches.
        if (wasOnly && !quitRequested_) showMainWindow();
        return;
    }
    openOverlay(*mode);
}

void AppShell::trayAvailabilityChanged() {
    updateOverlaySurface();
    // A tray that comes hides nothing: a window the user has open stays.
    if (tray_->isAvailable() || quitRequested_) return;
    // The icon was the way back into an app hidden in the tray. A shown
    // overlay now is that way (above), and putting it away brings the main
    // window back; with nothing else shown, the main window comes back now.
    if (main_ && !main_->isVisible() && !overlay_) showMainWindow();
}

bool AppShell::overlayIsOnlySurface() const {
    const bool trayShown = tray_ && tray_->isAvailable();
    return !trayShown && !(main_ && main_->isVisible());
}

void AppShell::updateOverlaySurface() {
    QQuickWindow* overlay = overlay_;
    if (!overlay) return;
    const bool only = overlayIsOnlySurface();
    overlay->setProperty("onlySurface", only);
    // A floating panel is no window to switch to, unless it is the one
    // way back into the app.
    keepOutOfWindowLists(*overlay, !only);
}

void AppShell::openOverlay(OverlayMode mode) {
    const QString name = QString::fromUtf8(std::string(OrvoUI::Model::rawValue(mode)));
    if (overlay_) {
        overlay_->setProperty("mode", name);
        return;
    }
    if (const char* file = std::exchange(overlayContentFile_, nullptr))
        overlayContent_ = compile(file, "Surfaces");
    QQuickWindow* window = createWindow("OverlayWindow.qml", overlayContent_);
    if (!window) return;
    overlay_ = window;
    updateOverlaySurface();
    window->setProperty("mode", name);
    // The content's corners follow its mode.
    cutCorners(window);
    // Placed by its background once shown: at the anchor saved for its
    // screen, else at the top right.
    installOverlayAnchor(window);
    window->show();
}

void AppShell::cutCorners(QQuickWindow* window) {
    auto mask = [window] {
        window->setMask(roundedMask(window->size(), window->property("cornerRadius").toReal()));
    };
    connect(window, &QWindow::widthChanged, window, mask);
    connect(window, &QWindow::heightChanged, window, mask);
    // Qt turns the mask into device pixels when it is set, at the scale of
    // that moment. Moved onto a screen of another scale, or left on one
    // whose scale changed, the window keeps its size in points, so nothing
    // above fires and the cut would keep its old size in pixels. It is set
    // again once the change is through: while Qt tells of the new screen,
    // the window's size is still its old one in pixels read at the new scale.
    auto screenWatch = std::make_shared<QPointer<QObject>>();
    auto follow = [window, mask, screenWatch](QScreen* screen) {
        delete screenWatch->data();
        *screenWatch = new QObject(window);
        if (!screen) return;
        for (auto changed :
             {&QScreen::logicalDotsPerInchChanged, &QScreen::physicalDotsPerInchChanged})
            connect(screen, changed, screenWatch->data(), mask, Qt::QueuedConnection);
    };
    connect(window, &QWindow::screenChanged, window, follow);
    connect(window, &QWindow::screenChanged, window, mask, Qt::QueuedConnection);
    follow(window->screen());
    mask();
}

void AppShell::installOverlayAnchor(QQuickWindow* window) {
    QQmlComponent component(&engine_, moduleFile("Overlay/OverlayWindowAnchor.qml", "Surfaces"));
    QObject* made = component.beginCreate(engine_.rootContext());
    auto* view = qobject_cast<OrvoUI::Surfaces::OverlayAnchorView*>(made);
    if (!view) {
        shellLog().error("cannot make the overlay's background: {}",
                         platform::pub(component.errorString().toStdString()));
        delete made;
        return;
    }
    view->setParent(window);
    view->setExposesDisplay(setup_.options.uiTesting);
    QQuickItem* root = window->contentItem();
    const QList<QQuickItem*> content = root->childItems();
    view->setParentItem(root);
    // Beneath the content: its controls keep their presses, and a press
    // anywhere else drags the window.
    if (!content.isEmpty()) view->stackBefore(content.first());
    component.completeCreate();
    auto fit = [view, root] { view->setSize(root->size()); };
    connect(root, &QQuickItem::widthChanged, view, fit);
    connect(root, &QQuickItem::heightChanged, view, fit);
    fit();
    view->setServices(settings_, environmentOf(*model_).executor);
}

void AppShell::closeOverlay() {
    if (!overlay_) return;
    overlay_->close();
    overlay_->deleteLater();
    overlay_ = nullptr;
}

void AppShell::updateTray() {
    if (!tray_) return;
    tray_->setRecording(liveOf(*model_).state() != LiveState::idle);
}

void AppShell::updateTrayScheme() {
    if (!tray_) return;
    const auto& environment = *OrvoUI::DesignSystem::Environment::of(engine_);
    const ColorScheme scheme =
        trayPanelScheme(environment.overrides().colorScheme, environment.desktopColorScheme());
    if (trayScheme_ != scheme) {
        trayScheme_ = scheme;
        tray_->setPanelScheme(scheme);
    }
    const QPalette menu = trayMenuPalette(environment.values());
    if (trayMenuPalette_ != menu) {
        trayMenuPalette_ = menu;
        tray_->setMenuPalette(menu);
    }
}

void AppShell::toggleTrayPanel(std::optional<QRect> at) {
    if (trayPanel_ && trayPanel_->isVisible()) {
        closeTrayPanel();
        return;
    }
    const auto left = std::exchange(trayPanelLeftAt_, std::nullopt);
    if (left && environmentOf(*model_).executor.now() - *left < sameClickSeconds) return;
    openTrayPanel(at);
}

void AppShell::closeTrayPanel() {
    QQuickWindow* panel = trayPanel_;
    if (!panel || !panel->isVisible()) return;
    if (trayPanelGrabbed_) {
        panel->setMouseGrabEnabled(false);
        panel->setKeyboardGrabEnabled(false);
        trayPanelGrabbed_ = false;
    }
    panel->hide();
}

void AppShell::trayPanelLeft() {
    if (!trayPanel_ || !trayPanel_->isVisible()) return;
    trayPanelLeftAt_ = environmentOf(*model_).executor.now();
    closeTrayPanel();
}

void AppShell::watchTrayPanel(QQuickWindow* panel) {
    panel->installEventFilter(this);
    connect(panel, &QWindow::activeChanged, this, [this, panel] {
        if (!panel->isActive()) trayPanelLeft();
    });
    // A panel whose monitor is unplugged would stay open where nobody sees
    // it, holding the pointer and the keys until the next click.
    connect(qGuiApp, &QGuiApplication::screenRemoved, panel, [this, panel](QScreen* screen) {
        if (panel->screen() == screen || screen->geometry().intersects(panel->geometry()))
            closeTrayPanel();
    });
    // The window system may instead move it onto another screen, or change
    // its screen's size or place, leaving it where no screen shows it: as
    // lost as on an unplugged monitor.
    auto offScreen = [this, panel] {
        const QRect frame = panel->geometry();
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->geometry().intersects(frame)) return;
        closeTrayPanel();
    };
    auto screenWatch = std::make_shared<QPointer<QObject>>();
    auto follow = [panel, offScreen, screenWatch](QScreen* screen) {
        delete screenWatch->data();
        *screenWatch = new QObject(panel);
        if (screen) connect(screen, &QScreen::geometryChanged, screenWatch->data(), offScreen);
    };
    connect(panel, &QWindow::screenChanged, panel, follow);
    connect(panel, &QWindow::screenChanged, panel, offScreen);
    follow(panel->screen());
}

void AppShell::openTrayPanel(std::optional<QRect> at) {
    if (!trayPanel_) {
        if (const char* file = std::exchange(trayPanelContentFile_, nullptr))
            trayPanelContent_ = compile(file, "Surfaces");
        trayPanel_ = createWindow("TrayPopupWindow.qml", trayPanelContent_);
        if (!trayPanel_) return;
        cutCorners(trayPanel_);
        watchTrayPanel(trayPanel_);
    }
    QQuickWindow* panel = trayPanel_;
    // Placed by the height of what it shows now: the recording section and
    // the idle one differ, and the panel was hidden while it changed.
    layOutHidden(panel);
    const QPoint anchor = at ? at->bottomLeft() + QPoint(0, 1) : QCursor::pos();
    QPoint place = anchor;
    if (const QScreen* screen = QGuiApplication::screenAt(anchor)) {
        const QRect area = screen->availableGeometry();
        // A tray at the bottom of the screen: above the icon.
        if (place.y() + panel->height() > area.bottom() + 1)
            place.setY((at ? at->top() : anchor.y()) - panel->height());
        place.setX(std::clamp(place.x(), area.left(),
                              std::max(area.left(), area.right() + 1 - panel->width())));
        place.setY(std::clamp(place.y(), area.top(),
                              std::max(area.top(), area.bottom() + 1 - panel->height())));
    }
    panel->setPosition(place);
    panel->show();
    panel->requestActivate();
}

void AppShell::installQuitSignals() {
    static bool installed = false;
    if (installed) return;
    if (::pipe2(quitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        shellLog().error("cannot watch for quit signals");
        return;
    }
    installed = true;
    quitSignals_ = new QSocketNotifier(quitSignalPipe[0], QSocketNotifier::Read, this);
    connect(quitSignals_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(quitSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        requestQuit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // The terminal Orvo was started from closing: the recording and the
    // library close as on any other quit.
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace Orvo
