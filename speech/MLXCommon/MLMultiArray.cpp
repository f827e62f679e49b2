/*
 * Implements arrays whose element type is whichever vector the storage variant holds, so type,
 * count and strides are worked out on demand rather than kept as fields. Empty strides stand for
 * the contiguous row-major layout throughout. contiguousFloats brings the pieces together: it
 * rejects integer data, then an inconsistent array, and only then walks the values by
 * elementStrides(), because its copying loop has no bounds check of its own.
 */
#include "MLXCommon/MLMultiArray.h"

#include "MLXCommon/WeightLoadingError.h"

#include <type_traits>

namespace MLXCommon {

std::int32_t rawValue(MLMultiArrayDataType type) {
    return static_cast<std::int32_t>(type);
}

MLMultiArray MLMultiArray::zeros(std::vector<std::int64_t> shape, MLMultiArrayDataType type) {
    MLMultiArray array{std::move(shape), {}, {}};
    const auto count = static_cast<std::size_t>(array.elementCount());
    // The alternative assigned here is what dataType() later reports. Strides stay empty, so the
    // result is contiguous, and a shape of [] still gets one element because the empty product is
    // 1.
    switch (type) {
        case MLMultiArrayDataType::float16:
            array.values = std::vector<Float16>(count);
            break;
        case MLMultiArrayDataType::float32:
            array.values = std::vector<float>(count);
            break;
        case MLMultiArrayDataType::float64:
            array.values = std::vector<double>(count);
            break;
        case MLMultiArrayDataType::int32:
            array.values = std::vector<std::int32_t>(count);
            break;
    }
    return array;
}

MLMultiArrayDataType MLMultiArray::dataType() const {
    // These indices follow the order of the alternatives in MLMultiArrayStorage; reordering the
    // variant means changing these cases together with isFloat(), floats() and ints().
    switch (values.index()) {
        case 1:
            return MLMultiArrayDataType::int32;
        case 2:
            return MLMultiArrayDataType::float16;
        case 3:
            return MLMultiArrayDataType::float64;
        default:
            return MLMultiArrayDataType::float32;
    }
}

std::int64_t MLMultiArray::elementCount() const {
    std::int64_t count = 1;
    for (std::int64_t dimension : shape) count *= dimension;
    return count;
}

std::vector<std::int64_t> MLMultiArray::elementStrides() const {
    if (!strides.empty()) return strides;
    std::vector<std::int64_t> contiguous(shape.size(), 1);
    // Works backwards from the last axis, whose stride is 1: shape [2, 3, 4] gives [12, 4, 1].
    // Ranks 0 and 1 skip the loop.
    for (std::size_t i = shape.size(); i-- > 1;) contiguous[i - 1] = contiguous[i] * shape[i];
    return contiguous;
}

bool MLMultiArray::isConsistent() const {
    for (std::int64_t dimension : shape) {
        if (dimension < 0) return false;
    }
    const auto stored =
        static_cast<std::int64_t>(std::visit([](const auto& v) { return v.size(); }, values));
    if (strides.empty()) return stored == elementCount();
    if (strides.size() != shape.size()) return false;
    std::int64_t farthest = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (strides[i] < 0) return false;
        if (shape[i] == 0) return true;  // no element to reach
        // The highest offset takes the last index on each axis: shape [2, 3] with strides [4, 1]
        // reaches 1 * 4 + 2 * 1 = 6, so at least 7 values must be stored. Gaps and a stride of 0,
        // which repeats elements, both pass.
        farthest += (shape[i] - 1) * strides[i];
    }
    return farthest < stored;
}

MLMultiArrayError MLMultiArrayError::unsupportedDataType(MLMultiArrayDataType type) {
    return MLMultiArrayError(Kind::unsupportedDataType,
                             "Unsupported multi-array data type (raw " +
                                 std::to_string(rawValue(type)) +
                                 "): expected Float16, Float32 or Float64");
}

MLMultiArrayError MLMultiArrayError::inconsistent(const MLMultiArray& array) {
    const auto stored = std::visit([](const auto& v) { return v.size(); }, array.values);
    std::string text = "Multi-array of shape " + shapeDescription(array.shape);
    if (!array.strides.empty()) text += " and strides " + shapeDescription(array.strides);
    return MLMultiArrayError(Kind::inconsistent,
                             text + " does not match its " + std::to_string(stored) + " values");
}

std::vector<float> contiguousFloats(const MLMultiArray& array) {
    if (array.dataType() == MLMultiArrayDataType::int32) {
        throw MLMultiArrayError::unsupportedDataType(MLMultiArrayDataType::int32);
    }
    if (!array.isConsistent()) throw MLMultiArrayError::inconsistent(array);
    const auto count = static_cast<std::size_t>(array.elementCount());
    std::vector<float> out;
    out.reserve(count);
    if (count == 0) return out;
    const std::vector<std::int64_t> strides = array.elementStrides();
    const std::size_t rank = array.shape.size();
    std::visit(
        [&](const auto& values) {
            using Value = typename std::decay_t<decltype(values)>::value_type;
            auto widened = [](Value v) {
                if constexpr (std::is_same_v<Value, Float16>) {
                    return v.toFloat();
                } else {
                    return static_cast<float>(v);
                }
            };
            // An odometer over the indices, carrying the offset along.
            std::vector<std::int64_t> index(rank, 0);
            std::int64_t offset = 0;
            for (std::size_t n = 0; n < count; ++n) {
                out.push_back(widened(values[static_cast<std::size_t>(offset)]));
                for (std::size_t axis = rank; axis-- > 0;) {
                    // The last axis moves fastest. When an axis wraps, its whole extent is taken
                    // back and the axis to its left advances: shape [2, 3] with strides [4, 1]
                    // visits offsets 0, 1, 2, then 2 + 1 - 3 + 4 = 4, 5, 6.
                    offset += strides[axis];
                    if (++index[axis] < array.shape[axis]) break;
                    offset -= strides[axis] * array.shape[axis];
                    index[axis] = 0;
                }
            }
        },
        array.values);
    return out;
}

}  // namespace MLXCommon
