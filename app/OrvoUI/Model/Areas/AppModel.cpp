/*
 * Builds the application model and ties its areas to each other, to the services and to the root's
 * callback slots. The initializer list makes the player, the agent session and then all areas in
 * one piece; the body checks what was handed in, makes the translation coordinator and installs
 * the change hooks. The loops start in a second step, once a shared pointer owns the model. After
 * that, a change to a hooked field runs its hook, which passes the news to the areas concerned.
 * The accessors and the free functions that follow lead to those same objects and keep no state of
 * their own.
 */
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/AgentSession.h"

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelOnboarding.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Error/ProgrammingError.h"

namespace OrvoUI::Model {

struct AppModel::Areas {
    // Some areas are handed references to areas declared after them: navigation takes layout and
    // speakers before either exists. Binding such a reference is allowed, using it is not, so an
    // area's constructor may store what it gets but must not call into it. Going through the
    // model's accessors is out as well, because areas_ is not set until this whole object is
    // finished.
    Areas(AppModel& model, Screen start)
        : toasts(model),
          navigation(model, std::move(start), layout, speakers),
          layout(model, navigation),
          playback(model, navigation),
          summaries(model, toasts, aiAccess, analytics),
          speakers(model, toasts, navigation),
          onboarding(model, navigation, recording, analytics, service),
          library(model, toasts, navigation, workspaces),
          workspaces(model, toasts, navigation, library, recording, ask),
          recording(model, toasts, navigation, library, workspaces, aiAccess, analytics),
          aiAccess(model, toasts, navigation, recording, context, ask, analytics, service),
          context(model),
          ask(model, toasts, navigation, workspaces, aiAccess),
          settings(model),
          analytics(model, toasts, settings),
          housekeeping(model, toasts, navigation, analytics),
          service(model, toasts, navigation),
          modelSetup(model, toasts, navigation, recording, service, translation),
          translation(model, toasts, navigation, context),
          summaryTranslation(model, toasts, translation) {}

    // Members are built in the order of these declarations, whatever the initializer list says,
    // and destroyed in reverse, so toasts is first in and last out. Moving a line changes which
    // neighbours exist while an area is constructed or torn down.
    AppModelToasts toasts;
    AppModelNavigation navigation;
    AppModelLayout layout;
    AppModelPlayback playback;
    AppModelSummaries summaries;
    AppModelSpeakers speakers;
    AppModelOnboarding onboarding;
    AppModelLibrary library;
    AppModelWorkspaces workspaces;
    AppModelRecording recording;
    AppModelAIAccess aiAccess;
    AppModelContext context;
    AppModelAsk ask;
    AppModelSettings settings;
    AppModelAnalytics analytics;
    AppModelHousekeeping housekeeping;
    AppModelService service;
    AppModelModelSetup modelSetup;
    AppModelTranslation translation;
    AppModelSummaryTranslation summaryTranslation;
};

// Constructing the model without this function would leave its loops unstarted. Call it on the
// main thread, which the constructor asserts.
std::shared_ptr<AppModel> AppModel::make(Screen screen, std::shared_ptr<MeetingStore> store,
                                         std::shared_ptr<LiveSession> live,
                                         std::shared_ptr<AskService> ask,
                                         std::shared_ptr<AccountService> account,
                                         std::shared_ptr<AppUpdater> updater,
                                         std::shared_ptr<DeviceStatus> device,
                                         AppModelEnvironment environment) {
    // make_shared calls the constructor from outside the class, so the constructor has to be
    // public; the private Key argument marks it as reserved for this function.
    auto model = std::make_shared<AppModel>(
        Key{}, std::move(screen), std::move(store), std::move(live), std::move(ask),
        std::move(account), std::move(updater), std::move(device), std::move(environment));
    // The loops hold the model weakly, which it can only hand out once it is
    // owned.
    model->startLoops();
    return model;
}

// The initializers run in the header's field order. environment_ has to come before player_ and
// agent_, which read the executor from the field because the parameter has been moved from. areas_
// comes last, so the fields above it are constructed when the areas receive *this. translations_
// is not in the list and is still null at that point.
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
      areas_(std::make_unique<Areas>(*this, std::move(start))) {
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
        // A session that is gone locks to null and the result is false, so translation is not held
        // back by a recogniser that no longer exists.
        const auto session = live.lock();
        return session && session->isRecognizing();
    });
    // Set before installHooks attaches the residency hook, so this starting value does not run
    // translation().residencyDidChange, while later changes do.
    modelResidency.set(ModelResidency{ModelMemoryBudget::automatic, environment_.physicalMemory});
    // The session is the model's own, so it never outlives `this`.
    agent_->onUnavailable = [this] { service().refusesWithoutService(); };
    // Needs areas_ to be set, because the hooks are installed through the area accessors.
    installHooks();
    workspaces().followSmartFolderCounts();
}

// Defaulted here and not in the header because deleting areas_ needs the full definition of Areas.
// Fields die in reverse order of declaration, so the areas go first, while the player, the
// coordinator and the model's hold on the services are still there.
AppModel::~AppModel() = default;

// Like the accessors below, this is const yet gives a mutable area: const covers the areas_
// pointer, not what it points to. The reference is good for as long as the model lives.
AppModelToasts& AppModel::toasts() const {
    return areas_->toasts;
}

AppModelNavigation& AppModel::navigation() const {
    return areas_->navigation;
}

AppModelLayout& AppModel::layout() const {
    return areas_->layout;
}

AppModelPlayback& AppModel::playback() const {
    return areas_->playback;
}

AppModelSummaries& AppModel::summaries() const {
    return areas_->summaries;
}

AppModelSpeakers& AppModel::speakers() const {
    return areas_->speakers;
}

AppModelOnboarding& AppModel::onboarding() const {
    return areas_->onboarding;
}

AppModelLibrary& AppModel::library() const {
    return areas_->library;
}

AppModelWorkspaces& AppModel::workspaces() const {
    return areas_->workspaces;
}

AppModelRecording& AppModel::recording() const {
    return areas_->recording;
}

AppModelAIAccess& AppModel::aiAccess() const {
    return areas_->aiAccess;
}

AppModelContext& AppModel::context() const {
    return areas_->context;
}

AppModelAsk& AppModel::ask() const {
    return areas_->ask;
}

AppModelSettings& AppModel::settings() const {
    return areas_->settings;
}

AppModelAnalytics& AppModel::analytics() const {
    return areas_->analytics;
}

AppModelHousekeeping& AppModel::housekeeping() const {
    return areas_->housekeeping;
}

AppModelService& AppModel::service() const {
    return areas_->service;
}

AppModelModelSetup& AppModel::modelSetup() const {
    return areas_->modelSetup;
}

AppModelTranslation& AppModel::translation() const {
    return areas_->translation;
}

AppModelSummaryTranslation& AppModel::summaryTranslation() const {
    return areas_->summaryTranslation;
}

// Locking gives a strong pointer for the length of the call, so the model cannot disappear while
// body runs. Inside the constructor weak_from_this is still empty, and an action made there would
// silently do nothing for good.
AppModel::Action AppModel::weakAction(std::function<void(AppModel&)> body) {
    return [model = weak_from_this(), body = std::move(body)] {
        if (const auto self = model.lock()) body(*self);
    };
}

void AppModel::setAnalytics(std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink) {
    assertMainThread();
    // A null sink is replaced by the shared no-op one, so passing null switches reporting off and
    // sink_ does not become null here.
    analytics().sink_ = sink ? std::move(sink) : OrvoAnalytics::NoAnalytics::shared();
}

// The constructor runs this before the root can fill the slots in hooks. A slot therefore has to
// be looked up when a change happens, as the test of onNewMeetingsAIChange does, and not copied
// here.
void AppModel::installHooks() {
    // While idle the session's flag is the next recording's, which follows
    // the default for new meetings.
    newMeetingsAIOn.setHook([this](const bool& old) {
        // A hook is given the value from before the change; the new one is read from the field.
        const bool on = newMeetingsAIOn.get();
        if (old == on) return;
        if (hooks.onNewMeetingsAIChange) hooks.onNewMeetingsAIChange(on);
        // A recording under way keeps the flag it has. Turning the default off in the middle of
        // one tells the root but leaves the session and its context alone.
        if (live_->state() != LiveState::idle) return;
        live_->setAIEnabled(on);
        if (!on) context().discardContext();
    });
    workspaces().installHooks(hooks);
    navigation().installHooks(hooks);
    layout().installHooks(hooks);
    settings().installHooks(hooks);
    analytics().installHooks(hooks);
    housekeeping().installHooks(hooks);
    modelThreads.tellChanges(hooks.onModelThreadsChange);
    summaries().installHooks(hooks);
    translation().installHooks(hooks);
    modelResidency.setHook(
        [this](const ModelResidency& old) { translation().residencyDidChange(old); });
    navigation().setScreenHook([this](const Screen& old) { translation().screenDidChange(old); });
    recording().installHooks();
    // The finish is the model's to announce; the recording area keeps when
    // it began.
    isFinishing.setHook([this](const bool& old) {
        // The time is taken on a real change only. Going from false to true at wall clock 1000
        // marks 1000, setting true again keeps that mark, and going back to false clears it with
        // nullopt.
        if (old == isFinishing.get()) return;
        recording().markFinishingSince(
            isFinishing.get() ? std::optional<double>(environment_.wallClock()) : std::nullopt);
    });
    ask().installHooks(hooks);
}

// Runs once, from make. The loops take the model weakly, so calling this from the constructor
// would give them an empty pointer.
void AppModel::startLoops() {
    syncGlossaryToCapture();
    // The present state is passed as the previous one, which gives the watch something to compare
    // the first account change with.
    watchAccountForSettings(account_->state());
    context().watchContextItems();
    aiAccess().watchAIEnabled();
    translation().watchLiveLines();
    playback().followPlayer();
    // Whatever the analytics sink: a recording that ends by itself must
    // still hand the next one the default AI flag.
    analytics().analyticsLastBanner_ = live_->banner();
    watchLive();
}

// This function and its siblings below take the model by reference, so a caller can use them with
// AppModel merely forward declared. That lets area code reach another area or a model field
// without including the model's header.
AppModelNavigation& navigationOf(const AppModel& model) {
    return model.navigation();
}

AppModelLayout& layoutOf(const AppModel& model) {
    return model.layout();
}

AppModelToasts& toastsOf(const AppModel& model) {
    return model.toasts();
}

AppModelLibrary& libraryOf(const AppModel& model) {
    return model.library();
}

AppModelWorkspaces& workspacesOf(const AppModel& model) {
    return model.workspaces();
}

AppModelRecording& recordingOf(const AppModel& model) {
    return model.recording();
}

AppModelAIAccess& aiAccessOf(const AppModel& model) {
    return model.aiAccess();
}

AppModelContext& contextOf(const AppModel& model) {
    return model.context();
}

AppModelAsk& askOf(const AppModel& model) {
    return model.ask();
}

AppModelSummaries& summariesOf(const AppModel& model) {
    return model.summaries();
}

AppModelSummaryTranslation& summaryTranslationOf(const AppModel& model) {
    return model.summaryTranslation();
}

AppModelTranslation& translationOf(const AppModel& model) {
    return model.translation();
}

AppModelSpeakers& speakersOf(const AppModel& model) {
    return model.speakers();
}

AppModelPlayback& playbackOf(const AppModel& model) {
    return model.playback();
}

AppModelSettings& settingsOf(const AppModel& model) {
    return model.settings();
}

AppModelAnalytics& analyticsOf(const AppModel& model) {
    return model.analytics();
}

AppModelHousekeeping& housekeepingOf(const AppModel& model) {
    return model.housekeeping();
}

AppModelService& serviceOf(const AppModel& model) {
    return model.service();
}

AppModelModelSetup& modelSetupOf(const AppModel& model) {
    return model.modelSetup();
}

AppModelOnboarding& onboardingOf(const AppModel& model) {
    return model.onboarding();
}

// The service getters hand out a mutable service even from a const model, since the model holds it
// by pointer. The reference does not extend the service's life; code that must outlast the model
// needs a shared pointer.
MeetingStore& storeOf(const AppModel& model) {
    return model.store();
}

LiveSession& liveOf(const AppModel& model) {
    return model.live();
}

AskService& askServiceOf(const AppModel& model) {
    return model.askService();
}

AccountService& accountOf(const AppModel& model) {
    return model.account();
}

AppUpdater& updaterOf(const AppModel& model) {
    return model.updater();
}

DeviceStatus& deviceOf(const AppModel& model) {
    return model.device();
}

const AppModelEnvironment& environmentOf(const AppModel& model) {
    return model.environment();
}

TranslationCoordinator& translationsOf(const AppModel& model) {
    return model.translations();
}

MeetingPlayer& playerOf(const AppModel& model) {
    return model.player();
}

AgentSession& agentOf(const AppModel& model) {
    return model.agent();
}

// The slots are a plain member and not behind a pointer, so constness carries through: filling a
// slot needs the mutable model, and the const overload below only reads.
AppModelHooks& hooksOf(AppModel& model) {
    return model.hooks;
}

const AppModelHooks& hooksOf(const AppModel& model) {
    return model.hooks;
}

bool newMeetingsAIOnOf(const AppModel& model) {
    return model.newMeetingsAIOn.get();
}

void startNewMeetingsWithAI(AppModel& model, bool on) {
    model.startNewMeetingsWithAI(on);
}

bool isFinishingOf(const AppModel& model) {
    return model.isFinishing.get();
}

// The reference points into the field, so a later filterSearch shows through it. Copy the filters
// to keep the earlier ones.
const SearchFilters& searchFiltersOf(const AppModel& model) {
    return model.searchFilters.get();
}

void filterSearch(AppModel& model, SearchFilters filters) {
    model.filterSearch(std::move(filters));
}

const ModelResidency& modelResidencyOf(const AppModel& model) {
    return model.modelResidency.get();
}

void limitModelResidency(AppModel& model, ModelResidency residency) {
    model.limitModelResidency(residency);
}

int modelThreadsOf(const AppModel& model) {
    return model.modelThreads.get();
}

void useModelThreads(AppModel& model, int threads) {
    model.useModelThreads(threads);
}

// Empty while the model is under construction, because no shared pointer owns it yet.
std::weak_ptr<AppModel> weakOf(AppModel& model) {
    return model.weak_from_this();
}

// Throws std::bad_weak_ptr if no shared pointer owns the model. The result keeps the model alive,
// so storing it in something the model owns would form a cycle that is never released.
std::shared_ptr<AppModel> sharedOf(AppModel& model) {
    return model.shared_from_this();
}

std::function<void()> weakAction(AppModel& model, std::function<void(AppModel&)> body) {
    return model.weakAction(std::move(body));
}

// The connection ends when context is destroyed, so what run captures must live at least as long
// as context. With a null context the model itself takes that role and the connection lasts until
// the model goes.
QMetaObject::Connection connectChangedTo(AppModel& model, const QObject* context,
                                         std::function<void(AppModelTopic)> run) {
    return QObject::connect(&model, &AppModel::changed, context ? context : &model, std::move(run));
}

}  // namespace OrvoUI::Model
