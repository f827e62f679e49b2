/*
 * Assembles an application model around a store and start screen chosen by the benchmark. The
 * updater and the model share one main executor, which the benchmark drains itself, so queued work
 * runs when the benchmark asks for it.
 */
#pragma once
// The application model over a benchmark's store, with fakes for every other
// service, on the benchmarks' main executor.

#include "ObservableBenchSupport.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/ContractKit/FakeAIServices.h"
#include "OrvoUI/Model/ContractKit/FakeAccountService.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"

#include <memory>
#include <utility>

namespace orvo_bench {

// The store is moved into the model; a benchmark that also needs it directly keeps its own shared
// pointer.
inline std::shared_ptr<OrvoUI::Model::AppModel> benchAppModel(
    OrvoUI::Model::Screen screen, std::shared_ptr<OrvoUI::Model::MeetingStore> store) {
    using namespace OrvoUI::Model;
    auto& executor = mainExecutor();
    SampleAppUpdater::Setup setup;
    // The same fixed time as wallClock below, so updater and model agree and results don't depend
    // on the day of the run.
    setup.now = [] { return 1'700'000'000.0; };
    return AppModel::make(
        std::move(screen), std::move(store), std::make_shared<ContractKit::FakeLiveSession>(),
        std::make_shared<ContractKit::FakeAskService>(),
        std::make_shared<ContractKit::FakeAccountService>("ann@example.com", "pw"),
        std::make_shared<SampleAppUpdater>(executor, std::move(setup)),
        std::make_shared<SampleDeviceStatus>(true, MicrophonePermission::granted),
        AppModelEnvironment{.executor = executor,
                            .wallClock = [] { return 1'700'000'000.0; },
                            // Nothing leaves a benchmark.
                            .redactor = [](std::string_view text) { return std::string(text); }});
}

}  // namespace orvo_bench
