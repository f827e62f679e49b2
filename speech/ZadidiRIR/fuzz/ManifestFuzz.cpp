// Feeds arbitrary text to the Community-1 bundle manifest reader. Besides
// crashes and sanitizer reports, it checks that a manifest is refused only
// with the bundle error and that an accepted one names its three files by
// plain names that cannot leave the bundle folder.

#include "ZadidiRIR/Community1BundleManifest.h"
#include "ZadidiRIR/Community1Config.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace ZadidiRIR;

namespace {

bool plain(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Community1BundleManifest manifest;
    try {
        manifest = Community1BundleManifest::decode(
            std::string_view(reinterpret_cast<const char*>(data), size), "config.json");
    } catch (const Community1Error& error) {
        if (error.kind() != Community1Error::Kind::invalidBundle) std::abort();
        return 0;
    }
    const bool sound = manifest.modelType == "pyannote-community-1-coreml" &&
                       manifest.sampleRate == 16000 && manifest.plda.dimension == 128 &&
                       plain(manifest.segmentation.model) && plain(manifest.embedding.model) &&
                       plain(manifest.plda.weights);
    if (!sound) {
        std::fprintf(stderr, "accepted a manifest the pipeline cannot use safely\n");
        std::abort();
    }
    return 0;
}
