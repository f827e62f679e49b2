// The translation engine wiring on the manual executor: which engine is
// chosen, what the model shows without one, the hooks over an engine and
// their calls, state reports of replaced engines, the batch bridge, idle and
// pressure unloading, and the scripted engine of UI tests.

#include "Orvo/InProcessTranslator.h"
#include "Orvo/LocalM2M100Translator.h"
#include "Orvo/TranslationWiring.h"
#include "OrvoEngine/Module/LibtorchEngine.h"

#include "FakePressureSource.h"

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using OrvoUI::Model::Staging;

namespace {

using namespace Orvo;
using OrvoRuntime::ManualMainExecutor;
using OrvoUI::Model::TranslationCoordinator;
using OrvoUI::Model::TranslationEngineState;
using OrvoUI::Model::ContractKit::AppModelTesting;
using Kind = TranslationEngineState::Kind;
using Request = TranslationCoordinator::Request;

// Records every call the wiring makes, in order.
class RecordingTranslationEngine final : public LocalTranslationEngine {
  public:
    std::vector<std::string> calls;
    // Kept so that a test can report states as the engine would, also after the wiring has moved
    // on to another engine.
    StateHandler handler;
    // Returned as they are for any batch, so a test has to supply as many as it sends requests.
    std::vector<Result> answers;
    bool failBatch = false;
    std::vector<LocalTranslationItem> items;

    void setStateHandler(StateHandler h) override {
        calls.push_back("handler");
        handler = std::move(h);
        // The first report comes from inside this call, so the wiring has to cope with a state
        // before setStateHandler has returned.
        handler(LocalTranslationState::notLoaded);
    }
    QCoro::Task<void> prepare() override {
        calls.push_back("prepare");
        co_return;
    }
    void unload() override { calls.push_back("unload"); }
    void setBits(int bits) override { calls.push_back("bits " + std::to_string(bits)); }
    bool unloadIfIdle(double seconds) override {
        // The limit becomes part of the recorded text, which lets a test tell the regular check,
        // "idle 600", from the one under pressure, "idle 0".
        calls.push_back("idle " + std::to_string(static_cast<int>(seconds)));
        return false;
    }
    std::optional<std::int64_t> footprint() const override { return 4096; }
    QCoro::Task<std::vector<Result>> translateBatch(
        std::vector<LocalTranslationItem> batch) override {
        calls.push_back("batch");
        items = batch;
        // Thrown out of the coroutine, this fails the whole batch; an error placed in `answers`
        // fails a single item only.
        if (failBatch) throw LocalTranslationError::rejected("busy");
        co_return answers;
    }

    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

// A model over the test kit and a wiring whose factories hand out the
// engines the test queued.
struct WiringRig {
    AppModelTesting rig;
    std::vector<std::shared_ptr<LocalTranslationEngine>> inProcessQueue;
    std::vector<std::shared_ptr<LocalTranslationEngine>> helperQueue;
    std::shared_ptr<Orvo::testing::FakePressureSource> pressure =
        std::make_shared<Orvo::testing::FakePressureSource>();
    int pressureSourcesMade = 0;
    // Declared last and so destroyed first: the wiring uses the executor above, and its factories
    // reach the queues and the counter through this rig.
    std::unique_ptr<TranslationWiring> wiring;

    WiringRig() {
        // Hands out the oldest queued engine and removes it. An empty queue gives null, which
        // means that this factory has no engine to offer.
        const auto take = [](std::vector<std::shared_ptr<LocalTranslationEngine>>& queue) {
            std::shared_ptr<LocalTranslationEngine> engine;
            if (!queue.empty()) {
                engine = queue.front();
                queue.erase(queue.begin());
            }
            return engine;
        };
        wiring = std::make_unique<TranslationWiring>(
            rig.executor,
            TranslationWiring::Factories{
                .inProcess =
                    [this, take](OrvoRuntime::MainExecutor&,
                                 const TranslationWiring::Environment&) {
                        return take(inProcessQueue);
                    },
                .helper = [this, take](
                              OrvoRuntime::MainExecutor&,
                              const TranslationWiring::Environment&) { return take(helperQueue); },
                .pressure =
                    [this](OrvoRuntime::MainExecutor&) {
                        // The counter shows how often a source was asked for; the source handed
                        // out is the same each time, so its own `starts` adds up over all
                        // requests.
                        ++pressureSourcesMade;
                        return std::shared_ptr<MemoryPressureSource>(pressure);
                    },
            });
    }

    // The test keeps a share of the engine, so it can read the recorded calls even after the
    // wiring has let it go.
    std::shared_ptr<RecordingTranslationEngine> queueEngine() {
        auto engine = std::make_shared<RecordingTranslationEngine>();
        inProcessQueue.push_back(engine);
        return engine;
    }
    void configure(const TranslationWiring::Environment& environment = {}, bool uiTesting = false,
                   bool deliveryPending = false) {
        wiring->configureTranslation(*rig, environment, uiTesting, deliveryPending);
        // The wiring posts its calls to the engine to the main loop, so without this run a test
        // would find none of them recorded.
        rig.executor.runQueued();
    }
};

// Calls the model's engine the way the coordinator does, from a worker,
// while this (the main) thread runs what it posts and fires its timers.
std::vector<std::optional<std::string>> callEngineFromWorker(
    ManualMainExecutor& executor, const TranslationCoordinator::Engine& engine,
    const std::vector<Request>& requests) {
    // Written by the worker and polled by the main thread, hence atomic. The results and the
    // exception need no such care, as they are read only after the join.
    std::atomic<bool> done = false;
    std::vector<std::optional<std::string>> results;
    std::exception_ptr failure;
    // The model's engine blocks its caller until the batch is answered, and the batch runs on the
    // main executor. Called from this thread it would wait for work that only this thread can do.
    std::thread worker([&] {
        try {
            results = engine(requests);
        } catch (...) {
            // An exception that leaves a thread's function ends the process, so it is carried over
            // and thrown again on the test's thread.
            failure = std::current_exception();
        }
        done = true;
    });
    while (!done) {
        executor.runQueued();
        // A timer is fired as soon as there is one, so a scripted delay passes in virtual time and
        // costs the test no real waiting.
        if (executor.timerCount() > 0) executor.advanceToNextTimer();
        std::this_thread::yield();
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return results;
}

// Uses the standard factories with the real engine classes and looks only at which class was made.
// The choice goes by the files being present, so a single letter in each is enough.
TEST(TranslationWiring, ChoosesTheEngineByTheInstalledFilesAndTheVariable) {
    platform::testing::TemporaryFolder folder("wiring-choice");
    const auto models = folder / "model";
    for (const char* file : {"base/config.json", "base/vocab.json", "base/sentencepiece.bpe.model",
                             "base/special_tokens_map.json", "m2m100_model_fp16.safetensors"})
        folder.write(std::string("model/") + file, "x");
    // Gives the cases without model files a root folder that exists, so that what is missing is
    // the files and not the folder.
    folder.write("empty/keep", "");
    const std::string helper = "/bin/true";

    enum class Chosen { inProcess, helper, none };
    struct Case {
        const char* name;
        bool modelFiles;
        bool helperConfigured;
        bool askHelper;
        Chosen chosen;
    };
    const Case cases[] = {
        {"files present", true, true, false, Chosen::inProcess},
        {"helper asked for although the files exist", true, true, true, Chosen::helper},
        {"no files, helper configured", false, true, false, Chosen::helper},
        {"neither", false, false, false, Chosen::none},
    };
    for (const auto& c : cases) {
        WiringRig rig;
        auto factories =
            TranslationWiring::standard(std::make_shared<OrvoEngine::LibtorchEngine>());
        // Only the pressure source is replaced by the fake; the engine factories stay the standard
        // ones, as their choice is what is tested.
        factories.pressure = [&rig](OrvoRuntime::MainExecutor&) {
            return std::shared_ptr<MemoryPressureSource>(rig.pressure);
        };
        TranslationWiring wiring(rig.rig.executor, std::move(factories));
        TranslationWiring::Environment environment{
            {"ORVO_MODEL_ROOT", (c.modelFiles ? models : folder / "empty").string()}};
        if (c.helperConfigured) {
            environment["ORVO_TRANSLATION_HELPER"] = helper;
            // The helper's own paths point to the complete folder in each case that configures it.
            // In "no files, helper configured" it is therefore only the in-process engine that
            // lacks its files.
            environment["ORVO_M2M100_MODEL"] = (models / "m2m100_model_fp16.safetensors").string();
            environment["ORVO_M2M100_BASE"] = (models / "base").string();
        }
        if (c.askHelper) environment["ORVO_TRANSLATION_ENGINE"] = "helper";
        wiring.configureTranslation(*rig.rig, environment, false, false);
        rig.rig.executor.runQueued();
        const auto active = wiring.activeTranslator();
        SCOPED_TRACE(c.name);
        // A dynamic_cast of a null pointer gives null, so the case without an engine passes these
        // two checks as well.
        EXPECT_EQ(dynamic_cast<InProcessTranslator*>(active.get()) != nullptr,
                  c.chosen == Chosen::inProcess);
        EXPECT_EQ(dynamic_cast<LocalM2M100Translator*>(active.get()) != nullptr,
                  c.chosen == Chosen::helper);
        EXPECT_EQ(active == nullptr, c.chosen == Chosen::none);
        // The model offers translation exactly when an engine was chosen; code that uses the hook
        // tests it for being set.
        EXPECT_EQ(static_cast<bool>(translationOf(*rig.rig).translateTexts()),
                  c.chosen != Chosen::none);
    }
}

TEST(TranslationWiring, WithoutAnEngineTheModelShowsWhy) {
    struct Case {
        const char* name;
        bool deliveryPending;
        bool canDownload;
        TranslationEngineState expected;
    };
    // A pending delivery comes first: the model shows loading whether or not a download is
    // possible. Only without one does the permission to download choose between the other two
    // states.
    const Case cases[] = {
        {"delivery pending", true, true, TranslationEngineState::loading()},
        {"delivery pending, no service", true, false, TranslationEngineState::loading()},
        {"download possible", false, true, TranslationEngineState::needsDownload()},
        {"no service", false, false,
         TranslationEngineState::unavailable("Translation model not installed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At start-up (the download permission is known before the first
        // configuration) and after a later install or deletion alike.
        WiringRig rig;
        rig.wiring->setCanDownloadTranslation(c.canDownload);
        // Stands for a hook left from earlier, to see what becomes of it: it is kept while a
        // delivery is pending and cleared in the other cases.
        translationOf(*rig.rig).setTranslateTexts([](const std::vector<Request>& r) {
            return std::vector<std::optional<std::string>>(r.size());
        });
        rig.configure({}, false, c.deliveryPending);
        EXPECT_EQ(translationOf(*rig.rig).translationEngine.get(), c.expected);
        rig.configure({}, false, c.deliveryPending);
        EXPECT_EQ(translationOf(*rig.rig).translationEngine.get(), c.expected);
        EXPECT_EQ(static_cast<bool>(translationOf(*rig.rig).translateTexts()), c.deliveryPending);
        EXPECT_EQ(rig.wiring->activeTranslator(), nullptr);
        // Without an engine there is nothing to unload, so no pressure source is made either.
        EXPECT_EQ(rig.pressureSourcesMade, 0);
    }
}

TEST(TranslationWiring, FillsTheModelsHooksOverTheEngine) {
    struct Case {
        const char* name;
        bool autoTranslate;
        TranslationWiring::Environment environment;
        std::vector<std::string> calls;
    };
    // The handler goes in first, so no state report is lost. Prepare follows only with
    // auto-translate on. The bits are set to 8 only when the variable is absent; an explicit "0"
    // counts as a choice too and suppresses the call.
    const Case cases[] = {
        {"auto-translate on", true, {}, {"handler", "prepare", "bits 8"}},
        {"auto-translate off", false, {}, {"handler", "bits 8"}},
        {"bits chosen by the variable",
         true,
         {{"ORVO_TRANSLATION_BITS", "4"}},
         {"handler", "prepare"}},
        {"explicit zero bits", false, {{"ORVO_TRANSLATION_BITS", "0"}}, {"handler"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WiringRig rig;
        Staging::set(translationOf(*rig.rig).autoTranslateTranscript, c.autoTranslate);
        // Runs what the changed setting queued before an engine is there, so that it cannot mix
        // with the calls counted below.
        rig.rig.executor.runQueued();
        const auto engine = rig.queueEngine();
        // Calls the wiring directly, because the rig's configure() would also run the queue and
        // hide whether the engine was called at once.
        rig.wiring->configureTranslation(*rig.rig, c.environment, false, false);
        // Every engine call waits for the main loop: configuring calls none.
        EXPECT_TRUE(engine->calls.empty());
        EXPECT_TRUE(translationOf(*rig.rig).translateTexts());
        rig.rig.executor.runQueued();
        EXPECT_EQ(engine->calls, c.calls);
        EXPECT_EQ(rig.wiring->activeTranslator(), engine);
        EXPECT_EQ(translationOf(*rig.rig).translationEngine.get(),
                  TranslationEngineState::notLoaded());

        engine->calls.clear();
        ASSERT_TRUE(translationsOf(*rig.rig).warmUp());
        // The first pair of parentheses fetches the hook from the model and the second runs it.
        translationsOf(*rig.rig).warmUp()();
        ASSERT_TRUE(hooksOf(*rig.rig).onLoadTranslator);
        hooksOf(*rig.rig).onLoadTranslator();
        ASSERT_TRUE(hooksOf(*rig.rig).onUnloadTranslator);
        hooksOf(*rig.rig).onUnloadTranslator();
        rig.rig.executor.runQueued();
        // Warming up and loading both end in prepare. The three calls arrive in the order they
        // were made, though each went through the main loop.
        EXPECT_EQ(engine->calls, (std::vector<std::string>{"prepare", "prepare", "unload"}));
        EXPECT_EQ(rig.wiring->translatorFootprint(), 4096);
        EXPECT_EQ(rig.pressure->starts, 1);
    }
}

TEST(TranslationWiring, MapsTheEnginesStateOntoTheModel) {
    struct Case {
        LocalTranslationState reported;
        TranslationEngineState shown;
    };
    // The order matters: after the configuration the model already shows notLoaded, so that report
    // comes last, where it has to replace the failure before it.
    const Case cases[] = {
        {LocalTranslationState::loading, TranslationEngineState::loading()},
        {LocalTranslationState::ready, TranslationEngineState::ready()},
        {LocalTranslationState::failed,
         TranslationEngineState::failed("Translation model couldn\u2019t start")},
        {LocalTranslationState::notLoaded, TranslationEngineState::notLoaded()},
    };
    WiringRig rig;
    const auto engine = rig.queueEngine();
    rig.configure();
    for (const auto& c : cases) {
        // Checks the plain mapping by itself; the rest of the loop checks the way of a report from
        // another thread to the model.
        EXPECT_EQ(TranslationWiring::engineState(c.reported), c.shown);
        // Reports may come from the engine's thread: they wait for the main loop.
        std::thread([&] { engine->handler(c.reported); }).join();
        rig.rig.executor.runQueued();
        EXPECT_EQ(translationOf(*rig.rig).translationEngine.get(), c.shown);
    }
}

// Takes one wiring through three configurations: a first engine, a second one that replaces it,
// and the second once more.
TEST(TranslationWiring, ANewConfigurationReplacesTheEngine) {
    WiringRig rig;
    const auto first = rig.queueEngine();
    rig.configure();
    const auto firstBatch = translationOf(*rig.rig).translateTexts();
    const auto second = rig.queueEngine();
    rig.configure();
    EXPECT_EQ(rig.wiring->activeTranslator(), second);
    // The replaced engine is told to unload exactly once, so its model does not stay in memory
    // beside the new one.
    EXPECT_EQ(first->count("unload"), 1);
    EXPECT_EQ(second->count("unload"), 0);

    // The replaced engine's reports change nothing; the new one's do.
    first->handler(LocalTranslationState::ready);
    rig.rig.executor.runQueued();
    // The model still shows the second engine's own first report; had the late one got through, it
    // would show ready.
    EXPECT_EQ(translationOf(*rig.rig).translationEngine.get(), TranslationEngineState::notLoaded());
    second->handler(LocalTranslationState::loading);
    rig.rig.executor.runQueued();
    EXPECT_EQ(translationOf(*rig.rig).translationEngine.get(), TranslationEngineState::loading());

    // The model's engine is the new one's.
    second->answers = {std::string("xin chào")};
    EXPECT_EQ(callEngineFromWorker(rig.rig.executor, translationOf(*rig.rig).translateTexts(),
                                   {{"hello", "en", "vi"}}),
              (std::vector<std::optional<std::string>>{"xin chào"}));
    EXPECT_EQ(first->count("batch"), 0);

    // The same engine again unloads nothing.
    rig.inProcessQueue.push_back(second);
    // Here the old and the new engine are the same object, so the unload that goes with a
    // replacement would throw out the engine still in use.
    rig.configure();
    EXPECT_EQ(second->count("unload"), 0);
    // The three configurations share one pressure source, and it was started once.
    EXPECT_EQ(rig.pressureSourcesMade, 1);
    EXPECT_EQ(rig.pressure->starts, 1);
}

TEST(TranslationWiring, TheModelsEngineTranslatesThroughTheActiveEngine) {
    WiringRig rig;
    const auto engine = rig.queueEngine();
    rig.configure();
    // One answer for each request, with an error in the middle, to show that a failed item stays
    // in its place.
    engine->answers = {std::string("một"), LocalTranslationError::rejected("too long"),
                       std::string("ba")};
    const std::vector<Request> requests{
        {"one", "en", "vi"}, {"two", "en", "vi"}, {"drei", "de", "en"}};
    EXPECT_EQ(
        callEngineFromWorker(rig.rig.executor, translationOf(*rig.rig).translateTexts(), requests),
        (std::vector<std::optional<std::string>>{"một", std::nullopt, "ba"}));
    // The requests reach the engine as one batch in their order, although the last has another
    // language pair than the first two.
    EXPECT_EQ(engine->items, (std::vector<LocalTranslationItem>{
                                 {"one", "en", "vi"}, {"two", "en", "vi"}, {"drei", "de", "en"}}));

    // A failure of the whole batch is not turned into empty items: it reaches the caller as the
    // exception it was.
    engine->failBatch = true;
    EXPECT_THROW(
        callEngineFromWorker(rig.rig.executor, translationOf(*rig.rig).translateTexts(), requests),
        LocalTranslationError);
}

TEST(TranslationWiring, UnloadsTheActiveEngineWhenIdleOrUnderPressure) {
    WiringRig rig;
    auto& executor = rig.rig.executor;
    const auto first = rig.queueEngine();
    rig.configure();
    // The wiring asks every 60 virtual seconds with a limit of 600: not yet at 59, once at 60, and
    // three times by 180.
    executor.advance(59);
    EXPECT_EQ(first->count("idle 600"), 0);
    executor.advance(1);
    EXPECT_EQ(first->count("idle 600"), 1);
    executor.advance(120);
    EXPECT_EQ(first->count("idle 600"), 3);

    const auto second = rig.queueEngine();
    rig.configure();
    // Ten more checks fit into these 600 seconds. All go to the second engine, while the count of
    // the first stays at 3.
    executor.advance(600);
    EXPECT_EQ(first->count("idle 600"), 3);
    EXPECT_EQ(second->count("idle 600"), 10);

    ASSERT_TRUE(rig.pressure->handler);
    // Pressure asks with a limit of 0 seconds, so the time since the last use no longer protects
    // the engine. The call is made within the handler, without waiting for the main loop.
    rig.pressure->handler(MemoryPressure::critical);
    EXPECT_EQ(second->count("idle 0"), 1);
    EXPECT_EQ(first->count("idle 0"), 0);
    EXPECT_EQ(rig.pressureSourcesMade, 1);
    EXPECT_EQ(rig.pressure->starts, 1);

    // Once the wiring is gone no engine is active: pressure does nothing.
    const auto handler = rig.pressure->handler;
    // The handler was copied before this, so it can still be called, as a report would that
    // arrives after the wiring has ended.
    rig.wiring.reset();
    // Cleared only after the reset, so whatever the wiring did to its engine while ending is not
    // counted.
    second->calls.clear();
    handler(MemoryPressure::warning);
    // Time for ten idle checks, had the timer survived the wiring.
    executor.advance(600);
    EXPECT_TRUE(second->calls.empty());
}

TEST(TranslationWiring, UITestDelayVariable) {
    struct Case {
        std::optional<std::string> value;
        int delay;
    };
    // Text that is not wholly an integer falls back to 150, and so does an absent value. A
    // negative number is valid but is raised to 0, so "-5" gives 0 and not 150.
    const Case cases[] = {
        {std::nullopt, 150}, {"abc", 150}, {"", 150},    {"250", 250},
        {"+20", 20},         {"-5", 0},    {"12x", 150}, {"0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslationWiring::uiTestDelayMS(c.value), c.delay) << c.value.value_or("<none>");
}

TEST(TranslationWiring, TheScriptedEngineWaitsThenAnswersOrFailsItems) {
    const std::vector<Request> requests{
        {"Revenue in Q3", "en", "vi"}, {"Hello", "en", "vi"}, {"Q3 plan", "en", "vi"}};
    const std::string mock = "Mock translation: ";
    struct Case {
        std::optional<std::string> failure;
        std::vector<std::optional<std::string>> results;
    };
    // The value "1" fails every item, although none of the texts contains it. Any other text fails
    // just the items that contain it: "Q3" hits the first and the third.
    const Case cases[] = {
        {std::nullopt, {mock + "Revenue in Q3", mock + "Hello", mock + "Q3 plan"}},
        {"1", {std::nullopt, std::nullopt, std::nullopt}},
        {"Q3", {std::nullopt, mock + "Hello", std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure.value_or("<none>"));
        ManualMainExecutor executor;
        const auto batch = TranslationWiring::scriptedBatch(executor, 150, c.failure);
        // Every batch alike, each after the delay.
        for (int round = 0; round < 2; ++round) {
            // The clock runs on between the rounds, so the second starts at 0.15 and only the
            // difference can be compared.
            const double started = executor.now();
            EXPECT_EQ(executor.runUntilDone(batch(requests)), c.results);
            // The 150 milliseconds are spent once for the batch of three, not once for each item.
            EXPECT_DOUBLE_EQ(executor.now() - started, 0.15);
        }
    }
}

TEST(TranslationWiring, UITestsUseTheScriptedEngine) {
    WiringRig rig;
    // A warm-up set beforehand shows that the configuration clears it, as the scripted engine has
    // nothing to load.
    translationsOf(*rig.rig).setWarmUp([] {});
    rig.configure(
        {{"ORVO_UITEST_TRANSLATION_DELAY_MS", "40"}, {"ORVO_UITEST_TRANSLATION_FAIL", "Q3"}}, true,
        true);
    // A delivery is pending in this configuration, yet the model shows ready and not loading: the
    // scripted engine takes precedence in UI tests.
    EXPECT_EQ(translationOf(*rig.rig).translationEngine.get(), TranslationEngineState::ready());
    EXPECT_FALSE(translationsOf(*rig.rig).warmUp());
    EXPECT_EQ(rig.wiring->activeTranslator(), nullptr);
    EXPECT_EQ(rig.pressureSourcesMade, 0);
    EXPECT_EQ(callEngineFromWorker(rig.rig.executor, translationOf(*rig.rig).translateTexts(),
                                   {{"abc", "en", "vi"}, {"Q3", "en", "vi"}}),
              (std::vector<std::optional<std::string>>{"Mock translation: abc", std::nullopt}));
    // The clock stood at 0 before the call, so the whole batch took the single delay of 40
    // milliseconds.
    EXPECT_DOUBLE_EQ(rig.rig.executor.now(), 0.04);
}

TEST(TranslationWiring, UITestsCanSimulateAMissingModel) {
    WiringRig rig;
    auto& executor = rig.rig.executor;
    const auto translationBytes = [&] { return rig.rig.device->storage()->translationModelBytes; };
    // The device starts with the files present, so the 0 bytes found later must come from the
    // configuration that simulates their absence.
    rig.rig.device->setTranslationFilesPresent(true);
    ASSERT_EQ(translationBytes(), OrvoUI::Model::SampleDeviceStatus::translationModelBytes);
    rig.configure({{"ORVO_UITEST_TRANSLATION_MODEL", "missing"}}, true, false);
    EXPECT_EQ(translationOf(*rig.rig).translationEngine.get().kind, Kind::needsDownload);
    EXPECT_FALSE(translationOf(*rig.rig).translateTexts());
    EXPECT_EQ(translationBytes(), 0);
    ASSERT_TRUE(hooksOf(*rig.rig).onDownloadTranslator);

    translationOf(*rig.rig).downloadTranslationModel();
    // The simulated download takes 1.2 virtual seconds: at 1.19 it is still running and no engine
    // is offered, and the last 0.01 completes it.
    executor.advance(1.19);
    EXPECT_EQ(translationOf(*rig.rig).translationEngine.get().kind, Kind::downloading);
    EXPECT_FALSE(translationOf(*rig.rig).translateTexts());
    executor.advance(0.01);
    EXPECT_EQ(translationOf(*rig.rig).translationEngine.get(), TranslationEngineState::ready());
    // The reported size comes back together with the ready state, so the storage figures agree
    // with the engine state.
    EXPECT_EQ(translationBytes(), 1'700'000'000);
    ASSERT_TRUE(translationOf(*rig.rig).translateTexts());
    EXPECT_EQ(callEngineFromWorker(executor, translationOf(*rig.rig).translateTexts(),
                                   {{"abc", "en", "vi"}}),
              (std::vector<std::optional<std::string>>{"Mock translation: abc"}));
}

TEST(TranslationWiring, ItsEndReleasesWorkersWaitingForABatch) {
    WiringRig rig;
    auto& executor = rig.rig.executor;
    // The delay is 100,000 virtual seconds, and this test fires no timer, so only the end of the
    // wiring can release the worker.
    rig.configure({{"ORVO_UITEST_TRANSLATION_DELAY_MS", "100000000"}}, true, false);
    // The test holds its own copy of the function, which lets both threads use it after the wiring
    // is gone.
    const auto engine = translationOf(*rig.rig).translateTexts();
    std::atomic<bool> released = false;
    std::thread worker([&] {
        try {
            engine({{"abc", "en", "vi"}});
        } catch (const platform::CancellationError&) {
            released = true;
        }
    });
    // The batch has started once its wait is armed; then the app goes away.
    while (executor.timerCount() == 0) {
        executor.runQueued();
        std::this_thread::yield();
    }
    // The reset has to come before the join: the worker waits for a batch that will not finish, so
    // joining first would hang.
    rig.wiring.reset();
    worker.join();
    EXPECT_TRUE(released);
    // Later calls fail at once.
    released = false;
    // Nobody runs the executor during this join, so the call can return only if it fails without
    // waiting for the main loop.
    std::thread([&] {
        try {
            engine({{"abc", "en", "vi"}});
        } catch (const platform::CancellationError&) {
            released = true;
        }
    }).join();
    EXPECT_TRUE(released);
}

}  // namespace
