#pragma once
// The capture hardware of one recording on this machine: before it, whether
// the speech models and the microphone permission are in place; at its
// start, the run's models from the shared caches (the audio alone without
// them) and the microphone and the other applications' audio from the sound
// server, each into its track's live source; while it runs, a silence
// filler that keeps a track without audio advancing, device problems
// reported through the session's callback, levels, health and settings
// changed on the running devices. One backend serves one recording.

#include "Clock/Clock.h"
#include "OrvoCapture/AudioFrontEnd.h"
#include "OrvoCapture/CaptureBackend.h"
#include "OrvoCapture/DiarizerMode.h"
#include "OrvoCapture/FrontEndModels.h"
#include "OrvoCapture/LiveAudioSource.h"
#include "OrvoCapture/MicrophoneAccess.h"
#include "OrvoCapture/SpeechModelCache.h"
#include "OrvoCapture/SystemCaptureOptions.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace AudioCommon {
class AudioIO;
class SystemAudioTap;
struct CapturedAudioChunk;
}  // namespace AudioCommon
namespace platform::pulse {
class PulseContext;
}
namespace OrvoEngine {
class SpeechEngine;
}

namespace OrvoCapture {

class SharedASR;

class SystemCaptureBackend final : public CaptureBackend {
  public:
    // Echo cancellation, download allowance, language, diarizer mode and
    // the environment that locates the model cache.
    using Options = SystemCaptureOptions;

    // What the composition root shares with every backend.
    struct Services {
        std::shared_ptr<SpeechModelCache> cache;
        std::shared_ptr<SharedASR> recognizer;
        // Makes each track's voice activity stage over its voice model.
        std::shared_ptr<OrvoEngine::SpeechEngine> engine;
        // The front-end model set over a cache folder, loading online or not.
        std::function<FrontEndModels(const std::filesystem::path& cache, bool offline)>
            frontEndModels;
        std::shared_ptr<MicrophoneAccess> microphone;
        // Seconds on the host clock the devices stamp their chunks with
        // (CLOCK_MONOTONIC); a test drives its own.
        std::shared_ptr<platform::Clock> hostClock;
        // Where the running program lies, for the kernel-library check.
        std::optional<std::filesystem::path> executable;
        // Null: each device start connects to the default sound server.
        std::shared_ptr<platform::pulse::PulseContext> soundServer;
        // Audio a track may hold unread before its live transcription stops.
        double transcriptionBacklogSeconds = 20 * 60;
    };

    struct SpeakerModels {
        std::optional<OrvoPipeline::UnifiedDiarizationComponents> unified;
        DiarizerFactory makeDiarizer;  // empty: none
        std::vector<std::string> notes;
    };

    static constexpr double sampleRate = 16000;
    static constexpr double gapTolerance = 0.1;
    static constexpr double silenceSuspectAfter = 45;
    // The filler's first tick after the devices start, its interval, and
    // how far behind the host clock it keeps a silent track.
    static constexpr double fillerFirstTick = 0.5;
    static constexpr double fillerInterval = 0.25;
    static constexpr double fillerLag = 0.4;
    // How often a system audio whose sound server went away tries again.
    static constexpr double tapRetryInterval = 2;
    // How often a wanted microphone that did not start is looked for again.
    static constexpr double micRetryInterval = 1;

    // What a start of the devices that threw something other than a capture
    // failure tells, at the recording's start or, `underWay`, as it resumes:
    // the recording cannot be kept when files failed (the library's drive
    // gone, full or locked; a recording under way ends as on a failed
    // write), else the microphone could not start.
    static CaptureCondition startFailure(const std::exception& error, bool underWay = false);

    SystemCaptureBackend(Options options, Services services);
    // Stops the devices and the filler, and waits for a permission answer
    // still on its way.
    ~SystemCaptureBackend() override;

    SystemCaptureBackend(const SystemCaptureBackend&) = delete;
    SystemCaptureBackend& operator=(const SystemCaptureBackend&) = delete;

    // No sound server forbids a start before missing models, which do not.
    std::optional<CaptureCondition> preflight() override;
    // Speech models that are missing or do not load give audio-only
    // components, and a source that does not start leaves the other one
    // recording; only the microphone's permission, or neither source
    // starting, fails it.
    CaptureComponents prepare(Report report, std::stop_token stop) override;
    void pause() override;
    void resume() override;
    void finish() override;
    CaptureLevels levels() override;
    std::optional<CaptureCondition> health() override;
    void recordAudio(std::shared_ptr<MeetingAudioRecording> recording) override;
    void apply(const CaptureSettings& settings) override;
    CaptureComponents prepareTranscription(std::stop_token stop) override;
    // The speech models and the kernel library, as the preflight checks them.
    std::optional<CaptureCondition> transcriptionPreflight() override;

    const std::shared_ptr<LiveAudioSource>& me() const { return me_; }
    const std::shared_ptr<LiveAudioSource>& others() const { return others_; }
    const std::shared_ptr<EchoReferenceGate>& echoGate() const { return echoGate_; }

  private:
    class HardwareScope;

    // Both sources, the standard front end, speakers settled in the background.
    static CaptureSettings initialSettings();

    std::vector<std::string> missingModels(OrvoUI::Model::SpeakerEngine engine) const;
    std::filesystem::path cacheDirectory() const;

    // Each with `hardware_` held. A start of the devices as the recording
    // resumes throws nothing for sources that are away: the recording waits
    // for either one as it does when they go while it runs.
    void startHardware(bool resuming = false);
    void startMic();
    void startMicDuringRecording();
    void startGrantedMic();
    void micUnavailable(const std::string& message);
    // A wanted microphone that did not start: health() tries it again.
    void micMissing();
    // Takes `hardware_` itself: starts a microphone that was missing.
    void retryMic();
    // On the microphone's own thread, without `hardware_`: a stop holding
    // it waits for this call to return.
    void micLost();
    // The microphone's chunks into Me; the first after a problem was told
    // says that it records again.
    std::function<void(const AudioCommon::CapturedAudioChunk&)> pushMicrophone();
    void micBack();
    // The reason the system audio could not start; none once it runs.
    std::optional<std::string> startTap();
    // Queues the condition of a tap that did not start.
    void tapUnavailable(const std::string& reason);
    // On the tap's own thread, without `hardware_`: its sound server went
    // away. The tap stays down until reconnectTap() starts it again.
    void tapLost();
    // Takes `hardware_` itself: stops a lost tap and starts it again on a
    // new connection, as a resume does.
    void reconnectTap();
    // The connection the devices start on: the shared one, made again when
    // it was lost; null where each device connects by itself. Throws
    // platform::pulse::PulseError while its server is away.
    std::shared_ptr<platform::pulse::PulseContext> soundServer();
    // Why no sound server answers; none when one does. A round trip to it.
    std::optional<std::string> soundServerProblem() const;
    void stopMic();
    void stopTap();
    void storeReferenceFlag();
    // Takes `hardware_` itself.
    void stopHardware();
    void startFiller();
    void stopFiller();
    // Queued under `lock_` and delivered once `hardware_` is released.
    void queueReport(const CaptureCondition& condition);

    // Every model of a run under `settings`; sources are the caller's.
    CaptureComponents loadModels(const CaptureSettings& settings, std::stop_token stop);
    SpeakerModels speakerModels(OrvoUI::Model::SpeakerEngine engine, bool offline,
                                std::stop_token stop);
    FrontEndLoad frontEnd(const OrvoUI::Model::CaptureFrontEnd& choice, bool offline,
                          std::stop_token stop);

    const Options options_;
    const Services services_;

    // Outermost: serialises every start, stop and change of the devices.
    std::mutex hardware_;
    // Guards the fields below it; taken alone, never around a device call.
    std::mutex lock_;
    std::unique_ptr<AudioCommon::AudioIO> mic_;
    std::unique_ptr<AudioCommon::SystemAudioTap> tap_;
    std::optional<std::jthread> filler_;
    std::shared_ptr<platform::pulse::PulseContext> soundServer_;
    bool tapUnavailable_ = false;
    // The running tap lost its server; the next try on the host clock.
    bool tapLost_ = false;
    double nextTapRetry_ = 0;
    // The wanted microphone did not start; the next try on the host clock.
    bool micMissing_ = false;
    double nextMicRetry_ = 0;
    // A microphone problem was told and no audio came since.
    std::atomic<bool> micAwaited_{false};
    bool ended_ = false;
    bool running_ = false;
    CaptureSettings settings_ = initialSettings();
    Report report_;
    std::vector<CaptureCondition> pendingReports_;
    std::vector<std::jthread> permissionRequests_;

    const std::shared_ptr<LiveAudioSource> me_;
    const std::shared_ptr<LiveAudioSource> others_;
    const std::shared_ptr<EchoReferenceGate> echoGate_ = std::make_shared<EchoReferenceGate>();
};

}  // namespace OrvoCapture
