#include "OrvoCapture/SharedASR.h"

#include "AudioCommon/DownloadContext.h"
#include "Error/Error.h"

#include <cassert>
#include <condition_variable>
#include <exception>
#include <future>

namespace OrvoCapture {

using OrvoPipeline::Transcriber;

// One load: its result, and a flag waiters can wait for with a stop token.
struct SharedASR::Task {
    std::shared_future<std::shared_ptr<Transcriber>> result;
    std::mutex mutex;
    std::condition_variable_any done;
    bool finished = false;

    bool isFinished() {
        std::lock_guard guard(mutex);
        return finished;
    }
    // False when `stop` came first.
    bool wait(std::stop_token stop) {
        std::unique_lock guard(mutex);
        return done.wait(guard, stop, [this] { return finished; });
    }
    // The transcriber of a finished load, or null when it failed.
    std::shared_ptr<Transcriber> valueOrNull() {
        try {
            return result.get();
        } catch (...) {
            return nullptr;
        }
    }
};

SharedASR::SharedASR(Load load) : load_(std::move(load)) {
    assert(load_ && "the shared recognizer needs a loader");
}

std::shared_ptr<SharedASR> SharedASR::make(Load load) {
    return std::shared_ptr<SharedASR>(new SharedASR(std::move(load)));
}

SharedASR::~SharedASR() = default;  // the jthreads join their loads

void SharedASR::startLoad(const std::string& key, const std::optional<std::string>& language,
                          bool offline, std::shared_ptr<Transcriber> previous,
                          std::vector<std::jthread>& finished) {
    if (finished_) throw platform::CancellationError();
    // Threads of finished loads are joined by the caller, outside the lock.
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (it->first->isFinished()) {
            finished.push_back(std::move(it->second));
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    auto task = std::make_shared<Task>();
    std::promise<std::shared_ptr<Transcriber>> promise;
    task->result = promise.get_future().share();
    std::jthread thread([load = load_, language, offline, previous = std::move(previous), task,
                         promise = std::move(promise)](std::stop_token stop) mutable {
        // finishLoads ends the load's downloads, so that quitting never waits
        // out their pauses between tries.
        const AudioCommon::DownloadStopScope downloads(std::move(stop));
        // The previous recognizer goes before the next one takes memory.
        if (previous) previous->release();
        previous.reset();
        try {
            promise.set_value(load(language, offline));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        {
            std::lock_guard guard(task->mutex);
            task->finished = true;
        }
        task->done.notify_all();
    });
    threads_.emplace_back(task, std::move(thread));
    loading_ = Loading{key, std::move(task)};
}

std::shared_ptr<Transcriber> SharedASR::acquire(const std::optional<std::string>& requested,
                                                bool offline, std::stop_token stop, bool hold) {
    // "auto" asks the recognizer to detect the language, like no language.
    const std::optional<std::string> language =
        requested && *requested == "auto" ? std::nullopt : requested;
    const std::string key = language.value_or("auto");
    std::vector<std::jthread> finished;
    std::unique_lock lock(mutex_);
    while (true) {
        if (loading_ && loading_->key == key) {
            std::shared_ptr<Task> task = loading_->task;
            if (task->isFinished() && !task->valueOrNull()) {
                // A failure whose requests all stopped waiting: load afresh.
                loading_.reset();
                continue;
            }
            lock.unlock();
            if (!task->wait(stop)) throw platform::CancellationError();
            std::shared_ptr<Transcriber> transcriber;
            try {
                transcriber = task->result.get();
            } catch (...) {
                lock.lock();
                if (loading_ && loading_->task == task) loading_.reset();
                throw;
            }
            lock.lock();
            const bool current = loading_ && loading_->task == task;
            if (!hold) return transcriber;
            // Released, unloaded or replaced meanwhile: a recording must not
            // get a recognizer on its way out.
            if (!current) continue;
            ++holders_[transcriber.get()];
            return transcriber;
        }
        if (loading_) {
            std::shared_ptr<Task> other = loading_->task;
            if (!other->isFinished()) {
                lock.unlock();
                if (!other->wait(stop)) throw platform::CancellationError();
                lock.lock();
                continue;
            }
            // A failure of the other language's load is ignored; a recognizer
            // a recording still holds is unloaded when it is given back.
            std::shared_ptr<Transcriber> previous = other->valueOrNull();
            if (previous && holders_.count(previous.get()) != 0) previous.reset();
            startLoad(key, language, offline, std::move(previous), finished);
            continue;
        }
        startLoad(key, language, offline, nullptr, finished);
    }
}

std::shared_ptr<Transcriber> SharedASR::transcriber(const std::optional<std::string>& language,
                                                    bool offline, std::stop_token stop) {
    return acquire(language, offline, std::move(stop), false);
}

std::shared_ptr<SharedTranscriber> SharedASR::sharedTranscriber(
    const std::optional<std::string>& language, bool offline, std::stop_token stop) {
    std::shared_ptr<Transcriber> inner = acquire(language, offline, std::move(stop), true);
    return std::shared_ptr<SharedTranscriber>(
        new SharedTranscriber(std::move(inner), shared_from_this()));
}

void SharedASR::release(const std::shared_ptr<Transcriber>& transcriber) {
    if (!transcriber) return;
    std::unique_lock lock(mutex_);
    while (true) {
        if (holders_.count(transcriber.get()) != 0) return;  // a recording still uses it
        if (!loading_) break;
        std::shared_ptr<Task> task = loading_->task;
        if (!task->isFinished()) {
            lock.unlock();
            task->wait({});
            lock.lock();
            continue;
        }
        if (task->valueOrNull() == transcriber) loading_.reset();
        break;
    }
    lock.unlock();
    transcriber->release();
}

void SharedASR::unload() {
    std::shared_ptr<Task> task;
    {
        std::lock_guard guard(mutex_);
        if (!loading_) return;
        task = std::move(loading_->task);
        loading_.reset();
    }
    task->wait({});
    std::shared_ptr<Transcriber> transcriber = task->valueOrNull();
    if (!transcriber) return;
    {
        // A recording that took it before the unload keeps it: it is
        // unloaded when the recording gives it back.
        std::lock_guard guard(mutex_);
        if (holders_.count(transcriber.get()) != 0) return;
    }
    transcriber->release();
}

void SharedASR::finishLoads() {
    std::vector<std::pair<std::shared_ptr<Task>, std::jthread>> running;
    {
        std::lock_guard guard(mutex_);
        finished_ = true;
        running.swap(threads_);
    }
    // All are stopped before the first is waited for; they are joined here,
    // outside the lock: a load's end takes none.
    for (auto& entry : running) entry.second.request_stop();
}

void SharedASR::dropHold(const std::shared_ptr<Transcriber>& transcriber, bool unload) {
    {
        std::lock_guard guard(mutex_);
        auto held = holders_.find(transcriber.get());
        assert(held != holders_.end() && "a hold to drop");
        if (--held->second == 0) holders_.erase(held);
    }
    if (unload) release(transcriber);
}

SharedTranscriber::SharedTranscriber(std::shared_ptr<Transcriber> inner,
                                     std::shared_ptr<SharedASR> owner)
    : inner_(std::move(inner)), owner_(std::move(owner)) {}

SharedTranscriber::~SharedTranscriber() {
    if (!released_.exchange(true)) owner_->dropHold(inner_, false);
}

std::string SharedTranscriber::transcribe(const OrvoDomain::AudioSegment& segment,
                                          const OrvoPipeline::TranscriptionContext& context,
                                          std::stop_token stop) {
    return inner_->transcribe(segment, context, std::move(stop));
}

void SharedTranscriber::release() {
    if (!released_.exchange(true)) owner_->dropHold(inner_, true);
}

}  // namespace OrvoCapture
