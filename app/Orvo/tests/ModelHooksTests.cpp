// The service's picture reader and summary assistant once what they reach
// is gone: each fails as an unavailable account, never reaching a service
// that is not there. The speech models from their repositories and from a
// folder, as the setup and the settings drive them.

#include "Orvo/ModelHooks.h"
#include "Orvo/ServiceHooks.h"

#include "AudioCommon/ConversionManifest.h"
#include "Orvo/DownloadedFiles.h"
#include "Orvo/HubToken.h"
#include "Orvo/SpeechModelListing.h"
#include "Orvo/SpeechModelSource.h"
#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoBackend/Configuration/BackendConfiguration.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/Services/MeetingCompositionFactory.h"

#include "DownloadTestSupport.h"
#include "Qwen3ASR/CheckpointConverter.h"
#include "Qwen3TestSupport.h"
#include "Secrets/testing/PrivateKeyring.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Orvo {
namespace {

using OrvoUI::Model::AIFailureKind;
using OrvoUI::Model::AIServiceError;
using OrvoUI::Model::ContractKit::AppModelTesting;

// Enough of a service for the hooks to refer to: no configuration, and settings and tokens held in
// memory, so neither the disk nor the user's keyring is involved.
std::shared_ptr<OrvoBackend::Adapters::BackendServices> unconfiguredService(
    OrvoRuntime::MainExecutor& executor) {
    return std::make_shared<OrvoBackend::Adapters::BackendServices>(
        executor, OrvoBackend::Configuration::BackendConfiguration::unconfigured(),
        std::make_shared<OrvoUI::Model::MemorySettings>(),
        std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
}

// Passes only if the call throws an AIServiceError with exactly these values. ADD_FAILURE records
// the failure without throwing, so a normal return is not mistaken for the error, and an exception
// of another type leaves this function for the test framework to report.
template <class Run>
void expectAccountUnavailable(Run run) {
    try {
        run();
        ADD_FAILURE() << "answered without what it needs";
    } catch (const AIServiceError& error) {
        EXPECT_EQ(error.errorCase(), AIServiceError::Case::failed);
        EXPECT_EQ(error.failureKind(), AIFailureKind::unknown);
        EXPECT_EQ(error.message(), "The account is unavailable.");
    }
}

TEST(ModelHooks, ThePictureReaderAndAssistantFailAsAnUnavailableAccountOnceTheirTargetIsGone) {
    struct Case {
        const char* name;
        bool backendGone;
        bool modelGone;
    };
    const std::vector<Case> cases = {
        {"service gone", true, false},
        {"model gone", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting app;
        auto backend = unconfiguredService(app.executor);
        auto modelRef = std::make_shared<ModelRef>(ModelRef{app.model});
        const auto reader = pictureReader(backend);
        const auto assistant = serviceSummaryAssistant(backend, app.store, modelRef);
        // This is the test's only owning pointer to the service. Were a hook to hold an owning one
        // of its own, the service would live on and the call would not fail in the way expected.
        if (c.backendGone) backend.reset();
        // Empties the reference inside the shared ModelRef, which the assistant still holds. The
        // app keeps its model, so what is tested is the lookup through the reference at the time
        // of the call.
        if (c.modelGone) modelRef->model.reset();
        OrvoUI::Model::SummaryAssistantRequest request;
        request.meetingID = "m1";
        request.document = "# Notes";
        request.operation = "rewrite";
        expectAccountUnavailable([&] { app.executor.runUntilDone(assistant(request)); });
        // The reader is built from the service alone and knows no model, so a missing model is no
        // case for it.
        if (c.backendGone) {
            expectAccountUnavailable([&] {
                app.executor.runUntilDone(reader({0xff, 0xd8, 0xff}, "board.jpg"));
            });
        }
    }
}

// A hub that serves every file the wanted models name, whatever the
// repository, and an app whose settings point at it under another account.
struct SpeechRig {
    // Unset for as long as the rig lives, so an endpoint or token in the developer's own
    // environment cannot change where requests go or what they carry. A test that wants a token
    // sets it through this member after the rig is built.
    AudioCommon::testing::ScopedEnv env{{"HF_ENDPOINT", std::nullopt},
                                        {"HF_TOKEN", std::nullopt},
                                        {"HUGGING_FACE_HUB_TOKEN", std::nullopt}};
    AudioCommon::testing::FakeHub hub;
    AudioCommon::testing::TemporaryFolder cache;
    // The speech cache where the app's environment puts it, so that the
    // settings' delete of downloaded files finds what the rig installs.
    std::map<std::string, std::string> environment{{"QWEN3_CACHE_DIR", cache.path().string()}};
    // Computed from the environment map above it, which in turn uses the cache folder; the three
    // have to stay in this order.
    std::filesystem::path models = OrvoCapture::SpeechModels::cacheDirectory(environment);
    AudioCommon::testing::TemporaryFolder publisher;
    AppModelTesting app;
    std::shared_ptr<OrvoUI::Model::MemorySettings> settings =
        std::make_shared<OrvoUI::Model::MemorySettings>();
    // The models the app's current capture settings need. The lists of sources shown later are in
    // the same order, and the tests pair them by index.
    std::vector<OrvoCapture::SpeechModels::Model> wanted;

    // Prepares the hub, the cache and the settings in one go, so that a test can start an install
    // at once. What is missing afterwards is what the hub can serve.
    SpeechRig() {
        app.executor.setBackgroundMode(OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate);
        wanted = SpeechModelSource::wanted(settingsOf(*app).captureFrontEnd());
        // The names already on the hub. It serves by file name whatever the repository, so a name
        // can have one content only and the first one added wins. The recognizer's real checkpoint
        // files go in first, since the converter has to read them.
        std::set<std::string> served;
        // The recognizer's publisher serves a tiny checkpoint of its own
        // layout, in shards; the other repositories stand-in bytes.
        const Qwen3ASR::testing::PublisherCheckpoint checkpoint(
            publisher.path(), AudioCommon::CheckpointKind::recognizer, true, 3);
        // Whatever the checkpoint wrote is served as it is, so the number and names of its shards
        // need not be repeated here.
        for (const auto& entry : std::filesystem::directory_iterator(publisher.path())) {
            served.insert(entry.path().filename().string());
            hub.addFile(entry.path().filename().string(),
                        AudioCommon::testing::readFile(entry.path()));
        }
        // The voice detector comes from a pinned package release, not from
        // a hub, and the speaker models are converted from their publisher's
        // own files: both installed already, so that nothing leaves the
        // machine and the install is the recognizer's.
        for (const auto* converted :
             {&OrvoCapture::SpeechModels::vad(), &OrvoCapture::SpeechModels::finalDiarizer()}) {
            const std::filesystem::path folder =
                OrvoCapture::SpeechModels::folder(*converted, models);
            // Builds the manifest that makes a folder count as a finished conversion: the model's
            // repository, the converter version for its kind and the files with their sizes.
            AudioCommon::ConversionManifest manifest;
            manifest.sourceRepository = converted->source->repository;
            manifest.converterVersion = AudioCommon::converterVersion(converted->source->kind);
            for (const auto& file : converted->files) {
                // The manifest is among the model's files but cannot list itself; it is written
                // separately after the loop.
                if (file == AudioCommon::ConversionManifest::fileName) continue;
                std::filesystem::create_directories((folder / file).parent_path());
                AudioCommon::testing::writeFile(folder / file, "weights");
                // The length of "weights", so that the recorded size agrees with the file just
                // written.
                manifest.files.push_back({file, 7});
            }
            AudioCommon::writeConversionManifest(folder, manifest);
        }
        // insert() tells whether the name is new, so a file shared by two models, or already
        // served from the checkpoint, is not replaced. The name is counted before the size is
        // taken, so every added file has its own length: with 4 names present the next one gets
        // 105 bytes, the one after it 106.
        for (const auto& model : wanted)
            for (const auto& file : model.files)
                if (served.insert(file).second)
                    hub.addFile(file, AudioCommon::testing::patternBytes(100 + served.size()));
        // The owner differs from the catalogue's, so a request that ignored the settings would
        // show in its path, which then lacks "/mirror/".
        settings->setString(SpeechModelSource::hostKey, hub.endpoint());
        settings->setString(SpeechModelSource::ownerKey, "mirror");
    }
    // Each call makes a new setup over the same settings, cache and app, so a second call stands
    // for a later run that finds what the first one left.
    SpeechSourceSetup setup() {
        SpeechSourceSetup made;
        made.executor = &app.executor;
        made.modelRef = std::make_shared<ModelRef>(ModelRef{app.model});
        made.settings = settings;
        made.cache = models;
        // No retries at all: a file that fails is given up at once, and the tests of failures have
        // no delays to wait for.
        made.retryDelaysSeconds = std::vector<std::int64_t>{};
        made.convert = Qwen3ASR::testing::convertQuietly;
        return made;
    }
};

TEST(ModelHooks, TheRepositoryInstallReportsTheWholeSizeThenEachModelAndEndsInstalled) {
    SpeechRig rig;
    ASSERT_FALSE(rig.wanted.empty());
    std::vector<OrvoUI::Model::ModelSetup> reports;
    // Guards the list in case reports arrive from a thread other than the test's.
    std::mutex lock;
    auto install = repositorySpeechInstaller(rig.setup());
    const auto result = rig.app.executor.runUntilDone(install(
        [&](const OrvoUI::Model::ModelSetup& report) {
            std::lock_guard guard(lock);
            reports.push_back(report);
        },
        {}));
    // The result alone is not enough: the shown sources are read below, and what is still queued
    // for them has to run first.
    rig.app.executor.drain();
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_TRUE(OrvoCapture::SpeechModels::missing(rig.wanted, rig.models).empty());
    // Every file came from the account the settings name, but the
    // recognizer's, which came from its publisher and was converted here;
    // its publisher's files went once it was in place.
    for (const auto& request : rig.hub.requests())
        EXPECT_TRUE(request.path.find("/mirror/") != std::string::npos ||
                    request.path.find("/Qwen/Qwen3-ASR-0.6B/") != std::string::npos)
            << request.path;
    EXPECT_TRUE(AudioCommon::isCompleteConversion(
        OrvoCapture::SpeechModels::folder(OrvoCapture::SpeechModels::asr(), rig.models),
        Qwen3ASR::CheckpointConverter::version));
    EXPECT_FALSE(std::filesystem::exists(rig.models / "Qwen"));

    // The first and the last report are checked separately, so there have to be two at least; this
    // also keeps front() and back() from being called on an empty list.
    ASSERT_GE(reports.size(), 2u);
    const auto& first = reports.front();
    ASSERT_EQ(first.kind, OrvoUI::Model::ModelSetup::Kind::downloading);
    // The whole size is known before the first byte is counted, so a progress bar has its full
    // length from the start.
    EXPECT_EQ(first.progress.bytesWritten, 0);
    ASSERT_TRUE(first.progress.totalBytes);
    EXPECT_GT(*first.progress.totalBytes, 0);
    // The installer's own last report is "finishing". It does not report idle, which is left to
    // whoever drives the setup.
    EXPECT_EQ(reports.back(), OrvoUI::Model::ModelSetup::finishing());
    const auto& shown = modelSetupOf(*rig.app).speechModelSources.get();
    EXPECT_EQ(shown.activity, OrvoUI::Model::SpeechModelSources::Activity::idle);
    // The list on screen and the progress reports have to speak of the same total.
    EXPECT_EQ(shown.totalBytes, first.progress.totalBytes);
    ASSERT_EQ(shown.items.size(), rig.wanted.size());
    for (const auto& item : shown.items) EXPECT_EQ(item.result, "installed") << item.id;
}

// The models the device found in place (the voice detector and the final
// speaker model of the rig) stay shown installed while the list of the
// others is checked, and then while those download.
TEST(ModelHooks, TheModelsInPlaceStayInstalledWhileTheListIsChecked) {
    using OrvoUI::Model::SpeechModelItem;
    using OrvoUI::Model::SpeechModelSources;
    SpeechRig rig;
    // Holds the ids of the absent models. It has to be shorter than the wanted list, or the loop
    // at the end would skip every item and prove nothing.
    const auto missing = OrvoCapture::SpeechModels::missing(rig.wanted, rig.models);
    ASSERT_LT(missing.size(), rig.wanted.size());
    // Tells the app's fake device what the disk looks like, since the fake does not look for
    // itself.
    rig.app.device->setSpeechModels(
        OrvoUI::Model::SpeechModelStatus{"Speech model", missing, 1, {}});
    std::vector<SpeechModelSources> shown;
    // Keeps a copy of the sources at each change, because the state to be checked exists only
    // while the install runs and is replaced by the next one.
    connectChanged(*rig.app.model, [&](OrvoUI::Model::AppModelTopic topic) {
        if (topic == OrvoUI::Model::AppModelModelSetupTopic::speechModelSources)
            shown.push_back(modelSetupOf(*rig.app).speechModelSources.get());
    });
    auto install = repositorySpeechInstaller(rig.setup());
    ASSERT_EQ(rig.app.executor.runUntilDone(install({}, {})), std::optional<bool>(true));
    rig.app.executor.drain();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().activity, SpeechModelSources::Activity::measuring);
    for (const SpeechModelSources& sources : shown) {
        ASSERT_EQ(sources.items.size(), rig.wanted.size());
        for (std::size_t i = 0; i < sources.items.size(); ++i) {
            // Models absent at the start may pass through other states, so they are left out. The
            // position is enough to find the id, as items and wanted models are in the same order.
            if (std::count(missing.begin(), missing.end(), rig.wanted[i].id) > 0) continue;
            // Both the state and the text made from it are checked, since the text is what the
            // user reads.
            EXPECT_EQ(sources.items[i].state, SpeechModelItem::State::installed)
                << sources.items[i].id;
            EXPECT_EQ(OrvoUI::Model::detail(sources.items[i]), "installed") << sources.items[i].id;
        }
    }
}

// A missing file is an answer of false and not an exception, and it ends the work on its own model
// only.
TEST(ModelHooks, AFailingModelFailsTheInstallButTheOthersStillArrive) {
    SpeechRig rig;
    const auto& broken = rig.wanted.front().files.back();
    // The 404 is set by file name and not by repository, so any other model that names the same
    // file meets it too.
    rig.hub.configure(
        [&](AudioCommon::testing::FakeHub::Behaviour& b) { b.statusForPath[broken] = 404; });
    // Created before the install, as it has to be listening when the error is written.
    const platform::testing::LogCapture log(platform::LogLevel::info);
    auto install = repositorySpeechInstaller(rig.setup());
    const auto result = rig.app.executor.runUntilDone(install({}, {}));
    rig.app.executor.drain();
    EXPECT_EQ(result, std::optional<bool>(false));
    const auto& items = modelSetupOf(*rig.app).speechModelSources.get().items;
    EXPECT_EQ(items.front().state, OrvoUI::Model::SpeechModelItem::State::failed);
    EXPECT_EQ(items.front().result, broken + ": not found on the hub");
    // The log says so too, as the screen does.
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "speech model " + items.front().name +
                                                            " not downloaded: " + broken +
                                                            ": not found on the hub"));
    for (std::size_t i = 1; i < items.size(); ++i) {
        // A model that also lists the broken file cannot be expected to arrive, so nothing is
        // claimed for it.
        const bool shares =
            std::count(rig.wanted[i].files.begin(), rig.wanted[i].files.end(), broken) > 0;
        if (!shares) {
            EXPECT_EQ(items[i].result, "installed") << items[i].id;
        }
    }
}

// A restart after a try that failed on one file: the listing the try
// stored and the files it left are measured again, and the speech sources
// say what is kept before anything is listed again; a list already shown
// is left alone.
TEST(ModelHooks, AfterARestartTheSourcesTellWhatAFailedTryKept) {
    using OrvoUI::Model::SpeechModelItem;
    using OrvoUI::Model::SpeechModelSources;
    SpeechRig rig;
    const auto& broken = rig.wanted.front().files.back();
    rig.hub.configure(
        [&](AudioCommon::testing::FakeHub::Behaviour& b) { b.statusForPath[broken] = 404; });
    auto install = repositorySpeechInstaller(rig.setup());
    // The failing try is the preparation here: it leaves some models installed, one incomplete,
    // and the listing in the settings.
    ASSERT_EQ(rig.app.executor.runUntilDone(install({}, {})), std::optional<bool>(false));
    rig.app.executor.drain();
    // A copy, because clearing the sources below replaces the value this is compared with.
    const SpeechModelSources tried = modelSetupOf(*rig.app).speechModelSources.get();
    // Without the stored listing the next run would not know the sizes and would have nothing to
    // measure the kept files against.
    ASSERT_TRUE(rig.settings->string(SpeechModelSource::listedKey));

    // The next run starts with nothing shown.
    modelSetupOf(*rig.app).reportSources({});
    rig.app.executor.runUntilDone(showKeptSpeechDownload(rig.setup()));
    const SpeechModelSources& kept = modelSetupOf(*rig.app).speechModelSources.get();
    EXPECT_EQ(kept.activity, SpeechModelSources::Activity::idle);
    ASSERT_EQ(kept.items.size(), rig.wanted.size());
    // The failure belongs to the earlier run. After a restart the model is merely waiting, with
    // its size still known from the listing.
    EXPECT_EQ(kept.items.front().state, SpeechModelItem::State::waiting);
    EXPECT_EQ(kept.items.front().totalBytes, tried.items.front().totalBytes);
    ASSERT_TRUE(kept.totalBytes);
    // Strictly between nothing and everything: the files that arrived are counted and the one that
    // failed is not.
    EXPECT_GT(kept.bytesWritten, 0);
    EXPECT_LT(kept.bytesWritten, *kept.totalBytes);
    for (std::size_t i = 1; i < kept.items.size(); ++i)
        EXPECT_EQ(kept.items[i].state, tried.items[i].state) << kept.items[i].id;

    // A list that measuring the kept download would not produce, with a folder and a single item,
    // so that an overwrite would show in the comparison at the end.
    SpeechModelSources shown;
    shown.folder = "/somewhere";
    shown.items.push_back(SpeechModelSource::itemFor(rig.wanted.front()));
    modelSetupOf(*rig.app).reportSources(shown);
    rig.app.executor.runUntilDone(showKeptSpeechDownload(rig.setup()));
    EXPECT_EQ(modelSetupOf(*rig.app).speechModelSources.get(), shown);
}

// Deleting the speech files from Settings after a download: the list of
// the models follows the disk instead of calling them installed still.
TEST(ModelHooks, AfterTheSettingsDeleteTheModelListNoLongerSaysInstalled) {
    SpeechRig rig;
    auto install = repositorySpeechInstaller(rig.setup());
    ASSERT_EQ(rig.app.executor.runUntilDone(install({}, {})), std::optional<bool>(true));
    rig.app.executor.drain();
    // Copied, since the deletion changes the sources and both states are compared item by item.
    const auto before = modelSetupOf(*rig.app).speechModelSources.get();
    ASSERT_EQ(OrvoUI::Model::headline(before),
              "Downloaded " + OrvoUI::Model::CountFormat::bytes(before.totalBytes.value_or(0)));

    // Given the rig's environment, so that the deletion works on the rig's cache and not on the
    // one of the user running the tests.
    recordingOf(*rig.app).deleteDownloadedFiles = downloadedFilesDeletion(
        std::make_shared<ModelRef>(ModelRef{rig.app.model}), rig.settings, rig.environment);
    recordingOf(*rig.app).deleteFiles(OrvoUI::Model::AppModelRecording::DownloadedFiles::speech);
    rig.app.executor.drain();
    // Guards against a deletion that did nothing, after which every item would rightly still say
    // installed and the loop would pass.
    ASSERT_FALSE(OrvoCapture::SpeechModels::missing(rig.wanted, rig.models).empty());
    const auto& after = modelSetupOf(*rig.app).speechModelSources.get();
    ASSERT_EQ(after.items.size(), before.items.size());
    for (std::size_t i = 0; i < after.items.size(); ++i) {
        const auto& item = after.items[i];
        // Asks the disk about each model by itself instead of assuming which ones the deletion
        // takes. The expected state and text follow from the answer.
        const bool gone = !OrvoCapture::SpeechModels::missing({rig.wanted[i]}, rig.models).empty();
        EXPECT_EQ(item.state, gone ? OrvoUI::Model::SpeechModelItem::State::waiting
                                   : OrvoUI::Model::SpeechModelItem::State::installed)
            << item.id;
        EXPECT_EQ(item.result, gone ? "" : "installed") << item.id;
        // Its size stays known for the next download.
        EXPECT_EQ(item.totalBytes, before.items[i].totalBytes) << item.id;
    }
    // The bytes of the deleted models are no longer counted as present, so the headline cannot
    // stay what it was.
    EXPECT_LT(after.bytesWritten, before.bytesWritten);
    EXPECT_NE(OrvoUI::Model::headline(after), OrvoUI::Model::headline(before));
}

// The repositories' host and owner as Settings shows and changes them: the
// stored ones shown, a change checked (an https host, one owner name)
// before anything is stored, the catalogue's values stored as none.
TEST(ModelHooks, TheRepositoryIsShownFromTheSettingsAndChangedOnlyWhenItPassesTheCheck) {
    AppModelTesting app;
    auto settings = std::make_shared<OrvoUI::Model::MemorySettings>();
    // Only a host is stored, so the pair shown has to combine the stored host with the default
    // owner.
    settings->setString(SpeechModelSource::hostKey, "https://mirror.example.org");
    installSpeechRepositoryHook(*app, settings);
    const auto defaults = SpeechModelSource::Repositories::defaults();
    EXPECT_EQ(modelSetupOf(*app).speechModelRepositoryDefaults,
              (OrvoUI::Model::SpeechModelRepository{defaults.host, defaults.owner}));
    EXPECT_EQ(modelSetupOf(*app).speechModelRepository.get(),
              (OrvoUI::Model::SpeechModelRepository{"https://mirror.example.org", defaults.owner}));

    struct Case {
        const char* name;
        std::string host, owner;
        bool kept;
        // The stored values afterwards; none: no value stored.
        std::optional<std::string> storedHost, storedOwner;
    };
    // The order matters, as each case starts from what the one before stored. The refused ones
    // come first and so all expect the original mirror and no owner; the accepted ones then
    // replace it, and the last one clears both values.
    const std::vector<Case> cases = {
        {"plain http", "http://models.example.org", "team", false, "https://mirror.example.org",
         std::nullopt},
        {"plain http elsewhere on the network", "http://192.168.1.20:8080", "team", false,
         "https://mirror.example.org", std::nullopt},
        {"no scheme", "models.example.org", "team", false, "https://mirror.example.org",
         std::nullopt},
        {"no host", "https://", "team", false, "https://mirror.example.org", std::nullopt},
        {"owner with a slash", "https://models.example.org", "a/b", false,
         "https://mirror.example.org", std::nullopt},
        {"owner of dots", "https://models.example.org", "..", false, "https://mirror.example.org",
         std::nullopt},
        {"a mirror on this computer", "http://127.0.0.1:8080", "team", true,
         "http://127.0.0.1:8080", "team"},
        {"a mirror", "  https://models.example.org/hub ", " team_2 ", true,
         "https://models.example.org/hub", "team_2"},
        {"the catalogue's", defaults.host, defaults.owner, true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = modelSetupOf(*app).speechModelRepository.get();
        // Returns the text to show when the change is refused, and nothing when it is accepted.
        const auto problem = modelSetupOf(*app).changeSpeechModelRepository({c.host, c.owner});
        EXPECT_EQ(!problem.has_value(), c.kept) << problem.value_or("");
        if (problem) {
            // The message is chosen by the owner: in the refused cases "team" goes with a bad
            // host, and any other owner is itself the mistake. A new case with both wrong would
            // need another way to choose.
            EXPECT_EQ(*problem, c.owner == "team"
                                    ? "The host must be an https address, such as "
                                      "https://models.example.org, or an http one on this "
                                      "computer."
                                    : "The owner must be one name of letters, digits, "
                                      "\u201c-\u201d, \u201c_\u201d and \u201c.\u201d.");
            EXPECT_EQ(modelSetupOf(*app).speechModelRepository.get(), before);
        }
        // Surrounding spaces are dropped before storing: " team_2 " is expected as "team_2", and
        // the host likewise without its spaces.
        EXPECT_EQ(settings->string(SpeechModelSource::hostKey), c.storedHost);
        EXPECT_EQ(settings->string(SpeechModelSource::ownerKey), c.storedOwner);
        // Reads the settings afresh, so that what is shown and what a download would use cannot
        // drift apart, after a refused change as much as after an accepted one.
        const auto read = SpeechModelSource::Repositories::fromSettings(*settings);
        EXPECT_EQ(modelSetupOf(*app).speechModelRepository.get(),
                  (OrvoUI::Model::SpeechModelRepository{read.host, read.owner}));
    }
}

// HF_ENDPOINT names a hub on this computer over plain http: it is the
// default, kept as such, and a reset to it always removes a stored mirror.
TEST(ModelHooks, AResetToAnEnvironmentsLocalHubRemovesTheStoredMirror) {
    // Set before the hook is installed, because the defaults are taken from it then.
    AudioCommon::testing::ScopedEnv env{{"HF_ENDPOINT", "http://127.0.0.1:8080"}};
    AppModelTesting app;
    auto settings = std::make_shared<OrvoUI::Model::MemorySettings>();
    settings->setString(SpeechModelSource::hostKey, "https://mirror.example.org");
    settings->setString(SpeechModelSource::ownerKey, "team");
    installSpeechRepositoryHook(*app, settings);
    const auto defaults = modelSetupOf(*app).speechModelRepositoryDefaults;
    EXPECT_EQ(defaults.host, "http://127.0.0.1:8080");

    // The host shown, used as it is.
    EXPECT_EQ(modelSetupOf(*app).changeSpeechModelRepository({defaults.host, "team"}),
              std::nullopt);
    // A host equal to the default is stored as no value, so that a later change of the default
    // takes effect. The owner given along with it is still "team".
    EXPECT_EQ(settings->string(SpeechModelSource::hostKey), std::nullopt);

    // Written past the hook, which is not told of it: the host shown is already the default while
    // the settings name the mirror. The reset has to clear the stored value even so, and not stop
    // because nothing seems to change.
    settings->setString(SpeechModelSource::hostKey, "https://mirror.example.org");
    EXPECT_EQ(modelSetupOf(*app).changeSpeechModelRepository(defaults), std::nullopt);
    EXPECT_EQ(settings->string(SpeechModelSource::hostKey), std::nullopt);
    EXPECT_EQ(settings->string(SpeechModelSource::ownerKey), std::nullopt);
    EXPECT_EQ(modelSetupOf(*app).speechModelRepository.get(), defaults);
}

// A weights file of one empty tensor: valid for the import's header check.
std::string headerOnlyWeights() {
    // The shape [0] and the equal offsets describe a tensor without data, so nothing has to follow
    // the header.
    const std::string header = "{\"w\":{\"dtype\":\"U8\",\"shape\":[0],\"data_offsets\":[0,0]}}";
    // A safetensors file begins with the length of its JSON header as eight bytes, lowest first.
    // This header has 53 characters, so the first byte is 53 and the others stay zero; past 255
    // characters one byte would no longer do.
    std::string bytes(8, '\0');
    bytes[0] = static_cast<char>(header.size());
    return bytes + header;
}

// The same import is run over both kinds of folder, each with a new rig, so that a model installed
// by the first cannot make the second look successful.
TEST(ModelHooks, TheFolderImportShowsEachModelsOutcomeAndTellsTheDevice) {
    // Orvo's own layout is copied; the publisher's files, as the hub serves
    // them, are converted where they lie, the conversion shown as it goes.
    struct Case {
        const char* name;
        bool publisher;
    };
    for (const Case c : {Case{"converted", false}, Case{"publisher", true}}) {
        SCOPED_TRACE(c.name);
        SpeechRig rig;
        AudioCommon::testing::TemporaryFolder source;
        const auto& asr = OrvoCapture::SpeechModels::asr();
        if (c.publisher) {
            // The object lives only within this branch, but the files it wrote stay in the source
            // folder for the import. They hold a single model.safetensors, whose survival is
            // checked at the end.
            const Qwen3ASR::testing::PublisherCheckpoint checkpoint(
                source.path() / "Qwen3-ASR-0.6B", AudioCommon::CheckpointKind::recognizer, false,
                4);
        } else {
            AudioCommon::ConversionManifest manifest{
                "Qwen/Qwen3-ASR-0.6B", std::nullopt, {}, 1, 8, {}};
            for (const auto& file : asr.files) {
                if (file == AudioCommon::ConversionManifest::fileName) continue;
                // The content is chosen by what the import looks at: weights need a readable
                // header, JSON files have to parse, and for the rest any byte will do.
                const std::string bytes = file.ends_with(".safetensors") ? headerOnlyWeights()
                                          : file.ends_with(".json")      ? "{}"
                                                                         : "x";
                // The size of what is really written, so that the manifest agrees with the folder
                // it describes.
                manifest.files.push_back({file, static_cast<std::int64_t>(bytes.size())});
                AudioCommon::testing::writeFile(source.path() / "Qwen3-ASR-0.6B-MLX-8bit" / file,
                                                bytes);
            }
            AudioCommon::testing::writeFile(source.path() / "Qwen3-ASR-0.6B-MLX-8bit" /
                                                AudioCommon::ConversionManifest::fileName,
                                            AudioCommon::encode(manifest));
        }
        std::vector<std::string> headlines;
        // The headline is noted at every change because the conversion is over by the time drain()
        // returns, and the final state no longer tells that it took place.
        connectChanged(*rig.app.model, [&](OrvoUI::Model::AppModelTopic topic) {
            if (topic == OrvoUI::Model::AppModelModelSetupTopic::speechModelSources)
                headlines.push_back(
                    OrvoUI::Model::headline(modelSetupOf(*rig.app).speechModelSources.get()));
        });
        installSpeechImportHook(*rig.app, rig.setup());
        // Taken after the hook is installed and before the import, so that only a refresh caused
        // by the import can raise it.
        const std::size_t refreshes = rig.app.device->refreshCount;
        modelSetupOf(*rig.app).importSpeechModels(source.path().string());
        // The activity changes within the call itself, before the executor has run anything, so
        // the interface can respond at once.
        EXPECT_EQ(modelSetupOf(*rig.app).speechModelSources.get().activity,
                  OrvoUI::Model::SpeechModelSources::Activity::importing);
        rig.app.executor.drain();
        const auto& shown = modelSetupOf(*rig.app).speechModelSources.get();
        EXPECT_EQ(shown.activity, OrvoUI::Model::SpeechModelSources::Activity::idle);
        EXPECT_EQ(shown.folder, source.path().string());
        // An import reports on the whole catalogue and not just on the models the current settings
        // want, so every model gets an outcome.
        ASSERT_EQ(shown.items.size(), SpeechModelSource::catalogue().size());
        for (const auto& item : shown.items)
            EXPECT_EQ(item.result, item.id == asr.id ? "installed" : "not in this folder")
                << item.id;
        EXPECT_TRUE(OrvoCapture::SpeechModels::missing({asr}, rig.models).empty());
        EXPECT_GT(rig.app.device->refreshCount, refreshes);
        // Matches the start of the headline up to the space; what follows it is the changing
        // progress.
        const bool converting = std::any_of(headlines.begin(), headlines.end(), [](const auto& h) {
            return h.starts_with("Converting the speech recognizer\u2026 ");
        });
        EXPECT_EQ(converting, c.publisher);
        // The publisher's files stay where the user keeps them.
        if (c.publisher) {
            EXPECT_TRUE(
                std::filesystem::exists(source.path() / "Qwen3-ASR-0.6B" / "model.safetensors"));
        }
    }
}

// Cancel, or a quit's stop of the model work, ends an import that has not
// finished: nothing is left running, and a later import can start.
TEST(ModelHooks, AStoppedImportEndsAndAnotherCanStart) {
    SpeechRig rig;
    // Held back so that the import is still unfinished when it is stopped. In the rig's usual mode
    // the work could be done before the stop was asked for.
    rig.app.executor.setBackgroundMode(OrvoRuntime::ManualMainExecutor::BackgroundMode::held);
    AudioCommon::testing::TemporaryFolder source;
    const Qwen3ASR::testing::PublisherCheckpoint checkpoint(
        source.path() / "Qwen3-ASR-0.6B", AudioCommon::CheckpointKind::recognizer, false, 4);
    installSpeechImportHook(*rig.app, rig.setup());
    auto& setup = modelSetupOf(*rig.app);
    // Both ways of stopping run on the same app, so the second start also shows that the first
    // stop left nothing behind that blocks it.
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quit" : "cancel");
        setup.importSpeechModels(source.path().string());
        ASSERT_TRUE(setup.speechImportRunning());
        EXPECT_TRUE(setup.modelWorkRunning());
        if (quitting)
            setup.stopModelWork();
        else
            setup.cancelSpeechImport();
        // The held work has to be let go for it to notice the stop and end; until then the import
        // may still count as running.
        rig.app.executor.releaseBackground();
        rig.app.executor.drain();
        EXPECT_FALSE(setup.speechImportRunning());
        EXPECT_FALSE(setup.modelWorkRunning());
        // The folder stays shown after a stop, so the user can see which import was ended.
        EXPECT_EQ(setup.speechModelSources.get().folder, source.path().string());
        // Stopped before it was done, the import must not have left a model that passes for
        // installed.
        EXPECT_FALSE(
            OrvoCapture::SpeechModels::missing({OrvoCapture::SpeechModels::asr()}, rig.models)
                .empty());
    }
    // Not stopped, the same folder's model comes in.
    setup.importSpeechModels(source.path().string());
    // The executor is still in held mode, so this import needs the release as well before the
    // drain can finish it.
    rig.app.executor.releaseBackground();
    rig.app.executor.drain();
    EXPECT_TRUE(
        OrvoCapture::SpeechModels::missing({OrvoCapture::SpeechModels::asr()}, rig.models).empty());
}

// A settings file that cannot be written is told once, with its place,
// and a model already gone is told nothing.
TEST(ModelHooks, SettingsThatCannotBeSavedAreToldOnce) {
    platform::testing::TemporaryFolder folder{"orvo-unsaved-settings"};
    {
        // A plain file named "config" makes it impossible to create a folder of that name, so
        // writing config/Orvo.json fails whatever rights the test runs with. The inner block
        // closes the file before the settings are opened.
        std::ofstream blocker(folder.path() / "config");
        blocker << "a file where the folder should be";
    }
    const auto file = folder.path() / "config" / "Orvo.json";
    AppModelTesting app;
    OrvoUI::Model::FileSettings settings(file);
    tellSettingsFileProblems(settings, app.model);
    settings.setBoolean("OrvoFlag", true);
    // Makes the write happen now, so the failure is known before the toast is read.
    settings.sync();
    EXPECT_EQ(toastsOf(*app.model).toast(), "Orvo can\u2019t save its settings to " +
                                                file.string() +
                                                ". Changes made now are lost when Orvo quits.");
    // Cleared so that a second message would be visible. The change that follows has a new value,
    // which gives the settings something to write and fail at again.
    toastsOf(*app.model).dismissToast(false);
    settings.setBoolean("OrvoFlag", false);
    settings.sync();
    EXPECT_EQ(toastsOf(*app.model).toast(), std::nullopt);

    // A second settings object over the same blocked path, told to report to a model that no
    // longer exists. Its failing write has to pass without touching the expired pointer.
    OrvoUI::Model::FileSettings orphan(file);
    tellSettingsFileProblems(orphan, std::weak_ptr<OrvoUI::Model::AppModel>());
    orphan.setBoolean("OrvoFlag", true);
    orphan.sync();
    // Both handlers are taken off before the objects go, so a write attempted during the clean-up
    // has nobody to report to.
    orphan.setWriteFailureHandler({});
    settings.setWriteFailureHandler({});
}

TEST(ModelHooks, SettingsThatCannotBeReadAreToldWithWhereTheyAreKept) {
    platform::testing::TemporaryFolder folder{"orvo-unreadable-settings"};
    // The JSON breaks off after the comma, with no closing brace, so it cannot be parsed.
    const auto file = folder.write("Orvo.json", "{\"OrvoKeepAudioDays\": 7,");
    const auto kept = folder.path() / "Orvo.json.unreadable";
    AppModelTesting app;
    OrvoUI::Model::FileSettings settings(file);
    // Known as soon as the settings are constructed: the unreadable file is moved aside while
    // opening, before anyone has asked to be told about problems.
    EXPECT_EQ(settings.setAside(), kept);
    // The kept file has to hold the old text unchanged, or the user could not repair it by hand.
    EXPECT_EQ(folder.read("Orvo.json.unreadable"), "{\"OrvoKeepAudioDays\": 7,");
    // A reading problem has already happened by now, so it is told during this call; no write and
    // no drain are needed.
    tellSettingsFileProblems(settings, app.model);
    EXPECT_EQ(toastsOf(*app.model).toast(),
              "Orvo couldn\u2019t read its settings, so it starts with its defaults. The old "
              "file is kept as " +
                  kept.string() + ".");
    settings.setWriteFailureHandler({});

    // A file that reads, or none at all, is nothing to tell.
    toastsOf(*app.model).dismissToast(false);
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        const auto good = folder.path() / "good.json";
        // Removes what the pass before wrote. The second pass is about a file that does not exist
        // and would otherwise find the first one's.
        std::filesystem::remove(good);
        if (present) folder.write("good.json", "{\"OrvoFlag\": true}");
        OrvoUI::Model::FileSettings read(good);
        EXPECT_EQ(read.setAside(), std::nullopt);
        tellSettingsFileProblems(read, app.model);
        EXPECT_EQ(toastsOf(*app.model).toast(), std::nullopt);
        read.setWriteFailureHandler({});
    }
}

TEST(HubAccess, TheTokenGoesIntoTheKeyringAndOnlyThatOneIsKeptIsShown) {
    using platform::secrets::testing::PrivateKeyring;
    // Skips and does not fail where no secret service can run, as on a bare build machine; the
    // reason is printed with it.
    if (auto reason = PrivateKeyring::unavailableReason())
        GTEST_SKIP() << "no Secret Service can be started here: " << *reason;
    // Started before the hooks are installed, so that the tokens go to this keyring and the user's
    // own is left alone.
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);
    SpeechRig rig;
    installHubAccessHooks(*rig.app, rig.setup());
    auto& setup = modelSetupOf(*rig.app);
    EXPECT_EQ(setup.speechModelHubAccess.get(), (OrvoUI::Model::SpeechModelHubAccess{}));

    // The spaces and the line break, such as a paste brings along, are expected to be gone from
    // the stored token.
    setup.setHubToken("  hf_entered_secret \n");
    rig.app.executor.drain();
    EXPECT_TRUE(setup.speechModelHubAccess.get().tokenStored);
    EXPECT_EQ(platform::secrets::lookUp(HubToken::item()), "hf_entered_secret");
    EXPECT_EQ(keyring.itemCount(HubToken::item()), 1u);
    // The settings know only that one is kept.
    EXPECT_EQ(rig.settings->boolean(HubToken::tokenKeptKey), true);
    // Looks for the token's prefix in the text settings, so a copy that slipped into one of them
    // would be found.
    for (std::string_view key :
         {SpeechModelSource::hostKey, SpeechModelSource::ownerKey, HubToken::trustedHostKey})
        EXPECT_EQ(rig.settings->string(key).value_or("").find("hf_"), std::string::npos);
    // The way a download gets its token: the settings say that one is kept, and apply() then fills
    // the context from the keyring.
    AudioCommon::DownloadContext context;
    HubToken::apply(context, HubToken::isKept(*rig.settings), false);
    EXPECT_EQ(context.token, "hf_entered_secret");

    // A second token takes the place of the first. The item count stays at 1, so old tokens do not
    // pile up in the keyring.
    setup.setHubToken("replaced");
    rig.app.executor.drain();
    EXPECT_EQ(platform::secrets::lookUp(HubToken::item()), "replaced");
    EXPECT_EQ(keyring.itemCount(HubToken::item()), 1u);
    // Each kept token is counted, which is what empties the field it was
    // typed in.
    EXPECT_EQ(setup.speechModelHubAccess.get().tokensKept, 2);

    // A text of nothing but spaces means removal: the keyring's item and the flag in the settings
    // both go.
    setup.setHubToken("   ");
    rig.app.executor.drain();
    EXPECT_FALSE(setup.speechModelHubAccess.get().tokenStored);
    EXPECT_EQ(platform::secrets::lookUp(HubToken::item()), std::nullopt);
    EXPECT_FALSE(rig.settings->contains(HubToken::tokenKeptKey));
    // A new context, because the one above already carries a token and would prove nothing.
    AudioCommon::DownloadContext after;
    HubToken::apply(after, HubToken::isKept(*rig.settings), false);
    EXPECT_FALSE(after.token);
}

// A keyring that refuses the token keeps nothing, counts nothing and says
// why, so the field keeps what was typed.
TEST(HubAccess, ATokenTheKeyringRefusesIsNotCountedAsKept) {
    using platform::secrets::testing::PrivateKeyring;
    if (auto reason = PrivateKeyring::unavailableReason())
        GTEST_SKIP() << "no private session bus can be started here: " << *reason;
    // A keyring that cannot take the token, so that storing it fails and the hook has to report
    // it.
    PrivateKeyring nothing(PrivateKeyring::Mode::busOnly);
    SpeechRig rig;
    installHubAccessHooks(*rig.app, rig.setup());
    auto& setup = modelSetupOf(*rig.app);
    setup.setHubToken("hf_typed");
    rig.app.executor.drain();
    EXPECT_FALSE(setup.speechModelHubAccess.get().tokenStored);
    EXPECT_EQ(setup.speechModelHubAccess.get().tokensKept, 0);
    EXPECT_FALSE(rig.settings->contains(HubToken::tokenKeptKey));
    // Stops the test before the next line dereferences an empty value.
    ASSERT_TRUE(toastsOf(*rig.app).toast());
    // Only the beginning is fixed. What follows the colon is the reason and can differ from one
    // system to another.
    EXPECT_TRUE(toastsOf(*rig.app).toast()->starts_with("Couldn\u2019t keep the token: "));
}

TEST(HubAccess, OnlyAMirrorCanBeVouchedForAndAnotherHostUndoesIt) {
    AppModelTesting app;
    auto settings = std::make_shared<OrvoUI::Model::MemorySettings>();
    // Both hooks are needed on one app: this one changes the host, the other keeps the vouching,
    // and the test is about the first undoing the second.
    installSpeechRepositoryHook(*app, settings);
    // No cache, retry list or converter is set, as nothing is downloaded in this test.
    SpeechSourceSetup made;
    made.executor = &app.executor;
    made.modelRef = std::make_shared<ModelRef>(ModelRef{app.model});
    made.settings = settings;
    installHubAccessHooks(*app, made);
    auto& setup = modelSetupOf(*app);
    const std::string owner = SpeechModelSource::Repositories::defaults().owner;

    EXPECT_FALSE(setup.usesMirror());
    // With the default host in use there is no mirror to vouch for, so the request changes neither
    // what is shown nor what is stored.
    setup.setMirrorTrusted(true);
    EXPECT_FALSE(setup.speechModelHubAccess.get().mirrorTrusted);
    EXPECT_FALSE(settings->contains(HubToken::trustedHostKey));

    // An accepted change returns no problem, so a false value here means success.
    ASSERT_FALSE(setup.changeSpeechModelRepository({"https://m.example.org", owner}));
    EXPECT_TRUE(setup.usesMirror());
    setup.setMirrorTrusted(true);
    EXPECT_TRUE(setup.speechModelHubAccess.get().mirrorTrusted);
    EXPECT_TRUE(HubToken::isTrusted(*settings, "https://m.example.org"));

    // Vouching holds for one named host. It must not pass to the next one, which would then be
    // sent the token without the user's consent.
    ASSERT_FALSE(setup.changeSpeechModelRepository({"https://n.example.org", owner}));
    EXPECT_FALSE(setup.speechModelHubAccess.get().mirrorTrusted);
    EXPECT_FALSE(HubToken::isTrusted(*settings, "https://n.example.org"));
    // Going back to the first host does not bring the vouching back: it was erased by the change
    // and has to be given again.
    ASSERT_FALSE(setup.changeSpeechModelRepository({"https://m.example.org", owner}));
    EXPECT_FALSE(HubToken::isTrusted(*settings, "https://m.example.org"));
}

TEST(HubAccess, TheDownloadSendsTheTokenToAMirrorOnlyOnceVouchedFor) {
    for (bool vouched : {false, true}) {
        SCOPED_TRACE(vouched ? "vouched for" : "not vouched for");
        SpeechRig rig;
        // Set after the rig is built, since the rig itself unsets the variable.
        rig.env.set("HF_TOKEN", std::string("hf_from_environment"));
        // The endpoint is the very text the rig stored as the host, so the trust applies to the
        // host the download uses.
        if (vouched) HubToken::setTrusted(*rig.settings, rig.hub.endpoint(), true);
        auto install = repositorySpeechInstaller(rig.setup());
        // The install succeeds either way because the fake hub asks for no token. The difference
        // is therefore looked for in the requests and not in the result.
        EXPECT_EQ(rig.app.executor.runUntilDone(install({}, {})), std::optional<bool>(true));
        rig.app.executor.drain();
        const auto requests = rig.hub.requests();
        ASSERT_FALSE(requests.empty());
        // Every request is checked, those for the recognizer's publisher files included, since a
        // single one with the header would be enough to give the token away.
        for (const auto& request : requests)
            EXPECT_EQ(request.authorization, vouched ? "Bearer hf_from_environment" : "")
                << request.path;
    }
}

}  // namespace
}  // namespace Orvo
