#include "Orvo/Process.h"

#include "Error/ExceptionTypeName.h"
#include "Files/Files.h"
#include "Log/Log.h"
#include "Orvo/AppEnvironment.h"
#include "Orvo/AppLifecycle.h"
#include "Orvo/AppShell.h"
#include "Orvo/FirstFrameWork.h"
#include "Orvo/GlobalShortcuts/ToggleRecordingCommand.h"
#include "Orvo/LaunchOptions.h"
#include "Orvo/ModelHooks.h"
#include "Orvo/ResidentMemory.h"
#include "Orvo/SharedGLContext.h"
#include "Orvo/SingleInstance.h"
#include "Orvo/UpdateStartup.h"
#include "OrvoRuntime/BeginAhead.h"
#include "OrvoRuntime/QtMainExecutor.h"
#include "OrvoStore/LibraryDrive.h"
#include "OrvoStore/OrvoStore.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/QmlModules.h"
#include "OrvoUI/App/ScreenModels/WebSummaryPreview.h"
#include "OrvoUI/App/Window/PluginsAhead.h"
#include "OrvoUI/App/Window/TypesAhead.h"
#include "OrvoUI/DesignSystem/BrandImages.h"
#include "OrvoUI/DesignSystem/Components/WindowActions.h"
#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/IconGlyph.h"
#include "OrvoUI/DesignSystem/LateCommitGuard.h"
#include "OrvoUI/DesignSystem/TitleBarDoubleClick.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"
#include "OrvoUI/Screens/Mermaid/MermaidDiagramState.h"
#include "OrvoUI/Screens/WebSummary/WebEngineModule.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"
#include "PulseAudio/PulseContext.h"

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

ORVO_IMPORT_QML_MODULES()

namespace Orvo {

namespace {

// Qt's messages go on as they would while the application object is made;
// a fatal one there means that no platform could open the display that is
// named (a stale DISPLAY in ssh or tmux), where Qt would abort. The run says
// so in one line and fails as it does without a display.
QtMessageHandler messagesBeforeTheApplication = nullptr;

void displayUnreachable(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (messagesBeforeTheApplication)
            messagesBeforeTheApplication(type, context, text);
        else
            std::cerr << qFormatLogMessage(type, context, text).toStdString() << std::endl;
        return;
    }
    std::cerr << "Orvo needs a graphical session: the display named by DISPLAY / "
                 "WAYLAND_DISPLAY cannot be reached"
              << std::endl;
    std::_Exit(1);
}

// How the windows draw, as chosen before the application object; said once
// the run holds its library, since a launch that hands over draws nothing.
std::optional<WindowDrawingChoice> preparedDrawing;

// Whether the composition root opens a library of the user's for these
// options, one another process could hold: sample data opens none, and a
// UI test without a library of its own gets a fresh temporary one.
bool opensUsersLibrary(const LaunchOptions& options) {
    return !options.forceSample && (options.storeRoot || !options.uiTesting);
}

// That library's folder; none when there is no folder for it, where the
// library falls back to a temporary one.
std::optional<std::filesystem::path> lockedLibraryFolder(const LaunchOptions& options) {
    if (!opensUsersLibrary(options)) return std::nullopt;
    if (options.storeRoot) return options.storeRoot;
    try {
        return OrvoStore::OrvoStore::defaultRoot();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The command the desktop's keyboard settings can run for the start key:
// this program as the installed desktop entry names it.
std::string toggleRecordingCommandOfThisProgram() {
    std::vector<std::filesystem::path> folders;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        folders.emplace_back(folder.toStdString());
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return toggleRecordingCommand(folders, error ? std::filesystem::path("orvo") : self);
}

// The step and the errno are the system's words and public; the folder is
// the user's and stays private.
void logLockFailure(std::string_view library, const std::filesystem::path& folder,
                    const std::exception& error) {
    const auto& log = platform::appLogger("app");
    const auto* file = dynamic_cast<const platform::files::FileError*>(&error);
    const std::string path = file ? file->path().string() : folder.string();
    const auto what = platform::files::logDescription(error);
    log.error("{} cannot be locked: {} at {}", platform::pub(std::string(library)),
              platform::pub(what ? *what : platform::exceptionTypeName(error)), path);
}

}  // namespace

int runApplication(int& argc, char** argv, const LaunchOptions& options) {
    ResidentMemory::limitHeaps();
    const EntryRequest request = EntryRequest::parse(std::vector<std::string>(argv, argv + argc));
    // Before the library is opened, and so before its recovery: a library
    // that another Orvo holds is that Orvo's to show and to record into.
    std::optional<LibraryLock> lock;
    // Where the library's drive was, for a launch without it: UI tests'
    // libraries are their own and leave nothing behind.
    const std::optional<std::filesystem::path> driveMemory =
        options.uiTesting ? std::nullopt : OrvoStore::LibraryDrive::defaultMemory();
    const auto folder = lockedLibraryFolder(options);
    // Looked at once: the composition root opens the library at the same
    // folder and takes this answer.
    std::optional<OrvoStore::LibraryDrive::Look> driveLook;
    if (folder) driveLook = OrvoStore::LibraryDrive(driveMemory).look(*folder);
    // Claims the library at `place` for this run; the status to end with
    // when another Orvo holds it and was asked (or could not be).
    const auto claimAt = [&](const std::filesystem::path& place,
                             const std::string& words) -> std::optional<int> {
        ClaimSetup claim;
        claim.action = request.action;
        claim.place = words;
        claim.handOver = [&argc, argv](const LibraryLock::Holder& holder, InstanceAction action) {
            return handOver(holder, action, launchActivation(processEnvironment()), argc, argv);
        };
        LibraryClaim claimed = claimLibrary(place, claim, std::cout, std::cerr);
        if (!claimed.lock) return claimed.status;
        lock = std::move(claimed.lock);
        return std::nullopt;
    };
    bool onTemporaryLibrary = opensUsersLibrary(options) && !folder;
    if (driveLook && driveLook->absent) {
        // Nothing is made at the place of a library whose drive is not
        // mounted, not even its lock; the composition root falls back to a
        // temporary library and says so.
        platform::appLogger("app").error("the library's drive is not mounted at {}",
                                         folder->string());
        onTemporaryLibrary = true;
    } else if (folder) {
        try {
            // Nothing, not even the lock, is made where the database cannot be.
            OrvoStore::OrvoStore::checkDatabasePath(*folder);
            if (const auto status = claimAt(*folder, {})) return *status;
        } catch (const std::exception& error) {
            // A library whose lock cannot be made cannot be opened either;
            // the composition root falls back to a temporary one.
            logLockFailure("the library", *folder, error);
            onTemporaryLibrary = true;
        }
    }
    // An Orvo on a temporary library is the one that launches which cannot
    // claim their library either hand their action to: a second one would
    // scatter the recordings over windows, each lost when it closes.
    if (const auto place =
            onTemporaryLibrary ? temporaryLibraryClaimFolder(processEnvironment()) : std::nullopt) {
        try {
            if (const auto status = claimAt(*place, std::string(temporaryLibraryPlace)))
                return *status;
        } catch (const std::exception& error) {
            logLockFailure("the temporary library", *place, error);
        }
    }
    // Without a display Qt would abort making the application object; a
    // launch that handed its action over needed none.
    if (const auto reason =
            missingDisplay(processEnvironment(), std::vector<std::string>(argv, argv + argc))) {
        std::cerr << *reason << '\n';
        return 1;
    }
    // Our design system draws every control; the Basic style is the one
    // that brings no look of its own.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    ResidentMemory::sizeTextureAtlas();
    if (preparedDrawing) {
        platform::appLogger("app").info(
            "{} ({})",
            platform::pub(preparedDrawing->drawing == WindowDrawing::software
                              ? "windows draw in software"
                              : "windows draw with OpenGL"),
            platform::pub(preparedDrawing->reason));
    }
    SharedGLContext sharedContext;
    messagesBeforeTheApplication = qInstallMessageHandler(displayUnreachable);
    QApplication app(argc, argv);
    qInstallMessageHandler(messagesBeforeTheApplication);
    // Qt has called setlocale(LC_ALL, ""); Qt's documented remedy keeps printf and strtod on
    // the decimal point that stored files, CSS and wire values use, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    const OrvoUI::DesignSystem::LateCommitGuard lateCommits(app);
    QApplication::setApplicationName(QStringLiteral("Orvo"));
    QApplication::setOrganizationName(QStringLiteral("Orvo"));
    // The installed desktop entry's name: launchers and Wayland compositors
    // match the window to its entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVO_APP_ID));
    platform::pulse::PulseContext::setApplicationID(ORVO_APP_ID);
    // The session bus, connected beside the engine's start below: it takes a
    // few round trips to the bus daemon. The process's one connection is made
    // by whichever thread asks first; the others wait for it.
    const std::future<void> sessionBus =
        OrvoRuntime::beginAhead([] { QDBusConnection::sessionBus(); });
    // Loads the GL driver beside the model and the QML, for the window and
    // the web views.
    const bool openGL = !preparedDrawing || preparedDrawing->drawing == WindowDrawing::openGL;
    if (openGL) sharedContext.startMaking();
    // Beside the model, like the GL driver; install() below waits for them.
    OrvoUI::DesignSystem::Fonts::startInstalling();
    // The window's and the tray's icons, which the first frame shows.
    OrvoUI::DesignSystem::BrandImages::readAhead();
    // The plugins of the Qt modules the first frame imports: loading them
    // would hold up the engine's loading thread below, which finds them
    // loaded instead.
    const OrvoUI::App::PluginsAhead pluginsAhead(AppShell::firstFrameModules());
    // Made now, so that its loading thread compiles the first frame's QML
    // and the modules it imports while the main thread builds the model. It
    // goes at engineGoesFirst below: after the shell and the lifecycle,
    // ahead of the diagrams, the bridge and the model it shows.
    std::optional<QQmlApplicationEngine> engineSlot(std::in_place);
    OrvoUI::App::TypesAhead typesAhead(*engineSlot, AppShell::firstFrameImports(),
                                       AppShell::firstFrameFiles());
    if (!typesAhead.importError().isEmpty()) {
        platform::appLogger("app").error("the first frame's modules did not import ahead: {}",
                                         platform::pub(typesAhead.importError().toStdString()));
    }
    // Served from here on, so that a launch in the middle of this one's
    // start waits for it instead of finding no one; its calls are answered
    // once the window is up. Only a run that holds its library, or the
    // temporary library's claim, can be found by a later launch; the others
    // leave the bus and its name alone.
    if (sessionBus.valid()) sessionBus.wait();
    std::optional<InstanceService> instance;
    if (lock) {
        instance.emplace();
        lock->announce(instance->connectionName());
    }
    OrvoRuntime::QtMainExecutor executor;
    OrvoUI::DesignSystem::QtWindowActions windowActions;
    OrvoUI::DesignSystem::PortalTitleBarSettings titleBarSettings;
    // The services and the model, built once for the run; the bridge
    // outlives the engine that shows it.
    AppEnvironment environment(executor);
    // An installed update quits through the app's own path, then the new
    // build replaces this process once the loop has ended. The update engine
    // is made with the model, before the lifecycle its quit goes through.
    UpdateStartup::Relaunch relaunch;
    auto quitForRelaunch = std::make_shared<std::function<void()>>();
    AppEnvironment::Dependencies dependencies;
    dependencies.libraryDriveMemory = driveMemory;
    dependencies.libraryDriveLook = driveLook;
    dependencies.relaunch = relaunch.hook([quitForRelaunch] {
        if (*quitForRelaunch) (*quitForRelaunch)();
    });
    // What can wait for the window waits for its first frame.
    const auto firstFrameWork = std::make_shared<FirstFrameWork>();
    dependencies.afterFirstFrame = FirstFrameWork::deferrer(firstFrameWork);
    // The engine's loading thread, compiling ahead, waits on this thread.
    dependencies.between = [&typesAhead] { typesAhead.serve(); };
    const auto settings = std::make_shared<OrvoUI::Model::FileSettings>(
        options.settingsFile(OrvoUI::Model::FileSettings::userFile()));
    const auto model =
        environment.makeModel(processEnvironment(), settings, std::move(dependencies));
    tellSettingsFileProblems(*settings, model);
    OrvoUI::App::AppBridge bridge(model);
    // Views leave what the first frame does not show for after it.
    bridge.setLaunching(true);
    firstFrameWork->defer([&bridge] { bridge.setLaunching(false); });
    // Summaries' diagrams are drawn on the web engine, which the first
    // diagram to draw loads; like the bridge, they outlive the engine.
    OrvoUI::Screens::MermaidRenderers diagrams(
        executor, OrvoUI::Screens::WebEngine::mermaidRendererFactory(executor));
    // Before the engine makes anything.
    OrvoUI::DesignSystem::Fonts::install();
    // The shell below waits for the engine's loading thread, which is still
    // compiling; meanwhile the main thread readies the fonts that the first
    // frame lays out and draws in, and keeps answering that thread.
    OrvoUI::DesignSystem::Fonts::prepare(AppShell::firstFrameFonts(AppShell::viewScale(*model)),
                                         [&typesAhead] { typesAhead.serve(); });
    OrvoUI::DesignSystem::IconGlyph::prepare();
    const auto engineGoesFirst = qScopeGuard([&engineSlot] { engineSlot.reset(); });
    QQmlApplicationEngine& engine = *engineSlot;
    OrvoUI::App::AppBridge::install(engine, bridge);
    OrvoUI::Screens::AppDiagrams::install(engine, diagrams);
    OrvoUI::DesignSystem::attachViewExecutor(engine, executor);
    OrvoUI::DesignSystem::attachWindowActions(engine, windowActions);
    OrvoUI::DesignSystem::attachTitleBarSettings(engine, titleBarSettings);
    // Every quit, whoever asks, goes through the lifecycle's one path.
    AppLifecycle::Setup lifecycleSetup;
    if (const auto& client = environment.analytics())
        lifecycleSetup.analytics = AppLifecycle::Analytics::of(client);
    lifecycleSetup.launchedAsLoginItem =
        AppLifecycle::launchKind(std::vector<std::string>(argv, argv + argc)) ==
        OrvoAnalytics::AnalyticsEvent::LaunchKind::loginItem;
    lifecycleSetup.endEventLoop = [] { QCoreApplication::exit(0); };
    AppLifecycle lifecycle(executor, model, std::move(lifecycleSetup));
    *quitForRelaunch = [&lifecycle] { lifecycle.requestQuit(); };
    AppShell::Setup shellSetup;
    shellSetup.options = options;
    shellSetup.tray = systemTrayIcon();
    shellSetup.globalShortcuts = portalGlobalShortcuts(QDBusConnection::sessionBus());
    shellSetup.toggleRecordingCommand = toggleRecordingCommandOfThisProgram();
    shellSetup.requestQuit = [&lifecycle] { lifecycle.requestQuit(); };
    shellSetup.handleQuitSignals = true;
    shellSetup.settings = settings;
    AppShell shell(engine, model, std::move(shellSetup));
    QObject::connect(
        &shell, &AppShell::firstFrame, &shell,
        [firstFrameWork, &typesAhead] {
            typesAhead.release();
            firstFrameWork->shown();
        },
        Qt::SingleShotConnection);
    // What building the first screen freed goes back on the turn after its
    // frame; a library read in pages gives back its reading's once it is in.
    QObject::connect(
        &shell, &AppShell::firstFrame, &shell,
        [] {
            QMetaObject::invokeMethod(qApp, &ResidentMemory::releaseFreedPages,
                                      Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    shell.installSurfaces();
    if (openGL) sharedContext.install();
    QQuickWindow* window = shell.openAtLaunch(request.loginItem);
    if (!window) return 1;
    windowActions.registerMainWindow(window);
    // A first frame shown is the new build's proof that it starts; until
    // then an update stays ready to be undone.
    QObject::connect(
        &shell, &AppShell::firstFrame, &shell, [] { UpdateStartup::confirmStarted(); },
        Qt::SingleShotConnection);
    lifecycle.didFinishLaunching();
    // This launch's own action, as if it had been handed over, ahead of
    // any that later launches handed over meanwhile.
    if (request.action && *request.action != InstanceAction::show) shell.perform(*request.action);
    if (instance)
        instance->setHandler([&shell](InstanceAction action, const LaunchActivation& activation) {
            return shell.answer(action, activation);
        });
    const int status = QApplication::exec();
    if (instance) instance->setHandler(nullptr);
    *quitForRelaunch = nullptr;
    lifecycle.finishRun();
    relaunch.execIfRequested();
    return status;
}

namespace {

// Before any application object: the web engine shares its GL contexts
// with Qt Quick's. The snapshot mode draws no web pages. The app makes the
// shared context itself, off the main thread, and opens the web engine
// module only when a web summary is first shown; the web preview shows web
// pages from its start, so it opens the module here and lets the engine set
// itself up.
void prepareWebEngine(EntryMode mode) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (mode == EntryMode::application) {
        preparedDrawing = chooseWindowDrawing(processEnvironment());
        prepareDeferredWebEngine(preparedDrawing->drawing);
    } else if (mode != EntryMode::snapshot) {
        if (const auto* engine = OrvoUI::Screens::WebEngine::parts())
            engine->initializeBeforeApplication();
    }
}

void prepareMode(EntryMode mode) {
    prepareWebEngine(mode);
    // Screenshots draw the same on every machine: offscreen, in software.
    if (mode == EntryMode::snapshot) OrvoUI::Snapshot::SnapshotRenderer::prepareProcess();
}

}  // namespace

int runProcess(int argc, char** argv, EntryRenderers renderers) {
    platform::files::fillStandardDescriptors();
    static int qtArgc = 0;
    qtArgc = argc;
    if (!renderers.beforeApplication) renderers.beforeApplication = prepareMode;
    if (!renderers.webPreview) renderers.webPreview = OrvoUI::App::WebSummaryPreview::renderAll;
    if (!renderers.snapshot) {
        renderers.snapshot = [](const std::filesystem::path& folder,
                                const std::vector<OrvoUI::Model::SizeClass>& classes,
                                const std::optional<std::string>& filter,
                                const EntryRenderers::Log& log) {
            // The rest of the scene catalogue joins here, after the
            // gallery.
            return OrvoUI::Snapshot::SnapshotRenderer::renderAll(
                folder, classes, filter, OrvoUI::Snapshot::SnapshotScene::all(), log);
        };
    }
    if (!renderers.renderApplication) {
        renderers.renderApplication = [argv](EntryMode) {
            auto application = std::make_shared<QGuiApplication>(qtArgc, argv);
            // As in runApplication: a decimal point whatever the user's locale.
            std::setlocale(LC_NUMERIC, "C");
            return std::shared_ptr<void>(std::move(application));
        };
    }
    if (!renderers.application) {
        renderers.application = [argv](const LaunchOptions& options) {
            return runApplication(qtArgc, argv, options);
        };
    }
    if (!renderers.updateStartup) renderers.updateStartup = UpdateStartup::atStartup;
    const std::vector<std::string> args(argv, argv + argc);
    return runEntry(args, renderers, std::cout, std::cerr);
}

}  // namespace Orvo
