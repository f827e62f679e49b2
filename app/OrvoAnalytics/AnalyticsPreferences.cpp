/*
 * Reads and writes the analytics settings through a shared store and decides at launch whether the
 * previous run ended in order. RunMarker's begin() leaves a start time in the store and end()
 * removes it, so a time found by the next begin() comes from a run that did not reach end(). A
 * file lock held between the two calls keeps a second instance away from that value. The start
 * time can then be passed to crashType(), which searches report folders for the kind of failure.
 */
#include "OrvoAnalytics/AnalyticsPreferences.h"

#include "OrvoAnalytics/AnalyticsPaths.h"
#include "OrvoAnalytics/QueuedEvent.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace OrvoAnalytics {
namespace fs = std::filesystem;
namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// 8-4-4-4-12 hexadecimal digits, either case; lower-cased.
std::optional<std::string> canonicalUUID(std::string_view text) {
    // The length check comes first, so the dash positions 8, 13, 18 and 23 are in range for the
    // loop. Braces or surrounding spaces make the text too long and are refused.
    if (text.size() != 36) return std::nullopt;
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        char& c = result[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return std::nullopt;
        } else {
            if (!isHex(c)) return std::nullopt;
            // Folding case gives one spelling per id: "AB" and "ab" both come out as "ab".
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

const platform::Logger& AnalyticsLog::log() {
    static const platform::Logger& logger = platform::appLogger("analytics");
    return logger;
}

// Preferences

AnalyticsPreferences::AnalyticsPreferences(std::shared_ptr<SettingsStore> defaults)
    : defaults_(std::move(defaults)) {}

bool AnalyticsPreferences::shareDiagnostics() const {
    // A missing value and one of another type, such as the string "false", both fall through to
    // the default.
    const auto value = defaults_->value(consentKey);
    if (value) {
        if (const bool* share = std::get_if<bool>(&*value)) return *share;
    }
    return shareDiagnosticsByDefault;
}

void AnalyticsPreferences::setShareDiagnostics(bool share) {
    defaults_->setValue(consentKey, share);
}

std::optional<std::string> AnalyticsPreferences::installID() const {
    const auto value = defaults_->value(installIDKey);
    if (!value) return std::nullopt;
    const auto* text = std::get_if<std::string>(&*value);
    if (!text) return std::nullopt;
    return canonicalUUID(*text);
}

void AnalyticsPreferences::setInstallID(const std::optional<std::string>& id) {
    if (id) {
        defaults_->setValue(installIDKey, *id);
    } else {
        defaults_->removeValue(installIDKey);
    }
}

// Goes through installID(), so a stored value that is not a UUID counts as absent and is replaced
// by a new id.
std::string AnalyticsPreferences::ensureInstallID() {
    if (auto id = installID()) return *id;
    std::string id = makeUUID();
    defaults_->setValue(installIDKey, id);
    return id;
}

bool AnalyticsPreferences::takeFirstLaunch() {
    const auto value = defaults_->value(launchedKey);
    // The type is tested before std::get, which would throw on a value that is not a boolean. Such
    // a value counts as not launched and is overwritten with true.
    const bool launched = value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
    if (!launched) defaults_->setValue(launchedKey, true);
    return !launched;
}

// Run marker

struct RunMarker::Lock {
    // The state stays unlocked when the marker is used unguarded, so end() can tell that case from
    // heldElsewhere, where it must not touch the marker.
    enum class State { unlocked, owned, heldElsewhere };

    std::mutex mutex;
    State state = State::unlocked;
    int fd = -1;

    // Closes the descriptor but leaves the marker in the settings: dropping a RunMarker without
    // end() looks like a crash to the next begin().
    ~Lock() {
        if (fd >= 0) ::close(fd);
    }

    // Whether this instance may use the marker. A lock file that cannot be
    // made leaves the marker unguarded rather than losing crash detection.
    bool acquire(const fs::path& path) {
        // A repeated begin() must not open the file again: flock treats a second open as a
        // separate holder, so this instance would find itself locked out. The heldElsewhere state
        // does not return early, so a later begin() tries again.
        if (state == State::owned) return true;
        try {
            createOwnerOnlyFolders(path.parent_path());
        } catch (const std::exception&) {
            AnalyticsLog::log().error("analytics run marker lock unavailable; using it unguarded");
            return true;
        }
        // Close-on-exec keeps a launched child program from inheriting the descriptor and holding
        // the lock after this app has quit. O_NOFOLLOW makes the open fail if run.lock is a
        // symbolic link.
        const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file < 0) {
            AnalyticsLog::log().error("analytics run marker lock unavailable; using it unguarded");
            return true;
        }
        // Non-blocking, so a second instance gets its answer at once instead of hanging at launch.
        // The kernel drops the lock when the process dies, while the marker stays in the store;
        // that pair is what a crash leaves behind.
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            // Kept before close(), which may overwrite errno.
            const int err = errno;
            ::close(file);
            if (err == EWOULDBLOCK) {
                state = State::heldElsewhere;
                AnalyticsLog::log().info("analytics run marker owned by another instance");
                return false;
            }
            AnalyticsLog::log().error("analytics run marker lock unavailable; using it unguarded");
            return true;
        }
        fd = file;
        state = State::owned;
        return true;
    }

    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        state = State::unlocked;
    }
};

// Copies of a RunMarker share one Lock, so they count as the same owner and use the same mutex.
RunMarker::RunMarker(AnalyticsPreferences preferences, std::optional<fs::path> lockFile)
    : preferences_(std::move(preferences)),
      lockFile_(std::move(lockFile)),
      lock_(std::make_shared<Lock>()) {}

std::optional<fs::path> RunMarker::defaultLockFile() {
    const auto folder = analyticsDataFolder();
    if (!folder) return std::nullopt;
    return *folder / "run.lock";
}

// The old start is read before the new one replaces it. Calling this twice without end() returns
// the current run's own start, which would read as a crash.
std::optional<double> RunMarker::begin(double now) {
    std::lock_guard guard(lock_->mutex);
    if (lockFile_ && !lock_->acquire(*lockFile_)) return std::nullopt;
    const auto& defaults = preferences_.defaults();
    std::optional<double> previous;
    if (const auto value = defaults->value(AnalyticsPreferences::runMarkerKey)) {
        if (const double* seconds = std::get_if<double>(&*value)) {
            // A start held as an integer is accepted too: 1700000000 becomes 1700000000.0. A value
            // of another type gives no previous start and is overwritten below.
            previous = *seconds;
        } else if (const auto* whole = std::get_if<std::int64_t>(&*value)) {
            previous = static_cast<double>(*whole);
        }
    }
    defaults->setValue(AnalyticsPreferences::runMarkerKey, now);
    return previous;
}

void RunMarker::end() {
    std::lock_guard guard(lock_->mutex);
    if (lockFile_ && lock_->state == Lock::State::heldElsewhere) return;
    // The marker goes before the lock. In the other order, a new instance could take the lock and
    // store its start, only for this line to delete it.
    preferences_.defaults()->removeValue(AnalyticsPreferences::runMarkerKey);
    lock_->release();
}

std::vector<fs::path> RunMarker::defaultReportDirectories() {
    fs::path state;
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (stateHome && fs::path(stateHome).is_absolute()) {
        state = stateHome;
    } else if (home && fs::path(home).is_absolute()) {
        state = fs::path(home) / ".local" / "state";
    } else {
        return {};
    }
    const fs::path reports = state / "Orvo" / "DiagnosticReports";
    return {reports, reports / "Retired"};
}

AnalyticsEvent::CrashType RunMarker::crashType(double since, std::string_view processName,
                                               const std::vector<fs::path>& directories) {
    using CrashType = AnalyticsEvent::CrashType;
    CrashType result = CrashType::unknown;
    // The separator belongs to the prefix, so for "Orvo" a file "Orvo-1.ips" matches and
    // "OrvoHelper-1.ips" does not.
    const std::string hyphen = std::string(processName) + "-";
    const std::string underscore = std::string(processName) + "_";
    for (const auto& directory : directories) {
        std::error_code ec;
        fs::directory_iterator it(directory, ec);
        // A folder that is absent or unreadable is skipped, and the others are still searched.
        if (ec) continue;
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(hyphen, 0) != 0 && name.rfind(underscore, 0) != 0) continue;
            struct stat st {};
            if (::stat(it->path().c_str(), &st) != 0) continue;
            // Nanoseconds are kept so that a report written in the same second as the start
            // compares correctly: with a start of 1000.5, one from 1000.2 is too old and one from
            // 1000.7 counts.
            const double modified = static_cast<double>(st.st_mtim.tv_sec) +
                                    static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
            if (modified < since) continue;
            if (endsWith(name, ".ips") || endsWith(name, ".crash")) return CrashType::crash;
            // A hang is remembered while the search goes on, because a crash report found later,
            // even in another folder, outranks it.
            if (endsWith(name, ".hang") || endsWith(name, ".spin")) result = CrashType::hang;
        }
    }
    return result;
}

}  // namespace OrvoAnalytics
