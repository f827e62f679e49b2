#pragma once
// The engine every online model download runs through: whole attempts (list,
// then transfer what is missing) repeated after fixed pauses (or those the
// hub asks for), each guarded
// against a transfer that stops making progress, and the last failure turned
// into networkUnavailable or a failedToDownload naming the attempts.

#include "AudioCommon/DownloadContext.h"
#include "AudioCommon/RepoManifest.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace AudioCommon::HuggingFaceDownloader {

// Pauses after failed attempts 1 to 4.
const std::vector<std::int64_t>& downloadRetryDelaysSeconds();
// The longest pause a hub's Retry-After is granted in place of the given one.
inline constexpr std::int64_t maxRetryAfterSeconds = 300;

// Lists the repository and selects what to fetch; called once per attempt,
// with the attempt's context (whose stop token also fires on a stall).
using ResolveOperation = std::function<RepoSelection(const DownloadContext& context)>;
using MarkProgress = std::function<void(double fraction)>;
using GuardedBody = std::function<void(const MarkProgress& mark, const DownloadContext& context)>;

// Tries are counted per file: a try that fails at a file (or at the list,
// before any) uses one of that file's tries alone, so the download fails
// only once one file failed on every try, and a notice counts that file's.
// Throws the last attempt's classified error, which keeps that attempt's
// failure as its cause; CancellationError as soon as the context's stop
// token fires; notEnoughSpace at once, untried again, and an untrusted
// certificate, a proxy's refusal or a hub's 401, 403, 404 or 410 after the
// try that met it. A refusal whose Retry-After asks
// for a wait pauses that long (whole seconds, at most maxRetryAfterSeconds)
// instead of the given pause. Tells the context's onRetry before each pause,
// and its onRetryCountdown once a second while the pause lasts.
void performDownload(const std::string& modelId, const std::filesystem::path& directory,
                     const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds,
                     const ByteProgressHandler& progressHandler, const ResolveOperation& resolve,
                     const DownloadContext& context);

// Runs the body as performDownload runs each attempt, under the stall guard
// and with its pauses, Retry-After and lasting refusals, until one returns;
// throws as performDownload does, every try counting as one part's. target
// names what the attempts fill in the final error (a folder).
void withDownloadAttempts(const std::string& modelId, const std::string& target,
                          const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds,
                          const GuardedBody& body, const DownloadContext& context);

bool isLikelyNetworkFailure(const std::exception_ptr& error);

// Runs the body with a watchdog that stops it with DownloadError::stalled when
// no progress is marked for stallTimeoutSeconds on the context's clock.
void withDownloadStallGuard(const std::string& modelId, std::int64_t stallTimeoutSeconds,
                            const GuardedBody& body, const DownloadContext& context);

// The guard with HF_DOWNLOAD_STALL_TIMEOUT (background transfers, which would
// run unguarded, are not available here).
void withDownloadStallGuardIfInProcess(const std::string& modelId, const GuardedBody& body,
                                       const DownloadContext& context);

}  // namespace AudioCommon::HuggingFaceDownloader
