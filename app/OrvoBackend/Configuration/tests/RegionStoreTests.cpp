// The stored directory, preference and latencies, the configuration they
// give, and the refresh against the fake service.

#include "OrvoBackend/Configuration/RegionStore.h"

#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/LoopbackRoutingTransport.h"
#include "OrvoRuntime/ManualMainExecutor.h"

#include "RegionFixtures.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Configuration {
namespace {

using Json = nlohmann::json;
using OrvoUI::Model::MemorySettings;
using test::directoryJSON;
using test::region;
using Testing::FakeAnswer;
using Testing::FakeOrvoService;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Its edge URL is the one the tests expect for the region sg, and its login domain is one that no
// directory edit below uses. A configuration taken from the directory instead of from here would
// therefore differ and show up in the equality checks.
const BackendConfiguration baked("https://sg.api.orvo.example", "ap-southeast-1", test::ourClient,
                                 std::string("login.example.com"), std::string("orvo"));

// The settings object is shared with the store so a test can read the raw stored values, or plant
// broken ones, behind the store's back. It is declared first because the store's initializer uses
// it.
struct Store : ::testing::Test {
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
    RegionStore store{settings, test::suffix};
};

TEST_F(Store, SavesOnlyValidDirectoriesOfEqualOrHigherRevision) {
    EXPECT_FALSE(store.directory());
    EXPECT_EQ(store.preference(), RegionPreference::automatic());
    EXPECT_TRUE(store.latencies().empty());

    const std::string second = directoryJSON(2).dump();
    EXPECT_TRUE(store.save(bytesOf(second)));
    // Saved between two directory saves: the check further down finds this value unchanged after
    // one accepted and two refused directories.
    store.saveLatencies({{"sg", 0.1}});
    Json equal = directoryJSON(2);
    // Same revision 2 with another name. Only a lower revision is refused, so this text replaces
    // the stored one.
    equal["regions"][1]["name"] = "Europe";
    const std::string equalText = equal.dump(2);  // kept byte for byte, spacing included
    EXPECT_TRUE(store.save(bytesOf(equalText)));
    EXPECT_EQ(settings->bytes(RegionStore::directoryKey), bytesOf(equalText));
    EXPECT_EQ(store.directory()->regions[1].name, "Europe");

    // Revision 1 is below the stored 2, and the next document lacks required keys. Both are
    // refused and leave the stored bytes as they were.
    EXPECT_FALSE(store.save(bytesOf(directoryJSON(1).dump())));
    EXPECT_FALSE(store.save(bytesOf("{\"schema_version\":1}")));
    EXPECT_EQ(settings->bytes(RegionStore::directoryKey), bytesOf(equalText));
    EXPECT_EQ(store.latencies(), (RegionChoice::Latencies{{"sg", 0.1}}));

    // Stored bytes that no longer parse read as none and never block a save.
    settings->setBytes(RegionStore::directoryKey, bytesOf("junk"));
    EXPECT_FALSE(store.directory());
    // Revision 1 was refused above, but now there is no readable revision to compare it with, so
    // it goes in.
    EXPECT_TRUE(store.save(bytesOf(directoryJSON(1).dump())));

    store.setPreference(RegionPreference::automatic());
    EXPECT_EQ(settings->string(RegionStore::preferenceKey), "auto");
    store.setPreference(RegionPreference::fixed("eu"));
    EXPECT_EQ(store.preference(), RegionPreference::fixed("eu"));
    // Text that is not a table of latencies reads as an empty one instead of failing.
    settings->setString(RegionStore::latenciesKey, "fast");
    EXPECT_TRUE(store.latencies().empty());
}

TEST_F(Store, ConfigurationOfTheChosenRegion) {
    // With no directory stored the built-in configuration is the answer, even though the callback
    // claims a session for whatever it is asked about.
    EXPECT_EQ(store.configuration(baked, [](const BackendConfiguration&) { return true; }), baked);

    Json document = directoryJSON();
    // The directory now gives sg another login domain, and eu none at all. The first must not leak
    // into the built-in configuration; the second must leave eu without a hosted login.
    document["regions"][0]["login_domain"] = "other.sg.orvo.example";
    document["regions"][1].erase("login_domain");
    ASSERT_TRUE(store.save(bytesOf(document.dump())));
    std::vector<std::string> asked;
    auto none = [&](const BackendConfiguration& c) {
        asked.push_back(c.edgeURL);
        return false;
    };
    // The built-in region comes back unchanged, its login domain included.
    EXPECT_EQ(store.configuration(baked, none), baked);
    // With no session anywhere the walk covers the whole directory: sg, eu and us, although us is
    // in maintenance.
    EXPECT_EQ(asked.size(), 3u);

    // No preference and no session, so the times decide: eu at 0.1 beats sg at 0.5.
    store.saveLatencies({{"eu", 0.1}, {"sg", 0.5}});
    const auto eu = store.configuration(baked, none);
    EXPECT_EQ(eu,
              BackendConfiguration("https://eu.api.orvo.example", "ap-southeast-1",
                                   "clienteu0123456789abcd", std::nullopt, std::string("orvo")));
    EXPECT_FALSE(eu.hostedLogin());

    // A stored session beats the faster region; it is asked once per region
    // and the walk stops at the first that has one.
    asked.clear();
    auto usHasOne = [&](const BackendConfiguration& c) {
        asked.push_back(c.edgeURL);
        return c.edgeURL == "https://us.api.orvo.example";
    };
    // The regions are asked in turn and us is the last of three, hence three calls. It wins
    // although it is in maintenance and eu has the best time.
    EXPECT_EQ(store.configuration(baked, usHasOne).edgeURL, "https://us.api.orvo.example");
    EXPECT_EQ(asked.size(), 3u);
    // A fixed preference still wins.
    store.setPreference(RegionPreference::fixed("sg"));
    EXPECT_EQ(store.configuration(baked, usHasOne), baked);

    // A directory without our client id is ignored.
    Json foreign = directoryJSON(5);
    // Twenty letters are a well-formed client id, so the save succeeds. The directory is set aside
    // only when a configuration is built, which is why even the fixed choice of eu gives the
    // built-in one.
    foreign["regions"][0]["cognito_client_id"] = std::string(20, 'z');
    ASSERT_TRUE(store.save(bytesOf(foreign.dump())));
    store.setPreference(RegionPreference::fixed("eu"));
    EXPECT_EQ(store.configuration(baked, none), baked);
}

// The refresh through the real transport: the service's host and each
// region's host lead to the fake.
struct Refresh : ::testing::Test {
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    FakeOrvoService service{FakeOrvoService::Options{"/api", false}};
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
    RegionStore store{settings, test::suffix};
    // The initializer calls hosts(), which reads the port of the service, and uses the executor.
    // Both must stay declared above this member.
    Testing::LoopbackRoutingTransport transport{
        std::make_shared<API::PlatformHTTPTransport>(executor), hosts()};

    std::map<std::string, std::string> hosts() const {
        // The edge host leads to the fake without its "/api" prefix, which the
        // base URL's path must give; "down" leads to a port where nothing
        // listens.
        std::map<std::string, std::string> routes{
            {"edge.orvo.example", "http://127.0.0.1:" + std::to_string(service.port())},
            {"down.orvo.example", "http://127.0.0.1:1"}};
        // Each region's host gets its own path on the fake, so a health probe of eu is recorded as
        // "regions/eu/health" and the tests can tell the regions apart.
        for (const char* id : {"sg", "eu", "us", "jp"})
            routes[std::string(id) + ".api.orvo.example"] = service.baseURL() + "/regions/" + id;
        return routes;
    }
    void TearDown() override { service.release(); }

    // Returns only when the refresh has finished, so a test can check the store and the recorded
    // requests right after the call.
    void refresh() {
        executor.runUntilDone(
            RegionRefresher::refresh("https://edge.orvo.example/api", store, transport, executor));
    }
    std::vector<std::string> routes() const {
        std::vector<std::string> out;
        for (const auto& request : service.requests()) out.push_back(request.route);
        return out;
    }
};

TEST_F(Refresh, ProbesActiveRegionsOneAtATime) {
    Json document = directoryJSON();
    document["regions"].push_back(region("jp"));
    service.setRegions(FakeAnswer::json(200, document.dump()));
    service.setRegionHealth("eu", FakeAnswer::json(503, "{}"));
    // Old times for a region whose probe will fail and for one that is not probed at all. Both
    // must be gone afterwards.
    store.saveLatencies({{"eu", 0.3}, {"us", 0.1}});
    refresh();

    // The directory comes first, then the active regions in its order. The region us is skipped
    // for its maintenance status.
    EXPECT_EQ(routes(), (std::vector<std::string>{"v1/regions", "regions/sg/health",
                                                  "regions/eu/health", "regions/jp/health"}));
    EXPECT_EQ(service.maxConcurrentProbes(), 1u);
    const auto directoryRequest = service.requests().front();
    EXPECT_EQ(directoryRequest.header("Accept"), "application/json");
    // The directory is asked for without credentials.
    EXPECT_FALSE(directoryRequest.header("Authorization"));
    EXPECT_EQ(settings->bytes(RegionStore::directoryKey), bytesOf(document.dump()));
    // The failed region and the one in maintenance lose their old times.
    const auto latencies = store.latencies();
    EXPECT_EQ(latencies.size(), 2u);
    EXPECT_TRUE(latencies.contains("sg"));
    EXPECT_TRUE(latencies.contains("jp"));
}

TEST_F(Refresh, NothingAnsweringKeepsTheStoredTimes) {
    service.setRegions(FakeAnswer::json(200, directoryJSON().dump()));
    // A 204 is a success status in HTTP, yet it does not count as a healthy answer here. With eu
    // failing too, no region has a new time and the old table stays.
    service.setRegionHealth("sg", FakeAnswer::json(204, ""));
    service.setRegionHealth("eu", FakeAnswer::json(500, "{}"));
    store.saveLatencies({{"sg", 0.4}});
    refresh();
    // One request for the directory and one probe each for sg and eu.
    EXPECT_EQ(service.requests().size(), 3u);
    EXPECT_EQ(store.latencies(), (RegionChoice::Latencies{{"sg", 0.4}}));
}

TEST_F(Refresh, OnlyANewerValidDirectoryAnsweredWith200IsSavedAndProbed) {
    ASSERT_TRUE(store.save(bytesOf(directoryJSON(3).dump())));
    store.saveLatencies({{"sg", 0.4}});
    // Against the stored revision 3: newer but with status 201, newer but with status 500, older
    // with 200, and a 200 whose body is no directory.
    const std::vector<FakeAnswer> refused = {
        FakeAnswer::json(201, directoryJSON(4).dump()),
        FakeAnswer::json(500, directoryJSON(4).dump()),
        FakeAnswer::json(200, directoryJSON(2).dump()),
        FakeAnswer::json(200, "{}"),
    };
    for (const auto& answer : refused) {
        service.setRegions(answer);
        refresh();
    }
    // Four refreshes made four directory requests and no probe, so a refused directory ends the
    // refresh.
    EXPECT_EQ(routes(), std::vector<std::string>(4, "v1/regions"));
    EXPECT_EQ(store.directory()->revision, 3);
    EXPECT_EQ(store.latencies(), (RegionChoice::Latencies{{"sg", 0.4}}));

    // Nothing listening: a transport failure.
    service.setRegions(FakeAnswer::json(200, directoryJSON(4).dump()));
    // The fake offers an acceptable revision 4, but this host leads to a port where the connection
    // fails. The stored revision 3 must survive that as well.
    executor.runUntilDone(
        RegionRefresher::refresh("https://down.orvo.example", store, transport, executor));
    EXPECT_EQ(store.directory()->revision, 3);
}

}  // namespace
}  // namespace OrvoBackend::Configuration
