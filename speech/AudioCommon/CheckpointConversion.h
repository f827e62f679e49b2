#pragma once
// What a conversion of a publisher's checkpoint is asked to do: which
// network's files, where they lie, what they must hash to, where the result
// goes and at which bit width. Free of the tensor library, so that the app
// can ask the engine for a conversion without holding one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace AudioCommon {

// The recognizer and the forced aligner share one converter; the
// translator's, the voice activity detector's and the noise suppressor's
// checkpoints have their own, and so do the speaker networks (the
// segmentation and embedding networks with their PLDA).
enum class CheckpointKind {
    recognizer,
    forcedAligner,
    translator,
    voiceActivity,
    speakers,
    denoiser
};

// The version of the layout each kind's converter writes, raised whenever it
// changes, so that a folder an older converter wrote counts as not
// installed and is converted again.
constexpr int converterVersion(CheckpointKind kind) {
    switch (kind) {
        case CheckpointKind::recognizer:
        case CheckpointKind::forcedAligner:
            return 1;
        case CheckpointKind::translator:
            return 1;
        case CheckpointKind::voiceActivity:
            return 1;
        case CheckpointKind::speakers:
        case CheckpointKind::denoiser:
            return 1;
    }
    return 1;
}

struct CheckpointConversion {
    struct SourceFile {
        std::string path;  // relative to `source`
        std::optional<std::int64_t> size;
        // 64 lower-case hex characters; checked before anything is written.
        std::optional<std::string> sha256;

        bool operator==(const SourceFile&) const = default;
    };

    CheckpointKind kind = CheckpointKind::recognizer;
    // The folder holding the publisher's files, which stay as they are.
    std::filesystem::path source;
    // Every file of the source the conversion reads: weights (one file or
    // shards), configuration and tokenizer files.
    std::vector<SourceFile> files;
    std::string sourceRepository;
    std::optional<std::string> revision;
    // 4 or 8 for a quantized decoder; 0 keeps the aligner's decoder float.
    int bits = 8;
    // The model's folder the loaders read, replaced whole once the result
    // is complete.
    std::filesystem::path target;

    bool operator==(const CheckpointConversion&) const = default;
};

// 0 ... 1 as the conversion moves on.
using ConversionProgress = std::function<void(double fraction)>;

}  // namespace AudioCommon
