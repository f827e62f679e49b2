#include "OrvoCapture/SpeechModelCache.h"

#include "AudioCommon/DownloadContext.h"
#include "AudioCommon/SpeechModels.h"
#include "Error/Error.h"
#include "OrvoCapture/CaptureCondition.h"
#include "testing/Deadline.h"
#include "testing/ErrorOf.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <stdexcept>

namespace OrvoCapture {
namespace {

using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::NoiseFilter;
using OrvoUI::Model::SpeakerEngine;
using platform::testing::eventually;
using platform::testing::readyWithin;

class FakeVAD final : public AudioCommon::StreamingVADProvider {
  public:
    // Carries the number enter gave the load, so numberOf can tell which load a model handed out
    // by the cache came from.
    explicit FakeVAD(int number) : number(number) {}
    std::int64_t inputSampleRate() const override { return 16000; }
    std::int64_t chunkSize() const override { return 512; }
    float processChunk(std::span<const float>) override { return 0; }
    void resetState() override {}
    const int number;
};

class FakeDiarizer final : public OrvoPipeline::Diarizer {
  public:
    explicit FakeDiarizer(DiarizerMode mode) : mode(mode) {}
    OrvoDomain::DiarizationSnapshot push(std::span<const float>) override { return {}; }
    OrvoDomain::DiarizationSnapshot finish() override { return {}; }
    const DiarizerMode mode;
};

class LoadFailed : public std::runtime_error {
  public:
    // Numbers from enter start at 0, so the LoadFailed(-1) that tests pass to errorOf can't be
    // mistaken for a real load's error.
    explicit LoadFailed(int number) : std::runtime_error("load failed"), number(number) {}
    int number;
};

// Loads that each wait for the test to open them, numbered by kind in the
// order they begin, so a test controls when every load ends and how. Loads
// that start together begin in any order.
class GatedLoads {
  public:
    struct Call {
        std::string kind;  // "vad", "diarizer", "unified", "frontEnd"
        int number = 0;    // among the calls of its kind
        bool offline = false;
        DiarizerMode mode = DiarizerMode::hybrid;
        // Must stay declared before opened, whose initializer takes the future from it. A promise
        // gives out its future once, so the shared copy serves both the waiting load and openAll.
        std::promise<bool> gate;  // true: succeed
        std::shared_future<bool> opened = gate.get_future().share();
    };

    ~GatedLoads() { openAll(); }

    SpeechModelCache::Loads loads() {
        return {
            [this](bool offline) -> SpeechModelCache::VADModel {
                return std::make_shared<FakeVAD>(enter("vad", offline, DiarizerMode::hybrid));
            },
            [this](DiarizerMode mode, bool offline) -> DiarizerFactory {
                // Waits here and not in the returned factory, so a failed gate shows up as a
                // failed load, before there is a factory at all.
                enter("diarizer", offline, mode);
                return [mode] { return std::make_shared<FakeDiarizer>(mode); };
            },
            [this](bool offline) {
                OrvoPipeline::UnifiedDiarizationComponents components;
                // The load's number goes into the name: components from the second unified load
                // read "unified 1", which lets a test tell a prepared set from a fresh one.
                components.embeddingModel =
                    "unified " + std::to_string(enter("unified", offline, DiarizerMode::hybrid));
                return components;
            },
        };
    }

    // Over a cache with RNNoise installed.
    FrontEndModels frontEnd(const std::filesystem::path& cache) {
        for (const auto& model : {SpeechModels::rnnoise()}) {
            for (const auto& file : model.files) {
                const auto path = SpeechModels::folder(model, cache) / file;
                std::filesystem::create_directories(path.parent_path());
                std::ofstream(path) << "x";
            }
        }
        return {cache, [this](const OrvoPipeline::PipelineRunnerConfig&,
                              const std::set<OrvoDomain::Track>&) {
                    // Offline and mode are fixed values here, so those fields of a "frontEnd" call
                    // say nothing about the request. Only the count of such calls is of use.
                    enter("frontEnd", true, DiarizerMode::hybrid);
                    return OrvoPipeline::FrontEndComponents{};
                }};
    }

    // Blocks until `count` loads of `kind` have begun.
    void started(const std::string& kind, std::size_t count) {
        // A timeout ends only this function, not the test that called it. The check goes through
        // size, which locks mutex_, so started must not be called with the mutex held.
        ASSERT_TRUE(eventually([&] { return size(kind) >= count; }))
            << "only " << size(kind) << " " << kind << " loads";
    }
    std::size_t size(const std::string& kind = {}) {
        std::lock_guard guard(mutex_);
        return static_cast<std::size_t>(
            std::count_if(calls_.begin(), calls_.end(),
                          [&](const auto& call) { return kind.empty() || call->kind == kind; }));
    }
    // Waits for the load to begin, then finds it. If started timed out, the search finds nothing
    // and the throw ends the test instead of returning a bad reference. The reference outlives the
    // lock because the calls sit behind pointers, and enter fills in the fields before the call is
    // listed.
    Call& call(const std::string& kind, std::size_t nth) {
        started(kind, nth + 1);
        std::lock_guard guard(mutex_);
        for (auto& call : calls_) {
            // The countdown moves only on a matching kind. For call("vad", 1) over vad, diarizer,
            // vad: the first vad takes nth from 1 to 0, the diarizer is skipped, and the second
            // vad is returned.
            if (call->kind == kind && nth-- == 0) return *call;
        }
        throw std::logic_error("no such call");
    }
    // Works once per load: a second set_value on the same promise throws std::future_error. That
    // also rules out opening a load that openAll has already let through.
    void open(const std::string& kind, std::size_t nth, bool succeed = true) {
        call(kind, nth).gate.set_value(succeed);
    }
    // Opens every waiting load, and lets every later one pass at once.
    void openAll() {
        std::lock_guard guard(mutex_);
        for (auto& call : calls_) {
            // A zero wait only asks whether the gate was already set, by open or by an earlier
            // openAll, since setting it twice would throw.
            if (call->opened.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                call->gate.set_value(true);
            }
        }
        // Set under the same lock that enter holds while it lists a call, so no load slips
        // between: it is either in the list above or sees this flag.
        openEverything_ = true;
    }

  private:
    int enter(const std::string& kind, bool offline, DiarizerMode mode) {
        std::shared_future<bool> opened;
        int number = 0;
        {
            std::lock_guard guard(mutex_);
            auto call = std::make_unique<Call>();
            call->kind = kind;
            // Adds one for each earlier call of the same kind. After vad, vad, diarizer the next
            // vad gets 2. Counting and listing share one lock, so two loads that start together
            // can't get the same number.
            for (const auto& other : calls_) number += other->kind == kind;
            call->number = number;
            call->offline = offline;
            call->mode = mode;
            if (openEverything_) call->gate.set_value(true);
            // Copied out before the call is moved into the list, so the wait below needs neither
            // the list nor the lock. Waiting with the lock held would block open, and with it the
            // test.
            opened = call->opened;
            calls_.push_back(std::move(call));
        }
        if (!opened.get()) throw LoadFailed(number);
        return number;
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<Call>> calls_;
    bool openEverything_ = false;
};

int numberOf(const SpeechModelCache::VADModel& model) {
    return dynamic_cast<const FakeVAD&>(*model).number;
}

template <class F>
auto later(F&& body) {
    // Without the async policy the body might not start until get is called, and tests that wait
    // for its loads to begin would time out. The future's destructor also waits for the body, so
    // the gates it depends on must be open before a test ends.
    return std::async(std::launch::async, std::forward<F>(body));
}

using Spare = SpeechModelCache::SpareCount;
using Speakers = SpeechModelCache::SpareSpeakers;

TEST(SpeechModelCache, VoiceActivityPool) {
    GatedLoads gated;
    SpeechModelCache cache(gated.loads());

    // An empty pool: a model of the take's own, the pool stays empty.
    auto own = later([&] { return cache.takeVAD(true); });
    gated.open("vad", 0);
    ASSERT_TRUE(readyWithin(own));
    EXPECT_EQ(numberOf(own.get()), 0);
    EXPECT_TRUE(gated.call("vad", 0).offline);
    EXPECT_EQ(cache.spareCount(), (Spare{0, false}));

    // An empty pool gets two, a pool of one exactly one, a full pool none.
    auto prepared =
        later([&] { cache.prepare(SpeakerEngine::unified, DiarizerMode::hybrid, false); });
    gated.started("unified", 1);
    // Load 0 was the take's own, so the pool's pair makes three. None of the new gates is open
    // yet, so this passes only if prepare starts the pair and the speaker load without waiting for
    // one to end.
    gated.started("vad", 3);
    gated.openAll();
    ASSERT_TRUE(readyWithin(prepared));
    prepared.get();
    EXPECT_FALSE(gated.call("vad", 1).offline);
    EXPECT_EQ(cache.spareCount(), (Spare{2, false}));
    // Either 1 or 2, since the pair may begin in either order. The check further down therefore
    // expects whichever of the two is left.
    const int first = numberOf(cache.takeVAD(false));
    cache.prepare(SpeakerEngine::unified, DiarizerMode::hybrid, false);
    EXPECT_EQ(gated.size("vad"), 4u);
    cache.prepare(SpeakerEngine::unified, DiarizerMode::hybrid, false);
    // Four vad loads (one own, two for the pool, one refill) and one unified load. The repeated
    // prepares found the speaker slot filled and left it alone.
    EXPECT_EQ(gated.size(), 5u);

    // Oldest first: the other one of the first pair, then the refill, then
    // a fresh load.
    EXPECT_EQ(numberOf(cache.takeVAD(false)), first == 1 ? 2 : 1);
    EXPECT_EQ(numberOf(cache.takeVAD(false)), 3);
    EXPECT_EQ(numberOf(cache.takeVAD(false)), 4);
    EXPECT_EQ(cache.spareCount().vads, 0);
}

TEST(SpeechModelCache, SpeakerSlotFollowsTheEngine) {
    GatedLoads gated;
    // Opened beforehand so that loads pass straight through, which lets this test call prepare and
    // the takes on its own thread without blocking.
    gated.openAll();
    SpeechModelCache cache(gated.loads());

    cache.prepare(SpeakerEngine::hybrid, DiarizerMode::hybrid, true);
    EXPECT_EQ(cache.spareSpeakers(), (Speakers{false, true}));
    cache.prepare(SpeakerEngine::unified, DiarizerMode::hybrid, true);
    EXPECT_EQ(cache.spareSpeakers(), (Speakers{true, false}));
    cache.prepare(SpeakerEngine::hybrid, DiarizerMode::sortformer, true);
    EXPECT_EQ(cache.spareSpeakers(), (Speakers{false, true}));
    EXPECT_EQ(gated.size("diarizer"), 2u);
    EXPECT_EQ(gated.size("unified"), 1u);
    EXPECT_EQ(gated.call("diarizer", 1).mode, DiarizerMode::sortformer);

    // Another mode than the prepared one: dropped, a fresh one loaded, slot empty.
    DiarizerFactory factory = cache.takeDiarizer(DiarizerMode::hybrid, true);
    EXPECT_EQ(gated.size("diarizer"), 3u);
    EXPECT_EQ(gated.call("diarizer", 2).mode, DiarizerMode::hybrid);
    EXPECT_EQ(cache.spareSpeakers(), (Speakers{false, false}));
    EXPECT_EQ(dynamic_cast<FakeDiarizer&>(*factory()).mode, DiarizerMode::hybrid);

    // The matching prepared one is handed out without a load.
    cache.prepare(SpeakerEngine::unified, DiarizerMode::hybrid, true);
    EXPECT_EQ(cache.takeUnified(true).embeddingModel, "unified 1");
    EXPECT_EQ(gated.size("unified"), 2u);
    EXPECT_FALSE(cache.spareSpeakers().unified);
    EXPECT_EQ(cache.takeUnified(true).embeddingModel, "unified 2");
    // Three diarizer loads, three unified loads and two vad loads. The pool was filled by the
    // first prepare and not touched by the later ones.
    EXPECT_EQ(gated.size(), 8u);
}

TEST(SpeechModelCache, FrontEndIsPreparedForOneChoice) {
    GatedLoads gated;
    gated.openAll();
    SpeechModelCache cache(gated.loads());
    platform::testing::TemporaryFolder folder("orvo-cache");
    const FrontEndModels models = gated.frontEnd(folder.path());
    const CaptureFrontEnd choice{true, false, NoiseFilter::off, SpeakerEngine::unified};
    CaptureFrontEnd otherFilter = choice;
    otherFilter.noiseFilter = NoiseFilter::rnnoise;

    cache.prepareFrontEnd(choice, models);
    cache.prepareFrontEnd(choice, models);
    const std::size_t once = gated.size();
    EXPECT_GT(once, 0u);
    // Differing only in the noise filter: loaded anew, and the prepared one dropped.
    cache.takeFrontEnd(otherFilter, models);
    // Counts are compared with each other and not with fixed numbers, so the test doesn't depend
    // on how many loads one choice needs.
    const std::size_t anew = gated.size();
    EXPECT_GT(anew, once);
    // The original choice must load again, which shows that the take with the other filter dropped
    // the prepared front end and did not leave it for later.
    cache.takeFrontEnd(choice, models);
    EXPECT_GT(gated.size(), anew);

    cache.prepareFrontEnd(choice, models);
    const std::size_t held = gated.size();
    cache.takeFrontEnd(choice, models);
    EXPECT_EQ(gated.size(), held);
}

TEST(SpeechModelCache, FailedPrepareDropsWhatItWaitedFor) {
    for (const SpeakerEngine engine : {SpeakerEngine::hybrid, SpeakerEngine::unified}) {
        SCOPED_TRACE(engine == SpeakerEngine::hybrid ? "hybrid" : "unified");
        const std::string speakers = engine == SpeakerEngine::hybrid ? "diarizer" : "unified";
        GatedLoads gated;
        SpeechModelCache cache(gated.loads());
        auto prepared = later([&] { cache.prepare(engine, DiarizerMode::sortformer, true); });
        // The dropped speaker load is counted below, so it must have begun.
        gated.started(speakers, 1);
        gated.open("vad", 0);
        gated.open("vad", 1, false);
        // The speaker load's gate is still shut here, so prepare must report the vad failure
        // without waiting for the speaker load to end.
        ASSERT_TRUE(readyWithin(prepared));
        EXPECT_EQ(
            platform::testing::errorOf<LoadFailed>([&] { prepared.get(); }, LoadFailed(-1)).number,
            1);
        EXPECT_EQ(cache.spareCount(), (Spare{0, false}));
        EXPECT_EQ(cache.spareSpeakers(), (Speakers{false, false}));

        gated.openAll();
        cache.prepare(engine, DiarizerMode::sortformer, true);
        // Two loads from the failed prepare and two new ones: the vad load that succeeded was
        // dropped along with the failed one. The speaker count below doubles for the same reason.
        EXPECT_EQ(gated.size("vad"), 4u);
        EXPECT_EQ(gated.size(speakers), 2u);
    }
}

TEST(SpeechModelCache, FailedPrepareKeepsWhatOthersPutIn) {
    GatedLoads gated;
    SpeechModelCache cache(gated.loads());
    auto prepared =
        later([&] { cache.prepare(SpeakerEngine::hybrid, DiarizerMode::hybrid, true); });
    gated.started("vad", 2);
    gated.started("diarizer", 1);
    // Both pooled loads are taken while the prepare waits; they share them.
    auto first = later([&] { return cache.takeVAD(true); });
    auto second = later([&] { return cache.takeVAD(true); });
    // Both takes must have emptied the pool before the refill starts. With a spare still there,
    // the second prepare would load fewer than two, and the wait for four vad loads would time
    // out.
    ASSERT_TRUE(eventually([&] { return cache.spareCount().vads == 0; }));
    // A second prepare puts in two new pool loads the first never saw.
    auto refill = later([&] { cache.prepare(SpeakerEngine::hybrid, DiarizerMode::hybrid, true); });
    gated.started("vad", 4);
    // The second prepare joins the diarizer load already in the slot instead of starting another.
    EXPECT_EQ(gated.size("diarizer"), 1u);

    // Of the first pair, the one that began first fails.
    gated.open("vad", 0, false);
    gated.open("vad", 1);
    ASSERT_TRUE(readyWithin(prepared));
    EXPECT_EQ(
        platform::testing::errorOf<LoadFailed>([&] { prepared.get(); }, LoadFailed(-1)).number, 0);
    // Its own diarizer slot goes; the newer pool loads stay.
    EXPECT_EQ(cache.spareCount(), (Spare{2, false}));

    gated.openAll();
    ASSERT_TRUE(readyWithin(first));
    ASSERT_TRUE(readyWithin(second));
    int failed = 0;
    // Which take got the failing load depends on thread timing, so the loop accepts either and
    // requires exactly one failure, from load 0.
    for (auto* take : {&first, &second}) {
        try {
            take->get();
        } catch (const LoadFailed& error) {
            EXPECT_EQ(error.number, 0);
            ++failed;
        }
    }
    EXPECT_EQ(failed, 1);
    ASSERT_TRUE(readyWithin(refill));
    EXPECT_NO_THROW(refill.get());
    EXPECT_EQ(cache.spareCount(), (Spare{2, false}));
    EXPECT_EQ(gated.size("vad"), 4u);
}

TEST(SpeechModelCache, TakeDuringPrepareSharesItsLoad) {
    GatedLoads gated;
    SpeechModelCache cache(gated.loads());
    auto prepared =
        later([&] { cache.prepare(SpeakerEngine::hybrid, DiarizerMode::hybrid, true); });
    gated.started("diarizer", 1);
    auto taken = later([&] { return cache.takeDiarizer(DiarizerMode::hybrid, true); });
    // The take must have claimed the running load before it fails. Coming later, it would find an
    // empty slot and start a load of its own.
    ASSERT_TRUE(eventually([&] { return !cache.spareCount().diarizer; }));
    // Has to come before openAll, which would let this load succeed; openAll then skips the gate
    // because it is already set.
    gated.open("diarizer", 0, false);
    gated.openAll();
    ASSERT_TRUE(readyWithin(prepared));
    ASSERT_TRUE(readyWithin(taken));
    // Both met the one load's error; no second diarizer load was started.
    EXPECT_THROW(prepared.get(), LoadFailed);
    EXPECT_THROW(taken.get(), LoadFailed);
    EXPECT_EQ(gated.size("diarizer"), 1u);
}

TEST(SpeechModelCache, UnloadOrStopDuringPrepare) {
    GatedLoads gated;
    SpeechModelCache cache(gated.loads());
    auto prepared =
        later([&] { cache.prepare(SpeakerEngine::unified, DiarizerMode::hybrid, true); });
    gated.started("vad", 2);
    gated.started("unified", 1);
    // Called on the test's own thread while all gates are shut, so unload has to return without
    // waiting for the loads. When they end later, they must not reappear in the pool or the slot.
    cache.unload();
    EXPECT_EQ(cache.spareCount(), (Spare{0, false}));
    gated.openAll();
    ASSERT_TRUE(readyWithin(prepared));
    EXPECT_NO_THROW(prepared.get());
    EXPECT_EQ(cache.spareCount(), (Spare{0, false}));
    EXPECT_EQ(cache.spareSpeakers(), (Speakers{false, false}));

    // A stopped waiter leaves; the loads stay held for the next request.
    GatedLoads slow;
    SpeechModelCache other(slow.loads());
    std::stop_source stop;
    auto stopped = later([&] {
        other.prepare(SpeakerEngine::hybrid, DiarizerMode::hybrid, true, stop.get_token());
    });
    slow.started("vad", 2);
    stop.request_stop();
    ASSERT_TRUE(readyWithin(stopped));
    EXPECT_THROW(stopped.get(), platform::CancellationError);
    EXPECT_EQ(other.spareCount(), (Spare{2, true}));
    slow.openAll();  // the cache waits for its loads when it goes
}

// Before the process ends: the loads still running are waited for, also
// those no request waits for any more, and nothing loads after.
TEST(SpeechModelCache, FinishingWaitsForTheLoadsAndRefusesLaterOnes) {
    GatedLoads gated;
    SpeechModelCache cache(gated.loads());
    std::stop_source stop;
    auto left = later([&] {
        cache.prepare(SpeakerEngine::hybrid, DiarizerMode::hybrid, true, stop.get_token());
    });
    gated.started("vad", 2);
    gated.started("diarizer", 1);
    stop.request_stop();
    ASSERT_TRUE(readyWithin(left));
    auto finishing = later([&] { cache.finishLoads(); });
    // The loads are still shut and their only requester has left, so finishLoads must still be
    // blocked after this short wait.
    EXPECT_FALSE(readyWithin(finishing, std::chrono::milliseconds(50)));
    gated.openAll();
    ASSERT_TRUE(readyWithin(finishing));
    const std::size_t begun = gated.size();
    EXPECT_THROW(cache.takeUnified(true), platform::CancellationError);
    EXPECT_THROW(cache.prepare(SpeakerEngine::unified, DiarizerMode::hybrid, true),
                 platform::CancellationError);
    EXPECT_EQ(gated.size(), begun);
}

// Quitting while model downloads wait to try again: finishing stops the
// downloads the loads run on their default context rather than wait out the
// pauses.
TEST(SpeechModelCache, FinishingStopsTheDownloadsOfTheRunningLoads) {
    std::atomic<int> began{0};
    std::atomic<int> stopped{0};
    SpeechModelCache::Loads loads;
    loads.vad = [&](bool) -> SpeechModelCache::VADModel {
        const auto context = AudioCommon::DownloadContext::standard();
        ++began;
        std::mutex mutex;
        std::condition_variable_any pause;
        std::unique_lock lock(mutex);
        // Nothing notifies and the predicate is never true, so the wait ends only by a stop
        // request or at the time limit. The check after it counts just the stopped case, so a load
        // that timed out makes the test fail.
        pause.wait_for(lock, context.stop, platform::testing::defaultLimit, [] { return false; });
        if (context.stop.stop_requested()) ++stopped;
        throw platform::CancellationError();
    };
    SpeechModelCache cache(loads);
    auto first = later([&] { return cache.takeVAD(false); });
    auto second = later([&] { return cache.takeVAD(false); });
    // began rises only after a load has taken its context, so finishLoads is not called until both
    // loads hold the token it is expected to stop.
    ASSERT_TRUE(eventually([&] { return began == 2; }));
    auto finishing = later([&] { cache.finishLoads(); });
    ASSERT_TRUE(readyWithin(finishing));
    EXPECT_EQ(stopped, 2);
    ASSERT_TRUE(readyWithin(first));
    ASSERT_TRUE(readyWithin(second));
    EXPECT_THROW(first.get(), platform::CancellationError);
    EXPECT_THROW(second.get(), platform::CancellationError);
}

TEST(SpeechModelCache, DiarizerFactoryServesOnce) {
    int loads = 0;
    const DiarizerFactory factory = loadDiarizer(
        DiarizerMode::sortformer, true, [&](DiarizerMode mode, bool offline) -> DiarizerFactory {
            ++loads;
            EXPECT_TRUE(offline);
            return [mode] { return std::make_shared<FakeDiarizer>(mode); };
        });
    // Checked before the factory is called: the load happens inside loadDiarizer, not on first
    // use.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(dynamic_cast<FakeDiarizer&>(*factory()).mode, DiarizerMode::sortformer);
    const CaptureFailure failure = platform::testing::errorOf<CaptureFailure>(
        [&] { factory(); }, CaptureFailure(CaptureCondition::pipelineFailed("")));
    EXPECT_EQ(failure.condition(), CaptureCondition::pipelineFailed("Diarizer already used"));

    // A failing load throws out of loadDiarizer itself with its own error type, so the caller
    // never receives a factory.
    EXPECT_THROW(loadDiarizer(DiarizerMode::hybrid, false,
                              [](DiarizerMode, bool) -> DiarizerFactory { throw LoadFailed(7); }),
                 LoadFailed);
}

}  // namespace
}  // namespace OrvoCapture
