#pragma once
// How the composition root switches real recording on or off and builds the
// live capture session over this machine's devices.

#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoCapture/PendingTranscripts.h"
#include "OrvoCapture/SpeechModelWarmup.h"
#include "OrvoCapture/SystemCaptureBackend.h"
#include "OrvoCapture/SystemCaptureOptions.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Services/LiveMeetingRecorder.h"
#include "OrvoUI/Model/Services/Summarizers.h"
#include "OrvoUI/Model/Services/TranscriptionQueue.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoCapture::Capture {

// Live capture unless ORVO_SAMPLE is truthy, and always when ORVO_LIVE is;
// truthy is "1", "true" or "yes" in any case.
bool isEnabled(const std::map<std::string, std::string>& environment);

// The noise filters a session offers with the models of `cache`: the
// standard ones followed by RNNoise once its weights are all there; none
// when the session's own list stands.
std::optional<std::vector<OrvoUI::Model::NoiseFilter>> offeredNoiseFilters(
    const std::filesystem::path& cache);

// A new system backend with a copy of the options on each call; the
// services are shared by every backend.
CaptureLiveSession::BackendFactory backendFactory(SystemCaptureOptions options,
                                                  SystemCaptureBackend::Services services);

// The live capture session over this machine's devices: a fresh backend
// for every recording, the noise filters the installed models allow, the
// library's recorder, and a warm-up controller of its own that watches
// memory pressure, over `warmupLoader` or else the production loader of
// the same options (which then needs the speech engine). The session's clock
// is the executor's.
std::unique_ptr<CaptureLiveSession> makeCaptureSession(
    OrvoRuntime::MainExecutor& executor, const SystemCaptureOptions& options,
    SystemCaptureBackend::Services services,
    std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder,
    OrvoUI::Model::LiveSummarizerFactory makeSummarizer,
    std::optional<SpeechModelWarmup::Loader> warmupLoader,
    std::shared_ptr<OrvoEngine::SpeechEngine> engine = nullptr);

// The same session with the production warm-up loader, as the app's live
// session.
std::unique_ptr<OrvoUI::Model::LiveSession> makeLiveSession(
    OrvoRuntime::MainExecutor& executor, const SystemCaptureOptions& options,
    SystemCaptureBackend::Services services,
    std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder,
    OrvoUI::Model::LiveSummarizerFactory makeSummarizer,
    std::shared_ptr<OrvoEngine::SpeechEngine> engine);

// A speaker key and its optional name as the person shown for it.
// The transcripts of the meetings recorded without their speech models,
// made with the session's backends and capture choices while no recording
// runs or finishes; the queue is looked at now, after every recording and
// whenever the speech models change. The session keeps the work alive.
std::shared_ptr<PendingTranscripts> transcribeQueued(
    OrvoRuntime::MainExecutor& executor, CaptureLiveSession& session,
    std::shared_ptr<OrvoUI::Model::TranscriptionQueue> queue,
    std::function<void(const PendingTranscripts::Progress&)> onProgress,
    std::function<void(const std::string&)> onFailure);

std::optional<OrvoUI::Model::Person> person(std::string_view key,
                                            const std::optional<std::string>& name);

}  // namespace OrvoCapture::Capture
