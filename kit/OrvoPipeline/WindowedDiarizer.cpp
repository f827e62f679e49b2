/*
 * Cuts a spooled track at quiet points, diarizes the pieces on one worker thread and merges the
 * answers into a single list ordered by time. push() appends to the spool and, when incremental,
 * queues the blocks whose end can no longer move. finish() computes the borders afresh, waits for
 * the queue to drain, diarizes whatever has no result yet and links speakers in track order.
 * Caller and worker meet only in Background, under its mutex; the spool and the cuts stay on the
 * caller's side. cancel() closes the queue for good, after which finish() throws.
 */
#include "OrvoPipeline/WindowedDiarizer.h"

#include "Error/Error.h"
#include "Error/ProgrammingError.h"
#include "Log/Log.h"
#include "OrvoPipeline/SpeakerLinker.h"

#include <pthread.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <limits>
#include <mutex>
#include <set>

namespace OrvoPipeline {

using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;

namespace {

const platform::Logger& windowedLogger() {
    static const platform::Logger instance("orvo.pipeline", "finalpass");
    return instance;
}

constexpr std::int64_t quietWindow = 1600;  // 100 ms

// Runs in the initializer list, so a bad config stops the process before a spool is made. Both
// lengths are truncated to whole samples as samplesOf() does: with a 5 s search a 10 s block is
// refused, because 160000 is not greater than 2 * 80000.
const WindowedDiarizer::Config& checked(const WindowedDiarizer::Config& config) {
    const double block = config.blockSeconds * WindowedDiarizer::sampleRate;
    const double search = config.boundarySearchSeconds * WindowedDiarizer::sampleRate;
    // Also keeps every border strictly after the one before it.
    platform::precondition(
        search >= 0 && std::trunc(block) > 2 * std::trunc(search),
        "WindowedDiarizer: blockSeconds must exceed twice a non-negative boundarySearchSeconds");
    return config;
}

}  // namespace

// The worker's queue and the results of background blocks: the only state
// shared with the worker thread, which the diarizer owns and joins.
struct WindowedDiarizer::Background {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool closed = false;
    std::map<std::size_t, BlockDiarization> results;
    std::exception_ptr failure;  // the first background block's error

    // The mutex is released while a job runs, because jobs lock it themselves to store results and
    // push() must be able to queue more meanwhile.
    void run() {
        // Linux allows 15 characters for a thread name; a longer one is rejected and not set.
        pthread_setname_np(pthread_self(), "orvo-windowed");
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return closed || !jobs.empty(); });
            // Tested before the queue is looked at, so closing wins over jobs that are still
            // waiting.
            if (closed) return;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // frees the block's samples before the next wait
            lock.lock();
        }
    }
};

WindowedDiarizer::WindowedDiarizer(Config config, DiarizeBlock diarizeBlock,
                                   const std::filesystem::path& cacheFolder)
    : config_(checked(config)),
      incremental_(config.incremental),
      diarizeBlock_(std::move(diarizeBlock)),
      background_(std::make_shared<Background>()),
      spool_(cacheFolder) {}

WindowedDiarizer::~WindowedDiarizer() {
    cancel();
    // An idle worker ends at once; a busy one after its block, before the
    // spool and the block diarizer go.
    if (worker_.joinable()) worker_.join();
}

void WindowedDiarizer::cancel() {
    {
        std::lock_guard lock(background_->mutex);
        background_->closed = true;
        background_->jobs.clear();
    }
    background_->wake.notify_all();
}

// Starts the worker on the first job, so a track too short for a background block has no thread
// until finish(). The job is queued before the thread exists and the wait tests the queue first,
// so the wake-up cannot be missed. The thread holds its own reference to the shared state.
bool WindowedDiarizer::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(background_->mutex);
        if (background_->closed) return false;
        background_->jobs.push_back(std::move(job));
    }
    if (!worker_.joinable()) worker_ = std::thread([state = background_] { state->run(); });
    background_->wake.notify_one();
    return true;
}

// Runs one block on the worker and waits for it. An exception from the block diarizer travels
// through the future and is thrown again by get(). The task is captured by reference because a
// packaged_task cannot be copied, which std::function requires; task and samples must therefore
// outlive the job.
BlockDiarization WindowedDiarizer::diarizeOnQueue(const std::vector<float>& samples) {
    std::packaged_task<BlockDiarization()> task([&] { return diarizeBlock_(samples); });
    std::future<BlockDiarization> result = task.get_future();
    if (!enqueue([&task] { task(); })) throw platform::CancellationError();
    return result.get();
}

std::int64_t WindowedDiarizer::samplesOf(double seconds) const {
    return static_cast<std::int64_t>(seconds * sampleRate);
}

// Returns the middle of the lowest-energy window within the search range, clipped to the spooled
// audio. Windows do not overlap, a partial one at the end is ignored, and the earliest wins a tie.
// For a target of 9600000 and a 5 s search the range starts at 9520000; if its first window is
// quietest, the border is 9520800.
std::int64_t WindowedDiarizer::quietestPoint(std::int64_t target) const {
    const std::int64_t search = samplesOf(config_.boundarySearchSeconds);
    const std::int64_t lo = std::max<std::int64_t>(target - search, 0);
    const std::int64_t hi = std::min<std::int64_t>(target + search, spool_.count());
    if (hi - lo < quietWindow) return target;
    const std::vector<float> samples = spool_.read(lo, hi);
    float best = std::numeric_limits<float>::max();
    std::size_t bestStart = 0;
    for (std::size_t start = 0; start + quietWindow <= samples.size(); start += quietWindow) {
        float energy = 0;
        for (std::size_t i = start; i < start + quietWindow; ++i) energy += samples[i] * samples[i];
        if (energy < best) {
            best = energy;
            bestStart = start;
        }
    }
    return lo + static_cast<std::int64_t>(bestStart) + quietWindow / 2;
}

// Each target is measured from the border actually chosen, not from a fixed grid, so shifts carry
// forward. With the defaults, 14300000 samples leave 4700000 after the first target, under the
// 4800000 minimum, and give one block; 14400000 samples give two.
std::vector<std::int64_t> WindowedDiarizer::trackBorders() const {
    const std::int64_t n = spool_.count();
    if (n == 0) return {};
    const std::int64_t block = samplesOf(config_.blockSeconds);
    // At least one sample, so that a track ending exactly on a target gets no empty last block.
    const std::int64_t minLast = std::max<std::int64_t>(samplesOf(config_.minLastBlockSeconds), 1);
    std::vector<std::int64_t> borders = {0};
    std::int64_t target = block;
    for (;;) {
        if (n - target < minLast) {
            borders.push_back(n);
            return borders;
        }
        const std::int64_t border = quietestPoint(target);
        borders.push_back(border);
        target = border + block;
    }
}

// Takes the same steps as trackBorders() on a track that is still growing; the two must stay in
// step, since finish() matches background results to its own borders by index. With the defaults
// the first cut is fixed once 14400000 samples, 15 minutes, are spooled.
void WindowedDiarizer::settleAndStartBlocks() {
    const std::int64_t block = samplesOf(config_.blockSeconds);
    // A border is settled once its whole search range is spooled and no
    // shorter remainder could fold it away, so finish() finds the same one.
    const std::int64_t settled =
        std::max({samplesOf(config_.boundarySearchSeconds), samplesOf(config_.minLastBlockSeconds),
                  std::int64_t{1}});
    for (;;) {
        const std::int64_t target = fixedCuts_.back() + block;
        if (spool_.count() - target < settled) break;
        fixedCuts_.push_back(quietestPoint(target));
    }
    while (started_ + 1 < fixedCuts_.size()) {
        const std::size_t index = started_;
        // Counted before the read, so a block whose read throws is not tried again by the next
        // push().
        ++started_;
        // A read error leaves this block to finish().
        std::vector<float> samples = spool_.read(fixedCuts_[index], fixedCuts_[index + 1]);
        // The job owns its samples and a copy of the diarizer, so it touches neither the spool nor
        // this object. A false return is ignored: after cancel() the block is just not run.
        enqueue(
            [state = background_, index, samples = std::move(samples), diarize = diarizeBlock_] {
                {
                    std::lock_guard lock(state->mutex);
                    // After one failure the remaining blocks are skipped, since finish() will
                    // throw that error anyway.
                    if (state->failure) return;
                }
                try {
                    BlockDiarization result = diarize(samples);
                    std::lock_guard lock(state->mutex);
                    state->results.emplace(index, std::move(result));
                } catch (...) {
                    windowedLogger().error("background block {} failed", platform::pub(index));
                    std::lock_guard lock(state->mutex);
                    // Errors cannot leave the worker thread, so the first is kept here for
                    // finish() to throw.
                    if (!state->failure) state->failure = std::current_exception();
                }
            });
    }
}

DiarizationSnapshot WindowedDiarizer::push(std::span<const float> samples) {
    spool_.append(samples);
    if (incremental_) settleAndStartBlocks();
    return DiarizationSnapshot::empty();
}

DiarizationSnapshot WindowedDiarizer::finish() {
    lastBoundaries_ = trackBorders();
    const std::vector<std::int64_t>& borders = lastBoundaries_;
    const std::size_t blocks = borders.empty() ? 0 : borders.size() - 1;
    // Blocks below this index were started by push(); the assert checks that their borders are the
    // ones the background used.
    const std::size_t queued = std::min(started_, blocks);
    assert(
        std::equal(borders.begin(),
                   borders.begin() + static_cast<std::ptrdiff_t>(borders.empty() ? 0 : queued + 1),
                   fixedCuts_.begin()));

    // The queue is first in, first out with a single worker, so once this marker job has run,
    // every earlier block has stored its result or its error. Without a worker nothing was ever
    // queued.
    if (worker_.joinable()) {
        std::promise<void> dry;
        std::future<void> ran = dry.get_future();
        if (!enqueue([&dry] { dry.set_value(); })) throw platform::CancellationError();
        ran.wait();
    }
    std::map<std::size_t, BlockDiarization> done;
    {
        std::lock_guard lock(background_->mutex);
        if (background_->closed) throw platform::CancellationError();
        if (background_->failure) std::rethrow_exception(background_->failure);
        done = std::move(background_->results);
        background_->results.clear();
    }

    SpeakerLinker linker(config_.linkThreshold);
    std::vector<DiarizedSpan> spans;
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::int64_t a = borders[i];
        const std::int64_t b = borders[i + 1];
        BlockDiarization result;
        if (auto it = done.find(i); i < queued && it != done.end()) {
            result = std::move(it->second);
        } else {
            // Reached for the last block, for blocks never started, for one whose read failed in
            // push(), and on a second finish(), whose predecessor took the results.
            result = diarizeOnQueue(spool_.read(a, b));
        }
        // The linker carries its speakers from block to block, so blocks must be passed in track
        // order. The returned map turns this block's slots into ids for the whole track.
        const std::map<std::int64_t, std::int64_t> ids = linker.link(result);
        // Moves block times to track times: a block starting at sample 9600800 has an offset of
        // 600.05 s, so a span from 1.5 to 3 becomes 601.55 to 603.05.
        const double offset = static_cast<double>(a) / sampleRate;
        for (const auto& span : result.spans) {
            const auto id = ids.find(span.slot);
            // A slot the linker gave no id is left out of the result.
            if (id == ids.end()) continue;
            spans.push_back(
                DiarizedSpan{{offset + span.span.start, offset + span.span.end}, id->second});
        }
    }
    std::stable_sort(spans.begin(), spans.end(), [](const DiarizedSpan& x, const DiarizedSpan& y) {
        if (x.span.start != y.span.start) return x.span.start < y.span.start;
        return x.slot < y.slot;
    });
    lastCentroids_ = linker.centroids();

    // Counts only ids that own a span, so a speaker known to the linker without any speech here is
    // not included.
    std::set<std::int64_t> slots;
    for (const auto& span : spans) slots.insert(span.slot);
    return DiarizationSnapshot{std::move(spans), static_cast<std::int64_t>(slots.size()),
                               std::numeric_limits<double>::infinity()};
}

}  // namespace OrvoPipeline
