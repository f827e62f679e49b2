#pragma once
// The Community-1 model bundle's "config.json": which compiled networks and
// PLDA weights the bundle holds and the names of their features, checked
// against what this diarizer runs when a bundle is opened.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

struct Community1BundleManifest {
    struct Segmentation {
        std::string model;  // file name inside the bundle
        std::string inputName;
        std::string outputName;
    };
    struct Embedding {
        std::string model;  // file name inside the bundle
        std::string waveformInputName;
        std::string weightsInputName;
        std::string outputName;
    };
    struct PLDA {
        std::int64_t dimension = 0;
        std::string weights;  // file name inside the bundle
    };

    // The files of the bundle this build loads: the manifest, the PLDA
    // weights and each network folder's weights.
    static const std::vector<std::string>& bundleFiles();

    std::string modelType;
    std::int64_t sampleRate = 0;
    Segmentation segmentation;
    Embedding embedding;
    PLDA plda;

    // Reads "config.json" of the bundle folder. Every key is required, with
    // its JSON type (integers as JSON integers); other keys are ignored. The
    // three file names must each be one plain path component. Throws
    // Community1Error::invalidBundle.
    static Community1BundleManifest load(const std::filesystem::path& bundleDirectory);
    // The same checks on the text of a "config.json"; `file` names it in
    // messages.
    static Community1BundleManifest decode(std::string_view text,
                                           const std::filesystem::path& file);

    // The file named under `key` ("segmentation.model", "embedding.model" or
    // "plda.weights") inside the bundle. Throws Community1Error::invalidBundle
    // naming the key when the file, followed through links, lies outside the
    // bundle folder.
    std::filesystem::path resolvedFile(const std::filesystem::path& bundleDirectory,
                                       std::string_view key) const;
};

}  // namespace ZadidiRIR
