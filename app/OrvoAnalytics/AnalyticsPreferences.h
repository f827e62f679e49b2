#pragma once
// The analytics settings (consent, install id, first-launch flag), the run
// marker that tells an orderly quit from a crash, and the module's logger.

#include "OrvoAnalytics/AnalyticsEvent.h"
#include "OrvoAnalytics/SettingsStore.h"

#include "Log/Log.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoAnalytics {

// The consent that applies while the user has not chosen.
inline constexpr bool shareDiagnosticsByDefault = true;

// The one logger of the analytics module.
struct AnalyticsLog {
    static const platform::Logger& log();
};

class AnalyticsPreferences {
  public:
    static constexpr std::string_view consentKey = "OrvoShareDiagnostics";
    static constexpr std::string_view installIDKey = "OrvoAnalyticsInstallID";
    static constexpr std::string_view launchedKey = "OrvoAnalyticsLaunched";
    static constexpr std::string_view runMarkerKey = "OrvoAnalyticsRunMarker";

    // Reads and writes nothing.
    explicit AnalyticsPreferences(std::shared_ptr<SettingsStore> defaults);

    const std::shared_ptr<SettingsStore>& defaults() const { return defaults_; }

    // The stored consent when it is a boolean, else the default.
    bool shareDiagnostics() const;
    void setShareDiagnostics(bool share);

    // The stored id, lower-cased, when it parses as a UUID; a stored value
    // that does not stays in the store until overwritten.
    std::optional<std::string> installID() const;
    // A value is stored unchanged; nothing removes the key.
    void setInstallID(const std::optional<std::string>& id);
    // The install id, made (random, lower-case UUID) and stored when absent.
    std::string ensureInstallID();

    // True exactly once in the life of the store.
    bool takeFirstLaunch();

  private:
    std::shared_ptr<SettingsStore> defaults_;
};

// Present in the settings exactly while the app runs, so finding it at
// launch means the previous run did not end in an orderly way. An advisory
// lock on a lock file makes one running instance its owner: a second
// instance neither reads nor writes the marker, so it cannot report a crash
// for a run that is still going.
class RunMarker {
  public:
    // Without a lock file the marker is used unguarded.
    explicit RunMarker(AnalyticsPreferences preferences,
                       std::optional<std::filesystem::path> lockFile = defaultLockFile());

    // <analytics data folder>/run.lock.
    static std::optional<std::filesystem::path> defaultLockFile();

    const AnalyticsPreferences& preferences() const { return preferences_; }

    // Takes the lock, stores `now` (seconds since 1970) as the run's start
    // and returns the previous start when one was left behind. While another
    // instance holds the lock it returns nothing and changes nothing.
    std::optional<double> begin(double now);
    // Removes the marker and releases the lock; does nothing while another
    // instance owns the marker.
    void end();

    // Where crash and hang reports of this app are looked for:
    // $XDG_STATE_HOME/Orvo/DiagnosticReports (else under ~/.local/state) and
    // its "Retired" folder.
    static std::vector<std::filesystem::path> defaultReportDirectories();

    // `crash` when a report named "<process>-…" or "<process>_…" ending in
    // ".ips" or ".crash" was modified at or after `since`, else `hang` for
    // such a ".hang" or ".spin" report, else `unknown`.
    static AnalyticsEvent::CrashType crashType(
        double since, std::string_view processName,
        const std::vector<std::filesystem::path>& directories);

  private:
    struct Lock;

    AnalyticsPreferences preferences_;
    std::optional<std::filesystem::path> lockFile_;
    std::shared_ptr<Lock> lock_;
};

}  // namespace OrvoAnalytics
