// The app's start-up as a user meets it, run against the built program:
// `orvo --version` (wall time and peak resident memory), then for an empty
// Qt Quick window (the yardstick), sample mode and a library of 10,000
// meetings the time from launch to the first frame on the screen and the
// resident memory after three seconds at rest. Each figure is the median
// of the runs (--runs N, default 5); each run has configuration, data and
// cache folders of its own. Needs a display: run it under xvfb-run -a.

#include "SyntheticLibrary.h"

#include "OrvoStore/OrvoStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;  // to the first frame, or to the exit
    double residentMB = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The process's resident memory now, from /proc.
double residentMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    }
    return 0;
}

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> values;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Logs go to the pipe, never to the journal; nothing of the caller's
    // own Orvo runs leaks in.
    for (const char* name : {"JOURNAL_STREAM", "ORVO_SAMPLE", "ORVO_STORE_ROOT", "ORVO_UITEST"})
        values.erase(name);
    for (const auto& [name, value] : extra) values[name] = value;
    std::vector<std::string> list;
    for (const auto& [name, value] : values) list.push_back(name + "=" + value);
    return list;
}

// Starts `program` with `arguments`; its standard error is the returned
// descriptor.
pid_t launch(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment, int& errorOutput) {
    int pipes[2];
    if (::pipe(pipes) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipes[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(pipes[0]);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipes[1]);
    errorOutput = pipes[0];
    return pid;
}

// One launch to the first frame (the line `marker` on standard error),
// then three seconds at rest, then SIGTERM.
std::optional<Run> untilFirstFrame(const std::string& program,
                                   const std::map<std::string, std::string>& extra,
                                   const std::string& marker) {
    const fs::path home =
        fs::temp_directory_path() / ("orvo-startup-" + std::to_string(::getpid()));
    fs::remove_all(home);
    // A user past the onboarding, so that a library run opens on its
    // meetings.
    fs::create_directories(home / "config" / "Orvo");
    std::ofstream(home / "config" / "Orvo" / "Orvo.json") << R"({"OrvoOnboardingCompleted": true})";
    std::map<std::string, std::string> environment = extra;
    environment["XDG_CONFIG_HOME"] = (home / "config").string();
    environment["XDG_DATA_HOME"] = (home / "data").string();
    environment["XDG_STATE_HOME"] = (home / "state").string();
    environment["XDG_CACHE_HOME"] = (home / "cache").string();
    const auto start = Clock::now();
    int output = -1;
    const pid_t pid = launch(program, {}, childEnvironment(environment), output);
    std::string seen;
    std::optional<double> firstFrame;
    char buffer[4096];
    while (!firstFrame) {
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(marker) != std::string::npos)
            firstFrame = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Keeps reading, so that a chatty log never blocks the program at rest.
    std::thread drain([output] {
        char rest[4096];
        while (::read(output, rest, sizeof rest) > 0) {
        }
    });
    std::optional<Run> run;
    if (firstFrame) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        run = Run{*firstFrame, residentMB(pid)};
    } else {
        std::fprintf(stderr, "%s showed no first frame:\n%s\n", program.c_str(), seen.c_str());
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    drain.join();
    ::close(output);
    fs::remove_all(home);
    return run;
}

Run version(const std::string& program) {
    const auto start = Clock::now();
    int output = -1;
    const pid_t pid = launch(program, {"--version"}, childEnvironment({}), output);
    char buffer[256];
    while (::read(output, buffer, sizeof buffer) > 0) {
    }
    ::close(output);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024};
}

struct Figures {
    double firstFrame = 0;
    double residentMB = 0;
    int runs = 0;
};

Figures measure(int runs, const std::string& program,
                const std::map<std::string, std::string>& environment, const std::string& marker) {
    std::vector<double> frames;
    std::vector<double> memory;
    for (int k = 0; k < runs; ++k) {
        if (auto run = untilFirstFrame(program, environment, marker)) {
            frames.push_back(run->seconds);
            memory.push_back(run->residentMB);
        }
    }
    return {median(frames), median(memory), static_cast<int>(frames.size())};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::strcmp(argv[k], "--runs") == 0) runs = std::max(1, std::atoi(argv[k + 1]));
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "startup_bench needs a display: run it under xvfb-run -a\n");
        return 77;
    }
    const std::string orvo = ORVO_PROGRAM;
    // The shell names the screen its first frame shows.
    const std::string marker = "root view shows";

    std::vector<double> versionTimes;
    std::vector<double> versionMemory;
    for (int k = 0; k < runs; ++k) {
        const Run run = version(orvo);
        versionTimes.push_back(run.seconds);
        versionMemory.push_back(run.residentMB);
    }
    std::printf("orvo --version: %.3f s, peak resident %.0f MB\n", median(versionTimes),
                median(versionMemory));

    // The library is made once, outside the timed runs: 10,000 meetings
    // with a few lines each, enough for the list the first frame shows.
    const fs::path library =
        fs::temp_directory_path() / ("orvo-startup-library-" + std::to_string(::getpid()));
    fs::remove_all(library);
    {
        OrvoStore::OrvoStore store(library);
        orvo_bench::SyntheticText text;
        orvo_bench::buildLibrary(store, {10'000, 4, 2, 1}, text);
    }

    const Figures yardstick = measure(runs, ORVO_YARDSTICK, {}, "first frame");
    const Figures sample = measure(runs, orvo, {{"ORVO_SAMPLE", "1"}}, marker);
    const Figures large = measure(runs, orvo, {{"ORVO_STORE_ROOT", library.string()}}, marker);
    fs::remove_all(library);

    const auto line = [&](const char* name, const Figures& figures) {
        std::printf("%-28s first frame %.3f s (%.2fx the empty window), at rest %.0f MB, %d runs\n",
                    name, figures.firstFrame,
                    yardstick.firstFrame > 0 ? figures.firstFrame / yardstick.firstFrame : 0.0,
                    figures.residentMB, figures.runs);
    };
    line("empty Qt Quick window", yardstick);
    line("sample mode", sample);
    line("10,000-meeting library", large);
    return sample.runs && large.runs && yardstick.runs ? 0 : 1;
}
