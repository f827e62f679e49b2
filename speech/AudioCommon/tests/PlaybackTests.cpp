/*
 * Plays and captures real audio through a sound server and measures what comes out, for the
 * streaming player, the microphone with its own player, the full-duplex device and the meeting
 * composition. A typical test opens a SinkMonitor on the sink, drives one object until its state
 * or counters show that playback is over, waits for the monitor to settle, and then checks the
 * length and tone levels of what was heard. Lengths reveal gaps and repeats, levels reveal wrong
 * mixing or pitch. Server state is polled with eventually, because it trails the calls that change
 * it. Stream counts at the end show whether an object gave its streams back.
 */
#include "AudioCommon/AudioIO.h"
#include "AudioCommon/AudioRenderDriver.h"
#include "AudioCommon/FullDuplexAudioIO.h"
#include "AudioCommon/PulseAudioComposition.h"
#include "AudioCommon/StreamingAudioPlayer.h"
#include "AudioFixtures.h"
#include "CaptureFixture.h"
#include "Log/Log.h"
#include "testing/Deadline.h"
#include "testing/SinkMonitor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

using namespace AudioCommon;
using platform::testing::eventually;

namespace {

// Starts at phase zero, so blocks that hold whole periods join without a click: 2400 samples of
// 1000 Hz at 24000 are exactly 100 periods, and repeated calls form one continuous tone.
std::vector<float> tone(std::size_t n, double hz, double rate, double amplitude = 0.5) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
    return s;
}

using platform::testing::SinkMonitor;

// Sink inputs and source outputs this process holds on the server.
std::size_t ownStreams(platform::pulse::PulseContext& context) {
    // Filtering by process id leaves out streams that other clients, such as a spawned paplay,
    // hold on the same server.
    const auto pid = static_cast<std::int32_t>(::getpid());
    std::size_t n = 0;
    for (const auto& input : context.sinkInputs()) n += input.processId == pid;
    for (const auto& output : context.sourceOutputs()) n += output.processId == pid;
    return n;
}

class Playback : public capture::SoundServerTest {};

// Echo cancellation is off, so these settings also work on a server that has no canceller. The
// prebuffer counts scheduled blocks, not samples, and must lie between 1 and 32.
FullDuplexAudioIO::Configuration duplexConfiguration(std::int64_t prebuffer = 3) {
    FullDuplexAudioIO::Configuration c;
    c.inputSampleRate = 16000;
    c.outputSampleRate = 24000;
    c.inputBufferFrames = 1024;
    c.playbackPrebufferFrames = prebuffer;
    c.enableAEC = false;
    return c;
}

}  // namespace

TEST_F(Playback, PlayerToneReachesTheSinkWithoutUnderflows) {
    SinkMonitor monitor(*context_, "call_sink");
    StreamingAudioPlayer player(
        {{}, nullptr, std::make_shared<PulseAudioOutput>(context_, "call_sink")});
    player.setPreBufferDuration(0.3);
    // A promise accepts one value, so a second finish callback would throw std::future_error.
    std::promise<void> finished;
    player.setOnPlaybackFinished([&] { finished.set_value(); });
    player.start(48000);
    EXPECT_EQ(player.sampleRate(), 48000);

    // 0.6 s of 1 kHz in 20 ms chunks, as a generator would hand them over.
    const auto signal = tone(28800, 1000, 48000);
    // 960 samples are 20 ms at 48 kHz, and 28800 divides into exactly 30 of them, so subspan stays
    // within the signal.
    for (std::size_t at = 0; at < signal.size(); at += 960) {
        player.scheduleChunk(std::span<const float>(signal).subspan(at, 960));
    }
    player.markGenerationComplete();
    auto done = finished.get_future();
    ASSERT_TRUE(platform::testing::readyWithin(done));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.underflowCount(), 0);

    ASSERT_TRUE(eventually([&] { return monitor.settled(); }));
    const auto heard = monitor.loudPart();
    // The tolerance of 480 samples is 10 ms, half a chunk, so one lost or repeated chunk would
    // fail.
    EXPECT_NEAR(static_cast<double>(heard.size()), 28800, 480);  // no gap, nothing doubled
    EXPECT_NEAR(capture::levelAt(heard, 1000, 48000), 0.5, 0.03);
    // No tone was played at 1500 Hz, so energy there would come from distortion or breaks in the
    // signal.
    EXPECT_LT(capture::amplitudeAt(heard, 1500, 48000), 0.02);

    player.stop();
    EXPECT_TRUE(eventually([&] { return ownStreams(*context_) == 1; }));  // the monitor's
}

TEST_F(Playback, MicrophoneCapturePlaysItsPlayerThroughItsOwnStream) {
    SinkMonitor monitor(*context_, "call_sink");
    AudioIO mic(false, 24000, true, context_);
    mic.player().setPreBufferDuration(0.1);
    capture::Collector collector;
    mic.startMicrophoneTimestamped(16000, collector.callback());
    ASSERT_EQ(mic.microphoneState(), MicrophoneState::running());
    // The test never starts the player itself: starting the microphone did, at 24000 and not at
    // the capture rate of 16000.
    EXPECT_EQ(mic.player().sampleRate(), 24000);
    mic.player().play(tone(7200, 660, 16000), 16000);  // 0.45 s, converted to 24 kHz
    mic.player().markGenerationComplete();
    ASSERT_TRUE(eventually([&] { return !mic.player().isPlaying(); }));
    ASSERT_TRUE(eventually([&] { return monitor.settled(); }));
    // 0.45 s are 21600 samples at the monitor's 48 kHz; the floor leaves about 54 ms for the quiet
    // edges.
    ASSERT_GT(monitor.loudPart().size(), 19000u);
    EXPECT_NEAR(capture::levelAt(monitor.loudPart(), 660, 48000), 0.5, 0.05);

    mic.stopMicrophone();
    // Stopping the microphone also stops its player, which then reports a rate of 0 and gives up
    // its stream.
    EXPECT_EQ(mic.player().sampleRate(), 0);
    EXPECT_TRUE(eventually([&] { return ownStreams(*context_) == 1; }));
}

TEST(FullDuplexConfiguration, ValidatesInOrder) {
    struct Case {
        std::int64_t input, output;
        std::uint32_t frames;
        std::int64_t prebuffer;
        const char* message;  // nullptr: valid
    };
    // Rows with several bad values fix the order of the checks: input rate, output rate, buffer
    // size, prebuffer. The first row is wrong in all four and must name the input rate. Prebuffers
    // 0 and 33 fail while 1 and 32 pass, so both ends of the range are included.
    const Case cases[] = {
        {0, 0, 0, 0, "input sample rate must be positive"},
        {16000, 0, 1024, 3, "output sample rate must be positive"},
        {16000, -1, 0, 3, "output sample rate must be positive"},
        {16000, 24000, 0, 0, "input buffer size must be positive"},
        {16000, 24000, 1024, 0, "playback prebuffer must be between 1 and 32 frames"},
        {16000, 24000, 1024, 33, "playback prebuffer must be between 1 and 32 frames"},
        {16000, 24000, 1024, 1, nullptr},
        {16000, 24000, 1024, 32, nullptr},
        {1, 1, 1, 1, nullptr},
    };
    for (const auto& c : cases) {
        const FullDuplexAudioIO::Configuration config{c.input, c.output, c.frames, c.prebuffer,
                                                      false};
        if (!c.message) {
            EXPECT_NO_THROW(config.validate());
            continue;
        }
        try {
            config.validate();
            // Reached only if validate did not throw; it records a failure and lets the remaining
            // rows run.
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const FullDuplexAudioError& error) {
            EXPECT_EQ(error.kind(), FullDuplexAudioError::Kind::invalidConfiguration);
            EXPECT_EQ(error.message(), c.message);
            EXPECT_EQ(error.userDescription(),
                      std::string("invalid full-duplex audio configuration: ") + c.message);
            EXPECT_EQ(std::string(error.what()), error.userDescription());
        }
    }
    EXPECT_EQ(FullDuplexAudioError::invalidDeviceFormat().userDescription(),
              "the selected audio device has no usable input/output format");

    // An invalid start changes nothing and touches no server.
    FullDuplexAudioIO io({16000, 24000, 1024, 0, false});
    EXPECT_THROW(io.start([](const std::vector<float>&) {}), FullDuplexAudioError);
    // A rejected configuration leaves the state at stopped, unlike a device failure, which moves
    // it to error.
    EXPECT_EQ(io.state(), FullDuplexAudioIO::State::stopped());
    // Playback scheduled while stopped is dropped without being counted, so the statistics keep
    // their initial values.
    io.schedulePlayback(std::vector<float>(100, 0.5f));
    EXPECT_EQ(io.statistics(), FullDuplexAudioIO::Statistics{});
}

TEST_F(Playback, FullDuplexCapturesAndPlaysAtOnce) {
    SinkMonitor monitor(*context_, "call_sink");
    FullDuplexAudioIO io(duplexConfiguration(), context_);
    EXPECT_NE(io.microphoneName(), "Default microphone");
    std::mutex mutex;
    std::vector<float> captured;
    // Blocks arrive while the test thread goes on, so the lock guards captured on both sides.
    io.start([&](const std::vector<float>& block) {
        std::lock_guard lock(mutex);
        captured.insert(captured.end(), block.begin(), block.end());
    });
    ASSERT_EQ(io.state(), FullDuplexAudioIO::State::running());
    EXPECT_EQ(io.statistics().scheduledBuffers, 0);

    // Speech into the microphone while generated audio plays.
    const auto speech = capture::toneFile("duplex-mic.wav", 440, 0.5, 0.0, 0.6, 44100);
    const pid_t speaking = server_->spawn({"paplay", "--device=mic_sink", speech.string()});
    // Eight blocks pass the prebuffer of 3, so playback starts while the later ones are still
    // being added.
    for (int i = 0; i < 8; ++i) io.schedulePlayback(tone(2400, 1000, 24000));  // 0.1 s each
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(speaking), 0);

    ASSERT_TRUE(eventually([&] {
        const auto s = io.statistics();
        // The queue runs dry once after the last block. A gap between blocks would have counted as
        // an earlier underrun, and the completed count below would not yet be 8.
        return s.underruns == 1;  // everything played out
    }));
    const auto stats = io.statistics();
    EXPECT_EQ(stats.scheduledBuffers, 8);
    EXPECT_EQ(stats.completedBuffers, 8);
    EXPECT_GE(stats.microphoneLevel, 0.0f);

    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return capture::rmsOf(captured) > 0 && captured.size() > 16000;
    }));
    std::vector<float> loud;
    {
        std::lock_guard lock(mutex);
        // Drops the silence before the first sample above 0.1 and keeps all that follows, since a
        // tone passes through zero and a plain threshold would cut holes in it.
        for (float s : captured) {
            if (std::abs(s) > 0.1f || !loud.empty()) loud.push_back(s);
        }
    }
    ASSERT_GT(loud.size(), 8000u);
    loud.resize(8000);  // within the half second of tone, at 16 kHz
    EXPECT_NEAR(capture::amplitudeAt(loud, 440, 16000), 0.5, 0.05);

    ASSERT_TRUE(eventually([&] { return monitor.settled(); }));
    const auto heard = monitor.loudPart();
    // Eight blocks of 0.1 s are 38400 samples at 48 kHz, with 50 ms of tolerance.
    EXPECT_NEAR(static_cast<double>(heard.size()), 0.8 * 48000, 2400);
    EXPECT_NEAR(capture::levelAt(heard, 1000, 48000), 0.5, 0.05);

    io.stop();
    EXPECT_EQ(io.state(), FullDuplexAudioIO::State::stopped());
    // Stopping clears the microphone level but keeps the block counters, which still read 8 below.
    EXPECT_EQ(io.statistics().microphoneLevel, 0.0f);
    EXPECT_TRUE(eventually([&] { return ownStreams(*context_) == 1; }));  // the monitor's
    io.schedulePlayback(tone(2400, 1000, 24000));                         // ignored
    EXPECT_EQ(io.statistics().scheduledBuffers, 8);

    // And it runs again.
    io.start([](const std::vector<float>&) {});
    EXPECT_EQ(io.state(), FullDuplexAudioIO::State::running());
    // A new start resets the counters left from the previous run.
    EXPECT_EQ(io.statistics(), FullDuplexAudioIO::Statistics{});
    // The monitor's stream plus one for capture and one for playback.
    EXPECT_EQ(ownStreams(*context_), 3u);
}

TEST_F(Playback, FullDuplexCollectsALargerPrebufferAfterAnUnderrun) {
    SinkMonitor monitor(*context_, "call_sink");
    FullDuplexAudioIO io(duplexConfiguration(3), context_);
    io.start([](const std::vector<float>&) {});
    // Exactly the prebuffer of 3, so playback starts with the third block and runs dry after 150
    // ms.
    for (int i = 0; i < 3; ++i) io.schedulePlayback(tone(1200, 1000, 24000));
    ASSERT_TRUE(eventually([&] { return io.statistics().underruns == 1; }));
    EXPECT_EQ(io.statistics().scheduledBuffers, 3);

    // Blocks of 50 ms, so that even the first leaves the converter's filter
    // with samples. Seven blocks stay in the prebuffer (now 8): a stop, which waits for the
    // playback queue, finds them unscheduled.
    for (int i = 0; i < 7; ++i) io.schedulePlayback(tone(1200, 1000, 24000));
    io.stop();
    // Still 3 and not 10: the seven blocks waited for an eighth and were discarded by the stop.
    EXPECT_EQ(io.statistics().scheduledBuffers, 3);
    EXPECT_EQ(io.statistics().completedBuffers, 3);

    // A new run starts from the configured prebuffer; after its underrun the
    // eighth block starts playback.
    io.start([](const std::vector<float>&) {});
    for (int i = 0; i < 3; ++i) io.schedulePlayback(tone(1200, 1000, 24000));
    // If the larger prebuffer had outlived the stop, three blocks would not start playback and
    // this wait would fail.
    ASSERT_TRUE(eventually([&] { return io.statistics().underruns == 1; }));
    for (int i = 0; i < 8; ++i) io.schedulePlayback(tone(1200, 1000, 24000));
    ASSERT_TRUE(eventually([&] { return io.statistics().underruns == 2; }));
    // The counters started again at zero with this run: 3 blocks before the underrun and 8 after
    // it.
    EXPECT_EQ(io.statistics().scheduledBuffers, 11);
    EXPECT_EQ(io.statistics().completedBuffers, 11);
}

TEST_F(Playback, FullDuplexEchoCancellationFailsWhereTheCancellerIsMissing) {
    // A separate server that has a microphone but no echo canceller, so the start can fail for
    // that one reason.
    platform::pulse::PrivateSoundServer locked(
        {"module-null-sink sink_name=mic_sink",
         "module-remap-source source_name=mic master=mic_sink.monitor"},
        platform::pulse::PrivateSoundServer::Without{.echoCanceller = true});
    auto context = platform::pulse::PulseContext::connect("orvo-duplex-test", locked.server());
    auto configuration = duplexConfiguration();
    configuration.enableAEC = true;
    FullDuplexAudioIO io(configuration, context);
    // The server's own PulseError reaches the caller, while the state keeps a message that says
    // what was being attempted.
    EXPECT_THROW(io.start([](const std::vector<float>&) {}), platform::pulse::PulseError);
    EXPECT_EQ(io.state().kind, FullDuplexAudioIO::State::Kind::error);
    EXPECT_TRUE(io.state().message.starts_with("Cannot enable acoustic echo cancellation: "))
        << io.state().message;
    // A failed start must not leave a half-open stream behind; there is no monitor on this server,
    // so the count is 0.
    EXPECT_EQ(ownStreams(*context), 0u);

    std::vector<std::string> logged;
    platform::setMinimumLogLevel(platform::LogLevel::info);
    platform::setLogSink([&](const platform::LogRecord& r) {
        if (r.category == "FullDuplexAudioIO") logged.push_back(r.message);
    });
    // The same server accepts a start without cancellation, which shows that the canceller alone
    // caused the failure above.
    FullDuplexAudioIO plain(duplexConfiguration(), context);
    plain.start([](const std::vector<float>&) {});
    // The sink captures the local vector by reference, so it is removed before that vector goes
    // away.
    platform::setLogSink({});
    platform::setMinimumLogLevel(platform::LogLevel::defaultLevel);
    EXPECT_EQ(plain.state(), FullDuplexAudioIO::State::running());
    // Comparing the whole vector also checks that the start logged this one message and nothing
    // else in its category.
    EXPECT_EQ(logged, std::vector<std::string>{
                          "Full-duplex audio started: input 16000 Hz, output 24000 Hz, AEC off"});
}

TEST(FullDuplexMicrophone, IsNamedByDefaultWithoutACaptureDevice) {
    // Without any modules loaded the server offers no microphone to name or open.
    platform::pulse::PrivateSoundServer empty({});
    auto context = platform::pulse::PulseContext::connect("orvo-duplex-test", empty.server());
    FullDuplexAudioIO io(duplexConfiguration(), context);
    EXPECT_EQ(io.microphoneName(), "Default microphone");
    EXPECT_THROW(io.start([](const std::vector<float>&) {}), FullDuplexAudioError);
    // The state holds the same text as the thrown error's description, without the prefix that
    // invalid configurations get.
    EXPECT_EQ(io.state(), FullDuplexAudioIO::State::error(
                              "the selected audio device has no usable input/output format"));
}

namespace {

// A meeting's two tracks: 6 s of 440 Hz and 7.5 s of 880 Hz, AAC at 16 kHz
// as the recorder writes them.
std::vector<std::filesystem::path> meetingTracks() {
    const auto dir = fixtures::dir("composition");
    return {fixtures::encode(dir / "mic.m4a", 16000, 6, {fixtures::sine(0.4, 440)},
                             "-c:a aac -b:a 48k"),
            fixtures::encode(dir / "system.m4a", 16000, 7.5, {fixtures::sine(0.4, 880)},
                             "-c:a aac -b:a 48k")};
}

// Whether each playback stream of this process is paused on the server.
std::vector<bool> ownPlaybackCorked(platform::pulse::PulseContext& context) {
    const auto pid = static_cast<std::int32_t>(::getpid());
    std::vector<bool> corked;
    // One entry per stream, so comparing with {true} checks both that there is exactly one
    // playback stream and that it is paused.
    for (const auto& input : context.sinkInputs()) {
        if (input.processId == pid) corked.push_back(input.corked);
    }
    return corked;
}

// PipeWire's PulseAudio server lists a stream's new state a little after it
// answered the change.
void expectCorkedSoon(platform::pulse::PulseContext& context, const std::vector<bool>& corked) {
    // The result is ignored because the check below reads the server again and, on failure, prints
    // the list it found.
    eventually([&] { return ownPlaybackCorked(context) == corked; });
    EXPECT_EQ(ownPlaybackCorked(context), corked);
}

}  // namespace

TEST_F(Playback, CompositionAtRestHoldsItsStreamPausedOnTheServer) {
    const auto files = meetingTracks();
    struct Case {
        const char* name;
        // Brings an open composition to the state under test. The end counter is passed in so that
        // a case can wait for the end handler.
        std::function<void(PulseAudioComposition&, const std::atomic<int>& ends)> reach;
    };
    const std::vector<Case> cases{
        {"opened, never played", [](PulseAudioComposition&, const std::atomic<int>&) {}},
        {"paused",
         [](PulseAudioComposition& composition, const std::atomic<int>&) {
             composition.play(1.0f);
             ASSERT_TRUE(eventually([&] { return composition.position() >= 0.5; }));
             composition.pause();
         }},
        {"played to the end",
         [](PulseAudioComposition& composition, const std::atomic<int>& ends) {
             // Leaves 0.3 s of the longer track, which takes 0.2 s at one and a half times the
             // speed.
             composition.seek(7.2);
             composition.play(1.5f);
             ASSERT_TRUE(eventually([&] { return ends == 1; }));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PulseAudioComposition composition(context_, "call_sink");
        ASSERT_EQ(composition.open(files).size(), 2u);
        std::atomic<int> ends{0};
        composition.setEndHandler([&] { ++ends; });
        c.reach(composition, ends);
        // A stream that runs wakes the event loop and the feeder about a
        // hundred times a second each, for silence; a corked one is not asked.
        expectCorkedSoon(*context_, {true});
        // Two readings 300 ms apart must be exactly equal; a clock that ran on while the stream is
        // paused would show here.
        const double at = composition.position();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(composition.position(), at);
    }
}

TEST_F(Playback, CompositionGoesOnWhereItWasPaused) {
    const auto files = meetingTracks();
    SinkMonitor monitor(*context_, "call_sink");
    PulseAudioComposition composition(context_, "call_sink");
    ASSERT_EQ(composition.open(files).size(), 2u);
    std::atomic<int> ends{0};
    composition.setEndHandler([&] { ++ends; });
    composition.seek(5.0);
    composition.play(1.0f);
    ASSERT_TRUE(eventually([&] { return composition.position() >= 5.5; }));
    composition.pause();
    const double paused = composition.position();
    // Polling may notice 5.5 s a little late, but a larger overshoot would mean the position ran
    // ahead.
    EXPECT_LT(paused, 5.7);
    expectCorkedSoon(*context_, {true});
    // Audio sent before the pause may still be on its way to the sink. Waiting for it keeps it out
    // of the part measured after the mark.
    ASSERT_TRUE(eventually([&] { return monitor.settled(); }));
    const std::size_t mark = monitor.samples().size();

    composition.play(1.0f);
    expectCorkedSoon(*context_, {false});
    ASSERT_TRUE(eventually([&] { return composition.position() > paused; }));
    ASSERT_TRUE(eventually([&] { return ends == 1; }));
    // The end is that of the longer track, and the tolerance leaves room for one AAC frame of 1024
    // samples, 0.064 s at 16 kHz.
    EXPECT_NEAR(composition.position(), 7.5, 0.07);
    ASSERT_TRUE(eventually([&] { return monitor.settled(); }));
    // The rest of the meeting, once: nothing of it was lost or heard twice
    // across the pause.
    const auto rest = SinkMonitor::loudOf(SinkMonitor::tail(monitor.samples(), mark));
    // Paused at 5.6 s, for example, 1.9 s remain, or 91200 samples. The tolerance of 2400 is 50
    // ms.
    EXPECT_NEAR(static_cast<double>(rest.size()), (7.5 - paused) * 48000, 2400);
}

TEST_F(Playback, CompositionPlaysTracksTogetherFromZeroAndSeeks) {
    const auto files = meetingTracks();
    SinkMonitor monitor(*context_, "call_sink");
    PulseAudioComposition composition(context_, "call_sink");
    const auto bogus = fixtures::dir("composition") / "notes.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // composition opens the file.
    std::ofstream(bogus) << "not audio";
    // The unreadable file sits in the middle to show that results keep the order of the input and
    // that one bad file does not stop those after it.
    const auto tracks = composition.open({files[0], bogus, files[1]});
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_TRUE(tracks[0].hasAudio);
    EXPECT_NEAR(tracks[0].duration, 6.0, 0.064);  // one AAC frame
    EXPECT_FALSE(tracks[1].hasAudio);
    EXPECT_NEAR(tracks[2].duration, 7.5, 0.064);
    std::atomic<int> ends{0};
    composition.setEndHandler([&] { ++ends; });

    composition.play(1.0f);
    ASSERT_TRUE(eventually([&] { return composition.position() >= 0.6; }));
    composition.pause();
    const auto start = monitor.loudPart();
    ASSERT_GT(start.size(), 19000u);
    EXPECT_NEAR(capture::levelAt(start, 440, 48000), 0.4, 0.08);  // both tracks at once
    EXPECT_NEAR(capture::levelAt(start, 880, 48000), 0.4, 0.08);

    const std::size_t mark = monitor.samples().size();
    composition.seek(5.5);
    // Seeking while paused moves the reported position at once, without waiting for playback.
    EXPECT_EQ(composition.position(), 5.5);
    composition.play(1.0f);
    ASSERT_TRUE(eventually([&] { return ends == 1; }));
    EXPECT_NEAR(composition.position(), 7.5, 0.07);
    ASSERT_TRUE(eventually([&] { return monitor.settled(); }));
    const auto after = SinkMonitor::loudOf(SinkMonitor::tail(monitor.samples(), mark));
    EXPECT_NEAR(static_cast<double>(after.size()), 2.0 * 48000, 4800);  // from 5.5 s to the end
    // Levels block by block here: PipeWire's server may drop or repeat a
    // few milliseconds, most of all as a stream starts again, which jumps
    // the tone's phase and lowers a whole-window measure.
    const std::vector<float> both(after.begin(), after.begin() + 14400);
    EXPECT_NEAR(capture::levelAt(both, 440, 48000), 0.4, 0.08);
    // The last second covers 6.5 to 7.5 s, where the shorter track is over and its 440 Hz must be
    // gone.
    const std::vector<float> last(after.end() - 48000, after.end());  // past 6 s
    EXPECT_NEAR(capture::levelAt(last, 880, 48000), 0.4, 0.08);
    EXPECT_LT(capture::amplitudeAt(last, 440, 48000), 0.03);
}

TEST_F(Playback, CompositionAtTwiceTheRateKeepsThePitch) {
    const auto files = meetingTracks();
    SinkMonitor monitor(*context_, "call_sink");
    PulseAudioComposition composition(context_, "call_sink");
    ASSERT_EQ(composition.open(files).size(), 2u);
    std::atomic<int> ends{0};
    composition.setEndHandler([&] { ++ends; });
    composition.seek(4.5);
    composition.play(2.0f);
    // The position moves two seconds for every second the sink takes.
    ASSERT_TRUE(eventually([&] { return composition.position() >= 5.0; }));
    const double p1 = composition.position();
    const auto m1 = monitor.samples().size();
    ASSERT_TRUE(eventually([&] { return composition.position() >= 6.5; }));
    const double p2 = composition.position();
    const auto m2 = monitor.samples().size();
    // Samples the monitor received serve as the clock, not wall time. Moving 1.5 s of the meeting
    // should take about 36000 samples, or 0.75 s, which gives 2.
    const double ratio = (p2 - p1) / (static_cast<double>(m2 - m1) / 48000);
    EXPECT_NEAR(ratio, 2.0, 0.5) << (p2 - p1) << " s in " << (m2 - m1) << " samples";
    ASSERT_TRUE(eventually([&] { return ends == 1; }));
    EXPECT_NEAR(composition.position(), 7.5, 0.07);
    ASSERT_TRUE(eventually([&] { return monitor.settled(); }));
    const auto heard = monitor.loudPart();
    // Three seconds of the meeting in one and a half.
    EXPECT_NEAR(static_cast<double>(heard.size()), 1.5 * 48000, 4800);
    // Skips the first 50 ms and takes half a second, which is 4.6 to 5.6 s of the meeting, so both
    // tracks are still sounding.
    const std::vector<float> both(heard.begin() + 2400, heard.begin() + 26400);
    EXPECT_NEAR(capture::levelAt(both, 440, 48000), 0.4, 0.1);
    EXPECT_NEAR(capture::levelAt(both, 880, 48000), 0.4, 0.1);
    // These lie an octave below the lower tone and an octave above the higher one. Speeding up by
    // plain resampling would move 880 Hz to 1760 Hz and fail here.
    EXPECT_LT(capture::amplitudeAt(both, 220, 48000), 0.05);
    EXPECT_LT(capture::amplitudeAt(both, 1760, 48000), 0.05);
}
