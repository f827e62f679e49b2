/*
 * Loads the speech models between recordings, frees them again and publishes their state. Requests
 * such as warm, unload and endUse decide on the main thread and spawn coroutines that take turns
 * in one Chain, so full loads and unloads reach the loader one at a time, in the order asked for.
 * generation_ ties a finished load to its request, and results of older requests are dropped.
 * While models are loaded or loading, a memory pressure trigger or a polling coroutine watches the
 * system, and ready models that no recording uses are freed when pressure turns critical.
 */
#include "OrvoCapture/SpeechModelWarmup.h"

#include "Error/ExceptionTypeName.h"
#include "OrvoCapture/CaptureLog.h"
#include "OrvoCapture/FrontEndModels.h"
#include "OrvoCapture/SharedASR.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/EngineModule.h"

#include <cmath>
#include <coroutine>
#include <deque>
#include <exception>
#include <thread>
#include <utility>

namespace OrvoCapture {

using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::SpeakerEngine;
using OrvoUI::Model::SpeechModelState;

namespace {

// A load under way counts as having models, so warm does not start a second one for the same
// request and unload resets the state of a running one.
bool hasModels(const SpeechModelState& state) {
    return state.kind == SpeechModelState::Kind::ready ||
           state.kind == SpeechModelState::Kind::preparing;
}

// An exception_ptr can be inspected only by rethrowing it; `error` must not be null.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Loader work in the order it was asked for, on the main thread: a step
// waits for its turn and hands the turn on when it ends.
struct SpeechModelWarmup::Chain {
    // Also true between the post in Done and the resume of the next step.
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;

    // Takes a free chain without suspending; otherwise the coroutine queues and is resumed with
    // the turn already its own. `busy` and `waiting` have no lock, so all of this has to stay on
    // the main thread.
    struct Turn {
        Chain& chain;
        bool await_ready() const noexcept {
            if (chain.busy) return false;
            chain.busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { chain.waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };

    // Ends the current step, even when it ends by an exception.
    struct Done {
        OrvoRuntime::MainExecutor& executor;
        // Shared, so that the queue outlives the warm-up while steps are still running.
        std::shared_ptr<Chain> chain;
        ~Done() {
            if (chain->waiting.empty()) {
                chain->busy = false;
                return;
            }
            // The turn passes straight on; `busy` stays set.
            const std::coroutine_handle<> next = chain->waiting.front();
            chain->waiting.pop_front();
            // Posted, so the next step does not run inside this destructor. With step 1 running
            // and 2 and 3 queued, the end of 1 takes out 2 and leaves 3; a step 4 asked for before
            // 2 resumes finds `busy` set and queues behind 3.
            executor.post([next] { next.resume(); });
        }
    };
};

SpeechModelWarmup::Loader SpeechModelWarmup::Loader::system(
    const SystemCaptureOptions& options, std::shared_ptr<SharedASR> recognizer,
    std::shared_ptr<SpeechModelCache> cache, std::shared_ptr<OrvoEngine::SpeechEngine> engine,
    std::optional<std::filesystem::path> executable) {
    const bool offline = !options.allowModelDownload;
    const std::filesystem::path folder = SpeechModels::cacheDirectory(options.environment);
    const FrontEndModels frontEnd = FrontEndModels::system(folder, offline, std::move(engine));
    // The lambdas below capture by value, because they are called after this function has
    // returned.
    Loader loader;
    loader.missing = [options, folder, executable](SpeakerEngine engine) {
        std::vector<std::string> ids =
            SpeechModels::missing(SpeechModels::capture(engine, options.diarizer), folder);
        // With downloads allowed the loads fetch what is absent; a model this
        // build cannot run stays listed, so a recording is refused up front.
        if (options.allowModelDownload) {
            ids = SpeechModels::unavailable(SpeechModels::capture(engine, options.diarizer));
        }
        // Checked whatever the download setting; one entry in the list is enough for warm to
        // report the models unavailable.
        if (SpeechModels::kernelLibraryRequired() &&
            !SpeechModels::metallibPresent(executable, options.environment)) {
            ids.push_back("mlx.metallib");
        }
        return ids;
    };
    loader.load = [options, offline, recognizer, cache](const std::optional<std::string>& hint,
                                                        SpeakerEngine engine,
                                                        std::stop_token stop) {
        // The recognizer loads on a thread of its own while the cache
        // prepares; when one fails the other is stopped, and the error of the
        // recognizer comes first unless it only stopped because of the other.
        std::stop_source both;
        // Declared after `both`, so it is unregistered before the source it refers to is
        // destroyed.
        const std::stop_callback forward(stop, [&both] { both.request_stop(); });
        std::exception_ptr asrError;
        // The thread writes to locals of this function, which stay alive until the join below.
        std::jthread asr([&] {
            try {
                // The recognizer stays in the shared one, not here.
                (void)recognizer->transcriber(hint ? hint : options.language, offline,
                                              both.get_token());
            } catch (...) {
                asrError = std::current_exception();
                both.request_stop();
            }
        });
        std::exception_ptr cacheError;
        try {
            cache->prepare(SpeechModels::runnableEngine(engine), options.diarizer, offline,
                           both.get_token());
        } catch (...) {
            cacheError = std::current_exception();
            both.request_stop();
        }
        // asrError is written by the other thread and may be read only after this join.
        asr.join();
        // If the cache fails with a load error and thereby stops the recognizer, asrError is a
        // cancellation and cacheError is not, so the cache's error is thrown. When both are
        // cancellations, or both are real failures, the recognizer's goes first.
        if (asrError && !(cacheError && isCancellation(asrError) && !isCancellation(cacheError))) {
            std::rethrow_exception(asrError);
        }
        if (cacheError) std::rethrow_exception(cacheError);
    };
    loader.unload = [recognizer, cache] {
        recognizer->unload();
        cache->unload();
    };
    loader.loadFrontEnd = [cache, frontEnd](const CaptureFrontEnd& choice, std::stop_token stop) {
        try {
            cache->prepareFrontEnd(choice, frontEnd, stop);
        } catch (const platform::CancellationError&) {
            // Stopped waiting; the load goes on in the cache.
        }
    };
    return loader;
}

SpeechModelWarmup::SpeechModelWarmup(OrvoRuntime::MainExecutor& executor, Loader loader,
                                     QObject* parent)
    : QObject(parent),
      executor_(executor),
      loader_(std::move(loader)),
      chain_(std::make_shared<Chain>()) {}

// Asks the coroutines to stop but does not wait: they reach this object only through a QPointer,
// which is null once it is gone.
SpeechModelWarmup::~SpeechModelWarmup() {
    cancelJob();
    if (pressurePoll_) pressurePoll_->request_stop();
}

void SpeechModelWarmup::setState(SpeechModelState state) {
    // An equal state ends here, without a signal or a new look at the pressure.
    if (state == state_) return;
    const bool had = hasModels(state_);
    state_ = std::move(state);
    // Reads the figure only on the step from no models to some, such as notLoaded to preparing;
    // from preparing to ready the last one seen is kept.
    if (pressurePaths_ && !had && hasModels(state_)) {
        // While nothing was loaded nobody looked; pressure already under
        // way is not one that begins now.
        pressureCritical_ = memoryPressureCritical(*pressurePaths_);
    }
    // Has to follow the assignment, since it decides from state_.
    followPressure();
    emit changed(Topic::state);
}

void SpeechModelWarmup::setInUse(bool inUse) {
    if (inUse == isInUse_) return;
    isInUse_ = inUse;
    emit changed(Topic::isInUse);
}

// Only requests the stop; the load's coroutine ends later. warm and unload also raise generation_,
// so its result no longer counts.
void SpeechModelWarmup::cancelJob() {
    if (job_) job_->request_stop();
    job_.reset();
}

// Returns early when the models already fit: same hint, not stale, and ready or preparing. During
// a recording it only notes the hint, and the load is left to endUse.
void SpeechModelWarmup::warm(const std::optional<std::string>& languageHint) {
    executor_.assertMainThread();
    if (languageHint != languageHint_) stale_ = true;
    languageHint_ = languageHint;
    if (isInUse_) return;
    if (!stale_ && hasModels(state_)) return;

    const SpeakerEngine engine = frontEnd_.speakerEngine;
    const std::vector<std::string> missing = loader_.missing(engine);
    if (!missing.empty()) {
        // Raised here too, so that an older load cannot report ready over the unavailable state.
        ++generation_;
        cancelJob();
        setState(SpeechModelState::unavailable("Speech models not installed"));
        captureLog().info("speech models not preloaded: {} missing",
                          platform::pub(static_cast<long>(missing.size())));
        return;
    }
    // If load 4 still runs when this call starts load 5, the end of 4 finds generation_ at 5 and
    // loaded() ignores it.
    const std::int64_t generation = ++generation_;
    // Cleared at the start of the load, not at its end, so that a change arriving meanwhile marks
    // it stale again and the next warm loads anew.
    stale_ = false;
    setState(SpeechModelState::preparing());
    // An older load runs on; its completion no longer counts.
    job_.emplace();
    OrvoRuntime::spawn(runLoad(executor_, this, chain_, loader_, frontEnd_, languageHint, engine,
                               generation, job_->get_token()),
                       "speech model warm-up");
}

// Swallows every exception, so a front end that fails to load does not make the whole warm-up
// unavailable.
QCoro::Task<void> SpeechModelWarmup::runFrontEnd(OrvoRuntime::MainExecutor& executor, Loader loader,
                                                 CaptureFrontEnd frontEnd, std::stop_token stop) {
    try {
        // Named, not a temporary inside the co_await.
        std::function<void(std::stop_token)> work = [load = loader.loadFrontEnd,
                                                     frontEnd](std::stop_token token) {
            load(frontEnd, token);
        };
        co_await executor.runInBackground(std::move(work), stop);
    } catch (...) {
        // Stopped before it started; the front end reports its own problems.
    }
}

// Works on copies and a QPointer, so it can outlive the warm-up object.
QCoro::Task<void> SpeechModelWarmup::runLoad(OrvoRuntime::MainExecutor& executor,
                                             QPointer<SpeechModelWarmup> self,
                                             std::shared_ptr<Chain> chain, Loader loader,
                                             CaptureFrontEnd frontEnd,
                                             std::optional<std::string> hint, SpeakerEngine engine,
                                             std::int64_t generation, std::stop_token stop) {
    co_await Chain::Turn{*chain};
    // Made only once the turn is held, and hands it on at every exit from here.
    const Chain::Done done{executor, chain};
    // Read after the turn came, so the logged seconds leave out the wait for earlier steps.
    const double start = executor.now();
    // A source of its own, as the front end has to stop in two cases: when the job is stopped and
    // when the main load fails.
    std::stop_source frontStop;
    const std::stop_callback forward(stop, [&frontStop] { frontStop.request_stop(); });
    // Not awaited yet: a QCoro task starts running when it is called, so the front end loads
    // alongside the main models.
    QCoro::Task<void> front = runFrontEnd(executor, loader, frontEnd, frontStop.get_token());
    std::optional<std::string> errorType;
    std::optional<std::string> engineFailure;
    try {
        std::function<void(std::stop_token)> work = [load = loader.load, hint,
                                                     engine](std::stop_token token) {
            load(hint, engine, token);
        };
        co_await executor.runInBackground(std::move(work), stop);
    } catch (const OrvoEngine::EngineLoadError& error) {
        // The type name is for the log and the engine's text for the user; after other errors
        // engineFailure stays empty and loaded() uses a general sentence.
        errorType = platform::currentExceptionTypeName();
        engineFailure = error.userDescription();
    } catch (...) {
        errorType = platform::currentExceptionTypeName();
    }
    // Handled here because co_await is not allowed inside a catch block.
    if (errorType) frontStop.request_stop();
    // Awaited after a failure too, so the turn is not passed on while the front end step is still
    // running.
    co_await front;
    // Tested after the last suspension, as the object may have been destroyed during any of them.
    if (self) self->loaded(generation, errorType, engineFailure, executor.now() - start);
}

// Takes no stop token and no pointer to the warm-up, so a later request or the end of that object
// does not call it off.
QCoro::Task<void> SpeechModelWarmup::runUnload(OrvoRuntime::MainExecutor& executor,
                                               std::shared_ptr<Chain> chain, Loader loader) {
    co_await Chain::Turn{*chain};
    const Chain::Done done{executor, chain};
    std::function<void()> work = loader.unload;
    co_await executor.runInBackground(std::move(work));
}

void SpeechModelWarmup::loaded(std::int64_t generation, const std::optional<std::string>& errorType,
                               const std::optional<std::string>& engineFailure, double seconds) {
    if (generation != generation_) return;
    // The numbers match, so job_ belongs to this very load and can go.
    job_.reset();
    if (errorType) {
        stale_ = true;
        setState(SpeechModelState::unavailable(
            engineFailure.value_or("Couldn\u2019t load the speech models")));
        captureLog().error("speech models preload failed: {}", platform::pub(*errorType));
        return;
    }
    setState(SpeechModelState::ready());
    // Rounded down: 4.9 seconds are logged as 4.
    captureLog().info("speech models ready in {} s",
                      platform::pub(static_cast<long long>(std::floor(seconds))));
}

void SpeechModelWarmup::unload() {
    executor_.assertMainThread();
    ++generation_;
    cancelJob();
    stale_ = true;
    // An unavailable state is kept, since it tells why there are no models.
    if (hasModels(state_)) setState(SpeechModelState::notLoaded());
    // After the load it stopped, so nothing it loads outlives this.
    OrvoRuntime::spawn(runUnload(executor_, chain_, loader_), "speech model unload");
}

void SpeechModelWarmup::setKeepLoaded(bool keep) {
    if (keep == keepLoaded_) return;
    keepLoaded_ = keep;
    emit changed(Topic::keepLoaded);
    if (isInUse_) return;  // endUse applies it
    if (keep) {
        warm(languageHint_);
    } else {
        unload();
    }
}

void SpeechModelWarmup::setFrontEnd(const CaptureFrontEnd& frontEnd) {
    if (frontEnd == frontEnd_) return;
    // Compared before frontEnd_ is overwritten. Another speaker engine needs other models and thus
    // a full load; any other change only needs the front end loaded again.
    const bool engineChanged = frontEnd.speakerEngine != frontEnd_.speakerEngine;
    frontEnd_ = frontEnd;
    emit changed(Topic::frontEnd);
    if (engineChanged) {
        stale_ = true;
        // After notLoaded nothing starts, and the next warm reads the new choice. An unavailable
        // state does go on to warm, because the new engine may need models that are present.
        if (isInUse_ || !keepLoaded_ || state_.kind == SpeechModelState::Kind::notLoaded) return;
        warm(languageHint_);
        return;
    }
    if (isInUse_ || !keepLoaded_ || !hasModels(state_)) return;
    // Runs outside the chain and with an empty stop token, so cancelJob does not reach it.
    OrvoRuntime::spawn(runFrontEnd(executor_, loader_, frontEnd_, {}), "speech front-end warm-up");
}

void SpeechModelWarmup::installedModelsChanged(const std::optional<std::string>& languageHint) {
    // Nothing is lost by returning: beginUse has set stale_, and endUse loads anew or unloads.
    if (isInUse_) return;
    stale_ = true;
    // Withdraws the old verdict, which would otherwise stay on show when keepLoaded_ is off and no
    // warm follows.
    if (state_.kind == SpeechModelState::Kind::unavailable) setState(SpeechModelState::notLoaded());
    if (keepLoaded_) warm(languageHint);
}

// Does not look at keepLoaded_, so it loads on demand even when models are not kept between
// recordings.
void SpeechModelWarmup::ensureLoaded(const std::optional<std::string>& languageHint) {
    if (state_.kind == SpeechModelState::Kind::unavailable) stale_ = true;
    warm(languageHint);
}

void SpeechModelWarmup::beginUse() {
    setInUse(true);
    // The recording takes the prepared models out of the cache.
    stale_ = true;
}

void SpeechModelWarmup::endUse(const std::optional<std::string>& languageHint) {
    // Must come first, because warm returns early while isInUse_ is set.
    setInUse(false);
    if (keepLoaded_) {
        warm(languageHint);
    } else {
        unload();
    }
}

void SpeechModelWarmup::memoryPressure() {
    // A load in progress is left to finish; only ready models are freed.
    if (isInUse_ || state_.kind != SpeechModelState::Kind::ready) return;
    captureLog().info("critical memory pressure: freeing idle speech models");
    unload();
}

void SpeechModelWarmup::pressureSeen(bool critical) {
    // Acts on the rise, not on the level: the readings false, true, true, false, true call
    // memoryPressure at the second and the fifth.
    if (critical && !pressureCritical_) memoryPressure();
    pressureCritical_ = critical;
    followPressure();
}

void SpeechModelWarmup::pressureAlarm() {
    // Rung before the alarm was taken down.
    if (!trigger_) return;
    const bool critical = memoryPressureCritical(*pressurePaths_);
    // The alarm rang but the figures are not critical, so polling goes on for alarmLooks more
    // looks in case they still rise.
    if (!critical) alarmLooksLeft_ = alarmLooks;
    pressureSeen(critical);
}

void SpeechModelWarmup::pressureLook() {
    // Counted down before pressureSeen, whose followPressure ends the poll at zero if an alarm is
    // set and pressure is not critical: with 1 left, this look is the last.
    if (alarmLooksLeft_ > 0) --alarmLooksLeft_;
    pressureSeen(memoryPressureCritical(*pressurePaths_));
}

// Brings the trigger and the poll in line with the current state. It acts only on differences, so
// it may be called again at any time.
void SpeechModelWarmup::followPressure() {
    const bool loaded = pressurePaths_ && hasModels(state_);
    // Set once each time models come; where the kernel takes none, the
    // figures are looked at instead.
    if (loaded && !alarmTried_) {
        alarmTried_ = true;
        std::function<void()> fired = [&executor = executor_,
                                       self = QPointer<SpeechModelWarmup>(this)] {
            // Posted, so that pressureAlarm runs on the executor's thread wherever the trigger
            // calls from; `self` is tested there, when the call really happens.
            executor.post([self] {
                if (self) self->pressureAlarm();
            });
        };
        trigger_ = setTrigger_(std::move(fired));
    } else if (!loaded) {
        alarmTried_ = false;
        trigger_.reset();
        alarmLooksLeft_ = 0;
    }
    const bool alarmSet = trigger_ && !trigger_->ended();
    // With a working alarm, polling is needed only while pressure is critical, to see it end, or
    // while looks remain after a ring. Without one it runs for as long as there are models.
    const bool wanted = loaded && (!alarmSet || pressureCritical_ || alarmLooksLeft_ > 0);
    if (wanted == pressurePoll_.has_value()) return;
    if (!wanted) {
        pressurePoll_->request_stop();
        pressurePoll_.reset();
        return;
    }
    pressurePoll_.emplace();
    OrvoRuntime::spawn(watchPressure(executor_, this, pressurePoll_->get_token()),
                       "memory pressure watch");
}

void SpeechModelWarmup::watchMemoryPressure(MemoryPressurePaths paths, PressureTrigger trigger) {
    // Only the first call takes effect.
    if (pressurePaths_) return;
    setTrigger_ =
        trigger ? std::move(trigger) : [pressure = paths.pressure](std::function<void()> fired) {
            return MemoryPressureTrigger::open(pressure, std::move(fired));
        };
    // Pressure that was there before the watch began is not taken for a new rise.
    if (hasModels(state_)) pressureCritical_ = memoryPressureCritical(paths);
    pressurePaths_ = std::move(paths);
    followPressure();
}

QCoro::Task<void> SpeechModelWarmup::watchPressure(OrvoRuntime::MainExecutor& executor,
                                                   QPointer<SpeechModelWarmup> self,
                                                   std::stop_token stop) {
    while (self && !stop.stop_requested()) {
        try {
            co_await executor.sleep(pressurePollSeconds, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        if (!self) co_return;
        // The files are tiny; reading them here costs less than a hop.
        self->pressureLook();
    }
}

}  // namespace OrvoCapture
