#pragma once
// The composition root: one object per process, made by the entry, that
// builds every service and the application model once per call of
// makeModel, real or sample by the run's mode, and keeps what is
// process-wide (the started update check, the translation download
// permission, the model built last). Main thread only.

#include "Orvo/LaunchOptions.h"
#include "Orvo/ModelBundleInstaller.h"
#include "Orvo/ModelRef.h"
#include "Orvo/TranslationWiring.h"

#include "OrvoAnalytics/AnalyticsClient.h"
#include "OrvoBackend/Adapters/BackendServices.h"
#include "OrvoCapture/LinuxDeviceStatus.h"
#include "OrvoCapture/SpeechModelWarmup.h"
#include "OrvoCapture/SystemCaptureOptions.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoStore/LibraryDrive.h"
#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveMeetingRecorder.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/Summarizers.h"
#include "OrvoUI/Model/Settings.h"
#include "OrvoUpdates/AppBundleInfo.h"
#include "OrvoUpdates/FeedAppUpdater.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace OrvoEngine {
class SpeechEngine;
}

namespace Orvo {

class InstallGate;

namespace Wiring {
struct Run;
struct Library;
struct Stored;
struct Accounts;
struct Live;
}  // namespace Wiring

class AppEnvironment {
  public:
    // What a run may replace; the defaults are the app's own.
    struct Dependencies {
        using OpenLibrary = std::function<std::shared_ptr<OrvoStore::OrvoStore>(
            const std::optional<std::filesystem::path>& root)>;
        using MakeBackend = std::function<std::shared_ptr<OrvoBackend::Adapters::BackendServices>(
            OrvoRuntime::MainExecutor&, std::shared_ptr<OrvoUI::Model::Settings>)>;
        using MakeCapture = std::function<std::shared_ptr<OrvoUI::Model::LiveSession>(
            OrvoRuntime::MainExecutor&, const OrvoCapture::SystemCaptureOptions&,
            std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder,
            std::optional<OrvoCapture::SpeechModelWarmup::Loader> warmupLoader)>;
        struct DeviceSetup {
            std::optional<std::filesystem::path> libraryRoot;
            std::map<std::string, std::string> environment;  // the process's own
            OrvoCapture::LinuxDeviceStatus::SystemFiles systemFiles;
        };
        using MakeDeviceStatus = std::function<std::shared_ptr<OrvoUI::Model::DeviceStatus>(
            OrvoRuntime::MainExecutor&, const DeviceSetup&)>;

        std::optional<std::filesystem::path> storeRoot;
        // The file that keeps where the library's drive was
        // (OrvoStore::LibraryDrive); none: a library whose drive is not
        // mounted is not told from a new one.
        std::optional<std::filesystem::path> libraryDriveMemory;
        // What the launch found of the library's drive before it locked the
        // library; the library opened at that folder takes it rather than
        // looking again. None, or of another folder: the library's drive is
        // looked at here.
        std::optional<OrvoStore::LibraryDrive::Look> libraryDriveLook;
        // Empty: the service of the installed configuration, its tokens in
        // the keyring.
        MakeBackend makeBackend;
        // Whether the build names its service (the deployment values, or
        // the environment of an end-to-end run). A build that names none runs
        // on this computer alone: no service, account, AI, usage events or
        // update checks. Empty: true with makeBackend given, else the
        // installed values and the process environment decide.
        std::function<bool()> serviceConfigured;
        bool analytics = true;
        bool preloadModels = true;
        // None: the capture session's production loader.
        std::optional<OrvoCapture::SpeechModelWarmup::Loader> warmupLoader;
        double preloadDelay = 0.8;  // seconds
        // Opens the library at a root, or in its default folder; throws when
        // it cannot. Empty: OrvoStore itself.
        OpenLibrary openLibrary;
        // Empty: the capture session over this machine's devices.
        MakeCapture makeCapture;
        // Empty: this machine's device status.
        MakeDeviceStatus makeDeviceStatus;
        // Where the machine's description (system, processor, memory) is
        // read, for the device status and for sample data alike.
        OrvoCapture::LinuxDeviceStatus::SystemFiles systemFiles;
        // The domain suffix the service's region hosts must have; none: the
        // build's own.
        std::optional<std::string> regionDomainSuffix;
        // Brings the speech model bundle up to date, reporting its progress
        // (true installed, false failed, none nothing to do); empty: the
        // bundle installer over the service.
        using EnsureSpeechModels = std::function<QCoro::Task<std::optional<bool>>(
            std::function<void(const OrvoUI::Model::ModelSetup&)> progress, std::stop_token)>;
        EnsureSpeechModels ensureSpeechModels;
        // The same for the translation model bundle.
        EnsureSpeechModels ensureTranslationModel;
        // How the model bundles are installed. Its environment, when set,
        // stands for the process's wherever model files are looked for: the
        // device status, the installs and the deletion of downloaded files.
        ModelBundleInstaller::Options modelBundles;
        // Hands over to the new build once an update is in place (the
        // shell quits, then starts it); empty: an install cannot start.
        std::function<void(const std::filesystem::path& executable)> relaunch;
        // Takes the launch's work that can wait for the main window's first
        // frame (FirstFrameWork); empty: it starts at once.
        std::function<void(std::function<void()> work)> afterFirstFrame;
        // Runs between the longer steps of building the model, for work
        // that waits on the main thread meanwhile: the QML engine's loading
        // thread, compiling the first frame beside it, waits for this
        // thread to set up each module it imports. Empty: nothing waits.
        std::function<void()> between;
    };

    // The toasts and the data mode's words.
    static constexpr std::string_view temporaryLibraryToast =
        "Couldn\u2019t open your library \u00b7 using a temporary one";
    static constexpr std::string_view sampleFallbackToast =
        "Couldn\u2019t open your library \u00b7 using sample data";

    // `engine`: the speech and translation engines every run loads its
    // models from; none, the engine module beside the running program,
    // opened when the first model is needed.
    explicit AppEnvironment(OrvoRuntime::MainExecutor& executor,
                            std::shared_ptr<OrvoEngine::SpeechEngine> engine = nullptr);
    ~AppEnvironment();

    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    // Builds the services and the model for a run; never fails, every
    // failure inside has a fall-back. `environment` decides the run's mode.
    std::shared_ptr<OrvoUI::Model::AppModel> makeModel(
        const std::map<std::string, std::string>& environment,
        std::shared_ptr<OrvoUI::Model::Settings> settings, Dependencies dependencies);
    // The same with the app's own dependencies.
    std::shared_ptr<OrvoUI::Model::AppModel> makeModel(
        const std::map<std::string, std::string>& environment,
        std::shared_ptr<OrvoUI::Model::Settings> settings);

    // The installs of this build: its key, build and channel, the running
    // system, the swap's state folder and `relaunch`.
    static OrvoUpdates::UpdateEngineFactory updateEngines(
        OrvoRuntime::MainExecutor& executor, const OrvoUpdates::AppBundle& bundle,
        std::function<void(const std::filesystem::path& executable)> relaunch);

    // The model makeModel returned last, while it lives.
    std::shared_ptr<OrvoUI::Model::AppModel> model() const { return model_.lock(); }
    // Whether the translation model may be fetched from the service.
    bool canDownloadTranslation() const { return translation_.canDownloadTranslation(); }
    // The process's translation engine and the model's hooks over it.
    TranslationWiring& translation() { return translation_; }
    bool updateChecksStarted() const { return updateChecksStarted_; }
    // The process's usage-analytics client, made by the first run with a
    // service; none before.
    const std::shared_ptr<OrvoAnalytics::AnalyticsClient>& analytics() const { return analytics_; }

    // What the last run was built from; held weakly, so that nothing here
    // outlives the model.
    struct Built {
        LaunchOptions options;
        std::weak_ptr<OrvoBackend::Adapters::BackendServices> backend;
        std::weak_ptr<OrvoStore::UI::PersistentMeetingStore> store;
        bool liveCapture = false;
        bool temporaryLibrary = false;
    };
    const Built& lastBuilt() const { return built_; }

    // The speech model loaders of the runs' capture sessions, whose loads
    // this environment waits for when it goes.
    struct SpeechLoaders;

  private:
    Wiring::Library openLibrary(const LaunchOptions& options, const Dependencies& dependencies);

    // The wiring (Wiring/), one step a service, in the order makeModel runs
    // them; each returns what it built.
    using Backend = std::shared_ptr<OrvoBackend::Adapters::BackendServices>;
    using Model = std::shared_ptr<OrvoUI::Model::AppModel>;
    using Session = std::shared_ptr<OrvoUI::Model::LiveSession>;
    using Device = std::shared_ptr<OrvoUI::Model::DeviceStatus>;
    using Hooks = std::shared_ptr<ModelRef>;
    Backend wireService(Wiring::Run& run);
    void makeAnalytics(const Wiring::Run& run, const Backend& backend);
    Wiring::Stored wireStore(const Wiring::Run& run, const Backend& backend, const Hooks& modelRef);
    Wiring::Live wireLiveSession(const Wiring::Run& run, const Backend& backend,
                                 const Wiring::Stored& stored, const Hooks& modelRef);
    std::shared_ptr<OrvoUI::Model::AskService> wireAsk(const Backend& backend,
                                                       const Wiring::Stored& stored,
                                                       const Session& live, const Hooks& modelRef);
    Wiring::Accounts wireAccount(const Wiring::Run& run, const Backend& backend);
    Device wireDevice(const Wiring::Run& run, const Wiring::Stored& stored);
    Model wireModel(const Wiring::Run& run, const Wiring::Stored& stored, const Session& live,
                    const std::shared_ptr<OrvoUI::Model::AskService>& ask,
                    const Wiring::Accounts& accounts, const Device& device);
    void wireAgent(const Wiring::Run& run, const Backend& backend, const Wiring::Stored& stored,
                   const Model& model, const Hooks& modelRef);
    void wireRegions(const Wiring::Run& run, const Backend& backend, const Model& model,
                     const Hooks& modelRef);
    void wireSampleDevice(const Device& device, const Model& model, const Hooks& modelRef);
    void wireGates(const Wiring::Run& run, const Backend& backend, const Model& model);
    void wireAssistants(const Wiring::Run& run, const Backend& backend,
                        const Wiring::Stored& stored, const Model& model, const Hooks& modelRef);
    void startUpdateChecks(const Wiring::Run& run,
                           const std::shared_ptr<OrvoUI::Model::AppUpdater>& updater);
    void wireSamplePresets(const Wiring::Stored& stored, const Model& model);
    void wireNewMeetingsAI(const Wiring::Run& run, const Session& live, const Model& model);
    void wirePreferences(const Wiring::Run& run, const Model& model);
    void wireNoiseFilters(const Wiring::Run& run, const Session& live,
                          std::map<std::string, std::string> captureEnvironment,
                          const Hooks& modelRef);
    void wireRetention(const Wiring::Run& run, const Wiring::Stored& stored, const Model& model);
    void wireUserChanges(const Wiring::Run& run, const Wiring::Stored& stored, const Model& model);
    void wireTranslation(const Wiring::Run& run, const Backend& backend, const Hooks& modelRef);
    void wireSpeechModels(const Wiring::Run& run, const Backend& backend, const Model& model,
                          const Hooks& modelRef);
    void wireDeviceFrontEnd(const Wiring::Run& run, const Device& device, const Model& model,
                            const Hooks& modelRef);
    void wirePreload(const Wiring::Run& run, const Session& live, const Model& model);
    void wireQueuedTranscripts(const Wiring::Run& run, const Session& live,
                               const Wiring::Stored& stored, const Hooks& modelRef);
    void wireFirstMeasurement(const Wiring::Run& run, const Hooks& modelRef);
    void announceLibraryFallback(const Wiring::Stored& stored, const Model& model);
    void wireDemoMeetings(const Wiring::Run& run, const Wiring::Stored& stored, const Model& model);
    void wirePanelWidths(const Wiring::Run& run, const Model& model);
    void attachAnalytics(const Wiring::Run& run, const Model& model);
    void describeDataMode(const Wiring::Run& run, const Wiring::Stored& stored, const Model& model);

    OrvoRuntime::MainExecutor& executor_;
    std::weak_ptr<OrvoUI::Model::AppModel> model_;
    std::shared_ptr<OrvoAnalytics::AnalyticsClient> analytics_;
    bool updateChecksStarted_ = false;
    // Ends the periodic update check with the process's environment.
    std::stop_source updateChecks_;
    // Ends the readiness watch, the install on sign-in and the preload's wait.
    std::stop_source rootTasks_;
    // Keeps every run's speech installs apart.
    std::shared_ptr<InstallGate> installGate_;
    Built built_;
    std::shared_ptr<OrvoEngine::SpeechEngine> engine_;
    TranslationWiring translation_;
    std::shared_ptr<SpeechLoaders> speechLoaders_;
};

}  // namespace Orvo
