#pragma once
// The update engine of this build: one user-initiated cycle reads the feed,
// picks the newest signed build for this channel, downloads it beside the
// installed folder (through the signed link when the builds match),
// verifies, unpacks and self-checks it off the main thread, swaps it in and
// hands over to the relaunch hook. It reports through the delegate and the
// in-place user driver on the main thread, in their order, and ends every
// cycle that does not relaunch with an error or none. Once the engine is
// destroyed, a running cycle calls nothing more.

#include "OrvoUpdates/UpdateEngine.h"
#include "OrvoUpdates/UpdatesAPI.h"

#include "Http/Client.h"
#include "Updates/UpdatePackage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUpdates {

class FeedUpdateEngine final : public UpdateEngine {
  public:
    // The engine's own error codes of a failed cycle.
    static constexpr std::int64_t feedUnreadable = 2001;
    static constexpr std::int64_t downloadFailed = 2002;
    static constexpr std::int64_t signatureRefused = 3001;
    static constexpr std::int64_t packageRefused = 3002;
    static constexpr std::int64_t notNewer = 3003;
    static constexpr std::int64_t installFailed = 4001;

    struct Options {
        OrvoRuntime::MainExecutor* executor = nullptr;
        // none: a client of its own.
        std::shared_ptr<const platform::http::Client> client;
        // Whether the machine is offline, for the failure a cycle tells;
        // none: the system's.
        std::shared_ptr<const NetworkPath> networkPath;
        // The running build's compiled-in key (32 bytes); never one from the
        // feed or the package.
        std::vector<std::uint8_t> publicKey;
        std::int64_t currentBuild = 0;
        std::string channel;  // "release", "beta" or "dev"
        std::optional<SystemVersion> system;
        // Where the pending marker goes.
        std::filesystem::path stateFolder;
        // Called once the new build is in place, with <root>/bin/orvo: the
        // shell quits through its own path and execs it.
        std::function<void(const std::filesystem::path& executable)> relaunch;
        // How a request is sent; none: through `client`. Tests reach loopback
        // servers through it.
        std::function<platform::http::Response(
            const platform::http::Request&, const platform::http::StreamHandler&, std::stop_token)>
            send;
        platform::updates::PackageLimits limits;
        platform::updates::SelfCheckLimits selfCheck;
        bool atomicExchange = true;
        double requestTimeout = 60;
    };

    FeedUpdateEngine(Parties parties, Options options);
    ~FeedUpdateEngine() override;

    // Throws platform::Error without a key of 32 bytes, an install folder, a
    // state folder or a relaunch hook.
    void start() override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    void setAutomaticallyDownloadsUpdates(bool on) override;
    bool canCheckForUpdates() const override;
    bool sessionInProgress() const override;
    void checkForUpdates() override;
    // A check the app did not ask for (the engine's own schedule): refused
    // through the delegate, and the cycle ends with that refusal.
    void checkOnSchedule();

    // The engine's error of a refused package.
    static UpdateEngineError errorOf(const platform::updates::UpdatePackageError& error);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

// An engine factory for the feed updater with these options.
UpdateEngineFactory feedUpdateEngineFactory(FeedUpdateEngine::Options options);

}  // namespace OrvoUpdates
