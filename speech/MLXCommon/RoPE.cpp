/*
 * Turns pairs of values, one from each half of a row, by angles that grow with the row's position.
 * The constructor fixes one frequency per pair; a whole float32 tensor gets a table of angles for
 * its positions and is then turned row by row, while other element types go through tensor
 * operations. A caller with single rows takes the angles from turnAt and passes them to rotateRow,
 * the same routine the tensor path uses.
 */
#include "MLXCommon/RoPE.h"

#include "MLXCommon/RowLoop.h"

#include <cmath>
#include <vector>

namespace MLXCommon {

namespace {

// Other element types, through libtorch's operations.
at::Tensor rotateByTensors(const at::Tensor& x, std::int64_t offset, std::int64_t dimensions,
                           const at::Tensor& frequencies) {
    const std::int64_t length = x.size(-2);
    const std::int64_t half = dimensions / 2;
    at::Tensor positions = at::arange(offset, offset + length, at::kLong).to(at::kFloat);
    at::Tensor angles = positions.unsqueeze(1) * frequencies.unsqueeze(0);  // [L, half]
    // Only the cosines and sines take x's type. Angles in half precision would be too coarse: from
    // 1024 up, float16 steps by whole radians.
    at::Tensor cos = at::cos(angles).to(x.scalar_type());
    at::Tensor sin = at::sin(angles).to(x.scalar_type());
    at::Tensor first = x.narrow(-1, 0, half);
    at::Tensor second = x.narrow(-1, half, half);
    at::Tensor rotated = at::cat({first * cos - second * sin, second * cos + first * sin}, -1);
    if (dimensions == x.size(-1)) return rotated;
    return at::cat({rotated, x.narrow(-1, dimensions, x.size(-1) - dimensions)}, -1);
}

}  // namespace

// Pair i gets base^(-2i / dimensions): 4 dimensions and base 10000 give exponents 0 and 0.5, so
// frequencies 1 and 0.01.
RoPE::RoPE(std::int64_t dimensions, float base) : dimensions_(dimensions), base_(base) {
    const std::int64_t half = dimensions / 2;
    at::Tensor exponents = at::arange(half, at::kFloat) * (2.0f / static_cast<float>(dimensions));
    frequencies_ = at::pow(at::full({}, base, at::kFloat), -exponents);
}

namespace {

void fillAngles(const float* frequencies, std::int64_t half, std::int64_t position, float* cosines,
                float* sines) {
    const auto at = static_cast<float>(position);
    for (std::int64_t i = 0; i < half; ++i) {
        const float angle = at * frequencies[i];
        cosines[i] = std::cos(angle);
        sines[i] = std::sin(angle);
    }
}

}  // namespace

RoPE::Turn RoPE::turnAt(std::int64_t position) const {
    // Every layer of a decoder turns its heads by the same angles at a step:
    // they are worked out once for all of them, not once a layer.
    struct Last {
        std::int64_t dimensions = -1, position = 0;
        float base = 0;
        std::vector<float> cosines, sines;
    };
    // One entry per thread, so no lock is needed. Dimensions and base fully determine the
    // frequencies, so separate RoPE objects that agree in both share the entry.
    thread_local Last last;
    if (last.dimensions != dimensions_ || last.base != base_ || last.position != position) {
        const std::int64_t half = dimensions_ / 2;
        last.cosines.resize(static_cast<std::size_t>(half));
        last.sines.resize(static_cast<std::size_t>(half));
        fillAngles(frequencies_.data_ptr<float>(), half, position, last.cosines.data(),
                   last.sines.data());
        last.dimensions = dimensions_;
        last.base = base_;
        last.position = position;
    }
    return {last.cosines.data(), last.sines.data()};
}

void RoPE::rotateRow(const float* row, std::int64_t width, Turn turn, float* out) const {
    const std::int64_t half = dimensions_ / 2;
    const float* c = turn.cosines;
    const float* s = turn.sines;
    for (std::int64_t i = 0; i < half; ++i) {
        // Both values are read before either is written, so out may be row itself.
        const float a = row[i], b = row[half + i];
        out[i] = a * c[i] - b * s[i];
        out[half + i] = b * c[i] + a * s[i];
    }
    for (std::int64_t i = dimensions_; i < width; ++i) out[i] = row[i];
}

at::Tensor RoPE::operator()(const at::Tensor& x, std::int64_t offset) const {
    const std::int64_t length = x.size(-2);
    const std::int64_t half = dimensions_ / 2;
    const std::int64_t width = x.size(-1);
    if (x.scalar_type() != at::kFloat) return rotateByTensors(x, offset, dimensions_, frequencies_);
    // One loop over the rows: a decoder step turns one position per head,
    // where building and applying the angles as tensors took a dozen
    // dispatched operations.
    std::vector<float> cosines(static_cast<std::size_t>(length * half));
    std::vector<float> sines(cosines.size());
    const float* frequencies = frequencies_.data_ptr<float>();
    for (std::int64_t p = 0; p < length; ++p) {
        fillAngles(frequencies, half, offset + p, cosines.data() + p * half,
                   sines.data() + p * half);
    }
    // rotateRow reads adjacent values, so only the last stride has to be 1; other strides are
    // handled per row below.
    const at::Tensor in = x.stride(-1) == 1 ? x : x.contiguous();
    at::Tensor out = at::empty(in.sizes(), at::kFloat);
    const float* source = in.data_ptr<float>();
    float* target = out.data_ptr<float>();
    // An empty last dimension would otherwise divide by zero.
    const std::int64_t rows = width == 0 ? 0 : in.numel() / width;
    forEachRow(rows, width, [&](std::int64_t r) {
        // Rows of a strided view (heads permuted ahead of positions) are
        // found from their index over the leading sizes.
        std::int64_t rest = r, start = 0;
        // Peels indices off r from the innermost leading size outwards. With 2 heads of 3
        // positions, row 4 is position 4 % 3 = 1 of head 4 / 3 = 1.
        for (std::int64_t d = in.dim() - 2; d >= 0; --d) {
            start += (rest % in.size(d)) * in.stride(d);
            rest /= in.size(d);
        }
        // Positions are the innermost leading dimension, so r % length is the row's position
        // whatever the sizes before it.
        const Turn turn{cosines.data() + (r % length) * half, sines.data() + (r % length) * half};
        rotateRow(source + start, width, turn, target + r * width);
    });
    return out;
}

}  // namespace MLXCommon
