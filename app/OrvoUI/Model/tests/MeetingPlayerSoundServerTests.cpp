// The meeting player with the composition the application gives it, on a
// private sound server: a recorded meeting's two tracks heard together from
// the default sink's monitor, seeks, a rate change while playing, the end
// that stops it, a paused stream at rest, and a server that cannot be
// reached. Real time is waited
// for here (the sound server runs on it); the player's ticks follow it on
// the manual executor.

#include "AudioCommon/PulseAudioComposition.h"
#include "AudioCommon/WAVWriter.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "PulseAudio/PulseContext.h"
#include "testing/Command.h"
#include "testing/Deadline.h"
#include "testing/SinkMonitor.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoRuntime::ManualMainExecutor;
using platform::testing::amplitudeAt;
using platform::testing::levelAt;
using platform::testing::SinkMonitor;

namespace {

constexpr double monitorRate = SinkMonitor::rate;

// As the composition root makes them: the session's server, its default sink.
std::shared_ptr<AudioCommon::AudioComposition> soundServerComposition() {
    return std::make_shared<AudioCommon::PulseAudioComposition>();
}

class MeetingPlayerOnSoundServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new platform::pulse::PrivateSoundServer({"module-null-sink sink_name=call_sink"});
        server_->run({"pactl", "set-default-sink", "call_sink"});
        // The application finds its server the way every client does.
        ::setenv("PULSE_SERVER", server_->server().c_str(), 1);
        tracks_ = recordedMeeting();
    }
    static void TearDownTestSuite() {
        ::unsetenv("PULSE_SERVER");
        delete server_;
        server_ = nullptr;
    }

    // A meeting as the recorder leaves it: the microphone as 6 s of 440 Hz
    // in AAC at 16 kHz, the call as 7.5 s of 880 Hz in a 48 kHz WAV file.
    static std::vector<std::filesystem::path> recordedMeeting() {
        const auto folder = platform::testing::processFolder() / "meeting-audio";
        std::filesystem::create_directories(folder);
        const auto mic = folder / "mic-me.m4a";
        EXPECT_EQ(platform::testing::runQuietly({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                                                 "aevalsrc=0.4*sin(2*PI*440*t):s=16000:d=6", "-c:a",
                                                 "aac", "-b:a", "48k", mic.string()}),
                  0);
        std::vector<float> call(static_cast<std::size_t>(7.5 * monitorRate));
        for (std::size_t i = 0; i < call.size(); ++i)
            call[i] =
                static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 880 * i / monitorRate));
        const auto system = folder / "system-others.wav";
        AudioCommon::WAVWriter::write(call, static_cast<int>(monitorRate), system);
        return {mic, system};
    }

    // Waits in real time until `condition` holds, moving the executor's
    // time along with it so the player ticks as it would in the app.
    bool until(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        auto last = std::chrono::steady_clock::now();
        return platform::testing::eventually(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                ex_.advance(std::chrono::duration<double>(now - last).count());
                last = now;
                return condition();
            },
            limit, std::chrono::milliseconds(5));
    }

    void load() {
        ASSERT_TRUE(ex_.runUntilDone(player_.load("m1", tracks_)));
        EXPECT_NEAR(player_.duration(), 7.5, 0.01);
        EXPECT_EQ(player_.failure(), std::nullopt);
    }

    static platform::pulse::PrivateSoundServer* server_;
    static std::vector<std::filesystem::path> tracks_;
    std::shared_ptr<platform::pulse::PulseContext> context_ =
        platform::pulse::PulseContext::connect("orvo-player-test", server_->server());
    ManualMainExecutor ex_{ManualMainExecutor::BackgroundMode::immediate};
    MeetingPlayer player_{ex_, soundServerComposition};
    std::vector<double> told_;
};

platform::pulse::PrivateSoundServer* MeetingPlayerOnSoundServer::server_ = nullptr;
std::vector<std::filesystem::path> MeetingPlayerOnSoundServer::tracks_;

TEST_F(MeetingPlayerOnSoundServer, PlaysBothTracksTogetherSeeksAndStopsAtTheEnd) {
    SinkMonitor monitor(*context_, "call_sink");
    player_.setOnTime([this](double t) { told_.push_back(t); });
    load();

    player_.play();
    ASSERT_TRUE(until([&] { return player_.currentTime() >= 1.0; }));
    player_.pause();
    ASSERT_TRUE(until([&] { return monitor.settled(); }));
    const auto start = monitor.loudPart();
    ASSERT_GT(start.size(), 40000u);
    EXPECT_NEAR(levelAt(start, 440, monitorRate), 0.4, 0.08);  // both tracks at once
    EXPECT_NEAR(levelAt(start, 880, monitorRate), 0.4, 0.08);
    // The position told follows what was heard.
    ASSERT_GE(told_.size(), 3u);
    EXPECT_TRUE(std::is_sorted(told_.begin(), told_.end()));
    EXPECT_NEAR(told_.back(), static_cast<double>(start.size()) / monitorRate, 0.3);

    // From 5.5 s: both tracks to 6 s, then the call alone to its end.
    const std::size_t mark = monitor.samples().size();
    player_.seek(5.5);
    EXPECT_EQ(player_.currentTime(), 5.5);
    player_.play();
    ASSERT_TRUE(until([&] { return !player_.isPlaying(); }));
    EXPECT_NEAR(player_.currentTime(), 7.5, 0.07);
    ASSERT_TRUE(until([&] { return monitor.settled(); }));
    const auto after = SinkMonitor::loudOf(SinkMonitor::tail(monitor.samples(), mark));
    EXPECT_NEAR(static_cast<double>(after.size()), 2.0 * monitorRate, 4800);
    ASSERT_GT(after.size(), 48000u);
    // Levels block by block here: PipeWire's server may drop or repeat a
    // few milliseconds, most of all as a stream starts again, which jumps
    // the tone's phase and lowers a whole-window measure.
    const std::vector<float> both(after.begin(), after.begin() + 14400);
    EXPECT_NEAR(levelAt(both, 440, monitorRate), 0.4, 0.08);
    const std::vector<float> last(after.end() - 48000, after.end());
    EXPECT_NEAR(levelAt(last, 880, monitorRate), 0.4, 0.08);
    EXPECT_LT(amplitudeAt(last, 440, monitorRate), 0.03);

    // Stopped at the end: nothing more is heard, and a play starts over.
    const std::size_t ended = monitor.samples().size();
    ASSERT_TRUE(until([&] { return monitor.samples().size() >= ended + 24000; }));
    EXPECT_TRUE(SinkMonitor::loudOf(SinkMonitor::tail(monitor.samples(), ended)).empty());
    EXPECT_FALSE(player_.isPlaying());
    const std::size_t again = monitor.samples().size();
    player_.play();
    EXPECT_EQ(player_.currentTime(), 0);
    ASSERT_TRUE(until([&] { return player_.currentTime() >= 0.5; }));
    player_.pause();
    ASSERT_TRUE(until([&] { return monitor.settled(); }));
    const auto restart = SinkMonitor::loudOf(SinkMonitor::tail(monitor.samples(), again));
    EXPECT_NEAR(levelAt(restart, 440, monitorRate), 0.4, 0.08);  // the microphone's part again
}

// Paused or played to its end, the loaded meeting's stream is paused on the
// server, so that nothing wakes while the player rests; a play goes on where
// it stopped, and leaving the meeting closes the stream.
TEST_F(MeetingPlayerOnSoundServer, AtRestItsStreamIsPausedAndUnloadingClosesIt) {
    struct Case {
        const char* name;
        double from;
        double stoppedAt;  // where the player rests
        bool toTheEnd;
    };
    const Case cases[] = {
        {"paused", 2.0, 2.5, false},
        {"played to the end", 7.0, 7.5, true},
    };
    // The corked state of each stream the player holds on the server.
    const auto playerStreams = [&] {
        std::vector<bool> corked;
        for (const auto& input : context_->sinkInputs()) {
            if (input.applicationName == "Orvo") corked.push_back(input.corked);
        }
        return corked;
    };
    // PipeWire's PulseAudio server lists a stream's new state a little
    // after it answered the change.
    const auto streamsBecome = [&](const std::vector<bool>& corked) {
        until([&] { return playerStreams() == corked; }, std::chrono::seconds(2));
        EXPECT_EQ(playerStreams(), corked);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        player_.seek(c.from);
        player_.play();
        streamsBecome({false});
        if (c.toTheEnd) {
            ASSERT_TRUE(until([&] { return !player_.isPlaying(); }));
        } else {
            ASSERT_TRUE(until([&] { return player_.currentTime() >= c.stoppedAt; }));
            player_.pause();
        }
        streamsBecome({true});
        const double rested = player_.currentTime();
        EXPECT_NEAR(rested, c.stoppedAt, 0.3);
        ASSERT_FALSE(
            until([&] { return player_.currentTime() != rested; }, std::chrono::milliseconds(600)));

        player_.play();
        streamsBecome({false});
        // From where it rested; from the start once it was at the end.
        const double resumed = c.toTheEnd ? 0.0 : rested;
        ASSERT_TRUE(until([&] { return player_.currentTime() > resumed; }));
        EXPECT_LT(player_.currentTime(), resumed + 0.5);
        player_.pause();
        player_.unload();
        EXPECT_TRUE(until([&] { return playerStreams().empty(); }, std::chrono::seconds(5)));
    }
}

TEST_F(MeetingPlayerOnSoundServer, ARateSetWhilePlayingSpeedsItUpAndKeepsThePitch) {
    SinkMonitor monitor(*context_, "call_sink");
    load();
    player_.seek(2.0);
    player_.play();
    ASSERT_TRUE(until([&] { return player_.currentTime() >= 2.5; }));
    player_.setRate(2.0f);
    // Past the change and the sound server's latency, the position moves two
    // seconds for each second the sink takes.
    ASSERT_TRUE(until([&] { return player_.currentTime() >= 3.5; }));
    const double p1 = player_.currentTime();
    const auto m1 = monitor.samples().size();
    ASSERT_TRUE(until([&] { return player_.currentTime() >= 5.5; }));
    const double p2 = player_.currentTime();
    const auto m2 = monitor.samples().size();
    const double ratio = (p2 - p1) / (static_cast<double>(m2 - m1) / monitorRate);
    EXPECT_NEAR(ratio, 2.0, 0.5) << (p2 - p1) << " s in " << (m2 - m1) << " samples";
    ASSERT_TRUE(until([&] { return !player_.isPlaying(); }));
    EXPECT_NEAR(player_.currentTime(), 7.5, 0.07);
    ASSERT_TRUE(until([&] { return monitor.settled(); }));
    const auto fast = SinkMonitor::tail(monitor.samples(), m1);
    const auto heard = SinkMonitor::loudOf(fast);
    ASSERT_GT(heard.size(), 24000u);
    const std::vector<float> both(heard.begin(), heard.begin() + 24000);
    EXPECT_NEAR(levelAt(both, 440, monitorRate), 0.4, 0.1);
    EXPECT_NEAR(levelAt(both, 880, monitorRate), 0.4, 0.1);
    EXPECT_LT(amplitudeAt(both, 1760, monitorRate), 0.05);  // not played an octave up
    EXPECT_EQ(player_.rate(), 2.0f);
}

TEST_F(MeetingPlayerOnSoundServer, AServerThatCannotBeReachedIsWhatThePlayerSays) {
    ::setenv("PULSE_SERVER", "unix:/nonexistent/orvo-test-server", 1);
    const bool loaded = ex_.runUntilDone(player_.load("m1", tracks_));
    ::setenv("PULSE_SERVER", server_->server().c_str(), 1);
    EXPECT_FALSE(loaded);
    ASSERT_TRUE(player_.failure());
    EXPECT_EQ(player_.failure()->kind, PlaybackFailure::Kind::soundServer);
    EXPECT_TRUE(player_.failure()->detail.starts_with("cannot connect to the sound server"))
        << player_.failure()->detail;
    EXPECT_FALSE(player_.isLoaded());
    player_.play();
    EXPECT_FALSE(player_.isPlaying());

    // Files that hold no audio are told apart from a server that is away.
    const auto notes = platform::testing::processFolder() / "notes.txt";
    std::ofstream(notes) << "not audio";
    EXPECT_FALSE(ex_.runUntilDone(player_.load("m2", {notes})));
    EXPECT_EQ(player_.failure(), (PlaybackFailure{PlaybackFailure::Kind::unreadable, {}}));

    // With the server back, the same meeting plays.
    load();
}

// The server goes away while the meeting plays: the player stops where the
// audio was heard and says nothing is wrong until a play finds no server;
// once it is back, a play goes on from there on a new stream.
TEST_F(MeetingPlayerOnSoundServer, AServerThatGoesAwayWhilePlayingStopsItAndAPlayGoesOnOnceBack) {
    load();
    player_.play();
    ASSERT_TRUE(until([&] { return player_.currentTime() >= 1.0; }));
    server_->shutDown();
    ASSERT_TRUE(until([&] { return !player_.isPlaying(); }));
    const double reached = player_.currentTime();
    EXPECT_GE(reached, 1.0);
    EXPECT_LT(reached, 3.0);
    EXPECT_EQ(player_.failure(), std::nullopt);
    EXPECT_TRUE(player_.isLoaded());

    player_.play();
    ASSERT_TRUE(until([&] { return player_.failure().has_value(); }));
    EXPECT_EQ(player_.failure()->kind, PlaybackFailure::Kind::soundServer);
    EXPECT_FALSE(player_.isPlaying());
    EXPECT_EQ(player_.currentTime(), reached);

    server_->startAgain();
    server_->run({"pactl", "set-default-sink", "call_sink"});
    const auto context =
        platform::pulse::PulseContext::connect("orvo-player-test", server_->server());
    SinkMonitor monitor(*context, "call_sink");
    player_.play();
    ASSERT_TRUE(until([&] { return player_.isPlaying(); }));
    EXPECT_EQ(player_.failure(), std::nullopt);
    EXPECT_NEAR(player_.currentTime(), reached, 0.3);
    ASSERT_TRUE(until([&] { return player_.currentTime() >= reached + 1.0; }));
    player_.pause();
    ASSERT_TRUE(until([&] { return monitor.settled(); }));
    const auto heard = monitor.loudPart();
    ASSERT_GT(heard.size(), 24000u);
    EXPECT_NEAR(levelAt(heard, 440, monitorRate), 0.4, 0.08);
    EXPECT_NEAR(levelAt(heard, 880, monitorRate), 0.4, 0.08);
}

}  // namespace
