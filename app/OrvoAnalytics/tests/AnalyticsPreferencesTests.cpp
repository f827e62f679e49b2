/*
 * Exercises the stored consent and install ID, a marker that reveals a run which never ended, and
 * the sorting of crash reports by type. Preferences and run markers keep their state in a shared
 * settings store, so a new object over the same store acts as the next launch. RunMarker::begin
 * takes the lock file, returns a leftover start time and records its own; end clears the record.
 * Given the time a run began, crashType looks for report files of that process written since.
 */
#include "OrvoAnalytics/AnalyticsPreferences.h"

#include "TestSupport.h"

#include "Files/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace OrvoAnalytics {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using CrashType = AnalyticsEvent::CrashType;

TEST(AnalyticsPreferencesTest, AFreshStoreConsentsAndHasNoIdentity) {
    auto store = std::make_shared<InMemorySettingsStore>();
    AnalyticsPreferences preferences(store);
    EXPECT_TRUE(preferences.shareDiagnostics());
    EXPECT_EQ(preferences.installID(), std::nullopt);
    // Taking the flag uses it up, and that is kept in the store: a new AnalyticsPreferences over
    // the same store gets false too.
    EXPECT_TRUE(preferences.takeFirstLaunch());
    EXPECT_FALSE(preferences.takeFirstLaunch());
    EXPECT_FALSE(AnalyticsPreferences(store).takeFirstLaunch());

    preferences.setShareDiagnostics(false);
    EXPECT_FALSE(preferences.shareDiagnostics());
    // Refusal has to be stored as an explicit false, since a missing key reads as consent.
    EXPECT_EQ(store->value("OrvoShareDiagnostics"), SettingValue(false));
}

TEST(AnalyticsPreferencesTest, ValuesOfTheWrongTypeReadAsAbsent) {
    auto store = std::make_shared<InMemorySettingsStore>();
    AnalyticsPreferences preferences(store);
    store->setValue("OrvoShareDiagnostics", std::string("no"));
    EXPECT_TRUE(preferences.shareDiagnostics());
    store->setValue("OrvoAnalyticsInstallID", std::string("not-a-uuid"));
    EXPECT_EQ(preferences.installID(), std::nullopt);
    EXPECT_EQ(store->value("OrvoAnalyticsInstallID"), SettingValue(std::string("not-a-uuid")));
    store->setValue("OrvoAnalyticsInstallID", std::int64_t{5});
    EXPECT_EQ(preferences.installID(), std::nullopt);
}

TEST(AnalyticsPreferencesTest, InstallIDsAreLowerCaseUUIDs) {
    auto store = std::make_shared<InMemorySettingsStore>();
    AnalyticsPreferences preferences(store);
    store->setValue("OrvoAnalyticsInstallID", std::string("ABCDEF01-2345-4789-ABCD-EF0123456789"));
    EXPECT_EQ(preferences.installID(), "abcdef01-2345-4789-abcd-ef0123456789");
    EXPECT_EQ(preferences.ensureInstallID(), "abcdef01-2345-4789-abcd-ef0123456789");
    // Reading never rewrites the stored form.
    EXPECT_EQ(store->value("OrvoAnalyticsInstallID"),
              SettingValue(std::string("ABCDEF01-2345-4789-ABCD-EF0123456789")));

    preferences.setInstallID(std::nullopt);
    EXPECT_EQ(store->value("OrvoAnalyticsInstallID"), std::nullopt);
    const std::string made = preferences.ensureInstallID();
    EXPECT_EQ(preferences.installID(), made);
    EXPECT_EQ(made.size(), 36u);
    // In the 8-4-4-4-12 layout index 14 opens the third group (8 + 1 + 4 + 1), which starts with
    // the UUID version: 4, a random one.
    EXPECT_EQ(made[14], '4');
    // The comma operator clears the ID before ensureInstallID runs, so a new one has to be made.
    EXPECT_NE(made, (preferences.setInstallID(std::nullopt), preferences.ensureInstallID()));
}

class RunMarkerTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    fs::path lockFile = dir.path() / "Orvo" / "Analytics" / "run.lock";
};

TEST_F(RunMarkerTest, ACleanQuitLeavesNoCrashAndALeftMarkerIsReportedOnce) {
    {
        RunMarker first(AnalyticsPreferences(store), lockFile);
        EXPECT_EQ(first.begin(1000), std::nullopt);
        first.end();
    }
    {
        RunMarker second(AnalyticsPreferences(store), lockFile);
        EXPECT_EQ(second.begin(2000), std::nullopt);  // the previous run ended cleanly
        // This run "crashes": no end(); the lock goes with the object.
    }
    RunMarker third(AnalyticsPreferences(store), lockFile);
    // The returned time is when the crashed run began, not when it was noticed. begin has by then
    // replaced it with 3000, which end removes, so the fourth run finds nothing.
    EXPECT_EQ(third.begin(3000), 2000.0);
    third.end();
    RunMarker fourth(AnalyticsPreferences(store), lockFile);
    EXPECT_EQ(fourth.begin(4000), std::nullopt);
    fourth.end();
    EXPECT_EQ(store->value("OrvoAnalyticsRunMarker"), std::nullopt);
}

TEST_F(RunMarkerTest, BeginTwiceReturnsTheFirstStart) {
    // Without a lock file nothing stops a second begin, and the marker left by the first call,
    // 10.5, reads like one from an earlier run.
    RunMarker marker(AnalyticsPreferences(store), std::nullopt);
    EXPECT_EQ(marker.begin(10.5), std::nullopt);
    EXPECT_EQ(marker.begin(20), 10.5);
    store->setValue("OrvoAnalyticsRunMarker", std::string("yesterday"));
    EXPECT_EQ(marker.begin(30), std::nullopt);  // not a number: no previous run
    EXPECT_EQ(store->value("OrvoAnalyticsRunMarker"), SettingValue(30.0));
}

// Both objects live in one process, so the lock has to conflict between them as well; a plain
// fcntl record lock, owned by the process, would be granted twice.
TEST_F(RunMarkerTest, ASecondInstanceNeitherReportsNorTouchesTheMarker) {
    RunMarker running(AnalyticsPreferences(store), lockFile);
    EXPECT_EQ(running.begin(1000), std::nullopt);

    RunMarker second(AnalyticsPreferences(store), lockFile);
    EXPECT_EQ(second.begin(2000), std::nullopt);
    EXPECT_EQ(store->value("OrvoAnalyticsRunMarker"), SettingValue(1000.0));
    // An instance that didn't get the lock must leave the marker alone, or a later crash of the
    // running one would go unreported.
    second.end();
    EXPECT_EQ(store->value("OrvoAnalyticsRunMarker"), SettingValue(1000.0));

    running.end();
    EXPECT_EQ(store->value("OrvoAnalyticsRunMarker"), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(lockFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RunMarkerTest, TheLockIsHeldAcrossProcesses) {
    RunMarker running(AnalyticsPreferences(store), lockFile);
    running.begin(1000);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another process with its own settings view of the same marker.
        auto other = std::make_shared<InMemorySettingsStore>();
        // Seeded so that a begin which got the lock would return 1000 and show up as a report.
        other->setValue("OrvoAnalyticsRunMarker", 1000.0);
        RunMarker second(AnalyticsPreferences(other), lockFile);
        // The answer travels as the exit status, because a failed expectation in the child would
        // not reach the parent's results. _exit skips the destructors of the objects copied by
        // fork.
        const bool reported = second.begin(2000).has_value();
        ::_exit(reported ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the second process reported a crash";
    running.end();
}

class CrashTypeTest : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path reports = dir.path() / "DiagnosticReports";
    fs::path retired = reports / "Retired";
    double since = 1'700'000'000;

    void SetUp() override { fs::create_directories(retired); }
    // The content is the same for each report, so crashType has to go by the name and the
    // modification time. Fractions of a second in modified are cut off.
    void report(const fs::path& folder, const std::string& name, double modified) {
        const fs::path path = folder / name;
        platform::files::writeAtomically(path, "report");
        const timespec times[2] = {{static_cast<time_t>(modified), 0},
                                   {static_cast<time_t>(modified), 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    CrashType classify() { return RunMarker::crashType(since, "Orvo", {reports, retired}); }
};

TEST_F(CrashTypeTest, ClassifiesReportsWrittenSinceTheRunBegan) {
    EXPECT_EQ(RunMarker::crashType(since, "Orvo", {}), CrashType::unknown);
    EXPECT_EQ(RunMarker::crashType(since, "Orvo", {dir.path() / "missing"}), CrashType::unknown);

    report(reports, "Orvo-2025-03-07-140509.log", since + 10);  // other ending: no effect
    report(reports, "Orvox-2025-03-07.ips", since + 10);        // process name then a letter
    report(reports, "orvo-2025-03-07.ips", since + 10);         // other letter case
    report(reports, "Orvo-2025-03-01.ips", since - 10);         // before the run began
    EXPECT_EQ(classify(), CrashType::unknown);

    report(reports, "Orvo-2025-03-07-140509.hang", since);  // exactly at `since` counts
    EXPECT_EQ(classify(), CrashType::hang);
    report(retired, "Orvo_main.spin", since + 5);
    EXPECT_EQ(classify(), CrashType::hang);
    report(retired, "Orvo_anything.crash", since + 5);
    EXPECT_EQ(classify(), CrashType::crash);
}

// No .hang file is present, so the result has to come from the .spin ending; in the test above an
// earlier .hang hides it.
TEST_F(CrashTypeTest, ASpinReportAloneIsAHang) {
    report(retired, "Orvo_main.spin", since + 5);
    EXPECT_EQ(classify(), CrashType::hang);
}

// The three files have the same time, so the type decides rather than age, and .ips counts as a
// crash just as .crash does. Directory listings come in no fixed order, so a scan can't stop at
// the first hang.
TEST_F(CrashTypeTest, ACrashReportWinsOverHangsInAnyOrder) {
    report(reports, "Orvo-a.hang", since + 1);
    report(reports, "Orvo-b.ips", since + 1);
    report(reports, "Orvo-c.spin", since + 1);
    EXPECT_EQ(classify(), CrashType::crash);
}

TEST(RunMarkerLocationTest, ReportFoldersFollowTheStateHome) {
    platform::testing::ScopedVariable stateHome("XDG_STATE_HOME", "/tmp/state");
    EXPECT_EQ(RunMarker::defaultReportDirectories(),
              (std::vector<fs::path>{"/tmp/state/Orvo/DiagnosticReports",
                                     "/tmp/state/Orvo/DiagnosticReports/Retired"}));
}

}  // namespace
}  // namespace OrvoAnalytics
