/*
 * Exercises the composition root: AppEnvironment::makeModel is run with a map of launch variables,
 * in-memory or file settings and substituted factories, and the resulting model is inspected area
 * by area. RunFactories supplies those factories and records what the run asked of them; a
 * ManualMainExecutor supplies virtual time, so delays, polls and background passes move when the
 * test moves them. Factories and executor are declared before the environment, because its
 * callbacks refer to both and it has to be destroyed first. Later groups swap in a loopback
 * service, a real capture session or process variables, which they restore afterwards.
 */
#include "Orvo/AppEnvironment.h"
#include "Orvo/FailureText.h"
#include "Orvo/FirstFrameWork.h"
#include "Orvo/StandaloneServices.h"
#include "Orvo/TestHooks.h"

#include "LoopbackBackend.h"
#include "ProviderLibrary.h"

#include "AudioCommon/WAVWriter.h"
#include "Http/testing/LoopbackServer.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/ThreadBudget.h"
#include "OrvoAnalytics/AnalyticsQueue.h"
#include "OrvoBackend/API/ChatRecords.h"
#include "OrvoBackend/API/WireJSON.h"
#include "OrvoBackend/Adapters/BackendAdapters.h"
#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoBackend/Testing/FakeCognito.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/PlantedSecrets.h"
#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoCapture/LinuxDeviceStatus.h"
#include "OrvoCapture/MicrophoneAccess.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/EngineModule.h"
#include "OrvoEngine/Module/LibtorchEngine.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/LibraryDrive.h"
#include "OrvoStore/SQLite/StoreError.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelOnboarding.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"
#include "OrvoUI/Model/SampleData/SampleAccountService.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUI/Model/SampleData/SampleAskService.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/AskService.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Settings.h"
#include "OrvoUpdates/FeedAppUpdater.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "RedirectListener/RedirectListener.h"
#include "testing/Command.h"
#include "testing/LogCapture.h"
#include "testing/ScopedVariable.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace Orvo {
namespace {

using namespace OrvoUI::Model;

// The factories of a run, each recording what it was asked for.
struct RunFactories {
    // Declared first and so destroyed last: the destructor body still compares roots against this
    // path, and the libraries, tracks and data folders that the tests put under it need it for the
    // whole run.
    platform::testing::TemporaryFolder folder{"orvo-root"};
    // A countdown, lowered by one at each refused opening. With 1 the library fails and the
    // temporary one opens; with 2 both fail and the run ends on sample data; with 0 the first
    // opening succeeds.
    int failingOpens = 0;
    // Each root asked for, in order, refused ones included, because the factory records before it
    // decides to fail. After one refusal the list holds the library's root and then the temporary
    // root, so back() is the one in use.
    std::vector<std::optional<std::filesystem::path>> opened;
    // The two facts about a capture request that the run-mode table checks: whether a recorder
    // came along, which needs a library to record into, and whether the session may fetch models
    // by itself.
    struct CaptureCall {
        bool withRecorder = false;
        bool allowModelDownload = false;
    };
    // One entry per session made, so the size shows that a run built exactly one session, or none
    // where the sample session is expected.
    std::vector<CaptureCall> captures;
    // The session made last. The tests compare its address with the model's live session, and
    // holding it here keeps it alive after the model has gone.
    std::shared_ptr<LiveSession> capture;
    // The library root handed over at each request for a device status. An empty optional is a
    // recorded request without a library, which differs from an empty vector, where nothing was
    // requested.
    std::vector<std::optional<std::filesystem::path>> deviceRoots;
    std::shared_ptr<DeviceStatus> device;
    // Counts calls of makeBackend alone. A run that builds its service another way, as the
    // end-to-end run does, leaves this at 0 even though its model has a service.
    int backends = 0;
    // The speech bundle "installer": nothing to do unless a test gives it an
    // executor to take a second on and the outcomes to answer in turn.
    OrvoRuntime::MainExecutor* installClock = nullptr;
    // Answers taken from the front, one per install that reaches its end, cancelled ones included.
    // An empty list answers with no value, the same as an install that had nothing to do.
    std::vector<std::optional<bool>> installOutcomes;
    int installs = 0;

    // The body runs before the members are destroyed, so folder is still there to compare with. A
    // root directly under it is left to the folder's own clean-up; one with another parent, such
    // as a temporary library, is removed here, since nothing else in the test would.
    ~RunFactories() {
        // The temporary libraries a run chose live outside the folder.
        for (const auto& root : opened)
            if (root && root->parent_path() != folder.path()) std::filesystem::remove_all(*root);
    }

    // Builds a fresh set of dependencies whose closures hold a pointer to this object, so the
    // object must outlive every environment that may still call them. A test changes the returned
    // copy before passing it to makeModel; the counters and lists stay shared between copies.
    AppEnvironment::Dependencies dependencies() {
        AppEnvironment::Dependencies d;
        d.storeRoot = folder.path() / "library";
        // The client's queue file lives in the user's data folder.
        d.analytics = false;
        // A service with an unconfigured address and tokens in memory: enough to give the model
        // its real account, updater and ask adapters, with no keyring and no named server
        // involved.
        d.makeBackend = [this](OrvoRuntime::MainExecutor& executor,
                               std::shared_ptr<Settings> settings) {
            ++backends;
            return std::make_shared<OrvoBackend::Adapters::BackendServices>(
                executor, OrvoBackend::Configuration::BackendConfiguration::unconfigured(),
                std::move(settings), std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
        };
        // Records the root first, then chooses between refusing, reopening and seeding. The root
        // is dereferenced without a test, so a caller has to pass one; openLibrary does, because
        // storeRoot is set above and the fallback names a temporary root.
        d.openLibrary = [this](const std::optional<std::filesystem::path>& root) {
            opened.push_back(root);
            // The refusal is a real one: a plain file is written and a library is opened beneath
            // it, so the exception is the store's own and carries a path. The log tests rely on
            // that path to prove that it stays out of the error line.
            if (failingOpens > 0) {
                --failingOpens;
                // A library under a plain file cannot be made.
                std::ofstream(folder.path() / "file") << "x";
                return std::make_shared<OrvoStore::OrvoStore>(folder.path() / "file" / "library");
            }
            // A library opened again is the one seeded before.
            if (std::filesystem::exists(*root))
                return std::make_shared<OrvoStore::OrvoStore>(*root);
            // A root that does not exist yet gets the seeded meetings, among them m1, m2 and m3,
            // which later tests ask about. A test that needs an empty library replaces
            // openLibrary.
            return testing::seededProviderLibrary(*root);
        };
        // Ignores the executor and the warm-up loader and returns a fake, so no microphone or
        // model is touched. A test of warm-up sets makeCapture to null to get the app's own
        // session instead.
        d.makeCapture = [this](OrvoRuntime::MainExecutor&,
                               const OrvoCapture::SystemCaptureOptions& options,
                               std::shared_ptr<LiveMeetingRecorder> recorder,
                               std::optional<OrvoCapture::SpeechModelWarmup::Loader>) {
            captures.push_back({recorder != nullptr, options.allowModelDownload});
            capture = std::make_shared<ContractKit::FakeLiveSession>();
            return capture;
        };
        // Stands in for this machine's status with a sample one whose microphone permission is
        // denied. It is kept in device so that a test can tell it from the sample status that a
        // run makes for itself.
        d.makeDeviceStatus = [this](OrvoRuntime::MainExecutor&,
                                    const AppEnvironment::Dependencies::DeviceSetup& setup) {
            deviceRoots.push_back(setup.libraryRoot);
            device = std::make_shared<SampleDeviceStatus>(false, MicrophonePermission::denied);
            return device;
        };
        // A scripted install: without a clock it ends at once with no value; with one it reports
        // 10 of 40 bytes, a fraction of 0.25, sleeps one virtual second and gives the next
        // outcome. The coroutine reads its captured pointer again after the sleep, so the stored
        // function has to live until the coroutine ends.
        d.ensureSpeechModels = [this](std::function<void(const ModelSetup&)> progress,
                                      std::stop_token stop) -> QCoro::Task<std::optional<bool>> {
            ++installs;
            if (!installClock) co_return std::nullopt;
            progress(ModelSetup::downloading(
                DownloadProgress{.fraction = 0.25, .bytesWritten = 10, .totalBytes = 40}));
            // The suspension is what lets a test see the download under way, and cancel it or ask
            // for another before it has ended. Nothing happens here until the executor's time
            // moves by a full second.
            co_await installClock->sleep(1);
            std::optional<bool> outcome;
            if (!installOutcomes.empty()) {
                outcome = installOutcomes.front();
                installOutcomes.erase(installOutcomes.begin());
            }
            // Cancellation is looked at after the sleep and after the outcome was taken from the
            // list. A cancelled install thus uses up its entry and answers with no value, so a
            // test with one cancelled and one finished install has to list two outcomes.
            co_return stop.stop_requested() ? std::nullopt : outcome;
        };
        return d;
    }
};

// Where the meetings of the finished model come from. Both library and temporary are a
// PersistentMeetingStore and differ in their root and in the lasting notice; sample is a
// SampleMeetingStore, with no library behind it.
enum class StoreKind { library, temporary, sample };

// One launch and what it must produce. The defaults describe a run with nothing real in it, so a
// case names just what differs. The cases use designated initializers, which C++ requires in
// declaration order, so a field that is moved here has to be moved in the table too.
struct RunCase {
    const char* name;
    std::map<std::string, std::string> environment{};
    int failingOpens = 0;
    // Decides more than the store's type: the expected answered question, search text, playing
    // line and playhead position all follow from whether this is sample.
    StoreKind store = StoreKind::library;
    bool capture = false;  // the live session is the capture factory's
    // Separate from capture because real capture can run over sample data, by request or after
    // both openings failed; then no library exists for a recorder to write to and this stays
    // false.
    bool captureRecorder = false;
    bool backend = false;  // the account and updater are the service's
    // Narrower than backend: the service answers questions when it has a library to answer from. A
    // run with a service over sample data keeps the sample answers.
    bool serviceAsk = false;
    bool deviceMade = false;  // the device status is this machine's
    std::string dataMode{};
    // The screen with no finished onboarding stored. Once onboarding is stored as finished the
    // test expects home in every case, whatever stands here.
    Screen::Kind freshScreen = Screen::Kind::onboarding;
    bool requiresAccount = false;
    bool modelsRequired = false;
    // The exact toast shown at launch, or none at all. The value views a constant of
    // AppEnvironment, so it is copied into a string before it is compared.
    std::optional<std::string_view> toast{};
    // Prefixes of the error lines, one per expected line. The text after the prefix describes the
    // exception and is left open; the number of lines is checked exactly, so an extra error fails
    // the case.
    std::vector<std::string> errorLines{};
    bool agent = false;
    SummaryViewMode summaryView = SummaryViewMode::overview;
    bool sampleLoader = false;  // the library may take the demo meetings
    bool serviceNamed = true;   // the build's deployment values name a service
};

// Keeps the order of logging and drops records of other subsystems, categories or levels. Messages
// of libraries that log during the same run therefore do not disturb a count of the app's own
// errors.
std::vector<std::string> appLines(const platform::testing::LogCapture& logs,
                                  platform::LogLevel level) {
    std::vector<std::string> out;
    for (const auto& r : logs.records())
        if (r.subsystem == "orvoapp.linux" && r.category == "app" && r.level == level)
            out.push_back(r.message);
    return out;
}

// The rfind call with position 0 can match at the start and nowhere else, so a line that mentions
// the prefix further on does not count. An empty list gives false.
bool startsWithAny(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// The table of run modes against everything a mode decides. Each case runs twice, with fresh
// settings and with those of a finished onboarding, so that a restored choice and a default are
// checked for the same mode. The expectations are computed from the case's fields, so a new mode
// needs a row and seldom a new check.
TEST(AppEnvironment, EachRunModeBuildsItsServicesScreenGatesAndDataMode) {
    const std::string unavailable = "local store unavailable, using an empty temporary one: ";
    const std::string sampleToo = "temporary store unavailable too, using sample data: ";
    // Compare neighbouring rows to see one cause at a time. A first refused opening turns "Local
    // store" into "Temporary store" and keeps the recorder and the service's answers; a second
    // refusal gives "Sample data", drops both, and leaves real capture and the device status in
    // place, since those depend on the launch options and not on the library.
    const std::vector<RunCase> cases{
        {.name = "normal",
         .store = StoreKind::library,
         .capture = true,
         .captureRecorder = true,
         .backend = true,
         .serviceAsk = true,
         .deviceMade = true,
         .dataMode = "Local store \u00b7 real capture",
         .requiresAccount = true,
         .modelsRequired = true,
         .agent = true},
        {.name = "sample",
         .environment = {{"ORVO_SAMPLE", "1"}},
         .store = StoreKind::sample,
         .backend = true,
         .dataMode = "Sample data \u00b7 sample live session",
         .freshScreen = Screen::Kind::home,
         .agent = true},
        {.name = "sample with live capture",
         .environment = {{"ORVO_SAMPLE", "1"}, {"ORVO_LIVE", "1"}},
         .store = StoreKind::sample,
         .capture = true,
         .backend = true,
         .dataMode = "Sample data \u00b7 real capture",
         .freshScreen = Screen::Kind::home,
         .agent = true},
        {.name = "UI test",
         .environment = {{"ORVO_UITEST", "1"},
                         {"ORVO_UITEST_REQUIRE_ACCOUNT", "1"},
                         {"ORVO_SUMMARY_VIEW", "document"}},
         .store = StoreKind::library,
         .dataMode = "Local store \u00b7 sample live session \u00b7 UI test",
         .freshScreen = Screen::Kind::home,
         .requiresAccount = true,
         .agent = true,
         .summaryView = SummaryViewMode::document,
         .sampleLoader = true},
        {.name = "end to end",
         .environment = {{"ORVO_REAL_E2E", "1"}},
         .store = StoreKind::library,
         .capture = true,
         .captureRecorder = true,
         .backend = true,
         .serviceAsk = true,
         .deviceMade = true,
         .dataMode = "Local store \u00b7 real capture",
         .freshScreen = Screen::Kind::home,
         .requiresAccount = true,
         .agent = true,
         .sampleLoader = true},
        {.name = "library fails",
         .failingOpens = 1,
         .store = StoreKind::temporary,
         .capture = true,
         .captureRecorder = true,
         .backend = true,
         .serviceAsk = true,
         .deviceMade = true,
         .dataMode = "Temporary store \u00b7 real capture",
         .requiresAccount = true,
         .modelsRequired = true,
         .toast = AppEnvironment::temporaryLibraryToast,
         .errorLines = {unavailable},
         .agent = true},
        {.name = "no service named",
         .store = StoreKind::library,
         .capture = true,
         .captureRecorder = true,
         .deviceMade = true,
         .dataMode = "Local store \u00b7 real capture",
         .modelsRequired = true,
         .serviceNamed = false},
        {.name = "no service named, sample",
         .environment = {{"ORVO_SAMPLE", "1"}},
         .store = StoreKind::sample,
         .dataMode = "Sample data \u00b7 sample live session",
         .freshScreen = Screen::Kind::home,
         .serviceNamed = false},
        {.name = "no service named, UI test",
         .environment = {{"ORVO_UITEST", "1"}},
         .store = StoreKind::library,
         .dataMode = "Local store \u00b7 sample live session \u00b7 UI test",
         .freshScreen = Screen::Kind::home,
         .agent = true,
         .sampleLoader = true,
         .serviceNamed = false},
        {.name = "both fail",
         .failingOpens = 2,
         .store = StoreKind::sample,
         .capture = true,
         .backend = true,
         .deviceMade = true,
         .dataMode = "Sample data \u00b7 real capture",
         .requiresAccount = true,
         .modelsRequired = true,
         .toast = AppEnvironment::sampleFallbackToast,
         .errorLines = {unavailable, sampleToo}},
    };
    for (const auto& c : cases) {
        for (const bool onboarded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (onboarded ? ", onboarded" : ", fresh"));
            // Set up before makeModel, because the data mode line and the errors about the library
            // are logged while the model is being built.
            platform::testing::LogCapture logs;
            OrvoRuntime::ManualMainExecutor executor;
            RunFactories factories;
            // Copied into this run's own factories, since the countdown is used up by the run. The
            // case's number stays whole for the second, onboarded pass.
            factories.failingOpens = c.failingOpens;
            auto settings = std::make_shared<MemorySettings>();
            const std::map<std::string, double> widths{{"sidebar.m", 250}};
            // What an earlier run would have left behind. Several values differ from the defaults
            // on purpose, such as the collapsed meetings and the cards layout, so that restoring
            // can be told from starting afresh.
            if (onboarded) {
                settings->setBoolean("OrvoSpeechSetupDone", true);
                settings->setBoolean("OrvoOnboardingCompleted", true);
                settings->setBoolean("OrvoNewMeetingsAI", true);
                settings->setNumberMap("OrvoPanelWidths", widths);
                settings->setBoolean("OrvoSidebarMeetingsExpanded", false);
                settings->setString("OrvoMeetingsLayout", "cards");
            } else {
                // A layout name the app does not know. The model must fall back to the list, and
                // in a UI test the unknown text must still be in the settings afterwards, which
                // shows that nothing was written.
                settings->setString("OrvoMeetingsLayout", "bogus");
            }
            AppEnvironment environment(executor);
            auto dependencies = factories.dependencies();
            // Overrides the build's own answer to whether a service is named. Where the case
            // leaves it alone, the factories above still provide a service.
            if (!c.serviceNamed) dependencies.serviceConfigured = [] { return false; };
            const auto model = environment.makeModel(c.environment, settings, dependencies);
            ASSERT_TRUE(model);
            EXPECT_EQ(environment.model(), model);
            // Only a run on this computer alone refuses AI; a UI test keeps
            // its sample services whatever the build names.
            const bool standalone = !c.serviceNamed && !c.environment.contains("ORVO_UITEST");
            EXPECT_EQ(serviceOf(*model).noService, standalone);

            // Null for a SampleMeetingStore. The checks further down use this pointer to decide
            // which library root the device status should have been given.
            const auto* persistent =
                dynamic_cast<const OrvoStore::UI::PersistentMeetingStore*>(&storeOf(*model));
            if (c.store == StoreKind::sample) {
                EXPECT_NE(dynamic_cast<const SampleMeetingStore*>(&storeOf(*model)), nullptr);
            } else {
                // Fatal on purpose: the next lines dereference the pointer and call back() on the
                // list, neither of which is possible after a failure here.
                ASSERT_NE(persistent, nullptr);
                ASSERT_FALSE(factories.opened.empty());
                // Comparing with the last root covers the fallback as well: after one refusal the
                // list is the library's root followed by the temporary root, and the store has to
                // stand on the second.
                EXPECT_EQ(persistent->store().root(), factories.opened.back());
                if (c.store == StoreKind::library && !c.environment.contains("ORVO_UITEST")) {
                    EXPECT_EQ(factories.opened.back(), factories.folder.path() / "library");
                }
            }
            if (c.capture) {
                ASSERT_EQ(factories.captures.size(), 1u);
                // Compared by address, because a second fake of the same type would pass a type
                // check while the model talked to a session nobody here holds.
                EXPECT_EQ(&liveOf(*model), factories.capture.get());
                EXPECT_EQ(factories.captures[0].withRecorder, c.captureRecorder);
                // Just the end-to-end run lets the session fetch models. Other runs with real
                // capture leave that to the speech setup, with its visible progress.
                EXPECT_EQ(factories.captures[0].allowModelDownload,
                          c.environment.contains("ORVO_REAL_E2E"));
            } else {
                EXPECT_TRUE(factories.captures.empty());
                EXPECT_NE(dynamic_cast<const SampleLiveSession*>(&liveOf(*model)), nullptr);
            }
            if (c.serviceAsk) {
                EXPECT_NE(dynamic_cast<const OrvoBackend::Adapters::BackendAskAdapter*>(
                              &askServiceOf(*model)),
                          nullptr);
            } else {
                EXPECT_NE(dynamic_cast<const SampleAskService*>(&askServiceOf(*model)), nullptr);
            }
            if (c.backend) {
                EXPECT_NE(dynamic_cast<const OrvoBackend::Adapters::AccountServiceAdapter*>(
                              &accountOf(*model)),
                          nullptr);
                EXPECT_NE(dynamic_cast<const OrvoUpdates::FeedAppUpdater*>(&updaterOf(*model)),
                          nullptr);
            } else if (standalone) {
                // Neither a demo account nor a pretended update check.
                EXPECT_NE(dynamic_cast<const StandaloneAccount*>(&accountOf(*model)), nullptr);
                EXPECT_NE(dynamic_cast<const StandaloneUpdater*>(&updaterOf(*model)), nullptr);
            } else {
                EXPECT_NE(dynamic_cast<const SampleAccountService*>(&accountOf(*model)), nullptr);
                EXPECT_NE(dynamic_cast<const SampleAppUpdater*>(&updaterOf(*model)), nullptr);
            }
            // The end-to-end run makes its own service, with tokens in memory.
            EXPECT_EQ(factories.backends,
                      c.backend && !c.environment.contains("ORVO_REAL_E2E") ? 1 : 0);
            // Of the last two branches, the first expects the factory's own object and one
            // recorded root. For the case where both openings fail that root is an empty optional:
            // the machine is still described, but there is no library to measure.
            if (c.deviceMade) {
                EXPECT_EQ(&deviceOf(*model), factories.device.get());
                ASSERT_EQ(factories.deviceRoots.size(), 1u);
                EXPECT_EQ(factories.deviceRoots[0],
                          persistent ? std::optional(persistent->store().root()) : std::nullopt);
            } else {
                EXPECT_TRUE(factories.deviceRoots.empty());
                EXPECT_NE(dynamic_cast<const SampleDeviceStatus*>(&deviceOf(*model)), nullptr);
            }
            EXPECT_EQ(agentOf(*model).isAvailable(), c.agent);

            EXPECT_EQ(housekeepingOf(*model).dataModeDescription.get(), c.dataMode);
            // The lasting notice: a library that fell back to sample data
            // records nothing that could be lost.
            EXPECT_EQ(housekeepingOf(*model).libraryIsTemporary.get(),
                      c.store == StoreKind::temporary);
            // The description shown in the app and the one logged are checked against the same
            // text, so the two cannot drift apart without failing a case. A prefix match leaves
            // room for more text after it.
            EXPECT_TRUE(startsWithAny(appLines(logs, platform::LogLevel::info),
                                      "data mode: " + c.dataMode));
            const auto screen = onboarded ? Screen::Kind::home : c.freshScreen;
            EXPECT_EQ(navigationOf(*model).screen.get().kind, screen);
            EXPECT_EQ(serviceOf(*model).requiresAccount.get(), c.requiresAccount);
            EXPECT_EQ(modelSetupOf(*model).modelsRequired.get(), c.modelsRequired);
            // A finished speech setup is kept by every run with a service or
            // on this computer alone (not over the demo library) and
            // restored without being written again; such a run also finds
            // it done when the device has the models.
            const bool keepsSetup =
                c.backend || (standalone && !c.environment.contains("ORVO_SAMPLE"));
            // Asked of the device the run really got, since the sample and the made device status
            // differ in what they report. The pointer-like result may be empty, which counts as
            // not ready.
            const auto speech = deviceOf(*model).speechModels();
            const bool ready = speech && speech->isReady();
            // Both halves matter. A run over the demo library with no service ignores even a
            // stored true, and a run that keeps the setup takes either the stored value or models
            // already on the device as proof.
            EXPECT_EQ(modelSetupOf(*model).modelsSetupDone.get(),
                      keepsSetup && (onboarded || ready));
            // The presence of the key is checked, not its value: in an onboarded run the test
            // itself stored it. In a fresh run the key may appear just when a run that keeps the
            // setup found the models.
            EXPECT_EQ(settings->boolean("OrvoSpeechSetupDone").has_value(),
                      onboarded || (keepsSetup && ready));
            // Where the setup is still open, finishing it now must reach the settings through the
            // hook the run installed. The other combinations are left out because the key is
            // already there or the run does not keep it.
            if (keepsSetup && !onboarded && !ready) {
                modelSetupOf(*model).markModelsSetupDone(false);
                EXPECT_EQ(settings->boolean("OrvoSpeechSetupDone"), true);
            }
            // This and the next checks cover the presets of wireSamplePresets: sample data gets an
            // answered question, a search text, a playing line and a playhead, while a library
            // gets an empty search, no line and position 0.
            EXPECT_EQ(askOf(*model).askHasAnswer.get(), c.store == StoreKind::sample);
            EXPECT_EQ(navigationOf(*model).searchQuery.get(),
                      c.store == StoreKind::sample ? "e-KYC" : "");
            // Sample data opens with a line playing; a library with none.
            EXPECT_EQ(playbackOf(*model).playingLineID.get(), c.store == StoreKind::sample
                                                                  ? std::optional<std::string>("l8")
                                                                  : std::nullopt);
            EXPECT_EQ(playbackOf(*model).playPosition.get(),
                      c.store == StoreKind::sample ? 0.245 : 0.0);
            EXPECT_EQ(summariesOf(*model).summaryViewMode.get(), c.summaryView);
            // The loader is expected for a library in a UI test or an end-to-end run. The sample
            // rows expect none, as there is no library to fill.
            EXPECT_EQ(static_cast<bool>(hooksOf(*model).loadSampleMeetings), c.sampleLoader);
            EXPECT_EQ(static_cast<bool>(hooksOf(*model).pictureReader), c.backend);
            // Wider than the picture reader on the line above: a UI test has a scripted assistant
            // without any service, but nothing that reads pictures.
            EXPECT_EQ(static_cast<bool>(hooksOf(*model).summaryAssistant),
                      c.backend || c.environment.contains("ORVO_UITEST"));
            // UI tests start from the default widths and keep none.
            const bool uiTest = c.environment.contains("ORVO_UITEST");
            EXPECT_EQ(layoutOf(*model).panelWidths.get(),
                      (onboarded && !uiTest ? widths : std::map<std::string, double>{}));
            // In a UI test the hook itself is missing, so a dragged width cannot reach the
            // settings. That also keeps the stored widths of a user out of the comparison on the
            // next start.
            EXPECT_EQ(static_cast<bool>(hooksOf(*model).onPanelWidthsChange), !uiTest);
            // So does the sidebar's outline; a change is written at once.
            EXPECT_EQ(workspacesOf(*model).sidebarOutline.get().meetingsExpanded,
                      !onboarded || uiTest);
            // Toggling a folder that was not expanded adds its id, so the stored list is exactly
            // f9. In a UI test the key must stay absent, not merely empty.
            Staging::update(workspacesOf(*model).sidebarOutline,
                            [](SidebarOutlineState& o) { o.toggleFolder("f9"); });
            EXPECT_EQ(settings->stringArray("OrvoSidebarExpandedFolderIDs"),
                      uiTest ? std::nullopt : std::optional(std::vector<std::string>{"f9"}));
            // The meetings layout as stored; one the app does not know is the
            // list. Each change is stored, outside UI tests.
            EXPECT_EQ(navigationOf(*model).meetingsLayout.get(),
                      onboarded && !uiTest ? MeetingsLayout::cards : MeetingsLayout::list);
            // The third layout, neither the default nor the stored one, so the value read back can
            // come from this change alone. In a UI test the settings still hold what the test put
            // there, cards or bogus.
            Staging::set(navigationOf(*model).meetingsLayout, MeetingsLayout::compact);
            EXPECT_EQ(settings->string("OrvoMeetingsLayout"),
                      uiTest ? (onboarded ? "cards" : "bogus") : "compact");
            // Sample data alone answers AI itself: its new meetings start
            // as its session does, with a service named or none.
            const bool samplesAnswerAI = c.environment.contains("ORVO_SAMPLE") && !c.capture;
            // Read the choices in order. Alone on this computer, with no sample session to answer,
            // AI is off even though the onboarded settings say true. With real capture the stored
            // choice counts, so fresh gives false and onboarded gives true. Otherwise the sample
            // session's own state is taken.
            EXPECT_EQ(newMeetingsAIOnOf(*model), standalone && !samplesAnswerAI ? false
                                                 : c.capture                    ? onboarded
                                                             : liveOf(*model).aiEnabled());
            EXPECT_EQ(toastsOf(*model).toast(),
                      c.toast ? std::optional(std::string(*c.toast)) : std::nullopt);
            const auto errors = appLines(logs, platform::LogLevel::error);
            // The exact count also covers the rows without error lines: a run that works as
            // planned must log no error of its own.
            EXPECT_EQ(errors.size(), c.errorLines.size());
            for (const auto& prefix : c.errorLines) EXPECT_TRUE(startsWithAny(errors, prefix));
            // Every run redacts what it sends.
            ASSERT_TRUE(environmentOf(*model).redactor);
            // Searches for the start of the address instead of comparing the full result, so the
            // test does not depend on what the redactor writes in its place.
            EXPECT_EQ(environmentOf(*model).redactor("write to ann@example.com").find("ann@"),
                      std::string::npos);
            // Set by wireTranslation from the presence of a service outside UI tests. In the table
            // a UI test has no backend, so the one field states both conditions.
            EXPECT_EQ(environment.canDownloadTranslation(), c.backend);
            // Without the translation model a service offers its download
            // from the first launch on, once the speech bundle is in.
            using EngineKind = TranslationEngineState::Kind;
            // Follows the deliveryPending value computed by wireTranslation. A fresh run with a
            // service has no finished speech setup, so delivery is pending and the engine reads as
            // loading; an onboarded one has it finished and shows the missing model as needing a
            // download. Without a service there is nothing to download from.
            EXPECT_EQ(translationOf(*model).translationEngine.get().kind,
                      uiTest       ? EngineKind::ready
                      : !c.backend ? EngineKind::unavailable
                      : onboarded  ? EngineKind::needsDownload
                                   : EngineKind::loading);
        }
    }
}

// The client belongs to the environment and not to a model: a later model made by the same
// environment has to get the same object, with the choice made meanwhile.
TEST(AppEnvironment, OneAnalyticsClientServesEveryRunAndFollowsTheModel) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    // Moves the user's data folder into the test's own before a client exists, because
    // RunFactories switches analytics off for the reason that its queue file lives there.
    const platform::testing::ScopedVariable dataHome("XDG_DATA_HOME",
                                                     (factories.folder.path() / "data").string());
    auto settings = std::make_shared<MemorySettings>();
    settings->setBoolean("OrvoShareDiagnostics", false);
    {
        AppEnvironment environment(executor);
        auto dependencies = factories.dependencies();
        // RunFactories turns this off by default. The tests that turn it on also redirect
        // XDG_DATA_HOME first.
        dependencies.analytics = true;
        // A UI test has no service, so no client.
        environment.makeModel({{"ORVO_UITEST", "1"}}, settings, dependencies);
        EXPECT_EQ(environment.analytics(), nullptr);

        const auto model = environment.makeModel({}, settings, dependencies);
        const auto client = environment.analytics();
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(analyticsOf(*model).sink(), client);
        // The stored opt-out is shown by the switch, although a client exists. Changing the switch
        // then has to do two things, checked below: enable the client and store the choice.
        EXPECT_FALSE(analyticsOf(*model).shareDiagnostics.get());
        Staging::set(analyticsOf(*model).shareDiagnostics, true);
        EXPECT_TRUE(client->isEnabled());
        EXPECT_EQ(settings->boolean("OrvoShareDiagnostics"), true);

        // The first model is still alive here, so the shared client serves two models at once. The
        // second one reads the choice that was changed through the first, which by now is true.
        const auto again = environment.makeModel({}, settings, dependencies);
        EXPECT_EQ(environment.analytics(), client);
        EXPECT_EQ(analyticsOf(*again).sink(), client);
        EXPECT_TRUE(analyticsOf(*again).shareDiagnostics.get());
    }
}

// With no client nothing is sent, but the switch shows the kept choice and
// keeps a new one, so that an opt-out holds for a run that has a client; a
// UI test leaves the choice alone.
TEST(AppEnvironment, TheDiagnosticsChoiceIsKeptWithoutAClient) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    const platform::testing::ScopedVariable dataHome("XDG_DATA_HOME",
                                                     (factories.folder.path() / "data").string());
    {
        auto settings = std::make_shared<MemorySettings>();
        settings->setBoolean("OrvoShareDiagnostics", false);
        AppEnvironment environment(executor);
        auto dependencies = factories.dependencies();
        dependencies.analytics = true;
        dependencies.serviceConfigured = [] { return false; };
        const auto model = environment.makeModel({}, settings, dependencies);
        // Fatal, because the rest of this test is about a run without a client; with one, the same
        // expectations would hold for another reason.
        ASSERT_EQ(environment.analytics(), nullptr);
        EXPECT_FALSE(analyticsOf(*model).shareDiagnostics.get());
        // Switched on and off again, so that both directions are seen to be written. The final
        // false is the opt-out that the UI test below must leave untouched.
        Staging::set(analyticsOf(*model).shareDiagnostics, true);
        EXPECT_EQ(settings->boolean("OrvoShareDiagnostics"), true);
        Staging::set(analyticsOf(*model).shareDiagnostics, false);
        EXPECT_EQ(settings->boolean("OrvoShareDiagnostics"), false);

        // The same settings object is reused. The switch is flipped from whatever the UI test
        // shows, which makes it a real change in either case; if the UI test wrote its choice, the
        // stored false could turn true.
        const auto uiTest = environment.makeModel({{"ORVO_UITEST", "1"}}, settings, dependencies);
        Staging::set(analyticsOf(*uiTest).shareDiagnostics,
                     !analyticsOf(*uiTest).shareDiagnostics.get());
        EXPECT_EQ(settings->boolean("OrvoShareDiagnostics"), false);
    }
}

// A build whose deployment values name no service: the window is never
// gated, nothing is queued or sent, no update is asked for and no account
// can be signed in to; with a service the same run gates and checks.
TEST(AppEnvironment, ABuildNamingNoServiceGatesQueuesAndChecksNothing) {
    const std::string refusal = "AI needs an Orvo account on a configured service.";
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    const platform::testing::ScopedVariable dataHome("XDG_DATA_HOME",
                                                     (factories.folder.path() / "data").string());
    // Asked for once XDG_DATA_HOME points into the test's folder, so the path checked at the end
    // is the one this run would use. Asked for earlier it would name the real user's file.
    const auto queueFile = OrvoAnalytics::AnalyticsQueue::defaultFileURL();
    {
        // Both choices are stored as on. The run has to ignore them for want of a service, which a
        // run with empty settings could not show.
        auto settings = std::make_shared<MemorySettings>();
        settings->setBoolean("OrvoShareDiagnostics", true);
        settings->setBoolean("OrvoNewMeetingsAI", true);
        AppEnvironment environment(executor);
        auto dependencies = factories.dependencies();
        dependencies.analytics = true;
        dependencies.serviceConfigured = [] { return false; };
        const auto model = environment.makeModel({}, settings, dependencies);

        EXPECT_EQ(factories.backends, 0);
        // Nothing covers the window, though these test folders hold no
        // models: they are asked for by a banner.
        const auto asksForAnAccount = [&] {
            // A lambda because the gate is asked for twice: after the launch and again after a
            // failed sign-in, which must not bring the gate up either.
            return modelSetupOf(*model).accountGate().has_value();
        };
        // The two requirements are independent. Without a service no account is required, yet the
        // models still are, since speech is recognized on this computer.
        EXPECT_FALSE(serviceOf(*model).requiresAccount.get());
        EXPECT_TRUE(modelSetupOf(*model).modelsRequired.get());
        EXPECT_FALSE(asksForAnAccount());
        EXPECT_FALSE(newMeetingsAIOnOf(*model));
        // The first run has no AI features page to sign in on.
        EXPECT_EQ(onboardingOf(*model).onboardingSteps(), (std::vector<std::int64_t>{1, 2, 3, 8}));

        // No client, and nothing a recording counts reaches a queue.
        EXPECT_EQ(environment.analytics(), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<OrvoAnalytics::NoAnalytics>(analyticsOf(*model).sink()),
                  nullptr);
        // A recording is started and stopped because that is something the app counts. The queue
        // file is looked for at the end of the block, after every action that might have made one.
        recordingOf(*model).startRecording(RecordingTrigger::manual);
        recordingOf(*model).stopRecording();

        // Past the first check and a periodic one: the updater was never asked.
        executor.advance(6 * 60 * 60 + 10);
        // The clock has moved by 21,610 seconds. With a service the first check would come at 5
        // seconds and the next at 21,605, so both would have happened by now. Draining lets work
        // that was queued along the way finish before the updater's state is read.
        executor.drain();
        EXPECT_FALSE(environment.updateChecksStarted());
        EXPECT_EQ(updaterOf(*model).status(), AppUpdateStatus::notChecked());
        EXPECT_FALSE(updaterOf(*model).lastChecked());
        // One the user asks for says why instead of pretending.
        updaterOf(*model).checkForUpdates();
        // An automatic check stays silent, but a request of the user's is answered with a failure.
        // No time of a last check is recorded for it, as the expectation after next shows.
        EXPECT_EQ(updaterOf(*model).status().kind, AppUpdateStatus::Kind::failed);
        EXPECT_TRUE(updaterOf(*model).installBlockedReason());
        EXPECT_FALSE(updaterOf(*model).lastChecked());

        // Signing in from anywhere, the settings' form included, ends signed
        // out with the reason and no demo account.
        executor.runUntilDone(accountOf(*model).signIn("ann@example.com", "correct horse"));
        EXPECT_EQ(accountOf(*model).state(), AccountState::signedOut());
        EXPECT_EQ(accountOf(*model).lastError(), refusal);
        EXPECT_FALSE(accountOf(*model).offersGoogle());
        EXPECT_FALSE(asksForAnAccount());
        // Fatal because the path is dereferenced on the next line; without a data folder there
        // would be no file to look for.
        ASSERT_TRUE(queueFile);
        EXPECT_FALSE(std::filesystem::exists(*queueFile));

        // The same build with its service: the gate, the client and the check.
        AppEnvironment served(executor);
        // A fresh copy, so the serviceConfigured override of the run above is not carried over.
        // The factories then supply a service, and the same checks come out the other way round.
        auto withService = factories.dependencies();
        withService.analytics = true;
        const auto gated = served.makeModel({}, std::make_shared<MemorySettings>(), withService);
        EXPECT_TRUE(serviceOf(*gated).requiresAccount.get());
        EXPECT_TRUE(modelSetupOf(*gated).accountGate());
        EXPECT_NE(served.analytics(), nullptr);
        EXPECT_TRUE(served.updateChecksStarted());
        EXPECT_FALSE(serviceOf(*gated).noService);
    }
}

// Sample data in a build that names no service answers AI itself: AI
// turned off for the next recording comes back on through consent, and new
// meetings start as the sample session does. Signing in still says why,
// and so does AI over real capture, which nothing would answer.
TEST(AppEnvironment, SampleDataWithoutAServiceTurnsAIBackOnThroughConsent) {
    // Spelled out as the user reads it. Signing in and switching AI on must give this same reason,
    // so one constant serves both.
    const std::string refusal = "AI needs an Orvo account on a configured service.";
    // Here answered means that the session itself can answer AI. Real capture over sample data
    // cannot, and with no service named nothing else would.
    struct Case {
        const char* name;
        std::map<std::string, std::string> run;
        bool answered;
    };
    const std::vector<Case> cases = {
        {"sample data", {{"ORVO_SAMPLE", "1"}}, true},
        {"sample data over real capture", {{"ORVO_SAMPLE", "1"}, {"ORVO_LIVE", "1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        auto dependencies = factories.dependencies();
        dependencies.serviceConfigured = [] { return false; };
        AppEnvironment environment(executor);
        const auto model =
            environment.makeModel(c.run, std::make_shared<MemorySettings>(), dependencies);
        EXPECT_TRUE(serviceOf(*model).noService);
        EXPECT_EQ(newMeetingsAIOnOf(*model), c.answered);
        auto& access = aiAccessOf(*model);
        // The target is the next recording, not an existing meeting: there is no meeting to name
        // yet, so the choice belongs to the session.
        const AIAccessTarget next{AIAccessTarget::NextRecording{}};
        // Starts from a known state: AI is switched on in the session, and the first request then
        // switches it off. The assertion below is fatal because the rest is about switching it
        // back on.
        liveOf(*model).setAIEnabled(true);
        access.requestAIChange(next, "");
        ASSERT_FALSE(access.aiEnabled(next));

        // Clears whatever the first request showed, so that a toast seen later must come from the
        // second one.
        toastsOf(*model).dismissToast(false);
        access.requestAIChange(next, "");
        const auto request = access.aiAccessRequest.get();
        // Either a consent request is waiting or the request was refused at once. The fatal check
        // guards the access to request->id in the branch below.
        ASSERT_EQ(request.has_value(), c.answered);
        if (c.answered) {
            // Moves the consent to its slide at index 1 before confirming. The confirmation names
            // the id of the request it answers, taken from the one that is open now.
            access.updateAIConsentSlide(1);
            EXPECT_TRUE(access.confirmAIConsent(request->id));
            EXPECT_TRUE(access.aiEnabled(next));
        } else {
            EXPECT_EQ(toastsOf(*model).toast(), refusal);
            EXPECT_FALSE(access.aiEnabled(next));
        }

        // Tried in both cases, because sample data that answers AI still has no account to sign in
        // to. No sheet may open, as there would be nothing to complete in it.
        serviceOf(*model).signIn(AppModelService::AnalyticsEvent::SignInTrigger::aiPrompt);
        EXPECT_EQ(toastsOf(*model).toast(), refusal);
        EXPECT_FALSE(navigationOf(*model).sheet.get());
        // Lets background work finish and its results arrive while the model, the environment and
        // the factories still exist. The same pair of calls ends several tests for this reason.
        executor.waitForBackground();
        executor.drain();
    }
}

// Answers at once, as a sound server with a microphone would.
class ReadyMicrophone final : public OrvoCapture::MicrophoneAccess {
  public:
    // A fixed answer with a named device, so the status under test never asks a real sound server
    // and no permission prompt can appear.
    OrvoCapture::MicrophoneFacts current() override {
        return {MicrophonePermission::granted, std::string("Built-in microphone")};
    }
    bool requestAccess() override { return true; }
};

// Runs the real LinuxDeviceStatus over a fake microphone, to show that the settings' capture front
// end reaches it at launch and after a change, through a hook that others may have wrapped.
TEST(AppEnvironment, ThisMachinesDeviceStatusFollowsTheModelsFrontEnd) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    auto dependencies = factories.dependencies();
    std::shared_ptr<OrvoCapture::LinuxDeviceStatus> status;
    // Captures by reference, which is enough because the factory is called inside makeModel. The
    // status is kept outside as well, so the test can ask it directly.
    dependencies.makeDeviceStatus = [&](OrvoRuntime::MainExecutor& main,
                                        const AppEnvironment::Dependencies::DeviceSetup& setup) {
        OrvoCapture::LinuxDeviceStatus::Setup made;
        made.libraryRoot = setup.libraryRoot;
        // Points the models' folder at a place inside the test that does not exist, so the result
        // does not depend on models installed on the machine that runs the test.
        made.environment = {{"QWEN3_CACHE_DIR", (factories.folder.path() / "models").string()}};
        status = std::make_shared<OrvoCapture::LinuxDeviceStatus>(
            main, std::make_shared<ReadyMicrophone>(), std::move(made));
        return status;
    };
    std::vector<bool> told;
    AppEnvironment environment(executor);
    const auto model = environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->frontEnd(), settingsOf(*model).captureFrontEnd());
    // A hook installed before keeps being told.
    hooksOf(*model).onCaptureFrontEndChange = [before = hooksOf(*model).onCaptureFrontEndChange,
                                               &told](const CaptureFrontEnd& frontEnd) {
        // The replacement records the call and then passes it on to the hook it found. If it did
        // not call before, the device status would miss the change and the check below would fail.
        told.push_back(frontEnd.echoCancellation);
        if (before) before(frontEnd);
    };
    // Flips the current value instead of setting a fixed one, so a change happens whatever the
    // default is. The comparison with a vector of one element then proves that the hook was told
    // exactly once.
    settingsOf(*model).setEchoCancellation(!settingsOf(*model).captureFrontEnd().echoCancellation);
    EXPECT_EQ(status->frontEnd(), settingsOf(*model).captureFrontEnd());
    EXPECT_EQ(told, std::vector<bool>{settingsOf(*model).captureFrontEnd().echoCancellation});
    executor.waitForBackground();
    executor.drain();
}

// The description is put together from three files, here written by the test: the name and
// VERSION_ID give "Fedora Linux 41", the model name gives the processor, and 33,554,432 kB divided
// by 1024 twice gives 32 GB.
TEST(AppEnvironment, EveryRunButAUITestDescribesThisMachineFromItsSystemFiles) {
    platform::testing::TemporaryFolder files{"orvo-machine"};
    // Filled by the factory in the last part. It is declared out here so that it can be read after
    // makeModel has returned.
    AppEnvironment::Dependencies::DeviceSetup seen;
    struct Case {
        const char* name;
        std::map<std::string, std::string> run;
        std::string expected;
    };
    const std::string machine = "Fedora Linux 41 \u00B7 AMD Ryzen 7 \u00B7 32 GB";
    const std::vector<Case> cases = {
        {"sample", {{"ORVO_SAMPLE", "1"}}, machine},
        // Its references show the fixed description.
        {"UI test", {{"ORVO_UITEST", "1"}}, "Debian GNU/Linux 12 \u00B7 8 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        auto dependencies = factories.dependencies();
        // Filled by position: the list of places to look for os-release, then cpuinfo, then
        // meminfo. The UI test case gets the same files and must still show its fixed text, which
        // proves that it does not read them.
        dependencies.systemFiles = {
            {files.write("os-release", "NAME=\"Fedora Linux\"\nVERSION_ID=41\n")},
            files.write("cpuinfo", "model name\t: AMD Ryzen 7\n"),
            files.write("meminfo", "MemTotal:       33554432 kB\n")};
        AppEnvironment environment(executor);
        const auto model =
            environment.makeModel(c.run, std::make_shared<MemorySettings>(), dependencies);
        EXPECT_EQ(deviceOf(*model).macDescription(), c.expected);
        executor.waitForBackground();
        executor.drain();
    }
    // A real run hands the same files to this machine's device status.
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    auto dependencies = factories.dependencies();
    // One path is enough to show that the files travel through the setup. The value is checked on
    // the copy the factory received, without anything being read from it.
    dependencies.systemFiles.cpuinfo = files.path() / "cpuinfo";
    dependencies.makeDeviceStatus = [&](OrvoRuntime::MainExecutor&,
                                        const AppEnvironment::Dependencies::DeviceSetup& setup) {
        seen = setup;
        return std::make_shared<SampleDeviceStatus>(true, MicrophonePermission::granted);
    };
    AppEnvironment environment(executor);
    environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
    EXPECT_EQ(seen.systemFiles.cpuinfo, files.path() / "cpuinfo");
    executor.waitForBackground();
    executor.drain();
}

// Uses a private sound server with a null sink, so playback needs no sound hardware. PULSE_SERVER
// is changed twice within one model, which shows that the player looks the server up at each load
// instead of keeping the first one.
TEST(AppEnvironment, TheMeetingPlayerPlaysOnTheSessionsSoundServer) {
    platform::pulse::PrivateSoundServer server({"module-null-sink sink_name=call_sink"});
    const char* before = std::getenv("PULSE_SERVER");
    // An unset variable and an empty one are different, so the old value is kept as an optional.
    // Restoring then either sets the text again or removes the variable.
    const std::optional<std::string> kept =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("PULSE_SERVER", server.server().c_str(), 1);
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    const auto track = factories.folder.path() / "mic-me.wav";
    // 24,000 samples at 16,000 per second last 1.5 seconds, the duration expected after loading.
    // The value is exact in a double, so a plain comparison works.
    AudioCommon::WAVWriter::write(std::vector<float>(24000, 0.25f), 16000, track);
    AppEnvironment environment(executor);
    const auto model =
        environment.makeModel({}, std::make_shared<MemorySettings>(), factories.dependencies());
    // Starts the load, lets the held background work go and then runs the main thread until the
    // task has ended. In this executor mode background work waits to be released, so without the
    // middle step the load would not get any further.
    const auto load = [&] {
        auto task = playerOf(*model).load("m1", {track});
        executor.releaseBackground();
        return executor.runUntilDone(std::move(task));
    };
    EXPECT_TRUE(load());
    EXPECT_EQ(playerOf(*model).duration(), 1.5);
    EXPECT_EQ(playerOf(*model).failure(), std::nullopt);

    // Where no server answers, the player says so.
    ::setenv("PULSE_SERVER", "unix:/nonexistent/orvo-test-server", 1);
    EXPECT_FALSE(load());
    // Fatal because the kind is read through the optional on the next line. The earlier load
    // succeeded with the same track, so the failure can come from the server alone.
    ASSERT_TRUE(playerOf(*model).failure());
    EXPECT_EQ(playerOf(*model).failure()->kind, PlaybackFailure::Kind::soundServer);
    if (kept) {
        ::setenv("PULSE_SERVER", kept->c_str(), 1);
    } else {
        ::unsetenv("PULSE_SERVER");
    }
    // Ends the player's hold on the track before the waiting and draining, so that nothing is
    // still playing or loading when the folder is removed.
    playerOf(*model).unload();
    executor.waitForBackground();
    executor.drain();
}

// openLibrary takes the launch option's root first and looks at the dependencies' root just when
// there is none. Both are given here, and the one recorded opening must be the option's.
TEST(AppEnvironment, TheLaunchOptionRootWinsAndAUITestOffersTheUpdateItIsGiven) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    AppEnvironment environment(executor);
    const auto root = factories.folder.path() / "option";
    const auto model =
        environment.makeModel({{"ORVO_UITEST", "1"},
                               {"ORVO_STORE_ROOT", root.string()},
                               {"ORVO_UPDATE_AVAILABLE", "9.9.9"}},
                              std::make_shared<MemorySettings>(), factories.dependencies());
    ASSERT_EQ(factories.opened.size(), 1u);
    EXPECT_EQ(factories.opened[0], root);
    auto& updater = updaterOf(*model);
    // The sample updater takes virtual time to answer, so the clock is moved on before the status
    // is read. The offered build is the current one plus 1, which keeps the offer newer whatever
    // build the test is compiled as.
    updater.checkForUpdates();
    executor.advance(5);
    EXPECT_EQ(updater.status(), AppUpdateStatus::available("9.9.9", updater.currentBuild() + 1));
}

// The given screen first, then the run's own, then the finished onboarding.
TEST(AppEnvironment, TheStartScreenIsTheGivenOneElseHomeForTestAndSampleRunsElseOnboarding) {
    // The third field has three states: no stored value, a stored false and a stored true. The
    // first two must lead to the same screen, which is why both have a row.
    struct StartCase {
        const char* name;
        std::map<std::string, std::string> environment;
        std::optional<bool> onboarded;
        Screen::Kind screen;
    };
    // Ordered by precedence. A given screen wins even over finished onboarding, and it can bring
    // onboarding back. An unknown name counts as not given, so that the fresh run with one ends at
    // onboarding, as the plain fresh run does.
    const std::vector<StartCase> cases{
        {"fresh", {}, std::nullopt, Screen::Kind::onboarding},
        {"onboarding not finished", {}, false, Screen::Kind::onboarding},
        {"onboarded", {}, true, Screen::Kind::home},
        {"given over onboarded", {{"ORVO_START_SCREEN", "meetings"}}, true, Screen::Kind::meetings},
        {"onboarding given though finished",
         {{"ORVO_START_SCREEN", "onboarding"}},
         true,
         Screen::Kind::onboarding},
        {"end to end, fresh", {{"ORVO_REAL_E2E", "1"}}, std::nullopt, Screen::Kind::home},
        {"end to end, given",
         {{"ORVO_REAL_E2E", "1"}, {"ORVO_START_SCREEN", "ask"}},
         std::nullopt,
         Screen::Kind::ask},
        {"UI test, fresh", {{"ORVO_UITEST", "1"}}, std::nullopt, Screen::Kind::home},
        {"sample, fresh", {{"ORVO_SAMPLE", "1"}}, std::nullopt, Screen::Kind::home},
        {"unknown screen given",
         {{"ORVO_START_SCREEN", "nowhere"}},
         std::nullopt,
         Screen::Kind::onboarding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        auto settings = std::make_shared<MemorySettings>();
        // The key is written just when the case has a value. Writing false for the absent case
        // would turn the first row into a copy of the second.
        if (c.onboarded) settings->setBoolean("OrvoOnboardingCompleted", *c.onboarded);
        AppEnvironment environment(executor);
        const auto model = environment.makeModel(c.environment, settings, factories.dependencies());
        EXPECT_EQ(navigationOf(*model).screen.get().kind, c.screen);
    }
    // A value that is no Boolean is no finished onboarding.
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    auto settings = std::make_shared<MemorySettings>();
    settings->setString("OrvoOnboardingCompleted", "yes");
    AppEnvironment environment(executor);
    EXPECT_EQ(navigationOf(*environment.makeModel({}, settings, factories.dependencies()))
                  .screen.get()
                  .kind,
              Screen::Kind::onboarding);
}

// The log says what kind of failure it was: a store error's own text, else
// the error's type, never a message that may name the user's folders.
TEST(AppEnvironment, AFailedLibraryIsLoggedByItsKindAndNeverByItsMessage) {
    // Looks like a user's folder and stands in the exception's message. The test searches the
    // produced text for it and must not find it.
    const std::string secret = "/home/ann/Private/library";
    // An empty text means that the wording is left open: the file system error has to give some
    // text without the path, and the other two must match exactly.
    struct TextCase {
        const char* name;
        std::function<void()> raise;
        std::string text;
    };
    // A named object, captured by reference, so the expected text comes from the very error that
    // is thrown.
    const auto newer = OrvoStore::SQLite::StoreError::newerSchema(9, 3);
    const std::vector<TextCase> cases{
        {"store error", [&] { throw newer; }, newer.logDescription()},
        {"other error", [&] { throw std::runtime_error(secret); }, "std::runtime_error"},
        {"file system error",
         [&] {
             throw std::filesystem::filesystem_error(
                 secret, secret, std::make_error_code(std::errc::permission_denied));
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // Really thrown and caught as the base class, because that is how openLibrary receives it.
        // The description has to find the actual type behind the reference.
        try {
            c.raise();
        } catch (const std::exception& error) {
            text = failureText(error);
        }
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find(secret), std::string::npos);
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text);
        }
    }

    // The run's own line, for a library that cannot be made.
    platform::testing::LogCapture logs;
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    factories.failingOpens = 1;
    AppEnvironment environment(executor);
    environment.makeModel({}, std::make_shared<MemorySettings>(), factories.dependencies());
    const auto errors = appLines(logs, platform::LogLevel::error);
    // One refused opening gives one line: the temporary library then opens and logs no error. The
    // size is checked before the element is read.
    ASSERT_EQ(errors.size(), 1u);
    const std::string prefix = "local store unavailable, using an empty temporary one: ";
    ASSERT_TRUE(errors[0].starts_with(prefix));
    // Something has to follow the prefix, for a line that gave no reason would also contain no
    // path and would pass the check after this one.
    EXPECT_GT(errors[0].size(), prefix.size());
    EXPECT_EQ(errors[0].find(factories.folder.path().string()), std::string::npos) << errors[0];
}

// A library on a drive that is not mounted at the next launch: nothing of
// it is made on its empty mount point, a temporary library stands in and
// says so, and the log says why; with the drive back it opens as it was.
TEST(AppEnvironment, ALibraryWhoseDriveIsNotMountedIsNotMadeAgainOnItsMountPoint) {
    // The drive: a folder of its own, mounted where the library is looked for.
    platform::testing::TemporaryFolder drive("orvo-library-drive");
    // Kept apart from the drive's own folder, so that anything created while nothing is mounted
    // shows up here and not in the library's real content.
    platform::testing::TemporaryFolder mountPoint("orvo-library-mount");
    if (::mount(drive.path().c_str(), mountPoint.path().c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
    // Holds the memory of drives between launches, outside the drive. It has to survive the
    // unmounting, since the second launch learns from it that a drive belongs at this place.
    platform::testing::TemporaryFolder state("orvo-library-drives");
    const auto root = mountPoint.path() / "Orvo";
    // A launch on the library, with what it opened; whether a temporary
    // library stood in, and whether the library's drive was said absent.
    bool driveAbsent = false;
    // One complete start and end of the app. The memory file, the root and the mount are shared
    // between calls while executor, factories and environment are new each time, as they would be
    // in a new process.
    const auto launch = [&](std::vector<std::optional<std::filesystem::path>>* opened = nullptr) {
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        auto dependencies = factories.dependencies();
        dependencies.storeRoot = root;
        dependencies.libraryDriveMemory = state.path() / "library-drives.json";
        std::vector<std::optional<std::filesystem::path>> roots;
        // Opens without seeding and records the root in a local list. The list is local so that
        // the removal below, and not the one in RunFactories, deals with the temporary libraries.
        dependencies.openLibrary = [&roots](const std::optional<std::filesystem::path>& at) {
            roots.push_back(at);
            return std::make_shared<OrvoStore::OrvoStore>(*at);
        };
        bool temporary = false;
        {
            // An inner block, so the model and the environment have let go of the library before
            // its folders are removed or the drive is unmounted.
            AppEnvironment environment(executor);
            const auto model =
                environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
            temporary = housekeepingOf(*model).libraryIsTemporary.get();
            driveAbsent = housekeepingOf(*model).libraryOpenFailure.get() ==
                          OrvoUI::Model::LibraryOpenFailure::driveAbsent;
        }
        for (const auto& at : roots)
            if (at != root) std::filesystem::remove_all(*at);
        if (opened) *opened = roots;
        return temporary;
    };
    // This first launch does more than create the library: after a successful opening it remembers
    // the drive for this folder. Without it the next launch would have nothing to miss.
    EXPECT_FALSE(launch());
    ASSERT_TRUE(std::filesystem::exists(drive.path() / "Orvo" / "orvo.sqlite"));

    // MNT_DETACH takes the mount away from the folder tree at once, even if something still has a
    // file open on it, so the step does not depend on how quickly handles are closed.
    ASSERT_EQ(::umount2(mountPoint.path().c_str(), MNT_DETACH), 0);
    {
        platform::testing::LogCapture logs;
        std::vector<std::optional<std::filesystem::path>> opened;
        // The path taken: the remembered drive is found absent, openLibrary throws before it calls
        // the opener, the error is logged, and the second attempt opens a temporary root. The
        // opener is therefore called once, with a root other than the library's.
        EXPECT_TRUE(launch(&opened));
        EXPECT_TRUE(driveAbsent);
        EXPECT_FALSE(std::filesystem::exists(root)) << "made again on the empty mount point";
        ASSERT_EQ(opened.size(), 1u) << "only the temporary library is opened";
        EXPECT_NE(opened[0], std::optional(root));
        const auto errors = appLines(logs, platform::LogLevel::error);
        // Fatal because the first line is read next. The drive's absence has to be in that first
        // line, as it is what made the launch fall back.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find("the library's drive is not mounted"), std::string::npos)
            << errors[0];
    }

    ASSERT_EQ(::mount(drive.path().c_str(), mountPoint.path().c_str(), nullptr, MS_BIND, nullptr),
              0);
    std::vector<std::optional<std::filesystem::path>> opened;
    EXPECT_FALSE(launch(&opened));
    EXPECT_FALSE(driveAbsent);
    // A single opening, at the library's own root: the drive is found again, no temporary library
    // is made and the failure shown before does not stay.
    EXPECT_EQ(opened, (std::vector<std::optional<std::filesystem::path>>{root}));
    ::umount2(mountPoint.path().c_str(), MNT_DETACH);
}

// The launch looks at the library's drive once, before it locks the
// library: the composition root takes that answer for the same folder, and
// looks itself at any other.
TEST(AppEnvironment, TheLaunchsLookAtTheLibrarysDriveIsTakenForItsFolder) {
    // Each case gives a look, made at some folder with some answer. The field temporary is the
    // result expected when that look is either taken as it is or ignored for being about another
    // folder.
    struct Case {
        const char* name;
        bool ofTheLibrary;  // the look was at the folder the library opens at
        bool absent;
        bool temporary;
    };
    // The third row is the telling one: the answer is absent but concerns another folder, so it
    // must not count. The root's own look then finds no drive missing, and the library opens as
    // usual.
    const Case cases[] = {
        {"absent at the library's folder", true, true, true},
        {"there at the library's folder", true, false, false},
        {"absent at another folder", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        auto dependencies = factories.dependencies();
        // Copied before the look is built, because it is needed both as the folder of the look and
        // for the checks after the run.
        const auto root = *dependencies.storeRoot;
        // No memory: a look of the composition root's own finds no drive
        // absent.
        dependencies.libraryDriveLook = OrvoStore::LibraryDrive::Look{
            c.ofTheLibrary ? root : factories.folder.path() / "elsewhere", c.absent};
        AppEnvironment environment(executor);
        const auto model =
            environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
        EXPECT_EQ(housekeepingOf(*model).libraryIsTemporary.get(), c.temporary);
        EXPECT_EQ(housekeepingOf(*model).libraryOpenFailure.get() ==
                      OrvoUI::Model::LibraryOpenFailure::driveAbsent,
                  c.temporary);
        // The opener creates a seeded library at a root that does not exist, so the existence of
        // the folder shows whether the opener was called for it.
        EXPECT_EQ(std::filesystem::exists(root), !c.temporary) << "made on an absent drive";
        ASSERT_FALSE(factories.opened.empty());
        // Looks at the first opening. When the drive is absent the library's root must not be
        // tried at all, so the first root recorded is already the temporary one.
        EXPECT_EQ(factories.opened.front() == std::optional(root), !c.temporary);
    }
}

TEST(AppEnvironment, TheSampleDeviceFakesItsDownloadAndDeletions) {
    // A run without a service; with one, the service's download replaces
    // the sample's.
    {
        const std::map<std::string, std::string> run = {{"ORVO_UITEST", "1"}};
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        AppEnvironment environment(executor);
        const auto model = environment.makeModel(run, std::make_shared<MemorySettings>(),
                                                 factories.dependencies());
        // The cast to a reference throws if the run built another kind of device status, so a
        // wrong type ends the test here instead of giving misleading numbers later.
        auto& device = dynamic_cast<SampleDeviceStatus&>(deviceOf(*model));
        device.setStorage(StorageUsage{.translationModelBytes = 5});
        ASSERT_TRUE(recordingOf(*model).deleteDownloadedFiles);
        ASSERT_TRUE(hooksOf(*model).onDownloadSpeechFiles);

        // The freed size is a fixed figure of the sample, not the 5 bytes stored above. What the
        // test wants from the device is that its own count drops to 0 and that translation then
        // offers its download.
        EXPECT_EQ(recordingOf(*model).deleteDownloadedFiles(
                      AppModelRecording::DownloadedFiles::translation),
                  1'700'000'000);
        EXPECT_EQ(device.storage()->translationModelBytes, 0);
        EXPECT_EQ(translationOf(*model).translationEngine.get(),
                  TranslationEngineState::needsDownload());

        EXPECT_EQ(
            recordingOf(*model).deleteDownloadedFiles(AppModelRecording::DownloadedFiles::speech),
            1'400'000'000);
        ASSERT_TRUE(device.speechModels());
        EXPECT_FALSE(device.speechModels()->isReady());

        // The fake download reports half done without a byte total, is still running after 0.5
        // seconds and has ended by 0.7. The device must report the models as ready at the end and
        // not at the start, which the checks on both sides show.
        hooksOf(*model).onDownloadSpeechFiles();
        executor.drain();
        EXPECT_EQ(modelSetupOf(*model).modelSetup.get(),
                  ModelSetup::downloading(DownloadProgress{
                      .fraction = 0.5, .bytesWritten = 0, .totalBytes = std::nullopt}));
        EXPECT_FALSE(device.speechModels()->isReady());
        executor.advance(0.5);
        EXPECT_TRUE(modelSetupOf(*model).modelSetup.get().isRunning());
        executor.advance(0.2);
        EXPECT_EQ(modelSetupOf(*model).modelSetup.get(), ModelSetup::idle());
        EXPECT_TRUE(device.speechModels()->isReady());
    }
}

// Follows one install from the user's request to its result, with the scripted installer of
// RunFactories. The progress it reports and the state it leaves are both read from the model's
// setup, where the app would show them.
TEST(AppEnvironment, TheSpeechDownloadShowsItsProgressAndOutcomeInTheSetup) {
    const auto failed = ModelSetup::failed(
        "Orvo couldn\u2019t download what it needs. Check your connection, then try again.");
    // The outcome has three values: true for installed, false for failed and none for nothing to
    // do. The last field is the state that the setup must be left in.
    struct OutcomeCase {
        const char* name;
        std::optional<bool> outcome;
        bool retry;
        ModelSetup after;
    };
    // The failure text is the same for a first try and a retry. The row without an outcome ends
    // idle because nobody is signed in; the signed-in run further down ends as a failure with the
    // same answer.
    const std::vector<OutcomeCase> cases = {
        {"installed", true, false, ModelSetup::idle()},
        {"failed", false, false, failed},
        {"failed on retry", false, true, failed},
        // Nothing to do while signed out is no failure.
        {"nothing while signed out", std::nullopt, false, ModelSetup::idle()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        // Giving the installer a clock makes it report progress and wait. Without one it would end
        // at once and the state in between could not be observed.
        factories.installClock = &executor;
        factories.installOutcomes = {c.outcome};
        AppEnvironment environment(executor);
        const auto model =
            environment.makeModel({}, std::make_shared<MemorySettings>(), factories.dependencies());
        executor.drain();
        ASSERT_EQ(factories.installs, 0);  // signed out: nothing starts by itself
        // Both hooks must lead to the same install. They are called directly, as the buttons
        // behind them would call them.
        c.retry ? hooksOf(*model).onRetryModelDownload() : hooksOf(*model).onDownloadSpeechFiles();
        executor.drain();
        EXPECT_EQ(factories.installs, 1);
        EXPECT_EQ(modelSetupOf(*model).modelSetup.get(),
                  ModelSetup::downloading(
                      DownloadProgress{.fraction = 0.25, .bytesWritten = 10, .totalBytes = 40}));
        // Exactly the second that the scripted install sleeps. The progress has been checked
        // before this, and afterwards just the outcome is left to show.
        executor.advance(1);
        EXPECT_EQ(modelSetupOf(*model).modelSetup.get(), c.after);
    }
}

// The rule is one install at a time, and a cancelled install counts as running until its coroutine
// has really ended. Both ways of asking twice are tried: while one runs and after one was
// cancelled.
TEST(AppEnvironment, OneSpeechDownloadRunsAtATimeEvenWhileACancelledOneEnds) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    factories.installClock = &executor;
    factories.installOutcomes = {true, true};
    AppEnvironment environment(executor);
    auto settings = std::make_shared<MemorySettings>();
    const auto model = environment.makeModel({}, settings, factories.dependencies());
    // The second request comes before the first install has done anything. It has to be dropped
    // and not queued, as the count stays 1 here and is still 1 after the cancelled install has
    // ended.
    hooksOf(*model).onDownloadSpeechFiles();
    hooksOf(*model).onRetryModelDownload();
    executor.drain();
    EXPECT_EQ(factories.installs, 1);

    // Cancelling just asks the install to stop; it is still in its one-second sleep. A download
    // asked for now would share its files with the old one, so the count must stay at 1.
    hooksOf(*model).onCancelSpeechDownload();
    hooksOf(*model).onDownloadSpeechFiles();
    executor.drain();
    EXPECT_EQ(factories.installs, 1);
    executor.advance(1);
    // A cancelled install shows nothing went wrong.
    EXPECT_EQ(modelSetupOf(*model).modelSetup.get(), ModelSetup::idle());

    // With the cancelled install gone, a new request is accepted again. It takes the second entry
    // of installOutcomes, as the first was used up by the cancelled install.
    hooksOf(*model).onDownloadSpeechFiles();
    executor.drain();
    EXPECT_EQ(factories.installs, 2);
    executor.advance(1);
    EXPECT_EQ(modelSetupOf(*model).modelSetup.get(), ModelSetup::idle());

    // The setup is done once the device finds the models, and stays done.
    EXPECT_FALSE(modelSetupOf(*model).modelsSetupDone.get());
    // Installing by itself did not finish the setup, as the check above shows. It is the device
    // reporting the files as present that marks it done and writes the setting.
    dynamic_cast<SampleDeviceStatus&>(deviceOf(*model)).setSpeechFilesPresent(true);
    executor.drain();
    EXPECT_TRUE(modelSetupOf(*model).modelsSetupDone.get());
    EXPECT_EQ(settings->boolean("OrvoSpeechSetupDone"), true);
}

// About ownership: the environment and the hooks refer to a model weakly, so releasing the
// caller's pointer ends it, while services taken from it go on for whoever holds them.
TEST(AppEnvironment, ASecondRunSharesTheUpdateCheckAndNoHookKeepsAModelAlive) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    AppEnvironment environment(executor);
    auto settings = std::make_shared<MemorySettings>();
    // The returned pointer is a temporary, so the weak pointer is all that is left after this
    // line. If a hook installed by the run captured the model strongly, the model would still be
    // alive below.
    std::weak_ptr<AppModel> first = environment.makeModel({}, settings, factories.dependencies());
    EXPECT_TRUE(environment.updateChecksStarted());
    // Released at once: no hook the run installed holds it.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(environment.model(), nullptr);

    auto second = environment.makeModel({}, settings, factories.dependencies());
    // The session and the store are held from here on, before the second model goes. lastBuilt
    // hands the store out through a weak pointer, so it has to be locked while the model still
    // keeps the store alive.
    const std::shared_ptr<LiveSession> live = factories.capture;
    const auto store = environment.lastBuilt().store.lock();
    ASSERT_TRUE(store);
    EXPECT_EQ(environment.model(), second);
    EXPECT_TRUE(environment.updateChecksStarted());
    std::weak_ptr<AppModel> weakSecond = second;
    second.reset();
    // The store and the session outlive the model they served.
    EXPECT_TRUE(weakSecond.expired());
    // Reading after the model has gone proves more than a valid pointer would: the store still
    // answers from its library. The seeded meeting m1 has two lines.
    EXPECT_EQ(store->transcript("m1").size(), 2u);

    // The settings the model changes are kept.
    auto third = environment.makeModel({}, settings, factories.dependencies());
    ContractKit::AppModelTesting::stageNewMeetingsAIOn(*third, true);
    EXPECT_EQ(settings->boolean("OrvoNewMeetingsAI"), true);
}

}  // namespace
}  // namespace Orvo

namespace Orvo {
namespace {

using namespace OrvoUI::Model;

// A capture session that never records, for the summarizers the run gives
// it; `made` is the one made last.
AppEnvironment::Dependencies::MakeCapture idleCaptureSession(
    std::shared_ptr<OrvoCapture::CaptureLiveSession>& made) {
    // The returned function keeps a reference to the caller's pointer and fills it when a session
    // is made, so that variable must outlive the dependencies. The session is the real one, but
    // its backend factory returns null, so it can hand out summarizers and has nothing to capture
    // with.
    return [&made](OrvoRuntime::MainExecutor& main, const OrvoCapture::SystemCaptureOptions&,
                   std::shared_ptr<LiveMeetingRecorder>,
                   std::optional<OrvoCapture::SpeechModelWarmup::Loader>) {
        made = std::make_shared<OrvoCapture::CaptureLiveSession>(
            main, std::nullopt, [] { return std::shared_ptr<OrvoCapture::CaptureBackend>(); });
        return made;
    };
}

// A recording the last run left, whose finish the full disk refused at
// launch: no toast then; once room is made and a later try finishes it,
// the user is told as the launch would have told them.
TEST(AppEnvironment, ARecordingFinishedOnALaterTryIsToldAsTheLaunchWouldTellIt) {
    // 8 << 20 bytes are 8 MiB, small enough to be filled completely within a test. Where such a
    // file system cannot be mounted the test is skipped with the reason.
    platform::testing::SmallFileSystem disk{"orvo-full-launch", 8 << 20};
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    RunFactories factories;
    auto dependencies = factories.dependencies();
    dependencies.storeRoot = disk.path() / "library";
    // Opened before the disk fills, as the library of a run that found it
    // full only at the finish.
    auto library = std::make_shared<OrvoStore::OrvoStore>(*dependencies.storeRoot);
    // Returns the object opened above whatever root is asked for, so the launch does not have to
    // open a database on a disk that is already full.
    dependencies.openLibrary = [library](const std::optional<std::filesystem::path>&) {
        return library;
    };
    {
        // Plays the run that was killed: it begins a meeting, saves lines and progress, and goes
        // out of scope without finishing. The meeting is therefore still marked as being recorded
        // when the launch below looks at the library.
        OrvoStore::UI::PersistentMeetingStore killed(library, executor, false);
        const auto left = killed.beginLiveMeeting("Left recording", true).value_or("");
        ASSERT_FALSE(left.empty());
        std::vector<OrvoUI::Model::TranscriptLine> lines;
        // Two lines of 2,000 characters each, so that finishing has a transcript to write. Their
        // times lie within the three seconds of sound made below.
        for (int n = 1; n <= 2; ++n) {
            OrvoUI::Model::TranscriptLine line{"L" + std::to_string(n),
                                               "00:00:0" + std::to_string(n), "me",
                                               OrvoStore::LineLanguage::en, std::string(2000, 'w')};
            line.startSeconds = n;
            line.endSeconds = n + 0.5;
            lines.push_back(std::move(line));
        }
        // The lines go in first and the progress after them, the state a live recording leaves
        // behind between two saves. Title and length are stored with it, and the title is what the
        // later toast names.
        killed.syncLiveLines(lines, left);
        killed.saveLiveProgress(left, "Left recording", {}, {}, {}, 1);
        // A real three-second tone, because finishing works on the recording's own audio folder.
        // The test needs ffmpeg for it and stops here if the file cannot be made.
        const auto track = killed.liveAudioDirectory(left).value_or("") / "mic-me.m4a";
        ASSERT_EQ(platform::testing::runQuietly({"ffmpeg", "-loglevel", "error", "-f", "lavfi",
                                                 "-i", "sine=frequency=440:duration=3", "-ac", "1",
                                                 "-ar", "16000", track.string()}),
                  0);
    }
    // Filled after the recording has been left and before the launch, so it is the finishing that
    // meets the full disk and not the preparation.
    const auto filler = disk.fill();
    std::shared_ptr<OrvoCapture::CaptureLiveSession> capture;
    dependencies.makeCapture = idleCaptureSession(capture);
    AppEnvironment environment(executor);
    const auto model = environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
    ASSERT_TRUE(model);
    // Two retry periods pass while the disk stays full. The tries made in that time must neither
    // succeed nor tell the user anything.
    executor.advance(OrvoStore::UI::PersistentMeetingStore::finishRetrySeconds * 2);
    EXPECT_EQ(toastsOf(*model).toast(), std::nullopt);

    std::filesystem::remove(filler);
    // One more period after room was made, which is long enough for the next try. The toast is the
    // same sentence that a recording finished during the launch itself would give.
    executor.advance(OrvoStore::UI::PersistentMeetingStore::finishRetrySeconds);
    EXPECT_EQ(toastsOf(*model).toast(),
              "Recovered the recording of Left recording, which was under way when Orvo closed");
}

// A signed-in run against the fake service on loopback, over a library
// whose lines, glossary and attached context hold planted addresses and
// numbers.
TEST(AppEnvironment, ARunSendsNothingPlantedAndLogsWhatItSent) {
    OrvoBackend::Testing::FakeCognito cognito;
    cognito.addUser("ada@example.com", "correct horse", "Ada");
    OrvoBackend::Testing::FakeOrvoService service;
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    platform::testing::LogCapture logs;
    RunFactories factories;
    auto dependencies = factories.dependencies();
    dependencies.makeBackend = testing::loopbackBackend(service, cognito);

    // The planted texts and the list of secrets inside them. The phone and card numbers are added
    // to the list by hand because the test places them itself, in forms with spaces between the
    // digits.
    auto planted = OrvoBackend::Testing::plantedTexts(7, 4);
    const std::string phone = "0912 345 678";
    const std::string card = "4111 1111 1111 1111";
    planted.planted.push_back(phone);
    planted.planted.push_back(card);
    {
        // An own block, so that this library is closed before the run opens the same folder. As
        // the folder then exists, the factory reopens it with everything planted here and does not
        // seed it again.
        auto library = testing::seededProviderLibrary(*dependencies.storeRoot);
        std::vector<OrvoStore::NewLine> lines;
        for (std::size_t i = 0; i < planted.texts.size(); ++i)
            lines.push_back(OrvoStore::NewLine::make(
                "P" + std::to_string(i), 6000 + 1000 * static_cast<std::int64_t>(i),
                6500 + 1000 * static_cast<std::int64_t>(i), "s1", std::nullopt,
                OrvoStore::LineLanguage::en, "budget " + planted.texts[i]));
        // Holds the word budget, like the other planted lines, because the questions below ask
        // about the budget; a search for fitting lines can then turn up the planted ones.
        lines.push_back(OrvoStore::NewLine::make("P9", 20000, 21000, "s1", std::nullopt,
                                                 OrvoStore::LineLanguage::en,
                                                 "budget call me on " + phone));
        library->appendLines("m1", lines);
        // The glossary travels with requests by another path than the transcript, so it gets a
        // secret of its own.
        library->upsertGlossaryTerm({"Budget " + card, "Term", "", "", "EN", 0, "local"});
        // An earlier run stopped while recording.
        OrvoStore::MeetingRecord left;
        // A meeting left in the recording state makes the launch recover it, which is what the log
        // line and the toast right after makeModel are about.
        left.id = "m6";
        left.title = "Left recording";
        left.startedAt = OrvoStore::OrvoStore::systemNow() - 60;
        left.lifecycle = OrvoStore::MeetingLifecycle::recording;
        library->createMeeting(left);
    }
    std::shared_ptr<OrvoCapture::CaptureLiveSession> capture;
    dependencies.makeCapture = idleCaptureSession(capture);
    AppEnvironment environment(executor);
    const auto model = environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
    EXPECT_TRUE(startsWithAny(appLines(logs, platform::LogLevel::info),
                              "finished 1 interrupted recording(s) from what was saved"));
    EXPECT_EQ(toastsOf(*model).toast(),
              "Recovered the recording of Left recording, which was under way when Orvo closed");
    ASSERT_TRUE(capture);
    // The session was given the service's summarizer factory by the run. It is fatal here because
    // the live summary at the end calls it.
    ASSERT_TRUE(capture->makeSummarizer());
    const auto backend = environment.lastBuilt().backend.lock();
    const auto store = environment.lastBuilt().store.lock();
    ASSERT_TRUE(backend);
    ASSERT_TRUE(store);
    // Nothing was installed before anybody signed in. This is the base for the counts 1, 1 and 2
    // that follow the sign-in, the sign-out and the second sign-in.
    EXPECT_EQ(factories.installs, 0);
    executor.runUntilDone(backend->account()->signIn("ada@example.com", "correct horse"));
    ASSERT_TRUE(accountOf(*model).state().isSignedIn());
    // Signing in brings the speech models while the setup is not done; an
    // install that found nothing to do leaves the missing models a failure.
    executor.drain();
    // The scripted installer has no clock here, so it answers at once with nothing done. For a
    // signed-in user whose models are still missing the setup has to show that as a failure.
    EXPECT_EQ(factories.installs, 1);
    EXPECT_TRUE(modelSetupOf(*model).modelSetup.get().isFailed());
    // Signing out installs nothing; signing in again tries again.
    executor.runUntilDone(accountOf(*model).signOut());
    executor.drain();
    EXPECT_EQ(factories.installs, 1);
    executor.runUntilDone(backend->account()->signIn("ada@example.com", "correct horse"));
    ASSERT_TRUE(accountOf(*model).state().isSignedIn());
    executor.drain();
    EXPECT_EQ(factories.installs, 2);

    AttachedContext::Item context;
    context.id = "c1";
    context.name = "Notes";
    // Carries a planted text as well as the card number, so both kinds of secret are also tried by
    // way of the attached context.
    context.text = "budget notes " + planted.texts[0] + " and " + card;
    context.addedAt = 1;
    ASSERT_TRUE(store->saveMeetingContext(context, "m1"));
    ASSERT_FALSE(contextOf(*model).attachedContextDigest("m1").empty());

    // The store's summarizer records what it sent in the store's own log.
    const auto logged = store->cloudLog("m1").size();
    executor.runUntilDone(store->regenerateSummary("m1"));
    EXPECT_GT(store->cloudLog("m1").size(), logged);
    // The fake's canned page is not one the store keeps; what was sent for
    // it is what counts here.
    try {
        // Made to send its request, whatever becomes of the answer. Just the service's own kind of
        // error is caught, so another exception still fails the test.
        executor.runUntilDone(store->generateWebSummary("m1", WebSummaryLayout::brief, ""));
    } catch (const AIServiceError&) {
    }
    // Two jobs up to here: the regenerated summary and the web summary. The two questions that
    // follow must bring the number to at least 4.
    EXPECT_EQ(service.jobs().size(), 2u);
    executor.runUntilDone(
        askServiceOf(*model).answerQuestion("What about the budget?", AskScope::meeting("m1")));
    executor.runUntilDone(
        askServiceOf(*model).answerQuestion("What about the budget?", AskScope::allMeetings()));
    EXPECT_GE(service.jobs().size(), 4u);
    // A live summary of a recording whose lines hold them too.
    const auto sent = service.requests().size();
    // Switched on before the summarizer is asked for. The live summary goes through the session
    // and not through the store, which is why it needs a pass of its own.
    capture->setAIEnabled(true);
    const auto summarizer = capture->makeSummarizer()("m1");
    ASSERT_TRUE(summarizer);
    std::vector<TranscriptLine> live;
    for (std::size_t i = 0; i < planted.texts.size(); ++i)
        live.push_back(
            TranscriptLine{.id = "L" + std::to_string(i),
                           .time = "00:00:0" + std::to_string(i % 10),
                           .speakerID = "s1",
                           .text = "the budget " + planted.texts[i] + " " + std::string(60, 'b')});
    // The phone number comes last and in a short line of its own, while the lines before it are
    // padded to make enough text for an update.
    live.push_back(TranscriptLine{
        .id = "L9", .time = "00:00:09", .speakerID = "s1", .text = "call me on " + phone});
    const auto update = executor.runUntilDone(summarizer->update(live));
    EXPECT_EQ(update.state, LiveSummaryState::ok);
    EXPECT_GT(service.requests().size(), sent);
    // Looks through what the service received for each planted secret. Comparing with an empty
    // list makes a failure print the secrets that got out.
    EXPECT_EQ(OrvoBackend::Testing::leakedSecrets(service, planted.planted),
              std::vector<std::string>{});
    // Lets go of jobs the service may still be holding, so that no exchange is left waiting when
    // the service and the executor are destroyed.
    service.releaseJobs();
}

// The bodies the fake service received from `from` on, jobs' inner requests
// included.
std::vector<std::string> sentBodiesSince(const OrvoBackend::Testing::FakeOrvoService& service,
                                         std::size_t fromRequest, std::size_t fromJob) {
    // The two positions are sizes taken before the action under test, so what lies from there on
    // is new. Both lists are needed: a job carries its own body besides the request that submitted
    // it.
    std::vector<std::string> bodies;
    const auto requests = service.requests();
    for (std::size_t i = fromRequest; i < requests.size(); ++i) bodies.push_back(requests[i].body);
    const auto jobs = service.jobs();
    for (std::size_t i = fromJob; i < jobs.size(); ++i) bodies.push_back(jobs[i].body);
    return bodies;
}

// A plain substring search, so the text looked for must be one that JSON does not escape. Letters
// and spaces pass unchanged; quotes or line breaks would not be found.
bool anyBodyHas(const std::vector<std::string>& bodies, const std::string& text) {
    for (const auto& body : bodies)
        if (body.find(text) != std::string::npos) return true;
    return false;
}

// The session's live summaries reach the model only through the box: the
// attached context goes with them while the model lives, and once it is
// gone they still run, without it, and report to nobody.
TEST(AppEnvironment, ALiveSummaryCarriesTheAttachedContextOnlyWhileTheModelLives) {
    OrvoBackend::Testing::FakeCognito cognito;
    cognito.addUser("ada@example.com", "correct horse", "Ada");
    OrvoBackend::Testing::FakeOrvoService service;
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    RunFactories factories;
    auto dependencies = factories.dependencies();
    dependencies.makeBackend = testing::loopbackBackend(service, cognito);
    std::shared_ptr<OrvoCapture::CaptureLiveSession> capture;
    dependencies.makeCapture = idleCaptureSession(capture);
    AppEnvironment environment(executor);
    auto model = environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
    const auto backend = environment.lastBuilt().backend.lock();
    const auto store = environment.lastBuilt().store.lock();
    ASSERT_TRUE(backend);
    ASSERT_TRUE(store);
    ASSERT_TRUE(capture);
    executor.runUntilDone(backend->account()->signIn("ada@example.com", "correct horse"));
    ASSERT_TRUE(accountOf(*model).state().isSignedIn());
    executor.drain();

    // Words that do not occur in the lines below, so finding them in a request means that the
    // attached context was sent.
    const std::string marker = "zebra quartz agenda";
    AttachedContext::Item context;
    context.id = "c1";
    context.name = "Agenda";
    // The text speaks of the budget, as the lines do, so the context belongs to what is being
    // summarized.
    context.text = "the budget " + marker;
    context.addedAt = 1;
    ASSERT_TRUE(store->saveMeetingContext(context, "m1"));
    capture->setAIEnabled(true);
    // Six lines with the same text and different ids and times. Padding them with 60 letters gives
    // the update enough to summarize.
    std::vector<TranscriptLine> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(TranscriptLine{
            .id = "L" + std::to_string(i),
            .time = "00:00:0" + std::to_string(i),
            .speakerID = "s1",
            .text = "we go through the budget line by line " + std::string(60, 'b')});
    // Notes how much the service has received, makes a new summarizer, runs one update and returns
    // just what this call sent. Without a summarizer it returns an empty list, which the callers
    // check for, so a missing one cannot pass as a request without context.
    const auto summarize = [&] {
        const auto requests = service.requests().size();
        const auto jobs = service.jobs().size();
        const auto summarizer = capture->makeSummarizer()("m1");
        EXPECT_TRUE(summarizer);
        if (!summarizer) return std::vector<std::string>{};
        EXPECT_EQ(executor.runUntilDone(summarizer->update(lines)).state, LiveSummaryState::ok);
        return sentBodiesSince(service, requests, jobs);
    };

    // The run with a living model comes first and must contain the marker. Without it the absence
    // of the marker in the second run would prove nothing.
    const auto withModel = summarize();
    EXPECT_FALSE(withModel.empty());
    EXPECT_TRUE(anyBodyHas(withModel, marker));

    std::weak_ptr<AppModel> weak = model;
    // Releases the last strong pointer; the next line makes sure that the model is really gone.
    // Session, store and service stay alive in the local variables.
    model.reset();
    ASSERT_TRUE(weak.expired());
    const auto withoutModel = summarize();
    // The update has to go out all the same. The marker is then missing from a request that
    // exists, not from an empty list.
    EXPECT_FALSE(withoutModel.empty());
    EXPECT_FALSE(anyBodyHas(withoutModel, marker));
    service.releaseJobs();
}

// A signed-in run against the fake service on loopback over the seeded
// library, its questions asked as the Ask screen and a meeting's chat ask
// them.
struct QuestionsRun {
    // The order of these members matters in both directions. The environment is built from the
    // executor, and the factories' closures refer to service, account and capture; since members
    // are destroyed in reverse, model and environment go before the things they refer to.
    OrvoBackend::Testing::FakeCognito cognito;
    OrvoBackend::Testing::FakeOrvoService service;
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    RunFactories factories;
    std::shared_ptr<OrvoCapture::CaptureLiveSession> capture;
    AppEnvironment environment{executor};
    std::shared_ptr<AppModel> model;
    std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> store;

    // Does in order what a user would: a service that knows the account, a launch, a sign-in.
    // Tests check themselves that the sign-in worked, because a constructor cannot use the fatal
    // assertions.
    QuestionsRun() {
        cognito.addUser("ada@example.com", "correct horse", "Ada");
        auto dependencies = factories.dependencies();
        dependencies.makeBackend = testing::loopbackBackend(service, cognito);
        dependencies.makeCapture = idleCaptureSession(capture);
        model = environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
        store = environment.lastBuilt().store.lock();
        const auto backend = environment.lastBuilt().backend.lock();
        executor.runUntilDone(backend->account()->signIn("ada@example.com", "correct horse"));
        executor.drain();
    }
    // Runs before the members are destroyed. Held jobs are released first so that polls or
    // requests still under way can end while the executor and the service exist.
    ~QuestionsRun() {
        service.releaseJobs();
        service.release();
    }

    // Asks in the meeting's chat, or on the Ask screen about the meeting.
    bool ask(bool chat, const std::string& meetingID, const std::string& question) {
        // The two ways keep their turns in different places. The Ask screen has one conversation,
        // limited here to a meeting by its scope; a chat belongs to its meeting.
        return chat ? askOf(*model).askAboutMeeting(meetingID, question)
                    : askOf(*model).askQuestion(question, AskScope::meeting(meetingID));
    }
    // Returns a copy, so the result stays valid while the conversation changes. The meeting's id
    // is not used for the Ask screen, and a meeting without a chat gives an empty list instead of
    // an error.
    std::vector<AskTurn> turns(bool chat, const std::string& meetingID) const {
        if (!chat) return askOf(*model).askTurns.get();
        const auto& chats = askOf(*model).chatTurns.get();
        const auto found = chats.find(meetingID);
        return found == chats.end() ? std::vector<AskTurn>{} : found->second;
    }
    // Whole seconds of virtual time, each poll answered as it goes out.
    void pass(int seconds) {
        // Stepping second by second lets each poll be answered before the next one is due. One
        // jump of the whole time could pass several due times before an answer had been handled.
        for (int second = 0; second < seconds; ++second) {
            executor.drain();
            executor.advance(1);
        }
        executor.drain();
    }
    // The chat request of a submitted job, as the service received it.
    OrvoBackend::API::ChatRequest sentChat(std::size_t job) const {
        // Reads the job's body back through the app's own decoder. The access is checked, so
        // asking for a job that was not submitted throws instead of reading past the end.
        return OrvoBackend::API::decode<OrvoBackend::API::ChatRequest>(service.jobs().at(job).body);
    }
};

// Stop, on the Ask screen and in a meeting's chat, ends the request: no
// poll follows, the log keeps it as a failed request, not an answered one,
// and the stopped question is no turn of the conversation that the next
// question carries.
TEST(AppEnvironment, AStoppedQuestionStopsPollingAndLeavesNoTurnBehind) {
    // Both places run against the same service and store, so positions are taken relative to what
    // is already there: the log's size before, and the index of the last job.
    QuestionsRun run;
    ASSERT_TRUE(run.store);
    ASSERT_TRUE(accountOf(*run.model).state().isSignedIn());
    for (const bool chat : {false, true}) {
        SCOPED_TRACE(chat ? "meeting chat" : "Ask screen");
        const std::string meetingID = chat ? "m2" : "m1";
        const auto logged = run.store->cloudLog(meetingID).size();
        // The service accepts the question but keeps it unfinished, which gives the test time to
        // stop it while it is being polled.
        run.service.holdJobs();
        ASSERT_TRUE(run.ask(chat, meetingID, "Stopped?"));
        run.pass(3);
        const std::size_t job = run.service.jobs().size() - 1;
        // At least 3 polls after 3 seconds show that polling was going on. The number is then the
        // one that must not change any more.
        const std::size_t polled = run.service.jobs()[job].polls;
        EXPECT_GE(polled, 3u);

        // Stops the last turn, the question just asked. It must vanish from the conversation at
        // once, without waiting for the service.
        askOf(*run.model).stopAnswering(run.turns(chat, meetingID).back());
        EXPECT_TRUE(run.turns(chat, meetingID).empty());
        // Twenty seconds without a single further poll, while the job is still held. The five
        // seconds after its release are checked too, for by then a poll would have found an
        // answer.
        run.pass(20);
        EXPECT_EQ(run.service.jobs()[job].polls, polled);
        // Had it kept polling, the job would be done from here on.
        run.service.releaseJobs();
        run.pass(5);
        EXPECT_EQ(run.service.jobs()[job].polls, polled);
        // The service had the request, so the log says so, as a failure.
        const auto entries = run.store->cloudLog(meetingID);
        // Exactly one entry more, since the request was really sent, and one only, since stopping
        // is not a second request.
        ASSERT_EQ(entries.size(), logged + 1);
        EXPECT_FALSE(entries.back().succeeded);
        EXPECT_EQ(entries.back().kind, CloudRequestKind::ask);

        ASSERT_TRUE(run.ask(chat, meetingID, "Next?"));
        run.pass(2);
        ASSERT_EQ(run.turns(chat, meetingID).size(), 1u);
        EXPECT_TRUE(run.turns(chat, meetingID).back().answer);
        // The stopped question was the job at index job and the next one is at job + 1, so the
        // service has seen job + 2 in all.
        ASSERT_EQ(run.service.jobs().size(), job + 2);
        EXPECT_EQ(run.sentChat(job + 1).question, "Next?");
        EXPECT_EQ(run.sentChat(job + 1).history, std::nullopt);
    }
}

// After New chat the next question on the Ask screen carries no earlier
// turn, not even the answer to a question still under way at the click.
TEST(AppEnvironment, ANewChatSendsNoTurnOfTheConversationBefore) {
    // Four questions give the jobs 0 to 3: the first, the second, the one under way at the click
    // and the one in the new chat. The indexes below refer to this order.
    QuestionsRun run;
    ASSERT_TRUE(accountOf(*run.model).state().isSignedIn());
    ASSERT_TRUE(run.ask(false, "m1", "First?"));
    run.pass(2);
    ASSERT_TRUE(run.ask(false, "m1", "Second?"));
    run.pass(2);
    ASSERT_EQ(run.service.jobs().size(), 2u);
    // Until then the conversation goes on.
    ASSERT_TRUE(run.sentChat(1).history);
    // The second question carries one earlier turn, the first question with its answer. This shows
    // that history is normally sent, so that its absence at the end means something.
    EXPECT_EQ(run.sentChat(1).history->size(), 1u);

    run.service.holdJobs();
    ASSERT_TRUE(run.ask(false, "m1", "Under way?"));
    run.pass(2);
    // Clicked while the third question is held by the service. Its answer arrives afterwards, when
    // the jobs are released, and must not turn up in the new conversation.
    askOf(*run.model).newAskChat();
    run.service.releaseJobs();
    run.pass(5);
    EXPECT_TRUE(run.turns(false, "m1").empty());

    ASSERT_TRUE(run.ask(false, "m1", "Fresh?"));
    run.pass(2);
    ASSERT_EQ(run.service.jobs().size(), 4u);
    EXPECT_EQ(run.sentChat(3).question, "Fresh?");
    EXPECT_EQ(run.sentChat(3).history, std::nullopt);
}

}  // namespace
}  // namespace Orvo

namespace Orvo {
namespace {

using namespace OrvoUI::Model;

// Approval without asking is restored from the exact text "auto" and nothing else. A capital
// letter, another word or a missing value all lead to manual, the mode that asks.
TEST(AppEnvironment, TheAgentSessionComesBackAsItWasLeftAndOnlyExactlyAutoIsAuto) {
    struct ModeCase {
        std::optional<std::string> stored;
        AgentApprovalMode restored;
    };
    const std::vector<ModeCase> cases{{"auto", AgentApprovalMode::auto_},
                                      {"Auto", AgentApprovalMode::manual},
                                      {"manual", AgentApprovalMode::manual},
                                      {std::nullopt, AgentApprovalMode::manual}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)"));
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        auto settings = std::make_shared<MemorySettings>();
        settings->setStringArray("OrvoAgentRoots", {"/srv/a", "/srv/b"});
        // Left out for the last case, so that a missing key can be told from a stored text. The
        // check that restoring wrote nothing compares with the same optional.
        if (c.stored) settings->setString("OrvoAgentMode", *c.stored);
        AppEnvironment environment(executor);
        const auto model = environment.makeModel({}, settings, factories.dependencies());
        auto& agent = agentOf(*model);
        EXPECT_EQ(agent.roots(), (std::vector<std::filesystem::path>{"/srv/a", "/srv/b"}));
        EXPECT_EQ(agent.mode(), c.restored);
        // Restoring wrote nothing back.
        EXPECT_EQ(settings->string("OrvoAgentMode"), c.stored);

        // One change stores roots and mode together. For the value "Auto" this is the moment when
        // the settings become "manual", as the mode now written is the one in force.
        agent.setRoots({"/srv/c"});
        EXPECT_EQ(settings->stringArray("OrvoAgentRoots"), std::vector<std::string>{"/srv/c"});
        EXPECT_EQ(settings->string("OrvoAgentMode"), c.restored == AgentApprovalMode::auto_
                                                         ? std::optional<std::string>("auto")
                                                         : std::optional<std::string>("manual"));
        agent.setMode(AgentApprovalMode::auto_);
        EXPECT_EQ(settings->string("OrvoAgentMode"), "auto");
    }
}

TEST(AppEnvironment, TheTestHooksActOnlyOnTheExactValuesTheyTake) {
    if (!testHooksBuilt()) GTEST_SKIP() << "a build without the test hooks";
    // Filled by position, so the order of the fields is the order in the rows. Fields left out
    // keep the defaults: no agent, 4 seconds, no speaker hint and no folders.
    struct HookCase {
        const char* name;
        std::map<std::string, std::string> environment;
        bool agentEnabled = false;
        double webDelay = 4;  // the sample store's own
        bool speakerHint = false;
        std::vector<std::filesystem::path> agentRoots{};
    };
    // The delay is given in milliseconds and kept between 0 and 60 seconds: -5 becomes 0, 90000
    // becomes 60 and +250 becomes 0.25. A text that is not wholly a number, such as 25ms, leaves
    // the store's 4 seconds. Switches react to "1" alone, and an agent folder needs an absolute
    // path and the agent switched on.
    const std::vector<HookCase> cases{
        {"UI test, agent on", {{"ORVO_UITEST", "1"}, {"ORVO_UITEST_AGENT", "1"}}, true},
        {"UI test, agent true", {{"ORVO_UITEST", "1"}, {"ORVO_UITEST_AGENT", "true"}}},
        {"UI test, agent yes", {{"ORVO_UITEST", "1"}, {"ORVO_UITEST_AGENT", "yes"}}},
        // The web-summary and speaker hooks reach only the sample store.
        {"sample UI test, negative delay",
         {{"ORVO_UITEST", "1"}, {"ORVO_SAMPLE", "1"}, {"ORVO_UITEST_WEB_SUMMARY_MS", "-5"}},
         false,
         0},
        {"sample UI test, long delay",
         {{"ORVO_UITEST", "1"}, {"ORVO_SAMPLE", "1"}, {"ORVO_UITEST_WEB_SUMMARY_MS", "90000"}},
         false,
         60},
        {"sample UI test, signed delay",
         {{"ORVO_UITEST", "1"}, {"ORVO_SAMPLE", "1"}, {"ORVO_UITEST_WEB_SUMMARY_MS", "+250"}},
         false,
         0.25},
        {"sample UI test, no number",
         {{"ORVO_UITEST", "1"}, {"ORVO_SAMPLE", "1"}, {"ORVO_UITEST_WEB_SUMMARY_MS", "25ms"}}},
        {"sample UI test, speaker hint",
         {{"ORVO_UITEST", "1"}, {"ORVO_SAMPLE", "1"}, {"ORVO_UITEST_SPEAKER_HINT", "1"}},
         false,
         4,
         true},
        {"sample UI test, speaker hint yes",
         {{"ORVO_UITEST", "1"}, {"ORVO_SAMPLE", "1"}, {"ORVO_UITEST_SPEAKER_HINT", "yes"}}},
        {"end to end, agent over a folder",
         {{"ORVO_REAL_E2E", "1"}, {"ORVO_UITEST_AGENT", "1"}, {"ORVO_UITEST_AGENT_ROOT", "/srv/x"}},
         true,
         4,
         false,
         {"/srv/x"}},
        {"end to end, relative folder",
         {{"ORVO_REAL_E2E", "1"}, {"ORVO_UITEST_AGENT", "1"}, {"ORVO_UITEST_AGENT_ROOT", "srv/x"}},
         true},
        {"end to end, folder without the agent",
         {{"ORVO_REAL_E2E", "1"}, {"ORVO_UITEST_AGENT_ROOT", "/srv/x"}}},
        // Only UI tests and end-to-end runs read them.
        {"normal run", {{"ORVO_UITEST_AGENT", "1"}, {"ORVO_UITEST_AGENT_ROOT", "/srv/x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        AppEnvironment environment(executor);
        const auto model = environment.makeModel(c.environment, std::make_shared<MemorySettings>(),
                                                 factories.dependencies());
        EXPECT_EQ(askOf(*model).agentEnabled.get(), c.agentEnabled);
        EXPECT_EQ(agentOf(*model).roots(), c.agentRoots);
        // Null for the rows over a library, which have no web delay or speaker hints to check. The
        // agent checks above apply to every row.
        if (const auto* sample = dynamic_cast<const SampleMeetingStore*>(&storeOf(*model))) {
            EXPECT_DOUBLE_EQ(sample->webGenerationDelay(), c.webDelay);
            // Without the hook the expectation is what a newly made sample store offers, so the
            // test holds whatever that default is.
            EXPECT_EQ(sample->sampleSpeakerHints(),
                      c.speakerHint ? std::vector<SpeakerHint>{SpeakerHint::sample()}
                                    : SampleMeetingStore(executor, {}).sampleSpeakerHints());
        }
    }
}

// The service asks a function each time instead of keeping a copy of the choice. A change in the
// model is therefore seen at once, and once the model has gone the answer is the default, true,
// although the last choice was false.
TEST(AppEnvironment, AnswersComeWithASuggestionAsTheModelSaysAndAfterIt) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    AppEnvironment environment(executor);
    auto model =
        environment.makeModel({}, std::make_shared<MemorySettings>(), factories.dependencies());
    const auto* adapter =
        dynamic_cast<const OrvoBackend::Adapters::BackendAskAdapter*>(&askServiceOf(*model));
    ASSERT_NE(adapter, nullptr);
    // Taken out of the adapter and held here, so the service can still be asked after the model
    // has been released.
    const auto service = adapter->service();
    ASSERT_TRUE(service->suggestsAnswers());
    EXPECT_TRUE(service->suggestsAnswers()());
    Staging::set(askOf(*model).suggestAnswers, false);
    EXPECT_FALSE(service->suggestsAnswers()());
    model.reset();
    EXPECT_TRUE(service->suggestsAnswers()());
}

// Recording waits for the speech models when a UI test simulates their state. Without the
// simulation no such wait applies, so tests that have nothing to do with models can record at
// once.
TEST(AppEnvironment, AUITestWithSimulatedSpeechModelsWaitsForThem) {
    for (bool simulated : {true, false}) {
        SCOPED_TRACE(simulated ? "simulated models" : "no simulation");
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        AppEnvironment environment(executor);
        std::map<std::string, std::string> run{{"ORVO_UITEST", "1"}};
        if (simulated) run["ORVO_UITEST_SPEECH_STATE"] = "notloaded";
        const auto model = environment.makeModel(run, std::make_shared<MemorySettings>(),
                                                 factories.dependencies());
        EXPECT_EQ(recordingOf(*model).enforcesModelReadiness.get(), simulated);
    }
}

// The account a UI test asks for is the demo user the screenshot scenes
// show, so the running app and its scenes agree.
TEST(AppEnvironment, AUITestIsSignedInAsTheDemoUserOnlyWhenItAsks) {
    // The second row differs from the first just in its capital letters and must give the same
    // account, so the value is compared without regard to case, unlike the agent's mode.
    for (const auto& [account, expected] : std::vector<std::pair<std::string, AccountState>>{
             {"signedin", AccountState::signedIn(std::string(SampleAccountService::demoName),
                                                 std::string(SampleAccountService::demoEmail))},
             {"SignedIn", AccountState::signedIn(std::string(SampleAccountService::demoName),
                                                 std::string(SampleAccountService::demoEmail))},
             {"signedout", AccountState::signedOut()},
         }) {
        SCOPED_TRACE(account);
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        AppEnvironment environment(executor);
        const auto model =
            environment.makeModel({{"ORVO_UITEST", "1"}, {"ORVO_ACCOUNT", account}},
                                  std::make_shared<MemorySettings>(), factories.dependencies());
        EXPECT_EQ(accountOf(*model).state(), expected);
    }
}

// The hook of wireDemoMeetings imports and then reloads the observing store. On the second call
// the import throws, so the reload is not reached and the meetings on show stay as they were.
TEST(AppEnvironment, AnEmptyLibraryOfAUITestTakesTheDemoMeetingsOnce) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    auto dependencies = factories.dependencies();
    // Replaces the seeding opener, since the demo meetings are taken by an empty library. The root
    // may be missing in the signature, and value_or covers that without a dereference.
    dependencies.openLibrary = [&](const std::optional<std::filesystem::path>& root) {
        return std::make_shared<OrvoStore::OrvoStore>(root.value_or(factories.folder.path()));
    };
    AppEnvironment environment(executor);
    const auto model = environment.makeModel({{"ORVO_UITEST", "1"}},
                                             std::make_shared<MemorySettings>(), dependencies);
    ASSERT_TRUE(hooksOf(*model).loadSampleMeetings);
    EXPECT_TRUE(storeOf(*model).meetings().empty());
    hooksOf(*model).loadSampleMeetings();
    EXPECT_FALSE(storeOf(*model).meetings().empty());
    // A library that holds meetings refuses, and keeps them.
    const auto count = storeOf(*model).meetings().size();
    EXPECT_THROW(hooksOf(*model).loadSampleMeetings(), OrvoStore::SQLite::StoreError);
    EXPECT_EQ(storeOf(*model).meetings().size(), count);
}

// The launch's retention pass works on the library alone: while it is still
// to run, the observing store, with its listener on this executor, goes with
// the model.
TEST(AppEnvironment, ARetentionPassStillToRunKeepsNoObservingStoreAlive) {
    // Uses the executor's default mode, in which background work is held until it is released.
    // That keeps the pass waiting for as long as the test needs.
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    AppEnvironment environment(executor);
    auto model = environment.makeModel({{"ORVO_UITEST", "1"}}, std::make_shared<MemorySettings>(),
                                       factories.dependencies());
    // A weak pointer, because this test is about who else holds the store. Locking it into a
    // variable would itself keep the store alive.
    const std::weak_ptr<OrvoStore::UI::PersistentMeetingStore> store =
        environment.lastBuilt().store;
    ASSERT_FALSE(store.expired());
    // Fatal: if no pass were waiting here, the store's end below would show nothing about the
    // pass.
    ASSERT_GT(executor.heldCount(), 0u);
    model.reset();
    EXPECT_TRUE(store.expired());
    // The pass still runs over the library, and ends.
    EXPECT_GT(executor.releaseBackground(), 0u);
    // The pass works on library.database, which it holds itself, as wireRetention hands over that
    // pointer and not the observing store. It can therefore still run to its end without a model.
    executor.drain();
    EXPECT_EQ(executor.heldCount(), 0u);
}

// Builds a request with the fields the scripted assistant looks at. Document, selection and
// mentions may be left out, so a case shows just what its answer depends on.
SummaryAssistantRequest cannedAssistantRequest(std::string meetingID, std::string operation,
                                               std::string document = {},
                                               std::string selection = {},
                                               std::vector<SummaryMention> mentions = {}) {
    SummaryAssistantRequest request;
    request.meetingID = std::move(meetingID);
    request.operation = std::move(operation);
    request.document = std::move(document);
    request.selection = std::move(selection);
    request.mentions = std::move(mentions);
    return request;
}

TEST(AppEnvironment, TheUITestAssistantAnswersFromItsScriptForMeetingsWithAI) {
    // An empty markdown field does not mean an empty answer: it marks the meeting whose AI is off,
    // where the call has to throw.
    struct AssistantCase {
        const char* name;
        SummaryAssistantRequest request;
        std::optional<std::string> markdown;  // none: AI is off
    };
    // Asking gives a fixed sentence. Other operations echo the selection, or the document when
    // nothing is selected: "part" wins over "whole". Mentions are listed by name in their order,
    // and the file without a name appears as the last part of its path, plan.txt.
    const std::vector<AssistantCase> cases{
        {"ask", cannedAssistantRequest("m1", "ask"), "The meeting confirms the upload scope."},
        {"refine a selection", cannedAssistantRequest("m1", "shorten", "whole", "part"),
         "Refined: part"},
        {"refine the document", cannedAssistantRequest("m1", "shorten", "whole"), "Refined: whole"},
        {"with mentions",
         cannedAssistantRequest("m1", "ask", "", "",
                                {SummaryMention::meeting("m2", "Budget review m2"),
                                 SummaryMention::folder("w1", "Finance"),
                                 {SummaryMention::Kind::file, "/home/ann/notes/plan.txt", ""}}),
         "The meeting confirms the upload scope. [used: Budget review m2, Finance, plan.txt]"},
        {"AI off", cannedAssistantRequest("m3", "ask"), std::nullopt},
    };
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    AppEnvironment environment(executor);
    const auto model = environment.makeModel(
        {{"ORVO_UITEST", "1"}}, std::make_shared<MemorySettings>(), factories.dependencies());
    ASSERT_TRUE(hooksOf(*model).summaryAssistant);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.markdown) {
            const auto result = executor.runUntilDone(hooksOf(*model).summaryAssistant(c.request));
            EXPECT_EQ(result.markdown, *c.markdown);
            EXPECT_TRUE(result.citations.empty());
        } else {
            // The failure has to come as an AIServiceError with the reason that AI is off. A
            // normal return is reported by hand, since without that line it would pass unnoticed.
            try {
                executor.runUntilDone(hooksOf(*model).summaryAssistant(c.request));
                ADD_FAILURE() << "answered with AI off";
            } catch (const AIServiceError& error) {
                EXPECT_EQ(error.errorCase(), AIServiceError::Case::aiOff);
            }
        }
    }
}

// Reading a picture without a usable service must end in an error the app can show, with an
// unknown kind and some text, and not in an answer or in a missing hook.
TEST(AppEnvironment, APictureTheServiceCannotReadFailsAsAnUnknownServiceFailure) {
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    RunFactories factories;
    AppEnvironment environment(executor);
    const auto model =
        environment.makeModel({}, std::make_shared<MemorySettings>(), factories.dependencies());
    ASSERT_TRUE(hooksOf(*model).pictureReader);
    // The service is not configured, and not signed in.
    try {
        executor.runUntilDone(hooksOf(*model).pictureReader({0xff, 0xd8, 0xff}, "board.jpg"));
        ADD_FAILURE() << "read a picture without a service";
    } catch (const AIServiceError& error) {
        EXPECT_EQ(error.errorCase(), AIServiceError::Case::failed);
        EXPECT_EQ(error.failureKind(), AIFailureKind::unknown);
        EXPECT_FALSE(error.message().empty());
    }
}

}  // namespace
}  // namespace Orvo

namespace Orvo {
namespace {

// The variable is set before standard() is called and removed right after, so the later checks
// also show that the options hold a copy. Its value contains an equals sign: just the first one
// separates name and value, so "a=b" must come back whole.
TEST(AppEnvironment, TheStandardCaptureOptionsCarryThisProcesssEnvironment) {
    ::setenv("ORVO_CAPTURE_OPTIONS_PROBE", "a=b", 1);
    const auto options = OrvoCapture::SystemCaptureOptions::standard();
    ::unsetenv("ORVO_CAPTURE_OPTIONS_PROBE");
    EXPECT_FALSE(options.echoCancellation);
    EXPECT_FALSE(options.allowModelDownload);
    EXPECT_EQ(options.language, std::nullopt);
    EXPECT_EQ(options.diarizer, OrvoCapture::DiarizerMode::hybrid);
    ASSERT_TRUE(options.environment.contains("ORVO_CAPTURE_OPTIONS_PROBE"));
    EXPECT_EQ(options.environment.at("ORVO_CAPTURE_OPTIONS_PROBE"), "a=b");
}

}  // namespace
}  // namespace Orvo

namespace Orvo {
namespace {

using namespace OrvoUI::Model;

// Composes the stored region list as the service would deliver it: three regions, the third in
// maintenance. The addresses end in .orvo.example, the suffix that the test allows in its
// dependencies, and the bytes are returned because the settings keep the directory in that form.
std::vector<std::uint8_t> storedRegionDirectory() {
    std::string regions;
    for (const auto& [id, status] : std::vector<std::pair<std::string, std::string>>{
             {"sg", "active"}, {"eu", "active"}, {"us", "maintenance"}}) {
        // Puts a comma between entries and none before the first, as JSON does not allow a leading
        // or trailing one.
        if (!regions.empty()) regions += ",";
        regions += R"({"id":")" + id + R"(","name":"Region )" + id + R"(","api_url":"https://)" +
                   id + R"(.api.orvo.example","cognito_region":"ap-southeast-1",)" +
                   R"("cognito_client_id":"client)" + id + R"(0123456789abcd",)" +
                   R"("login_domain":"login.)" + id + R"(.orvo.example","status":")" + status +
                   R"("})";
    }
    const std::string text =
        R"({"schema_version":1,"revision":1,"default":"sg","regions":[)" + regions + "]}";
    return {text.begin(), text.end()};
}

// The app's own service (the end-to-end run builds it as a normal run
// does, with its tokens in memory) listens for the browser sign-in on the
// stored port: one another program holds is told to the user, never
// swapped for a free one. No browser can be started here: without a port
// of its own the attempt ends as a closed page.
TEST(AppEnvironment, TheBrowserSignInListensOnTheStoredPort) {
    const platform::oauth::RedirectListener holder;
    // The fields failure and portTold are checked apart: the kind is what the program reacts to,
    // while the text is what tells the user about the port.
    struct PortCase {
        const char* name;
        std::optional<std::string> stored;
        std::optional<SignInFailure> failure;
        bool portTold;
    };
    // With the held port the attempt ends before a browser is needed. With none stored the
    // listener gets a port, the browser cannot be started, and the result is the one of a page the
    // user closed.
    const std::vector<PortCase> cases{
        {"a held port stored", std::to_string(holder.port()), SignInFailure::unknown, true},
        {"none stored", std::nullopt, SignInFailure::cancelled, false},
    };
    // An empty folder as the whole search path, so no browser or opener can be found and the test
    // cannot open a window on the machine it runs on.
    const platform::testing::TemporaryFolder noPrograms("orvo-no-programs");
    const platform::testing::ScopedVariable path("PATH", noPrograms.path().string());
    const platform::testing::ScopedVariable endToEnd("ORVO_REAL_E2E", "1");
    // The service's address and sign-in values are set in the process environment, since this run
    // builds its own service and does not use the factory. The address is on loopback, so nothing
    // leaves the machine.
    const platform::testing::ScopedVariable edge("ORVO_EDGE_URL", "http://127.0.0.1:9");
    const platform::testing::ScopedVariable region("ORVO_COGNITO_REGION", "eu-west-1");
    const platform::testing::ScopedVariable client("ORVO_COGNITO_CLIENT_ID", "client-1");
    const platform::testing::ScopedVariable domain("ORVO_COGNITO_DOMAIN", "auth.orvo.example");
    const platform::testing::ScopedVariable scheme("ORVO_OAUTH_SCHEME", "orvoapp");
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        auto settings = std::make_shared<MemorySettings>();
        if (c.stored) settings->setString("OrvoSignInRedirectPort", *c.stored);
        AppEnvironment environment(executor);
        const auto model =
            environment.makeModel({{"ORVO_REAL_E2E", "1"}}, settings, factories.dependencies());
        ASSERT_TRUE(model);
        auto& account = accountOf(*model);
        // Fatal, because signing in through the browser makes sense just where it is offered. It
        // is offered here as the sign-in domain and scheme above are set.
        ASSERT_TRUE(account.offersGoogle());
        executor.runUntilDone(account.signInWithGoogle());
        EXPECT_EQ(account.lastSignInFailure(), c.failure);
        const std::string told = account.lastError().value_or("");
        // Looks for the word port in the message. For the second case the word must be absent, and
        // a missing message counts as an empty text.
        EXPECT_EQ(told.find("port") != std::string::npos, c.portTold) << told;
        EXPECT_FALSE(account.isSignedIn());
    }
}

// The same stored directory and preference are given to both runs. The end-to-end run has to
// ignore them, with an empty list and no hook, because its service is the one named by its own
// variables.
TEST(AppEnvironment, TheStoredRegionsReachTheSettingsWithTheOneInUseExceptEndToEnd) {
    for (const bool endToEnd : {false, true}) {
        SCOPED_TRACE(endToEnd ? "end to end" : "normal");
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        auto dependencies = factories.dependencies();
        // The directory's addresses have to end in this suffix, as those of storedRegionDirectory
        // do. It is set here since the test's domain is not one a build would carry.
        dependencies.regionDomainSuffix = ".orvo.example";
        // A service already set to the eu address. The region in use that is shown further down,
        // Region eu, is the directory entry with that address.
        dependencies.makeBackend = [](OrvoRuntime::MainExecutor& main,
                                      std::shared_ptr<Settings> settings) {
            return std::make_shared<OrvoBackend::Adapters::BackendServices>(
                main,
                OrvoBackend::Configuration::BackendConfiguration("https://eu.api.orvo.example",
                                                                 "eu-west-1", "client-1",
                                                                 std::nullopt, "orvoapp"),
                std::move(settings), std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
        };
        auto settings = std::make_shared<MemorySettings>();
        settings->setBytes("OrvoRegionDirectory", storedRegionDirectory());
        settings->setString("OrvoRegionPreference", "eu");
        AppEnvironment environment(executor);
        std::map<std::string, std::string> run;
        if (endToEnd) run["ORVO_REAL_E2E"] = "1";
        const auto model = environment.makeModel(run, settings, dependencies);
        if (endToEnd) {
            EXPECT_TRUE(serviceOf(*model).serverRegions.get().empty());
            EXPECT_FALSE(hooksOf(*model).onServerPreferenceChange);
            continue;
        }
        using Region = AppModelService::ServerRegion;
        // The order is that of the directory. The last field is true for the active regions and
        // false for the one in maintenance, which is listed all the same.
        EXPECT_EQ(
            serviceOf(*model).serverRegions.get(),
            (std::vector<Region>{
                {"sg", "Region sg", true}, {"eu", "Region eu", true}, {"us", "Region us", false}}));
        EXPECT_EQ(serviceOf(*model).serverPreference.get(), "eu");
        EXPECT_EQ(serviceOf(*model).serverRegionInUse.get(), "Region eu");
        // Choosing a region writes its id and choosing automatic writes "auto", so the key stays
        // present in either case.
        serviceOf(*model).chooseServer("sg");
        EXPECT_EQ(settings->string("OrvoRegionPreference"), "sg");
        serviceOf(*model).chooseServer("auto");
        EXPECT_EQ(settings->string("OrvoRegionPreference"), "auto");
    }
}

}  // namespace
}  // namespace Orvo

namespace Orvo {
namespace {

using namespace OrvoUI::Model;

// A warm-up loader that finds the recognizer missing and so loads nothing,
// counting its looks in `looks` when given.
OrvoCapture::SpeechModelWarmup::Loader missingRecognizerLoader(
    std::shared_ptr<std::atomic<int>> looks = nullptr) {
    // The missing check is the first thing a warm-up asks, so counting it shows that a warm-up was
    // tried. As the recognizer is reported missing, no model is needed on the test machine, and
    // the other functions are empty.
    OrvoCapture::SpeechModelWarmup::Loader loader;
    loader.missing = [looks](SpeakerEngine) {
        if (looks) ++*looks;
        return std::vector<std::string>{"recognizer"};
    };
    loader.load = [](const std::optional<std::string>&, SpeakerEngine, std::stop_token) {};
    loader.unload = [] {};
    loader.loadFrontEnd = [](const CaptureFrontEnd&, std::stop_token) {};
    return loader;
}

// The warm-up is measured by how often the loader is asked. Looks made while the model is being
// built are counted first and taken off, so just those that follow the delay decide.
TEST(AppEnvironment, TheSpeechModelsOfACaptureRunWarmUpOnlyAfterThePreloadDelay) {
    struct PreloadCase {
        const char* name;
        std::map<std::string, std::string> environment;
        bool preloadModels = true;
        bool warms = false;
        // The root ends this long after launch, cutting the wait short.
        std::optional<double> rootEndsAfter{};
    };
    // Two conditions are visible here: preloading must be on, and the run must capture over a
    // library. Real capture over sample data does not warm up, and neither does a UI test, which
    // has a sample session.
    const std::vector<PreloadCase> cases{
        {"capture run", {}, true, true},
        {"preloading off", {}, false, false},
        {"sample data with live capture", {{"ORVO_SAMPLE", "1"}, {"ORVO_LIVE", "1"}}, true, false},
        {"UI test", {{"ORVO_UITEST", "1"}}, true, false},
        {"root ended during the wait", {}, true, true, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoRuntime::ManualMainExecutor executor;
        RunFactories factories;
        auto dependencies = factories.dependencies();
        // The session over this machine, with a loader that finds nothing
        // installed and so loads nothing.
        dependencies.makeCapture = nullptr;
        dependencies.preloadModels = c.preloadModels;
        dependencies.preloadDelay = 0.8;
        auto looks = std::make_shared<std::atomic<int>>(0);
        dependencies.warmupLoader = missingRecognizerLoader(looks);
        // On the heap, so that one case can destroy it in the middle of the wait while the
        // executor goes on.
        auto environment = std::make_unique<AppEnvironment>(executor);
        const auto model =
            environment->makeModel(c.environment, std::make_shared<MemorySettings>(), dependencies);
        const int before = looks->load();
        if (c.rootEndsAfter) {
            // After 0.3 of the 0.8 seconds the environment ends. The waiting work is not dropped
            // by that but goes on at once, so the loader must have been asked after the drain.
            executor.advance(*c.rootEndsAfter);
            environment.reset();
            executor.drain();
            EXPECT_GT(looks->load(), before) << "a cut wait did not preload";
            continue;
        }
        // 0.7 seconds lie before the delay of 0.8 and the next step reaches 0.9, so the two checks
        // enclose the moment without depending on its exact place.
        executor.advance(0.7);
        EXPECT_EQ(looks->load(), before);
        executor.advance(0.2);
        EXPECT_EQ(looks->load() > before, c.warms);
    }
}

// Before the first frame a capture run on a library reads no model folder
// and walks no library: the warm-up, the retention pass and the clean-up
// wait for the window, then run as before.
TEST(AppEnvironment, TheLaunchsLaterWorkWaitsForTheFirstFrame) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    auto dependencies = factories.dependencies();
    dependencies.makeCapture = nullptr;
    dependencies.preloadDelay = 0.8;
    auto looks = std::make_shared<std::atomic<int>>(0);
    dependencies.warmupLoader = missingRecognizerLoader(looks);
    // Collects the work that is to wait for the window. The deferrer given to the dependencies
    // adds to it, and shown() lets the work go, so the test decides when the first frame has come.
    const auto work = std::make_shared<FirstFrameWork>();
    dependencies.afterFirstFrame = FirstFrameWork::deferrer(work);
    AppEnvironment environment(executor);
    const auto model = environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
    const int before = looks->load();
    // Two seconds are well past the preload delay of 0.8. Nothing may have happened even so,
    // because the delay does not begin before the first frame.
    executor.advance(2);
    EXPECT_EQ(looks->load(), before);
    EXPECT_EQ(executor.heldCount(), 0u) << "background work started before the first frame";

    work->shown();
    // Counted from shown(): 0.9 seconds are more than the delay of 0.8. The retention pass needs
    // no delay and is held by the executor as background work by now.
    executor.advance(0.9);
    EXPECT_GT(looks->load(), before);
    EXPECT_GT(executor.heldCount(), 0u) << "the retention pass did not start after it";
    executor.releaseBackground();
    executor.drain();
}

// The QML engine's loading thread waits on the main thread while the model
// is built. Opening the library and reading its first pages are the longest
// of the model's steps, and the launch's waiting work runs before, between
// and after them.
TEST(AppEnvironment, WorkThatWaitsOnTheMainThreadRunsAroundTheLibrarysOpening) {
    // The count can be followed in wireStore and openLibrary: one call before the library is
    // opened, one as soon as it is open and before its first pages are read, one after openLibrary
    // has returned. So the opener sees 1, and at least 3 are reached in the end.
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    auto dependencies = factories.dependencies();
    int served = 0;
    std::vector<int> servedAtOpen;
    dependencies.between = [&served] { ++served; };
    // The original opener is copied into the closure before the member is replaced. The recording
    // is thus added in front of the usual seeding and does not take its place.
    dependencies.openLibrary =
        [&, open = dependencies.openLibrary](const std::optional<std::filesystem::path>& root) {
            servedAtOpen.push_back(served);
            return open(root);
        };
    AppEnvironment environment(executor);
    const auto model = environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
    ASSERT_TRUE(model);
    ASSERT_EQ(servedAtOpen, std::vector<int>{1}) << "nothing was served before the library opened";
    EXPECT_GE(served, 3)
        << "nothing was served between the opening and the first pages or after them";
    EXPECT_FALSE(storeOf(*model).meetings().empty()) << "the first pages were not read";
    executor.releaseBackground();
    executor.drain();
}

// The threads chosen in the settings are stored and reach the engine's
// models at once; an engine whose module is not open keeps the choice and
// stays closed.
TEST(AppEnvironment, TheThreadsChoiceIsStoredAndReachesTheEngine) {
    // In the model 0 stands for automatic, which is stored as "auto", while a number is stored as
    // its digits. The choice must reach an open engine at once and must not open a closed one.
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    auto settings = std::make_shared<MemorySettings>();
    settings->setString("OrvoModelThreads", "1");
    {
        // A path that cannot be loaded: if a change of the threads opened the module, this would
        // show. The test asks opened() after both changes.
        const auto engine = std::make_shared<OrvoEngine::DeferredEngine>(
            std::filesystem::path("/nonexistent/orvo-engine.so"));
        AppEnvironment environment(executor, engine);
        const auto model = environment.makeModel({}, settings, factories.dependencies());
        EXPECT_EQ(modelThreadsOf(*model), 1);
        EXPECT_GE(environmentOf(*model).physicalCores, 1);
        ContractKit::AppModelTesting::stageModelThreads(*model, 0);
        EXPECT_EQ(settings->string("OrvoModelThreads"), "auto");
        ContractKit::AppModelTesting::stageModelThreads(*model, 1);
        EXPECT_EQ(settings->string("OrvoModelThreads"), "1");
        EXPECT_FALSE(engine->opened());
    }
    {
        // An engine that is there from the start, so the choice can be read back from the
        // process-wide thread settings that its models use.
        const auto engine = std::make_shared<OrvoEngine::LibtorchEngine>();
        AppEnvironment environment(executor, engine);
        const auto model = environment.makeModel({}, settings, factories.dependencies());
        ContractKit::AppModelTesting::stageModelThreads(*model, 0);
        // Computed with the functions the engine is expected to use, since the number depends on
        // the machine. The choice of 1 afterwards gives a fixed value to compare with.
        const int automatic = MLXCommon::automaticModelThreads(MLXCommon::physicalCores());
        EXPECT_EQ(MLXCommon::threadBudget(), MLXCommon::splitModelThreads(automatic));
        EXPECT_EQ(MLXCommon::tensorThreads(), automatic);
        ContractKit::AppModelTesting::stageModelThreads(*model, 1);
        EXPECT_EQ(MLXCommon::threadBudget(), MLXCommon::splitModelThreads(1));
        EXPECT_EQ(MLXCommon::tensorThreads(), 1);
    }
    executor.drain();
}

// Neither the translation model's folder, nor the optional noise filter's
// weights, nor the speech models and the library's files that the device
// status measures, are looked at before the first frame: until then
// translation is still being prepared, the standard filters are offered and
// nothing is measured; after it the missing translation model is offered
// for download, RNNoise, whose weights are in the cache, is offered and back
// as the saved choice, and the device status measures.
TEST(AppEnvironment, NoModelFolderIsReadBeforeTheFirstFrame) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    const auto cache = factories.folder.path() / "speech-cache";
    const auto& rnnoise = OrvoCapture::SpeechModels::rnnoise();
    const auto weights = OrvoCapture::SpeechModels::folder(
        rnnoise, OrvoCapture::SpeechModels::cacheDirectory({{"QWEN3_CACHE_DIR", cache.string()}}));
    // The filter counts as installed when its files exist, so any content will do. Just the noise
    // filter is placed in the cache; translation and speech models stay missing on purpose.
    std::filesystem::create_directories(weights);
    for (const auto& file : rnnoise.files) std::ofstream(weights / file) << "weights";
    const char* cacheBefore = std::getenv("QWEN3_CACHE_DIR");
    // Kept before the variable is changed, as an optional, so that an unset variable is unset
    // again at the end and not left empty.
    const std::optional<std::string> savedCache =
        cacheBefore ? std::optional<std::string>(cacheBefore) : std::nullopt;
    ::setenv("QWEN3_CACHE_DIR", cache.c_str(), 1);

    auto dependencies = factories.dependencies();
    // Both factories are taken out, so the run builds its own session and device status. Those are
    // the parts that would read the folders, and the fakes would hide it.
    dependencies.makeCapture = nullptr;
    dependencies.makeDeviceStatus = nullptr;
    dependencies.warmupLoader = missingRecognizerLoader();
    dependencies.preloadModels = false;
    const auto work = std::make_shared<FirstFrameWork>();
    dependencies.afterFirstFrame = FirstFrameWork::deferrer(work);
    auto settings = std::make_shared<MemorySettings>();
    // With the speech setup stored as finished no delivery is pending in wireTranslation. The
    // engine can therefore be seen going from loading to needing a download, and the cause is the
    // first frame alone.
    settings->setBoolean("OrvoSpeechSetupDone", true);
    settings->setString("OrvoNoiseFilter", "rnnoise");
    {
        // An inner block, so that the environment and its readers are gone before the cache
        // variable is restored below.
        AppEnvironment environment(executor);
        const auto model = environment.makeModel({}, settings, dependencies);
        executor.advance(0.1);
        using EngineKind = TranslationEngineState::Kind;
        // Asks the session for its list each time, because the same question is put before and
        // after the first frame.
        const auto offersRNNoise = [&] {
            const auto filters = liveOf(*model).availableNoiseFilters();
            return std::find(filters.begin(), filters.end(), NoiseFilter::rnnoise) != filters.end();
        };
        EXPECT_EQ(translationOf(*model).translationEngine.get().kind, EngineKind::loading);
        EXPECT_FALSE(offersRNNoise());
        // The saved choice is RNNoise, but it is not on offer yet, so the front end works without
        // a filter for now. The stored value must not be overwritten by that, which the check of
        // the settings further down confirms.
        EXPECT_EQ(settingsOf(*model).captureFrontEnd().noiseFilter, NoiseFilter::off);
        auto* machine = dynamic_cast<OrvoCapture::LinuxDeviceStatus*>(&deviceOf(*model));
        ASSERT_NE(machine, nullptr);
        EXPECT_FALSE(machine->isMeasuring());
        EXPECT_FALSE(machine->speechModels());

        work->shown();
        executor.advance(0.1);
        EXPECT_EQ(translationOf(*model).translationEngine.get().kind, EngineKind::needsDownload);
        EXPECT_TRUE(offersRNNoise());
        EXPECT_EQ(settingsOf(*model).captureFrontEnd().noiseFilter, NoiseFilter::rnnoise);
        EXPECT_EQ(settings->string("OrvoNoiseFilter"), "rnnoise");
        // The measuring runs in the background, so it may be under way or already have a result.
        // Either shows that it has begun, while before the first frame both were false.
        EXPECT_TRUE(machine->isMeasuring() || machine->speechModels());
        executor.releaseBackground();
        executor.drain();
    }
    if (savedCache)
        ::setenv("QWEN3_CACHE_DIR", savedCache->c_str(), 1);
    else
        ::unsetenv("QWEN3_CACHE_DIR");
}

}  // namespace
}  // namespace Orvo

namespace Orvo {
namespace {

// Making the engine succeeds in all four cases; it is start() that reads the key and throws. The
// factory can thus be used without a key, and the refusal comes where updates would begin.
TEST(AppEnvironment, AnUpdateEngineStartsOnlyWithAKeyOfTheBuildThatReads) {
    struct EngineCase {
        const char* name;
        std::optional<std::string> key;
        bool starts = false;
    };
    // 32 zero bytes, as a build would carry its key (spaces around it too).
    const std::string key = std::string(43, 'A') + "=";
    // The key of the first row has a space before it and a line break after it, so the reader has
    // to accept such white space. A missing key, unreadable text and a key of the wrong length
    // must be refused in the same way.
    const std::vector<EngineCase> cases{
        {"the build's key", " " + key + "\n", true},
        {"no key", std::nullopt, false},
        {"a key that does not read", "not base64!", false},
        {"a short key", "AAAA", false},
    };
    const char* stateBefore = std::getenv("XDG_STATE_HOME");
    const std::optional<std::string> savedState =
        stateBefore ? std::optional<std::string>(stateBefore) : std::nullopt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoRuntime::ManualMainExecutor executor;
        // A folder for each case, so that state written by one engine is not found by the next. It
        // also holds the bundle and is removed with everything in it.
        platform::testing::TemporaryFolder folder{"orvo-engine"};
        ::setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1);
        OrvoUpdates::AppBundle bundle;
        bundle.url = folder.path() / "Orvo.app";
        std::filesystem::create_directories(bundle.url / "bin");
        bundle.info = OrvoUpdates::AppBundle::compiledInfo();
        // The compiled values may carry a key of their own. It is taken out first, so that the
        // case alone decides whether there is one.
        bundle.info.erase(std::string(OrvoUpdates::AppBundleInfo::publicKeyInfoKey));
        if (c.key) bundle.info[std::string(OrvoUpdates::AppBundleInfo::publicKeyInfoKey)] = *c.key;
        const auto factory =
            AppEnvironment::updateEngines(executor, bundle, [](const std::filesystem::path&) {});
        ASSERT_TRUE(factory);
        const auto engine =
            factory({bundle.url, std::make_shared<OrvoUpdates::FeedUpdaterDelegate>(nullptr),
                     std::make_shared<OrvoUpdates::InPlaceUserDriver>(nullptr)});
        ASSERT_TRUE(engine);
        if (c.starts)
            EXPECT_NO_THROW(engine->start());
        else
            EXPECT_THROW(engine->start(), platform::Error);
    }
    if (savedState)
        ::setenv("XDG_STATE_HOME", savedState->c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

// The times are checked from both sides: none at 0.299 seconds and one at 0.3, still one just
// before 21,600 seconds more have passed and two when they have. The second model is made in
// between and its updater must stay at 0, as the environment has already started its checks.
TEST(AppEnvironment, UpdateChecksComeAShortWhileAfterLaunchThenEverySixHoursOncePerProcess) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    AppEnvironment environment(executor);
    auto settings = std::make_shared<MemorySettings>();
    const std::map<std::string, std::string> uiTest{{"ORVO_UITEST", "1"}};
    const auto first = environment.makeModel(uiTest, settings, factories.dependencies());
    const auto* updater = dynamic_cast<const SampleAppUpdater*>(&updaterOf(*first));
    ASSERT_NE(updater, nullptr);
    executor.advance(0.299);
    EXPECT_EQ(updater->backgroundChecks(), 0);
    executor.advance(0.001);
    EXPECT_EQ(updater->backgroundChecks(), 1);

    // A second model in the same process starts no checks of its own.
    const auto second = environment.makeModel(uiTest, settings, factories.dependencies());
    const auto* secondUpdater = dynamic_cast<const SampleAppUpdater*>(&updaterOf(*second));
    ASSERT_NE(secondUpdater, nullptr);
    executor.advance(21600 - 0.001);
    EXPECT_EQ(updater->backgroundChecks(), 1);
    executor.advance(0.001);
    EXPECT_EQ(updater->backgroundChecks(), 2);
    executor.advance(21600);
    EXPECT_EQ(updater->backgroundChecks(), 3);
    EXPECT_EQ(secondUpdater->backgroundChecks(), 0);
}

// A service whose update feed only counts the checks it is asked for.
struct CountedUpdateFeed {
    // The handler runs on a thread of the server while the test reads on its own, so the counter
    // is guarded. The server is declared last and therefore destroyed first, before the mutex and
    // the counter that its handler uses.
    std::mutex mutex;
    int checks = 0;
    platform::http::testing::LoopbackServer server;

    CountedUpdateFeed() {
        // Answers with an error on purpose: the request is what counts, and no offered update can
        // change what the app does next. The path is the service's address, /edge, followed by the
        // feed's own.
        server.server().Get("/edge/v1/app/updates",
                            [this](const httplib::Request&, httplib::Response& response) {
                                std::lock_guard lock(mutex);
                                ++checks;
                                response.status = 503;
                            });
    }
    // Takes the same lock as the handler. The value is copied out under it, so the test does not
    // compare while the number changes.
    int count() {
        std::lock_guard lock(mutex);
        return checks;
    }
};

TEST(AppEnvironment, WithAServiceTheFirstUpdateCheckComesFiveSecondsAfterLaunch) {
    OrvoRuntime::ManualMainExecutor executor(
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate);
    RunFactories factories;
    CountedUpdateFeed feed;
    auto dependencies = factories.dependencies();
    // The feed is captured by reference and stands before the environment in the test, so it
    // outlives the service that asks it. The other values of the configuration are left empty or
    // unconfigured, since nobody signs in.
    dependencies.makeBackend = [&feed](OrvoRuntime::MainExecutor& executor,
                                       std::shared_ptr<Settings> settings) {
        return std::make_shared<OrvoBackend::Adapters::BackendServices>(
            executor,
            OrvoBackend::Configuration::BackendConfiguration(feed.server.url("/edge"), "",
                                                             "unconfigured"),
            std::move(settings), std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
    };
    AppEnvironment environment(executor);
    const auto model =
        environment.makeModel({}, std::make_shared<MemorySettings>(), std::move(dependencies));
    // Each step waits for the exchanges it started, so a check made early
    // has reached the feed by the time it is counted.
    const std::vector<std::pair<double, int>> steps{
        {4.999, 0}, {0.001, 1}, {21600 - 0.001, 1}, {0.001, 2}};
    for (const auto& [seconds, checks] : steps) {
        // The steps add up: 4.999 seconds without a check, the first at 5, still one at 21,604.999
        // and the second at 21,605, six hours after the first.
        executor.advance(seconds);
        executor.drain();
        EXPECT_EQ(feed.count(), checks) << "at " << executor.now() << " s";
    }
}

// Without a service the models came from their repositories or a folder,
// and Settings' Delete takes them off the disk all the same.
TEST(AppEnvironment, ARunWithoutAServiceDeletesTheDownloadedSpeechModels) {
    // With no service there is no downloader to ask for the deletion, so the run itself must know
    // the cache folder. It learns it from the environment map below.
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    auto dependencies = factories.dependencies();
    dependencies.serviceConfigured = [] { return false; };
    // Given through the dependencies and not through the process, so that the deletion cannot
    // reach the models of the person who runs the test.
    const std::map<std::string, std::string> folders{
        {"XDG_CACHE_HOME", (factories.folder.path() / "cache").string()},
        {"XDG_DATA_HOME", (factories.folder.path() / "data").string()}};
    dependencies.modelBundles.environment = folders;
    const auto installed = OrvoCapture::SpeechModels::folder(
        OrvoCapture::SpeechModels::vad(), OrvoCapture::SpeechModels::cacheDirectory(folders));
    std::filesystem::create_directories(installed);
    // 4,096 bytes in the folder of one model. The number returned by the deletion must be at least
    // that; it is not compared exactly, so a size that counts folders too would pass.
    std::ofstream(installed / "model.safetensors") << std::string(4096, 'w');

    AppEnvironment environment(executor);
    const auto model = environment.makeModel({}, std::make_shared<MemorySettings>(), dependencies);
    ASSERT_TRUE(recordingOf(*model).deleteDownloadedFiles);
    EXPECT_GE(recordingOf(*model).deleteDownloadedFiles(AppModelRecording::DownloadedFiles::speech),
              4096);
    EXPECT_FALSE(std::filesystem::exists(installed));
}

// Sets the app's own data folder beside a library at another place. The clean-up must take the
// leftovers in the first and leave a folder of the same name in the second alone.
TEST(AppEnvironment, ARunLoadsTheSettingsAndCleansTheAppsOwnDataFolder) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    auto dependencies = factories.dependencies();
    const auto data = factories.folder.path() / "data";
    // wireRetention takes the parent of the bundle folder found through this map as the data
    // folder, here data/Orvo. The library's root plays no part in that, which is what keeps the
    // Models folder beside it out of reach.
    dependencies.modelBundles.environment =
        std::map<std::string, std::string>{{"XDG_DATA_HOME", data.string()}};
    factories.folder.write("data/Orvo/ModelBundles/versions/1.zip", "zip");
    factories.folder.write("data/Orvo/Models/old-asr/weights.bin", "old");
    // A library elsewhere holds a "Models" folder of its own.
    const auto custom = factories.folder.write("custom/Models/mine/notes.txt", "mine");
    auto settings = std::make_shared<MemorySettings>();
    settings->setNumber("OrvoUIScale", 1.2);
    // Stored as a number of days; 30 comes back as the choice of a month in the model.
    settings->setInteger("OrvoKeepAudioDays", 30);

    AppEnvironment environment(executor);
    const auto model =
        environment.makeModel({{"ORVO_STORE_ROOT", (factories.folder.path() / "custom").string()}},
                              settings, dependencies);
    EXPECT_DOUBLE_EQ(layoutOf(*model).uiScale.get(), 1.2);
    EXPECT_EQ(housekeepingOf(*model).audioRetention.get(), AudioRetention::month);
    EXPECT_TRUE(hooksOf(*model).cleanUpAudio);
    EXPECT_TRUE(hooksOf(*model).cleanUpModels);
    EXPECT_TRUE(settings->string("OrvoLastLaunchedBuild"));
    // The clean-up is held as background work, so the files are still there until this point. Its
    // result then comes back to the main thread through the queue.
    executor.releaseBackground();
    executor.runQueued();
    EXPECT_FALSE(std::filesystem::exists(data / "Orvo/ModelBundles/versions/1.zip"));
    EXPECT_FALSE(std::filesystem::exists(data / "Orvo/Models/old-asr"));
    EXPECT_TRUE(std::filesystem::exists(custom));
}

}  // namespace
}  // namespace Orvo

namespace Orvo {
namespace {

// The settings file of a run, every write recorded by its kind and key.
class WriteRecordingSettings final : public Settings {
  public:
    // Every call goes on to real file settings; this class adds just a list of writes. The tests
    // can therefore see both what was written and what is then in the file.
    explicit WriteRecordingSettings(const std::filesystem::path& file) : file_(file) {}

    // Entries have the form kind:key, such as boolean:OrvoSpeechSetupDone, in the order of
    // writing. The list is public so that a test can empty it before the action it watches.
    std::vector<std::string> writes;

    // Reading is passed on without a record, as are the readers below. Restoring a run reads many
    // keys, and these must not look like writes.
    bool contains(std::string_view key) const override { return file_.contains(key); }
    std::optional<bool> boolean(std::string_view key) const override { return file_.boolean(key); }
    std::optional<std::int64_t> integer(std::string_view key) const override {
        return file_.integer(key);
    }
    std::optional<double> number(std::string_view key) const override { return file_.number(key); }
    std::optional<std::string> string(std::string_view key) const override {
        return file_.string(key);
    }
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const override {
        return file_.stringArray(key);
    }
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) const override {
        return file_.bytes(key);
    }
    std::optional<std::map<std::string, double>> numberMap(std::string_view key) const override {
        return file_.numberMap(key);
    }
    std::optional<std::map<std::string, std::vector<std::string>>> stringListMap(
        std::string_view key) const override {
        return file_.stringListMap(key);
    }
    // Recorded first and passed on afterwards, as in the other setters, so a write is listed even
    // if storing it fails. The kind names the setter, which lets a test see that a value was
    // stored with the right type.
    void setBoolean(std::string_view key, bool value) override {
        record("boolean", key);
        file_.setBoolean(key, value);
    }
    void setInteger(std::string_view key, std::int64_t value) override {
        record("integer", key);
        file_.setInteger(key, value);
    }
    void setNumber(std::string_view key, double value) override {
        record("number", key);
        file_.setNumber(key, value);
    }
    void setString(std::string_view key, std::string_view value) override {
        record("string", key);
        file_.setString(key, value);
    }
    void setStringArray(std::string_view key, const std::vector<std::string>& value) override {
        record("strings", key);
        file_.setStringArray(key, value);
    }
    void setBytes(std::string_view key, std::span<const std::uint8_t> value) override {
        record("bytes", key);
        file_.setBytes(key, value);
    }
    void setNumberMap(std::string_view key, const std::map<std::string, double>& value) override {
        record("numbers", key);
        file_.setNumberMap(key, value);
    }
    void setStringListMap(std::string_view key,
                          const std::map<std::string, std::vector<std::string>>& value) override {
        record("lists", key);
        file_.setStringListMap(key, value);
    }
    // Counts as a write too, under a kind of its own, because removing a key changes the file just
    // as setting it does.
    void remove(std::string_view key) override {
        record("remove", key);
        file_.remove(key);
    }
    std::vector<std::string> keys() const override { return file_.keys(); }

    // Compares the end of the entry with a colon and the key. The colon keeps a key from matching
    // a longer one that merely ends in the same letters.
    std::vector<std::string> writesOf(std::string_view key) const {
        std::vector<std::string> found;
        for (const auto& write : writes)
            if (write.ends_with(":" + std::string(key))) found.push_back(write);
        return found;
    }

  private:
    void record(std::string_view kind, std::string_view key) {
        writes.push_back(std::string(kind) + ":" + std::string(key));
    }
    // The real settings file. Its rules for reading decide what a damaged or mistyped value looks
    // like to the app, which a map in memory would not show.
    FileSettings file_;
};

// First what a file edited by hand turns into, then each change by the user: written under its key
// with its type, and readable from the file by a second reader.
TEST(AppEnvironment, TheChoicesKeptBetweenRunsComeBackAndEachChangeIsWrittenByItsType) {
    OrvoRuntime::ManualMainExecutor executor;
    RunFactories factories;
    const auto file = factories.folder.path() / "config" / "Orvo.json";
    std::filesystem::create_directories(file.parent_path());
    // As a user's file may hold them: a width written as text, the mode
    // with a capital letter.
    std::ofstream(file) << R"({
  "OrvoPanelWidths": {"sidebar.m": 250, "inspector.m": "wide"},
  "OrvoAgentRoots": ["/srv/notes", "/srv/specs"],
  "OrvoAgentMode": "Auto",
  "OrvoSpeechSetupDone": true
})";
    auto settings = std::make_shared<WriteRecordingSettings>(file);
    AppEnvironment environment(executor);
    const auto model = environment.makeModel({}, settings, factories.dependencies());
    executor.drain();

    // One entry that is not a number makes the whole map unusable: the 250 beside the text is not
    // taken either, and the panels start from their defaults.
    EXPECT_TRUE(layoutOf(*model).panelWidths.get().empty())
        << "a width that is no number was taken";
    EXPECT_EQ(agentOf(*model).roots(),
              (std::vector<std::filesystem::path>{"/srv/notes", "/srv/specs"}));
    EXPECT_EQ(agentOf(*model).mode(), AgentApprovalMode::manual);
    // The finished setup is restored, not written again.
    EXPECT_TRUE(modelSetupOf(*model).modelsSetupDone.get());
    EXPECT_TRUE(settings->writesOf("OrvoSpeechSetupDone").empty());

    // A key, an action that should write it and the kind of write expected. The action is run
    // later in the loop, after the list of writes was emptied.
    struct Choice {
        const char* key;
        std::function<void()> change;
        std::string write;
    };
    const std::vector<Choice> choices = {
        {"OrvoNewMeetingsAI", [&] { hooksOf(*model).onNewMeetingsAIChange(true); }, "boolean"},
        {"OrvoOnboardingCompleted", [&] { hooksOf(*model).onOnboardingFinished(); }, "boolean"},
        {"OrvoPanelWidths",
         [&] {
             hooksOf(*model).onPanelWidthsChange({{"sidebar.m", 262.5}});
         },
         "numbers"},
        {"OrvoSpeechSetupDone", [&] { hooksOf(*model).onModelsSetupDone(); }, "boolean"},
        {"OrvoAgentRoots", [&] { agentOf(*model).setRoots({"/srv/other"}); }, "strings"},
        {"OrvoAgentMode", [&] { agentOf(*model).setMode(AgentApprovalMode::auto_); }, "string"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.key);
        // Emptied for every choice, so a write made by an earlier one cannot satisfy the check.
        // The last write of the key decides, since an action may write it more than once.
        settings->writes.clear();
        choice.change();
        const auto writes = settings->writesOf(choice.key);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back(), choice.write + ":" + choice.key);
    }
    // The agent's change writes both of its keys.
    settings->writes.clear();
    agentOf(*model).setRoots({"/srv/last"});
    // Exactly one write each: changing the roots stores the mode with them, but neither of the two
    // twice.
    EXPECT_EQ(settings->writesOf("OrvoAgentRoots").size(), 1u);
    EXPECT_EQ(settings->writesOf("OrvoAgentMode").size(), 1u);

    // A second object over the same file while the first is still open. The values can be read at
    // once, so the writes do not wait for the end of the run.
    FileSettings stored(file);
    EXPECT_EQ(stored.boolean("OrvoNewMeetingsAI"), true);
    EXPECT_EQ(stored.boolean("OrvoOnboardingCompleted"), true);
    EXPECT_EQ(stored.numberMap("OrvoPanelWidths"),
              (std::map<std::string, double>{{"sidebar.m", 262.5}}));
    EXPECT_EQ(stored.stringArray("OrvoAgentRoots"), std::vector<std::string>{"/srv/last"});
    EXPECT_EQ(stored.string("OrvoAgentMode"), "auto");
}

}  // namespace
}  // namespace Orvo
