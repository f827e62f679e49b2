#pragma once
// An application model for tests, on the manual executor (queued work runs
// when the test drains it, time is virtual, background work is held) over
// the kit's fakes (the store and session with their speaker, capture and
// glossary scripting, the account with its sign-in scripting) and
// the sample updater and device (its refreshes counted), with a fixed wall
// clock, a recording analytics sink, scripted audio compositions, a marking
// redactor and context readers a test may script. The
// tests of every area of the model, and of the bridge over it, start from
// one of these; scripting belongs in the fakes, not here.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/ContextDiscovery.h"
#include "OrvoUI/Model/ContractKit/FakeAIServices.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"
#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"
#include "OrvoUI/Model/ContractKit/FakeWorkspaceStore.h"
#include "OrvoUI/Model/ContractKit/RecordingAnalyticsSink.h"
#include "OrvoUI/Model/ContractKit/ScriptedAccountService.h"
#include "OrvoUI/Model/ContractKit/ScriptedComposition.h"
#include "OrvoUI/Model/ContractKit/ScriptedDeviceStatus.h"
#include "OrvoUI/Model/ContractKit/ScriptedLiveSession.h"
#include "OrvoUI/Model/ContractKit/ScriptedMeetingStore.h"
#include "OrvoUI/Model/MicrophonePermission.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/TranscriptParagraph.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class AppModelTesting {
  public:
    struct Options {
        Screen screen{};
        double wallTime = 1'700'000'000;  // seconds since 1970, until the test moves it
        double startTime = 0;             // the executor's virtual time
        // The model's and the sample store's.
        Calendar calendar{"UTC", "en_GB"};
        std::uint64_t physicalMemory = 16ULL << 30;
        int physicalCores = 4;
        bool recordAnalytics = true;  // false keeps the model's default sink
        // The model reads the demo library (`sampleStore`) instead of `store`.
        bool sampleStore = false;
        // Makes the account in place of the plain scripted one (a subclass
        // that counts or scripts more).
        std::function<std::shared_ptr<ScriptedAccountService>(OrvoRuntime::MainExecutor&)>
            makeAccount{};
    };

    AppModelTesting() : AppModelTesting(Options{}) {}
    explicit AppModelTesting(Options options);
    ~AppModelTesting();

    AppModelTesting(const AppModelTesting&) = delete;
    AppModelTesting& operator=(const AppModelTesting&) = delete;

    // Declared first, so it is destroyed last.
    OrvoRuntime::ManualMainExecutor executor;
    double wallTime;
    std::shared_ptr<ScriptedMeetingStore> store = std::make_shared<ScriptedMeetingStore>();
    std::shared_ptr<ScriptedLiveSession> live = std::make_shared<ScriptedLiveSession>();
    std::shared_ptr<SampleMeetingStore> sampleStore;
    std::shared_ptr<FakeAskService> ask = std::make_shared<FakeAskService>();
    std::shared_ptr<ScriptedAccountService> account =
        std::make_shared<ScriptedAccountService>(executor, "me@example.com", "correct horse");
    std::shared_ptr<SampleAppUpdater> updater;
    std::shared_ptr<ScriptedDeviceStatus> device =
        std::make_shared<ScriptedDeviceStatus>(true, MicrophonePermission::granted);
    std::shared_ptr<RecordingAnalyticsSink> analytics = std::make_shared<RecordingAnalyticsSink>();
    // Every composition the player made, in order.
    std::vector<std::shared_ptr<ScriptedComposition>> compositions;
    // The model's context readers call these when set, else the real ones.
    // The redactor marks each text it is given as "«text»".
    std::function<FileToText::Reading(const std::filesystem::path&)> readContextFile;
    std::function<ContextDiscovery::Result(const std::filesystem::path&, std::int64_t)>
        discoverContext;
    std::shared_ptr<AppModel> model;

    AppModel& operator*() const { return *model; }
    AppModel* operator->() const { return model.get(); }

    // Lets go of the test's model; what else still holds it decides whether
    // it lives on. The services stay.
    std::weak_ptr<AppModel> release();

    // The model's bookkeeping, which nothing observes: the last tokens the
    // layout handed out.
    static std::int64_t transcriptRevealCount(const AppModel& model);
    static std::int64_t scrollRequestCount(const AppModel& model);
    // The meeting the last recording finished into, as if one had.
    static void setFinishedMeetingID(AppModel& model, std::optional<std::string> meetingID);
    // AI access's live consent generation and revision counters, for a test
    // to read or to move as a recording boundary or a change of access would.
    static std::int64_t& liveAIConsentGeneration(AppModel& model);
    static std::map<std::string, std::int64_t>& aiAccessRevisions(AppModel& model);
    // The context's generation, raised when it is discarded.
    static std::int64_t& contextGeneration(AppModel& model);
    // The questions' next turn id, and the running answers by turn id.
    static std::int64_t& nextTurnID(AppModel& model);
    static const std::map<std::int64_t, std::stop_source>& answerTasks(const AppModel& model);
    // The analytics' bookkeeping: the recording being counted, the banner
    // the live watch last saw, the live summary's last reported state, and
    // whether that watch runs.
    static std::optional<AppModelAnalytics::RecordingAnalytics> analyticsRecording(
        const AppModel& model);
    static std::optional<LiveBannerKind> analyticsLastBanner(const AppModel& model);
    static std::optional<LiveSummaryState> analyticsLiveSummaryState(const AppModel& model);
    // The translation's: the request signature ("target|text") in flight
    // and held per paragraph key, the running reveals by reveal key, and
    // what the live feed keeps between its passes.
    static std::map<std::string, std::string>& paragraphTranslationRequests(AppModel& model);
    static std::map<std::string, std::string>& paragraphTranslationResults(AppModel& model);
    static const std::map<std::string, std::stop_source>& translationRevealTasks(
        const AppModel& model);
    static std::set<std::string>& liveTranslationFed(AppModel& model);
    static const std::optional<TranscriptParagraph>& lastLiveParagraph(const AppModel& model);
    static const std::optional<std::string>& liveTranslationMeetingID(const AppModel& model);
    static const std::optional<LiveState>& lastLiveState(const AppModel& model);

    // The model's own fields laid out as a test needs them (Staging), for a
    // test that has the model only declared.
    static void stageNewMeetingsAIOn(AppModel& model, bool on);
    static void stageIsFinishing(AppModel& model, bool finishing);
    static void stageSearchFilters(AppModel& model, SearchFilters filters);
    static void stageModelResidency(AppModel& model, ModelResidency residency);
    static void stageModelThreads(AppModel& model, int threads);
};

}  // namespace OrvoUI::Model::ContractKit
