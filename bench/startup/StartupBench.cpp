// The app's start-up as a user meets it, run against the built program:
// `orvo --version` (wall time and peak resident memory), then for an empty
// Qt Quick window drawn by each renderer (the yardstick is the one the app
// chose on this machine: software without a GPU), sample mode, an empty
// library and a
// library of 10,000 meetings the time from launch to the first frame on the
// screen, the main thread's processor time until then, and the resident
// memory after three seconds at rest. Each figure is the median of the runs
// (--runs N, default 5), and the runs of the different cases take turns.
// Each run is two launches with configuration and data folders of their
// own: the first launch, with an empty cache folder, and a later launch,
// with the cache the first one left (the shaders the GL driver and Qt
// compiled), as every start after the first finds it; each launch has a
// session bus of its own, as on a desktop. `--baseline
// PROGRAM` measures another build of the app in the same turns (its library
// cases, sample mode and --version), so that two builds are compared on one
// loaded machine; `--library DIR` makes the libraries there once and keeps
// them. Needs a display: run it under xvfb-run -a.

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
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;  // to the first frame, or to the exit
    double residentMB = 0;
    // The main thread's processor time to the first frame: what the launch
    // itself costs, which a loaded machine's waits do not blur.
    double mainThreadSeconds = 0;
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

// The processor time the process's main thread has used, from /proc.
double mainThreadSeconds(pid_t pid) {
    const std::string id = std::to_string(pid);
    std::ifstream stat("/proc/" + id + "/task/" + id + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which may hold spaces.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 1));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(value);
    if (values.size() < 13) return 0;
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return (std::atof(values[11].c_str()) + std::atof(values[12].c_str())) / ticks;
}

// A session bus of the launch's own, as a desktop session gives every
// program: the app and the yardstick both reach theirs (the accessibility
// bridge, the portal, the app's own name) as on a desktop, where no
// connect fails. Started before the launch's clock, as a desktop's runs
// before the launch; stopped after it.
class SessionBus {
  public:
    SessionBus() {
        int pipes[2];
        if (::pipe(pipes) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipes[1], STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            ::close(pipes[0]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                     "--print-address=1", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipes[1]);
        // The daemon says its address once it listens.
        char buffer[512];
        while (address_.find('\n') == std::string::npos) {
            const ssize_t n = ::read(pipes[0], buffer, sizeof buffer);
            if (n <= 0) break;
            address_.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipes[0]);
        if (const auto end = address_.find('\n'); end != std::string::npos) {
            address_.resize(end);
        } else {
            std::fprintf(stderr, "no session bus (dbus-daemon): the launches have none\n");
            address_.clear();
        }
    }
    ~SessionBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

// One launch to the first frame (the line `marker` on standard error),
// then three seconds at rest, then SIGTERM. The cache folder is the
// caller's, kept for the next launch. With `log`, what the program wrote
// until its first frame.
std::optional<Run> untilFirstFrame(const std::string& program,
                                   const std::map<std::string, std::string>& extra,
                                   const std::string& marker, const fs::path& cache,
                                   std::string* log = nullptr) {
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
    environment["XDG_CACHE_HOME"] = cache.string();
    const SessionBus bus;
    if (!bus.address().empty()) environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    const auto start = Clock::now();
    int output = -1;
    const pid_t pid = launch(program, {}, childEnvironment(environment), output);
    std::string seen;
    std::optional<double> firstFrame;
    double mainThread = 0;
    char buffer[4096];
    while (!firstFrame) {
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(marker) != std::string::npos) {
            firstFrame = std::chrono::duration<double>(Clock::now() - start).count();
            mainThread = mainThreadSeconds(pid);
        }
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
        run = Run{*firstFrame, residentMB(pid), mainThread};
    } else {
        std::fprintf(stderr, "%s showed no first frame:\n%s\n", program.c_str(), seen.c_str());
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    drain.join();
    ::close(output);
    fs::remove_all(home);
    if (log) *log = seen;
    return run;
}

// Whether the app draws its windows in software on this machine, as its
// log says at launch (it chooses by the GL driver: a software rasterizer
// means no GPU); none when it did not say.
std::optional<bool> appDrawsInSoftware(const std::string& program) {
    const fs::path cache =
        fs::temp_directory_path() / ("orvo-startup-probe-" + std::to_string(::getpid()));
    std::string log;
    untilFirstFrame(program, {{"ORVO_SAMPLE", "1"}, {"ORVO_LOG_LEVEL", "info"}}, "root view shows",
                    cache, &log);
    fs::remove_all(cache);
    if (log.find("windows draw in software") != std::string::npos) return true;
    if (log.find("windows draw with OpenGL") != std::string::npos) return false;
    return std::nullopt;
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
    double mainThread = 0;
    int runs = 0;
};

// The launches of one kind, first or later.
struct Launches {
    std::vector<double> frames{};
    std::vector<double> memory{};
    std::vector<double> mainThread{};

    void add(const std::optional<Run>& run) {
        if (!run) return;
        frames.push_back(run->seconds);
        memory.push_back(run->residentMB);
        mainThread.push_back(run->mainThreadSeconds);
    }
    Figures figures() const {
        return {median(frames), median(memory), median(mainThread),
                static_cast<int>(frames.size())};
    }
};

// One case's runs, taken one at a time between the other cases' runs.
struct Case {
    std::string name;
    std::string program;
    std::map<std::string, std::string> environment;
    std::string marker;
    Launches first{};
    Launches later{};

    void runOnce() {
        const fs::path cache =
            fs::temp_directory_path() / ("orvo-startup-cache-" + std::to_string(::getpid()));
        fs::remove_all(cache);
        first.add(untilFirstFrame(program, environment, marker, cache));
        later.add(untilFirstFrame(program, environment, marker, cache));
        fs::remove_all(cache);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::optional<std::string> baseline;
    std::optional<fs::path> kept;
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::strcmp(argv[k], "--runs") == 0) runs = std::max(1, std::atoi(argv[k + 1]));
        if (std::strcmp(argv[k], "--baseline") == 0) baseline = argv[k + 1];
        if (std::strcmp(argv[k], "--library") == 0) kept = argv[k + 1];
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "startup_bench needs a display: run it under xvfb-run -a\n");
        return 77;
    }
    const std::string orvo = ORVO_PROGRAM;
    // The shell names the screen its first frame shows.
    const std::string marker = "root view shows";

    // The baseline's launches take turns with this build's.
    std::vector<std::pair<std::string, std::string>> versionPrograms{{"", orvo}};
    if (baseline) versionPrograms.emplace_back("baseline: ", *baseline);
    std::vector<std::vector<double>> versionTimes(versionPrograms.size());
    std::vector<std::vector<double>> versionMemory(versionPrograms.size());
    for (int k = 0; k < runs; ++k) {
        for (std::size_t p = 0; p < versionPrograms.size(); ++p) {
            const Run run = version(versionPrograms[p].second);
            versionTimes[p].push_back(run.seconds);
            versionMemory[p].push_back(run.residentMB);
        }
    }
    for (std::size_t p = 0; p < versionPrograms.size(); ++p)
        std::printf("%sorvo --version: %.3f s, peak resident %.0f MB\n",
                    versionPrograms[p].first.c_str(), median(versionTimes[p]),
                    median(versionMemory[p]));

    // The libraries are made once, outside the timed runs: an empty one and
    // 10,000 meetings with a few lines each, enough for the list the first
    // frame shows; `--library DIR` keeps them there for the next run (and
    // for profiling the app on them). Each program gets copies of its own,
    // so that one never opens a library the other migrated or marked.
    const fs::path libraries =
        fs::temp_directory_path() / ("orvo-startup-libraries-" + std::to_string(::getpid()));
    fs::remove_all(libraries);
    const fs::path made = kept.value_or(libraries);
    if (!fs::exists(made / "large")) {
        { OrvoStore::OrvoStore empty(made / "empty"); }
        OrvoStore::OrvoStore store(made / "large");
        orvo_bench::SyntheticText text;
        orvo_bench::buildLibrary(store, {10'000, 4, 2, 1}, text);
    }
    const auto copyOf = [&](const std::string& library, const std::string& owner) {
        const fs::path copy = libraries / (owner + "-" + library);
        fs::create_directories(libraries);
        fs::copy(made / library, copy, fs::copy_options::recursive);
        return copy.string();
    };

    // The app against an empty window drawn the way it draws itself: a
    // window drawn with OpenGL on a machine whose app draws in software
    // measured the renderers, not the launch.
    const std::optional<bool> software = appDrawsInSoftware(orvo);
    if (!software) std::fprintf(stderr, "the app did not say how it draws; taken as software\n");
    std::vector<Case> cases;
    cases.push_back({"empty window, software renderer",
                     ORVO_YARDSTICK,
                     {{"QT_QUICK_BACKEND", "software"}},
                     "first frame"});
    cases.push_back(
        {"empty window, OpenGL", ORVO_YARDSTICK, {{"QSG_RHI_BACKEND", "opengl"}}, "first frame"});
    const std::size_t yardstickCase = software.value_or(true) ? 0 : 1;
    std::printf("the app draws %s here: its figures are against the %s\n",
                software.value_or(true) ? "in software" : "with OpenGL",
                cases[yardstickCase].name.c_str());
    cases.push_back({"sample mode", orvo, {{"ORVO_SAMPLE", "1"}}, marker});
    const auto addLibraries = [&](const std::string& label, const std::string& program,
                                  const std::string& owner) {
        cases.push_back({label + "empty library",
                         program,
                         {{"ORVO_STORE_ROOT", copyOf("empty", owner)}},
                         marker});
        cases.push_back({label + "10,000-meeting library",
                         program,
                         {{"ORVO_STORE_ROOT", copyOf("large", owner)}},
                         marker});
    };
    addLibraries("", orvo, "this");
    if (baseline) {
        addLibraries("baseline: ", *baseline, "baseline");
        // After the pairs of libraries, which the summary below walks.
        cases.push_back({"baseline: sample mode", *baseline, {{"ORVO_SAMPLE", "1"}}, marker});
    }
    for (int k = 0; k < runs; ++k)
        for (Case& c : cases) c.runOnce();
    fs::remove_all(libraries);

    bool allRan = true;
    for (const auto& [kind, of] :
         {std::pair{"first launch", &Case::first}, std::pair{"later launch", &Case::later}}) {
        std::printf("%s:\n", kind);
        const Figures yardstick = (cases[yardstickCase].*of).figures();
        for (const Case& c : cases) {
            const Figures figures = (c.*of).figures();
            allRan = allRan && figures.runs > 0;
            std::printf(
                "  %-38s first frame %.3f s (%.2fx the yardstick, main thread %.2f s), at rest "
                "%.0f MB, %d runs\n",
                c.name.c_str(), figures.firstFrame,
                yardstick.firstFrame > 0 ? figures.firstFrame / yardstick.firstFrame : 0.0,
                figures.mainThread, figures.residentMB, figures.runs);
        }
        // Each program's large library beside its empty one.
        for (std::size_t at = 3; at + 1 < cases.size(); at += 2) {
            const Figures empty = (cases[at].*of).figures();
            const Figures large = (cases[at + 1].*of).figures();
            std::printf(
                "  %-38s %.2fx the empty library's first frame (main thread %.2fx), %+.0f MB at "
                "rest\n",
                cases[at + 1].name.c_str(),
                empty.firstFrame > 0 ? large.firstFrame / empty.firstFrame : 0.0,
                empty.mainThread > 0 ? large.mainThread / empty.mainThread : 0.0,
                large.residentMB - empty.residentMB);
        }
    }
    return allRan ? 0 : 1;
}
