/*
 * Builds live recording out of its parts and decides whether it is used at all. Two environment
 * variables choose between live and sample mode. makeCaptureSession wires a session in a fixed
 * sequence: the warm-up loader, the backend factory, then filters, recorder, disk watch,
 * summarizer and warm-up; makeLiveSession is the same path with the production loader.
 * transcribeQueued hangs a queue worker on an existing session, whose signals wake it and whose
 * lifetime bounds it.
 */
#include "OrvoCapture/Capture.h"

#include "OrvoCapture/LineMapping.h"
#include "OrvoCapture/SpeechModels.h"

#include <QPointer>

#include <algorithm>
#include <cassert>
#include <cctype>

namespace OrvoCapture::Capture {

namespace {

// An unset variable and any unlisted value both count as false. The whole value must match and
// nothing is trimmed: "YES" is lowered to "yes" and passes, while "on" or " 1" does not.
bool truthy(const std::map<std::string, std::string>& environment, const std::string& name) {
    const auto found = environment.find(name);
    if (found == environment.end()) return false;
    std::string value = found->second;
    // The lambda takes an unsigned char because tolower is undefined for the negative values a
    // plain char can have.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "1" || value == "true" || value == "yes";
}

}  // namespace

bool isEnabled(const std::map<std::string, std::string>& environment) {
    // Checked first, so live wins when both variables are truthy. With ORVO_SAMPLE=0 alone the
    // value is not truthy and capture is live too.
    if (truthy(environment, "ORVO_LIVE")) return true;
    return !truthy(environment, "ORVO_SAMPLE");
}

std::optional<std::vector<OrvoUI::Model::NoiseFilter>> offeredNoiseFilters(
    const std::filesystem::path& cache) {
    // No value differs from an empty list: makeCaptureSession then leaves the session's own
    // filters untouched instead of clearing them.
    if (!SpeechModels::rnnoiseInstalled(cache)) return std::nullopt;
    std::vector<OrvoUI::Model::NoiseFilter> filters(OrvoUI::Model::standardNoiseFilters.begin(),
                                                    OrvoUI::Model::standardNoiseFilters.end());
    filters.push_back(OrvoUI::Model::NoiseFilter::rnnoise);
    return filters;
}

CaptureLiveSession::BackendFactory backendFactory(SystemCaptureOptions options,
                                                  SystemCaptureBackend::Services services) {
    // The closure owns its copies, so it may outlive the caller's arguments. It isn't mutable, so
    // a call can't move them away and the next backend gets the same values.
    return [options = std::move(options), services = std::move(services)] {
        return std::make_shared<SystemCaptureBackend>(options, services);
    };
}

std::unique_ptr<CaptureLiveSession> makeCaptureSession(
    OrvoRuntime::MainExecutor& executor, const SystemCaptureOptions& options,
    SystemCaptureBackend::Services services,
    std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder,
    OrvoUI::Model::LiveSummarizerFactory makeSummarizer,
    std::optional<SpeechModelWarmup::Loader> warmupLoader,
    std::shared_ptr<OrvoEngine::SpeechEngine> engine) {
    // A caller that passes a loader needs no engine. Otherwise the production loader takes the
    // recognizer, cache and executable from the same services the backends get, so services must
    // not be moved from before this point.
    if (!warmupLoader) {
        assert(engine && "the production warm-up loads the front end through the speech engine");
        warmupLoader = SpeechModelWarmup::Loader::system(
            options, services.recognizer, services.cache, std::move(engine), services.executable);
    }
    auto session = std::make_unique<CaptureLiveSession>(executor, std::nullopt,
                                                        backendFactory(options, services));
    if (options.findNoiseFilters) {
        // Without findNoiseFilters the cache isn't looked at and the session keeps its own list.
        if (auto filters = offeredNoiseFilters(SpeechModels::cacheDirectory(options.environment)))
            session->setAvailableNoiseFilters(std::move(*filters));
    }
    session->setRecorder(std::move(recorder));
    // The library's disk is watched where the recording's files go.
    session->setFreeSpace(std::make_shared<platform::files::SystemFreeSpace>());
    session->setMakeSummarizer(std::move(makeSummarizer));
    // The loader holds a value by now, from the caller or from the branch above, so the
    // dereference is valid.
    auto warmup = std::make_shared<SpeechModelWarmup>(executor, std::move(*warmupLoader));
    // Done before the pointer is moved into the session on the next line.
    warmup->watchMemoryPressure();
    session->setWarmup(std::move(warmup));
    return session;
}

std::unique_ptr<OrvoUI::Model::LiveSession> makeLiveSession(
    OrvoRuntime::MainExecutor& executor, const SystemCaptureOptions& options,
    SystemCaptureBackend::Services services,
    std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder,
    OrvoUI::Model::LiveSummarizerFactory makeSummarizer,
    std::shared_ptr<OrvoEngine::SpeechEngine> engine) {
    // The missing loader selects the production one, so engine must not be null here.
    return makeCaptureSession(executor, options, std::move(services), std::move(recorder),
                              std::move(makeSummarizer), std::nullopt, std::move(engine));
}

std::shared_ptr<PendingTranscripts> transcribeQueued(
    OrvoRuntime::MainExecutor& executor, CaptureLiveSession& session,
    std::shared_ptr<OrvoUI::Model::TranscriptionQueue> queue,
    std::function<void(const PendingTranscripts::Progress&)> onProgress,
    std::function<void(const std::string&)> onFailure) {
    // Becomes null when the session is destroyed. The callbacks below test it on each call and
    // fall back to defaults rather than touch a dead session.
    QPointer<CaptureLiveSession> live(&session);
    PendingTranscripts::Services services;
    services.queue = std::move(queue);
    services.makeBackend = session.backendFactory();
    services.settings = [live] { return live ? live->settings() : CaptureSettings{}; };
    services.allowedLanguages = [live] {
        return live ? live->allowedLanguages() : OrvoUI::Model::defaultAllowedSpokenLanguages();
    };
    // A recording's files are complete only once it has finished.
    services.mayRun = [live] {
        // A destroyed session answers false, so the worker gets no leave to run. Being idle isn't
        // enough, since a finish may still be under way.
        return live && live->state() == OrvoUI::Model::LiveState::idle && !live->isFinishing();
    };
    auto pending = std::make_shared<PendingTranscripts>(executor, std::move(services));
    pending->setProgressHandler(std::move(onProgress));
    pending->setFailureHandler(std::move(onFailure));
    std::weak_ptr<PendingTranscripts> weak = pending;
    // This capture is the owning one: the connection holds the worker until the session goes. The
    // callbacks above point back through a QPointer only, so they add no ownership cycle.
    QObject::connect(&session, &OrvoUI::Model::LiveSession::changed, &session,
                     [pending](OrvoUI::Model::LiveSession::Topic topic) {
                         using Topic = OrvoUI::Model::LiveSession::Topic;
                         if (topic == Topic::state || topic == Topic::speechModels) pending->kick();
                     });
    // A weak pointer is enough here, as the connection above already owns the worker.
    QObject::connect(
        &session, &CaptureLiveSession::captureChanged, &session,
        [weak](CaptureLiveSession::CaptureTopic topic) {
            using CaptureTopic = CaptureLiveSession::CaptureTopic;
            // Other topics are dropped. The end of finishing needs its own wake-up because mayRun
            // refuses while it lasts, even if the state is already idle.
            if (topic != CaptureTopic::finishing && topic != CaptureTopic::installedModels) return;
            if (const auto owner = weak.lock()) owner->kick();
        });
    // Covers meetings queued before the signals were connected. It comes after the handlers are
    // set, so that they are in place for the first run.
    pending->kick();
    return pending;
}

std::optional<OrvoUI::Model::Person> person(std::string_view key,
                                            const std::optional<std::string>& name) {
    return CaptureSpeaker::person(key, name);
}

}  // namespace OrvoCapture::Capture
