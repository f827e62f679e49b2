#pragma once
// Loading the models of a front-end choice feature by feature: a feature
// whose files are not installed, or whose model fails to load, is skipped
// with a note for the user and the recording goes on without it.

#include "OrvoCapture/SpeechModels.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/FrontEndComponents.h"
#include "OrvoPipeline/PipelineRunnerConfig.h"
#include "OrvoUI/Model/CapturePreferences.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OrvoEngine {
class SpeechEngine;
}

namespace OrvoCapture {

struct FrontEndLoad {
    OrvoPipeline::FrontEndComponents components;  // each absent when off or skipped
    std::vector<std::string> notes;               // one per skipped feature, in step order
};

struct FrontEndModels {
    // Loads what a configuration asks for; blocks, may throw, and may be
    // called from any thread.
    using LoadStep = std::function<OrvoPipeline::FrontEndComponents(
        const OrvoPipeline::PipelineRunnerConfig& config,
        const std::set<OrvoDomain::Track>& tracks)>;

    std::filesystem::path cache;  // looked in before each model is loaded
    LoadStep loadStep;

    // The production models: the speech engine's front-end loader (the
    // default DeepFilterNet3 block, context and look-ahead: 1 s, 1 s,
    // 0.1 s) with the given offline flag.
    static FrontEndModels system(std::filesystem::path cache, bool offline,
                                 std::shared_ptr<OrvoEngine::SpeechEngine> engine);

    // One feature at a time, in the order echo cancellation, noise filter,
    // background voices. Never throws; a failure is logged by its type's
    // name only, never its message.
    FrontEndLoad load(const OrvoUI::Model::CaptureFrontEnd& frontEnd) const;
};

}  // namespace OrvoCapture
