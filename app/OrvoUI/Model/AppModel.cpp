#include "OrvoUI/Model/AppModel.h"

#include "OrvoUI/Model/AppModelLayout.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelOnboarding.h"
#include "OrvoUI/Model/AppModelPlayback.h"
#include "OrvoUI/Model/AppModelSpeakers.h"
#include "OrvoUI/Model/AppModelSummaries.h"
#include "OrvoUI/Model/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/AppModelToasts.h"
#include "OrvoUI/Model/AppModelTranslation.h"

#include "Error/ProgrammingError.h"

namespace OrvoUI::Model {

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

AppModel::AppModel(Key, Screen start, std::shared_ptr<MeetingStore> store,
                   std::shared_ptr<LiveSession> live, std::shared_ptr<AskService> ask,
                   std::shared_ptr<AccountService> account, std::shared_ptr<AppUpdater> updater,
                   std::shared_ptr<DeviceStatus> device, AppModelEnvironment environment)
    : store_(std::move(store)),
      live_(std::move(live)),
      ask_(std::move(ask)),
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
      translation_(std::make_unique<AppModelTranslation>(*this)),
      summaryTranslation_(std::make_unique<AppModelSummaryTranslation>(*this)),
      analytics_(OrvoAnalytics::NoAnalytics::shared()) {
    assertMainThread();
    if (!store_ || !live_ || !ask_ || !account_ || !updater_ || !device_) {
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
        const auto session = live.lock();
        return session && session->isRecognizing();
    });
    modelResidency.set(ModelResidency{ModelMemoryBudget::automatic, environment_.physicalMemory});
    // The session is the model's own, so it never outlives `this`.
    agent_->onUnavailable = [this] { refusesWithoutService(); };
    installHooks();
    followSmartFolderCounts();
}

AppModel::~AppModel() = default;

AppModel::Action AppModel::weakAction(std::function<void(AppModel&)> body) {
    return [model = weak_from_this(), body = std::move(body)] {
        if (const auto self = model.lock()) body(*self);
    };
}

void AppModel::setAnalytics(std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink) {
    assertMainThread();
    analytics_ = sink ? std::move(sink) : OrvoAnalytics::NoAnalytics::shared();
    if (analyticsObservingLive ||
        std::dynamic_pointer_cast<OrvoAnalytics::NoAnalytics>(analytics_)) {
        return;
    }
    analyticsObservingLive = true;
    analyticsLastBanner = live_->banner();
    watchLive();
}

void AppModel::installHooks() {
    // While idle the session's flag is the next recording's, which follows
    // the default for new meetings.
    newMeetingsAIOn.setHook([this](const bool& old) {
        const bool on = newMeetingsAIOn.get();
        if (old == on) return;
        if (hooks.onNewMeetingsAIChange) hooks.onNewMeetingsAIChange(on);
        if (live_->state() != LiveState::idle) return;
        live_->setAIEnabled(on);
        if (!on) discardContext();
    });
    sidebarOutline.tellChanges(hooks.onSidebarOutlineChange);
    navigation_->installHooks(hooks);
    layout_->installHooks(hooks);
    groupTranscriptParagraphs.tellChanges(hooks.onGroupParagraphsChange);
    shareDiagnostics.tellChanges(hooks.onShareDiagnosticsChange);
    audioRetention.tellChanges(hooks.onAudioRetentionChange);
    modelThreads.tellChanges(hooks.onModelThreadsChange);
    summaries_->installHooks(hooks);
    translation_->installHooks(hooks);
    modelResidency.setHook(
        [this](const ModelResidency& old) { translation_->residencyDidChange(old); });
    navigation_->setScreenHook([this](const Screen& old) { translation_->screenDidChange(old); });
    installRecordingHooks();
    // Set after every assignment, equal or not.
    askFolderID.setHook([this](const std::optional<std::string>&) {
        if (askFolderID.get()) askAllMeetings.set(false);
    });
    askAllMeetings.setHook([this](bool) {
        if (askAllMeetings.get()) askFolderID.set(std::nullopt);
    });
    // Stored with the translation preferences, through their one callback.
    for (Observed<AppModel, bool>* stored : {&agentEnabled, &suggestAnswers}) {
        stored->setHook([this, stored](bool old) {
            if (old != stored->get() && hooks.onTranslationPreferencesChange)
                hooks.onTranslationPreferencesChange();
        });
    }
}

void AppModel::startLoops() {
    syncGlossaryToCapture();
    watchAccountForSettings(account_->state());
    watchContextItems();
    watchAIEnabled();
    translation_->watchLiveLines();
    playback_->followPlayer();
}

}  // namespace OrvoUI::Model
