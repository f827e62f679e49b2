#pragma once
// Rotary position embedding in the rotate-half layout: the first and second
// halves of each head vector form the pairs that turn by position × base^(-2i/D).
// Angles are computed in float32.

#include <ATen/ATen.h>

#include <cstdint>

namespace MLXCommon {

class RoPE {
  public:
    RoPE(std::int64_t dimensions, float base);
    // x [..., L, dimensions]; position p of the L gets angle (offset + p) × frequency.
    at::Tensor operator()(const at::Tensor& x, std::int64_t offset) const;

    // The cosines and sines of one position's angles, dimensions / 2 of each,
    // valid until the calling thread asks for another position or embedding.
    struct Turn {
        const float* cosines;
        const float* sines;
    };
    Turn turnAt(std::int64_t position) const;
    // One float32 row of `width` (at least dimensions) turned by `turn` into
    // `out`, as operator() turns each row of float32.
    void rotateRow(const float* row, std::int64_t width, Turn turn, float* out) const;

    std::int64_t dimensions() const { return dimensions_; }
    float base() const { return base_; }

  private:
    std::int64_t dimensions_;
    float base_;
    at::Tensor frequencies_;  // [dimensions / 2] float32
};

}  // namespace MLXCommon
