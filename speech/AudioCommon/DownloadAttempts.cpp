#include "AudioCommon/DownloadAttempts.h"

#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/DownloadSettings.h"
#include "AudioCommon/ManifestTransfer.h"
#include "Error/Error.h"
#include "Http/HttpError.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace AudioCommon::HuggingFaceDownloader {

const std::vector<std::int64_t>& downloadRetryDelaysSeconds() {
    static const std::vector<std::int64_t> delays{5, 15, 30, 60};
    return delays;
}

bool isLikelyNetworkFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DownloadError& e) {
        return e.kind() == DownloadError::Kind::networkUnavailable ||
               e.kind() == DownloadError::Kind::stalled;
    } catch (const platform::http::HttpError& e) {
        using Kind = platform::http::HttpError::Kind;
        // A certificate that does not verify is most often a captive portal.
        return e.kind() == Kind::timedOut || e.kind() == Kind::connectionFailed ||
               e.kind() == Kind::untrustedCertificate || e.kind() == Kind::transferFailed;
    } catch (...) {
        return false;
    }
}

namespace {

bool isOutOfSpace(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DownloadError& e) {
        return e.kind() == DownloadError::Kind::notEnoughSpace;
    } catch (...) {
        return false;
    }
}

// The wait a refusal's Retry-After asks for, in whole seconds within the cap.
std::optional<std::int64_t> askedPause(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DownloadError& e) {
        const auto asked = e.retryAfterSeconds();
        if (e.kind() != DownloadError::Kind::serverStatus || !asked) return std::nullopt;
        return static_cast<std::int64_t>(
            std::ceil(std::min(*asked, static_cast<double>(maxRetryAfterSeconds))));
    } catch (...) {
        return std::nullopt;
    }
}

// A certificate that does not verify stays so until someone changes what
// this computer trusts, a proxy that refuses the tunnel until someone
// changes its settings, and a file the hub says is not there (404, 410) or
// not for this user (401, 403) until someone changes the repository or the
// token; pausing to try again only keeps the user waiting. A hub that is
// busy (429) or failing (5xx) may well answer the next try.
bool staysBetweenTries(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::http::HttpError& e) {
        return e.kind() == platform::http::HttpError::Kind::untrustedCertificate ||
               e.kind() == platform::http::HttpError::Kind::proxyRefused;
    } catch (const DownloadError& e) {
        if (e.kind() != DownloadError::Kind::serverStatus) return false;
        const long status = e.status();
        return status == 401 || status == 403 || status == 404 || status == 410;
    } catch (...) {
        return false;
    }
}

// The pause before another try, counted down for a caller that shows it;
// the clock wakes the thread only while it waits.
void pauseBeforeRetry(const RetryNotice& notice, const DownloadContext& context) {
    platform::Clock& clock = *context.clock;
    const double until = clock.now() + static_cast<double>(notice.delaySeconds);
    if (context.onRetryCountdown) {
        for (std::int64_t left = notice.delaySeconds - 1; left > 0; --left) {
            clock.sleep(until - static_cast<double>(left), context.stop);
            // A clock that jumped ahead counts from where it is.
            const auto remaining = static_cast<std::int64_t>(std::ceil(until - clock.now()));
            if (remaining <= 0) break;
            left = std::min(left, remaining);
            context.onRetryCountdown(RetryNotice{notice.nextAttempt, notice.attempts, left});
        }
    }
    clock.sleep(until, context.stop);
}

}  // namespace

void withDownloadStallGuard(const std::string& modelId, std::int64_t stallTimeoutSeconds,
                            const GuardedBody& body, const DownloadContext& context) {
    platform::Clock& clock = *context.clock;
    std::mutex mutex;
    double last = clock.now();
    const MarkProgress mark = [&](double) {
        std::lock_guard lock(mutex);
        last = clock.now();
    };

    std::stop_source bodyStop;
    std::stop_callback forward(context.stop, [&bodyStop] { bodyStop.request_stop(); });
    std::atomic<bool> stalled{false};
    const double interval =
        stallTimeoutSeconds > 2 ? static_cast<double>(stallTimeoutSeconds / 3) : 1.0;
    std::jthread watchdog([&](std::stop_token stop) {
        try {
            while (true) {
                clock.sleepFor(interval, stop);
                std::lock_guard lock(mutex);
                if (clock.now() - last >= static_cast<double>(stallTimeoutSeconds)) {
                    stalled = true;
                    bodyStop.request_stop();
                    return;
                }
            }
        } catch (const platform::CancellationError&) {
        }
    });
    auto stopWatchdog = [&watchdog] {
        watchdog.request_stop();
        if (watchdog.joinable()) watchdog.join();
    };

    try {
        body(mark, context.withStop(bodyStop.get_token()));
    } catch (...) {
        stopWatchdog();
        if (stalled && !context.stop.stop_requested()) {
            throw DownloadError::stalled(modelId, stallTimeoutSeconds);
        }
        throw;
    }
    stopWatchdog();
}

void withDownloadStallGuardIfInProcess(const std::string& modelId, const GuardedBody& body,
                                       const DownloadContext& context) {
    withDownloadStallGuard(modelId, downloadStallTimeoutSeconds(), body, context);
}

namespace {

// The tries of one download, counted per part of it (a file, or the list
// when no file was under way): a cut in one file uses none of the tries of
// the others, so a download of many files on a flaky link fails only when
// one part failed on every try. `part` names what the try that failed was
// at; none counts every try as one part's.
void attemptEach(const std::string& modelId, const std::string& target,
                 const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds,
                 const GuardedBody& body, const DownloadContext& context,
                 const std::function<std::string()>& part) {
    const std::vector<std::int64_t>& delays =
        retryDelaysSeconds ? *retryDelaysSeconds : downloadRetryDelaysSeconds();
    std::map<std::string, std::size_t> failures;
    for (std::size_t attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            withDownloadStallGuardIfInProcess(modelId, body, context);
            return;
        } catch (...) {
            failure = std::current_exception();
        }
        // A cancelled download says so, whatever the attempt was doing.
        if (context.stop.stop_requested()) throw platform::CancellationError();
        // Another try would only fill the disk again.
        if (isOutOfSpace(failure)) std::rethrow_exception(failure);
        const std::size_t tries = ++failures[part ? part() : std::string()];
        if (tries <= delays.size() && !staysBetweenTries(failure)) {
            // A hub that limits downloads says when it takes the next.
            const std::int64_t delay = askedPause(failure).value_or(delays[tries - 1]);
            const RetryNotice notice{tries + 1, delays.size() + 1, delay};
            if (context.onRetry) context.onRetry(notice);
            if (delay > 0) pauseBeforeRetry(notice, context);
            continue;
        }
        const std::string description = describeError(failure);
        if (isLikelyNetworkFailure(failure)) {
            throw DownloadError::networkUnavailable(modelId, description).causedBy(failure);
        }
        throw DownloadError::failedToDownload(modelId + " after " + std::to_string(attempt) +
                                              " attempt" + (attempt == 1 ? "" : "s") +
                                              " (target: " + target + "): " + description)
            .causedBy(failure);
    }
}

}  // namespace

void withDownloadAttempts(const std::string& modelId, const std::string& target,
                          const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds,
                          const GuardedBody& body, const DownloadContext& context) {
    attemptEach(modelId, target, retryDelaysSeconds, body, context, {});
}

void performDownload(const std::string& modelId, const std::filesystem::path& directory,
                     const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds,
                     const ByteProgressHandler& progressHandler, const ResolveOperation& resolve,
                     const DownloadContext& context) {
    // The file a try was at when it failed; ranges report from several threads.
    std::mutex fileGuard;
    std::string file;
    attemptEach(
        modelId, directory.string(), retryDelaysSeconds,
        [&](const MarkProgress& mark, const DownloadContext& attemptContext) {
            {
                const std::lock_guard held(fileGuard);
                file.clear();
            }
            RepoSelection selection = resolve(attemptContext);
            mark(0.0);
            downloadManifestFiles(
                selection.files, modelId, directory,
                [&](double fraction, std::int64_t completed, std::int64_t total,
                    const std::string& path) {
                    mark(fraction);
                    if (!path.empty()) {
                        const std::lock_guard held(fileGuard);
                        file = path;
                    }
                    if (progressHandler) progressHandler(fraction, completed, total, path);
                },
                attemptContext, selection.commit.value_or("main"));
        },
        context,
        [&] {
            const std::lock_guard held(fileGuard);
            return file;
        });
}

}  // namespace AudioCommon::HuggingFaceDownloader
