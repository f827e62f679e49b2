/*
 * Keeps one process-wide flag that useConvolutionBuild sets and wideBuilds reads at each call;
 * relaxed order suffices because the flag guards no other data.
 */
#include "MLXCommon/ConvolutionBuild.h"

#include "MLXCommon/PooledProducts.h"
#include "MLXCommon/QuantizedKernels.h"

#include <atomic>

namespace MLXCommon {

namespace {

std::atomic<bool> avx2Asked{false};

}  // namespace

namespace kernels {

bool wideBuilds() {
    return !avx2Asked.load(std::memory_order_relaxed) && quantized::avx512Available();
}

}  // namespace kernels

void useConvolutionBuild(ConvolutionBuild build) {
    avx2Asked.store(build == ConvolutionBuild::avx2, std::memory_order_relaxed);
}

}  // namespace MLXCommon
