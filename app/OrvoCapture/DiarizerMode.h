#pragma once
// The diarizer of the hybrid speaker engine.

#include "RawValue/RawValue.h"

namespace OrvoCapture {

enum class DiarizerMode { hybrid, sortformer };

constexpr auto rawValueTable(DiarizerMode) {
    return platform::rawValues<DiarizerMode>(
        {{DiarizerMode::hybrid, "hybrid"}, {DiarizerMode::sortformer, "sortformer"}});
}

}  // namespace OrvoCapture
