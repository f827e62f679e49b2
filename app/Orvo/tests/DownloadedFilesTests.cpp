// Deleting the downloaded translation model over a temporary data folder:
// the engine let go while its files are still there, the folder gone and
// the installer's memory of the bundle forgotten before translation is
// configured again, and the device's figure answered.

#include "Orvo/DownloadedFiles.h"
#include "Orvo/ModelBundleInstaller.h"

#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orvo {
namespace {

namespace fs = std::filesystem;
using OrvoUI::Model::AppModel;
using OrvoUI::Model::AppModelRecording;
using OrvoUI::Model::StorageUsage;
using OrvoUI::Model::ContractKit::AppModelTesting;

TEST(DownloadedFiles, TheTranslationModelGoesBetweenLettingTheEngineGoAndAFreshConfiguration) {
    platform::testing::TemporaryFolder folder{"orvo-downloaded-files"};
    const fs::path data = folder.path() / "data";
    const fs::path model = data / "Orvo" / "Models" / "M2M100-418M-MLX-FP16";
    // The nested folder means that deleting only the files at the top would leave something
    // behind.
    fs::create_directories(model / "base");
    std::ofstream(model / "m2m100_model_fp16.safetensors") << "weights";
    std::ofstream(model / "base" / "config.json") << "{}";
    // The folders are passed in as a map, so the deletion works below the temporary folder and
    // leaves the process's own environment out of it.
    const std::map<std::string, std::string> environment{{"HOME", folder.path().string()},
                                                         {"XDG_DATA_HOME", data.string()}};
    auto settings = std::make_shared<OrvoUI::Model::MemorySettings>();
    const ModelBundleInstaller::Keys keys(ModelBundleInstaller::translationBundleID);
    settings->setString(keys.etag, "\"v3\"");
    settings->setString(keys.installedVersion, "3");

    AppModelTesting app;
    StorageUsage storage;
    // Deliberately unlike the files' real size: "weights" and "{}" make 9 bytes. A result of 1234
    // can therefore only be the device's figure.
    storage.translationModelBytes = 1234;
    app.device->setStorage(storage);
    auto modelRef = std::make_shared<ModelRef>(ModelRef{app.model});

    std::vector<std::string> steps;
    TranslationReset reset;
    // Both callbacks look at the disk at the moment they are called and note what they find, so
    // the list records the state at each step as well as the order. They refer to locals of this
    // test and must not outlive it.
    reset.clearActive = [&] {
        steps.push_back(fs::exists(model) ? "engine let go, files there" : "engine let go late");
    };
    reset.reconfigure = [&](AppModel& target) {
        EXPECT_EQ(&target, app.model.get());
        // The good text needs all three to be gone: the folder, the etag and the installed
        // version. If one were left, a fresh configuration could take the bundle for installed.
        steps.push_back(!fs::exists(model) && !settings->string(keys.etag) &&
                                !settings->string(keys.installedVersion)
                            ? "configured, files and bundle gone"
                            : "configured too early");
    };
    const auto deletion = downloadedFilesDeletion(modelRef, settings, environment, reset);
    EXPECT_EQ(deletion(AppModelRecording::DownloadedFiles::translation), 1234);
    EXPECT_EQ(steps, (std::vector<std::string>{"engine let go, files there",
                                               "configured, files and bundle gone"}));

    // Without a model the files still go; nothing is measured or configured.
    fs::create_directories(model);
    // Put back because the first deletion removed it, so there is again something to delete.
    std::ofstream(model / "m2m100_model_fp16.safetensors") << "weights";
    steps.clear();
    const auto gone =
        downloadedFilesDeletion(std::make_shared<ModelRef>(), settings, environment, reset);
    // The answer is 0 although a file of 7 bytes was there: the figure comes from the model's
    // device, not from the disk.
    EXPECT_EQ(gone(AppModelRecording::DownloadedFiles::translation), 0);
    EXPECT_FALSE(fs::exists(model));
    // The engine is still let go first; only the second step is left out, as it needs a model to
    // be called with.
    EXPECT_EQ(steps, (std::vector<std::string>{"engine let go, files there"}));
}

}  // namespace
}  // namespace Orvo
