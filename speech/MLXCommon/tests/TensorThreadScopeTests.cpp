#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace MLXCommon {
namespace {

// Sets the process-wide count for one test and puts back the one it found.
class ProcessThreads {
  public:
    explicit ProcessThreads(int threads) : before_(tensorThreads()) {
        configureTensorThreads(threads);
    }
    ~ProcessThreads() { configureTensorThreads(before_); }

  private:
    int before_;
};

TEST(TensorThreadScope, NestedScopesGiveBackTheCountTheyFound) {
    const ProcessThreads process(6);
    {
        const TensorThreadScope outer(3);
        EXPECT_EQ(tensorThreads(), 3);
        {
            const TensorThreadScope inner(0);
            EXPECT_EQ(tensorThreads(), 1);  // at least one
            {
                const TensorThreadScope innermost(12);
                EXPECT_EQ(tensorThreads(), 12);
            }
            EXPECT_EQ(tensorThreads(), 1);
        }
        EXPECT_EQ(tensorThreads(), 3);
        // A process-wide change meanwhile does not reach past the scope...
        configureTensorThreads(2);
        EXPECT_EQ(tensorThreads(), 3);
    }
    // ...and is what the thread has once it ends.
    EXPECT_EQ(tensorThreads(), 2);
}

TEST(TensorThreadScope, OtherThreadsKeepTheirCount) {
    const ProcessThreads process(6);
    const TensorThreadScope scope(2);
    int elsewhere = 0, elsewhereScoped = 0, elsewhereAfter = 0;
    std::thread([&] {
        elsewhere = tensorThreads();
        {
            const TensorThreadScope own(5);
            elsewhereScoped = tensorThreads();
        }
        elsewhereAfter = tensorThreads();
    }).join();
    EXPECT_EQ(elsewhere, 6);
    EXPECT_EQ(elsewhereScoped, 5);
    EXPECT_EQ(elsewhereAfter, 6);
    EXPECT_EQ(tensorThreads(), 2);
}

// The loops started in a scope take its count: a scope of one keeps every
// chunk of a pool job on the calling thread, whatever the process allows.
TEST(TensorThreadScope, APoolJobInAScopeOfOneStaysOnTheCaller) {
    const ProcessThreads process(8);
    const TensorThreadScope scope(1);
    std::mutex lock;
    std::set<std::thread::id> ran;
    WorkerPool::shared().run(64, tensorThreads(), [&](std::int64_t) {
        const std::lock_guard<std::mutex> held(lock);
        ran.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(ran, std::set<std::thread::id>{std::this_thread::get_id()});
}

// One thread for each share of the work that repays it, within the scope's
// count and the loop's parts; never none, even for a loop of no parts.
TEST(TensorThreadScope, ALoopIsWorthAThreadForEachShareOfItsWork) {
    const TensorThreadScope scope(8);
    struct Case {
        const char* name;
        double work;
        std::int64_t parts;
        int threads;
    };
    const Case cases[] = {
        {"less than one share", 99, 64, 1},
        {"three shares and a bit", 350, 64, 3},
        {"more shares than the scope's threads", 5000, 64, 8},
        {"more shares than parts", 5000, 5, 5},
        {"no parts", 5000, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(threadsWorth(c.work, 100, c.parts), c.threads) << c.name;
}

}  // namespace
}  // namespace MLXCommon
