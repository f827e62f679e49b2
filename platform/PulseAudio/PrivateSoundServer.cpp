#include "PulseAudio/PrivateSoundServer.h"

#include "Files/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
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

bool isSoundServer(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    return std::getline(comm, name) && name == "pulseaudio";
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
        const pid_t daemon = pidIn(folder / "pulse/pid");
        if (alive(daemon) && isSoundServer(daemon)) ::kill(daemon, SIGKILL);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

std::string onPath(const std::string& program) {
    return files::findExecutable(program).value_or(program).string();
}

}  // namespace

PrivateSoundServer::PrivateSoundServer(const std::vector<std::string>& modules,
                                       const std::vector<std::string>& daemonOptions) {
    removeStaleServers();
    std::string pattern =
        (fs::temp_directory_path() / (std::string(folderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw Error("cannot create a runtime folder");
    runtime_ = pattern;
    ::chmod(runtime_.c_str(), 0700);
    std::ofstream(runtime_ / ownerFile) << ::getpid() << '\n';
    std::vector<std::string> argv{onPath("pulseaudio"),
                                  "-n",
                                  "--daemonize=no",
                                  "--exit-idle-time=-1",
                                  "--log-target=stderr",
                                  "--log-level=error",
                                  "--load=module-native-protocol-unix"};
    argv.insert(argv.end(), daemonOptions.begin(), daemonOptions.end());
    for (const auto& module : modules) argv.push_back("--load=" + module);
    std::vector<std::string> env = environmentFor(runtime_);
    auto argp = pointers(argv);
    auto envp = pointers(env);
    const pid_t parent = ::getpid();
    daemon_ = ::fork();
    if (daemon_ == 0) {
        // Only async-signal-safe calls until the daemon runs.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, STDOUT_FILENO);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    if (daemon_ < 0) {
        fs::remove_all(runtime_);
        throw Error("the private sound server did not start");
    }
    // The daemon answers once its socket exists.
    for (int i = 0; i < 200; ++i) {
        if (run({"pactl", "info"}) == 0) return;
        int status = 0;
        if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
            daemon_ = -1;
            fs::remove_all(runtime_);
            throw Error("the private sound server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    stop();
    throw Error("the private sound server does not answer");
}

PrivateSoundServer::~PrivateSoundServer() {
    run({"pactl", "exit"});
    stop();
}

void PrivateSoundServer::stop() {
    // Wait for the daemon to leave before its folder goes.
    for (int i = 0; daemon_ > 0 && i < 200; ++i) {
        int status = 0;
        if (::waitpid(daemon_, &status, WNOHANG) == daemon_) daemon_ = -1;
        if (daemon_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (daemon_ > 0) {
        ::kill(daemon_, SIGKILL);
        wait(daemon_);
        daemon_ = -1;
    }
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
