#pragma once
// What a model download runs on: the HTTP client, the clock its pauses and
// stall guard measure time with, the token that cancels it, and the limits
// that keep a hostile or broken server from filling the disk or holding a
// try open for ever.

#include "Clock/Clock.h"
#include "Http/Client.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace AudioCommon {

// When a try gives up on a server that sends too little, and how much of a
// listing is read.
struct DeliveryLimits {
    // Nothing arrives for this long: the try ends.
    double idleSeconds = 30;
    // Fewer than slowBytesPerSecond × slowWindowSeconds bytes arrive within
    // one window of this many seconds on the context's clock: the try ends.
    double slowWindowSeconds = 60;
    std::int64_t slowBytesPerSecond = 1024;
    // One page of a repository listing, or a shard index, at most.
    std::size_t listingBytes = 4 * 1024 * 1024;
};

// Bytes free for an unprivileged writer on the file system of the path;
// none when it cannot be told.
using FreeSpaceQuery = std::function<std::optional<std::int64_t>(const std::filesystem::path&)>;

// Told before the pause that precedes another try.
struct RetryNotice {
    // Of the file (or list) the try failed at.
    std::size_t nextAttempt = 0;  // 2 for the first retry
    std::size_t attempts = 0;     // tries in all
    std::int64_t delaySeconds = 0;
};

struct DownloadContext {
    std::shared_ptr<const platform::http::Client> http;
    // Monotonic: pauses and idle times must not jump with the wall clock.
    std::shared_ptr<platform::Clock> clock;
    std::stop_token stop;
    // The hub's base URL; empty: HF_ENDPOINT or the default hub. A caller
    // that lets the user name a mirror sets it.
    std::string endpoint;
    // The user vouched for `endpoint`, so the hub token may go to it.
    bool endpointTrusted = false;
    // The hub token the caller holds (one the user entered); none: the
    // environment's.
    std::optional<std::string> token;
    DeliveryLimits limits;
    // Empty: statvfs.
    FreeSpaceQuery freeSpace;
    std::function<void(const RetryNotice&)> onRetry;
    // Told once a second on the clock while a pause lasts, with the whole
    // seconds left in delaySeconds (none once the pause is over); unset, a
    // pause is one sleep.
    std::function<void(const RetryNotice&)> onRetryCountdown;

    // A client and a system clock of its own, for callers that are not handed
    // a context by their owner (tests, tools, the models' loaders): nothing is
    // shared behind them. A token that can never fire gives way to the one of
    // the DownloadStopScope this thread is in.
    static DownloadContext standard(std::stop_token stop = {});
    DownloadContext withStop(std::stop_token other) const {
        DownloadContext copy = *this;
        copy.stop = std::move(other);
        return copy;
    }
    // freeSpace, or statvfs when it is empty.
    std::optional<std::int64_t> freeBytes(const std::filesystem::path& folder) const;
};

// The models' loaders take no stop token, so the thread that runs a load
// hands its own to the downloads it starts on their default context: whoever
// owns the load can then end them at once, a pause between tries included.
// Scopes nest; a thread in none gets no token. A shared module with its own
// copy of this library has scopes of its own, which a caller's do not reach:
// the caller hands current() across for the module to open one.
class DownloadStopScope {
  public:
    explicit DownloadStopScope(std::stop_token stop);
    ~DownloadStopScope();

    // The token of the innermost scope on this thread; none outside them.
    static std::stop_token current();

    DownloadStopScope(const DownloadStopScope&) = delete;
    DownloadStopScope& operator=(const DownloadStopScope&) = delete;

  private:
    std::stop_token previous_;
};

// The free bytes statvfs reports for the nearest existing folder of the path.
std::optional<std::int64_t> statvfsFreeBytes(const std::filesystem::path& path);

// (fraction 0...1, completed bytes, total bytes, repository path of the file).
// May be called from any thread.
using ByteProgressHandler = std::function<void(double fraction, std::int64_t completed,
                                               std::int64_t total, const std::string& file)>;
using FractionProgressHandler = std::function<void(double fraction)>;

}  // namespace AudioCommon
