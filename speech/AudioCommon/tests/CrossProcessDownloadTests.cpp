// Two Orvo processes, each on its own library, share the user's model cache:
// both may fetch one model file at once (Settings' download in one, a
// recording's load in the other). The other process here is a forked child
// that downloads against the same fake hub into the same folder.

#include "AudioCommon/HuggingFaceDownloader.h"
#include "AudioCommon/ModelCache.h"
#include "AudioCommon/RangedDownload.h"
#include "DownloadTestSupport.h"
#include "Error/Error.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

namespace AudioCommon::HuggingFaceDownloader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeHub;
using testing::patternBytes;
using testing::readFile;
using testing::ScopedEnv;
using testing::sha256Hex;
using testing::TemporaryFolder;

constexpr std::int64_t MiB = 1024 * 1024;

// Forks the other process: it downloads `path` into `folder` and exits 0
// with the file, 1 without. With `stopAt`, once that many bytes of the file
// are on its disk it writes a byte to `told` and stays there, mid-transfer,
// until it is killed.
pid_t otherProcessDownloading(const fs::path& folder, const std::string& path,
                              std::int64_t stopAt = -1, int told = -1) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    int code = 1;
    try {
        downloadFilesByteWeighted("o/m", folder, {path}, false, std::vector<std::int64_t>{},
                                  [&](double, std::int64_t done, std::int64_t, const std::string&) {
                                      if (stopAt < 0 || done < stopAt) return;
                                      const char byte = 1;
                                      if (::write(told, &byte, 1) != 1) ::_exit(3);
                                      for (;;) ::pause();
                                  });
        code = 0;
    } catch (...) {
    }
    ::_exit(code);
}

int exitCodeOf(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a download in this process ended with: "" for the file, "cancelled",
// or the error's text.
std::string outcomeOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const platform::CancellationError&) {
        return "cancelled";
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// The outcome once the download ends; a hang aborts instead of stalling the
// run.
std::string awaitedOutcome(std::future<std::string>& download) {
    if (download.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the download did not end";
        std::abort();
    }
    return download.get();
}

class CrossProcessDownload : public ::testing::Test {
  protected:
    CrossProcessDownload()
        : env_{{"HF_ENDPOINT", hub.endpoint()},
               {"HF_TOKEN", std::nullopt},
               {"HUGGING_FACE_HUB_TOKEN", std::nullopt},
               {"HF_DOWNLOAD_RANGE_THRESHOLD", std::to_string(MiB)},
               {"HF_DOWNLOAD_RANGE_CHUNK", std::to_string(MiB / 2)},
               {"HF_DOWNLOAD_RANGE_CONCURRENCY", std::nullopt},
               {"HF_DOWNLOAD_STALL_TIMEOUT", std::nullopt}} {}

    ~CrossProcessDownload() override {
        if (holder_ > 0) {
            ::kill(holder_, SIGKILL);
            exitCodeOf(holder_);
        }
    }

    // Starts the other process on a ranged file of six chunks, fetched one
    // at a time, and returns once it holds the first on disk and stays in
    // the middle of the transfer.
    void startStuckHolder() {
        extra.set("HF_DOWNLOAD_RANGE_CONCURRENCY", "1");
        hub.addFile(path, content);
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        holder_ = otherProcessDownloading(folder.path(), path, MiB / 2, pipe[1]);
        ::close(pipe[1]);
        pollfd ready{pipe[0], POLLIN, 0};
        char byte = 0;
        const bool stopped = ::poll(&ready, 1, 30'000) == 1 && ::read(pipe[0], &byte, 1) == 1;
        ::close(pipe[0]);
        ASSERT_TRUE(stopped) << "the other process did not get its first chunk";
        ASSERT_EQ(hub.requestsFor(path).size(), 1u);
    }

    // Downloads the file here, telling `followed` the most of it reported.
    std::future<std::string> downloadHere(std::stop_token stop = {}) {
        return std::async(std::launch::async, [this, stop] {
            return outcomeOf([&] {
                downloadFilesByteWeighted(
                    "o/m", folder.path(), {path}, false, std::vector<std::int64_t>{},
                    [this](double, std::int64_t done, std::int64_t, const std::string&) {
                        followed = std::max(followed.load(), done);
                    },
                    DownloadContext::standard(stop));
            });
        });
    }

    // This process follows the other's bytes on disk and fetches nothing
    // while the other lives.
    void expectWaiting(std::future<std::string>& download) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (followed < MiB / 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(followed, MiB / 2) << "the other process's progress was not followed";
        EXPECT_EQ(download.wait_for(1s), std::future_status::timeout)
            << "did not wait for the other process";
        EXPECT_EQ(hub.requestsFor(path).size(), 1u);
    }

    void killHolder() {
        ASSERT_EQ(::kill(holder_, SIGKILL), 0);
        EXPECT_EQ(exitCodeOf(holder_), -1);
        holder_ = -1;
    }

    FakeHub hub;
    TemporaryFolder folder;
    ScopedEnv env_;
    ScopedEnv extra;
    const std::string path = "large.safetensors";
    const std::string content = patternBytes(3 * MiB, 5);
    std::atomic<std::int64_t> followed{0};

  private:
    pid_t holder_ = -1;
};

// Without coordination both processes wrote the same staging names: one
// could fail with its staging file moved away under it, or both say done
// over a file that was the other's half.
TEST_F(CrossProcessDownload, TwoProcessesFetchAFileOnceAndBothHaveIt) {
    testing::expectOneTransferForTwo(hub, [](const fs::path& target, const std::string& path) {
        const pid_t other = otherProcessDownloading(target, path);
        auto here = std::async(std::launch::async, [&] {
            return outcomeOf(
                [&] { downloadFiles("o/m", target, {path}, false, std::vector<std::int64_t>{}); });
        });
        EXPECT_EQ(awaitedOutcome(here), "");
        EXPECT_EQ(exitCodeOf(other), 0);
    });
}

// The kernel lets go of a dead process's hold: the waiting one goes on, and
// resumes from the chunks the other left.
TEST_F(CrossProcessDownload, AHolderKilledMidTransferLetsTheOtherGoOn) {
    startStuckHolder();
    auto here = downloadHere();
    expectWaiting(here);
    // What the processes hold their turns by is no file of the model.
    EXPECT_TRUE(fs::exists(folder / ".incomplete" / (stagingFileName(path) + ".lock")));
    EXPECT_TRUE(localRelativePaths(folder.path()).empty());
    killHolder();
    EXPECT_EQ(awaitedOutcome(here), "");
    EXPECT_EQ(hub.requestsFor(path).size(), 6u);
    EXPECT_EQ(sha256Hex(readFile(folder / path)), sha256Hex(content));
    EXPECT_FALSE(fs::exists(folder / ".incomplete"));
}

// Stopping a download that waits for another process ends it at once and
// leaves the other's transfer alone.
TEST_F(CrossProcessDownload, AStopWhileWaitingEndsOnlyTheWaiter) {
    startStuckHolder();
    std::stop_source stop;
    auto here = downloadHere(stop.get_token());
    expectWaiting(here);
    stop.request_stop();
    EXPECT_EQ(here.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(awaitedOutcome(here), "cancelled");
    EXPECT_EQ(hub.requestsFor(path).size(), 1u);
    const fs::path staged = folder / ".incomplete" / stagingFileName(path);
    std::error_code missing;
    EXPECT_EQ(fs::file_size(staged, missing), content.size());
    EXPECT_NE(readFile(staged.string() + ".chunks").find("\"chunks\":[0]"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / path));
    killHolder();
}

}  // namespace
}  // namespace AudioCommon::HuggingFaceDownloader
