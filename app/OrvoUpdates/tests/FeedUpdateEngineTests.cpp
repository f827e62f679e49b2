/*
 * Runs the real FeedUpdateEngine beneath a FeedAppUpdater, from the check to the replaced
 * application on disk. The service fake offers build 42 and serves the feed, a second loopback
 * server hands out the zip packages, and the application being replaced is a tree in a temporary
 * folder. A test puts up its packages and feed first, then calls checkAndInstall(), whose settle()
 * carries the cycle to its end. Feed and packages are guarded by mutexes, since the servers read
 * them on other threads.
 */
#include "OrvoUpdates/FeedAppUpdater.h"
#include "OrvoUpdates/FeedUpdateEngine.h"

#include "UpdaterTestSupport.h"
#include "UpdatesServiceFake.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include "Crypto/Crypto.h"
#include "Updates/InstallSwap.h"
#include "Updates/testing/UpdateFixtures.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>

using namespace OrvoUpdates;
using namespace update_fixtures;
using OrvoUI::Model::AppUpdateStatus;
using OrvoUI::Model::InstallPhase;
using OrvoUpdates::testing::jsonAnswer;
using OrvoUpdates::testing::ScriptedAnswer;
using Topic = OrvoUI::Model::AppUpdater::Topic;

namespace {

constexpr const char* cycleSecretQuery = "sig=cycle-s3cr3t";

// Offline or not, as the test says.
class SwitchedNetworkPath final : public NetworkPath {
  public:
    bool reportsNoConnection() const override { return offline; }
    // Atomic because the test sets it on its own thread while the engine may ask from a worker.
    std::atomic<bool> offline{false};
};

// The packages on 127.0.0.1, each request's target recorded; a package can
// be cut off after half its announced length.
class PackageServer {
  public:
    PackageServer() {
        server_.server().Get("/packages/(.*)", [this](const httplib::Request& request,
                                                      httplib::Response& response) {
            // Body and switch are copied under the lock and sent after it is released, so a later
            // put() cannot change an answer that is still being sent.
            std::string body;
            bool truncate = false;
            {
                std::lock_guard lock(mutex_);
                // Recorded before the lookup, so a request for an unknown package shows up too.
                // The target keeps its query, while matches[1] below is the bare name.
                targets_.push_back(request.target);
                const auto found = packages_.find(request.matches[1]);
                if (found == packages_.end()) {
                    response.status = 404;
                    return;
                }
                body = found->second;
                truncate = truncate_;
            }
            // The full size is still announced. A package of 1000 bytes is cut at 500, and the
            // client is left waiting for the rest when the provider gives up.
            const std::size_t sent = truncate ? body.size() / 2 : body.size();
            response.set_content_provider(
                body.size(), "application/zip",
                [body, sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    // Returning false makes the server drop the connection, which is how the
                    // client learns that the body is incomplete.
                    if (offset >= sent) return false;
                    // Small blocks give the client several chances to report progress: the 65536
                    // bytes of noise in a package alone take at least 4 blocks of 16384.
                    const std::size_t block = std::min({length, sent - offset, std::size_t{16384}});
                    sink.write(body.data() + offset, block);
                    return true;
                });
        });
    }

    void put(const std::string& name, std::string bytes) {
        std::lock_guard lock(mutex_);
        packages_[name] = std::move(bytes);
    }
    // Holds for every package until it is switched off again, so a loop over cases has to set it
    // each time.
    void truncate(bool on) {
        std::lock_guard lock(mutex_);
        truncate_ = on;
    }
    std::vector<std::string> targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    // A link as the service hands it out: https, which the test's transport
    // takes to this plain loopback server.
    std::string secureURL(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(server_.port()) + path;
    }
    // A plain http address, used for the links inside the feed. It lets a test tell the feed's
    // link from the signed one.
    std::string url(const std::string& path) const { return server_.url(path); }

  private:
    platform::http::testing::LoopbackServer server_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> packages_;
    std::vector<std::string> targets_;
    bool truncate_ = false;
};

// What the feed claims about a package, which may differ from what the server sends. An empty
// signature leaves the attribute out of the item.
struct FeedEntry {
    std::int64_t build;
    std::string version;
    std::string url;
    std::uint64_t length;
    std::string signature;
};

class FeedUpdateEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The digest is taken before anything can touch the tree, so a refused install can be
        // shown to have left it as it was.
        writeLiveTree(live, 41);
        liveDigest = treeDigest(live);
        service.loopback().server().Get(
            "/v1/app/appcast.xml", [this](const httplib::Request&, httplib::Response& response) {
                // Guards the feed text and the request count together; serveFeed() may swap the
                // text between two requests.
                std::lock_guard lock(feedMutex);
                ++feedRequests;
                response.set_content(feed, "application/rss+xml");
            });
    }

    void TearDown() override {
        // The order matters: the updater goes first, then the work it left behind runs while the
        // executor and both servers still exist, and the logs are searched once nothing more can
        // write to them.
        updater.reset();
        settle();
        OrvoUpdates::testing::expectNoLogLineHolds(logs, cycleSecretQuery);
    }

    // A signed package of `build`; its file on the package server under
    // `name`. A stored file of noise makes it several of the server's
    // blocks whatever the test program compresses to, so that a download
    // reports progress between its start and its end.
    std::string package(std::int64_t build, const std::string& version) {
        const fs::path path = folder / ("package-" + std::to_string(build) + ".zip");
        auto entries = appEntries(build, version);
        std::string noise(64 * 1024, '\0');
        // Seeded with the build number, so a build gets the same noise on each run and two builds
        // get different noise.
        std::mt19937 bits(static_cast<std::uint32_t>(build));
        for (char& byte : noise) byte = static_cast<char>(bits());
        entries.push_back({"Orvo.app/share/noise.bin", noise, S_IFREG | 0644, false});
        writeZip(path, entries);
        return readAll(path);
    }
    std::string signatureOf(const std::string& bytes) {
        // The key signs a file and not a string, so the bytes take a detour through the disk. The
        // name differs from those package() uses, so no package is overwritten.
        const fs::path path = folder / "to-sign.zip";
        writeAll(path, bytes);
        return key.sign(path);
    }

    // The values go into the XML unescaped, so none may hold a quote, an ampersand or an angle
    // bracket. The text is put together first and the lock is held just for the swap.
    void serveFeed(const std::vector<FeedEntry>& entries) {
        std::string items;
        for (const auto& e : entries) {
            items += "<item><title>Orvo " + e.version + "</title><orvo:build>" +
                     std::to_string(e.build) + "</orvo:build><orvo:version>" + e.version +
                     "</orvo:version><enclosure url=\"" + e.url + "\" length=\"" +
                     std::to_string(e.length) + "\" type=\"application/zip\"" +
                     (e.signature.empty() ? "" : " orvo:signature=\"" + e.signature + "\"") +
                     "/></item>";
        }
        std::lock_guard lock(feedMutex);
        feed =
            "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:orvo=\"urn:orvo:update:1\">"
            "<channel><title>Orvo</title>" +
            items + "</channel></rss>";
    }

    void makeUpdater() {
        FeedUpdateEngine::Options options;
        // The engine has to share the updater's executor, or settle() would not drive its work.
        // Key and build are likewise given twice, here and in the bundle below, and must agree.
        options.executor = &executor;
        options.publicKey = key.publicKey;
        options.currentBuild = 41;
        options.channel = "beta";
        options.system = SystemVersion{15, 0, 0};
        options.stateFolder = folder / "state";
        // Notes the executable and starts nothing, so a finished install can be seen without a new
        // process.
        options.relaunch = [this](const std::filesystem::path& executable) {
            relaunched.push_back(executable);
        };
        options.networkPath = networkPath;
        // The function may be copied along with the options, so the client is held by a shared
        // pointer and its copies use the same one.
        options.send = [this, client = std::make_shared<platform::http::Client>()](
                           const platform::http::Request& request,
                           const platform::http::StreamHandler& handler, std::stop_token stop) {
            // Runs before the address is rewritten, so a fault sees the URL that the engine asked
            // for.
            if (fault) fault(request);
            platform::http::Request plain = request;
            if (plain.url.starts_with("https://127.0.0.1:")) plain.url.replace(0, 5, "http");
            return client->send(plain, handler, stop);
        };
        FeedAppUpdater::Dependencies dependencies;
        // The updater has a path of its own that stays online. The switched one reaches the engine
        // alone, so going offline touches the install and not the check before it.
        dependencies.networkPath = std::make_shared<OrvoUpdates::testing::OnlineNetworkPath>();
        dependencies.makeEngine = feedUpdateEngineFactory(options);
        dependencies.now = [] { return 1'791'878'400.0; };
        dependencies.system = [] { return SystemVersion{15, 0, 0}; };
        dependencies.requestTimeout = 5;
        updater = std::make_unique<FeedAppUpdater>(
            executor, service.edgeURL(),
            AppBundle{{{"CFBundleShortVersionString", std::string("1.1.0")},
                       {"CFBundleVersion", std::string("41")},
                       {"OrvoChannel", std::string("beta")},
                       {"OrvoUpdatesPublicKey", platform::crypto::base64(key.publicKey)}},
                      live},
            std::make_shared<OrvoUI::Model::MemorySettings>(), std::move(dependencies));
        QObject::connect(updater.get(), &FeedAppUpdater::changed, [this](Topic topic) {
            if (topic == Topic::status) statuses.push_back(updater->status());
        });
        updater->setDownloadAuthorization(
            []() -> QCoro::Task<std::optional<std::string>> { co_return "token"; });
    }

    // A new updater whose user check found build 42 offered by the
    // service, its signed link on the package server.
    void findOffer() {
        makeUpdater();
        service.scriptCheck({jsonAnswer(R"({"update_available":true,"latest":{"version":"1.5.0",)"
                                        R"("build":42,"url":")" +
                                        service.releaseURL() + "\"}}")});
        // Scripted together with the check, since the HEAD is not sent until a test installs the
        // offer.
        service.scriptRelease({ScriptedAnswer{307, "", {{"Location", signedURL()}}, false}});
        updater->checkForUpdates();
        settle();
    }

    // That offer, installed.
    void checkAndInstall() {
        findOffer();
        ASSERT_EQ(updater->status(), AppUpdateStatus::available("1.5.0", 42));
        // Drops the statuses of the check, so the record starts with the install.
        statuses.clear();
        updater->installUpdate();
        settle();
    }

    std::string signedURL() const {
        // The signed link names build 42 whatever the feed lists, which lets a test make the two
        // disagree.
        return packages.secureURL(std::string("/packages/orvo-42.zip?") + cycleSecretQuery);
    }

    void settle() { OrvoUpdates::testing::settleUpdates(executor); }

    // A refusal must leave no trace: the live tree keeps its digest, no staging folder stays
    // behind and nothing is relaunched. `relaunched` gathers over a whole test, so callers that
    // loop have to clear it.
    void expectInstallRefused(const std::string& label) {
        EXPECT_EQ(updater->status().kind, AppUpdateStatus::Kind::failed) << label;
        EXPECT_TRUE(updater->status().message.starts_with("The update couldn’t be installed: "))
            << label << ": " << updater->status().message;
        // The message is shown to the user, so it must not quote the address of the feed or the
        // package.
        EXPECT_EQ(updater->status().message.find("http"), std::string::npos) << label;
        EXPECT_EQ(treeDigest(live), liveDigest) << label;
        EXPECT_TRUE(stagingFolders(live).empty()) << label;
        EXPECT_TRUE(relaunched.empty()) << label;
    }

    platform::testing::LogCapture logs;
    platform::testing::TemporaryFolder folder{"feed-update-engine"};
    // Built from `folder`, and members are initialised in the order of their declaration, so it
    // has to stay below it.
    fs::path live = folder / "install/Orvo.app";
    std::string liveDigest;
    SigningKey key;
    OrvoRuntime::ManualMainExecutor executor;
    OrvoUpdates::testing::UpdatesServiceFake service;
    PackageServer packages;
    std::mutex feedMutex;
    std::string feed;
    int feedRequests = 0;
    // Runs before each request the engine sends; throws to fail it.
    std::function<void(const platform::http::Request&)> fault;
    std::shared_ptr<SwitchedNetworkPath> networkPath = std::make_shared<SwitchedNetworkPath>();
    std::unique_ptr<FeedAppUpdater> updater;
    std::vector<AppUpdateStatus> statuses;
    std::vector<std::filesystem::path> relaunched;
};

TEST_F(FeedUpdateEngineTest, AFullCycleInstallsTheSignedBuildAndRelaunchesIt) {
    const std::string bytes = package(42, "1.5.0");
    packages.put("orvo-42.zip", bytes);
    // The same bytes under both names: either link would install, so the recorded target is what
    // tells which one was taken.
    packages.put("feed-42.zip", bytes);
    serveFeed(
        {{42, "1.5.0", packages.url("/packages/feed-42.zip"), bytes.size(), signatureOf(bytes)}});
    checkAndInstall();

    // The signed link, not the feed's, because the builds match.
    EXPECT_EQ(packages.targets(),
              std::vector<std::string>{std::string("/packages/orvo-42.zip?") + cycleSecretQuery});
    EXPECT_EQ(relaunched, std::vector<std::filesystem::path>{live / "bin/orvo"});
    EXPECT_EQ(readAll(live / "bin/answer"), "Orvo 1.5.0 (42)\n");
    // A second InstallSwap on the same folders sees the finished swap, so the record is read from
    // disk and not from the engine's memory. The replaced tree is still there in full.
    const platform::updates::InstallSwap swap({live, folder / "state"});
    const auto pending = swap.pending();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->newBuild, 42);
    EXPECT_EQ(treeDigest(pending->oldFolder), liveDigest);
    // The one staging folder left is the one that holds the old tree.
    EXPECT_EQ(stagingFolders(live), std::vector<fs::path>{pending->oldFolder.parent_path()});

    // downloading without progress, 0 rising to 1, extracting rising, then
    // installing.
    ASSERT_FALSE(statuses.empty());
    std::size_t at = 0;
    while (at < statuses.size() && statuses[at].kind != AppUpdateStatus::Kind::installing) ++at;
    ASSERT_LT(at, statuses.size());
    EXPECT_EQ(statuses[at],
              AppUpdateStatus::installing("1.5.0", InstallPhase::downloading, std::nullopt));
    std::vector<double> downloaded, extracted;
    // The step in the loop's first part moves past the entry without progress, so each status read
    // here must carry a number.
    for (++at; at < statuses.size() && statuses[at].phase == InstallPhase::downloading; ++at) {
        ASSERT_TRUE(statuses[at].progress);
        downloaded.push_back(*statuses[at].progress);
    }
    // At least 0, one value in between and 1. The noise in the package is there to make the middle
    // one certain.
    ASSERT_GE(downloaded.size(), 3u);
    EXPECT_EQ(downloaded.front(), 0);
    EXPECT_EQ(downloaded.back(), 1);
    EXPECT_TRUE(std::is_sorted(downloaded.begin(), downloaded.end()));
    ASSERT_LT(at, statuses.size());
    EXPECT_EQ(statuses[at],
              AppUpdateStatus::installing("1.5.0", InstallPhase::extracting, std::nullopt));
    for (++at; at < statuses.size() && statuses[at].phase == InstallPhase::extracting; ++at) {
        // A missing progress is written down as -1, which breaks the rising order if it comes
        // after a real value.
        extracted.push_back(statuses[at].progress.value_or(-1));
    }
    ASSERT_GE(extracted.size(), 2u);
    EXPECT_TRUE(std::is_sorted(extracted.begin(), extracted.end()));
    EXPECT_EQ(extracted.back(), 1);
    // `installing` is the last status: after a successful swap the updater does not return to
    // available, as the relaunch follows.
    ASSERT_EQ(at + 1, statuses.size());
    EXPECT_EQ(statuses[at],
              AppUpdateStatus::installing("1.5.0", InstallPhase::installing, std::nullopt));
}

TEST_F(FeedUpdateEngineTest, AnotherBuildInTheFeedComesFromTheFeedsOwnLink) {
    const std::string bytes = package(43, "1.6.0");
    // Build 42 is served as well, so taking the signed link by mistake would show as a wrong
    // target and a wrong version, not as a failed download.
    packages.put("orvo-42.zip", package(42, "1.5.0"));
    packages.put("feed-43.zip", bytes);
    serveFeed(
        {{43, "1.6.0", packages.url("/packages/feed-43.zip"), bytes.size(), signatureOf(bytes)}});
    checkAndInstall();

    EXPECT_EQ(packages.targets(), std::vector<std::string>{"/packages/feed-43.zip"});
    EXPECT_EQ(relaunched.size(), 1u);
    EXPECT_EQ(readAll(live / "bin/answer"), "Orvo 1.6.0 (43)\n");
}

TEST_F(FeedUpdateEngineTest, ABadDownloadEndsTheCycleWithAFailureAndChangesNothing) {
    const std::string bytes = package(42, "1.5.0");
    std::string tampered = bytes;
    // Flips one bit and keeps the size, so the length check passes and the signature is what has
    // to catch it.
    tampered[tampered.size() / 2] ^= 0x10;
    const std::string good = signatureOf(bytes);
    const struct {
        const char* label;
        std::string served;
        std::string signature;
        std::uint64_t length;
        bool truncate;
        std::string message;
    } cases[] = {
        {"a tampered byte", tampered, good, bytes.size(), false,
         "The update isn’t signed by Orvo, so it wasn’t installed."},
        {"a signature that is none", bytes, "bm90IGEgc2lnbmF0dXJl", bytes.size(), false,
         "The update isn’t signed by Orvo, so it wasn’t installed."},
        {"a truncated download", bytes, good, bytes.size(), true,
         "The update couldn’t be downloaded."},
        {"past the enclosure's length", bytes, good, bytes.size() - 100, false,
         "The update’s download is larger than announced."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The builds match, so the signed name is what gets fetched. The feed's own link has no
        // package behind it and would be answered with 404.
        packages.put("orvo-42.zip", c.served);
        packages.truncate(c.truncate);
        serveFeed({{42, "1.5.0", packages.url("/packages/feed-42.zip"), c.length, c.signature}});
        relaunched.clear();
        // Makes a new updater and engine for each case. The install folder is reused, which works
        // because a refused case has left it unchanged.
        checkAndInstall();
        expectInstallRefused(c.label);
        EXPECT_EQ(updater->status().message, "The update couldn’t be installed: " + c.message);
    }
}

// Behind a refusing proxy, an untrusted certificate or no connection, the
// feed's and the download's failures say so as the update check does; any
// other failure of theirs keeps its own text.
TEST_F(FeedUpdateEngineTest, ANetworkCauseIsToldInTheUpdateChecksWords) {
    using platform::http::HttpError;
    const std::string bytes = package(42, "1.5.0");
    packages.put("orvo-42.zip", bytes);
    serveFeed(
        {{42, "1.5.0", packages.url("/packages/feed-42.zip"), bytes.size(), signatureOf(bytes)}});
    const std::string untrusted =
        "This computer doesn\u2019t trust the update service\u2019s certificate.";
    const std::string offline = "You\u2019re offline. Connect to the internet and try again.";
    // The same kind of error appears with and without a connection: connectionFailed becomes the
    // offline text when the path reports none and the feed's own text otherwise. The proxy rows
    // differ in status, 407 and 403, because the status goes into the text.
    const struct {
        const char* label;
        const char* failing;  // in the URL of the request that fails
        HttpError error;
        bool offline;
        std::string message;
    } cases[] = {
        {"feed, proxy", "appcast", HttpError::proxyRefused("h", 407, 56), false,
         platform::http::proxyRefusalText(407)},
        {"feed, certificate", "appcast", HttpError(HttpError::Kind::untrustedCertificate, "h"),
         false, untrusted},
        {"feed, no connection", "appcast", HttpError(HttpError::Kind::connectionFailed, "h"), true,
         offline},
        {"feed, unreachable", "appcast", HttpError(HttpError::Kind::connectionFailed, "h"), false,
         "The update feed couldn\u2019t be read."},
        {"download, proxy", "/packages/", HttpError::proxyRefused("h", 403, 56), false,
         platform::http::proxyRefusalText(403)},
        {"download, certificate", "/packages/",
         HttpError(HttpError::Kind::untrustedCertificate, "h"), false, untrusted},
        {"download, no connection", "/packages/",
         HttpError(HttpError::Kind::transferFailed, "h", 56), true, offline},
        {"download, cut", "/packages/", HttpError(HttpError::Kind::transferFailed, "h", 56), false,
         "The update couldn\u2019t be downloaded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fault = [&c](const platform::http::Request& request) {
            // Picks the request by its address, so the feed or the download fails while other
            // requests go through. Thrown from the send function, it reaches the engine the way a
            // transport error would.
            if (request.url.find(c.failing) != std::string::npos) throw c.error;
        };
        networkPath->offline = c.offline;
        relaunched.clear();
        checkAndInstall();
        expectInstallRefused(c.label);
        EXPECT_EQ(updater->status().message, "The update couldn\u2019t be installed: " + c.message);
    }
}

TEST_F(FeedUpdateEngineTest, NoNewerItemLeavesTheUpdaterUpToDate) {
    // Fills in a length and a signature for the item; nothing is downloaded. Build 41 is the
    // installed one, so the item does not count as newer.
    const std::string bytes = package(42, "1.5.0");
    serveFeed(
        {{41, "1.1.0", packages.url("/packages/feed-41.zip"), bytes.size(), signatureOf(bytes)}});
    checkAndInstall();
    EXPECT_EQ(updater->status(), AppUpdateStatus::upToDate());
    // The engine's finding replaces the earlier offer, so the updater does not go back to offering
    // build 42 as it does after a cancelled cycle.
    EXPECT_EQ(updater->serverStatus(), AppUpdateStatus::upToDate());
    EXPECT_TRUE(packages.targets().empty());
    EXPECT_EQ(treeDigest(live), liveDigest);
}

TEST_F(FeedUpdateEngineTest, AnUpdaterDestroyedMidCycleStopsIt) {
    const std::string bytes = package(42, "1.5.0");
    packages.put("orvo-42.zip", bytes);
    serveFeed(
        {{42, "1.5.0", packages.url("/packages/feed-42.zip"), bytes.size(), signatureOf(bytes)}});
    findOffer();
    updater->installUpdate();
    // Up to the download, held for its worker once the feed was read.
    for (;;) {
        // Main-thread work first, then one look at the state, then the held background work.
        // Reading the feed takes several such rounds, and the loop stops before the round that
        // would start the download.
        executor.runQueued();
        {
            // The lock ends with this block on purpose: the feed's handler needs the same mutex,
            // so holding it while the background work is released would block the request.
            std::lock_guard lock(feedMutex);
            if (feedRequests == 1 && executor.queuedCount() == 0) break;
        }
        // Releasing nothing would mean that no round can bring progress any more; this ends the
        // test where the loop would otherwise spin for ever.
        ASSERT_GT(executor.releaseBackground(), 0u);
    }
    ASSERT_EQ(executor.heldCount(), 1u);
    EXPECT_TRUE(updater->status().isInstalling());
    EXPECT_TRUE(packages.targets().empty());
    updater.reset();
    settle();
    // The held download still ran, but nothing after it.
    EXPECT_TRUE(relaunched.empty());
    EXPECT_EQ(treeDigest(live), liveDigest);
    EXPECT_TRUE(stagingFolders(live).empty());
}

TEST_F(FeedUpdateEngineTest, AScheduledCheckIsRefusedWithoutARequest) {
    makeUpdater();
    // This engine is built by hand, because the updater offers no way to start a scheduled check.
    // The updater serves as the owner that the delegate and the driver report to.
    FeedUpdateEngine::Options options;
    options.executor = &executor;
    options.publicKey = key.publicKey;
    options.currentBuild = 41;
    options.channel = "beta";
    options.stateFolder = folder / "state";
    options.relaunch = [this](const std::filesystem::path& executable) {
        relaunched.push_back(executable);
    };
    FeedUpdateEngine engine({live, std::make_shared<FeedUpdaterDelegate>(updater.get()),
                             std::make_shared<InPlaceUserDriver>(updater.get())},
                            options);
    engine.start();
    engine.checkOnSchedule();
    settle();
    // The refusal arrives as an ordinary failed cycle, so it is shown even though no install was
    // under way.
    EXPECT_EQ(updater->status(),
              AppUpdateStatus::failed(
                  "The update couldn’t be installed: Orvo checks for updates only when asked."));
    std::lock_guard lock(feedMutex);
    EXPECT_EQ(feedRequests, 0);

    // Without a key of its own the engine does not start.
    options.publicKey.clear();
    FeedUpdateEngine keyless({live, std::make_shared<FeedUpdaterDelegate>(updater.get()),
                              std::make_shared<InPlaceUserDriver>(updater.get())},
                             options);
    // The missing key is found at start() and not in the constructor, and an engine that did not
    // start refuses checks as well.
    EXPECT_THROW(keyless.start(), platform::Error);
    EXPECT_FALSE(keyless.canCheckForUpdates());
}

}  // namespace
