#pragma once
// What the live capture session and its backend exchange: the settings the
// session hands over, everything a backend prepares for one transcription
// run, and the backend interface itself.

#include "OrvoAudio/AudioSource.h"
#include "OrvoCapture/CaptureCondition.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/FrontEndComponents.h"
#include "OrvoPipeline/LevelStage.h"
#include "OrvoPipeline/PipelineRunnerConfig.h"
#include "OrvoPipeline/Transcriber.h"
#include "OrvoPipeline/UnifiedDiarization.h"
#include "OrvoPipeline/VoiceActivityDetector.h"
#include "OrvoUI/Model/CapturePreferences.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoPipeline {
struct PipelineRunner;
}

namespace OrvoCapture {

class EchoReferenceGate;
class MeetingAudioRecording;

struct CaptureSettings {
    OrvoUI::Model::CaptureSources sources = OrvoUI::Model::CaptureSources::both();
    std::optional<std::string> languageHint;  // the one allowed language's code
    OrvoUI::Model::CaptureFrontEnd frontEnd;
    std::vector<std::string> glossary;
    bool speakersInBackground = false;

    bool operator==(const CaptureSettings&) const = default;
};

// Everything one run needs, as a backend prepared it. The factories may be
// called from any thread and may throw.
struct CaptureComponents {
    std::vector<std::shared_ptr<OrvoAudio::AudioSource>> sources;  // microphone first
    std::function<std::shared_ptr<OrvoPipeline::VoiceActivityDetector>(OrvoDomain::Track)> makeVAD;
    std::shared_ptr<OrvoPipeline::Transcriber> transcriber;                 // shared by the tracks
    std::function<std::shared_ptr<OrvoPipeline::Diarizer>()> makeDiarizer;  // empty: none
    OrvoPipeline::PipelineRunnerConfig config;
    // Empty: no level stage on any track.
    std::function<std::shared_ptr<OrvoPipeline::LevelStage>(OrvoDomain::Track)> makeInputGain;
    bool releaseTranscriberWhenDone = false;
    OrvoPipeline::FrontEndComponents frontEnd;
    std::vector<std::string> frontEndNotes;  // steps skipped or degraded while preparing
    std::shared_ptr<EchoReferenceGate> echoGate;
    std::optional<OrvoPipeline::UnifiedDiarizationComponents> unified;
    // The speech models are missing or did not load: the sources run and
    // their files are written, and nothing else is set. The meeting is
    // transcribed from its files once the models are there.
    bool audioOnly = false;
};

// A runner over the prepared components on a clock of its own: the run's
// time line, not the session's. Its callbacks are left to the caller.
OrvoPipeline::PipelineRunner pipelineRunner(const CaptureComponents& components);

struct CaptureLevels {
    float me = 0;
    float others = 0;

    bool operator==(const CaptureLevels&) const = default;
};

// Implemented by the system backend and by test backends. Shared between the
// main thread, which makes every call but `prepare`, and the pipeline thread,
// which calls `prepare`: an implementation guards its own state. Calls come
// as apply, preflight, recordAudio, prepare, then any number of apply,
// pause, resume, levels and health, and at last finish (possibly again).
class CaptureBackend {
  public:
    // Called from any thread, at any time after `prepare` began, for problems
    // that do not stop the recording.
    using Report = std::function<void(const CaptureCondition&)>;

    virtual ~CaptureBackend() = default;

    // The condition that forbids starting, before anything is opened.
    virtual std::optional<CaptureCondition> preflight();
    // Blocks on the pipeline thread: permission, models, capture started.
    // Throws CaptureFailure with the condition to report, having released
    // what it opened; `stop` ends the wait early.
    virtual CaptureComponents prepare(Report report, std::stop_token stop) = 0;
    virtual void pause() = 0;
    // A failure to restart goes to the report callback.
    virtual void resume() = 0;
    // Ends both tracks; a later call must do no harm.
    virtual void finish() = 0;
    // Linear RMS of each track's latest audio; 0 when muted, paused or silent.
    virtual CaptureLevels levels() = 0;
    virtual std::optional<CaptureCondition> health();
    // From now on each track's samples are written to the recording's files.
    virtual void recordAudio(std::shared_ptr<MeetingAudioRecording> recording);
    // Kept for the next preflight and preparation; what can change during a
    // recording is applied at once.
    virtual void apply(const CaptureSettings& settings);
    // Blocks on the caller's thread: the models of a run over recorded
    // files, with `sources` left for the caller. No device is opened. Throws
    // CaptureFailure when the models are missing or do not load; the
    // default has none to give.
    virtual CaptureComponents prepareTranscription(std::stop_token stop);
    // The condition that forbids transcribing recorded files (models that
    // are missing), before prepareTranscription; no device is asked, as a
    // sound server is not needed for it.
    virtual std::optional<CaptureCondition> transcriptionPreflight();
};

}  // namespace OrvoCapture
