#pragma once
// The settings' "delete downloaded files": the speech models and their
// bundle archives, or the translation model, taken off the disk and
// forgotten by the installer, so that the next install fetches them whole.
// Main thread only.

#include "Orvo/ModelRef.h"

#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Settings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Orvo {

// What deleting the translation model does to the engine: the active one
// let go before its files go, translation configured again after.
struct TranslationReset {
    std::function<void()> clearActive;
    std::function<void(OrvoUI::Model::AppModel&)> reconfigure;
};

// The model's deleteDownloadedFiles hook; answers the bytes freed and never
// throws. The folders come from `environment`, the process's in a real run.
// Holds the model box, never the model. Without a reconfiguration the model
// waits for a download of translation.
std::function<std::int64_t(OrvoUI::Model::AppModelRecording::DownloadedFiles)>
downloadedFilesDeletion(std::shared_ptr<ModelRef> modelRef,
                        std::shared_ptr<OrvoUI::Model::Settings> settings,
                        std::map<std::string, std::string> environment,
                        TranslationReset translation = {});

}  // namespace Orvo
