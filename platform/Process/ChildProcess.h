#pragma once
// A child process started directly from an argument vector (never through a
// shell), with its standard input, output and error on three pipes of ours.
//
// One reader thread per child cuts standard output into lines (LineSplitter)
// and passes standard error on in chunks; a reaper thread collects the
// child's exit status, so a child that is stopped and never waited for
// leaves no zombie. Writing to a child that is gone is an error returned to
// the caller, never a SIGPIPE that ends this process.

#include "Error/Error.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform::process {

class ProcessError : public platform::Error {
  public:
    ProcessError(const std::string& what, int errorNumber);
    int errorNumber() const { return errorNumber_; }

  private:
    int errorNumber_;
};

struct LaunchOptions {
    // An absolute path; no search on PATH.
    std::string executable;
    // The arguments after the program name, passed as they are.
    std::vector<std::string> arguments;
    // The child's whole environment, as "NAME=value" entries.
    std::vector<std::string> environment;
    // The longest line of standard output passed on, in bytes; 0 for no
    // limit. A longer line is dropped and reported as overlong.
    std::size_t maxLineBytes = 0;
};

// Called on the child's reader thread; they must not block for long and
// must not destroy the ChildProcess.
struct OutputHandlers {
    // Each line of standard output, without its terminator.
    std::function<void(std::string line)> line;
    // Each chunk of standard error as it arrives.
    std::function<void(std::string_view chunk)> errorChunk;
    // Once, after the last line, when standard output ends (end of file or a
    // read error): the exit status when the child has ended by then, else
    // nothing. Not called once the owner has stopped the child.
    std::function<void(std::optional<int> status)> end;
    // Once for each line of standard output that passes the launch's line
    // limit, as soon as it does; the line itself is never passed on.
    std::function<void()> overlong = nullptr;
};

class ChildProcess {
  public:
    // Throws ProcessError when the pipes cannot be made or the program cannot
    // be started (missing, not executable, ...).
    static std::unique_ptr<ChildProcess> launch(const LaunchOptions& options,
                                                OutputHandlers handlers);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Stops the child (see stop()) and waits for the reader thread.
    ~ChildProcess();

    pid_t pid() const { return pid_; }

    // Writes all of `bytes` to the child's standard input; false when that
    // fails (input closed, child gone: EPIPE, ...). Blocks while the pipe is
    // full.
    bool write(std::string_view bytes);
    // Closes our end of the child's standard input; errors are ignored.
    void closeInput();

    // The exit status once the child has ended and been reaped: the exit code,
    // or the signal number when a signal ended it. Nothing while it runs.
    std::optional<int> exitStatus() const;
    bool isRunning() const { return !exitStatus().has_value(); }

    // Asks a running child to end (SIGTERM) or ends it (SIGKILL). The output
    // keeps being read, so the end is still reported.
    void terminate();
    void kill();

    // Stops listening: no further line, chunk or end is reported; closes the
    // input and asks a running child to end (SIGTERM) without waiting for it.
    // The reaper still collects it.
    void stop();

  private:
    struct Shared;
    ChildProcess() = default;
    static void reap(pid_t pid, const std::shared_ptr<Shared>& shared);
    void signal(int number);
    void read(OutputHandlers handlers, int output, int error, int wake, std::size_t maxLineBytes);

    pid_t pid_ = -1;
    int input_ = -1;
    int wakeWriter_ = -1;
    std::shared_ptr<Shared> shared_;
    std::thread reader_;
};

// The proportional set size ("Pss" in /proc/<pid>/smaps_rollup) in bytes:
// the child's share of the physical memory it uses. Nothing when the process
// is gone or the figure cannot be read.
std::optional<std::int64_t> proportionalSetSize(pid_t pid);

}  // namespace platform::process
