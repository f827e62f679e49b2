#pragma once
// The one error type of the model downloader: cache misses, transfer and
// listing failures, unsafe names, stalls, checksum mismatches and an
// unreachable hub.

#include "Error/Error.h"

#include <cstdint>
#include <string>

namespace AudioCommon {

class DownloadError : public platform::Error {
  public:
    enum class Kind {
        failedToDownload,
        invalidRemoteFileName,
        stalled,
        checksumMismatch,
        networkUnavailable,
    };

    static DownloadError failedToDownload(std::string message);
    static DownloadError invalidRemoteFileName(std::string name);
    static DownloadError stalled(std::string modelId, std::int64_t seconds);
    static DownloadError checksumMismatch(std::string file, std::string expected,
                                          std::string actual);
    static DownloadError networkUnavailable(std::string modelId, std::string detail);

    Kind kind() const { return kind_; }
    // failedToDownload: message. invalidRemoteFileName: name. stalled and
    // networkUnavailable: modelId. checksumMismatch: file.
    const std::string& message() const { return first_; }
    const std::string& name() const { return first_; }
    const std::string& modelId() const { return first_; }
    const std::string& file() const { return first_; }
    // checksumMismatch: expected, actual. networkUnavailable: detail.
    const std::string& expected() const { return second_; }
    const std::string& actual() const { return third_; }
    const std::string& detail() const { return second_; }
    // stalled: the stall time-out in seconds.
    std::int64_t seconds() const { return seconds_; }

  private:
    DownloadError(Kind kind, std::string first, std::string second, std::string third,
                  std::int64_t seconds, const std::string& description);

    Kind kind_;
    std::string first_;
    std::string second_;
    std::string third_;
    std::int64_t seconds_ = 0;
};

// Linux keeps no background transfer service on behalf of a process, so
// background transfers are refused with this error.
class BackgroundTransferUnsupportedError : public platform::Error {
  public:
    BackgroundTransferUnsupportedError()
        : platform::Error(
              "Background transfers are not supported on this platform; model downloads run in "
              "the process.") {}
};

}  // namespace AudioCommon
