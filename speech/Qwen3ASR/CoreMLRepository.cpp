/*
 * Resolves the folder of a runner model repository and downloads the requested files into it, with
 * its progress reports going through one wrapper, so an empty handler is allowed.
 */
#include "Qwen3ASR/CoreMLRepository.h"

#include "AudioCommon/HuggingFaceDownloader.h"
#include "AudioCommon/ModelCache.h"

namespace Qwen3ASR {

namespace fs = std::filesystem;

fs::path coreMLRepositoryFolder(const std::string& modelId,
                                const std::optional<fs::path>& cacheDir) {
    // A given folder is the repository folder itself; modelId is not appended to it.
    if (cacheDir) return *cacheDir;
    return AudioCommon::HuggingFaceDownloader::getCacheDirectory(
        modelId, std::nullopt, AudioCommon::HuggingFaceDownloader::defaultCacheDirName);
}

fs::path fetchCoreMLRepository(const std::string& modelId, const std::optional<fs::path>& cacheDir,
                               const std::vector<std::string>& files, bool offlineMode,
                               const AudioCommon::ModelLoadProgress& progress,
                               const std::string& downloading, const std::string& loading,
                               double loadingFraction) {
    auto report = [&](double fraction, const std::string& text) {
        if (progress) progress(fraction, text);
    };
    const fs::path folder = coreMLRepositoryFolder(modelId, cacheDir);
    report(0.0, downloading);
    // The download's own fraction fills the first 0.8 of the scale: a half-finished fetch reports
    // 0.4. The rest is left for loading.
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder, files, offlineMode, std::nullopt,
        [&](double fraction) { report(0.8 * fraction, downloading); });
    report(loadingFraction, loading);
    return folder;
}

}  // namespace Qwen3ASR
