#include "AudioCommon/AudioIO.h"
#include "CaptureFixture.h"
#include "Log/Log.h"

#include <gtest/gtest.h>

using namespace AudioCommon;
using capture::Collector;

namespace {

class MicrophoneCapture : public capture::SoundServerTest {};

}  // namespace

TEST_F(MicrophoneCapture, DeliversTimedMonoChunksAtTheTargetRate) {
    const auto tone = capture::toneFile("mic-tone.wav", 440, 0.5, 0.4, 1.0, 44100);
    AudioIO mic(false, 24000, false, context_);
    Collector collector;
    mic.startMicrophoneTimestamped(16000, collector.callback());
    ASSERT_EQ(mic.microphoneState(), MicrophoneState::running());
    EXPECT_EQ(mic.sourceName(), "mic");

    const auto before = capture::monotonicNs();
    ASSERT_EQ(server_->run({"paplay", "--device=mic_sink", tone.string()}), 0);
    const auto after = capture::monotonicNs();
    ASSERT_TRUE(collector.waitUntil([](const auto& c) { return capture::loudSamples(c) > 8000; }));
    // The tail of the tone may still be on its way; wait for a little silence.
    ASSERT_TRUE(collector.waitUntil([&](const auto& c) {
        return !c.empty() && c.back().hostTime && *c.back().hostTime > after + 100'000'000ull;
    }));
    EXPECT_GT(mic.audioLevel(), -1.0f);
    mic.stopMicrophone();

    const auto chunks = collector.chunks();
    std::size_t total = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const auto& c = chunks[i];
        EXPECT_EQ(c.sampleRate, 16000);
        EXPECT_EQ(c.frameIndex, 0);
        EXPECT_FALSE(c.isFinal);
        ASSERT_TRUE(c.hostTime.has_value());
        if (i > 0) {
            ASSERT_GT(*c.hostTime, *chunks[i - 1].hostTime);
        }
        total += c.samples.size();
    }
    // Blocks of 1024 frames at the source's rate make about 372 samples at
    // 16 kHz from pulseaudio's 44.1 kHz remap of the 44.1 kHz sink, 341 from
    // PipeWire's, which runs at its graph's 48 kHz; the converter releases
    // them in steps of its own, so only the mean is that exact.
    std::uint32_t sourceRate = 0;
    for (const auto& source : context_->sources()) {
        if (source.name == "mic") sourceRate = source.rate;
    }
    ASSERT_TRUE(sourceRate == 44100 || sourceRate == 48000) << sourceRate;
    EXPECT_NEAR(static_cast<double>(total) / chunks.size(), 1024.0 * 16000 / sourceRate, 8);

    // The tone: its frequency and level survive capture and conversion.
    std::vector<float> loud;
    std::optional<double> onsetNs;
    for (const auto& c : chunks) {
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            if (!onsetNs && std::abs(c.samples[i]) > 0.25f) {
                onsetNs = static_cast<double>(*c.hostTime) + i / 16000.0 * 1e9;
            }
        }
    }
    ASSERT_TRUE(onsetNs.has_value());
    for (const auto& c : chunks) {
        const double t = static_cast<double>(*c.hostTime);
        if (t > *onsetNs + 0.1e9 && t < *onsetNs + 0.85e9) {
            loud.insert(loud.end(), c.samples.begin(), c.samples.end());
        }
    }
    ASSERT_GT(loud.size(), 4000u);
    EXPECT_NEAR(capture::amplitudeAt(loud, 440, 16000), 0.5, 0.05);
    EXPECT_LT(capture::amplitudeAt(loud, 1000, 16000), 0.02);
    EXPECT_NEAR(capture::rmsOf(loud), 0.5 / std::numbers::sqrt2, 0.04);

    // The tone started 0.4 s into the file and ended when the player had
    // drained it: its captured onset lies inside that window, within 50 ms.
    const double earliest = static_cast<double>(before) + 0.4e9 - 50e6;
    const double latest = static_cast<double>(after) - 1.0e9 + 50e6;
    EXPECT_GE(*onsetNs, earliest) << (*onsetNs - earliest) / 1e6 << " ms";
    EXPECT_LE(*onsetNs, latest) << (*onsetNs - latest) / 1e6 << " ms";
}

TEST_F(MicrophoneCapture, StopReleasesTheStreamAndDeliversNothingMore) {
    AudioIO mic(false, 24000, false, context_);
    Collector collector;
    mic.startMicrophoneTimestamped(16000, collector.callback());
    ASSERT_TRUE(collector.waitUntil([](const auto& c) { return c.size() >= 5; }));
    EXPECT_EQ(ownRecordStreams(), 1u);
    // Starting again replaces the stream rather than adding one.
    mic.startMicrophoneTimestamped(16000, collector.callback());
    EXPECT_EQ(ownRecordStreamsSettling(1), 1u);
    mic.stopMicrophone();
    EXPECT_EQ(ownRecordStreamsSettling(0), 0u);
    EXPECT_EQ(mic.microphoneState(), MicrophoneState::stopped());
    EXPECT_EQ(mic.audioLevel(), 0.0f);
    const auto count = collector.chunks().size();
    server_->run({"pactl", "info"});  // a round trip to the server
    EXPECT_EQ(collector.chunks().size(), count);

    AudioIO never(false, 24000, false, context_);
    never.stopMicrophone();
    EXPECT_EQ(never.microphoneState(), MicrophoneState::stopped());
}

TEST_F(MicrophoneCapture, StartsThatCannotRunReportAnErrorState) {
    AudioIO badRate(false, 24000, false, context_);
    Collector collector;
    badRate.startMicrophoneTimestamped(0, collector.callback());
    EXPECT_EQ(badRate.microphoneState(), MicrophoneState::error("Cannot create target format"));
    EXPECT_EQ(ownRecordStreams(), 0u);
    badRate.stopMicrophone();
    EXPECT_EQ(badRate.microphoneState(), MicrophoneState::stopped());

    // Playback on without a usable playback format: nothing starts.
    AudioIO badPlayback(false, 0, true, context_);
    badPlayback.startMicrophoneTimestamped(16000, collector.callback());
    EXPECT_EQ(badPlayback.microphoneState(), MicrophoneState::stopped());
    EXPECT_EQ(ownRecordStreams(), 0u);

    std::vector<std::string> logged;
    platform::setMinimumLogLevel(platform::LogLevel::info);
    platform::setLogSink([&](const platform::LogRecord& r) {
        if (r.category == "AudioIO") logged.push_back(r.message);
    });
    AudioIO withPlayback(false, 24000, true, context_);
    withPlayback.startMicrophoneTimestamped(16000, collector.callback());
    withPlayback.stopMicrophone();
    platform::setLogSink({});
    platform::setMinimumLogLevel(platform::LogLevel::defaultLevel);
    EXPECT_NE(std::find(logged.begin(), logged.end(),
                        "Microphone started at 16000Hz, playback on at 24000.0Hz, AEC off"),
              logged.end());
}

TEST_F(MicrophoneCapture, EchoCancellationUsesTheServersCanceller) {
    AudioIO mic(true, 24000, false, context_);
    Collector collector;
    mic.startMicrophoneTimestamped(16000, collector.callback());
    ASSERT_EQ(mic.microphoneState(), MicrophoneState::running());
    EXPECT_EQ(mic.sourceName(), "orvo_echo_cancel");
    ASSERT_TRUE(collector.waitUntil([](const auto& c) { return c.size() >= 5; }));
    for (const auto& c : collector.chunks()) EXPECT_EQ(c.sampleRate, 16000);
    mic.stopMicrophone();
    // The canceller this start loaded is gone again.
    EXPECT_TRUE(capture::eventually([&] {
        for (const auto& module : context_->modules()) {
            if (module.name == "module-echo-cancel") return false;
        }
        return true;
    }));
    EXPECT_EQ(ownRecordStreamsSettling(0), 0u);
}

TEST_F(MicrophoneCapture, AnEchoCancellerThatCannotLoadFailsTheStart) {
    // A server that cannot load an echo canceller.
    platform::pulse::PrivateSoundServer locked(
        {"module-null-sink sink_name=mic_sink",
         "module-remap-source source_name=mic master=mic_sink.monitor"},
        platform::pulse::PrivateSoundServer::Without{.echoCanceller = true});
    auto context = platform::pulse::PulseContext::connect("orvo-capture-test", locked.server());
    AudioIO mic(true, 24000, false, context);
    Collector collector;
    EXPECT_THROW(mic.startMicrophoneTimestamped(16000, collector.callback()),
                 platform::pulse::PulseError);
    EXPECT_EQ(mic.microphoneState().kind, MicrophoneState::Kind::error);
    EXPECT_TRUE(
        mic.microphoneState().message.starts_with("Cannot enable acoustic echo cancellation: "))
        << mic.microphoneState().message;
    for (const auto& output : context->sourceOutputs()) {
        EXPECT_NE(output.processId, static_cast<std::int32_t>(::getpid()));
    }
    mic.stopMicrophone();
    EXPECT_EQ(mic.microphoneState(), MicrophoneState::stopped());

    // Without echo cancellation the same server records.
    AudioIO plain(false, 24000, false, context);
    plain.startMicrophoneTimestamped(16000, collector.callback());
    EXPECT_EQ(plain.microphoneState(), MicrophoneState::running());
}

TEST_F(MicrophoneCapture, TheCancellersOwnSourceIsRecordedEvenWhenItsNameIsTaken) {
    const auto squatter =
        context_->loadModule("module-remap-source", "source_name=orvo_echo_cancel master=mic");
    const auto listed = [&](const std::string& name) {
        for (const auto& source : context_->sources()) {
            if (source.name == name) return true;
        }
        return false;
    };
    // PipeWire's server lists a module's source a little after loading it.
    ASSERT_TRUE(capture::eventually([&] { return listed("orvo_echo_cancel"); }));
    AudioIO mic(true, 24000, false, context_);
    Collector collector;
    mic.startMicrophoneTimestamped(16000, collector.callback());
    ASSERT_EQ(mic.microphoneState(), MicrophoneState::running());
    const std::string recorded = mic.sourceName();
    EXPECT_NE(recorded, "orvo_echo_cancel");
    // Where the server names a source's module (PipeWire's names none for
    // the canceller's), it is the canceller.
    bool ownerNamed = false;
    for (const auto& source : context_->sources()) {
        if (source.name != recorded || !source.ownerModule) continue;
        ownerNamed = true;
        bool fromCanceller = false;
        for (const auto& module : context_->modules()) {
            fromCanceller |=
                module.index == source.ownerModule && module.name == "module-echo-cancel";
        }
        EXPECT_TRUE(fromCanceller);
    }
    EXPECT_TRUE(ownerNamed || server_->isPipeWire());
    // The recorded source goes with the canceller; the squatter's stays.
    mic.stopMicrophone();
    EXPECT_TRUE(capture::eventually([&] { return !listed(recorded); }));
    EXPECT_TRUE(listed("orvo_echo_cancel"));
    context_->unloadModule(squatter);
}

TEST_F(MicrophoneCapture, AMonitorIsNeverRecordedAsTheMicrophone) {
    // Only outputs: every source is a monitor, the default one included.
    platform::pulse::PrivateSoundServer outputs({"module-null-sink sink_name=call_sink"});
    auto context = platform::pulse::PulseContext::connect("orvo-capture-test", outputs.server());
    ASSERT_EQ(context->serverInfo().defaultSourceName, "call_sink.monitor");
    for (const bool echoCancelling : {false, true}) {
        SCOPED_TRACE(echoCancelling);
        AudioIO mic(echoCancelling, 24000, false, context);
        Collector collector;
        EXPECT_THROW(mic.startMicrophoneTimestamped(16000, collector.callback()),
                     platform::pulse::PulseError);
        EXPECT_EQ(mic.microphoneState(),
                  MicrophoneState::error(
                      "the sound server has no microphone, only monitors of its outputs"));
        for (const auto& output : context->sourceOutputs()) {
            EXPECT_NE(output.processId, static_cast<std::int32_t>(::getpid()));
        }
        for (const auto& module : context->modules()) EXPECT_NE(module.name, "module-echo-cancel");
    }

    // A monitor as the default with a real source beside it: the real one.
    server_->run({"pactl", "set-default-source", "call_sink.monitor"});
    AudioIO mic(false, 24000, false, context_);
    Collector collector;
    mic.startMicrophoneTimestamped(16000, collector.callback());
    server_->run({"pactl", "set-default-source", "mic"});
    EXPECT_EQ(mic.microphoneState(), MicrophoneState::running());
    EXPECT_EQ(mic.sourceName(), "mic");
}

TEST_F(MicrophoneCapture, ASourceThatGoesAwayIsToldOnceToTheCaller) {
    // A server of its own: the suite's microphone must stay for the others.
    platform::pulse::PrivateSoundServer own(
        {"module-null-sink sink_name=mic_sink",
         "module-remap-source source_name=mic master=mic_sink.monitor"});
    own.run({"pactl", "set-default-source", "mic"});
    auto context = platform::pulse::PulseContext::connect("orvo-capture-test", own.server());
    AudioIO mic(false, 24000, false, context);
    Collector collector;
    std::mutex mutex;
    std::vector<std::string> reasons;
    mic.startMicrophoneTimestamped(16000, collector.callback(), [&](const std::string& reason) {
        std::lock_guard guard(mutex);
        reasons.push_back(reason);
    });
    ASSERT_EQ(mic.microphoneState(), MicrophoneState::running());
    std::optional<std::uint32_t> module;
    for (const auto& candidate : context->modules()) {
        if (candidate.name == "module-remap-source") module = candidate.index;
    }
    ASSERT_TRUE(module);
    context->unloadModule(*module);

    const auto told = [&] {
        std::lock_guard guard(mutex);
        return reasons;
    };
    ASSERT_TRUE(capture::eventually([&] { return !told().empty(); }));
    mic.stopMicrophone();
    ASSERT_EQ(told().size(), 1u);
    EXPECT_FALSE(told()[0].empty());
}
