#pragma once
// Where speech models keep what they download: the cache root, one folder per
// model repository, and the tests that decide whether a folder already holds
// a complete copy (the ground of offline-first loading).

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace AudioCommon::HuggingFaceDownloader {

inline constexpr std::string_view defaultCacheDirName = "tamrix-speech";

// The model's folder: a legacy folder (root + cache key) while it holds
// complete weights, else root/models/<owner>/<name>, created on demand. The
// root is basePath when given, else QWEN3_CACHE_DIR, QWEN3_ASR_CACHE_DIR or
// the user's cache folder, followed by cacheDirName. Throws
// DownloadError::invalidRemoteFileName for an id that is not owner/name, and
// std::filesystem::filesystem_error when the folder cannot be created.
std::filesystem::path getCacheDirectory(
    const std::string& modelId, const std::optional<std::filesystem::path>& basePath = std::nullopt,
    std::string_view cacheDirName = defaultCacheDirName);

// The user's cache folder: XDG_CACHE_HOME when absolute, else ~/.cache.
std::filesystem::path userCachesDirectory();

std::string sanitizedCacheKey(std::string_view modelId);

const std::set<std::string>& weightFileExtensions();

// A weight entry at the top level, and every shard the index names present.
bool weightsExist(const std::filesystem::path& folder);

// Every entry below the folder, relative, leaving out ".incomplete".
std::vector<std::string> localRelativePaths(const std::filesystem::path& folder);

// Globs (with *, ? or [) match some relative path under fnmatch without
// flags; other patterns name a file that must exist.
std::optional<std::string> firstUnsatisfiedPattern(const std::vector<std::string>& patterns,
                                                   const std::filesystem::path& folder);

bool cachedBundleSatisfies(const std::vector<std::string>& globs,
                           const std::filesystem::path& folder);

}  // namespace AudioCommon::HuggingFaceDownloader
