#include "AudioCommon/AudioLog.h"

#include <string>

namespace AudioCommon::AudioLog {

namespace {
const platform::Logger& speechChannel(const char* category) {
    // Built once on first use (function-local statics are thread-safe) and
    // never destroyed, so audio threads still logging at exit find it alive.
    return *new platform::Logger(std::string(speechSubsystem), category);
}
}  // namespace

const platform::Logger& modelLoading() {
    static const platform::Logger& logger = speechChannel("ModelLoading");
    return logger;
}

const platform::Logger& inference() {
    static const platform::Logger& logger = speechChannel("Inference");
    return logger;
}

const platform::Logger& download() {
    static const platform::Logger& logger = speechChannel("Download");
    return logger;
}

const platform::Logger& pipeline() {
    static const platform::Logger& logger = speechChannel("Pipeline");
    return logger;
}

}  // namespace AudioCommon::AudioLog
