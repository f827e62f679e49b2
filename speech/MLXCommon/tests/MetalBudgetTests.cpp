#include "MLXCommon/Layers.h"
#include "MLXCommon/MetalBudget.h"
#include "MLXCommon/TensorThreads.h"

#include <ATen/Parallel.h>
#include <gtest/gtest.h>

#include <thread>

namespace MLXCommon {
namespace {

TEST(MetalBudget, AvailableBytesAndFitting) {
    const std::int64_t GiB = 1ll << 30;
    MemoryFigures device{12 * GiB, 16 * GiB, 2 * GiB, 0};
    EXPECT_EQ(MetalBudget::availableBytes(device), 10468982784);
    EXPECT_TRUE(MetalBudget::canFit(10468982784, device));
    EXPECT_FALSE(MetalBudget::canFit(10468982785, device));

    MemoryFigures crowded{12 * GiB, 16 * GiB, 12 * GiB, 0};
    EXPECT_EQ(MetalBudget::availableBytes(crowded), 0);
    EXPECT_TRUE(MetalBudget::canFit(0, crowded));
    EXPECT_FALSE(MetalBudget::canFit(1, crowded));

    // No device budget: the process's available memory decides.
    MemoryFigures cpu{0, 16 * GiB, 1 * GiB, 4 * GiB};
    EXPECT_EQ(MetalBudget::availableBytes(cpu), 4 * GiB - MetalBudget::headroomBytes);
    EXPECT_FALSE(MetalBudget::canFit(4 * GiB, cpu));

    MemoryFigures current = MetalBudget::currentFigures();
    EXPECT_GT(current.totalMemory, 0);
    EXPECT_GT(current.availableToProcess, 0);
    EXPECT_GT(current.activeMemory, 0);
    EXPECT_TRUE(MetalBudget::canFit(1));
    EXPECT_EQ(MetalBudget::maxRecommendedWorkingSet(), 0);
}

TEST(MetalBudget, PinningIsRememberedOnly) {
    MetalBudget::unpinMemory();
    EXPECT_EQ(MetalBudget::pinMemory(0.9), 0);
    EXPECT_EQ(MetalBudget::unpinMemory(), 0);  // no working set, so nothing was wired

    // With a device budget the limit is the truncated fraction of it, and
    // each call hands back the one it replaced.
    MemoryFigures device;
    device.recommendedWorkingSet = 1001;
    EXPECT_EQ(MetalBudget::pinMemory(0.9, device), 0);
    EXPECT_EQ(MetalBudget::pinMemory(0.5, device), 900);
    EXPECT_EQ(MetalBudget::unpinMemory(), 500);
    EXPECT_EQ(MetalBudget::unpinMemory(), 0);
}

TEST(ModuleMemory, CountsAndClearsParameters) {
    PreQuantizedEmbedding embedding(1000, 256, 64, 8);
    // weight [1000, 64] int32 and two [1000, 4] bfloat16 tables.
    EXPECT_EQ(embedding.parameterMemoryBytes(), 256000 + 8000 + 8000);
    MLP mlp(4, 6);
    EXPECT_EQ(mlp.parameterMemoryBytes(), (4 * 6 * 3) * 4);
    mlp.clearParameters();
    EXPECT_EQ(mlp.parameterMemoryBytes(), 0);
    EXPECT_EQ(mlp.namedParameters().size(), 3u);  // names stay for a reload
}

TEST(TensorThreads, IntraOpThreadsAreSetExplicitly) {
    int before = tensorThreads();
    configureTensorThreads(2);
    EXPECT_EQ(tensorThreads(), 2);
    configureTensorThreads(0);
    EXPECT_EQ(tensorThreads(), 1);
    configureTensorThreads(before);
}

// The pool owns the compute threads: whatever count it takes, libtorch's own
// team stays at one thread, also on threads that start tensor work later.
TEST(TensorThreads, LibtorchKeepsOneIntraOpThread) {
    int before = tensorThreads();
    configureTensorThreads(8);
    EXPECT_EQ(tensorThreads(), 8);
    EXPECT_EQ(at::get_num_threads(), 1);
    int onAnotherThread = 0;
    std::thread([&] { onAnotherThread = at::get_num_threads(); }).join();
    EXPECT_EQ(onAnotherThread, 1);
    configureTensorThreads(before);
}

}  // namespace
}  // namespace MLXCommon
