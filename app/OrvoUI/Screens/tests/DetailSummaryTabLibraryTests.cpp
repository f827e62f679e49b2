// The Summary tab's state on the real observable store over a temporary
// library: an edit saved into the current version, a regeneration that
// makes a new version current and shows its document, and a restore of the
// old version that brings the edit back.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/ContractKit/FakeAIServices.h"
#include "OrvoUI/Model/ContractKit/ScriptedAccountService.h"
#include "OrvoUI/Model/ContractKit/ScriptedComposition.h"
#include "OrvoUI/Model/ContractKit/ScriptedDeviceStatus.h"
#include "OrvoUI/Model/ContractKit/ScriptedLiveSession.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::FakeAskService;
using Model::ContractKit::FakeMeetingSummarizer;
using Model::ContractKit::ScriptedAccountService;
using Model::ContractKit::ScriptedComposition;
using Model::ContractKit::ScriptedDeviceStatus;
using Model::ContractKit::ScriptedLiveSession;

// One fixed wall time for the library, the store, the updater and the application model, so that
// no time in the test depends on when it runs. It stays put while the executor's virtual time
// advances.
constexpr double libraryTabClock = 1'791'882'000;

Model::SummarySection libraryTabSection(std::string title, std::string text) {
    Model::SummaryItem item;
    item.bullet = true;
    item.text = std::move(text);
    return {std::move(title), {item}};
}

// Meeting "m1" with two lines and its first summary in a library of its
// own, the observable store over it with a summarizer that answers at once,
// and the application model on that store.
struct LibraryTabDesk {
    // Members are destroyed in reverse order, so the folder, declared first, outlives the library
    // that was opened inside it.
    platform::testing::TemporaryFolder folder{"orvo-summary-tab-library"};
    // Declared ahead of the store, the account and the model, which are handed it, so it is still
    // there when they are destroyed.
    OrvoRuntime::ManualMainExecutor executor;
    std::shared_ptr<OrvoStore::OrvoStore> library;
    std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> store;
    // Shared with the store and kept here as well, so that a test can change the draft it answers
    // with after the store is built.
    std::shared_ptr<FakeMeetingSummarizer> summarizer = std::make_shared<FakeMeetingSummarizer>();
    std::shared_ptr<ScriptedLiveSession> live = std::make_shared<ScriptedLiveSession>();
    std::shared_ptr<ScriptedAccountService> account =
        std::make_shared<ScriptedAccountService>(executor, "me@example.com", "correct horse");
    std::shared_ptr<Model::AppModel> model;
    std::unique_ptr<App::AppBridge> bridge;
    std::unique_ptr<DetailSummaryTabState> tab;

    LibraryTabDesk() {
        library = std::make_shared<OrvoStore::OrvoStore>(folder.path() / "library",
                                                         [] { return libraryTabClock; });
        OrvoStore::MeetingRecord meeting;
        meeting.id = "m1";
        meeting.title = "Launch review";
        meeting.startedAt = libraryTabClock - 3600;
        meeting.lifecycle = OrvoStore::MeetingLifecycle::finished;
        meeting.privacy = OrvoStore::PrivacyState::cloudAllowed;
        library->createMeeting(meeting);
        library->appendLines(
            "m1", {OrvoStore::NewLine::make("L1", 0, 2000, "s1", std::nullopt,
                                            OrvoStore::LineLanguage::en, "We ship on Friday"),
                   OrvoStore::NewLine::make("L2", 3000, 5000, "s2", std::nullopt,
                                            OrvoStore::LineLanguage::en, "I write the note")});
        library->setAIState("m1", OrvoStore::AIState::queued);
        OrvoStore::SummaryItemRecord item;
        item.bullet = true;
        item.text = "Ship on Friday";
        // This save makes version 1, the one the test first meets as document key "m1#1" and later
        // restores by that number.
        library->saveSummary("m1", "Standup", {{"Decisions", {item}}});

        store = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(
            library, executor, false, [] { return libraryTabClock; },
            OrvoStore::UI::PersistentMeetingStore::PersonFallback{},
            Model::Calendar{"UTC", "en_GB"});
        store->setSummarizer(summarizer);
        Model::SampleAppUpdater::Setup setup;
        setup.currentVersion = "1.4.0";
        setup.currentBuild = 52;
        setup.now = [] { return libraryTabClock; };
        Model::AppModelEnvironment environment{
            .executor = executor,
            .wallClock = [] { return libraryTabClock; },
            .calendar = Model::Calendar{"UTC", "en_GB"},
            .physicalMemory = 16ULL << 30,
            .makeComposition = [] { return std::make_shared<ScriptedComposition>(); },
            .redactor = [](std::string_view text) { return std::string(text); },
        };
        model = Model::AppModel::make(
            Model::Screen{}, store, live, std::make_shared<FakeAskService>(), account,
            std::make_shared<Model::SampleAppUpdater>(executor, std::move(setup)),
            std::make_shared<ScriptedDeviceStatus>(true, Model::MicrophonePermission::granted),
            std::move(environment));
        // What building the model queued is run before the bridge and the tab are made over it.
        executor.runQueued();
        bridge = std::make_unique<App::AppBridge>(model);
        tab = std::make_unique<DetailSummaryTabState>();
        tab->setBridge(bridge.get());
        tab->setMeetingID(QStringLiteral("m1"));
        tab->setActive(true);
        // The test reads the tab straight after construction without running the executor itself,
        // so the work queued by choosing and activating the meeting has to be done by here.
        executor.runQueued();
    }
    // The tab was given the bridge as a plain pointer, so it goes first. The bridge follows and
    // then the model, while the store, the library and the executor still exist.
    ~LibraryTabDesk() {
        tab.reset();
        bridge.reset();
        model.reset();
    }
};

TEST(DetailSummaryTabLibrary, AnEditLivesInItsVersionThroughARegenerationAndARestore) {
    LibraryTabDesk desk;
    ASSERT_EQ(desk.tab->documentKey(), QStringLiteral("m1#1"));
    const QString first = desk.tab->draft();
    ASSERT_TRUE(first.contains(QStringLiteral("Ship on Friday")));

    const QString edited = first + QStringLiteral("\n\nAnd the note by Monday.");
    desk.tab->setDraft(edited);
    // A save waits for a pause in typing; 0.35 s of virtual time is enough for it to pass, and the
    // edit is then in the library.
    desk.executor.advance(0.35);
    EXPECT_EQ(desk.library->summaryMarkdown("m1"),
              std::optional<std::string>(edited.toStdString()));

    // A new version: its own document shows, the edit is not carried over.
    desk.summarizer->draft.sections = {libraryTabSection("Outcome", "Beta on Friday")};
    // Drives the executor until the regeneration has finished; the queue is then run once more so
    // the tab has followed the new version.
    desk.executor.runUntilDone(desk.store->regenerateSummaryWithInstruction("m1", ""));
    desk.executor.runQueued();
    EXPECT_EQ(desk.tab->documentKey(), QStringLiteral("m1#2"));
    EXPECT_TRUE(desk.tab->draft().contains(QStringLiteral("Beta on Friday")));
    EXPECT_FALSE(desk.tab->draft().contains(QStringLiteral("And the note by Monday.")));
    // Two seconds are well past the saving pause, so a late write of the old typing would have
    // landed by now. An empty optional shows that version 2 holds no edited text, although version
    // 1 had some.
    desk.executor.advance(2);
    EXPECT_EQ(desk.library->summaryMarkdown("m1"), std::nullopt);

    // The old version again, with the edit that was saved into it.
    summariesOf(*desk.model).restoreSummaryVersion("m1", 1);
    desk.executor.runQueued();
    EXPECT_EQ(desk.tab->documentKey(), QStringLiteral("m1#1"));
    // The whole text is compared, so both the generated part and the added line must have come
    // back from version 1.
    EXPECT_EQ(desk.tab->draft(), edited);
}

}  // namespace
}  // namespace OrvoUI::Screens
