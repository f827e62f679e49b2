#include "MLXCommon/RoPE.h"

namespace MLXCommon {

RoPE::RoPE(std::int64_t dimensions, float base) : dimensions_(dimensions), base_(base) {
    const std::int64_t half = dimensions / 2;
    at::Tensor exponents = at::arange(half, at::kFloat) * (2.0f / static_cast<float>(dimensions));
    frequencies_ = at::pow(at::full({}, base, at::kFloat), -exponents);
}

at::Tensor RoPE::operator()(const at::Tensor& x, std::int64_t offset) const {
    const std::int64_t length = x.size(-2);
    const std::int64_t half = dimensions_ / 2;
    at::Tensor positions = at::arange(offset, offset + length, at::kLong).to(at::kFloat);
    at::Tensor angles = positions.unsqueeze(1) * frequencies_.unsqueeze(0);  // [L, half]
    at::Tensor cos = at::cos(angles).to(x.scalar_type());
    at::Tensor sin = at::sin(angles).to(x.scalar_type());
    at::Tensor first = x.narrow(-1, 0, half);
    at::Tensor second = x.narrow(-1, half, half);
    at::Tensor rotated = at::cat({first * cos - second * sin, second * cos + first * sin}, -1);
    if (dimensions_ == x.size(-1)) return rotated;
    return at::cat({rotated, x.narrow(-1, dimensions_, x.size(-1) - dimensions_)}, -1);
}

}  // namespace MLXCommon
