#pragma once
// The one error type through which speech models report load, weight,
// inference and configuration failures.

#include "Error/Error.h"

#include <exception>
#include <string>

namespace AudioCommon {

class AudioModelError : public platform::Error {
  public:
    enum class Kind {
        modelLoadFailed,
        weightLoadingFailed,
        inferenceFailed,
        invalidConfiguration,
        voiceNotFound,
    };

    static AudioModelError modelLoadFailed(std::string modelId, std::string reason,
                                           std::exception_ptr underlying = nullptr);
    static AudioModelError weightLoadingFailed(std::string path,
                                               std::exception_ptr underlying = nullptr);
    static AudioModelError inferenceFailed(std::string operation, std::string reason);
    static AudioModelError invalidConfiguration(std::string model, std::string reason);
    static AudioModelError voiceNotFound(std::string voice, std::string searchPath);

    Kind kind() const { return kind_; }
    // modelLoadFailed: modelId, reason. weightLoadingFailed: path.
    // inferenceFailed: operation, reason. invalidConfiguration: model, reason.
    // voiceNotFound: voice, searchPath.
    const std::string& modelId() const { return first_; }
    const std::string& path() const { return first_; }
    const std::string& operation() const { return first_; }
    const std::string& model() const { return first_; }
    const std::string& voice() const { return first_; }
    const std::string& reason() const { return second_; }
    const std::string& searchPath() const { return second_; }
    // The error that caused a load failure, when one was given.
    std::exception_ptr underlying() const { return underlying_; }

  private:
    AudioModelError(Kind kind, std::string first, std::string second, std::exception_ptr underlying,
                    const std::string& description);

    Kind kind_;
    std::string first_;
    std::string second_;
    std::exception_ptr underlying_;
};

// The text people see for any error: a platform::Error's user description,
// otherwise what().
std::string describeError(const std::exception& error);
std::string describeError(const std::exception_ptr& error);

}  // namespace AudioCommon
