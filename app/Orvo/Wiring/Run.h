#pragma once
// What every wiring step of a run reads (its mode, its settings and what it
// may replace) and what the steps hand each other: the store, the live
// session and the account. makeModel runs the steps in order, one service
// each; main thread only.

#include "Orvo/AppEnvironment.h"
#include "Orvo/LaunchOptions.h"
#include "Orvo/StartupTasks.h"

#include "Log/Log.h"
#include "OrvoCapture/SharedASR.h"
#include "OrvoCapture/SpeechModelCache.h"
#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/Model/LibraryOpenFailure.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Settings.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvo {

// Held weakly: a session's models go with it. A loader still there when the
// environment goes is held by work that never ended (a task suspended when
// the event loop stopped), and its loads would otherwise run on while the
// process tears down the libraries they load with.
struct AppEnvironment::SpeechLoaders {
    std::vector<std::weak_ptr<OrvoCapture::SharedASR>> recognizers;
    std::vector<std::weak_ptr<OrvoCapture::SpeechModelCache>> caches;

    void finish() {
        for (const auto& recognizer : recognizers)
            if (const auto held = recognizer.lock()) held->finishLoads();
        for (const auto& cache : caches)
            if (const auto held = cache.lock()) held->finishLoads();
    }
};

namespace Wiring {

// The run's mode, read once from its environment.
struct Run {
    const std::map<std::string, std::string>& environment;
    const std::shared_ptr<OrvoUI::Model::Settings>& settings;
    const AppEnvironment::Dependencies& dependencies;
    // What the first frame need not wait for.
    std::function<void(std::function<void()>)> later;
    LaunchOptions options;
    // The end-to-end account, for the service's launch to take.
    std::optional<EndToEndCredentials> credentials;
    bool liveCapture = false;
    bool configured = false;
    // Placeholder deployment values name no service: the app then records,
    // keeps and plays meetings on this computer alone.
    bool standalone = false;
    // Sample data without real capture: the sample store and live session
    // answer AI work themselves, with a service or without.
    bool samplesAnswerAI = false;
    int cores = 1;
};

Run runOf(const std::map<std::string, std::string>& environment,
          const std::shared_ptr<OrvoUI::Model::Settings>& settings,
          const AppEnvironment::Dependencies& dependencies);

struct Library {
    std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> store;
    // The opened library itself, for work that needs no observing store.
    std::shared_ptr<OrvoStore::OrvoStore> database;
    bool temporary = false;
    // Why the library was not opened (its drive not mounted, among
    // others), and where it is; unknown while it opened.
    OrvoUI::Model::LibraryOpenFailure openFailure = OrvoUI::Model::LibraryOpenFailure::unknown;
    std::filesystem::path folder;
    bool bothFailed = false;
};

// The meeting store of a run: the library it opened, the observing store
// over it, and the store the model reads (the library's, or sample data).
struct Stored {
    Library library;
    std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> persistent;
    std::shared_ptr<OrvoUI::Model::MeetingStore> store;
};

// The live session and the environment its capture was made over.
struct Live {
    std::shared_ptr<OrvoUI::Model::LiveSession> session;
    std::map<std::string, std::string> captureEnvironment;
};

struct Accounts {
    std::shared_ptr<OrvoUI::Model::AccountService> account;
    std::shared_ptr<OrvoUI::Model::AppUpdater> updater;
};

const platform::Logger& appLog();
double wallClock();
// Lets what waits on the main thread through between the model's steps.
void runBetween(const AppEnvironment::Dependencies& dependencies);

}  // namespace Wiring

}  // namespace Orvo
