/*
 * Runs the app's model downloads, launch sign-in and preloading as coroutines tied to the main
 * executor. A speech install starts from modelInstallTask or from a download hook, passes through
 * gatedInstall, which lets one run at a time when a gate is set, and ends in installModels; a
 * translation install has its own path without the gate. Progress is posted to the main thread,
 * and the model is looked up again after each wait because it may be gone by then. Waiting for a
 * change is built on ChangeAwaiter, which ends on a signal or a stop, whichever comes first.
 */
#include "Orvo/StartupTasks.h"

#include "Error/Error.h"
#include "OrvoAnalytics/AnalyticsEvent.h"
#include "OrvoBackend/Adapters/BackendServices.h"
#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include <cstdlib>
#include <utility>

namespace Orvo {

using namespace OrvoUI::Model;

namespace detail {

// Ends the wait exactly once, with topicChanged as its answer. A signal and a posted stop can both
// arrive: if the signal came first, the stop finds done set and returns, so the coroutine is not
// resumed a second time, which would be undefined behaviour.
void ChangeState::finish(bool topicChanged) {
    if (done) return;
    done = true;
    changed = topicChanged;
    QObject::disconnect(onChange);
    QObject::disconnect(onDestroyed);
    // Resumed from the queue: the signal's sender is still in its emit.
    executor->post([handle = handle] { handle.resume(); });
}

// Only stores what the wait needs; nothing is connected until the awaiter is awaited.
ChangeAwaiter::ChangeAwaiter(OrvoRuntime::MainExecutor& executor, Connect connect,
                             std::stop_token stop)
    : connect_(std::move(connect)), stop_(std::move(stop)) {
    state_->executor = &executor;
}

// Must run on the main thread, as finish() does, so that the state they share needs no lock.
void ChangeAwaiter::await_suspend(std::coroutine_handle<> handle) {
    state_->executor->assertMainThread("nextChange");
    state_->handle = handle;
    // A stop that came before the wait ends it without connecting. finish() only posts the
    // resumption, so the coroutine is fully suspended by the time it continues.
    if (stop_.stop_requested()) {
        state_->finish(false);
        return;
    }
    // Connected before the stop callback is made, because that callback runs at once in its
    // constructor if a stop has arrived meanwhile. It captures the shared state and not the
    // awaiter, so a posted ending stays valid after the awaiter is destroyed.
    connect_(state_);
    // A stop may come from any thread; the ending is decided on the main one.
    onStop_ = std::make_unique<std::stop_callback<std::function<void()>>>(
        stop_, std::function<void()>(
                   [state = state_] { state->executor->post([state] { state->finish(false); }); }));
}

}  // namespace detail

// Answers true when the caller now holds the gate and must call release(), false when it was
// stopped or the wait ended without a change.
QCoro::Task<bool> InstallGate::acquire(OrvoRuntime::MainExecutor& executor, std::stop_token stop) {
    executor.assertMainThread("InstallGate::acquire");
    // A loop, since one release can wake several waiters: the first to resume sets busy_, and the
    // others find it set and wait again. Nothing suspends between the last test and the set, so
    // two callers cannot both get through.
    while (busy_) {
        auto freed = nextChange(executor, *this, Topic::busy, stop);
        if (!co_await std::move(freed)) co_return false;
    }
    // The gate may have come free just before the stop, or never been busy; a stopped caller must
    // not take it.
    if (stop.stop_requested()) co_return false;
    busy_ = true;
    emit changed(Topic::busy);
    co_return true;
}

// Does nothing when the gate is already free, so listeners hear only real changes.
void InstallGate::release() {
    if (!busy_) return;
    busy_ = false;
    emit changed(Topic::busy);
}

namespace {

// Reports may come from a worker; each reaches the model on the main
// thread, in order.
std::function<void(const ModelSetup&)> postedReports(
    OrvoRuntime::MainExecutor& executor, std::shared_ptr<ModelRef> modelRef,
    std::function<void(AppModel&, const ModelSetup&)> apply) {
    // The executor is captured by reference and must outlive the returned function. The report is
    // copied into the posted task, since the caller's may be gone when it runs; without a model by
    // then it is dropped.
    return [&executor, modelRef = std::move(modelRef),
            apply = std::move(apply)](const ModelSetup& report) {
        executor.post([modelRef, apply, report] {
            if (const auto model = modelRef->get()) apply(*model, report);
        });
    };
}

void track(const InstallSetup& setup, OrvoAnalytics::AnalyticsEvent::DownloadOutcome outcome) {
    if (setup.analytics)
        setup.analytics->track(OrvoAnalytics::AnalyticsEvent::ModelDownloadFinished{outcome, {}});
}

QCoro::Task<void> gatedInstall(InstallSetup setup, std::stop_token stop) {
    // Taken out before setup is moved from, as the gate is still needed to release it afterwards.
    const auto gate = setup.gate;
    if (!gate) {
        co_await installModels(std::move(setup), stop);
        co_return;
    }
    OrvoRuntime::MainExecutor& executor = *setup.executor;
    // Stopped while another install runs: that one goes on showing its own
    // progress.
    if (!co_await gate->acquire(executor, stop)) co_return;
    // A failed install must free the gate too, or every later one would wait for good.
    try {
        co_await installModels(std::move(setup), stop);
    } catch (...) {
        gate->release();
        throw;
    }
    gate->release();
}

QCoro::Task<void> boxedSpeechInstall(InstallSetup setup, std::shared_ptr<DownloadBox> box) {
    co_await gatedInstall(std::move(setup), box->stop.get_token());
    // Cleared only once the install has ended, so after a cancel a new start is ignored until the
    // old run has wound down.
    box->running = false;
}

// The result has three cases: true for success, false for failure, and none, which equals neither
// and falls through to the last two branches. There an engine already installed is just
// reconfigured; otherwise the user is told to sign in.
QCoro::Task<void> translationInstall(InstallSetup setup, std::stop_token stop) {
    auto progress = postedReports(*setup.executor, setup.modelRef,
                                  [](AppModel& model, const ModelSetup& report) {
                                      if (auto state = translationProgress(report))
                                          translationOf(model).reportEngine(std::move(*state));
                                  });
    const auto result = co_await setup.ensureTranslation(std::move(progress), stop);
    const auto model = setup.modelRef->get();
    if (!model) co_return;
    // Tested before the result, so that a cancelled download goes back to being offered instead of
    // showing as failed.
    if (stop.stop_requested()) {
        translationOf(*model).reportEngine(TranslationEngineState::needsDownload());
        co_return;
    }
    const auto reconfigure = [&] {
        if (setup.reconfigureTranslation) setup.reconfigureTranslation(*model);
    };
    if (result == true) {
        reconfigure();
    } else if (result == false) {
        // Reconfigured first, so that the failure is the last state reported here.
        reconfigure();
        translationOf(*model).reportEngine(
            TranslationEngineState::failed(std::string(translationDownloadFailed)));
    } else if (setup.translationInstalled && setup.translationInstalled()) {
        reconfigure();
    } else {
        translationOf(*model).reportEngine(
            TranslationEngineState::failed(std::string(translationNeedsSignIn)));
    }
}

QCoro::Task<void> boxedTranslationInstall(InstallSetup setup, std::shared_ptr<DownloadBox> box) {
    co_await translationInstall(std::move(setup), box->stop.get_token());
    box->running = false;
}

// Starts `run` unless the box holds a task.
template <class Run>
std::function<void()> boxed(std::shared_ptr<DownloadBox> box, Run run, const char* label) {
    // The hook made here is copyable and its copies share one box, so together they start at most
    // one run.
    return [box = std::move(box), run = std::move(run), label] {
        if (box->running) return;
        // Both fields are set before the spawn because the task may begin at once and reads its
        // token from the box. The stop source is new each time, since one that was asked to stop
        // stays so and would cancel the next run immediately.
        box->running = true;
        box->stop = std::stop_source();
        OrvoRuntime::spawn(run(box), label);
    };
}

}  // namespace

// Idle and failed give none because they are endings, which translationInstall reports itself from
// the result. Finishing shows as a full bar (fraction 1.0) and starting as a download without
// figures.
std::optional<TranslationEngineState> translationProgress(const ModelSetup& report) {
    switch (report.kind) {
        case ModelSetup::Kind::downloading:
            return TranslationEngineState::downloading(report.progress);
        case ModelSetup::Kind::starting:
            return TranslationEngineState::downloading({});
        case ModelSetup::Kind::finishing:
            return TranslationEngineState::downloading(
                DownloadProgress{.fraction = 1.0, .bytesWritten = {}, .totalBytes = {}});
        case ModelSetup::Kind::idle:
        case ModelSetup::Kind::failed:
            break;
    }
    return std::nullopt;
}

std::string speechFailureText(const OrvoUI::Model::SpeechModelSources& sources) {
    return OrvoUI::Model::failureMessage(sources).value_or(std::string(speechDownloadFailed));
}

// Reports starting, awaits the download, then settles on idle or failed. Except after a stop or
// when the model has gone, it ends by reconfiguring translation whatever the result.
QCoro::Task<void> installModels(InstallSetup setup, std::stop_token stop) {
    {
        const auto model = setup.modelRef->get();
        if (!model) co_return;
        modelSetupOf(*model).reportSetup(ModelSetup::starting());
        deviceOf(*model).refresh();
    }
    // A report posted before the install ended may reach the model after
    // its ending: it would put back a running step (say "Finishing…") over
    // the state the install reached, so reports stop counting there.
    auto reporting = std::make_shared<bool>(true);
    auto progress = postedReports(*setup.executor, setup.modelRef,
                                  [reporting](AppModel& model, const ModelSetup& report) {
                                      if (*reporting) modelSetupOf(model).reportSetup(report);
                                  });
    const auto result = co_await setup.ensureSpeech(std::move(progress), stop);
    *reporting = false;
    const auto model = setup.modelRef->get();
    if (!model) co_return;
    // Tested before the result, so a cancel ends as idle, with no failure shown and no outcome
    // tracked.
    if (stop.stop_requested()) {
        modelSetupOf(*model).reportSetup(ModelSetup::idle());
        co_return;
    }
    using Outcome = OrvoAnalytics::AnalyticsEvent::DownloadOutcome;
    if (result == true) {
        track(setup, Outcome::ok);
        // Only a capture session can be told of the new models; another kind of live session is
        // passed over.
        if (auto* capture = dynamic_cast<OrvoCapture::CaptureLiveSession*>(&liveOf(*model)))
            capture->installedModelsChanged();
        deviceOf(*model).refresh();
        modelSetupOf(*model).reportSetup(ModelSetup::idle());
    } else if (result == false) {
        track(setup, Outcome::failed);
        deviceOf(*model).refresh();
        modelSetupOf(*model).reportSetup(
            ModelSetup::failed(speechFailureText(modelSetupOf(*model).speechModelSources.get())));
    } else {
        // No result is not tracked as an outcome. It counts as a failure only when the user is
        // signed in and the device reports speech models that are not ready: signed out, or with
        // no report, it ends as idle.
        deviceOf(*model).refresh();
        const auto speech = deviceOf(*model).speechModels();
        if (!accountOf(*model).isSignedIn() || !speech || speech->isReady())
            modelSetupOf(*model).reportSetup(ModelSetup::idle());
        else
            modelSetupOf(*model).reportSetup(ModelSetup::failed(std::string(speechDownloadFailed)));
    }
    if (setup.reconfigureTranslation) setup.reconfigureTranslation(*model);
}

// Checks readiness first and then after each change, so models that were ready before the watch
// began are noticed too. It goes on watching after that, until stopped or the model or device is
// gone.
QCoro::Task<void> readinessWatch(OrvoRuntime::MainExecutor& executor,
                                 std::shared_ptr<ModelRef> modelRef, std::stop_token stop) {
    while (!stop.stop_requested()) {
        DeviceStatus* device = nullptr;
        {
            const auto model = modelRef->get();
            if (!model) co_return;
            const auto speech = deviceOf(*model).speechModels();
            if (speech && speech->isReady()) modelSetupOf(*model).markModelsSetupDone(false);
            device = &deviceOf(*model);
        }
        // The model is not held while waiting; its device going ends the
        // wait.
        auto changed = nextChange(executor, *device, DeviceStatus::Topic::speechModels, stop);
        if (!co_await std::move(changed)) co_return;
    }
}

// Installs at launch for a user already signed in, then on each later sign-in it sees, as long as
// the setup is not marked done.
QCoro::Task<void> modelInstallTask(InstallSetup setup, std::stop_token stop) {
    if (stop.stop_requested()) co_return;
    bool signedIn = false;
    bool install = false;
    {
        const auto model = setup.modelRef->get();
        if (!model) co_return;
        signedIn = accountOf(*model).isSignedIn();
        install = signedIn && !modelSetupOf(*model).modelsSetupDone.get();
    }
    while (true) {
        // Passes a copy of setup, as a later round of the loop may need it again.
        if (install) co_await gatedInstall(setup, stop);
        AccountService* account = nullptr;
        {
            const auto model = setup.modelRef->get();
            if (!model) co_return;
            account = &accountOf(*model);
        }
        auto changed = nextChange(*setup.executor, *account, AccountService::Topic::state, stop);
        if (!co_await std::move(changed)) co_return;
        const auto model = setup.modelRef->get();
        if (!model) co_return;
        const bool now = accountOf(*model).isSignedIn();
        // Only the step from signed out to signed in installs: false then true does, while true
        // then true, some other change of the account state, does not.
        const bool was = std::exchange(signedIn, now);
        install = !was && now && !modelSetupOf(*model).modelsSetupDone.get();
    }
}

// Download, retry and cancel share one box: a retry during a running download does nothing, and
// cancel reaches whichever of the two started the run.
void installSpeechDownloadHooks(AppModel& model, InstallSetup setup) {
    auto box = std::make_shared<DownloadBox>();
    auto download = boxed(
        box,
        [setup](std::shared_ptr<DownloadBox> running) {
            return boxedSpeechInstall(setup, std::move(running));
        },
        "speech model download");
    hooksOf(model).onDownloadSpeechFiles = download;
    hooksOf(model).onRetryModelDownload = download;
    hooksOf(model).onCancelSpeechDownload = [box] {
        if (box->running) box->stop.request_stop();
    };
}

// Has a box of its own, so translation and speech downloads are started and cancelled
// independently.
void installTranslationDownloadHooks(AppModel& model, InstallSetup setup) {
    auto box = std::make_shared<DownloadBox>();
    hooksOf(model).onDownloadTranslator = boxed(
        box,
        [setup](std::shared_ptr<DownloadBox> running) {
            return boxedTranslationInstall(setup, std::move(running));
        },
        "translation model download");
    hooksOf(model).onCancelTranslationDownload = [box] {
        if (box->running) box->stop.request_stop();
    };
}

// Removes both variables from the map and from the process environment even when it answers none,
// so child processes started later do not inherit them. With a name but an empty password, for
// example, both are gone and there is no sign-in. As unsetenv changes the whole process, call this
// before other threads read the environment.
std::optional<EndToEndCredentials> takeEndToEndCredentials(
    std::map<std::string, std::string>& environment) {
    std::optional<std::string> found[2];
    const char* names[2] = {"ORVO_REAL_E2E_USERNAME", "ORVO_REAL_E2E_PASSWORD"};
    for (int i = 0; i < 2; ++i) {
        if (const auto entry = environment.find(names[i]); entry != environment.end()) {
            found[i] = std::move(entry->second);
            environment.erase(entry);
        }
        ::unsetenv(names[i]);
    }
    if (!found[0] || !found[1] || found[0]->empty() || found[1]->empty()) return std::nullopt;
    return EndToEndCredentials{std::move(*found[0]), std::move(*found[1])};
}

// The account's start has to finish before the sign-in begins. The backend is held by value, which
// keeps it alive across both waits.
QCoro::Task<void> launchTask(std::shared_ptr<OrvoBackend::Adapters::BackendServices> backend,
                             std::optional<EndToEndCredentials> credentials) {
    const auto account = backend->account();
    co_await account->start();
    // Nothing is logged: the account model shows how the sign-in went.
    if (credentials) co_await account->signIn(credentials->username, credentials->password);
}

QCoro::Task<void> preloadTask(OrvoRuntime::MainExecutor& executor,
                              std::weak_ptr<OrvoCapture::CaptureLiveSession> session, double delay,
                              std::stop_token stop) {
    try {
        co_await executor.sleep(delay, stop);
    } catch (const platform::CancellationError&) {
    }
    // Held weakly during the delay, so a pending preload does not keep a closed session alive; if
    // it has gone, there is nothing to preload.
    if (const auto live = session.lock()) live->preloadModels();
}

}  // namespace Orvo
