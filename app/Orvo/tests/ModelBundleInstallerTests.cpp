// The installer end to end over the loopback service fake: the manifest
// route, a file route for the archive, archives and signatures made here.

#include "ModelBundleFixtures.h"
#include "ModelBundleService.h"

#include "Orvo/ModelBundleInstaller.h"
#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/ScriptedTokenProvider.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/Settings.h"

#include "testing/Deadline.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace Orvo;
using namespace Orvo::bundlefixtures;
namespace fs = std::filesystem;
using Installer = ModelBundleInstaller;
using Kind = ZipEntry::Kind;
using OrvoBackend::API::ModelBundleManifest;
using OrvoBackend::Testing::FakeAnswer;
using OrvoBackend::Testing::FakeOrvoService;
using OrvoUI::Model::DownloadProgress;
using OrvoUI::Model::ModelSetup;

namespace {

// Where the translation part lies inside an archive. The speech part lies below models/kestrova,
// and one archive may carry either or both.
constexpr const char* translationPrefix = "translation/M2M100-418M-MLX-FP16/";

// The bytes are the tag and the file's own name, so no two files are alike and an old install can
// be told from a new one file by file.
std::vector<ZipEntry> translationFiles(const std::string& tag) {
    std::vector<ZipEntry> files;
    for (const char* file : translationModelFiles) {
        files.push_back({std::string(translationPrefix) + file, tag + ":" + file});
    }
    return files;
}

std::vector<ZipEntry> joined(std::vector<ZipEntry> a, const std::vector<ZipEntry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every path below a folder with its bytes ("/" for a folder).
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    std::error_code error;
    if (!fs::exists(folder, error)) return contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(entry.path(), folder).string();
        contents[path] = entry.is_directory() ? "/" : fileBytes(entry.path());
    }
    return contents;
}

// Holds one loopback service, one settings store and one set of folders for a test. Members are
// initialised in the order they are declared and build on each other: the folder before the paths,
// the cache and key before the environment, the executor and service before the client. Keep that
// order when adding a member.
struct Install : ::testing::Test {
    platform::testing::LogCapture log{platform::LogLevel::info};
    platform::testing::TemporaryFolder folder{"orvo-bundle-install"};
    fs::path bundleRoot = folder / "data/Orvo/ModelBundles";
    fs::path modelRoot = folder / "data/Orvo/Models/M2M100-418M-MLX-FP16";
    fs::path cache = folder / "cache";
    fs::path speechTarget = cache / "tamrix-speech/models/kestrova";
    fs::path temporary = folder / "tmp";
    SigningKey key;
    std::map<std::string, std::string> environment{
        {"QWEN3_CACHE_DIR", cache.string()}, {"ORVO_MODEL_BUNDLE_PUBLIC_KEY", key.publicBase64()}};
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    FakeOrvoService service;
    std::shared_ptr<OrvoBackend::API::OrvoAPIClient> client =
        std::make_shared<OrvoBackend::API::OrvoAPIClient>(
            service.baseURL(), std::make_shared<OrvoBackend::Testing::ScriptedTokenProvider>(),
            executor);
    std::shared_ptr<OrvoUI::Model::MemorySettings> settings =
        std::make_shared<OrvoUI::Model::MemorySettings>();

    // Guards reports, since the progress callback may run on another thread than the test.
    std::mutex mutex;
    std::vector<ModelSetup> reports;
    // Which renames to fail, by source and target.
    std::function<bool(const fs::path&, const fs::path&)> failRename;

    // Has to exist before any install, because fs::is_empty in expectNoLeftovers throws for a path
    // that does not exist.
    void SetUp() override { fs::create_directories(temporary); }
    void TearDown() override { service.release(); }

    // Built anew for every ensure, so a test can change environment, temporary or failRename
    // between two installs and the next one sees it.
    Installer::Options options() {
        Installer::Options options;
        options.environment = environment;
        options.builtInPublicKey = "";
        options.temporaryFolder = temporary;
        options.downloader = loopbackDownloader();
        // Stands in for the installer's rename, so a test can make a chosen move fail with an I/O
        // error. Without a failRename, or when it says no, the real rename runs.
        options.rename = [this](const fs::path& from, const fs::path& to) {
            if (failRename && failRename(from, to)) {
                throw fs::filesystem_error("rename", from, to,
                                           std::make_error_code(std::errc::io_error));
            }
            fs::rename(from, to);
        };
        return options;
    }

    // Makes a new installer each time, so only the settings and the disk carry over from one call
    // to the next, as after a restart. The result is true for a finished install, false for a
    // failed one and nullopt when nothing was to be installed or the work stopped early: not
    // modified, sign-in needed, incompatible or cancelled.
    std::optional<bool> ensure(std::string_view bundleID, std::stop_token stop = {},
                               std::int64_t build = 100) {
        Installer installer(client, settings, modelRoot, bundleRoot, executor, options());
        installer.setOnProgress([this](const ModelSetup& setup) {
            std::lock_guard lock(mutex);
            reports.push_back(setup);
        });
        return executor.runUntilDone(installer.ensureInstalled(std::string(bundleID), build, stop));
    }

    // Empties the list as well, so the next call returns only what was reported after this one.
    std::vector<ModelSetup> takeReports() {
        std::lock_guard lock(mutex);
        return std::exchange(reports, {});
    }

    // Serves the archive of the entries and a manifest that lists it.
    ModelBundleManifest publish(std::string_view bundleID, const std::vector<ZipEntry>& entries,
                                std::optional<std::string> etag = "\"v1\"",
                                const std::function<void(ModelBundleManifest&)>& change = {},
                                std::string version = "1") {
        return publishBundle(service, key, folder / "scratch.zip", bundleID, entries,
                             std::move(etag), change, std::move(version));
    }

    // Installed models that a failed or refused install must leave alone.
    void placeOldModels() {
        for (const auto& file : speechFiles("old")) {
            // Drops the archive's folder prefix, so that models/kestrova/m/w lands at m/w below
            // speechTarget.
            const fs::path path =
                speechTarget / fs::path(file.name).lexically_relative("models/kestrova");
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << file.bytes;
        }
        for (const char* file : translationModelFiles) {
            fs::create_directories((modelRoot / file).parent_path());
            // Must write the same text as translationFiles("old"), since the tests compare these
            // files with expectedTranslation("old").
            std::ofstream(modelRoot / file, std::ios::binary) << "old:" << file;
        }
    }

    // What stays behind no install: downloads, staging folders, backups.
    void expectNoLeftovers() {
        EXPECT_TRUE(fs::is_empty(temporary));
        // Staging folders and backups are looked for beside what they replace: single speech
        // models are swapped inside speechTarget, but the translation model as a whole folder, so
        // its parent is searched. A place that does not exist sets the error and is skipped.
        for (const fs::path& place : {bundleRoot, speechTarget, modelRoot.parent_path()}) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(place, error)) {
                const std::string name = entry.path().filename().string();
                EXPECT_FALSE(name.starts_with(".extract-") || name.starts_with(".old-") ||
                             name.starts_with(".new-"))
                    << entry.path();
            }
        }
    }

    std::string failureLog() {
        const auto lines = log.messages(platform::appSubsystem, "model-bundle");
        // Searches from the newest line back, because the log keeps growing while a test runs
        // through its table and older rows have left failures of their own. An empty result means
        // no install has failed so far.
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (line->starts_with("model bundle install failed: ")) return *line;
        }
        return "";
    }
};

std::map<std::string, std::string> expectedSpeech(const std::string& tag) {
    std::map<std::string, std::string> files;
    for (const auto& file : speechFiles(tag)) {
        fs::path path = fs::path(file.name).lexically_relative("models/kestrova");
        files[path.string()] = file.bytes;
        // Adds every folder above the file, since contentsOf lists folders too: m/sub/w also gives
        // m/sub and m. The loop ends because the path is relative, so its last parent is empty.
        for (path = path.parent_path(); !path.empty(); path = path.parent_path()) {
            files[path.string()] = "/";
        }
    }
    return files;
}

std::map<std::string, std::string> expectedTranslation(const std::string& tag) {
    // base is the one folder expected below the model root. A model file in another folder would
    // need its own entry here, or each comparison would fail.
    std::map<std::string, std::string> files{{"base", "/"}};
    for (const char* file : translationModelFiles) files[file] = tag + ":" + file;
    return files;
}

}  // namespace

TEST_F(Install, AGoodBundleInstallsBothPartsAndCleansUp) {
    const auto manifest =
        publish(Installer::speechBundleID,
                listedEntries(joined(speechFiles("new"), translationFiles("new"))));
    EXPECT_EQ(ensure(Installer::speechBundleID), true);

    const Installer::Keys keys(Installer::speechBundleID);
    EXPECT_EQ(settings->string(keys.status), "ready");
    EXPECT_EQ(settings->string(keys.etag), "\"v1\"");
    EXPECT_EQ(settings->string(keys.installedVersion), "1");
    EXPECT_EQ(contentsOf(speechTarget), expectedSpeech("new"));
    EXPECT_EQ(contentsOf(modelRoot), expectedTranslation("new"));
    EXPECT_TRUE(Installer::translationInstalled(modelRoot));
    // The downloaded archive does not stay once its contents are installed.
    EXPECT_TRUE(fs::is_empty(bundleRoot / "versions"));
    expectNoLeftovers();

    const std::int64_t size = manifest.sizeBytes;
    // With an archive of a full step or more the throttle could report in between, and the exact
    // list below would no longer hold.
    ASSERT_LT(size, Installer::ProgressThrottle::step);
    // The size is unknown until the manifest has arrived, hence the empty download report before
    // the one with 0 of size bytes.
    EXPECT_EQ(takeReports(), (std::vector<ModelSetup>{
                                 ModelSetup::starting(),
                                 ModelSetup::downloading({}),
                                 ModelSetup::downloading({0.0, 0, size}),
                                 ModelSetup::downloading({1.0, size, size}),
                                 ModelSetup::finishing(),
                             }));
    // The archive went out without the user's token; no line logs its
    // signed address.
    const auto downloads = service.requestsTo("files/orvo-linux-default-models-1.zip");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_FALSE(downloads[0].header("Authorization"));
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.message.find("secret"), std::string::npos) << record.message;
    }
}

TEST_F(Install, OnePartInstallsAloneAndLeavesTheOtherTargetAlone) {
    placeOldModels();
    publish(Installer::translationBundleID, listedEntries(translationFiles("new")));
    EXPECT_EQ(ensure(Installer::translationBundleID), true);
    EXPECT_EQ(contentsOf(modelRoot), expectedTranslation("new"));
    EXPECT_EQ(contentsOf(speechTarget), expectedSpeech("old"));
    EXPECT_EQ(settings->string(Installer::Keys(Installer::translationBundleID).status), "ready");
    // The status is kept per bundle, so installing the translation bundle must leave no trace
    // under the speech bundle's key.
    EXPECT_FALSE(settings->contains(Installer::Keys(Installer::speechBundleID).status));

    publish(Installer::speechBundleID, listedEntries(speechFiles("new")));
    EXPECT_EQ(ensure(Installer::speechBundleID), true);
    EXPECT_EQ(contentsOf(speechTarget), expectedSpeech("new"));
    EXPECT_EQ(contentsOf(modelRoot), expectedTranslation("new"));
    expectNoLeftovers();
}

TEST_F(Install, ANotModifiedAnswerTouchesNothing) {
    publish(Installer::speechBundleID, listedEntries(speechFiles("new")));
    ASSERT_EQ(ensure(Installer::speechBundleID), true);
    // Discards the first install's reports, so that the list at the end holds the second run
    // alone.
    takeReports();
    const auto before = contentsOf(speechTarget);

    // The stored ETag matches what the service still offers, so the answer carries no manifest.
    // The status becomes "current", the ETag and version stay, and the archive is not fetched a
    // second time.
    EXPECT_EQ(ensure(Installer::speechBundleID), std::nullopt);
    const Installer::Keys keys(Installer::speechBundleID);
    EXPECT_EQ(settings->string(keys.status), "current");
    EXPECT_EQ(settings->string(keys.etag), "\"v1\"");
    EXPECT_EQ(settings->string(keys.installedVersion), "1");
    EXPECT_EQ(contentsOf(speechTarget), before);
    EXPECT_EQ(service.requestsTo("v1/app/model-bundles").back().header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(service.requestsTo("files/orvo-linux-default-models-1.zip").size(), 1u);
    EXPECT_EQ(takeReports(), (std::vector<ModelSetup>{ModelSetup::starting()}));
}

TEST_F(Install, TheServiceDecidesSignInAndCompatibility) {
    const Installer::Keys keys(Installer::translationBundleID);
    placeOldModels();
    // Differs from the published "v2", so the service has a new bundle to offer. The value must
    // outlive both refusals: replacing it with "v2" would make a later request look up to date
    // without an install.
    settings->setString(keys.etag, "\"kept\"");
    publish(Installer::translationBundleID, listedEntries(translationFiles("new")), "\"v2\"");

    // Rejected requests are a reason to sign in, not a failed install, so the result is nullopt
    // rather than false and no failure line is logged.
    service.rejectNext(2);
    EXPECT_EQ(ensure(Installer::translationBundleID), std::nullopt);
    EXPECT_EQ(settings->string(keys.status), "needsSignIn");
    EXPECT_EQ(settings->string(keys.etag), "\"kept\"");
    EXPECT_EQ(failureLog(), "");

    // Below the bundle's lowest build.
    EXPECT_EQ(ensure(Installer::translationBundleID, {}, 49), std::nullopt);
    EXPECT_EQ(settings->string(keys.status), "incompatible");
    EXPECT_EQ(settings->string(keys.etag), "\"kept\"");
    EXPECT_EQ(contentsOf(modelRoot), expectedTranslation("old"));
    // The refusal comes before the download, so the archive route is never asked.
    EXPECT_TRUE(service.requestsTo("files/orvo-macos-translation-models-1.zip").empty());
}

// Each row spoils one stage: the manifest through change, the archive through entries, or the
// surroundings through prepare. Whatever the stage, the outcome must be the same: status "failed",
// no ETag or version stored, the old models byte for byte as before and no leftovers. The detail
// text shows that the intended check refused it and not another one.
TEST_F(Install, RefusedDownloadsAndArchivesChangeNothingInstalled) {
    const std::string bundle(Installer::speechBundleID);
    const auto good = [] { return speechFiles("new"); };
    // Makes a manifest entry from a list written by hand, for paths or lists that listedEntries
    // would not produce.
    const auto list = [](std::vector<ArchiveManifest::FileEntry> files) {
        return ZipEntry{"manifest.json", manifestText(files)};
    };
    const std::string weights = "weights!";
    using Change = std::function<void(ModelBundleManifest&)>;
    struct Row {
        const char* what;
        std::vector<ZipEntry> entries;
        Change change;
        std::function<void(Install&)> prepare;
        const char* detail;
    };
    const Row rows[] = {
        {"one byte more listed",
         listedEntries(good()),
         [](auto& m) { m.sizeBytes += 1, m.sha256 = std::string(64, '0'); },
         {},
         "length"},
        {"one byte less listed",
         listedEntries(good()),
         [](auto& m) { m.sizeBytes -= 1; },
         {},
         "longer than listed"},
        {"another digest",
         listedEntries(good()),
         [](auto& m) { m.sha256 = std::string(64, 'f'); },
         {},
         "digest"},
        {"no public key",
         listedEntries(good()),
         {},
         [](Install& t) { t.environment.erase("ORVO_MODEL_BUNDLE_PUBLIC_KEY"); },
         "no public key"},
        {"a public key that is not base64",
         listedEntries(good()),
         {},
         [](Install& t) { t.environment["ORVO_MODEL_BUNDLE_PUBLIC_KEY"] = "key?"; },
         "public key"},
        {"a signature that is not base64, refused with the manifest",
         listedEntries(good()),
         [](auto& m) { m.signature = "%%%"; },
         {},
         "invalidResponse"},
        {"a signature of other bytes",
         listedEntries(good()),
         [](auto& m) { m.signature = SigningKey().signatureBase64("other"); },
         {},
         "not valid"},
        {"a listed path that climbs out",
         {list({listing("../x", weights)}), {"../x", weights}},
         {},
         {},
         "unsafe path"},
        {"an absolute listed path", {list({listing("/x", weights)})}, {}, {}, "unsafe path"},
        {"an empty component",
         {list({listing("models//kestrova", weights)})},
         {},
         {},
         "unsafe path"},
        {"a listed file with other bytes",
         [&] {
             auto files = good();
             // The list is made before the byte is changed, and the entry keeps its size, so only
             // the digest in the archive's own list can reveal it. The manifest comes first, so
             // back() is the last model file.
             auto entries = listedEntries(files);
             entries.back().bytes.back() ^= 1;
             return entries;
         }(),
         {},
         {},
         "digest differs"},
        {"an empty list", {list({})}, {}, {}, "empty file list"},
        {"neither folder", listedEntries({{"other/kestrova/m/w", weights}}), {}, {}, "neither"},
        {"a link entry",
         joined(listedEntries(good()), {{"models/kestrova/link", "/etc", Kind::link}}),
         {},
         {},
         "link or special"},
        {"an unlisted entry",
         joined(listedEntries(good()), {{"models/kestrova/extra/run.sh", "#!/bin/sh"}}),
         {},
         {},
         "does not name"},
        {"the other bundle's manifest",
         listedEntries(good()),
         [](auto& m) { m.bundleID = std::string(Installer::translationBundleID); },
         {},
         "another bundle"},
        {"a version that is a path",
         listedEntries(good()),
         [](auto& m) { m.version = "../../escaped"; },
         {},
         "not a file name"},
        {"a download answered 404",
         listedEntries(good()),
         {},
         [](Install& t) {
             t.service.setFile("files/orvo-linux-default-models-1.zip",
                               FakeAnswer::json(404, "{}"));
         },
         "answered 404"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Wipes what the row before stored, so a leftover "failed" status or ETag cannot decide
        // this one.
        Installer::forget(bundle, *settings);
        placeOldModels();
        // An earlier row may have erased or replaced the key. prepare has to run after this line
        // and after publish, or its changes to the environment and the file route would be
        // overwritten.
        environment["ORVO_MODEL_BUNDLE_PUBLIC_KEY"] = key.publicBase64();
        publish(bundle, row.entries, "\"v9\"", row.change);
        if (row.prepare) row.prepare(*this);
        EXPECT_EQ(ensure(bundle), false);
        const Installer::Keys keys(bundle);
        EXPECT_EQ(settings->string(keys.status), "failed");
        // With an ETag stored after a failure, the next request could be answered as not modified
        // and the install would never be tried again.
        EXPECT_FALSE(settings->contains(keys.etag));
        EXPECT_FALSE(settings->contains(keys.installedVersion));
        EXPECT_NE(failureLog().find(row.detail), std::string::npos) << failureLog();
        EXPECT_EQ(contentsOf(speechTarget), expectedSpeech("old"));
        EXPECT_EQ(contentsOf(modelRoot), expectedTranslation("old"));
        // Where the version "../../escaped" would lead: from ModelBundles/versions, two steps up
        // end in data/Orvo.
        EXPECT_FALSE(fs::exists(folder / "data/Orvo/escaped.zip"));
        expectNoLeftovers();
        takeReports();
    }
}

TEST_F(Install, AWeakETagIsKeptAndSentInItsStrongForm) {
    publish(Installer::translationBundleID, listedEntries(translationFiles("new")), "W/\"v7\"");
    ASSERT_EQ(ensure(Installer::translationBundleID), true);
    const Installer::Keys keys(Installer::translationBundleID);
    EXPECT_EQ(settings->string(keys.etag), "\"v7\"");

    // Puts the weak form into the settings by hand, so the request itself has to turn it into the
    // strong one. The new bundle has another ETag and version, so it is offered and installed.
    settings->setString(keys.etag, "W/\"v7\"");
    publish(Installer::translationBundleID, listedEntries(translationFiles("newer")), "\"v8\"", {},
            "2");
    EXPECT_EQ(ensure(Installer::translationBundleID), true);
    const auto asked = service.requestsTo("v1/app/model-bundles");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0].header("If-None-Match"));
    EXPECT_EQ(asked[1].header("If-None-Match"), "\"v7\"");
    EXPECT_EQ(settings->string(keys.installedVersion), "2");
    EXPECT_EQ(contentsOf(modelRoot), expectedTranslation("newer"));
    expectNoLeftovers();
}

TEST_F(Install, SpeechFilesDeletedByHandAreAskedForAfresh) {
    publish(Installer::speechBundleID, listedEntries(speechFiles("new")));
    ASSERT_EQ(ensure(Installer::speechBundleID), true);
    const auto models = OrvoCapture::SpeechModels::capture(OrvoUI::Model::SpeakerEngine::unified,
                                                           OrvoCapture::DiarizerMode::hybrid);
    // Removes a single file of a single model while the stored ETag stays in the settings. If that
    // ETag were sent, the service would answer not modified and the file would stay gone, so the
    // installer must ask without it.
    fs::remove(cache / "tamrix-speech/models" / models.front().id / models.front().files.front());

    EXPECT_EQ(ensure(Installer::speechBundleID), true);
    const auto asked = service.requestsTo("v1/app/model-bundles");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[1].header("If-None-Match"));
    EXPECT_EQ(contentsOf(speechTarget), expectedSpeech("new"));
    EXPECT_EQ(settings->string(Installer::Keys(Installer::speechBundleID).etag), "\"v1\"");
}

TEST_F(Install, CancellingMidDownloadEndsIdleAndLeavesNoFile) {
    placeOldModels();
    const auto manifest = publish(Installer::speechBundleID, listedEntries(speechFiles("new")));
    // The first half arrives, then nothing until the test is over.
    auto answer =
        FakeAnswer::json(200, std::string(static_cast<std::size_t>(manifest.sizeBytes), 'z'));
    answer.delivery = FakeAnswer::Delivery::stallPartWay;
    // Integer division rounds down, so for 1001 bytes the answer stalls after 500.
    answer.stallAt = static_cast<std::size_t>(manifest.sizeBytes / 2);
    service.setFile("files/orvo-linux-default-models-1.zip", answer);

    std::stop_source stop;
    // ensure blocks this thread until the install ends, so the stop has to come from another one.
    // It waits for the stalled half to reach the temporary folder, because an earlier stop would
    // not test a running download.
    std::thread canceller([&] {
        EXPECT_TRUE(platform::testing::eventually([&] {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(temporary, error)) {
                if (fs::file_size(entry.path(), error) >= answer.stallAt) return true;
            }
            return false;
        }));
        // Runs even if the wait timed out, as the expectation above does not end the thread;
        // otherwise ensure could wait on the stalled answer.
        stop.request_stop();
    });
    // Cancelling is not a failure: the result is nullopt, the status goes back to "idle" and no
    // failure line is logged.
    EXPECT_EQ(ensure(Installer::speechBundleID, stop.get_token()), std::nullopt);
    canceller.join();

    EXPECT_EQ(settings->string(Installer::Keys(Installer::speechBundleID).status), "idle");
    const auto reports = takeReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), ModelSetup::idle());
    EXPECT_EQ(contentsOf(speechTarget), expectedSpeech("old"));
    EXPECT_EQ(failureLog(), "");
    expectNoLeftovers();
}

// Makes one move fail with an I/O error and expects every model to be back as it was, including
// those already replaced. The last row has the most to undo, since all speech models come in the
// same bundle as the translation model that fails.
TEST_F(Install, AFailedMovePutsEveryReplacedModelBack) {
    struct Row {
        const char* what;
        std::string_view bundle;
        std::vector<ZipEntry> files;
        // The target whose move fails.
        std::function<fs::path(Install&)> failing;
    };
    const auto models = OrvoCapture::SpeechModels::capture(OrvoUI::Model::SpeakerEngine::unified,
                                                           OrvoCapture::DiarizerMode::hybrid);
    ASSERT_EQ(models.size(), 3u);
    std::set<std::string> names;
    for (const auto& model : models) names.insert(fs::path(model.id).filename().string());
    // The set sorts the folder names, so this is the second in name order. The size check above
    // makes sure there is one.
    const std::string second = *std::next(names.begin());
    const Row rows[] = {
        {"the translation model", Installer::translationBundleID, translationFiles("new"),
         [](Install& t) { return t.modelRoot; }},
        {"the second of three speech models", Installer::speechBundleID, speechFiles("new"),
         [second](Install& t) { return t.speechTarget / second; }},
        {"the last of both parts", Installer::speechBundleID,
         joined(speechFiles("new"), translationFiles("new")),
         [](Install& t) { return t.modelRoot; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        placeOldModels();
        const fs::path failing = row.failing(*this);
        failRename = [failing](const fs::path& from, const fs::path& to) {
            // Fails the move of the new model into its place but lets the backup through, whose
            // name starts with .old-. Putting the old model back goes to the same target, so
            // failing on the target alone would block the very recovery under test.
            return to == failing && !from.filename().string().starts_with(".old-");
        };
        publish(row.bundle, listedEntries(row.files));
        EXPECT_EQ(ensure(row.bundle), false);
        EXPECT_EQ(settings->string(Installer::Keys(row.bundle).status), "failed");
        EXPECT_NE(failureLog().find("file operation failed"), std::string::npos) << failureLog();
        EXPECT_EQ(contentsOf(speechTarget), expectedSpeech("old"));
        EXPECT_EQ(contentsOf(modelRoot), expectedTranslation("old"));
        expectNoLeftovers();
    }
}

// A plain rename cannot cross file systems, so the new model has to be copied next to its target
// before it is swapped in. failRename stays unset, so the real rename sets that limit here. The
// test is skipped where /dev/shm is not a separate file system.
TEST_F(Install, ATargetOnAnotherFileSystemIsCopiedBesideItFirst) {
    char pattern[] = "/dev/shm/orvo-bundle-XXXXXX";
    struct stat shm {
    }, tmp{};
    // mkdtemp comes last, so the folder is made only once the devices are known to differ, and a
    // skipped test leaves nothing behind. It replaces the six X in pattern with the name it chose.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(folder.path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || ::mkdtemp(pattern) == nullptr) {
        GTEST_SKIP() << "no second file system to install onto";
    }
    const fs::path other = pattern;
    // Removes the folder on every way out of the test. It lies outside the TemporaryFolder, which
    // would not remove it.
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{other};
    // Only the translation model and the downloads move to the second file system; bundleRoot and
    // the speech models stay on the first. This has to happen before placeOldModels and ensure,
    // which read these members when called.
    modelRoot = other / "Models/M2M100-418M-MLX-FP16";
    temporary = other / "tmp";
    fs::create_directories(temporary);
    placeOldModels();

    publish(Installer::translationBundleID, listedEntries(translationFiles("new")));
    EXPECT_EQ(ensure(Installer::translationBundleID), true);
    EXPECT_EQ(contentsOf(modelRoot), expectedTranslation("new"));
    EXPECT_EQ(contentsOf(speechTarget), expectedSpeech("old"));
    // Looks beside the new modelRoot as well, so a .new- copy left on the second file system would
    // be found.
    expectNoLeftovers();
}
