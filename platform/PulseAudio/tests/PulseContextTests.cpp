#include "PulseAudio/PrivateSoundServer.h"
#include "PulseAudio/PulseContext.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace platform::pulse;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// PipeWire's PulseAudio server removes a stream from its lists a little
// after the stream's owner let go of it (pulseaudio before it answers the
// next request): polls until `condition` holds, for at most `limit`.
bool holdsSoon(const std::function<bool()>& condition, std::chrono::seconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The context switches of this process's sound server event loops, the
// threads the client library names "threaded-ml".
std::uint64_t eventLoopWakeUps() {
    std::uint64_t total = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != "threaded-ml") continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") == std::string::npos) continue;
            total += std::stoull(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

class PulseContextTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new PrivateSoundServer({"module-null-sink sink_name=call_sink rate=48000",
                                          "module-null-sink sink_name=other_sink rate=44100"});
        ASSERT_EQ(server_->run({"pactl", "set-default-sink", "call_sink"}), 0);
        const auto wav = platform::testing::processFolder() / "pulse-tone.wav";
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
            "'aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=1.5' "
            "-c:a pcm_s16le '" +
            wav.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        tone_ = new fs::path(wav);
    }
    static void TearDownTestSuite() {
        delete server_;
        delete tone_;
    }

    static PrivateSoundServer* server_;
    static fs::path* tone_;
};

PrivateSoundServer* PulseContextTest::server_ = nullptr;
fs::path* PulseContextTest::tone_ = nullptr;

}  // namespace

TEST_F(PulseContextTest, QueriesTheServer) {
    auto context = PulseContext::connect("orvo-test", server_->server());
    EXPECT_TRUE(context->isConnected());
    EXPECT_EQ(context->serverInfo().defaultSinkName, "call_sink");
    auto sink = context->sink("call_sink");
    ASSERT_TRUE(sink.has_value());
    EXPECT_EQ(sink->rate, 48000u);
    EXPECT_EQ(sink->monitorSourceName, "call_sink.monitor");
    EXPECT_EQ(context->sink("no_such_sink"), std::nullopt);
    const auto byIndex = context->sinkByIndex(sink->index);
    ASSERT_TRUE(byIndex.has_value());
    EXPECT_EQ(byIndex->name, "call_sink");
    EXPECT_EQ(context->sinkByIndex(0xFFFFFFF0u), std::nullopt);
    bool monitorListed = false;
    for (const auto& source : context->sources()) {
        if (source.name == "other_sink.monitor") {
            monitorListed = true;
            EXPECT_TRUE(source.monitorOfSink.has_value());
        }
    }
    EXPECT_TRUE(monitorListed);
}

TEST_F(PulseContextTest, RefusesToConnectWhereNoServerRuns) {
    EXPECT_THROW(PulseContext::connect("orvo-test", "unix:/nonexistent/pulse/native"), PulseError);
}

// A context whose server went away stays lost; a new connection to the same
// address is refused while the server is away and made once it is back.
TEST_F(PulseContextTest, ALostConnectionIsMadeAgainToItsServerOnceTheServerIsBack) {
    PrivateSoundServer server({"module-null-sink sink_name=back_sink"});
    auto context = PulseContext::connect("orvo-test", server.server());
    ASSERT_TRUE(context->isConnected());
    server.shutDown();
    ASSERT_TRUE(holdsSoon([&] { return !context->isConnected(); }));
    EXPECT_THROW(context->connectAgain(), PulseError);

    server.startAgain();
    EXPECT_FALSE(context->isConnected());
    const auto again = context->connectAgain();
    EXPECT_TRUE(again->isConnected());
    EXPECT_TRUE(again->sink("back_sink").has_value());
}

TEST_F(PulseContextTest, RecordsAMonitorWithTimesAndReleasesTheStream) {
    auto context = PulseContext::connect("orvo-test", server_->server());
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<float> samples;
    std::vector<std::uint64_t> endTimes;
    RecordOptions options;
    options.sourceName = "call_sink.monitor";
    options.rate = 48000;
    options.channels = 1;
    auto stream = context->record(options, [&](const RecordBlock& block) {
        std::lock_guard lock(mutex);
        samples.insert(samples.end(), block.samples, block.samples + block.frames);
        endTimes.push_back(block.endTimeNs);
        arrived.notify_all();
    });
    const auto player = server_->spawn({"paplay", "--device=call_sink", tone_->string()});
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, 10s, [&] {
            std::size_t loud = 0;
            for (float s : samples) loud += std::abs(s) > 0.3f;
            return loud > 24000;
        }));
    }
    ASSERT_EQ(PrivateSoundServer::wait(player), 0);
    {
        std::lock_guard lock(mutex);
        for (std::size_t i = 1; i < endTimes.size(); ++i) EXPECT_GE(endTimes[i], endTimes[i - 1]);
    }
    const auto ours = stream->index();
    auto listed = [&] {
        for (const auto& output : context->sourceOutputs()) {
            if (output.index == ours) return true;
        }
        return false;
    };
    EXPECT_TRUE(listed());
    stream.reset();
    EXPECT_TRUE(holdsSoon([&] { return !listed(); }));

    options.sourceName = "no_such_source";
    EXPECT_THROW(context->record(options, [](const RecordBlock&) {}), PulseError);
}

// The server keeps what a stream leaves unread only up to the stream's
// buffer and throws the rest away. After the event loop was held up for
// longer than that (here by the stream's own callback, as a stopped process
// or a debugger holds it), what is heard once it runs again is stamped when
// it was heard, not as far back as the audio thrown away.
TEST_F(PulseContextTest, SoundAfterAStallThatOverflowedTheServersBufferIsTimedWhenHeard) {
    // A server of its own: what the overflow leaves behind stays out of the
    // other tests' way.
    PrivateSoundServer server({"module-null-sink sink_name=stall_sink rate=48000"});
    auto context = PulseContext::connect("orvo-test", server.server());
    const auto seconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // The server's buffer is a few megabytes: a wide, fast stream fills it
    // in under two seconds.
    RecordOptions options;
    options.sourceName = "stall_sink.monitor";
    options.rate = 192000;
    options.channels = 6;
    struct Loud {
        double at;  // host time of the block's first frame
        std::size_t frames;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t frames = 0;
    std::optional<std::uint64_t> framesBeforeStall;
    double stalledAt = 0;
    bool resumed = false;
    std::vector<Loud> loud;  // the blocks of the tone, heard after the stall
    std::size_t loudFrames = 0;
    auto stream = context->record(options, [&](const RecordBlock& block) {
        std::unique_lock lock(mutex);
        frames += block.frames;
        if (!framesBeforeStall) {
            // A second in, once the stream runs steadily.
            if (frames < options.rate) return;
            framesBeforeStall = frames;
            stalledAt = seconds();
            lock.unlock();
            std::this_thread::sleep_for(5s);
            lock.lock();
            resumed = true;
            changed.notify_all();
            return;
        }
        const float* end = block.samples + block.frames * options.channels;
        if (std::none_of(block.samples, end, [](float s) { return std::abs(s) > 0.3f; })) return;
        loud.push_back({static_cast<double>(block.endTimeNs) / 1e9 -
                            static_cast<double>(block.frames) / options.rate,
                        block.frames});
        loudFrames += block.frames;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return resumed; }));
    }
    const double played = seconds();
    const auto player = server.spawn({"paplay", "--device=stall_sink", tone_->string()});
    ASSERT_EQ(PrivateSoundServer::wait(player), 0);
    const double ended = seconds();
    std::unique_lock lock(mutex);
    // Of the tone's 1.5 s.
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return loudFrames > 1.4 * options.rate; }))
        << loudFrames;
    EXPECT_GT(ended - stalledAt - static_cast<double>(frames - *framesBeforeStall) / options.rate,
              1.0)
        << "the stall did not outlast what the server keeps";
    // Never before the tone was played (a stamp may run a tenth of a second
    // early), nor after the player ended. PipeWire's server may go on
    // counting the lost time as waiting for the first hundredths of a second.
    std::size_t inTime = 0;
    double earliest = ended;
    for (const Loud& block : loud) {
        earliest = std::min(earliest, block.at);
        if (block.at > played - 0.5 && block.at < ended) inTime += block.frames;
    }
    EXPECT_GT(static_cast<double>(inTime), 0.9 * static_cast<double>(loudFrames))
        << "the tone began " << played - earliest << " s before it was played";
}

TEST_F(PulseContextTest, PlaysWhatTheWriterGivesAndCountsWhatWasHeard) {
    // The desktop's sound settings find the app's icon by its desktop name.
    PulseContext::setApplicationID("app.orvo.Test");
    auto context = PulseContext::connect("orvo-test", server_->server());
    PulseContext::setApplicationID("");
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<float> heard;
    RecordOptions monitor;
    monitor.sourceName = "call_sink.monitor";
    monitor.rate = 48000;
    monitor.channels = 1;
    monitor.fragmentFrames = 480;
    auto recording = context->record(monitor, [&](const RecordBlock& block) {
        std::lock_guard lock(mutex);
        heard.insert(heard.end(), block.samples, block.samples + block.frames);
        arrived.notify_all();
    });

    // Half a second of 1 kHz, then silence; each block continues where the
    // last one ended.
    std::atomic<std::uint64_t> written{0};
    std::atomic<bool> contiguous{true};
    PlaybackOptions options;
    options.sinkName = "call_sink";
    options.rate = 48000;
    options.targetLatencyFrames = 1920;
    auto stream = context->playback(options, [&](const PlaybackRequest& request) {
        contiguous = contiguous && request.writtenFrames == written;
        for (std::size_t i = 0; i < request.frames; ++i) {
            const auto n = request.writtenFrames + i;
            request.samples[i] =
                n < 24000 ? static_cast<float>(0.5 * std::sin(2 * M_PI * 1000 * n / 48000.0)) : 0;
        }
        written = request.writtenFrames + request.frames;
    });
    EXPECT_EQ(stream->rate(), 48000u);
    {
        std::unique_lock lock(mutex);
        // The stream asks for the tone ahead of playing it, by as much as
        // the server buffers: pulseaudio all of the target latency,
        // PipeWire a quantum or so, so the last of the tone may still be
        // asked for when most of it has been heard.
        ASSERT_TRUE(arrived.wait_for(lock, 10s, [&] {
            std::size_t loud = 0;
            for (float s : heard) loud += std::abs(s) > 0.3f;
            return loud > 13800 && written.load() >= 24000;  // of about 14160 loud
        }));
    }
    EXPECT_TRUE(contiguous);
    EXPECT_GE(written.load(), 24000u);
    // What has been heard never runs ahead of what was written.
    const auto played = stream->playedFrames();
    EXPECT_GT(played, 0u);
    EXPECT_LE(played, written.load() + 4800);

    // Without a writer the stream plays silence.
    stream->setWriter({});
    const auto ours = stream->index();
    auto listed = [&] {
        for (const auto& input : context->sinkInputs()) {
            if (input.index == ours) return true;
        }
        return false;
    };
    EXPECT_TRUE(listed());
    for (const auto& input : context->sinkInputs()) {
        if (input.index == ours) {
            EXPECT_EQ(input.applicationID, "app.orvo.Test");
        }
    }
    stream.reset();
    EXPECT_TRUE(holdsSoon([&] { return !listed(); }));

    options.sinkName = "no_such_sink";
    EXPECT_THROW(context->playback(options, {}), PulseError);
    options.sinkName = "call_sink";
    options.rate = 0;
    EXPECT_THROW(context->playback(options, {}), PulseError);
}

// A paused meeting may be left open all day: its stream must cost nothing
// until it plays again, and its clock must stand where it was paused.
TEST_F(PulseContextTest, APausedPlaybackStreamWakesNoThreadAndItsClockStands) {
    auto context = PulseContext::connect("orvo-test", server_->server());
    std::atomic<std::uint64_t> written{0};
    PlaybackOptions options;
    options.sinkName = "call_sink";
    options.rate = 48000;
    options.targetLatencyFrames = 1920;
    auto stream = context->playback(options, [&](const PlaybackRequest& request) {
        std::fill_n(request.samples, request.frames, 0.25f);
        written = request.writtenFrames + request.frames;
    });
    // A null sink renders in blocks of seconds at first, and the stream's
    // clock runs ahead of what it asked for until the sink settles.
    ASSERT_TRUE(holdsSoon(
        [&] {
            const std::uint64_t played = stream->playedFrames();
            return played >= 96000 && played <= written.load();
        },
        30s));

    stream->setCorked(true);
    const std::uint64_t heard = stream->playedFrames();
    EXPECT_LE(heard, written.load());
    const std::uint64_t before = eventLoopWakeUps();
    // Long enough for a timer of about a second to fire several times.
    std::this_thread::sleep_for(4s);
    EXPECT_LE(eventLoopWakeUps() - before, 1u);
    EXPECT_EQ(stream->playedFrames(), heard);

    stream->setCorked(false);
    EXPECT_TRUE(holdsSoon([&] { return stream->playedFrames() >= heard + 9600; }));
}

TEST_F(PulseContextTest, DeliversServerEventsAndLoadsModules) {
    auto context = PulseContext::connect("orvo-test", server_->server());
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ServerEvent> events;
    auto subscription = context->subscribe([&](const ServerEvent& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
        changed.notify_all();
    });
    const auto module = context->loadModule("module-null-sink", "sink_name=extra_sink");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] {
            for (const auto& e : events) {
                if (e.facility == ServerEvent::Facility::sink &&
                    e.kind == ServerEvent::Kind::added) {
                    return true;
                }
            }
            return false;
        }));
    }
    EXPECT_TRUE(context->sink("extra_sink").has_value());
    context->unloadModule(module);
    // The server finishes an unload after answering it.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = !context->sink("extra_sink").has_value();
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
    EXPECT_THROW(context->loadModule("module-does-not-exist", ""), PulseError);
}

// A connection that watches only sources hears a new output's monitor
// source and nothing of the output itself; another handler asking for every
// facility widens what the server sends.
TEST_F(PulseContextTest, ASubscriptionForSomeFacilitiesHearsOnlyThose) {
    auto watching = PulseContext::connect("orvo-test", server_->server());
    auto control = PulseContext::connect("orvo-test", server_->server());
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ServerEvent> events;
    const auto heard = [&](ServerEvent::Facility facility) {
        return std::any_of(events.begin(), events.end(),
                           [&](const ServerEvent& e) { return e.facility == facility; });
    };
    auto subscription = watching->subscribe(
        [&](const ServerEvent& event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
            changed.notify_all();
        },
        {ServerEvent::Facility::source});
    const auto first = control->loadModule("module-null-sink", "sink_name=watched_sink");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            changed.wait_for(lock, 10s, [&] { return heard(ServerEvent::Facility::source); }));
    }
    // Long enough for the output's own events to have come, had they been sent.
    std::this_thread::sleep_for(300ms);
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(heard(ServerEvent::Facility::sink));
        EXPECT_FALSE(heard(ServerEvent::Facility::module));
    }
    auto every = watching->subscribe([](const ServerEvent&) {});
    const auto second = control->loadModule("module-null-sink", "sink_name=watched_sink_2");
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(
            changed.wait_for(lock, 10s, [&] { return heard(ServerEvent::Facility::sink); }));
    }
    control->unloadModule(second);
    control->unloadModule(first);
}

TEST_F(PulseContextTest, OnlyAMovableRecordStreamCanBeMovedAndKeepsItsFormat) {
    auto context = PulseContext::connect("orvo-test", server_->server());
    struct Case {
        bool movable;
        bool moves;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.movable);
        std::mutex mutex;
        std::condition_variable arrived;
        std::size_t loud = 0;
        RecordOptions options;
        options.sourceName = "call_sink.monitor";
        options.rate = 48000;
        options.channels = 1;
        options.movable = c.movable;
        auto stream = context->record(options, [&](const RecordBlock& block) {
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < block.frames; ++i)
                loud += std::abs(block.samples[i]) > 0.3f;
            arrived.notify_all();
        });
        const auto ours = stream->index();
        const int moved = server_->run(
            {"pactl", "move-source-output", std::to_string(ours), "other_sink.monitor"});
        EXPECT_EQ(moved == 0, c.moves) << moved;
        std::optional<std::uint32_t> other;
        for (const auto& source : context->sources()) {
            if (source.name == "other_sink.monitor") other = source.index;
        }
        ASSERT_TRUE(other);
        const auto on = [&] {
            for (const auto& output : context->sourceOutputs()) {
                if (output.index == ours) return output.source;
            }
            return 0xFFFFFFFFu;
        };
        EXPECT_EQ(holdsSoon([&] { return on() == *other; }), c.moves);
        // The other sink runs at 44.1 kHz; the stream still gives 48 kHz.
        EXPECT_EQ(stream->rate(), 48000u);
        const auto player = server_->spawn({"paplay", "--device=other_sink", tone_->string()});
        ASSERT_EQ(PrivateSoundServer::wait(player), 0);
        std::unique_lock lock(mutex);
        // About 1.5 s of the tone at 48 kHz, where the stream was moved.
        EXPECT_EQ(arrived.wait_for(lock, 3s, [&] { return loud > 30000; }), c.moves) << loud;
    }
}
