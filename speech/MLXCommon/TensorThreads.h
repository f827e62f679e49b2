#pragma once
// Thread settings for tensor work: libtorch's intra-op pool gets an explicit
// size, and OpenBLAS stays single-threaded inside it (two pools competing for
// the same cores made matrix products several times slower).

namespace MLXCommon {

// Sets libtorch's intra-op threads (at least 1) and OpenBLAS's to 1 when
// OpenBLAS is the BLAS in use. Call before the first tensor operation.
void configureTensorThreads(int intraOpThreads);

// libtorch's current intra-op thread count.
int tensorThreads();

}  // namespace MLXCommon
