// Finding and opening the engine module: where it lies beside the program,
// and the clear failure of a module that is missing, not a library, or of
// another build, both at once and from the deferred engine on every call.

#include "OrvoEngine/EngineModule.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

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

}  // namespace
}  // namespace OrvoEngine
