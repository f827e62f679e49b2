#pragma once
// An update engine whose answers a test sets and whose calls it counts: how
// often one was created and started, whether it may check now or is in a
// cycle, and the user checks it was asked for. The test ends a cycle
// through the delegate the engine was made with.

#include "OrvoUpdates/UpdateEngine.h"

#include "Error/Error.h"

#include <memory>
#include <optional>

namespace OrvoUpdates::testing {

struct EngineScript {
    int created = 0;
    int started = 0;
    // Starts that fail before one succeeds.
    int failingStarts = 0;
    bool canCheck = true;
    bool inSession = false;
    int userChecks = 0;
    std::optional<bool> automaticChecks;
    std::optional<bool> automaticDownloads;
    UpdateEngine::Parties parties;
};

class ScriptedUpdateEngine final : public UpdateEngine {
  public:
    explicit ScriptedUpdateEngine(std::shared_ptr<EngineScript> script)
        : script_(std::move(script)) {}

    void start() override {
        if (script_->failingStarts > 0) {
            --script_->failingStarts;
            throw platform::Error("the install folder is not writable");
        }
        ++script_->started;
    }
    void setAutomaticallyChecksForUpdates(bool on) override { script_->automaticChecks = on; }
    void setAutomaticallyDownloadsUpdates(bool on) override { script_->automaticDownloads = on; }
    bool canCheckForUpdates() const override { return script_->canCheck; }
    bool sessionInProgress() const override { return script_->inSession; }
    void checkForUpdates() override { ++script_->userChecks; }

  private:
    std::shared_ptr<EngineScript> script_;
};

inline UpdateEngineFactory scriptedEngines(std::shared_ptr<EngineScript> script) {
    return [script](UpdateEngine::Parties parties) -> std::unique_ptr<UpdateEngine> {
        ++script->created;
        script->parties = std::move(parties);
        return std::make_unique<ScriptedUpdateEngine>(script);
    };
}

}  // namespace OrvoUpdates::testing
