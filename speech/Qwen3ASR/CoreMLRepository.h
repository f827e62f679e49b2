#pragma once
// Where a runner model repository lives (the given folder, else the speech
// model cache) and its fetch with the loaders' progress steps.

#include "AudioCommon/ModelLoader.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Qwen3ASR {

std::filesystem::path coreMLRepositoryFolder(const std::string& modelId,
                                             const std::optional<std::filesystem::path>& cacheDir);

// Reports (0, downloading), fetches `files` with (0.8 × fraction,
// downloading), reports (loadingFraction, loading) and returns the folder.
// The downloader's errors pass through.
std::filesystem::path fetchCoreMLRepository(const std::string& modelId,
                                            const std::optional<std::filesystem::path>& cacheDir,
                                            const std::vector<std::string>& files, bool offlineMode,
                                            const AudioCommon::ModelLoadProgress& progress,
                                            const std::string& downloading,
                                            const std::string& loading,
                                            double loadingFraction = 0.9);

}  // namespace Qwen3ASR
