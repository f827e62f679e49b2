/*
 * Starts, stops and watches the devices of one recording. The microphone and the system audio tap
 * push timestamped chunks into two sources, `me_` and `others_`, while a filler thread gives both
 * silence up to shortly before the present. prepare() loads the models where it can, starts the
 * sources, then the devices, then the filler; finish() ends them for good through `ended_`.
 * `hardware_` serialises device changes and `lock_` guards the fields for short moments; `lock_`
 * may be taken under `hardware_`, never the other way round. Conditions found under `hardware_`
 * are queued and told after its release.
 */
#include "OrvoCapture/SystemCaptureBackend.h"

#include "AudioCommon/AudioIO.h"
#include "AudioCommon/SystemAudioTap.h"
#include "AudioCommon/SystemAudioTapError.h"
#include "Error/Error.h"
#include "Error/ExceptionTypeName.h"
#include "Files/Files.h"
#include "OrvoCapture/CaptureFrontEndConfig.h"
#include "OrvoCapture/CaptureLog.h"
#include "OrvoCapture/MeetingAudioWriter.h"
#include "OrvoCapture/SharedASR.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/SpeechEngine.h"
#include "OrvoPipeline/SpeechLeveller.h"
#include "OrvoSpeech/Handoff.h"
#include "PulseAudio/PulseContext.h"

#include <utility>

namespace OrvoCapture {

namespace {

using OrvoDomain::Track;
using OrvoUI::Model::MicrophonePermission;
using OrvoUI::Model::SpeakerEngine;

// The sentence of a device's error for people: the microphone's or the
// system audio's own, never a drive's words, which an error number such as
// ENODEV would give a microphone that went away.
std::string describeDevice(const std::exception& error) {
    // A platform::Error carries a sentence meant for the user; other exceptions have only what()
    // to offer.
    if (const auto* described = dynamic_cast<const platform::Error*>(&error)) {
        return described->userDescription();
    }
    return error.what();
}

// The sentence of an error of files for people.
std::string describeBackend(const std::exception& error) {
    // A system error's own text names the errno, not what the user can do.
    if (auto reason = platform::files::failureReason(error)) return *std::move(reason);
    return describeDevice(error);
}

// startMic() and startFailure() both word a failed start through this, so the user reads the same
// opening either way.
CaptureCondition microphoneCouldNotStart(const std::exception& error) {
    return CaptureCondition::microphoneFailed("The microphone could not start: " +
                                              describeDevice(error));
}

// The chunk's host time is divided from nanoseconds to seconds: 2,500,000,000 becomes 2.5. A chunk
// without a time stays without one, since 0 would read as a real instant.
std::optional<double> hostSeconds(const AudioCommon::CapturedAudioChunk& chunk) {
    if (!chunk.hostTime) return std::nullopt;
    return static_cast<double>(*chunk.hostTime) / 1e9;
}

std::function<void(const AudioCommon::CapturedAudioChunk&)> pushInto(
    std::shared_ptr<LiveAudioSource> source) {
    // The closure owns a share of the source, so the source lives at least as long as the device
    // callback that pushes into it.
    return [source = std::move(source)](const AudioCommon::CapturedAudioChunk& chunk) {
        source->push(chunk.samples, hostSeconds(chunk));
    };
}

}  // namespace

// resume() passes true for `underWay`, which turns a failure of files into one that ends the
// recording instead of one that prevents it. Errors that are not about files are put down to the
// microphone.
CaptureCondition SystemCaptureBackend::startFailure(const std::exception& error, bool underWay) {
    // The library's drive failing as the devices start is not the
    // microphone's fault: told as what it is, a recording that cannot be
    // kept, which ends one under way as any write that fails.
    if (auto reason = platform::files::failureReason(error)) {
        return underWay ? CaptureCondition::writeFailed(*std::move(reason))
                        : CaptureCondition::cannotSave(*std::move(reason));
    }
    return microphoneCouldNotStart(error);
}

// Holds `hardware_`; conditions queued meanwhile reach the callback once it
// is released, so the callback never runs under one of the backend's locks.
class SystemCaptureBackend::HardwareScope {
  public:
    // Blocks until `hardware_` is free. The mutex is not recursive, so a method that opens a scope
    // must not call another that opens one: apply(), for example, calls stopMic() and stopTap(),
    // not stopHardware().
    explicit HardwareScope(SystemCaptureBackend& backend)
        : backend_(backend), guard_(backend.hardware_) {}
    ~HardwareScope() {
        // The order matters: `hardware_` is released first, then the queue is taken under `lock_`,
        // and the callback runs with neither held. The thread must therefore not hold `lock_` when
        // the scope ends.
        guard_.unlock();
        Report report;
        std::vector<CaptureCondition> pending;
        {
            std::lock_guard guard(backend_.lock_);
            // Swapping empties the queue in one step, so each condition is told once even when two
            // scopes end close together.
            pending.swap(backend_.pendingReports_);
            report = backend_.report_;
        }
        // With no callback set, the conditions just taken from the queue are dropped.
        if (!report) return;
        for (const CaptureCondition& condition : pending) report(condition);
    }
    HardwareScope(const HardwareScope&) = delete;
    HardwareScope& operator=(const HardwareScope&) = delete;

  private:
    SystemCaptureBackend& backend_;
    std::unique_lock<std::mutex> guard_;
};

// Members are initialised in the order of their declaration, and the sound server and both sources
// read `services_` here, so `services_` must stay declared before them.
SystemCaptureBackend::SystemCaptureBackend(Options options, Services services)
    : options_(std::move(options)),
      services_(std::move(services)),
      soundServer_(services_.soundServer),
      me_(std::make_shared<LiveAudioSource>(Track::me, sampleRate, gapTolerance,
                                            silenceSuspectAfter,
                                            services_.transcriptionBacklogSeconds)),
      others_(std::make_shared<LiveAudioSource>(Track::others, sampleRate, gapTolerance,
                                                silenceSuspectAfter,
                                                services_.transcriptionBacklogSeconds)) {
    // A track whose transcription fell behind is a condition of the run.
    const auto forward = [this](const CaptureCondition& condition) {
        // The callback is copied under `lock_` and called outside it, so that it may call back
        // into the backend without a deadlock.
        Report report;
        {
            std::lock_guard guard(lock_);
            report = report_;
        }
        if (report) report(condition);
    };
    me_->setConditionHandler(forward);
    others_->setConditionHandler(forward);
}

// The devices stop first, which sets `running_` to false; the permission threads joined at the end
// read that and start nothing.
SystemCaptureBackend::~SystemCaptureBackend() {
    stopHardware();
    stopFiller();
    // Nothing of ours pushes any more; a source may outlive the backend.
    me_->setConditionHandler({});
    others_->setConditionHandler({});
    std::vector<std::jthread> requests;
    {
        std::lock_guard guard(lock_);
        // The threads are taken out under `lock_` but joined after its release, since they need
        // `lock_` themselves to finish. Destruction lasts until any open permission request has
        // been answered.
        requests.swap(permissionRequests_);
    }
    // Joined here: each answer takes `hardware_` and finds nothing running.
    requests.clear();
}

CaptureSettings SystemCaptureBackend::initialSettings() {
    CaptureSettings settings;
    // loadModels() hands this on as the unified diarization's `finalInBackground`.
    settings.speakersInBackground = true;
    return settings;
}

std::filesystem::path SystemCaptureBackend::cacheDirectory() const {
    return SpeechModels::cacheDirectory(options_.environment);
}

// Answers for the engine given, not the one in the settings. prepareTranscription() asks it after
// a failed load, to tell missing files from other causes.
std::vector<std::string> SystemCaptureBackend::missingModels(SpeakerEngine engine) const {
    return SpeechModels::missing(SpeechModels::capture(engine, options_.diarizer),
                                 cacheDirectory());
}

std::optional<CaptureCondition> SystemCaptureBackend::preflight() {
    // Before the models: without them a recording still keeps its audio,
    // without a sound server it has nothing to keep.
    if (auto problem = soundServerProblem())
        return CaptureCondition::soundServerUnavailable(std::move(*problem));
    if (auto missing = transcriptionPreflight()) return missing;
    bool microphone = false;
    {
        std::lock_guard guard(lock_);
        microphone = settings_.sources.microphone;
    }
    // Only a refusal counts here. A permission still undecided passes, because prepare() is the
    // one that asks the user.
    if (microphone && services_.microphone->current().permission == MicrophonePermission::denied) {
        return CaptureCondition::microphoneDenied();
    }
    return std::nullopt;
}

std::optional<CaptureCondition> SystemCaptureBackend::transcriptionPreflight() {
    CaptureSettings settings;
    {
        std::lock_guard guard(lock_);
        // A copy is taken so that the file system checks below run without `lock_`, which the
        // device callbacks need.
        settings = settings_;
    }
    const auto required = SpeechModels::capture(settings.frontEnd.speakerEngine, options_.diarizer);
    // A download can bring missing files, never a model this build cannot
    // run.
    std::vector<std::string> missing = options_.allowModelDownload
                                           ? SpeechModels::unavailable(required)
                                           : SpeechModels::missing(required, cacheDirectory());
    // Checked whether or not downloads are allowed. The library's name joins the models already
    // found missing, so one condition lists everything: a missing "a/b" gives "a/b" and
    // "mlx.metallib".
    if (SpeechModels::kernelLibraryRequired() &&
        !SpeechModels::metallibPresent(services_.executable, options_.environment)) {
        missing.emplace_back("mlx.metallib");
        return CaptureCondition::modelMissing(std::move(missing));
    }
    if (!missing.empty()) return CaptureCondition::modelMissing(std::move(missing));
    return std::nullopt;
}

CaptureComponents SystemCaptureBackend::prepare(Report report, std::stop_token stop) {
    CaptureSettings settings;
    {
        std::lock_guard guard(lock_);
        // Stored before anything starts, because the sources' condition handler, the device
        // callbacks and HardwareScope all read the callback from here.
        report_ = std::move(report);
        settings = settings_;
    }
    // Only an undecided permission is asked for, and the call waits for the answer. A refusal
    // throws before the sources or devices have started, so there is nothing to finish.
    if (settings.sources.microphone &&
        services_.microphone->current().permission == MicrophonePermission::notDetermined &&
        !services_.microphone->requestAccess()) {
        throw CaptureFailure(CaptureCondition::microphoneDenied());
    }

    // The recording never waits on the models: without them the devices
    // still run and the track files are written.
    std::optional<CaptureComponents> components;
    const auto required = SpeechModels::capture(settings.frontEnd.speakerEngine, options_.diarizer);
    // With downloads allowed, files that are not on disk do not count against the load, since
    // loadModels() then runs with `offline` false. With downloads off, every required file must be
    // there already.
    const bool present = options_.allowModelDownload
                             ? SpeechModels::unavailable(required).empty()
                             : SpeechModels::missing(required, cacheDirectory()).empty();
    if (present) {
        try {
            components = loadModels(settings, stop);
        } catch (const platform::CancellationError&) {
            // The session stopped waiting; nothing is reported.
            finish();
            throw;
        } catch (...) {
            // A load that fails after a stop was asked counts as cancelled; otherwise an abandoned
            // start would go on to record audio only.
            if (stop.stop_requested()) {
                finish();
                throw platform::CancellationError();
            }
            // Any other failure is only logged, by the name of its type, and leaves `components`
            // empty for the step below.
            captureLog().error("speech models did not load, recording audio only: {}",
                               platform::pub(platform::currentExceptionTypeName()));
        }
    }
    if (!components) {
        components.emplace();
        components->audioOnly = true;
    }

    // The scope lies inside the try block, so `hardware_` is free again when a handler runs.
    // finish() depends on that, because stopHardware() locks it anew.
    try {
        // One reading of the clock starts both tracks, so they share the same zero. The sources
        // start before the devices because chunks can arrive as soon as a device runs.
        const double now = services_.hostClock->now();
        me_->start(now);
        others_->start(now);
        HardwareScope scope(*this);
        startHardware();
    } catch (const CaptureFailure&) {
        finish();
        throw;
    } catch (const std::exception& error) {
        finish();
        throw CaptureFailure(startFailure(error));
    }
    // Must stay after the devices have started: finish() takes the filler's existence as the sign
    // that the recording began.
    startFiller();
    components->sources = {me_, others_};
    return std::move(*components);
}

// Loads the models alone and touches neither devices nor sources. Cancellation and a
// CaptureFailure pass through unchanged; any other exception becomes a condition the user can
// read.
CaptureComponents SystemCaptureBackend::prepareTranscription(std::stop_token stop) {
    CaptureSettings settings;
    {
        std::lock_guard guard(lock_);
        settings = settings_;
    }
    try {
        return loadModels(settings, stop);
    } catch (const CaptureFailure&) {
        throw;
    } catch (const platform::CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        // The disk is looked at after the failure, so files that are not there are named as the
        // cause before a general loading error is told.
        auto missing = missingModels(settings.frontEnd.speakerEngine);
        if (!missing.empty()) throw CaptureFailure(CaptureCondition::modelMissing(missing));
        throw CaptureFailure(CaptureCondition::pipelineFailed("Loading the speech models failed: " +
                                                              describeBackend(error)));
    }
}

CaptureComponents SystemCaptureBackend::loadModels(const CaptureSettings& settings,
                                                   std::stop_token stop) {
    using VADHandoff = OrvoSpeech::Handoff<SpeechModelCache::VADModel>;
    const bool offline = !options_.allowModelDownload;
    // Each track gets a model of its own, because a handoff gives its model away once.
    auto vadMe = std::make_shared<VADHandoff>(services_.cache->takeVAD(offline, stop));
    auto vadOthers = std::make_shared<VADHandoff>(services_.cache->takeVAD(offline, stop));
    SpeakerModels speakers = speakerModels(settings.frontEnd.speakerEngine, offline, stop);
    std::optional<std::string> language;
    {
        std::lock_guard guard(lock_);
        // Read again instead of from the `settings` passed in, so a hint changed while the models
        // above were loading still counts. The hint wins over the option: "de" with an option of
        // "en" gives "de", and no hint gives "en".
        language = settings_.languageHint;
    }
    if (!language) language = options_.language;
    auto transcriber = services_.recognizer->sharedTranscriber(language, offline, stop);
    FrontEndLoad load = frontEnd(settings.frontEnd, offline, stop);
    OrvoPipeline::UnifiedDiarization::Config unified;
    unified.finalInBackground = settings.speakersInBackground;

    CaptureComponents components;
    components.makeVAD = [vadMe, vadOthers, engine = services_.engine](Track track) {
        // Taking empties the handoff, so a second detector for the same track is refused rather
        // than sharing a model with the first.
        auto model = (track == Track::me ? vadMe : vadOthers)->take();
        if (!model) throw CaptureFailure(CaptureCondition::pipelineFailed("VAD already used"));
        return engine->voiceActivityDetector(*model);
    };
    components.transcriber = transcriber;
    components.makeDiarizer = speakers.makeDiarizer;
    components.config =
        CaptureFrontEndConfig::pipelineConfig(settings.frontEnd, &load.components, unified, {});
    components.config.glossary = OrvoDomain::Glossary(settings.glossary);
    // Every call makes a new leveller, so the tracks share no gain state.
    components.makeInputGain = [](Track) {
        return std::make_shared<OrvoPipeline::SpeechLeveller>(
            OrvoPipeline::SpeechLeveller::Config());
    };
    // Read before `speakers.unified` is moved out at the end of this method; after the move the
    // optional would no longer tell what was loaded reliably.
    components.releaseTranscriberWhenDone =
        speakers.unified.has_value() || releasesTranscriberWhenDone(options_.diarizer);
    components.frontEnd = load.components;
    components.frontEndNotes = load.notes;
    components.frontEndNotes.insert(components.frontEndNotes.end(), speakers.notes.begin(),
                                    speakers.notes.end());
    // The same gate object that apply() and storeReferenceFlag() set, so changes made during the
    // recording reach the components.
    components.echoGate = echoGate_;
    components.unified = std::move(speakers.unified);
    return components;
}

// Tries the engine asked for and falls back from the unified engine to the separate diarizer. Both
// members may come back empty: the recording then goes on with a note instead of failing.
SystemCaptureBackend::SpeakerModels SystemCaptureBackend::speakerModels(SpeakerEngine engine,
                                                                        bool offline,
                                                                        std::stop_token stop) {
    SpeakerModels models;
    // There is no fallback for this engine: a failed load goes to the caller, where prepare()
    // turns it into a recording without models.
    if (engine == SpeakerEngine::hybrid) {
        models.makeDiarizer = services_.cache->takeDiarizer(options_.diarizer, offline, stop);
        return models;
    }
    try {
        models.unified = services_.cache->takeUnified(offline, stop);
        return models;
    } catch (const platform::CancellationError&) {
        throw;
    } catch (...) {
        if (stop.stop_requested()) throw platform::CancellationError();
        models.notes.push_back("Unified speaker engine skipped: its models could not load (" +
                               platform::currentExceptionTypeName() + ")");
    }
    // The fallback is tried only when its files are complete on disk, even where downloads are
    // allowed, so a failed engine does not set off the download of another.
    if (!SpeechModels::missing(SpeechModels::capture(SpeakerEngine::hybrid, options_.diarizer),
                               cacheDirectory())
             .empty()) {
        return models;
    }
    try {
        models.makeDiarizer = services_.cache->takeDiarizer(options_.diarizer, offline, stop);
    } catch (const platform::CancellationError&) {
        throw;
    } catch (...) {
        // The note already says the speakers are not told apart.
    }
    return models;
}

FrontEndLoad SystemCaptureBackend::frontEnd(const OrvoUI::Model::CaptureFrontEnd& choice,
                                            bool offline, std::stop_token stop) {
    const FrontEndModels models = services_.frontEndModels(cacheDirectory(), offline);
    FrontEndLoad load = services_.cache->takeFrontEnd(choice, models, stop);
    // A stop asked for during the load discards what it returned.
    if (stop.stop_requested()) throw platform::CancellationError();
    // Wraps the factory so that each canceller it makes obeys the shared gate. The old factory is
    // moved into the closure before the assignment replaces it, so the wrapper calls the original
    // and not itself. Without a factory there is nothing to wrap.
    if (load.components.makeEchoCanceller) {
        load.components.makeEchoCanceller =
            [make = std::move(load.components.makeEchoCanceller),
             gate = echoGate_]() -> std::shared_ptr<OrvoPipeline::EchoCanceller> {
            return std::make_shared<GatedEchoCanceller>(make(), gate);
        };
    }
    return load;
}

// Call it with `hardware_` held. When nothing can start, a first start throws, while a resumed
// recording stays running and leaves the devices to the retries of health().
void SystemCaptureBackend::startHardware(bool resuming) {
    bool microphone = false;
    bool systemAudio = false;
    {
        std::lock_guard guard(lock_);
        // finish() may have run while the models loaded; then no device is started and nothing is
        // thrown.
        if (ended_) return;
        // Set before the devices start, because micBack(), micLost() and tapLost() ignore what
        // happens while it is false, and a device can call them before its start returns. Each
        // path that throws sets it back through `stopped`.
        running_ = true;
        microphone = settings_.sources.microphone;
        systemAudio = settings_.sources.systemAudio;
    }
    me_->setMuted(!microphone);
    others_->setMuted(!systemAudio);
    const auto stopped = [this] {
        std::lock_guard guard(lock_);
        running_ = false;
    };
    // A computer without a microphone still records the call: only when
    // neither source starts is there nothing to record.
    std::optional<CaptureCondition> micFailure;
    if (microphone) {
        try {
            startMic();
        } catch (const CaptureFailure& failure) {
            if (!systemAudio && resuming) {
                // Nothing records until the microphone is back, which
                // health() tells and tries.
                micMissing();
                storeReferenceFlag();
                return;
            }
            if (!systemAudio) {
                stopped();
                throw;
            }
            // Kept rather than thrown, since the system audio may still start; what it means is
            // decided once the tap has been tried.
            micFailure = failure.condition();
        } catch (...) {
            stopped();
            throw;
        }
    }
    std::optional<std::string> tapFailure;
    // Empty means either that the tap runs or that it was not wanted.
    if (systemAudio) tapFailure = startTap();
    if (micFailure && tapFailure && resuming) {
        // A sound server briefly away as the recording resumes: both are
        // looked for again on every health check, and the recording waits.
        {
            std::lock_guard guard(lock_);
            // Marks the tap for reconnectTap(), which does nothing unless this is set.
            tapLost_ = true;
            nextTapRetry_ = services_.hostClock->now() + tapRetryInterval;
        }
        micMissing();
        queueReport(CaptureCondition::microphoneMissing(micFailure->message()));
        storeReferenceFlag();
        return;
    }
    if (micFailure && tapFailure) {
        stopped();
        // The sentence below adds its own full stop, so one already there is dropped: "Server
        // gone." and "Server gone" both end as "Server gone."
        if (tapFailure->ends_with('.')) tapFailure->pop_back();
        throw CaptureFailure(CaptureCondition::microphoneFailed(
            micFailure->message() +
            ". The system audio could not be recorded either: " + *tapFailure + "."));
    }
    // At most one source has failed by now. The other keeps the recording going, so the failure is
    // queued as a condition instead of thrown.
    if (micFailure) {
        micMissing();
        queueReport(CaptureCondition::microphoneMissing(micFailure->message()));
    } else if (tapFailure) {
        tapUnavailable(*tapFailure);
    }
    // Comes last because it reads `tap_` and `tapUnavailable_`, which startTap() has just settled.
    storeReferenceFlag();
}

// Answers nothing when the server can be reached, else the reason in words for the user.
std::optional<std::string> SystemCaptureBackend::soundServerProblem() const {
    if (services_.soundServer) {
        if (services_.soundServer->isConnected()) return std::nullopt;
        return "the connection to the sound server was lost";
    }
    try {
        // Connects only to see whether it works; the connection is not kept.
        platform::pulse::PulseContext::connect("Orvo");
        return std::nullopt;
    } catch (const platform::pulse::PulseError& error) {
        return error.userDescription();
    }
}

// Does nothing when a microphone already runs, so retries and late permission answers may call it
// freely. Failures to make or start the device leave as a CaptureFailure.
void SystemCaptureBackend::startMic() {
    {
        std::lock_guard guard(lock_);
        if (mic_) return;
    }
    // Kept local until it records, so a failed start leaves `mic_` empty and the next attempt
    // begins afresh. It is started without `lock_`, which its callbacks take.
    std::unique_ptr<AudioCommon::AudioIO> mic;
    try {
        // The shared connection, made again when the server came back.
        mic = std::make_unique<AudioCommon::AudioIO>(options_.echoCancellation, 24000, false,
                                                     soundServer());
        mic->startMicrophoneTimestamped(static_cast<std::int64_t>(sampleRate), pushMicrophone(),
                                        [this](const std::string&) { micLost(); });
    } catch (const std::exception& error) {
        throw CaptureFailure(microphoneCouldNotStart(error));
    }
    // A start can return normally and still leave the device in an error state. One with a message
    // is stopped and treated like a start that threw.
    const auto state = mic->microphoneState();
    if (state.kind == AudioCommon::MicrophoneState::Kind::error && !state.message.empty()) {
        mic->stopMicrophone();
        throw CaptureFailure(CaptureCondition::microphoneFailed(state.message));
    }
    std::lock_guard guard(lock_);
    mic_ = std::move(mic);
}

// apply() calls this with `hardware_` held, so it must not wait for the user: an undecided
// permission is asked for on another thread.
void SystemCaptureBackend::startMicDuringRecording() {
    switch (services_.microphone->current().permission) {
        case MicrophonePermission::granted:
            startGrantedMic();
            return;
        case MicrophonePermission::notDetermined: {
            // Answered on a thread of its own; the backend joins it before
            // it goes.
            std::lock_guard guard(lock_);
            permissionRequests_.emplace_back([this] {
                // Asked before `hardware_` is taken, so the recording can pause, stop or change
                // its sources while the question is open.
                const bool granted = services_.microphone->requestAccess();
                HardwareScope scope(*this);
                bool wanted = false;
                {
                    std::lock_guard inner(lock_);
                    // Checked again because the switch may have been turned off, or the recording
                    // paused or ended, before the answer came. If a resume has started the
                    // microphone meanwhile, startMic() finds it and does nothing.
                    wanted = settings_.sources.microphone && running_;
                }
                if (!wanted) return;
                // A grant starts the microphone without asking again, even
                // where the permission still reads as undecided.
                if (granted) {
                    startGrantedMic();
                } else {
                    micUnavailable("Microphone access is off.");
                }
            });
            return;
        }
        case MicrophonePermission::denied:
            micUnavailable(
                "Microphone access is off. Allow Orvo to use the microphone in your system's "
                "sound settings.");
            return;
    }
}

// Never passes a failed start on: it is queued for the user, and micMissing() then has health()
// try again.
void SystemCaptureBackend::startGrantedMic() {
    try {
        startMic();
        return;
    } catch (const CaptureFailure& failure) {
        micUnavailable(failure.condition().message());
    } catch (...) {
        micUnavailable("The microphone could not start.");
    }
    micMissing();
}

// Needs a HardwareScope around it, whose end delivers the queued report. The awaited flag lets the
// first chunk that arrives later unmute the track.
void SystemCaptureBackend::micUnavailable(const std::string& message) {
    me_->setMuted(true);
    micAwaited_ = true;
    queueReport(CaptureCondition::microphoneUnavailable(message));
}

// Tells the user nothing by itself; callers queue what is to be said. It schedules the next
// attempt one `micRetryInterval` from now.
void SystemCaptureBackend::micMissing() {
    me_->setMuted(true);
    // Its first audio takes the problem told back.
    micAwaited_ = true;
    std::lock_guard guard(lock_);
    micMissing_ = true;
    nextMicRetry_ = services_.hostClock->now() + micRetryInterval;
}

void SystemCaptureBackend::retryMic() {
    HardwareScope scope(*this);
    {
        std::lock_guard guard(lock_);
        // health() decided on the retry before `hardware_` was held, so a pause or a changed
        // switch may have come in between. The next attempt is put off before this one starts, so
        // a failure waits a full interval.
        if (!micMissing_ || !running_ || !settings_.sources.microphone) return;
        nextMicRetry_ = services_.hostClock->now() + micRetryInterval;
    }
    try {
        startMic();
    } catch (...) {
        // Still none; told already.
        return;
    }
    {
        std::lock_guard guard(lock_);
        // Cleared only after a success, so a failed attempt leaves the retries going. The track is
        // unmuted later, when the first chunk reaches micBack().
        micMissing_ = false;
    }
    captureLog().info("the microphone records: one is there now");
}

// The microphone's stream calls this, so it reports directly; a queued condition would wait until
// the next HardwareScope ends.
void SystemCaptureBackend::micLost() {
    Report report;
    {
        std::lock_guard guard(lock_);
        // A stream that dies while the devices stop is no loss to tell of.
        if (!running_) return;
        report = report_;
    }
    // The switch stays on: the microphone comes back by itself as soon as
    // the system has an input again.
    micAwaited_ = true;
    me_->setMuted(true);
    if (report) report(CaptureCondition::microphoneLost());
}

std::function<void(const AudioCommon::CapturedAudioChunk&)> SystemCaptureBackend::pushMicrophone() {
    return [this](const AudioCommon::CapturedAudioChunk& chunk) {
        // The exchange lets a single chunk run micBack(). As that unmutes the track before the
        // push below, the first chunk of the returned microphone goes to an unmuted source.
        if (micAwaited_.exchange(false)) micBack();
        me_->push(chunk.samples, hostSeconds(chunk));
    };
}

void SystemCaptureBackend::micBack() {
    Report report;
    {
        std::lock_guard guard(lock_);
        // Audio of a microphone that is being stopped tells nothing.
        if (!running_ || !settings_.sources.microphone) {
            // Puts back the flag the exchange cleared, so that the first chunk after a later start
            // still unmutes the track and reports the return.
            micAwaited_ = true;
            return;
        }
        report = report_;
    }
    me_->setMuted(false);
    if (report) report(CaptureCondition::microphoneRestored());
}

// A failure to start comes back as a sentence for the user, because the recording may go on
// without the tap. Empty means the tap runs, including one that ran before the call.
std::optional<std::string> SystemCaptureBackend::startTap() {
    {
        std::lock_guard guard(lock_);
        if (tap_) return std::nullopt;
    }
    std::unique_ptr<AudioCommon::SystemAudioTap> tap;
    std::optional<std::string> failure;
    try {
        // Our own playback is never captured.
        tap = std::make_unique<AudioCommon::SystemAudioTap>(true, std::vector<std::int32_t>{},
                                                            soundServer());
        tap->startTimestamped(static_cast<std::int64_t>(sampleRate), pushInto(others_),
                              [this](const std::string&) { tapLost(); });
    } catch (const AudioCommon::SystemAudioTapError& error) {
        // Its texts are the tap's own and name nothing of the user's.
        captureLog().error("system audio did not start: {}", platform::pub(error.what()));
        failure = describeDevice(error);
    } catch (const std::exception& error) {
        // The recording goes on without the system audio.
        captureLog().error("system audio did not start: {}",
                           platform::pub(platform::currentExceptionTypeName()));
        failure = describeDevice(error);
    } catch (...) {
        captureLog().error("system audio did not start: {}",
                           platform::pub(platform::currentExceptionTypeName()));
        failure = "the system audio could not start";
    }
    // A tap that was made but did not start is stopped and dropped, so a set `tap_` stands for one
    // that started.
    if (failure && tap) {
        tap->stop();
        tap.reset();
    }
    std::lock_guard guard(lock_);
    tap_ = std::move(tap);
    tapUnavailable_ = failure.has_value();
    return failure;
}

std::shared_ptr<platform::pulse::PulseContext> SystemCaptureBackend::soundServer() {
    std::shared_ptr<platform::pulse::PulseContext> current;
    {
        std::lock_guard guard(lock_);
        current = soundServer_;
    }
    if (!current || current->isConnected()) return current;
    // Connects without holding `lock_`, so callbacks are not held up meanwhile.
    auto fresh = current->connectAgain();
    std::lock_guard guard(lock_);
    // If another thread has replaced the connection in the meantime, its one is kept and returned,
    // and the fresh one is dropped.
    if (soundServer_ == current) soundServer_ = std::move(fresh);
    return soundServer_;
}

// Only marks the loss. The dead tap stays in `tap_` until reconnectTap() stops it under
// `hardware_`.
void SystemCaptureBackend::tapLost() {
    {
        std::lock_guard guard(lock_);
        // A tap that dies while the devices stop is no loss to tell of.
        if (!running_) return;
        tapLost_ = true;
        tapUnavailable_ = true;
        // Due at once, so the next health() reconnects; only attempts that fail wait out
        // `tapRetryInterval`.
        nextTapRetry_ = services_.hostClock->now();
    }
    // health() tells of it; the track keeps time through the filler.
    storeReferenceFlag();
}

void SystemCaptureBackend::reconnectTap() {
    HardwareScope scope(*this);
    {
        std::lock_guard guard(lock_);
        // Checked again under `hardware_`, since a pause or a changed switch may have come after
        // health() looked.
        if (!tapLost_ || !running_ || !settings_.sources.systemAudio) return;
        nextTapRetry_ = services_.hostClock->now() + tapRetryInterval;
    }
    // The dead tap must go first, because startTap() does nothing while `tap_` is set. This also
    // clears `tapLost_`, which is set again below if the new start fails.
    stopTap();
    const auto failure = startTap();
    {
        std::lock_guard guard(lock_);
        tapLost_ = failure.has_value();
    }
    if (!failure) captureLog().info("system audio records again: the sound server is back");
    storeReferenceFlag();
}

// `mic_` decides which condition is told, so both callers deal with the microphone before they
// start the tap.
void SystemCaptureBackend::tapUnavailable(const std::string& reason) {
    std::lock_guard guard(lock_);
    // With the microphone running the recording is the microphone's alone.
    pendingReports_.push_back(mic_ ? CaptureCondition::systemAudioMissing(reason)
                                   : CaptureCondition::systemAudioUnavailable());
}

void SystemCaptureBackend::stopMic() {
    std::unique_ptr<AudioCommon::AudioIO> mic;
    {
        std::lock_guard guard(lock_);
        // Moved out under `lock_` and stopped after its release, because the device's callbacks
        // take that lock. Clearing `micMissing_` ends pending retries too.
        mic = std::move(mic_);
        micMissing_ = false;
    }
    if (mic) mic->stopMicrophone();
}

void SystemCaptureBackend::stopTap() {
    std::unique_ptr<AudioCommon::SystemAudioTap> tap;
    {
        std::lock_guard guard(lock_);
        // As in stopMic(), the device is stopped outside `lock_`. Both problem flags go with it,
        // so health() neither reports nor reconnects a tap that was stopped on purpose.
        tap = std::move(tap_);
        tapUnavailable_ = false;
        tapLost_ = false;
    }
    if (tap) tap->stop();
}

void SystemCaptureBackend::storeReferenceFlag() {
    bool flows = false;
    {
        std::lock_guard guard(lock_);
        // While the devices are stopped, a missing tap does not count: paused with the switch on
        // gives true, running after the tap was lost gives false.
        flows = settings_.sources.systemAudio && !tapUnavailable_ && (!running_ || tap_);
    }
    echoGate_->set(std::nullopt, flows);
}

void SystemCaptureBackend::stopHardware() {
    HardwareScope scope(*this);
    {
        std::lock_guard guard(lock_);
        // Cleared before the devices stop, so a stream that ends on the way is not reported as
        // lost. `ended_` is left alone, which is why pause() can use this and resume() can start
        // again.
        running_ = false;
    }
    stopMic();
    stopTap();
    storeReferenceFlag();
}

// Only adds to the queue; the condition is told when the HardwareScope around the caller ends.
void SystemCaptureBackend::queueReport(const CaptureCondition& condition) {
    std::lock_guard guard(lock_);
    pendingReports_.push_back(condition);
}

void SystemCaptureBackend::startFiller() {
    std::lock_guard guard(lock_);
    // A recording that ended while its models loaded gets no filler.
    if (ended_ || filler_) return;
    // The thread holds shares of the clock and the sources and does not capture the backend.
    filler_.emplace(
        [clock = services_.hostClock, me = me_, others = others_](std::stop_token stop) {
            // Absolute deadlines, so a late tick does not push the later ones.
            double deadline = clock->now() + fillerFirstTick;
            try {
                // The loop has no exit of its own: it ends through a CancellationError, which the
                // empty handler takes as the normal end.
                for (;;) {
                    clock->sleep(deadline, stop);
                    // Filling stays `fillerLag` behind the present, which leaves chunks still on
                    // their way time to arrive before silence takes their place.
                    const double until = clock->now() - fillerLag;
                    me->fillSilence(until);
                    others->fillSilence(until);
                    deadline += fillerInterval;
                }
            } catch (const platform::CancellationError&) {
            }
        });
}

void SystemCaptureBackend::stopFiller() {
    // Declared outside the inner block so that the thread is joined after `lock_` is released.
    std::optional<std::jthread> filler;
    {
        std::lock_guard guard(lock_);
        filler = std::move(filler_);
        // A moved-from optional still holds a value, an empty thread. Without the reset,
        // startFiller() would see a filler already there and finish() would take the recording as
        // started.
        filler_.reset();
    }
    // Leaving the scope stops it and waits for a tick in progress.
}

void SystemCaptureBackend::pause() {
    // Read before the devices stop, so the time they take to stop is not counted into the tracks.
    // The sources pause after the devices, once those have stopped pushing.
    const double now = services_.hostClock->now();
    stopHardware();
    me_->pause(now);
    others_->pause(now);
}

// Resumes the sources before the devices, so that the first new chunk finds them running. It
// throws no device failure: the handlers queue it, and the scope, which encloses the try block,
// delivers it on return.
void SystemCaptureBackend::resume() {
    {
        std::lock_guard guard(lock_);
        if (ended_) return;
    }
    const double now = services_.hostClock->now();
    me_->resume(now);
    others_->resume(now);
    HardwareScope scope(*this);
    try {
        startHardware(true);
    } catch (const CaptureFailure& failure) {
        queueReport(failure.condition());
    } catch (const std::exception& error) {
        queueReport(startFailure(error, true));
    }
}

void SystemCaptureBackend::finish() {
    // The end is fixed before anything is stopped, so the time that stopping takes does not
    // lengthen the tracks.
    const double end = services_.hostClock->now();
    bool started = false;
    {
        std::lock_guard guard(lock_);
        // Set before the stopping begins, so a start or a resume that comes later brings back
        // neither devices nor filler.
        ended_ = true;
        // The filler runs from a recording's start on: a start that failed
        // has no tracks to end with it.
        started = filler_.has_value();
    }
    // The filler and the devices are both stopped before the sources finish, so neither adds to a
    // track after its end.
    stopFiller();
    stopHardware();
    if (started) {
        me_->finish(end);
        others_->finish(end);
    } else {
        me_->finish();
        others_->finish();
    }
}

CaptureLevels SystemCaptureBackend::levels() {
    return {me_->level(), others_->level()};
}

// Does more than look: due retries run first, on the caller's thread, and may wait for
// `hardware_`. The flags are then read afresh, so a successful reconnection already shows in the
// answer.
std::optional<CaptureCondition> SystemCaptureBackend::health() {
    const double now = services_.hostClock->now();
    bool retry = false;
    bool retryMicrophone = false;
    {
        std::lock_guard guard(lock_);
        // Only noted here and acted on after `lock_` is released, because both retries take
        // `hardware_`.
        retry = settings_.sources.systemAudio && tapLost_ && running_ && now >= nextTapRetry_;
        retryMicrophone =
            settings_.sources.microphone && micMissing_ && running_ && now >= nextMicRetry_;
    }
    // Asked on every tick of the recording: a server that came back gets
    // the system audio again without a pause and a resume, and a
    // microphone plugged in after the start records from then on.
    if (retry) reconnectTap();
    if (retryMicrophone) retryMic();
    {
        std::lock_guard guard(lock_);
        // A microphone away while the system audio flows gives no condition here, as its loss was
        // reported when it happened; with the system audio away or switched off, nothing is being
        // recorded.
        const bool micAway = settings_.sources.microphone && micAwaited_;
        const bool tapAway = settings_.sources.systemAudio && tapUnavailable_;
        // Each source's own banner would tell only half of it: the
        // microphone's says the system audio goes on.
        if (micAway && (tapAway || !settings_.sources.systemAudio))
            return CaptureCondition::nothingRecorded();
        if (!settings_.sources.systemAudio) return std::nullopt;
        if (tapAway) return CaptureCondition::systemAudioUnavailable();
    }
    // The tap counts as running, yet its source suspects silence; the user is told the same as for
    // a tap that failed.
    if (others_->health().kind == OrvoAudio::HealthWatchdog::Status::Kind::silentSuspected) {
        return CaptureCondition::systemAudioUnavailable();
    }
    return std::nullopt;
}

void SystemCaptureBackend::recordAudio(std::shared_ptr<MeetingAudioRecording> recording) {
    me_->record(recording->me());
    others_->record(recording->others());
}

void SystemCaptureBackend::apply(const CaptureSettings& requested) {
    CaptureSettings settings = requested;
    // The request is put right before it is stored, so later loads read an engine this build can
    // run. A request with both sources off is stored as both on.
    settings.frontEnd.speakerEngine = SpeechModels::runnableEngine(settings.frontEnd.speakerEngine);
    if (!settings.sources.microphone && !settings.sources.systemAudio) {
        settings.sources = OrvoUI::Model::CaptureSources::both();
    }
    // Held from the comparison of old and new switches to the last device change, so no pause,
    // resume or retry can come in between.
    HardwareScope scope(*this);
    bool hadMicrophone = false;
    bool hadSystemAudio = false;
    bool running = false;
    {
        std::lock_guard guard(lock_);
        hadMicrophone = settings_.sources.microphone;
        hadSystemAudio = settings_.sources.systemAudio;
        settings_ = settings;
        running = running_;
    }
    me_->setMuted(!settings.sources.microphone);
    others_->setMuted(!settings.sources.systemAudio);
    // The echo switch acts at once through the gate, while the choice of speaker engine is read
    // when the models are next loaded.
    echoGate_->set(settings.frontEnd.echoCancellation, std::nullopt);
    // Without running devices the settings are only stored, and the next startHardware() reads
    // them. With them running, only a switch that changed starts or stops its device.
    if (running) {
        if (hadMicrophone && !settings.sources.microphone) stopMic();
        if (!hadMicrophone && settings.sources.microphone) startMicDuringRecording();
        if (hadSystemAudio && !settings.sources.systemAudio) stopTap();
        if (!hadSystemAudio && settings.sources.systemAudio) {
            if (auto failure = startTap()) tapUnavailable(*failure);
        }
    }
    // Follows the device changes because it reads the new switches and whether `tap_` is set.
    storeReferenceFlag();
}

}  // namespace OrvoCapture
