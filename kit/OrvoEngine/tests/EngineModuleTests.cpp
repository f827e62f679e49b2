// Finding and opening the engine module: where it lies beside the program,
// the clear failure of a module that is missing, not a library, or of
// another build, both at once and from the deferred engine on every call,
// and the stop of a load's thread reaching the downloads inside it.

#include "OrvoEngine/EngineModule.h"

#include "AudioCommon/DownloadContext.h"
#include "Error/Error.h"
#include "Http/testing/LoopbackServer.h"
#include "testing/Deadline.h"
#include "testing/ScopedVariable.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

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

}  // namespace
}  // namespace OrvoEngine
