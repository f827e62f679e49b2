#include "MLXCommon/ThreadBudget.h"
#include "MLXCommon/WorkerPool.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace MLXCommon {
namespace {

TEST(ThreadBudget, AutomaticLeavesACoreAndSplitsBetweenTheConsumers) {
    struct Case {
        int cores, automatic;
        ThreadBudget split;
    };
    const Case cases[] = {
        {0, 1, {1, 1}}, {1, 1, {1, 1}},  {2, 1, {1, 1}},  {3, 2, {1, 1}},
        {4, 3, {1, 2}}, {5, 4, {1, 3}},  {7, 6, {2, 4}},  {8, 7, {2, 5}},
        {9, 8, {2, 6}}, {15, 8, {2, 6}}, {64, 8, {2, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(automaticModelThreads(c.cores), c.automatic) << c.cores << " cores";
        EXPECT_EQ(splitModelThreads(c.automatic), c.split) << c.automatic << " threads";
    }
    // The settings' fixed budgets, and what is not one.
    EXPECT_EQ(splitModelThreads(1), (ThreadBudget{1, 1}));
    EXPECT_EQ(splitModelThreads(2), (ThreadBudget{1, 1}));
    EXPECT_EQ(splitModelThreads(4), (ThreadBudget{1, 3}));
    EXPECT_EQ(splitModelThreads(8), (ThreadBudget{2, 6}));
    EXPECT_EQ(splitModelThreads(0), (ThreadBudget{1, 1}));
    // Past a budget of 1 the two together take the budget, no more, and the
    // speaker models never fewer than the recognizer.
    for (int threads = 2; threads <= 64; ++threads) {
        const ThreadBudget split = splitModelThreads(threads);
        EXPECT_EQ(split.recognizer + split.speakers, threads) << threads << " threads";
        EXPECT_GE(split.speakers, split.recognizer) << threads << " threads";
    }
}

// Two hardware threads of one core count once; an offline processor and
// entries that are not processors not at all.
TEST(ThreadBudget, PhysicalCoresCountEachCoreOnce) {
    const platform::testing::TemporaryFolder cpus("orvo-cpus");
    const auto processor = [&](const std::string& name, const std::string& package,
                               const std::string& core) {
        cpus.write(name + "/topology/physical_package_id", package + "\n");
        cpus.write(name + "/topology/core_id", core + "\n");
    };
    processor("cpu0", "0", "0");
    processor("cpu1", "0", "0");
    processor("cpu2", "0", "1");
    processor("cpu3", "1", "0");
    processor("cpu4", "1", "2");
    cpus.write("cpu4/online", "0\n");
    processor("cpufreq", "0", "7");
    cpus.write("cpu5/online", "1\n");  // no topology: not counted
    EXPECT_EQ(physicalCores(cpus.path(), false), 3);
    const platform::testing::TemporaryFolder empty("orvo-cpus");
    EXPECT_EQ(physicalCores(empty.path(), false),
              std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
}

// The chunks' threads, and the first chunk held until a second thread
// takes part (or a generous deadline passes), so that a pool that has
// workers to give is seen to give them.
std::set<std::thread::id> teamOf(std::int64_t chunks) {
    std::mutex lock;
    std::set<std::thread::id> ran;
    tensorPool().run(chunks, tensorThreads(), [&](std::int64_t) {
        {
            const std::lock_guard<std::mutex> held(lock);
            ran.insert(std::this_thread::get_id());
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            {
                const std::lock_guard<std::mutex> held(lock);
                if (ran.size() > 1) return;
            }
            if (std::chrono::steady_clock::now() > until) return;
            std::this_thread::yield();
        }
    });
    return ran;
}

TEST(ThreadBudget, AScopeWithAPoolRunsItsJobsThere) {
    const auto pool = std::make_shared<WorkerPool>();
    const int processBefore = tensorThreads();
    {
        const TensorThreadScope scope(4, pool);
        EXPECT_EQ(&tensorPool(), pool.get());
        EXPECT_EQ(tensorThreads(), 4);
        {
            const TensorThreadScope inner(2);  // keeps the pool it found
            EXPECT_EQ(&tensorPool(), pool.get());
        }
        EXPECT_GT(teamOf(64).size(), 1u);
        EXPECT_EQ(pool->startedWorkers(), 3);
        // Work a chunk starts on a worker stays on that worker, whatever the
        // process allows.
        configureTensorThreads(6);
        const auto caller = std::this_thread::get_id();
        std::atomic<int> widened{0};
        tensorPool().run(64, 4, [&](std::int64_t) {
            if (std::this_thread::get_id() != caller && tensorThreads() != 1) widened.fetch_add(1);
        });
        configureTensorThreads(processBefore);
        EXPECT_EQ(widened.load(), 0);
        // Nor does a job such a chunk hands the pool with a count of its own,
        // though workers are free: the team is at work on the chunk's job
        // already. Each chunk waits for the other to start, so that one runs
        // on a worker, and the first of each inner job waits a little for a
        // second thread to join it.
        std::atomic<int> outerStarted{0}, spread{0};
        pool->run(2, 2, [&](std::int64_t) {
            outerStarted.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (outerStarted.load() < 2 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            const auto runner = std::this_thread::get_id();
            std::atomic<bool> joined{false};
            pool->run(64, 4, [&](std::int64_t chunk) {
                if (std::this_thread::get_id() != runner) joined.store(true);
                const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
                while (chunk == 0 && !joined.load() && std::chrono::steady_clock::now() < soon)
                    std::this_thread::yield();
            });
            if (joined.load()) spread.fetch_add(1);
        });
        EXPECT_EQ(outerStarted.load(), 2);
        EXPECT_EQ(spread.load(), 0);
    }
    EXPECT_EQ(&tensorPool(), &WorkerPool::shared());
}

// The recognizer's job keeps its workers busy while the speakers' runs: each
// consumer has its own, so the second job is not left to its caller alone.
TEST(ThreadBudget, EachConsumerHasItsShareOnItsOwnPool) {
    ASSERT_FALSE(threadBudget().has_value());
    const int before = tensorThreads();
    {
        // Without a budget a consumer scope changes nothing.
        const TensorConsumerScope scope(TensorConsumer::speakers);
        EXPECT_EQ(tensorThreads(), before);
        EXPECT_EQ(&tensorPool(), &WorkerPool::shared());
    }
    configureThreadBudget({2, 3});
    EXPECT_EQ(threadBudget(), (ThreadBudget{2, 3}));
    {
        // No speaker model at work: the recognizer takes the whole budget,
        // nested scopes too.
        const TensorConsumerScope scope(TensorConsumer::recognizer);
        EXPECT_EQ(tensorThreads(), 5);
        const TensorConsumerScope nested(TensorConsumer::recognizer);
        EXPECT_EQ(tensorThreads(), 5);
    }
    std::atomic<bool> speakersIn{false}, speakersDone{false};
    std::thread speakers([&] {
        const TensorConsumerScope scope(TensorConsumer::speakers);
        speakersIn.store(true);
        while (!speakersDone.load()) std::this_thread::yield();
    });
    while (!speakersIn.load()) std::this_thread::yield();
    {
        const TensorConsumerScope scope(TensorConsumer::recognizer);
        EXPECT_EQ(tensorThreads(), 2) << "beside the speaker models, its quarter";
    }
    speakersDone.store(true);
    speakers.join();
    std::atomic<bool> recognizerBusy{false}, release{false};
    std::thread recognizer([&] {
        const TensorConsumerScope scope(TensorConsumer::recognizer);
        EXPECT_EQ(tensorThreads(), 2) << "the speaker models were at work a moment ago";
        EXPECT_NE(&tensorPool(), &WorkerPool::shared());
        tensorPool().run(2, tensorThreads(), [&](std::int64_t) {
            recognizerBusy.store(true);
            while (!release.load()) std::this_thread::yield();
        });
    });
    while (!recognizerBusy.load()) std::this_thread::yield();
    {
        const TensorConsumerScope scope(TensorConsumer::speakers);
        EXPECT_EQ(tensorThreads(), 3);
        EXPECT_GT(teamOf(64).size(), 1u);
    }
    release.store(true);
    recognizer.join();
    EXPECT_EQ(tensorThreads(), before);
}

// The two tracks' speaker models share one pool: a caller that finds every
// worker at work for the other keeps its share for its next job, and the
// other's next job leaves it that share, so neither runs its jobs alone
// while the other holds every worker, and the two together take the
// threads asked for, no more.
TEST(ThreadBudget, TwoCallersShareTheWorkersOfAPool) {
    const auto pool = std::make_shared<WorkerPool>();
    constexpr int threads = 5;
    // Every wait ends by one generous deadline, so that a pool that fails
    // the test fails it soon: a wait that runs out is a team member that
    // never came, which the jobs after it would hide.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::atomic<bool> ranOut{false};
    auto waitFor = [&](const auto& done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                ranOut.store(true);
                return;
            }
            std::this_thread::yield();
        }
    };
    std::mutex lock;
    std::set<std::thread::id> firstTeam, secondTeam;
    std::atomic<bool> secondStarted{false}, firstShared{false}, secondDone{false};
    auto record = [&](std::set<std::thread::id>& team) {
        const std::lock_guard<std::mutex> held(lock);
        team.insert(std::this_thread::get_id());
    };
    // Read under the lock: a count stored after the insert could be
    // overwritten by a smaller one from a thread that inserted first.
    auto sizeOf = [&](const std::set<std::thread::id>& team) {
        const std::lock_guard<std::mutex> held(lock);
        return team.size();
    };
    std::thread second;
    // The first caller's job holds every worker until the second has begun
    // its job, which then runs alone.
    pool->run(64, threads, [&](std::int64_t chunk) {
        if (chunk == 0) {
            second = std::thread([&] {
                pool->run(8, threads, [&](std::int64_t) {
                    secondStarted.store(true);
                    waitFor([&] { return firstShared.load(); });
                });
                // The second's next job, while the first's holds its share.
                pool->run(64, threads, [&](std::int64_t) {
                    record(secondTeam);
                    waitFor([&] { return sizeOf(secondTeam) > 1; });
                });
                secondDone.store(true);
            });
        }
        waitFor([&] { return secondStarted.load(); });
    });
    // The first's next job leaves a share to the second, which is at work,
    // and holds its own team until a worker of it has come.
    pool->run(64, threads, [&](std::int64_t) {
        record(firstTeam);
        firstShared.store(true);
        waitFor([&] { return secondDone.load() && sizeOf(firstTeam) > 1; });
    });
    second.join();
    EXPECT_FALSE(ranOut.load());
    EXPECT_GE(firstTeam.size(), 2u);
    EXPECT_LE(firstTeam.size(), 3u);
    EXPECT_EQ(secondTeam.size(), 2u);
    for (const auto& id : secondTeam) EXPECT_EQ(firstTeam.count(id), 0u);
}

// A worker still inside a chunk its caller ran again and returned from is
// no one's share: a caller that comes next takes it, and it joins that job
// once through, where counting it as the first caller's left the next one
// alone. Here the first caller's worker holds its chunk until the next
// caller has begun, whose job waits for a second thread.
TEST(ThreadBudget, AWorkerFinishingAReturnedCallersChunkJoinsTheNextCaller) {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 20s;
    auto waitFor = [&](const auto& done) {
        while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        return done();
    };
    struct Held : WorkerPool::Job {
        explicit Held(const std::function<bool(const std::function<bool()>&)>& waitFor)
            : Job(2, true), waitFor(waitFor) {}
        void run(std::int64_t chunk) override {
            if (std::this_thread::get_id() != caller) {
                entered.store(true);
                waitFor([&] { return release.load(); });
            } else {
                waitFor([&] { return entered.load(); });
            }
            if (deliver(chunk)) delivered(chunk);
        }
        const std::function<bool(const std::function<bool()>&)> waitFor;
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> entered{false}, release{false};
    };
    const auto pool = std::make_shared<WorkerPool>();
    const auto held =
        std::make_shared<Held>([&](const std::function<bool()>& done) { return waitFor(done); });
    pool->run(held, 2);
    ASSERT_TRUE(held->entered.load());
    std::atomic<bool> joined{false};
    std::thread next([&] {
        const auto caller = std::this_thread::get_id();
        pool->run(2, 2, [&](std::int64_t) {
            if (std::this_thread::get_id() != caller) {
                joined.store(true);
                return;
            }
            held->release.store(true);
            waitFor([&] { return joined.load(); });
        });
    });
    next.join();
    held->release.store(true);
    EXPECT_TRUE(joined.load());
}

// Every chunk of a step is delivered before any of the next starts, each
// once, on a team of the threads asked for or alone.
TEST(ThreadBudget, SteppedJobsFinishEachStepFirst) {
    const auto pool = std::make_shared<WorkerPool>();
    for (int threads : {1, 3, 8}) {
        constexpr int steps = 200, chunks = 6;
        std::vector<int> counts(steps * chunks, 0);
        std::atomic<int> done{0};
        std::atomic<bool> early{false};
        pool->runSteps(steps, chunks, threads,
                       [&](std::int64_t step, std::int64_t chunk, const auto& deliver) {
                           if (done.load() < step * chunks) early.store(true);
                           if (!deliver()) return;
                           ++counts[static_cast<std::size_t>(step * chunks + chunk)];
                           done.fetch_add(1);
                       });
        EXPECT_FALSE(early.load()) << threads;
        EXPECT_EQ(counts, std::vector<int>(steps * chunks, 1)) << threads;
    }
    EXPECT_THROW(pool->runSteps(3, 2, 4,
                                [](std::int64_t step, std::int64_t, const auto& deliver) {
                                    if (step == 1) throw std::runtime_error("chunk");
                                    deliver();
                                }),
                 std::runtime_error);
}

// A share counts the callers among its threads: with one thread the two
// tracks' windows take turns, with two they run at once; a scope nested on
// a thread that has its turn takes none, and the other consumer's share is
// its own.
TEST(ThreadBudget, NoMoreCallersThanTheShareRunAtOnce) {
    const std::optional<ThreadBudget> found = threadBudget();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto waitFor = [&](const std::atomic<bool>& done) {
        while (!done.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        return done.load();
    };
    for (const int share : {1, 2}) {
        configureThreadBudget({1, share});
        std::atomic<bool> firstIn{false}, release{false}, secondIn{false}, recognizerIn{false};
        std::thread first([&] {
            const TensorConsumerScope scope(TensorConsumer::speakers);
            {
                const TensorConsumerScope nested(TensorConsumer::speakers);
                EXPECT_EQ(tensorThreads(), share);
            }
            firstIn.store(true);
            waitFor(release);
        });
        ASSERT_TRUE(waitFor(firstIn)) << share;
        std::thread second([&] {
            const TensorConsumerScope scope(TensorConsumer::speakers);
            secondIn.store(true);
        });
        std::thread recognizer([&] {
            const TensorConsumerScope scope(TensorConsumer::recognizer);
            recognizerIn.store(true);
        });
        EXPECT_TRUE(waitFor(recognizerIn)) << share;
        if (share == 1) {
            // Long enough for a second caller let in to have entered.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(secondIn.load());
        } else {
            EXPECT_TRUE(waitFor(secondIn));
        }
        release.store(true);
        first.join();
        second.join();
        recognizer.join();
        EXPECT_TRUE(secondIn.load()) << share;
    }
    configureThreadBudget(found.value_or(ThreadBudget{2, 3}));
}

}  // namespace
}  // namespace MLXCommon
