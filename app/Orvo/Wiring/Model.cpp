/*
 * Builds the app's model over the stores and services made earlier in the launch, choosing its
 * first screen from the launch options and the stored onboarding flag. What the model needs from
 * the machine, such as clock, memory size and audio output, is handed over in one
 * AppModelEnvironment. The finished model is then joined to the persistent store, when there is
 * one, so that recovered recordings turn into toasts both now and later.
 */
#include "Orvo/Wiring/Run.h"

#include "AudioCommon/PulseAudioComposition.h"
#include "OrvoBackend/Adapters/TranscriptPayload.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"

#include <unistd.h>

#include <cstdint>
#include <utility>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

// sysconf gives -1 for a value it cannot tell, and a negative long cast to unsigned would read as
// an enormous size, so both are checked first. Each factor is widened before multiplying: 2097152
// pages of 4096 bytes give 8589934592. A result of 0 means the size is unknown.
std::uint64_t physicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size)
               : 0;
}

// A meeting plays on the default sink of the session's sound server.
std::shared_ptr<AudioCommon::AudioComposition> soundServerComposition() {
    return std::make_shared<AudioCommon::PulseAudioComposition>();
}

}  // namespace

std::shared_ptr<AppModel> AppEnvironment::wireModel(const Wiring::Run& run,
                                                    const Wiring::Stored& stored,
                                                    const std::shared_ptr<LiveSession>& live,
                                                    const std::shared_ptr<AskService>& ask,
                                                    const Accounts& accounts,
                                                    const std::shared_ptr<DeviceStatus>& device) {
    const auto& settings = run.settings;
    const auto& options = run.options;
    const int cores = run.cores;
    const auto& persistent = stored.persistent;
    const auto& store = stored.store;
    const auto& account = accounts.account;
    const auto& updater = accounts.updater;
    // 11. The first screen.
    Screen screen{Screen::Kind::onboarding};
    // A start screen named in the options wins over every other condition. A completed flag that
    // was never stored counts as false, so a fresh ordinary run stays on onboarding.
    if (options.startScreen)
        screen = *options.startScreen;
    else if (options.uiTesting || options.forceSample || options.realE2E ||
             settings->boolean("OrvoOnboardingCompleted").value_or(false))
        screen = Screen{Screen::Kind::home};

    // 12. The model.
    auto model = AppModel::make(
        std::move(screen), store, live, ask, account, updater, device,
        AppModelEnvironment{.executor = executor_,
                            .wallClock = wallClock,
                            .calendar = Calendar::current(),
                            .physicalMemory = physicalMemory(),
                            .physicalCores = cores,
                            .makeComposition = soundServerComposition,
                            .redactor = &OrvoBackend::Adapters::TranscriptPayload::redact});
    // Sample data has no persistent store and so nothing to recover.
    if (persistent) {
        toastsOf(*model).announceRecoveredRecordings(persistent->recoveredMeetingIDs());
        // A recording the full disk kept from finishing at launch is told
        // of when a later try finishes it.
        persistent->onRecoveredLater(
            [weak = std::weak_ptr<AppModel>(model)](const std::string& id) {
                // The store may call this after the model is gone; the toast is then dropped.
                if (const auto model = weak.lock())
                    toastsOf(*model).announceRecoveredRecordings({id});
            });
    }
    return model;
}

}  // namespace Orvo
