// The speech and translation models as a run with a service gets and
// deletes them: the composition root's own bundle installer over the
// loopback service fake serving signed bundles, this machine's device status
// over a temporary speech cache and library, and the settings' deletion of
// downloaded files.

#include "LoopbackBackend.h"
#include "ModelBundleService.h"

#include "Orvo/AppEnvironment.h"

#include "OrvoBackend/Testing/FakeCognito.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoCapture/LinuxDeviceStatus.h"
#include "OrvoCapture/MicrophoneAccess.h"
#include "OrvoCapture/SpeechModelWarmup.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Settings.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace Orvo {
namespace {

namespace fs = std::filesystem;
namespace downloads = Orvo::bundlefixtures;
using OrvoUI::Model::AppModel;
using OrvoUI::Model::AppModelRecording;
using OrvoUI::Model::ModelSetup;

// Stands in for the system's microphone, so the device status built in dependencies() does not
// depend on the audio hardware or permissions of the machine running the tests.
class GrantedMicrophone final : public OrvoCapture::MicrophoneAccess {
  public:
    OrvoCapture::MicrophoneFacts current() override {
        return {OrvoUI::Model::MicrophonePermission::granted, "Test microphone"};
    }
    bool requestAccess() override { return true; }
};

// A run with a service whose account can sign in, over folders of its own:
// the library and the bundles' working folder under the data folder, as on a
// real machine, and the speech model cache beside it.
struct DownloadsRun {
    // Declared first because the paths and the environment below are built from it in their
    // initializers, which run in declaration order. For the same reason it is destroyed last,
    // after the app that works in it.
    platform::testing::TemporaryFolder folder{"orvo-model-downloads"};
    fs::path data = folder.path() / "data";
    fs::path library = data / "Orvo";
    fs::path bundles = library / "ModelBundles";
    // The last folder name matches the one servedTranslationFiles() packs, so the entry
    // translation/M2M100-418M-MLX-FP16/base/vocab.json is expected here as base/vocab.json.
    fs::path translationModel = library / "Models" / "M2M100-418M-MLX-FP16";
    fs::path speechModels = folder.path() / "cache" / "tamrix-speech" / "models";
    fs::path temporary = folder.path() / "tmp";
    downloads::SigningKey key;
    // Handed to the installer through dependencies(), so the process's own environment is not
    // changed. The public key is the other half of the key publishBundle() signs with; an archive
    // signed by a different key would not match it.
    std::map<std::string, std::string> environment{
        {"HOME", folder.path().string()},
        {"XDG_DATA_HOME", data.string()},
        {"QWEN3_CACHE_DIR", (folder.path() / "cache").string()},
        {"ORVO_MODEL_BUNDLE_PUBLIC_KEY", key.publicBase64()}};
    OrvoBackend::Testing::FakeCognito cognito;
    OrvoBackend::Testing::FakeOrvoService service;
    // Background work is not held back in this mode, so a drain() after an action is enough for a
    // test to see its result.
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    std::shared_ptr<OrvoUI::Model::MemorySettings> settings =
        std::make_shared<OrvoUI::Model::MemorySettings>();
    // Kept as the interface so that a test can put another session here, but it has to do so
    // before launch(), when makeCapture hands out whatever this holds.
    std::shared_ptr<OrvoUI::Model::LiveSession> live =
        std::make_shared<OrvoUI::Model::ContractKit::FakeLiveSession>();
    // Declared last and therefore destroyed first, while the executor, the fakes and the folder it
    // was built over still exist.
    AppEnvironment app{executor};

    // Makes only the temporary folder. The library and the model folders start out absent, so that
    // what a test finds there was put there by the installer or by write().
    DownloadsRun() {
        fs::create_directories(temporary);
        cognito.addUser("ada@example.com", "correct horse", "Ada");
    }
    // The body of a destructor runs before the members go, so the service is released while the
    // app and the executor are still alive.
    ~DownloadsRun() { service.release(); }

    // Builds a fresh set for each launch. The capture factory keeps a pointer to this run, so the
    // run has to stay where it is for as long as the app may call it.
    AppEnvironment::Dependencies dependencies() {
        AppEnvironment::Dependencies d;
        d.storeRoot = library;
        d.analytics = false;
        // The model files in these tests are short marker strings and not networks, so a preload
        // would have nothing it could load.
        d.preloadModels = false;
        d.makeBackend = testing::loopbackBackend(service, cognito);
        // Ignores its arguments, the warm-up loader among them, which is why the first test gives
        // its session a warm-up by hand.
        d.makeCapture = [this](OrvoRuntime::MainExecutor&, const OrvoCapture::SystemCaptureOptions&,
                               std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder>,
                               std::optional<OrvoCapture::SpeechModelWarmup::Loader>) {
            return live;
        };
        // The real device status over the library and environment the app passes in, so that
        // readiness and storage sizes are read from the disk. Just the microphone is replaced.
        d.makeDeviceStatus = [](OrvoRuntime::MainExecutor& main,
                                const AppEnvironment::Dependencies::DeviceSetup& setup) {
            OrvoCapture::LinuxDeviceStatus::Setup status;
            status.libraryRoot = setup.libraryRoot;
            status.environment = setup.environment;
            return std::make_shared<OrvoCapture::LinuxDeviceStatus>(
                main, std::make_shared<GrantedMicrophone>(), std::move(status));
        };
        d.modelBundles.environment = environment;
        d.modelBundles.builtInPublicKey = "";
        d.modelBundles.temporaryFolder = temporary;
        d.modelBundles.downloader = downloads::loopbackDownloader();
        return d;
    }

    // Drains once, so that what the start-up posted has run before a test looks at the model or
    // connects an observer to it.
    std::shared_ptr<AppModel> launch() {
        auto model = app.makeModel({}, settings, dependencies());
        executor.drain();
        return model;
    }
    // Needs launch() first, as the backend is reached through a weak pointer to the last one
    // built. The closing drain also runs what signing in sets off: in the first test the whole
    // bundle is installed by the time this returns. A failed ASSERT leaves this method but not the
    // test that called it.
    void signIn() {
        const auto backend = app.lastBuilt().backend.lock();
        ASSERT_TRUE(backend);
        executor.runUntilDone(backend->account()->signIn("ada@example.com", "correct horse"));
        executor.drain();
    }

    // Binary mode keeps the sizes exact, and the stream is a temporary, closed at the end of the
    // statement, so the bytes are on disk when the caller goes on to measure them.
    void write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::vector<OrvoBackend::Testing::FakeRequest> manifestRequests() const {
        return service.requestsTo("v1/app/model-bundles");
    }
    // The route is the one publishBundle() forms from the bundle's id and its default version "1".
    // A bundle published under another version has another route and would not be counted here.
    std::size_t archiveDownloads() const {
        return service.requestsTo("files/orvo-linux-default-models-1.zip").size();
    }
};

// False also when the device has no speech status at all, so a false answer does not by itself
// mean that files are missing.
bool speechReady(AppModel& model) {
    const auto speech = deviceOf(model).speechModels();
    return speech && speech->isReady();
}

// The sum of the unpacked sizes, which is what a deletion frees. The manifest's sizeBytes is the
// size of the archive and is a different number.
std::int64_t bytesOf(const std::vector<downloads::ZipEntry>& files) {
    std::int64_t total = 0;
    for (const auto& file : files) total += static_cast<std::int64_t>(file.bytes.size());
    return total;
}

// A warm-up whose loader has nothing missing and counts what it frees.
std::shared_ptr<OrvoCapture::SpeechModelWarmup> countingWarmup(OrvoRuntime::MainExecutor& executor,
                                                               std::shared_ptr<int> unloads) {
    // The functions are matched to the loader's fields by position, so their order matters. The
    // counter is shared by value, so it lives as long as the loader that increments it.
    return std::make_shared<OrvoCapture::SpeechModelWarmup>(
        executor,
        OrvoCapture::SpeechModelWarmup::Loader{
            [](OrvoUI::Model::SpeakerEngine) { return std::vector<std::string>{}; },
            [](const std::optional<std::string>&, OrvoUI::Model::SpeakerEngine, std::stop_token) {},
            [unloads] { ++*unloads; },
            [](const OrvoUI::Model::CaptureFrontEnd&, std::stop_token) {},
        });
}

// One installation followed through its life: signed out, installed, asked for again, deleted,
// fetched anew. Each stage starts from what the one before left, and the download counts are
// cumulative: 1, still 1, then 2.
TEST(ModelDownloads, TheSpeechBundleComesOnSignInIsAskedForConditionallyAndGoesWhenDeleted) {
    DownloadsRun run;
    // The same list serves three times: as the archive's content, as the files expected on disk
    // and as the sum the deletion reports.
    const auto files = downloads::speechFiles("v1");
    // The change to the manifest is made after signing, which does no harm: publishBundle() signs
    // the archive's bytes, not the manifest's fields.
    const auto manifest = downloads::publishBundle(
        run.service, run.key, run.folder.path() / "scratch.zip",
        ModelBundleInstaller::speechBundleID, downloads::listedEntries(files), "\"v1\"",
        [](OrvoBackend::API::ModelBundleManifest& manifest) {
            // No later build than this one may be asked for.
            manifest.minimumAppBuild = ModelBundleInstaller::appBuild();
        });
    // The backend factory returns null because no recording is started here. The session is needed
    // for its warm-up, whose networks the deletion has to unload.
    const auto capture = std::make_shared<OrvoCapture::CaptureLiveSession>(
        run.executor, std::nullopt, [] { return std::shared_ptr<OrvoCapture::CaptureBackend>(); });
    const auto unloads = std::make_shared<int>(0);
    capture->setWarmup(countingWarmup(run.executor, unloads));
    run.live = capture;
    const auto model = run.launch();
    // Makes sure the app took this session and not the default fake; the unload count further down
    // would otherwise be about a warm-up nobody uses.
    ASSERT_EQ(&liveOf(*model), capture.get());
    EXPECT_FALSE(speechReady(*model));
    EXPECT_TRUE(run.manifestRequests().empty()) << "nothing is asked for while signed out";

    // Signing in fetches, checks and unpacks the bundle into the speech
    // cache, the setup showing how far it got; the device then finds the
    // models and the setup is done.
    std::vector<ModelSetup> shown;
    // Connected after the launch and before signing in, so the list begins with the first state
    // the sign-in causes. The topic tells only what changed, so the value is read at each call.
    // The model is captured by reference, since a shared pointer held by its own observer would
    // keep it alive.
    connectChanged(*model, [&shown, &observed = *model](OrvoUI::Model::AppModelTopic topic) {
        if (topic == OrvoUI::Model::AppModelModelSetupTopic::modelSetup)
            shown.push_back(modelSetupOf(observed).modelSetup.get());
    });
    run.signIn();
    ASSERT_EQ(run.archiveDownloads(), 1u);
    const ModelBundleInstaller::Keys keys(ModelBundleInstaller::speechBundleID);
    // A fresh install ends as "ready"; the answer to a conditional request further down ends as
    // "current".
    EXPECT_EQ(run.settings->string(keys.status), "ready");
    // An entry models/kestrova/x/y is expected at kestrova/x/y under the speech cache: the prefix
    // is cut off and the rest joined to the folder.
    for (const auto& file : files)
        EXPECT_TRUE(fs::is_regular_file(run.speechModels / "kestrova" /
                                        fs::path(file.name).lexically_relative("models/kestrova")))
            << file.name;
    const std::int64_t size = manifest.sizeBytes;
    // The comparison is exact, so an extra, repeated or reordered report fails it. The total is
    // unknown until the manifest has come, hence the empty progress first, and it is the archive's
    // size rather than that of the unpacked files.
    EXPECT_EQ(shown, (std::vector<ModelSetup>{
                         ModelSetup::starting(),
                         ModelSetup::downloading({}),
                         ModelSetup::downloading({0.0, 0, size}),
                         ModelSetup::downloading({1.0, size, size}),
                         ModelSetup::finishing(),
                         ModelSetup::idle(),
                     }));
    EXPECT_TRUE(speechReady(*model));
    EXPECT_TRUE(modelSetupOf(*model).modelsSetupDone.get());
    EXPECT_EQ(run.settings->boolean("OrvoSpeechSetupDone"), true);

    // Asked again, the service answers from the ETag it gave.
    hooksOf(*model).onRetryModelDownload();
    run.executor.drain();
    // Calling back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(run.manifestRequests().empty());
    EXPECT_EQ(run.manifestRequests().back().header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(run.archiveDownloads(), 1u);
    EXPECT_EQ(run.settings->string(keys.status), "current");
    EXPECT_EQ(modelSetupOf(*model).modelSetup.get(), ModelSetup::idle());

    // Deleting takes the models and an archive a failed install left, says
    // what that freed and frees the loaded networks.
    run.write(run.bundles / "versions" / "0.zip", std::string(100, 'z'));
    recordingOf(*model).deleteFiles(AppModelRecording::DownloadedFiles::speech);
    EXPECT_EQ(toastsOf(*model).toast(),
              "Freed " + OrvoUI::Model::CountFormat::bytes(bytesOf(files) + 100));
    EXPECT_FALSE(fs::exists(run.speechModels / "kestrova"));
    EXPECT_FALSE(fs::exists(run.bundles / "versions" / "0.zip"));
    // The ETag has to go along with the files. If it stayed, the next request would be
    // conditional, and an answer of "unchanged" would leave the cache without models.
    EXPECT_FALSE(run.settings->contains(keys.status));
    EXPECT_FALSE(run.settings->contains(keys.etag));
    // Files and settings are gone as soon as deleteFiles() returns, whereas the unloading and the
    // device's new look at the disk are checked after the executor has run.
    run.executor.drain();
    EXPECT_EQ(*unloads, 1);
    EXPECT_FALSE(speechReady(*model));

    // Forgotten, the bundle is fetched whole again.
    hooksOf(*model).onDownloadSpeechFiles();
    run.executor.drain();
    EXPECT_FALSE(run.manifestRequests().back().header("If-None-Match"));
    EXPECT_EQ(run.archiveDownloads(), 2u);
    EXPECT_TRUE(speechReady(*model));
    EXPECT_EQ(modelSetupOf(*model).modelSetup.get(), ModelSetup::idle());
}

TEST(ModelDownloads, DeletingRefusesWhileRecordingAndTakesOnlyTheKindAsked) {
    DownloadsRun run;
    // A cast to a reference, which throws if the run holds another kind of session, so the test
    // cannot go on with the wrong one.
    auto& fake = dynamic_cast<OrvoUI::Model::ContractKit::FakeLiveSession&>(*run.live);
    // Five files of 1000 bytes each, the 5000 that the storage figure and the toast show later.
    for (const char* file : downloads::translationModelFiles)
        run.write(run.translationModel / file, std::string(1000, 't'));
    // Placed by hand instead of installed, so this test needs neither a bundle nor a sign-in.
    for (const auto& file : downloads::speechFiles("placed"))
        run.write(run.speechModels / "kestrova" /
                      fs::path(file.name).lexically_relative("models/kestrova"),
                  file.bytes);
    const ModelBundleInstaller::Keys speechKeys(ModelBundleInstaller::speechBundleID);
    const ModelBundleInstaller::Keys translationKeys(ModelBundleInstaller::translationBundleID);
    // Leaves the settings as an install of both bundles would, so that the deletion of one can be
    // seen to spare the other's entries.
    for (const auto* keys : {&speechKeys, &translationKeys}) {
        run.settings->setString(keys->status, "ready");
        run.settings->setString(keys->etag, "\"v1\"");
        run.settings->setString(keys->installedVersion, "1");
    }
    // Launched after the files and settings are in place, so the device's first look already finds
    // the models.
    const auto model = run.launch();
    ASSERT_TRUE(speechReady(*model));
    ASSERT_TRUE(deviceOf(*model).storage());
    EXPECT_EQ(deviceOf(*model).storage()->translationModelBytes, 5000);

    fake.start();
    for (const auto kind : {AppModelRecording::DownloadedFiles::speech,
                            AppModelRecording::DownloadedFiles::translation}) {
        recordingOf(*model).deleteFiles(kind);
        EXPECT_EQ(toastsOf(*model).toast(), "Stop the recording first");
    }
    // The refusal has to come before anything is touched: files, readiness and the stored ETag are
    // as they were.
    EXPECT_TRUE(ModelBundleInstaller::translationInstalled(run.translationModel));
    EXPECT_TRUE(speechReady(*model));
    EXPECT_TRUE(run.settings->contains(speechKeys.etag));

    // Finishing is a task of its own. Deleting is refused until the session is idle again, so the
    // state is asserted before the next attempt.
    run.executor.runUntilDone(fake.finish());
    ASSERT_EQ(fake.state(), OrvoUI::Model::LiveState::idle);
    recordingOf(*model).deleteFiles(AppModelRecording::DownloadedFiles::translation);
    EXPECT_EQ(toastsOf(*model).toast(), "Freed " + OrvoUI::Model::CountFormat::bytes(5000));
    EXPECT_FALSE(fs::exists(run.translationModel));
    EXPECT_FALSE(run.settings->contains(translationKeys.status));
    EXPECT_FALSE(run.settings->contains(translationKeys.etag));
    EXPECT_FALSE(run.settings->contains(translationKeys.installedVersion));
    // The engine's state changes within deleteFiles() itself, before any drain, so the interface
    // does not go on offering a model that is gone.
    EXPECT_EQ(translationOf(*model).translationEngine.get(),
              OrvoUI::Model::TranslationEngineState::needsDownload());
    // The speech models stay, and so does what the installer knows of them.
    EXPECT_EQ(run.settings->string(speechKeys.etag), "\"v1\"");
    // Lets the device measure the disk again; the storage figure below would otherwise be the one
    // from the launch.
    run.executor.drain();
    EXPECT_TRUE(speechReady(*model));
    EXPECT_EQ(deviceOf(*model).storage()->translationModelBytes, 0);

    // Nothing left: nothing freed, and said so.
    recordingOf(*model).deleteFiles(AppModelRecording::DownloadedFiles::translation);
    EXPECT_EQ(toastsOf(*model).toast(), "Nothing to delete");
}

}  // namespace
}  // namespace Orvo

namespace Orvo {
namespace {

// The translation bundle's entries as the service packs them.
std::vector<downloads::ZipEntry> servedTranslationFiles(const std::string& tag) {
    // The entries carry the path inside the archive, translation/ and then the model's folder. The
    // content is the tag and the name, such as "v1:base/vocab.json", so each file differs.
    std::vector<downloads::ZipEntry> files;
    for (const char* file : downloads::translationModelFiles)
        files.push_back(
            {std::string("translation/M2M100-418M-MLX-FP16/") + file, tag + ":" + file});
    return files;
}

TEST(ModelDownloads, TheTranslationModelComesFromTheServiceOnceAskedForAndIsThenConfigured) {
    DownloadsRun run;
    downloads::publishBundle(run.service, run.key, run.folder.path() / "scratch.zip",
                             ModelBundleInstaller::translationBundleID,
                             downloads::listedEntries(servedTranslationFiles("v1")), "\"t1\"",
                             [](OrvoBackend::API::ModelBundleManifest& manifest) {
                                 manifest.minimumAppBuild = ModelBundleInstaller::appBuild();
                             });
    const auto model = run.launch();
    run.signIn();
    using Kind = OrvoUI::Model::TranslationEngineState::Kind;
    // Set before the observer is connected, so this change is not in the list and its first entry
    // comes from the download.
    Staging::set(translationOf(*model).translationEngine,
                 OrvoUI::Model::TranslationEngineState::needsDownload());

    std::vector<Kind> shown;
    connectChanged(*model, [&shown, &observed = *model](OrvoUI::Model::AppModelTopic topic) {
        if (topic == OrvoUI::Model::AppModelTranslationTopic::translationEngine)
            shown.push_back(translationOf(observed).translationEngine.get().kind);
    });
    // Asked twice with no drain between, as by a double click. The single archive request counted
    // below shows that the second call joins or yields to the first.
    hooksOf(*model).onDownloadTranslator();
    hooksOf(*model).onDownloadTranslator();
    run.executor.drain();
    EXPECT_EQ(run.service.requestsTo("files/orvo-macos-translation-models-1.zip").size(), 1u);
    for (const char* file : downloads::translationModelFiles)
        EXPECT_TRUE(fs::is_regular_file(run.translationModel / file)) << file;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), Kind::downloading);
    // The installed model is the engine's now: neither waiting for a
    // download nor failed.
    const auto kind = translationOf(*model).translationEngine.get().kind;
    EXPECT_NE(kind, Kind::downloading);
    EXPECT_NE(kind, Kind::needsDownload);
    EXPECT_NE(kind, Kind::failed);
}

}  // namespace
}  // namespace Orvo
