/*
 * Tests the in-process translator without real model weights: a fake network and a tiny vocabulary
 * turn each translation into an echo of its prepared source, so the expected strings show what the
 * engine did to the text. A counting loader stands in for reading the model and can be told to
 * fail. A manually driven executor runs the coroutines, the background work and the clock, so a
 * test decides when a load ends or an idle limit passes. The cases cover settings and model
 * lookup, batches, shared, failed and abandoned loads, and unloading by idle time or memory
 * pressure.
 */
#include "Files/Files.h"
#include "Orvo/InProcessTranslator.h"
#include "Orvo/TranslatorHousekeeping.h"
#include "OrvoEngine/Module/LibtorchEngine.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoTranslation/M2M100Translator.h"

#include "FakePressureSource.h"
#include "TranslationResultText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

using namespace Orvo;
using Orvo::test::text;
using OrvoRuntime::ManualMainExecutor;
using State = LocalTranslationState;
using Ids = std::vector<std::int64_t>;
namespace fs = std::filesystem;

namespace {

// Echoes each source's pieces: a translation reads as its (normalised) source.
class EchoNetwork : public OrvoTranslation::TranslationNetwork {
  public:
    std::vector<Ids> generate(const std::vector<Ids>& sources, std::int64_t target,
                              std::optional<std::int64_t>) const override {
        std::vector<Ids> out;
        for (const auto& source : sources) {
            // The braces make a list of one id, the target; the source's own first id is then
            // skipped, so {s, a, b} comes out as {target, a, b}. A source must hold at least one
            // id, or begin() + 1 is out of range.
            Ids ids{target};
            ids.insert(ids.end(), source.begin() + 1, source.end());
            out.push_back(ids);
        }
        return out;
    }
};

// One piece per character of a small alphabet, so decoding gives back the text.
std::shared_ptr<OrvoEngine::Translator> echoTranslator(int bits) {
    OrvoTranslation::M2M100Tokenizer::Vocabulary vocab = {
        {U"<s>", 0}, {U"<pad>", 1}, {U"</s>", 2}, {U"<unk>", 3}, {U"\u2581", 4}};
    // The first five ids are taken by the special pieces above, so characters count up from 5: 'a'
    // is 5, 'z' is 30 and 'A' is 31. A character used in a test text must be in this alphabet to
    // come back unchanged.
    std::int64_t id = 5;
    for (char32_t c :
         std::u32string(U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.,_0123456789")) {
        vocab[std::u32string(1, c)] = id++;
    }
    // The empty second argument gives the tokenizer no merges, which keeps every character a piece
    // of its own.
    return OrvoEngine::translatorOver(std::make_shared<OrvoTranslation::M2M100Translator>(
        OrvoTranslation::M2M100Tokenizer(vocab, {}, {"__en__", "__vi__"}),
        std::make_shared<EchoNetwork>(), bits));
}

struct Loads {
    std::atomic<int> count{0};
    std::vector<int> bits;
    std::atomic<bool> fail{false};

    // The returned loader holds a pointer to this object, so Loads must outlive any engine that
    // may still call it.
    InProcessTranslator::Loader loader() {
        return [this](const fs::path&, int b) {
            // Counted and recorded before the failure check, so a load that throws still shows up
            // in count and bits.
            ++count;
            bits.push_back(b);
            if (fail) throw std::runtime_error("weights unreadable");
            return echoTranslator(b);
        };
    }
};

// The member order matters: the engine is built from the executor and the loader, so both must be
// declared before it, and they are destroyed after it.
struct Fixture {
    ManualMainExecutor executor{ManualMainExecutor::BackgroundMode::immediate};
    Loads loads;
    std::shared_ptr<InProcessTranslator> engine =
        std::make_shared<InProcessTranslator>(executor, "/models/m2m", 8, loads.loader());
    std::vector<State> states;

    void watchStates() {
        engine->setStateHandler([this](State s) { states.push_back(s); });
    }
    std::vector<LocalTranslationEngine::Result> translate(std::vector<LocalTranslationItem> items) {
        return executor.runUntilDone(engine->translateBatch(std::move(items)));
    }
};

// Runs the task to its end and hands back the translation error it threw, so a test can compare
// the value. An exception of another type passes through.
LocalTranslationError failure(ManualMainExecutor& executor, QCoro::Task<void> task) {
    try {
        executor.runUntilDone(std::move(task));
    } catch (const LocalTranslationError& error) {
        return error;
    }
    ADD_FAILURE() << "no failure";
    // Reached when nothing was thrown; the test is already marked as failed, and this value merely
    // satisfies the return type.
    return LocalTranslationError::invalidResponse();
}

}  // namespace

TEST(InProcessTranslator, BitsFromTheEnvironment) {
    struct Case {
        std::optional<std::string> value;
        int bits;
    };
    // 4 and 0 are taken as given, with an optional plus sign. Unsupported numbers, trailing
    // letters, a leading space, overflow, empty text and an absent value all fall back to 8.
    for (const auto& c : std::vector<Case>{{"4", 4},
                                           {"+4", 4},
                                           {"0", 0},
                                           {"16", 8},
                                           {"-4", 8},
                                           {"8", 8},
                                           {"abc", 8},
                                           {"4x", 8},
                                           {" 4", 8},
                                           {"", 8},
                                           {"99999999999999999999", 8},
                                           {std::nullopt, 8}}) {
        EXPECT_EQ(InProcessTranslator::bitsFrom(c.value), c.bits) << c.value.value_or("(absent)");
    }
}

TEST(InProcessTranslator, FindsItsModelFromTheEnvironment) {
    ManualMainExecutor executor;
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orvo-engine-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path data = pattern;
    const fs::path root = data / "Orvo" / "Models" / "M2M100-418M-MLX-FP16";
    fs::create_directories(root / "base");
    // Placeholder contents are enough, because finding the model does not load it: the state below
    // is still notLoaded.
    for (const char* file : {"base/config.json", "base/vocab.json", "base/sentencepiece.bpe.model",
                             "base/special_tokens_map.json", "m2m100_model_fp16.safetensors"}) {
        platform::files::writeAtomically(root / file, std::string("{}"));
    }
    std::map<std::string, std::string> environment{{"XDG_DATA_HOME", data.string()},
                                                   {"ORVO_TRANSLATION_BITS", "4"}};
    auto engine = InProcessTranslator::from(executor, environment, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->root(), root);
    EXPECT_EQ(engine->bits(), 4);
    EXPECT_EQ(engine->state(), State::notLoaded);
    EXPECT_EQ(engine->footprint(), std::nullopt);

    // The switch is case-sensitive: "Helper" still gives an engine, while "helper" gives null.
    environment["ORVO_TRANSLATION_ENGINE"] = "Helper";
    EXPECT_NE(InProcessTranslator::from(executor, environment, nullptr), nullptr);
    environment["ORVO_TRANSLATION_ENGINE"] = "helper";
    EXPECT_EQ(InProcessTranslator::from(executor, environment, nullptr), nullptr);
    environment.erase("ORVO_TRANSLATION_ENGINE");

    // A relative root is ignored; an absolute one is used as it is.
    environment["ORVO_MODEL_ROOT"] = "Models/elsewhere";
    EXPECT_EQ(InProcessTranslator::from(executor, environment, nullptr)->root(), root);
    // An absolute root without a model gives null; it does not fall back to the good model under
    // XDG_DATA_HOME.
    environment["ORVO_MODEL_ROOT"] = (data / "nothing").string();
    EXPECT_EQ(InProcessTranslator::from(executor, environment, nullptr), nullptr);
    environment.erase("ORVO_MODEL_ROOT");

    // One missing file is enough for the whole model to count as absent.
    fs::remove(root / "base/special_tokens_map.json");
    EXPECT_EQ(InProcessTranslator::from(executor, environment, nullptr), nullptr);
    EXPECT_EQ(InProcessTranslator::from(executor, {{"HOME", "relative"}}, nullptr), nullptr);
    fs::remove_all(data);
}

TEST(InProcessTranslator, PreparesAndFinishesItems) {
    Fixture f;
    // The items are independent: the unsupported language fails its own slot, while the items
    // before and after it still get their results in the same order. The first item shows the
    // source being tidied before the network echoes it.
    const auto results = f.translate({{"hello .world", "vi", "en"},
                                      {"one.two", "en", "en"},
                                      {" \n ", "vi", "en"},
                                      {"abc", "xx", "en"},
                                      {"EBIT grows", "en", "vi"}});
    EXPECT_EQ(text(results[0]), "Hello. World");
    EXPECT_EQ(text(results[1]), "one.two");  // same language: exactly as given
    EXPECT_EQ(text(results[2]), " \n ");
    EXPECT_EQ(std::get<LocalTranslationError>(results[3]),
              LocalTranslationError::rejected("Translation does not support xx"));
    EXPECT_EQ(text(results[4]), "EBIT grows");  // the protected term comes back as it was
    EXPECT_EQ(f.loads.count, 1);
    EXPECT_EQ(f.engine->state(), State::ready);
}

TEST(InProcessTranslator, LoadsOnceAndReportsStates) {
    Fixture f;
    f.watchStates();
    EXPECT_EQ(f.states, (std::vector<State>{State::notLoaded}));
    // Neither an empty batch nor a same-language item needs the model, so both finish without a
    // load.
    EXPECT_TRUE(f.translate({}).empty());
    EXPECT_TRUE(f.translate({{"same", "en", "en"}}).size() == 1);
    EXPECT_EQ(f.engine->state(), State::notLoaded);
    EXPECT_EQ(f.loads.count, 0);

    // Both batches are started before either is run to its end, so the second joins the load begun
    // by the first and count stays at 1.
    auto first = f.engine->translateBatch({{"abc", "en", "vi"}});
    auto second = f.engine->translateBatch({{"def", "en", "vi"}});
    // The English source is corrected on the way in.
    EXPECT_EQ(text(f.executor.runUntilDone(std::move(first))[0]), "Abc");
    EXPECT_EQ(text(f.executor.runUntilDone(std::move(second))[0]), "Def");
    EXPECT_EQ(f.loads.count, 1);
    EXPECT_EQ(f.states, (std::vector<State>{State::notLoaded, State::loading, State::ready}));

    std::vector<State> late;
    // A new handler is told the current state at once, which is why late already holds ready with
    // no change having happened.
    f.engine->setStateHandler([&](State s) { late.push_back(s); });
    EXPECT_EQ(late, (std::vector<State>{State::ready}));
    f.engine->setStateHandler(nullptr);
    // Setting the bits already in use keeps the loaded model; a different value, as with 4 below,
    // drops it and leaves the next request to load again.
    f.engine->setBits(8);
    EXPECT_EQ(f.engine->state(), State::ready);
    f.watchStates();
    // Drops the ready that watchStates has just reported, so the list checked at the end begins
    // with the change made by setBits.
    f.states.clear();
    f.engine->setBits(4);
    EXPECT_EQ(f.engine->state(), State::notLoaded);
    f.executor.runUntilDone(f.engine->prepare());
    EXPECT_EQ(f.loads.bits, (std::vector<int>{8, 4}));
    EXPECT_EQ(f.states, (std::vector<State>{State::notLoaded, State::loading, State::ready}));
}

TEST(InProcessTranslator, FailedLoadsFailEveryCaller) {
    Fixture f;
    f.loads.fail = true;
    auto first = f.engine->prepare();
    auto second = f.engine->translateBatch({{"abc", "en", "vi"}});
    const auto error = failure(f.executor, std::move(first));
    // The loader's runtime_error reaches callers as failed(-1), and its own message does not
    // appear in the user's description.
    EXPECT_EQ(error, LocalTranslationError::failed(-1));
    EXPECT_EQ(error.userDescription(), "Local translation process failed");
    EXPECT_THROW(f.executor.runUntilDone(std::move(second)), LocalTranslationError);
    // Two callers failed but there was one load: both were waiting on the same one.
    EXPECT_EQ(f.loads.count, 1);
    EXPECT_EQ(f.engine->state(), State::failed);
    // No retry by itself; the next request loads again.
    f.loads.fail = false;
    f.executor.runUntilDone(f.engine->prepare());
    EXPECT_EQ(f.engine->state(), State::ready);
}

TEST(InProcessTranslator, AnAbandonedLoadThatFailsLeavesANewerOneReady) {
    ManualMainExecutor executor(ManualMainExecutor::BackgroundMode::immediate);
    std::atomic<int> calls{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto engine = std::make_shared<InProcessTranslator>(
        executor, "/m", 8,
        [&](const fs::path&, int bits) -> std::shared_ptr<OrvoEngine::Translator> {
            ++calls;
            // The 8-bit load blocks until the test releases it and then throws, while the 4-bit
            // load succeeds at once. That lets the newer load finish first.
            if (bits == 8) {
                released.wait();
                throw std::runtime_error("stale");
            }
            return echoTranslator(bits);
        });
    auto stale = engine->prepare();
    EXPECT_EQ(engine->state(), State::loading);
    engine->setBits(4);  // abandons the 8-bit load
    EXPECT_EQ(engine->state(), State::notLoaded);
    auto fresh = engine->prepare();
    // Not runUntilDone: it would wait for the blocked worker too.
    while (engine->state() != State::ready) {
        // The load ends on a worker, but its result takes effect through work queued for this
        // thread, so the queue must be drained until the state changes.
        executor.runQueued();
        std::this_thread::yield();
    }
    executor.runQueued();
    // The abandoned load fails only now: its caller hears of it, the state stays.
    release.set_value();
    EXPECT_THROW(executor.runUntilDone(std::move(stale)), LocalTranslationError);
    EXPECT_EQ(engine->state(), State::ready);
    EXPECT_TRUE(engine->isLoaded());
    executor.runUntilDone(std::move(fresh));
    EXPECT_EQ(calls, 2);
}

namespace {

using FakePressure = Orvo::testing::FakePressureSource;

}  // namespace

TEST(InProcessTranslator, HousekeepingUnloadsIdleEngines) {
    // Held mode keeps background work waiting until releaseBackground, so the test can look at the
    // engine in the middle of a load or a batch.
    ManualMainExecutor executor(ManualMainExecutor::BackgroundMode::held);
    Loads loads;
    auto engine = std::make_shared<InProcessTranslator>(executor, "/m", 8, loads.loader());
    auto pressure = std::make_shared<FakePressure>();
    int asked = 0;
    TranslatorHousekeeping housekeeping(
        executor,
        [&]() -> std::shared_ptr<LocalTranslationEngine> {
            // Counts how often housekeeping asks for the engine, which makes its ticks visible.
            ++asked;
            return engine;
        },
        pressure);
    housekeeping.start();
    housekeeping.start();  // restarting keeps one tick and one pressure source
    EXPECT_EQ(pressure->starts, 1);

    EXPECT_FALSE(engine->unloadIfIdle(0));  // never loaded
    auto load = engine->prepare();
    executor.runQueued();
    EXPECT_FALSE(engine->unloadIfIdle(0));  // loading
    executor.releaseBackground();
    executor.runUntilDone(std::move(load));
    ASSERT_TRUE(engine->isLoaded());

    // Ticks fall at 60, 120 and so on up to 540 s, nine in all; one more second brings the tenth,
    // when the engine has been idle for the full 600 s.
    executor.advance(599);
    EXPECT_EQ(asked, 9);  // every 60 s
    EXPECT_FALSE(engine->unloadIfIdle(600));
    executor.advance(1);
    EXPECT_EQ(asked, 10);  // the tick at 600 s unloaded it
    EXPECT_FALSE(engine->isLoaded());
    EXPECT_EQ(engine->state(), State::notLoaded);

    // A running batch is use, even when it is older than the limit.
    auto reload = engine->prepare();
    executor.releaseBackground();
    executor.runUntilDone(std::move(reload));
    auto batch = engine->translateBatch({{"abc", "en", "vi"}});
    executor.runQueued();
    // Makes sure the batch really is waiting in the background; otherwise the checks below would
    // not be testing a busy engine.
    ASSERT_EQ(executor.heldCount(), 1u);
    EXPECT_TRUE(engine->isLoaded());
    // Well past the 600 s limit, with ticks running meanwhile, yet neither they nor the critical
    // pressure that follows may unload an engine in use.
    executor.advance(1000);
    EXPECT_TRUE(engine->isLoaded());
    pressure->handler(MemoryPressure::critical);
    EXPECT_TRUE(engine->isLoaded());
    executor.releaseBackground();
    EXPECT_EQ(text(executor.runUntilDone(std::move(batch))[0]), "Abc");

    // Pressure unloads an idle engine at once.
    pressure->handler(MemoryPressure::warning);
    EXPECT_FALSE(engine->isLoaded());

    housekeeping.stop();
    const int before = asked;
    // Ten ticks would fit in this time, so an unchanged count shows that stop ended them.
    executor.advance(600);
    EXPECT_EQ(asked, before);
}

TEST(InProcessTranslator, MemoryPressureLevels) {
    // The bounds belong to the milder side: of 100, 4 is critical, 5 and 9 are warnings, and 10 is
    // no pressure. A total of zero gives no level.
    EXPECT_EQ(memoryPressureLevel(4, 100), MemoryPressure::critical);
    EXPECT_EQ(memoryPressureLevel(5, 100), MemoryPressure::warning);
    EXPECT_EQ(memoryPressureLevel(9, 100), MemoryPressure::warning);
    EXPECT_EQ(memoryPressureLevel(10, 100), std::nullopt);
    EXPECT_EQ(memoryPressureLevel(1, 0), std::nullopt);
}
