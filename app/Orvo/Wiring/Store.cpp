#include "Orvo/Wiring/Run.h"

#include "Orvo/DriveWatch.h"
#include "Orvo/FailureText.h"
#include "Orvo/ModelBundleInstaller.h"
#include "Orvo/PreferenceWiring.h"
#include "Orvo/ResidentMemory.h"
#include "Orvo/ServiceHooks.h"

#include "Files/Files.h"

#include "Log/Log.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoStore/LibraryDrive.h"
#include "OrvoStore/OpenFailure.h"
#include "OrvoStore/SampleDataImporter.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include <cerrno>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

std::shared_ptr<OrvoStore::OrvoStore> openStore(const std::optional<std::filesystem::path>& root) {
    return root ? std::make_shared<OrvoStore::OrvoStore>(*root)
                : std::make_shared<OrvoStore::OrvoStore>();
}

}  // namespace

Library AppEnvironment::openLibrary(const LaunchOptions& options,
                                    const Dependencies& dependencies) {
    Library library;
    if (options.forceSample) {
        appLog().info("sample data (ORVO_SAMPLE)");
        return library;
    }
    const auto open = dependencies.openLibrary ? dependencies.openLibrary : openStore;
    std::optional<std::filesystem::path> root = options.storeRoot;
    if (!root) root = dependencies.storeRoot;
    if (!root && options.uiTesting) root = LaunchOptions::temporaryStoreRoot();
    const auto wrap = [&](std::shared_ptr<OrvoStore::OrvoStore> store) {
        // Opened; its first pages are read next.
        runBetween(dependencies);
        library.database = store;
        // The meetings past the first pages are read once the window is up.
        auto observing = std::make_shared<PersistentMeetingStore>(
            std::move(store), executor_, true, OrvoStore::OrvoStore::systemNow, capturePerson,
            Calendar::current(),
            OrvoStore::UI::MeetingPaging{.later = dependencies.afterFirstFrame,
                                         .whole = ResidentMemory::releaseFreedPages});
        // "Today" and "Yesterday" move on at midnight while the app is open.
        observing->followDays();
        // A drive that comes or goes brings the audio on it within reach or
        // takes it away: the meetings on show follow.
        watchDrives(*observing, [store = observing.get()] { store->drivesChanged(); });
        return observing;
    };
    const OrvoStore::LibraryDrive drive(options.uiTesting ? std::nullopt
                                                          : dependencies.libraryDriveMemory);
    try {
        const auto folder = root ? *root : OrvoStore::OrvoStore::defaultRoot();
        library.folder = folder;
        // Opening would lay out a new library on whatever is at its place.
        // The launch looked before it locked the library; this folder is
        // looked at again only when it is another.
        if (drive.isAbsent(folder, dependencies.libraryDriveLook))
            throw OrvoStore::LibraryDrive::unavailable("the library's drive is not mounted", folder,
                                                       ENODEV);
        library.store = wrap(open(root));
        drive.remember(folder);
        return library;
    } catch (const std::exception& error) {
        library.openFailure = OrvoStore::openFailureOf(error);
        // A file error's step and errno say why; its path stays out.
        const auto why = platform::files::logDescription(error);
        appLog().error("local store unavailable, using an empty temporary one: {}",
                       platform::pub(failureText(error) + (why ? ": " + *why : "")));
    }
    try {
        library.store = wrap(open(LaunchOptions::temporaryStoreRoot()));
        library.temporary = true;
    } catch (const std::exception& error) {
        // Said, so that a run on sample data is never mistaken for the
        // user's library.
        appLog().error("temporary store unavailable too, using sample data: {}",
                       platform::pub(failureText(error)));
        library.bothFailed = true;
    }
    return library;
}

Stored AppEnvironment::wireStore(const Wiring::Run& run,
                                 const std::shared_ptr<BackendServices>& backend,
                                 const std::shared_ptr<ModelRef>& modelRef) {
    const auto& dependencies = run.dependencies;
    const auto& options = run.options;
    // 5, 6. The meeting store and its hooks. Opening it and reading its
    // first pages take the longest of the model's steps.
    runBetween(dependencies);
    Library library = openLibrary(options, dependencies);
    runBetween(dependencies);
    const std::shared_ptr<PersistentMeetingStore> persistent = library.store;
    std::shared_ptr<MeetingStore> store;
    if (persistent) {
        if (backend) {
            backend->setCloudRecorder(cloudRecorder(persistent));
            // Made after the recorder is set, so its requests are logged.
            persistent->setSummarizer(backend->meetingSummarizer());
        }
        // A library searched whole for the first time checks its files after
        // the first frame.
        if (const int finished =
                persistent->recoverInterruptedRecordings(dependencies.afterFirstFrame);
            finished > 0)
            appLog().info("finished {} interrupted recording(s) from what was saved",
                          platform::pub(finished));
        persistent->setAttachedContext(storeAttachedContext(modelRef));
        store = persistent;
    } else {
        store = std::make_shared<SampleMeetingStore>(
            executor_, SampleMeetingStore::Setup{.personFallback = capturePerson,
                                                 .latency = 0.6,
                                                 .wallClock = wallClock,
                                                 .calendar = Calendar::current()});
    }
    return Stored{library, persistent, store};
}

void AppEnvironment::wireSamplePresets(const Wiring::Stored& stored,
                                       const std::shared_ptr<AppModel>& model) {
    const auto& persistent = stored.persistent;
    // 22. Presets: sample data shows an answered question and a search.
    askOf(*model).markAnswered(!persistent);
    if (persistent) {
        navigationOf(*model).editSearchQuery(std::string());
        playbackOf(*model).markPlayingLine(std::nullopt);
        playbackOf(*model).placePlayhead(0);
    } else {
        navigationOf(*model).editSearchQuery(std::string(SampleData::searchQuery));
        playbackOf(*model).markPlayingLine(std::string(AppModelPlayback::samplePlayingLineID));
        playbackOf(*model).placePlayhead(AppModelPlayback::samplePlayPosition);
    }
}

void AppEnvironment::wireRetention(const Wiring::Run& run, const Wiring::Stored& stored,
                                   const std::shared_ptr<AppModel>& model) {
    const auto& settings = run.settings;
    const auto& dependencies = run.dependencies;
    const auto& later = run.later;
    const auto& options = run.options;
    const auto& library = stored.library;
    const auto& persistent = stored.persistent;
    {
        AudioRetentionSetup retention;
        // The pass holds the library, not the observing store: a pass still
        // running keeps no listener alive past the model it served.
        if (persistent) retention.store = library.database;
        if (!options.uiTesting) {
            const auto environment =
                dependencies.modelBundles.environment.value_or(processEnvironment());
            if (const auto bundles = ModelBundleInstaller::defaultBundleRoot(environment))
                retention.dataFolder = bundles->parent_path();
            retention.speechCache = OrvoCapture::SpeechModels::cacheDirectory(environment);
        }
        retention.buildMark = currentBuildMark();
        retention.uiTesting = options.uiTesting;
        retention.later = later;
        applyAudioRetention(*model, executor_, settings, std::move(retention));
    }
}

void AppEnvironment::announceLibraryFallback(const Wiring::Stored& stored,
                                             const std::shared_ptr<AppModel>& model) {
    const auto& library = stored.library;
    if (library.temporary) toastsOf(*model).showFailureToast(std::string(temporaryLibraryToast));
    if (library.bothFailed) toastsOf(*model).showFailureToast(std::string(sampleFallbackToast));
}

void AppEnvironment::wireDemoMeetings(const Wiring::Run& run, const Wiring::Stored& stored,
                                      const std::shared_ptr<AppModel>& model) {
    const auto& options = run.options;
    const auto& persistent = stored.persistent;
    // 32. Runs that start empty may fill the library with the demo meetings.
    if (persistent && (options.uiTesting || options.realE2E)) {
        hooksOf(*model).loadSampleMeetings =
            [weak = std::weak_ptr<PersistentMeetingStore>(persistent)] {
                const auto store = weak.lock();
                if (!store) return;
                OrvoStore::SampleDataImporter::importSampleData(
                    store->store(), OrvoStore::SampleDataImporter::demoData(), std::nullopt,
                    Calendar::current());
                store->reload();
            };
    }
}

}  // namespace Orvo
