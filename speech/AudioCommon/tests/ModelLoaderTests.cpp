/*
 * Runs ModelLoader::load with fake models whose loader functions signal each other, so that the
 * order in which loads finish is set by the test and not by the thread scheduler. Events carries
 * those signals between threads, and Reports collects the progress callbacks for inspection after
 * the load. Two tests also post an event from the log sink, because the debug message is how they
 * learn that a model has loaded. The sink and the minimum log level are global settings, so both
 * are put back once the load returns.
 */
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/ModelLoader.h"
#include "Log/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace AudioCommon;
using namespace std::chrono_literals;

namespace {

class FakeVAD : public StreamingVADProvider {
  public:
    std::int64_t inputSampleRate() const override { return 16000; }
    std::int64_t chunkSize() const override { return 512; }
    float processChunk(std::span<const float>) override { return 0; }
    void resetState() override {}
};

class FakeASR : public SpeechRecognitionModel {
  public:
    std::int64_t inputSampleRate() const override { return 16000; }
    std::string transcribe(std::span<const float>, std::int64_t,
                           const std::optional<std::string>&) override {
        return {};
    }
};

class FakeTTS : public SpeechGenerationModel {
  public:
    std::int64_t sampleRate() const override { return 24000; }
    std::vector<float> generate(const std::string&, const std::optional<std::string>&,
                                std::stop_token) override {
        return {};
    }
};

// A detector that is also a recognizer.
class DetectorRecognizer : public FakeVAD, public FakeASR {};

// Waits with a hard timeout so an ordering bug fails instead of hanging.
class Events {
  public:
    // Events are kept and not consumed, so a post that comes before the matching waitFor still
    // counts, and posting the same text twice does no harm.
    void post(const std::string& event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        changed_.notify_all();
    }
    void waitFor(const std::string& event) {
        std::unique_lock lock(mutex_);
        // The predicate is checked under the mutex before the first sleep, so an event already
        // posted returns at once. The result is false only if the event is still absent after 10
        // s.
        bool seen = changed_.wait_for(lock, 10s, [&] {
            return std::find(events_.begin(), events_.end(), event) != events_.end();
        });
        if (!seen) throw std::runtime_error("timed out waiting for " + event);
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

struct Report {
    double fraction;
    std::string text;
};

class Reports {
  public:
    void add(double fraction, const std::string& text) {
        std::lock_guard lock(mutex_);
        reports_.push_back({fraction, text});
    }
    std::vector<Report> all() {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    // Searches the copy that all() returns and takes no lock of its own, since holding mutex_
    // across that call would lock it twice. The tolerance absorbs rounding in the weighted sums,
    // while the text must match exactly.
    bool contains(double fraction, const std::string& text) {
        for (const auto& r : all()) {
            if (std::abs(r.fraction - fraction) < 1e-9 && r.text == text) return true;
        }
        return false;
    }

  private:
    std::mutex mutex_;
    std::vector<Report> reports_;
};

}  // namespace

TEST(ModelLoader, DefaultSpecsWeighProgressAcrossGroups) {
    Events events;
    Reports reports;
    platform::setLogSink([&](const platform::LogRecord& record) {
        if (record.category == "ModelLoader" && record.message == "<private> loaded") {
            events.post("a model loaded");
        }
    });
    platform::setMinimumLogLevel(platform::LogLevel::debug);

    auto vad = ModelSpec::vad([&](const ModelLoadProgress&, std::stop_token) {
        // Holds the detector back until the recognizer has reported, so that the first half report
        // falls while no model is complete.
        events.waitFor("asr reported half");
        return std::make_shared<FakeVAD>();
    });
    auto stt = ModelSpec::stt([&](const ModelLoadProgress& progress, std::stop_token) {
        progress(0.5, "weights");
        events.post("asr reported half");
        events.waitFor("a model loaded");  // the detector finished
        // Repeats the same local progress on purpose: the total must still rise, because the
        // detector's weight now counts as done.
        progress(0.5, "weights");
        return std::make_shared<FakeASR>();
    });
    auto tts = ModelSpec::tts([&](const ModelLoadProgress& progress, std::stop_token) {
        progress(0.5, "");
        return std::make_shared<FakeTTS>();
    });
    EXPECT_EQ(vad.name(), "VAD");
    EXPECT_EQ(stt.weight(), 15);
    EXPECT_EQ(tts.group(), 1);

    ModelSet set = ModelLoader::load(
        {vad, stt, tts}, [&](double f, const std::string& text) { reports.add(f, text); });
    // The sink captures the local events by reference, so it has to be removed before this test's
    // scope ends.
    platform::setLogSink({});
    platform::setMinimumLogLevel(platform::LogLevel::defaultLevel);

    EXPECT_TRUE(reports.contains(0, "VAD..."));
    EXPECT_TRUE(reports.contains(0, "ASR..."));
    // The fractions follow from weights of 1, 15 and 20, 36 in total. Half of the recognizer is
    // 7.5, or 8.5 once the detector is done. Both finished give 16, where the generator starts,
    // and its half adds 10 to make 26.
    EXPECT_TRUE(reports.contains(7.5 / 36, "ASR: weights"));
    EXPECT_TRUE(reports.contains(8.5 / 36, "ASR: weights"));
    EXPECT_TRUE(reports.contains(16.0 / 36, "TTS..."));
    // An empty progress message leaves the bare name, without a colon.
    EXPECT_TRUE(reports.contains(26.0 / 36, "TTS"));
    auto all = reports.all();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().fraction, 1.0);
    EXPECT_EQ(all.back().text, "Ready");
    EXPECT_TRUE(set.vad && set.stt && set.tts);
}

TEST(ModelLoader, NothingToWeighReturnsAnEmptySetWithoutCallingAnything) {
    int calls = 0;
    auto noProgress = [&](double, const std::string&) { ++calls; };
    ModelSet empty = ModelLoader::load({}, noProgress);
    EXPECT_FALSE(empty.vad || empty.stt || empty.tts);
    EXPECT_EQ(calls, 0);
}

TEST(ModelLoader, ModelsFillEveryFieldTheyFitAndLaterFinishersWin) {
    Events events;
    platform::setLogSink([&](const platform::LogRecord& record) {
        if (record.category == "ModelLoader" && record.message == "<private> loaded") {
            events.post("first loaded");
        }
    });
    platform::setMinimumLogLevel(platform::LogLevel::debug);
    auto first = std::make_shared<FakeVAD>();
    auto second = std::make_shared<FakeVAD>();
    auto early = ModelSpec::vad([&](const ModelLoadProgress&, std::stop_token) { return first; });
    auto late = ModelSpec::vad([&](const ModelLoadProgress&, std::stop_token) {
        events.waitFor("first loaded");
        // The loader keeps a model a moment after it logs it, and nothing later
        // can be seen from here; on a loaded machine the early loader's thread
        // could otherwise keep its model after this one.
        std::this_thread::sleep_for(50ms);
        return second;
    });
    // The list order is the reverse of the finishing order, so storing results by list position
    // would leave the first model in the set and fail the check below.
    ModelSet set = ModelLoader::load({late, early}, [](double, const std::string&) {});
    platform::setLogSink({});
    platform::setMinimumLogLevel(platform::LogLevel::defaultLevel);
    // The first spec in the list finishes last, so its model is kept.
    EXPECT_EQ(set.vad, second);

    auto both = std::make_shared<DetectorRecognizer>();
    ModelSet crossed = ModelLoader::load(
        {ModelSpec::stt([&](const ModelLoadProgress&, std::stop_token) { return both; })},
        [](double, const std::string&) {});
    // The two bases are separate subobjects with different addresses, so each field is compared
    // with the pointer to its own base. The spec was made with stt alone, yet the vad field must
    // be filled too.
    EXPECT_EQ(crossed.stt.get(), static_cast<SpeechRecognitionModel*>(both.get()));
    EXPECT_EQ(crossed.vad.get(), static_cast<StreamingVADProvider*>(both.get()));
    EXPECT_FALSE(crossed.tts);

    ModelSet onlyTTS =
        ModelLoader::load({ModelSpec::tts([](const ModelLoadProgress&, std::stop_token) {
                              return std::make_shared<FakeTTS>();
                          })},
                          [](double, const std::string&) {});
    EXPECT_TRUE(onlyTTS.tts);
    EXPECT_FALSE(onlyTTS.vad || onlyTTS.stt);
}

TEST(ModelLoader, AGroupZeroFailureCancelsTheOthersAndPropagates) {
    Reports reports;
    bool generatorRan = false;
    bool detectorSawStop = false;
    auto vad = ModelSpec::vad([&](const ModelLoadProgress&, std::stop_token stop) {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        // The predicate is constant, so the wait returns false both after a stop and after the
        // timeout. Asking the token afterwards tells the two apart.
        detectorSawStop =
            cv.wait_for(lock, stop, 10s, [] { return false; }) || stop.stop_requested();
        return std::make_shared<FakeVAD>();
    });
    // A lambda that only throws would deduce void, so the return type is spelled out.
    auto stt = ModelSpec::stt(
        [&](const ModelLoadProgress&, std::stop_token) -> std::shared_ptr<SpeechRecognitionModel> {
            throw AudioModelError::modelLoadFailed("asr", "missing weights");
        });
    auto tts = ModelSpec::tts([&](const ModelLoadProgress&, std::stop_token) {
        generatorRan = true;
        return std::make_shared<FakeTTS>();
    });
    try {
        ModelLoader::load({vad, stt, tts},
                          [&](double f, const std::string& text) { reports.add(f, text); });
        FAIL() << "expected the recognizer's failure";
    } catch (const AudioModelError& error) {
        // Catching AudioModelError shows that the loader's exception arrives with its own type and
        // text, not wrapped in another.
        EXPECT_EQ(error.userDescription(), "Failed to load model 'asr': missing weights");
    }
    // Reading these plain flags here relies on load having waited for its loaders before it threw.
    EXPECT_TRUE(detectorSawStop);
    EXPECT_FALSE(generatorRan);
    for (const auto& r : reports.all()) EXPECT_NE(r.text, "Ready");
}
