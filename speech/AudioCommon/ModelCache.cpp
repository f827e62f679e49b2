/*
 * Resolves the folder a speech model is kept in and judges from the files on disk whether that
 * folder is complete. getCacheDirectory takes its root from the caller or the environment, prefers
 * a flat legacy folder that weightsExist accepts, and otherwise creates a nested one.
 * cachedBundleSatisfies starts with the same weightsExist test, then checks the remaining patterns
 * against the folder. The only mutable state shared between calls is the mutex-guarded map of
 * legacy answers.
 */
#include "AudioCommon/ModelCache.h"

#include "Files/Files.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/DownloadSettings.h"
#include "Log/Log.h"

#include <fnmatch.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace AudioCommon::HuggingFaceDownloader {

namespace fs = std::filesystem;
using platform::pub;

namespace {

// The order is the precedence: cacheRoot stops at the first entry with a usable value.
constexpr const char* cacheVariables[] = {"QWEN3_CACHE_DIR", "QWEN3_ASR_CACHE_DIR"};

// The first answer for each legacy folder is kept for the whole process, so a
// model never switches folders while it runs.
std::mutex legacyProbeMutex;
// Keyed by the path as spelled, so two spellings of one folder are probed separately.
std::map<std::string, bool> legacyCacheProbe;

// The lock is held during the disk check too, so concurrent first callers get one shared answer.
// The mutex is not recursive: weightsExist must not call back into this function.
bool legacyCacheDirectoryIsPopulated(const fs::path& folder) {
    std::lock_guard lock(legacyProbeMutex);
    auto found = legacyCacheProbe.find(folder.string());
    if (found != legacyCacheProbe.end()) return found->second;
    bool populated = weightsExist(folder);
    legacyCacheProbe.emplace(folder.string(), populated);
    return populated;
}

// The distinct shard names of an index's weight_map, or nothing when the
// index cannot be used.
std::optional<std::set<std::string>> indexedShards(const std::string& indexText) {
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // line turns into nothing.
    nlohmann::json index = nlohmann::json::parse(indexText, nullptr, false);
    if (index.is_discarded() || !index.is_object()) return std::nullopt;
    auto map = index.find("weight_map");
    if (map == index.end() || !map->is_object()) return std::nullopt;
    std::set<std::string> shards;
    for (const auto& value : *map) {
        // One value that is not a string rejects the whole index rather than yielding a partial
        // shard list.
        if (!value.is_string()) return std::nullopt;
        // Many tensors share a shard, and the set folds them: three tensors mapped to a, a and b
        // give two names.
        shards.insert(value.get<std::string>());
    }
    return shards;
}

bool isGlob(const std::string& pattern) {
    return pattern.find_first_of("*?[") != std::string::npos;
}

// Decodes one scalar's length from a lead byte; an invalid byte counts as a
// scalar of its own.
std::size_t scalarLength(std::string_view text, std::size_t at) {
    // The unsigned cast matters: a negative char would compare below 0x80 and pass for ASCII.
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    // Must come before the loop, which reads up to length - 1 bytes past the lead.
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

}  // namespace

fs::path userCachesDirectory() {
    return platform::files::userCacheDirectory().value_or(fs::path("/tmp") / ".cache");
}

fs::path cacheRoot(const std::map<std::string, std::string>& environment,
                   std::string_view cacheDirName) {
    fs::path base;
    for (const char* key : cacheVariables) {
        const auto found = environment.find(key);
        if (found == environment.end()) continue;
        // A variable holding only white space counts as unset, so the search goes on to the next
        // one.
        const std::string trimmed(trimmedText(found->second));
        if (trimmed.empty()) continue;
        base = trimmed;
        break;
    }
    if (base.empty()) base = userCachesDirectory();
    return base / std::string(cacheDirName);
}

std::map<std::string, std::string> cacheEnvironment() {
    std::map<std::string, std::string> environment;
    // Unset variables are left out of the map, since a string cannot be built from a null pointer.
    for (const char* key : cacheVariables)
        if (const char* value = std::getenv(key)) environment.emplace(key, value);
    return environment;
}

std::optional<fs::path> legacyModelFolder(const std::string& modelId, const fs::path& root) {
    fs::path legacy = root / sanitizedCacheKey(modelId);
    if (legacyCacheDirectoryIsPopulated(legacy)) return legacy;
    return std::nullopt;
}

fs::path getCacheDirectory(const std::string& modelId, const std::optional<fs::path>& basePath,
                           std::string_view cacheDirName) {
    // Runs before the id becomes part of a path, so a rejected id leaves the disk untouched.
    validatedModelId(modelId);
    const fs::path root = basePath ? *basePath : cacheRoot(cacheEnvironment(), cacheDirName);
    if (auto legacy = legacyModelFolder(modelId, root)) return *legacy;
    fs::path repository = root / "models" / modelId;
    // Models are loaded from here: nobody else may add or swap their files,
    // whatever the umask.
    platform::files::createOwnerOnlyDirectories(repository);
    return repository;
}

// Works per UTF-8 scalar, so a multi-byte character becomes one underscore, not one per byte.
// "owner/name" gives "owner_name"; different ids can share a key, as "a/b" and "a_b" do.
std::string sanitizedCacheKey(std::string_view modelId) {
    std::string key;
    for (std::size_t at = 0; at < modelId.size();) {
        std::size_t length = scalarLength(modelId, at);
        char c = modelId[at];
        bool allowed = length == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                       (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-');
        key += allowed ? c : '_';
        at += length;
    }
    // Dots and underscores are stripped from both ends, which rules out hidden names and "..". An
    // id with nothing else left, such as "é", which maps to "_", falls back to "model".
    std::size_t first = key.find_first_not_of("._");
    if (first == std::string::npos) return "model";
    std::size_t last = key.find_last_not_of("._");
    key = key.substr(first, last - first + 1);
    if (key.empty() || key == "." || key == "..") return "model";
    return key;
}

const std::set<std::string>& weightFileExtensions() {
    static const std::set<std::string> extensions{"safetensors", "mlmodelc", "mlpackage"};
    return extensions;
}

bool weightsExist(const fs::path& folder) {
    std::error_code error;
    // symlink_status does not follow links, so this and the tests below ask whether the entry
    // itself is there, not whether a link's target is.
    if (!fs::exists(fs::symlink_status(folder, error))) return false;
    std::vector<fs::path> entries;
    fs::directory_iterator it(folder, error);
    if (error) {
        AudioLog::download().debug("Could not list directory {}: {}", folder.string(),
                                   error.message());
    } else {
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) break;
            entries.push_back(it->path());
        }
    }
    bool hasWeights = false;
    for (const fs::path& entry : entries) {
        std::string extension = entry.extension().string();
        // Extensions are stored without the dot, hence substr(1). The entry's type is not
        // examined, so a directory with a listed extension counts as well.
        if (!extension.empty() && weightFileExtensions().count(extension.substr(1))) {
            hasWeights = true;
            break;
        }
    }
    if (!hasWeights) return false;
    fs::path indexPath = folder / "model.safetensors.index.json";
    if (!fs::exists(fs::symlink_status(indexPath, error))) return true;
    // The index can only make the test stricter through shards it names. When it is absent,
    // unreadable or malformed, the weight entry found above is enough.
    std::optional<std::string> text = readFileIfPossible(indexPath);
    if (!text) return true;
    std::optional<std::set<std::string>> shards = indexedShards(*text);
    if (!shards) return true;
    for (const std::string& shard : *shards) {
        if (!fs::exists(fs::symlink_status(folder / shard, error))) {
            AudioLog::download().debug("weightsExist: missing shard {} in {}", shard,
                                       folder.string());
            return false;
        }
    }
    return true;
}

std::vector<std::string> localRelativePaths(const fs::path& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error);
    if (error) return {};
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) return {};
        // The folder is neither listed nor entered; without the disable call, continue would still
        // descend into it.
        if (it->path().filename() == ".incomplete") {
            it.disable_recursion_pending();
            continue;
        }
        paths.push_back(it->path().lexically_relative(folder).string());
    }
    // A failed increment also turns the iterator into the end value, so the loop can finish with
    // the error still set. Returning nothing keeps a partial listing from being taken for the full
    // one.
    if (error) return {};
    return paths;
}

std::optional<std::string> firstUnsatisfiedPattern(const std::vector<std::string>& patterns,
                                                   const fs::path& folder) {
    // Filled at the first glob and reused for later ones, so a list without globs never walks the
    // tree.
    std::optional<std::vector<std::string>> relativePaths;
    for (const std::string& pattern : patterns) {
        if (isGlob(pattern)) {
            if (!relativePaths) relativePaths = localRelativePaths(folder);
            bool matched = false;
            for (const std::string& path : *relativePaths) {
                // Without FNM_PATHNAME a star also matches slashes: "*.json" accepts
                // "sub/config.json".
                if (::fnmatch(pattern.c_str(), path.c_str(), 0) == 0) {
                    matched = true;
                    break;
                }
            }
            if (!matched) return pattern;
        } else {
            std::error_code error;
            if (!fs::exists(fs::symlink_status(folder / pattern, error))) return pattern;
        }
    }
    return std::nullopt;
}

// Drops the two safetensors patterns because weightsExist has already judged the weights, and it
// accepts other formats too. For "*.safetensors" and "config.json", only config.json is still
// looked up. An empty remainder is satisfied.
bool cachedBundleSatisfies(const std::vector<std::string>& globs, const fs::path& folder) {
    if (!weightsExist(folder)) return false;
    std::vector<std::string> remaining;
    for (const std::string& glob : globs) {
        if (glob != "*.safetensors" && glob != "model.safetensors.index.json") {
            remaining.push_back(glob);
        }
    }
    return !firstUnsatisfiedPattern(remaining, folder).has_value();
}

}  // namespace AudioCommon::HuggingFaceDownloader
