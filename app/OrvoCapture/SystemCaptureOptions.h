#pragma once
// The capture options the composition root gives the system capture
// backend and the production model loaders.

#include "OrvoCapture/DiarizerMode.h"

#include <map>
#include <optional>
#include <string>

namespace OrvoCapture {

struct SystemCaptureOptions {
    bool echoCancellation = false;
    bool allowModelDownload = false;      // loads may fetch missing model files
    std::optional<std::string> language;  // the recognition language
    DiarizerMode diarizer = DiarizerMode::hybrid;
    std::map<std::string, std::string> environment;  // the process environment
    // Whether the session looks for the optional noise filters' weights as
    // it is made; off, it offers the standard ones until told otherwise
    // (the app looks once its window is on the screen).
    bool findNoiseFilters = true;

    // Echo cancellation and download off, no language, the hybrid diarizer
    // and this process's environment.
    static SystemCaptureOptions standard();

    bool operator==(const SystemCaptureOptions&) const = default;
};

}  // namespace OrvoCapture
