// Feeds arbitrary hub answers to the model repository readers: the input's
// parts (see FuzzInput.h) are a tree listing page, a shard index and a Link
// header. Besides crashes, sanitizer reports and errors other than
// DownloadError, it checks that every listed path the downloader accepts
// names a place inside the model folder, and that the shard index only ever
// removes files from the listing.

#include "AudioCommon/DownloadError.h"
#include "AudioCommon/DownloadSettings.h"
#include "AudioCommon/RepoManifest.h"
#include "Fuzzing/FuzzInput.h"

#include <filesystem>

using namespace AudioCommon;
using platform::fuzzing::broken;
namespace fs = std::filesystem;
namespace hub = AudioCommon::HuggingFaceDownloader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = platform::fuzzing::parts(data, size, 3);
    (void)hub::nextPageURL(parts[2]);
    std::vector<RepoFile> files;
    try {
        files = hub::parseTreePage(parts[0], "owner/model");
    } catch (const DownloadError&) {
        return 0;
    }
    const fs::path folder = "/models/owner/model";
    for (const RepoFile& file : files) {
        if (file.sha256 && file.sha256->size() != 64) broken("a digest that is not 64 characters");
        try {
            const fs::path local = hub::validatedLocalPath(folder, file.path);
            const fs::path relative = local.lexically_normal().lexically_relative(folder);
            if (relative.empty() || *relative.begin() == ".." || relative.is_absolute())
                broken("an accepted path leaves the model folder: " + file.path);
            (void)hub::validatedRelativePath(file.path);
        } catch (const DownloadError&) {
        }
    }
    const auto kept = hub::applyingShardIndex(files, parts[1]);
    if (kept.size() > files.size()) broken("the shard index added files");
    RepoManifest manifest{"owner/model", "main", files, std::nullopt};
    (void)manifest.totalBytes();
    (void)manifest.matching({"*.safetensors", "config.json", "tokenizer/*"});
    return 0;
}
