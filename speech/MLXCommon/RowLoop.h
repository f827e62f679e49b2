#pragma once
// A loop over the rows of a tensor's values, shared over the tensor pool in
// chunks of rows once there are enough values to repay the threads: a
// prompt's hundreds of rows through a norm or a rotation were otherwise left
// to the calling thread while the pool waited. Each row is done whole by one
// thread, so the sharing changes no value; a decoder step's few rows stay on
// the calling thread.

#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <cstdint>

namespace MLXCommon {

// Fewer values than this for each thread are done on the calling thread.
inline constexpr std::int64_t rowLoopValuesPerThread = 1 << 16;

// row(r) for each r in [0, rows), rows of `width` values.
template <typename Row>
void forEachRow(std::int64_t rows, std::int64_t width, Row&& row) {
    constexpr std::int64_t rowsPerChunk = 8;
    const std::int64_t chunks = (rows + rowsPerChunk - 1) / rowsPerChunk;
    const int threads = threadsWorth(static_cast<double>(rows * width),
                                     static_cast<double>(rowLoopValuesPerThread), chunks);
    if (threads <= 1) {
        for (std::int64_t r = 0; r < rows; ++r) row(r);
        return;
    }
    tensorPool().run(chunks, threads, [&](std::int64_t chunk) {
        const std::int64_t end = std::min(rows, (chunk + 1) * rowsPerChunk);
        for (std::int64_t r = chunk * rowsPerChunk; r < end; ++r) row(r);
    });
}

}  // namespace MLXCommon
