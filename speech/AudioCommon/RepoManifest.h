#pragma once
// What a model repository holds at one revision (the hub's tree listing), the
// request conventions of every hub request, sharded checkpoints' index, and
// the digests and safetensors headers of local files.

#include "AudioCommon/DownloadContext.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace AudioCommon {

struct RepoFile {
    std::string path;
    std::int64_t size = 0;
    // 64 lower-case hex characters, for large-file-storage entries only.
    std::optional<std::string> sha256;
    // Where the file is fetched from when not from the repository: a pinned
    // release elsewhere (a package index), which never gets the hub token.
    std::optional<std::string> url{};

    bool operator==(const RepoFile&) const = default;
};

struct RepoManifest {
    std::string modelId;
    std::string revision;
    std::vector<RepoFile> files;
    // The commit the listing described ("X-Repo-Commit"), when the hub named
    // a usable one. File requests and resumable transfers are pinned to it so
    // that one file is never assembled from two revisions.
    std::optional<std::string> commit;

    // Saturates instead of overflowing on a hostile listing.
    std::int64_t totalBytes() const;
    std::vector<RepoFile> matching(const std::vector<std::string>& globs) const;
    std::optional<RepoFile> file(std::string_view path) const;
};

// The files an attempt transfers, and the revision they are fetched at.
struct RepoSelection {
    std::vector<RepoFile> files;
    std::optional<std::string> commit;
};

namespace HuggingFaceDownloader {

inline constexpr int maxTreeListingPages = 64;

// The hub's base URL without "/" at either end: `endpoint` when given, else
// HF_ENDPOINT or the default hub.
std::string hubBase(std::string_view endpoint = {});

// HF_TOKEN when it exists, else HUGGING_FACE_HUB_TOKEN; none when blank.
std::optional<std::string> hubToken();

// Whether the hub token may go with a request for this URL: https (plain
// http to loopback only), to the default hub, to HF_ENDPOINT, or to the
// context's endpoint when the user marked it trusted. Never to a mirror
// the user did not vouch for; the HTTP client keeps it from redirects.
bool tokenMayGoTo(std::string_view url, const DownloadContext& context);

// A GET with the context's idle time-out and, where tokenMayGoTo allows,
// the context's token or else the environment's.
platform::http::Request hubRequest(std::string url, const DownloadContext& context);

// Percent-encodes everything outside the URL path characters ("/" stays).
std::string percentEncodedPath(std::string_view path);

// base/<id>/resolve/<revision>/<path>, base as hubBase(endpoint). Throws
// DownloadError.
std::string resolveURL(const std::string& modelId, const std::string& file,
                       const std::string& revision = "main", std::string_view endpoint = {});

// Reads every page of the tree listing; next pages are followed only on the
// listing's own scheme, host and port. Transport failures come out as they
// are (HttpError, CancellationError); the rest as DownloadError.
RepoManifest fetchManifest(const std::string& modelId, const std::string& revision,
                           const DownloadContext& context);

std::optional<std::string> nextPageURL(std::string_view linkHeader);
std::vector<RepoFile> parseTreePage(std::string_view body, const std::string& modelId);

// The bytes of "model.safetensors.index.json" when the manifest lists it and
// it can be fetched; nothing otherwise (cancellation still propagates).
std::optional<std::string> fetchShardIndex(const std::string& modelId, const RepoManifest& manifest,
                                           const DownloadContext& context);

std::vector<RepoFile> applyingShardIndex(const std::vector<RepoFile>& files,
                                         std::string_view indexData);

// Nothing when the file cannot be read to its end.
std::optional<std::string> fileSHA256(const std::filesystem::path& path);
// The same for an open file, read from its current offset.
std::optional<std::string> descriptorSHA256(int fd);

std::optional<std::set<std::string>> safetensorsTensorNames(const std::filesystem::path& path);

void removeRedundantConsolidatedWeights(const std::filesystem::path& folder,
                                        std::string_view indexData);

}  // namespace HuggingFaceDownloader

}  // namespace AudioCommon
