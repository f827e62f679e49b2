#pragma once
// Hooks the composition root installs on the model: the summary assistants
// (the service's, and the canned one of UI tests), the agent's folders and
// mode kept between runs, and the sample device's pretend downloads and
// deletions, and the speech models fetched from their repositories or
// taken from a folder. Main thread only.

#include "Orvo/ModelRef.h"
#include "Orvo/SpeechModelConversion.h"
#include "Orvo/StartupTasks.h"

#include "OrvoBackend/Adapters/BackendServices.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Settings.h"

#include "Http/Client.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace Orvo {

inline constexpr std::string_view agentRootsKey = "OrvoAgentRoots";
inline constexpr std::string_view agentModeKey = "OrvoAgentMode";

// The folders stored as an array of strings, in order; the mode automatic
// only for exactly "auto".
void restoreAgentSession(OrvoUI::Model::AgentSession& session,
                         const OrvoUI::Model::Settings& settings);
void storeAgentSession(const OrvoUI::Model::AgentSession& session,
                       OrvoUI::Model::Settings& settings);

// A settings file that cannot be written loses every change at quit: the
// user is told once, the first time, with the file's place. One that could
// not be read, and was set aside, is told at once.
void tellSettingsFileProblems(OrvoUI::Model::FileSettings& settings,
                              std::weak_ptr<OrvoUI::Model::AppModel> model);

using SummaryAssistant = decltype(OrvoUI::Model::AppModelHooks::summaryAssistant);

// Summary edits through the service over the model's store; the account is
// unavailable once the service, the store or the model is gone.
SummaryAssistant serviceSummaryAssistant(
    const std::shared_ptr<OrvoBackend::Adapters::BackendServices>& backend,
    const std::shared_ptr<OrvoUI::Model::MeetingStore>& store, std::shared_ptr<ModelRef> modelRef);

// The UI tests' assistant: a fixed answer after 0.2 s that names what was
// mentioned, for meetings whose AI is on; AI off otherwise.
SummaryAssistant cannedSummaryAssistant(OrvoRuntime::MainExecutor& executor,
                                        std::shared_ptr<ModelRef> modelRef);

// The sample device's deletions and speech download.
void sampleDeviceHooks(OrvoRuntime::MainExecutor& executor, OrvoUI::Model::AppModel& model,
                       const std::shared_ptr<OrvoUI::Model::SampleDeviceStatus>& device,
                       const std::shared_ptr<ModelRef>& modelRef);

// What the speech model download and import work with.
struct SpeechSourceSetup {
    OrvoRuntime::MainExecutor* executor = nullptr;
    std::shared_ptr<ModelRef> modelRef;
    // Where the repositories' host and owner are read, at each download.
    std::shared_ptr<OrvoUI::Model::Settings> settings;
    // The speech model cache folder.
    std::filesystem::path cache;
    // The platform client when empty.
    std::shared_ptr<const platform::http::Client> http;
    // The downloader's own pauses between attempts when absent.
    std::optional<std::vector<std::int64_t>> retryDelaysSeconds;
    // Turns publishers' files into the models the loaders read (the speech
    // engine's converter), on the download's or the import's worker.
    SpeechModelConversion::Converter convert;
};

// The speech install for a build without the signed bundle: the models the
// front end wants, listed on their repositories (sizes shown before a byte
// moves), then fetched, the setup's progress reported overall and the
// model's speech sources item by item. True when every one is installed,
// false when one failed, none when cancelled.
EnsureBundle repositorySpeechInstaller(SpeechSourceSetup setup);

// What the cache keeps of the speech models the last download listed, shown
// in the speech sources at launch as a cut try left them (measured on a
// worker); nothing when a download or an import already shows its own.
QCoro::Task<void> showKeptSpeechDownload(SpeechSourceSetup setup);

// The model's folder import over the whole catalogue: its outcome item by
// item in the speech sources; the capture and the device look again when
// anything was installed.
void installSpeechImportHook(OrvoUI::Model::AppModel& model, SpeechSourceSetup setup);

// The repositories' host and owner shown in Settings from the stored ones
// (the catalogue's where none or an unusable one is stored); values the
// user changes are checked, then stored, the catalogue's own as none.
void installSpeechRepositoryHook(OrvoUI::Model::AppModel& model,
                                 std::shared_ptr<OrvoUI::Model::Settings> settings);

// The hub token and the trust in a mirror as Settings changes them: the
// token into the keyring (HubToken.h) on a worker, a failure as a toast;
// the state shown from the settings, without waking the keyring.
void installHubAccessHooks(OrvoUI::Model::AppModel& model, SpeechSourceSetup setup);

}  // namespace Orvo
