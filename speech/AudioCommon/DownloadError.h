#pragma once
// The one error type of the model downloader: cache misses, transfer and
// listing failures, unsafe names, stalls, checksum mismatches, an
// unreachable hub, and the refusals that keep a server from filling the
// disk or holding a try open: a body past its listed size, a trickle, a
// full disk.

#include "Error/Error.h"

#include <cstdint>
#include <exception>
#include <optional>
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
        // The file system has less room than the files need, or filled up
        // while they were written.
        notEnoughSpace,
        // A body or listing longer than it may be.
        oversized,
        // Bytes arrived, but fewer than the limit's rate for a whole window.
        tooSlow,
        // The server answered with a status outside 2xx.
        serverStatus,
        // A web page came where a file was expected: most often the
        // sign-in page of a network that holds requests back until then.
        webPage,
    };

    static DownloadError failedToDownload(std::string message);
    static DownloadError invalidRemoteFileName(std::string name);
    static DownloadError stalled(std::string modelId, std::int64_t seconds);
    static DownloadError checksumMismatch(std::string file, std::string expected,
                                          std::string actual);
    static DownloadError networkUnavailable(std::string modelId, std::string detail);
    // "Not enough free space: 3.2 MB needed, 1 MB free" (spaceText).
    static DownloadError notEnoughSpace(std::int64_t neededBytes, std::int64_t freeBytes);
    // label: what was refused ("o/m/a.bin"); limit: the bytes it may have.
    static DownloadError oversized(std::string label, std::int64_t limit);
    static DownloadError tooSlow(std::string label, std::int64_t bytesPerSecond,
                                 double windowSeconds);
    // "Failed to download: " + message, the message naming the status;
    // retryAfter: the wait in seconds the server asked for, if any.
    static DownloadError serverStatus(std::string message, long status,
                                      std::optional<double> retryAfter = std::nullopt);
    // label: the file ("o/m/config.json").
    static DownloadError webPage(std::string label);
    // The same error carrying the failure of the last try that led to it.
    DownloadError causedBy(std::exception_ptr cause) const;

    Kind kind() const { return kind_; }
    // failedToDownload and serverStatus: message. oversized, tooSlow and
    // webPage: the label. invalidRemoteFileName: name. stalled and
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
    std::int64_t seconds() const { return number_; }
    // serverStatus: the HTTP status.
    long status() const { return static_cast<long>(number_); }
    // serverStatus: the server's Retry-After in seconds, when it sent one.
    std::optional<double> retryAfterSeconds() const { return retryAfter_; }
    // notEnoughSpace: bytes needed and free; oversized: the limit.
    std::int64_t neededBytes() const { return number_; }
    std::int64_t freeBytes() const { return other_; }
    std::int64_t limit() const { return number_; }
    // The last try's failure behind an error that sums up several tries.
    const std::exception_ptr& cause() const { return cause_; }

  private:
    DownloadError(Kind kind, std::string first, std::string second, std::string third,
                  std::int64_t number, const std::string& description, std::int64_t other = 0);

    Kind kind_;
    std::string first_;
    std::string second_;
    std::string third_;
    std::int64_t number_ = 0;
    std::int64_t other_ = 0;
    std::optional<double> retryAfter_;
    std::exception_ptr cause_;
};

// Bytes as the app's other sizes read ("980 KB", "49.1 MB", "2.1 GB"):
// rounded up for what is needed and down for what is free, so the two never
// read as enough when they are not.
std::string spaceText(std::int64_t bytes, bool roundUp);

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
