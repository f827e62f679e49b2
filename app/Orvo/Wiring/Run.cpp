#include "Orvo/Wiring/Run.h"

#include "Orvo/ModelThreads.h"
#include "Orvo/StartupTasks.h"
#include "Orvo/TestHooks.h"

#include "Log/Log.h"
#include "OrvoBackend/Configuration/BackendSettings.h"
#include "OrvoCapture/Capture.h"
#include "OrvoStore/OrvoStore.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"

#include <string>
#include <utility>
#include <vector>

namespace Orvo {

namespace {

using namespace OrvoUI::Model;

// A run given a service of its own has one; otherwise the installed values
// and the process environment say.
bool serviceNamed(const AppEnvironment::Dependencies& dependencies) {
    using OrvoBackend::Configuration::BackendSettings;
    if (dependencies.serviceConfigured) return dependencies.serviceConfigured();
    if (dependencies.makeBackend) return true;
    return BackendSettings(BackendSettings::appSources()).isConfigured();
}

}  // namespace

namespace Wiring {

const platform::Logger& appLog() {
    static const platform::Logger& logger = platform::appLogger("app");
    return logger;
}

double wallClock() {
    return OrvoStore::OrvoStore::systemNow();
}

// Lets what waits on the main thread through between the model's steps.
void runBetween(const AppEnvironment::Dependencies& dependencies) {
    if (dependencies.between) dependencies.between();
}

Run runOf(const std::map<std::string, std::string>& environment,
          const std::shared_ptr<Settings>& settings,
          const AppEnvironment::Dependencies& dependencies) {
    // What the first frame need not wait for.
    const auto later = dependencies.afterFirstFrame
                           ? dependencies.afterFirstFrame
                           : std::function<void(std::function<void()>)>(
                                 [](std::function<void()> work) { work(); });
    // 1. The run's mode.
    const LaunchOptions options(environment);
    // The end-to-end account is read once and gone from the process before
    // anything it starts.
    std::optional<EndToEndCredentials> credentials;
    {
        auto variables = environment;
        credentials = takeEndToEndCredentials(variables);
        if (!options.realE2E || !testHooksBuilt()) credentials.reset();
    }
    const bool liveCapture = !options.uiTesting && OrvoCapture::Capture::isEnabled(environment);
    const bool configured = serviceNamed(dependencies);
    // Placeholder deployment values name no service: the app then records,
    // keeps and plays meetings on this computer alone.
    const bool standalone = !options.uiTesting && !configured;
    // The processor topology does not change while the app runs.
    static const int cores = physicalCores();
    return Run{.environment = environment,
               .settings = settings,
               .dependencies = dependencies,
               .later = later,
               .options = options,
               .credentials = std::move(credentials),
               .liveCapture = liveCapture,
               .configured = configured,
               .standalone = standalone,
               .samplesAnswerAI = options.forceSample && !liveCapture,
               .cores = cores};
}

}  // namespace Wiring

using namespace Wiring;

void AppEnvironment::describeDataMode(const Wiring::Run& run, const Wiring::Stored& stored,
                                      const std::shared_ptr<AppModel>& model) {
    const auto& options = run.options;
    const bool liveCapture = run.liveCapture;
    const auto& library = stored.library;
    const auto& persistent = stored.persistent;
    // 35. The data mode.
    std::vector<std::string> items;
    items.emplace_back(!persistent         ? "Sample data"
                       : library.temporary ? "Temporary store"
                                           : "Local store");
    items.emplace_back(liveCapture ? "real capture" : "sample live session");
    if (options.uiTesting) items.emplace_back("UI test");
    std::string mode;
    for (const auto& item : items) mode += (mode.empty() ? "" : " \u00b7 ") + item;
    housekeepingOf(*model).describeDataMode(mode);
    housekeepingOf(*model).sayLibraryIsTemporary(persistent && library.temporary,
                                                 library.openFailure, library.folder.string());
    appLog().info("data mode: {}", platform::pub(mode));
}

}  // namespace Orvo
