/*
 * Chooses between a sample device status and one that measures this machine, and arranges when the
 * measuring happens. wireDevice makes the object; two of the later steps find out by a dynamic
 * cast which kind they hold and leave the other kind alone. The front end should be set before the
 * first refresh, or that measurement would be for a different one, so wireDeviceFrontEnd belongs
 * ahead of wireFirstMeasurement. Both put their work off through run.later.
 */
#include "Orvo/Wiring/Run.h"

#include "Orvo/ModelHooks.h"

#include "OrvoCapture/LinuxDeviceStatus.h"
#include "OrvoCapture/MicrophoneAccess.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

// The maker used when the dependencies bring none. Its parameters have to fit makeDeviceStatus,
// because wireDevice picks one of the two and calls it the same way.
std::shared_ptr<DeviceStatus> systemDeviceStatus(
    OrvoRuntime::MainExecutor& executor, const AppEnvironment::Dependencies::DeviceSetup& setup) {
    OrvoCapture::LinuxDeviceStatus::Setup status;
    status.libraryRoot = setup.libraryRoot;
    status.environment = setup.environment;
    status.models = std::nullopt;
    status.checkMetallib = true;
    status.aiProviderLabel = "Orvo";
    status.systemFiles = setup.systemFiles;
    return std::make_shared<OrvoCapture::LinuxDeviceStatus>(
        executor, std::make_shared<OrvoCapture::SoundServerMicrophone>(), std::move(status));
}

}  // namespace

std::shared_ptr<DeviceStatus> AppEnvironment::wireDevice(const Wiring::Run& run,
                                                         const Wiring::Stored& stored) {
    const auto& dependencies = run.dependencies;
    const auto& options = run.options;
    const auto& persistent = stored.persistent;
    // 10. The device.
    std::shared_ptr<DeviceStatus> device;
    if (options.uiTesting || options.forceSample) {
        auto sample = std::make_shared<SampleDeviceStatus>(true, MicrophonePermission::granted);
        // Sample meetings on this very machine: About describes it. UI tests
        // keep the fixed description their references show.
        if (!options.uiTesting) {
            // An empty description leaves the sample with the one it was built with.
            const std::string machine =
                OrvoCapture::LinuxDeviceStatus::machineDescription(dependencies.systemFiles);
            if (!machine.empty()) sample->setMacDescription(machine);
        }
        device = std::move(sample);
    } else {
        // A maker from the dependencies wins over the system one, and both are called with the
        // same setup.
        const auto make =
            dependencies.makeDeviceStatus ? dependencies.makeDeviceStatus : systemDeviceStatus;
        // Stays empty without a persistent store, as there is then no library folder to measure.
        std::optional<std::filesystem::path> root;
        if (persistent) root = persistent->store().root();
        // An environment given for the model bundles replaces the process's own here too, so the
        // device status looks at the same variables as the bundles do.
        device = make(executor_,
                      {root, dependencies.modelBundles.environment.value_or(processEnvironment()),
                       dependencies.systemFiles});
    }
    return device;
}

void AppEnvironment::wireSampleDevice(const std::shared_ptr<DeviceStatus>& device,
                                      const std::shared_ptr<AppModel>& model,
                                      const std::shared_ptr<ModelRef>& modelRef) {
    // 16. The sample device fakes its downloads and deletions.
    if (const auto sample = std::dynamic_pointer_cast<SampleDeviceStatus>(device))
        sampleDeviceHooks(executor_, *model, sample, modelRef);
}

void AppEnvironment::wireDeviceFrontEnd(const Wiring::Run& run,
                                        const std::shared_ptr<DeviceStatus>& device,
                                        const std::shared_ptr<AppModel>& model,
                                        const std::shared_ptr<ModelRef>& modelRef) {
    const auto& later = run.later;
    // 28. This machine's device status measures for the front end in use,
    // from the first frame on: a measurement reads the model folders and
    // walks the library's files.
    if (const auto machine = std::dynamic_pointer_cast<OrvoCapture::LinuxDeviceStatus>(device)) {
        // The weak pointer keeps this queued step from prolonging the device's life; if the device
        // or the model is gone by then, nothing happens.
        later([weak = std::weak_ptr<OrvoCapture::LinuxDeviceStatus>(machine), modelRef] {
            const auto status = weak.lock();
            const auto model = modelRef->get();
            if (!status || !model) return;
            // Only sets the front end; the measuring itself is left to the refresh that
            // wireFirstMeasurement queues.
            status->setFrontEnd(settingsOf(*model).captureFrontEnd());
        });
        // Chains onto the hook already installed, which is moved into the new lambda before the
        // assignment replaces it. Code that sets this hook afterwards has to do the same, or the
        // device no longer hears of changes.
        hooksOf(*model).onCaptureFrontEndChange =
            [before = std::move(hooksOf(*model).onCaptureFrontEndChange),
             weak = std::weak_ptr<OrvoCapture::LinuxDeviceStatus>(machine)](
                const CaptureFrontEnd& frontEnd) {
                // The earlier hook runs first and in every case, even when the device is gone or
                // already has this front end.
                if (before) before(frontEnd);
                const auto status = weak.lock();
                // An unchanged front end is dropped here, which spares the model folders and the
                // library another walk.
                if (!status || status->frontEnd() == frontEnd) return;
                status->setFrontEnd(frontEnd);
                // Has to follow setFrontEnd, so that the new measurement is for the new front end.
                status->refresh();
            };
    }
}

void AppEnvironment::wireFirstMeasurement(const Wiring::Run& run,
                                          const std::shared_ptr<ModelRef>& modelRef) {
    const auto& later = run.later;
    // 30, 31. The first measurement waits for the first frame.
    later([modelRef] {
        // Goes through the model's device and so covers the sample as well as the measured one.
        // Without a model nothing is refreshed.
        if (const auto target = modelRef->get()) target->device().refresh();
    });
}

}  // namespace Orvo
