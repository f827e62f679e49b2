// Before any Qt header: Qt's keyword macros break the tensor headers.
#include "OrvoTranslation/tests/M2M100ModelSupport.h"

#include "Orvo/InProcessTranslator.h"
#include "Orvo/LocalM2M100Translator.h"
#include "OrvoEngine/Module/LibtorchEngine.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "testing/Deadline.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include "TranslationResultText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

using namespace Orvo;
using Orvo::test::text;
using OrvoRuntime::ManualMainExecutor;
using State = LocalTranslationState;
using Results = std::vector<LocalTranslationEngine::Result>;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

namespace {

// The outcome of a task started on the executor and driven by pumping its
// queue while real helper processes answer on their own threads.
template <class T>
struct Outcome {
    // Set last, after the value or the error, so a test that has waited for it can read whichever
    // one is there.
    bool done = false;
    std::optional<T> value;
    std::optional<LocalTranslationError> error;
};

// Both parameters are kept in the coroutine's own frame, so the task and the outcome live as long
// as it runs. Only LocalTranslationError is recorded. Any other exception leaves done false, and a
// test waiting on it then fails by running out of time.
template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        out->value = co_await task;
    } catch (const LocalTranslationError& error) {
        out->error = error;
    }
    out->done = true;
}

// Gives a task without a result the value true, since an Outcome of void could not hold its
// std::optional member.
QCoro::Task<bool> finished(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}

// Runs the engine against a fake helper program that writes its launches and requests to a log in
// a temporary folder. The engine is declared after the executor and the folder, so the fixture
// lets go of it before either is destroyed. The state handler captures this, so a fixture must
// stay where it was built.
struct Fixture {
    ManualMainExecutor executor;
    platform::testing::TemporaryFolder folder{"orvo-helper-engine"};
    std::shared_ptr<LocalM2M100Translator> engine;
    std::vector<State> states;
    std::vector<QCoro::Task<void>> running;

    // The mode and the log path reach the helper as environment entries. The bits go into the
    // configuration and show up as a launch argument.
    explicit Fixture(const std::string& mode, int bits = 8) {
        engine = std::make_shared<LocalM2M100Translator>(
            executor,
            LocalM2M100Translator::Configuration{ORVO_FAKE_TRANSLATION_HELPER,
                                                 "/models/w.safetensors", "/models/base", bits},
            std::vector<std::string>{"ORVO_FAKE_HELPER_MODE=" + mode,
                                     "ORVO_FAKE_HELPER_LOG=" + (folder / "log").string()});
        // The handler is told the current state as soon as it is set, which is why recorded states
        // begin with notLoaded.
        engine->setStateHandler([this](State s) { states.push_back(s); });
    }

    // A QCoro task runs at once up to its first suspension, so the batch is already with the
    // engine when this returns. The task is kept in running, and the caller reads the shared
    // outcome once pump has seen it done.
    std::shared_ptr<Outcome<Results>> translate(std::vector<LocalTranslationItem> items) {
        auto out = std::make_shared<Outcome<Results>>();
        running.push_back(capture(engine->translateBatch(std::move(items)), out));
        return out;
    }
    std::shared_ptr<Outcome<bool>> prepare() {
        auto out = std::make_shared<Outcome<bool>>();
        running.push_back(capture(finished(engine->prepare()), out));
        return out;
    }
    // Runs the executor's queue until `condition` holds.
    bool pump(const std::function<bool()>& condition) {
        // Helper output is queued from other threads, so the queue has to be run before each
        // check. A false result means that the condition did not hold in time.
        return platform::testing::eventually([&] {
            executor.runQueued();
            return condition();
        });
    }
    std::vector<std::string> log() {
        // The file is read afresh on each call. Before the helper has written anything it cannot
        // be opened, and the result is simply empty.
        std::ifstream file(folder / "log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
    std::size_t launches() {
        const auto lines = log();
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("launch", 0) == 0; }));
    }
};

// The source is always "en", so passing "en" as the target makes an item that needs no
// translation.
LocalTranslationItem item(const std::string& text, const std::string& target = "vi") {
    return {text, "en", target};
}

// Tells whether the engine has collected its ended child. While the child runs or is a zombie,
// waitid succeeds and the check is tried again; ECHILD means that it has been collected. WNOWAIT
// matters because without it this check would collect the child itself and prove nothing.
bool reaped(pid_t pid) {
    return platform::testing::eventually([&] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 &&
               errno == ECHILD;
    });
}

}  // namespace

TEST(LocalM2M100Translator, TranslatesBatchesAsRequestsNumberedAcrossTheEngine) {
    Fixture f("echo");
    EXPECT_EQ(f.executor.runUntilDone(f.engine->translateBatch({})), Results{});
    // Items the model need not see do not launch it either.
    EXPECT_EQ(f.executor.runUntilDone(f.engine->translateBatch({item("  "), item("same", "en")})),
              (Results{std::string("  "), std::string("same")}));
    EXPECT_EQ(f.engine->processID(), std::nullopt);
    EXPECT_EQ(f.engine->footprint(), std::nullopt);
    EXPECT_EQ(f.launches(), 0u);

    // Three kinds of item share one batch: one translated, one refused by the helper and one whose
    // languages are the same. The refusal must fill only its own slot and leave the batch with a
    // value. A whole batch is one request, so these two calls produce just two numbers.
    auto first = f.translate({item("Hello there"), item("please fail"), item("as is", "en")});
    auto second = f.translate({item("Second one")});
    ASSERT_TRUE(f.pump([&] { return first->done && second->done; }));
    ASSERT_TRUE(first->value);
    ASSERT_EQ(first->value->size(), 3u);
    EXPECT_THAT(text((*first->value)[0]), ::testing::HasSubstr("Hello there [vi]"));
    EXPECT_EQ(std::get<LocalTranslationError>((*first->value)[1]),
              LocalTranslationError::rejected("no good"));
    EXPECT_EQ(text((*first->value)[2]), "as is");
    EXPECT_THAT(text((*second->value)[0]), ::testing::HasSubstr("Second one [vi]"));

    // Both waited for one ready line, then went as requests "1" and "2".
    EXPECT_THAT(f.log(),
                ElementsAre("launch --base-dir /models/base --weights /models/w.safetensors "
                            "--serve --bits 8",
                            "request 1", "request 2"));
    // Two calls made before the helper was ready share a single launch, so each state appears
    // once.
    EXPECT_THAT(f.states, ElementsAre(State::notLoaded, State::loading, State::ready));
    const auto footprint = f.engine->footprint();
    ASSERT_TRUE(footprint);
    EXPECT_GT(*footprint, 0);

    // Installing a handler again tells it the state at once.
    std::vector<State> again;
    f.engine->setStateHandler([&](State s) { again.push_back(s); });
    EXPECT_THAT(again, ElementsAre(State::ready));
}

// The helper ends after it has received both requests and answered neither. Callers must not
// notice: the engine launches again, resends what is still waiting under the same ids and finishes
// both batches with values.
TEST(LocalM2M100Translator, ACrashWithRequestsWaitingRelaunchesAndSendsThemAgain) {
    platform::testing::LogCapture captured(platform::LogLevel::info);
    Fixture f("crash-after-two");
    auto first = f.translate({item("One")});
    auto second = f.translate({item("Two")});
    ASSERT_TRUE(f.pump([&] { return first->done && second->done; }));
    ASSERT_TRUE(first->value && second->value) << (first->error ? first->error->what() : "");
    EXPECT_THAT(text((*first->value)[0]), ::testing::HasSubstr("One [vi]"));
    EXPECT_THAT(text((*second->value)[0]), ::testing::HasSubstr("Two [vi]"));

    const auto lines = f.log();
    // Six lines are a launch and two requests for each of two processes.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_THAT(std::vector(lines.begin() + 1, lines.begin() + 3),
                ElementsAre("request 1", "request 2"));
    EXPECT_EQ(lines[3].rfind("launch", 0), 0u);
    // The order in which waiting requests are sent again is not fixed, so only the set of them is
    // checked.
    EXPECT_THAT(std::vector(lines.begin() + 4, lines.end()),
                UnorderedElementsAre("request 1", "request 2"));
    EXPECT_EQ(f.engine->state(), State::ready);
    const auto messages = captured.messages(platform::appSubsystem, "translation");
    // The prefix ends in a space so that a longer status starting with 3 would not match. Exactly
    // one such message shows that one end is logged once.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                return m.rfind("local translation helper exited status=3 ", 0) == 0;
                            }),
              1);

    // Ids go on counting after the relaunch.
    auto third = f.translate({item("Three")});
    ASSERT_TRUE(f.pump([&] { return third->done; }));
    EXPECT_EQ(f.log().back(), "request 3");
}

// Ends before the ready line are counted for the engine, not for each caller. The waiter and the
// batch share four launches and then both get the same error.
TEST(LocalM2M100Translator, FourEndsBeforeReadyFailEveryCallerThenOneMoreGivesUpAtOnce) {
    Fixture f("crash-before-ready");
    auto waiter = f.prepare();
    auto batch = f.translate({item("One")});
    ASSERT_TRUE(f.pump([&] { return waiter->done && batch->done; }));
    EXPECT_EQ(waiter->error, LocalTranslationError::failed(5));
    EXPECT_EQ(batch->error, LocalTranslationError::failed(5));
    EXPECT_EQ(f.launches(), 4u);
    EXPECT_EQ(f.engine->state(), State::failed);

    // The count is not cleared by the failure, so this attempt gets one launch, five in total,
    // instead of another four.
    auto retry = f.prepare();
    ASSERT_TRUE(f.pump([&] { return retry->done; }));
    EXPECT_EQ(retry->error, LocalTranslationError::failed(5));
    EXPECT_EQ(f.launches(), 5u);
    EXPECT_EQ(f.engine->state(), State::failed);
}

// Each process gets ready here, so the limit on ends before ready never applies. A separate limit
// for each request stops a text that ends its process from causing relaunches without end: it is
// sent three times and then fails.
TEST(LocalM2M100Translator, ARequestThatEveryProcessEndsOnFailsAtTheThirdEnd) {
    Fixture f("crash-on-request");
    auto batch = f.translate({item("Poison")});
    ASSERT_TRUE(f.pump([&] { return batch->done; }));
    EXPECT_EQ(batch->error, LocalTranslationError::failed(7));
    // It went to three processes, every one of which got ready first.
    const auto lines = f.log();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "request 1"), 3);

    // A later request starts counting afresh.
    auto later = f.translate({item("Later")});
    ASSERT_TRUE(f.pump([&] { return later->done; }));
    EXPECT_EQ(later->error, LocalTranslationError::failed(7));
    const auto after = f.log();
    // Three more sends, although the engine has already seen three ends, show that the count
    // belongs to the request.
    EXPECT_EQ(std::count(after.begin(), after.end(), "request 2"), 3);
    f.engine->unload();
}

// Without a limit, a helper that never ends its line would make the read buffer grow on and on.
// The limit of 67108864 bytes is 64 x 1024 x 1024. Passing it kills the process, and the waiting
// request goes to the next one.
TEST(LocalM2M100Translator, ALineOverTheLimitIsTakenForAHang) {
    platform::testing::LogCapture captured(platform::LogLevel::info);
    Fixture f("overlong");
    auto batch = f.translate({item("One")});
    ASSERT_TRUE(f.pump([&] { return batch->done; }));
    // The message is built only when the assertion fails. A finished batch without a value has an
    // error, so reading it there is valid.
    ASSERT_TRUE(batch->value) << batch->error->what();
    EXPECT_THAT(text((*batch->value)[0]), ::testing::HasSubstr("One [vi]"));
    EXPECT_THAT(f.log(), ElementsAre(::testing::StartsWith("launch"), "request 1",
                                     ::testing::StartsWith("launch"), "request 1"));
    const auto messages = captured.messages(platform::appSubsystem, "translation");
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "local translation helper wrote a line over 67108864 bytes; killing it"),
              1);
}

// Replies are matched to callers by id, not by order of arrival. Lines that cannot be read or that
// belong to no waiting request are skipped, and the single launch shows that they are not treated
// as a crash.
TEST(LocalM2M100Translator, AnswersInAnyOrderPastJunkAndForeignLines) {
    Fixture f("reverse");
    auto first = f.translate({item("First")});
    auto second = f.translate({item("Second")});
    ASSERT_TRUE(f.pump([&] { return first->done && second->done; }));
    ASSERT_TRUE(first->value && second->value);
    EXPECT_THAT(text((*first->value)[0]), ::testing::HasSubstr("First [vi]"));
    EXPECT_THAT(text((*second->value)[0]), ::testing::HasSubstr("Second [vi]"));
    EXPECT_EQ(f.launches(), 1u);
}

TEST(LocalM2M100Translator, OutputOfAStoppedProcessIsIgnoredAndUnloadFailsItsWaiters) {
    Fixture f("echo");
    auto waiter = f.prepare();
    // The ready line has been read and queued, not yet handled.
    ASSERT_TRUE(platform::testing::eventually([&] { return f.executor.queuedCount() > 0; }));
    // Read before unload, which clears it, so that the test can still check the old process.
    const pid_t pid = *f.engine->processID();
    f.engine->unload();
    // Handles the queued ready line of a process that has been stopped. It must not turn the
    // engine ready again or complete the waiter, which fails with -1 instead.
    f.executor.runQueued();
    ASSERT_TRUE(f.pump([&] { return waiter->done; }));
    EXPECT_EQ(waiter->error, LocalTranslationError::failed(-1));
    EXPECT_EQ(f.engine->state(), State::notLoaded);
    EXPECT_EQ(f.engine->processID(), std::nullopt);
    EXPECT_TRUE(reaped(pid));
}

// The first process takes requests but never answers, which keeps both of them waiting when the
// width changes.
TEST(LocalM2M100Translator, NewBitsRestartTheProcessAndSendWaitingRequestsAgain) {
    Fixture f("mute-first");
    // The width is already 8, so this must leave no trace in the states checked below.
    f.engine->setBits(8);
    auto first = f.translate({item("One")});
    auto second = f.translate({item("Two")});
    // Three lines are the launch and both requests, so the restart is sure to find them already
    // sent.
    ASSERT_TRUE(f.pump([&] { return f.log().size() == 3; }));
    const pid_t old = *f.engine->processID();
    f.engine->setBits(4);
    EXPECT_EQ(f.engine->bits(), 4);
    ASSERT_TRUE(f.pump([&] { return first->done && second->done; }));
    ASSERT_TRUE(first->value && second->value);
    const auto lines = f.log();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_THAT(lines[3], ::testing::EndsWith("--serve --bits 4"));
    EXPECT_THAT(std::vector(lines.begin() + 4, lines.end()),
                UnorderedElementsAre("request 1", "request 2"));
    EXPECT_TRUE(reaped(old));
    // A restart passes through notLoaded again, so the sequence appears twice.
    EXPECT_THAT(f.states, ElementsAre(State::notLoaded, State::loading, State::ready,
                                      State::notLoaded, State::loading, State::ready));

    // Without a process a new width is only kept for the next launch.
    Fixture idle("echo");
    // Zero means no reduced width: the launch arguments then end at --serve, with no --bits
    // option.
    idle.engine->setBits(0);
    EXPECT_EQ(idle.engine->processID(), std::nullopt);
    EXPECT_THAT(
        idle.engine->launchArguments(),
        ElementsAre("--base-dir", "/models/base", "--weights", "/models/w.safetensors", "--serve"));
}

// Tries the three situations in turn: a request without an answer, a caller waiting for the ready
// line, and a helper with nothing to do. The first two refuse even with a limit of 0, so waiting
// work counts for more than any idle time.
TEST(LocalM2M100Translator, UnloadIfIdleRefusesWhileAnythingWaits) {
    Fixture muted("mute-first");
    auto batch = muted.translate({item("One")});
    ASSERT_TRUE(muted.pump([&] { return muted.log().size() == 2; }));
    muted.executor.advance(200);
    EXPECT_FALSE(muted.engine->unloadIfIdle(0));

    Fixture silent("silent");
    auto waiter = silent.prepare();
    silent.executor.advance(100);
    EXPECT_FALSE(silent.engine->unloadIfIdle(0));

    Fixture echo("echo");
    auto ready = echo.prepare();
    ASSERT_TRUE(echo.pump([&] { return ready->done; }));
    // One short of the limit of 600 must still refuse. The same idle time then passes with a limit
    // of 0.
    echo.executor.advance(599);
    EXPECT_FALSE(echo.engine->unloadIfIdle(600));
    const pid_t pid = *echo.engine->processID();
    EXPECT_TRUE(echo.engine->unloadIfIdle(0));
    EXPECT_EQ(echo.engine->state(), State::notLoaded);
    EXPECT_TRUE(reaped(pid));
}

// Time comes from the executor's clock, so the limits are reached with advance and without real
// waiting. Each half stops one short of its limit, checks that nothing was killed, and then takes
// the last step.
TEST(LocalM2M100Translator, AProcessThatHangsIsKilledAndHandledAsAnEnd) {
    // No ready line within the limit: killed, then relaunched.
    Fixture silent("silent");
    auto waiter = silent.prepare();
    ASSERT_TRUE(silent.pump([&] { return silent.launches() == 1; }));
    const pid_t first = *silent.engine->processID();
    silent.executor.advance(LocalM2M100Translator::readyLimit - 1);
    EXPECT_EQ(silent.engine->processID(), first);
    silent.executor.advance(1);
    // The launch count comes from the helper's log and the process id from the engine, and the two
    // may change at different moments, so both are awaited.
    ASSERT_TRUE(
        silent.pump([&] { return silent.launches() == 2 && silent.engine->processID() != first; }));
    EXPECT_TRUE(reaped(first));
    // A killed process counts as one end before ready, which is below the four that fail the
    // callers, so this one is still waiting.
    EXPECT_FALSE(waiter->done);
    EXPECT_EQ(silent.engine->state(), State::loading);
    // The helper would never get ready, so unloading is what lets the waiter finish before the
    // fixture goes away.
    silent.engine->unload();
    ASSERT_TRUE(silent.pump([&] { return waiter->done; }));

    // Silent while a request waits: killed, and the request goes to the next one.
    Fixture muted("mute-first");
    auto batch = muted.translate({item("One")});
    // The request must have reached the helper before the clock moves, or the silence limit would
    // not be what is tested.
    ASSERT_TRUE(muted.pump([&] { return muted.log().size() == 2; }));
    muted.executor.advance(LocalM2M100Translator::silenceLimit - 1);
    EXPECT_FALSE(batch->done);
    EXPECT_EQ(muted.launches(), 1u);
    muted.executor.advance(1);
    ASSERT_TRUE(muted.pump([&] { return batch->done; }));
    ASSERT_TRUE(batch->value);
    EXPECT_THAT(text((*batch->value)[0]), ::testing::HasSubstr("One [vi]"));
    EXPECT_THAT(muted.log(), ElementsAre(::testing::StartsWith("launch"), "request 1",
                                         ::testing::StartsWith("launch"), "request 1"));
}

// A program that cannot be started fails the caller at once, with -1 since there is no exit
// status. The second round shows that the failed state does not block a later attempt.
TEST(LocalM2M100Translator, ALaunchThatFailsFailsThePrepareAndTheNextOneTriesAgain) {
    ManualMainExecutor executor;
    auto engine = std::make_shared<LocalM2M100Translator>(
        executor, LocalM2M100Translator::Configuration{"/nonexistent/helper", "/w", "/b", 8},
        std::vector<std::string>{});
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            executor.runUntilDone(engine->prepare());
            ADD_FAILURE() << "prepared";
        } catch (const LocalTranslationError& error) {
            EXPECT_EQ(error, LocalTranslationError::failed(-1));
        }
        EXPECT_EQ(engine->state(), State::failed);
    }
}

TEST(LocalM2M100Translator, ConfigurationFromTheEnvironment) {
    platform::testing::TemporaryFolder folder("orvo-helper-config");
    const auto helper = folder.write("Resources/orvo-m2m100-helper", "");
    // The file is empty but has to be executable to count as a helper. The last case of this test
    // names an existing file that is not meant to be run and gets no engine.
    fs::permissions(helper, fs::perms::owner_all);
    folder.write("model/base/config.json", "{}");
    folder.write("model/m2m100_model_fp16.safetensors", "");
    const std::string model = (folder / "model").string();
    ManualMainExecutor executor;
    // emplace keeps an entry that is already there, so a case may supply its own model root and
    // otherwise gets the shared one.
    const auto make = [&](std::map<std::string, std::string> environment) {
        environment.emplace("ORVO_MODEL_ROOT", model);
        return LocalM2M100Translator::from(executor, environment, folder / "Resources");
    };

    struct BitsCase {
        std::optional<std::string> value;
        std::vector<std::string> tail;
    };
    // Only 4 and 0 change the default here, and 0 removes the option altogether. A width that is
    // not supported, such as 16, and a text that is not a number both fall back to 8.
    const std::vector<BitsCase> bits = {
        {std::nullopt, {"--bits", "8"}}, {"4", {"--bits", "4"}},  {"0", {}},
        {"8", {"--bits", "8"}},          {"16", {"--bits", "8"}}, {"abc", {"--bits", "8"}}};
    for (const auto& c : bits) {
        std::map<std::string, std::string> environment;
        if (c.value) environment["ORVO_TRANSLATION_BITS"] = *c.value;
        const auto engine = make(environment);
        ASSERT_TRUE(engine) << c.value.value_or("unset");
        std::vector<std::string> expected = {"--base-dir", model + "/base", "--weights",
                                             model + "/m2m100_model_fp16.safetensors", "--serve"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(engine->launchArguments(), expected) << c.value.value_or("unset");
    }

    // Relative paths from the environment do not count; only a few variables
    // reach the helper.
    const auto engine = make({{"ORVO_TRANSLATION_HELPER", "bin/helper"},
                              {"ORVO_M2M100_BASE", "base"},
                              {"HOME", "/home/someone"},
                              {"PATH", "/usr/bin"},
                              {"LANG", "C.UTF-8"},
                              {"ORVO_API_TOKEN", "secret"}});
    ASSERT_TRUE(engine);
    // The relative helper path was ignored, not resolved, so the search went on to the resources
    // folder.
    EXPECT_EQ(engine->configuration().helper, helper);
    EXPECT_EQ(engine->configuration().base, folder / "model" / "base");
    // The list is matched in full, so neither the token nor the ORVO_ variables may be passed on
    // to the helper.
    EXPECT_THAT(engine->environment(),
                UnorderedElementsAre("HOME=/home/someone", "PATH=/usr/bin", "LANG=C.UTF-8"));

    // Without ORVO_MODEL_ROOT and a model in the resources: the per-user folder.
    folder.write("data/Orvo/Models/M2M100-418M-MLX-FP16/base/config.json", "{}");
    folder.write("data/Orvo/Models/M2M100-418M-MLX-FP16/m2m100_model_fp16.safetensors", "");
    // Calls from directly because make would add ORVO_MODEL_ROOT, and the per-user folder would
    // then not be reached.
    const auto user = LocalM2M100Translator::from(
        executor, {{"XDG_DATA_HOME", (folder / "data").string()}}, folder / "Resources");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->configuration().base, folder / "data/Orvo/Models/M2M100-418M-MLX-FP16/base");

    // Anything missing: no engine.
    EXPECT_FALSE(make({{"ORVO_M2M100_BASE", (folder / "nowhere").string()}}));
    EXPECT_FALSE(make({{"ORVO_TRANSLATION_HELPER", (folder / "model/base/config.json").string()}}));
}

// The real helper program on a tiny seeded model gives the texts and errors
// that the same model gives in this process.
TEST(LocalM2M100Translator, TheRealHelperTranslatesAsTheModelDoesInProcess) {
    platform::testing::TemporaryFolder root("orvo-helper-model");
    const auto config = OrvoTranslation::testing::tinyConfig(512);
    OrvoTranslation::testing::writeModel(root / "base", config,
                                         OrvoTranslation::testing::seededWeights(config));
    // writeModel puts the weights inside base, while both engines here look for them beside it.
    fs::rename(root / "base" / "m2m100_model_fp16.safetensors",
               root / "m2m100_model_fp16.safetensors");
    // Every id the network can give below the language tokens reads as a piece.
    nlohmann::json vocab = {{"<s>", 0}, {"<pad>", 1}, {"</s>", 2}, {"<unk>", 3}};
    // Even ids become pieces like "e4", odd ones like "f5" with U+2581 in front, the SentencePiece
    // mark for the start of a word. The letters repeat after 26 ids, so 4 and 30 both use "e"; the
    // number at the end keeps the keys distinct.
    for (int id = 4; id < 36; ++id) {
        vocab[(id % 2 ? "\u2581" : "") + std::string(1, static_cast<char>('a' + id % 26)) +
              std::to_string(id)] = id;
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // tokenizer reads it.
    std::ofstream(root / "base" / "vocab.json") << vocab.dump();
    std::ofstream(root / "base" / "sentencepiece.bpe.model");
    std::ofstream(root / "base" / "special_tokens_map.json")
        << R"({"additional_special_tokens": ["__en__", "__vi__"]})";
    const std::vector<LocalTranslationItem> items = {item("a b c."), item("b a"), item("c"),
                                                     item("same", "en"), item("   ")};

    // Background work runs immediately in this mode, so runUntilDone can finish the batch without
    // helper threads. The width of 8 is the same as for the helper below, since another one could
    // change the texts.
    ManualMainExecutor inProcessExecutor{ManualMainExecutor::BackgroundMode::immediate};
    const auto inProcess = std::make_shared<InProcessTranslator>(
        inProcessExecutor, root.path(), 8,
        InProcessTranslator::modelLoader(std::make_shared<OrvoEngine::LibtorchEngine>()));
    const Results expected = inProcessExecutor.runUntilDone(inProcess->translateBatch(items));
    ASSERT_EQ(expected.size(), items.size());
    // If the model failed on each text, both sides could agree on errors alone and the comparison
    // would show little. Only the first three items are checked, because the last two come back
    // without using the model.
    ASSERT_TRUE(std::any_of(expected.begin(), expected.begin() + 3, [](const auto& result) {
        return std::holds_alternative<std::string>(result);
    })) << "the model translated none of the texts";

    ManualMainExecutor executor;
    const auto helper = std::make_shared<LocalM2M100Translator>(
        executor,
        LocalM2M100Translator::Configuration{ORVO_TRANSLATION_HELPER_PROGRAM,
                                             root / "m2m100_model_fp16.safetensors", root / "base",
                                             8},
        std::vector<std::string>{});
    auto out = std::make_shared<Outcome<Results>>();
    auto task = capture(helper->translateBatch(items), out);
    // Allows up to 60 seconds, since a real program has to start and load the model before it can
    // answer.
    ASSERT_TRUE(platform::testing::eventually(
        [&] {
            executor.runQueued();
            return out->done;
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(out->value) << out->error->userDescription();
    ASSERT_EQ(out->value->size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Both sides go through text, so a slot that holds an error is compared as well.
        EXPECT_EQ(text((*out->value)[i]), text(expected[i])) << items[i].text;
    }
    // The helper goes on serving after a batch, so it is stopped here while the executor still
    // exists.
    helper->unload();
}
