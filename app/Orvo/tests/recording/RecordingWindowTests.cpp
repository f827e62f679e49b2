// The real orvo program as a new user meets it on a computer of its own: a
// build without a service, fresh folders, a window on the virtual X server
// this program runs under (with a window manager), a private sound server
// whose two null sinks stand for the call and the microphone, and a folder
// of speech model files. The onboarding's model step takes the folder
// through Qt's folder dialog, driven by keys with xdotool; recordings are
// started and stopped through the program's own desktop actions (a later
// launch hands them to the running one over the session bus this program
// runs on) or the home screen's Start, while spoken text plays into both
// sinks; what came of it is read from the library. Without the models the
// whole app is used (its screens, Settings, the palette, the banner that
// offers the models) and a recording keeps its audio and waits; the models
// taken at the next launch make its transcript. The synthetic recognizer
// writes one known line for every stretch of speech, which is checked on its
// own first.

#include "SyntheticSpeechModels.h"

#include "Desktop/testing/StartupListener.h"
#include "Media/AudioFileReader.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoSpeech/Qwen3Transcriber.h"
#include "OrvoSpeech/RecognizerOutputFilters.h"
#include "OrvoStore/OrvoStore.h"
#include "Process/ChildProcess.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "Qwen3ASR/ASRModelSize.h"
#include "Qwen3ASR/Qwen3ASRModel.h"
#include "testing/Command.h"
#include "testing/Deadline.h"
#include "testing/ProcessRun.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Orvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::process::ChildProcess;
using platform::testing::eventually;
using platform::testing::TemporaryFolder;
namespace Models = OrvoCapture::SpeechModels;

// A program on PATH, as an absolute path; empty when there is none.
std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// A program run to its end with its standard output kept.
using Run = platform::testing::ProcessRun;

// The process's display, window manager, sound server, spoken text and
// model folder, made once for every test.
struct Desktop {
    TemporaryFolder folder{"orvo-recording"};
    std::unique_ptr<platform::pulse::PrivateSoundServer> sound;
    std::unique_ptr<Run> windowManager;
    fs::path models = folder / "speech-models";
    fs::path callVoice = folder / "call.wav";
    fs::path micVoice = folder / "mic.wav";

    Desktop() {
        sound = std::make_unique<platform::pulse::PrivateSoundServer>(std::vector<std::string>{
            "module-null-sink sink_name=call_sink", "module-null-sink sink_name=mic_sink",
            "module-remap-source source_name=mic master=mic_sink.monitor"});
        EXPECT_EQ(sound->run({"pactl", "set-default-sink", "call_sink"}), 0);
        EXPECT_EQ(sound->run({"pactl", "set-default-source", "mic"}), 0);
        windowManager = std::make_unique<Run>(
            onPath("openbox"), std::vector<std::string>{"--config-file", "/dev/null"}, base());
        // About ten seconds of speech each, in two voices: enough for the
        // live pass and the final one to cut both tracks into lines, while
        // the final pass over full-size networks stays within a few minutes
        // on two cores.
        speak(callVoice, "en-us",
              "Good morning everyone, thanks for joining the weekly planning call. Today we look "
              "at the release schedule and the open bugs in the importer. Maria will start with "
              "the schedule.");
        speak(micVoice, "en-gb",
              "Thanks. The release is still planned for the second week of March. Two features "
              "are finished and in testing, and the translations arrive on Friday.");
        Orvo::testing::writeSyntheticSpeechModels(models);
    }

    ~Desktop() {
        if (windowManager) windowManager->kill();
    }

    void speak(const fs::path& file, const std::string& voice, const std::string& text) const {
        ASSERT_EQ(platform::testing::runQuietly(
                      {"espeak-ng", "-v", voice, "-s", "150", "-w", file.string(), "--", text}),
                  0);
    }

    // What every program here starts with.
    std::vector<std::string> base() const {
        std::vector<std::string> env{"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TZ=UTC"};
        for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"})
            if (const char* value = std::getenv(name))
                env.emplace_back(std::string(name) + "=" + value);
        return env;
    }
};

// Made by the first test that needs it; gone with the test program, so
// that no daemon, window manager or model folder outlives it.
std::unique_ptr<Desktop>& sharedDesktop() {
    static std::unique_ptr<Desktop> shared;
    return shared;
}

Desktop& desktop() {
    auto& shared = sharedDesktop();
    if (!shared) shared = std::make_unique<Desktop>();
    return *shared;
}

class DesktopEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { sharedDesktop().reset(); }
};

const auto* const desktopEnvironment = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

// A user's fresh folders, and orvo's launches on them.
struct User {
    TemporaryFolder folder{"orvo-user"};
    fs::path library = folder / "data" / "Orvo";

    User() {
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        fs::create_directories(folder / "home");
    }

    std::vector<std::string> environment() const {
        auto env = desktop().base();
        const std::vector<std::string> own{
            "HOME=" + (folder / "home").string(),
            "XDG_CONFIG_HOME=" + (folder / "config").string(),
            "XDG_DATA_HOME=" + (folder / "data").string(),
            "XDG_CACHE_HOME=" + (folder / "cache").string(),
            "XDG_STATE_HOME=" + (folder / "state").string(),
            "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
            "PULSE_SERVER=" + desktop().sound->server(),
            "QT_QPA_PLATFORM=xcb",
            "QT_QUICK_BACKEND=software",
            "LIBGL_ALWAYS_SOFTWARE=1",
            "QT_ENABLE_HIGHDPI_SCALING=0",
            "QT_SCALE_FACTOR=1",
            "ORVO_WINDOW_SIZE=1280x860",
            "ORVO_LOG_LEVEL=info",
        };
        env.insert(env.end(), own.begin(), own.end());
        if (::geteuid() == 0) env.emplace_back("QTWEBENGINE_DISABLE_SANDBOX=1");
        return env;
    }

    // The speech model cache of this user's launches.
    fs::path modelCache() const {
        // The user's cache folder is XDG_CACHE_HOME.
        return Models::cacheDirectory({{"QWEN3_CACHE_DIR", (folder / "cache").string()}});
    }
    bool modelsInstalled() const {
        auto models = Models::capture(OrvoUI::Model::SpeakerEngine::unified,
                                      OrvoCapture::DiarizerMode::hybrid);
        return Models::missing(models, modelCache()).empty();
    }
};

// One launch of the program on a user's folders, and what it is shown doing.
class App {
  public:
    explicit App(const User& user) : user_(user), run_(ORVO_PROGRAM, {}, user.environment()) {}
    ~App() {
        if (run_.running()) run_.kill();
    }

    std::string log() const { return run_.err(); }

    // The screens the root view showed in its last frame that was logged
    // (a finished recording's meeting shows over the live screen it came
    // from), and "banner.missingModels" while that notice shows: the "root
    // view shows" lines of one pass, stamped within a few milliseconds of
    // the last one.
    std::set<std::string> shownScreens() const {
        static const std::regex shown(
            "^[0-9-]+ ([0-9]+):([0-9]+):([0-9]+)\\.([0-9]+) .*root view shows "
            "(?:screen\\.)?([A-Za-z]+|banner\\.[A-Za-z]+)$");
        std::set<std::string> names;
        long last = -1000;
        std::stringstream lines(log());
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (!std::regex_match(line, m, shown)) continue;
            const long at =
                ((std::stol(m[1]) * 60 + std::stol(m[2])) * 60 + std::stol(m[3])) * 1000 +
                std::stol(m[4]);
            if (at - last > 50) names.clear();
            last = at;
            names.insert(m[5]);
        }
        return names;
    }
    bool shows(const std::string& name) const { return shownScreens().contains(name); }
    bool awaitScreen(const std::string& name, std::chrono::milliseconds limit = 90s) const {
        return eventually([&] { return shows(name) || !run_.running(); }, limit, 50ms) &&
               shows(name);
    }

    // The main window, once it is shown.
    std::string window() {
        if (!window_.empty()) return window_;
        eventually(
            [&] {
                Run search(onPath("xdotool"), {"search", "--onlyvisible", "--name", "^Orvo$"},
                           desktop().base());
                search.end();
                std::stringstream ids(search.out());
                ids >> window_;
                return !window_.empty() || !run_.running();
            },
            60s, 200ms);
        return window_;
    }

    void xdotool(std::vector<std::string> arguments) const {
        Run tool(onPath("xdotool"), arguments, desktop().base());
        EXPECT_EQ(tool.end(), 0) << tool.err();
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> arguments{"key", "--clearmodifiers", "--window", window()};
        arguments.insert(arguments.end(), names.begin(), names.end());
        xdotool(arguments);
        std::this_thread::sleep_for(400ms);
    }

    // From the onboarding's first page, Return twice to its model step,
    // then its "Use models from a folder…" (the second stop from the page's
    // first focus). Without a desktop portal that opens Qt's folder dialog,
    // whose field takes the folder's path and Return: the folder typed is
    // the one taken, whatever its list shows.
    void importModels(const fs::path& folder) {
        xdotool({"windowactivate", "--sync", window()});
        // Each advance takes half a second, in which a key is not taken.
        for (int page = 0; page < 2; ++page) {
            keys({"Return"});
            std::this_thread::sleep_for(1s);
        }
        keys({"Tab"});
        keys({"Tab"});
        keys({"space"});
        std::this_thread::sleep_for(1s);
        // The dialog has the keyboard.
        xdotool({"type", "--delay", "20", folder.string()});
        xdotool({"key", "Return"});
    }
    // A click at a point of the window's content.
    void click(int x, int y) {
        xdotool({"mousemove", "--window", window(), std::to_string(x), std::to_string(y)});
        xdotool({"click", "1"});
    }

    // A desktop action of a later launch, handed to this one; `extra`
    // joins the launch's environment.
    std::string action(const std::string& name, const std::vector<std::string>& extra = {}) const {
        auto environment = user_.environment();
        environment.insert(environment.end(), extra.begin(), extra.end());
        Run later(ORVO_PROGRAM, {name}, environment);
        EXPECT_EQ(later.end(), 0) << later.err();
        return later.out();
    }

    bool running() const { return run_.running(); }
    std::optional<int> quit() {
        run_.terminate();
        return run_.end();
    }

  private:
    const User& user_;
    Run run_;
    std::string window_;
};

double fileSeconds(const fs::path& file) {
    platform::media::AudioFileReader reader(file);
    return static_cast<double>(reader.decodedFrameCount()) / reader.sampleRate();
}

// The program's desktop action that starts a recording. With the models
// just taken the recording starts once they are loaded, or at once when a
// shortage of memory frees them before that (it then loads its own before
// its devices start): one Start is always enough.
void startByAction(App& app) {
    const std::string start = app.action("--start-recording");
    EXPECT_TRUE(start == "Orvo is recording.\n" ||
                start == "Orvo starts recording once its speech models are ready.\n")
        << start;
}

// Both voices played into their sinks from start to end, between Start and
// Stop; answers the seconds between the two.
double recordBothVoices(App& app, const std::function<void(App&)>& start = startByAction,
                        const std::function<void(const App&)>& whileLive = {}) {
    start(app);
    EXPECT_TRUE(app.awaitScreen("live", 180s)) << app.log();
    if (whileLive) whileLive(app);
    EXPECT_TRUE(eventually(
        [&] {
            const std::string log = app.log();
            return (log.find("Microphone started") != std::string::npos &&
                    log.find("System audio tap started") != std::string::npos) ||
                   !app.running();
        },
        120s, 100ms))
        << app.log();
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    const Desktop& d = desktop();
    const pid_t call = d.sound->spawn({"paplay", "--device=call_sink", d.callVoice.string()});
    const pid_t mic = d.sound->spawn({"paplay", "--device=mic_sink", d.micVoice.string()});
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(call), 0);
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(mic), 0);
    std::this_thread::sleep_for(1s);
    const std::string stopped = app.action("--stop-recording");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(stopped == "Orvo is saving the recording.\n" ||
                stopped == "Orvo is not recording.\n")
        << stopped;
    return seconds;
}

// After Stop the window lands on the meeting, with or without its
// transcript, and stays there: no gate, no setup screen comes over it. The
// meeting opens once its final pass is done, which on two busy cores takes
// minutes.
void expectMeetingShown(const App& app) {
    EXPECT_TRUE(app.awaitScreen("detail", 400s)) << app.log();
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(app.shows("detail")) << app.log();
    EXPECT_FALSE(app.shows("onboarding")) << app.log();
    EXPECT_FALSE(app.shows("accountGate")) << app.log();
}

// The one finished meeting of the library, with a track file of about the
// recording's length for each side.
std::string expectOneMeetingWithBothTracks(const User& user, double seconds) {
    OrvoStore::OrvoStore store(user.library);
    const auto meetings = store.meetings();
    EXPECT_EQ(meetings.size(), 1u);
    EXPECT_TRUE(store.unfinishedMeetings().empty());
    if (meetings.empty()) return {};
    const auto files = store.audioFiles(meetings[0].id, false);
    EXPECT_EQ(files.size(), 2u);
    std::set<OrvoUI::Model::Track> tracks;
    for (const auto& file : files) {
        tracks.insert(file.track);
        const double length = fileSeconds(store.audioURL(file));
        // The devices say they started a moment after they did; the audio
        // ends at Stop.
        EXPECT_GT(length, seconds - 4) << file.relativePath;
        EXPECT_LT(length, seconds + 3) << file.relativePath;
    }
    EXPECT_EQ(tracks.size(), 2u);
    return meetings[0].id;
}

// A recording made without its models is saved at once, with nothing left
// to finish.
bool oneMeetingSaved(const User& user) {
    return eventually(
        [&] {
            OrvoStore::OrvoStore store(user.library);
            return store.meetings().size() == 1 && store.unfinishedMeetings().empty();
        },
        60s, 500ms);
}

// What the recognizer made of the meeting's audio: lines of both tracks,
// each the synthetic recognizer's one line, none of them cut at the token
// budget.
void expectRecognizerLines(const App& app, OrvoStore::OrvoStore& store,
                           const std::string& meetingID) {
    EXPECT_EQ(app.log().find("Transcription stopped at its budget of"), std::string::npos)
        << app.log();
    const auto lines = store.lines(meetingID);
    EXPECT_FALSE(lines.empty()) << app.log();
    std::set<OrvoUI::Model::Track> tracks;
    for (const auto& line : lines) {
        tracks.insert(line.track);
        EXPECT_EQ(line.text, Orvo::testing::syntheticRecognizerLine);
    }
    EXPECT_EQ(tracks.size(), 2u) << lines.size() << " lines";
}

// The synthetic recognizer as the app loads it, on a second of speech, a
// second of silence in a named language and a long stretch of speech with
// a glossary (decoded with n-gram blocking): its line, then the end token,
// and the output filter keeps the line whole.
TEST(SyntheticRecognizer, WritesItsLineAndEndsWhateverItHears) {
    const std::string id = Models::asr().id;
    const auto size = Qwen3ASR::ASRModelSizes::detect(id);
    const auto model = Qwen3ASR::Qwen3ASRModel::loadFromFolder(
        desktop().models / id, size, Qwen3ASR::ASRModelSizes::audioConfig(size),
        Qwen3ASR::ASRModelSizes::textConfig(size, Qwen3ASR::ASRModelSizes::detectBits(id)));
    platform::media::AudioFileReader reader(desktop().micVoice);
    const int rate = reader.sampleRate();
    const std::vector<float> speech = reader.readAll().at(0);
    const auto seconds = [&](double length) {
        return std::vector<float>(
            speech.begin(),
            speech.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(length * rate),
                                                      static_cast<std::ptrdiff_t>(speech.size())));
    };
    struct Case {
        const char* name;
        std::vector<float> audio;
        std::optional<std::string> language;
        std::optional<std::string> glossary;
    };
    const std::vector<Case> cases{
        {"a second of speech", seconds(1), std::nullopt, std::nullopt},
        {"a second of silence", std::vector<float>(static_cast<std::size_t>(rate)), "English",
         std::nullopt},
        {"a long stretch with a glossary", seconds(17), std::nullopt, "Maria, Tom, importer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qwen3ASR::Qwen3DecodingOptions options;
        options.language = c.language;
        options.context = c.glossary;
        options.maxTokens = OrvoSpeech::Qwen3Transcriber::tokenBudget(
            c.audio.size() * 16000 / static_cast<std::size_t>(rate));
        const auto result = model->transcribeReporting(c.audio, rate, options, {});
        EXPECT_EQ(result.text, Orvo::testing::syntheticRecognizerLine);
        EXPECT_EQ(result.generatedTokens, 3);
        EXPECT_FALSE(result.reachedMaxTokens);
        EXPECT_EQ(OrvoSpeech::QwenOutputFilter::clean(result.text, c.glossary),
                  Orvo::testing::syntheticRecognizerLine);
    }
}

// The meeting is off the queue: its transcript was made and saved (a
// failure would leave it waiting).
bool transcribed(const User& user, const std::string& meetingID) {
    OrvoStore::OrvoStore store(user.library);
    const auto queued = store.queuedTranscriptions();
    return std::find(queued.begin(), queued.end(), meetingID) == queued.end();
}

TEST(RecordingWindow, ModelsTakenFromAFolderThenAMeetingRecordedWithBothTracksAndItsLines) {
    desktop();
    User user;
    App app(user);
    ASSERT_TRUE(app.awaitScreen("onboarding")) << app.log();
    ASSERT_FALSE(app.window().empty());
    app.importModels(desktop().models);
    ASSERT_TRUE(eventually([&] { return user.modelsInstalled(); }, 120s, 200ms)) << app.log();
    const double seconds = recordBothVoices(app);
    expectMeetingShown(app);
    // Saved once the final pass over the whole recording is done.
    ASSERT_TRUE(
        eventually([&] { return app.log().find("live meeting finished: ") != std::string::npos; },
                   400s, 500ms))
        << app.log();
    const std::string id = expectOneMeetingWithBothTracks(user, seconds);
    OrvoStore::OrvoStore store(user.library);
    EXPECT_TRUE(store.queuedTranscriptions().empty()) << "recorded with its models";
    expectRecognizerLines(app, store, id);
    // After the recording the models load again for the next one; the quit
    // comes once they are ready, as a quit while they load is another case.
    const std::size_t finished = app.log().find("live meeting finished: ");
    EXPECT_TRUE(eventually(
        [&] {
            return app.log().find("speech models ready in", finished) != std::string::npos ||
                   !app.running();
        },
        180s, 200ms))
        << app.log();
    EXPECT_EQ(app.quit(), 0) << app.log();
}

TEST(RecordingWindow, WithoutModelsTheAudioIsKeptAndTranscribedOnceTheFolderIsTaken) {
    desktop();
    User user;
    std::string id;
    {
        App app(user);
        ASSERT_TRUE(app.awaitScreen("onboarding")) << app.log();
        const double seconds = recordBothVoices(app);
        expectMeetingShown(app);
        ASSERT_TRUE(oneMeetingSaved(user));
        id = expectOneMeetingWithBothTracks(user, seconds);
        OrvoStore::OrvoStore store(user.library);
        EXPECT_EQ(store.queuedTranscriptions(), std::vector<std::string>{id});
        EXPECT_TRUE(store.lines(id).empty());
        EXPECT_EQ(app.quit(), 0) << app.log();
    }
    // The next launch offers the models again on its first run's model
    // step; once they are taken, the waiting meeting gets its transcript.
    App app(user);
    ASSERT_TRUE(app.awaitScreen("onboarding")) << app.log();
    app.importModels(desktop().models);
    ASSERT_TRUE(eventually([&] { return user.modelsInstalled(); }, 120s, 200ms)) << app.log();
    ASSERT_TRUE(eventually([&] { return transcribed(user, id); }, 400s, 500ms)) << app.log();
    OrvoStore::OrvoStore store(user.library);
    expectRecognizerLines(app, store, id);
    EXPECT_EQ(app.quit(), 0) << app.log();
}

// A new user without the models, offline: past the first run's model step
// the app opens on Home with the banner that offers them; its screens,
// Settings and the palette answer their keys; a meeting started with Home's
// Start keeps its audio, the live screen shows the banner too, and the
// meeting stays in the library, reachable again after another screen.
// A later launch from the desktop's menu comes with its launcher's startup
// id, and the launcher shows it as busy until the Orvo it hands over to
// ends it: the window that comes forward is named for it, and an action
// that brings no window forward ends it all the same.
TEST(RecordingWindow, ALaunchFromTheDesktopsMenuEndsOnceTheRunningOrvoHasIt) {
    desktop();
    User user;
    App app(user);
    ASSERT_TRUE(app.awaitScreen("onboarding")) << app.log();
    const std::string window = app.window();
    ASSERT_FALSE(window.empty());
    platform::desktop::testing::StartupListener launcher;
    ASSERT_TRUE(launcher.connected());
    EXPECT_EQ(app.action("--show", {"DESKTOP_STARTUP_ID=menu-launch-1"}), "");
    EXPECT_TRUE(launcher.hears("remove: ID=menu-launch-1")) << app.log();
    EXPECT_EQ(launcher.windowStartupId(std::stoul(window)), "menu-launch-1");
    EXPECT_EQ(app.action("--stop-recording", {"DESKTOP_STARTUP_ID=menu-launch-2"}),
              "Orvo is not recording.\n");
    EXPECT_TRUE(launcher.hears("remove: ID=menu-launch-2")) << app.log();
    EXPECT_EQ(app.quit(), 0) << app.log();
}

TEST(RecordingWindow, WithoutModelsTheWholeAppWorksAndAMeetingFromHomeStaysInTheLibrary) {
    desktop();
    User user;
    App app(user);
    ASSERT_TRUE(app.awaitScreen("onboarding")) << app.log();
    ASSERT_FALSE(app.window().empty());
    app.xdotool({"windowactivate", "--sync", app.window()});
    // To the model step, which holds nothing back, and on to Home.
    app.keys({"Return"});
    app.keys({"Return"});
    EXPECT_TRUE(app.shows("onboarding")) << app.log();
    app.keys({"ctrl+1"});
    ASSERT_TRUE(app.awaitScreen("home", 30s)) << app.log();
    EXPECT_TRUE(app.shows("banner.missingModels")) << app.log();
    EXPECT_FALSE(app.shows("accountGate")) << app.log();

    const auto keys = [&app](std::vector<std::string> names) {
        return [&app, names] { app.keys(names); };
    };
    struct Step {
        std::function<void()> act;
        const char* screen;
    };
    const std::vector<Step> steps = {
        {keys({"ctrl+2"}), "meetings"},
        {keys({"ctrl+comma"}), "settings"},
        {keys({"ctrl+3"}), "actions"},
        {keys({"ctrl+1"}), "home"},
        // The palette finds a screen by its name.
        {[&app] {
             app.keys({"ctrl+k"});
             app.xdotool({"type", "--window", app.window(), "--delay", "30", "Templates"});
             app.keys({"Return"});
         },
         "templates"},
        {keys({"ctrl+1"}), "home"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.screen);
        step.act();
        EXPECT_TRUE(app.awaitScreen(step.screen, 20s)) << app.log();
    }
    EXPECT_TRUE(app.shows("banner.missingModels")) << app.log();

    // Home's "Start recording", in the middle of the empty library's page
    // under the banner, in a window of 1280x860; the live screen keeps the
    // banner.
    const double seconds = recordBothVoices(
        app, [](App& shown) { shown.click(750, 552); },
        [](const App& shown) { EXPECT_TRUE(shown.shows("banner.missingModels")) << shown.log(); });
    expectMeetingShown(app);
    ASSERT_TRUE(oneMeetingSaved(user));
    const std::string id = expectOneMeetingWithBothTracks(user, seconds);
    {
        OrvoStore::OrvoStore store(user.library);
        EXPECT_EQ(store.queuedTranscriptions(), std::vector<std::string>{id});
    }
    // Away to the library and back: the meeting is there, nothing covers it.
    app.keys({"ctrl+2"});
    EXPECT_TRUE(app.awaitScreen("meetings", 20s)) << app.log();
    app.keys({"alt+Left"});
    EXPECT_TRUE(app.awaitScreen("detail", 20s)) << app.log();
    EXPECT_FALSE(app.shows("accountGate")) << app.log();
    EXPECT_EQ(app.quit(), 0) << app.log();
}

}  // namespace
}  // namespace Orvo
