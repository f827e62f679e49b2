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

  private:
    QPointer<FeedAppUpdater> owner_;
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
