/*
 * Checks the status card in two layers: the plain rule functions, fed with tables of inputs and
 * expected texts, and the card model behind a bridge, driven by scripted services. CardRig builds
 * the second layer, with an account that records the time of its usage refreshes. Time is
 * simulated there: a test changes a service, drains or advances the executor so that waiting tasks
 * run, and then compares the recorded times. Those times are executor seconds, while the reset
 * countdown is tested through a separate wall time.
 */
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/StatusCardRules.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Services/AgentSession.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::AccountState;
using Model::AccountUsage;
using Model::AppUpdateStatus;
using Model::LiveState;
using Model::SpeechModelState;
using Model::SpeechModelStatus;
using Model::SpeechReadinessSummary;
using Model::ContractKit::AppModelTesting;
using Model::ContractKit::ScriptedAccountService;
using Tone = SpeechReadinessSummary::Tone;

// An empty list of missing files stands for a complete set. The default of 1'400'000'000 bytes is
// what the size test expects to read as "1.4 GB", so changing it changes that text too.
SpeechModelStatus onDisk(std::vector<std::string> missing, std::int64_t bytes = 1'400'000'000) {
    SpeechModelStatus status;
    status.name = "Qwen3 ASR";
    status.missing = std::move(missing);
    status.bytesOnDisk = bytes;
    return status;
}

// The demo library's wording comes from the files and carries the status name, but only while
// readiness is not enforced. With enforcement on, the same complete files give the shared "load at
// start" text.
TEST(StatusCardReadiness, TheDemoLibraryDescribesFilesAndEveryOtherCaseTheSummaryRule) {
    struct Case {
        const char* name;
        ReadinessInputs inputs;
        std::string text;
        Tone tone;
    };
    const SpeechModelState preparing = SpeechModelState::preparing();
    const SpeechModelState ready = SpeechModelState::ready();
    const SpeechModelState notLoaded = SpeechModelState::notLoaded();
    const auto complete = onDisk({});
    const auto missing = onDisk({"encoder"});
    // Demo library, enforced readiness, files on disk, loaded, start
    // pending, recording.
    const auto in = [](bool sample, bool enforced, std::optional<SpeechModelStatus> files,
                       SpeechModelState loaded, bool pending, bool recording) {
        ReadinessInputs inputs;
        inputs.sampleStore = sample;
        inputs.enforcesModelReadiness = enforced;
        inputs.onDisk = std::move(files);
        inputs.loaded = std::move(loaded);
        inputs.pendingStart = pending;
        inputs.recording = recording;
        return inputs;
    };
    // The order of the rules shows where two inputs disagree. Missing or unmeasured files win over
    // models that are loaded, and a recording with ready models reads "in use" instead of "ready".
    // A pending start changes the preparing text but keeps the working tone.
    const Case cases[] = {
        {"sample, unmeasured", in(true, false, std::nullopt, notLoaded, false, false),
         "Speech model · checking…", Tone::idle},
        {"sample, all there", in(true, false, complete, preparing, false, true),
         "Qwen3 ASR · ready", Tone::ready},
        {"sample, missing", in(true, false, missing, notLoaded, false, false),
         "Qwen3 ASR · missing", Tone::problem},
        {"sample, enforced readiness", in(true, true, complete, notLoaded, false, false),
         "Speech models · load at start", Tone::idle},
        {"recording with its models", in(false, false, complete, ready, false, true),
         "Speech models · in use", Tone::ready},
        // Audio only: the recording uses no models.
        {"recording without its models", in(false, false, missing, notLoaded, false, true),
         "Speech models · missing", Tone::problem},
        {"unmeasured", in(false, false, std::nullopt, ready, false, false),
         "Speech models · checking…", Tone::idle},
        {"missing", in(false, false, missing, ready, false, false), "Speech models · missing",
         Tone::problem},
        {"not loaded", in(false, false, complete, notLoaded, false, false),
         "Speech models · load at start", Tone::idle},
        {"preparing for a start", in(false, false, complete, preparing, true, false),
         "Loading models · starting soon", Tone::working},
        {"preparing", in(false, false, complete, preparing, false, false), "Loading speech models…",
         Tone::working},
        {"ready", in(false, false, complete, ready, false, false), "Speech models · ready",
         Tone::ready},
        {"unavailable",
         in(false, false, complete, SpeechModelState::unavailable("Not enough memory"), false,
            false),
         "Not enough memory", Tone::problem},
    };
    for (const Case& c : cases) {
        // The trace adds the case name to a failure, since both expectations below sit on the same
        // lines for the whole table.
        SCOPED_TRACE(c.name);
        const SpeechReadinessSummary summary = cardReadiness(c.inputs);
        EXPECT_EQ(summary.text, c.text);
        EXPECT_EQ(summary.tone, c.tone);
    }
}

// An unmeasured device gives empty strings for both help and size. The size also stays empty when
// a file is missing, even though bytes are counted, and when the set is complete but measures 0
// bytes.
TEST(StatusCardReadiness, TheModelButtonNamesMissingFilesAndShowsTheSizeOnlyWhenComplete) {
    EXPECT_EQ(modelStatusHelp(std::nullopt), "");
    EXPECT_EQ(modelStatusSize(std::nullopt), "");
    EXPECT_EQ(modelStatusHelp(onDisk({})), "The local speech models are on this computer");
    EXPECT_EQ(modelStatusSize(onDisk({})), "1.4 GB");
    EXPECT_EQ(modelStatusHelp(onDisk({"encoder"})), "Some speech files are missing");
    EXPECT_EQ(modelStatusSize(onDisk({"encoder"})), "");
    EXPECT_EQ(modelStatusSize(onDisk({}, 0)), "");
}

// Two conditions must hold together: the status is available, updating or installing, and there is
// no blocking reason. Any reason text hides the button, even for an update that is already under
// way.
TEST(StatusCardUpdate, TheButtonIsOfferedOnlyForAnUpdateThisCopyCanInstall) {
    struct Case {
        AppUpdateStatus status;
        std::optional<std::string> blocked;
        bool shown;
    };
    const Case cases[] = {
        {AppUpdateStatus::available("2.1", 60), std::nullopt, true},
        {AppUpdateStatus::updating("2.1"), std::nullopt, true},
        {AppUpdateStatus::installing("2.1", Model::InstallPhase::downloading, 0.4), std::nullopt,
         true},
        {AppUpdateStatus::available("2.1", 60), "Installed by the package manager", false},
        {AppUpdateStatus::updating("2.1"), "Read-only install", false},
        {AppUpdateStatus::failed("Signature mismatch"), std::nullopt, false},
        {AppUpdateStatus::needsNewerMacOS("2.1", "Debian GNU/Linux 13"), std::nullopt, false},
        {AppUpdateStatus::notChecked(), std::nullopt, false},
        {AppUpdateStatus::checking(), std::nullopt, false},
        {AppUpdateStatus::upToDate(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Cases have no name here, so the status text and the blocking reason identify a failing
        // one, with "-" where nothing blocks.
        SCOPED_TRACE(c.status.text() + " / " + c.blocked.value_or("-"));
        EXPECT_EQ(updateOffered(c.status, c.blocked), c.shown);
    }
}

// The default reset time lies 2 days and 5 hours after 1'700'000'000, which is 190'800 seconds and
// reads "2d 5h" from that moment. Note that the argument order differs from that of make, which
// takes the reset time before the available count.
AccountUsage usage(std::int64_t limit, std::int64_t used, std::int64_t available,
                   double resetsAt = 1'700'000'000 + 2 * 86'400 + 5 * 3'600) {
    return AccountUsage::make("Pro", std::nullopt, limit, used, resetsAt, available, 0);
}

// Two separate figures feed the meter. The bar and the help text use limit minus used, floored at
// 0, while the "left" text and the danger state use the available count. For example, a limit of
// 20'000 with 7'500 used leaves 12'500, or 0.625 of the week, which fills 125 of a 200 wide bar.
TEST(StatusCardMeter, FiguresColoursAndTextsFollowTheWeeksAllowance) {
    struct Case {
        const char* name;
        AccountUsage usage;
        double barWidth;
        double fillWidth;
        UsageMeter::Tone fill;
        bool leftDanger;
        std::string leftText;
        std::string help;
    };
    using T = UsageMeter::Tone;
    // The edges of the rule are here. One hundredth of 200 would be 2, so the fill is raised to 4,
    // but an empty week stays at 0. Exactly a tenth already counts as accent and less is warn. A
    // limit of 0 must not be divided by and gives no fill. With 15'000 left in the week but 0
    // available, the bar is still 150 wide and takes the danger tone.
    const Case cases[] = {
        {"no limit, tokens left", usage(0, 0, 500), 200, 0, T::warn, false, "500 left",
         "0 of 0 tokens left this week"},
        {"no limit, none left", usage(0, 0, 0), 200, 0, T::danger, true, "0 left",
         "0 of 0 tokens left this week"},
        {"a hundredth left is drawn 4 pt", usage(10'000, 9'900, 100), 200, 4, T::warn, false,
         "100 left", "100 of 10000 tokens left this week"},
        {"exactly a tenth is accent", usage(10'000, 9'000, 1'000), 200, 20, T::accent, false,
         "1k left", "1000 of 10000 tokens left this week"},
        {"used above the limit", usage(10'000, 12'000, 0), 200, 0, T::danger, true, "0 left",
         "0 of 10000 tokens left this week"},
        {"compact count", usage(20'000, 7'500, 12'500), 200, 125, T::accent, false, "12.5k left",
         "12500 of 20000 tokens left this week"},
        {"none available though the week has some", usage(20'000, 5'000, 0), 200, 150, T::danger,
         true, "0 left", "15000 of 20000 tokens left this week"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UsageMeter meter = UsageMeter::make(c.usage);
        EXPECT_DOUBLE_EQ(meter.fillWidth(c.barWidth), c.fillWidth);
        EXPECT_EQ(meter.fill, c.fill);
        EXPECT_EQ(meter.leftDanger, c.leftDanger);
        EXPECT_EQ(meter.leftText, c.leftText);
        EXPECT_EQ(meter.help, c.help);
    }
}

// Both functions take the current time as an argument, so the countdown is fixed. A reset 30
// seconds in the past gives "now" and no negative duration. The accessible value spells the counts
// in full, where the meter would shorten them.
TEST(StatusCardMeter, TheResetLineCountsDownAndAPastResetReadsNow) {
    const double now = 1'700'000'000;
    const AccountUsage week = usage(1'234'567, 1'000, 1'233'567);
    EXPECT_EQ(usageResetLine(week, now), "Weekly tokens reset in 2d 5h");
    EXPECT_EQ(usageAccessibleValue(week, now),
              "1233567 tokens, 1233567 of 1234567 this week, resets in 2d 5h");
    const AccountUsage past = usage(1'000, 10, 990, now - 30);
    EXPECT_EQ(usageResetLine(past, now), "Weekly tokens reset in now");
}

// Counts the usage refreshes; the plain fake keeps the contract's default.
class CountingAccount : public ScriptedAccountService {
  public:
    using ScriptedAccountService::ScriptedAccountService;
    std::vector<double> refreshedAt;
    // Has to be set before the first refresh, because refreshUsage reads the time through it
    // without a check. CardRig does so before it signs in or runs any queued task.
    OrvoRuntime::MainExecutor* clock = nullptr;

    QCoro::Task<void> refreshUsage() override {
        refreshedAt.push_back(clock->now());
        co_return;
    }
};

// Stands in for an agent run that takes a set time and ends without a result. The executor is held
// by reference across the sleep, so it must outlive the task.
QCoro::Task<std::optional<Model::AgentSession::Result>> agentRunFor(
    OrvoRuntime::MainExecutor& executor, double seconds) {
    co_await executor.sleep(seconds);
    co_return std::nullopt;
}

// Owns the whole setup for one card. The members are initialised in declaration order: the testing
// model first, then the account taken out of it, then the bridge built on the model. Destruction
// runs the other way, so the bridge goes before the model it was given.
struct CardRig {
    explicit CardRig(bool signedIn, bool sampleStore = false)
        : testing(options(sampleStore)),
          account(std::static_pointer_cast<CountingAccount>(testing.account)) {
        account->clock = &testing.executor;
        if (signedIn) account->setAccountState(AccountState::signedIn("Ana", "ana@example.com"));
        // Runs what construction and the sign-in have queued, so that a test starts from a settled
        // state at time 0.
        testing.executor.drain();
    }

    static AppModelTesting::Options options(bool sampleStore) {
        AppModelTesting::Options options;
        options.sampleStore = sampleStore;
        options.makeAccount = [](OrvoRuntime::MainExecutor& executor) {
            return std::make_shared<CountingAccount>(executor, "ana@example.com", "pw");
        };
        return options;
    }

    // Draining without advancing runs the work that showing the card has queued at the current
    // time, so an immediate refresh is recorded before the next step.
    void show() {
        card().setShown(true);
        testing.executor.drain();
    }
    StatusCardModel& card() { return *bridge.statusCard(); }

    AppModelTesting testing;
    std::shared_ptr<CountingAccount> account;
    AppBridge bridge{testing.model};
};

// The refreshes fall at 0, 60 and 120 seconds, and the next would be due at 180, beyond the 125
// that have passed. After hiding, another 300 seconds would have brought five more, so a count
// still at 3 shows that the loop has ended.
TEST(StatusCardRefresh, TheLoopRefreshesAtOnceAndEveryMinuteWhileSignedIn) {
    CardRig rig(true);
    EXPECT_TRUE(rig.account->refreshedAt.empty()) << "nothing before the card shows";
    rig.show();
    rig.testing.executor.advance(125);
    EXPECT_EQ(rig.account->refreshedAt, (std::vector<double>{0, 60, 120}));
    EXPECT_EQ(rig.testing.device->refreshCount, 1u) << "the device is measured once on showing";

    rig.card().setShown(false);
    rig.testing.executor.advance(300);
    EXPECT_EQ(rig.account->refreshedAt.size(), 3u) << "hiding the card stops the loop";
}

// Both rigs run for 600 seconds, ten periods of the loop. The second one is signed in, which shows
// that the demo library alone is enough to keep the loop from refreshing.
TEST(StatusCardRefresh, NothingIsRefreshedSignedOutOrOnTheDemoLibrary) {
    CardRig signedOut(false);
    signedOut.show();
    signedOut.testing.executor.advance(600);
    EXPECT_TRUE(signedOut.account->refreshedAt.empty());

    CardRig sample(true, true);
    sample.show();
    sample.testing.executor.advance(600);
    EXPECT_TRUE(sample.account->refreshedAt.empty());
}

// The minute is counted from the sign-in and not from showing the card: signing in at 30 gives
// refreshes at 30 and 90, with the clock stopping at 91.
TEST(StatusCardRefresh, SigningInStartsTheLoopAtOnceAndSigningOutEndsIt) {
    CardRig rig(false);
    rig.show();
    rig.testing.executor.advance(30);
    rig.account->setAccountState(AccountState::signedIn("Ana", "ana@example.com"));
    rig.testing.executor.drain();
    rig.testing.executor.advance(61);
    EXPECT_EQ(rig.account->refreshedAt, (std::vector<double>{30, 90}));

    rig.account->setAccountState(AccountState::signedOut());
    rig.testing.executor.advance(600);
    EXPECT_EQ(rig.account->refreshedAt.size(), 2u);
}

// Refreshes after a finished summary or agent run are separate from the minute loop, as they
// happen here on the demo library and signed out. The card reacts to the change from running to
// not running, so the expected count goes 0, 1, 1, 2 for the summary and reaches 3 with the agent.
TEST(StatusCardRefresh, EachSummaryEndAndAgentEndRefreshesOnce) {
    CardRig rig(false, true);                    // no loop refreshes to tell apart
    rig.testing.live->setUpdatingSummary(true);  // the first value seen is not an end
    rig.show();
    EXPECT_TRUE(rig.account->refreshedAt.empty());

    rig.testing.live->setUpdatingSummary(false);
    rig.testing.executor.drain();
    EXPECT_EQ(rig.account->refreshedAt.size(), 1u);
    rig.testing.live->setUpdatingSummary(true);
    rig.testing.executor.drain();
    EXPECT_EQ(rig.account->refreshedAt.size(), 1u) << "a start refreshes nothing";
    rig.testing.live->setUpdatingSummary(false);
    rig.testing.executor.drain();
    EXPECT_EQ(rig.account->refreshedAt.size(), 2u);

    Model::AgentSession& agent = agentOf(*rig.testing);
    OrvoRuntime::MainExecutor& executor = rig.testing.executor;
    // The lambda is no coroutine itself but passes the executor on as an argument, so the
    // suspended task does not depend on the lambda's captures.
    agent.runner = [&executor](std::string, Model::AgentSession&) {
        return agentRunFor(executor, 5);
    };
    agent.start("tidy the notes");
    rig.testing.executor.drain();
    // Proves that the run is really in progress. Without it, an agent that had never started could
    // not be told from one that had not ended yet.
    ASSERT_TRUE(agent.running());
    EXPECT_EQ(rig.account->refreshedAt.size(), 2u);
    // Six seconds carry the clock past the 5 second sleep, so the run ends and the card sees it
    // within this one call.
    rig.testing.executor.advance(6);
    ASSERT_FALSE(agent.running());
    EXPECT_EQ(rig.account->refreshedAt.size(), 3u);
}

// The rows come from static functions, so no rig is needed. Besides the texts, the check inside
// the helper ties the number exposed by value() to the same section as section(), so the two
// cannot drift apart.
TEST(StatusCardModelArea, TheNavigationRowsNameTheirSectionCommandTextAndIcon) {
    // "<id> <label> <icon>" per row, in the sidebar's order.
    const auto rows = [](const QList<NavSectionRow>& sections) {
        QStringList out;
        for (const NavSectionRow& row : sections) {
            EXPECT_EQ(row.section(), convertEnum<AppEnums::NavSection>(row.value()));
            out.append(row.id() + ' ' + row.label() + ' ' + row.icon());
        }
        return out;
    };
    EXPECT_EQ(rows(StatusCardModel::primarySections()),
              (QStringList{"home Home home", "meetings Meetings folder_open",
                           "ask Ask auto_awesome", "actions Action Items task_alt"}));
    EXPECT_EQ(rows(StatusCardModel::workspaceSections()),
              (QStringList{"people People group", "templates Templates article",
                           "glossary Glossary menu_book"}));
}

// The usage is set while signed out and must be kept, because the meter shows it as soon as the
// account signs in. The properties are read straight after the change, without draining the
// executor.
TEST(StatusCardModelArea, TheMeterFollowsTheAccountAndHidesSignedOut) {
    CardRig rig(false);
    QSignalSpy usageSpy(&rig.card(), &StatusCardModel::usageChanged);
    rig.account->setUsage(usage(20'000, 7'500, 12'500));
    EXPECT_FALSE(rig.card().meterShown()) << "signed out shows no meter";
    rig.account->setAccountState(AccountState::signedIn("Ana", "ana@example.com"));
    EXPECT_TRUE(rig.card().meterShown());
    EXPECT_EQ(rig.card().tokensLeft(), "12.5k left");
    EXPECT_EQ(rig.card().fillTone(), "accent");
    EXPECT_DOUBLE_EQ(rig.card().fillWidth(200), 125);
    EXPECT_EQ(rig.card().resetLine(), "Weekly tokens reset in 2d 5h");
    // One second past the reset. The line is worked out from the wall time when it is read, so it
    // turns to "now" although no service has changed.
    rig.testing.wallTime += 2 * 86'400 + 5 * 3'600 + 1;
    EXPECT_EQ(rig.card().resetLine(), "Weekly tokens reset in now");
    // Two signals in total for the new usage and the sign-in.
    EXPECT_EQ(usageSpy.count(), 2);
}

// Each group of properties has its own change signal, and the three spies are attached before the
// first change so that none is missed. A blocking reason counts as an update change just like a
// new status, which gives the count of 2.
TEST(StatusCardModelArea, ReadinessUpdateAndLiveFollowTheirServices) {
    CardRig rig(false);
    QSignalSpy readiness(&rig.card(), &StatusCardModel::readinessChanged);
    QSignalSpy update(&rig.card(), &StatusCardModel::updateChanged);
    QSignalSpy live(&rig.card(), &StatusCardModel::liveChanged);

    rig.testing.device->setSpeechModels(onDisk({"encoder"}));
    EXPECT_EQ(rig.card().readinessText(), "Speech models · missing");
    EXPECT_EQ(rig.card().readinessTone(), "problem");
    EXPECT_EQ(rig.card().modelHelp(), "Some speech files are missing");

    rig.testing.updater->setStatus(AppUpdateStatus::available("2.1", 60));
    EXPECT_TRUE(rig.card().updateShown());
    rig.testing.updater->setInstallBlockedReason("Installed by the package manager");
    EXPECT_FALSE(rig.card().updateShown());

    rig.testing.live->start();
    rig.testing.live->pause();
    // 75 seconds is one minute and 15, shown as "01:15". Setting it while paused still reaches the
    // card and makes the third live signal.
    rig.testing.live->setElapsedSeconds(75);
    EXPECT_EQ(rig.card().liveState(), "paused");
    EXPECT_EQ(rig.card().liveClock(), "01:15");
    // Recording audio alone, its speech files still missing.
    EXPECT_EQ(rig.card().readinessText(), "Speech models · missing");

    // Only a lower bound is checked, because the readiness text also depends on the recording and
    // may be announced more than once.
    EXPECT_GE(readiness.count(), 2);
    EXPECT_EQ(update.count(), 2);
    EXPECT_EQ(live.count(), 3);  // started, paused, a second on
}

}  // namespace
}  // namespace OrvoUI::App
