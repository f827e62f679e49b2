#include "AudioCommon/WAVWriter.h"
#include "Clock/ManualClock.h"
#include "Media/AudioFileReader.h"
#include "OrvoAudio/Clock.h"
#include "OrvoCapture/HostClock.h"
#include "OrvoCapture/MeetingAudioWriter.h"
#include "OrvoCapture/SharedASR.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoCapture/SystemCaptureBackend.h"
#include "OrvoPipeline/PipelineRunner.h"
#include "OrvoSpeech/AmbrelEchoCancellerAdapter.h"
#include "OrvoSpeech/Qwen3Transcriber.h"
#include "OrvoSpeech/SileroVADAdapter.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "PulseAudio/PulseContext.h"
#include "SpeechEnhancement/AmbrelEchoCanceller.h"
#include "StandInModels.h"
#include "testing/Command.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <thread>

namespace OrvoCapture {
namespace {

namespace fs = std::filesystem;
using OrvoDomain::Track;
using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::CaptureSources;
using OrvoUI::Model::MicrophonePermission;
using OrvoUI::Model::SpeakerEngine;
using C = CaptureCondition;

// A canceller that subtracts the reference, so its output differs from the
// microphone wherever the call audio is not silent.
class SubtractingCanceller final : public OrvoPipeline::EchoCanceller {
  public:
    std::vector<float> process(std::span<const float> microphone,
                               std::span<const float> reference) override {
        std::vector<float> out(microphone.size());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = microphone[i] - reference[i];
        return out;
    }
    std::vector<float> flush() override { return {}; }
};

// Everything a backend needs besides its sound server: a model cache folder,
// the stand-in models behind the real caches, and a microphone permission.
struct Rig : standin::StandInModels {
    platform::testing::TemporaryFolder folder{"orvo-backend"};
    std::map<std::string, std::string> environment{{"QWEN3_CACHE_DIR", folder.path().string()}};
    std::shared_ptr<standin::FakeMicrophone> microphone =
        std::make_shared<standin::FakeMicrophone>();

    fs::path cacheDirectory() const { return SpeechModels::cacheDirectory(environment); }

    void install(const SpeechModels::Model& model) const {
        standin::install(model, cacheDirectory());
    }
    void installCapture(SpeakerEngine engine) const {
        for (const auto& model : SpeechModels::capture(engine, DiarizerMode::hybrid)) {
            install(model);
        }
    }

    SystemCaptureBackend::Options options(bool allowDownload = false) const {
        SystemCaptureBackend::Options options;
        options.allowModelDownload = allowDownload;
        options.environment = environment;
        return options;
    }

    SystemCaptureBackend::Services services(
        std::shared_ptr<platform::Clock> clock,
        std::shared_ptr<platform::pulse::PulseContext> soundServer = nullptr) {
        SystemCaptureBackend::Services services;
        services.cache = cache;
        services.recognizer = recognizer;
        services.engine = speechEngine;
        services.frontEndModels = [](const fs::path& cache, bool) {
            return FrontEndModels{
                cache, [](const OrvoPipeline::PipelineRunnerConfig&, const std::set<Track>&) {
                    OrvoPipeline::FrontEndComponents components;
                    components.makeEchoCanceller = [] {
                        return std::make_shared<SubtractingCanceller>();
                    };
                    return components;
                }};
        };
        services.microphone = microphone;
        services.hostClock = std::move(clock);
        services.soundServer = std::move(soundServer);
        return services;
    }
};

CaptureSettings settingsWith(bool microphone, bool systemAudio) {
    CaptureSettings settings;
    settings.sources = CaptureSources{microphone, systemAudio};
    settings.speakersInBackground = true;
    return settings;
}

// Every condition the backend reported, from whichever thread.
struct Reports {
    std::mutex mutex;
    std::vector<CaptureCondition> conditions;

    CaptureBackend::Report callback() {
        return [this](const CaptureCondition& condition) {
            std::lock_guard guard(mutex);
            conditions.push_back(condition);
        };
    }
    std::vector<CaptureCondition> all() {
        std::lock_guard guard(mutex);
        return conditions;
    }
};

std::string failureOf(const std::function<void()>& call, C* condition = nullptr) {
    try {
        call();
    } catch (const CaptureFailure& failure) {
        if (condition) *condition = failure.condition();
        return failure.condition().message();
    }
    return "no failure";
}

TEST(HostClock, SleepsToADeadlineOnTheDevicesClockUntilStopped) {
    HostClock clock;
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    const double monotonic =
        static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    EXPECT_NEAR(clock.now(), monotonic, 0.05);
    const double deadline = clock.now() + 0.05;
    clock.sleep(deadline);
    EXPECT_GE(clock.now(), deadline);
    clock.sleep(std::nan(""));

    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.request_stop();
    });
    const double started = clock.now();
    EXPECT_THROW(clock.sleep(started + 60, stop.get_token()), platform::CancellationError);
    EXPECT_LT(clock.now() - started, 30);
    stopper.join();
}

TEST(SystemCaptureBackend, PreflightTable) {
    platform::pulse::PrivateSoundServer server(std::vector<std::string>{});
    const auto answering =
        platform::pulse::PulseContext::connect("orvo-backend-test", server.server());
    platform::pulse::PrivateSoundServer gone(std::vector<std::string>{});
    const auto lost = platform::pulse::PulseContext::connect("orvo-backend-test", gone.server());
    gone.shutDown();
    ASSERT_TRUE(platform::testing::eventually([&] { return !lost->isConnected(); }));
    const C noServer = C::soundServerUnavailable("the connection to the sound server was lost");

    const auto unified = SpeechModels::capture(SpeakerEngine::unified, DiarizerMode::hybrid);

    struct Case {
        const char* name;
        SpeakerEngine engine;
        bool installed;
        bool allowDownload;
        CaptureSources sources;
        MicrophonePermission permission;
        std::optional<C> expected;
        bool serverLost = false;
    };
    const CaptureSources both = CaptureSources::both();
    const CaptureSources systemOnly{false, true};
    const Case cases[] = {
        {"all there", SpeakerEngine::unified, true, false, both, MicrophonePermission::granted,
         std::nullopt},
        {"files missing", SpeakerEngine::unified, false, false, both, MicrophonePermission::granted,
         C::modelMissing({unified[0].id, unified[1].id, unified[2].id})},
        {"files missing, downloads allowed", SpeakerEngine::unified, false, true, both,
         MicrophonePermission::granted, std::nullopt},
        // The compatibility engine's streaming network cannot run here: its
        // recordings run the standard engine, whose models are all it asks.
        {"compatibility engine runs the standard one", SpeakerEngine::hybrid, true, false, both,
         MicrophonePermission::granted, std::nullopt},
        {"compatibility engine, standard files missing", SpeakerEngine::hybrid, false, false, both,
         MicrophonePermission::granted,
         C::modelMissing({unified[0].id, unified[1].id, unified[2].id})},
        {"microphone denied", SpeakerEngine::unified, true, false, both,
         MicrophonePermission::denied, C::microphoneDenied()},
        {"models before the microphone", SpeakerEngine::unified, false, false, both,
         MicrophonePermission::denied,
         C::modelMissing({unified[0].id, unified[1].id, unified[2].id})},
        {"denied microphone not selected", SpeakerEngine::unified, true, false, systemOnly,
         MicrophonePermission::denied, std::nullopt},
        {"undecided is asked for later", SpeakerEngine::unified, true, false, both,
         MicrophonePermission::notDetermined, std::nullopt},
        // Missing models leave a recording of the audio; without a sound
        // server there is none to make.
        {"no sound server", SpeakerEngine::unified, true, false, both,
         MicrophonePermission::granted, noServer, true},
        {"no sound server before missing models", SpeakerEngine::unified, false, false, both,
         MicrophonePermission::denied, noServer, true},
        {"no sound server, system audio alone", SpeakerEngine::unified, true, false, systemOnly,
         MicrophonePermission::granted, noServer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.installed) rig.installCapture(SpeakerEngine::unified);
        rig.microphone->permission = c.permission;
        SystemCaptureBackend backend(
            rig.options(c.allowDownload),
            rig.services(std::make_shared<HostClock>(), c.serverLost ? lost : answering));
        CaptureSettings settings = settingsWith(c.sources.microphone, c.sources.systemAudio);
        settings.frontEnd.speakerEngine = c.engine;
        backend.apply(settings);
        EXPECT_EQ(backend.preflight(), c.expected);
        EXPECT_EQ(rig.microphone->requests, 0);
    }

    // Neither source chosen means both.
    Rig rig;
    rig.installCapture(SpeakerEngine::unified);
    rig.microphone->permission = MicrophonePermission::denied;
    SystemCaptureBackend backend(rig.options(),
                                 rig.services(std::make_shared<HostClock>(), answering));
    backend.apply(settingsWith(false, true));
    EXPECT_TRUE(backend.me()->isMuted());
    backend.apply(settingsWith(false, false));
    EXPECT_EQ(backend.preflight(), C::microphoneDenied());
    EXPECT_FALSE(backend.me()->isMuted());
    EXPECT_FALSE(backend.others()->isMuted());

    // Without a server of its own the backend asks the session's, here
    // none: the reason is the sound server's.
    const char* before = std::getenv("PULSE_SERVER");
    const std::optional<std::string> kept =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("PULSE_SERVER", "unix:/nonexistent/orvo-test-server", 1);
    SystemCaptureBackend unreachable(rig.options(), rig.services(std::make_shared<HostClock>()));
    const auto refused = unreachable.preflight();
    if (kept) {
        ::setenv("PULSE_SERVER", kept->c_str(), 1);
    } else {
        ::unsetenv("PULSE_SERVER");
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, C::Kind::soundServerUnavailable);
    EXPECT_TRUE(refused->isFatal());
    EXPECT_EQ(refused->banner(), std::nullopt);
    EXPECT_TRUE(refused->message().starts_with(
        "Orvo can't record: no sound server answers (cannot connect to the sound server"))
        << refused->message();
    EXPECT_TRUE(refused->message().ends_with(
        "). Start the sound server (PipeWire or PulseAudio), then start again."))
        << refused->message();
}

// Sources that nothing but the filler feeds: the microphone is off and the
// server has no output to tap, on a host clock the test moves.
class FillerTest : public ::testing::Test {
  protected:
    platform::pulse::PrivateSoundServer server_{std::vector<std::string>{}};
    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>(100);
    Rig rig_;
    Reports reports_;

    void SetUp() override { rig_.installCapture(SpeakerEngine::unified); }

    std::unique_ptr<SystemCaptureBackend> backend() {
        auto context =
            platform::pulse::PulseContext::connect("orvo-backend-test", server_.server());
        return std::make_unique<SystemCaptureBackend>(rig_.options(),
                                                      rig_.services(clock_, context));
    }

    // One tick: the filler wakes, pads, and is asleep again.
    void advance(double seconds) {
        clock_->advance(seconds);
        ASSERT_TRUE(clock_->waitForSleepers(1));
    }
};

TEST_F(FillerTest, KeepsSilentTracksBehindTheHostClockTickByTick) {
    auto backend = this->backend();
    CaptureSettings settings = settingsWith(false, true);
    settings.glossary = {"Orvo", " Kestrel "};
    backend->apply(settings);
    const CaptureComponents components = backend->prepare(reports_.callback(), {});
    ASSERT_TRUE(clock_->waitForSleepers(1));

    // The tap had nothing to record: one report, the same from every look.
    EXPECT_EQ(reports_.all(), std::vector<C>{C::systemAudioUnavailable()});
    EXPECT_EQ(backend->health(), C::systemAudioUnavailable());
    EXPECT_EQ(backend->health(), C::systemAudioUnavailable());
    EXPECT_FALSE(backend->echoGate()->isOpen());
    EXPECT_TRUE(backend->me()->isMuted());
    EXPECT_FALSE(backend->others()->isMuted());

    struct Step {
        double advance;
        std::int64_t emitted;  // each track, samples from the origin at 100
    };
    // First tick at 100.5 finds only 0.1 s missing, within the tolerance.
    const Step steps[] = {{0.5, 0}, {0.25, 5600}, {0.25, 9600}, {0.25, 13600}};
    for (const Step& step : steps) {
        advance(step.advance);
        SCOPED_TRACE(clock_->now());
        EXPECT_EQ(backend->me()->emitted(), step.emitted);
        EXPECT_EQ(backend->others()->emitted(), step.emitted);
    }
    EXPECT_EQ(backend->levels(), (CaptureLevels{0, 0}));

    // Paused at 101.35 for 0.5 s: the ticks at 101.5 and 101.75 pad nothing.
    clock_->advance(0.1);
    backend->pause();
    advance(0.15);
    advance(0.25);
    EXPECT_EQ(backend->me()->emitted(), 13600);
    clock_->advance(0.1);
    backend->resume();
    // The restart's tap failed again: reported again.
    EXPECT_EQ(reports_.all().size(), 2u);
    advance(0.15);
    // At 102.0: 102.0 - 0.4 - 100 - 0.5 s paused = 1.1 s.
    EXPECT_EQ(backend->me()->emitted(), 17600);
    EXPECT_EQ(backend->others()->emitted(), 17600);

    // Both sources off means both on; the microphone then finds no source.
    backend->apply(settingsWith(false, false));
    EXPECT_FALSE(backend->others()->isMuted());
    auto conditions = reports_.all();
    ASSERT_EQ(conditions.size(), 3u);
    EXPECT_EQ(conditions[2].kind, C::Kind::microphoneUnavailable);
    EXPECT_EQ(conditions[2].text,
              "The microphone could not start: the sound server has no microphone, only "
              "monitors of its outputs");
    EXPECT_TRUE(backend->me()->isMuted());
    // Neither source records: that is what the health tells, not half of it.
    EXPECT_EQ(backend->health(), C::nothingRecorded());

    // System audio switched off: the tap's failure is forgotten, and the
    // microphone that could not start leaves nothing recorded still.
    backend->apply(settingsWith(true, false));
    EXPECT_EQ(backend->health(), C::nothingRecorded());
    EXPECT_TRUE(backend->others()->isMuted());
    advance(0.25);
    EXPECT_EQ(backend->others()->emitted(), 21600);  // muted, still advancing

    // What the run was given.
    EXPECT_EQ(components.sources.size(), 2u);
    EXPECT_EQ(components.sources[0], backend->me());
    EXPECT_EQ(components.sources[1], backend->others());
    EXPECT_EQ(components.config.glossary, OrvoDomain::Glossary({"Orvo", "Kestrel"}));
    EXPECT_TRUE(components.config.diarization.isUnified());
    EXPECT_TRUE(components.config.diarization.unifiedConfig()->finalInBackground);
    EXPECT_FALSE(components.makeDiarizer);
    EXPECT_FALSE(components.unified.has_value());
    EXPECT_TRUE(components.releaseTranscriberWhenDone);
    EXPECT_EQ(components.echoGate, backend->echoGate());
    ASSERT_TRUE(components.transcriber);
    EXPECT_EQ(components.transcriber->identifier(), "stand-in/recognizer");
    ASSERT_TRUE(components.makeInputGain);
    EXPECT_NE(components.makeInputGain(Track::me), nullptr);
    // Echo removal reads no files, so nothing of it is a note; the unified
    // engine's failure, with no hybrid models to fall back on, is one.
    EXPECT_EQ(components.frontEndNotes,
              (std::vector<std::string>{"Unified speaker engine skipped: its models could not load "
                                        "(OrvoCapture::standin::UnifiedUnavailable)"}));

    // One voice activity stage per track.
    EXPECT_NE(components.makeVAD(Track::me), nullptr);
    EXPECT_NE(components.makeVAD(Track::others), nullptr);
    C condition;
    EXPECT_EQ(failureOf([&] { components.makeVAD(Track::me); }, &condition), "VAD already used");
    EXPECT_EQ(condition.kind, C::Kind::pipelineFailed);
    EXPECT_EQ(rig_.vadLoads, 2);

    // Finished at 102.25: the filler has stopped and both streams have
    // ended with the recording, 1.75 s after its 0.5 s pause, not the
    // filler's lag before it.
    backend->finish();
    EXPECT_EQ(clock_->sleeperCount(), 0u);
    for (const auto& source : components.sources) {
        auto stream = source->chunks();
        std::int64_t samples = 0;
        while (auto chunk = stream->next())
            samples += static_cast<std::int64_t>(chunk->samples.size());
        EXPECT_EQ(samples, 28000);
    }
    backend->resume();
    EXPECT_EQ(reports_.all().size(), 3u);
    backend.reset();
}

TEST_F(FillerTest, TheEchoCancellerIsGatedByTheSystemAudioReference) {
    // Nothing to install: echo removal reads no model files.
    auto backend = this->backend();
    backend->apply(settingsWith(false, true));
    const CaptureComponents components = backend->prepare(reports_.callback(), {});
    ASSERT_TRUE(components.frontEnd.makeEchoCanceller);
    EXPECT_EQ(components.config.frontEnd.echoCancellation,
              OrvoPipeline::FrontEnd::EchoCancellerKind::ambrel);
    const auto canceller = components.frontEnd.makeEchoCanceller();
    ASSERT_NE(std::dynamic_pointer_cast<GatedEchoCanceller>(canceller), nullptr);
    const std::vector<float> mic{0.5f, 0.25f};
    const std::vector<float> reference{0.5f, 0.5f};
    // The tap failed: no reference, the raw microphone passes.
    EXPECT_EQ(canceller->process(mic, reference), mic);
    EXPECT_EQ(components.echoGate->notes(),
              std::vector<std::string>{EchoReferenceGate::pausedNote});
    // System audio off while cancellation stays wanted: still closed.
    backend->apply(settingsWith(true, false));
    EXPECT_FALSE(backend->echoGate()->isOpen());
    backend->finish();
}

TEST(SystemCaptureBackend, FailedPreparationsEndTheBackend) {
    // No output to tap and no microphone: nothing to record.
    platform::pulse::PrivateSoundServer nothing(std::vector<std::string>{});
    auto context = platform::pulse::PulseContext::connect("orvo-backend-test", nothing.server());
    const std::string neither =
        "The microphone could not start: the sound server has no microphone, only monitors of "
        "its outputs. The system audio could not be recorded either: ";
    struct Case {
        const char* name;
        bool installed;
        std::function<void()> vadFailure;
    };
    // Models that fail or are missing leave a recording of the audio alone,
    // so only the devices can fail a preparation.
    const Case cases[] = {
        {"nothing to record", true, nullptr},
        {"a model load fails", true, [] { throw std::runtime_error("disk full"); }},
        {"files missing", false, nullptr},
        {"a load fails with a condition", true,
         [] { throw CaptureFailure(C::pipelineFailed("Out of memory.")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.installed) rig.installCapture(SpeakerEngine::unified);
        rig.vadFailure = c.vadFailure;
        Reports reports;
        SystemCaptureBackend backend(rig.options(),
                                     rig.services(std::make_shared<HostClock>(), context));
        C condition;
        failureOf([&] { backend.prepare(reports.callback(), {}); }, &condition);
        EXPECT_EQ(condition.kind, C::Kind::microphoneFailed);
        EXPECT_TRUE(condition.isFatal());
        EXPECT_TRUE(condition.message().starts_with(neither)) << condition.message();
        EXPECT_TRUE(condition.message().ends_with(".")) << condition.message();
        // Ended: both streams over, nothing restarts.
        for (const auto& source : {backend.me(), backend.others()}) {
            EXPECT_FALSE(source->chunks()->next().has_value());
        }
        backend.resume();
        EXPECT_TRUE(reports.all().empty());
        for (const auto& output : context->sourceOutputs()) {
            EXPECT_NE(output.processId, static_cast<std::int32_t>(::getpid()));
        }
    }
}

// A backend for both sources on `soundServer`, its models installed; a
// start it did not refuse.
struct BothSources {
    explicit BothSources(std::shared_ptr<platform::pulse::PulseContext> soundServer)
        : backend(rig.options(), rig.services(std::make_shared<HostClock>(), soundServer)) {
        rig.installCapture(SpeakerEngine::unified);
        backend.apply(settingsWith(true, true));
    }
    CaptureComponents start() {
        EXPECT_EQ(backend.preflight(), std::nullopt);
        return backend.prepare(reports.callback(), {});
    }

    Rig rig;
    Reports reports;
    SystemCaptureBackend backend;
};

// Three seconds of a 440 Hz tone in the test's folder, for a call to play.
fs::path callTone(const std::string& name) {
    const fs::path tone = platform::testing::processFolder() / name;
    std::vector<float> samples(48000 * 3);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / 48000.0));
    AudioCommon::WAVWriter::write(samples, 48000, tone);
    return tone;
}

// The recording goes on without its microphone: Me muted and silent, the
// backend healthy, and what the call plays (`tone` on the server's
// "call_sink") reaching the call track.
void expectTheCallAlone(SystemCaptureBackend& backend, platform::pulse::PrivateSoundServer& server,
                        const fs::path& tone) {
    EXPECT_TRUE(backend.me()->isMuted());
    EXPECT_FALSE(backend.others()->isMuted());
    EXPECT_EQ(backend.health(), std::nullopt);
    const pid_t call = server.spawn({"paplay", "--device=call_sink", tone.string()});
    EXPECT_TRUE(platform::testing::eventually([&] { return backend.levels().others > 0.05f; }))
        << backend.levels().others;
    EXPECT_EQ(backend.levels().me, 0.0f);
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(call), 0);
}

// A desktop without a microphone: the server has outputs and their monitors
// only. The call is recorded alone, and the session is told so.
TEST(SystemCaptureBackend, OnlyMonitorsToRecordKeepTheCallTrack) {
    platform::pulse::PrivateSoundServer onlyOutputs({"module-null-sink sink_name=call_sink"});
    onlyOutputs.run({"pactl", "set-default-sink", "call_sink"});
    auto context =
        platform::pulse::PulseContext::connect("orvo-backend-test", onlyOutputs.server());
    const fs::path tone = callTone("only-monitors-tone.wav");
    BothSources both(context);
    SystemCaptureBackend& backend = both.backend;
    Reports& reports = both.reports;
    const CaptureComponents components = both.start();
    ASSERT_EQ(components.sources.size(), 2u);

    const std::string reason =
        "The microphone could not start: the sound server has no microphone, only monitors of "
        "its outputs";
    EXPECT_EQ(reports.all(), std::vector<C>{C::microphoneMissing(reason)});
    const C told = reports.all().front();
    EXPECT_EQ(told.title(), "No microphone \u2014 recording the call audio only");
    EXPECT_EQ(told.message(), reason +
                                  ". Connect a microphone or choose one in your system's sound "
                                  "settings.");
    EXPECT_EQ(told.banner(), OrvoUI::Model::LiveBannerKind::micDenied);
    EXPECT_FALSE(told.isFatal());
    expectTheCallAlone(backend, onlyOutputs, tone);
    backend.finish();
    auto stream = components.sources[1]->chunks();
    float loudest = 0;
    while (auto chunk = stream->next())
        for (float sample : chunk->samples) loudest = std::max(loudest, std::abs(sample));
    EXPECT_GT(loudest, 0.1f);
}

// No microphone when the recording starts, one plugged in later: Me
// records from it on the call's clock, without a pause, and the banner of
// the missing microphone is taken back.
TEST(SystemCaptureBackend, AMicrophoneMissingAtTheStartRecordsOnceOneIsPluggedIn) {
    platform::pulse::PrivateSoundServer server(
        {"module-null-sink sink_name=call_sink", "module-null-sink sink_name=mic_sink"});
    server.run({"pactl", "set-default-sink", "call_sink"});
    auto context = platform::pulse::PulseContext::connect("orvo-backend-test", server.server());
    const fs::path tone = callTone("mic-plugged-tone.wav");
    BothSources both(context);
    SystemCaptureBackend& backend = both.backend;
    Reports& reports = both.reports;
    const CaptureComponents components = both.start();
    ASSERT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(reports.all()[0].kind, C::Kind::microphoneMissing);
    EXPECT_TRUE(backend.me()->isMuted());

    context->loadModule("module-remap-source", "source_name=usb master=mic_sink.monitor");
    // The session asks for the health on every tick.
    EXPECT_TRUE(platform::testing::eventually([&] {
        EXPECT_EQ(backend.health(), std::nullopt);
        return reports.all().size() == 2;
    }));
    EXPECT_EQ(reports.all().back(), C::microphoneRestored());
    EXPECT_FALSE(backend.me()->isMuted());
    // The same tone said and heard at once, once the new stream's first
    // time estimates have settled.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const pid_t voice = server.spawn({"paplay", "--device=mic_sink", tone.string()});
    const pid_t call = server.spawn({"paplay", "--device=call_sink", tone.string()});
    EXPECT_TRUE(platform::testing::eventually([&] { return backend.levels().me > 0.05f; }))
        << backend.levels().me;
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(voice), 0);
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(call), 0);
    backend.finish();

    // The time before it is silence in Me: the tone lies at the same place
    // in both tracks, and both end together.
    std::vector<std::int64_t> lengths;
    std::vector<std::int64_t> onsets;
    for (const auto& source : components.sources) {
        auto stream = source->chunks();
        std::int64_t samples = 0;
        std::optional<std::int64_t> onset;
        while (auto chunk = stream->next()) {
            for (float sample : chunk->samples) {
                if (!onset && std::abs(sample) > 0.1f) onset = samples;
                ++samples;
            }
        }
        lengths.push_back(samples);
        onsets.push_back(onset.value_or(-1));
    }
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_GT(lengths[0], 3 * 16000);
    EXPECT_NEAR(static_cast<double>(lengths[0]), static_cast<double>(lengths[1]), 0.25 * 16000);
    ASSERT_GT(onsets[0], 0);
    ASSERT_GT(onsets[1], 0);
    EXPECT_NEAR(static_cast<double>(onsets[0]), static_cast<double>(onsets[1]), 0.1 * 16000)
        << "Me's tone at " << onsets[0] / 16000.0 << " s, Others' at " << onsets[1] / 16000.0;
}

// The reverse: a microphone and no output whose audio could be tapped.
TEST(SystemCaptureBackend, NoSystemAudioKeepsTheMicrophoneTrack) {
    platform::testing::TemporaryFolder folder("orvo-no-output");
    platform::pulse::PrivateSoundServer onlyInput(
        {"module-pipe-source source_name=mic file=" + (folder.path() / "mic.fifo").string()});
    onlyInput.run({"pactl", "set-default-source", "mic"});
    auto context = platform::pulse::PulseContext::connect("orvo-backend-test", onlyInput.server());
    BothSources both(context);
    SystemCaptureBackend& backend = both.backend;
    Reports& reports = both.reports;
    both.start();
    const auto told = reports.all();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, C::Kind::systemAudioMissing);
    EXPECT_EQ(told[0].title(), "No system audio \u2014 recording the microphone only");
    EXPECT_TRUE(
        told[0].message().ends_with(". Check the output device in your system's sound settings."))
        << told[0].message();
    EXPECT_EQ(told[0].banner(), OrvoUI::Model::LiveBannerKind::silent);
    EXPECT_FALSE(told[0].isFatal());
    EXPECT_FALSE(backend.me()->isMuted());
    bool recordsTheMicrophone = false;
    for (const auto& output : context->sourceOutputs())
        if (output.processId == static_cast<std::int32_t>(::getpid())) recordsTheMicrophone = true;
    EXPECT_TRUE(recordsTheMicrophone);
    backend.finish();
}

// The microphone's source goes away mid-recording (unplugged, its module
// unloaded): the session hears of it as of a microphone that could not be
// turned on, and the call goes on being recorded.
TEST(SystemCaptureBackend, AMicrophoneLostWhileRecordingIsReportedAndTheCallGoesOn) {
    platform::pulse::PrivateSoundServer server(
        {"module-null-sink sink_name=call_sink", "module-null-sink sink_name=mic_sink",
         "module-remap-source source_name=mic master=mic_sink.monitor"});
    server.run({"pactl", "set-default-sink", "call_sink"});
    server.run({"pactl", "set-default-source", "mic"});
    auto context = platform::pulse::PulseContext::connect("orvo-backend-test", server.server());
    const fs::path tone = callTone("mic-lost-tone.wav");
    BothSources both(context);
    SystemCaptureBackend& backend = both.backend;
    Reports& reports = both.reports;
    both.start();
    ASSERT_EQ(reports.all(), std::vector<C>{});
    ASSERT_FALSE(backend.me()->isMuted());

    std::optional<std::uint32_t> microphone;
    for (const auto& module : context->modules()) {
        if (module.name == "module-remap-source") microphone = module.index;
    }
    ASSERT_TRUE(microphone);
    context->unloadModule(*microphone);

    ASSERT_TRUE(platform::testing::eventually([&] { return !reports.all().empty(); }));
    const C lost = C::microphoneLost();
    EXPECT_EQ(reports.all(), std::vector<C>{lost});
    // It started: the banner tells of a microphone that stopped.
    EXPECT_EQ(lost.title(), "The microphone stopped");
    EXPECT_EQ(lost.message(),
              "The microphone stopped sending audio. Orvo keeps recording the system audio.");
    EXPECT_EQ(lost.banner(), OrvoUI::Model::LiveBannerKind::micDenied);
    EXPECT_FALSE(lost.isFatal());
    expectTheCallAlone(backend, server, tone);
    backend.finish();
    EXPECT_EQ(reports.all().size(), 1u);
}

// The microphone goes mid-recording and the system has, or later gets,
// another input: Me records from it by itself, and a loss told is taken
// back once the microphone delivers again.
TEST(SystemCaptureBackend, ALostMicrophoneComesBackOnTheSystemsNextInput) {
    struct Case {
        const char* name;
        bool spare;  // another microphone is there when the first goes
    };
    for (const Case c : {Case{"another input stands by", true}, Case{"one is plugged in", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> modules = {
            "module-null-sink sink_name=call_sink", "module-null-sink sink_name=mic_sink",
            "module-remap-source source_name=mic master=mic_sink.monitor"};
        if (c.spare)
            modules.push_back("module-remap-source source_name=laptop master=mic_sink.monitor");
        platform::pulse::PrivateSoundServer server(modules);
        server.run({"pactl", "set-default-sink", "call_sink"});
        server.run({"pactl", "set-default-source", "mic"});
        auto context = platform::pulse::PulseContext::connect("orvo-backend-test", server.server());
        const fs::path tone = callTone("mic-back-tone.wav");
        BothSources both(context);
        SystemCaptureBackend& backend = both.backend;
        Reports& reports = both.reports;
        both.start();
        ASSERT_EQ(reports.all(), std::vector<C>{});

        std::optional<std::uint32_t> microphone;
        for (const auto& module : context->modules()) {
            if (module.name == "module-remap-source" &&
                module.argument.starts_with("source_name=mic "))
                microphone = module.index;
        }
        ASSERT_TRUE(microphone);
        context->unloadModule(*microphone);
        const C lost = C::microphoneLost();
        if (!c.spare) {
            ASSERT_TRUE(platform::testing::eventually([&] { return !reports.all().empty(); }));
            EXPECT_EQ(reports.all(), std::vector<C>{lost});
            EXPECT_TRUE(backend.me()->isMuted());
            context->loadModule("module-remap-source", "source_name=usb master=mic_sink.monitor");
            server.run({"pactl", "set-default-source", "usb"});
            EXPECT_TRUE(platform::testing::eventually([&] { return reports.all().size() == 2; }));
            EXPECT_EQ(reports.all(), (std::vector<C>{lost, C::microphoneRestored()}));
        }
        // What is said into the microphone reaches Me again.
        const pid_t voice = server.spawn({"paplay", "--device=mic_sink", tone.string()});
        EXPECT_TRUE(platform::testing::eventually([&] { return backend.levels().me > 0.05f; }))
            << backend.levels().me;
        EXPECT_FALSE(backend.me()->isMuted());
        EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(voice), 0);
        backend.finish();
        if (c.spare) {
            EXPECT_EQ(reports.all(), std::vector<C>{}) << "nothing was lost";
        }
    }
}

TEST(SystemCaptureBackend, MicrophoneAccessRefusedWhenAskedStartsNothing) {
    platform::pulse::PrivateSoundServer server(std::vector<std::string>{});
    Rig rig;
    rig.installCapture(SpeakerEngine::unified);
    rig.microphone->permission = MicrophonePermission::notDetermined;
    rig.microphone->answer = false;
    SystemCaptureBackend backend(
        rig.options(),
        rig.services(std::make_shared<HostClock>(),
                     platform::pulse::PulseContext::connect("orvo-backend-test", server.server())));
    C condition;
    failureOf([&] { backend.prepare({}, {}); }, &condition);
    EXPECT_EQ(condition, C::microphoneDenied());
    EXPECT_EQ(rig.microphone->requests, 1);
    EXPECT_EQ(rig.vadLoads, 0);
    // Not ended: the preflight now tells the refusal.
    EXPECT_EQ(backend.preflight(), C::microphoneDenied());
}

}  // namespace
}  // namespace OrvoCapture

namespace OrvoCapture {
namespace {

// One pipeline run over the components, on a thread of its own.
class PipelineRun {
  public:
    explicit PipelineRun(const CaptureComponents& components)
        : runner_(pipelineRunner(components)) {
        thread_ = std::thread([this] {
            try {
                result_ = runner_.run();
            } catch (...) {
                error_ = std::current_exception();
            }
        });
    }
    ~PipelineRun() {
        if (thread_.joinable()) thread_.join();
    }

    // Once the sources have ended.
    std::vector<OrvoDomain::TranscriptLine> lines() {
        thread_.join();
        if (error_) std::rethrow_exception(error_);
        return result_.lines;
    }

  private:
    OrvoPipeline::PipelineRunner runner_;
    OrvoPipeline::PipelineRunner::Result result_;
    std::exception_ptr error_;
    std::thread thread_;
};

// Hears a source of the server on a stream of its own and tells the host
// time at which its first loud sample was captured: when the played voice
// really reached the source, whatever the player's start-up took.
class Onset {
  public:
    Onset(platform::pulse::PulseContext& context, const std::string& source) {
        platform::pulse::RecordOptions options;
        options.sourceName = source;
        options.rate = rate;
        options.streamName = "Onset";
        stream_ = context.record(
            options,
            [this](const platform::pulse::RecordBlock& block) {
                std::lock_guard guard(mutex_);
                for (std::size_t i = 0; i < block.frames && !first_; ++i) {
                    if (std::abs(block.samples[i]) < 0.01f) continue;
                    first_ = static_cast<double>(block.endTimeNs) / 1e9 -
                             static_cast<double>(block.frames - i) / rate;
                }
            },
            [](const std::string&) {});
    }

    // The host time of the first loud sample, once heard.
    double first() {
        EXPECT_TRUE(platform::testing::eventually([&] {
            std::lock_guard guard(mutex_);
            return first_.has_value();
        }));
        std::lock_guard guard(mutex_);
        return first_.value_or(0);
    }

  private:
    static constexpr std::uint32_t rate = 48000;
    std::mutex mutex_;
    std::optional<double> first_;
    std::unique_ptr<platform::pulse::RecordStream> stream_;
};

// A private server with the call on the default output and a microphone
// fed from a sink of its own, and speech to play into them.
class LiveCapture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new platform::pulse::PrivateSoundServer(
            {"module-null-sink sink_name=call_sink", "module-null-sink sink_name=mic_sink",
             "module-remap-source source_name=mic master=mic_sink.monitor"});
        server_->run({"pactl", "set-default-sink", "call_sink"});
        server_->run({"pactl", "set-default-source", "mic"});
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // A file of `lead` seconds of silence, then the spoken text. Played
    // from the recording's start, so the sound server's path is running
    // steadily by the time the voice comes.
    struct Speech {
        fs::path file;
        double onset = 0;  // seconds into the file where the voice begins
        double end = 0;    // and where it ends
    };

    static Speech speak(const std::string& name, const std::string& text, double lead) {
        const fs::path spoken = platform::testing::processFolder() / (name + "-voice.wav");
        EXPECT_EQ(platform::testing::runQuietly({"espeak-ng", "-w", spoken.string(), "--", text}),
                  0);
        platform::media::AudioFileReader reader(spoken);
        const int rate = reader.sampleRate();
        std::vector<float> samples(static_cast<std::size_t>(lead * rate), 0.0f);
        const auto voice = reader.readAll()[0];
        samples.insert(samples.end(), voice.begin(), voice.end());
        std::size_t first = 0;
        while (first < samples.size() && std::abs(samples[first]) < 0.01f) ++first;
        std::size_t last = samples.size();
        while (last > first && std::abs(samples[last - 1]) < 0.01f) --last;
        const fs::path file = platform::testing::processFolder() / (name + ".wav");
        AudioCommon::WAVWriter::write(samples, rate, file);
        return {file, static_cast<double>(first) / rate, static_cast<double>(last) / rate};
    }

    static pid_t play(const Speech& speech, const std::string& sink) {
        return server_->spawn(
            {"paplay", "--latency-msec=20", "--device=" + sink, speech.file.string()});
    }

    std::unique_ptr<SystemCaptureBackend> backend() {
        context_ = platform::pulse::PulseContext::connect("orvo-backend-test", server_->server());
        rig_.installCapture(SpeakerEngine::unified);
        // Echo removal as the app runs it: the adaptive filter alone, which
        // needs no model files. The call plays while the microphone is
        // silent, so none of it may reach the microphone's lines.
        auto services = rig_.services(clock_, context_);
        services.frontEndModels = [](const fs::path& cache, bool) {
            return FrontEndModels{
                cache, [](const OrvoPipeline::PipelineRunnerConfig&, const std::set<Track>&) {
                    OrvoPipeline::FrontEndComponents components;
                    components.makeEchoCanceller = [] {
                        return std::make_shared<OrvoSpeech::AmbrelEchoCancellerAdapter>(
                            OrvoSpeech::makeEchoFrameCanceller(
                                SpeechEnhancement::AmbrelEchoCanceller::adaptiveOnly()));
                    };
                    return components;
                }};
        };
        return std::make_unique<SystemCaptureBackend>(rig_.options(), std::move(services));
    }

    void sleepUntil(double hostTime) { clock_->sleep(hostTime); }

    // The first line of a track, which must exist.
    static OrvoDomain::TranscriptLine firstOf(const std::vector<OrvoDomain::TranscriptLine>& lines,
                                              Track track) {
        for (const auto& line : lines) {
            if (line.track == track) return line;
        }
        ADD_FAILURE() << "no line on " << OrvoDomain::rawValue(track);
        return {};
    }

    // Decoded frames of a track file.
    static std::int64_t decodedFrames(const fs::path& file) {
        platform::media::AudioFileReader reader(file);
        EXPECT_EQ(reader.sampleRate(), 16000);
        return reader.decodedFrameCount();
    }

    static platform::pulse::PrivateSoundServer* server_;
    std::shared_ptr<HostClock> clock_ = std::make_shared<HostClock>();
    std::shared_ptr<platform::pulse::PulseContext> context_;
    Rig rig_;
    Reports reports_;
};

platform::pulse::PrivateSoundServer* LiveCapture::server_ = nullptr;

TEST_F(LiveCapture, TenSecondsGiveLinesOnBothTracksAndTheirFiles) {
    const Speech mine =
        speak("mine", "Good morning everyone, shall we start with the budget?", 1.0);
    const Speech theirs = speak("theirs", "Yes, the numbers for the third quarter are ready.", 5.0);
    auto backend = this->backend();
    auto recording = std::make_shared<MeetingAudioRecording>(rig_.folder / "audio", 16000);
    backend->apply(settingsWith(true, true));
    ASSERT_EQ(backend->preflight(), std::nullopt);
    backend->recordAudio(recording);
    Onset heardMine(*context_, "mic");
    Onset heardTheirs(*context_, "call_sink.monitor");
    const CaptureComponents components = backend->prepare(reports_.callback(), {});
    const double t0 = clock_->now();
    const double origin = backend->me()->origin().value();
    EXPECT_EQ(backend->others()->origin(), origin);
    PipelineRun run(components);

    const pid_t mic = play(mine, "mic_sink");
    const pid_t call = play(theirs, "call_sink");
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(mic), 0);
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(call), 0);
    sleepUntil(t0 + 10.0);
    EXPECT_TRUE(reports_.all().empty());
    EXPECT_EQ(backend->health(), std::nullopt);
    EXPECT_TRUE(backend->echoGate()->isOpen());
    backend->finish();
    const auto lines = run.lines();
    const auto files = recording->finish();

    const auto me = firstOf(lines, Track::me);
    const auto others = firstOf(lines, Track::others);
    const double mineAt = heardMine.first() - origin;
    const double theirsAt = heardTheirs.first() - origin;
    EXPECT_NEAR(me.span.start, mineAt, 0.5);
    EXPECT_NEAR(others.span.start, theirsAt, 0.5);
    for (const auto& line : lines) {
        SCOPED_TRACE(line.text);
        EXPECT_TRUE(line.text.starts_with("Segment ")) << line.text;
        const bool mic = line.track == Track::me;
        const Speech& played = mic ? mine : theirs;
        const double at = mic ? mineAt : theirsAt;
        EXPECT_GE(line.span.start, at - 0.5);
        EXPECT_LE(line.span.end, at + played.end - played.onset + 0.5);
    }

    // Each file holds the track's samples as the pipeline had them, all but
    // the encoder's last frame padding.
    ASSERT_EQ(files.size(), 2u);
    const std::int64_t emitted[] = {backend->me()->emitted(), backend->others()->emitted()};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i].url.string());
        // A track that went quiet before the end is up to a filler tick
        // behind.
        EXPECT_GE(static_cast<double>(emitted[i]) / 16000, 10.0 - 0.7);
        EXPECT_LE(static_cast<double>(emitted[i]) / 16000, 10.0 + 0.2);
        EXPECT_NEAR(files[i].durationSeconds, static_cast<double>(emitted[i]) / 16000, 1e-9);
        const std::int64_t decoded = decodedFrames(files[i].url);
        EXPECT_GE(decoded, emitted[i]);
        EXPECT_LE(decoded, emitted[i] + 1024);
    }
}

TEST_F(LiveCapture, ModelsThatDoNotLoadStillRecordBothTracksToTheirFiles) {
    const Speech mine = speak("unloaded-mine", "Good morning everyone.", 0.5);
    const Speech theirs = speak("unloaded-theirs", "The numbers are ready.", 1.0);
    auto backend = this->backend();
    rig_.vadFailure = [] { throw std::runtime_error("the weights are damaged"); };
    auto recording = std::make_shared<MeetingAudioRecording>(rig_.folder / "audio", 16000);
    backend->apply(settingsWith(true, true));
    backend->recordAudio(recording);
    const CaptureComponents components = backend->prepare(reports_.callback(), {});
    const double t0 = clock_->now();
    EXPECT_TRUE(components.audioOnly);
    EXPECT_FALSE(components.transcriber);
    EXPECT_FALSE(components.makeVAD);
    ASSERT_EQ(components.sources.size(), 2u);

    const pid_t mic = play(mine, "mic_sink");
    const pid_t call = play(theirs, "call_sink");
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(mic), 0);
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(call), 0);
    sleepUntil(t0 + 4.0);
    EXPECT_TRUE(reports_.all().empty());
    backend->finish();
    const auto files = recording->finish();
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.url.string());
        EXPECT_NEAR(file.durationSeconds, 4.0, 0.7);
        EXPECT_GE(static_cast<double>(decodedFrames(file.url)) / 16000, 4.0 - 0.7);
    }
}

TEST_F(LiveCapture, ATrackThatFallsBehindStopsItsTranscriptionAndBothFilesStayWhole) {
    const Speech mine =
        speak("behind-mine", "Let us go through the open questions one by one.", 0.5);
    const Speech theirs = speak("behind-theirs", "I have three of them written down here.", 0.5);
    context_ = platform::pulse::PulseContext::connect("orvo-backend-test", server_->server());
    rig_.installCapture(SpeakerEngine::unified);
    auto services = rig_.services(clock_, context_);
    services.transcriptionBacklogSeconds = 1.0;
    auto backend = std::make_unique<SystemCaptureBackend>(rig_.options(), services);
    auto recording = std::make_shared<MeetingAudioRecording>(rig_.folder / "audio", 16000);
    backend->apply(settingsWith(true, true));
    backend->recordAudio(recording);
    const CaptureComponents components = backend->prepare(reports_.callback(), {});
    const double t0 = clock_->now();
    // Only the system audio is read: the microphone's audio waits.
    std::int64_t theirsRead = 0;
    std::thread reader([&, stream = components.sources[1]->chunks()] {
        while (auto chunk = stream->next())
            theirsRead += static_cast<std::int64_t>(chunk->samples.size());
    });
    const pid_t mic = play(mine, "mic_sink");
    const pid_t call = play(theirs, "call_sink");
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(mic), 0);
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(call), 0);
    sleepUntil(t0 + 5.0);
    const auto told = reports_.all();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, CaptureCondition::Kind::transcriptionBehind);
    EXPECT_NE(told[0].message().find("your microphone"), std::string::npos);
    EXPECT_EQ(backend->health(), std::nullopt);
    backend->finish();
    reader.join();
    const auto files = recording->finish();

    // Both devices recorded until the end, and each file holds all of it.
    ASSERT_EQ(files.size(), 2u);
    const std::int64_t emitted[] = {backend->me()->emitted(), backend->others()->emitted()};
    EXPECT_EQ(theirsRead, emitted[1]);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i].url.string());
        EXPECT_GE(static_cast<double>(emitted[i]) / 16000, 5.0 - 0.7);
        EXPECT_NEAR(files[i].durationSeconds, static_cast<double>(emitted[i]) / 16000, 1e-9);
        const std::int64_t decoded = decodedFrames(files[i].url);
        EXPECT_GE(decoded, emitted[i]);
        EXPECT_LE(decoded, emitted[i] + 1024);
    }
}

TEST_F(LiveCapture, PausedTimeIsLeftOutAndSwitchedOffSystemAudioFallsBehindInSilence) {
    const Speech mine = speak("after-pause", "Let us go on after the break.", 3.0);
    auto backend = this->backend();
    auto recording = std::make_shared<MeetingAudioRecording>(rig_.folder / "audio", 16000);
    backend->apply(settingsWith(true, true));
    backend->recordAudio(recording);
    Onset heard(*context_, "mic");
    const CaptureComponents components = backend->prepare(reports_.callback(), {});
    const double t0 = clock_->now();
    const double origin = backend->me()->origin().value();
    PipelineRun run(components);
    const pid_t mic = play(mine, "mic_sink");

    sleepUntil(t0 + 1.0);
    // The backend reads the host clock first thing in pause and resume.
    const double pausedAt = clock_->now();
    backend->pause();
    sleepUntil(t0 + 1.5);
    EXPECT_EQ(backend->levels(), (CaptureLevels{0, 0}));
    const std::int64_t pausedMe = backend->me()->emitted();
    sleepUntil(t0 + 2.5);
    EXPECT_EQ(backend->me()->emitted(), pausedMe);  // nothing padded while paused
    const double paused = clock_->now() - pausedAt;
    backend->resume();
    EXPECT_EQ(platform::pulse::PrivateSoundServer::wait(mic), 0);

    backend->apply(settingsWith(true, false));
    EXPECT_TRUE(backend->others()->isMuted());
    EXPECT_FALSE(backend->echoGate()->isOpen());
    // Every look over a second: no level, and the track a filler tick's
    // distance behind the host clock.
    double least = 1e9;
    double most = 0;
    const double until = clock_->now() + 1.0;
    while (clock_->now() < until) {
        EXPECT_EQ(backend->levels().others, 0);
        const double behind = (clock_->now() - origin - paused) - backend->others()->duration();
        least = std::min(least, behind);
        most = std::max(most, behind);
        clock_->sleep(clock_->now() + 0.01);
    }
    // Right after a tick the track is 0.4 s behind; just before the next it
    // is a tick further, and a busy machine may wake the filler late.
    EXPECT_NEAR(least, SystemCaptureBackend::fillerLag, 0.05);
    EXPECT_LE(most, SystemCaptureBackend::fillerLag + SystemCaptureBackend::fillerInterval + 0.15);
    const double stoppedAt = clock_->now();
    backend->finish();
    const auto lines = run.lines();
    const auto files = recording->finish();

    const auto me = firstOf(lines, Track::me);
    EXPECT_NEAR(me.span.start, heard.first() - origin - paused, 0.5);
    EXPECT_TRUE(reports_.all().empty());
    // The files are as long as the recording less its pause.
    ASSERT_EQ(files.size(), 2u);
    // The quiet system audio too, padded to the end.
    const double recorded = stoppedAt - origin - paused;
    for (const auto& file : files) {
        SCOPED_TRACE(file.url.string());
        EXPECT_GE(file.durationSeconds, recorded - 0.1);
        EXPECT_LE(file.durationSeconds, recorded + 0.1);
    }
    EXPECT_GE(decodedFrames(files[0].url), backend->me()->emitted());
    EXPECT_GE(decodedFrames(files[1].url), backend->others()->emitted());
}

}  // namespace
}  // namespace OrvoCapture
