/*
 * Computes quantized matrix products in plain scalar code and prepares activations for the vector
 * kernels. The portable kernel walks weight rows, then activation rows, then groups, reading
 * weights from the packed bytes and combining each group's dot product with an activation sum the
 * caller made beforehand. The two rearranging functions write activations in the orders that 4-bit
 * vector loops read, which the portable kernel does not accept.
 */
#include "MLXCommon/QuantizedKernels.h"

#include "MLXCommon/Float16.h"

namespace MLXCommon::quantized {

namespace {

float scaleAt(ScaleType type, const void* values, std::int64_t index) {
    switch (type) {
        case ScaleType::float32:
            return static_cast<const float*>(values)[index];
        case ScaleType::float16:
            return Float16{static_cast<const std::uint16_t*>(values)[index]}.toFloat();
        case ScaleType::bfloat16:
            return bfloat16ToFloat(static_cast<const std::uint16_t*>(values)[index]);
    }
    return 0;
}

// Sum of x[c] * w[c] over one group, w read from the row's bit stream.
float groupDot(const std::uint8_t* row, const float* x, std::int64_t start, int groupSize,
               int bits) {
    float sum = 0;
    const std::int64_t end = start + groupSize;
    if (bits == 8) {
        for (std::int64_t c = start; c < end; ++c) sum += x[c] * static_cast<float>(row[c]);
    } else if (bits == 4) {
        // Columns count from the start of the row, not of the group, so their parity picks the
        // right nibble for any group size: even columns are low, odd ones high.
        for (std::int64_t c = start; c < end; ++c) {
            const std::uint8_t byte = row[c / 2];
            sum += x[c] * static_cast<float>(c % 2 ? byte >> 4 : byte & 0xF);
        }
    } else {
        for (std::int64_t c = start; c < end; ++c) {
            sum += x[c] * static_cast<float>(packedValue(row, c, bits));
        }
    }
    return sum;
}

}  // namespace

// Takes activations in plain column order and needs groupSums filled in; digits and their scales
// are ignored.
void portableRows(const PackedMatrix& m, const Activations& x, std::int64_t firstRow,
                  std::int64_t endRow, float* out, std::int64_t outStride) {
    for (std::int64_t r = firstRow; r < endRow; ++r) {
        const std::uint8_t* row = m.words + r * m.rowBytes;
        for (std::int64_t q = 0; q < x.count; ++q) {
            const float* values = x.values + q * m.columns;
            const float* sums = x.groupSums + q * m.groups;
            float total = 0;
            for (std::int64_t g = 0; g < m.groups; ++g) {
                const float scale = scaleAt(m.scaleType, m.scales, r * m.groups + g);
                const float bias = scaleAt(m.scaleType, m.biases, r * m.groups + g);
                const float dot = groupDot(row, values, g * m.groupSize, m.groupSize, m.bits);
                total += scale * dot + bias * sums[g];
            }
            // Output columns count from firstRow, so a call for rows 64 to 127 writes row 64 at
            // column 0 of each activation row's stride.
            out[q * outStride + r - firstRow] = total;
        }
    }
}

bool vectorKernelsHandle(const PackedMatrix& m) {
    return (m.bits == 8 && m.groupSize % 8 == 0) || (m.bits == 4 && m.groupSize % 32 == 0);
}

// Columns 0, 2, ... 30 go to places 0 to 15 and 1, 3, ... 31 to places 16 to 31. The buffers must
// not overlap: place 16 is written before column 16 is read.
void interleaveForNibbles(const float* x, std::int64_t columns, float* out) {
    for (std::int64_t block = 0; block < columns; block += 32) {
        for (int j = 0; j < 16; ++j) {
            out[block + j] = x[block + 2 * j];
            out[block + 16 + j] = x[block + 2 * j + 1];
        }
    }
}

void splitForBytes(const float* x, std::int64_t columns, float* out) {
    for (std::int64_t block = 0; block < columns; block += 32) {
        for (int j = 0; j < 16; ++j) {
            // For activations 3 and 32 with weights 5 and 2, the byte is 37 and the stored pair is
            // 1 and 2: 5 * 1 + 37 * 2 = 79, the same as 3 * 5 + 32 * 2.
            const float odd = x[block + 2 * j + 1] / 16;
            out[block + j] = x[block + 2 * j] - odd;
            out[block + 16 + j] = odd;
        }
    }
}

}  // namespace MLXCommon::quantized
