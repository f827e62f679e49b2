#pragma once
// Progress of the first-run speech model download, as the bundle installer
// reports it and the setup screen and account gate show it.

#include "OrvoUI/Model/TranslationEngineState.h"

#include <string>
#include <utility>

namespace OrvoUI::Model {

struct ModelSetup {
    enum class Kind { idle, starting, downloading, finishing, failed };

    Kind kind = Kind::idle;
    DownloadProgress progress;  // only for `downloading`
    std::string message;        // only for `failed`

    static ModelSetup idle() { return {Kind::idle, {}, {}}; }
    static ModelSetup starting() { return {Kind::starting, {}, {}}; }
    static ModelSetup downloading(DownloadProgress progress) {
        return {Kind::downloading, progress, {}};
    }
    static ModelSetup finishing() { return {Kind::finishing, {}, {}}; }
    static ModelSetup failed(std::string message) { return {Kind::failed, {}, std::move(message)}; }

    bool isRunning() const {
        return kind == Kind::starting || kind == Kind::downloading || kind == Kind::finishing;
    }
    bool isFailed() const { return kind == Kind::failed; }

    bool operator==(const ModelSetup&) const = default;
};

}  // namespace OrvoUI::Model
