#include "OrvoCapture/Capture.h"

#include "OrvoCapture/LineMapping.h"
#include "OrvoCapture/SpeechModels.h"

#include <algorithm>
#include <cassert>
#include <cctype>

namespace OrvoCapture::Capture {

namespace {

bool truthy(const std::map<std::string, std::string>& environment, const std::string& name) {
    const auto found = environment.find(name);
    if (found == environment.end()) return false;
    std::string value = found->second;
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "1" || value == "true" || value == "yes";
}

}  // namespace

bool isEnabled(const std::map<std::string, std::string>& environment) {
    if (truthy(environment, "ORVO_LIVE")) return true;
    return !truthy(environment, "ORVO_SAMPLE");
}

std::optional<std::vector<OrvoUI::Model::NoiseFilter>> offeredNoiseFilters(
    const std::filesystem::path& cache) {
    if (!SpeechModels::rnnoiseInstalled(cache)) return std::nullopt;
    std::vector<OrvoUI::Model::NoiseFilter> filters(OrvoUI::Model::standardNoiseFilters.begin(),
                                                    OrvoUI::Model::standardNoiseFilters.end());
    filters.push_back(OrvoUI::Model::NoiseFilter::rnnoise);
    return filters;
}

CaptureLiveSession::BackendFactory backendFactory(SystemCaptureOptions options,
                                                  SystemCaptureBackend::Services services) {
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
    std::shared_ptr<const MLXCommon::CoreMLLoader> runner) {
    if (!warmupLoader) {
        assert(runner && "the production warm-up loads the front end through the model runner");
        warmupLoader = SpeechModelWarmup::Loader::system(
            options, services.recognizer, services.cache, std::move(runner), services.executable);
    }
    auto session = std::make_unique<CaptureLiveSession>(executor, std::nullopt,
                                                        backendFactory(options, services));
    if (auto filters = offeredNoiseFilters(SpeechModels::cacheDirectory(options.environment))) {
        session->setAvailableNoiseFilters(std::move(*filters));
    }
    session->setRecorder(std::move(recorder));
    session->setMakeSummarizer(std::move(makeSummarizer));
    auto warmup = std::make_shared<SpeechModelWarmup>(executor, std::move(*warmupLoader));
    warmup->watchMemoryPressure();
    session->setWarmup(std::move(warmup));
    return session;
}

std::unique_ptr<OrvoUI::Model::LiveSession> makeLiveSession(
    OrvoRuntime::MainExecutor& executor, const SystemCaptureOptions& options,
    SystemCaptureBackend::Services services,
    std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder,
    OrvoUI::Model::LiveSummarizerFactory makeSummarizer,
    std::shared_ptr<const MLXCommon::CoreMLLoader> runner) {
    return makeCaptureSession(executor, options, std::move(services), std::move(recorder),
                              std::move(makeSummarizer), std::nullopt, std::move(runner));
}

std::optional<OrvoUI::Model::Person> person(std::string_view key,
                                            const std::optional<std::string>& name) {
    return CaptureSpeaker::person(key, name);
}

}  // namespace OrvoCapture::Capture
