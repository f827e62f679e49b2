#pragma once
// A program a test starts and watches, its standard output and error kept
// for the test to read (header only: the test programs that use it link the
// process library).

#include "Process/ChildProcess.h"
#include "testing/Deadline.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

class ProcessRun {
  public:
    ProcessRun(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment)
        : shared_(std::make_shared<Output>()) {
        platform::process::OutputHandlers handlers;
        handlers.line = [shared = shared_](std::string line) {
            std::lock_guard lock(shared->mutex);
            shared->out += line + "\n";
        };
        handlers.errorChunk = [shared = shared_](std::string_view chunk) {
            std::lock_guard lock(shared->mutex);
            shared->err += chunk;
        };
        child_ = platform::process::ChildProcess::launch({program, arguments, environment},
                                                         std::move(handlers));
    }

    pid_t pid() const { return child_->pid(); }
    bool running() const { return child_->isRunning(); }
    std::string out() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->out;
    }
    std::string err() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->err;
    }
    // The exit status once it has ended within `limit`.
    std::optional<int> end(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        eventually([this] { return !child_->isRunning(); }, limit, std::chrono::milliseconds(20));
        return child_->exitStatus();
    }
    void terminate() { child_->terminate(); }
    void kill() { child_->kill(); }

  private:
    struct Output {
        std::mutex mutex;
        std::string out, err;
    };
    std::shared_ptr<Output> shared_;
    std::unique_ptr<platform::process::ChildProcess> child_;
};

}  // namespace platform::testing
