// The composition root's start-up tasks over the kit's model on the manual
// executor: scripted bundle installs that take virtual time, the account
// signed in and out by the test, the device's speech models made ready or
// not.

#include "Orvo/StartupTasks.h"

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace Orvo {
namespace {

using OrvoUI::Model::AccountState;
using OrvoUI::Model::AppModel;
using OrvoUI::Model::DownloadProgress;
using OrvoUI::Model::ModelSetup;
using OrvoUI::Model::SpeechModelStatus;
using OrvoUI::Model::TranslationEngineState;
using OrvoUI::Model::ContractKit::AppModelTesting;

// A bundle install that reports, takes `seconds` of virtual time and ends
// with `result`; cancelled, it ends with none, as the installer does.
struct ScriptedBundle {
    OrvoRuntime::MainExecutor& executor;
    // True is a finished install and false a failed one; none is an ending with neither, which the
    // code under test then has to interpret from the account and the device.
    std::optional<bool> result;
    double seconds = 1;
    std::vector<ModelSetup> reports{
        ModelSetup::downloading({.fraction = 0.5, .bytesWritten = 5, .totalBytes = 10})};
    // Reported at the end, just before the result, as a downloader does
    // that says it is finishing.
    std::vector<ModelSetup> lastReports{};
    int calls = 0;
    int running = 0;
    // The highest value `running` has reached: it stays 1 while installs take turns and becomes 2
    // as soon as two overlap.
    int mostAtOnce = 0;

    EnsureBundle ensure();
};

// The progress function and the stop token are taken by value, so that the coroutine still owns
// them after the sleep. The bundle is only pointed to and has to outlive the install.
QCoro::Task<std::optional<bool>> runScriptedBundle(ScriptedBundle* bundle,
                                                   std::function<void(const ModelSetup&)> progress,
                                                   std::stop_token stop) {
    ++bundle->calls;
    // The increment is inside the max, so the install that is starting counts too: one that begins
    // while another sleeps raises the mark to 2.
    bundle->mostAtOnce = std::max(bundle->mostAtOnce, ++bundle->running);
    for (const auto& report : bundle->reports) progress(report);
    // The flag carries the cancellation out of the handler, so that `running` is lowered in one
    // place for both endings.
    bool cancelled = false;
    try {
        co_await bundle->executor.sleep(bundle->seconds, stop);
    } catch (const platform::CancellationError&) {
        cancelled = true;
    }
    --bundle->running;
    // A cancelled install skips the last reports and ignores `result`, so a bundle scripted with
    // true still ends with none once it is stopped.
    if (cancelled) co_return std::nullopt;
    for (const auto& report : bundle->lastReports) progress(report);
    co_return bundle->result;
}

// The returned function points back to this bundle instead of copying it. A `result` or
// `lastReports` changed after the hooks were installed therefore applies to the next install, and
// calls made through different setups add up in the same counters. The bundle must stay where it
// is while such a function is in use.
EnsureBundle ScriptedBundle::ensure() {
    return [this](std::function<void(const ModelSetup&)> progress, std::stop_token stop) {
        return runScriptedBundle(this, std::move(progress), std::move(stop));
    };
}

// One model with a scripted speech and a scripted translation bundle on a single virtual clock. A
// test sets the fields, hands setup() to the code under test and moves time with settle() or the
// executor. The setups point into the rig, so it must not move or end before the work started from
// it.
struct InstallRig {
    AppModelTesting app;
    std::shared_ptr<ModelRef> modelRef = std::make_shared<ModelRef>(ModelRef{app.model});
    ScriptedBundle speech{app.executor, std::nullopt};
    ScriptedBundle translation{app.executor, std::nullopt};
    int reconfigurations = 0;
    bool translationFiles = false;
    // One gate serves every setup() of the rig. The download hooks and the sign-in task each get a
    // setup of their own, and this shared gate is how they learn of each other's installs.
    std::shared_ptr<InstallGate> gate = std::make_shared<InstallGate>();
    // Its token goes to the long-running tasks; a stop requested here is how a test ends them.
    std::stop_source root;

    // Each call builds a new value, but the executor, model, gate and counters behind it stay the
    // same, so several setups of one rig act on one state.
    InstallSetup setup() {
        InstallSetup setup;
        setup.executor = &app.executor;
        setup.modelRef = modelRef;
        setup.ensureSpeech = speech.ensure();
        setup.ensureTranslation = translation.ensure();
        setup.analytics = app.analytics;
        // A configuration that finds the model shows it ready.
        setup.reconfigureTranslation = [this](AppModel& model) {
            ++reconfigurations;
            Staging::set(translationOf(model).translationEngine, TranslationEngineState::ready());
        };
        // The flag is read when the function is called, so a test may still change it after the
        // setup was handed over.
        setup.translationInstalled = [this] { return translationFiles; };
        setup.gate = gate;
        return setup;
    }
    AppModel& model() { return *app.model; }
    // Draining lets whatever waits for the account react before the call returns; moving the clock
    // is left to the caller.
    void signIn() {
        app.account->setAccountState(AccountState::signedIn("Ada", "ada@example.com"));
        app.executor.drain();
    }
    void signOut() {
        app.account->setAccountState(AccountState::signedOut());
        app.executor.drain();
    }
    // Readiness is expressed by the list of missing models: empty means ready, and a single entry
    // is enough for not ready.
    void speechModelsReady(bool ready) {
        app.device->setSpeechModels(SpeechModelStatus{
            .name = "Speech",
            .missing = ready ? std::vector<std::string>{} : std::vector<std::string>{"asr"},
            .bytesOnDisk = 0,
            .optionalMissing = {}});
        app.executor.drain();
    }
    // Queued work goes first, since it may arm timers; then timers are fired one at a time, with a
    // drain after each, until none is left. An install of one scripted second thus runs from its
    // start to its result. Work that armed a new timer for ever would keep this loop from ending.
    void settle() {
        app.executor.drain();
        while (app.executor.advanceToNextTimer()) app.executor.drain();
    }
};

// Counts the installs that modelInstallTask starts, with a new rig for each case. In "sign out and
// in again" the launch gives the first install and the new sign-in the second, hence 2; with the
// setup marked done, the same steps give 0.
TEST(StartupTasks, TheInstallOnSignInRunsOncePerSignInWhileTheSetupIsNotDone) {
    enum class Step { signIn, signOut };
    struct Case {
        const char* name;
        bool signedInAtLaunch;
        bool setupDone;
        std::vector<Step> steps;
        int installs;
    };
    const std::vector<Case> cases = {
        {"signed in at launch", true, false, {}, 1},
        {"signed in while done", true, true, {}, 0},
        {"signed out at launch", false, false, {}, 0},
        {"a later sign-in", false, false, {Step::signIn}, 1},
        {"sign out and in again", true, false, {Step::signOut, Step::signIn}, 2},
        {"done, then out and in", true, true, {Step::signOut, Step::signIn}, 0},
        {"a sign-out alone", true, false, {Step::signOut}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallRig rig;
        // Signing in before the task is spawned is what makes this a launch with an account: the
        // task finds the state already there and sees no change to it.
        if (c.signedInAtLaunch) rig.signIn();
        if (c.setupDone) modelSetupOf(rig.model()).markModelsSetupDone(true);
        OrvoRuntime::spawn(modelInstallTask(rig.setup(), rig.root.get_token()), "install");
        // The first install has to end before the steps begin, so that a sign-out does not fall in
        // the middle of it and change what is counted.
        rig.settle();
        for (const auto step : c.steps) {
            step == Step::signIn ? rig.signIn() : rig.signOut();
            rig.settle();
        }
        EXPECT_EQ(rig.speech.calls, c.installs);
        // Each install ends with a new translation configuration.
        EXPECT_EQ(rig.reconfigurations, c.installs);
        // The settle after the stop lets the task finish. Signing out and in again is the sequence
        // that brought a second install above, so an unchanged count shows that the task no longer
        // follows the account.
        rig.root.request_stop();
        rig.settle();
        rig.signOut();
        rig.signIn();
        rig.settle();
        EXPECT_EQ(rig.speech.calls, c.installs) << "the stopped task still installed";
    }
}

// Runs installModels once per case. True and false settle the ending by themselves. With none, the
// account and the speech status decide: only a signed-in user whose device reports missing models
// gets the failure, while a signed-out user or a device without a status ends idle.
TEST(StartupTasks, AnInstallsOutcomeBecomesTheSetupStateAndTranslationIsConfiguredAfter) {
    const std::string failed(speechDownloadFailed);
    struct Case {
        const char* name;
        std::optional<bool> result;
        bool signedIn;
        std::optional<bool> speechReady;  // none: the device reports no status
        ModelSetup setup;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"installed",
         true,
         true,
         true,
         ModelSetup::idle(),
         {"model_download_finished(outcome=ok)"}},
        {"failed",
         false,
         true,
         true,
         ModelSetup::failed(failed),
         {"model_download_finished(outcome=failed)"}},
        {"nothing, signed out", std::nullopt, false, false, ModelSetup::idle(), {}},
        {"nothing, ready", std::nullopt, true, true, ModelSetup::idle(), {}},
        {"nothing, no status", std::nullopt, true, std::nullopt, ModelSetup::idle(), {}},
        {"nothing, not ready", std::nullopt, true, false, ModelSetup::failed(failed), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallRig rig;
        if (c.signedIn) rig.signIn();
        // An absent status is a case of its own and not the same as false: with no result, the
        // first ends idle and the second failed.
        if (c.speechReady)
            rig.speechModelsReady(*c.speechReady);
        else
            rig.app.device->setSpeechModels(std::nullopt);
        rig.speech.result = c.result;
        // Read after the account and the device were set up, so that only refreshes made during
        // the install count towards the two expected below.
        const auto refreshes = rig.app.device->refreshCount;
        std::vector<ModelSetup> seen;
        // Connected before the install is spawned, or the starting state would be missed. The
        // handler reads the state at the moment of each change, so `seen` holds the states in the
        // order the model went through them.
        connectChanged(rig.model(), [&](OrvoUI::Model::AppModelTopic topic) {
            if (topic == OrvoUI::Model::AppModelModelSetupTopic::modelSetup)
                seen.push_back(modelSetupOf(rig.model()).modelSetup.get());
        });
        OrvoRuntime::spawn(installModels(rig.setup(), {}), "install");
        rig.settle();
        // This has to stop the test on failure, because the next checks read the first two
        // elements.
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen.front(), ModelSetup::starting());
        // The installer's report reached the model on the main thread.
        EXPECT_EQ(seen[1], rig.speech.reports.front());
        EXPECT_EQ(modelSetupOf(rig.model()).modelSetup.get(), c.setup);
        // The count is 1 for failed and empty endings as well: translation is configured again
        // whatever became of the speech models.
        EXPECT_EQ(rig.reconfigurations, 1);
        EXPECT_GE(rig.app.device->refreshCount, refreshes + 2);
        // The log is filtered by prefix, so other events do not disturb the comparison. An install
        // that ended with none leaves no download event, even in the case where the model then
        // shows a failure.
        std::vector<std::string> events;
        for (const auto& text : rig.app.analytics->texts())
            if (text.starts_with("model_download")) events.push_back(text);
        EXPECT_EQ(events, c.events);
    }
}

// Follows the download box through a double press, a cancel with a press right behind it, and a
// later retry that is allowed to run.
TEST(StartupTasks, TheSpeechDownloadBoxStartsOneInstallAndNothingWhileACancelledOneEnds) {
    InstallRig rig;
    rig.signIn();
    // Success is scripted on purpose: if the cancel below did not reach the install, it would end
    // well and configure translation, and the expected 0 would not hold.
    rig.speech.result = true;
    installSpeechDownloadHooks(rig.model(), rig.setup());
    hooksOf(rig.model()).onDownloadSpeechFiles();
    // The second press comes before the executor has run anything, so the first one must have
    // claimed the box within its own call and not in queued work.
    hooksOf(rig.model()).onRetryModelDownload();
    rig.app.executor.drain();
    EXPECT_EQ(rig.speech.calls, 1);

    // The install is still in its one-second sleep, as no timer has been fired. The press that
    // follows the cancel arrives before the cancelled install has run its ending; it is dropped
    // and not kept for later, so the count is still 1 when all has settled.
    hooksOf(rig.model()).onCancelSpeechDownload();
    hooksOf(rig.model()).onDownloadSpeechFiles();
    rig.settle();
    EXPECT_EQ(rig.speech.calls, 1) << "a press while the cancelled install ended started one";
    // Cancelled: idle, and translation left as it was.
    EXPECT_EQ(modelSetupOf(rig.model()).modelSetup.get(), ModelSetup::idle());
    EXPECT_EQ(rig.reconfigurations, 0);

    // With the cancelled install gone, the box accepts a press again. This install runs to its
    // result and brings the first configuration, so the counts become 2 and 1.
    hooksOf(rig.model()).onRetryModelDownload();
    rig.settle();
    EXPECT_EQ(rig.speech.calls, 2);
    EXPECT_EQ(rig.reconfigurations, 1);
}

// The last report reaches the model after the install has ended; the
// ending stands, and nothing is left running (with folder import blocked).
TEST(StartupTasks, TryAgainEndsInTheStateTheDownloadReachedNotItsLastReport) {
    InstallRig rig;
    rig.signIn();
    // The bundle sends this report right before it returns, with no wait in between, so the report
    // on its way to the model and the ending of the install come as close together as they can.
    rig.speech.lastReports = {ModelSetup::finishing()};
    installSpeechDownloadHooks(rig.model(), rig.setup());
    rig.speech.result = false;
    hooksOf(rig.model()).onDownloadSpeechFiles();
    rig.settle();
    EXPECT_TRUE(modelSetupOf(rig.model()).modelSetup.get().isFailed());

    rig.speech.result = true;
    hooksOf(rig.model()).onRetryModelDownload();
    rig.settle();
    // Two calls show that the retry really ran, so the idle state has to come from the second
    // ending; the first one left the model failed.
    EXPECT_EQ(rig.speech.calls, 2);
    EXPECT_EQ(modelSetupOf(rig.model()).modelSetup.get(), ModelSetup::idle());
    EXPECT_FALSE(modelSetupOf(rig.model()).modelWorkRunning());
}

// Two starters compete for the speech bundle. The user's download starts at 0 and takes one
// second, the sign-in comes at 0.5, and the automatic install may only start once the first has
// ended at 1.
TEST(StartupTasks, TheInstallOnSignInNeverRunsBesideADownloadTheUserStarted) {
    InstallRig rig;
    rig.speech.result = std::nullopt;
    installSpeechDownloadHooks(rig.model(), rig.setup());
    OrvoRuntime::spawn(modelInstallTask(rig.setup(), rig.root.get_token()), "install");
    hooksOf(rig.model()).onDownloadSpeechFiles();
    rig.app.executor.drain();
    // Half of the scripted second, so the sign-in falls in the middle of the download.
    rig.app.executor.advance(0.5);
    rig.signIn();
    EXPECT_EQ(rig.speech.calls, 1) << "the automatic install did not wait";
    rig.settle();
    EXPECT_EQ(rig.speech.calls, 2);
    // The count of 2 would also be reached by overlapping installs; the mark of 1 shows that they
    // ran one after the other.
    EXPECT_EQ(rig.speech.mostAtOnce, 1);
    // Every install has to hand the gate back, or the next one would wait for a turn that never
    // comes.
    EXPECT_FALSE(rig.gate->busy());
}

TEST(StartupTasks, TranslationReportsShowAsDownloadingAndEachEndingLeavesItsState) {
    struct Report {
        ModelSetup report;
        std::optional<TranslationEngineState> shown;
    };
    // A start has no numbers yet, and finishing is shown as a full bar without byte counts. Idle
    // and failed give none because they are endings: the state shown then comes from the install's
    // result and not from a report.
    const std::vector<Report> reports = {
        {ModelSetup::downloading({.fraction = 0.25, .bytesWritten = 4, .totalBytes = 16}),
         TranslationEngineState::downloading(
             {.fraction = 0.25, .bytesWritten = 4, .totalBytes = 16})},
        {ModelSetup::starting(), TranslationEngineState::downloading({})},
        {ModelSetup::finishing(), TranslationEngineState::downloading(
                                      {.fraction = 1.0, .bytesWritten = {}, .totalBytes = {}})},
        {ModelSetup::idle(), std::nullopt},
        {ModelSetup::failed("x"), std::nullopt},
    };
    for (const auto& r : reports) EXPECT_EQ(translationProgress(r.report), r.shown);

    struct Ending {
        const char* name;
        std::optional<bool> result;
        bool filesThere;
        bool cancel;
        TranslationEngineState state;
        int reconfigurations;
    };
    // With no result the files decide: if they are there they are configured and shown ready, if
    // not the user is asked to sign in and nothing is configured. The cancelled case has both a
    // success and the files, so only the cancel can explain its needsDownload and its 0.
    const std::vector<Ending> endings = {
        {"installed", true, true, false, TranslationEngineState::ready(), 1},
        {"failed", false, false, false,
         TranslationEngineState::failed(std::string(translationDownloadFailed)), 1},
        {"nothing, files there", std::nullopt, true, false, TranslationEngineState::ready(), 1},
        {"nothing, no files", std::nullopt, false, false,
         TranslationEngineState::failed(std::string(translationNeedsSignIn)), 0},
        {"cancelled", true, true, true, TranslationEngineState::needsDownload(), 0},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        InstallRig rig;
        rig.translation.result = e.result;
        rig.translationFiles = e.filesThere;
        Staging::set(translationOf(rig.model()).translationEngine,
                     TranslationEngineState::needsDownload());
        installTranslationDownloadHooks(rig.model(), rig.setup());
        hooksOf(rig.model()).onDownloadTranslator();
        rig.app.executor.drain();
        // Only the kind is compared, since the progress inside it depends on the scripted report.
        EXPECT_EQ(translationOf(rig.model()).translationEngine.get().kind,
                  TranslationEngineState::Kind::downloading);
        // A press during the running download must be ignored; the single call counted after the
        // settle covers it.
        hooksOf(rig.model()).onDownloadTranslator();
        if (e.cancel) hooksOf(rig.model()).onCancelTranslationDownload();
        rig.settle();
        EXPECT_EQ(rig.translation.calls, 1);
        EXPECT_EQ(translationOf(rig.model()).translationEngine.get(), e.state);
        EXPECT_EQ(rig.reconfigurations, e.reconfigurations);
        // The box is free again.
        hooksOf(rig.model()).onDownloadTranslator();
        rig.settle();
        EXPECT_EQ(rig.translation.calls, 2);
    }
}

// Plays the same change, from missing models to ready ones, on two rigs: one whose watch is
// running and one whose root was stopped before.
TEST(StartupTasks, TheReadinessWatchMarksTheSetupDoneUntilTheRootEnds) {
    InstallRig rig;
    int written = 0;
    // A counter instead of a flag, so that a second write for the same change would be noticed.
    hooksOf(rig.model()).onModelsSetupDone = [&] { ++written; };
    rig.speechModelsReady(false);
    OrvoRuntime::spawn(readinessWatch(rig.app.executor, rig.modelRef, rig.root.get_token()),
                       "readiness");
    // Settling while a model is still missing gives the watch the chance to decide too early,
    // which the next check rules out.
    rig.settle();
    EXPECT_FALSE(modelSetupOf(rig.model()).modelsSetupDone.get());
    rig.speechModelsReady(true);
    EXPECT_TRUE(modelSetupOf(rig.model()).modelsSetupDone.get());
    EXPECT_EQ(written, 1);

    InstallRig stopped;
    stopped.speechModelsReady(false);
    OrvoRuntime::spawn(
        readinessWatch(stopped.app.executor, stopped.modelRef, stopped.root.get_token()),
        "readiness");
    // Stopping and settling before the models become ready lets the watch end first, so the later
    // change finds nobody to mark the setup done.
    stopped.root.request_stop();
    stopped.settle();
    stopped.speechModelsReady(true);
    EXPECT_FALSE(modelSetupOf(stopped.model()).modelsSetupDone.get());
}

TEST(StartupTasks, AWatchEndsWhenItsSourceIsDestroyed) {
    OrvoRuntime::ManualMainExecutor executor;
    // Held by pointer so that the test can destroy the gate while a wait on it is pending.
    auto gate = std::make_unique<InstallGate>();
    std::optional<bool> outcome;
    // The lambda captures nothing and gets what it needs as parameters, whose references the
    // coroutine keeps. The executor and the outcome are declared before it and outlive the wait;
    // the gate on purpose does not.
    auto watch = [](OrvoRuntime::MainExecutor& main, InstallGate& source,
                    std::optional<bool>& seen) -> QCoro::Task<void> {
        // The gate is used only to begin the wait. From then on the coroutine touches just the
        // task, which is why the gate may disappear while it is suspended.
        auto changed = nextChange(main, source, InstallGate::Topic::busy, {});
        seen = co_await std::move(changed);
    };
    OrvoRuntime::spawn(watch(executor, *gate, outcome), "watch");
    executor.drain();
    // This checks that the optional is empty, meaning the wait is still open; it says nothing
    // about a false inside it.
    EXPECT_FALSE(outcome);
    gate.reset();
    executor.drain();
    // The wait has ended with an actual false: the watch was told that its source is gone instead
    // of being left suspended.
    EXPECT_EQ(outcome, false);
}

TEST(StartupTasks, TheEndToEndAccountIsTakenOnlyWhenWholeAndLeavesTheProcess) {
    struct Case {
        const char* name;
        std::optional<std::string> username;
        std::optional<std::string> password;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"both", "ada@example.com", "correct horse", true},
        {"no password", "ada@example.com", std::nullopt, false},
        {"empty password", "ada@example.com", "", false},
        {"empty name", "", "correct horse", false},
        {"neither", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two values are placed both in this map and in the real environment of the process,
        // because the call has to remove them from both. HOME shows that other entries are left
        // alone.
        std::map<std::string, std::string> environment{{"HOME", "/home/ada"}};
        if (c.username) {
            environment["ORVO_REAL_E2E_USERNAME"] = *c.username;
            ::setenv("ORVO_REAL_E2E_USERNAME", c.username->c_str(), 1);
        }
        if (c.password) {
            environment["ORVO_REAL_E2E_PASSWORD"] = *c.password;
            ::setenv("ORVO_REAL_E2E_PASSWORD", c.password->c_str(), 1);
        }
        const auto taken = takeEndToEndCredentials(environment);
        ASSERT_EQ(taken.has_value(), c.taken);
        if (taken) {
            EXPECT_EQ(taken->username, *c.username);
            EXPECT_EQ(taken->password, *c.password);
        }
        // This holds in every case, also when nothing is taken: a name that came without a
        // password is removed as well.
        EXPECT_EQ(environment, (std::map<std::string, std::string>{{"HOME", "/home/ada"}}));
        // The removal matters to the loop too: each case sets only the variables it has, so one
        // left behind would still be in the process for the next case.
        EXPECT_EQ(std::getenv("ORVO_REAL_E2E_USERNAME"), nullptr);
        EXPECT_EQ(std::getenv("ORVO_REAL_E2E_PASSWORD"), nullptr);
    }
}

TEST(StartupTasks, AFailedDownloadNamesTheFirstModelsCause) {
    using OrvoUI::Model::SpeechModelItem;
    OrvoUI::Model::SpeechModelSources sources;
    // Without any item there is no cause to name, and the general text is used.
    EXPECT_EQ(speechFailureText(sources), std::string(speechDownloadFailed));
    SpeechModelItem installed;
    installed.name = "Speaker model";
    installed.state = SpeechModelItem::State::installed;
    installed.result = "installed";
    SpeechModelItem full;
    full.name = "Speech recognizer";
    full.state = SpeechModelItem::State::failed;
    full.result = "Not enough free space: 2.1 GB needed, 0.4 GB free";
    // The installed model comes first and is passed over, so the text names the first failed item
    // and not simply the first one. Its result follows the colon, and the full stop and the advice
    // about disk space are added to it.
    sources.items = {installed, full};
    EXPECT_EQ(speechFailureText(sources),
              "Couldn\u2019t download Speech recognizer: Not enough free space: 2.1 GB needed, "
              "0.4 GB free. Free some space on the disk, then try again.");
}

}  // namespace
}  // namespace Orvo
