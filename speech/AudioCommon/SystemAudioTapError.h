#pragma once
// Why a system-audio capture did not start.

#include "Error/Error.h"

#include <cstdint>
#include <string>

namespace AudioCommon {

class SystemAudioTapError : public platform::Error {
  public:
    enum class Kind {
        processTranslationFailed,
        tapCreationFailed,
        formatReadFailed,
        aggregateCreationFailed,
        ioProcCreationFailed,
        startFailed,
        resamplerUnavailable,
        alreadyRunning,
    };

    static SystemAudioTapError processTranslationFailed(std::int32_t pid, std::int32_t status);
    // The sound server cannot be reached.
    static SystemAudioTapError tapCreationFailed(std::int32_t status);
    // The output device's format cannot be read.
    static SystemAudioTapError formatReadFailed(std::int32_t status);
    static SystemAudioTapError aggregateCreationFailed(std::int32_t status);
    static SystemAudioTapError ioProcCreationFailed(std::int32_t status);
    // A capture stream cannot be started.
    static SystemAudioTapError startFailed(std::int32_t status);
    static SystemAudioTapError resamplerUnavailable(double from, double to);
    static SystemAudioTapError alreadyRunning();

    Kind kind() const { return kind_; }
    std::int32_t status() const { return status_; }

    // A status's four bytes in apostrophes with the decimal value when all
    // four are printable ASCII, else the decimal value alone.
    static std::string describeStatus(std::int32_t status);

  private:
    SystemAudioTapError(Kind kind, std::int32_t status, const std::string& text)
        : platform::Error(text), kind_(kind), status_(status) {}

    Kind kind_;
    std::int32_t status_;
};

}  // namespace AudioCommon
