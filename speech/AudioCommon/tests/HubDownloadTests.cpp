// Downloads against a fake hub on loopback: listings, whole and ranged
// transfers, verification, retries, fall-back to the cache and the token's
// confinement to the hub.

#include "AudioCommon/HuggingFaceDownloader.h"
#include "AudioCommon/ManifestTransfer.h"
#include "AudioCommon/RangedDownload.h"
#include "Clock/ManualClock.h"
#include "DownloadTestSupport.h"
#include "Error/Error.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <thread>

namespace AudioCommon::HuggingFaceDownloader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeHub;
using testing::patternBytes;
using testing::readFile;
using testing::ScopedEnv;
using testing::sha256Hex;
using testing::TemporaryFolder;
using testing::writeFile;

constexpr const char* token = "hf_secret_token";
constexpr std::int64_t MiB = 1024 * 1024;

// Runs a blocking call with a hard limit so a hang fails instead of stalling.
template <class F>
auto bounded(F&& body, std::chrono::seconds limit = 60s) {
    // Runs the body on its own thread; whatever it throws is kept in the future and comes out of
    // get() in the caller's thread, where failureOf and downloadKindOf catch it.
    auto future = std::async(std::launch::async, std::forward<F>(body));
    if (future.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "download did not return in time";
        // A future from std::async waits for its thread on destruction, so leaving the function
        // would hang with the download. Ending the process is the way out.
        std::abort();
    }
    return future.get();
}

// The error a call throws, as text; empty when it succeeds.
std::string failureOf(const std::function<void()>& body) {
    try {
        bounded([&] {
            body();
            return 0;
        });
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

DownloadError::Kind downloadKindOf(const std::function<void()>& body) {
    try {
        bounded([&] {
            body();
            return 0;
        });
    } catch (const DownloadError& error) {
        // Other exception types are not caught here and fail the test by themselves.
        return error.kind();
    }
    ADD_FAILURE() << "no DownloadError";
    // The failure is already recorded, so the test fails even where a caller expects this very
    // kind.
    return DownloadError::Kind::failedToDownload;
}

class HubDownload : public ::testing::Test {
  protected:
    // With a threshold of 1 MiB and pieces of 512 KiB, a 2 MiB file is asked for in four ranges.
    // Variables without a value keep the machine's own settings out. The hub is declared before
    // env_ because its endpoint is needed here.
    HubDownload()
        : env_{{"HF_ENDPOINT", hub.endpoint()},
               {"HF_TOKEN", std::string(token)},
               {"HUGGING_FACE_HUB_TOKEN", std::nullopt},
               {"HF_DOWNLOAD_RANGE_THRESHOLD", std::to_string(MiB)},
               {"HF_DOWNLOAD_RANGE_CHUNK", std::to_string(MiB / 2)},
               {"HF_DOWNLOAD_RANGE_CONCURRENCY", std::nullopt},
               {"HF_DOWNLOAD_STALL_TIMEOUT", std::nullopt}} {}

    FakeHub hub;
    TemporaryFolder folder;
    ScopedEnv env_;
    // Settings of a single test go here. Declared last, it is destroyed first, so these are undone
    // before the fixture's own.
    ScopedEnv extra;
};

TEST_F(HubDownload, ListingFollowsPagesOnTheHubOnly) {
    // A directory takes a place in the listing but is no file: five files, the folder and the file
    // in it are seven entries, which at two a page make four requests and a manifest of six files.
    hub.addDirectory("sub");
    for (int i = 0; i < 5; ++i) hub.addFile("f" + std::to_string(i) + ".json", "x", false);
    hub.addFile("sub/w.safetensors", "weights");
    hub.configure([](FakeHub::Behaviour& b) { b.pageSize = 2; });

    RepoManifest manifest =
        bounded([] { return fetchManifest("o/m", "main", DownloadContext::standard()); });
    ASSERT_EQ(manifest.files.size(), 6u);
    EXPECT_EQ(manifest.files[5], (RepoFile{"sub/w.safetensors", 7, sha256Hex("weights")}));
    EXPECT_EQ(manifest.commit, "c0ffee0000000000000000000000000000000001");
    EXPECT_EQ(manifest.totalBytes(), 12);
    EXPECT_EQ(hub.listingRequests(), 4);
    for (const auto& request : hub.requests())
        EXPECT_EQ(request.authorization, std::string("Bearer ") + token);

    // A next page on another host is refused rather than sent the token.
    hub.configure([&](FakeHub::Behaviour& b) {
        // The link the hub hands out leads to the CDN's address, another origin than the one the
        // listing was asked from.
        b.foreignNextPage = hub.cdnEndpoint() + "/api/models/o/m/tree/main?cursor=2";
    });
    EXPECT_EQ(failureOf([] { fetchManifest("o/m", "main", DownloadContext::standard()); }),
              "Failed to download: o/m: tree listing points to another host");
    // Looks at all requests so far: the page on the CDN was not fetched at all, with or without
    // the token.
    for (const auto& request : hub.requests()) EXPECT_EQ(request.host, "hub");

    hub.configure([](FakeHub::Behaviour& b) {
        b.foreignNextPage.reset();
        b.listingFailuresLeft = 1;
        b.listingStatus = 404;
    });
    // fetchManifest makes no second try by itself: a single 404 is enough for the failure,
    // although the hub would answer the next request.
    EXPECT_EQ(failureOf([] { fetchManifest("o/m", "main", DownloadContext::standard()); }),
              "Failed to download: o/m: tree listing HTTP 404");

    // A network's sign-in page in place of the listing is told as one.
    hub.configure([](FakeHub::Behaviour& b) { b.webPageListing = true; });
    EXPECT_EQ(downloadKindOf([] { fetchManifest("o/m", "main", DownloadContext::standard()); }),
              DownloadError::Kind::webPage);
}

TEST_F(HubDownload, ListingStopsAfterSixtyFourPages) {
    // 64 files at one a page fill exactly 64 pages, which is still allowed; the file added below
    // needs a 65th, and the whole listing fails instead of being cut short.
    for (int i = 0; i < 64; ++i) hub.addFile("f" + std::to_string(i), "x", false);
    hub.configure([](FakeHub::Behaviour& b) { b.pageSize = 1; });
    EXPECT_EQ(bounded([] {
                  return fetchManifest("o/m", "main", DownloadContext::standard());
              }).files.size(),
              64u);
    hub.addFile("f64", "x", false);
    EXPECT_EQ(failureOf([] { fetchManifest("o/m", "main", DownloadContext::standard()); }),
              "Failed to download: o/m: tree listing exceeded 64 pages");
}

TEST_F(HubDownload, WholeFilesAreVerifiedAndPlaced) {
    hub.addFile("config.json", "{\"a\":1}", false);
    hub.addFile("sub/tokenizer.json", "tokens");
    hub.addFile("present.bin", "real");
    hub.addFile("empty.bin", "");
    RepoManifest manifest =
        bounded([] { return fetchManifest("o/m", "main", DownloadContext::standard()); });
    writeFile(folder / "present.bin", "fake");  // right size: skipped, not checked

    struct Report {
        double fraction;
        std::int64_t completed;
        std::string file;
    };
    std::vector<Report> reports;
    bounded([&] {
        downloadManifestFiles(
            manifest.files, "o/m", folder.path(),
            [&](double f, std::int64_t c, std::int64_t, const std::string& p) {
                reports.push_back({f, c, p});
            },
            DownloadContext::standard(), *manifest.commit);
        return 0;
    });
    EXPECT_EQ(readFile(folder / "config.json"), "{\"a\":1}");
    EXPECT_EQ(readFile(folder / "sub/tokenizer.json"), "tokens");
    EXPECT_EQ(readFile(folder / "present.bin"), "fake");
    EXPECT_FALSE(fs::exists(folder / ".incomplete"));
    EXPECT_TRUE(hub.requestsFor("present.bin").empty());
    // A listed size of zero leaves nothing to fetch, so there is no request for it.
    EXPECT_TRUE(hub.requestsFor("empty.bin").empty());
    ASSERT_FALSE(reports.empty());
    EXPECT_DOUBLE_EQ(reports.back().fraction, 1.0);
    // 7 + 6 + 4 + 0 = 17 bytes: the file that was skipped counts as completed, or the fraction
    // would not reach 1.
    EXPECT_EQ(reports.back().completed, 17);
    for (const Report& r : reports) EXPECT_LE(r.fraction, 1.0);
    // Requests were pinned to the listed commit.
    EXPECT_NE(hub.requestsFor("config.json").at(0).path.find("/resolve/c0ffee"), std::string::npos);

    // With no files there is no total to divide by; the one report is a plain 1.0 with zero counts
    // and an empty name.
    std::vector<std::tuple<double, std::int64_t, std::int64_t, std::string>> emptyReports;
    downloadManifestFiles(
        {}, "o/m", folder.path(),
        [&](double f, std::int64_t c, std::int64_t t, const std::string& p) {
            emptyReports.emplace_back(f, c, t, p);
        },
        DownloadContext::standard());
    EXPECT_EQ(emptyReports, (decltype(emptyReports){{1.0, 0, 0, ""}}));
}

TEST_F(HubDownload, BadAnswersAndNamesFailWithoutTouchingWhatIsThere) {
    hub.addFile("a.json", "aaaa", false);
    hub.addFile("b.bin", "bbbb");
    hub.setListedSha256("b.bin", std::string(64, '0'));
    // Three bytes where four are listed, so the file does not pass as present and the download is
    // tried.
    writeFile(folder / "a.json", "old");
    hub.configure([](FakeHub::Behaviour& b) { b.statusForPath["a.json"] = 404; });
    // Calls the transfer directly, with no progress callback and no retries, so the text compared
    // is the bare error of the one file.
    const auto download = [&](const std::vector<RepoFile>& files) {
        return failureOf([&] {
            downloadManifestFiles(files, "o/m", folder.path(), {}, DownloadContext::standard());
        });
    };

    EXPECT_EQ(download({{"a.json", 4, std::nullopt}}), "Failed to download: o/m/a.json: HTTP 404");
    // New content reaches its final name only after it has passed the checks, so a failure leaves
    // the file that was there.
    EXPECT_EQ(readFile(folder / "a.json"), "old");
    EXPECT_FALSE(fs::exists(folder / ".incomplete"));

    // The size is right and the digest is not, so only the hash can tell. The next case has no
    // digest and lists one byte more than the hub sends, which leaves the count to catch it.
    EXPECT_EQ(download({{"b.bin", 4, std::string(64, '0')}}),
              "Checksum mismatch for o/m/b.bin: expected " + std::string(64, '0') + ", got " +
                  sha256Hex("bbbb"));
    EXPECT_FALSE(fs::exists(folder / "b.bin"));

    EXPECT_EQ(download({{"b.bin", 5, std::nullopt}}),
              "Failed to download: o/m/b.bin: wrote 4 bytes, expected 5");
    EXPECT_FALSE(fs::exists(folder / "b.bin"));

    // Taken before the bad names, to show that they are refused without a single request.
    std::size_t before = hub.requests().size();
    // One name climbs out with "..", the other is absolute; either would land outside the model
    // folder.
    EXPECT_EQ(download({{"../escape.json", 4, std::nullopt}}),
              "Refusing to write unsafe remote file name: ../escape.json");
    EXPECT_EQ(download({{"/etc/x", 4, std::nullopt}}),
              "Refusing to write unsafe remote file name: /etc/x");
    EXPECT_EQ(hub.requests().size(), before);
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escape.json"));

    // A link planted in the model folder does not lead the write outside.
    TemporaryFolder outside;
    fs::create_directory_symlink(outside.path(), folder / "sub");
    EXPECT_NE(download({{"sub/b.bin", 4, std::nullopt}}), "");
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST_F(HubDownload, FortyMiBArriveInBoundedRangesAndResumeAfterADrop) {
    // 40 MiB in pieces of 4 MiB are ten chunks, indices 0 to 9, with three under way at a time.
    extra.set("HF_DOWNLOAD_RANGE_CHUNK", std::to_string(4 * MiB));
    extra.set("HF_DOWNLOAD_RANGE_CONCURRENCY", "3");
    const std::string weights = patternBytes(40 * MiB, 7);
    hub.addFile("model.safetensors", weights);
    hub.addFile("config.json", "{}", false);
    hub.configure([](FakeHub::Behaviour& b) {
        // Holding the answers back until three requests are in flight makes the peak of three
        // certain instead of a matter of timing. The drop after four ranges then leaves some
        // chunks done and others not.
        b.holdUntilInFlight = 3;
        b.rangesBeforeDrop = 4;
    });

    // No delays are given, so the drop ends the download after one try and leaves its staging
    // files for the second call.
    DownloadError::Kind first = downloadKindOf([&] {
        downloadFiles("o/m", folder.path(), {"*.safetensors", "config.json"}, false,
                      std::vector<std::int64_t>{});
    });
    EXPECT_EQ(first, DownloadError::Kind::networkUnavailable);
    const std::string staging =
        (folder / ".incomplete" / stagingFileName("model.safetensors")).string();
    ASSERT_TRUE(fs::exists(staging));
    // The staging file has its full size although the download was cut, so its length says nothing
    // about progress; the sidecar is what tells which bytes are real.
    EXPECT_EQ(fs::file_size(staging), weights.size());
    const auto sidecar = nlohmann::json::parse(readFile(staging + ".chunks"));
    EXPECT_EQ(sidecar["commit"], "c0ffee0000000000000000000000000000000001");
    // `chunks` lists the indices that are complete; `partial` holds pairs of an index and the
    // bytes kept from that chunk's start. The second key may be missing, hence the default.
    const std::set<int> landed = sidecar["chunks"].get<std::set<int>>();
    std::map<int, std::int64_t> held;
    for (const auto& pair : sidecar.value("partial", nlohmann::json::array()))
        held[pair[0].get<int>()] = pair[1].get<std::int64_t>();
    EXPECT_FALSE(landed.empty());
    EXPECT_LT(landed.size(), 10u);
    EXPECT_EQ(hub.maxRangesInFlight(), 3);

    hub.configure([](FakeHub::Behaviour& b) { b.rangesBeforeDrop = -1; });
    std::size_t seenBefore = hub.requestsFor("model.safetensors").size();

    std::vector<double> fractions;
    bounded([&] {
        downloadFiles("o/m", folder.path(), {"*.safetensors", "config.json"}, false,
                      std::vector<std::int64_t>{}, [&](double f) { fractions.push_back(f); });
        return 0;
    });
    EXPECT_EQ(sha256Hex(readFile(folder / "model.safetensors")), sha256Hex(weights));
    EXPECT_FALSE(fs::exists(folder / ".incomplete"));
    std::vector<FakeHub::Request> resumed = hub.requestsFor("model.safetensors");
    // The hub's record runs on, so the first call's requests are cut off by the count taken before
    // the second.
    resumed.erase(resumed.begin(), resumed.begin() + static_cast<long>(seenBefore));
    // Only what the sidecar did not list was asked for again: the chunks not
    // done, each from where the cut left it; one whose every byte was kept
    // (cut after its last byte) not at all.
    std::set<std::string> expectedRanges;
    // Works the expected requests out from the sidecar. Chunk 5 covers bytes 20,971,520 to
    // 25,165,823; with 2 MiB of it kept the request must read bytes=23068672-25165823, both ends
    // included as HTTP ranges have it.
    for (const DownloadChunk& chunk : makeDownloadChunks(40 * MiB, 4 * MiB)) {
        const auto kept = held.find(chunk.index);
        const std::int64_t from = kept == held.end() ? 0 : kept->second;
        if (!landed.count(chunk.index) && from < chunk.length()) {
            expectedRanges.insert("bytes=" + std::to_string(chunk.start + from) + "-" +
                                  std::to_string(chunk.end));
        }
    }
    std::set<std::string> resumedRanges;
    for (const auto& r : resumed) resumedRanges.insert(r.range);
    EXPECT_EQ(resumedRanges, expectedRanges);
    // Sets hide duplicates; the equal count shows that no range was asked for twice.
    EXPECT_EQ(resumed.size(), expectedRanges.size());
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
}

// A range cut mid-body, or ended short of its length without a transport
// error, keeps what it had received, and so do the ranges the failure
// stopped beside it: the next try asks only for the rest of each.
TEST_F(HubDownload, ACutRangeResumesWhereItStopped) {
    // Each case breaks the first try its own way, then lets the second run on a well-behaved hub
    // and compares the bytes served in both.
    struct Case {
        const char* name;
        std::int64_t size;
        const char* concurrency;
        std::function<void(FakeHub::Behaviour&)> fault;
        // Bytes the first try surely left on disk.
        std::int64_t kept;
        // What both tries are served together, when the cut is the only loss.
        std::optional<std::int64_t> servedInAll;
        DownloadError::Kind failure = DownloadError::Kind::networkUnavailable;
    };
    // In pieces of 1 MiB, the first case lands one chunk and half of the next, so 1.5 MiB are kept
    // and the second try is served the other 0.5 MiB. A short range keeps 1,048,575 bytes, and its
    // second try is served 1,048,577.
    const Case cases[] = {
        {"the second of two ranges cut halfway", 2 * MiB, "1",
         [](FakeHub::Behaviour& b) { b.rangesBeforeDrop = 1; }, MiB + MiB / 2, 2 * MiB},
        // Nothing lands whole: every range is cut halfway while all are in
        // flight; at least the one whose cut ended the try got its half.
        {"every range in flight cut halfway", 4 * MiB, "4",
         [](FakeHub::Behaviour& b) {
             b.holdUntilInFlight = 4;
             b.rangesBeforeDrop = 0;
         },
         MiB / 2, std::nullopt},
        // The answer ends cleanly one byte before the range's end.
        {"the first range ended a byte short", 2 * MiB, "1",
         [](FakeHub::Behaviour& b) { b.shortRanges = true; }, MiB - 1, 2 * MiB,
         DownloadError::Kind::failedToDownload},
    };
    extra.set("HF_DOWNLOAD_RANGE_CHUNK", std::to_string(MiB));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        extra.set("HF_DOWNLOAD_RANGE_CONCURRENCY", c.concurrency);
        // &c - cases is the index in the array, since c refers to the element itself; each case
        // gets its own file name on the shared hub.
        const std::string path = "cut-" + std::to_string(&c - cases) + ".safetensors";
        const std::string weights = patternBytes(static_cast<std::size_t>(c.size), 5);
        hub.addFile(path, weights);
        const TemporaryFolder target;
        hub.configure([&](FakeHub::Behaviour& b) {
            b = FakeHub::Behaviour{};
            c.fault(b);
        });
        const std::int64_t before = hub.servedBytes();
        EXPECT_EQ(downloadKindOf([&] {
                      downloadFiles("o/m", target.path(), {path}, false,
                                    std::vector<std::int64_t>{});
                  }),
                  c.failure);
        const std::int64_t firstTry = hub.servedBytes() - before;

        hub.configure([](FakeHub::Behaviour& b) { b = FakeHub::Behaviour{}; });
        EXPECT_EQ(failureOf([&] {
                      downloadFiles("o/m", target.path(), {path}, false,
                                    std::vector<std::int64_t>{});
                  }),
                  "");
        const std::int64_t secondTry = hub.servedBytes() - before - firstTry;
        EXPECT_EQ(sha256Hex(readFile(target / path)), sha256Hex(weights));
        EXPECT_LE(secondTry, c.size - c.kept);
        // Where nothing but the cut was lost, the two tries together serve the file once: no byte
        // is sent twice. With four ranges in flight the loss depends on timing, so that case has
        // just the bound above, 4 MiB − 512 KiB for the second try.
        if (c.servedInAll) {
            EXPECT_EQ(firstTry + secondTry, *c.servedInAll);
        }
        EXPECT_FALSE(fs::exists(target / ".incomplete"));
    }
}

// One range cut while the others are under way ends alone: the others run
// to their end and are kept whole, and the next try asks only for the rest
// of the cut one.
TEST_F(HubDownload, TheRangesBesideACutOneRunToTheirEnd) {
    extra.set("HF_DOWNLOAD_RANGE_CHUNK", std::to_string(MiB));
    extra.set("HF_DOWNLOAD_RANGE_CONCURRENCY", "3");
    const std::string weights = patternBytes(3 * MiB, 11);
    hub.addFile("beside.safetensors", weights);
    hub.configure([](FakeHub::Behaviour& b) {
        b.holdUntilInFlight = 3;
        // Names the range by its first byte: the one that starts at 1 MiB is chunk 1.
        b.cutRangeFrom = MiB;
    });
    EXPECT_EQ(downloadKindOf([&] {
                  downloadFiles("o/m", folder.path(), {"beside.safetensors"}, false,
                                std::vector<std::int64_t>{});
              }),
              DownloadError::Kind::networkUnavailable);
    const std::string staging =
        (folder / ".incomplete" / stagingFileName("beside.safetensors")).string();
    const auto sidecar = nlohmann::json::parse(readFile(staging + ".chunks"));
    EXPECT_EQ(sidecar["chunks"].get<std::set<int>>(), (std::set<int>{0, 2}));
    std::map<int, std::int64_t> held;
    for (const auto& pair : sidecar.value("partial", nlohmann::json::array()))
        held[pair[0].get<int>()] = pair[1].get<std::int64_t>();
    ASSERT_EQ(held.size(), 1u);
    ASSERT_EQ(held.begin()->first, 1);
    const std::int64_t kept = held.begin()->second;
    EXPECT_GT(kept, 0);
    // Bytes up to the cut are checked against the hub's, chunk 0 and the kept part of chunk 1 in
    // one go; the gap between the cut and 2 MiB is not looked at, since its content means nothing
    // yet.
    EXPECT_EQ(readFile(staging).substr(0, static_cast<std::size_t>(MiB + kept)),
              weights.substr(0, static_cast<std::size_t>(MiB + kept)));
    EXPECT_EQ(readFile(staging).substr(2 * MiB), weights.substr(2 * MiB));

    hub.configure([](FakeHub::Behaviour& b) { b = FakeHub::Behaviour{}; });
    const std::size_t seenBefore = hub.requestsFor("beside.safetensors").size();
    EXPECT_EQ(failureOf([&] {
                  downloadFiles("o/m", folder.path(), {"beside.safetensors"}, false,
                                std::vector<std::int64_t>{});
              }),
              "");
    std::vector<std::string> ranges;
    const auto requests = hub.requestsFor("beside.safetensors");
    for (std::size_t i = seenBefore; i < requests.size(); ++i) ranges.push_back(requests[i].range);
    // Compared as a list, so one request and no other. With 524,288 bytes kept it would be
    // bytes=1572864-2097151.
    EXPECT_EQ(ranges, std::vector<std::string>{"bytes=" + std::to_string(MiB + kept) + "-" +
                                               std::to_string(2 * MiB - 1)});
    EXPECT_EQ(sha256Hex(readFile(folder / "beside.safetensors")), sha256Hex(weights));
}

// A range cut after its last byte arrived, before it was marked done, kept
// the whole chunk: the next try asks only for the others, and the file it
// places is the hub's.
TEST_F(HubDownload, AChunkKeptWholeIsNotAskedForAgain) {
    extra.set("HF_DOWNLOAD_RANGE_CHUNK", std::to_string(MiB));
    extra.set("HF_DOWNLOAD_RANGE_CONCURRENCY", "1");
    const std::string weights = patternBytes(2 * MiB, 3);
    hub.addFile("kept.safetensors", weights);
    const fs::path staging = folder / ".incomplete" / stagingFileName("kept.safetensors");
    // The state after such a cut is written by hand rather than provoked: chunk 0 in full, zeros
    // for chunk 1, and a sidecar with no chunk done but 1,048,576 bytes of chunk 0 held.
    fs::create_directories(staging.parent_path());
    writeFile(staging, weights.substr(0, MiB) + std::string(MiB, '\0'));
    writeFile(staging.string() + ".chunks",
              ChunkedFileWriter::sidecarText({}, "c0ffee0000000000000000000000000000000001",
                                             {{0, static_cast<std::int64_t>(MiB)}}));

    EXPECT_EQ(failureOf([&] {
                  downloadFiles("o/m", folder.path(), {"kept.safetensors"}, false,
                                std::vector<std::int64_t>{});
              }),
              "");
    std::vector<std::string> ranges;
    for (const auto& r : hub.requestsFor("kept.safetensors")) ranges.push_back(r.range);
    EXPECT_EQ(ranges, std::vector<std::string>{"bytes=1048576-2097151"});
    EXPECT_EQ(sha256Hex(readFile(folder / "kept.safetensors")), sha256Hex(weights));
}

// A download of one file under way on a hub that stalls it, with every
// progress figure it tells.
class StalledDownload {
  public:
    // The thread uses guard_, told_ and stop_ through `this` as soon as it starts. They exist by
    // then because download_ is declared after them; moving it up would break that. Folder and
    // name are copied, as the caller's may be gone first.
    StalledDownload(const fs::path& folder, const std::string& file)
        : download_(std::async(std::launch::async, [this, folder, file] {
              return failureOf([&] {
                  downloadFilesByteWeighted(
                      "o/m", folder, {file}, false, std::vector<std::int64_t>{},
                      [this](double, std::int64_t done, std::int64_t, const std::string&) {
                          // Progress may be told from the download's thread while the test reads
                          // the list, hence the lock.
                          const std::lock_guard held(guard_);
                          told_.push_back(done);
                      },
                      DownloadContext::standard(stop_.get_token()));
              });
          })) {}
    // Stops before it waits, or a test that ends early would sit here until the 60 s limit of
    // failureOf ran out. After stop() the future is no longer valid and there is nothing to wait
    // for.
    ~StalledDownload() {
        stop_.request_stop();
        if (download_.valid()) download_.wait();
    }

    // Waits until `requests` answers hang and a figure was told.
    void waitForStall(const FakeHub& hub, int requests) const {
        // Gives up after 20 s without a failure of its own; the tests check the number of stalled
        // requests afterwards.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while ((hub.stalledRequests() < requests || mostTold() == 0) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
    }
    std::int64_t mostTold() const {
        const std::lock_guard held(guard_);
        return told_.empty() ? std::int64_t{0} : *std::max_element(told_.begin(), told_.end());
    }
    std::vector<std::int64_t> told() const {
        const std::lock_guard held(guard_);
        return told_;
    }
    // Stops it; what it failed with.
    std::string stop() {
        // get() uses the future up, so this can be called once.
        stop_.request_stop();
        return download_.get();
    }

  private:
    mutable std::mutex guard_;
    std::vector<std::int64_t> told_;
    std::stop_source stop_;
    std::future<std::string> download_;
};

// Pieces are large, so progress follows the bytes of the ranges in flight:
// it rises while no piece is whole, and a stopped transfer's last figure is
// what it kept for the next try.
TEST_F(HubDownload, ProgressFollowsRangesInFlightAndTellsWhatAStopKept) {
    // Two pieces of 2 MiB, both in flight. Each hangs after 1 MiB, so neither can complete and any
    // figure above zero has to come from bytes on the way.
    extra.set("HF_DOWNLOAD_RANGE_CHUNK", std::to_string(2 * MiB));
    extra.set("HF_DOWNLOAD_RANGE_CONCURRENCY", "2");
    const std::string weights = patternBytes(4 * MiB, 9);
    hub.addFile("slow.safetensors", weights);
    // Each range sends its first half, then nothing until the hub ends.
    hub.configure([](FakeHub::Behaviour& b) { b.stallRanges = true; });

    StalledDownload download(folder.path(), "slow.safetensors");
    download.waitForStall(hub, 2);
    EXPECT_EQ(hub.stalledRequests(), 2);
    EXPECT_GT(download.mostTold(), 0) << "no progress while both ranges were under way";
    EXPECT_NE(download.stop(), "");

    const std::string staging =
        (folder / ".incomplete" / stagingFileName("slow.safetensors")).string();
    const auto sidecar = nlohmann::json::parse(readFile(staging + ".chunks"));
    EXPECT_TRUE(sidecar["chunks"].empty());
    std::int64_t kept = 0;
    for (const auto& pair : sidecar.value("partial", nlohmann::json::array()))
        kept += pair[1].get<std::int64_t>();
    EXPECT_GT(kept, 0);
    const std::vector<std::int64_t> told = download.told();
    ASSERT_FALSE(told.empty());
    // The last figure equals the sum in the sidecar, not bytes that were received but not
    // recorded.
    EXPECT_EQ(told.back(), kept);
}

// A file below the range threshold comes in one answer; its figure still
// moves as its bytes arrive, not only once it is placed.
TEST_F(HubDownload, ProgressFollowsAWholeFileInFlight) {
    // 900 × 1024 = 921,600 bytes, below the threshold of 1,048,576, so no ranges are used.
    const std::string config = patternBytes(900 * 1024, 4);
    hub.addFile("config.json", config, false);
    // The answer sends its first half, then nothing until the hub ends.
    hub.configure([](FakeHub::Behaviour& b) { b.stallWholeFiles = {"config.json"}; });

    StalledDownload download(folder.path(), "config.json");
    download.waitForStall(hub, 1);
    EXPECT_EQ(hub.stalledRequests(), 1);
    const std::int64_t shown = download.mostTold();
    EXPECT_GT(shown, 0) << "no progress while the file was under way";
    // Half the file was sent, so no more than 460,800 bytes may be shown.
    EXPECT_LE(shown, static_cast<std::int64_t>(config.size() / 2));
    EXPECT_NE(download.stop(), "");
    EXPECT_FALSE(fs::exists(folder / "config.json"));
}

TEST_F(HubDownload, RangeAnswersMustBeExact) {
    hub.addFile("w.bin", patternBytes(2 * MiB));
    // Without a digest, so that the answer's status and length alone must catch the fault.
    RepoFile file{"w.bin", 2 * MiB, std::nullopt};
    struct Case {
        const char* name;
        std::function<void(FakeHub::Behaviour&)> fault;
        std::string message;
    };
    // With pieces of 512 KiB, part 0 is 524,288 bytes. A 200 brings the file from its first byte
    // whatever range was asked for, so its body could land at the wrong place; a body of 524,287
    // bytes would leave a hole.
    const Case cases[] = {
        {"whole file for a range", [](FakeHub::Behaviour& b) { b.ignoreRange = true; },
         "Failed to download: o/m/w.bin part 0: expected HTTP 206, got 200"},
        {"one byte short", [](FakeHub::Behaviour& b) { b.shortRanges = true; },
         "Failed to download: o/m/w.bin part 0: got 524287 bytes, expected 524288"},
    };
    // One range at a time makes part 0 the first to fail, which the messages name.
    extra.set("HF_DOWNLOAD_RANGE_CONCURRENCY", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub.configure([&](FakeHub::Behaviour& b) {
            b = FakeHub::Behaviour{};
            c.fault(b);
        });
        EXPECT_EQ(failureOf([&] {
                      downloadManifestFiles({file}, "o/m", folder.path(), {},
                                            DownloadContext::standard());
                  }),
                  c.message);
        // The failed chunk is not recorded as done; what did arrive of it
        // may be kept, for the next try to ask only for the rest.
        const fs::path sidecar = folder / ".incomplete" / (stagingFileName("w.bin") + ".chunks");
        // Whether a sidecar is left depends on the fault, so it is read only when there is one; a
        // partial entry must stay below the chunk's 524,288 bytes.
        if (fs::exists(sidecar)) {
            const auto record = nlohmann::json::parse(readFile(sidecar));
            EXPECT_EQ(record["chunks"].get<std::set<int>>().count(0), 0u);
            for (const auto& pair : record.value("partial", nlohmann::json::array()))
                EXPECT_LT(pair[1].get<std::int64_t>(), MiB / 2);
        }
        EXPECT_FALSE(fs::exists(folder / "w.bin"));
    }
}

TEST_F(HubDownload, TheTokenNeverFollowsARedirectToTheCdn) {
    hub.addFile("config.json", "{}", false);
    // 3 MiB in pieces of 512 KiB are six ranges, which with config.json make the seven CDN
    // requests expected at the least.
    hub.addFile("model.safetensors", patternBytes(3 * MiB, 3));
    // The hub answers a file request with a redirect to the CDN, another address on loopback, so
    // the client has to drop the header when it follows.
    hub.configure([](FakeHub::Behaviour& b) { b.redirectResolveToCdn = true; });
    bounded([&] {
        downloadWeights("o/m", folder.path(), {}, false, std::vector<std::int64_t>{});
        return 0;
    });
    EXPECT_TRUE(fs::exists(folder / "model.safetensors"));
    int cdnRequests = 0;
    for (const auto& request : hub.requests()) {
        if (request.host == "cdn") {
            ++cdnRequests;
            EXPECT_EQ(request.authorization, "") << request.path;
        } else {
            EXPECT_EQ(request.authorization, std::string("Bearer ") + token) << request.path;
        }
    }
    EXPECT_GE(cdnRequests, 7);  // config plus six ranges
}

TEST_F(HubDownload, ShardedRepositoriesFetchShardsAndDropARedundantConsolidatedFile) {
    // Builds the head of a safetensors file: eight bytes with the header's length, lowest byte
    // first, then the JSON. For {"x":{}} the length is 8, so the first byte is 8 and the other
    // seven are 0.
    auto safetensors = [](const std::string& header) {
        std::string bytes(8, '\0');
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((header.size() >> (8 * i)) & 0xFF);
        return bytes + header;
    };
    hub.addFile("config.json", "{}", false);
    hub.addFile("model.safetensors", safetensors(R"({"x":{},"y":{}})"));
    hub.addFile("model-00001-of-00002.safetensors", safetensors(R"({"x":{}})"));
    hub.addFile("model-00002-of-00002.safetensors", safetensors(R"({"y":{}})"));
    hub.addFile(
        "model.safetensors.index.json",
        R"({"weight_map":{"x":"model-00001-of-00002.safetensors","y":"model-00002-of-00002.safetensors"}})",
        false);
    // The same tensors x and y as the two shards together, which is what makes this file
    // redundant.
    writeFile(folder / "model.safetensors", safetensors(R"({"x":{},"y":{}})"));
    bounded([&] {
        downloadWeights("o/m", folder.path(), {}, false, std::vector<std::int64_t>{});
        return 0;
    });
    EXPECT_TRUE(hub.requestsFor("/model.safetensors").empty());
    EXPECT_TRUE(fs::exists(folder / "model-00002-of-00002.safetensors"));
    // Both the file on disk and the hub's copy are passed over: the shards named in the index hold
    // its tensors, so the local one is removed.
    EXPECT_FALSE(fs::exists(folder / "model.safetensors"));
}

TEST_F(HubDownload, RetriesThenClassifiesTheLastFailure) {
    hub.addFile("config.json", "{}", false);
    hub.addFile("model.safetensors", "weights");

    // One failure and one delay of zero: the second listing succeeds, hence two listing requests.
    hub.configure([](FakeHub::Behaviour& b) { b.listingFailuresLeft = 1; });
    bounded([&] {
        downloadWeights("o/m", folder.path(), {}, false, std::vector<std::int64_t>{0});
        return 0;
    });
    EXPECT_EQ(hub.listingRequests(), 2);

    TemporaryFolder other;
    hub.configure([](FakeHub::Behaviour& b) {
        b.listingFailuresLeft = 100;
        b.listingStatus = 503;
    });
    // Attempts are the delays plus one: {0, 0} gives three and an empty list one, with the word in
    // the singular. The last failure is put behind the summary.
    EXPECT_EQ(failureOf([&] {
                  downloadWeights("o/m", other.path(), {}, false, std::vector<std::int64_t>{0, 0});
              }),
              "Failed to download: o/m after 3 attempts (target: " + other.path().string() +
                  "): Failed to download: o/m: tree listing HTTP 503");
    EXPECT_EQ(failureOf([&] {
                  downloadWeights("o/m", other.path(), {}, false, std::vector<std::int64_t>{});
              }),
              "Failed to download: o/m after 1 attempt (target: " + other.path().string() +
                  "): Failed to download: o/m: tree listing HTTP 503");

    // A wrong digest is fetched again on every attempt, then reported.
    hub.configure([](FakeHub::Behaviour& b) { b.listingFailuresLeft = 0; });
    // Every download of the file now ends in a mismatch. The bad copy is not kept to resume from,
    // so three attempts mean three requests for the file.
    hub.setListedSha256("model.safetensors", std::string(64, 'f'));
    std::size_t before = hub.requestsFor("model.safetensors").size();
    std::string message = failureOf([&] {
        downloadWeights("o/m", other.path(), {}, false, std::vector<std::int64_t>{0, 0});
    });
    EXPECT_NE(message.find("after 3 attempts"), std::string::npos) << message;
    EXPECT_NE(message.find("Checksum mismatch for o/m/model.safetensors"), std::string::npos);
    EXPECT_EQ(hub.requestsFor("model.safetensors").size() - before, 3u);
    EXPECT_FALSE(fs::exists(other / "model.safetensors"));
}

// A model of several files on a flaky link: each file cut once uses one of
// its own tries, not one of the model's, so the model arrives though the
// cuts outnumber the tries; a file cut on every try still fails it.
TEST_F(HubDownload, TriesAreCountedPerFile) {
    const std::vector<std::string> paths{"a.json", "b.bin", "c.bin"};
    for (const std::string& path : paths) hub.addFile(path, patternBytes(4096, path[0]), false);
    struct Case {
        const char* name;
        int drops;
        std::vector<std::size_t> told;  // each notice's next try
        bool arrives;
    };
    // With two delays a file has three tries. One cut each gives three notices, all announcing try
    // 2; counted for the model, the third cut would have been the last. Cut on every try, a.json
    // announces 2 and 3, then fails.
    const Case cases[] = {
        {"each file cut once", 1, {2, 2, 2}, true},
        {"the first file cut on every try", 100, {2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder target;
        hub.configure([&](FakeHub::Behaviour& b) {
            b.wholeDropsForPath = {{"a.json", c.drops}, {"b.bin", 1}, {"c.bin", 1}};
        });
        DownloadContext context = DownloadContext::standard();
        std::vector<std::size_t> told;
        context.onRetry = [&](const RetryNotice& notice) {
            told.push_back(notice.nextAttempt);
            EXPECT_EQ(notice.attempts, 3u);
        };
        const std::string failure = failureOf([&] {
            downloadFilesByteWeighted("o/m", target.path(), paths, false,
                                      std::vector<std::int64_t>{0, 0}, {}, context);
        });
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(failure.empty(), c.arrives) << failure;
        for (const std::string& path : paths)
            EXPECT_EQ(fs::exists(target / path), c.arrives) << path;
    }
}

// Quitting while a model's loader waits to try the hub again: the loader
// hands downloadWeights no context, and the default one stops with the load
// thread, during the hour's pause after the failed listing, with no other
// try. Without that the thread would sleep out the hour.
TEST_F(HubDownload, StoppingALoadThreadEndsItsRetries) {
    hub.addFile("config.json", "{}", false);
    hub.addFile("model.safetensors", "weights");
    hub.configure([](FakeHub::Behaviour& b) {
        b.listingFailuresLeft = 100;
        b.listingStatus = 503;
    });
    // Declared before the thread, so it outlives it: a jthread joins when destroyed, and objects
    // go in reverse order.
    std::promise<std::string> outcome;
    auto ended = outcome.get_future();
    std::jthread load([&](std::stop_token stop) {
        // Ties downloads made on this thread to its stop token for as long as the scope lives.
        const DownloadStopScope scope(stop);
        try {
            downloadWeights("o/m", folder.path(), {}, false, std::vector<std::int64_t>{3600});
            outcome.set_value("downloaded");
        } catch (const platform::CancellationError&) {
            outcome.set_value("cancelled");
        } catch (const std::exception& error) {
            outcome.set_value(error.what());
        }
    });
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // The stop must come after the first listing was asked for, or the download could end before
    // it and the single listing expected below would not be seen.
    while (hub.listingRequests() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    load.request_stop();
    // Waits on the result and not on the thread, whose join has no time limit.
    if (ended.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the download did not stop";
        std::abort();
    }
    EXPECT_EQ(ended.get(), "cancelled");
    EXPECT_EQ(hub.listingRequests(), 1);
    EXPECT_FALSE(fs::exists(folder / "model.safetensors"));
}

// Two loads of one model at once, as a recording's two voice detectors
// start: the later one waits for the transfer under way instead of fetching
// the same file beside it into the same staging names, and both end with
// the file.
TEST_F(HubDownload, LoadsAtOnceShareOneTransferOfAFile) {
    testing::expectOneTransferForTwo(hub, [](const fs::path& target, const std::string& path) {
        const auto load = [&] {
            return failureOf(
                [&] { downloadFiles("o/m", target, {path}, false, std::vector<std::int64_t>{}); });
        };
        // Both loads are started before either result is waited for, so that they can overlap.
        auto first = std::async(std::launch::async, load);
        auto second = std::async(std::launch::async, load);
        EXPECT_EQ(first.get(), "");
        EXPECT_EQ(second.get(), "");
    });
}

TEST_F(HubDownload, UnreachableHubFallsBackOnlyToACompleteCache) {
    // Port 1 on loopback, where a connection is refused at once as long as nothing listens.
    extra.set("HF_ENDPOINT", "http://127.0.0.1:1");
    writeFile(folder / "model.safetensors", "w");
    EXPECT_EQ(downloadKindOf([&] {
                  downloadWeights("o/m", folder.path(), {}, false, std::vector<std::int64_t>{});
              }),
              DownloadError::Kind::networkUnavailable);  // config.json is missing
    // Weights and config.json together make the cache complete, and the same call now succeeds
    // without a hub, with one report of 1.0.
    writeFile(folder / "config.json", "{}");
    std::vector<double> fractions;
    bounded([&] {
        downloadWeights("o/m", folder.path(), {}, false, std::vector<std::int64_t>{},
                        [&](double f) { fractions.push_back(f); });
        return 0;
    });
    EXPECT_EQ(fractions, std::vector<double>{1.0});

    EXPECT_EQ(failureOf([&] {
                  downloadFiles("o/m", folder.path(), {"config.json"}, false,
                                std::vector<std::int64_t>{});
              }),
              "");
    // One of the two named files is missing, so the folder does not count as complete and the
    // network error stands.
    EXPECT_EQ(downloadKindOf([&] {
                  downloadFilesByteWeighted("o/m", folder.path(), {"config.json", "vocab.json"},
                                            false, std::vector<std::int64_t>{});
              }),
              DownloadError::Kind::networkUnavailable);
}

// Models are loaded from the folders a download makes: under any umask
// nobody else may add files there.
TEST_F(HubDownload, FoldersItMakesAreTheUsersAloneUnderAnyUmask) {
    const auto mode = [](const fs::path& p) {
        return fs::status(p).permissions() & fs::perms::mask;
    };
    hub.addDirectory("sub");
    hub.addDirectory("sub/deeper");
    hub.addFile("sub/deeper/tokenizer.json", "{}", false);
    for (const ::mode_t mask : {::mode_t(0), ::mode_t(002), ::mode_t(022)}) {
        SCOPED_TRACE(mask);
        const fs::path files = folder / ("files-" + std::to_string(mask)) / "o" / "m";
        const fs::path weighted = folder / ("weighted-" + std::to_string(mask)) / "o" / "m";
        const fs::path fetched = folder / ("fetched-" + std::to_string(mask)) / "o" / "m";
        // umask belongs to the whole process; it is put back before the checks, so that a failing
        // one does not leave it changed.
        const ::mode_t was = ::umask(mask);
        // Offline, so the call must fail, but it makes the folder first, three levels deep.
        const std::string filesFailure =
            failureOf([&] { downloadFiles("o/m", files, {"config.json"}, true); });
        const std::string weightedFailure =
            failureOf([&] { downloadFilesByteWeighted("o/m", weighted, {"config.json"}, true); });
        // A file in a subfolder: the staging folder and the subfolders too.
        const std::string fetchedFailure = failureOf([&] {
            downloadFilesByteWeighted("o/m", fetched, {"sub/deeper/tokenizer.json"}, false,
                                      std::vector<std::int64_t>{});
        });
        ::umask(was);
        EXPECT_NE(filesFailure.find("offline cache miss"), std::string::npos) << filesFailure;
        EXPECT_NE(weightedFailure.find("offline cache miss"), std::string::npos) << weightedFailure;
        EXPECT_EQ(fetchedFailure, "");
        EXPECT_EQ(readFile(fetched / "sub/deeper/tokenizer.json"), "{}");
        // With a mask of 0 a plain mkdir would leave 0777, with 022 it would leave 0755. Mode 0700
        // under all three means that the download sets it itself, on parents as well as on the
        // last folder.
        for (const fs::path& made :
             {files, files.parent_path(), files.parent_path().parent_path(), weighted,
              weighted.parent_path(), weighted.parent_path().parent_path(), fetched / "sub",
              fetched / "sub/deeper"})
            EXPECT_EQ(mode(made), fs::perms::owner_all) << made;
    }
}

TEST_F(HubDownload, OfflineModeLooksOnlyAtTheFolder) {
    extra.set("HF_ENDPOINT", "http://127.0.0.1:1");
    EXPECT_EQ(failureOf([&] { downloadWeights("o/m", folder.path(), {}, true); }),
              "Failed to download: o/m offline cache miss: no model weights in " +
                  folder.path().string());
    writeFile(folder / "model.safetensors", "w");
    std::vector<double> fractions;
    downloadWeights("o/m", folder.path(), {}, true, std::nullopt,
                    [&](double f) { fractions.push_back(f); });
    EXPECT_EQ(fractions, std::vector<double>{1.0});

    // Every pattern needs a match: the weights are there, but *.json finds nothing, and the error
    // names that pattern.
    EXPECT_EQ(failureOf([&] {
                  downloadFiles("o/m", folder.path(), {"*.safetensors", "*.json"}, true);
              }),
              "Failed to download: o/m offline cache miss: nothing matching *.json in " +
                  folder.path().string());
    EXPECT_EQ(
        failureOf([&] {
            downloadFilesByteWeighted("o/m", folder.path(), {"model.safetensors", "a.json"}, true);
        }),
        "Failed to download: o/m offline cache miss: a.json is not present in " +
            folder.path().string());
    std::vector<std::int64_t> counts;
    downloadFilesByteWeighted("o/m", folder.path(), {"model.safetensors"}, true, std::nullopt,
                              [&](double, std::int64_t c, std::int64_t t, const std::string& s) {
                                  counts = {c, t, static_cast<std::int64_t>(s.size())};
                              });
    // Completed and total are the one byte of "w" on disk; the file name told with them is empty.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 1, 0}));
    // Names are checked before the folder is looked at, in offline mode too.
    EXPECT_EQ(failureOf([&] { downloadFilesByteWeighted("o/m", folder.path(), {"../x"}, true); }),
              "Refusing to write unsafe remote file name: ../x");
    EXPECT_EQ(hub.requests().size(), 0u);
}

TEST_F(HubDownload, AStalledTransferEndsTheAttempt) {
    extra.set("HF_DOWNLOAD_STALL_TIMEOUT", "3");
    hub.addFile("config.json", "{}", false);
    hub.addFile("model.safetensors", patternBytes(2 * MiB));
    hub.configure([](FakeHub::Behaviour& b) { b.stallRanges = true; });
    // The stall limit is counted on this clock, so 3 s pass in a few steps instead of in real
    // time.
    auto clock = std::make_shared<platform::ManualClock>();
    DownloadContext context = DownloadContext::standard();
    context.clock = clock;

    // Runs apart from the test's thread, which is needed to move the clock. Only a DownloadError
    // becomes text.
    auto download = std::async(std::launch::async, [&] {
        try {
            downloadWeights("o/m", folder.path(), {}, false, std::vector<std::int64_t>{}, {},
                            context);
        } catch (const DownloadError& error) {
            return std::string(error.what());
        }
        return std::string("succeeded");
    });
    // Time moves only once a range hangs, so only the hang can trip the guard.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (hub.stalledRequests() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GT(hub.stalledRequests(), 0);
    while (download.wait_for(0ms) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        // The clock moves a second only when a thread is asleep on it, so that the guard gets to
        // look at each second instead of being jumped over. At least three steps are needed for
        // the 3 s.
        if (clock->waitForSleepers(1, 20ms)) clock->advance(1);
    }
    ASSERT_EQ(download.wait_for(10s), std::future_status::ready);
    // The guard's message is put behind the one for an unreachable hub, as a stall counts as a
    // network failure.
    EXPECT_EQ(
        download.get(),
        "Network unavailable while fetching o/m: Download stalled for o/m: no progress in 3s");
    // Never before 3 s without progress. Later is allowed: the hung range's
    // first half may still be read after the clock first moved, which on a
    // loaded machine starts the 3 s a second or two later.
    EXPECT_GE(clock->now(), 3.0);
}

}  // namespace
}  // namespace AudioCommon::HuggingFaceDownloader
