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

// Claims room for `count` more positions along `dim` where an append to
// `past` would write them in place, and returns the longer view, whose last
// `count` positions the caller then fills itself (a decoder step writes its
// key rows straight from their rotation, with no tensor between); undefined,
// and nothing claimed, where such an append would copy.
at::Tensor growInPlace(const at::Tensor& past, std::int64_t count, std::int64_t dim);

// `t` copied into a buffer with room for `capacity` positions along `dim`
// (at least its length), for a caller that knows how far it will grow: a
// decoder's steps, whose cache would otherwise double when full.
at::Tensor growingCopy(const at::Tensor& t, std::int64_t dim, std::int64_t capacity);

// How many positions along `dim` the buffer behind `t` holds before an
// append must copy; t.size(dim) when `t` is not such a view.
std::int64_t growingCapacity(const at::Tensor& t, std::int64_t dim);

}  // namespace MLXCommon
