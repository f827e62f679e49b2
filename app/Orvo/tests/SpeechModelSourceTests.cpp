// The speech models fetched from their repositories: the host and owner
// settings, and the download against a loopback hub (ranges and resume, a
// connection dropped mid-file, a wrong digest, cancel) with its figures.

#include "Orvo/SpeechModelListing.h"
#include "Orvo/SpeechModelSource.h"
#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"

#include "DownloadTestSupport.h"

#include "AudioCommon/RangedDownload.h"
#include "Clock/ManualClock.h"
#include "Error/Error.h"
#include "Http/testing/ConnectProxy.h"
#include "Http/testing/ProxyRefusals.h"
#include "OrvoUI/Model/Settings.h"
#include "RetryPauses.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace Orvo {
namespace {

namespace fs = std::filesystem;
using AudioCommon::testing::FakeHub;
using AudioCommon::testing::patternBytes;
using AudioCommon::testing::readFile;
using AudioCommon::testing::ScopedEnv;
using AudioCommon::testing::sha256Hex;
using AudioCommon::testing::TemporaryFolder;
using OrvoCapture::SpeechModels::Model;
using OrvoUI::Model::SpeechModelItem;
using OrvoUI::Model::SpeechModelSources;
using SpeechModelSource::Repositories;

// Covers how speech models are located and fetched, from the stored settings to the figures shown
// while files arrive. Host and owner come from the settings or the environment; a plan lists the
// repositories and notes what the cache holds, and the download turns that plan into items and
// reports. The download tests share a fixture with one small file and one ranged file on a
// loopback hub, whose behaviour is set per test. Since the request log and the cache last for a
// whole test, resumed runs are judged by counts taken beforehand. Tests of pauses run the work on
// a second thread or through a helper, and move a manual clock themselves.
TEST(SpeechModelRepositories, HostAndOwnerComeFromTheSettingsOrTheCatalogue) {
    // Without this, an endpoint set on the developer's machine would replace the built-in host and
    // fail the checks on the defaults.
    ScopedEnv env{{"HF_ENDPOINT", std::nullopt}};
    EXPECT_EQ(Repositories::defaults().host, "https://huggingface.co");
    EXPECT_EQ(Repositories::defaults().owner, "kestrova");
    // The key names are spelled out because they are what users' stored settings are found by;
    // renaming one would silently drop a saved mirror.
    EXPECT_EQ(SpeechModelSource::hostKey, "OrvoSpeechModelHost");
    EXPECT_EQ(SpeechModelSource::ownerKey, "OrvoSpeechModelOwner");

    struct Case {
        const char* name;
        // Optional, so that a key that was never stored and one stored as blank are separate
        // cases, although both lead to the default.
        std::optional<std::string> host;
        std::optional<std::string> owner;
        std::string wantHost;
        std::string wantOwner;
    };
    const std::vector<Case> cases = {
        {"nothing stored", {}, {}, "https://huggingface.co", "kestrova"},
        {"a mirror", "https://models.example.org/hub", "mirror-team",
         "https://models.example.org/hub", "mirror-team"},
        {"trimmed", "  http://127.0.0.1:8080 \n", " team_2 ", "http://127.0.0.1:8080", "team_2"},
        {"blank", "  ", "", "https://huggingface.co", "kestrova"},
        {"not a URL", "models.example.org", "a/b", "https://huggingface.co", "kestrova"},
        {"another scheme", "ftp://models.example.org", "..", "https://huggingface.co", "kestrova"},
        {"plain http off this computer", "http://models.example.org", "team",
         "https://huggingface.co", "team"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoUI::Model::MemorySettings settings;
        if (c.host) settings.setString(SpeechModelSource::hostKey, *c.host);
        if (c.owner) settings.setString(SpeechModelSource::ownerKey, *c.owner);
        const auto got = Repositories::fromSettings(settings);
        EXPECT_EQ(got.host, c.wantHost);
        EXPECT_EQ(got.owner, c.wantOwner);
    }
}

// The user's environment names a mirror for every load; one stored in
// Settings still comes first.
TEST(SpeechModelRepositories, TheEnvironmentsHubIsTheDefaultHost) {
    // The spaces and the line end are deliberate: the variable's value is trimmed just as a stored
    // one is.
    ScopedEnv env{{"HF_ENDPOINT", " https://hub.mirror.example \n"}};
    EXPECT_EQ(Repositories::defaults().host, "https://hub.mirror.example");
    OrvoUI::Model::MemorySettings settings;
    EXPECT_EQ(Repositories::fromSettings(settings).host, "https://hub.mirror.example");
    settings.setString(SpeechModelSource::hostKey, "https://models.example.org");
    EXPECT_EQ(Repositories::fromSettings(settings).host, "https://models.example.org");
    // A value that isn't a URL is ignored and the built-in host returns, so a broken variable
    // doesn't leave the app without a hub.
    env.set("HF_ENDPOINT", "not a URL");
    EXPECT_EQ(Repositories::defaults().host, "https://huggingface.co");
}

TEST(SpeechModelRepositories, OnlyTheCatalogueAccountMovesToTheMirror) {
    const Repositories mirror{"https://m.example.org", "team"};
    // The owner's part of the id is replaced and the repository's name stays, so a mirror must use
    // the same names under its own account.
    EXPECT_EQ(mirror.repository(OrvoCapture::SpeechModels::diarizer()),
              "team/Sortformer-Diarization-CoreML");
    // A model converted here always comes from its publisher's repository.
    EXPECT_EQ(mirror.repository(OrvoCapture::SpeechModels::asr()), "Qwen/Qwen3-ASR-0.6B");
    EXPECT_EQ(mirror.repository(OrvoCapture::SpeechModels::vad()), "snakers4/silero-vad");
    // Compared with the catalogue's own id, which says that the mirror's owner leaves this model's
    // repository untouched.
    EXPECT_EQ(mirror.repository(OrvoCapture::SpeechModels::rnnoise()),
              OrvoCapture::SpeechModels::rnnoise().id);
}

TEST(SpeechModelRepositories, TheNoiseFiltersComeFromTheirPublishersAndSayWhichTheyAre) {
    const Repositories mirror{"https://m.example.org", "team"};
    EXPECT_EQ(mirror.repository(OrvoCapture::SpeechModels::denoiser()),
              "DeepFilterNet/DeepFilterNet3");
    EXPECT_EQ(SpeechModelSource::itemFor(OrvoCapture::SpeechModels::denoiser()).name,
              "Noise filter \u00b7 DeepFilterNet3");
    EXPECT_EQ(SpeechModelSource::itemFor(OrvoCapture::SpeechModels::rnnoise()).name,
              "Noise filter \u00b7 RNNoise");
}

// The wanted list is asked for twice with different front-end settings. The first answer holds the
// recognizer and the chosen noise filter but not the other filter; the second, with the filter
// off, drops the denoiser.
TEST(SpeechModelRepositories, WhatIsWantedRunsHereAndFollowsTheFrontEnd) {
    OrvoUI::Model::CaptureFrontEnd frontEnd;
    frontEnd.noiseFilter = OrvoUI::Model::NoiseFilter::deepFilterNet;
    frontEnd.echoCancellation = true;
    const auto wanted = SpeechModelSource::wanted(frontEnd);
    // The list has already been narrowed to models that can run on this computer, so a caller
    // needn't filter it again before downloading.
    for (const Model& model : wanted) EXPECT_TRUE(OrvoCapture::SpeechModels::runnable(model));
    auto has = [&](const Model& model) {
        return std::find(wanted.begin(), wanted.end(), model) != wanted.end();
    };
    EXPECT_TRUE(has(OrvoCapture::SpeechModels::asr()));
    EXPECT_TRUE(has(OrvoCapture::SpeechModels::denoiser()));
    // Echo removal is on and asks for nothing.
    EXPECT_FALSE(std::any_of(wanted.begin(), wanted.end(), [](const Model& model) {
        return model.displayName() == "Echo cancellation" ||
               model.id.find("AEC") != std::string::npos;
    }));
    EXPECT_FALSE(has(OrvoCapture::SpeechModels::rnnoise()));
    frontEnd.noiseFilter = OrvoUI::Model::NoiseFilter::off;
    frontEnd.echoCancellation = false;
    const auto fewer = SpeechModelSource::wanted(frontEnd);
    EXPECT_EQ(std::count(fewer.begin(), fewer.end(), OrvoCapture::SpeechModels::denoiser()), 0);
}

// One repository on a loopback hub, with ranges small enough that the
// weights take six. The downloader reports a file's progress at each
// megabyte it reaches.
class SpeechModelDownload : public ::testing::Test {
  protected:
    // Threshold and range size are both 512 KiB, so the 3 MiB weights go in ranges and the 7-byte
    // config.json goes whole. One range at a time keeps their order fixed, which the tests that
    // cut the connection after three ranges depend on.
    SpeechModelDownload()
        : env_{{"HF_ENDPOINT", std::nullopt},
               {"HF_DOWNLOAD_RANGE_THRESHOLD", std::to_string(chunk)},
               {"HF_DOWNLOAD_RANGE_CHUNK", std::to_string(chunk)},
               {"HF_DOWNLOAD_RANGE_CONCURRENCY", "1"},
               {"HF_TOKEN", std::nullopt},
               {"HUGGING_FACE_HUB_TOKEN", std::nullopt}} {
        // This text is exactly 7 bytes long; that is the 7 in total and in the sums further down.
        hub.addFile("config.json", "{\"a\":1}", false);
        hub.addFile("weights.bin", weights);
    }

    static constexpr std::int64_t chunk = 512 * 1024;
    // 7 + 6 × 524,288 = 3,145,735 bytes, shown as 3.1 MB in a status line and as 3.2 MB where
    // needed space is rounded up.
    static constexpr std::int64_t total = 7 + 6 * chunk;
    const Model model{"kestrova/Test-Model", {"config.json", "weights.bin"}, std::nullopt};
    const std::string weights = patternBytes(6 * chunk, 7);
    FakeHub hub;
    TemporaryFolder cache;

    Repositories repositories(const std::string& owner = "kestrova") const {
        return {hub.endpoint(), owner};
    }
    // Named by the model's own id even when the files come from another owner, so changing the
    // mirror doesn't move the cache.
    fs::path folder() const { return cache.path() / model.id; }

    struct Run {
        std::vector<SpeechModelSources> reports;
        SpeechModelSources last;
    };
    // With stopAt given, the context listens to its token and a report asks for the stop as soon
    // as stopAfter bytes are reached. The empty delays make this a single try per file.
    Run run(const SpeechModelSource::Plan& plan, std::stop_source* stopAt = nullptr,
            std::int64_t stopAfter = 0) {
        auto context = AudioCommon::DownloadContext::standard(stopAt ? stopAt->get_token()
                                                                     : std::stop_token{});
        return runWith(plan, context, std::vector<std::int64_t>{}, stopAt, stopAfter);
    }
    // Lets a test bring its own context and delays. If the download throws, nothing is returned
    // and the collected reports are lost, so a test that needs them after a cancel has to collect
    // them itself.
    Run runWith(const SpeechModelSource::Plan& plan, const AudioCommon::DownloadContext& context,
                const std::optional<std::vector<std::int64_t>>& delays,
                std::stop_source* stopAt = nullptr, std::int64_t stopAfter = 0) {
        Run result;
        std::mutex lock;
        result.last = SpeechModelSource::download(
            plan, cache.path(), context,
            [&](const SpeechModelSources& sources) {
                // The lock guards the list of reports in case they come from more than one thread.
                // The stop is also requested from in here, so it takes effect in the middle of a
                // file.
                std::lock_guard guard(lock);
                result.reports.push_back(sources);
                if (stopAt && sources.bytesWritten >= stopAfter) stopAt->request_stop();
            },
            delays);
        return result;
    }
    // Uses an empty list of delays, so a listing that fails is reported at once as the entry's
    // problem. Tests of listing retries call the plan function directly with delays of their own.
    SpeechModelSource::Plan plan(const std::string& owner = "kestrova") {
        return SpeechModelSource::plan({model}, repositories(owner), cache.path(),
                                       AudioCommon::DownloadContext::standard(),
                                       std::vector<std::int64_t>{});
    }
    // Gathers the Range headers sent for the weights over the whole test, in the order the hub
    // logged them. Requests without the header are left out.
    std::vector<std::string> rangesAsked() const {
        std::vector<std::string> ranges;
        for (const auto& request : hub.requestsFor("weights.bin"))
            if (!request.range.empty()) ranges.push_back(request.range);
        return ranges;
    }

  private:
    ScopedEnv env_;
};

// The plan is made for a different owner than the model's id names, so the test also shows that
// requests go to the mirror while the files land in the model's usual folder.
TEST_F(SpeechModelDownload, ShowsTheSizeFirstThenFetchesEveryFileWithRisingFigures) {
    const auto listed = plan("mirror-team");
    ASSERT_EQ(listed.entries.size(), 1u);
    EXPECT_FALSE(listed.entries[0].problem);
    EXPECT_EQ(listed.entries[0].repository, "mirror-team/Test-Model");
    EXPECT_EQ(listed.totalBytes(), total);
    EXPECT_EQ(listed.presentBytes(), 0);

    const Run done = run(listed);
    ASSERT_FALSE(done.reports.empty());
    // Before a byte moves the whole size is known.
    EXPECT_EQ(done.reports.front().totalBytes, total);
    EXPECT_EQ(done.reports.front().bytesWritten, 0);
    EXPECT_EQ(done.reports.front().items[0].totalBytes, total);
    std::int64_t before = 0;
    // The figures may repeat but must not fall or pass the total. With one model in the plan, the
    // overall count and the item's have to agree in every report.
    for (const auto& report : done.reports) {
        EXPECT_GE(report.bytesWritten, before);
        EXPECT_LE(report.bytesWritten, total);
        EXPECT_EQ(report.bytesWritten, report.items[0].bytesWritten);
        before = report.bytesWritten;
    }
    EXPECT_EQ(done.last.bytesWritten, total);
    EXPECT_EQ(done.last.activity, SpeechModelSources::Activity::idle);
    EXPECT_EQ(done.last.items[0].state, SpeechModelItem::State::installed);
    EXPECT_EQ(done.last.items[0].result, "installed");
    EXPECT_EQ(readFile(folder() / "weights.bin"), weights);
    EXPECT_FALSE(fs::exists(folder() / ".incomplete"));
    // Six ranges, each asked once, from the mirror's account.
    EXPECT_EQ(rangesAsked().size(), 6u);
    for (const auto& request : hub.requestsFor("weights.bin"))
        EXPECT_NE(request.path.find("/mirror-team/Test-Model/resolve/"), std::string::npos);

    // A second plan counts what is already there.
    EXPECT_EQ(plan("mirror-team").presentBytes(), total);
}

// A model whose files are all in place stays shown installed while the
// list is checked (a retry notice on its row included) and while the others
// download, and counts as in place in the totals.
TEST_F(SpeechModelDownload, AModelInPlaceStaysInstalledWhileTheListIsChecked) {
    const Model inPlace{"kestrova/Other-Model", {"config.json"}, std::nullopt};
    // Put in place by hand with the same 7 bytes the hub serves for config.json, so the model
    // counts as installed without a download.
    AudioCommon::testing::writeFile(cache.path() / inPlace.id / "config.json", "{\"a\":1}");
    // The first listing, the model in place's, waits for a second try.
    hub.configure([](FakeHub::Behaviour& b) { b.listingFailuresLeft = 1; });
    std::mutex lock;
    std::vector<SpeechModelSources> checked;
    const auto listed = SpeechModelSource::plan(
        {inPlace, model}, repositories(), cache.path(), AudioCommon::DownloadContext::standard(),
        std::vector<std::int64_t>{0}, [&](const SpeechModelSources& sources) {
            const std::lock_guard guard(lock);
            checked.push_back(sources);
        });
    // Two reports are expected: the notice of the retry, and the one that takes it away again and
    // brings back "installed".
    ASSERT_EQ(checked.size(), 2u);
    EXPECT_EQ(OrvoUI::Model::detail(checked[0].items.at(0)), "Retrying in 0 s\u2026 (2 of 2)");
    EXPECT_EQ(checked[1].items.at(0).state, SpeechModelItem::State::installed);
    EXPECT_EQ(OrvoUI::Model::detail(checked[1].items.at(0)), "installed");
    ASSERT_TRUE(listed.entries.at(0).installed);
    EXPECT_FALSE(listed.entries.at(1).installed);

    const Run done = run(listed);
    for (const auto& report : done.reports) {
        EXPECT_EQ(report.items.at(0).state, SpeechModelItem::State::installed);
        EXPECT_EQ(OrvoUI::Model::detail(report.items.at(0)), "installed");
    }
    EXPECT_EQ(done.last.items.at(1).state, SpeechModelItem::State::installed);
    // The installed model's 7 bytes are part of both figures, the size and the bytes written, so
    // the display ends at its full total.
    EXPECT_EQ(done.last.totalBytes, total + 7);
    EXPECT_EQ(done.last.bytesWritten, total + 7);
}

// While a model's files arrive its setup holds the folder, so that the
// clean-up of setup files cannot take a partial file between two transfers
// or before the first of them holds its own lock.
TEST_F(SpeechModelDownload, TheSetupHoldsTheFolderWhileItsFilesArrive) {
    // The test takes the setup's lock itself to see whether it is held. A missing lock file counts
    // as not held, so a setup that never creates one fails here as well.
    const fs::path lockFile = folder() / ".incomplete/setup.lock";
    std::vector<bool> held;
    SpeechModelSource::download(plan(), cache.path(), AudioCommon::DownloadContext::standard(),
                                [&](const SpeechModelSources& sources) {
                                    // Reports before the first byte and after the last are
                                    // skipped, because the setup may not have taken the lock yet
                                    // or may have let it go already.
                                    if (sources.bytesWritten < 1 || sources.bytesWritten >= total)
                                        return;
                                    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
                                    // flock belongs to the open file description, so a second open
                                    // of the same file is refused even within one process. LOCK_NB
                                    // makes that refusal come back at once instead of blocking the
                                    // download that is reporting.
                                    held.push_back(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0);
                                    // Closing also gives up the lock if the test did get it, so a
                                    // failed check doesn't hold up the setup as well.
                                    if (fd >= 0) ::close(fd);
                                });
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(std::count(held.begin(), held.end(), false), 0);
    EXPECT_FALSE(fs::exists(folder() / ".incomplete"));
}

// After a restart, what a cut try kept is measured again from the cache for
// the listing the try stored, and Settings says it as it did in the run that
// was cut. Only a listing of the hub and repository in use counts, and only
// the files the model has.
TEST_F(SpeechModelDownload, WhatACutTryKeptIsMeasuredAgainAfterARestart) {
    namespace Details = OrvoUI::Surfaces::SettingsDetails;
    // Three ranges arrive whole and the fourth breaks off half-way, which leaves each kind of
    // remainder: a finished file, listed ranges and a partial range.
    hub.configure([](FakeHub::Behaviour& b) { b.rangesBeforeDrop = 3; });
    const auto listed = plan();
    const Run cut = run(listed);
    ASSERT_EQ(cut.last.items.at(0).state, SpeechModelItem::State::failed);
    // The text form of the plan stands for what the app stores between runs. The measurement below
    // gets nothing else from the earlier run, just this text and the cache folder.
    const std::string stored = SpeechModelSource::listingText(listed);
    const auto kept = SpeechModelSource::keptOnDisk(stored, {model}, repositories(), cache.path());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->activity, SpeechModelSources::Activity::idle);
    EXPECT_EQ(kept->totalBytes, total);
    // The small file in place, the three ranges the sidecar lists and the
    // half of the fourth that the cut left.
    const std::int64_t held = 7 + 3 * chunk + chunk / 2;
    EXPECT_EQ(kept->bytesWritten, held);
    ASSERT_EQ(kept->items.size(), 1u);
    // The state is waiting, not failed: after a restart the kept bytes are known but no try has
    // been made, while the status line still reads as it did after the cut.
    EXPECT_EQ(kept->items[0].state, SpeechModelItem::State::waiting);
    EXPECT_EQ(kept->items[0].totalBytes, total);
    EXPECT_EQ(kept->items[0].bytesWritten, held);
    OrvoUI::Model::SpeechModelStatus missing;
    missing.missing = {model.id};
    // Builds the line that Settings would show for the given figures, so that the measured ones
    // and those of the cut run can be compared as text.
    const auto status = [&](const SpeechModelSources& sources) {
        return Details::speechFiles(OrvoUI::Model::ModelSetup::idle(), missing, sources,
                                    OrvoUI::Model::LiveState::idle)
            .status;
    };
    EXPECT_EQ(status(*kept), "Not downloaded \u00b7 1.8 MB of 3.1 MB kept for the next try");
    EXPECT_EQ(status(*kept), status(cut.last));

    std::string elsewhere = stored;
    // The 13 replaced characters are the 11 of the file's name and its two quotation marks, so the
    // altered text is still valid JSON and is refused for the path it names.
    elsewhere.replace(elsewhere.find("\"weights.bin\""), 13, "\"../weights.bin\"");
    std::string otherFile = stored;
    otherFile.replace(otherFile.find("\"weights.bin\""), 13, "\"other.bin\"");
    struct Case {
        const char* name;
        std::string listed;
        Repositories repositories;
    };
    // Each case changes one thing, the text or the repositories, while the files on disk stay the
    // same. An empty answer therefore comes from the refusal and not from a lack of kept bytes.
    const Case counted[] = {
        {"another owner", stored, repositories("mirror-team")},
        {"another hub", stored, {"https://hub.orvo.test", "kestrova"}},
        {"unreadable", stored.substr(0, stored.size() / 2), repositories()},
        {"not a listing", "[1, 2]", repositories()},
        {"a path out of the folder", elsewhere, repositories()},
        {"a file the model does not have", otherFile, repositories()},
    };
    for (const Case& c : counted) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(
            SpeechModelSource::keptOnDisk(c.listed, {model}, c.repositories, cache.path()));
    }
    // With the folder gone the stored listing is still valid, but nothing is kept; that gives no
    // answer at all rather than one with zero bytes.
    fs::remove_all(folder());
    EXPECT_FALSE(SpeechModelSource::keptOnDisk(stored, {model}, repositories(), cache.path()));
}

TEST_F(SpeechModelDownload, ADroppedConnectionFailsTheEntryAndRetryResumesAtTheMissingRanges) {
    hub.configure([](FakeHub::Behaviour& b) { b.rangesBeforeDrop = 3; });
    const Run failed = run(plan());
    const SpeechModelItem& item = failed.last.items[0];
    EXPECT_EQ(item.state, SpeechModelItem::State::failed);
    EXPECT_NE(item.result.find("weights.bin"), std::string::npos) << item.result;
    EXPECT_FALSE(fs::exists(folder() / "weights.bin"));
    // More than the 7 bytes of config.json and less than the total, so part of the weights is
    // counted although the file isn't in its final place.
    const std::int64_t reached = failed.last.bytesWritten;
    EXPECT_GT(reached, 7);
    EXPECT_LT(reached, total);

    // The log keeps the first run's requests, so its length here marks where the second run's
    // begin.
    const std::size_t askedBefore = rangesAsked().size();
    // Minus one turns the dropping off; the hub then serves any number of ranges.
    hub.configure([](FakeHub::Behaviour& b) { b.rangesBeforeDrop = -1; });
    const auto again = plan();
    const Run resumed = run(again);
    EXPECT_EQ(resumed.last.items[0].state, SpeechModelItem::State::installed);
    EXPECT_EQ(readFile(folder() / "weights.bin"), weights);
    // The three ranges that arrived whole are not asked for again.
    const auto ranges = rangesAsked();
    std::vector<std::string> second(ranges.begin() + static_cast<long>(askedBefore), ranges.end());
    EXPECT_EQ(second.size(), 6u - 3u);
    // Range ends are inclusive, so the first 524,288 bytes are 0-524287. These three are the
    // ranges that were complete before the cut.
    for (const char* kept : {"bytes=0-524287", "bytes=524288-1048575", "bytes=1048576-1572863"})
        EXPECT_EQ(std::count(second.begin(), second.end(), kept), 0) << kept;
    // The resumed run starts its figures from what was kept.
    EXPECT_GE(resumed.reports.front().bytesWritten, 7);
    EXPECT_EQ(resumed.last.bytesWritten, total);
}

TEST_F(SpeechModelDownload, AWrongDigestIsNamedAndLeavesNoFile) {
    // The hub now lists the hash of other content while it still serves the true weights, so the
    // transfer finishes and the check of the whole file is what fails.
    hub.setListedSha256("weights.bin", sha256Hex("something else"));
    const Run done = run(plan());
    EXPECT_EQ(done.last.items[0].state, SpeechModelItem::State::failed);
    EXPECT_EQ(done.last.items[0].result, "wrong hash: weights.bin");
    EXPECT_FALSE(fs::exists(folder() / "weights.bin"));
}

TEST_F(SpeechModelDownload, FilesTheRepositoryLacksAndAnUnreachableHubAreTheEntrysProblem) {
    // The hub has config.json but no tokenizer.json. One absent file makes the whole entry a
    // problem, and its size then counts as 0 even though the other file was listed.
    const Model other{"kestrova/Other", {"config.json", "tokenizer.json"}, std::nullopt};
    const auto listed = SpeechModelSource::plan({other}, repositories(), cache.path(),
                                                AudioCommon::DownloadContext::standard());
    ASSERT_TRUE(listed.entries[0].problem);
    EXPECT_EQ(*listed.entries[0].problem, "not in kestrova/Other: tokenizer.json");
    EXPECT_EQ(listed.totalBytes(), 0);

    hub.configure([](FakeHub::Behaviour& b) {
        // One failure is enough, because the fixture's plan tries once. The next listing would
        // succeed again.
        b.listingFailuresLeft = 1;
        b.listingStatus = 500;
    });
    const auto refused = plan();
    ASSERT_TRUE(refused.entries[0].problem);
    EXPECT_EQ(*refused.entries[0].problem, "kestrova/Test-Model: server error 500");

    // Downloading a refused plan turns its problem into a failed item and sends no request for the
    // weights.
    const Run shown = run(refused);
    EXPECT_EQ(shown.last.items[0].state, SpeechModelItem::State::failed);
    EXPECT_TRUE(hub.requestsFor("weights.bin").empty());

    // Nothing is expected to listen on port 1 of this computer, so the connection is refused
    // straight away. The message names the host and not the repository, since the hub as a whole
    // can't be reached.
    const auto closed = SpeechModelSource::plan(
        {model}, {"http://127.0.0.1:1", "kestrova"}, cache.path(),
        AudioCommon::DownloadContext::standard(), std::vector<std::int64_t>{});
    ASSERT_TRUE(closed.entries[0].problem);
    EXPECT_EQ(*closed.entries[0].problem, "no connection to http://127.0.0.1:1");

    // Where every answer is a network's sign-in page, the list meets it first.
    hub.configure([](FakeHub::Behaviour& b) { b.webPageListing = true; });
    const auto signIn = plan();
    ASSERT_TRUE(signIn.entries[0].problem);
    EXPECT_EQ(*signIn.entries[0].problem,
              "kestrova/Test-Model: the network answered with a web page instead of the file "
              "list (a sign-in page of this network?)");
}

TEST_F(SpeechModelDownload, CancelStopsMidFileAndKeepsWhatArrivedForTheNextRun) {
    std::stop_source stop;
    const auto listed = plan();
    // The stop is asked for at the first report of at least 7 + 2 × 524,288 = 1,048,583 bytes,
    // which falls inside the weights. Fewer than six ranges have been requested by then.
    EXPECT_THROW(run(listed, &stop, 7 + 2 * chunk), platform::CancellationError);
    EXPECT_FALSE(fs::exists(folder() / "weights.bin"));
    const std::size_t asked = rangesAsked().size();
    EXPECT_LT(asked, 6u);

    const Run resumed = run(plan());
    EXPECT_EQ(resumed.last.items[0].state, SpeechModelItem::State::installed);
    EXPECT_EQ(readFile(folder() / "weights.bin"), weights);
    // The second run must ask for fewer than six ranges too; six would mean that it started over
    // and that the cancel had thrown away what arrived.
    EXPECT_LT(rangesAsked().size() - asked, 6u);
}

// Progress counts ranges in flight in steps; after a stop the figures say
// what stayed on disk for the next run, the bytes of the cut range included.
TEST_F(SpeechModelDownload, CancelShowsWhatItKept) {
    // The first range sends half, then nothing until the hub ends.
    hub.configure([](FakeHub::Behaviour& b) { b.stallRanges = true; });
    const auto listed = plan();
    std::stop_source stop;
    std::mutex lock;
    std::vector<SpeechModelSources> reports;
    // The download blocks on the stalled range, so it runs on its own thread while the test waits
    // for the stall and then cancels. The reports are collected here because the exception leaves
    // no result to return.
    auto cancelled = std::async(std::launch::async, [&] {
        EXPECT_THROW(
            SpeechModelSource::download(
                listed, cache.path(), AudioCommon::DownloadContext::standard(stop.get_token()),
                [&](const SpeechModelSources& sources) {
                    std::lock_guard guard(lock);
                    reports.push_back(sources);
                },
                std::vector<std::int64_t>{}),
            platform::CancellationError);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the hub to say that a request is stalled before cancelling, so the stop falls
    // inside a range. The time limit keeps a download that never gets there from hanging the test.
    while (hub.stalledRequests() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(hub.stalledRequests(), 1);
    // Let the half that was sent arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
    // Waits until the download has unwound, so that the sidecar and the reports are final before
    // they are read.
    cancelled.get();

    const fs::path staging = folder() / ".incomplete" /
                             AudioCommon::HuggingFaceDownloader::stagingFileName("weights.bin");
    // The sidecar next to the staging file records what is on disk. The second element of its one
    // partial entry is the number of bytes held of the range that was cut.
    const auto sidecar = nlohmann::json::parse(readFile(staging.string() + ".chunks"));
    ASSERT_EQ(sidecar["partial"].size(), 1u);
    const std::int64_t kept = sidecar["partial"][0][1].get<std::int64_t>();
    EXPECT_GT(kept, 0);
    std::lock_guard guard(lock);
    ASSERT_FALSE(reports.empty());
    // The last report must equal the small file plus the bytes the sidecar lists. A figure left
    // over from progress in flight would differ from what the next run finds.
    EXPECT_EQ(reports.back().bytesWritten, 7 + kept);
    EXPECT_EQ(reports.back().items[0].bytesWritten, 7 + kept);
}

TEST_F(SpeechModelDownload, EachFailureNamesItsCause) {
    // behave changes the hub before the listing, and setUp changes the context or the plan after
    // it. That is how a case can fail in the transfer although the listing went well.
    struct Case {
        const char* name;
        std::function<void(FakeHub::Behaviour&)> behave;
        std::function<void(AudioCommon::DownloadContext&, SpeechModelSource::Plan&)> setUp;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"server error",
         [](FakeHub::Behaviour& b) { b.statusForPath["weights.bin"] = 503; },
         {},
         "weights.bin: server error 503"},
        {"not on the hub",
         [](FakeHub::Behaviour& b) { b.statusForPath["weights.bin"] = 404; },
         {},
         "weights.bin: not found on the hub"},
        {"rate limited",
         [](FakeHub::Behaviour& b) { b.statusForPath["weights.bin"] = 429; },
         {},
         "weights.bin: the hub is limiting downloads"},
        {"sign-in page for a whole file",
         [](FakeHub::Behaviour& b) { b.webPageFiles = {"config.json"}; },
         {},
         "config.json: the network answered with a web page instead of the file (a sign-in "
         "page of this network?)"},
        {"sign-in page for a ranged file",
         [](FakeHub::Behaviour& b) { b.webPageFiles = {"weights.bin"}; },
         {},
         "weights.bin: the network answered with a web page instead of the file (a sign-in "
         "page of this network?)"},
        {"no connection",
         {},
         [](AudioCommon::DownloadContext&, SpeechModelSource::Plan& plan) {
             // The listing has already come from the loopback hub; just the files are now sought
             // at an address with no server, so the item says "no connection" without naming a
             // file.
             plan.host = "http://127.0.0.1:1";
         },
         "no connection"},
        {"past the listed size",
         [](FakeHub::Behaviour& b) { b.endlessWholeFiles = {"config.json"}; },
         {},
         "config.json: the server sent more than the listed size"},
        {"silence", [](FakeHub::Behaviour& b) { b.stallWholeFiles = {"config.json"}; },
         [](AudioCommon::DownloadContext& context, SpeechModelSource::Plan&) {
             // A tenth of a second without data counts as silence here, which keeps the case
             // short.
             context.limits.idleSeconds = 0.1;
         },
         "config.json: the server stopped sending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty folder; files left by an earlier case would be taken as
        // present and the failure under test might not be reached.
        fs::remove_all(folder());
        hub.configure([&](FakeHub::Behaviour& b) {
            b = {};
            // A case may leave either hook empty, and calling an empty std::function throws, so
            // both are tested first.
            if (c.behave) c.behave(b);
        });
        auto listed = plan();
        auto context = AudioCommon::DownloadContext::standard();
        if (c.setUp) c.setUp(context, listed);
        const Run done = runWith(listed, context, std::vector<std::int64_t>{});
        const SpeechModelItem& item = done.last.items[0];
        EXPECT_EQ(item.state, SpeechModelItem::State::failed);
        EXPECT_EQ(item.result, c.result);
        EXPECT_FALSE(fs::exists(folder() / "weights.bin"));
        // When config.json is the file that fails it must not be left in place either. In the
        // cases about the weights it may have arrived, so it isn't checked there.
        if (c.result.starts_with("config.json")) {
            EXPECT_FALSE(fs::exists(folder() / "config.json"));
        }
        EXPECT_FALSE(fs::exists(folder() / ".incomplete"));
    }
}

TEST_F(SpeechModelDownload, TooLittleRoomForThePlanFetchesNothing) {
    // The plan needs some 3 MB, shown as the tenth of a MB it rounds up to.
    auto context = AudioCommon::DownloadContext::standard();
    std::vector<fs::path> asked;
    // Replaces the look at the real disk and notes which path was asked about. The answer of
    // 50,000 bytes is the "50 KB free" in the message.
    context.freeSpace = [&](const fs::path& path) {
        asked.push_back(path);
        return std::int64_t{50'000};
    };
    const Run done = runWith(plan(), context, std::vector<std::int64_t>{});
    EXPECT_EQ(done.last.items[0].state, SpeechModelItem::State::failed);
    // 3,145,735 bytes are 3.146 MB, and the need is rounded up to 3.2 so that the user isn't told
    // to free slightly too little.
    EXPECT_EQ(done.last.items[0].result, "Not enough free space: 3.2 MB needed, 50 KB free");
    EXPECT_EQ(done.last.activity, SpeechModelSources::Activity::idle);
    EXPECT_EQ(hub.requestsFor("weights.bin").size() + hub.requestsFor("config.json").size(), 0u);
    ASSERT_FALSE(asked.empty());
    // Space is asked for at the cache's root, because the model's folder doesn't exist yet and
    // must not be created by a refusal.
    EXPECT_EQ(asked.front(), cache.path());
    EXPECT_FALSE(fs::exists(folder()));
}

// A model already in place needs no room: the refusal leaves it shown
// installed, not failed for want of space.
TEST_F(SpeechModelDownload, TooLittleRoomLeavesTheModelsInPlaceInstalled) {
    SpeechModelSource::Plan listed = plan();
    // Copies the entry and marks it as complete, so the plan holds one finished and one missing
    // model of equal size. The need stays at 3.2 MB, the same as for one model, so the finished
    // one adds nothing to it.
    SpeechModelSource::Plan::Entry inPlace = listed.entries.front();
    inPlace.installed = true;
    inPlace.present = inPlace.bytes();
    listed.entries.insert(listed.entries.begin(), inPlace);
    auto context = AudioCommon::DownloadContext::standard();
    context.freeSpace = [](const fs::path&) { return std::int64_t{50'000}; };
    const Run done = runWith(listed, context, std::vector<std::int64_t>{});
    ASSERT_EQ(done.last.items.size(), 2u);
    EXPECT_EQ(done.last.items[0].state, SpeechModelItem::State::installed);
    EXPECT_EQ(done.last.items[0].result, "installed");
    EXPECT_EQ(done.last.items[1].state, SpeechModelItem::State::failed);
    EXPECT_EQ(done.last.items[1].result, "Not enough free space: 3.2 MB needed, 50 KB free");
}

// A hub that limits downloads names when to come back; the pause shown is
// that one, within a cap, not the fixed one.
TEST_F(SpeechModelDownload, ARateLimitWaitsAsLongAsTheHubAsks) {
    struct Case {
        const char* retryAfter;
        std::vector<double> pauses;
        std::vector<std::string> shown;
    };
    // The header may give seconds or a date. 120 is used as it stands, a date in 2100 is cut to
    // the cap of 300, and a text that is neither falls back to the app's 10 and 30.
    const Case cases[] = {
        {"120",
         {120, 120},
         {"Retrying in 120 s\u2026 (2 of 3)", "Retrying in 120 s\u2026 (3 of 3)"}},
        {"Fri, 01 Jan 2100 00:00:00 GMT",
         {300, 300},
         {"Retrying in 300 s\u2026 (2 of 3)", "Retrying in 300 s\u2026 (3 of 3)"}},
        {"after lunch",
         {10, 30},
         {"Retrying in 10 s\u2026 (2 of 3)", "Retrying in 30 s\u2026 (3 of 3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retryAfter);
        fs::remove_all(folder());
        hub.configure([&](FakeHub::Behaviour& b) {
            b = {};
            b.statusForPath["weights.bin"] = 429;
            b.retryAfterForPath["weights.bin"] = c.retryAfter;
        });
        auto clock = std::make_shared<platform::ManualClock>();
        auto context = AudioCommon::DownloadContext::standard();
        context.clock = clock;
        const auto listed = plan();
        const testing::PausedRun run =
            testing::runThroughPauses(*clock, c.pauses, [&](const SpeechModelSource::Report& r) {
                return SpeechModelSource::download(listed, cache.path(), context, r, std::nullopt);
            });
        ASSERT_TRUE(run.done);
        EXPECT_EQ(run.shown, c.shown);
        EXPECT_DOUBLE_EQ(clock->now(), c.pauses[0] + c.pauses[1]);
        EXPECT_EQ(run.done->items[0].result, "weights.bin: the hub is limiting downloads");
    }
}

// While a try pauses, its item counts the seconds down on the downloads'
// clock rather than showing the pause it started with.
TEST_F(SpeechModelDownload, TheRetryNoticeCountsDown) {
    hub.configure([](FakeHub::Behaviour& b) { b.statusForPath["weights.bin"] = 503; });
    auto clock = std::make_shared<platform::ManualClock>();
    auto context = AudioCommon::DownloadContext::standard();
    context.clock = clock;
    const auto listed = plan();
    std::mutex lock;
    std::vector<std::string> shown;
    // The download sleeps on the manual clock and would block this thread for good, so it runs on
    // another one while the loop below moves the time.
    auto running = std::async(std::launch::async, [&] {
        return SpeechModelSource::download(
            listed, cache.path(), context,
            [&](const SpeechModelSources& sources) {
                const std::string& line = sources.items[0].result;
                const std::lock_guard guard(lock);
                // Keeps lines that start with "Retrying" and skips a repeat of the last one, so
                // several reports within the same second count once.
                if (line.rfind("Retrying", 0) == 0 && (shown.empty() || shown.back() != line))
                    shown.push_back(line);
            },
            std::vector<std::int64_t>{3});
    });
    // Once the pause is told, its seconds pass one at a time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The future is polled for a millisecond at a time. The limit is in real time, because the
    // manual clock stands still when something goes wrong.
    while (running.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        bool told = false;
        {
            const std::lock_guard guard(lock);
            told = !shown.empty();
        }
        // Time moves on by one second, and only once a sleeper is waiting on the clock. Moving it
        // earlier could skip a second of the countdown, and the list of lines would then have a
        // gap.
        if (told && clock->waitForSleepers(1, std::chrono::milliseconds(20))) clock->advance(1);
    }
    ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const SpeechModelSources done = running.get();
    EXPECT_EQ(shown, (std::vector<std::string>{"Retrying in 3 s\u2026 (2 of 2)",
                                               "Retrying in 2 s\u2026 (2 of 2)",
                                               "Retrying in 1 s\u2026 (2 of 2)"}));
    EXPECT_EQ(done.items[0].result, "weights.bin: server error 503");
    // One request for the first try and one for the retry: a single delay makes two tries.
    EXPECT_EQ(hub.requestsFor("weights.bin").size(), 2u);
}

// The list is tried as the files are: a hub that limits downloads or fails
// is asked again after the pause it names (within the cap) or the app's own,
// one that says the repository is not there is not.
TEST_F(SpeechModelDownload, TheListIsTriedAgainAsTheFilesAre) {
    struct Case {
        const char* name;
        int status;
        std::optional<std::string> retryAfter;
        // How many listings the hub refuses before it answers normally. Three use up the three
        // tries; one or two leave a later try to succeed.
        int failures;
        std::vector<std::int64_t> pauses;
        std::optional<std::string> problem;
    };
    // The wanted pauses show which rule applies: 42 as asked, 86400 cut to 300, and 10 where no
    // wait was named. The 404 has three failures ready, yet no pause is expected because it isn't
    // tried again.
    const Case cases[] = {
        {"limited, asked to wait", 429, "42", 1, {42}, std::nullopt},
        {"limited, past the cap", 429, "86400", 2, {300, 300}, std::nullopt},
        {"failing", 503, std::nullopt, 1, {10}, std::nullopt},
        {"limited after the last try",
         429,
         "5",
         3,
         {5, 5},
         "kestrova/Test-Model: the hub is limiting downloads"},
        {"not there", 404, std::nullopt, 3, {}, "kestrova/Test-Model: not found on the hub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub.configure([&](FakeHub::Behaviour& b) {
            b = {};
            b.listingFailuresLeft = c.failures;
            b.listingStatus = c.status;
            b.listingRetryAfter = c.retryAfter;
        });
        // The hub counts listings over the whole test, so the case works with the difference.
        const int listingsBefore = hub.listingRequests();
        auto clock = std::make_shared<platform::ManualClock>();
        auto context = AudioCommon::DownloadContext::standard();
        context.clock = clock;
        std::mutex lock;
        std::vector<std::int64_t> told;
        // The notices give the length of each pause in seconds, which the loop below needs in
        // order to move the clock by the right amount. The reports give just the text shown.
        context.onRetry = [&](const AudioCommon::RetryNotice& notice) {
            const std::lock_guard guard(lock);
            told.push_back(notice.delaySeconds);
        };
        // What the rows show meanwhile: the item's line while a pause lasts.
        std::vector<std::string> shown;
        const SpeechModelSource::Report report = [&](const SpeechModelSources& sources) {
            const std::lock_guard guard(lock);
            EXPECT_EQ(sources.activity, SpeechModelSources::Activity::measuring);
            shown.push_back(sources.items.at(0).result);
        };
        auto running = std::async(std::launch::async, [&] {
            // No delays given: the app's own few.
            return SpeechModelSource::plan({model}, repositories(), cache.path(), context,
                                           std::nullopt, report);
        });
        // Each pause is let pass once told: only then is the one sleeper the
        // pause rather than a try's stall guard.
        std::size_t resumed = 0;
        // Goes on until the plan is ready or half a minute of real time has gone by, so a pause
        // that is never told ends in a failed check and not in a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (running.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            std::optional<std::int64_t> pause;
            {
                const std::lock_guard guard(lock);
                // resumed counts the pauses already let pass, so the next one is taken by its
                // place in the list and none is passed twice.
                if (told.size() > resumed) pause = told[resumed];
            }
            if (!pause || !clock->waitForSleepers(1, std::chrono::milliseconds(20))) continue;
            clock->advance(static_cast<double>(*pause));
            ++resumed;
        }
        ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const auto listed = running.get();
        EXPECT_EQ(told, c.pauses);
        if (!c.pauses.empty()) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(),
                      "Retrying in " + std::to_string(c.pauses.front()) + " s\u2026 (2 of 3)");
            // A list that came, or failed for good, puts its notice away.
            EXPECT_EQ(shown.back(), "");
        } else {
            EXPECT_TRUE(shown.empty());
        }
        // One listing more than there were pauses; for the 404 that is a single request.
        EXPECT_EQ(hub.listingRequests() - listingsBefore, static_cast<int>(c.pauses.size()) + 1);
        EXPECT_EQ(listed.entries[0].problem, c.problem);
        if (!c.problem) {
            EXPECT_EQ(listed.totalBytes(), total);
        }
    }
}

TEST_F(SpeechModelDownload, RetriesAreFewAndShownInTheItem) {
    // Set before the plan is made, which still succeeds because the status applies to the file's
    // path and not to the listing.
    hub.configure([](FakeHub::Behaviour& b) { b.statusForPath["weights.bin"] = 503; });
    auto clock = std::make_shared<platform::ManualClock>();
    auto context = AudioCommon::DownloadContext::standard();
    context.clock = clock;
    const auto listed = plan();
    const testing::PausedRun run =
        testing::runThroughPauses(*clock, {10, 30}, [&](const SpeechModelSource::Report& report) {
            // No delays given: the app's own few.
            return SpeechModelSource::download(listed, cache.path(), context, report, std::nullopt);
        });
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.shown, (std::vector<std::string>{"Retrying in 10 s\u2026 (2 of 3)",
                                                   "Retrying in 30 s\u2026 (3 of 3)"}));
    EXPECT_EQ(run.done->items[0].result, "weights.bin: server error 503");
    EXPECT_DOUBLE_EQ(clock->now(), 40.0);
    // Three tries, each listing the repository once.
    EXPECT_EQ(hub.listingRequests(), 1 + 3);
}

// A cut in one file of a model uses one of that file's tries, not one of
// the model's: a model of three files each cut once arrives, and its row
// counts each file's own tries.
TEST_F(SpeechModelDownload, EachFileHasItsOwnTries) {
    // Has the fixture model's id but three small files. At 4096 bytes or less they stay under the
    // range threshold and are fetched whole, which is the kind of transfer cut below.
    const Model several{"kestrova/Test-Model", {"config.json", "a.bin", "b.bin"}, std::nullopt};
    hub.addFile("a.bin", patternBytes(4096, 3), false);
    hub.addFile("b.bin", patternBytes(4096, 4), false);
    const auto listed = SpeechModelSource::plan({several}, repositories(), cache.path(),
                                                AudioCommon::DownloadContext::standard(),
                                                std::vector<std::int64_t>{});
    ASSERT_FALSE(listed.entries.at(0).problem);
    // Each file is cut once and then served. Three cuts would use up the three tries if the
    // model's files shared them, and the download would fail.
    hub.configure([](FakeHub::Behaviour& b) {
        b.wholeDropsForPath = {{"config.json", 1}, {"a.bin", 1}, {"b.bin", 1}};
    });
    // Two delays of 0 allow three tries per file without waiting.
    const Run done =
        runWith(listed, AudioCommon::DownloadContext::standard(), std::vector<std::int64_t>{0, 0});
    std::vector<std::string> shown;
    // Reduces the reports to the changes of the line: a notice is kept once, and the first other
    // line after it is noted as an empty string. Three pairs of "2 of 3" and empty show that the
    // count starts again with each file.
    for (const SpeechModelSources& report : done.reports) {
        const std::string& line = report.items.at(0).result;
        if (line.rfind("Retrying", 0) == 0 && (shown.empty() || shown.back() != line))
            shown.push_back(line);
        else if (line.rfind("Retrying", 0) != 0 && !shown.empty() && shown.back() != "")
            shown.push_back("");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Retrying in 0 s\u2026 (2 of 3)", "",
                                               "Retrying in 0 s\u2026 (2 of 3)", "",
                                               "Retrying in 0 s\u2026 (2 of 3)", ""}));
    EXPECT_EQ(done.last.items.at(0).state, SpeechModelItem::State::installed);
    EXPECT_EQ(done.last.items.at(0).result, "installed");
    // Two requests per file, the cut one and the one that completed it.
    for (const char* file : {"config.json", "a.bin", "b.bin"})
        EXPECT_EQ(hub.requestsFor(file).size(), 2u) << file;
}

// A proxy that turns the tunnel down does so for every file on the host, and
// does not change its mind between tries.
TEST_F(SpeechModelDownload, AProxysRefusalNamesTheHostAndIsNotTriedAgain) {
    for (const auto& c : platform::http::testing::proxyRefusals) {
        SCOPED_TRACE(c.status);
        platform::http::testing::ConnectProxy proxy(1, c.status);
        // The proxy is set for https alone and the exceptions are cleared, so requests to the
        // https host have to go through it. The variables are restored at the end of each round,
        // before the next proxy is used.
        ScopedEnv env{{"https_proxy", proxy.url()},
                      {"HTTPS_PROXY", std::nullopt},
                      {"no_proxy", std::nullopt},
                      {"NO_PROXY", std::nullopt}};
        // Called with the app's own delays, which would wait on a real clock if the refusal were
        // retried.
        const auto probed =
            SpeechModelSource::plan({model}, {"https://hub.orvo.test", "kestrova"}, cache.path(),
                                    AudioCommon::DownloadContext::standard());
        ASSERT_TRUE(probed.entries[0].problem);
        const std::string row = std::string("https://hub.orvo.test: ") + c.reason;
        EXPECT_EQ(*probed.entries[0].problem, row);
        // Taken after the listing's attempt, so that the download's own attempts can be counted
        // from here.
        const std::size_t probes = proxy.requestLines().size();

        auto listed = plan();
        // The plan was listed on the loopback hub and is then pointed at the host behind the
        // proxy. This brings the refusal into the file transfer instead of the listing.
        listed.host = "https://hub.orvo.test";
        auto clock = std::make_shared<platform::ManualClock>();
        auto context = AudioCommon::DownloadContext::standard();
        context.clock = clock;
        const testing::PausedRun run =
            testing::runThroughPauses(*clock, {}, [&](const SpeechModelSource::Report& report) {
                return SpeechModelSource::download(listed, cache.path(), context, report,
                                                   std::nullopt);
            });
        ASSERT_TRUE(run.done);
        EXPECT_TRUE(run.shown.empty());
        EXPECT_EQ(run.done->items[0].state, SpeechModelItem::State::failed);
        EXPECT_EQ(run.done->items[0].result, row);
        // The model has two files, yet the proxy sees just one more request: after its refusal
        // neither another try nor the second file is attempted.
        EXPECT_EQ(proxy.requestLines().size(), probes + 1);
    }
}

}  // namespace
}  // namespace Orvo
