#pragma once
// Running a whole recording step by step on the test clock, and a private
// folder for the files a run writes.

#include "RunnerFakes.h"
#include "ThreadsBlocked.h"

#include "OrvoPipeline/PipelineRunner.h"

#include "OrvoAudio/Clock.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

namespace orvo_test {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvo-runner-XXXXXX").string();
        if (!mkdtemp(pattern.data())) failHard("no temporary folder");
        path_ = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Runs on a thread of its own, advancing the clock to offset + n x step and
// letting every thread of the run come to rest after each step, so that what
// one step sets off is complete before the next begins.
inline PipelineRunner::Result drive(const PipelineRunner& runner, OrvoAudio::TestClock& clock,
                                    double step, double offset) {
    auto future = std::async(std::launch::async, [&] { return runner.run(); });
    for (int n = 1; n <= 5000; ++n) {
        if (!otherThreadsBlocked()) failHard("the run never came to rest");
        if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            return future.get();
        }
        if (clock.sleeperCount() == 0) failHard("every thread of the run waits on another");
        clock.advanceTo(n * step + offset);
    }
    failHard("the run did not end");
}

}  // namespace orvo_test
