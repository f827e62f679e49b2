// The catalogue of screenshot scenes: one state of the app per scene on
// fresh sample services, in render order. Each group below is a stretch of
// the catalogue; a scene for a new view goes into its group at its place.
// Every state is set through the model's own setters and operations, so
// the views see what the running app would show them.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/SampleAccountService.h"
#include "OrvoUI/Model/SampleAskService.h"
#include "OrvoUI/Model/SampleLiveSession.h"
#include "OrvoUI/Model/SampleMeetingStore.h"
#include "OrvoUI/Snapshot/GalleryScene.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"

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

Scenes singleViewScenes() {
    const Screen ask = on(Screen::Kind::ask);
    return {
        ownView("ask-scope-picker", {340, 440}, "import Orvo.Snapshot\nAskScopePickerScene {}\n",
                ask, false,
                [](AppModel& model, SampleLiveSession&) {
                    model.askMeetingID.set(std::string("vqb"));
                }),
        ownView("ask-scope-picker-search", {340, 300},
                "import Orvo.Snapshot\nAskScopePickerScene { search: \"kelvara\" }\n", ask, false,
                [](AppModel& model, SampleLiveSession&) { model.askMeetingID.set(std::nullopt); }),
        ownView("menubar", {312, 352}, "import Orvo.Snapshot\nMenuBarScene {}\n",
                on(Screen::Kind::live), true),
    };
}

// The live screen recording 782 seconds in, one state per scene.
SnapshotScene liveWindow(std::string name, Configure configure = {},
                         AccountState account = demoUser()) {
    return mainWindow(std::move(name), on(Screen::Kind::live), std::move(configure),
                      std::move(account), AppUpdateStatus::notChecked(), true);
}

Configure liveBanner(LiveBannerKind kind) {
    return [kind](AppModel&, SampleLiveSession& live) { live.setBanner(kind); };
}

// The catch-up question "miss" on screen, with `answer` and `error`.
Configure catchUpMiss(bool answered, std::optional<AIServiceError> error) {
    return [answered, error](AppModel& model, SampleLiveSession&) {
        model.catchUp.set(CatchUpPrompt::miss);
        AskTurn turn;
        turn.id = 0;
        turn.question = "What did I miss (last 5 min)?";
        turn.scope = AskScope::live();
        if (answered) turn.answer = SampleAskService::answer(CatchUpPrompt::miss);
        turn.error = error;
        model.catchUpTurn.set(std::move(turn));
    };
}

Configure endOfMeetingStep(std::int64_t step) {
    return [step](AppModel& model, SampleLiveSession& live) {
        live.pause();
        model.sheet.set(SheetKind::endOfMeeting(step));
    };
}

Scenes liveScenes() {
    return {
        liveWindow("live"),
        liveWindow("live-popover",
                   [](AppModel& model, SampleLiveSession&) {
                       model.renamePopoverGroup.set(std::string("t.l4"));
                   }),
        liveWindow("live-answer", catchUpMiss(true, std::nullopt)),
        liveWindow("live-answer-generating", catchUpMiss(false, std::nullopt)),
        liveWindow("live-answer-signin", catchUpMiss(false, AIServiceError::signInRequired())),
        liveWindow("live-banner", liveBanner(LiveBannerKind::echo)),
        liveWindow("live-banner-mic", liveBanner(LiveBannerKind::micDenied)),
        liveWindow("live-banner-model", liveBanner(LiveBannerKind::modelMissing)),
        liveWindow("live-sum-signin", {}, AccountState::signedOut()),
        liveWindow("live-sum-off",
                   [](AppModel&, SampleLiveSession& live) {
                       live.setAIEnabled(false);
                       live.setSummaryState(LiveSummaryState::off);
                   }),
        liveWindow("end1", endOfMeetingStep(1)),
        liveWindow("end2", endOfMeetingStep(2)),
        liveWindow("end3", endOfMeetingStep(3)),
        liveWindow("live-translation",
                   [](AppModel& model, SampleLiveSession& live) {
                       model.autoTranslateTranscript.set(true);
                       SnapshotScene::previewTranslations(model, TranslationDisplayMode::inline_,
                                                          live.lines());
                   }),
    };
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
    groups.push_back(liveScenes());
    std::vector<SnapshotScene> scenes;
    for (Scenes& group : groups) {
        for (SnapshotScene& scene : group) scenes.push_back(std::move(scene));
    }
    return scenes;
}

}  // namespace OrvoUI::Snapshot
