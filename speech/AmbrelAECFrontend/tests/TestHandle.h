// Handles and whole-buffer runs for the adaptive echo filter's tests.
#pragma once

#include "AmbrelAECFrontend/AmbrelAECFrontend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace AmbrelAECFrontend::testing {

// Lets unique_ptr hand the C handle back to the library that made it. unique_ptr skips its deleter
// for a null pointer, so a failed create gives an empty Handle with nothing to release.
struct HandleDeleter {
    void operator()(ambrel_aec_daf* h) const { ambrel_aec_daf_destroy(h); }
};
using Handle = std::unique_ptr<ambrel_aec_daf, HandleDeleter>;

inline Handle makeHandle(const std::vector<float>& weights) {
    return Handle(ambrel_aec_daf_create(weights.data(), weights.size()));
}

// The size comes from the library at run time, so the vector follows the model's weight count.
inline Handle zeroWeightHandle() {
    return makeHandle(std::vector<float>(ambrel_aec_daf_weight_count(), 0.0f));
}

struct Output {
    std::vector<float> residual, echo;
};

// Runs [begin, end) of the streams through the handle in calls of `chunk`.
inline Output run(ambrel_aec_daf* h, const std::vector<float>& microphone,
                  const std::vector<float>& reference, std::size_t chunk, std::size_t begin = 0,
                  std::size_t end = 0) {
    // An end of 0 means the last whole call: 1000 microphone samples in calls of 128 end at 896.
    if (end == 0) end = microphone.size() - microphone.size() % chunk;
    EXPECT_EQ((end - begin) % chunk, 0u) << "whole calls only";
    EXPECT_LE(end, std::min(microphone.size(), reference.size())) << "a run inside the streams";
    // EXPECT macros record a failure and carry on, so the same conditions are tested again to
    // return before a pointer runs past a stream.
    if ((end - begin) % chunk != 0 || end > std::min(microphone.size(), reference.size()))
        return {};
    Output out{std::vector<float>(end - begin), std::vector<float>(end - begin)};
    for (std::size_t at = begin; at < end; at += chunk) {
        // Inputs are indexed from the stream start, outputs from begin. After a failed call the
        // remaining output stays zero.
        const bool ok = ambrel_aec_daf_process(h, microphone.data() + at, reference.data() + at,
                                               chunk, out.residual.data() + (at - begin),
                                               out.echo.data() + (at - begin));
        EXPECT_TRUE(ok);
        if (!ok) break;
    }
    return out;
}

}  // namespace AmbrelAECFrontend::testing
