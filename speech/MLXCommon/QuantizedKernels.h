#pragma once
// The inner loops of the quantized products for a few rows of activations,
// on raw memory: for each output row r and activation row q,
//   out[q][r] = sum over groups g of
//               scale[r][g] * sum_{c in g} x[q][c] * w[r][c] + bias[r][g] * sum_{c in g} x[q][c],
// with w read straight from the packed words and every sum in float32. The
// portable kernel is the reference; the AVX2 and AVX-512 ones compute the
// same sums in eight and sixteen lanes with fused multiply-adds, and the
// integer ones (below) the same within float rounding of the terms.

#include <cstdint>
#include <cstring>

namespace MLXCommon::quantized {

enum class ScaleType { float32, float16, bfloat16 };

inline float bfloat16ToFloat(std::uint16_t stored) {
    const std::uint32_t bits = static_cast<std::uint32_t>(stored) << 16;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Value c of a row's little-endian bit stream at 2 to 8 bits: it spans one
// byte or two.
inline std::uint32_t packedValue(const std::uint8_t* row, std::int64_t c, int bits) {
    const std::int64_t bit = c * bits;
    const std::int64_t at = bit / 8;
    const int shift = static_cast<int>(bit % 8);
    std::uint32_t word = row[at];
    if (shift + bits > 8) word |= static_cast<std::uint32_t>(row[at + 1]) << 8;
    return (word >> shift) & ((1u << bits) - 1);
}

struct PackedMatrix {
    const std::uint8_t* words;  // rows * rowBytes, the little-endian bit stream of each row
    std::int64_t rowBytes;
    const void* scales;  // rows * groups values of scaleType
    const void* biases;  // the same
    ScaleType scaleType;
    std::int64_t rows;
    std::int64_t columns;
    std::int64_t groups;
    int groupSize;
    int bits;
};

struct Activations {
    const float* values;     // count rows of columns values, in the kernel's layout
    const float* groupSums;  // count rows of groups sums, the bias terms' factors
    std::int64_t count;
    // The integer kernels' digits and their scales (digitsForNibbles), one
    // row after another; the float kernels leave them null.
    const std::int8_t* digits = nullptr;
    const float* blockScales = nullptr;
    // The scale of each group's digits, count rows of groups
    // (groupScalesOfDigits): the AVX2 integer kernel's, in place of
    // blockScales, which it leaves null, and the AVX-VNNI one's beside them;
    // the others leave this null.
    const float* groupScales = nullptr;
};

// Rows ahead of the one a vector kernel reads whose words, scales and
// offsets it asks the cache for: one thread alone waited on memory at the
// start of every row, although it read far below the read bandwidth.
constexpr std::int64_t prefetchDistance = 4;

// Calls fetch(address) for each cache line of row r's scales and offsets.
template <typename Fetch>
inline void forEachScaleLineOfRow(const PackedMatrix& m, std::int64_t r, Fetch&& fetch) {
    const std::int64_t scaleBytes = m.scaleType == ScaleType::float32 ? 4 : 2;
    const auto* scales = static_cast<const std::uint8_t*>(m.scales) + r * m.groups * scaleBytes;
    const auto* biases = static_cast<const std::uint8_t*>(m.biases) + r * m.groups * scaleBytes;
    for (std::int64_t at = 0; at < m.groups * scaleBytes; at += 64) {
        fetch(scales + at);
        fetch(biases + at);
    }
}

// Calls fetch(address) for each cache line of row r's words, scales and
// offsets, when r is before endRow.
template <typename Fetch>
inline void forEachLineOfRow(const PackedMatrix& m, std::int64_t r, std::int64_t endRow,
                             Fetch&& fetch) {
    if (r >= endRow) return;
    const auto* words = m.words + r * m.rowBytes;
    for (std::int64_t at = 0; at < m.rowBytes; at += 64) fetch(words + at);
    forEachScaleLineOfRow(m, r, fetch);
}

// Asks for the cache line at `at` into the second level of the cache. On
// x86 it is written as assembly: GCC deletes a loop of nothing but
// __builtin_prefetch as free of side effects, and every such loop of the
// kernels compiled to nothing. No vector instruction: the prefetch is the
// base instruction set's.
inline __attribute__((always_inline)) void prefetchLine(const void* at) {
#if defined(__x86_64__)
    asm volatile("prefetcht1 %0" : : "m"(*static_cast<const char*>(at)));
#else
    __builtin_prefetch(at, 0, 2);
#endif
}

// Row r's words, scales and offsets, when r is before endRow.
inline void prefetchRow(const PackedMatrix& m, std::int64_t r, std::int64_t endRow) {
    forEachLineOfRow(m, r, endRow, [](const void* at) { prefetchLine(at); });
}

// Row r's scales and offsets alone, when r is before endRow.
inline void prefetchScalesOfRow(const PackedMatrix& m, std::int64_t r, std::int64_t endRow) {
    if (r < endRow) forEachScaleLineOfRow(m, r, [](const void* at) { prefetchLine(at); });
}

// Fills out[q * outStride + r - firstRow] for every activation row q and
// every r in [firstRow, endRow).
using RowKernel = void (*)(const PackedMatrix&, const Activations&, std::int64_t firstRow,
                           std::int64_t endRow, float* out, std::int64_t outStride);

void portableRows(const PackedMatrix& matrix, const Activations& x, std::int64_t firstRow,
                  std::int64_t endRow, float* out, std::int64_t outStride);

// The widths and group sizes the AVX2 and AVX-512 kernels take: 8 bits with
// groups of a multiple of 8, 4 bits with groups of a multiple of 32.
bool vectorKernelsHandle(const PackedMatrix& matrix);

// Calls rows.template operator()<bits, type>() for the matrix's width (8 or
// 4, as the vector kernels take) and scale type: how a vector kernel picks
// the loop compiled for them.
template <class Rows>
void forWidthAndScales(const PackedMatrix& matrix, Rows&& rows) {
    auto forScales = [&]<int bits>() {
        switch (matrix.scaleType) {
            case ScaleType::float32:
                return rows.template operator()<bits, ScaleType::float32>();
            case ScaleType::float16:
                return rows.template operator()<bits, ScaleType::float16>();
            case ScaleType::bfloat16:
                return rows.template operator()<bits, ScaleType::bfloat16>();
        }
    };
    if (matrix.bits == 8) return forScales.template operator()<8>();
    forScales.template operator()<4>();
}

// True when the processor and the system run AVX2 with FMA and F16C.
bool avx2Available();
void avx2Rows(const PackedMatrix& matrix, const Activations& x, std::int64_t firstRow,
              std::int64_t endRow, float* out, std::int64_t outStride);
// The sums of `groups` runs of groupSize values from x, groupSize a multiple
// of 8, in eight lanes (avx2Available): every product needs them for its
// bias terms, on the calling thread before the pool's threads start, and one
// add after another they took about 4 cycles a column.
void groupSumsAVX2(const float* x, std::int64_t groups, int groupSize, float* out);
// True when the processor and the system run AVX-512 F, BW, VL and DQ with
// FMA and F16C.
bool avx512Available();
void avx512Rows(const PackedMatrix& matrix, const Activations& x, std::int64_t firstRow,
                std::int64_t endRow, float* out, std::int64_t outStride);
// At 4 bits the AVX2 kernel reads each block of 32 activations as its 16
// even-indexed values followed by its 16 odd-indexed ones, the order in which
// it splits bytes into low and high nibbles. `columns` is a multiple of 32.
void interleaveForNibbles(const float* x, std::int64_t columns, float* out);
// The AVX-512 kernel reads a byte b = low + 16 high of two 4-bit weights
// whole, as low (x_even - x_odd / 16) + b (x_odd / 16): one conversion fewer
// per byte than splitting off the high nibble. Each block of 32 activations
// becomes its 16 values x_even - x_odd / 16 followed by its 16 x_odd / 16.
void splitForBytes(const float* x, std::int64_t columns, float* out);

// The integer kernels: 4 bits in groups of 64, with AVX-512 VNNI or
// AVX-VNNI. Each group's activations become 16-bit integers against the
// group's largest magnitude, each split into two signed byte digits, the
// more significant first; every 128 columns (64 bytes of a weight row) take
// integerBlockBytes of digits, in the order the kernel reads the bytes' low
// and high nibbles, and 16 scales, lanes 0 to 7 the first group's and 8 to
// 15 the second's. A last block of one group is padded with zero digits and
// scales. Two digits, not three: once a decoder step's words came from the
// first level of the cache, its 4-bit products waited on the dot products,
// and two digits took some 2 to 13 % off the step; a value within 2^-15 of
// its group's largest keeps a product well inside the 4-bit weights' own
// error.
constexpr int integerGroupSize = 64;
constexpr int integerDigits = 2;
constexpr std::int64_t integerBlockBytes = integerDigits * 128;
// The largest magnitude two balanced digits hold, 127 * 256 + 127: a group's
// largest value becomes it, and every value is rounded to the nearest
// multiple of the group's largest over it.
constexpr std::int32_t largestDigitValue = 127 * 257;
bool integerKernelHandles(int bits, int groupSize);
bool integerKernelHandles(const PackedMatrix& matrix);
// Fills (columns + 127) / 128 blocks of digits and of scales; `columns` is a
// multiple of integerGroupSize.
void digitsForNibbles(const float* x, std::int64_t columns, std::int8_t* digits,
                      float* blockScales);
// The same digits on AVX2 (avx2Available), bit for bit.
void digitsForNibblesAVX2(const float* x, std::int64_t columns, std::int8_t* digits,
                          float* blockScales);
// True when the processor runs AVX-512 (as avx512Available) and VNNI.
bool avx512VNNIAvailable();
// True when it runs AVX2 (as avx2Available) and AVX-VNNI.
bool avxVNNIAvailable();
void avxIntegerRows(const PackedMatrix& matrix, const Activations& x, std::int64_t firstRow,
                    std::int64_t endRow, float* out, std::int64_t outStride);
// The same digits on AVX2 without VNNI (avx2Available), with byte
// multiply-adds; it reads one scale per group, the first lane of each
// group's in blockScales, and each block's digits in runs of 8 columns, the
// runs of its two groups' even and odd ones interleaved as it interleaves
// their bytes (pairDigitsForAVX2 rearranges digitsForNibbles's blocks in
// place).
void groupScalesOfDigits(const float* blockScales, std::int64_t groups, float* out);
void pairDigitsForAVX2(std::int8_t* digits, std::int64_t blocks);
// The digits as pairDigitsForAVX2 leaves digitsForNibblesAVX2's, and each
// group's scale as groupScalesOfDigits gives it, bit for bit, in one pass:
// the caller of a product makes them while the pool's threads wait, and
// a second pass over the digits, and sixteen scales written a block for the
// one read of each group's, only lengthened that wait.
void pairedDigitsForAVX2(const float* x, std::int64_t columns, std::int8_t* digits,
                         float* groupScales);
void avx2IntegerRows(const PackedMatrix& matrix, const Activations& x, std::int64_t firstRow,
                     std::int64_t endRow, float* out, std::int64_t outStride);
void avx512IntegerRows(const PackedMatrix& matrix, const Activations& x, std::int64_t firstRow,
                       std::int64_t endRow, float* out, std::int64_t outStride);
// For a single activation row avx512IntegerRows reads the rows it is given
// as this many ascending streams at once, from as many equal parts of them.
constexpr int integerRowStreams = 4;
// The streams avx512IntegerRows reads for `activationRows` rows.
constexpr int avx512IntegerStreams(std::int64_t activationRows) {
    return activationRows == 1 ? integerRowStreams : 1;
}

}  // namespace MLXCommon::quantized
