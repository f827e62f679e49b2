/*
 * Carries a failure's category, its message and the values behind it in one exception type. The
 * constructor is private, so new errors come from the static factories, which keep the kind and
 * the stored values in step. A handler reads kind() first, then the accessors that kind fills.
 */
#pragma once
// The error of audio file loading, resampling and chunked file streaming.

#include "Error/Error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AudioCommon {

class AudioLoadError : public platform::Error {
  public:
    enum class Kind {
        unsupportedFormat,
        invalidChannelSelection,
        invalidStreamConfiguration,
        conversionFailed,
        bufferCreationFailed,
        noFloatData,
        invalidWAVFile,
    };

    static AudioLoadError unsupportedFormat(const std::string& detail);
    static AudioLoadError invalidChannelSelection(std::vector<std::int64_t> requested,
                                                  std::int64_t availableChannelCount);
    static AudioLoadError invalidStreamConfiguration(const std::string& detail);
    static AudioLoadError conversionFailed(const std::string& detail);
    static AudioLoadError bufferCreationFailed();
    static AudioLoadError noFloatData();
    static AudioLoadError invalidWAVFile();

    Kind kind() const { return kind_; }
    // The caller's text without the fixed sentence before it; empty for the kinds whose factory
    // takes no detail.
    const std::string& detail() const { return detail_; }
    // Filled only by invalidChannelSelection; the other kinds leave it empty and the channel count
    // at 0.
    const std::vector<std::int64_t>& requested() const { return requested_; }
    std::int64_t availableChannelCount() const { return available_; }

  private:
    AudioLoadError(Kind kind, const std::string& text, std::string detail = {},
                   std::vector<std::int64_t> requested = {}, std::int64_t available = 0)
        : platform::Error(text),
          kind_(kind),
          detail_(std::move(detail)),
          requested_(std::move(requested)),
          available_(available) {}

    Kind kind_;
    std::string detail_;
    std::vector<std::int64_t> requested_;
    std::int64_t available_;
};

}  // namespace AudioCommon
