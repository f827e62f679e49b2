#include "PulseAudio/PrivateSoundServer.h"

#include "Files/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <thread>

extern char** environ;

namespace platform::pulse {

namespace fs = std::filesystem;

namespace {

// The caller's environment with the server's folder and address put first.
std::vector<std::string> environmentFor(const fs::path& runtime) {
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime.string(),
                                 "PULSE_SERVER=unix:" + (runtime / "pulse/native").string(),
                                 "PULSE_RUNTIME_PATH=" + (runtime / "pulse").string()};
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.starts_with("XDG_RUNTIME_DIR=") || entry.starts_with("PULSE_SERVER=") ||
            entry.starts_with("PULSE_RUNTIME_PATH=")) {
            continue;
        }
        env.push_back(entry);
    }
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

constexpr const char* folderPrefix = "orvo-pulse-";
constexpr const char* ownerFile = "owner";

bool alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

pid_t pidIn(const fs::path& file) {
    std::ifstream in(file);
    long pid = 0;
    return (in >> pid) && pid > 0 ? static_cast<pid_t>(pid) : -1;
}

// The daemons a server runs, as the kernel names their processes.
constexpr std::array<std::string_view, 4> daemonNames{"pulseaudio", "pipewire", "pipewire-pulse",
                                                      "wireplumber"};
constexpr const char* daemonsFile = "daemons";

bool isSoundServer(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    return std::getline(comm, name) &&
           std::find(daemonNames.begin(), daemonNames.end(), name) != daemonNames.end();
}

std::vector<pid_t> pidsIn(const fs::path& file) {
    std::ifstream in(file);
    std::vector<pid_t> pids;
    for (long pid = 0; in >> pid;) {
        if (pid > 0) pids.push_back(static_cast<pid_t>(pid));
    }
    return pids;
}

// Folders of servers whose owning process has gone: their daemon, should it
// still run, is ended by its recorded pid, and the folder removed. A folder
// without an owner yet belongs to a server being started.
void removeStaleServers() {
    std::error_code error;
    for (fs::directory_iterator it(fs::temp_directory_path(), error), end; !error && it != end;
         it.increment(error)) {
        const fs::path folder = it->path();
        if (!folder.filename().string().starts_with(folderPrefix)) continue;
        const pid_t owner = pidIn(folder / ownerFile);
        if (owner < 0 || alive(owner)) continue;
        std::vector<pid_t> daemons = pidsIn(folder / daemonsFile);
        daemons.push_back(pidIn(folder / "pulse/pid"));
        for (const pid_t daemon : daemons) {
            if (alive(daemon) && isSoundServer(daemon)) ::kill(daemon, SIGKILL);
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

std::string onPath(const std::string& program) {
    return files::findExecutable(program).value_or(program).string();
}

bool installed(const char* program) {
    return files::findExecutable(program).has_value();
}

// PipeWire's daemon and session manager. Its PulseAudio server is the same
// daemon run with that protocol's configuration, which the server writes
// itself: Debian's pipewire-pulse package only adds a name for it, and
// conflicts with pulseaudio.
bool pipeWireInstalled() {
    return installed("pipewire") && installed("wireplumber");
}

// The PulseAudio server's program: pipewire-pulse where it is installed,
// else PipeWire's daemon itself, which runs any configuration it is given.
std::string pipeWirePulseProgram() {
    if (const auto program = files::findExecutable("pipewire-pulse")) return program->string();
    return onPath("pipewire");
}

// Whether to run PipeWire: as asked, else where pulseaudio is absent.
bool choosePipeWire() {
    const char* asked = std::getenv("ORVO_TEST_SOUND_SERVER");
    const std::string choice = asked ? asked : "";
    if (choice.empty()) {
        if (installed("pulseaudio")) return false;
        if (pipeWireInstalled()) return true;
        throw Error("no sound server to start: install pulseaudio, or pipewire and wireplumber");
    }
    if (choice != "pulseaudio" && choice != "pipewire") {
        throw Error("ORVO_TEST_SOUND_SERVER is \"" + choice +
                    "\"; it names pulseaudio or pipewire");
    }
    const bool pipeWire = choice == "pipewire";
    if (pipeWire ? !pipeWireInstalled() : !installed("pulseaudio")) {
        throw Error("no sound server to start: ORVO_TEST_SOUND_SERVER asks for " + choice +
                    ", which is not installed");
    }
    return pipeWire;
}

// Starts a daemon that the kernel ends with the thread that started it;
// its standard output is discarded. -1 when it cannot start.
pid_t startDaemon(std::vector<std::string> argv, std::vector<std::string> env) {
    auto argp = pointers(argv);
    auto envp = pointers(env);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls until the daemon runs.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, STDOUT_FILENO);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Reaps the child when it has ended; true also when it was reaped before.
bool exited(pid_t pid) {
    int status = 0;
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
}

// PipeWire's daemons keep their configuration, state and bus to the
// server's folder: no file or bus of the user's session is used, and the
// session manager opens no sound card, camera or Bluetooth device and asks
// no desktop portal.
std::vector<std::string> pipeWireEnvironment(const fs::path& runtime) {
    std::vector<std::string> env{
        "XDG_CONFIG_HOME=" + (runtime / "config").string(),
        "XDG_STATE_HOME=" + (runtime / "state").string(),
        "PIPEWIRE_RUNTIME_DIR=" + runtime.string(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime / "no-bus").string()};
    for (auto& entry : environmentFor(runtime)) {
        if (entry.starts_with("XDG_CONFIG_HOME=") || entry.starts_with("XDG_STATE_HOME=") ||
            entry.starts_with("PIPEWIRE_RUNTIME_DIR=") ||
            entry.starts_with("DBUS_SESSION_BUS_ADDRESS=") ||
            entry.starts_with("PIPEWIRE_REMOTE=")) {
            continue;
        }
        env.push_back(std::move(entry));
    }
    return env;
}

void writePipeWireConfiguration(const fs::path& runtime, bool normalizedMixing) {
    const fs::path config = runtime / "config" / "wireplumber";
    fs::create_directories(config / "main.lua.d");
    fs::create_directories(config / "bluetooth.lua.d");
    fs::create_directories(runtime / "state");
    std::ofstream(config / "main.lua.d" / "51-private-server.lua")
        << "alsa_monitor.enabled = false\n"
           "default_access.properties[\"enable-flatpak-portal\"] = false\n"
           "v4l2_monitor.enabled = false\n"
           "libcamera_monitor.enabled = false\n"
           // Like the pulseaudio server, which loads no stream-restore
           // module: a stream's volume and target are not carried over to
           // the next stream of the same name.
           "stream_defaults.enabled = false\n";
    std::ofstream(config / "bluetooth.lua.d" / "51-private-server.lua")
        << "bluez_monitor.enabled = false\n";
    // The PulseAudio server's own configuration: no sink of its own beside
    // the modules', the block size its clients ask for, and a stream's
    // channels mixed without gain (unless asked otherwise), as pulseaudio
    // does all three.
    std::ofstream(runtime / "pipewire-pulse.conf")
        << "context.spa-libs = {\n"
           "    audio.convert.* = audioconvert/libspa-audioconvert\n"
           "    support.* = support/libspa-support\n"
           "}\n"
           "context.modules = [\n"
           "    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists "
           "nofail ] }\n"
           "    { name = libpipewire-module-protocol-native }\n"
           "    { name = libpipewire-module-client-node }\n"
           "    { name = libpipewire-module-adapter }\n"
           "    { name = libpipewire-module-metadata }\n"
           "    { name = libpipewire-module-protocol-pulse }\n"
           "]\n"
        << (normalizedMixing ? "stream.properties = { channelmix.normalize = true }\n" : "")
        << "pulse.properties = { server.address = [ \"unix:native\" ] }\n";
}

// A folder of links to PipeWire's plugin folders but the echo canceller's;
// none when PipeWire's plugins are not where Debian and other
// distributions put them.
std::optional<fs::path> pluginsWithoutCanceller(const fs::path& runtime) {
    std::vector<fs::path> candidates{"/usr/lib64/spa-0.2", "/usr/lib/spa-0.2"};
    std::error_code error;
    for (fs::directory_iterator it("/usr/lib", error), end; !error && it != end;
         it.increment(error)) {
        candidates.insert(candidates.begin(), it->path() / "spa-0.2");
    }
    for (const fs::path& folder : candidates) {
        if (!fs::exists(folder / "support", error)) continue;
        const fs::path links = runtime / "spa-plugins";
        fs::create_directories(links);
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() != "aec")
                fs::create_directory_symlink(entry.path(), links / entry.path().filename());
        }
        return links;
    }
    return std::nullopt;
}

}  // namespace

PrivateSoundServer::PrivateSoundServer(const std::vector<std::string>& modules)
    : PrivateSoundServer(modules, Without{}) {}

PrivateSoundServer::PrivateSoundServer(const std::vector<std::string>& modules, Without without)
    : modules_(modules), without_(without) {
    pipeWire_ = choosePipeWire();
    removeStaleServers();
    std::string pattern =
        (fs::temp_directory_path() / (std::string(folderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw Error("cannot create a runtime folder");
    runtime_ = pattern;
    ::chmod(runtime_.c_str(), 0700);
    std::ofstream(runtime_ / ownerFile) << ::getpid() << '\n';
    if (pipeWire_) {
        startPipeWire(without);
    } else {
        startPulseAudio(modules, without);
    }
}

void PrivateSoundServer::startPulseAudio(const std::vector<std::string>& modules, Without without) {
    std::vector<std::string> argv{onPath("pulseaudio"),
                                  "-n",
                                  "--daemonize=no",
                                  "--exit-idle-time=-1",
                                  "--log-target=stderr",
                                  "--log-level=error",
                                  "--load=module-native-protocol-unix"};
    if (without.echoCanceller) argv.push_back("--disallow-module-loading=yes");
    for (const auto& module : modules) argv.push_back("--load=" + module);
    daemon_ = startDaemon(std::move(argv), environmentFor(runtime_));
    if (daemon_ < 0) {
        fs::remove_all(runtime_);
        throw Error("the private sound server did not start");
    }
    std::ofstream(runtime_ / daemonsFile) << daemon_ << '\n';
    awaitAnswer();
}

void PrivateSoundServer::startPipeWire(Without without) {
    std::optional<fs::path> plugins;
    try {
        writePipeWireConfiguration(runtime_, !without.normalizedMixing);
        if (without.echoCanceller) plugins = pluginsWithoutCanceller(runtime_);
    } catch (const fs::filesystem_error&) {
        stop();
        throw Error("cannot write the private sound server's configuration");
    }
    if (without.echoCanceller && !plugins) {
        stop();
        throw Error("no PipeWire plugin folder to leave the echo canceller out of");
    }
    const std::vector<std::string> env = pipeWireEnvironment(runtime_);
    // The canceller runs inside the PulseAudio server, which alone loses it.
    pulseEnvironment_ = env;
    if (plugins)
        pulseEnvironment_.insert(pulseEnvironment_.begin(), "SPA_PLUGIN_DIR=" + plugins->string());
    std::ofstream pids(runtime_ / daemonsFile);
    // The PulseAudio server and the session manager connect to PipeWire's
    // socket once it is there.
    const pid_t core = startDaemon({onPath("pipewire")}, env);
    if (core > 0) {
        helpers_.push_back(core);
        pids << core << '\n' << std::flush;
    }
    for (int i = 0; core > 0 && i < 400 && !fs::exists(runtime_ / "pipewire-0"); ++i) {
        if (exited(core)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (core < 0 || !fs::exists(runtime_ / "pipewire-0")) {
        stop();
        throw Error("the private sound server did not start");
    }
    const pid_t manager = startDaemon({onPath("wireplumber")}, env);
    if (manager > 0) {
        helpers_.push_back(manager);
        pids << manager << '\n' << std::flush;
    }
    pids.close();
    if (manager < 0) {
        stop();
        throw Error("the private sound server did not start");
    }
    startPipeWirePulse();
    // Routing and default devices are the session manager's: it is ready
    // once it keeps the default devices and has chosen an output where
    // there is one.
    const std::string ready =
        "pw-cli ls Metadata | grep -q 'metadata.name = \"default\"' && "
        "{ [ -z \"$(pactl list short sinks)\" ] || pactl get-default-sink | grep -qvx "
        "'@DEFAULT_SINK@'; }";
    for (int i = 0; i < 400; ++i) {
        if (exited(manager)) break;
        if (run({"sh", "-c", ready}) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    throw Error("the private sound server's session manager does not answer");
}

void PrivateSoundServer::startPipeWirePulse() {
    daemon_ =
        startDaemon({pipeWirePulseProgram(), "-c", (runtime_ / "pipewire-pulse.conf").string()},
                    pulseEnvironment_);
    if (daemon_ > 0) std::ofstream(runtime_ / daemonsFile, std::ios::app) << daemon_ << '\n';
    if (daemon_ < 0) {
        stop();
        throw Error("the private sound server did not start");
    }
    awaitAnswer();
    // PipeWire's PulseAudio server takes its modules from clients.
    for (const auto& module : modules_) {
        const auto space = module.find(' ');
        std::vector<std::string> load{"pactl", "load-module", module.substr(0, space)};
        if (space != std::string::npos) load.push_back(module.substr(space + 1));
        if (run(load) != 0) {
            stop();
            throw Error("the private sound server did not load " + module);
        }
    }
}

void PrivateSoundServer::startAgain() {
    if (daemon_ > 0) return;
    if (pipeWire_) {
        startPipeWirePulse();
    } else {
        startPulseAudio(modules_, without_);
    }
}

void PrivateSoundServer::awaitAnswer() {
    // The daemon answers once its socket exists.
    for (int i = 0; i < 200; ++i) {
        if (run({"pactl", "info"}) == 0) return;
        if (exited(daemon_)) {
            daemon_ = -1;
            stop();
            throw Error("the private sound server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    stop();
    throw Error("the private sound server does not answer");
}

void PrivateSoundServer::shutDown() {
    if (daemon_ < 0) return;
    if (pipeWire_) {
        ::kill(daemon_, SIGTERM);
    } else {
        run({"pactl", "exit"});
    }
    bool gone = false;
    for (int i = 0; !gone && i < 200; ++i) {
        gone = exited(daemon_);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!gone) {
        ::kill(daemon_, SIGKILL);
        wait(daemon_);
    }
    daemon_ = -1;
}

PrivateSoundServer::~PrivateSoundServer() {
    if (pipeWire_) {
        if (daemon_ > 0) ::kill(daemon_, SIGTERM);
        for (const pid_t helper : helpers_) ::kill(helper, SIGTERM);
    } else if (daemon_ > 0) {
        run({"pactl", "exit"});
    }
    stop();
}

void PrivateSoundServer::stop() {
    // Wait for the daemons to leave before their folder goes.
    std::vector<pid_t> daemons = helpers_;
    if (daemon_ > 0) daemons.insert(daemons.begin(), daemon_);
    for (const pid_t pid : daemons) {
        bool gone = false;
        for (int i = 0; !gone && i < 200; ++i) {
            gone = exited(pid);
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!gone) {
            ::kill(pid, SIGKILL);
            wait(pid);
        }
    }
    daemon_ = -1;
    helpers_.clear();
    std::error_code error;
    fs::remove_all(runtime_, error);
}

std::string PrivateSoundServer::server() const {
    return "unix:" + (runtime_ / "pulse/native").string();
}

pid_t PrivateSoundServer::spawn(const std::vector<std::string>& argv) const {
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentFor(runtime_);
    auto argp = pointers(args);
    auto envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int result = ::posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) throw Error("cannot start " + argv[0]);
    return pid;
}

int PrivateSoundServer::run(const std::vector<std::string>& argv) const {
    return wait(spawn(argv));
}

int PrivateSoundServer::wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform::pulse
