/*
 * Launches real programs, both system ones such as /bin/cat and a purpose-built test child, and
 * checks what comes back: lines, standard error, overlong lines and the end status. A Recorder
 * gathers these reports under a mutex while the test thread polls it, because they arrive
 * asynchronously. Each test declares its Recorder before the child that reports to it, so the
 * child object is destroyed first and the handlers never point at a dead Recorder.
 */
#include "Process/ChildProcess.h"

#include "testing/Deadline.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>

using namespace platform::process;
using platform::testing::eventually;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

const std::string child = ORVO_PROCESS_TEST_CHILD;

// What a child reported, filled on its reader thread.
class Recorder {
  public:
    // The handlers capture this, so the Recorder must outlive the child they are given to.
    OutputHandlers handlers() {
        return {
            [this](std::string line) {
                std::lock_guard lock(mutex_);
                lines_.push_back(std::move(line));
            },
            [this](std::string_view chunk) {
                std::lock_guard lock(mutex_);
                error_.append(chunk);
            },
            [this](std::optional<int> status) {
                std::lock_guard lock(mutex_);
                ++ends_;
                status_ = status;
            },
            [this] {
                std::lock_guard lock(mutex_);
                ++overlong_;
            },
        };
    }
    // Returns a copy made under the lock, so a test can read it while the reader thread goes on
    // appending.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::string error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }
    int ends() const {
        std::lock_guard lock(mutex_);
        return ends_;
    }
    int overlong() const {
        std::lock_guard lock(mutex_);
        return overlong_;
    }
    // Also empty before the end is reported, so wait for ended() before reading anything into it.
    std::optional<int> status() const {
        std::lock_guard lock(mutex_);
        return status_;
    }
    // Takes the lock afresh at each poll through ends(); holding it while waiting would block the
    // very handler that counts the end.
    bool ended() const {
        return eventually([&] { return ends() > 0; });
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::string error_;
    int ends_ = 0;
    int overlong_ = 0;
    std::optional<int> status_;
};

std::unique_ptr<ChildProcess> start(Recorder& recorder, std::vector<std::string> arguments,
                                    std::string executable = child,
                                    std::vector<std::string> environment = {"LANG=C"}) {
    return ChildProcess::launch(
        {std::move(executable), std::move(arguments), std::move(environment)}, recorder.handlers());
}

// True once nothing is left to reap of `pid`: the reaper has collected it.
// Only looks (WNOWAIT), so it never reaps in the reaper's place.
bool reaped(pid_t pid) {
    // A child that is running or waiting to be reaped makes waitid return 0, so the polling goes
    // on; only ECHILD, no such child left, ends it.
    return eventually([&] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 &&
               errno == ECHILD;
    });
}

}  // namespace

TEST(ChildProcess, WritesInputAndReadsItsLinesBackUntilTheInputCloses) {
    Recorder recorder;
    auto cat = start(recorder, {}, "/bin/cat");
    ASSERT_TRUE(cat->write("first\nsecond\r\nthird"));
    // "third" has no terminator, so it is held back and just two lines can arrive while cat still
    // runs. It comes out as the third line once the input closes and the output ends.
    ASSERT_TRUE(eventually([&] { return recorder.lines().size() == 2; }));
    EXPECT_EQ(recorder.ends(), 0);
    EXPECT_TRUE(cat->isRunning());

    cat->closeInput();
    ASSERT_TRUE(recorder.ended());
    EXPECT_THAT(recorder.lines(), ElementsAre("first", "second", "third"));
    EXPECT_EQ(recorder.status(), 0);
    EXPECT_EQ(cat->exitStatus(), 0);
    EXPECT_EQ(recorder.ends(), 1);
    EXPECT_TRUE(reaped(cat->pid()));
}

TEST(ChildProcess, ALineOverTheLimitIsReportedAndNotPassedOn) {
    Recorder recorder;
    // The child prints each argument on its own line. The 5000 characters pass the limit of 4096,
    // so only the two lines around them arrive and the overlong count is 1.
    LaunchOptions options{child, {"args", "short", std::string(5000, 'x'), "after"}, {"LANG=C"}};
    options.maxLineBytes = 4096;
    auto process = ChildProcess::launch(options, recorder.handlers());
    ASSERT_TRUE(recorder.ended());
    EXPECT_EQ(recorder.lines(), (std::vector<std::string>{"short", "after"}));
    EXPECT_EQ(recorder.overlong(), 1);
}

TEST(ChildProcess, PassesArgumentsAndEnvironmentAsTheyAreWithoutAShell) {
    // A shell would split, expand or unquote these; the empty last one must still come back as an
    // empty line.
    const std::vector<std::string> arguments = {"two words", "$HOME", "a;b", "*", "'q'", ""};
    Recorder args;
    auto first = start(args, {"args", arguments[0], arguments[1], arguments[2], arguments[3],
                              arguments[4], arguments[5]});
    ASSERT_TRUE(args.ended());
    EXPECT_EQ(args.lines(), arguments);

    Recorder env;
    auto second = start(env, {"env"}, child, {"HOME=/home/x", "LANG=C.UTF-8", "ODD=a b"});
    ASSERT_TRUE(env.ended());
    // The match is exact, so a variable inherited from the test's own environment would fail it.
    EXPECT_THAT(env.lines(), UnorderedElementsAre("HOME=/home/x", "LANG=C.UTF-8", "ODD=a b"));
}

TEST(ChildProcess, ChildGetsOnlyItsThreeStandardStreamsAndDefaultBrokenPipes) {
    // A descriptor of ours opened without O_CLOEXEC stays ours all the same.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    Recorder fds;
    // Launched while the extra descriptor is still open, or there would be nothing to leak.
    auto first = start(fds, {"fds"});
    ::close(leaky);
    ASSERT_TRUE(fds.ended());
    EXPECT_THAT(fds.lines(), UnorderedElementsAre("0", "1", "2"));

    Recorder pipes;
    // An ignored SIGPIPE survives exec, so the launch has to put the default back whenever this
    // process ignores it.
    auto second = start(pipes, {"sigpipe"});
    ASSERT_TRUE(pipes.ended());
    EXPECT_THAT(pipes.lines(), ElementsAre("default"));
}

TEST(ChildProcess, ReportsExitCodesSignalsAndStandardError) {
    Recorder failing;
    auto falseProgram = start(failing, {}, "/bin/false");
    ASSERT_TRUE(failing.ended());
    EXPECT_EQ(failing.status(), 1);

    Recorder talking;
    // 70000 bytes are more than a pipe usually holds (64 KiB), so the child can only exit with 3
    // if its standard error is drained while it runs.
    auto exiting = start(talking, {"exit", "3", "70000"});
    ASSERT_TRUE(talking.ended());
    EXPECT_EQ(talking.status(), 3);
    EXPECT_EQ(talking.error(), std::string(70000, 'e'));

    Recorder killed;
    auto hanging = start(killed, {"hang"});
    // The child prints a line once it is in its endless wait, so the kill reaches the test program
    // itself.
    ASSERT_TRUE(eventually([&] { return killed.lines().size() == 1; }));
    hanging->kill();
    ASSERT_TRUE(killed.ended());
    // An end by signal is reported as the signal's number, in the same field as an exit code.
    EXPECT_EQ(killed.status(), SIGKILL);
    EXPECT_FALSE(hanging->isRunning());
}

TEST(ChildProcess, AMissingOrNonExecutableProgramIsAnError) {
    Recorder recorder;
    // A missing file, a file without execute permission and a path that is not absolute: each must
    // throw from the launch itself, with the system's error number.
    for (const std::string program : {"/nonexistent/orvo-helper", "/etc/hostname", "relative"}) {
        try {
            start(recorder, {}, program);
            ADD_FAILURE() << program << " started";
        } catch (const ProcessError& error) {
            EXPECT_NE(error.errorNumber(), 0) << program;
        }
    }
}

TEST(ChildProcess, WritingToAChildThatIsGoneFailsWithoutEndingUs) {
    Recorder recorder;
    auto gone = start(recorder, {}, "/bin/true");
    // Waiting for the end first makes sure that nobody holds the reading side when the write
    // begins.
    ASSERT_TRUE(recorder.ended());
    // More than a pipe holds, so the write cannot just vanish into the buffer.
    const std::string big(1 << 20, 'x');
    // Writing to a broken pipe raises SIGPIPE, which by default ends the writer; reaching the next
    // line shows that it did not.
    EXPECT_FALSE(gone->write(big));
    gone->closeInput();
    EXPECT_FALSE(gone->write("late\n"));
}

TEST(ChildProcess, StoppingEndsTheChildReportsNothingMoreAndLeavesNoZombie) {
    Recorder recorder;
    auto hanging = start(recorder, {"hang"});
    ASSERT_TRUE(eventually([&] { return recorder.lines().size() == 1; }));
    const pid_t pid = hanging->pid();
    hanging->stop();
    EXPECT_TRUE(reaped(pid));
    // The child leaves SIGTERM at its default, so the first, gentle signal is enough and no
    // SIGKILL shows here.
    EXPECT_EQ(hanging->exitStatus(), SIGTERM);
    hanging.reset();
    // Read after the object is gone, so a report made during stop or destruction would be counted
    // too.
    EXPECT_EQ(recorder.ends(), 0);

    // A child dropped while it still runs is stopped and reaped too.
    Recorder dropped;
    auto cat = start(dropped, {}, "/bin/cat");
    // Copied now because the object that knows the pid is destroyed before the check.
    const pid_t catPid = cat->pid();
    cat.reset();
    EXPECT_TRUE(reaped(catPid));
    EXPECT_EQ(dropped.ends(), 0);
}

TEST(ChildProcess, ProportionalSetSizeOfARunningChildOnly) {
    Recorder recorder;
    auto cat = start(recorder, {}, "/bin/cat");
    const auto size = proportionalSetSize(cat->pid());
    ASSERT_TRUE(size.has_value());
    EXPECT_GT(*size, 0);
    cat->closeInput();
    ASSERT_TRUE(recorder.ended());
    // pid() still answers after the end, but the process behind it is gone, so there is no size to
    // give.
    EXPECT_EQ(proportionalSetSize(cat->pid()), std::nullopt);
}
