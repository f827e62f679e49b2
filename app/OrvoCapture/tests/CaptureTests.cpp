#include "MLXCommon/CoreMLLoader.h"
#include "OrvoCapture/Capture.h"
#include "OrvoCapture/HostClock.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/Module/LibtorchEngine.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "PulseAudio/PulseContext.h"
#include "StandInModels.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace OrvoCapture {
namespace {

using OrvoUI::Model::NoiseFilter;

// The rows fix how the two variables combine. YES, yes, True and 1 in ORVO_SAMPLE turn capture
// off, unless ORVO_LIVE also holds such a value, which wins. Matching is strict elsewhere: "on",
// an empty value, a value with a leading space and a lower-case variable name all leave capture
// on.
TEST(Capture, IsEnabledTable) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool enabled;
    };
    const Case cases[] = {
        {{}, true},
        {{{"ORVO_SAMPLE", "YES"}}, false},
        {{{"ORVO_SAMPLE", "True"}}, false},
        {{{"ORVO_SAMPLE", "1"}}, false},
        {{{"ORVO_SAMPLE", "YES"}, {"ORVO_LIVE", "1"}}, true},
        {{{"ORVO_SAMPLE", "yes"}, {"ORVO_LIVE", "no"}}, false},
        {{{"ORVO_SAMPLE", "0"}}, true},
        {{{"ORVO_SAMPLE", ""}}, true},
        {{{"ORVO_SAMPLE", " yes"}}, true},
        {{{"ORVO_SAMPLE", "on"}}, true},
        {{{"ORVO_LIVE", "TRUE"}}, true},
        {{{"orvo_sample", "yes"}}, true},
    };
    for (const Case& c : cases) {
        std::string trace;
        // The environment is spelled out in the trace because the rows have no names of their own;
        // the map lists it in name order, so ORVO_LIVE comes before ORVO_SAMPLE.
        for (const auto& [name, value] : c.environment) trace += name + "=" + value + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(Capture::isEnabled(c.environment), c.enabled);
    }
}

TEST(Capture, RNNoiseIsOfferedOnlyWithAllItsWeights) {
    platform::testing::TemporaryFolder cache("orvo-capture");
    EXPECT_EQ(Capture::offeredNoiseFilters(cache.path()), std::nullopt);

    const auto& model = SpeechModels::rnnoise();
    // The steps below call back() on this list, which is undefined for an empty vector, so the
    // test has to end here if the model names no files.
    ASSERT_FALSE(model.files.empty());
    const auto folder = SpeechModels::folder(model, cache.path());
    std::filesystem::create_directories(folder);
    // Each stream is a temporary, closed at the end of its statement, so the text is on file
    // before the next check reads the folder.
    for (const auto& file : model.files) std::ofstream(folder / file) << "weights";
    // An empty file is no weights.
    std::ofstream(folder / model.files.back(), std::ios::trunc).close();
    // One unusable file is enough to withhold the offer, even though every listed name now exists
    // in the folder.
    EXPECT_EQ(Capture::offeredNoiseFilters(cache.path()), std::nullopt);
    std::ofstream(folder / model.files.back()) << "weights";
    EXPECT_EQ(Capture::offeredNoiseFilters(cache.path()),
              (std::vector<NoiseFilter>{NoiseFilter::off, NoiseFilter::deepFilterNet,
                                        NoiseFilter::rnnoise}));
}

TEST(Capture, TheSessionOffersWhatIsInstalledAndGetsAFreshBackendEachTime) {
    // A preflight asks the sound server.
    platform::pulse::PrivateSoundServer server(std::vector<std::string>{});
    platform::testing::TemporaryFolder base("orvo-capture");
    SystemCaptureOptions options;
    // The session, the weights installed later and the backends all find their cache through this
    // variable, which keeps the test away from the user's own cache.
    options.environment = {{"QWEN3_CACHE_DIR", base.path().string()}};
    options.allowModelDownload = true;
    standin::StandInModels models;
    SystemCaptureBackend::Services services;
    services.cache = models.cache;
    services.recognizer = models.recognizer;
    services.engine = models.speechEngine;
    services.microphone = std::make_shared<standin::FakeMicrophone>();
    services.hostClock = std::make_shared<HostClock>();
    // The server is declared before the services, so it is destroyed after them and outlives this
    // connection.
    services.soundServer = platform::pulse::PulseContext::connect("orvo-capture", server.server());
    OrvoRuntime::ManualMainExecutor executor;
    // A loader that finds a model missing: the warm-up tells it at once.
    SpeechModelWarmup::Loader loader;
    loader.missing = [](OrvoUI::Model::SpeakerEngine) {
        return std::vector<std::string>{"account/model"};
    };
    loader.load = [](const std::optional<std::string>&, OrvoUI::Model::SpeakerEngine,
                     std::stop_token) {};
    loader.unload = [] {};
    loader.loadFrontEnd = [](const OrvoUI::Model::CaptureFrontEnd&, std::stop_token) {};

    // Both the executor and the loader are passed in, so the test controls the warm-up. The empty
    // braces stand for the summarizer factory, checked below.
    const auto standard =
        Capture::makeCaptureSession(executor, options, services, nullptr, {}, loader);
    // The session lists the two filters that need no RNNoise weights, where offeredNoiseFilters
    // gives nullopt for a cache without them.
    EXPECT_EQ(standard->availableNoiseFilters(),
              (std::vector<NoiseFilter>{NoiseFilter::off, NoiseFilter::deepFilterNet}));
    EXPECT_EQ(standard->recorder(), nullptr);
    // makeSummarizer() returns the callable rather than a summarizer, so this asserts that none
    // was set.
    EXPECT_FALSE(standard->makeSummarizer());
    ASSERT_NE(standard->warmup(), nullptr);
    standard->warmup()->warm(std::nullopt);
    // The state is read straight after warm() without draining the executor, so a missing model
    // has to be reported within that call.
    EXPECT_EQ(standard->warmup()->state(),
              OrvoUI::Model::SpeechModelState::unavailable("Speech models not installed"));

    // The weights go in only after the first session was checked; the next session is built from
    // the same options and differs in its filters because of them.
    standin::install(SpeechModels::rnnoise(), SpeechModels::cacheDirectory(options.environment));
    std::vector<std::string> summarized;
    const auto withRNNoise = Capture::makeCaptureSession(
        executor, options, services, nullptr,
        [&](const std::string& meetingID) -> std::shared_ptr<OrvoUI::Model::LiveSummarizer> {
            summarized.push_back(meetingID);
            return nullptr;
        },
        loader);
    ASSERT_TRUE(withRNNoise->makeSummarizer());
    // The first pair of parentheses fetches the callable, the second runs it with a meeting ID.
    // The null result must come through unchanged, and the recorded ID shows that the test's own
    // lambda ran.
    EXPECT_EQ(withRNNoise->makeSummarizer()("M1"), nullptr);
    EXPECT_EQ(summarized, std::vector<std::string>{"M1"});
    // Both sessions are still alive here, so different pointers mean different warm-ups and not a
    // reused address.
    EXPECT_NE(withRNNoise->warmup(), standard->warmup());
    EXPECT_EQ(withRNNoise->availableNoiseFilters(),
              (std::vector<NoiseFilter>{NoiseFilter::off, NoiseFilter::deepFilterNet,
                                        NoiseFilter::rnnoise}));

    // Without a loader, the production one over the same options: its
    // cache folder has only the RNNoise weights, so the recognizer is
    // missing.
    options.allowModelDownload = false;
    const auto offlineSession =
        Capture::makeLiveSession(executor, options, services, nullptr, {},
                                 std::make_shared<OrvoEngine::LibtorchEngine>(
                                     std::make_shared<const MLXCommon::CoreMLLoader>(
                                         std::make_shared<MLXCommon::MLNetworkRegistry>())));
    // warmup() is reached through the concrete session type, so the cast also checks which class
    // the factory built.
    const auto* offline = dynamic_cast<const CaptureLiveSession*>(offlineSession.get());
    ASSERT_NE(offline, nullptr);
    ASSERT_NE(offline->warmup(), nullptr);
    offline->warmup()->warm(std::nullopt);
    EXPECT_EQ(offline->warmup()->state(),
              OrvoUI::Model::SpeechModelState::unavailable("Speech models not installed"));
    options.allowModelDownload = true;

    // Each call a new backend with the options: downloads allowed, so the
    // empty cache does not stop a preflight.
    const auto make = Capture::backendFactory(options, services);
    const auto first = make();
    const auto second = make();
    ASSERT_NE(std::dynamic_pointer_cast<SystemCaptureBackend>(first), nullptr);
    // Both backends are still held, so unequal pointers prove that the factory made two objects.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->preflight(), std::nullopt);
    options.allowModelDownload = false;
    // The cache and services are as before and only the download flag differs, so it alone turns a
    // passing preflight into modelMissing.
    EXPECT_EQ(Capture::backendFactory(options, services)()->preflight()->kind,
              CaptureCondition::Kind::modelMissing);
}

}  // namespace
}  // namespace OrvoCapture
