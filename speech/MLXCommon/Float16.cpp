/*
 * Converts between single precision and 16-bit half precision, one value at a time with integer
 * arithmetic or in runs. The run functions pick the F16C path when the processor has it and
 * otherwise loop over the scalar conversions. The F16C loops also use the scalar code for their
 * last values, so both must round alike.
 */
#include "MLXCommon/Float16.h"

#include <bit>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
// Lets just the marked functions use these instructions; call them only after f16cAvailable()
// returned true.
#define ORVO_F16C __attribute__((target("avx,f16c")))
#endif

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
    // Swaps the bias of 127 for 15: 1.0f has exponent 127, which becomes 15 and ends as 0x3C00.
    const int halfExponent = static_cast<int>(exponent) - 127 + 15;
    if (halfExponent >= 31) return {static_cast<std::uint16_t>(sign | 0x7C00)};
    if (halfExponent <= 0) {
        // Below 2^-25 everything rounds to zero (2^-25 itself is a tie that
        // goes to the even zero).
        if (halfExponent < -10) return {sign};
        mantissa |= 0x800000;
        // Subnormals count in steps of 2^-24. For 1.5 * 2^-24 the shift is 23, half is 1 and rest
        // equals tie; 1 is odd, so it rounds up to 2.
        const auto shift = static_cast<std::uint32_t>(14 - halfExponent);
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1);
        const std::uint32_t tie = 1u << (shift - 1);
        if (rest > tie || (rest == tie && (half & 1))) ++half;  // may become the smallest normal
        return {static_cast<std::uint16_t>(sign | half)};
    }
    // The addition below relies on exponent and mantissa being adjacent: 65520 gives 0x7BFF with
    // an exact tie, and the carry makes it 0x7C00, infinity.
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
        // Covers zero and subnormals, exactly, since each is a normal float or zero; negating the
        // magnitude keeps the sign of -0.
        const float magnitude = std::ldexp(static_cast<float>(mantissa), -24);
        return sign ? -magnitude : magnitude;
    }
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000 | (mantissa << 13));
    // 112 is 127 - 15, the difference of the biases.
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

namespace {

#if defined(__x86_64__)

bool f16cAvailable() {
    static const bool available = __builtin_cpu_supports("avx") && __builtin_cpu_supports("f16c");
    return available;
}

// Eight at a time, the rest one by one: F16C rounds to nearest, ties to
// even, as fromFloat does.
ORVO_F16C void toFloat16F16C(const float* values, std::int64_t count, std::uint16_t* out) {
    std::int64_t i = 0;
    // Stops before a partial group, so nothing past count is touched: 19 values make two groups of
    // eight and three scalar conversions. The loads and stores need no alignment.
    for (; i + 8 <= count; i += 8) {
        const __m128i half =
            _mm256_cvtps_ph(_mm256_loadu_ps(values + i), _MM_FROUND_TO_NEAREST_INT);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), half);
    }
    for (; i < count; ++i) out[i] = Float16::fromFloat(values[i]).bits;
}

ORVO_F16C void fromFloat16F16C(const std::uint16_t* values, std::int64_t count, float* out) {
    std::int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(half));
    }
    for (; i < count; ++i) out[i] = Float16{values[i]}.toFloat();
}

#endif

}  // namespace

void toFloat16(const float* values, std::int64_t count, std::uint16_t* out) {
#if defined(__x86_64__)
    if (f16cAvailable()) return toFloat16F16C(values, count, out);
#endif
    for (std::int64_t i = 0; i < count; ++i) out[i] = Float16::fromFloat(values[i]).bits;
}

void fromFloat16(const std::uint16_t* values, std::int64_t count, float* out) {
#if defined(__x86_64__)
    if (f16cAvailable()) return fromFloat16F16C(values, count, out);
#endif
    for (std::int64_t i = 0; i < count; ++i) out[i] = Float16{values[i]}.toFloat();
}

}  // namespace MLXCommon
