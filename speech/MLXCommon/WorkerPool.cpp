#include "MLXCommon/WorkerPool.h"

#include "MLXCommon/TensorThreads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace MLXCommon {

namespace {

using Clock = std::chrono::steady_clock;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// How long an idle worker keeps watching for the next job before it sleeps:
// the products of one decoder step follow each other within microseconds,
// and waking a sleeping thread costs more than that.
constexpr auto idleSpin = std::chrono::microseconds(100);

// How long the caller of a repeatable job waits for chunks still running on
// workers before it runs them again itself: a few times what its own chunks
// took apiece, within these bounds, and far less than the time slice a
// descheduled worker waits for. A decoder step's chunks take microseconds:
// a fixed wait sized for the largest chunks cost many times a product's own
// time whenever the system descheduled a worker.
// Chunks longer than the upper bound (the pieces of a float network's
// layers take about a millisecond) are run again once the caller has waited
// as long as one of its own took: a worker still inside one by then has
// most likely been descheduled, and another program's time slice is longer.
constexpr auto shortestRescueDelay = std::chrono::microseconds(20);
constexpr auto longestRescueDelay = std::chrono::microseconds(200);

// Tells the callers of a pool apart: a thread's own address.
thread_local const char callerMark = 0;
// Whether the thread runs chunks of a job already on a team: a worker
// always, a caller while its team works. Work such a chunk starts runs on
// the thread alone, whatever count it asks for: the team is at work already,
// and a worker that took others' workers for it would hold them from the
// callers whose share they are.
thread_local bool insideTeam = false;

// The repeatable chunk whose result this thread is writing, between its
// deliver() and delivered(): a run that fails there must still mark the
// chunk delivered, as no other run may deliver it any more.
struct Delivering {
    const void* job = nullptr;
    std::int64_t chunk = -1;
};
thread_local Delivering deliveringHere;

}  // namespace

WorkerPool::Job::Job(std::int64_t chunks, bool repeatable)
    : chunks_(chunks), repeatable_(repeatable) {
    if (repeatable) {
        states_.reset(new ChunkState[static_cast<std::size_t>(std::max<std::int64_t>(chunks, 0))]);
    }
}

void WorkerPool::Job::share(int participants) {
    participants_ = participants;
    // A job run on the caller's thread alone, the common case for small
    // products, needs no allocation for its one range.
    if (participants > 1) {
        rangeStore_.reset(new Range[static_cast<std::size_t>(participants)]);
        ranges_ = rangeStore_.get();
    } else {
        ranges_ = &alone_;
    }
    for (int p = 0; p < participants; ++p) {
        ranges_[p].next.store(chunks_ * p / participants, std::memory_order_relaxed);
        ranges_[p].end = chunks_ * (p + 1) / participants;
    }
}

bool WorkerPool::Job::deliver(std::int64_t chunk) {
    std::uint8_t state = waiting;
    if (!states_[chunk].value.compare_exchange_strong(state, delivering)) return false;
    deliveringHere = {this, chunk};
    return true;
}

void WorkerPool::Job::delivered(std::int64_t chunk) {
    if (deliveringHere.job == this && deliveringHere.chunk == chunk) deliveringHere = {};
    states_[chunk].value.store(finished, std::memory_order_release);
    completed_.fetch_add(1, std::memory_order_acq_rel);
}

bool WorkerPool::Job::allDelivered(std::int64_t& firstUndelivered) const {
    while (firstUndelivered < chunks_ &&
           states_[firstUndelivered].value.load(std::memory_order_acquire) == finished) {
        ++firstUndelivered;
    }
    return firstUndelivered == chunks_;
}

void WorkerPool::Job::runClaimed(std::int64_t chunk) {
    // Work the chunk starts in turn may deliver chunks of its own jobs.
    const Delivering outer = std::exchange(deliveringHere, {});
    try {
        run(chunk);
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(failureLock_);
            if (!failure_) failure_ = std::current_exception();
        }
        // A failed repeatable chunk counts as delivered, or the caller
        // would wait for it forever; so does one that failed while writing
        // the result it was delivering.
        const bool writing = deliveringHere.job == this && deliveringHere.chunk == chunk;
        if (repeatable_ && (writing || deliver(chunk))) delivered(chunk);
    }
    deliveringHere = outer;
}

std::int64_t WorkerPool::Job::participate(int participant) {
    // Chunks run are counted once on the way out: one write to the shared
    // count per thread rather than per chunk. Repeatable jobs are complete
    // when every chunk is delivered, whoever ran it.
    std::int64_t ran = 0;
    for (int offset = 0; offset < participants_; ++offset) {
        Range& range = ranges_[(participant + offset) % participants_];
        // Another's range is looked at before it is claimed from: a claim
        // takes the owner's cache line away from it, a look only shares it.
        if (offset > 0 && range.next.load(std::memory_order_relaxed) >= range.end) continue;
        for (std::int64_t chunk = range.next.fetch_add(1); chunk < range.end;
             chunk = range.next.fetch_add(1)) {
            // A chunk the caller already ran again needs no second run.
            if (repeatable_ && states_[chunk].value.load(std::memory_order_relaxed) != waiting) {
                continue;
            }
            runClaimed(chunk);
            ++ran;
        }
    }
    if (!repeatable_ && ran > 0) completed_.fetch_add(ran, std::memory_order_acq_rel);
    return ran;
}

struct WorkerPool::State {
    // Where a caller hands a worker the job it is to take part in, and its
    // range in it: each worker has its own, so that the workers do not queue
    // for one lock or for one reference count when a job starts. A job a
    // worker has not taken yet when its caller's next one starts is simply
    // replaced.
    struct alignas(64) Slot {
        std::mutex lock;
        std::shared_ptr<Job> job;
        int participant = 0;
        // The job the worker took part in last, for its caller's thread to
        // let go of when it hands the worker the next one. A worker that
        // held a job's last reference freed the job, and what it owns, on
        // its own thread, away from the thread that made them, and such a
        // free took the allocator's lock from the caller in the middle of
        // making its next job: a job of 8 short chunks on 8 threads took
        // about 7 us where it takes about 4 now.
        std::shared_ptr<Job> finished;
        // The caller the worker last took part for, and whether it still
        // has a job of that caller's to run or is running one (under lock).
        const void* owner = nullptr;
        bool engaged = false;
        // Picked for a team whose job is not handed over yet: a worker that
        // ends its last job meanwhile finds no job here and must not take
        // itself off the team, or the job handed next would run on a worker
        // another caller may pick as free.
        bool picked = false;
    };

    // Held while a caller picks its team, not while the team works.
    std::mutex callers;
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<Slot>> slots;
    // Callers whose jobs are in progress on a team, one entry each (under
    // `callers`).
    std::vector<const void*> active;
    bool atWork(const void* caller) const {
        return std::find(active.begin(), active.end(), caller) != active.end();
    }

    alignas(64) std::atomic<std::uint32_t> wake{0};
    std::atomic<int> sleepers{0};
    // Announces a job, or the end, to every worker.
    void announce() {
        wake.fetch_add(1);
        if (sleepers.load() > 0) wake.notify_all();
    }

    // A repeatable job's caller returns while a descheduled worker may still
    // be inside a chunk it ran again itself. At exit such a worker must not
    // be left running library code while that library's statics are torn
    // down: workers count themselves in while they take part in a job, and
    // once the process is closing they take no further part.
    std::atomic<int> busy{0};
    std::atomic<bool> closing{false};
    // Set when a pool of its own goes: its workers return.
    std::atomic<bool> stopping{false};
    std::atomic<int> started{0};

    // `seen`: the wake count before the job the worker is started for, so a
    // worker that first runs after that job was announced still takes part.
    void work(Slot& slot, std::uint32_t seen) {
        // What a chunk starts in turn stays on this thread: the team it
        // would ask for is already at work on the chunk's job.
        const TensorThreadScope alone(1);
        insideTeam = true;
        for (;;) {
            std::uint32_t now = wake.load();
            const auto until = Clock::now() + idleSpin;
            for (int spins = 0; now == seen; now = wake.load()) {
                relax();
                if (++spins % 64 == 0 && Clock::now() > until) {
                    // A job its caller did not take back is let go of
                    // here: what it holds (a model's weights) must not
                    // outlast it for as long as the pool is idle.
                    std::shared_ptr<Job> stale;
                    {
                        const std::lock_guard<std::mutex> lock(slot.lock);
                        stale = std::move(slot.finished);
                    }
                    stale.reset();
                    sleepers.fetch_add(1);
                    wake.wait(seen);
                    sleepers.fetch_sub(1);
                }
            }
            seen = now;
            if (stopping.load()) return;
            std::shared_ptr<Job> job;
            int participant = 0;
            {
                std::lock_guard<std::mutex> lock(slot.lock);
                job = std::move(slot.job);
                participant = slot.participant;
            }
            if (!job) continue;
            busy.fetch_add(1);
            if (!closing.load()) job->participate(participant);
            busy.fetch_sub(1);
            std::lock_guard<std::mutex> lock(slot.lock);
            // The one this replaces, if its caller did not take it back, is
            // let go of here.
            std::swap(slot.finished, job);
            // Free for another caller, unless its own caller has picked it
            // for the next job or handed that over meanwhile.
            if (!slot.job && !slot.picked) slot.engaged = false;
        }
    }

    // The workers for a job of `chunks` on `threads` threads for `caller`,
    // as their slots, under `callers`; the slots stay where they are as more
    // are made, which the vector of them does not. The callers at work share the
    // threads: each caller counts as one of them, and the workers are shared
    // out evenly among the callers, so that two jobs at once stay within
    // the count as one does. A caller keeps the workers that last worked for
    // it, even while they finish its last job; another's it takes only once
    // they are free, so the share of a caller that arrives while the workers
    // are all engaged grows as the others' jobs end.
    void pickTeam(const void* caller, int count, std::int64_t chunks, std::vector<Slot*>& team) {
        const int callers = static_cast<int>(active.size());
        const int spare = std::max(count - callers, 0);
        const int share = (spare + callers - 1) / std::max(callers, 1);
        const int wanted = static_cast<int>(std::min<std::int64_t>(share, chunks - 1));
        // Workers engaged for another caller at work. One engaged for a
        // caller that has returned is only finishing a chunk that caller
        // already ran again: it is taken as free, and takes its next job once
        // through, or a caller that came after would run alone meanwhile.
        const auto heldByOther = [&](const Slot& slot) {
            return slot.engaged && slot.owner != caller && atWork(slot.owner);
        };
        int others = 0;
        for (const auto& slot : slots) {
            std::lock_guard<std::mutex> lock(slot->lock);
            if (heldByOther(*slot)) ++others;
        }
        const int most = std::min(wanted, std::max(spare - others, 0));
        // Its own workers first, then free ones.
        for (int pass = 0; pass < 2 && static_cast<int>(team.size()) < most; ++pass) {
            for (std::size_t i = 0; i < slots.size() && static_cast<int>(team.size()) < most; ++i) {
                Slot& slot = *slots[i];
                std::lock_guard<std::mutex> lock(slot.lock);
                const bool mine = slot.owner == caller;
                if ((pass == 0) != mine) continue;
                if (!mine && heldByOther(slot)) continue;
                slot.owner = caller;
                slot.engaged = true;
                slot.picked = true;
                team.push_back(&slot);
            }
        }
        // New workers, up to one fewer than the threads asked for. A system
        // that starts no more threads leaves the job to the team it has.
        while (static_cast<int>(team.size()) < most &&
               static_cast<int>(threads.size()) < count - 1) {
            Slot& slot = *slots.emplace_back(std::make_unique<Slot>());
            slot.owner = caller;
            slot.engaged = true;
            slot.picked = true;
            try {
                threads.emplace_back([this, &slot, seen = wake.load()] { work(slot, seen); });
            } catch (const std::system_error&) {
                slots.pop_back();
                break;
            }
            started.fetch_add(1);
            team.push_back(&slot);
        }
    }

    // Run at exit, before the statics of the libraries that jobs call into
    // (made when they were loaded, so destroyed after this): waits, within
    // a bound, for the chunks workers are still inside.
    void close() {
        closing.store(true);
        const auto until = Clock::now() + std::chrono::seconds(2);
        while (busy.load() > 0 && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

WorkerPool::WorkerPool() : state_(new State) {}

WorkerPool::~WorkerPool() {
    state_->stopping.store(true);
    state_->wake.fetch_add(1);
    state_->wake.notify_all();
    for (std::thread& thread : state_->threads) thread.join();
    delete state_;
}

int WorkerPool::startedWorkers() const {
    return state_->started.load();
}

WorkerPool::Stepped::Stepped(std::int64_t total, std::int64_t perStep)
    : total(total), perStep(perStep) {
    if (total > 0) {
        states.reset(new std::atomic<std::uint8_t>[static_cast<std::size_t>(total)]);
        for (std::int64_t i = 0; i < total; ++i)
            states[i].store(waiting, std::memory_order_relaxed);
    }
}

bool WorkerPool::Stepped::deliver(std::int64_t index) {
    std::uint8_t state = waiting;
    return states[index].compare_exchange_strong(state, delivering);
}

void WorkerPool::Stepped::finish(std::int64_t index) {
    states[index].store(finished, std::memory_order_release);
    finishedCount.fetch_add(1, std::memory_order_acq_rel);
}

void WorkerPool::Stepped::fail(std::exception_ptr error) {
    const std::lock_guard<std::mutex> held(failureLock);
    if (!failure) failure = std::move(error);
}

void WorkerPool::Stepped::rethrow() {
    std::exception_ptr error;
    {
        const std::lock_guard<std::mutex> held(failureLock);
        error = failure;
    }
    if (error) std::rethrow_exception(error);
}

std::int64_t WorkerPool::Stepped::startWaiting() {
    return Clock::now().time_since_epoch().count();
}

bool WorkerPool::Stepped::rescueDue(std::int64_t& since) {
    relax();
    // A step's chunks take a few microseconds; one that has kept the others
    // waiting this long is most likely on a descheduled thread.
    constexpr auto rescueAfter = std::chrono::microseconds(50);
    const auto now = Clock::now();
    if (now - Clock::time_point(Clock::duration(since)) < rescueAfter) return false;
    since = now.time_since_epoch().count();
    return true;
}

WorkerPool& WorkerPool::shared() {
    // Never destroyed: its threads wait for work until the process ends.
    static WorkerPool* const pool = [] {
        auto* made = new WorkerPool;
        std::atexit([] { shared().state_->close(); });
        return made;
    }();
    return *pool;
}

std::shared_ptr<WorkerPool> WorkerPool::lasting() {
    // Never destroyed either, and closed at exit for the same reason.
    static std::mutex lock;
    static std::vector<WorkerPool*>* const pools = [] {
        auto* made = new std::vector<WorkerPool*>;
        std::atexit([] {
            const std::lock_guard<std::mutex> held(lock);
            for (WorkerPool* pool : *pools) pool->state_->close();
        });
        return made;
    }();
    auto* made = new WorkerPool;
    const std::lock_guard<std::mutex> held(lock);
    pools->push_back(made);
    return std::shared_ptr<WorkerPool>(made, [](WorkerPool*) {});
}

void WorkerPool::run(const std::shared_ptr<Job>& job, int threads) {
    const std::int64_t chunks = job->chunks_;
    if (chunks <= 0) return;
    State& s = *state_;
    std::vector<State::Slot*> team;
    // A caller that wants a team counts among those at work even when it
    // finds no worker free and runs its job alone, so that the others' next
    // jobs leave it its share.
    const bool wantsTeam = threads > 1 && chunks > 1 && !insideTeam;
    // The jobs the team's workers finished last, taken back from their
    // slots as they are handed this one, and let go of on this thread once
    // the slots' locks are released (declared first, so destroyed last).
    std::vector<std::shared_ptr<Job>> taken;
    if (wantsTeam) {
        const std::lock_guard<std::mutex> lock(s.callers);
        s.active.push_back(&callerMark);
        team.reserve(static_cast<std::size_t>(threads - 1));
        s.pickTeam(&callerMark, threads, chunks, team);
    }
    if (team.empty()) {
        // Alone on the caller's thread every chunk runs once, in order.
        job->share(1);
        job->participate(0);
    } else {
        const int workers = static_cast<int>(team.size());
        // The workers take the first ranges, the caller the last.
        job->share(workers + 1);
        taken.reserve(team.size());
        for (int w = 0; w < workers; ++w) {
            State::Slot& slot = *team[static_cast<std::size_t>(w)];
            std::lock_guard<std::mutex> slotLock(slot.lock);
            slot.job = job;
            slot.participant = w;
            slot.picked = false;
            if (slot.finished) taken.push_back(std::move(slot.finished));
        }
        s.announce();

        const auto started = Clock::now();
        insideTeam = true;
        const std::int64_t ran = job->participate(workers);
        const auto finished = Clock::now();
        const Clock::duration perChunk = ran > 0 ? (finished - started) / ran : Clock::duration{};
        const auto rescueAt =
            finished + (ran > 0 ? std::clamp<Clock::duration>(
                                      3 * perChunk, shortestRescueDelay,
                                      std::max<Clock::duration>(longestRescueDelay, perChunk))
                                : longestRescueDelay);
        std::int64_t firstUndelivered = 0;
        for (int spins = 0; job->completed_.load(std::memory_order_acquire) < chunks;) {
            if (job->repeatable_ && Clock::now() > rescueAt &&
                !job->allDelivered(firstUndelivered)) {
                for (std::int64_t c = firstUndelivered; c < chunks; ++c) {
                    if (job->states_[c].value.load() < Job::delivering) job->runClaimed(c);
                }
            }
            if (++spins < 4096) {
                relax();
            } else {
                std::this_thread::yield();
            }
        }
        insideTeam = false;
        // A worker the system has not run since the job was handed to it
        // is let go: the job is done, and another caller may have it now.
        for (State::Slot* const slot : team) {
            const std::lock_guard<std::mutex> slotLock(slot->lock);
            if (slot->job == job) {
                slot->job.reset();
                slot->engaged = false;
            }
        }
    }
    if (wantsTeam) {
        const std::lock_guard<std::mutex> lock(s.callers);
        s.active.erase(std::find(s.active.begin(), s.active.end(), &callerMark));
    }
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> failureLock(job->failureLock_);
        failure = job->failure_;
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace MLXCommon
