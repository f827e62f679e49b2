#pragma once
// Tensors that grow along one axis without copying what they already hold:
// a key-value cache that gains a position per decoder step. The result of an
// append is a view of a buffer with spare room along the axis; appending to
// the longest view of a buffer writes into that room, while appending to a
// shorter view (a fork from an older cache), to a full buffer or to any other
// tensor copies into a new buffer of twice the length. Every view handed out
// therefore keeps its values for as long as it lives.

#include <ATen/ATen.h>

#include <cstdint>

namespace MLXCommon {

// `past` (may be undefined: nothing yet) and `next` agree on every size but
// `dim`; returns their concatenation along `dim`, as at::cat would.
at::Tensor appendGrowing(const at::Tensor& past, const at::Tensor& next, std::int64_t dim);

// How many positions along `dim` the buffer behind `t` holds before an
// append must copy; t.size(dim) when `t` is not such a view.
std::int64_t growingCapacity(const at::Tensor& t, std::int64_t dim);

}  // namespace MLXCommon
