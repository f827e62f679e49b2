#pragma once
// Points the speech model cache at a private folder while it lives, so
// offline loads find only what a test puts there.

#include "AudioCommon/ModelCache.h"
#include "testing/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace OrvoSpeech::testing {

struct PrivateModelCache {
    platform::testing::TemporaryFolder folder{"orvo-speech-cache"};
    PrivateModelCache() { ::setenv("QWEN3_CACHE_DIR", folder.path().c_str(), 1); }
    ~PrivateModelCache() { ::unsetenv("QWEN3_CACHE_DIR"); }
    PrivateModelCache(const PrivateModelCache&) = delete;
    PrivateModelCache& operator=(const PrivateModelCache&) = delete;

    std::filesystem::path of(const std::string& modelId) const {
        return AudioCommon::HuggingFaceDownloader::getCacheDirectory(modelId);
    }
};

}  // namespace OrvoSpeech::testing
