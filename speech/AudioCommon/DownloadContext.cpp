/*
 * Builds the default download context and reports how much disk space is free. A DownloadStopScope
 * swaps its token into a thread-local slot, and standard() reads that slot when its own argument
 * can never fire. Scopes must end on the thread that opened them, innermost first, since each puts
 * back the token it replaced.
 */
#include "AudioCommon/DownloadContext.h"

#include <sys/statvfs.h>

#include <limits>
#include <utility>

namespace AudioCommon {

namespace {

// The token of the innermost DownloadStopScope on this thread.
thread_local std::stop_token scopedDownloadStop;

}  // namespace

DownloadContext DownloadContext::standard(std::stop_token stop) {
    DownloadContext context;
    context.http = std::make_shared<const platform::http::Client>();
    context.clock = std::make_shared<platform::SystemClock>();
    context.stop = stop.stop_possible() ? std::move(stop) : scopedDownloadStop;
    return context;
}

DownloadStopScope::DownloadStopScope(std::stop_token stop)
    : previous_(std::exchange(scopedDownloadStop, std::move(stop))) {}

DownloadStopScope::~DownloadStopScope() {
    scopedDownloadStop = std::move(previous_);
}

std::stop_token DownloadStopScope::current() {
    return scopedDownloadStop;
}

std::optional<std::int64_t> DownloadContext::freeBytes(const std::filesystem::path& folder) const {
    return freeSpace ? freeSpace(folder) : statvfsFreeBytes(folder);
}

std::optional<std::int64_t> statvfsFreeBytes(const std::filesystem::path& path) {
    // The model folder may not exist yet; its file system is its nearest
    // existing ancestor's.
    std::filesystem::path probe = path;
    while (true) {
        struct ::statvfs info {};
        if (::statvfs(probe.c_str(), &info) == 0) {
            // Multiplied as long double because the product of two integer counts could overflow.
            const long double bytes =
                static_cast<long double>(info.f_bavail) * static_cast<long double>(info.f_frsize);
            if (bytes > static_cast<long double>(std::numeric_limits<std::int64_t>::max()))
                return std::numeric_limits<std::int64_t>::max();
            return static_cast<std::int64_t>(bytes);
        }
        // Climbs after any statvfs failure. The root is its own parent and a relative path runs
        // out of parents, so both end the loop.
        if (!probe.has_parent_path() || probe.parent_path() == probe) return std::nullopt;
        probe = probe.parent_path();
    }
}

}  // namespace AudioCommon
