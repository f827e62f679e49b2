// Recording without the speech models: the real session and backend on a
// private sound server keep both tracks and save the meeting, which waits
// for its transcript; once the models are there, the waiting meetings are
// transcribed from their files through the pipeline, also after the
// library was opened again. A recording recovery finished waits the same
// way for the speakers of the lines it kept.

#include "AudioCommon/WAVWriter.h"
#include "Media/AudioFileReader.h"
#include "OrvoAudio/AudioFileDecoder.h"
#include "OrvoCapture/Capture.h"
#include "OrvoCapture/HostClock.h"
#include "OrvoCapture/MeetingAudioWriter.h"
#include "OrvoCapture/PendingTranscripts.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "PulseAudio/PulseContext.h"
#include "StandInModels.h"
#include "testing/Command.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

namespace OrvoCapture {
namespace {

namespace fs = std::filesystem;
using OrvoRuntime::ManualMainExecutor;
using OrvoUI::Model::LiveState;
using OrvoUI::Model::SpeakerEngine;

// Spoken text after `lead` seconds of silence, as a file at its own rate.
fs::path speech(const std::string& name, const std::string& text, double lead) {
    const fs::path spoken = platform::testing::processFolder() / (name + "-voice.wav");
    EXPECT_EQ(platform::testing::runQuietly({"espeak-ng", "-w", spoken.string(), "--", text}), 0);
    platform::media::AudioFileReader reader(spoken);
    const int rate = reader.sampleRate();
    std::vector<float> samples(static_cast<std::size_t>(lead * rate), 0.0f);
    const auto voice = reader.readAll()[0];
    samples.insert(samples.end(), voice.begin(), voice.end());
    const fs::path file = platform::testing::processFolder() / (name + ".wav");
    AudioCommon::WAVWriter::write(samples, rate, file);
    return file;
}

// A library folder, the stand-in models behind the real caches and a model
// cache folder that starts empty.
struct Library {
    platform::testing::TemporaryFolder folder{"orvo-audio-only"};
    std::shared_ptr<ManualMainExecutor> executor =
        std::make_shared<ManualMainExecutor>(ManualMainExecutor::BackgroundMode::immediate);
    standin::StandInModels models;
    SystemCaptureOptions options;
    std::shared_ptr<OrvoStore::OrvoStore> store;
    std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> library;

    Library() {
        options.environment = {{"QWEN3_CACHE_DIR", (folder.path() / "models").string()}};
        open();
    }

    // As a new launch does.
    void open() {
        library.reset();
        store.reset();
        store = std::make_shared<OrvoStore::OrvoStore>(folder.path() / "library");
        library = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(store, *executor, false);
    }

    void installModels() const {
        for (const auto& model : SpeechModels::capture(SpeakerEngine::unified, options.diarizer))
            standin::install(model, SpeechModels::cacheDirectory(options.environment));
    }

    SystemCaptureBackend::Services services(
        std::shared_ptr<platform::pulse::PulseContext> soundServer = nullptr) const {
        SystemCaptureBackend::Services services;
        services.cache = models.cache;
        services.recognizer = models.recognizer;
        services.engine = models.speechEngine;
        services.frontEndModels = [](const fs::path& cache, bool) {
            return FrontEndModels{cache, [](const OrvoPipeline::PipelineRunnerConfig&,
                                            const std::set<OrvoDomain::Track>&) {
                                      return OrvoPipeline::FrontEndComponents{};
                                  }};
        };
        services.microphone = std::make_shared<standin::FakeMicrophone>();
        services.hostClock = std::make_shared<HostClock>();
        services.soundServer = std::move(soundServer);
        return services;
    }

    std::shared_ptr<PendingTranscripts> pending(
        std::vector<std::string>* failures = nullptr,
        decltype(PendingTranscripts::Services::runPipeline) runPipeline = {}) {
        PendingTranscripts::Services services;
        services.queue = library;
        services.makeBackend = Capture::backendFactory(options, this->services());
        services.runPipeline = std::move(runPipeline);
        auto pending = std::make_shared<PendingTranscripts>(*executor, std::move(services));
        if (failures)
            pending->setFailureHandler(
                [failures](const std::string& message) { failures->push_back(message); });
        return pending;
    }
};

SpeechModelWarmup::Loader standInWarmup(const Library& library) {
    SpeechModelWarmup::Loader warmup;
    warmup.missing = [&library](SpeakerEngine engine) {
        return SpeechModels::missing(SpeechModels::capture(engine, library.options.diarizer),
                                     SpeechModels::cacheDirectory(library.options.environment));
    };
    warmup.load = [recognizer = library.models.recognizer](const std::optional<std::string>& hint,
                                                           SpeakerEngine, std::stop_token stop) {
        recognizer->transcriber(hint, true, stop);
    };
    warmup.unload = [recognizer = library.models.recognizer] { recognizer->unload(); };
    warmup.loadFrontEnd = [](const OrvoUI::Model::CaptureFrontEnd&, std::stop_token) {};
    return warmup;
}

// The real session and backend over the library, on `soundServer`.
std::unique_ptr<CaptureLiveSession> captureSession(
    Library& rig, std::shared_ptr<platform::pulse::PulseContext> soundServer) {
    return Capture::makeCaptureSession(*rig.executor, rig.options,
                                       rig.services(std::move(soundServer)), rig.library, {},
                                       standInWarmup(rig));
}

// The session's clock is the executor's: it moves with the real one.
void recordFor(Library& rig, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rig.executor->advance(0.1);
    }
}

std::int64_t decodedFrames(const fs::path& file) {
    platform::media::AudioFileReader reader(file);
    EXPECT_EQ(reader.sampleRate(), 16000);
    return reader.decodedFrameCount();
}

// A call's output and a microphone fed from a sink of its own, both the
// server's defaults; `chooseDevices` makes them so again after a restart.
struct CallAndMicServer {
    platform::pulse::PrivateSoundServer server{
        {"module-null-sink sink_name=call_sink", "module-null-sink sink_name=mic_sink",
         "module-remap-source source_name=mic master=mic_sink.monitor"}};
    CallAndMicServer() { chooseDevices(); }
    void chooseDevices() {
        server.run({"pactl", "set-default-sink", "call_sink"});
        server.run({"pactl", "set-default-source", "mic"});
    }
};

TEST(AudioOnlyRecording, WithoutSpeechModelsBothTracksAreKeptAndTheMeetingWaitsForItsTranscript) {
    CallAndMicServer sound;
    platform::pulse::PrivateSoundServer& server = sound.server;
    const fs::path mine = speech("audio-only-mine", "Good morning, shall we start?", 0.5);
    const fs::path theirs = speech("audio-only-theirs", "Yes, the numbers are ready.", 1.5);

    Library rig;
    auto context = platform::pulse::PulseContext::connect("orvo-audio-only", server.server());
    auto session = captureSession(rig, context);
    session->start();
    EXPECT_EQ(session->state(), LiveState::recording);
    EXPECT_TRUE(session->isAudioOnly());
    EXPECT_TRUE(session->conditions().empty()) << "missing models are no condition of a start";

    const pid_t mic = server.spawn({"paplay", "--device=mic_sink", mine.string()});
    const pid_t call = server.spawn({"paplay", "--device=call_sink", theirs.string()});
    constexpr double seconds = 5;
    recordFor(rig, seconds);
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(mic), 0);
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(call), 0);
    EXPECT_TRUE(session->isAudioOnly());
    const auto id = session->recordedMeetingID();
    ASSERT_TRUE(id) << "the meeting exists while it records, without a line";

    rig.executor->runUntilDone(session->finish());
    EXPECT_EQ(session->state(), LiveState::idle);
    EXPECT_TRUE(session->lines().empty());

    const auto meeting = rig.store->meeting(*id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->lifecycle, OrvoStore::MeetingLifecycle::finished);
    EXPECT_NEAR(static_cast<double>(meeting->durationSeconds), seconds, 1.0);
    EXPECT_EQ(rig.store->lineCount(*id), 0);
    const auto files = rig.store->audioFiles(*id, false);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.relativePath);
        EXPECT_NEAR(file.durationSeconds, seconds, 0.8);
        EXPECT_GE(static_cast<double>(decodedFrames(rig.store->audioURL(file))) / 16000,
                  seconds - 0.8);
    }
    EXPECT_EQ(rig.store->queuedTranscriptions(), std::vector<std::string>{*id});

    session.reset();
    rig.executor->drain();
}

// A desktop without a microphone: the sound server has outputs and their
// monitors only. The call is recorded into its track, the microphone's
// track is silence, and the live screen's banner says so; nothing ends.
TEST(AudioOnlyRecording, WithoutAMicrophoneTheCallTrackIsRecordedAndTheLiveScreenSaysSo) {
    platform::pulse::PrivateSoundServer server({"module-null-sink sink_name=call_sink"});
    server.run({"pactl", "set-default-sink", "call_sink"});
    const fs::path theirs = speech("no-mic-theirs", "Yes, the numbers are ready.", 0.5);

    Library rig;
    auto context = platform::pulse::PulseContext::connect("orvo-no-mic", server.server());
    auto session = captureSession(rig, context);
    session->start();
    EXPECT_EQ(session->state(), LiveState::recording);
    // The devices run once the missing microphone is told.
    ASSERT_TRUE(platform::testing::eventually([&] {
        rig.executor->advance(0.02);
        return session->banner().has_value();
    }));
    const pid_t call = server.spawn({"paplay", "--device=call_sink", theirs.string()});
    constexpr double seconds = 4;
    recordFor(rig, seconds);
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(call), 0);
    EXPECT_EQ(session->state(), LiveState::recording);
    EXPECT_EQ(session->failure(), std::nullopt);
    EXPECT_EQ(session->banner(), OrvoUI::Model::LiveBannerKind::micDenied);
    ASSERT_TRUE(session->bannerText());
    EXPECT_EQ(session->bannerText()->title, "No microphone \u2014 recording the call audio only");
    ASSERT_FALSE(session->conditions().empty());
    EXPECT_EQ(session->conditions().front().kind, CaptureCondition::Kind::microphoneMissing);
    const auto id = session->recordedMeetingID();
    ASSERT_TRUE(id);

    rig.executor->runUntilDone(session->finish());
    const auto meeting = rig.store->meeting(*id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->lifecycle, OrvoStore::MeetingLifecycle::finished);
    const auto files = rig.store->audioFiles(*id, false);
    ASSERT_EQ(files.size(), 2u);
    std::map<std::string, float> loudest;
    for (const auto& file : files) {
        SCOPED_TRACE(file.relativePath);
        EXPECT_GE(file.durationSeconds, seconds - 0.8);
        platform::media::AudioFileReader reader(rig.store->audioURL(file));
        const auto audio = reader.readAll();
        float peak = 0;
        for (float sample : audio[0]) peak = std::max(peak, std::abs(sample));
        loudest[file.relativePath] = peak;
    }
    float callPeak = 0;
    float micPeak = 0;
    for (const auto& [path, peak] : loudest) {
        if (path.find("system-others") != std::string::npos) callPeak = peak;
        if (path.find("mic-me") != std::string::npos) micPeak = peak;
    }
    EXPECT_GT(callPeak, 0.05f) << "the call is in its track";
    EXPECT_LT(micPeak, 0.001f) << "the microphone's track is silence";

    session.reset();
    rig.executor->drain();
}

// The sound server goes away in the middle of a recording and comes back at
// the same address: the live screen says that nothing is recorded while it
// is away (the microphone went with it), both tracks keep time, and both
// sources record again by themselves once the server is back, the system
// audio in its place on the clock.
TEST(AudioOnlyRecording, ASoundServerThatGoesAwayIsToldAndTheSystemAudioComesBackWithIt) {
    CallAndMicServer sound;
    platform::pulse::PrivateSoundServer& server = sound.server;
    const fs::path theirs = speech("server-back-theirs", "Yes, the numbers are ready.", 0.2);

    Library rig;
    auto context = platform::pulse::PulseContext::connect("orvo-server-back", server.server());
    auto session = captureSession(rig, context);
    const auto started = std::chrono::steady_clock::now();
    session->start();
    ASSERT_EQ(session->state(), LiveState::recording);
    const auto since = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    const auto recordUntil = [&](const std::function<bool()>& condition) {
        const double limit = since() + 15;
        while (!condition() && since() < limit) recordFor(rig, 0.1);
        return condition();
    };
    const auto nothingRecordedBanner = [&] {
        return session->banner() == OrvoUI::Model::LiveBannerKind::nothingRecorded;
    };
    recordFor(rig, 1);
    EXPECT_FALSE(session->banner());

    server.shutDown();
    ASSERT_TRUE(recordUntil(nothingRecordedBanner));
    ASSERT_TRUE(session->bannerText());
    EXPECT_EQ(session->bannerText()->title, "Nothing is being recorded");
    recordFor(rig, 3);
    EXPECT_EQ(session->state(), LiveState::recording);
    EXPECT_TRUE(nothingRecordedBanner());

    server.startAgain();
    sound.chooseDevices();
    ASSERT_TRUE(recordUntil([&] { return !session->banner(); })) << "each source told as back";
    EXPECT_EQ(session->state(), LiveState::recording);
    const double played = since();
    const pid_t call = server.spawn({"paplay", "--device=call_sink", theirs.string()});
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(call), 0);
    recordFor(rig, 1);
    const double recorded = since();
    const auto id = session->recordedMeetingID();
    ASSERT_TRUE(id);
    rig.executor->runUntilDone(session->finish());

    const auto files = rig.store->audioFiles(*id, false);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.relativePath);
        // Silence stands for the time without a server on both tracks.
        EXPECT_GE(file.durationSeconds, recorded - 1.0);
        EXPECT_LE(file.durationSeconds, recorded + 0.5);
        if (file.relativePath.find("system-others") == std::string::npos) continue;
        platform::media::AudioFileReader reader(rig.store->audioURL(file));
        const auto audio = reader.readAll()[0];
        std::size_t first = 0;
        while (first < audio.size() && std::abs(audio[first]) < 0.05f) ++first;
        ASSERT_LT(first, audio.size()) << "the call after the server came back is in its track";
        EXPECT_GE(static_cast<double>(first) / 16000, played - 0.5);
        EXPECT_LE(static_cast<double>(first) / 16000, played + 1.5);
    }

    session.reset();
    rig.executor->drain();
}

// The sound server is away as a paused recording resumes: the recording is
// kept and waits for its sources as it does for an outage while it runs,
// and both record again once the server is back.
TEST(AudioOnlyRecording, AResumeWhileTheSoundServerIsAwayWaitsForIt) {
    CallAndMicServer sound;
    platform::pulse::PrivateSoundServer& server = sound.server;
    Library rig;
    auto context = platform::pulse::PulseContext::connect("orvo-resume-away", server.server());
    auto session = captureSession(rig, context);
    session->start();
    ASSERT_EQ(session->state(), LiveState::recording);
    recordFor(rig, 1);
    session->pause();
    server.shutDown();
    ASSERT_TRUE(platform::testing::eventually([&] { return !context->isConnected(); }));

    session->resume();
    recordFor(rig, 1);
    EXPECT_EQ(session->state(), LiveState::recording);
    EXPECT_EQ(session->failure(), std::nullopt);
    EXPECT_EQ(session->banner(), OrvoUI::Model::LiveBannerKind::nothingRecorded);
    for (const auto& condition : session->conditions()) {
        EXPECT_FALSE(condition.isFatal()) << condition.message();
    }

    server.startAgain();
    sound.chooseDevices();
    const auto since = std::chrono::steady_clock::now();
    while (session->banner() && std::chrono::steady_clock::now() - since < std::chrono::seconds(15))
        recordFor(rig, 0.1);
    EXPECT_EQ(session->banner(), std::nullopt) << "each source told as back";
    EXPECT_EQ(session->state(), LiveState::recording);
    const auto id = session->recordedMeetingID();
    ASSERT_TRUE(id);
    rig.executor->runUntilDone(session->finish());
    const auto meeting = rig.store->meeting(*id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->lifecycle, OrvoStore::MeetingLifecycle::finished);
    session.reset();
    rig.executor->drain();
}

// No sound server: nothing starts, nothing is stored, and the session says
// why where no banner does.
TEST(AudioOnlyRecording, WithoutASoundServerNothingStartsAndTheReasonIsGiven) {
    platform::pulse::PrivateSoundServer server(std::vector<std::string>{});
    auto context = platform::pulse::PulseContext::connect("orvo-no-server", server.server());
    server.shutDown();
    ASSERT_TRUE(platform::testing::eventually([&] { return !context->isConnected(); }));

    Library rig;
    auto session = captureSession(rig, context);
    session->start();
    EXPECT_EQ(session->state(), LiveState::idle);
    const std::string reason =
        "Orvo can't record: no sound server answers (the connection to the sound server was "
        "lost). Start the sound server (PipeWire or PulseAudio), then start again.";
    EXPECT_EQ(session->failure(), reason);
    EXPECT_EQ(session->banner(), std::nullopt);
    EXPECT_EQ(session->recordedMeetingID(), std::nullopt);
    EXPECT_TRUE(rig.store->unfinishedMeetings().empty());
    rig.executor->drain();
    EXPECT_TRUE(rig.store->unfinishedMeetings().empty());
    session.reset();
    rig.executor->drain();
}

// A finished meeting recorded without models: speech on both tracks, in the
// track files a recording writes, and the meeting queued.
std::string queuedMeeting(Library& rig, const fs::path& mine, const fs::path& theirs) {
    const auto id = rig.library->beginLiveMeetingWithID("8E0C5B49-0E5A-4C67-9D34-6C1D2E3F4A5B",
                                                        "Budget", false);
    EXPECT_TRUE(id);
    const auto folder = rig.library->liveAudioDirectory(*id);
    EXPECT_TRUE(folder);
    MeetingAudioRecording recording(*folder, 16000);
    recording.me()->append(OrvoAudio::AudioFileDecoder::load(mine));
    recording.others()->append(OrvoAudio::AudioFileDecoder::load(theirs));
    const auto files = recording.finish();
    rig.library->updateLiveAudio(files, *id);
    rig.library->queueTranscription(*id);
    rig.library->finishLiveMeeting(*id, "Budget", {}, {}, {}, {}, 4, false);
    return *id;
}

TEST(PendingTranscripts, AWaitingMeetingIsTranscribedFromItsFilesOnceTheModelsAreThere) {
    const fs::path mine = speech("pending-mine", "Good morning everyone.", 0.5);
    // Further apart than the echo test looks: the stand-in's lines read alike.
    const fs::path theirs = speech("pending-theirs", "The numbers are ready.", 5.0);
    Library rig;
    const std::string id = queuedMeeting(rig, mine, theirs);

    // No models: the meeting waits, shown at the start, and nothing looks
    // again at rest.
    std::vector<PendingTranscripts::Progress> told;
    auto pending = rig.pending();
    pending->setProgressHandler([&](const PendingTranscripts::Progress& p) { told.push_back(p); });
    pending->kick();
    rig.executor->drain();
    EXPECT_EQ(pending->progress(), (PendingTranscripts::Progress{{id, 0.0}}));
    EXPECT_EQ(rig.store->lineCount(id), 0);
    EXPECT_EQ(rig.executor->timerCount(), 0u);

    // A restart: the queue is in the library, not in the process.
    pending.reset();
    rig.executor->drain();
    rig.open();
    EXPECT_EQ(rig.store->queuedTranscriptions(), std::vector<std::string>{id});

    rig.installModels();
    told.clear();
    pending = rig.pending();
    pending->setProgressHandler([&](const PendingTranscripts::Progress& p) { told.push_back(p); });
    pending->kick();
    rig.executor->runUntilDone([](std::shared_ptr<PendingTranscripts> work,
                                  OrvoRuntime::MainExecutor& executor) -> QCoro::Task<void> {
        while (work->isRunning()) co_await executor.sleep(0.05);
    }(pending, *rig.executor));

    const auto lines = rig.store->transcript(id);
    ASSERT_FALSE(lines.empty());
    bool me = false;
    bool others = false;
    std::string heard;
    for (const auto& line : lines) {
        heard += line.text + " @" + std::to_string(line.startSeconds.value_or(-1)) + " " +
                 (line.source == OrvoUI::Model::Track::me ? "me" : "others") + "; ";
        SCOPED_TRACE(line.text);
        EXPECT_TRUE(line.text.starts_with("Segment ")) << "the stand-in recognizer's words";
        me = me || line.source == OrvoUI::Model::Track::me;
        others = others || line.source == OrvoUI::Model::Track::others;
        EXPECT_LE(line.endSeconds.value_or(0), 8.0);
    }
    EXPECT_TRUE(me && others) << "both tracks' files were transcribed: " << heard;
    EXPECT_TRUE(rig.store->queuedTranscriptions().empty());
    EXPECT_TRUE(pending->progress().empty());
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.front(), (PendingTranscripts::Progress{{id, 0.0}}));
    EXPECT_TRUE(told.back().empty());
    // The progress only moves forward before the meeting leaves the list.
    for (std::size_t i = 1; i + 1 < told.size(); ++i) EXPECT_GE(told[i].at(id), told[i - 1].at(id));

    // The library opened again keeps the transcript and nothing waits.
    const auto count = rig.store->lineCount(id);
    pending.reset();
    rig.executor->drain();
    rig.open();
    EXPECT_EQ(rig.store->lineCount(id), count);
    EXPECT_TRUE(rig.library->queuedTranscriptions().empty());
}

// Models installed while the app runs reach the waiting meetings through
// the session, without a timer that wakes the app at rest meanwhile.
TEST(PendingTranscripts, ModelsInstalledWhileRunningReachTheWaitingMeetings) {
    const fs::path mine = speech("installed-mine", "Good morning everyone.", 0.5);
    const fs::path theirs = speech("installed-theirs", "The numbers are ready.", 5.0);
    Library rig;
    const std::string id = queuedMeeting(rig, mine, theirs);
    const auto session = captureSession(rig, nullptr);
    // Models not kept loaded: installing them loads nothing, so only the
    // session's word that they changed reaches the queue.
    session->setKeepsModelsLoaded(false);
    rig.executor->drain();
    const auto pending = Capture::transcribeQueued(
        *rig.executor, *session, rig.library, [](const PendingTranscripts::Progress&) {},
        [](const std::string&) {});
    rig.executor->drain();
    EXPECT_EQ(pending->progress(), (PendingTranscripts::Progress{{id, 0.0}}));
    EXPECT_FALSE(pending->isRunning());
    EXPECT_EQ(rig.executor->timerCount(), 0u);

    rig.installModels();
    session->installedModelsChanged();
    rig.executor->runUntilDone([](std::shared_ptr<PendingTranscripts> work,
                                  OrvoRuntime::MainExecutor& executor) -> QCoro::Task<void> {
        while (work->isRunning()) co_await executor.sleep(0.05);
    }(pending, *rig.executor));
    EXPECT_GT(rig.store->lineCount(id), 0);
    EXPECT_TRUE(rig.store->queuedTranscriptions().empty());
}

// A line the live session showed before its speaker was settled.
OrvoUI::Model::TranscriptLine unsettledLine(const std::string& id, OrvoUI::Model::Track track,
                                            double start, double end, const std::string& text) {
    OrvoUI::Model::TranscriptLine line{id, "00:00:00", "pending", OrvoUI::Model::LineLanguage::en,
                                       text};
    line.startSeconds = start;
    line.endSeconds = end;
    line.source = track;
    return line;
}

TEST(PendingTranscripts, ARecoveredRecordingGetsItsSpeakersFromItsFilesAndKeepsItsLines) {
    const fs::path mine = speech("recovered-mine", "Good morning everyone.", 0.5);
    const fs::path theirs = speech("recovered-theirs", "The numbers are ready.", 5.0);
    Library rig;
    // Killed while the speakers of its lines were still settling: the lines
    // and a bookmark are saved, both track files written.
    const auto id = rig.library->beginLiveMeetingWithID("3F2A7C10-5B4D-4E8F-9A1B-2C3D4E5F6A7B",
                                                        "Budget", false);
    ASSERT_TRUE(id);
    const auto folder = rig.library->liveAudioDirectory(*id);
    ASSERT_TRUE(folder);
    {
        MeetingAudioRecording recording(*folder, 16000);
        recording.me()->append(OrvoAudio::AudioFileDecoder::load(mine));
        recording.others()->append(OrvoAudio::AudioFileDecoder::load(theirs));
        recording.finish();
    }
    const std::vector<OrvoUI::Model::TranscriptLine> shown = {
        unsettledLine("L1", OrvoUI::Model::Track::me, 0.5, 2.0, "Good morning everyone."),
        unsettledLine("L2", OrvoUI::Model::Track::others, 5.0, 6.5, "The numbers are ready.")};
    rig.library->syncLiveLines(shown, *id);
    rig.library->saveLiveProgress(*id, "Budget", {"L2"}, {}, {}, 7);

    // The next launch finishes it; its speaker pass waits for the models,
    // also across a restart.
    rig.open();
    EXPECT_EQ(rig.library->recoverInterruptedRecordings(), 1);
    auto pending = rig.pending();
    pending->kick();
    rig.executor->drain();
    EXPECT_EQ(pending->progress(), (PendingTranscripts::Progress{{*id, 0.0}}));
    pending.reset();
    rig.executor->drain();
    rig.open();
    EXPECT_EQ(rig.library->recoverInterruptedRecordings(), 0);
    EXPECT_EQ(rig.store->queuedTranscriptions(), std::vector<std::string>{*id});

    rig.installModels();
    pending = rig.pending();
    pending->kick();
    rig.executor->runUntilDone([](std::shared_ptr<PendingTranscripts> work,
                                  OrvoRuntime::MainExecutor& executor) -> QCoro::Task<void> {
        while (work->isRunning()) co_await executor.sleep(0.05);
    }(pending, *rig.executor));

    // The lines it showed stay as they were, each with a settled speaker.
    const auto lines = rig.store->transcript(*id);
    ASSERT_EQ(lines.size(), shown.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(shown[i].id);
        EXPECT_EQ(lines[i].id, shown[i].id);
        EXPECT_EQ(lines[i].text, shown[i].text);
        EXPECT_NE(lines[i].speakerID, "pending");
    }
    EXPECT_EQ(lines[0].speakerID, "me");
    EXPECT_EQ(rig.store->marks(OrvoUI::Model::LineMark::bookmark, *id),
              std::set<std::string>{"L2"});
    EXPECT_TRUE(rig.store->queuedTranscriptions().empty());
    pending.reset();
    rig.executor->drain();
}

TEST(PendingTranscripts, TheLibraryShowsHowFarEachWaitingTranscriptHasGot) {
    const fs::path mine = speech("status-mine", "Good morning.", 0.2);
    Library rig;
    const std::string id = queuedMeeting(rig, mine, mine);
    const auto status = [&] { return rig.library->meeting(id).value().status; };
    const std::string finished = status();
    for (const auto& [fraction, text] :
         std::vector<std::pair<double, std::string>>{{0.0, "Transcript pending"},
                                                     {0.427, "Transcribing \u00B7 42%"},
                                                     {0.99, "Transcribing \u00B7 99%"}}) {
        rig.library->setTranscriptProgress({{id, fraction}});
        EXPECT_EQ(status(), text);
        EXPECT_EQ(rig.library->meeting(id)->tone, OrvoUI::Model::MeetingTone::queued);
    }
    rig.library->setTranscriptProgress({});
    EXPECT_EQ(status(), finished);
}

TEST(PendingTranscripts, AMeetingWhoseFilesAreGoneFailsAloudAndStaysQueued) {
    const fs::path mine = speech("gone-mine", "Good morning.", 0.2);
    Library rig;
    rig.installModels();
    const std::string id = queuedMeeting(rig, mine, mine);
    for (const auto& file : rig.store->audioFiles(id, false)) fs::remove(rig.store->audioURL(file));

    std::vector<std::string> failures;
    auto pending = rig.pending(&failures);
    pending->kick();
    rig.executor->drain();
    EXPECT_EQ(failures, std::vector<std::string>{
                            "The transcript of a recorded meeting could not be made: Its audio "
                            "files are not there any more."});
    // Not tried again in this process, and still there for the next one.
    EXPECT_TRUE(pending->progress().empty());
    pending->kick();
    rig.executor->drain();
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(rig.store->queuedTranscriptions(), std::vector<std::string>{id});
}

// A file that stops reading halfway is told by what stopped it: the
// library's drive, in our words, or the file itself; never the system's
// text.
TEST(PendingTranscripts, AFileThatCannotBeReadIsToldInOurWords) {
    const fs::path mine = speech("unread-mine", "Good morning.", 0.2);
    const struct {
        int number;
        const char* told;
    } cases[] = {
        {EIO, "the drive is not available"},
        {ENOSPC, "the disk is full"},
        {0, "The audio file could not be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        Library rig;
        rig.installModels();
        const std::string id = queuedMeeting(rig, mine, mine);
        std::vector<std::string> failures;
        auto pending = rig.pending(
            &failures,
            [&c](const OrvoPipeline::PipelineRunner&,
                 std::stop_token) -> OrvoPipeline::PipelineRunner::Result {
                throw OrvoAudio::AudioDecodeError::unreadable(
                    "mic-me.m4a", c.number ? std::strerror(c.number) : "decoding failed", c.number);
            });
        pending->kick();
        rig.executor->drain();
        EXPECT_EQ(failures, std::vector<std::string>{
                                std::string("The transcript of a recorded meeting could not be "
                                            "made: ") +
                                c.told});
        EXPECT_EQ(rig.store->queuedTranscriptions(), std::vector<std::string>{id});
    }
}

}  // namespace
}  // namespace OrvoCapture
