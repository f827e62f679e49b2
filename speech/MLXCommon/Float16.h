#pragma once
// IEEE 754 half precision as the model runner stores it: the 16 bits and
// exact conversions to and from single precision (round to nearest, ties
// to even; too large becomes infinity; subnormals kept; NaN payloads kept).

#include <cstdint>

namespace MLXCommon {

struct Float16 {
    std::uint16_t bits = 0;

    static Float16 fromFloat(float value);
    float toFloat() const;

    friend bool operator==(Float16, Float16) = default;
};

// Runs of `count` values each way, as fromFloat and toFloat give them one
// at a time but with the processor's conversions where it has them (F16C):
// a decoder step stores its keys and values in half precision, several
// thousand a layer. The one difference: a signalling NaN becomes a quiet
// one there (it stays NaN).
void toFloat16(const float* values, std::int64_t count, std::uint16_t* out);
void fromFloat16(const std::uint16_t* values, std::int64_t count, float* out);

}  // namespace MLXCommon
