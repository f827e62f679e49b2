#pragma once
// Voice embeddings for speaker tests: unit vectors along distinct axes, so any
// two voices are wholly unalike and a voice is exactly alike to itself.

#include <cstddef>
#include <vector>

namespace orvo_test {

// The eight-dimensional unit voice along axis k.
inline std::vector<float> voice(std::size_t k) {
    std::vector<float> v(8, 0.0f);
    v[k] = 1;
    return v;
}

}  // namespace orvo_test
