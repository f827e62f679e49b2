#include "Orvo/DownloadedFiles.h"

#include "Orvo/ModelBundleInstaller.h"
#include "Orvo/SpeechModelSource.h"

#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoCapture/SpeechModelWarmup.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace Orvo {

namespace {

using OrvoUI::Model::AppModel;
using OrvoUI::Model::AppModelRecording;

std::int64_t deleteSpeechModels(AppModel* model, OrvoUI::Model::Settings& settings,
                                const std::map<std::string, std::string>& environment) {
    auto* capture =
        model ? dynamic_cast<OrvoCapture::CaptureLiveSession*>(&liveOf(*model)) : nullptr;
    // Loaded networks would keep the deleted files' memory and answer as
    // though the models were still there.
    if (capture && capture->warmup()) capture->warmup()->unload();
    const auto cache = OrvoCapture::SpeechModels::cacheDirectory(environment);
    std::int64_t freed = OrvoCapture::SpeechModels::removeDownloaded(cache);
    if (const auto bundles = ModelBundleInstaller::defaultBundleRoot(environment))
        freed += ModelBundleInstaller::removeDownloads(*bundles, std::nullopt);
    ModelBundleInstaller::forget(ModelBundleInstaller::speechBundleID, settings);
    if (capture) capture->installedModelsChanged();
    // The last download's list would go on calling the models installed.
    if (model) {
        auto& setup = modelSetupOf(*model);
        setup.reportSources(SpeechModelSource::onDisk(setup.speechModelSources.get(), cache));
    }
    return freed;
}

std::int64_t deleteTranslationModel(AppModel* model, OrvoUI::Model::Settings& settings,
                                    const std::map<std::string, std::string>& environment,
                                    const TranslationReset& reset) {
    std::int64_t freed = 0;
    if (model) {
        if (const auto storage = deviceOf(*model).storage()) freed = storage->translationModelBytes;
    }
    // An engine left loaded would go on translating from deleted files.
    if (reset.clearActive) reset.clearActive();
    if (const auto folder = ModelBundleInstaller::defaultModelRoot(environment)) {
        std::error_code ignored;
        std::filesystem::remove_all(*folder, ignored);
    }
    ModelBundleInstaller::forget(ModelBundleInstaller::translationBundleID, settings);
    // With the model gone and a service to fetch it from, translation waits
    // for a download.
    if (model) {
        if (reset.reconfigure)
            reset.reconfigure(*model);
        else
            translationOf(*model).setTranslationNeedsDownload();
    }
    return freed;
}

}  // namespace

std::function<std::int64_t(AppModelRecording::DownloadedFiles)> downloadedFilesDeletion(
    std::shared_ptr<ModelRef> modelRef, std::shared_ptr<OrvoUI::Model::Settings> settings,
    std::map<std::string, std::string> environment, TranslationReset translation) {
    return [modelRef = std::move(modelRef), settings = std::move(settings),
            environment = std::move(environment),
            translation = std::move(translation)](AppModelRecording::DownloadedFiles kind) {
        const auto model = modelRef->get();
        return kind == AppModelRecording::DownloadedFiles::speech
                   ? deleteSpeechModels(model.get(), *settings, environment)
                   : deleteTranslationModel(model.get(), *settings, environment, translation);
    };
}

}  // namespace Orvo
