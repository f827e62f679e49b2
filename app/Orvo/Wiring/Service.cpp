/*
 * Creates the backend for a run, offers its regions to the model and decides what the user must
 * have before starting. wireService has to run first, because the other two steps take the backend
 * it returns and read a null one as no service. Regions reach the model twice through the same
 * function: from the stored directory at once, then again after a deferred fetch. The gates follow
 * from the backend, the standalone flag and the sample and end-to-end options.
 */
#include "Orvo/Wiring/Run.h"

#include "Orvo/StartupTasks.h"

#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoBackend/Configuration/BackendSettings.h"
#include "OrvoBackend/Configuration/RegionStore.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

// The settings are copied into the sources and only afterwards moved into the service, so the
// configuration is read from the same object that the service keeps. Moving them earlier would
// leave the service with a null pointer.
std::shared_ptr<BackendServices> appBackend(OrvoRuntime::MainExecutor& executor,
                                            std::shared_ptr<Settings> settings,
                                            std::shared_ptr<OrvoBackend::Auth::TokenStore> tokens) {
    auto sources = OrvoBackend::Configuration::BackendSettings::appSources();
    sources.settings = settings;
    const OrvoBackend::Configuration::BackendSettings backendSettings(std::move(sources));
    // The browser sign-in listens on the stored port, for providers that
    // match redirect ports exactly.
    const OrvoBackend::Auth::HostedSignInOptions hosted{.port = backendSettings.redirectPort()};
    return std::make_shared<BackendServices>(executor, backendSettings.configuration(),
                                             std::move(settings), std::move(tokens), nullptr,
                                             nullptr, hosted);
}

using OrvoBackend::Configuration::RegionStore;

// The stored region directory as the settings show it; nothing before one
// was fetched.
void publishRegions(AppModel& model, const RegionStore& regions, const std::string& edgeURL) {
    // Without a stored directory the model is left untouched, including its preferred server and
    // the region in use.
    const auto directory = regions.directory();
    if (!directory) return;
    std::vector<AppModelService::ServerRegion> shown;
    std::optional<std::string> inUse;
    for (const auto& region : directory->regions) {
        shown.push_back(
            {region.id, region.name,
             region.status == OrvoBackend::Configuration::ServiceRegion::Status::active});
        // The first region whose address equals edgeURL gives the name, so of two regions sharing
        // an address the earlier one is reported. With no match, inUse stays empty and is reported
        // that way.
        if (!inUse && region.apiURL == edgeURL) inUse = region.name;
    }
    serviceOf(model).showRegions(std::move(shown));
    // A preference without a fixed region is passed on as the id "auto".
    serviceOf(model).preferServer(regions.preference().fixedID.value_or("auto"));
    serviceOf(model).reportRegionInUse(std::move(inUse));
}

// One fetch of the directory per launch; what it brings reaches the model.
QCoro::Task<void> regionRefresh(OrvoRuntime::MainExecutor& executor, RegionStore regions,
                                std::shared_ptr<OrvoBackend::API::HTTPTransport> transport,
                                std::string edgeURL, std::shared_ptr<ModelRef> modelRef) {
    // The region store, transport, address and model reference are taken by value, so they live in
    // the coroutine for as long as the fetch is suspended. The executor is only referenced and
    // must outlive the task.
    co_await OrvoBackend::Configuration::RegionRefresher::refresh(edgeURL, regions, *transport,
                                                                  executor);
    // The model is looked up after the wait, as it may have gone meanwhile. edgeURL is still the
    // address this launch began with, so the region in use names where the running backend points,
    // not a newer preference.
    if (const auto model = modelRef->get()) publishRegions(*model, regions, edgeURL);
}

}  // namespace

// Returns null in a UI test even when a service is configured. The run is not const here because
// its end-to-end account is moved out.
std::shared_ptr<BackendServices> AppEnvironment::wireService(Wiring::Run& run) {
    const auto& settings = run.settings;
    const auto& dependencies = run.dependencies;
    const auto& options = run.options;
    const bool configured = run.configured;
    auto& credentials = run.credentials;
    // 2. The service, never in UI tests nor without one named.
    std::shared_ptr<BackendServices> backend;
    if (!options.uiTesting && configured) {
        if (options.realE2E) {
            // End-to-end runs never touch the keyring.
            backend = appBackend(executor_, settings,
                                 std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
        } else {
            backend = dependencies.makeBackend ? dependencies.makeBackend(executor_, settings)
                                               : appBackend(executor_, settings, nullptr);
        }
        // The launch task takes the account over, so run.credentials must not be read after this
        // step.
        OrvoRuntime::spawn(launchTask(backend, std::move(credentials)), "launch");
    }
    return backend;
}

void AppEnvironment::wireRegions(const Wiring::Run& run,
                                 const std::shared_ptr<BackendServices>& backend,
                                 const std::shared_ptr<AppModel>& model,
                                 const std::shared_ptr<ModelRef>& modelRef) {
    const auto& settings = run.settings;
    const auto& dependencies = run.dependencies;
    const auto& later = run.later;
    const auto& options = run.options;
    // 14. The service's regions, except in end-to-end runs, which keep the
    // built-in one.
    if (backend && !options.realE2E) {
        RegionStore regions = dependencies.regionDomainSuffix
                                  ? RegionStore(settings, *dependencies.regionDomainSuffix)
                                  : RegionStore(settings);
        // A copy, since the deferred work below outlives this call.
        const std::string edgeURL = backend->configuration().edgeURL;
        publishRegions(*model, regions, edgeURL);
        // The hook keeps its own copy of the region store; mutable is what allows setPreference on
        // it.
        hooksOf(*model).onServerPreferenceChange = [regions](const std::string& regionID) mutable {
            regions.setPreference(
                OrvoBackend::Configuration::RegionPreference::fromStored(regionID));
        };
        // Without an afterFirstFrame dependency, `later` runs its work immediately, so the stored
        // regions are published before this and cannot overwrite fetched ones.
        later([this, regions, session = backend->session(), edgeURL, modelRef] {
            OrvoRuntime::spawn(regionRefresh(executor_, regions, session, edgeURL, modelRef),
                               "region refresh");
        });
    }
}

void AppEnvironment::wireGates(const Wiring::Run& run,
                               const std::shared_ptr<BackendServices>& backend,
                               const std::shared_ptr<AppModel>& model) {
    const auto& options = run.options;
    const bool standalone = run.standalone;
    // 17. Gates.
    if (backend) {
        // An ordinary run asks for both account and models, an end-to-end run for the account
        // only, and a run with forced samples for neither.
        serviceOf(*model).requireAccount(!options.forceSample);
        modelSetupOf(*model).requireModels(!options.forceSample && !options.realE2E);
    } else if (standalone) {
        // No account to ask for; the speech models are still set up first.
        serviceOf(*model).requireAccount(false);
        modelSetupOf(*model).requireModels(!options.forceSample);
    } else {
        // A UI test lands here, having no backend and not being standalone; its own option decides
        // about the account.
        serviceOf(*model).requireAccount(options.requireAccount);
        modelSetupOf(*model).requireModels(false);
    }
    // Taken from standalone rather than from a null backend, so a UI test is not shown as lacking
    // a service.
    serviceOf(*model).noService = standalone;
    serviceOf(*model).samplesAnswerAI = run.samplesAnswerAI;
    if (options.summaryView) summariesOf(*model).showSummaryAs(*options.summaryView);
}

}  // namespace Orvo
