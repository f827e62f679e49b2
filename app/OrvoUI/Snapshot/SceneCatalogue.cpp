// The catalogue of screenshot scenes: one state of the app per scene on
// fresh sample services, in render order. Each group below is a stretch of
// the catalogue; a scene for a new view goes into its group at its place.
// Every state is set through the model's own setters and operations, so
// the views see what the running app would show them.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/SampleAccountService.h"
#include "OrvoUI/Model/SampleAppUpdater.h"
#include "OrvoUI/Model/SampleLiveSession.h"
#include "OrvoUI/Model/SampleMeetingStore.h"
#include "OrvoUI/Snapshot/GalleryScene.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Snapshot {
namespace {

using namespace Model;
using Configure = SnapshotScene::Configure;
using Scenes = std::vector<SnapshotScene>;

const char* const windowRoot = "qrc:/Orvo/Snapshot/SceneWindow.qml";

AccountState demoUser() {
    return AccountState::signedIn(std::string(SampleAccountService::demoName),
                                  std::string(SampleAccountService::demoEmail));
}

// A main-window scene of the demo user, not recording, the update not
// checked: what most scenes differ from.
SnapshotScene mainWindow(std::string name, Screen screen, Configure configure = {},
                         AccountState account = demoUser(),
                         AppUpdateStatus update = AppUpdateStatus::notChecked(),
                         bool recording = false) {
    return SnapshotScene::window(std::move(name), std::move(screen), recording, std::move(account),
                                 std::move(update), QUrl(QString::fromLatin1(windowRoot)),
                                 std::move(configure));
}

Screen on(Screen::Kind kind) {
    return Screen{kind};
}

Screen loan(DetailTab tab) {
    return Screen::detail("loan", tab);
}

Configure openSheet(SheetKind sheet) {
    return
        [sheet = std::move(sheet)](AppModel& model, SampleLiveSession&) { model.sheet.set(sheet); };
}

// A view of its own QML text over a service set of its own, drawn at one
// size; `qml` sees the Snapshot module's files as its neighbours.
SnapshotScene ownView(std::string name, LayoutSize size, QByteArray qml, Screen screen,
                      bool recording, Configure configure = {}) {
    SnapshotScene scene;
    scene.name = name;
    scene.fixedSize = size;
    scene.make = [name = std::move(name), qml = std::move(qml), screen = std::move(screen),
                  recording, configure = std::move(configure)] {
        SnapshotView view(
            qml,
            QUrl(QStringLiteral("qrc:/Orvo/Snapshot/%1.qml").arg(QString::fromStdString(name))));
        SnapshotScene::serve(view, screen, recording, demoUser(), AppUpdateStatus::notChecked(), 3,
                             configure);
        return view;
    };
    return scene;
}

Scenes designSystemScenes() {
    return {galleryScene()};
}

Scenes homeScenes() {
    const Screen home = on(Screen::Kind::home);
    return {
        mainWindow("home", home),
        mainWindow("home-empty", home,
                   [](AppModel& model, SampleLiveSession&) { model.homeEmpty.set(true); }),
        mainWindow(
            "account-gate", home,
            [](AppModel& model, SampleLiveSession&) { model.requiresAccount.set(true); },
            AccountState::signedOut()),
        mainWindow("home-update", home, {}, demoUser(), AppUpdateStatus::available("0.1.2", 3)),
        mainWindow("home-updating", home, {}, demoUser(),
                   AppUpdateStatus::installing("0.1.2", InstallPhase::downloading, 0.42)),
    };
}

template <class Value>
Configure forLoan(Observed<AppModel, std::map<std::string, Value>> AppModel::*property,
                  Value value) {
    return [property, value = std::move(value)](AppModel& model, SampleLiveSession&) {
        auto map = (model.*property).get();
        map["loan"] = value;
        (model.*property).set(std::move(map));
    };
}

Scenes detailScenes() {
    return {
        mainWindow("detail-summary", loan(DetailTab::summary)),
        mainWindow("detail-actions", loan(DetailTab::actions)),
        mainWindow("detail-info", loan(DetailTab::info)),
        mainWindow("detail-delete", loan(DetailTab::info),
                   openSheet(SheetKind::deleteAudio("loan"))),
        mainWindow("detail-export", loan(DetailTab::summary),
                   openSheet(SheetKind::of(SheetKind::Kind::export_))),
        mainWindow("detail-generating", loan(DetailTab::summary),
                   forLoan(&AppModel::summaryJobs, AIJobStatus::generating())),
    };
}

Configure showFolder(std::string folderID) {
    return [folderID = std::move(folderID)](AppModel& model, SampleLiveSession&) {
        model.meetingsFolder.set(std::nullopt);
        model.selectLibraryFolder(FolderScope::folder(folderID));
        model.go(Screen{Screen::Kind::meetings});
    };
}

Scenes libraryScenes() {
    const Screen meetings = on(Screen::Kind::meetings);
    return {
        mainWindow("meetings", meetings),
        mainWindow("meetings-folder", meetings, showFolder("f-kelvara")),
        mainWindow("meetings-folder-empty", meetings, showFolder("f-class")),
        mainWindow("folder-new", meetings, openSheet(SheetKind::newFolder(std::nullopt))),
        mainWindow("folder-delete", meetings,
                   [](AppModel& model, SampleLiveSession& live) {
                       showFolder("f-kelvara")(model, live);
                       model.sheet.set(SheetKind::deleteFolder("f-kelvara"));
                   }),
        mainWindow("search", on(Screen::Kind::search)),
        mainWindow("search-filtered", on(Screen::Kind::search),
                   [](AppModel& model, SampleLiveSession&) {
                       model.searchFilters.set(SearchFilters{.dateRange = SearchDateRange::week,
                                                             .personID = std::nullopt,
                                                             .template_ = "Requirement workshop",
                                                             .hasActionItems = false,
                                                             .folder = std::nullopt});
                   }),
        mainWindow("actions-list", on(Screen::Kind::actions)),
        mainWindow(
            "actions-board", on(Screen::Kind::actions),
            [](AppModel& model, SampleLiveSession&) { model.actionView.set(ActionView::board); }),
        mainWindow("people", Screen::people("me")),
        mainWindow("person", Screen::people("zofia")),
        mainWindow("templates", on(Screen::Kind::templates)),
        mainWindow("tpl-edit", on(Screen::Kind::templateEditor)),
        mainWindow("palette", on(Screen::Kind::home),
                   openSheet(SheetKind::of(SheetKind::Kind::palette))),
    };
}

// The consent request for the meeting whose AI is off, its slider at
// `slide` (none: untouched).
Configure consentForVqb(std::optional<double> slide) {
    return [slide](AppModel& model, SampleLiveSession&) {
        model.requestAIChange(AIAccessTarget{AIAccessTarget::Meeting{"vqb"}}, "");
        if (slide) model.updateAIConsentSlide(*slide);
    };
}

// A main-window scene whose state is set once its window shows it, on the
// first turn of its executor: a consent request pictures the window under
// its card, which a window not yet drawn cannot give.
SnapshotScene onceShown(std::string name, Screen screen, Configure configure) {
    SnapshotScene scene;
    scene.name = std::move(name);
    scene.make = [screen = std::move(screen), configure = std::move(configure)] {
        SnapshotView view(QUrl(QString::fromLatin1(windowRoot)));
        OrvoRuntime::ManualMainExecutor& executor = view.executor();
        // The model and the live session are the view's, and the executor
        // outlives them without running anything after they go.
        SnapshotScene::serve(
            view, screen, false, demoUser(), AppUpdateStatus::notChecked(), 2,
            [&executor, configure](AppModel& model, SampleLiveSession& live) {
                executor.post([&model, &live, configure] { configure(model, live); });
            });
        return view;
    };
    return scene;
}

Scenes aiAccessScenes() {
    const Screen vqb = Screen::detail("vqb", DetailTab::chat);
    return {
        onceShown("ai-access-meeting", vqb, consentForVqb(std::nullopt)),
        onceShown("ai-access-halfway", vqb, consentForVqb(0.5)),
        onceShown("ai-access-early", vqb, consentForVqb(0.12)),
        onceShown("ai-access-third", vqb, consentForVqb(0.33)),
        onceShown("ai-access-late", vqb, consentForVqb(0.8)),
        onceShown("ai-access-ready", vqb, consentForVqb(1)),
        onceShown("ai-access-new-meetings", on(Screen::Kind::settings),
                  [](AppModel& model, SampleLiveSession&) {
                      model.requestAIChange(AIAccessTarget{AIAccessTarget::NewMeetings{}}, "");
                  }),
        mainWindow("sign-in", on(Screen::Kind::home),
                   openSheet(SheetKind::of(SheetKind::Kind::signIn)), AccountState::signedOut()),
    };
}

// The main window on the live screen, recording, with the floating overlay
// in `mode` over its top-trailing corner.
SnapshotScene overlayScene(std::string name, const char* mode) {
    SnapshotScene scene;
    scene.name = std::move(name);
    scene.make = [mode] {
        QByteArray qml = "import Orvo.Snapshot\nOverlayScene { mode: \"";
        qml += mode;
        qml += "\" }\n";
        SnapshotView view(qml, QUrl(QStringLiteral("qrc:/Orvo/Snapshot/OverlaySnapshot.qml")));
        SnapshotScene::serve(view, Screen{Screen::Kind::live}, true, demoUser(),
                             AppUpdateStatus::notChecked(), 8, {});
        return view;
    };
    return scene;
}

Scenes overlayScenes() {
    return {
        overlayScene("overlay-standard", "standard"),
        overlayScene("overlay-compact", "compact"),
        overlayScene("overlay-ask", "ask"),
    };
}

// What a settings scene hands the view in place of its own sample services.
struct SettingsServices {
    std::optional<SampleAccountService::Setup> account{};
    std::optional<SampleAppUpdater::Setup> updater{};
};

// The settings screen drawn alone at 860 x 640 without a model, on `tab`,
// with its own sample services unless the scene gives others.
SnapshotScene settingsScene(std::string name, const char* tab, SettingsServices services = {},
                            bool signInFormOpen = false) {
    SnapshotScene scene;
    scene.name = name;
    scene.fixedSize = LayoutSize{860, 640};
    scene.make = [tab, services = std::move(services), signInFormOpen] {
        QByteArray qml =
            "import Orvo.Surfaces\nSettingsView { bridge: null; initialTab: \"" + QByteArray(tab) +
            "\"; signInFormOpen: " + (signInFormOpen ? "true" : "false") +
            "; account: settingsSceneAccount; updater: settingsSceneUpdater }\n";
        SnapshotView view(qml, QUrl(QStringLiteral("qrc:/Orvo/Snapshot/SettingsScene.qml")));
        SnapshotScene::serve(view, on(Screen::Kind::settings), false, demoUser(),
                             AppUpdateStatus::notChecked(), 3, {});
        QObject* account = nullptr;
        QObject* updater = nullptr;
        if (services.account) {
            auto made = std::make_shared<SampleAccountService>(view.executor(), *services.account);
            account = made.get();
            view.hold(std::move(made));
        }
        if (services.updater) {
            auto made = std::make_shared<SampleAppUpdater>(view.executor(), *services.updater);
            updater = made.get();
            view.hold(std::move(made));
        }
        view.engine().rootContext()->setContextProperty("settingsSceneAccount", account);
        view.engine().rootContext()->setContextProperty("settingsSceneUpdater", updater);
        return view;
    };
    return scene;
}

Scenes settingsScenes() {
    SampleAccountService::Setup signedOut;
    signedOut.state = AccountState::signedOut();
    SampleAccountService::Setup refused = signedOut;
    refused.lastError = "Wrong username or password.";
    SampleAccountService::Setup demo;
    demo.state = demoUser();
    SampleAppUpdater::Setup available;
    available.currentVersion = "0.1.0";
    available.currentBuild = 1;
    available.channel = UpdateChannel::dev;
    available.status = AppUpdateStatus::available("0.2.0", 2);
    available.lastChecked = 1791878400;  // 13 October 2026, 08:00 UTC
    available.result = AppUpdateStatus::upToDate();
    return {
        settingsScene("settings", "general"),
        settingsScene("settings-ai", "ai"),
        settingsScene("settings-ai-signed-out", "ai", {signedOut, std::nullopt}),
        settingsScene("settings-ai-sign-in", "ai", {refused, std::nullopt}, true),
        settingsScene("settings-advanced", "advanced"),
        settingsScene("settings-updates", "updates"),
        settingsScene("settings-updates-available", "updates", {demo, available}),
        settingsScene("settings-about", "about"),
    };
}

Scenes singleViewScenes() {
    const Screen ask = on(Screen::Kind::ask);
    Scenes scenes{
        ownView("ask-scope-picker", {340, 440}, "import Orvo.Snapshot\nAskScopePickerScene {}\n",
                ask, false,
                [](AppModel& model, SampleLiveSession&) {
                    model.askMeetingID.set(std::string("vqb"));
                }),
        ownView("ask-scope-picker-search", {340, 300},
                "import Orvo.Snapshot\nAskScopePickerScene { search: \"kelvara\" }\n", ask, false,
                [](AppModel& model, SampleLiveSession&) { model.askMeetingID.set(std::nullopt); }),
    };
    for (SnapshotScene& scene : settingsScenes()) scenes.push_back(std::move(scene));
    scenes.push_back(
        ownView("menubar", {312, 352}, "import Orvo.Snapshot\nMenuBarScene {}\n",
                on(Screen::Kind::live), true));
    return scenes;
}

}  // namespace

std::vector<SnapshotScene> SnapshotScene::all() {
    std::vector<Scenes> groups;
    groups.push_back(designSystemScenes());
    groups.push_back(homeScenes());
    groups.push_back(detailScenes());
    groups.push_back(libraryScenes());
    groups.push_back(aiAccessScenes());
    groups.push_back(overlayScenes());
    groups.push_back(singleViewScenes());
    std::vector<SnapshotScene> scenes;
    for (Scenes& group : groups) {
        for (SnapshotScene& scene : group) scenes.push_back(std::move(scene));
    }
    return scenes;
}

}  // namespace OrvoUI::Snapshot
