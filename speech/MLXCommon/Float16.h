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

}  // namespace MLXCommon
