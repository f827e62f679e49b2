/*
 * Runs the probe program named by ORVO_ENTRY_PROBE as a real child process and checks its exit
 * status and both output streams. runProbe redirects the streams into files in the test's folder,
 * waits for the child and reads the files back. Most outputs are compared whole, so a stray
 * warning fails a test. Each test uses a folder named after its process ID and clears it before
 * and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A status of -1 means the child did not start or was ended by a signal. Exit statuses run from 0
// to 255, so the two cannot be confused.
struct ProbeResult {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as empty text, with no error of its own.
std::string probeFileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ProbeResult runProbe(const std::vector<std::string>& args, const std::filesystem::path& dir,
                     const std::optional<std::vector<std::string>>& environment = std::nullopt) {
    // Files rather than pipes let the parent wait first and read afterwards, since a child cannot
    // block on a full file as it can on a full pipe. Both are emptied on opening, so a second run
    // in the same folder starts clean.
    const auto outPath = dir / "stdout", errPath = dir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> all{ORVO_ENTRY_PROBE};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of the list above, which must stay unchanged until the
    // spawn. The array has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Qt warns on standard error of a missing runtime folder.
    const auto runtime = dir / "runtime";
    std::filesystem::create_directories(runtime);
    // A runtime folder is expected to be open to its owner only. Qt warns about other permissions
    // too, and that would upset the tests that expect an empty error stream.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime.string()};
    // A given environment replaces the inherited one entirely, apart from the runtime folder.
    // Otherwise everything is inherited except XDG_RUNTIME_DIR, which would be there twice.
    if (environment) {
        env.insert(env.end(), environment->begin(), environment->end());
    } else {
        for (char** e = environ; *e; ++e) {
            if (!std::string_view(*e).starts_with("XDG_RUNTIME_DIR=")) env.emplace_back(*e);
        }
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ProbeResult result;
    // Returns 0 on success and an error number otherwise; after a failure the status stays -1.
    if (posix_spawn(&pid, ORVO_ENTRY_PROBE, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // An abort ends the child by a signal and gives -1, which is how the tests tell it from an
        // orderly exit with 1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = probeFileText(outPath);
    result.err = probeFileText(errPath);
    return result;
}

TEST(EntryProcess, SnapshotModePrintsItsLinesAndExitsWithTheRenderersOutcome) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvo-entry-process-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string shots = (dir / "shots").string();

    const ProbeResult ok = runProbe({"--snapshot", shots, "--classes", "xs,l"}, dir);
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out,
              "probe-XS-light.png\nprobe-L-light.png\nRendered 2 snapshots to " + shots + "\n");
    EXPECT_EQ(ok.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "probe-L-light.png"));

    // Without --classes the first size drawn is M. Its line was printed before the failure and
    // stays on standard output, but no count follows.
    const ProbeResult failed = runProbe({"--snapshot", shots, "--only", "fail"}, dir);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "probe-M-light.png\n");
    EXPECT_EQ(failed.err, "Snapshot failed: The probe was told to fail.\n");

    const ProbeResult version = runProbe({"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("Orvo ")) << version.out;
    std::filesystem::remove_all(dir);
}

// The app itself (the probe leaves it unscripted), where no display is
// named: one line and status 1 before Qt would abort.
TEST(EntryProcess, WithoutADisplayTheAppSaysSoInOneLineAndFails) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvo-entry-no-display-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string home = dir.string();
    // The whole environment of the child: no display is named, and home, data and session bus all
    // point into the test's folder, so the user's own are not touched.
    const std::vector<std::string> environment{
        "HOME=" + home,
        "PATH=/usr/bin:/bin",
        "XDG_DATA_HOME=" + home + "/data",
        "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_CACHE_HOME=" + home + "/cache",
        "XDG_STATE_HOME=" + home + "/state",
        "ORVO_STORE_ROOT=" + home + "/library",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home + "/no-bus",
    };
    const std::string line =
        "Orvo needs a graphical session: no display found (DISPLAY / WAYLAND_DISPLAY unset)\n";
    // A start at login gets the same line and status as an ordinary one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--login-item"}}) {
        const ProbeResult result = runProbe(args, dir, environment);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, line);
        EXPECT_EQ(result.out, "");
    }

    // A display named but not there, as a stale DISPLAY in ssh: the same,
    // where Qt would abort.
    std::vector<std::string> stale = environment;
    // The display number is meant to have no server behind it, and naming xcb makes Qt try to
    // reach it.
    stale.push_back("DISPLAY=:7391");
    stale.push_back("QT_QPA_PLATFORM=xcb");
    const ProbeResult result = runProbe({}, dir, stale);
    EXPECT_EQ(result.status, 1) << result.err;
    // Only the end is compared, because Qt may write messages of its own before this line.
    EXPECT_TRUE(
        result.err.ends_with("Orvo needs a graphical session: the display named by "
                             "DISPLAY / WAYLAND_DISPLAY cannot be reached\n"))
        << result.err;
    EXPECT_EQ(result.out, "");
    std::filesystem::remove_all(dir);
}

}  // namespace
