// A recording through the real session and backend, killed with SIGKILL at
// three moments while it runs and at two inside Stop: after the library is
// opened again, recovery finishes the meeting with at least what the last
// completed progress save held, its two audio files decode to all but the
// last fragment, and their rows tell what the files hold. Files a kill left
// in fragments get the plain copy that skips the encoder's priming. A kill
// before the first line leaves a meeting only of audio that held sound. A
// recording into a library whose small disk fills stops by itself, keeping
// every line it showed and its audio up to the stop.

#include "AudioCommon/WAVWriter.h"
#include "Media/AudioFileReader.h"
#include "Media/PlainM4A.h"
#include "OrvoCapture/MeetingAudioWriter.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "Process/ChildProcess.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "testing/Command.h"
#include "testing/Deadline.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <numbers>
#include <sstream>
#include <thread>

namespace OrvoCapture {
namespace {

namespace fs = std::filesystem;

// Speech every few seconds for a minute: what the recorder hears while it
// runs.
fs::path speechLoop(const std::string& name, const std::string& text) {
    // Both files carry `name`, so the two loops of one test, and those of other tests in this
    // process, do not overwrite each other.
    const fs::path voice = platform::testing::processFolder() / (name + "-voice.wav");
    EXPECT_EQ(platform::testing::runQuietly({"espeak-ng", "-w", voice.string(), "--", text}), 0);
    platform::media::AudioFileReader reader(voice);
    const int rate = reader.sampleRate();
    // Only the first channel is kept, and the loop is written at the voice file's own rate, so
    // nothing is resampled here.
    const auto spoken = reader.readAll()[0];
    std::vector<float> samples;
    // Each pass adds one second of silence and then the whole phrase, so every phrase follows a
    // pause. The length is tested before a pass and not inside it: with a phrase of 2 s a pass
    // adds 3 s and 20 passes give exactly 60 s, while other phrases run a little past the minute
    // and are never cut.
    while (samples.size() < static_cast<std::size_t>(60 * rate)) {
        samples.insert(samples.end(), static_cast<std::size_t>(rate), 0.0f);
        samples.insert(samples.end(), spoken.begin(), spoken.end());
    }
    const fs::path file = platform::testing::processFolder() / (name + ".wav");
    AudioCommon::WAVWriter::write(samples, rate, file);
    return file;
}

// One progress line of the child, as `savesIn` reads it: "saved 3 7" becomes 3 lines and 7 whole
// seconds. The tests use both numbers as lower bounds for what has to be in the library
// afterwards.
struct Save {
    int lines = 0;
    int seconds = 0;
};

// The recorder running as a child on the sound server, with the lines it
// has printed; the speech is played into both devices once it has started.
class RecorderChild {
  public:
    // The order matters: the line handler is ready before the launch, and the speech starts only
    // after the child has said that it started, so the opening pause and first phrase fall inside
    // the recording. `dieAt` goes on as an optional fourth argument, naming the point at which the
    // child ends itself or a special mode such as "small-disk".
    RecorderChild(const platform::pulse::PrivateSoundServer& server, const fs::path& root,
                  const fs::path& cache, const fs::path& mine, const fs::path& theirs,
                  std::optional<std::string> dieAt = std::nullopt)
        : server_(server) {
        platform::process::OutputHandlers handlers;
        // The handler shares `lines_` with the test thread, hence the lock. It captures `this`, so
        // the child must be gone before the mutex, the condition variable and the lines are.
        handlers.line = [this](std::string line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
            told_.notify_all();
        };
        std::vector<std::string> arguments{root.string(), server.server(), cache.string()};
        if (dieAt) arguments.push_back(*dieAt);
        child_ = platform::process::ChildProcess::launch(
            {ORVO_RECORDING_HELPER, arguments, {"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen"}},
            handlers);
        // The first line printed has to be the "started" one, because `startedAt` reads its time
        // from the front of the list.
        EXPECT_TRUE(waitFor(std::chrono::seconds(30), [](const std::vector<std::string>& lines) {
            return !lines.empty() && lines.front().starts_with("started");
        }));
        // The user's speech goes to mic_sink, whose monitor is the source `mic`; the other side's
        // goes to call_sink. Both players start together, so the two tracks speak at the same
        // time.
        mic_ = server.spawn({"paplay", "--latency-msec=20", "--device=mic_sink", mine.string()});
        call_ =
            server.spawn({"paplay", "--latency-msec=20", "--device=call_sink", theirs.string()});
    }
    // The child may already be dead, by a test's kill or its own. Its exit is awaited so that
    // nobody holds the library when the test opens it, and the handle is dropped while the members
    // its line handler uses still exist. The players have up to a minute of audio left, so they
    // are killed and then waited for.
    ~RecorderChild() {
        if (child_->isRunning()) child_->kill();
        EXPECT_TRUE(platform::testing::eventually([&] { return !child_->isRunning(); }));
        child_.reset();
        ::kill(mic_, SIGKILL);
        ::kill(call_, SIGKILL);
        platform::pulse::PrivateSoundServer::wait(mic_);
        platform::pulse::PrivateSoundServer::wait(call_);
    }

    // `done` runs with `mutex_` held, so it must look only at the lines it is given: calling
    // `lastSave` or `startedAt` from it would lock the same mutex twice. Lines that came before
    // the call count too, and on a timeout the answer is what `done` says at that moment.
    bool waitFor(std::chrono::seconds limit,
                 const std::function<bool(const std::vector<std::string>&)>& done) {
        std::unique_lock lock(mutex_);
        return told_.wait_for(lock, limit, [&] { return done(lines_); });
    }
    // Until a save holds lines from both tracks' first speech.
    bool waitForBothTracks() {
        // A save names no track, so two lines stand for one from each speaker. Four seconds keep
        // the later audio checks meaningful: they allow one second less than the save, so they
        // still ask for at least 3 s in each file.
        return waitFor(std::chrono::seconds(40), [](const std::vector<std::string>& lines) {
            const auto found = savesIn(lines);
            return !found.empty() && found.back().lines >= 2 && found.back().seconds >= 4;
        });
    }
    // Empty until the first save has been read. A save the child printed but whose line has not
    // arrived yet is not seen, so an older one may be the answer; that suits callers that use it
    // as a lower bound.
    std::optional<Save> lastSave() {
        std::lock_guard lock(mutex_);
        const auto found = savesIn(lines_);
        if (found.empty()) return std::nullopt;
        return found.back();
    }
    // The host time the child printed when its session started.
    double startedAt() {
        std::lock_guard lock(mutex_);
        double started = 0;
        // The 8 characters skipped are "started" and its blank, so "started 12.5" gives 12.5. The
        // line is there because the constructor waits for it.
        std::istringstream(lines_.front().substr(8)) >> started;
        return started;
    }
    platform::process::ChildProcess& child() { return *child_; }

  private:
    static std::vector<Save> savesIn(const std::vector<std::string>& lines) {
        // Takes the lines as an argument and locks nothing, so that it works both inside a
        // `waitFor` condition and from `lastSave`, which already hold the mutex. A line of another
        // kind may fail to yield numbers, which does no harm because its first word drops it.
        std::vector<Save> found;
        for (const auto& line : lines) {
            std::istringstream in(line);
            std::string kind;
            Save save;
            in >> kind >> save.lines >> save.seconds;
            if (kind == "saved") found.push_back(save);
        }
        return found;
    }

    const platform::pulse::PrivateSoundServer& server_;
    std::mutex mutex_;
    std::condition_variable told_;
    // Guarded by `mutex_` and only ever appended to, so the "started" line stays in front and the
    // newest save is the last match.
    std::vector<std::string> lines_;
    std::unique_ptr<platform::process::ChildProcess> child_;
    pid_t mic_ = -1;
    pid_t call_ = -1;
};

// Where the kill falls in relation to the last save and to the fragment being written. Each value
// is reached by waiting for a save and then sleeping for a time that depends on the value.
enum class Moment { justAfterASave, betweenSaves, midFragment };

// Runs the recorder until `moment`, kills it and answers its last save.
std::optional<Save> recordAndKill(const platform::pulse::PrivateSoundServer& server,
                                  const fs::path& root, const fs::path& cache, Moment moment,
                                  const fs::path& mine, const fs::path& theirs) {
    // The recorder lives until this function returns. Its last save is read first, then its
    // destructor waits for the process to end, so the caller can open the library at once.
    RecorderChild recorder(server, root, cache, mine, theirs);
    EXPECT_TRUE(recorder.waitForBothTracks());
    switch (moment) {
        case Moment::justAfterASave:
            break;
        case Moment::betweenSaves:
            std::this_thread::sleep_for(std::chrono::milliseconds(2600));
            break;
        case Moment::midFragment: {
            // Half a one-second fragment past a whole second of the track.
            timespec ts{};
            ::clock_gettime(CLOCK_MONOTONIC, &ts);
            // The child's start time is compared with this clock, so both must be readings of the
            // same monotonic clock.
            const double now = static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
            const double into = std::fmod(now - recorder.startedAt(), 1.0);
            // Sleeps between one and two seconds and wakes at a half second of the track. At 0.3 s
            // into a second the sleep is 0.2 + 1 = 1.2 s, which ends at 1.5; at 0.8 it is 0.7 + 1
            // = 1.7 s, which ends at 2.5. Starting from 1.5 and not 0.5 keeps the remainder
            // positive for every value of `into`.
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::fmod(1.5 - into, 1.0) + 1.0));
            break;
        }
    }
    recorder.child().kill();
    return recorder.lastSave();
}

// The microphone is the monitor of mic_sink under another name, so whatever is played into that
// sink is heard as the user's voice. The remap stands last because it refers to the monitor of a
// sink that has to exist already.
const std::vector<std::string> kRecoveryDevices = {
    "module-null-sink sink_name=call_sink", "module-null-sink sink_name=mic_sink",
    "module-remap-source source_name=mic master=mic_sink.monitor"};

// The recorder's arguments name no device. These defaults put the call on call_sink and the
// microphone on `mic`, the two places `RecorderChild` plays into.
void routeRecoveryDevices(const platform::pulse::PrivateSoundServer& server) {
    server.run({"pactl", "set-default-sink", "call_sink"});
    server.run({"pactl", "set-default-source", "mic"});
}

// The first sample of the file louder than the quiet before speech.
std::size_t firstLoudSample(const fs::path& file) {
    // Looks at the first channel only. When no sample reaches the threshold the answer is the
    // length of the file, so a silent file fails a check for a small index instead of passing it.
    const auto decoded = platform::media::AudioFileReader(file).readAll()[0];
    std::size_t at = 0;
    while (at < decoded.size() && std::abs(decoded[at]) < 0.05f) ++at;
    return at;
}

// The sound server and the speech files serve all three moments, but each moment gets its own
// library, so exactly one unfinished meeting can be expected every time. The last save read from
// the child's output is the measure for lines, length and audio.
TEST(RecordingRecovery, AKilledRecordingIsFinishedWithWhatItsLastSaveHeld) {
    platform::pulse::PrivateSoundServer server(kRecoveryDevices);
    routeRecoveryDevices(server);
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
        // The meeting's id comes from the library itself, since the lines the test reads from the
        // child do not carry one. This has to be asked before recovery, which empties the list.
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
        // At least and not exactly: lines may have reached the library after the save whose count
        // is known here.
        EXPECT_GE(static_cast<int>(store->lines(id).size()), last->lines);
        EXPECT_GE(meeting->durationSeconds, last->seconds);

        const auto audio = store->audioFiles(id, false);
        ASSERT_EQ(audio.size(), 2u);
        // The two tracks can end at different points, and the meeting has one length, so the
        // longer file decides. Half a second is the most that rounding to whole seconds can take:
        // 7.4 s kept as 7 is off by 0.4.
        double longest = 0;
        for (const auto& file : audio) {
            SCOPED_TRACE(file.relativePath);
            platform::media::AudioFileReader reader(store->audioRoot() / file.relativePath);
            const double seconds =
                static_cast<double>(reader.decodedFrameCount()) / reader.sampleRate();
            // The fragment being written when the process died is lost.
            EXPECT_GE(seconds, last->seconds - 1.0);
            longest = std::max(longest, seconds);
        }
        // The length comes from the files, not from the last save.
        EXPECT_NEAR(static_cast<double>(meeting->durationSeconds), longest, 0.5);

        // The library opens with the meeting listed.
        OrvoStore::UI::PersistentMeetingStore reopened(store, executor, false);
        ASSERT_TRUE(reopened.meeting(id));
        EXPECT_EQ(reopened.meeting(id)->id, id);
    }
}

// Here the meeting is already finished when the process dies, so recovery has no recording to
// count, yet the audio files still have to be turned into plain ones and their rows brought into
// line with them.
TEST(RecordingRecovery, AKillInsideStopLeavesFilesWhoseRowsRecoveryReadsAgain) {
    platform::pulse::PrivateSoundServer server(kRecoveryDevices);
    routeRecoveryDevices(server);
    const fs::path mine = speechLoop("stop-mine", "Shall we look at the roadmap first?");
    const fs::path theirs = speechLoop("stop-theirs", "Sure, I have the slides open.");

    // Once the finished meeting is written, and once its files are closed
    // but not yet registered.
    for (const char* dieAt : {"after-finish", "before-register"}) {
        SCOPED_TRACE(dieAt);
        platform::testing::TemporaryFolder folder("orvo-stop-kill");
        const fs::path root = folder.path() / "library";
        // Declared outside the block because the recorder must be destroyed before the library is
        // opened, while its last save is needed afterwards.
        std::optional<Save> last;
        {
            RecorderChild recorder(server, root, folder.path() / "models", mine, theirs, dieAt);
            ASSERT_TRUE(recorder.waitForBothTracks());
            ASSERT_TRUE(recorder.child().write("stop\n"));
            EXPECT_TRUE(platform::testing::eventually([&] { return !recorder.child().isRunning(); },
                                                      std::chrono::seconds(30)));
            // The test sends only "stop", so an end by SIGKILL shows that the child reached the
            // point named by `dieAt`. An ordinary exit would mean that the kill never happened and
            // the checks below would prove nothing.
            EXPECT_EQ(recorder.child().exitStatus(), SIGKILL);
            last = recorder.lastSave();
        }
        ASSERT_TRUE(last);

        auto store = std::make_shared<OrvoStore::OrvoStore>(root);
        EXPECT_TRUE(store->unfinishedMeetings().empty()) << "the meeting was finished";
        std::vector<std::string> folders;
        // No meeting is unfinished, so the id cannot come from that list. The audio root holds one
        // folder per meeting, named by its id, and this library has one meeting.
        for (const auto& entry : fs::directory_iterator(store->audioRoot()))
            folders.push_back(entry.path().filename().string());
        ASSERT_EQ(folders.size(), 1u);
        const std::string id = folders[0];
        OrvoRuntime::ManualMainExecutor executor;
        {
            OrvoStore::UI::PersistentMeetingStore recorder(store, executor, false);
            // Zero, because only unfinished recordings are counted. The file repairs that this
            // same call makes show in the checks below.
            EXPECT_EQ(recorder.recoverInterruptedRecordings(), 0);
        }
        const auto audio = store->audioFiles(id, false);
        ASSERT_EQ(audio.size(), 2u);
        for (const auto& file : audio) {
            SCOPED_TRACE(file.relativePath);
            const fs::path path = store->audioRoot() / file.relativePath;
            EXPECT_FALSE(fs::exists(path.string() + ".partial"));
            EXPECT_FALSE(platform::media::isFragmentedMP4(path));
            // Making the plain copy changes the file, so a row with a size from before it would no
            // longer fit. Size and length are both compared with the file as it is now.
            EXPECT_EQ(file.byteSize, static_cast<std::int64_t>(fs::file_size(path)));
            platform::media::AudioFileReader reader(path);
            const double seconds =
                static_cast<double>(reader.decodedFrameCount()) / reader.sampleRate();
            EXPECT_GE(seconds, last->seconds - 1.0);
            EXPECT_NEAR(file.durationSeconds, seconds, 0.1);
        }
    }
}

// A 440 Hz sine at 16 kHz with amplitude 0.5. It starts at zero but is loud at once: sample 1 is
// 0.5 * sin(0.173), about 0.086, which is already over the 0.05 threshold of `firstLoudSample`.
std::vector<float> recoveryTone(std::size_t n) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / 16000.0));
    return s;
}

// A tone from its very first sample, in fragments, as a writer killed after
// a little more than a second leaves it.
void writeKilledTrack(const fs::path& file) {
    // The writer works in a subfolder and the test copies its file while it is still open, so the
    // copy lacks whatever `finish` adds, just as after a kill.
    const fs::path writing = file.parent_path() / "writing" / file.filename();
    TrackAudioWriter writer(OrvoDomain::Track::me, writing, 16000, 32000, 1.0);
    writer.append(recoveryTone(48000));
    // Tries again while the file does not exist, cannot be decoded yet or is too short. The writer
    // was given 48000 samples, 3 s, and a copy counts once 16000 of them, 1 s, can be read back;
    // each try overwrites the copy before.
    ASSERT_TRUE(platform::testing::eventually([&] {
        std::error_code notYet;
        fs::copy_file(writing, file, fs::copy_options::overwrite_existing, notYet);
        if (notYet) return false;
        try {
            return platform::media::AudioFileReader(file).readAll()[0].size() >= 16000u;
        } catch (const platform::media::MediaError&) {
            return false;
        }
    }));
    // The writer is finished only after the copy was taken. Its folder then goes, so that the
    // meeting's audio folder holds nothing but the copy.
    writer.finish();
    fs::remove_all(writing.parent_path());
    // Later checks ask that the file is no longer in fragments, which means something only if it
    // was before. A failed assertion here leaves this function, not the test that called it.
    ASSERT_TRUE(platform::media::isFragmentedMP4(file));
}

TEST(RecordingRecovery, RecoveredFilesSkipThePrimingAndHalfMadeCopiesGo) {
    platform::testing::TemporaryFolder folder("orvo-recovered-files");
    auto store = std::make_shared<OrvoStore::OrvoStore>(folder.path() / "library");
    OrvoRuntime::ManualMainExecutor executor;
    // One recording killed while it ran, one killed inside Stop after its
    // meeting was finished, while the plain copy of its file had begun.
    std::string running, stopped;
    {
        // Both meetings are begun in one store that is then closed. `running` never gets its
        // `finishLiveMeeting`, and that alone makes it an interrupted recording for the next
        // store.
        OrvoStore::UI::PersistentMeetingStore library(store, executor, false);
        running = library.beginLiveMeeting("Killed while recording", false).value_or("");
        stopped = library.beginLiveMeeting("Killed inside Stop", false).value_or("");
        ASSERT_FALSE(running.empty());
        ASSERT_FALSE(stopped.empty());
        for (const auto& id : {running, stopped}) {
            const fs::path file = store->audioDirectory(id) / "mic-me.m4a";
            writeKilledTrack(file);
            // If the 0.25 given here stayed as the length in the row, the check for at least 0.9 s
            // below would fail, so passing it takes a fresh reading of the file.
            library.updateLiveAudio({{OrvoUI::Model::Track::me, file, 0.25}}, id);
        }
        library.finishLiveMeeting(stopped, "Killed inside Stop", {}, {}, {}, {}, 2, false);
        // An empty file under the name of a copy in progress. The temporary stream creates and
        // closes it in one statement, and recovery has to remove it and still produce the plain
        // file.
        std::ofstream(store->audioRoot() / stopped / "mic-me.m4a.partial");
    }
    {
        OrvoStore::UI::PersistentMeetingStore library(store, executor, false);
        // Only the unfinished meeting counts; the finished one has its file repaired in the same
        // call without adding to the number.
        EXPECT_EQ(library.recoverInterruptedRecordings(), 1);
    }
    for (const auto& id : {running, stopped}) {
        SCOPED_TRACE(id == running ? "killed while recording" : "killed inside Stop");
        const auto audio = store->audioFiles(id, false);
        ASSERT_EQ(audio.size(), 1u);
        const fs::path file = store->audioRoot() / audio[0].relativePath;
        EXPECT_FALSE(fs::exists(file.string() + ".partial"));
        EXPECT_FALSE(platform::media::isFragmentedMP4(file));
        // The tone passes the threshold at sample 1, so an index below 12 leaves a little room for
        // the encoder's changes. One AAC frame of priming left in would move it by about 1024
        // samples.
        EXPECT_LT(firstLoudSample(file), 12u) << "the tone plays from its start, not a frame late";
        EXPECT_EQ(audio[0].byteSize, static_cast<std::int64_t>(fs::file_size(file)));
        EXPECT_GE(audio[0].durationSeconds, 0.9);
        platform::media::AudioFileReader reader(file);
        // The tolerance is just above one AAC frame at this rate: 1024 / 16000 is 0.064 s.
        EXPECT_NEAR(audio[0].durationSeconds,
                    static_cast<double>(reader.decodedFrameCount()) / reader.sampleRate(), 0.07);
    }
}

// A kill before the first line: recovery makes a meeting of the folder when
// the microphone heard a tone, and removes it when both tracks were quiet.
TEST(RecordingRecovery, AKillBeforeTheFirstLineKeepsAMeetingOnlyWhenItsAudioHeldSound) {
    platform::pulse::PrivateSoundServer server(kRecoveryDevices);
    routeRecoveryDevices(server);
    const fs::path quiet = platform::testing::processFolder() / "recovery-quiet.wav";
    AudioCommon::WAVWriter::write(std::vector<float>(60 * 16000, 0.0f), 16000, quiet);
    // A tone without a pause ends no segment, so no line is made.
    const fs::path tone = platform::testing::processFolder() / "recovery-tone.wav";
    AudioCommon::WAVWriter::write(recoveryTone(60 * 16000), 16000, tone);

    for (const bool heard : {true, false}) {
        SCOPED_TRACE(heard ? "a tone" : "quiet");
        platform::testing::TemporaryFolder folder("orvo-recovery-unlined");
        const fs::path root = folder.path() / "library";
        {
            // The other side is quiet in both rounds, so the microphone alone decides whether the
            // meeting is kept.
            RecorderChild recorder(server, root, folder.path() / "models", heard ? tone : quiet,
                                   quiet);
            // There is no line to wait for, so a fixed time has to do. Four seconds leave a margin
            // over the two that the recovered meeting must last.
            std::this_thread::sleep_for(std::chrono::seconds(4));
            recorder.child().kill();
        }
        auto store = std::make_shared<OrvoStore::OrvoStore>(root);
        ASSERT_TRUE(store->meetings().empty()) << "a line was made before the kill";
        // Without a line the library has no meeting to ask for, so the id comes from the marker
        // file in the library's root, whose first line holds it. It must be read before recovery
        // runs.
        std::ifstream marker(root / OrvoStore::UI::PersistentMeetingStore::liveMarkerName);
        std::string id;
        ASSERT_TRUE(std::getline(marker, id));
        ASSERT_TRUE(fs::exists(store->audioRoot() / id / "mic-me.m4a"));

        OrvoRuntime::ManualMainExecutor executor;
        OrvoStore::UI::PersistentMeetingStore recorder(store, executor, false);
        EXPECT_EQ(recorder.recoverInterruptedRecordings(), heard ? 1 : 0);
        // The folder and the meeting have to agree: both stay for the tone and both are gone for
        // silence, which leaves the quiet round nothing more to check.
        EXPECT_EQ(fs::exists(store->audioRoot() / id), heard);
        const auto meeting = store->meeting(id);
        ASSERT_EQ(meeting.has_value(), heard);
        if (!heard) continue;
        EXPECT_EQ(meeting->lifecycle, OrvoStore::MeetingLifecycle::finished);
        EXPECT_TRUE(meeting->title.starts_with("Untitled meeting")) << meeting->title;
        EXPECT_EQ(store->audioFiles(id, false).size(), 2u);
        EXPECT_GE(meeting->durationSeconds, 2);
    }
}

TEST(RecordingRecovery, ARecordingOnAFillingDiskStopsItselfKeepingEveryLineItShowed) {
    // 24 << 20 is 25,165,824 bytes. Where such a disk cannot be mounted the test is skipped with
    // the reason.
    platform::testing::SmallFileSystem disk("orvo-full-recording", 24 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    platform::pulse::PrivateSoundServer server(kRecoveryDevices);
    routeRecoveryDevices(server);
    const fs::path mine = speechLoop("full-mine", "Shall we look at the roadmap first?");
    const fs::path theirs = speechLoop("full-theirs", "Sure, I have the slides open.");
    // The models folder lies outside the small disk, so that only the library uses up its space.
    platform::testing::TemporaryFolder models("orvo-full-models");
    const fs::path root = disk.path() / "library";

    // These outlive the recorder, which must be gone before the library is opened, and are filled
    // from its "stopped" line.
    int shown = -1;
    int unstored = -1;
    std::string title;
    {
        RecorderChild recorder(server, root, models.path(), mine, theirs, "small-disk");
        ASSERT_TRUE(recorder.waitForBothTracks());
        // Less room than a clean stop needs: the next check stops it.
        disk.fill(900 * 1000);
        // The pointer leads into the recorder's own list, which may move when a line is added. It
        // may be used only inside the `waitFor` condition, where the mutex keeps the list still.
        auto stoppedLine = [](const std::vector<std::string>& lines) -> const std::string* {
            for (const auto& line : lines)
                if (line.starts_with("stopped ")) return &line;
            return nullptr;
        };
        // From "stopped 3 0 Some title" this reads 3 shown, 0 unstored and the rest of the line as
        // the title, blanks included. It is read again on every new line until "registered" has
        // come too; waiting for that lets the child enter its audio files before the block ends
        // and kills it.
        ASSERT_TRUE(recorder.waitFor(std::chrono::seconds(30), [&](const auto& lines) {
            const auto* stopped = stoppedLine(lines);
            if (!stopped) return false;
            std::istringstream in(stopped->substr(8));
            in >> shown >> unstored;
            std::getline(in >> std::ws, title);
            return std::find(lines.begin(), lines.end(), "registered") != lines.end();
        }));
        EXPECT_TRUE(recorder.child().isRunning()) << "the app goes on; only the recording stopped";
    }
    EXPECT_EQ(title, "Recording stopped: the disk is almost full");
    EXPECT_GE(shown, 2);
    EXPECT_EQ(unstored, 0);

    auto store = std::make_shared<OrvoStore::OrvoStore>(root);
    EXPECT_TRUE(store->unfinishedMeetings().empty()) << "the meeting was finished at the stop";
    const auto meetings = store->meetings();
    ASSERT_EQ(meetings.size(), 1u);
    const auto& meeting = meetings[0];
    // Equality, unlike the bounds used after a kill: the stop was orderly, so the library must
    // hold exactly the lines that were shown.
    EXPECT_EQ(static_cast<int>(store->lines(meeting.id).size()), shown);
    const auto audio = store->audioFiles(meeting.id, false);
    ASSERT_EQ(audio.size(), 2u);
    for (const auto& file : audio) {
        SCOPED_TRACE(file.relativePath);
        platform::media::AudioFileReader reader(store->audioRoot() / file.relativePath);
        const double seconds =
            static_cast<double>(reader.decodedFrameCount()) / reader.sampleRate();
        EXPECT_GE(seconds, static_cast<double>(meeting.durationSeconds) - 1.5)
            << "the file plays to the stop";
        EXPECT_NEAR(file.durationSeconds, seconds, 0.2);
    }
}

}  // namespace
}  // namespace OrvoCapture
