/*
 * Gives CaptureBackend its optional behaviour and turns prepared components into a runner. The
 * default checks report no problem and the default setters ignore their argument, so a simple
 * backend overrides only the pure virtual calls.
 */
#include "OrvoCapture/CaptureBackend.h"

#include "OrvoAudio/Clock.h"
#include "OrvoPipeline/PipelineRunner.h"

namespace OrvoCapture {

std::optional<CaptureCondition> CaptureBackend::preflight() {
    return std::nullopt;
}

std::optional<CaptureCondition> CaptureBackend::transcriptionPreflight() {
    return std::nullopt;
}

std::optional<CaptureCondition> CaptureBackend::health() {
    return std::nullopt;
}

void CaptureBackend::recordAudio(std::shared_ptr<MeetingAudioRecording>) {}

void CaptureBackend::apply(const CaptureSettings&) {}

// Throws rather than returning empty components, so a backend that can't transcribe files is
// handled like one whose models are missing.
CaptureComponents CaptureBackend::prepareTranscription(std::stop_token) {
    throw CaptureFailure(CaptureCondition::modelMissing({}));
}

// The components are copied, so they stay usable afterwards. The echo gate, the notes and
// audioOnly are not passed on; a caller that needs them reads them from the components.
OrvoPipeline::PipelineRunner pipelineRunner(const CaptureComponents& components) {
    OrvoPipeline::PipelineRunner runner;
    runner.sources = components.sources;
    runner.makeVAD = components.makeVAD;
    runner.transcriber = components.transcriber;
    runner.makeDiarizer = components.makeDiarizer;
    runner.config = components.config;
    runner.clock = std::make_shared<OrvoAudio::SystemClock>();
    runner.makeInputGain = components.makeInputGain;
    runner.releaseTranscriberWhenDone = components.releaseTranscriberWhenDone;
    runner.frontEndComponents = components.frontEnd;
    runner.unifiedComponents = components.unified;
    return runner;
}

}  // namespace OrvoCapture
