/*
 * Starts a program on three pipes and follows it with two threads until it ends or its owner stops
 * listening. The reader thread polls output, error and a wake pipe, and calls the handlers; a
 * detached reaper thread collects the exit status. The threads and the owner meet in one shared
 * record, guarded by its mutex, which outlives whichever of them goes first. Stopping sets a flag
 * there and then writes to the wake pipe, so a reader blocked in poll notices at once.
 */
#include "Process/ChildProcess.h"

#include "Process/LineSplitter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <utility>

namespace platform::process {

// The number is a parameter rather than read from errno here, because posix_spawn returns its
// failure instead of setting errno.
ProcessError::ProcessError(const std::string& what, int errorNumber)
    : Error(what + ": " + std::strerror(errorNumber), "A helper program could not be started."),
      errorNumber_(errorNumber) {}

// Held through a shared_ptr by the owner, the reader and the reaper, so the record stays valid
// after the ChildProcess is destroyed.
struct ChildProcess::Shared {
    std::mutex mutex;
    // Notified when the status is stored and when the owner stops; the reader waits on it after
    // the output has ended.
    std::condition_variable changed;
    // Empty until the child has been reaped. Once it is set, the pid may belong to another process
    // and must not be signalled.
    std::optional<int> status;
    // Goes from false to true once and is never reset.
    bool stopped = false;
};

namespace {

// How long the reader waits, after standard output has ended, for the
// reaper to collect the child: a child ends its output by ending, so this
// is normally no wait at all.
constexpr auto exitGrace = std::chrono::seconds(2);

// Leaves -1 behind, so closing twice does nothing and poll ignores the entry.
void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Owns both ends until one is taken out with std::exchange, which leaves -1 for the destructor to
// pass over. Close-on-exec keeps the ends out of other children the app starts meanwhile.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw ProcessError("cannot create a pipe", errno);
        read = fds[0];
        write = fds[1];
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        closeQuietly(read);
        closeQuietly(write);
    }
};

// A write to a pipe whose reader is gone must come back as EPIPE instead of
// ending the app; children get the default disposition back at spawn.
void ignoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// An exit code of 3 gives 3 and death by SIGTERM gives 15, so the number alone does not tell an
// exit from a signal.
int statusNumber(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return WTERMSIG(raw);
    return -1;
}

}  // namespace

// Waits for the child without reaping it, then reaps it under the lock, so
// a signal sent under the same lock never reaches a recycled pid.
void ChildProcess::reap(pid_t pid, const std::shared_ptr<ChildProcess::Shared>& shared) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    // Reaping and storing the status happen under one lock, so signal() sees either a pid that is
    // still reserved or a status that forbids the kill.
    std::lock_guard lock(shared->mutex);
    int raw = 0;
    pid_t got;
    do {
        got = ::waitpid(pid, &raw, 0);
    } while (got < 0 && errno == EINTR);
    // A failed wait still stores a value, -1, so waiters are released and no later signal is sent.
    shared->status = got == pid ? statusNumber(raw) : -1;
    shared->changed.notify_all();
}

std::unique_ptr<ChildProcess> ChildProcess::launch(const LaunchOptions& options,
                                                   OutputHandlers handlers) {
    ignoreBrokenPipes();
    // If a later step throws, the destructors close whatever was opened. On success they close the
    // child's ends on return; were output.write kept open here, the reader would never see the end
    // of the output.
    Pipe input, output, error, wake;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0, 1 and 2 do not carry close-on-exec, so they survive into the program
    // while the original ends close.
    posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error.write, STDERR_FILENO);
    // Descriptors the app opened without O_CLOEXEC stay out of the child too.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE has to be reset explicitly.
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The child would otherwise inherit the calling thread's blocked signals, and a blocked
    // SIGTERM would make terminate() ineffective.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    // The pointers refer to the strings in options, which must stay unchanged until posix_spawn
    // returns. Both arrays end with a null pointer, as exec requires.
    argv.push_back(const_cast<char*>(options.executable.c_str()));
    for (const auto& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : options.environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int failure = ::posix_spawn(&pid, options.executable.c_str(), &actions, &attributes,
                                      argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) throw ProcessError("cannot start " + options.executable, failure);

    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->pid_ = pid;
    child->shared_ = std::make_shared<Shared>();
    // The reaper owns nothing but the shared exit record and ends when the
    // child does (the destructor stops it), so an owner gone early leaves no
    // zombie and no thread waiting on a dead object.
    std::thread([pid, shared = child->shared_] { reap(pid, shared); }).detach();

    child->input_ = std::exchange(input.write, -1);
    child->wakeWriter_ = std::exchange(wake.write, -1);
    const int outputRead = std::exchange(output.read, -1);
    const int errorRead = std::exchange(error.read, -1);
    const int wakeRead = std::exchange(wake.read, -1);
    child->reader_ = std::thread([self = child.get(), handlers = std::move(handlers), outputRead,
                                  errorRead, wakeRead, limit = options.maxLineBytes]() mutable {
        self->read(std::move(handlers), outputRead, errorRead, wakeRead, limit);
    });
    return child;
}

void ChildProcess::read(OutputHandlers handlers, int output, int error, int wake,
                        std::size_t maxLineBytes) {
    // A local copy, because a handler may have destroyed the ChildProcess by the time it returns;
    // from here on the function uses no members.
    const auto shared = shared_;
    const auto stopped = [&] {
        std::lock_guard lock(shared->mutex);
        return shared->stopped;
    };
    LineSplitter splitter(maxLineBytes);
    // The splitter keeps a running total; this is how much of it has already been reported.
    std::size_t overlongSeen = 0;
    std::array<char, 16384> buffer{};
    // Checks the flag before each call, since a handler may itself stop the child. Overlong
    // reports follow all the lines of the same chunk, whatever their order in the output.
    const auto pass = [&](const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            if (stopped()) return;
            if (handlers.line) handlers.line(line);
        }
        for (; overlongSeen < splitter.overlongLines(); ++overlongSeen) {
            if (stopped()) return;
            if (handlers.overlong) handlers.overlong();
        }
    };
    // Returns false at the end of that stream.
    const auto drainError = [&] {
        const ssize_t n = ::read(error, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) return false;
        if (!stopped() && handlers.errorChunk) {
            // The view points into the buffer that the next read overwrites, so a handler that
            // keeps the text must copy it.
            handlers.errorChunk(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        }
        return true;
    };

    bool outputOpen = true;
    while (outputOpen) {
        std::array<pollfd, 3> fds{{{output, POLLIN, 0}, {error, POLLIN, 0}, {wake, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at first, so a stop wins over output that is already waiting. Leaving here keeps
        // outputOpen true, which skips the final lines and the end report.
        if (fds[2].revents != 0) break;
        if (fds[1].revents != 0 && !drainError()) closeQuietly(error);
        if (fds[0].revents != 0) {
            const ssize_t n = ::read(output, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                outputOpen = false;
            } else {
                pass(splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n))));
            }
        }
    }

    if (!outputOpen && !stopped()) {
        pass(splitter.finish());
        std::optional<int> status;
        {
            std::unique_lock lock(shared->mutex);
            // A child may close its output and run on; after the grace period the end is then
            // reported without a status.
            shared->changed.wait_for(lock, exitGrace,
                                     [&] { return shared->status.has_value() || shared->stopped; });
            status = shared->status;
        }
        // What the child wrote to standard error just before it ended.
        while (status && error >= 0) {
            pollfd fd{error, POLLIN, 0};
            // The zero timeout takes just what is already there, so a silent descendant that holds
            // the pipe open cannot delay the end report.
            if (::poll(&fd, 1, 0) <= 0 || !drainError()) break;
        }
        if (!stopped() && handlers.end) handlers.end(status);
    }
    closeQuietly(output);
    closeQuietly(error);
    closeQuietly(wake);
}

ChildProcess::~ChildProcess() {
    // Must come before the join: without the wake byte the reader could stay in poll for as long
    // as the child keeps its output open.
    stop();
    if (reader_.joinable()) {
        if (reader_.get_id() == std::this_thread::get_id()) {
            // Destroyed from its own output handler: a thread cannot join
            // itself, and it returns as soon as the handler does.
            reader_.detach();
        } else {
            reader_.join();
        }
    }
    closeQuietly(wakeWriter_);
}

bool ChildProcess::write(std::string_view bytes) {
    if (input_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(input_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the bytes; the loop goes on with the rest. When false is
        // returned, some bytes may already have reached the pipe.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void ChildProcess::closeInput() {
    closeQuietly(input_);
}

std::optional<int> ChildProcess::exitStatus() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->status;
}

void ChildProcess::signal(int number) {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->status) ::kill(pid_, number);
}

void ChildProcess::terminate() {
    signal(SIGTERM);
}

void ChildProcess::kill() {
    signal(SIGKILL);
}

void ChildProcess::stop() {
    {
        // The block releases the mutex before terminate(), which locks it again through signal()
        // and would deadlock. The flag is set before the wake byte is sent, so the woken reader
        // finds it.
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopped) return;
        shared_->stopped = true;
        shared_->changed.notify_all();
    }
    closeInput();
    terminate();
    if (wakeWriter_ >= 0) {
        const char byte = 0;
        while (::write(wakeWriter_, &byte, 1) < 0 && errno == EINTR) {
        }
    }
}

std::optional<std::int64_t> proportionalSetSize(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string name;
    while (file >> name) {
        // Matches the whole word, so names such as "Pss_Anon:" are passed over. "Pss: 1234 kB"
        // gives 1234 * 1024 = 1263616 bytes.
        if (name == "Pss:") {
            std::int64_t kilobytes = 0;
            if (file >> kilobytes) return kilobytes * 1024;
            return std::nullopt;
        }
        file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

}  // namespace platform::process
