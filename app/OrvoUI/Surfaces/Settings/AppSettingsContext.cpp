/*
 * Gives the settings surface its data and carries out its actions on the app model, the account
 * and the updater. Reading goes through facts, which gathers one snapshot, and through toggle;
 * changes go through setToggle, setSegment and the single actions. The model is held weakly and
 * locked anew in each call that needs it, so after its end reads return defaults or nothing and
 * model actions do nothing. An account or updater given to the constructor takes precedence over
 * the model's own.
 */
#include "OrvoUI/Surfaces/Settings/AppSettingsContext.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/WebSummary.h"
#include "OrvoUI/Surfaces/Settings/SettingsBindings.h"

#include <QPointer>

#include <array>
#include <utility>

namespace OrvoUI::Surfaces {

namespace {

using Model::AppModel;

// The model's switches by the keys the tables use.
struct ModelToggle {
    // The lookup key; modelToggle compares it as text, so it must not be null.
    const char* key;
    // Plain function pointers, so the lambdas in the table cannot capture anything and get the
    // model as an argument.
    bool (*read)(const AppModel&);
    void (*write)(AppModel&, bool);
};

// A row added here makes its key work in both toggle and setToggle. The array size has to match
// the rows: a spare slot would have a null key, which modelToggle would compare with a string.
const std::array<ModelToggle, 9> modelToggles{{
    {"keepModelsLoaded", [](const AppModel& m) { return settingsOf(m).keepSpeechModelsLoaded(); },
     [](AppModel& m, bool on) { settingsOf(m).setKeepSpeechModelsLoaded(on); }},
    {"echoCancellation",
     [](const AppModel& m) { return settingsOf(m).captureFrontEnd().echoCancellation; },
     [](AppModel& m, bool on) { settingsOf(m).setEchoCancellation(on); }},
    {"dropBackground",
     [](const AppModel& m) { return settingsOf(m).captureFrontEnd().dropBackground; },
     [](AppModel& m, bool on) { settingsOf(m).setDropBackground(on); }},
    {"groupParagraphs",
     [](const AppModel& m) { return settingsOf(m).groupTranscriptParagraphs.get(); },
     [](AppModel& m, bool on) { settingsOf(m).groupParagraphs(on); }},
    {"autoTranslate",
     [](const AppModel& m) { return translationOf(m).autoTranslateTranscript.get(); },
     [](AppModel& m, bool on) { translationOf(m).translateTranscriptAutomatically(on); }},
    {"refineParagraphs",
     [](const AppModel& m) { return translationOf(m).refineParagraphTranslations.get(); },
     [](AppModel& m, bool on) { translationOf(m).refineParagraphs(on); }},
    {"shareDiagnostics", [](const AppModel& m) { return analyticsOf(m).shareDiagnostics.get(); },
     [](AppModel& m, bool on) { analyticsOf(m).shareDiagnosticsData(on); }},
    {"suggestAnswers", [](const AppModel& m) { return askOf(m).suggestAnswers.get(); },
     [](AppModel& m, bool on) { askOf(m).offerSuggestedAnswers(on); }},
    {"agentEnabled", [](const AppModel& m) { return askOf(m).agentEnabled.get(); },
     [](AppModel& m, bool on) { askOf(m).enableAgent(on); }},
}};

// Null for a key without a row, which setToggle takes as a sign that the view itself keeps the
// value. The pointer leads into the static table and stays valid.
const ModelToggle* modelToggle(const std::string& key) {
    for (const auto& t : modelToggles)
        if (key == t.key) return &t;
    return nullptr;
}

}  // namespace

// The account and the updater may be null, and the model's are then used. The launcher may not:
// openPrivacyPane dereferences it without a check.
AppSettingsContext::AppSettingsContext(std::weak_ptr<Model::AppModel> model,
                                       std::shared_ptr<Model::AccountService> account,
                                       std::shared_ptr<Model::AppUpdater> updater,
                                       std::shared_ptr<App::ProgramLauncher> launcher)
    : model_(std::move(model)),
      account_(std::move(account)),
      updater_(std::move(updater)),
      launcher_(std::move(launcher)) {}

// The result is borrowed. When it comes from the model, the lock taken here ends on return, so use
// it at once and do not store it. Null means that neither an own account nor a model is left.
Model::AccountService* AppSettingsContext::account() const {
    if (account_) return account_.get();
    const auto model = model_.lock();
    return model ? &accountOf(*model) : nullptr;
}

Model::AppUpdater* AppSettingsContext::updater() const {
    if (updater_) return updater_.get();
    const auto model = model_.lock();
    return model ? &updaterOf(*model) : nullptr;
}

// Fills the snapshot in two stages: first what the account and the updater know, which works
// without a model, then everything that needs one. Without a model the remaining fields keep their
// defaults and hasModel is not set.
SettingsFacts AppSettingsContext::facts() const {
    SettingsFacts f;
    if (const auto* account = this->account()) {
        f.account = account->state();
        f.plan = account->plan();
        f.usage = account->usage();
        f.lastError = account->lastError();
        f.liveSummaryIntervalSeconds = account->liveSummaryIntervalSeconds();
    }
    if (const auto* updater = this->updater()) {
        f.versionDescription = updater->versionDescription();
        f.channel = updater->channel();
        f.updateStatus = updater->status();
        f.lastChecked = updater->lastChecked();
        f.installBlockedReason = updater->installBlockedReason();
    }
    // A fallback for the return without a model; the environment's calendar replaces it below.
    f.calendar = Model::Calendar::current();
    const auto model = model_.lock();
    if (!model) return f;
    f.hasModel = true;
    f.sampleStore = storeOf(*model).isSampleStore();
    f.calendar = environmentOf(*model).calendar;
    const auto& device = deviceOf(*model);
    f.speechModels = device.speechModels();
    f.speechDownloadNeedsAccount = modelSetupOf(*model).speechDownloadNeedsAccount;
    f.storage = device.storage();
    f.translationEngine = translationOf(*model).translationEngine.get();
    f.liveState = liveOf(*model).state();
    f.microphone = device.microphone();
    f.inputDeviceName = device.inputDeviceName();
    f.systemDescription = device.macDescription();
    f.memoryUsedBytes = device.memoryUsedBytes();
    f.physicalCores = environmentOf(*model).physicalCores;
    f.captureSources = settingsOf(*model).captureSources();
    const auto& allowed = settingsOf(*model).allowedLanguages();
    // Copied element by element, so the snapshot does not refer to the model's own collection.
    f.allowedLanguages.assign(allowed.begin(), allowed.end());
    f.serverRegionCount = serviceOf(*model).serverRegions.get().size();
    f.webSummaryLayout = summariesOf(*model).webSummaryLayout.get();
    f.newMeetingsAIOn = Model::newMeetingsAIOnOf(*model);
    f.audioRetention = housekeepingOf(*model).audioRetention.get();
    // Tells whether the hook is set, so the surface can know if the action is there; the hook is
    // not called.
    f.canCleanUpAudio = static_cast<bool>(hooksOf(*model).cleanUpAudio);
    f.hasSampleLoader = static_cast<bool>(hooksOf(*model).loadSampleMeetings);
    f.libraryEmpty = storeOf(*model).sharedMeetings()->empty();
    f.storageLocation = storeOf(*model).storageLocation();
    f.dataModeDescription = housekeepingOf(*model).dataModeDescription.get();
    f.speakerEngine = settingsOf(*model).captureFrontEnd().speakerEngine;
    // These figures come from the live session and hold for the moment of the call; a later change
    // needs a new snapshot.
    const auto& live = liveOf(*model);
    f.speakerDiagnostics = live.speakerDiagnostics();
    f.filteredLineCount = live.filteredLineCount();
    f.echoLineCount = live.echoLineCount();
    f.backgroundLineCount = live.backgroundLineCount();
    f.frontEndNotes = live.frontEndNotes();
    f.globalStartKey = recordingOf(*model).globalStartKey.get();
    return f;
}

namespace {

// Takes its arguments by value because it can outlive the context: the shared flag stays alive
// with the coroutine, and the QPointer turns null if the account is destroyed before the check.
QCoro::Task<void> signOutOnce(QPointer<Model::AccountService> account,
                              std::shared_ptr<bool> running) {
    // Clears the flag on each way out, whether by the early return, the normal end or an
    // exception. It is set up before the account check for that reason; otherwise a vanished
    // account would block later sign-outs.
    struct Done {
        std::shared_ptr<bool> running;
        ~Done() { *running = false; }
    } done{running};
    if (!account) co_return;
    auto task = account->signOut();
    co_await std::move(task);
}

}  // namespace

void AppSettingsContext::signOut() {
    auto* account = this->account();
    // A second request during a running sign-out is dropped. The flag is set before the coroutine
    // is created, because a QCoro task starts running at once and may finish before spawn returns;
    // setting it afterwards would leave it true for good.
    if (!account || *signingOut_) return;
    *signingOut_ = true;
    OrvoRuntime::spawn(signOutOnce(account, signingOut_), "settings.signOut");
}

// Both accepted anchors lead to the same sound settings, and other names are ignored. The toast
// appears only when the settings could not be opened and the model still exists.
void AppSettingsContext::openPrivacyPane(const std::string& anchor) {
    if (anchor != "Privacy_Microphone" && anchor != "Privacy_ScreenCapture") return;
    if (App::SoundSettings::open(*launcher_)) return;
    if (const auto model = model_.lock())
        toastsOf(*model).showGuidanceToast(App::SoundSettings::unavailableMessage);
}

void AppSettingsContext::resetAnalyticsID() {
    if (const auto model = model_.lock()) analyticsOf(*model).resetAnalyticsID();
}

void AppSettingsContext::importSampleMeetings() {
    if (const auto model = model_.lock()) housekeepingOf(*model).importSampleMeetings();
}

void AppSettingsContext::cleanUpAudioNow() {
    if (const auto model = model_.lock()) housekeepingOf(*model).cleanUpAudioNow();
}

void AppSettingsContext::cleanUpModelsNow() {
    if (const auto model = model_.lock()) housekeepingOf(*model).cleanUpModelsNow();
}

// Goes through updater(), so an updater given to the constructor works even after the model is
// gone.
void AppSettingsContext::checkForUpdates() {
    if (auto* updater = this->updater()) updater->checkForUpdates();
}

void AppSettingsContext::installUpdate() {
    if (auto* updater = this->updater()) updater->installUpdate();
}

// Empty means that no answer exists, because the key has no row or the model is gone; that differs
// from a switch that is off.
std::optional<bool> AppSettingsContext::toggle(const std::string& key) const {
    const auto model = model_.lock();
    const auto* t = modelToggle(key);
    if (!model || !t) return std::nullopt;
    return t->read(*model);
}

// True means that the model took the value. False covers both a missing model and a key without a
// row, and in the second case a change may still be reported for analytics.
bool AppSettingsContext::setToggle(const std::string& key, bool on) {
    const auto model = model_.lock();
    const auto* t = modelToggle(key);
    if (!model) return false;
    if (!t) {
        // The view keeps the value; a switch the usage catalogue knows reports it.
        if (const auto change = SettingsBindings::toggleChange(key, on))
            analyticsOf(*model).trackSettingChange(*change);
        return false;
    }
    t->write(*model, on);
    return true;
}

// True means that the key was dealt with here, even if nothing had to change; false means an
// unknown key, an index out of range or a missing model.
bool AppSettingsContext::setSegment(const std::string& key, int index) {
    const auto model = model_.lock();
    if (index < 0) return false;
    // Comes before the model check because the account may have been given to the constructor; the
    // model is then needed only for the usage report.
    if (key == "cadence") {
        // The cadence is the account's; signed out there is nothing to change.
        auto* account = this->account();
        if (!account || !account->state().isSignedIn()) return true;
        const auto seconds = SettingsBindings::cadenceSeconds(index);
        // Started without waiting: the usage report below goes out whether or not the account
        // accepts the new interval.
        OrvoRuntime::spawn(account->setLiveSummaryInterval(seconds), "settings.cadence");
        if (model) analyticsOf(*model).trackSettingChange(SettingsBindings::cadenceChange(seconds));
        return true;
    }
    if (!model) return false;
    // Index 1 stands for AI on. With AI already on, index 1 asks for nothing and index 0 requests
    // a change; both return true before any consent is settled.
    if (key == "Start in" && index < 2) {
        // Turning AI on asks for consent first; the selection follows the model.
        if ((index == 1) != Model::newMeetingsAIOnOf(*model))
            aiAccessOf(*model).requestAIChange(
                Model::AIAccessTarget{Model::AIAccessTarget::NewMeetings{}}, "");
        return true;
    }
    // The limit keeps the cast below within 0 to 3; a larger index falls through to false.
    if (key == "webLayout" && index < 4) {
        summariesOf(*model).layWebSummaryOut(static_cast<Model::WebSummaryLayout>(index));
        return true;
    }
    return false;
}

}  // namespace OrvoUI::Surfaces
