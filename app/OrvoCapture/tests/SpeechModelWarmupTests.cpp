#include "OrvoCapture/SpeechModelWarmup.h"

#include "CountingRecognizer.h"
#include "Error/Error.h"
#include "MLXCommon/CoreMLLoader.h"
#include "OrvoCapture/SharedASR.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/EngineModule.h"
#include "OrvoEngine/Module/LibtorchEngine.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "StandInModels.h"
#include "testing/CommaDecimalLocale.h"
#include "testing/Deadline.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace OrvoCapture {
namespace {

using OrvoRuntime::ManualMainExecutor;
using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::NoiseFilter;
using OrvoUI::Model::SpeakerEngine;
using OrvoUI::Model::SpeechModelState;
using platform::LogLevel;
using platform::testing::eventually;

class DamagedModel : public std::runtime_error {
  public:
    DamagedModel() : std::runtime_error("/home/ann/.cache/model.safetensors is damaged") {}
};

// A loader whose loads wait for the test, and which keeps what a real one
// would hold: a load that runs to its end holds models until an unload.
// Once released, every load, also one asked for later, runs straight
// through, so a load chained behind another can never wait for a test that
// has stopped opening loads.
class FakeLoader {
  public:
    struct Load {
        std::optional<std::string> hint;
        SpeakerEngine engine = SpeakerEngine::unified;
        bool open = false;
        bool fail = false;
        bool stopped = false;
        bool ended = false;
    };

    std::vector<std::string> missingIds;
    bool obeyStop = true;  // a stopped load returns having loaded nothing
    // Throws in place of DamagedModel when a load fails.
    std::function<void()> failWith;

    SpeechModelWarmup::Loader loader() {
        return {
            [this](SpeakerEngine engine) {
                std::lock_guard guard(mutex_);
                missingAsked.push_back(engine);
                return missingIds;
            },
            [this](const std::optional<std::string>& hint, SpeakerEngine engine,
                   std::stop_token stop) {
                std::unique_lock guard(mutex_);
                loads_.push_back({hint, engine, released_});
                const std::size_t index = loads_.size() - 1;
                changed_.notify_all();
                const bool opened = changed_.wait(guard, obeyStop ? stop : std::stop_token{},
                                                  [&] { return loads_[index].open; });
                loads_[index].ended = true;
                if (!opened) {
                    loads_[index].stopped = true;
                    throw platform::CancellationError();
                }
                if (loads_[index].fail) {
                    if (failWith) failWith();
                    throw DamagedModel();
                }
                holding_ = true;
            },
            [this] {
                std::lock_guard guard(mutex_);
                ++unloads_;
                holding_ = false;
            },
            [this](const CaptureFrontEnd& choice, std::stop_token) {
                std::lock_guard guard(mutex_);
                frontEnds_.push_back(choice);
            },
        };
    }

    void open(std::size_t index, bool fail = false) {
        std::lock_guard guard(mutex_);
        loads_.at(index).open = true;
        loads_.at(index).fail = fail;
        changed_.notify_all();
    }
    void release() {
        std::lock_guard guard(mutex_);
        released_ = true;
        for (auto& load : loads_) load.open = true;
        changed_.notify_all();
    }
    std::size_t loads() {
        std::lock_guard guard(mutex_);
        return loads_.size();
    }
    Load load(std::size_t index) {
        std::lock_guard guard(mutex_);
        return loads_.at(index);
    }
    int unloads() {
        std::lock_guard guard(mutex_);
        return unloads_;
    }
    bool holding() {
        std::lock_guard guard(mutex_);
        return holding_;
    }
    std::vector<CaptureFrontEnd> frontEnds() {
        std::lock_guard guard(mutex_);
        return frontEnds_;
    }
    std::vector<SpeakerEngine> missingAsked;

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Load> loads_;
    std::vector<CaptureFrontEnd> frontEnds_;
    int unloads_ = 0;
    bool holding_ = false;
    bool released_ = false;
};

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Pressure figures the test writes, and the kernel's alarm as a pipe the
// test writes to.
struct PressureRig {
    platform::testing::TemporaryFolder folder{"orvo-pressure"};
    MemoryPressurePaths paths{folder.path() / "pressure", folder.path() / "meminfo"};
    int ends[2] = {-1, -1};

    PressureRig() {
        set(false);
        if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
    }
    ~PressureRig() {
        ::close(ends[0]);
        if (ends[1] >= 0) ::close(ends[1]);
    }
    void set(bool critical) {
        writeText(paths.pressure, critical ? "full avg10=40.00 avg60=0 avg300=0 total=9\n"
                                           : "full avg10=0.00 avg60=0 avg300=0 total=9\n");
    }
    // Each alarm set takes a descriptor of its own, which it closes.
    SpeechModelWarmup::PressureTrigger alarm() {
        return [this](std::function<void()> fired) {
            return std::make_unique<MemoryPressureTrigger>(::dup(ends[0]), POLLIN,
                                                           [this, fired = std::move(fired)] {
                                                               fired();
                                                               ++firings;
                                                           });
        };
    }
    // How often an alarm's watch has told the warm-up, counted once told.
    std::atomic<int> firings{0};
    void ring() {
        if (::write(ends[1], "x", 1) != 1) throw std::runtime_error("alarm not written");
    }
    // The alarm's file goes away.
    void hangUp() {
        ::close(ends[1]);
        ends[1] = -1;
    }
};

class SpeechModelWarmupTest : public ::testing::Test {
  protected:
    ~SpeechModelWarmupTest() override { settle(); }

    // Runs main-thread work until `condition` holds; workers run freely.
    void until(const std::function<bool()>& condition) {
        ASSERT_TRUE(eventually([&] {
            executor.runQueued();
            return condition();
        }));
    }
    // Lets every load, also those still to come, end and every resumption
    // run.
    void settle() {
        fake.release();
        executor.drain();
    }
    // The watch's alarm rings, and the main thread takes it.
    // Waits for this ring's own post: another one (a load's) may already be
    // queued, and an alarm handled only later would meet another state.
    void alarm(PressureRig& rig) {
        const int before = rig.firings;
        rig.ring();
        ASSERT_TRUE(eventually([&] { return rig.firings > before; }));
        executor.runQueued();
    }
    // Neither a look at the pressure figures nor any other timer is due.
    bool resting() {
        executor.runQueued();
        return !warmup.pollingPressure() && executor.timerCount() == 0;
    }
    void openLoad(std::size_t index, bool fail = false) {
        until([&] { return fake.loads() > index; });
        fake.open(index, fail);
    }
    // Lets the current request's load end and runs the main thread until
    // the controller has taken its completion. Waiting for every worker
    // instead would wait for a load that the chain starts meanwhile and
    // that waits for the test.
    void finishLoad(std::size_t index, bool fail = false) {
        openLoad(index, fail);
        until([&] { return warmup.state().kind != SpeechModelState::Kind::preparing; });
        EXPECT_TRUE(fake.load(index).ended);
    }

    ManualMainExecutor executor{ManualMainExecutor::BackgroundMode::immediate};
    FakeLoader fake;
    SpeechModelWarmup warmup{executor, fake.loader()};
    std::vector<SpeechModelWarmup::Topic> topics = record();

  private:
    std::vector<SpeechModelWarmup::Topic> record() {
        QObject::connect(&warmup, &SpeechModelWarmup::changed,
                         [this](SpeechModelWarmup::Topic topic) { topics.push_back(topic); });
        return {};
    }
};

TEST_F(SpeechModelWarmupTest, WarmLoadsOnceAndLogsWholeSeconds) {
    platform::testing::LogCapture logs;
    EXPECT_EQ(warmup.state(), SpeechModelState::notLoaded());
    EXPECT_TRUE(warmup.stale());
    warmup.warm("de");
    EXPECT_EQ(warmup.state(), SpeechModelState::preparing());
    EXPECT_FALSE(warmup.stale());
    warmup.warm("de");  // the right models are loading
    until([&] { return fake.loads() == 1; });
    executor.advance(2.9);
    finishLoad(0);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    EXPECT_EQ(fake.loads(), 1u);
    EXPECT_EQ(fake.load(0).hint, "de");
    EXPECT_EQ(fake.frontEnds(), std::vector<CaptureFrontEnd>{CaptureFrontEnd::standard()});
    EXPECT_TRUE(logs.contains(LogLevel::info, "speech models ready in 2 s"));
    EXPECT_EQ(topics,
              (std::vector{SpeechModelWarmup::Topic::state, SpeechModelWarmup::Topic::state}));
}

TEST_F(SpeechModelWarmupTest, NewHintWhileReadyLoadsAgainAndIgnoresTheOlderLoad) {
    warmup.warm(std::nullopt);
    finishLoad(0);
    warmup.warm("fr");
    EXPECT_EQ(warmup.state(), SpeechModelState::preparing());
    warmup.warm("it");
    // The newest load waits in the chain behind the older one, which ends
    // with an error that no longer counts.
    openLoad(1, true);
    EXPECT_EQ(fake.loads(), 2u);
    until([&] { return fake.loads() == 3; });
    EXPECT_TRUE(fake.load(1).ended);
    EXPECT_EQ(warmup.state(), SpeechModelState::preparing());
    finishLoad(2);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    EXPECT_EQ(fake.load(2).hint, "it");
}

TEST_F(SpeechModelWarmupTest, WarmWhileInUseOnlyStoresTheHint) {
    warmup.warm("de");
    finishLoad(0);
    warmup.beginUse();
    EXPECT_TRUE(warmup.isInUse());
    warmup.warm("en");
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    EXPECT_TRUE(warmup.stale());
    executor.drain();
    EXPECT_EQ(fake.loads(), 1u);
    // The recording ends with keep-loaded: prepared again for its hint.
    warmup.endUse("en");
    EXPECT_FALSE(warmup.isInUse());
    EXPECT_EQ(warmup.state(), SpeechModelState::preparing());
    finishLoad(1);
    EXPECT_EQ(fake.load(1).hint, "en");
    // Without keep-loaded, endUse frees everything.
    warmup.beginUse();
    warmup.setKeepLoaded(false);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());  // applied by endUse
    warmup.endUse("en");
    EXPECT_EQ(warmup.state(), SpeechModelState::notLoaded());
    settle();
    EXPECT_FALSE(fake.holding());
}

TEST_F(SpeechModelWarmupTest, MissingFilesMakeTheModelsUnavailable) {
    platform::testing::LogCapture logs;
    warmup.warm("de");
    until([&] { return fake.loads() == 1; });
    fake.missingIds = {"a/vad", "a/asr"};
    warmup.ensureLoaded("en");
    EXPECT_EQ(warmup.state(), SpeechModelState::unavailable("Speech models not installed"));
    EXPECT_TRUE(logs.contains(LogLevel::info, "speech models not preloaded: 2 missing"));
    until([&] { return fake.load(0).stopped; });
    settle();
    EXPECT_EQ(warmup.state(), SpeechModelState::unavailable("Speech models not installed"));

    // unload keeps the message and still frees; installing with keep-loaded
    // off only resets the state.
    const int before = fake.unloads();
    warmup.unload();
    settle();
    EXPECT_EQ(warmup.state().message, "Speech models not installed");
    EXPECT_EQ(fake.unloads(), before + 1);
    warmup.setKeepLoaded(false);
    fake.missingIds.clear();
    warmup.installedModelsChanged("en");
    EXPECT_EQ(warmup.state(), SpeechModelState::notLoaded());
    settle();
    EXPECT_EQ(fake.loads(), 1u);
}

TEST_F(SpeechModelWarmupTest, FailedLoadIsLoggedByTypeAndTriedAgain) {
    platform::testing::LogCapture logs;
    warmup.warm("de");
    finishLoad(0, true);
    EXPECT_EQ(warmup.state(),
              SpeechModelState::unavailable("Couldn\u2019t load the speech models"));
    EXPECT_TRUE(warmup.stale());
    const auto messages = logs.messages(platform::appSubsystem, "capture");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(),
              "speech models preload failed: OrvoCapture::(anonymous namespace)::DamagedModel");
    warmup.ensureLoaded("de");
    finishLoad(1);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
}

// The engine module itself did not load: the user reads why, not a failed
// model.
TEST_F(SpeechModelWarmupTest, AnEngineThatCannotBeLoadedSaysSo) {
    fake.failWith = [] {
        throw OrvoEngine::EngineLoadError("the file /opt/Orvo.app/lib/orvo-engine.so is missing.");
    };
    warmup.warm("de");
    finishLoad(0, true);
    EXPECT_EQ(warmup.state(),
              SpeechModelState::unavailable("The speech engine could not be loaded: the file "
                                            "/opt/Orvo.app/lib/orvo-engine.so is missing."));
    EXPECT_TRUE(warmup.stale());
}

TEST_F(SpeechModelWarmupTest, KeepLoadedOffWhilePreparingUnloadsAfterTheLoad) {
    warmup.warm("de");
    until([&] { return fake.loads() == 1; });
    warmup.setKeepLoaded(true);  // its current value
    EXPECT_EQ(topics, std::vector{SpeechModelWarmup::Topic::state});
    warmup.setKeepLoaded(false);
    EXPECT_EQ(warmup.state(), SpeechModelState::notLoaded());
    settle();
    EXPECT_EQ(fake.unloads(), 1);
    EXPECT_FALSE(fake.holding());
}

// Loads and unloads in every order the test can give them: the state ends
// as what the loader holds.
TEST_F(SpeechModelWarmupTest, StateMatchesWhatIsHeld) {
    struct Case {
        const char* name;
        bool obeyStop;
        std::vector<std::string> steps;  // "warm", "unload", "begun N", "finish N", "fail N"
        SpeechModelState::Kind state;
    };
    // A load stopped before its worker began never reaches the loader.
    const std::vector<Case> cases = {
        {"late completion after unload",
         false,
         {"warm", "begun 0", "unload", "finish 0"},
         SpeechModelState::Kind::notLoaded},
        {"stopped before it began", true, {"warm", "unload"}, SpeechModelState::Kind::notLoaded},
        {"warm unload warm, late first",
         false,
         {"warm", "begun 0", "unload", "warm", "finish 0", "finish 1"},
         SpeechModelState::Kind::ready},
        {"warm unload warm, stopped first",
         true,
         {"warm", "begun 0", "unload", "warm", "finish 1"},
         SpeechModelState::Kind::ready},
        {"warm unload warm, first never began",
         true,
         {"warm", "unload", "warm", "finish 0"},
         SpeechModelState::Kind::ready},
        {"warm done, unload, warm",
         false,
         {"warm", "finish 0", "unload", "warm", "finish 1"},
         SpeechModelState::Kind::ready},
        {"second load fails",
         false,
         {"warm", "begun 0", "unload", "warm", "finish 0", "fail 1"},
         SpeechModelState::Kind::unavailable},
        {"warm unload warm unload",
         false,
         {"warm", "begun 0", "unload", "warm", "unload", "finish 0"},
         SpeechModelState::Kind::notLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualMainExecutor local{ManualMainExecutor::BackgroundMode::immediate};
        FakeLoader loads;
        loads.obeyStop = c.obeyStop;
        {
            SpeechModelWarmup controller(local, loads.loader());
            auto pump = [&](const std::function<bool()>& condition) {
                ASSERT_TRUE(eventually([&] {
                    local.runQueued();
                    return condition();
                }));
            };
            for (const std::string& step : c.steps) {
                if (step == "warm") {
                    controller.warm("de");
                } else if (step == "unload") {
                    controller.unload();
                } else {
                    const std::size_t index = std::stoul(step.substr(step.find(' ') + 1));
                    pump([&] { return loads.loads() > index; });
                    if (step.starts_with("begun")) continue;
                    loads.open(index, step.starts_with("fail"));
                    pump([&] { return loads.load(index).ended; });
                }
            }
            loads.release();
            local.drain();
            EXPECT_EQ(controller.state().kind, c.state);
            EXPECT_EQ(loads.holding(), c.state == SpeechModelState::Kind::ready);
        }
    }
}

TEST_F(SpeechModelWarmupTest, FrontEndChanges) {
    // Only the noise filter while ready: the front end again, state kept.
    warmup.warm("de");
    finishLoad(0);
    CaptureFrontEnd filtered = warmup.frontEnd();
    filtered.noiseFilter = NoiseFilter::rnnoise;
    warmup.setFrontEnd(filtered);
    settle();
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    EXPECT_EQ(fake.loads(), 1u);
    ASSERT_EQ(fake.frontEnds().size(), 2u);
    EXPECT_EQ(fake.frontEnds().back(), filtered);

    // The engine while notLoaded: nothing now, the next warm loads for it.
    warmup.unload();
    settle();
    CaptureFrontEnd hybrid = filtered;
    hybrid.speakerEngine = SpeakerEngine::hybrid;
    warmup.setFrontEnd(hybrid);
    settle();
    EXPECT_EQ(fake.loads(), 1u);
    warmup.warm("de");
    finishLoad(1);
    EXPECT_EQ(fake.load(1).engine, SpeakerEngine::hybrid);
    EXPECT_EQ(fake.missingAsked.back(), SpeakerEngine::hybrid);

    // The engine while ready with keep-loaded: loaded again for it.
    hybrid.speakerEngine = SpeakerEngine::unified;
    warmup.setFrontEnd(hybrid);
    EXPECT_EQ(warmup.state(), SpeechModelState::preparing());
    finishLoad(2);
    EXPECT_EQ(fake.load(2).engine, SpeakerEngine::unified);
}

TEST(MemoryPressure, ReadsStallOrAvailableShare) {
    platform::testing::TemporaryFolder folder("orvo-pressure");
    const MemoryPressurePaths paths{folder.path() / "pressure", folder.path() / "meminfo"};
    struct Case {
        const char* pressure;  // nullptr: no file
        const char* meminfo;
        bool critical;
    };
    const Case cases[] = {
        {"some avg10=50.00 avg60=1.00 avg300=0.00 total=1\nfull avg10=9.99 avg60=0 avg300=0 "
         "total=1\n",
         nullptr, false},
        {"some avg10=50.00 avg60=1.00 avg300=0.00 total=1\nfull avg10=10.00 avg60=0 avg300=0 "
         "total=1\n",
         nullptr, true},
        // With pressure figures, available memory does not count.
        {"full avg10=0.00 avg60=0 avg300=0 total=1\n", "MemTotal: 1000 kB\nMemAvailable: 10 kB\n",
         false},
        {nullptr, "MemTotal: 1000 kB\nMemFree: 1 kB\nMemAvailable: 49 kB\n", true},
        {nullptr, "MemTotal: 1000 kB\nMemAvailable: 50 kB\n", false},
        {"full avg10=garbage\n", "MemTotal: 1000 kB\nMemAvailable: 1 kB\n", true},
        {nullptr, "MemTotal: 0 kB\nMemAvailable: 0 kB\n", false},
        {nullptr, nullptr, false},
    };
    // The kernel's "10.00" is read the same under a decimal-comma locale,
    // which Qt gives the app from the user's.
    for (const bool comma : {false, true}) {
        std::optional<platform::testing::CommaDecimalLocale> numbers;
        if (comma) numbers.emplace();
        for (const Case& c : cases) {
            std::filesystem::remove(paths.pressure);
            std::filesystem::remove(paths.meminfo);
            if (c.pressure) writeText(paths.pressure, c.pressure);
            if (c.meminfo) writeText(paths.meminfo, c.meminfo);
            EXPECT_EQ(memoryPressureCritical(paths), c.critical)
                << (c.pressure ? c.pressure : "-") << " / " << (c.meminfo ? c.meminfo : "-")
                << (comma ? " under a decimal comma" : "");
        }
    }
}

TEST(MemoryPressure, TheKernelAlarmIsSetOnlyOnTheKernelFile) {
    platform::testing::TemporaryFolder folder("orvo-pressure");
    const std::string figures = "full avg10=0.00 avg60=0 avg300=0 total=9\n";
    const auto fixture = folder.write("pressure", figures);
    EXPECT_EQ(MemoryPressureTrigger::open(fixture, [] {}), nullptr);
    EXPECT_EQ(folder.read("pressure"), figures);
    EXPECT_EQ(MemoryPressureTrigger::open(folder.path() / "none", [] {}), nullptr);
    const std::filesystem::path kernel = "/proc/pressure/memory";
    if (!std::filesystem::exists(kernel)) GTEST_SKIP() << "this kernel keeps no pressure figures";
    // Set up and taken down again without waiting for an alarm.
    EXPECT_NE(MemoryPressureTrigger::open(kernel, [] {}), nullptr);
}

TEST(MemoryPressure, TheAlarmCallsOncePerEvent) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::atomic<int> calls{0};
    {
        MemoryPressureTrigger trigger(ends[0], POLLIN, [&] { ++calls; });
        ASSERT_EQ(::write(ends[1], "ab", 2), 2);
        ASSERT_TRUE(eventually([&] { return calls == 1; }));
        ASSERT_EQ(::write(ends[1], "c", 1), 1);
        ASSERT_TRUE(eventually([&] { return calls == 2; }));
    }
    ::close(ends[1]);
    EXPECT_EQ(calls, 2);
}

TEST_F(SpeechModelWarmupTest, CriticalPressureFreesIdleModelsOncePerEntry) {
    PressureRig rig;
    auto pressure = [&](bool critical) { rig.set(critical); };
    platform::testing::LogCapture logs;
    const std::string freeing = "critical memory pressure: freeing idle speech models";
    warmup.watchMemoryPressure(rig.paths);
    warmup.watchMemoryPressure(rig.paths);
    // Nothing loaded: nothing to look at.
    EXPECT_EQ(executor.timerCount(), 0u);

    // notLoaded: nothing freed, nothing logged.
    pressure(true);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    settle();
    EXPECT_EQ(fake.unloads(), 0);
    pressure(false);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);

    warmup.warm("de");
    finishLoad(0);
    pressure(true);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::notLoaded());
    EXPECT_TRUE(warmup.keepLoaded());
    settle();
    EXPECT_EQ(fake.unloads(), 1);
    // Still critical: the same entry does not fire again, even once loaded.
    warmup.warm("de");
    finishLoad(1);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());

    // A new entry during a recording frees nothing.
    pressure(false);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    warmup.beginUse();
    pressure(true);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    settle();
    EXPECT_EQ(fake.unloads(), 1);
    const auto messages = logs.messages(platform::appSubsystem, "capture");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), freeing), 1);
}

TEST_F(SpeechModelWarmupTest, TheKernelAlarmFreesIdleModelsAtOnce) {
    PressureRig rig;
    warmup.watchMemoryPressure(rig.paths, rig.alarm());
    warmup.warm("de");
    finishLoad(0);
    rig.set(true);
    rig.ring();
    until([&] { return warmup.state() == SpeechModelState::notLoaded(); });
    settle();
    EXPECT_EQ(fake.unloads(), 1);

    // The figures say the pressure has gone, as the next load finds; the
    // next alarm is a new entry, which a recording keeps from freeing
    // anything.
    rig.set(false);
    warmup.warm("de");
    finishLoad(1);
    warmup.beginUse();
    rig.set(true);
    alarm(rig);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
}

// Some kernels ring the alarm every window whatever the stall: an alarm the
// figures do not bear out frees nothing, and they are looked at through the
// alarm's window, where pressure they show frees the models. With nothing
// loaded no alarm is set at all.
TEST_F(SpeechModelWarmupTest, AnAlarmTheFiguresDoNotBearOutFreesNothing) {
    PressureRig rig;
    warmup.watchMemoryPressure(rig.paths, rig.alarm());
    EXPECT_FALSE(warmup.pressureAlarmSet());
    warmup.warm("de");
    EXPECT_TRUE(warmup.pressureAlarmSet());
    finishLoad(0);
    EXPECT_TRUE(resting());

    alarm(rig);
    EXPECT_TRUE(warmup.pollingPressure());
    executor.advance(SpeechModelWarmup::alarmLooks * SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    EXPECT_TRUE(resting());

    alarm(rig);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    rig.set(true);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::notLoaded());
    EXPECT_TRUE(resting());
    EXPECT_FALSE(warmup.pressureAlarmSet());
    settle();
    EXPECT_EQ(fake.unloads(), 1);
}

// Loading stalls memory by itself, and a load runs to its end whatever is
// asked of it: pressure that begins while the models load leaves the load
// alone (a start may be waiting for it), and the entry is spent once they
// are ready. The next entry frees them.
TEST_F(SpeechModelWarmupTest, PressureThatBeginsWhileTheModelsLoadLeavesTheLoad) {
    PressureRig rig;
    auto pressure = [&](bool critical) { rig.set(critical); };
    warmup.watchMemoryPressure(rig.paths, rig.alarm());
    warmup.ensureLoaded("de");
    until([&] { return fake.loads() == 1; });
    pressure(true);
    alarm(rig);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::preparing());
    EXPECT_FALSE(fake.load(0).stopped);
    finishLoad(0);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    EXPECT_EQ(fake.unloads(), 0);
    EXPECT_EQ(fake.loads(), 1u);

    pressure(false);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    pressure(true);
    rig.ring();
    until([&] { return warmup.state() == SpeechModelState::notLoaded(); });
    settle();
    EXPECT_EQ(fake.unloads(), 1);
}

// Without the kernel's alarm the figures are looked at only while models
// load or are loaded; with it, only while pressure lasts with models
// loaded, to see it end. Otherwise no timer runs at all.
TEST_F(SpeechModelWarmupTest, ThePressureWatchRestsWhileNothingIsLoaded) {
    PressureRig rig;
    warmup.watchMemoryPressure(rig.paths);
    EXPECT_TRUE(resting());
    executor.advance(10 * SpeechModelWarmup::pressurePollSeconds);
    EXPECT_TRUE(resting());

    // A failed load, and models that are not installed, leave nothing to
    // watch.
    warmup.warm("de");
    EXPECT_TRUE(warmup.pollingPressure());
    EXPECT_EQ(executor.timerCount(), 1u);
    finishLoad(0, true);
    EXPECT_TRUE(resting());
    fake.missingIds = {"a/asr"};
    warmup.ensureLoaded("de");
    EXPECT_TRUE(resting());

    fake.missingIds.clear();
    warmup.installedModelsChanged("de");
    EXPECT_TRUE(warmup.pollingPressure());
    finishLoad(1);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_TRUE(warmup.pollingPressure());
    EXPECT_EQ(executor.timerCount(), 1u);
    warmup.unload();
    EXPECT_TRUE(resting());
    settle();

    // Nor do models freed under pressure.
    warmup.warm("de");
    until([&] { return warmup.state() == SpeechModelState::ready(); });
    EXPECT_TRUE(warmup.pollingPressure());
    rig.set(true);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::notLoaded());
    EXPECT_TRUE(resting());
    settle();
    EXPECT_EQ(fake.unloads(), 2);
}

// An alarm whose watch ends by itself leaves the figures to be looked at
// every two seconds.
TEST_F(SpeechModelWarmupTest, AnAlarmThatEndsLeavesTheWatchToTheLooks) {
    PressureRig rig;
    warmup.watchMemoryPressure(rig.paths, rig.alarm());
    warmup.warm("de");
    finishLoad(0);
    EXPECT_TRUE(resting());
    const int before = rig.firings;
    rig.hangUp();
    ASSERT_TRUE(eventually([&] { return rig.firings > before; }));
    executor.runQueued();
    EXPECT_FALSE(warmup.pressureAlarmSet());
    executor.advance(2 * SpeechModelWarmup::alarmLooks * SpeechModelWarmup::pressurePollSeconds);
    EXPECT_TRUE(warmup.pollingPressure());
    rig.set(true);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::notLoaded());
    settle();
    EXPECT_EQ(fake.unloads(), 1);
}

TEST_F(SpeechModelWarmupTest, WithTheKernelAlarmThePressureWatchRestsUntilAnAlarm) {
    PressureRig rig;
    auto pressure = [&](bool critical) { rig.set(critical); };
    warmup.watchMemoryPressure(rig.paths, rig.alarm());
    warmup.warm("de");
    finishLoad(0);
    executor.runQueued();
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    EXPECT_FALSE(warmup.pollingPressure());
    EXPECT_EQ(executor.timerCount(), 0u);

    // An alarm during a recording frees nothing; the figures are looked at
    // until they say the pressure has ended, then the watch rests again.
    warmup.beginUse();
    pressure(true);
    alarm(rig);
    EXPECT_TRUE(warmup.pollingPressure());
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_TRUE(warmup.pollingPressure());
    pressure(false);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    executor.runQueued();
    EXPECT_FALSE(warmup.pollingPressure());
    EXPECT_EQ(executor.timerCount(), 0u);
    warmup.endUse("de");
    finishLoad(1);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());

    // A load that starts under pressure already begun is not a new entry:
    // the figures are looked at from its start, and only the next entry
    // frees the models.
    warmup.unload();
    settle();
    pressure(true);
    warmup.warm("de");
    EXPECT_TRUE(warmup.pollingPressure());
    finishLoad(2);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    EXPECT_EQ(warmup.state(), SpeechModelState::ready());
    pressure(false);
    executor.advance(SpeechModelWarmup::pressurePollSeconds);
    executor.runQueued();
    EXPECT_FALSE(warmup.pollingPressure());
    pressure(true);
    alarm(rig);
    EXPECT_EQ(warmup.state(), SpeechModelState::notLoaded());
    executor.runQueued();
    EXPECT_FALSE(warmup.pollingPressure());
    EXPECT_EQ(executor.timerCount(), 0u);
    settle();
    EXPECT_EQ(fake.unloads(), 2);
}

class CacheLoadFailed : public std::runtime_error {
  public:
    CacheLoadFailed() : std::runtime_error("voice activity model damaged") {}
};

// A gate a load waits at until the test opens it.
struct Gate {
    std::promise<void> opening;
    std::shared_future<void> opened = opening.get_future().share();
    void open() { opening.set_value(); }
    void pass() const {
        ASSERT_EQ(opened.wait_for(platform::testing::defaultLimit), std::future_status::ready);
    }
};

// The production loader over a real shared recognizer and a real cache;
// only the model loads underneath stand in.
class SystemLoaderTest : public ::testing::Test {
  protected:
    SystemLoaderTest() {
        options.language = "de";
        options.environment = {{"QWEN3_CACHE_DIR", folder.path().string()}};
    }
    ~SystemLoaderTest() override {
        open(recognizerGate);
        open(vadGate);
    }
    static void open(Gate& gate) {
        if (gate.opened.wait_for(std::chrono::seconds(0)) != std::future_status::ready) gate.open();
    }

    SpeechModelWarmup::Loader loader() {
        return SpeechModelWarmup::Loader::system(
            options, recognizer, cache,
            std::make_shared<OrvoEngine::LibtorchEngine>(
                std::make_shared<const MLXCommon::CoreMLLoader>(
                    std::make_shared<MLXCommon::MLNetworkRegistry>())),
            std::nullopt);
    }

    platform::testing::TemporaryFolder folder{"orvo-system-loader"};
    SystemCaptureOptions options;
    Gate recognizerGate;
    Gate vadGate;
    bool recognizerFails = false;
    bool vadFails = false;
    std::mutex mutex;
    std::vector<std::pair<std::optional<std::string>, bool>> recognizerLoads;
    std::shared_ptr<fakes::CountingModel> model = std::make_shared<fakes::CountingModel>();
    std::shared_ptr<SharedASR> recognizer =
        SharedASR::make([this](const std::optional<std::string>& language, bool offline) {
            {
                std::lock_guard guard(mutex);
                recognizerLoads.emplace_back(language, offline);
            }
            recognizerGate.pass();
            if (recognizerFails) throw DamagedModel();
            return std::make_shared<OrvoSpeech::Qwen3Transcriber>(model, "kestrova/asr", language,
                                                                  std::nullopt);
        });
    std::shared_ptr<SpeechModelCache> cache =
        std::make_shared<SpeechModelCache>(SpeechModelCache::Loads{
            [this](bool) -> SpeechModelCache::VADModel {
                vadGate.pass();
                if (vadFails) throw CacheLoadFailed();
                return nullptr;
            },
            [](DiarizerMode, bool) { return DiarizerFactory{}; },
            [](bool) { return OrvoPipeline::UnifiedDiarizationComponents{}; },
        });
};

TEST_F(SystemLoaderTest, LoadsTheRecognizerAndTheCacheAndUnloadsBoth) {
    recognizerGate.open();
    vadGate.open();
    const SpeechModelWarmup::Loader system = loader();
    system.load(std::nullopt, SpeakerEngine::unified, {});
    ASSERT_EQ(recognizerLoads.size(), 1u);
    // No hint: the options' language; no downloads: offline.
    EXPECT_EQ(recognizerLoads[0], std::pair(std::optional<std::string>("de"), true));
    EXPECT_EQ(cache->spareCount(), (SpeechModelCache::SpareCount{2, false}));
    EXPECT_EQ(cache->spareSpeakers(), (SpeechModelCache::SpareSpeakers{true, false}));
    // The recognizer stays in the shared one.
    (void)recognizer->transcriber("de", true);
    EXPECT_EQ(recognizerLoads.size(), 1u);

    system.unload();
    EXPECT_EQ(model->unloads, 1);
    EXPECT_EQ(cache->spareCount(), (SpeechModelCache::SpareCount{0, false}));
    EXPECT_EQ(cache->spareSpeakers(), (SpeechModelCache::SpareSpeakers{false, false}));
}

TEST_F(SystemLoaderTest, AFailureOnOneSideStopsWaitingForTheOther) {
    const SpeechModelWarmup::Loader system = loader();
    // The cache fails while the recognizer still loads: its error, not the
    // stopped wait's.
    vadFails = true;
    vadGate.open();
    EXPECT_THROW(system.load("fr", SpeakerEngine::hybrid, {}), CacheLoadFailed);
    recognizerGate.open();
    EXPECT_EQ(cache->spareCount(), (SpeechModelCache::SpareCount{0, false}));
}

TEST_F(SystemLoaderTest, ARecognizerFailureComesFirst) {
    recognizerFails = true;
    recognizerGate.open();
    const SpeechModelWarmup::Loader system = loader();
    EXPECT_THROW(system.load("fr", SpeakerEngine::unified, {}), DamagedModel);
    vadGate.open();
}

TEST_F(SystemLoaderTest, MissingModelsAndTheFrontEndComeFromTheOptionsCache) {
    const std::filesystem::path models = SpeechModels::cacheDirectory(options.environment);
    standin::install(SpeechModels::vad(), models);
    const auto expected = [](SpeakerEngine engine) {
        std::vector<std::string> ids;
        for (const auto& model : SpeechModels::capture(engine, DiarizerMode::hybrid)) {
            if (!(model == SpeechModels::vad())) ids.push_back(model.id);
        }
        return ids;
    };
    EXPECT_EQ(loader().missing(SpeakerEngine::unified), expected(SpeakerEngine::unified));
    EXPECT_EQ(loader().missing(SpeakerEngine::hybrid), expected(SpeakerEngine::hybrid));
    // With downloads the loads fetch what is absent; only what this build
    // cannot run stays.
    options.allowModelDownload = true;
    EXPECT_EQ(loader().missing(SpeakerEngine::hybrid),
              SpeechModels::unavailable(
                  SpeechModels::capture(SpeakerEngine::hybrid, DiarizerMode::hybrid)));

    // The front end is prepared from the same folder: its noise filter is
    // not there, so the prepared load carries a skip note (echo removal
    // reads no files and needs none).
    CaptureFrontEnd frontEnd = CaptureFrontEnd::standard();
    frontEnd.noiseFilter = OrvoUI::Model::NoiseFilter::rnnoise;
    loader().loadFrontEnd(frontEnd, {});
    const FrontEndModels untouched{
        models, [](const auto&, const auto&) -> OrvoPipeline::FrontEndComponents {
            ADD_FAILURE() << "loaded again";
            return {};
        }};
    EXPECT_EQ(cache->takeFrontEnd(frontEnd, untouched).notes,
              std::vector<std::string>{"Noise filter skipped: its speech files are not installed"});
}

}  // namespace
}  // namespace OrvoCapture
