#include "Orvo/TranslationWiring.h"

#include "Orvo/InProcessTranslator.h"
#include "Orvo/LocalM2M100Translator.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContextDiscovery.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include <cassert>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <variant>

namespace Orvo {

using OrvoUI::Model::AppModel;
using OrvoUI::Model::SampleDeviceStatus;
using OrvoUI::Model::TranslationEngineState;
using Request = OrvoUI::Model::TranslationCoordinator::Request;
using Results = TranslationWiring::Results;

// Kept on the heap so that queued closures can hold it weakly and notice that the wiring is gone,
// instead of capturing `this`. It has no lock of its own.
struct TranslationWiring::Shared {
    std::shared_ptr<LocalTranslationEngine> active;
};

namespace {

// A variable that is set but empty gives an empty string, not none; callers that treat the two
// alike must check for it themselves.
std::optional<std::string> environmentVariable(const TranslationWiring::Environment& environment,
                                               std::string_view name) {
    const auto found = environment.find(std::string(name));
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

// A failed load reaches the model through the engine's state report.
QCoro::Task<void> prepareQuietly(std::shared_ptr<LocalTranslationEngine> engine) {
    try {
        co_await engine->prepare();
    } catch (...) {
    }
}

// `engine` is taken by value so that the coroutine's frame keeps it alive across the await. An
// item's error becomes an empty result at the same position, so one refused text does not fail the
// batch; an exception from the engine does.
QCoro::Task<Results> translateWithEngine(std::shared_ptr<LocalTranslationEngine> engine,
                                         std::vector<Request> requests) {
    std::vector<LocalTranslationItem> items;
    items.reserve(requests.size());
    for (auto& request : requests)
        items.push_back(
            {std::move(request.text), std::move(request.source), std::move(request.target)});
    const std::vector<LocalTranslationEngine::Result> answers =
        co_await engine->translateBatch(std::move(items));
    Results results;
    results.reserve(answers.size());
    for (const auto& answer : answers) {
        if (const auto* text = std::get_if<std::string>(&answer))
            results.emplace_back(*text);
        else
            results.emplace_back(std::nullopt);
    }
    co_return results;
}

// A `failure` of "1" fails every request; any other value fails only the requests whose text
// contains it. With "bad", the text "a bad line" gets no result while "hello" gets the mock prefix
// and its own text.
QCoro::Task<Results> translateScripted(OrvoRuntime::MainExecutor& executor, int delayMS,
                                       std::optional<std::string> failure,
                                       std::vector<Request> requests) {
    // A cancelled sleep only shortens the delay; the batch is still answered, so its waiting
    // worker gets results.
    try {
        co_await executor.sleep(delayMS / 1000.0);
    } catch (const platform::CancellationError&) {
    }
    Results results;
    results.reserve(requests.size());
    for (const auto& request : requests) {
        const bool fails =
            failure && (*failure == "1" || request.text.find(*failure) != std::string::npos);
        if (fails)
            results.emplace_back(std::nullopt);
        else
            results.emplace_back(std::string(TranslationWiring::mockPrefix) + request.text);
    }
    co_return results;
}

// Where a worker waits for the main thread's answer.
struct Handoff {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    Results results;
    std::exception_ptr failure;

    void finish(Results value, std::exception_ptr error) {
        {
            std::lock_guard lock(mutex);
            // The first outcome wins. A batch that completes after `close` has already cancelled
            // its worker must not overwrite the stored failure, which the worker may be reading.
            if (done) return;
            done = true;
            results = std::move(value);
            failure = std::move(error);
        }
        ready.notify_all();
    }
};

// Posted work that is dropped unrun (the main loop ended) still releases
// its worker.
struct DroppedGuard {
    // Null once the posted work has started and taken the handoff over; the destructor then leaves
    // the outcome to the running batch.
    std::shared_ptr<Handoff> handoff;
    ~DroppedGuard() {
        if (handoff) handoff->finish({}, std::make_exception_ptr(platform::CancellationError()));
    }
};

}  // namespace

// Remembers the handoffs that workers are blocked on, so that closing can cancel them all. The
// references are weak because a finished batch needs no cancelling and should not be kept in
// memory by this list.
class TranslationWiring::Waiters {
  public:
    // False once closed.
    bool add(const std::shared_ptr<Handoff>& handoff) {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        // Finished batches are pruned on each add, which keeps the list from growing with the
        // number of batches ever run.
        std::erase_if(waiting_, [](const std::weak_ptr<Handoff>& w) { return w.expired(); });
        waiting_.push_back(handoff);
        return true;
    }
    void close() {
        std::vector<std::weak_ptr<Handoff>> waiting;
        {
            std::lock_guard lock(mutex_);
            // Closing and taking the list happen under one lock, so a concurrent `add` either
            // lands in the list cancelled below or is refused. The handoffs are finished after the
            // lock is released, so the two mutexes are not held together.
            closed_ = true;
            waiting.swap(waiting_);
        }
        for (const auto& weak : waiting) {
            if (const auto handoff = weak.lock())
                handoff->finish({}, std::make_exception_ptr(platform::CancellationError()));
        }
    }

  private:
    std::mutex mutex_;
    bool closed_ = false;
    std::vector<std::weak_ptr<Handoff>> waiting_;
};

namespace {

// Both ways out of the batch call `finish`. The exception is stored instead of escaping into the
// spawned task, and the worker rethrows it on its own thread.
QCoro::Task<void> runOnMain(TranslationWiring::AsyncBatch batch, std::vector<Request> requests,
                            std::shared_ptr<Handoff> handoff) {
    try {
        Results results = co_await batch(std::move(requests));
        handoff->finish(std::move(results), nullptr);
    } catch (...) {
        handoff->finish({}, std::current_exception());
    }
}

QCoro::Task<void> simulatedDownload(OrvoRuntime::MainExecutor& executor,
                                    std::weak_ptr<AppModel> weakModel,
                                    OrvoUI::Model::TranslationCoordinator::Engine kept) {
    try {
        co_await executor.sleep(TranslationWiring::simulatedDownloadSeconds);
    } catch (const platform::CancellationError&) {
    }
    const auto model = weakModel.lock();
    if (!model) co_return;
    // Asking for the download detached the model's engine, so the kept batch function is put back
    // before ready is reported; otherwise the model would be told it is ready with nothing to
    // translate with.
    translationOf(*model).setTranslateTexts(std::move(kept));
    if (auto* sample = dynamic_cast<SampleDeviceStatus*>(&deviceOf(*model)))
        sample->setTranslationFilesPresent(true);
    translationOf(*model).reportEngine(TranslationEngineState::ready());
}

}  // namespace

// The speech engine is captured by shared pointer and so lives at least as long as the in-process
// factory. An engine factory may return null, which lets the configuration move on to its next
// choice.
TranslationWiring::Factories TranslationWiring::standard(
    std::shared_ptr<OrvoEngine::SpeechEngine> engine) {
    return Factories{
        .inProcess =
            [engine](OrvoRuntime::MainExecutor& executor, const Environment& environment) {
                return std::shared_ptr<LocalTranslationEngine>(
                    InProcessTranslator::from(executor, environment, engine));
            },
        .helper =
            [](OrvoRuntime::MainExecutor& executor, const Environment& environment) {
                return std::shared_ptr<LocalTranslationEngine>(
                    LocalM2M100Translator::from(executor, environment));
            },
        .pressure =
            [](OrvoRuntime::MainExecutor& executor) {
                return std::shared_ptr<MemoryPressureSource>(
                    std::make_shared<SystemMemoryPressureSource>(executor));
            },
    };
}

TranslationWiring::TranslationWiring(OrvoRuntime::MainExecutor& executor, Factories factories)
    : executor_(executor),
      factories_(std::move(factories)),
      shared_(std::make_shared<Shared>()),
      waiters_(std::make_shared<Waiters>()) {}

TranslationWiring::~TranslationWiring() {
    // Workers may be blocked on batches that will not be answered any more. Closing wakes them
    // with a CancellationError, and since the batch functions share ownership of the waiters, a
    // call made after this point is refused the same way.
    waiters_->close();
}

std::shared_ptr<LocalTranslationEngine> TranslationWiring::activeTranslator() const {
    return shared_->active;
}

std::optional<std::int64_t> TranslationWiring::translatorFootprint() const {
    // The active engine is read and replaced without a lock, so this must stay on the main thread.
    executor_.assertMainThread("TranslationWiring::translatorFootprint");
    return shared_->active ? shared_->active->footprint() : std::nullopt;
}

TranslationEngineState TranslationWiring::engineState(LocalTranslationState state) {
    switch (state) {
        case LocalTranslationState::notLoaded:
            return TranslationEngineState::notLoaded();
        case LocalTranslationState::loading:
            return TranslationEngineState::loading();
        case LocalTranslationState::ready:
            return TranslationEngineState::ready();
        case LocalTranslationState::failed:
            // Leaves the switch for the shared return below, which also covers a value outside the
            // enumerators.
            break;
    }
    return TranslationEngineState::failed(std::string(failedMessage));
}

// Gives the default for a missing, empty, malformed or overflowing value and raises negatives to
// zero: "+250" gives 250, "-5" gives 0 and "250ms" gives the default.
int TranslationWiring::uiTestDelayMS(const std::optional<std::string>& value) {
    if (!value || value->empty()) return defaultUITestDelayMS;
    const char* begin = value->data();
    const char* end = begin + value->size();
    if (*begin == '+') ++begin;
    int parsed = 0;
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    if (error != std::errc() || stop != end || begin == end) return defaultUITestDelayMS;
    return std::max(parsed, 0);
}

TranslationWiring::AsyncBatch TranslationWiring::scriptedBatch(OrvoRuntime::MainExecutor& executor,
                                                               int delayMS,
                                                               std::optional<std::string> failure) {
    // The lambda is no coroutine itself; it passes copies to one that takes them by value, so a
    // running batch does not depend on the lambda's lifetime. The executor is held by reference
    // and must outlive both.
    return [&executor, delayMS, failure = std::move(failure)](std::vector<Request> requests) {
        return translateScripted(executor, delayMS, failure, std::move(requests));
    };
}

TranslationWiring::AsyncBatch TranslationWiring::engineBatch(
    std::shared_ptr<LocalTranslationEngine> engine) {
    return [engine = std::move(engine)](std::vector<Request> requests) {
        return translateWithEngine(engine, std::move(requests));
    };
}

// Turns an asynchronous batch into a blocking call for a worker thread. The worker registers a
// handoff, posts the work and sleeps until the batch, a dropped post or `close` finishes it; a
// failure is rethrown here.
OrvoUI::Model::TranslationCoordinator::Engine TranslationWiring::onMainThread(
    OrvoRuntime::MainExecutor& executor, AsyncBatch batch, std::shared_ptr<Waiters> waiters) {
    return [&executor, batch = std::move(batch),
            waiters = std::move(waiters)](const std::vector<Request>& requests) {
        // Waiting on the main thread for the main thread would never end.
        assert(!executor.isMainThread() && "a translation batch waits on a worker thread");
        auto handoff = std::make_shared<Handoff>();
        // Registering comes before posting, so there is no moment when a worker waits on a handoff
        // that `close` cannot reach.
        if (waiters && !waiters->add(handoff)) throw platform::CancellationError();
        auto guard = std::make_shared<DroppedGuard>();
        guard->handoff = handoff;
        // The requests are copied because `close` may release the worker, and with it the caller's
        // vector, while this closure is still queued. The shared guard keeps the closure copyable.
        executor.post([batch, requests, guard] {
            // Emptying the guard hands responsibility to the coroutine. Otherwise the guard would
            // cancel the batch as soon as this closure is destroyed, while the batch may still be
            // suspended.
            auto running = std::exchange(guard->handoff, nullptr);
            OrvoRuntime::spawn(runOnMain(batch, requests, std::move(running)), "translation batch");
        });
        // The closure must own the last reference. If this one stayed on the stack, dropping the
        // closure unrun would not destroy the guard, and the wait below would not end.
        guard.reset();
        std::unique_lock lock(handoff->mutex);
        // The predicate covers a batch that finished before the wait began, as well as spurious
        // wake-ups.
        handoff->ready.wait(lock, [&] { return handoff->done; });
        if (handoff->failure) std::rethrow_exception(handoff->failure);
        return std::move(handoff->results);
    };
}

void TranslationWiring::configureTranslation(AppModel& model, const Environment& environment,
                                             bool uiTesting, bool deliveryPending) {
    executor_.assertMainThread("TranslationWiring::configureTranslation");
    if (uiTesting) {
        configureScripted(model, environment);
        return;
    }
    std::shared_ptr<LocalTranslationEngine> engine;
    // The helper is tried only when there is no in-process factory or it gave no engine, so at
    // most one engine is configured.
    if (factories_.inProcess) engine = factories_.inProcess(executor_, environment);
    if (!engine && factories_.helper) engine = factories_.helper(executor_, environment);
    if (engine) {
        configureEngine(model, std::move(engine), environment);
        return;
    }
    // The engine and hooks of an earlier configuration stay as they are;
    // both setters below detach the model's engine themselves.
    if (deliveryPending)
        translationOf(model).reportEngine(TranslationEngineState::loading());
    else if (canDownloadTranslation_)
        translationOf(model).setTranslationNeedsDownload();
    else
        translationOf(model).setTranslationUnavailable(std::string(notInstalledMessage));
}

void TranslationWiring::configureEngine(AppModel& model,
                                        std::shared_ptr<LocalTranslationEngine> engine,
                                        const Environment& environment) {
    // Made active before its handler is installed, because reports from an engine that is not the
    // active one are discarded.
    setActiveTranslator(engine);
    const std::weak_ptr<AppModel> weakModel = weakOf(model);
    const std::weak_ptr<LocalTranslationEngine> weakEngine = engine;
    const std::weak_ptr<Shared> weakShared = shared_;

    // The posted work owns nothing: if the engine is gone by the time it runs, it does nothing.
    // The handler goes in before the load is started, so that the load's reports have somewhere to
    // go.
    executor_.post([&executor = executor_, weakEngine, weakShared, weakModel] {
        const auto engine = weakEngine.lock();
        if (!engine) return;
        // Reports come on the engine's side; each is applied on the main
        // thread while its engine is still the active one.
        engine->setStateHandler(
            [&executor, weakEngine, weakShared, weakModel](LocalTranslationState state) {
                executor.post([weakEngine, weakShared, weakModel, state] {
                    const auto reporting = weakEngine.lock();
                    const auto shared = weakShared.lock();
                    // Checked when the report is applied, not when it is sent: the engine may have
                    // been replaced while the report was queued, and a late "failed" from the old
                    // one must not mark the new one as failed.
                    if (!reporting || !shared || shared->active != reporting) return;
                    if (const auto model = weakModel.lock())
                        translationOf(*model).reportEngine(engineState(state));
                });
            });
        const auto model = weakModel.lock();
        if (model && translationOf(*model).autoTranslateTranscript.get())
            OrvoRuntime::spawn(prepareQuietly(engine), "translation prepare");
    });

    // This closure, the load hook and the batch function own the engine, so it lives as long as
    // the model holds one of them. The posted work and the unload hook refer to it weakly.
    translationsOf(model).setWarmUp(
        [engine] { OrvoRuntime::spawn(prepareQuietly(engine), "translation warm-up"); });

    // An explicit ORVO_TRANSLATION_BITS chose the engine's bits already.
    if (!environmentVariable(environment, "ORVO_TRANSLATION_BITS")) {
        // Only a variable that is absent leads here; one that is set but empty leaves the engine's
        // bits alone.
        executor_.post([weakEngine] {
            if (const auto engine = weakEngine.lock()) engine->setBits(8);
        });
    }

    translationOf(model).applyResidency();
    startTranslatorHousekeeping();

    hooksOf(model).onLoadTranslator = [engine] {
        OrvoRuntime::spawn(prepareQuietly(engine), "translation load");
    };
    // Unloading is queued, and an engine that has gone in the meantime needs none.
    hooksOf(model).onUnloadTranslator = [&executor = executor_, weakEngine] {
        executor.post([weakEngine] {
            if (const auto engine = weakEngine.lock()) engine->unload();
        });
    };
    translationOf(model).setTranslateTexts(onMainThread(executor_, engineBatch(engine), waiters_));
}

void TranslationWiring::configureScripted(AppModel& model, const Environment& environment) {
    auto failure = environmentVariable(environment, "ORVO_UITEST_TRANSLATION_FAIL");
    // An empty string is found in every text, so keeping it would fail every request; it counts as
    // not set.
    if (failure && failure->empty()) failure.reset();
    auto scripted = onMainThread(
        executor_,
        scriptedBatch(
            executor_,
            uiTestDelayMS(environmentVariable(environment, "ORVO_UITEST_TRANSLATION_DELAY_MS")),
            std::move(failure)),
        waiters_);
    translationOf(model).setTranslateTexts(scripted);
    // Clears the warm-up of an earlier engine, since the scripted batch has nothing to load.
    translationsOf(model).setWarmUp({});
    if (environmentVariable(environment, "ORVO_UITEST_TRANSLATION_MODEL") != "missing") {
        translationOf(model).reportEngine(TranslationEngineState::ready());
        return;
    }
    // Detaches the batch function set above, which is why the download hook keeps a copy to
    // restore later. A variable that is not set counts as installed and has returned already.
    translationOf(model).setTranslationNeedsDownload();
    if (auto* sample = dynamic_cast<SampleDeviceStatus*>(&deviceOf(model)))
        sample->setTranslationFilesPresent(false);
    hooksOf(model).onDownloadTranslator = [&executor = executor_, weakModel = weakOf(model),
                                           kept = std::move(scripted)] {
        OrvoRuntime::spawn(simulatedDownload(executor, weakModel, kept),
                           "simulated translation download");
    };
}

void TranslationWiring::setActiveTranslator(std::shared_ptr<LocalTranslationEngine> engine) {
    // Configuring again with the same engine must not unload it while it is in use.
    if (shared_->active == engine) return;
    auto previous = std::exchange(shared_->active, std::move(engine));
    // The new engine is already in place when the old one unloads, so the old one's remaining
    // state reports are ignored. The closure keeps the old engine alive until the unload has been
    // called.
    if (previous) executor_.post([previous] { previous->unload(); });
}

void TranslationWiring::startTranslatorHousekeeping() {
    if (!housekeeping_) {
        // Created once and kept across configurations. It asks for the active engine through the
        // callback each time, so it follows a replacement, and its weak reference yields null once
        // the wiring's shared block is gone.
        housekeeping_ = std::make_unique<TranslatorHousekeeping>(
            executor_,
            [weakShared =
                 std::weak_ptr<Shared>(shared_)]() -> std::shared_ptr<LocalTranslationEngine> {
                const auto shared = weakShared.lock();
                return shared ? shared->active : nullptr;
            },
            factories_.pressure ? factories_.pressure(executor_) : nullptr);
    }
    housekeeping_->start();
}

}  // namespace Orvo
