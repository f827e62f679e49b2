#include "AudioCommon/DownloadError.h"

namespace AudioCommon {

DownloadError::DownloadError(Kind kind, std::string first, std::string second, std::string third,
                             std::int64_t seconds, const std::string& description)
    : platform::Error(description),
      kind_(kind),
      first_(std::move(first)),
      second_(std::move(second)),
      third_(std::move(third)),
      seconds_(seconds) {}

DownloadError DownloadError::failedToDownload(std::string message) {
    std::string text = "Failed to download: " + message;
    return DownloadError(Kind::failedToDownload, std::move(message), {}, {}, 0, text);
}

DownloadError DownloadError::invalidRemoteFileName(std::string name) {
    std::string text = "Refusing to write unsafe remote file name: " + name;
    return DownloadError(Kind::invalidRemoteFileName, std::move(name), {}, {}, 0, text);
}

DownloadError DownloadError::stalled(std::string modelId, std::int64_t seconds) {
    std::string text =
        "Download stalled for " + modelId + ": no progress in " + std::to_string(seconds) + "s";
    return DownloadError(Kind::stalled, std::move(modelId), {}, {}, seconds, text);
}

DownloadError DownloadError::checksumMismatch(std::string file, std::string expected,
                                              std::string actual) {
    std::string text =
        "Checksum mismatch for " + file + ": expected " + expected + ", got " + actual;
    return DownloadError(Kind::checksumMismatch, std::move(file), std::move(expected),
                         std::move(actual), 0, text);
}

DownloadError DownloadError::networkUnavailable(std::string modelId, std::string detail) {
    std::string text = "Network unavailable while fetching " + modelId + ": " + detail;
    return DownloadError(Kind::networkUnavailable, std::move(modelId), std::move(detail), {}, 0,
                         text);
}

}  // namespace AudioCommon
