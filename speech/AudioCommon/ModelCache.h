#pragma once
// Where speech models keep what they download: the cache root, one folder per
// model repository, and the tests that decide whether a folder already holds
// a complete copy (the ground of offline-first loading).

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace AudioCommon::HuggingFaceDownloader {

inline constexpr std::string_view defaultCacheDirName = "tamrix-speech";

// The cache root: the first of QWEN3_CACHE_DIR and QWEN3_ASR_CACHE_DIR whose
// value, trimmed of white space and line breaks, is not empty (the trimmed
// value is the folder), else the user's cache folder; then cacheDirName.
// Everything that looks for models or writes them finds the root here.
std::filesystem::path cacheRoot(const std::map<std::string, std::string>& environment,
                                std::string_view cacheDirName = defaultCacheDirName);
// The two variables as the process has them.
std::map<std::string, std::string> cacheEnvironment();

// The legacy folder of a model under the root (root + cache key) while it
// holds complete weights; nothing else is used in its place. Downloads and
// the model catalogue both ask here, so both look in the same folder.
std::optional<std::filesystem::path> legacyModelFolder(const std::string& modelId,
                                                       const std::filesystem::path& root);

// The model's folder: its legacy folder, else root/models/<owner>/<name>,
// created on demand. The root is basePath when given, else cacheRoot. Throws
// DownloadError::invalidRemoteFileName for an id that is not owner/name, and
// platform::files::FileError when a folder cannot be created. The folders it
// makes are the user's alone.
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
