// The catalogue of screenshot scenes: one state of the app per scene on
// fresh sample services, in render order. Each group below is a stretch of
// the catalogue; a scene for a new view goes into its group at its place.
// Every state is set through the model's own setters and operations, so
// the views see what the running app would show them.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelOnboarding.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/SampleData/SampleAccountService.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUI/Model/SampleData/SampleAskService.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"
#include "OrvoUI/Model/Services/AskScope.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Snapshot/GalleryScene.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Snapshot {
namespace {

using namespace Model;
using Configure = SnapshotScene::Configure;
using Scenes = std::vector<SnapshotScene>;

// The QML document behind both mainWindow and onceShown, so a scene moved from one to the other
// keeps the same window. Both read it with fromLatin1, so it must stay within Latin-1.
const char* const windowRoot = "qrc:/Orvo/Snapshot/SceneWindow.qml";

// The signed-in account used wherever a scene gives no other: it is the default of mainWindow and
// liveWindow, and ownView, onceShown, overlayScene and settingsScene serve it directly. A change
// here alters the pictures of all of those.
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
    // SnapshotScene::window takes the recording flag before the account and the update, while
    // mainWindow has it last so that callers can leave it out. Keep the two orders in mind when
    // adding a parameter.
    return SnapshotScene::window(std::move(name), std::move(screen), recording, std::move(account),
                                 std::move(update), QUrl(QString::fromLatin1(windowRoot)),
                                 std::move(configure));
}

// For screens that need nothing beyond their kind. Screens about one meeting or one person are
// made with Screen::detail and Screen::people, which take an id as well.
Screen on(Screen::Kind kind) {
    return Screen{kind};
}

// The id must stay the same as the one in forLoan, dropLoanAudio, askForSummaryInstructions and
// the sheets of detailScenes; otherwise a scene would change one meeting and show another.
Screen loan(DetailTab tab) {
    return Screen::detail("loan", tab);
}

// The sheet is held by value because the closure runs later, when the scene is made and this
// function's argument is gone. It is copied out on use, so the same closure can run again.
Configure openSheet(SheetKind sheet) {
    return [sheet = std::move(sheet)](AppModel& model, SampleLiveSession&) {
        navigationOf(model).openSheet(sheet);
    };
}

// A view of its own QML text over a service set of its own, drawn at one
// size; `qml` sees the Snapshot module's files as its neighbours.
SnapshotScene ownView(std::string name, LayoutSize size, QByteArray qml, Screen screen,
                      bool recording, Configure configure = {}) {
    SnapshotScene scene;
    // Copied rather than moved: the capture below still needs the name to build the document's
    // URL.
    scene.name = name;
    scene.fixedSize = size;
    // The closure owns everything it needs, as it is called after ownView has returned. It is not
    // mutable, so a call leaves the captured values as they were and the scene can be made more
    // than once.
    scene.make = [name = std::move(name), qml = std::move(qml), screen = std::move(screen),
                  recording, configure = std::move(configure)] {
        // The URL gives inline text a place to resolve from: the scene "menubar" becomes
        // qrc:/Orvo/Snapshot/menubar.qml, and relative names are looked up beside that address.
        SnapshotView view(
            qml,
            QUrl(QStringLiteral("qrc:/Orvo/Snapshot/%1.qml").arg(QString::fromStdString(name))));
        SnapshotScene::serve(view, screen, recording, demoUser(), AppUpdateStatus::notChecked(), 3,
                             configure);
        return view;
    };
    return scene;
}

// A group of one, so that all() can join it like the larger groups.
Scenes designSystemScenes() {
    return {galleryScene()};
}

// Home and the live screen while the speech models are missing.
Configure missingModels() {
    return [](AppModel& model, SampleLiveSession&) {
        // The lack of models is set in two places, the model's own flag and the sample device's
        // report, so that views reading either one agree.
        Staging::set(modelSetupOf(model).modelsRequired, true);
        // The pointer form of the cast gives null for another kind of device, and the step is then
        // skipped with just the flag set.
        if (auto* device = dynamic_cast<SampleDeviceStatus*>(&deviceOf(model)))
            device->setSpeechFilesPresent(false);
    };
}

// Home and the live screen while a temporary library stands in for one
// that could not be opened.
Configure temporaryLibrary() {
    return [](AppModel& model, SampleLiveSession&) {
        // Goes through the model's own operation instead of staging a field, so what that
        // operation sets up comes with it. Used by a home scene and a live scene.
        housekeepingOf(model).sayLibraryIsTemporary(true);
    };
}

// The empty home screen where the desktop bound the start key for Orvo,
// or did not (the key then works in Orvo, and Settings has the command).
Configure emptyHome(GlobalStartKey::Reach reach) {
    return [reach](AppModel& model, SampleLiveSession&) {
        // The flag alone asks for the empty page; no meeting is taken out of the sample store.
        Staging::set(navigationOf(model).homeEmpty, true);
        // The reach and the command are replaced together. Both empty-home scenes carry the same
        // command, so their pictures can differ through the reach alone.
        Staging::set(recordingOf(model).globalStartKey, {reach, "orvo --toggle-recording"});
    };
}

Scenes homeScenes() {
    const Screen home = on(Screen::Kind::home);
    return {
        mainWindow("home", home),
        mainWindow("home-empty", home, emptyHome(GlobalStartKey::Reach::anyApp)),
        mainWindow("home-empty-key-in-orvo", home, emptyHome(GlobalStartKey::Reach::insideOrvo)),
        // Where that hint points: the command to bind, with its copy button.
        mainWindow("settings-shortcuts-command", on(Screen::Kind::settings),
                   [](AppModel& model, SampleLiveSession&) {
                       // The screen value says just "settings"; the tab is separate state and has
                       // to be chosen here.
                       Staging::set(navigationOf(model).settingsTab, SettingsTab::shortcuts);
                       // The same reach as in home-empty-key-in-orvo, whose hint leads to this
                       // tab, but with the command given by its full path.
                       Staging::set(
                           recordingOf(model).globalStartKey,
                           {GlobalStartKey::Reach::insideOrvo, "/usr/bin/orvo --toggle-recording"});
                   }),
        mainWindow(
            "account-gate", home,
            [](AppModel& model, SampleLiveSession&) {
                // The gate scene is made of two halves: this flag, and the signed-out account
                // passed as the scene's last argument. The default account would leave the demo
                // user signed in behind the flag.
                Staging::set(serviceOf(model).requiresAccount, true);
            },
            AccountState::signedOut()),
        mainWindow("home-models-missing", home, missingModels()),
        mainWindow("home-temporary-library", home, temporaryLibrary()),
        mainWindow("home-update", home, {}, demoUser(), AppUpdateStatus::available("0.1.2", 3)),
        mainWindow("home-updating", home, {}, demoUser(),
                   AppUpdateStatus::installing("0.1.2", InstallPhase::downloading, 0.42)),
    };
}

// Builds a step that sets one entry, "loan", in any of the per-meeting maps of the summaries area,
// named by a pointer to member. Value is deduced from both arguments and must come out the same,
// so a plain 2 would not compile for a map of std::int64_t; the caller writes std::int64_t{2}.
template <class Value>
Configure forLoan(
    Observed<AppModelSummaries, std::map<std::string, Value>> AppModelSummaries::*property,
    Value value) {
    return [property, value = std::move(value)](AppModel& model, SampleLiveSession&) {
        auto& field = summariesOf(model).*property;
        // The map is copied, given its entry and staged back whole, so the entries of other
        // meetings survive and the change goes through Staging::set like any other. Writing to the
        // field's value directly would bypass it.
        auto map = field.get();
        // Copied, not moved, since the closure keeps its value for a further run. An entry already
        // there for the meeting is replaced.
        map["loan"] = value;
        Staging::set(field, std::move(map));
    };
}

Configure translated(TranslationDisplayMode mode) {
    return [mode](AppModel& model, SampleLiveSession&) {
        // No lines are passed here, unlike in live-translation, which hands over the live
        // session's own. The three detail scenes built on this step differ just in the mode.
        SnapshotScene::previewTranslations(model, mode, std::nullopt);
    };
}

// Only the sample store keeps a pool of same-voice hints; on any other
// store the scene shows the transcript without one.
void offerSampleSpeakerHint(AppModel& model, SampleLiveSession&) {
    if (auto* sample = dynamic_cast<SampleMeetingStore*>(&storeOf(model))) {
        sample->setSampleSpeakerHints({SpeakerHint::sample()});
    }
}

void translateSelectedPassage(AppModel& model, SampleLiveSession&) {
    // Same pattern as forLoan: copy the map, set one entry, stage the whole, so selections already
    // present are kept.
    auto selections = translationOf(model).translatedSelections.get();
    selections["p.l5"] = TranslationSelection{
        .original = "khách hàng upload documents trực tiếp trên app",
        .translated = "Customers should be able to upload documents directly in the app"};
    Staging::set(translationOf(model).translatedSelections, std::move(selections));
}

void dropLoanAudio(AppModel& model, SampleLiveSession&) {
    // The undo record is of no use to a picture.
    (void)storeOf(model).deleteAudio("loan");
}

void askForSummaryInstructions(AppModel& model, SampleLiveSession&) {
    // The request is staged only when requireAI returns true. When it returns false,
    // summaryGenerationRequest keeps its value and the picture shows whatever requireAI itself has
    // put up.
    if (aiAccessOf(model).requireAI(AskScope::meeting("loan"),
                                    "Enable AI, then choose Generate summary when you’re ready.")) {
        Staging::set(summariesOf(model).summaryGenerationRequest, std::string("loan"));
    }
}

Scenes detailScenes() {
    // Shared by the transcript scenes, which then differ from one another just by their configure
    // step.
    const Screen transcript = loan(DetailTab::transcript);
    return {
        mainWindow("detail-summary", loan(DetailTab::summary)),
        mainWindow("detail-transcript", transcript),
        mainWindow("detail-speaker-hint", transcript, offerSampleSpeakerHint),
        mainWindow("detail-translation-inline", transcript,
                   translated(TranslationDisplayMode::inline_)),
        mainWindow("detail-translation-side", transcript,
                   translated(TranslationDisplayMode::sideBySide)),
        mainWindow("detail-translation-only", transcript,
                   translated(TranslationDisplayMode::translationOnly)),
        mainWindow("detail-selection-translation", transcript, translateSelectedPassage),
        mainWindow("detail-actions", loan(DetailTab::actions)),
        mainWindow("detail-chat", loan(DetailTab::chat)),
        mainWindow("detail-info", loan(DetailTab::info)),
        mainWindow("detail-compare", loan(DetailTab::summary),
                   forLoan(&AppModelSummaries::summaryCompare, std::int64_t{2})),
        mainWindow("detail-noaudio", transcript, dropLoanAudio),
        mainWindow("detail-delete", loan(DetailTab::info),
                   openSheet(SheetKind::deleteAudio("loan"))),
        mainWindow("detail-export", loan(DetailTab::summary),
                   openSheet(SheetKind::exportMeeting("loan"))),
        mainWindow("detail-instructions", loan(DetailTab::summary), askForSummaryInstructions),
        mainWindow("detail-generating", loan(DetailTab::summary),
                   forLoan(&AppModelSummaries::summaryJobs, AIJobStatus::generating())),
        mainWindow("detail-failed", loan(DetailTab::summary),
                   forLoan(&AppModelSummaries::summaryJobs,
                           AIJobStatus::failed(AIServiceError::signInRequired()))),
        mainWindow("detail-web-empty", loan(DetailTab::summary),
                   forLoan(&AppModelSummaries::summaryStyleChoice, SummaryStyle::web)),
        mainWindow(
            "detail-web-generating", loan(DetailTab::summary),
            [](AppModel& model, SampleLiveSession& live) {
                // Each call to forLoan builds a step, and the second pair of parentheses runs it
                // at once on the same model and session. The three steps write to different maps,
                // so none undoes another.
                forLoan(&AppModelSummaries::summaryStyleChoice, SummaryStyle::web)(model, live);
                forLoan(&AppModelSummaries::summaryJobs, AIJobStatus::generating())(model, live);
                // The start is set back from the model's own clock, read when the scene is made: a
                // clock at 1000 gives a start of 993. The elapsed time therefore does not depend
                // on the clock's actual reading. A fixed start would.
                forLoan(&AppModelSummaries::summaryJobStarted,
                        environmentOf(model).wallClock() - 7)(model, live);
            }),
    };
}

Configure showFolder(std::string folderID) {
    return [folderID = std::move(folderID)](AppModel& model, SampleLiveSession&) {
        // Cleared first, so the selection below begins with no folder chosen, whatever the model
        // started with.
        Staging::set(libraryOf(model).meetingsFolder, std::nullopt);
        workspacesOf(model).selectLibraryFolder(FolderScope::folder(folderID));
        // Comes last, so the meetings screen is asked for once the folder is already selected.
        navigationOf(model).go(Screen{Screen::Kind::meetings});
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
                       // The folder's page is set up before the sheet opens, so the question lies
                       // over the folder it is about. Both calls must name the same folder.
                       showFolder("f-kelvara")(model, live);
                       navigationOf(model).openSheet(SheetKind::deleteFolder("f-kelvara"));
                   }),
        mainWindow("search", on(Screen::Kind::search)),
        mainWindow("search-filtered", on(Screen::Kind::search),
                   [](AppModel& model, SampleLiveSession&) {
                       // Replaces the whole set of filters at once instead of changing single
                       // fields. The date range and the template carry values, while the person
                       // and the folder carry none.
                       Staging::set(model.searchFilters,
                                    SearchFilters{.dateRange = SearchDateRange::week,
                                                  .personID = std::nullopt,
                                                  .template_ = "Requirement workshop",
                                                  .hasActionItems = false,
                                                  .folder = std::nullopt});
                   }),
        mainWindow("actions-list", on(Screen::Kind::actions)),
        mainWindow("actions-board", on(Screen::Kind::actions),
                   [](AppModel& model, SampleLiveSession&) {
                       // The screen is the same as in actions-list, which leaves the view at the
                       // model's starting choice; this field is all that separates the two scenes.
                       Staging::set(navigationOf(model).actionView, ActionView::board);
                   }),
        mainWindow("people", Screen::people("me")),
        mainWindow("person", Screen::people("zofia")),
        mainWindow("templates", on(Screen::Kind::templates)),
        mainWindow("tpl-edit", on(Screen::Kind::templateEditor)),
        mainWindow("glossary", on(Screen::Kind::glossary)),
        mainWindow("palette", on(Screen::Kind::home),
                   openSheet(SheetKind::of(SheetKind::Kind::palette))),
    };
}

// The consent request for the meeting whose AI is off, its slider at
// `slide` (none: untouched).
Configure consentForVqb(std::optional<double> slide) {
    return [slide](AppModel& model, SampleLiveSession&) {
        // The request has to exist before the slider can be moved, so this call comes first.
        aiAccessOf(model).requestAIChange(AIAccessTarget{AIAccessTarget::Meeting{"vqb"}}, "");
        // Tests whether a position was given, not whether it is above zero: a slide of 0.0 would
        // still be passed on, while std::nullopt leaves the slider as the request made it. The
        // scenes use positions from 0.12 up to 1.
        if (slide) aiAccessOf(model).updateAIConsentSlide(*slide);
    };
}

// A main-window scene whose state is set once its window shows it, on the
// first turn of its executor: a consent request pictures the window under
// its card, which a window not yet drawn cannot give.
SnapshotScene onceShown(std::string name, Screen screen, Configure configure) {
    SnapshotScene scene;
    scene.name = std::move(name);
    // Unlike ownView, this sets no fixed size. The state is also fixed inside the closure: demo
    // user, not recording, update not checked.
    scene.make = [screen = std::move(screen), configure = std::move(configure)] {
        SnapshotView view(QUrl(QString::fromLatin1(windowRoot)));
        OrvoRuntime::ManualMainExecutor& executor = view.executor();
        // The model and the live session are the view's, and the executor
        // outlives them without running anything after they go.
        SnapshotScene::serve(
            view, screen, false, demoUser(), AppUpdateStatus::notChecked(), 2,
            [&executor, configure](AppModel& model, SampleLiveSession& live) {
                // The step handed to serve does nothing but queue the real one. configure is
                // copied into the queued task, so the task does not depend on the step that posted
                // it; the model and the session are taken by reference because the change must
                // reach the view's own.
                executor.post([&model, &live, configure] { configure(model, live); });
            });
        return view;
    };
    return scene;
}

Scenes aiAccessScenes() {
    // The same meeting as in consentForVqb, so the card asks about the page that lies under it.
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
                      // New meetings as a whole are the target, so there is no meeting id to give,
                      // and the settings screen is the page beneath the card.
                      aiAccessOf(model).requestAIChange(
                          AIAccessTarget{AIAccessTarget::NewMeetings{}}, "");
                  }),
        mainWindow("sign-in", on(Screen::Kind::home),
                   openSheet(SheetKind::of(SheetKind::Kind::signIn)), AccountState::signedOut()),
        onceShown("ai-access-picker", on(Screen::Kind::ask),
                  [](AppModel& model, SampleLiveSession&) {
                      // Set before the request, so the Ask page under the card already covers all
                      // meetings, the same scope the request names.
                      Staging::set(askOf(model).askAllMeetings, true);
                      aiAccessOf(model).requestAIChange(
                          AIAccessTarget{AIAccessTarget::Scope{AskScope::allMeetings()}}, "");
                  }),
    };
}

// The demo library's Ask screen with one turn of its sample meeting: still
// answering (no answer, no error), or failed.
Configure askTurn(std::optional<AIServiceError> error) {
    return [error = std::move(error)](AppModel& model, SampleLiveSession&) {
        AskTurn turn;
        turn.id = 1;
        turn.question = "What did the client decide about document upload?";
        turn.scope = AskScope::meeting("loan");
        // Tells the two scenes apart. The answer is left unset in both, so std::nullopt here means
        // still answering and a value means failed.
        turn.error = error;
        // Replaces the whole list, leaving this turn as the only one.
        Staging::set(askOf(model).askTurns, {turn});
        // Set in both cases, although the turn carries no answer: the flag is separate state and
        // does not follow from the list of turns.
        Staging::set(askOf(model).askHasAnswer, true);
    };
}

Scenes askScenes() {
    const Screen ask = on(Screen::Kind::ask);
    return {
        mainWindow("ask-empty", ask,
                   [](AppModel& model, SampleLiveSession&) { askOf(model).newAskChat(); }),
        // The model starts with the demo answer shown.
        mainWindow("ask-answer", ask),
        mainWindow("ask-generating", ask, askTurn(std::nullopt)),
        mainWindow("ask-failed", ask,
                   askTurn(AIServiceError::failed(
                       "Orvo is offline. Questions run when you’re back online.",
                       AIFailureKind::unknown))),
        mainWindow("ask-folder", ask,
                   [](AppModel& model, SampleLiveSession&) {
                       // Starts from the folder through the workspaces area, which takes just the
                       // id, instead of staging the scope on the Ask area.
                       workspacesOf(model).askAcrossFolder("f-kelvara");
                   }),
    };
}

// The main window on the live screen, recording, with the floating overlay
// in `mode` over its top-trailing corner.
SnapshotScene overlayScene(std::string name, const char* mode) {
    // mode is kept as a bare pointer and read when the scene is made, long after this call, so it
    // must point to text that lives as long as the program, as a string literal does.
    SnapshotScene scene;
    scene.name = std::move(name);
    scene.make = [mode] {
        // The mode goes between the QML quotes as it stands, so it must be a plain word: "compact"
        // gives OverlayScene { mode: "compact" }.
        QByteArray qml = "import Orvo.Snapshot\nOverlayScene { mode: \"";
        qml += mode;
        qml += "\" }\n";
        SnapshotView view(qml, QUrl(QStringLiteral("qrc:/Orvo/Snapshot/OverlaySnapshot.qml")));
        // Recording is on and no further step is given, so the three overlay scenes differ in
        // their mode alone.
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
    // Setups rather than finished services: a service is built on the view's executor, which does
    // not exist until the scene is made. An empty member ends up as a null property in the QML.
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
    // Like the overlay's mode, tab is captured as a pointer and must be a string literal or as
    // long-lived. The setups are captured by value and copied into new services on each call.
    scene.make = [tab, services = std::move(services), signInFormOpen] {
        // The view is written out as text with its choices filled in. For "ai" with the form open,
        // the text holds initialTab: "ai" and signInFormOpen: true. The last two names are not QML
        // ids but the context properties set further down, and the spelling must match in both
        // places.
        QByteArray qml = "import Orvo.Surfaces\nSettingsView { bridge: null; initialTab: \"" +
                         QByteArray(tab) +
                         "\"; signInFormOpen: " + (signInFormOpen ? "true" : "false") +
                         "; account: settingsSceneAccount; updater: settingsSceneUpdater }\n";
        SnapshotView view(qml, QUrl(QStringLiteral("qrc:/Orvo/Snapshot/SettingsScene.qml")));
        // Gives the view its ordinary sample services for the demo user. The account and updater
        // made below are separate objects that reach the settings view through its properties.
        SnapshotScene::serve(view, on(Screen::Kind::settings), false, demoUser(),
                             AppUpdateStatus::notChecked(), 3, {});
        QObject* account = nullptr;
        QObject* updater = nullptr;
        if (services.account) {
            auto made = std::make_shared<SampleAccountService>(view.executor(), *services.account);
            // The raw pointer is taken before the move below, which leaves made empty.
            account = made.get();
            // A context property does not own its object, so the view must hold the service;
            // otherwise it would be destroyed at the end of this block and the property would
            // point to nothing.
            view.hold(std::move(made));
        }
        if (services.updater) {
            // Same order as for the account: build on the view's executor, note the pointer, then
            // hand ownership to the view.
            auto made = std::make_shared<SampleAppUpdater>(view.executor(), *services.updater);
            updater = made.get();
            view.hold(std::move(made));
        }
        // Both properties are set even when the pointer is null. The QML text names them in every
        // settings scene, and an unknown name would be a reference error instead of a null value.
        view.engine().rootContext()->setContextProperty("settingsSceneAccount", account);
        view.engine().rootContext()->setContextProperty("settingsSceneUpdater", updater);
        return view;
    };
    return scene;
}

Scenes settingsScenes() {
    SampleAccountService::Setup signedOut;
    signedOut.state = AccountState::signedOut();
    // A copy, so it has to follow the line that signs signedOut out; the refused scene is that
    // same state with an error added.
    SampleAccountService::Setup refused = signedOut;
    refused.lastError = "Wrong username or password.";
    // The week's reset day is drawn from the account's clock; the scene's
    // fixed one keeps the drawing the same on every day it is made.
    SampleAccountService::Setup demo;
    demo.state = demoUser();
    // Captures nothing and returns a constant, so copies of this setup can be used after this
    // function has ended.
    demo.now = [] { return SnapshotServices::wallClock; };
    SampleAppUpdater::Setup available;
    available.currentVersion = "0.1.0";
    available.currentBuild = 1;
    available.channel = UpdateChannel::dev;
    // Offers a version above the current 0.1.0 set earlier, so the two make sense side by side.
    available.status = AppUpdateStatus::available("0.2.0", 2);
    available.lastChecked = 1791878400;  // 13 October 2026, 08:00 UTC
    available.result = AppUpdateStatus::upToDate();
    // The short form without services leaves both the account and the updater to the view. {demo,
    // std::nullopt} replaces the account alone, and settings-updates-available replaces both.
    return {
        settingsScene("settings", "general"),
        settingsScene("settings-ai", "ai", {demo, std::nullopt}),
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
                    // Names one meeting as the chosen one before the picker is drawn.
                    Staging::set(askOf(model).askMeetingID, std::string("vqb"));
                }),
        ownView("ask-scope-picker-search", {340, 300},
                "import Orvo.Snapshot\nAskScopePickerScene { search: \"kelvara\" }\n", ask, false,
                [](AppModel& model, SampleLiveSession&) {
                    // Cleared explicitly, so the search picture does not depend on whether the
                    // model starts with a meeting chosen.
                    Staging::set(askOf(model).askMeetingID, std::nullopt);
                }),
    };
    // The list returned by settingsScenes lives until the loop ends, so its scenes can be moved
    // out instead of copied. They fall between the pickers and the menu bar scene in render order.
    for (SnapshotScene& scene : settingsScenes()) scenes.push_back(std::move(scene));
    // Passes true for recording, where both pickers pass false, so the menu bar is drawn during a
    // recording.
    scenes.push_back(ownView("menubar", {312, 352}, "import Orvo.Snapshot\nMenuBarScene {}\n",
                             on(Screen::Kind::live), true));
    return scenes;
}

// The first run, signed out, on each step in turn (the demo library's
// pages), then its AI page signed in and its permissions page refused.
Scenes onboardingScenes() {
    const Screen onboarding = on(Screen::Kind::onboarding);
    // The return type is spelled out so that the lambda yields a Configure and not its own closure
    // type. step is captured by value, since the loop below has moved on, and ended, by the time a
    // step runs.
    const auto atStep = [](std::int64_t step) -> Configure {
        return [step](AppModel& model, SampleLiveSession&) {
            Staging::set(onboardingOf(model).onboardingStep, step);
        };
    };
    Scenes scenes;
    // Steps count from 1 and include 8, giving the scenes "onb1" to "onb8". The bound is written
    // here by hand, so a page added to the first run needs it raised.
    for (std::int64_t step = 1; step <= 8; ++step) {
        scenes.push_back(mainWindow("onb" + std::to_string(step), onboarding, atStep(step),
                                    AccountState::signedOut()));
    }
    // No account is passed, so the default demo user applies; that is the whole difference from
    // "onb6".
    scenes.push_back(mainWindow("onb6-signed-in", onboarding, atStep(6)));
    scenes.push_back(mainWindow("onb2-denied", onboarding, [](AppModel& model, SampleLiveSession&) {
        Staging::set(onboardingOf(model).onboardingStep, 2);
        // The refusal is a flag of the navigation area, not of onboarding, so both areas have to
        // be set for this scene.
        Staging::set(navigationOf(model).permissionDenied, true);
    }));
    return scenes;
}

// The live screen recording 782 seconds in, one state per scene.
SnapshotScene liveWindow(std::string name, Configure configure = {},
                         AccountState account = demoUser()) {
    // Fixes what the live scenes have in common: the live screen, no update check, and recording
    // on through the last argument. A caller can vary just the configure step and the account.
    return mainWindow(std::move(name), on(Screen::Kind::live), std::move(configure),
                      std::move(account), AppUpdateStatus::notChecked(), true);
}

Configure liveBanner(LiveBannerKind kind) {
    // The banner belongs to the live session, not to the model, which is why the model parameter
    // goes unnamed.
    return [kind](AppModel&, SampleLiveSession& live) { live.setBanner(kind); };
}

// The catch-up question "miss" on screen, with `answer` and `error`.
Configure catchUpMiss(bool answered, std::optional<AIServiceError> error) {
    return [answered, error](AppModel& model, SampleLiveSession&) {
        // The chosen prompt and its turn are two fields, and both are staged so that the question
        // and its content belong together.
        Staging::set(askOf(model).catchUp, CatchUpPrompt::miss);
        AskTurn turn;
        turn.id = 0;
        turn.question = "What did I miss (last 5 min)?";
        turn.scope = AskScope::live();
        // Taken from the sample service, so the picture shows the same text that service gives for
        // this prompt. Without an answer the error decides: false with std::nullopt is still
        // generating, false with signInRequired is the sign-in state.
        if (answered) turn.answer = SampleAskService::answer(CatchUpPrompt::miss);
        turn.error = error;
        // The turn is built anew on each run, so it can be moved away here.
        Staging::set(askOf(model).catchUpTurn, std::move(turn));
    };
}

Configure endOfMeetingStep(std::int64_t step) {
    return [step](AppModel& model, SampleLiveSession& live) {
        // Pausing comes before the sheet opens, so the live screen beneath it is already paused
        // when the end-of-meeting step appears.
        live.pause();
        navigationOf(model).openSheet(SheetKind::endOfMeeting(step));
    };
}

Scenes liveScenes() {
    return {
        liveWindow("live"),
        liveWindow("live-popover",
                   [](AppModel& model, SampleLiveSession&) {
                       Staging::set(speakersOf(model).renamePopoverGroup, std::string("t.l4"));
                   }),
        liveWindow("live-answer", catchUpMiss(true, std::nullopt)),
        liveWindow("live-answer-generating", catchUpMiss(false, std::nullopt)),
        liveWindow("live-answer-signin", catchUpMiss(false, AIServiceError::signInRequired())),
        liveWindow("live-banner", liveBanner(LiveBannerKind::echo)),
        liveWindow("live-banner-mic", liveBanner(LiveBannerKind::micDenied)),
        liveWindow("live-banner-model", liveBanner(LiveBannerKind::modelMissing)),
        liveWindow("live-models-missing", missingModels()),
        liveWindow("live-temporary-library", temporaryLibrary()),
        liveWindow("live-sum-signin", {}, AccountState::signedOut()),
        liveWindow("live-sum-off",
                   [](AppModel&, SampleLiveSession& live) {
                       // The switch and the summary state are set by separate calls, and the scene
                       // makes both so that they agree.
                       live.setAIEnabled(false);
                       live.setSummaryState(LiveSummaryState::off);
                   }),
        liveWindow("end1", endOfMeetingStep(1)),
        liveWindow("end2", endOfMeetingStep(2)),
        liveWindow("end3", endOfMeetingStep(3)),
        liveWindow("live-translation",
                   [](AppModel& model, SampleLiveSession& live) {
                       // Turned on before the previews are put in, so the screen is in its
                       // translating state when they arrive.
                       Staging::set(translationOf(model).autoTranslateTranscript, true);
                       // Hands over the session's own lines, since the text on this screen comes
                       // from the live session and not from a stored meeting.
                       SnapshotScene::previewTranslations(model, TranslationDisplayMode::inline_,
                                                          live.lines());
                   }),
    };
}

}  // namespace

// Joins the groups into one flat list. The make closures written above are only stored at this
// point; their views are built when a scene's make is called, so the whole list can be asked for
// without loading any of that QML.
std::vector<SnapshotScene> SnapshotScene::all() {
    std::vector<Scenes> groups;
    // The order of these calls is the render order. They are separate calls because push_back can
    // move a returned group in, while the elements of a braced list are const and would be copied.
    groups.push_back(designSystemScenes());
    groups.push_back(homeScenes());
    groups.push_back(detailScenes());
    groups.push_back(libraryScenes());
    groups.push_back(aiAccessScenes());
    groups.push_back(askScenes());
    groups.push_back(overlayScenes());
    groups.push_back(singleViewScenes());
    groups.push_back(onboardingScenes());
    groups.push_back(liveScenes());
    std::vector<SnapshotScene> scenes;
    // Taken by non-const reference, as are the scenes below: with const the move would quietly
    // become a copy of each scene and its closures.
    for (Scenes& group : groups) {
        for (SnapshotScene& scene : group) scenes.push_back(std::move(scene));
    }
    return scenes;
}

}  // namespace OrvoUI::Snapshot
