#pragma once
// The log of capture: devices, track files, speech models and the live
// session all write to the app's "capture" category.

#include "Log/Log.h"

namespace OrvoCapture {

inline const platform::Logger& captureLog() {
    static const platform::Logger& logger = platform::appLogger("capture");
    return logger;
}

}  // namespace OrvoCapture
