#include "Orvo/ModelHooks.h"

#include "Orvo/ServiceHooks.h"

#include "Error/Error.h"
#include "OrvoBackend/Adapters/SummaryAssistantAdapter.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Orvo {

using OrvoBackend::Adapters::BackendServices;
using namespace OrvoUI::Model;

void restoreAgentSession(AgentSession& session, const Settings& settings) {
    if (const auto roots = settings.stringArray(agentRootsKey))
        session.setRoots({roots->begin(), roots->end()});
    session.setMode(settings.string(agentModeKey) == "auto" ? AgentApprovalMode::auto_
                                                            : AgentApprovalMode::manual);
}

void storeAgentSession(const AgentSession& session, Settings& settings) {
    std::vector<std::string> roots;
    for (const auto& root : session.roots()) roots.push_back(root.string());
    settings.setStringArray(agentRootsKey, roots);
    settings.setString(agentModeKey, platform::rawValue(session.mode()));
}

SummaryAssistant serviceSummaryAssistant(const std::shared_ptr<BackendServices>& backend,
                                         const std::shared_ptr<MeetingStore>& store,
                                         std::shared_ptr<ModelRef> modelRef) {
    return [weakBackend = std::weak_ptr<BackendServices>(backend),
            weakStore = std::weak_ptr<MeetingStore>(store), modelRef = std::move(modelRef)](
               SummaryAssistantRequest request) -> QCoro::Task<SummaryAssistantResult> {
        const auto backend = weakBackend.lock();
        const auto store = weakStore.lock();
        if (!backend || !store || !modelRef->get()) throw accountUnavailable();
        OrvoBackend::Adapters::SummaryAssistantAdapter adapter(backend->client());
        co_return co_await adapter.run(std::move(request), store);
    };
}

// The UI tests' assistant: a fixed answer that names what was mentioned.
SummaryAssistant cannedSummaryAssistant(OrvoRuntime::MainExecutor& executor,
                                        std::shared_ptr<ModelRef> modelRef) {
    return [&executor, modelRef = std::move(modelRef)](
               SummaryAssistantRequest request) -> QCoro::Task<SummaryAssistantResult> {
        {
            const auto model = modelRef->get();
            if (!model || !model->store().isAIAllowed(request.meetingID))
                throw AIServiceError::aiOff();
        }
        co_await executor.sleep(0.2);
        SummaryAssistantResult result;
        if (request.operation == "ask")
            result.markdown = "The meeting confirms the upload scope.";
        else
            result.markdown =
                "Refined: " + (request.selection.empty() ? request.document : request.selection);
        if (!request.mentions.empty()) {
            std::string labels;
            for (const auto& mention : request.mentions) {
                if (!labels.empty()) labels += ", ";
                labels += mention.kind == SummaryMention::Kind::file
                              ? std::filesystem::path(mention.target).filename().string()
                              : mention.name;
            }
            result.markdown += " [used: " + labels + "]";
        }
        co_return result;
    };
}

namespace {

// The sample device pretends to fetch its speech files: half-way at once,
// present shortly after, even when the wait is cut short.
QCoro::Task<void> sampleSpeechDownload(OrvoRuntime::MainExecutor& executor,
                                       std::shared_ptr<SampleDeviceStatus> device,
                                       std::shared_ptr<ModelRef> modelRef) {
    if (const auto model = modelRef->get())
        model->modelSetup.set(ModelSetup::downloading(
            DownloadProgress{.fraction = 0.5, .bytesWritten = 0, .totalBytes = std::nullopt}));
    try {
        co_await executor.sleep(0.6);
    } catch (const platform::CancellationError&) {
    }
    device->setSpeechFilesPresent(true);
    if (const auto model = modelRef->get()) model->modelSetup.set(ModelSetup::idle());
}

}  // namespace

void sampleDeviceHooks(OrvoRuntime::MainExecutor& executor, AppModel& model,
                       const std::shared_ptr<SampleDeviceStatus>& device,
                       const std::shared_ptr<ModelRef>& modelRef) {
    model.deleteDownloadedFiles = [device, modelRef](AppModel::DownloadedFiles kind) {
        if (kind == AppModel::DownloadedFiles::speech) {
            device->setSpeechFilesPresent(false);
            return SampleDeviceStatus::speechModelBytes;
        }
        device->setTranslationFilesPresent(false);
        if (const auto model = modelRef->get()) model->setTranslationNeedsDownload();
        return SampleDeviceStatus::translationModelBytes;
    };
    model.onDownloadSpeechFiles = [&executor, device, modelRef] {
        OrvoRuntime::spawn(sampleSpeechDownload(executor, device, modelRef),
                           "sample speech download");
    };
}

}  // namespace Orvo
