/*
 * Settles a request for model files from the folder when it is empty or offline, and otherwise
 * hands a resolve callback to performDownload through downloadOnline. The callback fetches the
 * manifest of "main", picks files by pattern or by exact path, and returns them with the
 * manifest's commit. Only a networkUnavailable error comes back as a value; the entry point then
 * throws it unless the folder already holds what was asked for. Other errors pass straight
 * through. Paths that return normally without a completed online run report the final 1.0
 * themselves.
 */
#include "AudioCommon/HuggingFaceDownloader.h"

#include "AudioCommon/AudioLog.h"
#include "Files/Files.h"
#include "Log/Log.h"

#include <algorithm>

namespace AudioCommon::HuggingFaceDownloader {

namespace fs = std::filesystem;
using platform::pub;

namespace {

// The size test keeps the subtraction from wrapping when the text is shorter than the suffix.
bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::string_view(text).substr(text.size() - suffix.size()) == suffix;
}

ByteProgressHandler fractionAdapter(const FractionProgressHandler& handler) {
    // An empty handler stays empty, so later tests for a handler still see none; a wrapper around
    // it would look callable and throw when called.
    if (!handler) return {};
    // Copies the handler, so the adapter does not depend on the caller's reference staying alive.
    return [handler](double fraction, std::int64_t, std::int64_t, const std::string&) {
        handler(fraction);
    };
}

// Runs the online path; when it ends with the hub unreachable, hands that
// error back so the caller can decide whether its folder stands in.
std::optional<DownloadError> downloadOnline(
    const std::string& modelId, const fs::path& directory,
    const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds,
    const ByteProgressHandler& progressHandler, const ResolveOperation& resolve,
    const DownloadContext& context) {
    try {
        performDownload(modelId, directory, retryDelaysSeconds, progressHandler, resolve, context);
        return std::nullopt;
    } catch (const DownloadError& error) {
        // Only an unreachable hub may be made good by the folder. A refusal, a checksum mismatch
        // or a lack of space is rethrown and never hidden by cached files.
        if (error.kind() != DownloadError::Kind::networkUnavailable) throw;
        return error;
    }
}

bool everyPathExists(const std::vector<std::string>& paths, const fs::path& directory,
                     std::string* firstMissing = nullptr) {
    for (const std::string& path : paths) {
        std::error_code error;
        // Looks at the entry itself without following a link, and compares no size. The error_code
        // overload keeps a failed lookup from throwing.
        if (!fs::exists(fs::symlink_status(directory / path, error))) {
            if (firstMissing != nullptr) *firstMissing = path;
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> weightPatterns(const std::vector<std::string>& additionalFiles) {
    std::vector<std::string> patterns{"config.json"};
    // One named weight file switches off the wildcard and the index: {"a.safetensors",
    // "config.json"} gives {"config.json", "a.safetensors"}, while {"vocab.txt"} gives
    // config.json, both weight patterns and then vocab.txt.
    bool namesWeights =
        std::any_of(additionalFiles.begin(), additionalFiles.end(),
                    [](const std::string& f) { return endsWith(f, ".safetensors"); });
    if (!namesWeights) {
        patterns.push_back("*.safetensors");
        patterns.push_back("model.safetensors.index.json");
    }
    for (const std::string& file : additionalFiles) {
        // Also drops repeats among the additional files, since each one is compared with
        // everything listed so far.
        if (std::find(patterns.begin(), patterns.end(), file) == patterns.end()) {
            patterns.push_back(file);
        }
    }
    return patterns;
}

void downloadWeights(const std::string& modelId, const fs::path& directory,
                     const std::vector<std::string>& additionalFiles, bool offlineMode,
                     const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds,
                     const FractionProgressHandler& progressHandler,
                     const DownloadContext& context) {
    validatedModelId(modelId);
    if (offlineMode) {
        // Offline, the folder is only asked whether it holds weights; additionalFiles plays no
        // part in this branch.
        if (weightsExist(directory)) {
            if (progressHandler) progressHandler(1.0);
            return;
        }
        throw DownloadError::failedToDownload(
            modelId + " offline cache miss: no model weights in " + directory.string());
    }
    const std::vector<std::string> patterns = weightPatterns(additionalFiles);
    // Holds references to modelId and patterns, so it must not outlive this call. The manifest and
    // the shard index are both fetched with the context handed in, not the outer one.
    const ResolveOperation resolve = [&](const DownloadContext& attempt) {
        RepoManifest manifest = fetchManifest(modelId, "main", attempt);
        std::vector<RepoFile> files = manifest.matching(patterns);
        if (auto index = fetchShardIndex(modelId, manifest, attempt)) {
            files = applyingShardIndex(files, *index);
        }
        return RepoSelection{std::move(files), manifest.commit};
    };
    std::optional<DownloadError> unreachable = downloadOnline(
        modelId, directory, retryDelaysSeconds, fractionAdapter(progressHandler), resolve, context);
    // No error came back, so the online run finished. Only then are consolidated weights that the
    // index on disk makes redundant removed; the fallback below leaves the folder as it is.
    if (!unreachable) {
        if (auto index = readFileIfPossible(directory / "model.safetensors.index.json")) {
            removeRedundantConsolidatedWeights(directory, *index);
        }
        return;
    }
    // Tests the same patterns the online run would have fetched, and throws the hub's own error
    // when the folder falls short.
    if (!cachedBundleSatisfies(patterns, directory)) throw *unreachable;
    AudioLog::download().error("{}: Hub unreachable, using the complete cache in {}", pub(modelId),
                               pub(directory.string()));
    if (progressHandler) progressHandler(1.0);
}

void downloadFiles(const std::string& modelId, const fs::path& directory,
                   const std::vector<std::string>& files, bool offlineMode,
                   const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds,
                   const FractionProgressHandler& progressHandler, const DownloadContext& context) {
    // Nothing requested counts as done, before the model id is looked at or a folder is created.
    if (files.empty()) {
        if (progressHandler) progressHandler(1.0);
        return;
    }
    validatedModelId(modelId);
    platform::files::createOwnerOnlyDirectories(directory);
    if (offlineMode) {
        // The result names the first pattern without a match, which goes into the error; an empty
        // result means the folder satisfies the request.
        if (auto missing = firstUnsatisfiedPattern(files, directory)) {
            throw DownloadError::failedToDownload(modelId +
                                                  " offline cache miss: nothing matching " +
                                                  *missing + " in " + directory.string());
        }
        if (progressHandler) progressHandler(1.0);
        return;
    }
    const ResolveOperation resolve = [&](const DownloadContext& attempt) {
        RepoManifest manifest = fetchManifest(modelId, "main", attempt);
        return RepoSelection{manifest.matching(files), manifest.commit};
    };
    std::optional<DownloadError> unreachable = downloadOnline(
        modelId, directory, retryDelaysSeconds, fractionAdapter(progressHandler), resolve, context);
    if (!unreachable) return;
    // Same test as the offline branch, but a miss here reports the unreachable hub.
    if (firstUnsatisfiedPattern(files, directory)) throw *unreachable;
    AudioLog::download().error("{}: Hub unreachable, every requested file is already cached",
                               pub(modelId));
    if (progressHandler) progressHandler(1.0);
}

void downloadFilesByteWeighted(const std::string& modelId, const fs::path& directory,
                               const std::vector<std::string>& files, bool offlineMode,
                               const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds,
                               const ByteProgressHandler& progressHandler,
                               const DownloadContext& context) {
    if (files.empty()) {
        if (progressHandler) progressHandler(1.0, 0, 0, "");
        return;
    }
    validatedModelId(modelId);
    platform::files::createOwnerOnlyDirectories(directory);
    std::vector<std::string> paths;
    // Checks each path before the folder or the hub is consulted, so one bad path fails the whole
    // request early. Order and duplicates are kept.
    for (const std::string& file : files) paths.push_back(validatedRelativePath(file));
    if (offlineMode) {
        std::string missing;
        if (!everyPathExists(paths, directory, &missing)) {
            throw DownloadError::failedToDownload(modelId + " offline cache miss: " + missing +
                                                  " is not present in " + directory.string());
        }
        // No sizes are known here, so 1 of 1 stands for complete, unlike the 0 of 0 of an empty
        // request.
        if (progressHandler) progressHandler(1.0, 1, 1, "");
        return;
    }
    const ResolveOperation resolve = [&](const DownloadContext& attempt) {
        RepoManifest manifest = fetchManifest(modelId, "main", attempt);
        RepoSelection selection{{}, manifest.commit};
        for (const std::string& path : paths) {
            auto file = manifest.file(path);
            // An exact path absent from the listing ends the request with an error instead of
            // being left out of the selection.
            if (!file) {
                throw DownloadError::failedToDownload(modelId + "/" + path +
                                                      ": not present in repository");
            }
            selection.files.push_back(*file);
        }
        return selection;
    };
    std::optional<DownloadError> unreachable =
        downloadOnline(modelId, directory, retryDelaysSeconds, progressHandler, resolve, context);
    if (!unreachable) return;
    // Presence by name is enough here, as in the offline branch.
    if (!everyPathExists(paths, directory)) throw *unreachable;
    AudioLog::download().error("{}: Hub unreachable, every requested file is already cached",
                               pub(modelId));
    if (progressHandler) progressHandler(1.0, 1, 1, "");
}

}  // namespace AudioCommon::HuggingFaceDownloader
