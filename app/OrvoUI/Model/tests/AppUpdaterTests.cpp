/*
 * Checks how an update status reads and compares, how a channel setting is parsed, and how the
 * sample updater steps through checks and installs. The updater tests run on virtual time: a
 * manual executor holds the timers and a fake clock supplies the wall time, and both move through
 * the fixture's advance. A check or install changes the status at once and leaves the rest to
 * timers half a second apart, so a test starts something, advances and reads the status. Change
 * counters show which topics were announced and how often.
 */
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <map>

using namespace OrvoUI::Model;
using Status = AppUpdateStatus;
using Counter = ContractKit::ChangeCounter<AppUpdater>;

namespace {

TEST(AppUpdateStatus, TextForEveryCase) {
    // Progress is rounded to a whole percent, halves upwards: 0.125 is 12.5 and reads 13%, 0.004
    // reads 0%. A missing fraction and NaN both drop the percentage. Fractions count in the
    // downloading phase; the extracting and installing texts ignore them.
    const std::pair<Status, std::string> cases[] = {
        {Status::notChecked(), "Not checked yet"},
        {Status::checking(), "Checking\u2026"},
        {Status::upToDate(), "Up to date"},
        {Status::available("1.5.0", 53), "Version 1.5.0 available"},
        {Status::needsNewerMacOS("2.0", "Debian 13"), "Version 2.0 needs Debian 13"},
        {Status::updating("1.5.0"), "Updating to 1.5.0\u2026"},
        {Status::installing("1.5.0", InstallPhase::downloading, std::nullopt),
         "Downloading 1.5.0\u2026"},
        {Status::installing("1.5.0", InstallPhase::downloading, 0.125),
         "Downloading 1.5.0\u2026 13%"},
        {Status::installing("1.5.0", InstallPhase::downloading, 0.004),
         "Downloading 1.5.0\u2026 0%"},
        {Status::installing("1.5.0", InstallPhase::downloading, 0.0), "Downloading 1.5.0\u2026 0%"},
        {Status::installing("1.5.0", InstallPhase::downloading, 1.0),
         "Downloading 1.5.0\u2026 100%"},
        {Status::installing("1.5.0", InstallPhase::downloading, 0.4),
         "Downloading 1.5.0\u2026 40%"},
        {Status::installing("1.5.0", InstallPhase::downloading,
                            std::numeric_limits<double>::quiet_NaN()),
         "Downloading 1.5.0\u2026"},
        {Status::installing("1.5.0", InstallPhase::extracting, 0.3), "Preparing 1.5.0\u2026"},
        {Status::installing("1.5.0", InstallPhase::installing, std::nullopt),
         "Restarting to finish\u2026"},
        {Status::installing("9", InstallPhase::installing, 0.7), "Restarting to finish\u2026"},
        {Status::failed("The update service is unreachable."),
         "The update service is unreachable."},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(status.text(), text);
}

TEST(AppUpdateStatus, DerivedValues) {
    EXPECT_EQ(Status::available("1.5", 2).installableVersion(), "1.5");
    EXPECT_EQ(Status::needsNewerMacOS("1.5", "x").installableVersion(), std::nullopt);
    // An update that is already running offers no version to install, so it can't be started a
    // second time from this value.
    EXPECT_EQ(Status::updating("1.5").installableVersion(), std::nullopt);
    EXPECT_FALSE(Status::available("1.5", 2).isInstalling());
    EXPECT_TRUE(Status::updating("1.5").isInstalling());
    EXPECT_TRUE(Status::installing("1.5", InstallPhase::extracting, std::nullopt).isInstalling());
    EXPECT_TRUE(Status::checking().isChecking());
    EXPECT_FALSE(Status::upToDate().isChecking());
    // The build number takes part in equality although the text doesn't show it. Otherwise a newer
    // build of the same version would pass for no change.
    EXPECT_NE(Status::available("1.5", 2), Status::available("1.5", 3));
    EXPECT_NE(Status::installing("1", InstallPhase::downloading, std::nullopt),
              Status::installing("1", InstallPhase::downloading, 0.0));
}

TEST(UpdateChannel, InfoValueFailsClosed) {
    // Spaces and tabs around the value and its case are ignored, but a newline isn't trimmed, so
    // "beta\n" is unknown. Whatever isn't recognised, and a missing value too, ends on the release
    // channel.
    const std::pair<std::optional<std::string_view>, UpdateChannel> cases[] = {
        {" Beta\t", UpdateChannel::beta}, {"RELEASE", UpdateChannel::release},
        {"dev", UpdateChannel::dev},      {"beta\n", UpdateChannel::release},
        {"42", UpdateChannel::release},   {"", UpdateChannel::release},
        {" \t ", UpdateChannel::release}, {std::nullopt, UpdateChannel::release},
    };
    for (const auto& [value, channel] : cases) {
        EXPECT_EQ(updateChannel(value), channel) << value.value_or("(none)");
    }
    EXPECT_EQ(label(UpdateChannel::beta), "Beta");
    // The raw value lookup is strict, unlike updateChannel: "Beta" is the label, not the raw
    // value.
    EXPECT_EQ(fromRawValue<UpdateChannel>("Beta"), std::nullopt);
}

class FakeClock {
  public:
    double now = 1'700'000'000;
    std::function<double()> function() {
        // Reads now when called, not when handed out, so later changes are seen. It points back at
        // this clock, which must outlive the updaters using it; as a fixture member it does.
        return [this] { return now; };
    }
};

struct SampleFixture : ::testing::Test {
    OrvoRuntime::ManualMainExecutor executor;
    FakeClock clock;

    std::unique_ptr<SampleAppUpdater> make(Status status, Status result,
                                           std::optional<std::string> blocked = std::nullopt) {
        // The half second is the delay of a check and of each install step. The first status is
        // what the updater starts with, the second what a check will find.
        return std::make_unique<SampleAppUpdater>(
            executor, SampleAppUpdater::Setup{"1.4.0", 52, UpdateChannel::beta, std::move(status),
                                              std::nullopt, std::move(result), std::move(blocked),
                                              0.5, clock.function()});
    }
    // Moves virtual time and the fake wall clock together.
    void advance(double seconds) {
        // The clock must move first: timers fire inside the executor's advance and read it for the
        // time of the check. The other way round, lastChecked would hold the time before the step.
        clock.now += seconds;
        executor.advance(seconds);
    }
};

using SampleAppUpdaterTest = SampleFixture;

TEST_F(SampleAppUpdaterTest, DescribesTheRunningVersion) {
    auto updater = make(Status::notChecked(), Status::upToDate());
    EXPECT_EQ(updater->versionDescription(), "1.4.0 (52)");
    EXPECT_EQ(updater->channel(), UpdateChannel::beta);
    // The sample build number is derived as the running one plus one: 52 gives 53. Without a
    // version there is nothing newer.
    EXPECT_EQ(SampleAppUpdater::checkResult("1.5.0", 52), Status::available("1.5.0", 53));
    EXPECT_EQ(SampleAppUpdater::checkResult(std::nullopt, 52), Status::upToDate());
}

TEST_F(SampleAppUpdaterTest, TwoChecksStartOne) {
    auto updater = make(Status::notChecked(), Status::available("1.5.0", 53));
    Counter counter(*updater);
    updater->checkForUpdates();
    // Ignored, as a check is already running: still one timer, and below two status changes, to
    // checking and to the result.
    updater->checkForUpdates();
    EXPECT_EQ(updater->status(), Status::checking());
    EXPECT_EQ(executor.timerCount(), 1U);
    // 0.375 and 0.125 add up to exactly 0.5 in binary, so the timer is tested just before and
    // right at its due time without rounding.
    advance(0.375);
    EXPECT_EQ(updater->status(), Status::checking());
    EXPECT_EQ(updater->lastChecked(), std::nullopt);
    advance(0.125);
    EXPECT_EQ(updater->status(), Status::available("1.5.0", 53));
    EXPECT_EQ(updater->lastChecked(), clock.now);
    EXPECT_EQ(counter.of(AppUpdater::Topic::status), 2U);
    EXPECT_EQ(counter.of(AppUpdater::Topic::lastChecked), 1U);
    EXPECT_EQ(executor.timerCount(), 0U);
}

TEST_F(SampleAppUpdaterTest, RefusedInstallsChangeAndCountNothing) {
    // Refused for two different reasons: this one has a version to install but a blocking reason,
    // the next has no reason but nothing to install.
    auto blocked =
        make(Status::available("1.5.0", 53), Status::upToDate(), "This copy cannot update itself.");
    auto upToDate = make(Status::upToDate(), Status::upToDate());
    for (auto* updater : {blocked.get(), upToDate.get()}) {
        Counter counter(*updater);
        const Status before = updater->status();
        updater->installUpdate();
        EXPECT_EQ(updater->status(), before);
        EXPECT_EQ(updater->installRequests(), 0);
        EXPECT_EQ(counter.total(), 0U);
    }
    EXPECT_EQ(executor.timerCount(), 0U);
}

TEST_F(SampleAppUpdaterTest, DefaultInstallStepsThenNoSteps) {
    auto updater = make(Status::available("1.5.0", 53), Status::upToDate());
    updater->installUpdate();
    EXPECT_EQ(updater->installRequests(), 1);
    // The first status is set at once, without progress. The default steps follow at 0.5 with 40%
    // and at 1.0 with the restart, where the sample stays.
    EXPECT_EQ(updater->status().text(), "Downloading 1.5.0\u2026");
    advance(0.5);
    EXPECT_EQ(updater->status().text(), "Downloading 1.5.0\u2026 40%");
    advance(0.25);
    EXPECT_EQ(updater->status().text(), "Downloading 1.5.0\u2026 40%");
    advance(0.25);
    EXPECT_EQ(updater->status().text(), "Restarting to finish\u2026");
    advance(5);
    EXPECT_EQ(updater->status().text(), "Restarting to finish\u2026");
    EXPECT_EQ(executor.timerCount(), 0U);

    auto empty = make(Status::available("1.6.0", 54), Status::upToDate());
    // An empty list isn't the same as none set: it means no steps at all, so the install stays at
    // its first status instead of using the default ones.
    empty->setInstallSteps(std::vector<Status>{});
    empty->installUpdate();
    advance(2);
    EXPECT_EQ(empty->status().text(), "Downloading 1.6.0\u2026");
    EXPECT_EQ(empty->installRequests(), 1);
}

TEST_F(SampleAppUpdaterTest, CustomStepsEachFollowTheOneBefore) {
    auto updater = make(Status::available("1.5.0", 53), Status::upToDate());
    updater->setInstallSteps(std::vector<Status>{
        Status::installing("1.5.0", InstallPhase::extracting, std::nullopt),
        Status::failed("Disk full."),
    });
    updater->installUpdate();
    advance(0.5);
    EXPECT_EQ(updater->status().text(), "Preparing 1.5.0\u2026");
    advance(0.5);
    EXPECT_EQ(updater->status().text(), "Disk full.");
    EXPECT_EQ(updater->lastChecked(), std::nullopt);
}

TEST_F(SampleAppUpdaterTest, BackgroundChecks) {
    auto updater = make(Status::available("1.5.0", 53), Status::upToDate());
    updater->installUpdate();
    // Counts from after the install began, so its own status change isn't included. A background
    // check during an install is dropped and not even counted.
    Counter counter(*updater);
    updater->checkInBackground();
    EXPECT_EQ(updater->backgroundChecks(), 0);
    EXPECT_EQ(counter.total(), 0U);

    auto quiet = make(Status::upToDate(), Status::failed("Offline."));
    Counter quietCounter(*quiet);
    quiet->checkInBackground();
    EXPECT_EQ(quiet->backgroundChecks(), 1);
    EXPECT_EQ(quiet->status(), Status::upToDate());  // never shows checking
    // The failure is kept quiet: the status stays, but the time of the check is still recorded. Of
    // the two results tried here, the available update is the one that shows.
    advance(0.5);
    EXPECT_EQ(quiet->status(), Status::upToDate());
    EXPECT_EQ(quiet->lastChecked(), clock.now);
    EXPECT_EQ(quietCounter.of(AppUpdater::Topic::status), 0U);

    quiet->setResult(Status::available("1.5.0", 53));
    quiet->checkInBackground();
    advance(0.5);
    EXPECT_EQ(quiet->status(), Status::available("1.5.0", 53));
    EXPECT_EQ(quiet->backgroundChecks(), 2);
}

TEST_F(SampleAppUpdaterTest, OverlappingCheckAndInstallLastSetterWins) {
    auto updater = make(Status::available("1.5.0", 53), Status::upToDate());
    // Neither operation cancels the other's timers. The status runs from checking to 40% at 0.5,
    // up to date at 0.75 and the restart text at 1.0.
    updater->installUpdate();  // steps at 0.5 and 1.0
    advance(0.25);
    updater->checkForUpdates();  // ends at 0.75
    EXPECT_EQ(updater->status(), Status::checking());
    advance(0.25);
    EXPECT_EQ(updater->status().text(), "Downloading 1.5.0\u2026 40%");
    advance(0.25);
    EXPECT_EQ(updater->status(), Status::upToDate());
    advance(0.25);
    EXPECT_EQ(updater->status().text(), "Restarting to finish\u2026");
}

TEST_F(SampleAppUpdaterTest, StepsOfAGoneUpdaterDoNothing) {
    auto updater = make(Status::available("1.5.0", 53), Status::upToDate());
    updater->installUpdate();
    updater->checkForUpdates();
    // Destroys the updater while timers of both operations are pending. When they come due they
    // must not touch it, and none may be left behind.
    updater.reset();
    advance(1);
    EXPECT_EQ(executor.timerCount(), 0U);
}

TEST_F(SampleAppUpdaterTest, EqualSettersTellNobody) {
    auto updater = make(Status::upToDate(), Status::upToDate());
    Counter counter(*updater);
    // The sample's own settings, such as the result, are announced by a separate signal, so they
    // are counted apart from the AppUpdater topics.
    std::map<SampleAppUpdater::SampleTopic, int> sample;
    QObject::connect(updater.get(), &SampleAppUpdater::sampleChanged,
                     [&](SampleAppUpdater::SampleTopic topic) { ++sample[topic]; });
    updater->setStatus(Status::upToDate());
    updater->setLastChecked(std::nullopt);
    updater->setInstallBlockedReason(std::nullopt);
    updater->setResult(Status::upToDate());
    updater->setInstallSteps(std::nullopt);
    EXPECT_EQ(counter.total(), 0U);
    EXPECT_TRUE(sample.empty());
    // Real changes after the equal ones show that the counters were connected: each setter is
    // announced once, on its own signal.
    updater->setInstallBlockedReason("Read-only install.");
    updater->setResult(Status::failed("x"));
    EXPECT_EQ(counter.of(AppUpdater::Topic::installBlockedReason), 1U);
    EXPECT_EQ(sample[SampleAppUpdater::SampleTopic::result], 1);
}

}  // namespace
