#pragma once
// Which build of the channels-last convolution kernels runs (the choice
// itself is useConvolutionBuild, in PooledProducts.h). Kept apart from the
// kernels' vector helpers, which only their own files compile.

namespace MLXCommon::kernels {

// Whether the AVX-512 builds run: on a processor with AVX-512 unless
// useConvolutionBuild asked for the AVX2 ones.
bool wideBuilds();

}  // namespace MLXCommon::kernels
