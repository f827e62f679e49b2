// A hub on loopback that misbehaves on purpose: bodies past their listed
// size, a listing without end, a full disk, silence and a trickle, and a
// mirror that asks for the token. Each ends one try with its own error and
// leaves nothing in the model folder, in bounded time, bytes and memory.

#include "AudioCommon/HuggingFaceDownloader.h"
#include "AudioCommon/ManifestTransfer.h"
#include "AudioCommon/TransferPace.h"
#include "Clock/ManualClock.h"
#include "DownloadTestSupport.h"
#include "Http/HttpError.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <future>

namespace AudioCommon::HuggingFaceDownloader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeHub;
using testing::patternBytes;
using testing::ScopedEnv;
using testing::TemporaryFolder;

// Two million bytes in decimal, so that the limit shows as 2000000 in the error text. It lies
// above the fixture's range threshold of 1 << 20 = 1,048,576, so a test that wants the file in one
// answer has to raise that threshold.
constexpr std::int64_t listedSize = 2 * 1000 * 1000;

// The error a download ends with, or none; a hang fails the test.
std::optional<DownloadError> hostileFailure(const std::function<void()>& body) {
    // The body runs on a thread of its own so that the wait below can be bounded. An exception
    // that is not a DownloadError stays in the future and comes out of get(), which fails the
    // test.
    auto future = std::async(std::launch::async, [&]() -> std::optional<DownloadError> {
        try {
            body();
        } catch (const DownloadError& error) {
            return error;
        }
        return std::nullopt;
    });
    // A future from std::async waits for its thread when it is destroyed, so returning here would
    // hang as well; aborting the process is what makes the 30 s limit hold.
    if (future.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "download did not return in time";
        std::abort();
    }
    return future.get();
}

// Everything but the model folder's own files: no staging folder, no
// temporary, no half file.
std::vector<std::string> leftIn(const fs::path& folder) {
    std::vector<std::string> names;
    // With the error code given, a folder that cannot be opened yields an end iterator, and the
    // list comes back empty instead of throwing.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         it != fs::recursive_directory_iterator(); ++it)
        names.push_back(fs::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own hub, model folder, environment and download context. Members are built in
// the order they are declared: env_ needs the hub's endpoint, and the context is made once the
// environment is set, so moving a declaration can change what a test sees.
class HostileHub : public ::testing::Test {
  protected:
    // A 3 MiB file goes out as six ranges of 512 KiB under these settings, while one of 900 KiB
    // comes in one answer. The entries without a value keep the machine's own tokens and tuning
    // out of the tests.
    HostileHub()
        : env_{{"HF_ENDPOINT", hub.endpoint()},
               {"HF_TOKEN", std::nullopt},
               {"HUGGING_FACE_HUB_TOKEN", std::nullopt},
               {"HF_DOWNLOAD_RANGE_THRESHOLD", std::to_string(1 << 20)},
               {"HF_DOWNLOAD_RANGE_CHUNK", std::to_string(1 << 19)},
               {"HF_DOWNLOAD_RANGE_CONCURRENCY", std::nullopt},
               {"HF_DOWNLOAD_STALL_TIMEOUT", std::nullopt}} {
        // The clock stands still unless a test moves it, so nothing counted on it can run out by
        // accident.
        context.clock = clock;
        context.freeSpace = [](const fs::path&) { return std::int64_t{1} << 40; };
    }

    // The list of delays sets the number of tries: empty means one try, {0, 0} means three without
    // a pause.
    void fetch(const std::vector<std::string>& files,
               const std::vector<std::int64_t>& delays = {}) {
        downloadFilesByteWeighted("o/m", folder.path(), files, false, delays, {}, context);
    }

    FakeHub hub;
    TemporaryFolder folder;
    ScopedEnv env_;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    DownloadContext context = DownloadContext::standard();
};

TEST_F(HostileHub, ABodyPastItsListedSizeIsCutOffOnEveryTry) {
    struct Case {
        const char* name;
        void (*behave)(FakeHub::Behaviour&);
    };
    const Case cases[] = {
        {"endless, no length", [](FakeHub::Behaviour& b) { b.endlessWholeFiles = {"model.bin"}; }},
        {"2 GB announced", [](FakeHub::Behaviour& b) { b.hugeWholeFiles = {"model.bin"}; }},
    };
    hub.addFile("model.bin", patternBytes(listedSize));
    // Whole, not in ranges: the ranged path already asks for exact lengths.
    env_.set("HF_DOWNLOAD_RANGE_THRESHOLD", std::to_string(listedSize + 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub.configure([&](FakeHub::Behaviour& b) {
            b = {};
            c.behave(b);
        });
        // The hub's count runs on across cases, so only the difference belongs to this one. The
        // bound further down works out as 3 × (2,000,000 + 8,388,608) / 65,536 = 475 chunks for
        // three tries.
        const int before = hub.hostileChunks();
        const auto error = hostileFailure([&] { fetch({"model.bin"}, {0, 0}); });
        ASSERT_TRUE(error);
        ASSERT_TRUE(error->cause());
        // The outer error only sums up the tries; the reason of the last one is its cause. A cause
        // of another type would leave this block uncaught and fail the test.
        try {
            std::rethrow_exception(error->cause());
        } catch (const DownloadError& last) {
            EXPECT_EQ(last.kind(), DownloadError::Kind::oversized);
            EXPECT_STREQ(last.what(), "Failed to download: o/m/model.bin: more than 2000000 bytes");
        }
        EXPECT_NE(std::string(error->what()).find("after 3 attempts"), std::string::npos);
        // Three tries of the listed size and what the sockets held, not an
        // endless stream.
        EXPECT_LE(hub.hostileChunks() - before, 3 * (listedSize + (8 << 20)) / (64 * 1024));
        EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{});
    }
}

TEST_F(HostileHub, AListingIsReadToItsLimitAndNoFurther) {
    hub.configure([](FakeHub::Behaviour& b) { b.endlessListing = true; });
    // 256 KiB is 262,144, the figure in the error text; the count of chunks may then reach
    // (262,144 + 8,388,608) / 65,536 = 132.
    context.limits.listingBytes = 256 * 1024;
    const auto error = hostileFailure([&] { fetchManifest("o/m", "main", context); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DownloadError::Kind::oversized);
    EXPECT_STREQ(error->what(), "Failed to download: o/m: tree listing: more than 262144 bytes");
    // The limit and what the sockets held, not an endless stream.
    EXPECT_LE(hub.hostileChunks(), ((256 << 10) + (8 << 20)) / (64 << 10));
}

TEST(DownloadSpace, SizesNeverReadAsEnoughWhenTheyAreNot) {
    // `up` picks the direction of rounding: a size needed rounds up and a size free rounds down,
    // so that the text never shows room that is not there.
    struct Case {
        std::int64_t bytes;
        bool up;
        const char* text;
    };
    // Units step by 1000, whole KB below a megabyte and tenths above. 999,999 rounded up is 1000
    // KB and so moves on to "1 MB"; 49,000,001 up goes to the next tenth, "49.1 MB", and
    // 2,099,999,999 down stays at 2.0, shown as "2 GB". Below zero reads as nothing.
    const Case cases[] = {
        {0, true, "0 KB"},
        {1, true, "1 KB"},
        {1, false, "0 KB"},
        {-5, false, "0 KB"},
        {20'500, true, "21 KB"},
        {20'500, false, "20 KB"},
        {999'999, true, "1 MB"},
        {999'999, false, "999 KB"},
        {20'000'000, false, "20 MB"},
        {49'000'001, true, "49.1 MB"},
        {49'099'999, false, "49 MB"},
        {100'000'000, true, "100 MB"},
        {999'950'001, true, "1 GB"},
        {2'050'000'001, true, "2.1 GB"},
        {2'099'999'999, false, "2 GB"},
        {12'300'000'000, false, "12.3 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(spaceText(c.bytes, c.up), c.text) << c.bytes;
    EXPECT_STREQ(DownloadError::notEnoughSpace(2'050'000'001, 400'000'000).what(),
                 "Not enough free space: 2.1 GB needed, 400 MB free");
    EXPECT_STREQ(DownloadError::notEnoughSpace(49'000'000, 20'000'000).what(),
                 "Not enough free space: 49 MB needed, 20 MB free");
}

TEST_F(HostileHub, TooLittleFreeSpaceIsRefusedBeforeTheFirstByte) {
    hub.addFile("config.json", "{}", false);
    hub.addFile("model.bin", patternBytes(3 << 20));
    std::vector<fs::path> asked;
    // Free space of 1,048,576 bytes rounds down to "1 MB"; the 3,145,728 + 2 bytes needed round up
    // to "3.2 MB". The paths are kept to see which folder was asked about.
    context.freeSpace = [&](const fs::path& path) {
        asked.push_back(path);
        return std::int64_t{1} << 20;
    };
    const auto error = hostileFailure([&] { fetch({"config.json", "model.bin"}, {0, 0}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DownloadError::Kind::notEnoughSpace);
    EXPECT_STREQ(error->what(), "Not enough free space: 3.2 MB needed, 1 MB free");
    EXPECT_EQ(error->neededBytes(), 2 + (3 << 20));
    EXPECT_EQ(hub.requestsFor("model.bin").size() + hub.requestsFor("config.json").size(), 0u);
    // Not tried again: the disk is no emptier a minute later.
    EXPECT_EQ(hub.listingRequests(), 1);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), folder.path());
    EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{});
}

// Files may grow to `bytes` at most while it lives, as on a disk that
// fills; the signal such a write raises is ignored so the write fails.
class FileSizeLimit {
  public:
    // The limit holds for the whole process and its threads, so an object of this class should
    // live just as long as the download it disturbs.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error (EFBIG);
        // it has to be ignored before the limit comes down.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit goes back up first and the handler second, so that the low limit is never in force
    // with the default action behind the signal.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(HostileHub, ADiskThatFillsLeavesNoHalfFileAndIsNotRetried) {
    hub.addFile("small.bin", patternBytes(900 * 1024, 2));
    hub.addFile("large.bin", patternBytes(3 << 20, 3));
    // The sizes needed, rounded up: 900 × 1024 = 921,600 bytes is "922 KB" and 3 << 20 = 3,145,728
    // is "3.2 MB".
    const std::pair<const char*, std::string> files[] = {{"small.bin", "922 KB"},
                                                         {"large.bin", "3.2 MB"}};
    for (const auto& [file, needed] : files) {
        SCOPED_TRACE(file);
        // small.bin goes whole, large.bin in ranges.
        const std::size_t before = hub.requestsFor(file).size();
        std::optional<DownloadError> error;
        {
            FileSizeLimit limit(512 * 1024);
            error = hostileFailure([&] { fetch({file}, {0, 0}); });
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), DownloadError::Kind::notEnoughSpace);
        EXPECT_EQ(
            std::string(error->what()).rfind("Not enough free space: " + needed + " needed, ", 0),
            0u)
            << error->what();
        EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{});
        const std::size_t requests = hub.requestsFor(file).size() - before;
        // At least one request shows that the failure came from writing, since the check
        // beforehand was told of a TiB free.
        EXPECT_GE(requests, 1u);
        // One try: a whole file is one request, a ranged one six at most.
        EXPECT_LE(requests, 6u);
    }
}

TEST_F(HostileHub, SilenceEndsTheTryAtTheIdleLimit) {
    hub.addFile("model.bin", patternBytes(64 * 1024));
    hub.configure([](FakeHub::Behaviour& b) { b.stallWholeFiles = {"model.bin"}; });
    // The context's clock is not moved in this test, so the 0.2 s have to pass in real time; the 5
    // s below leave room for a slow machine.
    context.limits.idleSeconds = 0.2;
    const auto started = std::chrono::steady_clock::now();
    const auto error = hostileFailure([&] { fetch({"model.bin"}); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DownloadError::Kind::networkUnavailable);
    ASSERT_TRUE(error->cause());
    try {
        std::rethrow_exception(error->cause());
    } catch (const platform::http::HttpError& last) {
        EXPECT_EQ(last.kind(), platform::http::HttpError::Kind::timedOut);
    } catch (...) {
        ADD_FAILURE() << "not a time-out";
    }
    EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{});
}

TEST_F(HostileHub, ATrickleEndsTheTryAfterAWindowButASlowSteadyFileArrives) {
    // The window in real time, small: the server and the download's checks
    // run on threads of their own, so only a clock both see keeps them in
    // step. The pace's own arithmetic is checked on a manual clock below.
    context.clock = std::make_shared<platform::SystemClock>();
    context.limits.slowWindowSeconds = 0.3;
    context.limits.slowBytesPerSecond = 1000;
    hub.addFile("model.bin", patternBytes(64 * 1024));
    hub.addFile("steady.bin", patternBytes(160 * 1024, 5));
    hub.configure([](FakeHub::Behaviour& b) {
        b.trickleWholeFiles = {"model.bin", "steady.bin"};
        b.trickleStep = [] { std::this_thread::sleep_for(50ms); };
    });
    const auto error = hostileFailure([&] { fetch({"model.bin"}); });
    ASSERT_TRUE(error);
    ASSERT_TRUE(error->cause()) << error->what();
    try {
        std::rethrow_exception(error->cause());
    } catch (const DownloadError& last) {
        EXPECT_EQ(last.kind(), DownloadError::Kind::tooSlow);
        EXPECT_STREQ(last.what(),
                     "Failed to download: o/m/model.bin: less than 1000 bytes/s for 0.3 s");
    }
    // A few bytes, not the 64 KiB of the file.
    EXPECT_LE(hub.hostileChunks(), 40);
    EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{});

    // 16 KiB each 50 ms is well above the floor: several windows, and in.
    hub.configure([](FakeHub::Behaviour& b) { b.trickleBytes = 16 * 1024; });
    // 160 KiB in steps of 16 KiB is ten steps, about 0.5 s, which outlasts the 0.3 s window, so
    // the file is really measured against the floor of 0.3 × 1000 = 300 bytes a window.
    const auto steady = hostileFailure([&] { fetch({"steady.bin"}); });
    EXPECT_FALSE(steady) << steady->what();
    EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{"steady.bin"});
}

// Drives the pace by hand: announced() judges a length before any byte, arrived() counts bytes and
// looks at the clock.
TEST(TransferPace, CountsAgainstTheLimitAndTheFloor) {
    platform::ManualClock clock;
    DeliveryLimits limits;
    TransferPace pace("o/m/a.bin", 100'000, limits, clock);
    EXPECT_THROW(pace.announced(100'001), DownloadError);
    pace.announced(100'000);
    pace.arrived(60'000);
    clock.advance(59);
    pace.arrived(10);
    clock.advance(1);
    // 60'020 bytes in 60 s is under 1024 B/s × 60 s = 61'440.
    EXPECT_THROW(pace.arrived(10), DownloadError);

    // 61'440 in the first window, a new window after it.
    TransferPace steady("o/m/s.bin", 1'000'000, limits, clock);
    steady.arrived(61'430);
    clock.advance(60);
    // 61,430 + 10 = 61,440 is exactly the floor and passes. The new window then holds 1 + 1 = 2
    // bytes after its 60 s and fails, so a good first window does not pay for a poor second.
    steady.arrived(10);
    clock.advance(30);
    steady.arrived(1);
    clock.advance(30);
    EXPECT_THROW(steady.arrived(1), DownloadError);

    TransferPace exact("o/m/b.bin", 10, limits, clock);
    exact.arrived(10);
    try {
        exact.arrived(1);
        ADD_FAILURE() << "a byte past the limit was taken";
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.kind(), DownloadError::Kind::oversized);
    }
}

TEST_F(HostileHub, TheTokenGoesOnlyToTheHubTheUserVouchedFor) {
    env_.set("HF_ENDPOINT", std::nullopt);
    struct Case {
        const char* name;
        std::string url;
        std::string endpoint;
        bool trusted;
        std::optional<std::string> environment;
        bool sent;
    };
    // The token goes out over https to the same host and port as the default hub, the
    // environment's endpoint or a trusted one. Plain http is let through just for loopback, and
    // trust in a mirror does not reach its port 8443 or another host.
    const std::vector<Case> cases = {
        {"the default hub", "https://huggingface.co/api/x", "", false, {}, true},
        {"the default hub in plain http", "http://huggingface.co/x", "", false, {}, false},
        {"an untrusted mirror",
         "https://m.example.org/x",
         "https://m.example.org",
         false,
         {},
         false},
        {"a trusted mirror", "https://m.example.org/x", "https://m.example.org/", true, {}, true},
        {"a trusted mirror in plain http",
         "http://m.example.org/x",
         "http://m.example.org",
         true,
         {},
         false},
        {"another port of the mirror",
         "https://m.example.org:8443/x",
         "https://m.example.org",
         true,
         {},
         false},
        {"trusted loopback", "http://127.0.0.1:9/x", "http://127.0.0.1:9", true, {}, true},
        {"HF_ENDPOINT", "https://e.example.org/x", "", false, "https://e.example.org", true},
        {"a stranger", "https://cdn.example.org/x", "https://m.example.org", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv scoped{{"HF_ENDPOINT", c.environment}, {"HF_TOKEN", "hf_env"}};
        DownloadContext vouched = DownloadContext::standard();
        vouched.endpoint = c.endpoint;
        vouched.endpointTrusted = c.trusted;
        EXPECT_EQ(tokenMayGoTo(c.url, vouched), c.sent);
        EXPECT_EQ(hubRequest(c.url, vouched).bearerToken.has_value(), c.sent);
        // A token entered in the context goes before the one from HF_TOKEN.
        vouched.token = "hf_entered";
        if (c.sent) {
            EXPECT_EQ(hubRequest(c.url, vouched).bearerToken, "hf_entered");
        }
    }

    // Over the wire: a mirror gets it once trusted, its CDN never.
    hub.addFile("model.bin", patternBytes(3 << 20));
    hub.configure([](FakeHub::Behaviour& b) { b.redirectResolveToCdn = true; });
    context.endpoint = hub.endpoint();
    context.token = "hf_entered";
    for (bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted" : "untrusted");
        const std::size_t before = hub.requests().size();
        context.endpointTrusted = trusted;
        // A new folder for each round; in a used one the file would already be there and nothing
        // would be requested.
        TemporaryFolder into;
        EXPECT_FALSE(hostileFailure([&] {
            downloadFilesByteWeighted("o/m", into.path(), {"model.bin"}, false,
                                      std::vector<std::int64_t>{}, {}, context);
        }));
        const auto requests = hub.requests();
        ASSERT_GT(requests.size(), before);
        for (std::size_t i = before; i < requests.size(); ++i) {
            const bool expected = trusted && requests[i].host == "hub";
            EXPECT_EQ(requests[i].authorization, expected ? "Bearer hf_entered" : "")
                << requests[i].host << requests[i].path;
        }
    }
}

}  // namespace
}  // namespace AudioCommon::HuggingFaceDownloader
