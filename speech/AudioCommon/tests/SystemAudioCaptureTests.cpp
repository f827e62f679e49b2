/*
 * Runs SystemAudioTap against private sound servers and checks what it records, at which level,
 * rate and time, and how it starts and stops. The usual course is that the tap starts with a
 * collector's callback, paplay or a stream of the test's own process plays a sine, and the test
 * waits until enough loud samples have arrived. It then stops the tap and measures the tone in the
 * collected chunks. The wait comes before the stop because chunks arrive in their own time and
 * stop ends the delivery.
 */
#include "AudioCommon/SystemAudioTap.h"
#include "CaptureFixture.h"
#include "testing/ScopedVariable.h"

#include <gtest/gtest.h>

#include <pulse/simple.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace AudioCommon;
using capture::Collector;

namespace {

// The base class brings the server, the connected context and the count of this process's record
// streams; this class adds a tone played by the test's own process and a cut by time.
class SystemAudioCapture : public capture::SoundServerTest {
  protected:
    // Plays a sine from this very process (as Orvo's own playback would).
    std::jthread playOwnTone(const std::string& sink, double hz, double seconds) {
        return std::jthread([server = server_->server(), sink, hz, seconds] {
            pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 1};
            int error = 0;
            pa_simple* out = pa_simple_new(server.c_str(), "orvo-own-playback", PA_STREAM_PLAYBACK,
                                           sink.c_str(), "own", &spec, nullptr, nullptr, &error);
            if (!out) return;
            std::vector<float> block(4800);
            // n moves on by whole blocks of 0.1 s and the phase comes from n + i, so the sine runs
            // on without a jump between blocks; 1.5 s makes 72000 / 4800 = 15 of them.
            for (std::size_t n = 0; n < seconds * 48000; n += block.size()) {
                for (std::size_t i = 0; i < block.size(); ++i) {
                    block[i] = 0.4f * static_cast<float>(
                                          std::sin(2 * std::numbers::pi * hz * (n + i) / 48000.0));
                }
                pa_simple_write(out, block.data(), block.size() * sizeof(float), &error);
            }
            // Waits until the server has played what is buffered; freeing the stream at once would
            // cut off its end.
            pa_simple_drain(out, &error);
            pa_simple_free(out);
        });
    }

    // Samples of the chunks captured after `fromNs`.
    static std::vector<float> after(const std::vector<CapturedAudioChunk>& chunks,
                                    std::uint64_t fromNs) {
        std::vector<CapturedAudioChunk> later;
        for (const auto& c : chunks) {
            // hostTime marks a chunk's first sample, so a chunk begun just before fromNs is
            // dropped whole, as is one without a time.
            if (c.hostTime && *c.hostTime >= fromNs) later.push_back(c);
        }
        return capture::joined(later);
    }
};

}  // namespace

TEST_F(SystemAudioCapture, CapturesOtherApplicationsButNotItsOwnPlayback) {
    // true leaves out the playback of this process; the next test passes false.
    SystemAudioTap tap(true, {}, context_);
    Collector collector;
    tap.startTimestamped(16000, collector.callback());
    ASSERT_EQ(tap.captureState(), CaptureState::running());
    EXPECT_EQ(tap.tapSampleRate(), 48000);

    const auto call = capture::toneFile("call-1000.wav", 1000, 0.5, 0.2, 1.5);
    auto own = playOwnTone("call_sink", 700, 1.5);
    // Read before the player is started, while ended below is read after it has exited: together
    // they bracket the call for the onset check.
    const auto before = capture::monotonicNs();
    const auto player = server_->spawn({"paplay", "--device=call_sink", call.string()});
    ASSERT_TRUE(collector.waitUntil([](const auto& c) { return capture::loudSamples(c) > 8000; }));
    EXPECT_GE(tap.capturedStreamCount(), 1u);
    ASSERT_EQ(platform::pulse::PrivateSoundServer::wait(player), 0);
    const auto ended = capture::monotonicNs();
    own.join();
    tap.stop();

    const auto chunks = collector.chunks();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].sampleRate, 16000);
        EXPECT_EQ(chunks[i].frameIndex, 0);
        EXPECT_FALSE(chunks[i].isFinal);
        ASSERT_TRUE(chunks[i].hostTime.has_value());
        if (i > 0) {
            ASSERT_GT(*chunks[i].hostTime, *chunks[i - 1].hostTime);
        }
    }
    std::vector<float> tone;
    for (const auto& c : chunks) {
        for (float s : c.samples) {
            // Quiet samples are skipped only up to the first loud one. Later ones must stay,
            // because a sine passes through zero and gaps would spoil its shape.
            if (std::abs(s) > 0.05f || !tone.empty()) tone.push_back(s);
        }
    }
    ASSERT_GT(tone.size(), 4000u);
    // At most one second, and no longer than what was recorded: added zeros would lower the
    // measured amplitude.
    tone.resize(std::min<std::size_t>(tone.size(), 16000));
    EXPECT_NEAR(capture::amplitudeAt(tone, 1000, 16000), 0.5, 0.08);
    EXPECT_LT(capture::amplitudeAt(tone, 700, 16000), 0.02);  // our own tone stays out

    // The call's onset lies between the player's start (plus the file's
    // lead-in) and its drained end minus the tone's length, within 50 ms.
    std::optional<double> onset;
    for (const auto& c : chunks) {
        for (std::size_t i = 0; i < c.samples.size() && !onset; ++i) {
            // Half the peak of 0.5 marks the onset. Its time is the chunk's own plus the offset,
            // so sample 1600 lies 100 ms after the chunk's start.
            if (std::abs(c.samples[i]) > 0.25f) onset = *c.hostTime + i / 16000.0 * 1e9;
        }
    }
    ASSERT_TRUE(onset.has_value());
    // The bounds work out as at least 150 ms after before and at least 1450 ms ahead of ended.
    EXPECT_GE(*onset, before + 0.2e9 - 50e6) << (*onset - before) / 1e6 << " ms after start";
    EXPECT_LE(*onset, ended - 1.5e9 + 50e6) << (ended - *onset) / 1e6 << " ms before end";
    EXPECT_GT(tap.framesCaptured(), 0u);
    EXPECT_GT(tap.nonSilentFrames(), 0u);
}

TEST_F(SystemAudioCapture, OwnPlaybackIsCapturedWhenNotExcluded) {
    SystemAudioTap tap(false, {}, context_);
    Collector collector;
    tap.startTimestamped(16000, collector.callback());
    auto own = playOwnTone("call_sink", 700, 1.0);
    ASSERT_TRUE(collector.waitUntil([](const auto& c) { return capture::loudSamples(c) > 6000; }));
    own.join();
    tap.stop();
    std::vector<float> tone;
    for (const auto& c : collector.chunks()) {
        for (float s : c.samples) {
            if (std::abs(s) > 0.05f || !tone.empty()) tone.push_back(s);
        }
    }
    tone.resize(std::min<std::size_t>(tone.size(), 8000));
    EXPECT_NEAR(capture::amplitudeAt(tone, 700, 16000), 0.4, 0.08);
}

namespace {

// A call stream of so many channels, each carrying the same 1 kHz sine.
struct CallStream {
    int channels;
    double amplitude;
};

// Half a second of silence, in which the tap finds the new stream, then the
// call's sine for a second and a half.
std::filesystem::path callFile(const CallStream& call) {
    const auto dir = platform::testing::processFolder() / "capture";
    std::filesystem::create_directories(dir);
    // Channels and level are both in the name, so the four calls get files of their own: two
    // channels at 0.3 give call-2ch-30.wav.
    const auto path = dir / ("call-" + std::to_string(call.channels) + "ch-" +
                             std::to_string(static_cast<int>(call.amplitude * 100)) + ".wav");
    std::vector<float> samples(2 * 48000, 0.0f);
    for (std::size_t i = 48000 / 2; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(call.amplitude *
                                        std::sin(2 * std::numbers::pi * 1000 * i / 48000.0));
    }
    if (call.channels == 1) {
        WAVWriter::write(samples, 48000, path);
    } else {
        // Both channels carry the same samples, so a mix that adds them with gains above one half
        // each comes out louder than the file.
        WAVWriter::writeStereo(samples, samples, 48000, path);
    }
    return path;
}

// On the server a desktop runs, whose PipeWire mixes a stream's channels
// with its own gains unless told otherwise, and on pulseaudio.
class SystemAudioLevel : public ::testing::TestWithParam<const char*> {};

}  // namespace

// The call is recorded at the level it plays at, whatever its channels, and
// a loud call is not pushed past full scale.
TEST_P(SystemAudioLevel, TheCallKeepsItsLevelWhateverItsChannels) {
    std::optional<platform::pulse::PrivateSoundServer> server;
    {
        // The variable picks the server while it is being built and is needed only for this block;
        // the server itself lives on in the optional outside.
        const platform::testing::ScopedVariable choice("ORVO_TEST_SOUND_SERVER", GetParam());
        try {
            server.emplace(
                std::vector<std::string>{"module-null-sink sink_name=call_sink rate=48000"},
                platform::pulse::PrivateSoundServer::Without{.normalizedMixing = true});
        } catch (const platform::Error& error) {
            if (std::string(error.what()).starts_with("no sound server")) {
                GTEST_SKIP() << error.what();
            }
            throw;
        }
    }
    ASSERT_EQ(server->run({"pactl", "set-default-sink", "call_sink"}), 0);
    auto context = platform::pulse::PulseContext::connect("orvo-capture-test", server->server());
    // One tap serves all four calls in turn, so the rounds after the first also show that it can
    // start again after a stop.
    SystemAudioTap tap(true, {}, context);
    for (const CallStream& call :
         {CallStream{1, 0.3}, CallStream{1, 0.95}, CallStream{2, 0.3}, CallStream{2, 0.95}}) {
        SCOPED_TRACE(::testing::Message()
                     << call.channels << " channel(s), peak " << call.amplitude);
        Collector collector;
        tap.startTimestamped(16000, collector.callback());
        const auto player =
            server->spawn({"paplay", "--device=call_sink", callFile(call).string()});
        // A sine is above half its peak for two thirds of the time, so 1.5 s at 16 kHz gives about
        // 16000 such samples; asking for 12000 takes more than a second of the call.
        const auto loud = static_cast<float>(call.amplitude / 2);
        EXPECT_TRUE(collector.waitUntil(
            [&](const auto& c) { return capture::loudSamples(c, loud) > 12000; }));
        ASSERT_EQ(platform::pulse::PrivateSoundServer::wait(player), 0);
        tap.stop();

        std::vector<float> tone;
        float peak = 0;
        for (float s : capture::joined(collector.chunks())) {
            peak = std::max(peak, std::abs(s));
            if (std::abs(s) > loud || !tone.empty()) tone.push_back(s);
        }
        ASSERT_GT(tone.size(), 9600u);
        tone.resize(9600);
        // +3 dB would be 41 % too loud; a steady sine through the resampler
        // and the blockwise measure stays within a few per cent.
        EXPECT_NEAR(capture::levelAt(tone, 1000, 16000), call.amplitude, 0.1 * call.amplitude);
        EXPECT_LE(peak, 1.0f);
        // For the 0.3 calls this is the tighter limit, 0.33; for the 0.95 calls it is 1.045, and
        // full scale above binds first.
        EXPECT_LT(peak, call.amplitude * 1.1);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, SystemAudioLevel, ::testing::Values("pipewire", "pulseaudio"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(SystemAudioCapture, FollowsTheDefaultOutput) {
    SystemAudioTap tap(true, {}, context_);
    Collector collector;
    tap.startTimestamped(16000, collector.callback());
    ASSERT_EQ(server_->run({"pactl", "set-default-sink", "other_sink"}), 0);
    // The change reaches the tap through the server's events.
    EXPECT_TRUE(capture::eventually([&] { return tap.tapSampleRate() == 44100; }));
    EXPECT_EQ(tap.deviceChanges(), 1u);

    // Chunks from before this moment are left out, so only what came after the change of output is
    // counted.
    const auto before = capture::monotonicNs();
    const auto other = capture::toneFile("other-500.wav", 500, 0.5, 0.0, 1.0, 44100);
    ASSERT_EQ(server_->run({"paplay", "--device=other_sink", other.string()}), 0);
    ASSERT_TRUE(collector.waitUntil([&](const auto& c) {
        std::size_t loud = 0;
        for (const auto& chunk : c) {
            if (*chunk.hostTime < before) continue;
            for (float s : chunk.samples) loud += std::abs(s) > 0.2f;
        }
        return loud > 4000;
    }));
    tap.stop();
    const auto tone = after(collector.chunks(), before);
    ASSERT_GT(tone.size(), 4000u);
    // The samples are not trimmed to the tone here, so silence around it can lower the measure,
    // and the bound lies well below the file's 0.5.
    EXPECT_GT(capture::amplitudeAt(tone, 500, 16000), 0.15);
    EXPECT_EQ(tap.deviceChanges(), 1u);
}

// A call app may play to a headset picked in the app while the default
// output stays the speakers: its sound is recorded all the same, at the
// default output's rate, and once only when it moves between outputs. What
// plays to a virtual output other than the default (here the sink that
// feeds the microphone) is not.
TEST_F(SystemAudioCapture, RecordsPlaybackOnEveryOutputOnce) {
    // The property makes this null sink pass for a real sound device, whereas mic_sink counts as
    // virtual; the tap is expected to record the one and not the other.
    const auto headset = context_->loadModule(
        "module-null-sink", "sink_name=headset rate=44100 sink_properties=device.class=sound");
    SystemAudioTap tap(true, {}, context_);
    Collector collector;
    tap.startTimestamped(16000, collector.callback());

    const auto voice = capture::toneFile("voice-600.wav", 600, 0.5, 0.0, 1.0, 44100);
    // run returns when paplay has exited, so the whole second has been played before the checks.
    ASSERT_EQ(server_->run({"paplay", "--device=mic_sink", voice.string()}), 0);
    EXPECT_EQ(tap.capturedStreamCount(), 0u);
    EXPECT_EQ(capture::loudSamples(collector.chunks()), 0u) << "the microphone's feed was recorded";

    // Five seconds leave room to find the stream, move it and record it again while it still
    // plays.
    const auto call = capture::toneFile("headset-800.wav", 800, 0.5, 0.2, 5.0, 44100);
    const auto player = server_->spawn({"paplay", "--device=headset", call.string()});
    ASSERT_TRUE(collector.waitUntil([](const auto& c) { return capture::loudSamples(c) > 8000; }))
        << "nothing recorded of the playback on the other output";
    EXPECT_EQ(tap.tapSampleRate(), 48000);
    EXPECT_EQ(tap.capturedStreamCount(), 1u);

    std::optional<std::uint32_t> input;
    for (const auto& i : context_->sinkInputs()) {
        // The server's index for the stream, which the move needs, is found through the process id
        // that spawn returned.
        if (i.processId == player) input = i.index;
    }
    ASSERT_TRUE(input.has_value());
    ASSERT_EQ(server_->run({"pactl", "move-sink-input", std::to_string(*input), "call_sink"}), 0);
    const auto moved = capture::monotonicNs();
    ASSERT_TRUE(collector.waitUntil([&](const auto& c) {
        std::size_t loud = 0;
        for (const auto& chunk : c) {
            // The first 200 ms after the move are left out, so neither sound recorded from the
            // headset nor the switch itself counts as sound from the new output.
            if (*chunk.hostTime < moved + 200'000'000) continue;
            for (float s : chunk.samples) loud += std::abs(s) > 0.2f;
        }
        return loud > 8000;
    })) << "the playback was lost when it moved to the default output";
    EXPECT_EQ(tap.capturedStreamCount(), 1u);
    EXPECT_EQ(ownRecordStreamsSettling(2), 2u);  // the call, and the default output's pacer
    ASSERT_EQ(platform::pulse::PrivateSoundServer::wait(player), 0);
    tap.stop();

    // Recorded twice, the moved call would be twice as loud.
    std::vector<float> tone;
    float peak = 0;
    for (float s : after(collector.chunks(), moved + 200'000'000)) {
        peak = std::max(peak, std::abs(s));
        if (std::abs(s) > 0.2f || !tone.empty()) tone.push_back(s);
    }
    // Recorded once, the peak is about 0.5; two copies in step would reach 1.0.
    EXPECT_LT(peak, 0.6f);
    ASSERT_GT(tone.size(), 8000u);
    tone.resize(8000);
    EXPECT_NEAR(capture::amplitudeAt(tone, 800, 16000), 0.5, 0.1);

    // A combined output copies the call to the headset and the speakers by
    // streams of its own: heard once, from the default output.
    const auto combined =
        context_->loadModule("module-combine-sink", "sink_name=both slaves=headset,call_sink");
    tap.startTimestamped(16000, collector.callback());
    // Drops the chunks of the 800 Hz call, which joined would otherwise put in front of the new
    // tone.
    collector.clear();
    const auto copied = capture::toneFile("combined-900.wav", 900, 0.4, 0.2, 1.5, 44100);
    ASSERT_EQ(server_->run({"paplay", "--device=both", copied.string()}), 0);
    tap.stop();
    std::vector<float> heard;
    for (float s : capture::joined(collector.chunks())) {
        if (std::abs(s) > 0.2f || !heard.empty()) heard.push_back(s);
    }
    ASSERT_GT(heard.size(), 8000u);
    heard.resize(8000);
    // One copy gives 0.4; one from each output could give up to 0.8.
    EXPECT_NEAR(capture::amplitudeAt(heard, 900, 16000), 0.4, 0.08);
    // The combined sink plays into the headset, so it is unloaded first.
    context_->unloadModule(combined);
    context_->unloadModule(headset);
}

TEST_F(SystemAudioCapture, StopReleasesEverythingAndStartsAreGuarded) {
    SystemAudioTap tap(true, {}, context_);
    Collector collector;
    tap.startTimestamped(16000, collector.callback());
    try {
        tap.startTimestamped(16000, collector.callback());
        ADD_FAILURE() << "a second start must be refused";
    } catch (const SystemAudioTapError& error) {
        EXPECT_EQ(error.userDescription(), "System audio capture is already running.");
    }
    EXPECT_EQ(tap.captureState(), CaptureState::running());

    const auto call = capture::toneFile("call-short.wav", 1000, 0.5, 0.0, 0.6);
    const auto player = server_->spawn({"paplay", "--device=call_sink", call.string()});
    ASSERT_TRUE(collector.waitUntil([](const auto& c) { return capture::loudSamples(c) > 2000; }));
    EXPECT_GE(ownRecordStreams(), 1u);
    tap.stop();
    // The server removes streams in its own time, so the count is given a while to fall to 0.
    EXPECT_EQ(ownRecordStreamsSettling(0), 0u);
    EXPECT_EQ(tap.captureState(), CaptureState::stopped());
    EXPECT_EQ(tap.tapSampleRate(), 0);
    EXPECT_EQ(tap.audioLevel(), 0.0f);
    // The frame count outlives stop, unlike the rate and the level, which go back to 0.
    const auto frames = tap.framesCaptured();
    EXPECT_GT(frames, 0u);
    // Taken after stop and compared once the player has finished: the rest of the call must bring
    // neither chunks nor frames.
    const auto delivered = collector.chunks().size();
    platform::pulse::PrivateSoundServer::wait(player);
    EXPECT_EQ(collector.chunks().size(), delivered);
    EXPECT_EQ(tap.framesCaptured(), frames);

    // A failed start leaves an error state that refuses new starts until stop().
    EXPECT_THROW(tap.startTimestamped(0, collector.callback()), SystemAudioTapError);
    EXPECT_EQ(tap.captureState().kind, CaptureState::Kind::error);
    EXPECT_EQ(ownRecordStreams(), 0u);
    try {
        tap.startTimestamped(16000, collector.callback());
        ADD_FAILURE() << "a start after a failed one must be refused";
    } catch (const SystemAudioTapError& error) {
        // The error state answers with the same kind as a running capture would, although nothing
        // is being recorded; the stop below clears it.
        EXPECT_EQ(error.kind(), SystemAudioTapError::Kind::alreadyRunning);
    }
    tap.stop();
    tap.startTimestamped(16000, collector.callback());
    EXPECT_EQ(tap.captureState(), CaptureState::running());
}

TEST_F(SystemAudioCapture, AnUnreachableServerFailsTheStart) {
    platform::pulse::PrivateSoundServer gone({"module-null-sink sink_name=s"});
    // The context has to be made while the server is up; shutting the server down afterwards
    // leaves the tap with a connection that leads nowhere.
    auto context = platform::pulse::PulseContext::connect("orvo-capture-test", gone.server());
    gone.shutDown();
    SystemAudioTap tap(true, {}, context);
    Collector collector;
    try {
        tap.startTimestamped(16000, collector.callback());
        ADD_FAILURE() << "the start must fail";
    } catch (const SystemAudioTapError& error) {
        EXPECT_EQ(error.kind(), SystemAudioTapError::Kind::tapCreationFailed);
        EXPECT_EQ(tap.captureState(), CaptureState::error(error.userDescription()));
    }
}
