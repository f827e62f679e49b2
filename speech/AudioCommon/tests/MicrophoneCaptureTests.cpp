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

// A server of its own with one microphone ("mic", fed from "mic_sink"),
// recorded from at 16 kHz: the suite's microphone must stay for the others.
struct OwnMicrophone {
    platform::pulse::PrivateSoundServer own{
        {"module-null-sink sink_name=mic_sink",
         "module-remap-source source_name=mic master=mic_sink.monitor"}};
    // Before the microphone, which calls them until it is gone.
    Collector collector;
    capture::FailureReasons reasons;
    std::shared_ptr<platform::pulse::PulseContext> context;
    std::optional<AudioIO> mic;

    OwnMicrophone() {
        own.run({"pactl", "set-default-source", "mic"});
        context = platform::pulse::PulseContext::connect("orvo-capture-test", own.server());
        mic.emplace(false, 24000, false, context);
        mic->startMicrophoneTimestamped(16000, collector.callback(), reasons.callback());
    }
};

TEST_F(MicrophoneCapture, ASourceThatGoesAwayIsToldOnceToTheCaller) {
    OwnMicrophone one;
    ASSERT_EQ(one.mic->microphoneState(), MicrophoneState::running());
    std::optional<std::uint32_t> module;
    for (const auto& candidate : one.context->modules()) {
        if (candidate.name == "module-remap-source") module = candidate.index;
    }
    ASSERT_TRUE(module);
    one.context->unloadModule(*module);

    const auto told = [&] { return one.reasons.told(); };
    ASSERT_TRUE(capture::eventually([&] { return !told().empty(); }));
    one.mic->stopMicrophone();
    ASSERT_EQ(told().size(), 1u);
    EXPECT_FALSE(told()[0].empty());
}

// The sound server goes away and is started again: the loss is told once,
// and the microphone records again on a new connection by itself.
TEST_F(MicrophoneCapture, AMicrophoneRecordsAgainOnceItsSoundServerIsBack) {
    const auto tone = capture::toneFile("server-back-tone.wav", 440, 0.5, 0.1, 1.0, 48000);
    OwnMicrophone one;
    ASSERT_EQ(one.mic->microphoneState(), MicrophoneState::running());

    one.own.shutDown();
    ASSERT_TRUE(capture::eventually([&] { return !one.reasons.told().empty(); }));
    EXPECT_NE(one.mic->microphoneState(), MicrophoneState::running());
    one.own.startAgain();
    one.own.run({"pactl", "set-default-source", "mic"});
    EXPECT_TRUE(capture::eventually(
        [&] { return one.mic->microphoneState() == MicrophoneState::running(); }));
    one.collector.clear();
    ASSERT_EQ(one.own.run({"paplay", "--device=mic_sink", tone.string()}), 0);
    EXPECT_TRUE(one.collector.waitUntil(
        [](const auto& chunks) { return capture::loudSamples(chunks, 0.1f) > 2000; }));
    one.mic->stopMicrophone();
    EXPECT_EQ(one.reasons.told().size(), 1u);
}

namespace {

// A server of its own with two microphones, each fed from a sink of its
// own: "mic" at 44.1 kHz in mono (the default) and "second" at 48 kHz in
// stereo, so a switch between them changes both rate and channels.
struct TwoMicrophones {
    platform::pulse::PrivateSoundServer server{
        {"module-null-sink sink_name=call_sink rate=48000",
         "module-null-sink sink_name=mic_sink rate=44100 channels=1",
         "module-null-sink sink_name=second_sink rate=48000 channels=2",
         "module-remap-source source_name=mic master=mic_sink.monitor",
         "module-remap-source source_name=second master=second_sink.monitor"}};
    std::shared_ptr<platform::pulse::PulseContext> context;

    TwoMicrophones() {
        server.run({"pactl", "set-default-sink", "call_sink"});
        server.run({"pactl", "set-default-source", "mic"});
        context = platform::pulse::PulseContext::connect("orvo-capture-test", server.server());
    }

    std::optional<std::uint32_t> moduleOf(const std::string& source) {
        for (const auto& module : context->modules()) {
            if (module.name == "module-remap-source" &&
                module.argument.find("source_name=" + source + " ") != std::string::npos)
                return module.index;
        }
        return std::nullopt;
    }
    std::vector<platform::pulse::SourceOutputInfo> ownStreams() {
        std::vector<platform::pulse::SourceOutputInfo> own;
        for (const auto& output : context->sourceOutputs()) {
            if (output.processId == static_cast<std::int32_t>(::getpid())) own.push_back(output);
        }
        return own;
    }
    // The source our one stream records from.
    std::string recorded() {
        for (const auto& output : ownStreams()) {
            for (const auto& source : context->sources())
                if (source.index == output.source) return source.name;
        }
        return {};
    }
    // The master of the canceller loaded, if any.
    std::string cancellerArgument() {
        for (const auto& module : context->modules()) {
            if (module.name == "module-echo-cancel") return module.argument;
        }
        return {};
    }
};

}  // namespace

// The recording follows the system's default input: a new default, or a
// default that goes away, moves it to the current default, with the
// converter of that source's format and, when asked, a canceller over it.
TEST_F(MicrophoneCapture, TheRecordingFollowsTheDefaultInput) {
    const auto tone = capture::toneFile("follow-tone.wav", 440, 0.5, 0.1, 1.0, 48000);
    struct Case {
        const char* name;
        bool echoCancelling;
        bool unplug;  // else the default is changed
    };
    const Case cases[] = {
        {"a new default", false, false},
        {"the default unplugged", false, true},
        {"a new default, echo cancelled", true, false},
        {"the default unplugged, echo cancelled", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoMicrophones two;
        if (c.echoCancelling && two.server.isPipeWire()) continue;
        AudioIO mic(c.echoCancelling, 24000, false, two.context);
        Collector collector;
        capture::FailureReasons reasons;
        mic.startMicrophoneTimestamped(16000, collector.callback(), reasons.callback());
        ASSERT_EQ(mic.microphoneState(), MicrophoneState::running());
        ASSERT_TRUE(collector.waitUntil([](const auto& chunks) { return chunks.size() >= 3; }));
        if (c.echoCancelling) {
            EXPECT_NE(two.cancellerArgument().find("source_master=mic "), std::string::npos)
                << two.cancellerArgument();
        } else {
            EXPECT_EQ(two.recorded(), "mic");
        }

        if (c.unplug) {
            const auto module = two.moduleOf("mic");
            ASSERT_TRUE(module);
            two.context->unloadModule(*module);
        } else {
            ASSERT_EQ(two.server.run({"pactl", "set-default-source", "second"}), 0);
        }
        if (c.echoCancelling) {
            EXPECT_TRUE(capture::eventually([&] {
                return two.cancellerArgument().find("source_master=second ") != std::string::npos;
            })) << two.cancellerArgument();
            EXPECT_TRUE(mic.sourceName().starts_with("orvo_echo_cancel")) << mic.sourceName();
        } else {
            EXPECT_TRUE(capture::eventually([&] { return mic.sourceName() == "second"; }))
                << mic.sourceName();
            EXPECT_EQ(two.recorded(), "second");
        }
        EXPECT_TRUE(capture::eventually([&] { return two.ownStreams().size() == 1; }));
        const auto before = collector.chunks().size();
        ASSERT_TRUE(
            collector.waitUntil([&](const auto& chunks) { return chunks.size() >= before + 3; }));
        // The new source is heard, converted to the target rate (the
        // canceller's own processing may take a steady tone for noise).
        const auto switched = collector.chunks().size();
        ASSERT_EQ(two.server.run({"paplay", "--device=second_sink", tone.string()}), 0);
        if (!c.echoCancelling) {
            ASSERT_TRUE(collector.waitUntil([&](const auto& chunks) {
                const std::vector after(chunks.begin() + static_cast<std::ptrdiff_t>(switched),
                                        chunks.end());
                return capture::loudSamples(after, 0.1f) > 2000;
            }));
        }
        mic.stopMicrophone();
        const auto chunks = collector.chunks();
        for (std::size_t i = 1; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].sampleRate, 16000);
            ASSERT_TRUE(chunks[i].hostTime && chunks[i - 1].hostTime);
            ASSERT_GT(*chunks[i].hostTime, *chunks[i - 1].hostTime) << i;
        }
        // Another microphone took over at once: nothing to tell.
        EXPECT_EQ(reasons.told(), std::vector<std::string>{});
    }
}

// The only microphone goes: the loss is told once, and the recording
// resumes by itself as soon as a microphone is there again. A mixer may move
// the stream to another microphone, never onto a monitor.
TEST_F(MicrophoneCapture, ALostMicrophoneResumesOnTheNextOneAndMixersMayMoveTheStream) {
    const auto tone = capture::toneFile("resume-tone.wav", 440, 0.5, 0.1, 1.0, 48000);
    TwoMicrophones two;
    const auto second = two.moduleOf("second");
    ASSERT_TRUE(second);
    two.context->unloadModule(*second);
    AudioIO mic(false, 24000, false, two.context);
    Collector collector;
    capture::FailureReasons reasons;
    mic.startMicrophoneTimestamped(16000, collector.callback(), reasons.callback());
    ASSERT_EQ(mic.microphoneState(), MicrophoneState::running());
    const auto told = [&] { return reasons.told(); };
    const auto module = two.moduleOf("mic");
    ASSERT_TRUE(module);
    two.context->unloadModule(*module);
    ASSERT_TRUE(capture::eventually([&] { return !told().empty(); }));
    EXPECT_EQ(told(), std::vector<std::string>{
                          "the sound server has no microphone, only monitors of its outputs"});
    // Nothing is recorded from the monitors that are left.
    EXPECT_TRUE(capture::eventually([&] { return two.ownStreams().empty(); }));

    two.context->loadModule("module-remap-source", "source_name=usb master=second_sink.monitor");
    ASSERT_EQ(two.server.run({"pactl", "set-default-source", "usb"}), 0);
    EXPECT_TRUE(capture::eventually([&] { return mic.sourceName() == "usb"; }));
    collector.clear();
    ASSERT_EQ(two.server.run({"paplay", "--device=second_sink", tone.string()}), 0);
    EXPECT_TRUE(collector.waitUntil(
        [](const auto& chunks) { return capture::loudSamples(chunks, 0.1f) > 2000; }));
    EXPECT_EQ(told().size(), 1u);

    // A mixer's move to another microphone stays; one onto a monitor does not.
    two.context->loadModule("module-remap-source", "source_name=desk master=mic_sink.monitor");
    ASSERT_TRUE(capture::eventually([&] { return two.moduleOf("desk").has_value(); }));
    ASSERT_EQ(two.ownStreams().size(), 1u);
    const auto index = std::to_string(two.ownStreams().front().index);
    ASSERT_EQ(two.server.run({"pactl", "move-source-output", index, "desk"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(two.recorded(), "desk");
    ASSERT_EQ(two.server.run({"pactl", "move-source-output", index, "call_sink.monitor"}), 0);
    EXPECT_TRUE(capture::eventually([&] { return two.recorded() == "usb"; })) << two.recorded();
    mic.stopMicrophone();
    EXPECT_EQ(told().size(), 1u);
}

// Each channel of a stereo input counts: a voice on one side only is heard.
TEST_F(MicrophoneCapture, AllChannelsOfTheInputAreMixedDown) {
    platform::pulse::PrivateSoundServer own(
        {"module-null-sink sink_name=stereo_sink rate=48000 channels=2",
         "module-remap-source source_name=stereo master=stereo_sink.monitor"});
    own.run({"pactl", "set-default-source", "stereo"});
    auto context = platform::pulse::PulseContext::connect("orvo-capture-test", own.server());
    std::vector<float> sine(48000);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
    const std::vector<float> silence(sine.size(), 0.0f);
    struct Case {
        const char* name;
        bool left;
        bool right;
        double amplitude;
    };
    const Case cases[] = {
        {"left only", true, false, 0.25},
        {"right only", false, true, 0.25},
        {"both", true, true, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file =
            platform::testing::processFolder() / "capture" /
            (std::string("stereo-") + (c.left ? "l" : "") + (c.right ? "r" : "") + ".wav");
        std::filesystem::create_directories(file.parent_path());
        WAVWriter::writeStereo(c.left ? sine : silence, c.right ? sine : silence, 48000, file);
        AudioIO mic(false, 24000, false, context);
        Collector collector;
        mic.startMicrophoneTimestamped(16000, collector.callback());
        ASSERT_EQ(mic.microphoneState(), MicrophoneState::running());
        ASSERT_EQ(own.run({"paplay", "--device=stereo_sink", file.string()}), 0);
        ASSERT_TRUE(collector.waitUntil([&](const auto& chunks) {
            return capture::loudSamples(chunks, static_cast<float>(c.amplitude * 0.8)) > 2000;
        }));
        mic.stopMicrophone();
        // The middle of the loudest second: the tone at the mixed level.
        auto samples = capture::joined(collector.chunks());
        std::size_t first = 0;
        while (first < samples.size() && std::abs(samples[first]) < c.amplitude * 0.5) ++first;
        ASSERT_GT(samples.size(), first + 12000);
        const std::vector<float> loud(samples.begin() + static_cast<std::ptrdiff_t>(first + 2000),
                                      samples.begin() + static_cast<std::ptrdiff_t>(first + 12000));
        EXPECT_NEAR(capture::amplitudeAt(loud, 440, 16000), c.amplitude, 0.04);
    }
}
