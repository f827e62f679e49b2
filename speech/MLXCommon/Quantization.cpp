/*
 * Converts float matrices to packed groups of small integers and back. Quantizing takes each
 * group's minimum as bias and its range divided by the top level as scale, rounds the values to
 * levels, and packs those into int32 words; dequantizing unpacks the words and applies scale and
 * bias again. The row-block variant repeats the same conversion on slices of the matrix and copies
 * the pieces into results allocated up front. Bad widths and shapes end in a programming error,
 * while a requested stop surfaces as a cancellation.
 */
#include "MLXCommon/Quantization.h"

#include "Error/Error.h"
#include "Error/ProgrammingError.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace MLXCommon {

namespace {

[[noreturn]] void quantizationError(const char* what) {
    platform::programmingError("quantization: ", what);
}

void checkBits(int bits) {
    if (!isSupportedQuantizationBits(bits)) quantizationError("unsupported bit width");
}

}  // namespace

bool isSupportedQuantizationBits(int bits) {
    return bits == 2 || bits == 3 || bits == 4 || bits == 5 || bits == 6 || bits == 8;
}

at::Tensor packQuantized(const at::Tensor& values, int bits) {
    checkBits(bits);
    // Each row starts on a word of its own, so it may not end inside one: 64 columns at 3 bits
    // make 192 bits, 6 words, while 16 columns make 48 bits and are refused.
    if (values.dim() != 2 || (values.size(1) * bits) % 32 != 0) {
        quantizationError("packed rows must fill whole 32-bit words");
    }
    const std::int64_t rows = values.size(0);
    const std::int64_t columns = values.size(1);
    const std::int64_t words = columns * bits / 32;
    at::Tensor source = values.to(at::kLong).contiguous();
    // The bytes must start at zero, because values sharing a byte are ORed into it.
    at::Tensor packed = at::zeros({rows, words}, at::kInt);
    const std::int64_t* in = source.data_ptr<std::int64_t>();
    auto* out = reinterpret_cast<std::uint8_t*>(packed.data_ptr<std::int32_t>());
    const std::uint32_t mask = (1u << bits) - 1;
    const std::int64_t rowBytes = words * 4;
    for (std::int64_t r = 0; r < rows; ++r) {
        std::uint8_t* row = out + r * rowBytes;
        for (std::int64_t c = 0; c < columns; ++c) {
            // The mask keeps a value from spilling into its neighbours, but it wraps rather than
            // saturates: 17 at 4 bits is stored as 1. Callers have to clamp first, as quantize()
            // does.
            std::uint32_t q = static_cast<std::uint32_t>(in[r * columns + c]) & mask;
            std::int64_t bit = c * bits;
            // Little-endian bit stream: at most two bytes per value (bits <= 8).
            std::uint32_t shifted = q << (bit % 8);
            row[bit / 8] |= static_cast<std::uint8_t>(shifted & 0xFF);
            // At 3 bits, value 5 starts at bit 15: its lowest bit lands in byte 1 and the other
            // two in byte 2. The last value of a row ends on a word boundary, so this write stays
            // inside the row.
            if ((bit % 8) + bits > 8) row[bit / 8 + 1] |= static_cast<std::uint8_t>(shifted >> 8);
        }
    }
    return packed;
}

at::Tensor unpackQuantized(const at::Tensor& packed, int bits) {
    checkBits(bits);
    if (packed.dim() != 2) quantizationError("packed weights must be a matrix");
    const std::int64_t rows = packed.size(0);
    const std::int64_t columns = packed.size(1) * 32 / bits;
    // The words' bytes in memory order are the little-endian bit stream.
    at::Tensor bytes = packed.contiguous().view(at::kByte).to(at::kInt);  // [rows, words * 4]
    if (bits == 8) return bytes.to(at::kByte);
    if (bits == 4 || bits == 2) {
        const int perByte = 8 / bits;
        // Broadcasting the shifts gives one output per field of a byte, lowest first: at 4 bits,
        // 0xB4 becomes 4, then 11.
        at::Tensor shifts = at::arange(0, 8, bits, at::kInt);  // [perByte]
        at::Tensor values = bytes.unsqueeze(-1).__rshift__(shifts).bitwise_and((1 << bits) - 1);
        return values.reshape({rows, bytes.size(1) * perByte}).to(at::kByte);
    }
    // 3, 5 and 6 bits: each value spans one or two bytes of the stream.
    at::Tensor bit = at::arange(columns, at::kLong) * bits;
    at::Tensor first = at::floor_divide(bit, 8);
    // The last value may lie wholly in the last byte, leaving no following byte to read. At 3 bits
    // in 12 bytes, value 31 starts at bit 93, byte 11, shift 5; byte 11 is then read twice, and
    // the mask drops the second copy.
    at::Tensor second = at::clamp_max(first + 1, bytes.size(1) - 1);
    at::Tensor shift = at::remainder(bit, 8).to(at::kInt);
    at::Tensor low = bytes.index_select(1, first);
    at::Tensor high = bytes.index_select(1, second);
    at::Tensor pair = low.bitwise_or(high.__lshift__(8));
    return pair.__rshift__(shift).bitwise_and((1 << bits) - 1).to(at::kByte);
}

QuantizedTensor quantize(const at::Tensor& weights, int groupSize, int bits,
                         at::ScalarType scaleType) {
    checkBits(bits);
    if (groupSize <= 0 || weights.dim() != 2 || weights.size(1) % groupSize != 0) {
        quantizationError("columns must divide into groups");
    }
    const std::int64_t rows = weights.size(0);
    const std::int64_t groups = weights.size(1) / groupSize;
    at::Tensor grouped = weights.to(at::kFloat).reshape({rows, groups, groupSize});
    at::Tensor low = std::get<0>(grouped.min(-1));
    at::Tensor high = std::get<0>(grouped.max(-1));
    const double levels = static_cast<double>((1 << bits) - 1);
    // Scales and biases are stored in a narrower type; quantize against the
    // stored values so that dequantizing reproduces the levels exactly.
    at::Tensor scales = ((high - low) / levels).to(scaleType);
    at::Tensor biases = low.to(scaleType);
    at::Tensor scale = scales.to(at::kFloat).unsqueeze(-1);
    // A group of equal values has scale 0. Dividing by 1 instead avoids 0/0, and the stored scale
    // stays 0, so the group dequantizes to its bias whatever q holds.
    at::Tensor safeScale = at::where(scale == 0, at::ones_like(scale), scale);
    // With 2 bits and a group from -1 to 2, scale is 1 and bias -1, so 0.4 becomes round(1.4) = 1
    // and reads back as 0. The clamp matters because a scale or bias rounded to the narrower type
    // can push a quotient outside the levels, which packing would wrap around.
    at::Tensor q = at::round((grouped - biases.to(at::kFloat).unsqueeze(-1)) / safeScale)
                       .clamp(0, levels)
                       .reshape({rows, groups * groupSize});
    return QuantizedTensor{packQuantized(q, bits), scales, biases};
}

QuantizedTensor quantizeByRows(const at::Tensor& weights, int groupSize, int bits,
                               at::ScalarType scaleType, std::int64_t blockElements,
                               std::stop_token stop) {
    checkBits(bits);
    if (groupSize <= 0 || weights.dim() != 2 || weights.size(1) % groupSize != 0 ||
        (weights.size(1) * bits) % 32 != 0) {
        quantizationError("columns must divide into groups and words");
    }
    const std::int64_t rows = weights.size(0);
    const std::int64_t columns = weights.size(1);
    // Whole rows per block, at least one even when a row exceeds blockElements: 1 << 20 elements
    // over 4096 columns give 256 rows. The inner maximum avoids dividing by zero for a matrix
    // without columns.
    const std::int64_t step =
        std::max<std::int64_t>(1, blockElements / std::max<std::int64_t>(1, columns));
    QuantizedTensor result{at::empty({rows, columns * bits / 32}, at::kInt),
                           at::empty({rows, columns / groupSize}, scaleType),
                           at::empty({rows, columns / groupSize}, scaleType)};
    for (std::int64_t row = 0; row < rows; row += step) {
        // Checked before the first block too, so a stop requested early does no quantizing; blocks
        // already copied are discarded with the result.
        if (stop.stop_requested()) throw platform::CancellationError();
        const std::int64_t count = std::min(step, rows - row);
        const QuantizedTensor block =
            quantize(weights.narrow(0, row, count), groupSize, bits, scaleType);
        result.weight.narrow(0, row, count).copy_(block.weight);
        result.scales.narrow(0, row, count).copy_(block.scales);
        result.biases.narrow(0, row, count).copy_(block.biases);
    }
    return result;
}

at::Tensor dequantize(const at::Tensor& packed, const at::Tensor& scales, const at::Tensor& biases,
                      int groupSize, int bits) {
    if (groupSize <= 0) quantizationError("group size must be positive");
    at::Tensor q = unpackQuantized(packed, bits).to(at::kFloat);
    const std::int64_t rows = q.size(0);
    const std::int64_t groups = q.size(1) / groupSize;
    // The group count comes from the unpacked width, so a wrong bit width or group size usually
    // shows up here as a mismatch with the scales.
    if (scales.size(0) != rows || scales.size(1) != groups) {
        quantizationError("scales do not match the packed weight");
    }
    at::Tensor grouped = q.reshape({rows, groups, groupSize});
    at::Tensor result =
        grouped * scales.to(at::kFloat).unsqueeze(-1) + biases.to(at::kFloat).unsqueeze(-1);
    return result.reshape({rows, groups * groupSize});
}

}  // namespace MLXCommon
