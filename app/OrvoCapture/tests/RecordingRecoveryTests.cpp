// A recording through the real session and backend, killed with SIGKILL at
// three moments: after the library is opened again, recovery finishes the
// meeting with at least what the last completed progress save held, and its
// two audio files decode to all but the last fragment.

#include "AudioCommon/WAVWriter.h"
#include "Media/AudioFileReader.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "Process/ChildProcess.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "testing/Command.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace OrvoCapture {
namespace {

namespace fs = std::filesystem;

// Speech every few seconds for a minute: what the recorder hears while it
// runs.
fs::path speechLoop(const std::string& name, const std::string& text) {
    const fs::path voice = platform::testing::processFolder() / (name + "-voice.wav");
    EXPECT_EQ(platform::testing::runQuietly({"espeak-ng", "-w", voice.string(), "--", text}), 0);
    platform::media::AudioFileReader reader(voice);
    const int rate = reader.sampleRate();
    const auto spoken = reader.readAll()[0];
    std::vector<float> samples;
    while (samples.size() < static_cast<std::size_t>(60 * rate)) {
        samples.insert(samples.end(), static_cast<std::size_t>(rate), 0.0f);
        samples.insert(samples.end(), spoken.begin(), spoken.end());
    }
    const fs::path file = platform::testing::processFolder() / (name + ".wav");
    AudioCommon::WAVWriter::write(samples, rate, file);
    return file;
}

struct Save {
    int lines = 0;
    int seconds = 0;
};

enum class Moment { justAfterASave, betweenSaves, midFragment };

// Runs the recorder until `moment`, kills it and answers its last save.
std::optional<Save> recordAndKill(const platform::pulse::PrivateSoundServer& server,
                                  const fs::path& root, const fs::path& cache, Moment moment,
                                  const fs::path& mine, const fs::path& theirs) {
    std::mutex mutex;
    std::condition_variable told;
    std::vector<std::string> lines;
    platform::process::OutputHandlers handlers;
    handlers.line = [&](std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
        told.notify_all();
    };
    auto child = platform::process::ChildProcess::launch(
        {ORVO_RECORDING_HELPER,
         {root.string(), server.server(), cache.string()},
         {"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen"}},
        handlers);
    const auto saves = [&] {
        std::vector<Save> found;
        for (const auto& line : lines) {
            std::istringstream in(line);
            std::string kind;
            Save save;
            in >> kind >> save.lines >> save.seconds;
            if (kind == "saved") found.push_back(save);
        }
        return found;
    };
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(told.wait_for(lock, std::chrono::seconds(30), [&] {
            return !lines.empty() && lines.front().starts_with("started");
        }));
    }
    const pid_t mic =
        server.spawn({"paplay", "--latency-msec=20", "--device=mic_sink", mine.string()});
    const pid_t call =
        server.spawn({"paplay", "--latency-msec=20", "--device=call_sink", theirs.string()});
    // Wait for a save that holds lines from both tracks' first speech.
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(told.wait_for(lock, std::chrono::seconds(40), [&] {
            const auto found = saves();
            return !found.empty() && found.back().lines >= 2 && found.back().seconds >= 4;
        }));
    }
    switch (moment) {
        case Moment::justAfterASave:
            break;
        case Moment::betweenSaves:
            std::this_thread::sleep_for(std::chrono::milliseconds(2600));
            break;
        case Moment::midFragment: {
            // Half a one-second fragment past a whole second of the track.
            double started = 0;
            {
                std::lock_guard lock(mutex);
                std::istringstream(lines.front().substr(8)) >> started;
            }
            timespec ts{};
            ::clock_gettime(CLOCK_MONOTONIC, &ts);
            const double now = static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
            const double into = std::fmod(now - started, 1.0);
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::fmod(1.5 - into, 1.0) + 1.0));
            break;
        }
    }
    child->kill();
    EXPECT_TRUE(platform::testing::eventually([&] { return !child->isRunning(); }));
    child.reset();
    ::kill(mic, SIGKILL);
    ::kill(call, SIGKILL);
    platform::pulse::PrivateSoundServer::wait(mic);
    platform::pulse::PrivateSoundServer::wait(call);
    std::lock_guard lock(mutex);
    const auto found = saves();
    if (found.empty()) return std::nullopt;
    return found.back();
}

TEST(RecordingRecovery, AKilledRecordingIsFinishedWithWhatItsLastSaveHeld) {
    platform::pulse::PrivateSoundServer server(
        {"module-null-sink sink_name=call_sink", "module-null-sink sink_name=mic_sink",
         "module-remap-source source_name=mic master=mic_sink.monitor"});
    server.run({"pactl", "set-default-sink", "call_sink"});
    server.run({"pactl", "set-default-source", "mic"});
    const fs::path mine = speechLoop("recovery-mine", "Shall we look at the roadmap first?");
    const fs::path theirs = speechLoop("recovery-theirs", "Sure, I have the slides open.");

    const std::pair<Moment, const char*> moments[] = {
        {Moment::justAfterASave, "just after a save"},
        {Moment::betweenSaves, "between saves"},
        {Moment::midFragment, "in the middle of a fragment"},
    };
    for (const auto& [moment, name] : moments) {
        SCOPED_TRACE(name);
        platform::testing::TemporaryFolder folder("orvo-recovery");
        const fs::path root = folder.path() / "library";
        const auto last =
            recordAndKill(server, root, folder.path() / "models", moment, mine, theirs);
        ASSERT_TRUE(last);

        auto store = std::make_shared<OrvoStore::OrvoStore>(root);
        const auto left = store->unfinishedMeetings();
        ASSERT_EQ(left.size(), 1u);
        const std::string id = left[0].id;
        OrvoRuntime::ManualMainExecutor executor;
        {
            OrvoStore::UI::PersistentMeetingStore recorder(store, executor, false);
            EXPECT_EQ(recorder.recoverInterruptedRecordings(), 1);
        }
        EXPECT_TRUE(store->unfinishedMeetings().empty());
        const auto meeting = store->meeting(id);
        ASSERT_TRUE(meeting);
        EXPECT_EQ(meeting->lifecycle, OrvoStore::MeetingLifecycle::finished);
        EXPECT_GE(static_cast<int>(store->lines(id).size()), last->lines);
        EXPECT_GE(meeting->durationSeconds, last->seconds);

        const auto audio = store->audioFiles(id, false);
        ASSERT_EQ(audio.size(), 2u);
        for (const auto& file : audio) {
            SCOPED_TRACE(file.relativePath);
            platform::media::AudioFileReader reader(store->audioRoot() / file.relativePath);
            const double seconds =
                static_cast<double>(reader.decodedFrameCount()) / reader.sampleRate();
            // The fragment being written when the process died is lost.
            EXPECT_GE(seconds, last->seconds - 1.0);
        }

        // The library opens with the meeting listed.
        OrvoStore::UI::PersistentMeetingStore reopened(store, executor, false);
        ASSERT_TRUE(reopened.meeting(id));
        EXPECT_EQ(reopened.meeting(id)->id, id);
    }
}

}  // namespace
}  // namespace OrvoCapture
