// Finding and opening the engine module: where it lies beside the program,
// the clear failure of a module that is missing, not a library, or of
// another build, both at once and from the deferred engine on every call,
// the stop of a load's thread reaching the downloads inside it, and a file
// fetched once between a load inside it and a download of the program's.

#include "OrvoEngine/EngineModule.h"

#include "AudioCommon/DownloadContext.h"
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "DownloadTestSupport.h"
#include "Error/Error.h"
#include "Http/testing/LoopbackServer.h"
#include "testing/Deadline.h"
#include "testing/ScopedVariable.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OrvoEngine {
namespace {

namespace fs = std::filesystem;

// The reason an engine call failed with, or "" when it did not fail so.
std::string engineFailure(const std::function<void()>& call) {
    try {
        call();
    } catch (const EngineLoadError& error) {
        EXPECT_EQ(error.userDescription(),
                  "The speech engine could not be loaded: " + error.reason());
        return error.reason();
    } catch (...) {
        return "another error";
    }
    return "";
}

TEST(EngineModule, LiesInTheLibraryFolderBesideTheProgramsFolder) {
    EXPECT_EQ(EngineModule::besideProgram("/opt/Orvo.app/bin/orvo"),
              fs::path("/opt/Orvo.app/lib/orvo-engine.so"));
    EXPECT_EQ(EngineModule::besideProgram("/usr/lib/orvo/bin/orvo"),
              fs::path("/usr/lib/orvo/lib/orvo-engine.so"));
    const auto running = EngineModule::forRunningProgram();
    ASSERT_TRUE(running);
    EXPECT_EQ(running->filename(), "orvo-engine.so");
    EXPECT_EQ(running->parent_path().filename(), "lib");
}

TEST(EngineModule, AMissingOrBrokenModuleIsAClearFailure) {
    platform::testing::TemporaryFolder folder("orvo-engine-module");
    const fs::path missing = folder / "lib/orvo-engine.so";
    EXPECT_EQ(engineFailure([&] { (void)EngineModule::open(missing); }),
              "the file " + missing.string() + " is missing.");

    folder.write("broken/orvo-engine.so", "not a shared object");
    const std::string broken =
        engineFailure([&] { (void)EngineModule::open(folder / "broken/orvo-engine.so"); });
    EXPECT_NE(broken.find("orvo-engine.so"), std::string::npos) << broken;
    EXPECT_NE(broken, "another error");
    EXPECT_NE(broken, "");
}

// A shared object without the entry: the C library itself.
TEST(EngineModule, ALibraryWithoutTheEntryIsRefused) {
    const fs::path libc = "/lib/x86_64-linux-gnu/libc.so.6";
    if (!fs::exists(libc)) GTEST_SKIP() << "no " << libc;
    EXPECT_EQ(engineFailure([&] { (void)EngineModule::open(libc); }),
              "libc.so.6 has no engine entry.");
}

TEST(DeferredEngine, OpensOnTheFirstCallAndFailsEveryCallTheSameWay) {
    platform::testing::TemporaryFolder folder("orvo-engine-deferred");
    const fs::path missing = folder / "orvo-engine.so";
    DeferredEngine engine(missing);
    EXPECT_FALSE(engine.opened());
    const std::string expected = "the file " + missing.string() + " is missing.";
    EXPECT_EQ(engineFailure([&] { (void)engine.loadRecognizer(std::nullopt, true); }), expected);
    EXPECT_TRUE(engine.opened());
    // A module that appears later is not tried again in this process.
    folder.write("orvo-engine.so", "not a shared object");
    EXPECT_EQ(engineFailure([&] { (void)engine.loadVoiceModel(true); }), expected);
    EXPECT_EQ(engineFailure([&] { (void)engine.loadHybridDiarizer(true); }), expected);
    EXPECT_EQ(engineFailure([&] { (void)engine.loadSortformerDiarizer(true); }), expected);
    EXPECT_EQ(engineFailure([&] { (void)engine.loadUnifiedDiarization(true); }), expected);
    EXPECT_EQ(engineFailure([&] { (void)engine.loadFrontEnd({}, {}, true); }), expected);
    EXPECT_EQ(engineFailure([&] { (void)engine.loadTranslator(folder.path(), 8); }), expected);
    EXPECT_EQ(engineFailure([&] { (void)engine.voiceActivityDetector(nullptr); }), expected);

    DeferredEngine nowhere(std::nullopt);
    EXPECT_EQ(engineFailure([&] { (void)nowhere.loadVoiceModel(true); }),
              "the program's folder could not be found.");
}

// The module the build makes, in a program without the tensor library: it
// opens, and a load that fails inside it throws its loader's own error here.
TEST(EngineModule, TheBuiltModuleOpensAndItsErrorsReachTheCaller) {
    platform::testing::TemporaryFolder cache("orvo-engine-cache");
    ::setenv("QWEN3_CACHE_DIR", cache.path().c_str(), 1);
    DeferredEngine engine(fs::path(ORVO_ENGINE_MODULE));
    try {
        (void)engine.loadVoiceModel(true);
        ADD_FAILURE() << "loaded without files";
    } catch (const EngineLoadError& error) {
        ADD_FAILURE() << error.what();
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("offline cache miss"), std::string::npos)
            << error.what();
    }
    ::unsetenv("QWEN3_CACHE_DIR");
    EXPECT_TRUE(engine.opened());
}

// Quitting while a load in the module downloads from a hub that fails:
// whether the download waits between tries (the hub answers 503) or in a
// transfer (the hub never answers), the stop of the DownloadStopScope the
// load's thread is in ends it, although the module keeps its own copy of
// that scope. Unseen, the stop would wait out pauses of 5 to 60 s and
// transfers of up to 30 s idle, try after try.
TEST(EngineModule, StoppingALoadsThreadEndsTheDownloadsInTheModule) {
    struct Case {
        const char* name;
        bool hubAnswers;
        std::function<void(SpeechEngine&)> load;
    };
    const auto voiceModel = [](SpeechEngine& engine) { (void)engine.loadVoiceModel(false); };
    const auto recognizer = [](SpeechEngine& engine) {
        (void)engine.loadRecognizer(std::nullopt, false);
    };
    const Case cases[] = {
        {"voice model, pause between tries", true, voiceModel},
        {"voice model, transfer", false, voiceModel},
        {"recognizer, pause between tries", true, recognizer},
        {"recognizer, transfer", false, recognizer},
    };
    DeferredEngine engine(fs::path(ORVO_ENGINE_MODULE));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        platform::http::testing::LoopbackServer hub;
        std::atomic<int> requests{0};
        hub.server().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
            ++requests;
            if (!test.hubAnswers) hub.waitForRelease();
            response.status = 503;
        });
        platform::testing::TemporaryFolder cache("orvo-engine-stop");
        const platform::testing::ScopedVariable endpoint("HF_ENDPOINT", hub.url(""));
        const platform::testing::ScopedVariable folder("QWEN3_CACHE_DIR", cache.path().string());

        std::promise<std::string> outcome;
        auto ended = outcome.get_future();
        std::jthread load([&](std::stop_token stop) {
            const AudioCommon::DownloadStopScope downloads(std::move(stop));
            try {
                test.load(engine);
                outcome.set_value("loaded");
            } catch (const platform::CancellationError&) {
                outcome.set_value("cancelled");
            } catch (const std::exception& error) {
                outcome.set_value(error.what());
            }
        });
        // The first call opens the module and its tensor library.
        ASSERT_TRUE(
            platform::testing::eventually([&] { return requests > 0; }, std::chrono::seconds(60)));
        load.request_stop();
        if (!platform::testing::readyWithin(ended)) {
            // The load cannot be abandoned: it still uses the hub and the
            // environment of this test.
            ADD_FAILURE() << "the stop did not reach the load's download";
            std::abort();
        }
        EXPECT_EQ(ended.get(), "cancelled");
        EXPECT_EQ(requests, 1);
    }
}

// The voice model's weights as the module's loader reads them strictly: each
// tensor at its shape, of small values that differ from place to place.
std::string sileroWeightsFile() {
    const std::vector<std::pair<std::string, std::vector<std::int64_t>>> tensors{
        {"stft.weight", {258, 256, 1}},  {"encoder.0.weight", {128, 3, 129}},
        {"encoder.0.bias", {128}},       {"encoder.1.weight", {64, 3, 128}},
        {"encoder.1.bias", {64}},        {"encoder.2.weight", {64, 3, 64}},
        {"encoder.2.bias", {64}},        {"encoder.3.weight", {128, 3, 64}},
        {"encoder.3.bias", {128}},       {"lstm.Wx", {512, 128}},
        {"lstm.Wh", {512, 128}},         {"lstm.bias", {512}},
        {"decoder.weight", {1, 1, 128}}, {"decoder.bias", {1}},
    };
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    std::string data;
    for (const auto& [name, shape] : tensors) {
        std::int64_t count = 1;
        for (std::int64_t size : shape) count *= size;
        const std::size_t start = data.size();
        for (std::int64_t i = 0; i < count; ++i) {
            const float value = static_cast<float>((start / 4 + i) % 251) / 1000.0f;
            char bytes[sizeof value];
            std::memcpy(bytes, &value, sizeof value);
            data.append(bytes, sizeof value);
        }
        header[name] = {{"dtype", "F32"}, {"shape", shape}, {"data_offsets", {start, data.size()}}};
    }
    std::string text = header.dump();
    while (text.size() % 8 != 0) text += ' ';
    std::string file(8, '\0');
    for (int i = 0; i < 8; ++i) file[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    return file + text + data;
}

// Settings' download runs in the program and a recording's load in the
// module, each on its own copy of the download code. Wanted by both at once,
// the voice model's file is fetched once, by whichever asked first, and both
// end with it whole; a first transfer that fails leaves the file to the
// other, which fetches it itself. Fetched beside each other, the two wrote
// into the same staging names: one could fail with "The file could not be
// saved.", or a file in ranges end up missing although both said done.
TEST(EngineModule, ALoadInTheModuleAndADownloadOfTheProgramFetchAFileOnce) {
    using AudioCommon::testing::FakeHub;
    using AudioCommon::testing::sha256Hex;
    enum class First { download, load };
    struct Case {
        const char* name;
        First first;
        // In three ranges, one at a time; otherwise whole.
        bool ranged;
        // The first answer for the file drops halfway, ending the one try
        // of the download that asked first.
        bool firstAnswerCut;
        std::size_t requests;
    };
    const Case cases[] = {
        {"a download, then a load beside it", First::download, false, false, 1},
        {"a load in ranges, then a download beside it", First::load, true, false, 3},
        {"a download cut short, then the load fetches the file itself", First::download, false,
         true, 2},
    };
    // The catalogue's voice model, which the module's loader fetches.
    const std::string repository = "kestrova/Silero-VAD-v6.2.1-MLX";
    const std::string weights = sileroWeightsFile();
    DeferredEngine engine(fs::path(ORVO_ENGINE_MODULE));
    {
        // Opened beforehand, so that a load asking second reaches the hub at
        // once rather than after the tensor library's start.
        platform::testing::TemporaryFolder empty("orvo-engine-open");
        const platform::testing::ScopedVariable folder("QWEN3_CACHE_DIR", empty.path().string());
        EXPECT_NE(engineFailure([&] { (void)engine.loadVoiceModel(true); }), "");
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeHub hub;
        hub.addFile("model.safetensors", weights);
        // Each answer waits a moment for a second transfer of its kind, so
        // that a caller fetching for itself is caught at it.
        hub.configure([&](FakeHub::Behaviour& b) {
            b.holdWholeUntilInFlight = 2;
            b.holdUntilInFlight = 2;
            b.wholeDropsLeft = test.firstAnswerCut ? 1 : 0;
        });
        platform::testing::TemporaryFolder cache("orvo-engine-share");
        const platform::testing::ScopedVariable endpoint("HF_ENDPOINT", hub.endpoint());
        const platform::testing::ScopedVariable folder("QWEN3_CACHE_DIR", cache.path().string());
        const std::optional<std::string> ranges =
            test.ranged ? std::optional<std::string>(std::to_string(weights.size() / 3 + 1))
                        : std::nullopt;
        const platform::testing::ScopedVariable threshold("HF_DOWNLOAD_RANGE_THRESHOLD", ranges);
        const platform::testing::ScopedVariable chunk("HF_DOWNLOAD_RANGE_CHUNK", ranges);
        const platform::testing::ScopedVariable oneAtATime(
            "HF_DOWNLOAD_RANGE_CONCURRENCY",
            test.ranged ? std::optional<std::string>("1") : std::nullopt);
        const fs::path model = AudioCommon::HuggingFaceDownloader::getCacheDirectory(repository);

        // What each call ended with: "" done, else its error.
        const auto download = [&]() -> std::string {
            try {
                AudioCommon::HuggingFaceDownloader::downloadFilesByteWeighted(
                    repository, model, {"model.safetensors"}, false, std::vector<std::int64_t>{});
            } catch (const AudioCommon::DownloadError& error) {
                return error.kind() == AudioCommon::DownloadError::Kind::networkUnavailable
                           ? "network"
                           : error.what();
            } catch (const std::exception& error) {
                return error.what();
            }
            return "";
        };
        const auto load = [&]() -> std::string {
            try {
                if (!engine.loadVoiceModel(false)) return "no model";
            } catch (const std::exception& error) {
                return error.what();
            }
            return "";
        };
        std::function<std::string()> asksFirst = download;
        std::function<std::string()> asksSecond = load;
        if (test.first == First::load) std::swap(asksFirst, asksSecond);
        std::future<std::string> first = std::async(std::launch::async, asksFirst);
        // The first caller holds the file once its transfer reaches the hub.
        ASSERT_TRUE(platform::testing::eventually(
            [&] { return !hub.requestsFor("model.safetensors").empty(); }));
        std::future<std::string> second = std::async(std::launch::async, asksSecond);
        if (!platform::testing::readyWithin(first, std::chrono::seconds(60)) ||
            !platform::testing::readyWithin(second, std::chrono::seconds(60))) {
            // The calls cannot be abandoned: they use the hub and the
            // environment of this test.
            ADD_FAILURE() << "a fetch did not end";
            std::abort();
        }
        EXPECT_EQ(first.get(), test.firstAnswerCut ? "network" : "");
        EXPECT_EQ(second.get(), "");
        EXPECT_EQ(hub.requestsFor("model.safetensors").size(), test.requests);
        EXPECT_EQ(test.ranged ? hub.maxRangesInFlight() : hub.maxWholeFilesInFlight(), 1);
        EXPECT_EQ(sha256Hex(AudioCommon::testing::readFile(model / "model.safetensors")),
                  sha256Hex(weights));
        EXPECT_FALSE(fs::exists(model / ".incomplete"));
    }
}

}  // namespace
}  // namespace OrvoEngine
