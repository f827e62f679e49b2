#pragma once
// The user's settings in the application model and back: every capture,
// transcript, translation and layout setting and the audio retention are
// read once at start-up, and each later change is written by a hook
// installed after loading, so loading itself writes nothing. A stored value
// of the wrong type or an unknown one reads as its default and stays as it
// is until the user changes the setting. UI-test runs get fixed values and
// no hooks that write.
//
// The launch's clean-up also starts here: the library's audio retention
// pass, and the removal of model archives left in "ModelBundles" (with the
// unused model folders once per new build). Main thread; the clean-up runs
// on workers and is not waited for.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoStore/OrvoStore.h"
#include "OrvoUI/Model/Settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {
class AppModel;
}

namespace Orvo {

// Reads the settings into the model, then installs the hooks that keep them.
void applyCapturePreferences(OrvoUI::Model::AppModel& model,
                             std::shared_ptr<OrvoUI::Model::Settings> settings, bool uiTesting);

struct AudioRetentionSetup {
    // The library; none over sample data (no pass, no audio clean-up).
    std::shared_ptr<OrvoStore::OrvoStore> store{};
    // The app's own data folder, whose "ModelBundles" and "Models" the model
    // installer and the translation engines use; none: nothing to clean.
    std::optional<std::filesystem::path> dataFolder{};
    // The speech models' cache, where an import cut short may have left its
    // hidden folders; none: nothing to clean there.
    std::optional<std::filesystem::path> speechCache{};
    // This build's "<version> (<build>)".
    std::string buildMark{};
    bool uiTesting = false;
    // Starts the launch's two clean-up tasks, and notes this build as the
    // last launched, once the window shows; empty: at once.
    std::function<void(std::function<void()> work)> later{};
};

inline constexpr std::string_view lastLaunchedBuildKey = "OrvoLastLaunchedBuild";

// The audio retention setting and its hook, the model's clean-up hooks, and
// the launch's two clean-up tasks.
void applyAudioRetention(OrvoUI::Model::AppModel& model, OrvoRuntime::MainExecutor& executor,
                         std::shared_ptr<OrvoUI::Model::Settings> settings,
                         AudioRetentionSetup setup);

// "<version> (<build>)" of the running build.
std::string currentBuildMark();
// The archives in dataFolder/"ModelBundles", and with `unusedFolders` every
// model folder in dataFolder/"Models" but the translation model's; the bytes
// freed. Waits while an install moves files; a failed deletion frees nothing,
// a folder that cannot be read throws. With a `speechCache`, also what an
// import cut short left there and nobody has touched for ten minutes.
std::int64_t removeModelDownloads(const std::filesystem::path& dataFolder, bool unusedFolders,
                                  const std::optional<std::filesystem::path>& speechCache = {});

}  // namespace Orvo
