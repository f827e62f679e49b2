/*
 * Tests the sharing of one speech recognizer between concurrent requests, from its loading through
 * switches of language to its unloading. Most tests hand SharedASR a loader from Loads, whose
 * calls block until the test completes or fails them by number, so the test decides what happens
 * while a load is under way. Requests run on background threads because they block with their
 * load, and each load carries its own counting model that shows how often it was unloaded. The
 * last test instead writes a tiny checkpoint with random weights and runs the real loading,
 * warm-up and transcription on it.
 */
#include "OrvoCapture/SharedASR.h"
#include "OrvoEngine/Module/LibtorchEngine.h"

#include "AudioCommon/DownloadContext.h"
#include "CountingRecognizer.h"
#include "Error/Error.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoSpeech/RecognizerOutputFilters.h"
#include "Qwen3ASR/Qwen3ASRModel.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3TestSupport.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace OrvoCapture {
namespace {

using fakes::CountingModel;
using OrvoSpeech::Qwen3Transcriber;
using platform::testing::readyWithin;

// A type of its own, so that EXPECT_THROW can tell a failure ordered by the test from the plain
// runtime_error that ends a load nobody completed.
class LoadFailed : public std::runtime_error {
  public:
    LoadFailed() : std::runtime_error("the files are damaged") {}
};

// Loads that wait until the test completes or fails them, one by one.
class Loads {
  public:
    // One call of the loader. The blocked loader call and loads_ both hold it, and it stays in the
    // list after it ends, so load numbers don't shift and a test can look at an old load at any
    // time.
    struct Load {
        std::optional<std::string> language;
        bool offline = false;
        // Can be set once: completing or failing the same load a second time throws
        // std::future_error.
        std::promise<std::shared_ptr<Qwen3Transcriber>> result;
        // Made together with the load, before any recognizer exists, so a test can keep it and
        // read its unload count later, whatever became of the recognizer.
        std::shared_ptr<CountingModel> model = std::make_shared<CountingModel>();
        std::function<void()> onStart;
    };

    // The returned function keeps a pointer to this object, so Loads has to outlive the SharedASR
    // that calls it. The tests declare loads first for that reason, as locals are destroyed in
    // reverse order.
    SharedASR::Load loader() {
        return [this](const std::optional<std::string>& language, bool offline) {
            auto load = std::make_shared<Load>();
            load->language = language;
            load->offline = offline;
            // Taken before the load is put in the list, since from then on the test may complete
            // it from another thread.
            auto future = load->result.get_future();
            {
                std::lock_guard guard(mutex_);
                // Runs before the load is listed, so once started(n) returns, the check for load n
                // has already run. The mutex is held here and is not recursive: a check that
                // called started() or count() would deadlock.
                if (onStart_) onStart_();
                loads_.push_back(load);
            }
            // The mutex is released by now, and the wait below runs without it, so other loads can
            // start and the test can reach this one while it blocks.
            changed_.notify_all();
            // A load the test never completes ends, so no thread outlives it.
            if (future.wait_for(platform::testing::defaultLimit) != std::future_status::ready) {
                throw std::runtime_error("the test never completed this load");
            }
            // Returns the recognizer given to complete(), or rethrows the LoadFailed set by
            // fail().
            return future.get();
        };
    }

    // The n-th load (from 1), once it has started.
    std::shared_ptr<Load> started(std::size_t n) {
        std::unique_lock guard(mutex_);
        // The condition is on the size of the list, so a load that started before this call is
        // found at once, without a new notification.
        const bool came = changed_.wait_for(guard, platform::testing::defaultLimit,
                                            [&] { return loads_.size() >= n; });
        if (!came) {
            ADD_FAILURE() << "load " << n << " never started";
            // There is no load to hand back, and the callers use the result without checking it,
            // so the whole test program ends here.
            std::abort();
        }
        return loads_[n - 1];
    }
    std::size_t count() {
        std::lock_guard guard(mutex_);
        return loads_.size();
    }
    // The check stays in place for every later load, so it is set after the loads it should not
    // see.
    void whenStarting(std::function<void()> check) {
        std::lock_guard guard(mutex_);
        onStart_ = std::move(check);
    }
    // Waits for the load to start, then returns the very object the loader hands to SharedASR, so
    // tests can compare pointers to see which load a request was served from.
    std::shared_ptr<Qwen3Transcriber> complete(std::size_t n) {
        auto load = started(n);
        auto transcriber = std::make_shared<Qwen3Transcriber>(load->model, "kestrova/asr",
                                                              load->language, std::nullopt);
        load->result.set_value(transcriber);
        return transcriber;
    }
    void fail(std::size_t n) {
        started(n)->result.set_exception(std::make_exception_ptr(LoadFailed()));
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<Load>> loads_;
    std::function<void()> onStart_;
};

template <class F>
auto inBackground(F&& body) {
    // The async policy forces a thread of its own; a deferred body would not run until get(). The
    // future's destructor waits for the body, so the locals the body captures by reference must be
    // declared before the future.
    return std::async(std::launch::async, std::forward<F>(body));
}

TEST(SharedASR, ConcurrentRequestsShareOneLoad) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    auto first = inBackground([&] { return shared->transcriber(std::nullopt, true); });
    auto second = inBackground([&] { return shared->transcriber("auto", true); });
    auto load = loads.started(1);
    // Either request may have started the load, so this holds only if nullopt and "auto" both
    // reach the loader as no language.
    EXPECT_EQ(load->language, std::nullopt);  // "auto" is no language
    EXPECT_TRUE(load->offline);
    const auto loaded = loads.complete(1);
    ASSERT_TRUE(readyWithin(first));
    ASSERT_TRUE(readyWithin(second));
    EXPECT_EQ(first.get(), loaded);
    EXPECT_EQ(second.get(), loaded);
    // Called on the test's own thread: the recognizer is there already. If this started a load,
    // nobody would complete it, and the call would end in the loader's timeout.
    EXPECT_EQ(shared->transcriber("auto", true), loaded);
    EXPECT_EQ(loads.count(), 1u);
    EXPECT_EQ(loaded->language(), std::nullopt);
}

TEST(SharedASR, AnotherLanguageUnloadsTheOldRecognizerFirst) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    auto automatic = inBackground([&] { return shared->transcriber(std::nullopt, false); });
    const auto old = loads.complete(1);
    ASSERT_TRUE(readyWithin(automatic));
    auto oldModel = loads.started(1)->model;

    // Starts at -1, which is no possible count, so a check that didn't run can't pass for zero
    // unloads.
    int unloadsWhenTheNextLoadStarted = -1;
    loads.whenStarting([&] { unloadsWhenTheNextLoadStarted = oldModel->unloads; });
    auto english = inBackground([&] { return shared->transcriber("English", false); });
    EXPECT_EQ(loads.started(2)->language, std::optional<std::string>("English"));
    const auto next = loads.complete(2);
    ASSERT_TRUE(readyWithin(english));
    EXPECT_EQ(english.get(), next);
    // The old model was unloaded before the next load began, so the two are not in memory
    // together. The count at the end alone would not show that order.
    EXPECT_EQ(unloadsWhenTheNextLoadStarted, 1);
    EXPECT_EQ(oldModel->unloads, 1);
    EXPECT_EQ(loads.started(2)->model->unloads, 0);
}

TEST(SharedASR, AHeldRecognizerIsUnloadedByItsLastHolderOnly) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    auto request = inBackground([&] { return shared->sharedTranscriber(std::nullopt, false); });
    const auto old = loads.complete(1);
    ASSERT_TRUE(readyWithin(request));
    auto recording = request.get();
    EXPECT_EQ(recording->inner(), old);
    EXPECT_EQ(recording->identifier(), "kestrova/asr");
    // Served without a second load, so there are now two holds on the same recognizer, one for
    // recording and one for second.
    auto second = shared->sharedTranscriber("auto", false);
    auto oldModel = loads.started(1)->model;

    // Switching languages and giving the recognizer back leave it to its
    // holders.
    auto english = inBackground([&] { return shared->transcriber("English", false); });
    loads.complete(2);
    ASSERT_TRUE(readyWithin(english));
    // The shared recognizer is the English one by now, yet giving the old one back must not unload
    // it, as two holders remain.
    shared->release(old);
    EXPECT_EQ(oldModel->unloads, 0);
    EXPECT_EQ(recording->transcribe({OrvoDomain::Track::me, {}, std::vector<float>(100, 0.1f)}, {}),
              "loaded");

    recording->release();
    // If this counted again, it would use up the hold that second still has, and the model would
    // be unloaded one line too early.
    recording->release();  // once only
    EXPECT_EQ(oldModel->unloads, 0);
    // The last hold goes: the count moves from 0 to 1 here.
    second->release();
    EXPECT_EQ(oldModel->unloads, 1);
    // The English recognizer is still the shared one.
    EXPECT_EQ(shared->transcriber("English", false), english.get());
    EXPECT_EQ(loads.started(2)->model->unloads, 0);
    EXPECT_EQ(loads.count(), 2u);
}

TEST(SharedASR, ReleasingTheSharedRecognizerUnloadsAndForgetsIt) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    auto request = inBackground([&] { return shared->sharedTranscriber("French", false); });
    const auto loaded = loads.complete(1);
    ASSERT_TRUE(readyWithin(request));
    // This holder is the only one and no other language was asked for in between, so its release
    // unloads the recognizer that is still the current one.
    request.get()->release();
    EXPECT_EQ(loads.started(1)->model->unloads, 1);
    // The next request loads anew.
    auto again = inBackground([&] { return shared->transcriber("French", false); });
    const auto reloaded = loads.complete(2);
    ASSERT_TRUE(readyWithin(again));
    const auto next = again.get();
    EXPECT_EQ(next, reloaded);
    // The first recognizer is kept alive by loaded, so the new one can't have the same address by
    // chance.
    EXPECT_NE(next, loaded);
}

TEST(SharedASR, AFailedLoadFailsItsWaitersAndIsForgotten) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    auto first = inBackground([&] { return shared->transcriber("German", true); });
    auto second = inBackground([&] { return shared->transcriber("German", true); });
    loads.fail(1);
    // A request either waited for the failing load or, coming after the
    // failure, started its own.
    std::size_t failed = 1;
    for (auto* request : {&first, &second}) {
        // A request still waiting after this pause is taken to be blocked in a load of its own,
        // which has to be failed as well before the request can end.
        if (!readyWithin(*request, std::chrono::milliseconds(200))) loads.fail(++failed);
        ASSERT_TRUE(readyWithin(*request));
        EXPECT_THROW(request->get(), LoadFailed);
    }
    EXPECT_EQ(loads.count(), failed);
    auto retry = inBackground([&] { return shared->transcriber("German", true); });
    const auto loaded = loads.complete(failed + 1);
    ASSERT_TRUE(readyWithin(retry));
    EXPECT_EQ(retry.get(), loaded);

    // A failed load of another language is ignored by the next request.
    auto failing = inBackground([&] { return shared->transcriber("Dutch", true); });
    loads.fail(failed + 2);
    ASSERT_TRUE(readyWithin(failing));
    EXPECT_THROW(failing.get(), LoadFailed);
    auto after = inBackground([&] { return shared->transcriber(std::nullopt, true); });
    loads.complete(failed + 3);
    ASSERT_TRUE(readyWithin(after));
    EXPECT_NO_THROW(after.get());
    EXPECT_EQ(loads.count(), failed + 3);
}

TEST(SharedASR, AStoppedWaiterLeavesTheLoadRunning) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    std::stop_source stop;
    auto waiter =
        inBackground([&] { return shared->transcriber(std::nullopt, false, stop.get_token()); });
    loads.started(1);
    // Load 1 is still blocked at this point, so the waiter can end only through its stop token.
    stop.request_stop();
    ASSERT_TRUE(readyWithin(waiter));
    EXPECT_THROW(waiter.get(), platform::CancellationError);
    const auto loaded = loads.complete(1);
    // The load that the stopped waiter left behind serves this request, whether or not it has
    // quite finished by now.
    EXPECT_EQ(shared->transcriber(std::nullopt, false), loaded);
    EXPECT_EQ(loads.count(), 1u);

    // A stopped request whose load then fails does not block the next one.
    std::stop_source again;
    auto gone = inBackground([&] { return shared->transcriber("Thai", false, again.get_token()); });
    loads.started(2);
    again.request_stop();
    ASSERT_TRUE(readyWithin(gone));
    EXPECT_THROW(gone.get(), platform::CancellationError);
    loads.fail(2);
    auto next = inBackground([&] { return shared->transcriber("Thai", false); });
    // Two outcomes are allowed. If next shared the failing load 2, it ends quickly and is asked
    // again; otherwise it is already blocked in its own load. Either way the load to complete is
    // number 3.
    if (readyWithin(next, std::chrono::milliseconds(200))) {
        // It came while the failing load was still finishing, and shared it.
        EXPECT_THROW(next.get(), LoadFailed);
        next = inBackground([&] { return shared->transcriber("Thai", false); });
    }
    loads.complete(3);
    ASSERT_TRUE(readyWithin(next));
    EXPECT_NO_THROW(next.get());
}

TEST(SharedASR, ReleaseOfAnotherTranscriberUnloadsItOnly) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    auto request = inBackground([&] { return shared->transcriber(std::nullopt, false); });
    const auto loaded = loads.complete(1);
    ASSERT_TRUE(readyWithin(request));
    auto strayModel = std::make_shared<CountingModel>();
    shared->release(
        std::make_shared<Qwen3Transcriber>(strayModel, "m", std::nullopt, std::nullopt));
    // Nobody holds the stray recognizer, so giving it back unloads it at once, while the current
    // one is neither unloaded nor forgotten.
    EXPECT_EQ(strayModel->unloads, 1);
    EXPECT_EQ(loads.started(1)->model->unloads, 0);
    EXPECT_EQ(shared->transcriber(std::nullopt, false), loaded);
    EXPECT_EQ(loads.count(), 1u);
}

TEST(SharedASR, UnloadWaitsForALoadThenReleasesIt) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    shared->unload();  // nothing loaded: nothing happens
    auto request = inBackground([&] { return shared->transcriber(std::nullopt, false); });
    loads.started(1);
    auto unloading = inBackground([&] { shared->unload(); });
    // Load 1 can't end before the test completes it, so a slow machine doesn't make this fail. If
    // unload() hasn't even begun after 50 ms, the checks below hold all the same.
    EXPECT_FALSE(readyWithin(unloading, std::chrono::milliseconds(50)));
    loads.complete(1);
    ASSERT_TRUE(readyWithin(unloading));
    ASSERT_TRUE(readyWithin(request));
    EXPECT_EQ(loads.started(1)->model->unloads, 1);
    auto again = inBackground([&] { return shared->transcriber(std::nullopt, false); });
    loads.complete(2);
    ASSERT_TRUE(readyWithin(again));
    EXPECT_EQ(loads.count(), 2u);
}

// Before the process ends: a load still running is waited for, even one no
// request waits for any more, and nothing loads after.
TEST(SharedASR, FinishingWaitsForTheLoadsAndRefusesLaterOnes) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    std::stop_source stop;
    auto left = inBackground([&] { return shared->transcriber("de", false, stop.get_token()); });
    loads.started(1);
    // The request leaves but its load goes on, so finishLoads() has to wait for a load that no
    // request is waiting for.
    stop.request_stop();
    ASSERT_TRUE(readyWithin(left));
    auto finishing = inBackground([&] { shared->finishLoads(); });
    EXPECT_FALSE(readyWithin(finishing, std::chrono::milliseconds(50)));
    loads.complete(1);
    ASSERT_TRUE(readyWithin(finishing));
    // Refused before the loader is called, as the count below confirms: a load started here would
    // block this thread.
    EXPECT_THROW(shared->transcriber("fr", false), platform::CancellationError);
    EXPECT_THROW(shared->sharedTranscriber(std::nullopt, false), platform::CancellationError);
    EXPECT_EQ(loads.count(), 1u);
}

// Quitting while the recognizer's download waits to try again: finishing
// stops the download the load runs on its default context rather than wait
// out the pause.
TEST(SharedASR, FinishingStopsTheDownloadsOfARunningLoad) {
    std::promise<void> began;
    auto beginning = began.get_future();
    std::atomic<bool> stopped{false};
    auto shared = SharedASR::make([&](const std::optional<std::string>&,
                                      bool) -> std::shared_ptr<OrvoPipeline::Transcriber> {
        // Read on the thread that runs the load, as a real download would take its default context
        // there.
        const auto context = AudioCommon::DownloadContext::standard();
        // Signalled after the context is taken, so finishing starts with a load that already holds
        // its stop token.
        began.set_value();
        std::mutex mutex;
        std::condition_variable_any pause;
        std::unique_lock lock(mutex);
        // The predicate is always false, so the wait ends by a stop request or at the time limit.
        // At the limit stopped stays false and the test fails. The _any variant is needed because
        // a plain condition_variable takes no stop token.
        pause.wait_for(lock, context.stop, platform::testing::defaultLimit, [] { return false; });
        stopped = context.stop.stop_requested();
        throw platform::CancellationError();
    });
    auto request = inBackground([&] { return shared->transcriber(std::nullopt, false); });
    ASSERT_TRUE(readyWithin(beginning));
    auto finishing = inBackground([&] { shared->finishLoads(); });
    ASSERT_TRUE(readyWithin(finishing));
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(readyWithin(request));
    EXPECT_THROW(request.get(), platform::CancellationError);
}

TEST(SharedASR, UnloadLeavesARecordingsRecognizerToTheRecording) {
    Loads loads;
    auto shared = SharedASR::make(loads.loader());
    auto request = inBackground([&] { return shared->sharedTranscriber(std::nullopt, false); });
    loads.complete(1);
    ASSERT_TRUE(readyWithin(request));
    auto recording = request.get();
    auto model = loads.started(1)->model;
    shared->unload();
    // The unload makes SharedASR forget the recognizer but leaves the model loaded, because
    // recording still holds it; recording's own release then unloads it.
    EXPECT_EQ(model->unloads, 0);
    EXPECT_EQ(recording->transcribe({OrvoDomain::Track::me, {}, std::vector<float>(100, 0.1f)}, {}),
              "loaded");
    recording->release();
    EXPECT_EQ(model->unloads, 1);
    // It was forgotten by the unload: the next request loads anew.
    auto again = inBackground([&] { return shared->transcriber(std::nullopt, false); });
    loads.complete(2);
    ASSERT_TRUE(readyWithin(again));
    EXPECT_EQ(loads.count(), 2u);
}

// Passes every call on to a real recognizer and notes what it was asked.
class RecordingModel final : public OrvoSpeech::Qwen3Model {
  public:
    explicit RecordingModel(std::shared_ptr<OrvoSpeech::Qwen3Model> inner)
        : inner_(std::move(inner)) {}
    // The number of samples and the options of each call, in order. No lock guards the list, so
    // tests read it once the calls have returned.
    std::vector<std::pair<std::size_t, Qwen3ASR::Qwen3DecodingOptions>> calls;
    Qwen3ASR::Qwen3Transcription transcribe(std::span<const float> audio, std::int64_t rate,
                                            const Qwen3ASR::Qwen3DecodingOptions& options,
                                            std::stop_token stop) override {
        calls.emplace_back(audio.size(), options);
        return inner_->transcribe(audio, rate, options, std::move(stop));
    }
    void unload() override { inner_->unload(); }
    bool isLoaded() const override { return inner_->isLoaded(); }

  private:
    std::shared_ptr<OrvoSpeech::Qwen3Model> inner_;
};

// The tiny test decoder with the real vocabulary, which the prompt's ids
// index.
Qwen3ASR::TextDecoderConfig decoderConfig() {
    // Used both to write the checkpoint and to load it, so that the shapes of the stored weights
    // agree.
    Qwen3ASR::TextDecoderConfig config = Qwen3ASR::testing::tinyDecoderConfig(4);
    config.vocabSize = 151936;
    return config;
}

TEST(LoadQwen, LoadsWarmsUpAndTranscribesThroughASharedTranscriber) {
    platform::testing::TemporaryFolder folder("orvo-asr");
    Qwen3ASR::Qwen3AudioEncoder encoder(Qwen3ASR::testing::tinyEncoderConfig());
    Qwen3ASR::QuantizedTextModel decoder(decoderConfig());
    // Fixed seeds keep the random weights, and with them the transcribed text, the same from run
    // to run.
    Qwen3ASR::testing::randomizeParameters(encoder, 41);
    Qwen3ASR::testing::randomizeParameters(decoder, 42);
    Qwen3ASR::testing::writeCheckpoint(folder.path(),
                                       {{"audio_tower.", &encoder}, {"model.", &decoder}});

    std::shared_ptr<Qwen3ASR::Qwen3ASRModel> reference;
    std::shared_ptr<RecordingModel> recording;
    std::vector<std::pair<std::string, bool>> asked;
    const OrvoEngine::Qwen3ModelLoad fromFolder = [&](const std::string& modelId, bool offline) {
        asked.emplace_back(modelId, offline);
        // Captures what loading prints. GoogleTest allows one capture at a time, so each load ends
        // its own before the next begins.
        auto load = [&] {
            ::testing::internal::CaptureStdout();
            std::shared_ptr<Qwen3ASR::Qwen3ASRModel> model =
                Qwen3ASR::Qwen3ASRModel::loadFromFolder(
                    folder.path(), Qwen3ASR::ASRModelSize::small,
                    Qwen3ASR::testing::tinyEncoderConfig(), decoderConfig());
            (void)::testing::internal::GetCapturedStdout();
            return model;
        };
        // Two models from the same files have equal weights. The reference is called directly and
        // its result serves as the expected text, while the other one works behind the
        // transcriber.
        reference = load();
        recording = std::make_shared<RecordingModel>(OrvoSpeech::makeQwen3Model(load()));
        return recording;
    };
    auto shared = SharedASR::make([&](const std::optional<std::string>& language, bool offline) {
        return OrvoEngine::loadQwen(OrvoEngine::LibtorchEngine::recognizerId, language, offline,
                                    fromFolder);
    });
    auto transcriber = shared->sharedTranscriber("auto", true);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(SpeechModels::asr().id, true));
    EXPECT_EQ(transcriber->identifier(), SpeechModels::asr().id);
    // One call before the test has transcribed anything: the warm-up, with 16000 samples, a second
    // of audio at 16 kHz, and an output cut at 4 tokens.
    ASSERT_EQ(recording->calls.size(), 1u);
    EXPECT_EQ(recording->calls[0].first, 16000u);
    EXPECT_EQ(recording->calls[0].second.maxTokens, 4);
    EXPECT_EQ(recording->calls[0].second.language, std::nullopt);

    OrvoDomain::AudioSegment segment;
    // 20000 samples are 1.25 seconds at 16 kHz; a step of 0.05 radians makes a tone of about 127
    // Hz.
    for (int i = 0; i < 20000; ++i) segment.samples.push_back(0.3f * std::sin(0.05f * i));
    const std::string text = transcriber->transcribe(segment, {});
    // Has to equal the options the transcriber chooses for this segment, or the two texts could
    // differ; the last check of the recorded calls confirms the limit of 24 tokens.
    Qwen3ASR::Qwen3DecodingOptions expected;
    expected.maxTokens = 24;
    expected.noRepeatNgramSize = Qwen3Transcriber::noRepeatNgramSize();
    const std::string direct = reference->transcribe(segment.samples, 16000, expected);
    // With an empty text from the reference, the comparison below would prove nothing.
    EXPECT_FALSE(direct.empty());
    EXPECT_EQ(text, OrvoSpeech::QwenOutputFilter::clean(direct, std::nullopt));
    EXPECT_EQ(recording->calls.back().second.maxTokens, 24);

    transcriber->release();
    EXPECT_FALSE(recording->isLoaded());
    // Transcribing after the release gives an empty text instead of throwing or loading the model
    // again.
    EXPECT_EQ(transcriber->transcribe(segment, {}), "");
}

}  // namespace
}  // namespace OrvoCapture
