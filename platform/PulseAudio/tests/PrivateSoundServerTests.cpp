#include "Files/Files.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "PulseAudio/PulseContext.h"
#include "testing/ScopedVariable.h"
#include "testing/SinkMonitor.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

using platform::pulse::PrivateSoundServer;
using platform::testing::ScopedVariable;
using platform::testing::SinkMonitor;
namespace fs = std::filesystem;

namespace {

// Running, as opposed to gone or a zombie nobody has reaped yet.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto state = line.find(") ");
    return state != std::string::npos && line[state + 2] != 'Z';
}

bool endsWithinLimit(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(PrivateSoundServer, StopsItsDaemonAndRemovesItsFolder) {
    fs::path folder;
    pid_t daemon = -1;
    {
        PrivateSoundServer server({"module-null-sink sink_name=s"});
        folder = server.runtimeDirectory();
        daemon = server.daemonProcess();
        EXPECT_TRUE(running(daemon));
        EXPECT_EQ(server.run({"pactl", "info"}), 0);
    }
    EXPECT_FALSE(running(daemon));
    EXPECT_FALSE(fs::exists(folder));
}

// A test process that dies without its destructors (a time-out, a crash)
// takes its daemon along; the next server removes the folder it left.
TEST(PrivateSoundServer, ADaemonEndsWithTheProcessThatStartedIt) {
    // Servers started by tests running beside this one sweep the shared
    // temporary folder too, so this test's servers get one of their own.
    std::string own = (fs::temp_directory_path() / "orvo-sweep-XXXXXX").string();
    ASSERT_NE(::mkdtemp(own.data()), nullptr);
    struct RemoveFolder {
        const std::string& own;
        ~RemoveFolder() {
            std::error_code ignored;
            fs::remove_all(own, ignored);
        }
    } removeFolder{own};
    const ScopedVariable temporary("TMPDIR", own);

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        try {
            auto* server = new PrivateSoundServer({});  // never stopped
            const std::string line = server->runtimeDirectory().string() + " " +
                                     std::to_string(server->daemonProcess()) + "\n";
            if (::write(report[1], line.data(), line.size()) < 0) ::_exit(2);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::istringstream in(text);
    std::string folder;
    pid_t daemon = -1;
    ASSERT_TRUE(in >> folder >> daemon) << text;
    EXPECT_TRUE(endsWithinLimit(daemon));
    EXPECT_TRUE(fs::exists(folder));
    {
        PrivateSoundServer next({});
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST(PrivateSoundServer, RefusesASoundServerItDoesNotKnow) {
    const ScopedVariable choice("ORVO_TEST_SOUND_SERVER", "jackd");
    try {
        PrivateSoundServer server({});
        FAIL() << "a server started";
    } catch (const platform::Error& error) {
        EXPECT_NE(std::string(error.what()).find("\"jackd\""), std::string::npos) << error.what();
    }
}

// The tests' devices come up alike on either server: null sinks at their
// rates and a source remapped from one's monitor, described as asked.
TEST(PrivateSoundServer, MakesTheDevicesAskedForOnEitherServer) {
    int started = 0;
    for (const char* kind : {"pulseaudio", "pipewire"}) {
        SCOPED_TRACE(kind);
        const ScopedVariable choice("ORVO_TEST_SOUND_SERVER", kind);
        std::optional<PrivateSoundServer> server;
        try {
            server.emplace(std::vector<std::string>{
                "module-null-sink sink_name=call_sink rate=48000",
                "module-null-sink sink_name=mic_sink",
                "module-remap-source source_name=mic master=mic_sink.monitor "
                "source_properties='device.description=\"Desk Microphone\"'"});
        } catch (const platform::Error& error) {
            // Each machine has the one its desktop uses; CI has pulseaudio.
            if (std::string(error.what()).starts_with("no sound server")) continue;
            throw;
        }
        ++started;
        EXPECT_EQ(server->isPipeWire(), std::string(kind) == "pipewire");
        EXPECT_EQ(server->run({"pactl", "set-default-sink", "call_sink"}), 0);
        EXPECT_EQ(server->run({"pactl", "set-default-source", "mic"}), 0);
        EXPECT_EQ(server->run({"sh", "-c", "pactl get-default-sink | grep -qx call_sink"}), 0);
        EXPECT_EQ(server->run({"sh", "-c", "pactl get-default-source | grep -qx mic"}), 0);
        EXPECT_EQ(
            server->run({"sh", "-c", "pactl list short sinks | grep -q 'call_sink.*48000Hz'"}), 0);
        EXPECT_EQ(server->run(
                      {"sh", "-c", "pactl list sources | grep -q 'Description: Desk Microphone'"}),
                  0);
    }
    EXPECT_GE(started, 1);
}

// PipeWire's PulseAudio server is PipeWire's own daemon run with that
// protocol's configuration, so the PipeWire mode needs only its daemon and
// session manager, not the pipewire-pulse package that conflicts with
// pulseaudio: a tone played into a sink is heard on its monitor, at the
// level played.
TEST(PrivateSoundServer, PlaysAndRecordsOnPipeWireWithItsDaemonsAlone) {
    if (!platform::files::findExecutable("pipewire") ||
        !platform::files::findExecutable("wireplumber")) {
        GTEST_SKIP() << "PipeWire's daemons (pipewire, wireplumber) are not installed";
    }
    const ScopedVariable choice("ORVO_TEST_SOUND_SERVER", "pipewire");
    PrivateSoundServer server({"module-null-sink sink_name=call_sink rate=48000"});
    ASSERT_TRUE(server.isPipeWire());
    EXPECT_TRUE(running(server.daemonProcess()));

    const fs::path tone = platform::testing::processFolder() / "pipewire-tone.wav";
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "'aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=1' -c:a pcm_s16le '" +
        tone.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto context = platform::pulse::PulseContext::connect("orvo-test", server.server());
    SinkMonitor monitor(*context, "call_sink");
    ASSERT_EQ(server.run({"paplay", "--device=call_sink", tone.string()}), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!monitor.settled() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto heard = monitor.loudPart();
    // A second of tone, give or take what a burst boundary cuts off.
    EXPECT_GT(heard.size(), SinkMonitor::rate * 9 / 10);
    EXPECT_NEAR(platform::testing::levelAt(heard, 1000, SinkMonitor::rate), 0.5, 0.05);
}
