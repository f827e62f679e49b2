/*
 * Assembles the application model and wires its parts together. make builds the model and then
 * starts its loops. The constructor stores the services, builds the player, the agent and the area
 * objects around a reference to the model, checks what it was given, and installs the hooks that
 * carry a changed property to the areas it affects. The loops then follow the library, the account
 * and the live session. Actions from weakAction reach the model only while it exists.
 */
#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AgentSession.h"

#include "OrvoUI/Model/AccountService.h"
#include "OrvoUI/Model/AppModelAIAccess.h"
#include "OrvoUI/Model/AppModelAnalytics.h"
#include "OrvoUI/Model/AppModelAsk.h"
#include "OrvoUI/Model/AppModelContext.h"
#include "OrvoUI/Model/AppModelHousekeeping.h"
#include "OrvoUI/Model/AppModelLayout.h"
#include "OrvoUI/Model/AppModelLibrary.h"
#include "OrvoUI/Model/AppModelModelSetup.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelOnboarding.h"
#include "OrvoUI/Model/AppModelPlayback.h"
#include "OrvoUI/Model/AppModelRecording.h"
#include "OrvoUI/Model/AppModelService.h"
#include "OrvoUI/Model/AppModelSettings.h"
#include "OrvoUI/Model/AppModelSpeakers.h"
#include "OrvoUI/Model/AppModelSummaries.h"
#include "OrvoUI/Model/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/AppModelToasts.h"
#include "OrvoUI/Model/AppModelTranslation.h"
#include "OrvoUI/Model/AppModelWorkspaces.h"
#include "OrvoUI/Model/LiveSession.h"
#include "OrvoUI/Model/MeetingPlayer.h"
#include "OrvoUI/Model/MeetingStore.h"

#include "Error/ProgrammingError.h"

namespace OrvoUI::Model {

// make_shared needs a public constructor; the private Key argument steers callers here, so that
// the loops are started as well.
std::shared_ptr<AppModel> AppModel::make(Screen screen, std::shared_ptr<MeetingStore> store,
                                         std::shared_ptr<LiveSession> live,
                                         std::shared_ptr<AskService> ask,
                                         std::shared_ptr<AccountService> account,
                                         std::shared_ptr<AppUpdater> updater,
                                         std::shared_ptr<DeviceStatus> device,
                                         AppModelEnvironment environment) {
    auto model = std::make_shared<AppModel>(
        Key{}, std::move(screen), std::move(store), std::move(live), std::move(ask),
        std::move(account), std::move(updater), std::move(device), std::move(environment));
    // The loops hold the model weakly, which it can only hand out once it is
    // owned.
    model->startLoops();
    return model;
}

// The area objects receive *this before the body runs. Their constructors must not count on
// translations_, on installed hooks, on non-null services or on weak_from_this(), since all of
// these are settled later. The player and the agent read the member environment_, not the
// parameter, which has been moved from by then; this relies on environment_ being declared before
// them.
AppModel::AppModel(Key, Screen start, std::shared_ptr<MeetingStore> store,
                   std::shared_ptr<LiveSession> live, std::shared_ptr<AskService> ask,
                   std::shared_ptr<AccountService> account, std::shared_ptr<AppUpdater> updater,
                   std::shared_ptr<DeviceStatus> device, AppModelEnvironment environment)
    : store_(std::move(store)),
      live_(std::move(live)),
      askService_(std::move(ask)),
      account_(std::move(account)),
      updater_(std::move(updater)),
      device_(std::move(device)),
      environment_(std::move(environment)),
      player_(std::make_unique<MeetingPlayer>(environment_.executor, environment_.makeComposition)),
      agent_(std::make_unique<AgentSession>(environment_.executor)),
      toasts_(std::make_unique<AppModelToasts>(*this)),
      navigation_(std::make_unique<AppModelNavigation>(*this, std::move(start))),
      layout_(std::make_unique<AppModelLayout>(*this)),
      playback_(std::make_unique<AppModelPlayback>(*this)),
      summaries_(std::make_unique<AppModelSummaries>(*this)),
      speakers_(std::make_unique<AppModelSpeakers>(*this)),
      onboarding_(std::make_unique<AppModelOnboarding>(*this)),
      library_(std::make_unique<AppModelLibrary>(*this)),
      workspaces_(std::make_unique<AppModelWorkspaces>(*this)),
      recording_(std::make_unique<AppModelRecording>(*this)),
      aiAccess_(std::make_unique<AppModelAIAccess>(*this)),
      context_(std::make_unique<AppModelContext>(*this)),
      ask_(std::make_unique<AppModelAsk>(*this)),
      settings_(std::make_unique<AppModelSettings>(*this)),
      analytics_(std::make_unique<AppModelAnalytics>(*this)),
      housekeeping_(std::make_unique<AppModelHousekeeping>(*this)),
      service_(std::make_unique<AppModelService>(*this)),
      modelSetup_(std::make_unique<AppModelModelSetup>(*this)),
      translation_(std::make_unique<AppModelTranslation>(*this)),
      summaryTranslation_(std::make_unique<AppModelSummaryTranslation>(*this)) {
    assertMainThread();
    if (!store_ || !live_ || !askService_ || !account_ || !updater_ || !device_) {
        platform::programmingError("AppModel::make needs all six services");
    }
    if (!environment_.redactor || !environment_.readContextFile || !environment_.discoverContext) {
        platform::programmingError("AppModel::make needs a redactor and the context readers");
    }
    translations_ = std::make_unique<TranslationCoordinator>(environment_.executor, store_, "vi",
                                                             "m2m100", 0.25);
    // The coordinator holds the session weakly: translation yields to the
    // recogniser while it runs, and stops asking once the session is gone.
    translations_->setRecognizerBusy([live = std::weak_ptr<LiveSession>(live_)] {
        // The lock keeps the session alive during the call. A released session answers false, so
        // it cannot hold translation back.
        const auto session = live.lock();
        return session && session->isRecognizing();
    });
    // Set before installHooks, so this first value does not run residencyDidChange.
    modelResidency.set(ModelResidency{ModelMemoryBudget::automatic, environment_.physicalMemory});
    // The session is the model's own, so it never outlives `this`.
    agent_->onUnavailable = [this] { service_->refusesWithoutService(); };
    installHooks();
    workspaces_->followSmartFolderCounts();
}

// Defined here because the header only forward-declares area classes, and unique_ptr needs the
// complete types to destroy them.
AppModel::~AppModel() = default;

// Call this only once a shared_ptr owns the model: during construction weak_from_this() is empty
// and the action would do nothing for good. While body runs, the locked pointer keeps the model
// alive.
AppModel::Action AppModel::weakAction(std::function<void(AppModel&)> body) {
    return [model = weak_from_this(), body = std::move(body)] {
        if (const auto self = model.lock()) body(*self);
    };
}

// A null sink is replaced by the shared NoAnalytics one, so the stored sink is not null after this
// call.
void AppModel::setAnalytics(std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink) {
    assertMainThread();
    analytics_->sink_ = sink ? std::move(sink) : OrvoAnalytics::NoAnalytics::shared();
}

// Runs inside the constructor, before the composition root has filled the slots in hooks. The
// closures on the model's own fields may capture a plain this, because those fields go away with
// the model.
void AppModel::installHooks() {
    // While idle the session's flag is the next recording's, which follows
    // the default for new meetings.
    newMeetingsAIOn.setHook([this](const bool& old) {
        const bool on = newMeetingsAIOn.get();
        if (old == on) return;
        // Looked up at the time of the change, since the slot may still be empty or be filled
        // later.
        if (hooks.onNewMeetingsAIChange) hooks.onNewMeetingsAIChange(on);
        // A recording under way keeps its own AI flag. Switching the default during one is still
        // told to the slot above, but leaves the session and its context alone.
        if (live_->state() != LiveState::idle) return;
        live_->setAIEnabled(on);
        // While idle, the context's target is the pending list, so what goes is the context
        // gathered for the next recording.
        if (!on) context_->discardContext();
    });
    workspaces_->installHooks(hooks);
    navigation_->installHooks(hooks);
    layout_->installHooks(hooks);
    settings_->installHooks(hooks);
    analytics_->installHooks(hooks);
    housekeeping_->installHooks(hooks);
    modelThreads.tellChanges(hooks.onModelThreadsChange);
    summaries_->installHooks(hooks);
    translation_->installHooks(hooks);
    modelResidency.setHook(
        [this](const ModelResidency& old) { translation_->residencyDidChange(old); });
    navigation_->setScreenHook([this](const Screen& old) { translation_->screenDidChange(old); });
    recording_->installHooks();
    // The finish is the model's to announce; the recording area keeps when
    // it began.
    isFinishing.setHook([this](const bool& old) {
        // Going from false to true stamps the wall clock, and going back to false clears it. A
        // repeated true stops here, so the time finishing began is not moved forward.
        if (old == isFinishing.get()) return;
        recording_->finishingSince.set(
            isFinishing.get() ? std::optional<double>(environment_.wallClock()) : std::nullopt);
    });
    ask_->installHooks(hooks);
}

// Called by make once the model is owned, because these watches hold it weakly.
void AppModel::startLoops() {
    syncGlossaryToCapture();
    // The present state serves as the previous one, so the first later change is compared with the
    // account as it was at start-up.
    watchAccountForSettings(account_->state());
    context_->watchContextItems();
    aiAccess_->watchAIEnabled();
    translation_->watchLiveLines();
    playback_->followPlayer();
    // Whatever the analytics sink: a recording that ends by itself must
    // still hand the next one the default AI flag.
    analytics_->analyticsLastBanner_ = live_->banner();
    // Started after the banner was recorded, so that one already showing is not taken for a new
    // one.
    watchLive();
}

}  // namespace OrvoUI::Model
