// Feeds an arbitrary file to both safetensors readers: the model loader's
// header reader and the downloader's tensor-name reader, which decides
// whether a consolidated checkpoint duplicates its shards. Besides crashes,
// sanitizer reports and errors other than SafeTensorsError, it checks that
// every accepted tensor lies inside the data, matches its shape and shares no
// byte with another, and that the two readers agree on the names.

#include "AudioCommon/RepoManifest.h"
#include "Fuzzing/FuzzInput.h"
#include "MLXCommon/SafeTensorsHeader.h"

#include <algorithm>
#include <set>
#include <string_view>

using namespace MLXCommon;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::fuzzing::ScratchFolder folder("safetensors");
    const auto file = folder.write("model.safetensors",
                                   std::string_view(reinterpret_cast<const char*>(data), size));
    SafeTensorsHeader header;
    try {
        header = parseSafeTensorsHeader({data, size}, file);
    } catch (const SafeTensorsError&) {
        return 0;
    }
    if (header.dataStart > size) broken("data starts past the end of the file");
    const std::uint64_t dataSize = size - header.dataStart;
    std::set<std::string> names;
    std::vector<const SafeTensorsEntry*> byOffset;
    for (const auto& entry : header.entries) {
        names.insert(entry.name);
        if (entry.begin > entry.end || entry.end > dataSize)
            broken(entry.name + " outside the data");
        unsigned __int128 bytes = elementBytes(entry.dtype);
        for (std::int64_t dim : entry.shape) {
            if (dim < 0) broken(entry.name + " has a negative dimension");
            bytes *= static_cast<std::uint64_t>(dim);
        }
        if (bytes != entry.end - entry.begin) broken(entry.name + " does not match its shape");
        if (entry.end > entry.begin) byOffset.push_back(&entry);
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [](const auto* a, const auto* b) { return a->begin < b->begin; });
    for (std::size_t i = 1; i < byOffset.size(); ++i) {
        if (byOffset[i]->begin < byOffset[i - 1]->end) broken("overlapping tensors were accepted");
    }
    const auto listed = AudioCommon::HuggingFaceDownloader::safetensorsTensorNames(file);
    if (!listed || *listed != names) broken("the two safetensors readers disagree on the names");
    return 0;
}
