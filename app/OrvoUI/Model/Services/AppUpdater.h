#pragma once
// How the application model and the screens check for and install new
// versions of the app: the update channel, the updater's state with its
// status line, and the updater interface. Main thread only. The commands
// return at once and never fail: the outcome, a failure included, arrives
// through `status` and `lastChecked`.
//
// For implementers: no member has a default. After each actual change emit
// `changed` once with its topic, never for an equal value.

#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/RawValues.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace OrvoUI::Model {

enum class UpdateChannel { release, beta, dev };

constexpr auto rawValueTable(UpdateChannel) {
    return platform::rawValues<UpdateChannel>({
        {UpdateChannel::release, "release"},
        {UpdateChannel::beta, "beta"},
        {UpdateChannel::dev, "dev"},
    });
}

std::string_view label(UpdateChannel channel);  // "Release", "Beta", "Dev"
// The channel a build names: trimmed of spaces and tabs (not line breaks)
// and lower-cased. Fails closed: no value or an unknown one follows
// `release`, so a mislabelled build never takes development updates.
UpdateChannel updateChannel(std::optional<std::string_view> infoValue);
// The channel this build was stamped with.
UpdateChannel buildUpdateChannel();

enum class InstallPhase { downloading, extracting, installing };

struct AppUpdateStatus {
    enum class Kind {
        notChecked,
        checking,
        upToDate,
        available,
        needsNewerMacOS,
        updating,
        installing,
        failed
    };

    Kind kind = Kind::notChecked;
    std::string version;        // available, needsNewerMacOS, updating, installing
    std::int64_t build = 0;     // available
    std::string minimumSystem;  // needsNewerMacOS: the system as the service names it
    InstallPhase phase = InstallPhase::downloading;  // installing
    std::optional<double> progress;                  // installing, 0...1
    std::string message;                             // failed

    static AppUpdateStatus notChecked() { return {}; }
    static AppUpdateStatus checking() { return withKind(Kind::checking); }
    static AppUpdateStatus upToDate() { return withKind(Kind::upToDate); }
    static AppUpdateStatus available(std::string version, std::int64_t build);
    static AppUpdateStatus needsNewerMacOS(std::string version, std::string minimumSystem);
    static AppUpdateStatus updating(std::string version);
    static AppUpdateStatus installing(std::string version, InstallPhase phase,
                                      std::optional<double> progress);
    static AppUpdateStatus failed(std::string message);

    bool isChecking() const { return kind == Kind::checking; }
    bool isInstalling() const { return kind == Kind::updating || kind == Kind::installing; }
    std::optional<std::string> installableVersion() const;
    // The status line; the build number is never shown.
    std::string text() const;

    bool operator==(const AppUpdateStatus&) const = default;

  private:
    static AppUpdateStatus withKind(Kind kind) {
        AppUpdateStatus status;
        status.kind = kind;
        return status;
    }
};

class AppUpdater : public QObject, public virtual MainThreadBound {
    Q_OBJECT

  public:
    enum class Topic { status, lastChecked, installBlockedReason };
    Q_ENUM(Topic)

    explicit AppUpdater(QObject* parent = nullptr) : QObject(parent) {}

    virtual std::string currentVersion() const = 0;
    virtual std::int64_t currentBuild() const = 0;
    virtual UpdateChannel channel() const = 0;
    virtual AppUpdateStatus status() const = 0;
    // When the last check finished, seconds since 1970; none before the first.
    virtual std::optional<double> lastChecked() const = 0;
    // Why this build cannot install updates, for the user; none when it can.
    virtual std::optional<std::string> installBlockedReason() const = 0;

    // A check the user started: `status` shows checking while it runs.
    virtual void checkForUpdates() = 0;
    // A quiet check that neither shows checking nor interrupts a running
    // check or install.
    virtual void checkInBackground() = 0;
    // Installs the version `status` offers as available.
    virtual void installUpdate() = 0;

    // "1.4.0 (52)".
    std::string versionDescription() const;

  signals:
    void changed(OrvoUI::Model::AppUpdater::Topic topic);
};

}  // namespace OrvoUI::Model
