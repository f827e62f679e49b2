#include "PulseAudio/PrivateSoundServer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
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

}  // namespace

PrivateSoundServer::PrivateSoundServer(const std::vector<std::string>& modules,
                                       const std::vector<std::string>& daemonOptions) {
    std::string pattern = (fs::temp_directory_path() / "orvo-pulse-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw Error("cannot create a runtime folder");
    runtime_ = pattern;
    ::chmod(runtime_.c_str(), 0700);
    std::vector<std::string> argv{"pulseaudio",
                                  "-n",
                                  "--daemonize=yes",
                                  "--exit-idle-time=-1",
                                  "--log-target=stderr",
                                  "--log-level=error",
                                  "--load=module-native-protocol-unix"};
    argv.insert(argv.end(), daemonOptions.begin(), daemonOptions.end());
    for (const auto& module : modules) argv.push_back("--load=" + module);
    if (run(argv) != 0) {
        fs::remove_all(runtime_);
        throw Error("the private sound server did not start");
    }
    // The daemon answers once its socket exists.
    for (int i = 0; i < 200; ++i) {
        if (run({"pactl", "info"}) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    throw Error("the private sound server does not answer");
}

PrivateSoundServer::~PrivateSoundServer() {
    run({"pactl", "exit"});
    // Wait for the daemon to leave before its folder goes.
    for (int i = 0; i < 200 && fs::exists(runtime_ / "pulse/pid"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
