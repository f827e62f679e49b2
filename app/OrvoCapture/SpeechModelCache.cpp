/*
 * Loads voice activity, speaker and front-end models ahead of a recording and hands each one out
 * once. Every load is a Task filled by a thread of its own: the prepares put tasks into slots, the
 * takes move them out, and both wait on the task with mutex_ released, so the slots can be reached
 * while a load runs. That one mutex guards the slots, the thread list and finished_. Once
 * finishLoads has run, no new load starts, and a call that would need one throws
 * CancellationError.
 */
#include "OrvoCapture/SpeechModelCache.h"

#include "AudioCommon/DownloadContext.h"
#include "Error/Error.h"
#include "OrvoCapture/CaptureCondition.h"
#include "OrvoEngine/SpeechEngine.h"
#include "OrvoSpeech/Handoff.h"

#include <algorithm>
#include <condition_variable>
#include <exception>

namespace OrvoCapture {

using OrvoPipeline::UnifiedDiarizationComponents;
using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::SpeakerEngine;

namespace {

// A prepared load of the same key, else a fresh one; the slot is empty
// afterwards either way.
template <class Slot, class Key, class Start>
auto takeMatching(Slot& slot, const Key& key, Start&& start) {
    // When the slot holds another key, start() runs and the reset below drops the old task; its
    // thread holds the task too and runs to its end. If start() throws, the reset is not reached
    // and the slot keeps what it had.
    auto task = slot && slot->first == key ? slot->second : start();
    slot.reset();
    return task;
}

}  // namespace

// Runs loadFactory at once, so its errors come out of this call and not out of the returned
// function. The Handoff sits behind a shared_ptr because a std::function must be copyable, and so
// all copies of the factory draw on the same one.
DiarizerFactory loadDiarizer(
    DiarizerMode mode, bool offline,
    const std::function<DiarizerFactory(DiarizerMode, bool)>& loadFactory) {
    auto loaded =
        std::make_shared<OrvoSpeech::Handoff<DiarizerFactory>>(loadFactory(mode, offline));
    return [loaded]() -> std::shared_ptr<OrvoPipeline::Diarizer> {
        // The factory is taken out before it is called, so a call that throws uses it up as well.
        const std::optional<DiarizerFactory> factory = loaded->take();
        if (!factory)
            throw CaptureFailure(CaptureCondition::pipelineFailed("Diarizer already used"));
        return (*factory)();
    };
}

SpeechModelCache::Loads SpeechModelCache::Loads::system(
    std::shared_ptr<OrvoEngine::SpeechEngine> engine) {
    Loads loads;
    // Each lambda holds the engine by shared_ptr, so it lives as long as any copy of these loads,
    // including the copy a running load thread carries.
    loads.vad = [engine](bool offline) -> VADModel { return engine->loadVoiceModel(offline); };
    loads.diarizer = [engine](DiarizerMode mode, bool offline) {
        return loadDiarizer(mode, offline, [engine](DiarizerMode loaded, bool offlineOnly) {
            return loadFactory(loaded, *engine, offlineOnly);
        });
    };
    loads.unified = [engine](bool offline) { return engine->loadUnifiedDiarization(offline); };
    return loads;
}

// One load that any number of callers wait for; its outcome is kept.
template <class T>
struct SpeechModelCache::Task {
    std::mutex mutex;
    // The _any variant, because only it has a wait that takes a stop_token.
    std::condition_variable_any done;
    bool finished = false;
    std::optional<T> value;
    std::exception_ptr error;

    // Called once per load, with either a value or an error. All three fields change under the
    // lock, so a waiter that sees `finished` also sees the outcome; `finished` stays true, so a
    // later wait returns without blocking.
    void finish(std::optional<T> result, std::exception_ptr failure) {
        {
            std::lock_guard guard(mutex);
            value = std::move(result);
            error = std::move(failure);
            finished = true;
        }
        done.notify_all();
    }
    // The result, or the load's error; CancellationError when `stop` came first.
    T wait(std::stop_token stop) {
        std::unique_lock guard(mutex);
        // Gives the predicate's last value: a load that has finished is reported even when `stop`
        // was requested as well.
        if (!done.wait(guard, stop, [this] { return finished; })) {
            throw platform::CancellationError();
        }
        if (error) std::rethrow_exception(error);
        // A copy, as several callers may wait for one task. With no error stored, the value is
        // set.
        return *value;
    }
};

SpeechModelCache::SpeechModelCache(Loads loads) : loads_(std::move(loads)) {}

SpeechModelCache::~SpeechModelCache() {
    finishLoads();
}

// Can run twice, by a call and then from the destructor; the second pass finds threads_ empty.
void SpeechModelCache::finishLoads() {
    std::vector<std::jthread> threads;
    {
        std::lock_guard guard(mutex_);
        finished_ = true;
        // Moved out under the lock but joined after it, so other callers are not blocked during
        // the joins. finished_ is set under the same lock, so no start can add a thread that this
        // pass would miss.
        for (auto& entry : threads_) threads.push_back(std::move(entry.second));
        threads_.clear();
    }
    // All are stopped before the first is waited for; the jthreads join
    // their loads here.
    for (std::jthread& thread : threads) thread.request_stop();
}

// Needs mutex_ held, as it reads finished_ and changes threads_. The thread has its own share of
// the task, so the task stays valid after its slot is emptied.
template <class T>
std::shared_ptr<SpeechModelCache::Task<T>> SpeechModelCache::start(std::function<T()> load) {
    if (finished_) throw platform::CancellationError();
    // Threads of finished loads are joined on the way; they have nothing left to do.
    std::erase_if(threads_, [](const auto& entry) { return entry.first->load(); });
    auto task = std::make_shared<Task<T>>();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([task, ended, load = std::move(load)](std::stop_token stop) {
        // finishLoads ends the load's downloads, so that quitting never waits
        // out their pauses between tries.
        const AudioCommon::DownloadStopScope downloads(std::move(stop));
        // Whatever the load throws is kept for the waiters; an exception leaving the thread
        // function would end the process.
        try {
            task->finish(load(), nullptr);
        } catch (...) {
            task->finish(std::nullopt, std::current_exception());
        }
        // Set last, so that the join in a later start meets a thread with nothing left to run and
        // hardly holds up mutex_.
        ended->store(true);
    });
    threads_.emplace_back(std::move(ended), std::move(thread));
    return task;
}

SpeechModelCache::VADTask SpeechModelCache::startVAD(bool offline) {
    return start<VADModel>([load = loads_.vad, offline] { return load(offline); });
}

SpeechModelCache::DiarizerTask SpeechModelCache::startDiarizer(DiarizerMode mode, bool offline) {
    return start<DiarizerFactory>(
        [load = loads_.diarizer, mode, offline] { return load(mode, offline); });
}

SpeechModelCache::UnifiedTask SpeechModelCache::startUnified(bool offline) {
    return start<UnifiedDiarizationComponents>(
        [load = loads_.unified, offline] { return load(offline); });
}

SpeechModelCache::FrontEndTask SpeechModelCache::startFrontEnd(const CaptureFrontEnd& choice,
                                                               const FrontEndModels& models) {
    // Copies both arguments, since the load may outlast the caller's references.
    return start<FrontEndLoad>([models, choice] { return models.load(choice); });
}

void SpeechModelCache::prepareFrontEnd(const CaptureFrontEnd& choice, const FrontEndModels& models,
                                       std::stop_token stop) {
    FrontEndTask task;
    {
        std::lock_guard guard(mutex_);
        // An equal choice keeps its task, running or done, so repeated calls share one load. For
        // another choice, emplace replaces the older task.
        if (!frontEnd_ || !(frontEnd_->first == choice)) {
            frontEnd_.emplace(choice, startFrontEnd(choice, models));
        }
        task = frontEnd_->second;
    }
    task->wait(stop);
}

FrontEndLoad SpeechModelCache::takeFrontEnd(const CaptureFrontEnd& choice,
                                            const FrontEndModels& models, std::stop_token stop) {
    FrontEndTask task;
    {
        std::lock_guard guard(mutex_);
        task = takeMatching(frontEnd_, choice, [&] { return startFrontEnd(choice, models); });
    }
    return task->wait(stop);
}

void SpeechModelCache::prepare(SpeakerEngine engine, DiarizerMode mode, bool offline,
                               std::stop_token stop) {
    std::vector<VADTask> vads;
    DiarizerTask diarizer;
    UnifiedTask unified;
    {
        std::lock_guard guard(mutex_);
        while (vads_.size() < poolTarget) vads_.push_back(startVAD(offline));
        if (engine == SpeakerEngine::hybrid) {
            unified_.reset();
            if (!diarizer_ || diarizer_->first != mode) {
                diarizer_.emplace(mode, startDiarizer(mode, offline));
            }
        } else {
            diarizer_.reset();
            if (!unified_) unified_ = startUnified(offline);
        }
        // The copied handles are waited for outside the lock, so a take may empty a slot meanwhile
        // without disturbing the waits. With one pooled model left over, the loop above has added
        // one load and both are in this copy.
        vads = vads_;
        if (diarizer_) diarizer = diarizer_->second;
        unified = unified_;
    }
    try {
        for (const VADTask& task : vads) task->wait(stop);
        if (diarizer) diarizer->wait(stop);
        if (unified) unified->wait(stop);
    } catch (const platform::CancellationError&) {
        throw;  // nothing failed; what is held stays for the next request
    } catch (...) {
        // A failed load must never reach a recording from here. Only what
        // this call waited for goes; others may have put in newer loads.
        std::lock_guard guard(mutex_);
        std::erase_if(vads_, [&](const VADTask& task) {
            return std::find(vads.begin(), vads.end(), task) != vads.end();
        });
        // An equal handle means the slot still holds the load waited for. A slot that was emptied
        // or refilled meanwhile is left alone; with no diarizer on either side the reset does
        // nothing.
        if (diarizer_ ? diarizer_->second == diarizer : !diarizer) diarizer_.reset();
        if (unified_ == unified) unified_.reset();
        throw;
    }
}

UnifiedDiarizationComponents SpeechModelCache::takeUnified(bool offline, std::stop_token stop) {
    UnifiedTask task;
    {
        std::lock_guard guard(mutex_);
        // `offline` matters only for a fresh load; a prepared task is handed out as it was loaded.
        task = unified_ ? std::exchange(unified_, nullptr) : startUnified(offline);
    }
    return task->wait(stop);
}

SpeechModelCache::VADModel SpeechModelCache::takeVAD(bool offline, std::stop_token stop) {
    VADTask task;
    {
        std::lock_guard guard(mutex_);
        if (vads_.empty()) {
            task = startVAD(offline);
        } else {
            task = vads_.front();
            vads_.erase(vads_.begin());
        }
    }
    // A failed load throws here, after its handle has left the pool, so the next take does not
    // meet the same failure.
    return task->wait(stop);
}

DiarizerFactory SpeechModelCache::takeDiarizer(DiarizerMode mode, bool offline,
                                               std::stop_token stop) {
    DiarizerTask task;
    {
        std::lock_guard guard(mutex_);
        task = takeMatching(diarizer_, mode, [&] { return startDiarizer(mode, offline); });
    }
    return task->wait(stop);
}

// Leaves threads_ alone: the threads of running loads are joined by a later start or by
// finishLoads.
void SpeechModelCache::unload() {
    std::vector<VADTask> vads;
    std::optional<std::pair<DiarizerMode, DiarizerTask>> diarizer;
    UnifiedTask unified;
    std::optional<std::pair<CaptureFrontEnd, FrontEndTask>> frontEnd;
    {
        std::lock_guard guard(mutex_);
        vads.swap(vads_);
        diarizer.swap(diarizer_);
        unified.swap(unified_);
        frontEnd.swap(frontEnd_);
    }
    // Models held only here are freed now, outside the lock.
}

// Counts handles, not finished loads: one whose load still runs counts too.
SpeechModelCache::SpareCount SpeechModelCache::spareCount() const {
    std::lock_guard guard(mutex_);
    return {static_cast<int>(vads_.size()), diarizer_.has_value()};
}

SpeechModelCache::SpareSpeakers SpeechModelCache::spareSpeakers() const {
    std::lock_guard guard(mutex_);
    return {unified_ != nullptr, diarizer_.has_value()};
}

}  // namespace OrvoCapture
