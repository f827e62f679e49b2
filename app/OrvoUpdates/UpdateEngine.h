#pragma once
// The installer behind the feed updater: it reads the update feed, fetches
// the update (through the signed link when the builds match), verifies,
// installs and relaunches. The feed updater creates one on the first
// install and starts only user-initiated cycles; the engine calls back on
// the main thread through the delegate and the in-place user driver it was
// created with, and ends each cycle with an error or none.
//
// For implementers: start() throws a platform::Error whose what() says why
// (it is logged, so it never holds a URL); nothing is kept after a failed
// start, and the next install creates a new engine.

#include "OrvoUpdates/UpdateFeed.h"

#include "Http/Request.h"
#include "OrvoUI/Model/Services/AppUpdater.h"

#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUpdates {

class FeedAppUpdater;

// The kinds of check the engine tells apart: the one the user asked for,
// one of its own schedule, and a probe for information only.
enum class UpdateCheckKind { userInitiated, scheduled, probe };

// The user driver's answer to an update offered or ready.
enum class UpdateChoice { install, skip, dismiss };

// How the engine ends a cycle that did not install. Descriptions are
// sentences for the user and never hold a URL.
struct UpdateEngineError {
    static constexpr std::string_view engineDomain = "OrvoUpdater";
    // The engine's own codes of a cycle that ends quietly.
    static constexpr std::int64_t noUpdateFound = 1001;
    static constexpr std::int64_t installationCanceled = 4007;
    static constexpr std::int64_t installationPostponed = 4008;
    // A check the app did not start, refused.
    static constexpr std::int64_t checkRefused = 5000;

    std::string domain;
    std::int64_t code = 0;
    std::string description;

    bool operator==(const UpdateEngineError&) const = default;
};

// Answers the engine's questions for the feed updater and hands it the end
// of each cycle. Holds its owner weakly: once the updater is gone it does
// nothing.
class FeedUpdaterDelegate {
  public:
    explicit FeedUpdaterDelegate(QPointer<FeedAppUpdater> owner);

    // The owner's feed URL; none once it is gone.
    std::optional<std::string> feedURL() const;
    // None: the check may run. Anything but a user-initiated check is
    // refused with checkRefused.
    std::optional<UpdateEngineError> mayPerformUpdateCheck(UpdateCheckKind kind) const;
    bool shouldPromptForPermissionToCheck() const { return false; }
    // Points the request at the signed link when the item's build is the
    // one the link was made for; adds no header.
    void willDownloadUpdate(const FeedItem& item, platform::http::Request& request) const;
    void didFindValidUpdate(const FeedItem& item);
    // Up to date, in the last check's result too, whatever the status was.
    void didNotFindUpdate();
    void didFinishUpdateCycle(const std::optional<UpdateEngineError>& error);

  private:
    QPointer<FeedAppUpdater> owner_;
};

// Shows the engine's progress in the owner's status instead of windows of
// its own. Holds its owner weakly.
class InPlaceUserDriver {
  public:
    explicit InPlaceUserDriver(QPointer<FeedAppUpdater> owner);

    FeedAppUpdater* owner() const { return owner_.data(); }

    struct PermissionAnswer {
        bool automaticChecks = false;
        bool sendSystemProfile = false;
    };

    // Each answers at once; the status moves only while the owner exists
    // and its status is installing, except where said.
    PermissionAnswer showUpdatePermissionRequest();
    void showUserInitiatedUpdateCheck();
    // Installing (downloading, no progress) unless it already installs;
    // always the choice to install.
    UpdateChoice showUpdateFound(const FeedItem& item);
    void showUpdateNotFound();
    void showUpdaterError();
    // Resets both counters.
    void showDownloadInitiated();
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t length);
    // The fraction received of the expected length, at most 1; nothing
    // without an expected length.
    void showDownloadDidReceiveData(std::uint64_t length);
    void showDownloadDidStartExtractingUpdate();
    void showExtractionReceivedProgress(double fraction);
    UpdateChoice showReadyToInstallAndRelaunch();
    void showInstallingUpdate();
    void showUpdateInstalledAndRelaunched();

    std::uint64_t expected() const { return expected_; }
    std::uint64_t received() const { return received_; }

  private:
    void setPhase(OrvoUI::Model::InstallPhase phase, std::optional<double> progress);

    QPointer<FeedAppUpdater> owner_;
    std::uint64_t expected_ = 0;
    std::uint64_t received_ = 0;
};

class UpdateEngine {
  public:
    // What an engine is made for: the install folder it replaces, and the
    // two objects it reports through (kept alive by the feed updater).
    struct Parties {
        std::filesystem::path bundle;
        std::shared_ptr<FeedUpdaterDelegate> delegate;
        std::shared_ptr<InPlaceUserDriver> userDriver;
    };

    virtual ~UpdateEngine() = default;

    virtual void start() = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool sessionInProgress() const = 0;
    // Starts one user-initiated cycle.
    virtual void checkForUpdates() = 0;
};

// Creates an engine (not yet started); may throw like start().
using UpdateEngineFactory = std::function<std::unique_ptr<UpdateEngine>(UpdateEngine::Parties)>;

}  // namespace OrvoUpdates
