/*
 * Connects the application model to speech model downloads and imports, hub access, summary
 * assistants, agent settings and settings-file errors. The install functions put closures on the
 * model's hooks; when called, these read the stored settings, start a coroutine or hand blocking
 * work to a background worker. Speech progress comes back from the worker through the executor's
 * post, and ends up as a SpeechModelSources value reported to the model setup area. The model is
 * looked up again after a wait, since it may have gone meanwhile. Outcomes of long tasks are
 * reported as item states, log entries or toasts.
 */
#include "Orvo/ModelHooks.h"

#include "Orvo/HubToken.h"
#include "Orvo/ServiceHooks.h"
#include "Orvo/SpeechModelImport.h"
#include "Orvo/SpeechModelListing.h"
#include "Orvo/SpeechModelSource.h"

#include "AudioCommon/DownloadContext.h"
#include "OrvoCapture/CaptureLiveSession.h"

#include "AudioCommon/AudioComposition.h"
#include "Error/Error.h"
#include "Error/ExceptionTypeName.h"
#include "Log/Log.h"
#include "OrvoBackend/Adapters/SummaryAssistantAdapter.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingCompositionFactory.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Orvo {

using OrvoBackend::Adapters::BackendServices;
using namespace OrvoUI::Model;

// Mirror of storeAgentSession, sharing its two keys. An absent roots array leaves the session's
// roots as they are, while a stored empty array replaces them with none. The mode is set in either
// case, and a missing value gives manual.
void restoreAgentSession(AgentSession& session, const Settings& settings) {
    if (const auto roots = settings.stringArray(agentRootsKey))
        session.setRoots({roots->begin(), roots->end()});
    session.setMode(settings.string(agentModeKey) == "auto" ? AgentApprovalMode::auto_
                                                            : AgentApprovalMode::manual);
}

// Writes both keys on each call, so an emptied list of roots is stored as an empty array and
// replaces the earlier one.
void storeAgentSession(const AgentSession& session, Settings& settings) {
    std::vector<std::string> roots;
    for (const auto& root : session.roots()) roots.push_back(root.string());
    settings.setStringArray(agentRootsKey, roots);
    settings.setString(agentModeKey, platform::rawValue(session.mode()));
}

SummaryAssistant serviceSummaryAssistant(const std::shared_ptr<BackendServices>& backend,
                                         const std::shared_ptr<MeetingStore>& store,
                                         std::shared_ptr<ModelRef> modelRef) {
    // The closure holds the backend and the store weakly, so an installed assistant does not
    // prolong their lives. All captures are read before the coroutine first waits.
    return [weakBackend = std::weak_ptr<BackendServices>(backend),
            weakStore = std::weak_ptr<MeetingStore>(store), modelRef = std::move(modelRef)](
               SummaryAssistantRequest request) -> QCoro::Task<SummaryAssistantResult> {
        // These strong references live in the coroutine frame and keep the backend and the store
        // alive until the adapter's run ends. The model is merely tested for existence and is not
        // held during the run.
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
            // The enclosing block releases the model before the sleep, so a pending answer does
            // not keep it alive. The check of the meeting's AI permission is therefore made once,
            // at the start.
            const auto model = modelRef->get();
            if (!model || !storeOf(*model).isAIAllowed(request.meetingID))
                throw AIServiceError::aiOff();
        }
        co_await executor.sleep(0.2);
        SummaryAssistantResult result;
        // Any operation other than "ask" is answered as a refinement, of the selection if there is
        // one and of the whole document otherwise.
        if (request.operation == "ask")
            result.markdown = "The meeting confirms the upload scope.";
        else
            result.markdown =
                "Refined: " + (request.selection.empty() ? request.document : request.selection);
        // Files are named by their last path component and other mentions by their name. A file
        // "/tmp/plan.txt" followed by a mention named "Budget" adds " [used: plan.txt, Budget]";
        // without mentions the answer stays as it is.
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
        modelSetupOf(*model).reportSetup(ModelSetup::downloading(
            DownloadProgress{.fraction = 0.5, .bytesWritten = 0, .totalBytes = std::nullopt}));
    try {
        // Swallowing the cancellation lets the lines below run, so the setup does not stay shown
        // at one half with the files absent.
        co_await executor.sleep(0.6);
    } catch (const platform::CancellationError&) {
    }
    device->setSpeechFilesPresent(true);
    // Looked up afresh because the model may have gone during the sleep; the device's flag is set
    // either way.
    if (const auto model = modelRef->get()) modelSetupOf(*model).reportSetup(ModelSetup::idle());
}

}  // namespace

void sampleDeviceHooks(OrvoRuntime::MainExecutor& executor, AppModel& model,
                       const std::shared_ptr<SampleDeviceStatus>& device,
                       const std::shared_ptr<ModelRef>& modelRef) {
    // The closure is stored in the model, so it captures the device and the weak box, not the
    // model itself. Its result is the byte count the sample device gives for the kind deleted.
    recordingOf(model).deleteDownloadedFiles = [device,
                                                modelRef](AppModelRecording::DownloadedFiles kind) {
        if (kind == AppModelRecording::DownloadedFiles::speech) {
            device->setSpeechFilesPresent(false);
            return SampleDeviceStatus::speechModelBytes;
        }
        // Reached for every kind other than speech. Here the translation area is told as well that
        // a download is needed, provided the model still exists.
        device->setTranslationFilesPresent(false);
        if (const auto model = modelRef->get()) translationOf(*model).setTranslationNeedsDownload();
        return SampleDeviceStatus::translationModelBytes;
    };
    // The executor is captured by reference and must outlive both this hook and the download it
    // spawns.
    hooksOf(model).onDownloadSpeechFiles = [&executor, device, modelRef] {
        OrvoRuntime::spawn(sampleSpeechDownload(executor, device, modelRef),
                           "sample speech download");
    };
}

namespace {

const platform::Logger& speechLog() {
    static const platform::Logger& logger = platform::appLogger("models");
    return logger;
}

// A failure's sentence for the user, whatever it threw.
std::string sentenceOf(const std::exception& error) {
    if (const auto* known = dynamic_cast<const platform::Error*>(&error))
        return known->userDescription();
    return "the folder could not be read";
}

using SpeechItems = std::vector<SpeechModelItem>;

// Takes the sources by value, so a caller can go on using its own copy after publishing. With the
// model gone the update is dropped.
void publishSources(const std::shared_ptr<ModelRef>& modelRef, SpeechModelSources sources) {
    if (const auto model = modelRef->get()) modelSetupOf(*model).reportSources(std::move(sources));
}

// What a cancelled run leaves on show: nothing is working any more.
SpeechModelSources stopped(SpeechModelSources sources) {
    // Items that were installed, failed or still waiting keep their state and result. For example,
    // installed, working, waiting becomes installed, waiting with "cancelled", waiting.
    sources.activity = SpeechModelSources::Activity::idle;
    for (SpeechModelItem& item : sources.items) {
        if (item.state != SpeechModelItem::State::working) continue;
        item.state = SpeechModelItem::State::waiting;
        item.result = "cancelled";
    }
    return sources;
}

// Turns byte counts into a fraction: 300 of 400 bytes gives 0.75, and 410 of 400 is capped at 1.0.
// An unknown or zero total leaves the fraction at its default, which also avoids dividing by zero.
// The casts come before the division because dividing integers would drop the fraction.
ModelSetup overallProgress(const SpeechModelSources& sources) {
    DownloadProgress progress;
    progress.bytesWritten = sources.bytesWritten;
    progress.totalBytes = sources.totalBytes;
    if (sources.totalBytes && *sources.totalBytes > 0)
        progress.fraction = std::min(1.0, static_cast<double>(sources.bytesWritten) /
                                              static_cast<double>(*sources.totalBytes));
    return ModelSetup::downloading(progress);
}

// Called once at least one model has been installed by an import. The live session may be another
// implementation, hence the cast; the device's state is refreshed in either case.
void modelsArrived(AppModel& model) {
    if (auto* capture = dynamic_cast<OrvoCapture::CaptureLiveSession*>(&liveOf(model)))
        capture->installedModelsChanged();
    deviceOf(model).refresh();
}

// At most one import; its stop is what Cancel and a quit fire.
struct ImportBox {
    // Set before the task is spawned and cleared after importTask returns, so it also covers the
    // time a cancelled import needs to wind down.
    bool running = false;
    // Replaced at each start, because a stop source that has been asked to stop stays that way.
    std::stop_source stop;
};

// Runs one folder import: publishes the list of waiting items, lets a worker import them with a
// report for each change, then publishes the final items. The order of entries matters, since one
// index addresses the entry, its shown item and its conversion text.
QCoro::Task<void> importTask(SpeechSourceSetup setup, std::string folder, std::stop_token stop) {
    std::vector<SpeechModelImport::Entry> entries =
        SpeechModelImport::entries(SpeechModelSource::catalogue());
    {
        // Must be published before the worker starts: the reports replace items in the shown list
        // and are dropped if their index is not there yet.
        SpeechModelSources shown;
        shown.activity = SpeechModelSources::Activity::importing;
        shown.folder = folder;
        for (const auto& entry : entries)
            shown.items.push_back(SpeechModelSource::itemFor(entry.model));
        publishSources(setup.modelRef, std::move(shown));
    }
    // A conversion's progress shows on its item while the rest wait.
    std::vector<std::string> converted;
    // Collected now because entries is moved into the worker's closure further down.
    for (const auto& entry : entries)
        converted.push_back(SpeechModelConversion::convertedWhat(entry.model));
    auto report = [executor = setup.executor, modelRef = setup.modelRef,
                   converted = std::move(converted)](std::size_t index,
                                                     const SpeechModelItem& item) {
        // The report is called from the worker's import, so the change to the model is posted to
        // the executor. Item and text are copied into the posted closure, which may run after the
        // worker has moved on.
        executor->post([modelRef, index, item, what = converted.at(index)] {
            const auto model = modelRef->get();
            if (!model) return;
            // Takes a copy of what is shown now, changes one item and publishes the whole again,
            // so results reported earlier for other items survive.
            auto sources = modelSetupOf(*model).speechModelSources.get();
            // The shown list may have been replaced by a shorter one before this posted closure
            // ran.
            if (index >= sources.items.size()) return;
            sources.items[index] = item;
            sources.activity = item.converted ? SpeechModelSources::Activity::converting
                                              : SpeechModelSources::Activity::importing;
            // Cleared when the item has no conversion under way, so the text of the previous
            // conversion does not linger.
            sources.converting = item.converted ? what : std::string();
            modelSetupOf(*model).reportSources(std::move(sources));
        });
    };
    // The stop token goes both into the import itself, to end it between its steps, and to
    // runInBackground below.
    std::function<SpeechItems()> work = [folder, entries = std::move(entries), cache = setup.cache,
                                         convert = setup.convert, report, stop] {
        return SpeechModelImport::importFolder(folder, entries, cache, stop, convert, report);
    };
    SpeechModelSources done;
    done.folder = folder;
    try {
        done.items = co_await setup.executor->runInBackground(std::move(work), stop);
    } catch (const platform::CancellationError&) {
        // The reports of the models done came first: they are on show.
        if (const auto model = setup.modelRef->get()) {
            // Starts from the shown sources, not from done, which is still without items because
            // the worker gave no result.
            auto sources = stopped(modelSetupOf(*model).speechModelSources.get());
            // Models finished before the cancellation stay usable, so one installed item is enough
            // for the capture and the device to look again.
            const bool installed = std::any_of(
                sources.items.begin(), sources.items.end(),
                [](const auto& item) { return item.state == SpeechModelItem::State::installed; });
            modelSetupOf(*model).reportSources(std::move(sources));
            if (installed) modelsArrived(*model);
        }
        co_return;
    } catch (const std::exception& error) {
        // At this point done holds the folder but no items, so publishing it clears the list shown
        // during the run before the toast explains why.
        publishSources(setup.modelRef, done);
        if (const auto model = setup.modelRef->get())
            toastsOf(*model).showFailureToast("Couldn\u2019t use the models in that folder: " +
                                              sentenceOf(error));
        co_return;
    }
    const bool installed = std::any_of(done.items.begin(), done.items.end(), [](const auto& item) {
        return item.state == SpeechModelItem::State::installed;
    });
    // The item results are published first, then the capture and the device are told. A partly
    // failed import still counts if one item was installed.
    publishSources(setup.modelRef, done);
    if (const auto model = setup.modelRef->get(); model && installed) modelsArrived(*model);
}

// Keeps or forgets the token on a worker; the kept flag and the shown
// state change only once the keyring has done so.
QCoro::Task<void> hubTokenTask(SpeechSourceSetup setup, std::optional<std::string> token) {
    // Noted before the token is moved into the worker's closure; afterwards it says which failure
    // text applies and what to record.
    const bool keep = token.has_value();
    std::function<bool()> work = [token = std::move(token)] {
        if (token)
            HubToken::enter(*token);
        else
            HubToken::forget();
        // The value is just there to give the work a result type; the await below discards it.
        return true;
    };
    try {
        co_await setup.executor->runInBackground(std::move(work));
    } catch (const std::exception& error) {
        if (const auto model = setup.modelRef->get())
            toastsOf(*model).showFailureToast(
                std::string(keep ? "Couldn\u2019t keep the token: "
                                 : "Couldn\u2019t forget the token: ") +
                sentenceOf(error));
        co_return;
    }
    HubToken::setKept(*setup.settings, keep);
    if (const auto model = setup.modelRef->get()) {
        // Works on a copy of the current access state, so the fields not set here keep their
        // values.
        SpeechModelHubAccess access = modelSetupOf(*model).speechModelHubAccess.get();
        access.tokenStored = keep;
        // Goes up on each successful keep. Replacing one token by another leaves tokenStored true
        // both before and after, so this count is what shows the change.
        if (keep) ++access.tokensKept;
        modelSetupOf(*model).reportHubAccess(access);
    }
}

}  // namespace

// The returned coroutine goes through four stages: publish the wanted models, plan and download
// them on a worker, publish the result, and reduce it to an outcome. The progress callback carries
// the overall state while the sources carry the items.
EnsureBundle repositorySpeechInstaller(SpeechSourceSetup setup) {
    return [setup](std::function<void(const ModelSetup&)> progress,
                   std::stop_token stop) -> QCoro::Task<std::optional<bool>> {
        std::vector<SpeechModelSource::Model> wanted;
        {
            const auto model = setup.modelRef->get();
            if (!model) co_return std::nullopt;
            wanted = SpeechModelSource::wanted(settingsOf(*model).captureFrontEnd());
            // What the device found in place stays shown installed while
            // the list is checked.
            const auto onDisk = deviceOf(*model).speechModels();
            // In place means the device has reported and lists the id neither as missing nor as
            // optionally missing. With missing {a} and optionalMissing {b}, c is in place while a
            // and b are not; without a device report nothing is.
            auto inPlace = [&onDisk](const SpeechModelSource::Model& entry) {
                auto absent = [&entry](const std::vector<std::string>& ids) {
                    return std::find(ids.begin(), ids.end(), entry.id) == ids.end();
                };
                return onDisk && absent(onDisk->missing) && absent(onDisk->optionalMissing);
            };
            SpeechModelSources shown;
            shown.activity = SpeechModelSources::Activity::measuring;
            for (const auto& entry : wanted) {
                SpeechModelItem item = SpeechModelSource::itemFor(entry);
                if (inPlace(entry)) {
                    item.state = SpeechModelItem::State::installed;
                    item.result = "installed";
                }
                shown.items.push_back(std::move(item));
            }
            modelSetupOf(*model).reportSources(std::move(shown));
        }
        // Host, owner and the two token flags are read before the worker starts and handed over as
        // values. A change in Settings during the run therefore takes effect at the next one.
        const auto repositories = SpeechModelSource::Repositories::fromSettings(*setup.settings);
        const bool tokenKept = HubToken::isKept(*setup.settings);
        const bool hostTrusted = HubToken::isTrusted(*setup.settings, repositories.host);
        auto* executor = setup.executor;
        // Progress is called directly on whichever thread runs the report, so it has to cope with
        // calls from the worker, whereas the sources are posted to the executor. While no total is
        // known, the sources are still published but no overall progress is given.
        auto report = [executor, modelRef = setup.modelRef,
                       progress](const SpeechModelSources& sources) {
            // Converting follows the last byte: the setup is finishing, and
            // the model's own line says how far it is.
            if (progress && sources.activity == SpeechModelSources::Activity::converting)
                progress(ModelSetup::finishing());
            else if (progress && sources.totalBytes)
                progress(overallProgress(sources));
            executor->post([modelRef, sources] { publishSources(modelRef, sources); });
        };
        std::function<SpeechModelSources()> work = [setup, wanted, repositories, report, stop,
                                                    tokenKept, hostTrusted] {
            AudioCommon::DownloadContext context = AudioCommon::DownloadContext::standard(stop);
            // A given client replaces the one from the standard context; an empty one leaves that
            // in place.
            if (setup.http) context.http = setup.http;
            HubToken::apply(context, tokenKept, hostTrusted);
            const auto plan = SpeechModelSource::plan(wanted, repositories, setup.cache, context,
                                                      setup.retryDelaysSeconds, report);
            // What was listed, for a later run to tell what a cut try kept.
            setup.executor->post(
                [settings = setup.settings, listed = SpeechModelSource::listingText(plan)] {
                    settings->setString(SpeechModelSource::listedKey, listed);
                });
            return SpeechModelSource::download(plan, setup.cache, context, report,
                                               setup.retryDelaysSeconds, setup.convert);
        };
        SpeechModelSources done;
        try {
            done = co_await executor->runInBackground(std::move(work), stop);
        } catch (const platform::CancellationError&) {
            // Cancelling keeps the items as last shown, with working ones set back to waiting, and
            // yields no value rather than false, so callers can tell it from a failure.
            if (const auto model = setup.modelRef->get())
                modelSetupOf(*model).reportSources(
                    stopped(modelSetupOf(*model).speechModelSources.get()));
            co_return std::nullopt;
        } catch (const std::exception& error) {
            if (const auto model = setup.modelRef->get()) {
                // The items stay as last reported and just the activity ends. The log gets the
                // exception's type name, not its message.
                auto sources = modelSetupOf(*model).speechModelSources.get();
                sources.activity = SpeechModelSources::Activity::idle;
                modelSetupOf(*model).reportSources(std::move(sources));
            }
            speechLog().error("speech model download failed: {}",
                              platform::pub(platform::exceptionTypeName(error)));
            co_return false;
        }
        publishSources(setup.modelRef, done);
        // What the setup screen says of each model that did not come, for
        // the log a report is made from.
        for (const auto& item : done.items) {
            if (item.state == SpeechModelItem::State::failed)
                speechLog().error("speech model {} not downloaded: {}", platform::pub(item.name),
                                  platform::pub(item.result));
        }
        // The check for items is needed because all_of is true for an empty list. Two installed
        // and one failed gives false, as does no item at all.
        const bool complete =
            !done.items.empty() &&
            std::all_of(done.items.begin(), done.items.end(), [](const auto& item) {
                return item.state == SpeechModelItem::State::installed;
            });
        // Reported here too, since a run in which nothing was converted has not yet announced that
        // it is finishing.
        if (complete && progress) progress(ModelSetup::finishing());
        co_return complete;
    };
}

// Rebuilds the view of an earlier download from the stored listing and the cache. It gives up
// silently if the model is gone, no listing was stored or the measuring fails.
QCoro::Task<void> showKeptSpeechDownload(SpeechSourceSetup setup) {
    std::vector<SpeechModelSource::Model> wanted;
    {
        const auto model = setup.modelRef->get();
        if (!model) co_return;
        wanted = SpeechModelSource::wanted(settingsOf(*model).captureFrontEnd());
    }
    const auto listed = setup.settings->string(SpeechModelSource::listedKey);
    if (!listed) co_return;
    // The closure owns copies of all it needs; the repositories are read from the settings while
    // it is being built, before the worker runs.
    std::function<std::optional<SpeechModelSources>()> work =
        [listed = *listed, wanted, cache = setup.cache,
         repositories = SpeechModelSource::Repositories::fromSettings(*setup.settings)] {
            return SpeechModelSource::keptOnDisk(listed, wanted, repositories, cache);
        };
    std::optional<SpeechModelSources> kept;
    try {
        kept = co_await setup.executor->runInBackground(std::move(work));
    } catch (const std::exception&) {
        // Unmeasured, the row says "Not downloaded" as it did.
        co_return;
    }
    const auto model = setup.modelRef->get();
    if (!kept || !model) co_return;
    // A download or an import started meanwhile tells its own figures.
    auto& modelSetup = modelSetupOf(*model);
    // Checked after the wait, because a download or an import may have begun while the cache was
    // being measured. Publishing the older figures then would overwrite the live ones.
    if (modelSetup.modelSetup.get().isRunning() ||
        !modelSetup.speechModelSources.get().items.empty())
        co_return;
    modelSetup.reportSources(std::move(*kept));
}

// The start and cancel hooks share one box, which lives as long as either hook or a running import
// holds it.
void installSpeechImportHook(AppModel& model, SpeechSourceSetup setup) {
    auto box = std::make_shared<ImportBox>();
    hooksOf(model).onImportSpeechModels = [setup, box](const std::string& folder) {
        // A request during a running import is ignored, not queued, and that includes the time
        // after Cancel until the task has ended.
        if (box->running) return;
        box->running = true;
        // Without a fresh source, the first import after a cancelled one would start with its stop
        // already requested.
        box->stop = std::stop_source();
        // The lambda is a temporary, so it captures nothing and takes its data as parameters,
        // which are copied into the coroutine's frame. Captures would be gone after the first
        // suspension.
        OrvoRuntime::spawn(
            [](SpeechSourceSetup setup, std::string folder,
               std::shared_ptr<ImportBox> box) -> QCoro::Task<void> {
                co_await importTask(std::move(setup), std::move(folder), box->stop.get_token());
                box->running = false;
            }(setup, folder, box),
            "speech model import");
    };
    hooksOf(model).onCancelSpeechImport = [box] {
        if (box->running) box->stop.request_stop();
    };
}

void installSpeechRepositoryHook(AppModel& model, std::shared_ptr<Settings> settings) {
    using SpeechModelSource::Repositories;
    const Repositories defaults = Repositories::defaults();
    const Repositories stored = Repositories::fromSettings(*settings);
    modelSetupOf(model).speechModelRepositoryDefaults = {defaults.host, defaults.owner};
    modelSetupOf(model).reportRepository({stored.host, stored.owner});
    // Returns the problem's text when the values are refused and none when they are stored.
    hooksOf(model).onSpeechModelRepositoryChange =
        [settings = std::move(settings),
         defaults](const SpeechModelRepository& typed) -> std::optional<std::string> {
        // A refused value returns before anything is written, so host and owner are changed
        // together or not at all. The comparison with the stored host has to come before the new
        // host is saved, or a change would go unnoticed and trust would carry over.
        const Repositories wanted{typed.host, typed.owner};
        // The catalogue's values need no check: a reset always takes them.
        const bool catalogue = wanted.host == defaults.host && wanted.owner == defaults.owner;
        if (!catalogue)
            if (auto problem = Repositories::problem(wanted)) return problem;
        // Trust was given to one host; another has not earned it.
        if (wanted.host != Repositories::fromSettings(*settings).host)
            HubToken::setTrusted(*settings, wanted.host, false);
        // The catalogue's values are kept as no values, so that a later
        // build's defaults apply.
        if (wanted.host == defaults.host)
            settings->remove(SpeechModelSource::hostKey);
        else
            settings->setString(SpeechModelSource::hostKey, wanted.host);
        // Host and owner are handled separately: a custom host with the default owner stores the
        // host and removes the owner's key.
        if (wanted.owner == defaults.owner)
            settings->remove(SpeechModelSource::ownerKey);
        else
            settings->setString(SpeechModelSource::ownerKey, wanted.owner);
        return std::nullopt;
    };
}

void installHubAccessHooks(AppModel& model, SpeechSourceSetup setup) {
    // Just the presence of a token in the environment is passed on to the model, not the token
    // itself.
    const auto environment = AudioCommon::HuggingFaceDownloader::hubToken();
    const auto repositories = SpeechModelSource::Repositories::fromSettings(*setup.settings);
    modelSetupOf(model).reportHubAccess({HubToken::isKept(*setup.settings), environment.has_value(),
                                         HubToken::isTrusted(*setup.settings, repositories.host)});
    // A value asks to keep that token and none asks to forget the kept one; hubTokenTask does
    // either on a worker.
    hooksOf(model).onHubTokenChange = [setup](std::optional<std::string> token) {
        OrvoRuntime::spawn(hubTokenTask(setup, std::move(token)), "hub token");
    };
    // The host is read when the choice is made, so trust goes to the host stored at that moment
    // and not to the one in use when the hook was installed.
    hooksOf(model).onMirrorTrustChange = [settings = setup.settings](bool trusted) {
        const auto repositories = SpeechModelSource::Repositories::fromSettings(*settings);
        HubToken::setTrusted(*settings, repositories.host, trusted);
    };
}

void tellSettingsFileProblems(FileSettings& settings, std::weak_ptr<AppModel> model) {
    // A file already set aside is reported right here, while write failures are reported later
    // through the handler installed below.
    if (const auto& kept = settings.setAside()) {
        platform::appLogger("app").error("the settings file could not be read; set aside as {}",
                                         platform::pub(kept->filename().string()));
        if (const auto shown = model.lock())
            toastsOf(*shown).showFailureToast(
                "Orvo couldn\u2019t read its settings, so it starts with its defaults. The old "
                "file is kept as " +
                kept->string() + ".");
    }
    // The weak pointer is moved into the handler, so the lock above has to come first. Held
    // weakly, the model is not kept alive by its settings, and a failure after it has gone is
    // still logged.
    settings.setWriteFailureHandler([model = std::move(model)](const std::filesystem::path& file) {
        platform::appLogger("app").error("the settings file could not be written");
        if (const auto shown = model.lock())
            toastsOf(*shown).showFailureToast("Orvo can\u2019t save its settings to " +
                                              file.string() +
                                              ". Changes made now are lost when Orvo quits.");
    });
}

}  // namespace Orvo
