#include "MLXCommon/Float16.h"

#include <bit>
#include <cmath>

namespace MLXCommon {

Float16 Float16::fromFloat(float value) {
    const auto x = std::bit_cast<std::uint32_t>(value);
    const auto sign = static_cast<std::uint16_t>((x >> 16) & 0x8000);
    const std::uint32_t exponent = (x >> 23) & 0xFF;
    std::uint32_t mantissa = x & 0x7FFFFF;
    if (exponent == 0xFF) {
        if (mantissa == 0) return {static_cast<std::uint16_t>(sign | 0x7C00)};
        // The payload's top bits, never all zero (that would be infinity).
        const std::uint32_t payload = mantissa >> 13;
        return {static_cast<std::uint16_t>(sign | 0x7C00 | (payload != 0 ? payload : 0x200))};
    }
    const int halfExponent = static_cast<int>(exponent) - 127 + 15;
    if (halfExponent >= 31) return {static_cast<std::uint16_t>(sign | 0x7C00)};
    if (halfExponent <= 0) {
        // Below 2^-25 everything rounds to zero (2^-25 itself is a tie that
        // goes to the even zero).
        if (halfExponent < -10) return {sign};
        mantissa |= 0x800000;
        const auto shift = static_cast<std::uint32_t>(14 - halfExponent);
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1);
        const std::uint32_t tie = 1u << (shift - 1);
        if (rest > tie || (rest == tie && (half & 1))) ++half;  // may become the smallest normal
        return {static_cast<std::uint16_t>(sign | half)};
    }
    auto half = static_cast<std::uint32_t>(sign | (halfExponent << 10) | (mantissa >> 13));
    const std::uint32_t rest = mantissa & 0x1FFF;
    // A carry out of the mantissa steps the exponent, up to infinity.
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;
    return {static_cast<std::uint16_t>(half)};
}

float Float16::toFloat() const {
    const std::uint32_t sign = static_cast<std::uint32_t>(bits & 0x8000) << 16;
    const std::uint32_t exponent = (bits >> 10) & 0x1F;
    const std::uint32_t mantissa = bits & 0x3FF;
    if (exponent == 0) {
        const float magnitude = std::ldexp(static_cast<float>(mantissa), -24);
        return sign ? -magnitude : magnitude;
    }
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000 | (mantissa << 13));
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

}  // namespace MLXCommon
