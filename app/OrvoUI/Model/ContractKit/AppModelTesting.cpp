/*
 * Builds an AppModel on a manually driven executor, a settable wall clock and scripted or sample
 * services, and opens its areas' inner state to tests. The constructor wires the environment's
 * callbacks back to this object, so a test can change the clock or the file hooks after the model
 * is made. The static accessors take a model and go through its areas, and the stage functions
 * write its properties directly. Because the callbacks hold `this`, the model should not be used
 * after this object is gone.
 */
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"

namespace OrvoUI::Model::ContractKit {

// `held` keeps background work waiting until the test releases it, so a test can look at the model
// before and after that work.
AppModelTesting::AppModelTesting(Options options)
    : executor(OrvoRuntime::ManualMainExecutor::BackgroundMode::held, options.startTime),
      wallTime(options.wallTime) {
    SampleAppUpdater::Setup setup;
    setup.currentVersion = "1.4.0";
    setup.currentBuild = 52;
    // Reads the clock on each call, so moving `wallTime` forward is seen by the updater without
    // rebuilding it.
    setup.now = [this] { return wallTime; };
    updater = std::make_shared<SampleAppUpdater>(executor, std::move(setup));

    AppModelEnvironment environment{
        .executor = executor,
        .wallClock = [this] { return wallTime; },
        .calendar = options.calendar,
        .physicalMemory = options.physicalMemory,
        .physicalCores = options.physicalCores,
        .makeComposition =
            [this] {
                // Each composition the model asks for is kept and shared with it, in order of
                // creation, so the test can reach the same object the model uses.
                compositions.push_back(std::make_shared<ScriptedComposition>());
                return compositions.back();
            },
        .redactor = [](std::string_view text) { return "«" + std::string(text) + "»"; },
        // Called on a worker while the test waits in releaseBackground, so
        // the test's function is not changed meanwhile.
        .readContextFile =
            [this](const std::filesystem::path& file) {
                // The hook is looked up at the time of the call, so it may be set after
                // construction; while it is empty, the real file is read.
                return readContextFile ? readContextFile(file) : FileToText::read(file);
            },
        .discoverContext =
            [this](const std::filesystem::path& folder, std::int64_t limit) {
                // Without a hook this walks the real folder with the default material test and
                // reader.
                return discoverContext ? discoverContext(folder, limit)
                                       : ContextDiscovery::discover(folder, limit);
            },
    };
    // Must come before the model is made, as the model is handed `account` there. Without a
    // factory the member keeps the value it already has.
    if (options.makeAccount) account = options.makeAccount(executor);
    std::shared_ptr<MeetingStore> modelStore = store;
    if (options.sampleStore) {
        sampleStore = std::make_shared<SampleMeetingStore>(
            executor, SampleMeetingStore::Setup{.personFallback = {},
                                                .latency = 0,
                                                .wallClock = [this] { return wallTime; },
                                                .calendar = options.calendar});
        // The model then works on the sample store, and `store` is not passed to it.
        modelStore = sampleStore;
    }
    // The services are shared with the model, not handed over, so the test can go on steering and
    // inspecting them through this object's members.
    model = AppModel::make(options.screen, modelStore, live, ask, account, updater, device,
                           std::move(environment));
    // Recording is opt-in, and the analytics are attached only once the model has been made.
    if (options.recordAnalytics) model->setAnalytics(analytics);
}

AppModelTesting::~AppModelTesting() {
    // Dropped first, before the members its callbacks reach through `this`, whatever order those
    // are declared in.
    model.reset();
}

// Gives up this object's reference, so a test can check that nothing else keeps the model alive:
// the returned pointer has then expired. `model` is null afterwards, and the destructor's reset
// does nothing.
std::weak_ptr<AppModel> AppModelTesting::release() {
    std::weak_ptr<AppModel> weak = model;
    model.reset();
    return weak;
}

std::int64_t AppModelTesting::transcriptRevealCount(const AppModel& model) {
    return layoutOf(model).transcriptRevealCount_;
}

std::int64_t AppModelTesting::scrollRequestCount(const AppModel& model) {
    return layoutOf(model).scrollRequestCount_;
}

void AppModelTesting::setFinishedMeetingID(AppModel& model, std::optional<std::string> meetingID) {
    recordingOf(model).finishedMeetingID_ = std::move(meetingID);
}

// Returned by reference, so a test can set the value as well as read it. The same holds for the
// other accessors that return a non-const reference; none may be used once the model is gone.
std::int64_t& AppModelTesting::liveAIConsentGeneration(AppModel& model) {
    return aiAccessOf(model).liveAIConsentGeneration_;
}

std::map<std::string, std::int64_t>& AppModelTesting::aiAccessRevisions(AppModel& model) {
    return aiAccessOf(model).aiAccessRevisions_;
}

std::int64_t& AppModelTesting::contextGeneration(AppModel& model) {
    return contextOf(model).contextGeneration_;
}

std::int64_t& AppModelTesting::nextTurnID(AppModel& model) {
    return askOf(model).nextTurnID_;
}

// A view of the live map, not a copy: entries the model adds or removes later show through it.
const std::map<std::int64_t, std::stop_source>& AppModelTesting::answerTasks(
    const AppModel& model) {
    return askOf(model).answerTasks_;
}

// A copy taken at the time of the call, unlike the references above; call again after the model
// has moved on.
std::optional<AppModelAnalytics::RecordingAnalytics> AppModelTesting::analyticsRecording(
    const AppModel& model) {
    return analyticsOf(model).analyticsRecording_;
}

std::optional<LiveBannerKind> AppModelTesting::analyticsLastBanner(const AppModel& model) {
    return analyticsOf(model).analyticsLastBanner_;
}

std::optional<LiveSummaryState> AppModelTesting::analyticsLiveSummaryState(const AppModel& model) {
    return analyticsOf(model).analyticsLiveSummaryState_;
}

std::map<std::string, std::string>& AppModelTesting::paragraphTranslationRequests(AppModel& model) {
    return translationOf(model).paragraphTranslationRequests_;
}

std::map<std::string, std::string>& AppModelTesting::paragraphTranslationResults(AppModel& model) {
    return translationOf(model).paragraphTranslationResults_;
}

const std::map<std::string, std::stop_source>& AppModelTesting::translationRevealTasks(
    const AppModel& model) {
    return translationOf(model).translationRevealTasks_;
}

std::set<std::string>& AppModelTesting::liveTranslationFed(AppModel& model) {
    return translationOf(model).liveTranslationFed_;
}

const std::optional<TranscriptParagraph>& AppModelTesting::lastLiveParagraph(
    const AppModel& model) {
    return translationOf(model).lastLiveParagraph_;
}

const std::optional<std::string>& AppModelTesting::liveTranslationMeetingID(const AppModel& model) {
    return translationOf(model).liveTranslationMeetingID_;
}

const std::optional<LiveState>& AppModelTesting::lastLiveState(const AppModel& model) {
    return translationOf(model).lastLiveState_;
}

// Puts the value straight into the model's property, so a test can start from a state without
// playing through the steps that lead to it. The stage functions below work the same way.
void AppModelTesting::stageNewMeetingsAIOn(AppModel& model, bool on) {
    Staging::set(model.newMeetingsAIOn, on);
}

void AppModelTesting::stageIsFinishing(AppModel& model, bool finishing) {
    Staging::set(model.isFinishing, finishing);
}

void AppModelTesting::stageSearchFilters(AppModel& model, SearchFilters filters) {
    Staging::set(model.searchFilters, std::move(filters));
}

void AppModelTesting::stageModelResidency(AppModel& model, ModelResidency residency) {
    Staging::set(model.modelResidency, residency);
}

void AppModelTesting::stageModelThreads(AppModel& model, int threads) {
    Staging::set(model.modelThreads, threads);
}

}  // namespace OrvoUI::Model::ContractKit
