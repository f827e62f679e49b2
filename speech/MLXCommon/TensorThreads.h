#pragma once
// Thread settings for tensor work. One pool owns the compute threads: our
// `WorkerPool`, which runs the quantized products and the other loops we
// split. libtorch's own intra-op team (OpenMP) stays at one thread from the
// moment this module is loaded, and OpenBLAS's threads at one. On this
// platform libtorch's float products go to OpenBLAS on one thread anyway, so
// its team only splits element-wise work, and a team whose threads spin at
// every barrier, beside a second pool and the rest of the desktop, made an
// 8-thread decoder step take seconds where one thread took 75 ms.

namespace MLXCommon {

// Sets the pool's thread count (at least 1) for every later tensor loop;
// libtorch's intra-op threads and OpenBLAS's stay at 1.
void configureTensorThreads(int threads);

// The pool's thread count: `configureTensorThreads`'s, else the number of
// hardware threads.
int tensorThreads();

}  // namespace MLXCommon
