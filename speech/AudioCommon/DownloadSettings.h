#pragma once
// The model downloader's settings from the process environment (read anew at
// every use) and the checks that keep every written path inside its model
// folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace AudioCommon::HuggingFaceDownloader {

// Used when HF_ENDPOINT is absent or unusable.
inline constexpr std::string_view defaultEndpoint = "https://huggingface.co";

// A hub the token may go to and that Settings takes as the host: https with
// a host, or plain http to a loopback host, where the wire never leaves the
// machine (a local mirror).
bool isAcceptedHubEndpoint(std::string_view url);

// HF_ENDPOINT trimmed, when it is an http or https URL with a host, its
// scheme in lower case.
std::optional<std::string> resolvedEndpoint();

// HF_DOWNLOAD_RANGE_CONCURRENCY: 1 to 16, default 16.
int downloadRangeConcurrency();
// HF_DOWNLOAD_RANGE_THRESHOLD: at least 1, default 8 MiB.
std::int64_t rangedDownloadThresholdBytes();
// HF_DOWNLOAD_RANGE_CHUNK: at least 1, default 8 MiB.
std::int64_t rangedDownloadChunkBytes();
// HF_DOWNLOAD_STALL_TIMEOUT: at least 1, default 300.
std::int64_t downloadStallTimeoutSeconds();

// White space and line breaks removed from both ends.
std::string_view trimmedText(std::string_view text);

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readFileIfPossible(const std::filesystem::path& path);

// A valid component is non-empty, not "." or "..", and made only of
// A-Z a-z 0-9 . _ -.
bool isValidPathComponent(std::string_view component);

// Throw DownloadError::invalidRemoteFileName with the input unchanged.
std::string validatedRelativePath(std::string_view path);
std::string validatedRemoteFileName(std::string_view name);
std::filesystem::path validatedLocalPath(const std::filesystem::path& directory,
                                         std::string_view relativePath);
std::filesystem::path validatedLocalPathForFileName(const std::filesystem::path& directory,
                                                    std::string_view fileName);

// A repository id is exactly owner "/" name, both valid components: it
// becomes nested folders and URL path segments unencoded. Throws
// DownloadError::invalidRemoteFileName with the id.
const std::string& validatedModelId(const std::string& modelId);

}  // namespace AudioCommon::HuggingFaceDownloader
