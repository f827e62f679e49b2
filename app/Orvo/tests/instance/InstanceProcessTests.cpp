// The real orvo program, launched more than once on one library, on the
// private session bus this program runs under (dbus-run-session), without a
// display: the first launch holds the library and is the one that acts, a
// later one hands it its action and ends, and without a bus a later one
// says that Orvo runs already and leaves the library alone. A real
// recording on a private sound server, by a process that holds its library
// as the app does, is left whole by the launches that hand over to it.

#include "Files/Files.h"
#include "Media/AudioFileReader.h"
#include "Orvo/SingleInstance.h"
#include "OrvoStore/LiveTranscriptWriter.h"
#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/SQLite/StoreError.h"
#include "Process/ChildProcess.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "testing/Command.h"
#include "testing/Deadline.h"
#include "testing/ProcessRun.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Orvo {
namespace {

// A later launch's arguments and what it may print (any of these).
struct LaunchStep {
    std::vector<std::string> arguments;
    std::vector<std::string> out;
};

using namespace std::chrono_literals;
using platform::process::ChildProcess;
using platform::testing::eventually;
using platform::testing::runQuietly;
using platform::testing::TemporaryFolder;

// One run of the program, its output kept.
class Launch : public platform::testing::ProcessRun {
  public:
    Launch(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
           const std::string& program = ORVO_PROGRAM)
        : ProcessRun(program, arguments, environment) {}
};

// A user's fresh folders and a library, and the environment of a launch on
// it: UI-test services over that library (no service, a sample recording),
// offscreen, on this program's bus or on none.
struct Desk {
    TemporaryFolder folder{"orvo-instance"};
    std::filesystem::path library = folder / "library";

    // `uiTest`: the UI-test services; otherwise a plain launch on the library.
    std::vector<std::string> environment(bool bus, bool uiTest = true) const {
        const auto runtime = folder / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        // A launch that cannot open the library falls back to a fresh one in
        // the temporary folder; it goes with the desk.
        const auto temporary = folder / "tmp";
        std::filesystem::create_directories(temporary);
        std::vector<std::string> env{
            "PATH=/usr/bin:/bin",
            "HOME=" + (folder / "home").string(),
            "XDG_CONFIG_HOME=" + (folder / "config").string(),
            "XDG_DATA_HOME=" + (folder / "data").string(),
            "XDG_CACHE_HOME=" + (folder / "cache").string(),
            "XDG_STATE_HOME=" + (folder / "state").string(),
            // Its own runtime folder, where no bus listens.
            "XDG_RUNTIME_DIR=" + runtime.string(),
            "TMPDIR=" + temporary.string(),
            "QT_QPA_PLATFORM=offscreen",
            "QT_QUICK_BACKEND=software",
            "LIBGL_ALWAYS_SOFTWARE=1",
            "ORVO_STORE_ROOT=" + library.string(),
            "ORVO_LOG_LEVEL=info",
        };
        if (uiTest) env.emplace_back("ORVO_UITEST=1");
        if (::geteuid() == 0) env.emplace_back("QTWEBENGINE_DISABLE_SANDBOX=1");
        if (bus) {
            const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            EXPECT_NE(address, nullptr) << "the tests run on a private session bus";
            if (address) env.emplace_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + address);
        }
        return env;
    }

    // A meeting that `launch` records, as far as the library tells: a
    // recovery would finish it.
    void recordInto(const Launch& launch) const {
        // Its library is open (and what needed recovery recovered) once it
        // has told its data mode.
        ASSERT_TRUE(eventually(
            [&] { return launch.err().find("data mode: ") != std::string::npos; }, 90s, 20ms))
            << launch.err();
        try {
            auto store = std::make_shared<OrvoStore::OrvoStore>(library);
            auto writer = OrvoStore::beginLiveMeeting(
                store, "m-live", "Standup", std::nullopt, "General", {"me"},
                OrvoStore::PrivacyState::localOnly, std::nullopt);
            writer.setDuration(24);
        } catch (const OrvoStore::StoreError& error) {
            FAIL() << error.message();
        }
    }

    void expectRecordingUntouched() const {
        auto store = std::make_shared<OrvoStore::OrvoStore>(library);
        const auto live = store->unfinishedMeetings();
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0].id, "m-live");
        EXPECT_EQ(live[0].durationSeconds, 24);
    }

    // Waits until `launch` holds the library and has said so.
    bool heldBy(const Launch& launch, std::chrono::milliseconds limit = 90s) const {
        return eventually(
                   [&] {
                       const auto holder = LibraryLock::holder(library);
                       return (holder && holder->pid == launch.pid()) || !launch.running();
                   },
                   limit, 20ms) &&
               launch.running();
    }
};

TEST(InstanceProcess, ALaterLaunchHandsItsActionToTheOrvoOfTheLibraryAndEnds) {
    Desk desk;
    Launch first({}, desk.environment(true));
    ASSERT_TRUE(desk.heldBy(first)) << first.err();
    const auto holder = LibraryLock::holder(desk.library);
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->busName.starts_with(":")) << holder->busName;
    desk.recordInto(first);

    const LaunchStep steps[] = {
        {{"--show"}, {""}},
        {{}, {""}},
        {{"--toggle-recording"}, {"Orvo is recording.\n"}},
        {{"--start-recording"}, {"Orvo is recording.\n"}},
        {{"--toggle-recording"}, {"Orvo is not recording.\n", "Orvo is saving the recording.\n"}},
        {{"--stop-recording"}, {"Orvo is not recording.\n"}},
        {{"--start-recording"}, {"Orvo is recording.\n"}},
        {{"--stop-recording"}, {"Orvo is not recording.\n", "Orvo is saving the recording.\n"}},
    };
    for (const LaunchStep& step : steps) {
        SCOPED_TRACE(step.arguments.empty() ? "(none)" : step.arguments.front());
        Launch later(step.arguments, desk.environment(true));
        EXPECT_EQ(later.end(), 0) << later.err();
        EXPECT_NE(std::find(step.out.begin(), step.out.end(), later.out()), step.out.end())
            << later.out();
        EXPECT_EQ(later.err().find("already running"), std::string::npos) << later.err();
        EXPECT_TRUE(first.running());
        // Still the first one's library.
        EXPECT_EQ(LibraryLock::holder(desk.library)->pid, first.pid());
    }
    // The first one did them, and none of the later ones recovered what it
    // records.
    EXPECT_NE(first.err().find("another launch asks for show"), std::string::npos) << first.err();
    EXPECT_NE(first.err().find("another launch asks for toggle-recording"), std::string::npos);
    desk.expectRecordingUntouched();

    first.terminate();
    EXPECT_EQ(first.end(), 0) << first.err();
    EXPECT_TRUE(LibraryLock::tryTake(desk.library));
}

TEST(InstanceProcess, WithoutABusALaterLaunchSaysOrvoRunsAndLeavesTheRecordingAlone) {
    Desk desk;
    Launch first({}, desk.environment(false));
    ASSERT_TRUE(desk.heldBy(first)) << first.err();
    EXPECT_EQ(LibraryLock::holder(desk.library)->busName, "");
    // A meeting the first one records; a recovery would finish it.
    desk.recordInto(first);
    for (const bool bus : {false, true}) {
        SCOPED_TRACE(bus ? "the later one has a bus" : "no bus at all");
        Launch later({"--toggle-recording"}, desk.environment(bus));
        EXPECT_EQ(later.end(), alreadyRunningStatus);
        EXPECT_EQ(later.out(), "");
        const std::string line =
            "Orvo is already running on this library (" + desk.library.string() + ", process " +
            std::to_string(first.pid()) + ") and cannot be asked to toggle-recording: ";
        const std::string said = later.err();
        EXPECT_TRUE(said.starts_with(line)) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    desk.expectRecordingUntouched();
    first.terminate();
    EXPECT_EQ(first.end(), 0) << first.err();
}

// A library that cannot be claimed (its folder a link to a folder that is
// gone, a file in its place): the first launch runs on a temporary library
// and says so, and the later ones, which cannot claim it either, hand their
// action to that one and open no window of their own.
TEST(InstanceProcess, ALaunchThatCannotClaimItsLibraryHandsOverToTheOrvoOnATemporaryOne) {
    struct Place {
        const char* name;
        void (*make)(const std::filesystem::path& library);
    };
    const Place places[] = {
        {"a link to a folder that is gone",
         [](const std::filesystem::path& library) {
             std::filesystem::create_directory_symlink(library.parent_path() / "gone", library);
         }},
        {"a file in its place",
         [](const std::filesystem::path& library) {
             platform::files::writeAtomically(library, "not a library");
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        Desk desk;
        place.make(desk.library);
        const auto claim = desk.folder / "runtime" / "orvo-temporary-library";
        Launch first({}, desk.environment(true));
        ASSERT_TRUE(eventually([&] { return first.err().find("data mode: ") != std::string::npos; },
                               90s, 20ms))
            << first.err();
        EXPECT_NE(first.err().find("local store unavailable, using an empty temporary one"),
                  std::string::npos)
            << first.err();

        const LaunchStep steps[] = {
            {{"--show"}, {""}},
            {{}, {""}},
            {{"--start-recording"}, {"Orvo is recording.\n"}},
            {{"--stop-recording"}, {"Orvo is not recording.\n", "Orvo is saving the recording.\n"}},
            {{"--toggle-recording"}, {"Orvo is recording.\n"}},
            {{"--toggle-recording"},
             {"Orvo is not recording.\n", "Orvo is saving the recording.\n"}},
        };
        for (const LaunchStep& step : steps) {
            SCOPED_TRACE(step.arguments.empty() ? "(none)" : step.arguments.front());
            Launch later(step.arguments, desk.environment(true));
            // A launch that runs on a temporary library of its own does not end.
            ASSERT_EQ(later.end(20s), 0) << later.err();
            EXPECT_NE(std::find(step.out.begin(), step.out.end(), later.out()), step.out.end())
                << later.out();
            // No model, no library and no window of its own.
            EXPECT_EQ(later.err().find("data mode: "), std::string::npos) << later.err();
            EXPECT_TRUE(first.running());
        }
        const auto holder = LibraryLock::holder(claim);
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->pid, first.pid());
        for (const char* action : {"show", "start-recording", "stop-recording", "toggle-recording"})
            EXPECT_NE(first.err().find(std::string("another launch asks for ") + action),
                      std::string::npos)
                << action << "\n"
                << first.err();

        // Without a bus to ask it on, a later launch says where Orvo runs.
        Launch unreachable({"--start-recording"}, desk.environment(false));
        EXPECT_EQ(unreachable.end(), alreadyRunningStatus);
        EXPECT_EQ(unreachable.out(), "");
        EXPECT_NE(unreachable.err().find(
                      "Orvo is already running on a temporary library (process " +
                      std::to_string(first.pid()) + ") and cannot be asked to start-recording: "),
                  std::string::npos)
            << unreachable.err();

        first.terminate();
        EXPECT_EQ(first.end(), 0) << first.err();
        EXPECT_TRUE(LibraryLock::tryTake(claim));
    }
}

// This program's application object, for the bus services it plays.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "Orvo_instance_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Waits for `launch` to end, answering the bus meanwhile.
std::optional<int> endServing(Launch& launch) {
    eventually(
        [&] {
            QCoreApplication::processEvents();
            return !launch.running();
        },
        60s, 5ms);
    return launch.end(1s);
}

// The bus side of an Orvo from before launches passed on their activation:
// the plain Activate(s) alone.
class EarlierInstance final : public QDBusVirtualObject {
  public:
    std::vector<std::string> asked;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.member() != QStringLiteral("Activate") ||
            message.signature() != QStringLiteral("s"))
            return false;
        asked.push_back(message.arguments().value(0).toString().toStdString());
        bus.send(message.createReply(QStringLiteral("idle")));
        return true;
    }
};

// A launch from the desktop's menu comes with the startup id (X11) and the
// activation token (Wayland) of its launcher, which only the Orvo it hands
// over to can use: that one's window is the one that comes forward.
TEST(InstanceProcess, ALaunchPassesItsActivationOnToTheOrvoItHandsOverTo) {
    application();
    Desk desk;
    auto lock = LibraryLock::tryTake(desk.library);
    ASSERT_TRUE(lock);
    InstanceService service;
    ASSERT_FALSE(service.connectionName().empty()) << "the tests run on a private session bus";
    std::vector<std::pair<InstanceAction, LaunchActivation>> asked;
    service.setHandler([&asked](InstanceAction action, const LaunchActivation& activation) {
        asked.emplace_back(action, activation);
        return InstanceState("idle");
    });
    lock->announce(service.connectionName());

    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        InstanceAction action;
        LaunchActivation activation;
    };
    const Case cases[] = {
        {{},
         {"DESKTOP_STARTUP_ID=launcher-7-host-orvo-0_TIME42", "XDG_ACTIVATION_TOKEN=token-1"},
         InstanceAction::show,
         {"launcher-7-host-orvo-0_TIME42", "token-1"}},
        {{"--start-recording"},
         {"DESKTOP_STARTUP_ID=launcher-8"},
         InstanceAction::startRecording,
         {"launcher-8", ""}},
        {{"--show"}, {"XDG_ACTIVATION_TOKEN=token-2"}, InstanceAction::show, {"", "token-2"}},
        {{"--show"}, {}, InstanceAction::show, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment.empty() ? "(none)" : c.environment.front());
        auto environment = desk.environment(true);
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        Launch later(c.arguments, environment);
        EXPECT_EQ(endServing(later), 0) << later.err();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().first, c.action);
        EXPECT_EQ(asked.back().second.startupId, c.activation.startupId);
        EXPECT_EQ(asked.back().second.activationToken, c.activation.activationToken);
        asked.clear();
    }
}

TEST(InstanceProcess, AnOrvoFromBeforeActivationsWerePassedOnIsStillAsked) {
    application();
    Desk desk;
    auto lock = LibraryLock::tryTake(desk.library);
    ASSERT_TRUE(lock);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("earlier"));
    ASSERT_TRUE(bus.isConnected()) << "the tests run on a private session bus";
    EarlierInstance earlier;
    ASSERT_TRUE(bus.registerVirtualObject(
        QString::fromUtf8(InstanceService::objectPath.data(), InstanceService::objectPath.size()),
        &earlier));
    lock->announce(bus.baseService().toStdString());

    auto environment = desk.environment(true);
    environment.emplace_back("DESKTOP_STARTUP_ID=launcher-9");
    environment.emplace_back("XDG_ACTIVATION_TOKEN=token-9");
    Launch later({"--show"}, environment);
    EXPECT_EQ(endServing(later), 0) << later.err();
    EXPECT_EQ(later.err().find("already running"), std::string::npos) << later.err();
    EXPECT_EQ(earlier.asked, std::vector<std::string>{"show"});
    bus.unregisterObject(
        QString::fromUtf8(InstanceService::objectPath.data(), InstanceService::objectPath.size()));
    QDBusConnection::disconnectFromBus(QStringLiteral("earlier"));
}

// A launch that stopped waiting for a busy Orvo (it gave up, or its user
// interrupted it) said that nothing was done, and has left the bus: what it
// asked for is not done later. A launch that still waits is answered.
TEST(InstanceProcess, AnActionWhoseLaunchNoLongerWaitsIsNotDone) {
    application();
    InstanceService service;
    ASSERT_FALSE(service.connectionName().empty()) << "the tests run on a private session bus";
    const auto qt = [](std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    };
    const auto ask = [&](const QString& caller, const char* action) {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, caller);
        EXPECT_TRUE(bus.isConnected());
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromStdString(service.connectionName()), qt(InstanceService::objectPath),
            qt(InstanceService::interfaceName), QStringLiteral("Activate"));
        call << QString::fromLatin1(action);
        return bus.asyncCall(call, 60000);
    };
    // Both calls reach the Orvo before it can answer, as while it starts.
    QDBusPendingCall gone = ask(QStringLiteral("gave-up"), "start-recording");
    QDBusPendingCall waiting = ask(QStringLiteral("waits"), "stop-recording");
    const auto spin = [](std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents();
    };
    spin(300ms);
    QDBusConnection::disconnectFromBus(QStringLiteral("gave-up"));
    spin(100ms);
    std::vector<InstanceAction> done;
    service.setHandler([&](InstanceAction action, const LaunchActivation&) {
        done.push_back(action);
        return InstanceState("idle");
    });
    eventually(
        [&] {
            QCoreApplication::processEvents();
            return waiting.isFinished();
        },
        10s, 5ms);
    EXPECT_EQ(done, std::vector<InstanceAction>{InstanceAction::stopRecording});
    EXPECT_FALSE(waiting.isError()) << waiting.error().message().toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("waits"));
}

// Speech after a second of quiet, over and over for half a minute.
std::filesystem::path spokenLoop(const std::filesystem::path& folder, const std::string& name,
                                 const std::string& text) {
    const auto voice = folder / (name + "-voice.wav");
    const auto once = folder / (name + "-once.wav");
    const auto loop = folder / (name + ".wav");
    EXPECT_EQ(runQuietly({"espeak-ng", "-w", voice.string(), "--", text}), 0);
    EXPECT_EQ(runQuietly({"ffmpeg", "-loglevel", "error", "-i", voice.string(), "-af",
                          "adelay=1000:all=1", once.string()}),
              0);
    EXPECT_EQ(runQuietly({"ffmpeg", "-loglevel", "error", "-stream_loop", "10", "-i", once.string(),
                          loop.string()}),
              0);
    return loop;
}

// The number of lines the recorder last said it shows; -1 before any.
int linesShown(const std::string& said) {
    int shown = -1;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("lines ")) shown = std::stoi(line.substr(6));
    return shown;
}

TEST(InstanceProcess, ALaterOrvoHandsOverToARealRecordingOfItsLibraryAndLeavesItWhole) {
    Desk desk;
    platform::pulse::PrivateSoundServer server(
        {"module-null-sink sink_name=call_sink", "module-null-sink sink_name=mic_sink",
         "module-remap-source source_name=mic master=mic_sink.monitor"});
    server.run({"pactl", "set-default-sink", "call_sink"});
    server.run({"pactl", "set-default-source", "mic"});
    const auto mine = spokenLoop(desk.folder.path(), "mine", "Shall we look at the roadmap first?");
    const auto theirs = spokenLoop(desk.folder.path(), "theirs", "Sure, I have the slides open.");

    Launch recording({desk.library.string(), server.server(), (desk.folder / "models").string()},
                     desk.environment(true), ORVO_INSTANCE_RECORDER);
    ASSERT_TRUE(desk.heldBy(recording, 30s)) << recording.err();
    ASSERT_TRUE(eventually([&] { return recording.out().find("started\n") != std::string::npos; },
                           30s, 20ms))
        << recording.err();
    const pid_t mic =
        server.spawn({"paplay", "--latency-msec=20", "--device=mic_sink", mine.string()});
    const pid_t call =
        server.spawn({"paplay", "--latency-msec=20", "--device=call_sink", theirs.string()});
    ASSERT_TRUE(eventually([&] { return linesShown(recording.out()) >= 2; }, 40s, 20ms))
        << recording.out() << recording.err();
    std::string meetingID;
    {
        auto store = std::make_shared<OrvoStore::OrvoStore>(desk.library);
        const auto live = store->unfinishedMeetings();
        ASSERT_EQ(live.size(), 1u);
        meetingID = live[0].id;
    }

    // A plain launch on the library asks the recording's process and ends;
    // what it records is still recording.
    Launch later({"--start-recording"}, desk.environment(true, false));
    EXPECT_EQ(later.end(), 0) << later.err();
    EXPECT_EQ(later.out(), "Orvo is recording.\n");
    EXPECT_EQ(later.err().find("interrupted recording"), std::string::npos) << later.err();
    EXPECT_NE(recording.out().find("asked start-recording\n"), std::string::npos);
    {
        auto store = std::make_shared<OrvoStore::OrvoStore>(desk.library);
        const auto live = store->unfinishedMeetings();
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0].id, meetingID);
    }

    // It records on, and another launch stops it.
    const int before = linesShown(recording.out());
    EXPECT_TRUE(eventually([&] { return linesShown(recording.out()) > before; }, 30s, 20ms));
    Launch stop({"--stop-recording"}, desk.environment(true, false));
    EXPECT_EQ(stop.end(), 0) << stop.err();
    EXPECT_EQ(stop.out(), "Orvo is saving the recording.\n");
    ASSERT_TRUE(
        eventually([&] { return recording.out().find("closed ") != std::string::npos; }, 60s, 20ms))
        << recording.out() << recording.err();
    const auto said = recording.out();
    const int shown = std::stoi(said.substr(said.find("closed ") + 7));
    recording.terminate();
    recording.end();
    ::kill(mic, SIGKILL);
    ::kill(call, SIGKILL);
    platform::pulse::PrivateSoundServer::wait(mic);
    platform::pulse::PrivateSoundServer::wait(call);

    // Every line it showed is in the library, and the rows tell the files'
    // own length.
    auto store = std::make_shared<OrvoStore::OrvoStore>(desk.library);
    const auto meeting = store->meeting(meetingID);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->lifecycle, OrvoStore::MeetingLifecycle::finished);
    EXPECT_GT(shown, before);
    EXPECT_EQ(store->lineCount(meetingID), shown);
    const auto files = store->audioFiles(meetingID, false);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.relativePath);
        const auto path = store->audioURL(file);
        EXPECT_EQ(file.byteSize, static_cast<std::int64_t>(std::filesystem::file_size(path)));
        platform::media::AudioFileReader reader(path);
        const double decoded =
            static_cast<double>(reader.decodedFrameCount()) / reader.sampleRate();
        EXPECT_NEAR(file.durationSeconds, decoded, 0.2);
        EXPECT_NEAR(decoded, static_cast<double>(meeting->durationSeconds), 1.5);
    }
    EXPECT_TRUE(store->unfinishedMeetings().empty());
}

// A computer where no sound server answers: a start asked of the Orvo that
// runs does not happen, and the launch that asked fails with the reason the
// app's toast gives.
TEST(InstanceProcess, WithoutASoundServerARecordingAskedForFailsWithTheReason) {
    Desk desk;
    auto environment = desk.environment(true, false);
    environment.emplace_back("PULSE_SERVER=unix:" + (desk.folder / "no-server").string());
    Launch first({}, environment);
    ASSERT_TRUE(desk.heldBy(first)) << first.err();
    for (const char* action : {"--toggle-recording", "--start-recording"}) {
        SCOPED_TRACE(action);
        Launch later({action}, environment);
        EXPECT_EQ(later.end(), 1) << later.err();
        EXPECT_EQ(later.out(), "");
        EXPECT_TRUE(later.err().starts_with("Orvo can't record: no sound server answers ("))
            << later.err();
        EXPECT_TRUE(later.err().ends_with("then start again.\n")) << later.err();
        EXPECT_EQ(later.err().find("already running"), std::string::npos) << later.err();
        EXPECT_TRUE(first.running());
    }
    EXPECT_NE(first.err().find("toggle-recording refused"), std::string::npos) << first.err();
    {
        auto store = std::make_shared<OrvoStore::OrvoStore>(desk.library);
        EXPECT_TRUE(store->unfinishedMeetings().empty());
    }
    first.terminate();
    EXPECT_EQ(first.end(), 0) << first.err();
}

TEST(InstanceProcess, TheKernelLetsGoOfAKilledOrvosLibrary) {
    Desk desk;
    Launch first({}, desk.environment(true));
    ASSERT_TRUE(desk.heldBy(first)) << first.err();
    first.kill();
    ASSERT_TRUE(first.end());
    // The next one owns it, and does its own action.
    Launch next({"--start-recording"}, desk.environment(true));
    ASSERT_TRUE(desk.heldBy(next)) << next.err();
    Launch later({"--toggle-recording"}, desk.environment(true));
    EXPECT_EQ(later.end(), 0) << later.err();
    const std::string said = later.out();
    EXPECT_TRUE(said == "Orvo is not recording.\n" || said == "Orvo is saving the recording.\n")
        << said;
    next.terminate();
    EXPECT_EQ(next.end(), 0) << next.err();
}

TEST(InstanceProcess, AnUnknownOptionIsAUsageErrorBeforeAnyDisplay) {
    Desk desk;
    // No display of any kind, and no platform to fall back on.
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + (desk.folder / "home").string(),
                                 "XDG_RUNTIME_DIR=" + (desk.folder / "runtime").string()};
    std::filesystem::create_directories(desk.folder / "runtime");
    Launch bogus({"--bogus"}, env);
    EXPECT_EQ(bogus.end(), 2);
    EXPECT_EQ(bogus.out(), "");
    EXPECT_TRUE(bogus.err().starts_with("orvo: unknown option \"--bogus\"\n\nUsage: orvo"))
        << bogus.err();
    EXPECT_FALSE(std::filesystem::exists(desk.folder / "home"));

    Launch help({"--help"}, env);
    EXPECT_EQ(help.end(), 0);
    for (const char* text :
         {"Usage: orvo", "--login-item", "--toggle-recording", "ORVO_SAMPLE", "ORVO_STORE_ROOT"})
        EXPECT_NE(help.out().find(text), std::string::npos) << text;
    EXPECT_EQ(help.err(), "");
}

// FFmpeg's filter library and the seventy libraries it brings are opened
// when a filter is first built: a start that needs none (this one, a hand-
// over, a window without playback at another speed) does not load them.
TEST(InstanceProcess, TheProgramStartsWithoutLoadingTheFilterLibrary) {
    // The dynamic loader lists what the program needs and runs nothing.
    Launch loaded({}, {"PATH=/usr/bin:/bin", "LD_TRACE_LOADED_OBJECTS=1"});
    EXPECT_EQ(loaded.end(), 0) << loaded.err();
    EXPECT_NE(loaded.out().find("libQt6Core.so"), std::string::npos) << loaded.out();
    EXPECT_EQ(loaded.out().find("libavfilter.so"), std::string::npos) << loaded.out();
}

}  // namespace
}  // namespace Orvo
