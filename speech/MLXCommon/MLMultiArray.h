#pragma once
// The model runner's typed multi-arrays: half, single or double precision
// floats or 32-bit integers with a shape and element strides (row-major and
// contiguous unless strides are given), and the one checked way to read a
// float array as contiguous floats.

#include "Error/Error.h"
#include "MLXCommon/Float16.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace MLXCommon {

// The element types, with the raw numbers that error texts name.
enum class MLMultiArrayDataType : std::int32_t {
    float16 = 65552,
    float32 = 65568,
    float64 = 65600,
    int32 = 131104,
};

std::int32_t rawValue(MLMultiArrayDataType type);

using MLMultiArrayStorage = std::variant<std::vector<float>, std::vector<std::int32_t>,
                                         std::vector<Float16>, std::vector<double>>;

struct MLMultiArray {
    std::vector<std::int64_t> shape;
    MLMultiArrayStorage values;
    // Element i0, i1, ... is values[i0 * strides[0] + i1 * strides[1] + ...].
    // Empty means row-major and contiguous.
    std::vector<std::int64_t> strides = {};

    // Contiguous zeros of the given type.
    static MLMultiArray zeros(std::vector<std::int64_t> shape, MLMultiArrayDataType type);

    MLMultiArrayDataType dataType() const;
    // Product of the shape (1 for a scalar of shape []).
    std::int64_t elementCount() const;
    // The strides in use: the given ones, or those of a contiguous array.
    std::vector<std::int64_t> elementStrides() const;
    // Single precision storage (floats()) as opposed to the other types.
    bool isFloat() const { return values.index() == 0; }
    const std::vector<float>& floats() const { return std::get<0>(values); }
    const std::vector<std::int32_t>& ints() const { return std::get<1>(values); }
    // Whether shape, strides and stored values agree: no negative size or
    // stride, one stride per axis, and exactly elementCount() values when
    // contiguous or enough for the farthest element when strided.
    bool isConsistent() const;
};

class MLMultiArrayError : public platform::Error {
  public:
    enum class Kind { unsupportedDataType, inconsistent };

    // Integer data where floats are needed; names the type's raw number.
    static MLMultiArrayError unsupportedDataType(MLMultiArrayDataType type);
    static MLMultiArrayError inconsistent(const MLMultiArray& array);

    Kind kind() const { return kind_; }

  private:
    MLMultiArrayError(Kind kind, const std::string& text) : platform::Error(text), kind_(kind) {}
    Kind kind_;
};

// A float array's elements in row-major order as contiguous floats, read by
// its strides: half precision widened, double precision narrowed. Throws
// MLMultiArrayError for int32 data and for an inconsistent array.
std::vector<float> contiguousFloats(const MLMultiArray& array);

}  // namespace MLXCommon
