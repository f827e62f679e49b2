#pragma once
// How far the local translation model has got, as the application model
// keeps it, with the label and badge tone the screens show for it.

#include "OrvoUI/Model/ReadinessBadge.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace OrvoUI::Model {

// Progress of a model download; any field may be unknown.
struct DownloadProgress {
    std::optional<double> fraction;  // 0...1
    std::optional<std::int64_t> bytesWritten;
    std::optional<std::int64_t> totalBytes;

    bool operator==(const DownloadProgress&) const = default;
};

struct TranslationEngineState {
    enum class Kind { notLoaded, loading, ready, needsDownload, downloading, unavailable, failed };

    Kind kind = Kind::notLoaded;
    DownloadProgress progress;  // only for `downloading`
    std::string message;        // only for `unavailable` and `failed`

    static TranslationEngineState notLoaded() { return {Kind::notLoaded, {}, {}}; }
    static TranslationEngineState loading() { return {Kind::loading, {}, {}}; }
    static TranslationEngineState ready() { return {Kind::ready, {}, {}}; }
    static TranslationEngineState needsDownload() { return {Kind::needsDownload, {}, {}}; }
    static TranslationEngineState downloading(DownloadProgress progress) {
        return {Kind::downloading, progress, {}};
    }
    static TranslationEngineState unavailable(std::string message) {
        return {Kind::unavailable, {}, std::move(message)};
    }
    static TranslationEngineState failed(std::string message) {
        return {Kind::failed, {}, std::move(message)};
    }

    std::string label() const;
    ReadinessBadge::Tone badgeTone() const;

    bool operator==(const TranslationEngineState&) const = default;
};

}  // namespace OrvoUI::Model
