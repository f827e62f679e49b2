#pragma once
// How a speech model makes sure that what it needs from a model repository is
// in its model folder: offline, only the folder is examined; online, the
// repository is listed and what is missing is transferred, with retries, and
// a complete folder is used when the hub stays unreachable.

#include "AudioCommon/BackgroundTransfer.h"
#include "AudioCommon/DownloadAttempts.h"
#include "AudioCommon/DownloadContext.h"
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/DownloadSettings.h"
#include "AudioCommon/ModelCache.h"
#include "AudioCommon/RepoManifest.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace AudioCommon::HuggingFaceDownloader {

// "config.json", then "*.safetensors" and "model.safetensors.index.json"
// unless an additional file is itself a ".safetensors", then the additional
// files not yet listed.
std::vector<std::string> weightPatterns(const std::vector<std::string>& additionalFiles);

void downloadWeights(
    const std::string& modelId, const std::filesystem::path& directory,
    const std::vector<std::string>& additionalFiles, bool offlineMode,
    const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds = std::nullopt,
    const FractionProgressHandler& progressHandler = {},
    const DownloadContext& context = DownloadContext::standard());

void downloadFiles(
    const std::string& modelId, const std::filesystem::path& directory,
    const std::vector<std::string>& files, bool offlineMode,
    const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds = std::nullopt,
    const FractionProgressHandler& progressHandler = {},
    const DownloadContext& context = DownloadContext::standard());

// Exact relative paths, with byte-level progress.
void downloadFilesByteWeighted(
    const std::string& modelId, const std::filesystem::path& directory,
    const std::vector<std::string>& files, bool offlineMode,
    const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds = std::nullopt,
    const ByteProgressHandler& progressHandler = {},
    const DownloadContext& context = DownloadContext::standard());

}  // namespace AudioCommon::HuggingFaceDownloader
