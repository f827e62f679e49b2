// The retention pass: empties the trash, expires old audio of finished
// meetings and removes audio folders nothing refers to.

#include "OrvoStore/AudioPaths.h"
#include "OrvoStore/OrvoStore.h"

#include <sys/stat.h>

#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace OrvoStore {
namespace {

constexpr double kSecondsPerDay = 86'400;

// Uses lstat, so a link is dated by itself and not by what it points to. The result is in seconds
// since 1970, fraction included.
std::optional<double> modifiedAt(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
}

}  // namespace

OrvoStore::AudioRetentionReport OrvoStore::applyAudioRetention(std::optional<std::int64_t> keepDays,
                                                               bool removeOrphans) {
    const double t = now();
    AudioRetentionReport report;
    // Empties the trash of everything deleted before this moment, whatever its age. It runs before
    // the expiry, whose rows are marked with a later reading of the clock, so those normally stay
    // until the next pass.
    report.purged = purgeDeletedAudio(t);
    // No value, zero or a negative number turns expiry off. With 30 days the cutoff lies 2,592,000
    // seconds back.
    if (keepDays && *keepDays >= 1) {
        const auto expired = expireAudio(t - static_cast<double>(*keepDays) * kSecondsPerDay);
        report.expired = expired.files;
        report.expiredMeetings = expired.meetings;
    }
    if (removeOrphans) report.orphanFolders = removeOrphanAudio(orphanQuietPeriod);
    if (report != AudioRetentionReport{})
        log().info(
            "audio retention: purged {}, expired {} file(s) in {} meeting(s), {} orphan "
            "folder(s)",
            platform::pub(report.purged), platform::pub(report.expired),
            platform::pub(report.expiredMeetings), platform::pub(report.orphanFolders));
    return report;
}

// Expired files are deleted outright and do not pass through Trash. Their rows are marked with an
// empty trash_path, so the next purge drops them without looking for a file.
OrvoStore::ExpiredAudio OrvoStore::expireAudio(double cutoff) {
    struct Row_ {
        std::int64_t id;
        std::string meetingID;
        std::string path;
    };
    // Counts meetings, not files: those old enough to expire but kept because they have no
    // transcript lines.
    std::int64_t kept = 0;
    const auto rows = write([&](Connection& c) {
        // A meeting without transcript lines (recorded while the speech
        // models were missing, say) has its audio as its only record, and
        // its transcript can still be made only from it.
        auto out = c.query(
            "SELECT a.id, a.meeting_id, a.relative_path FROM audio_files a JOIN meetings m ON "
            "m.id = a.meeting_id WHERE a.deleted_at IS NULL AND a.created_at < ? AND m.lifecycle "
            "= ? AND EXISTS (SELECT 1 FROM transcript_lines l WHERE l.meeting_id = a.meeting_id)",
            {cutoff, "finished"}, [](const Row& r) {
                return Row_{r.int_(0), r.text(1), r.text(2)};
            });
        // The conditions have to stay the exact opposite of the query above in the transcript test
        // and equal in all others, or the count no longer matches what was spared.
        c.forEachRow(
            "SELECT COUNT(DISTINCT a.meeting_id) FROM audio_files a JOIN meetings m ON m.id = "
            "a.meeting_id WHERE a.deleted_at IS NULL AND a.created_at < ? AND m.lifecycle = ? AND "
            "NOT EXISTS (SELECT 1 FROM transcript_lines l WHERE l.meeting_id = a.meeting_id)",
            {cutoff, "finished"}, [&](const Row& r) { kept = r.int_(0); });
        const double t = now();
        for (const auto& row : out)
            c.run("UPDATE audio_files SET deleted_at = ?, trash_path = NULL WHERE id = ?",
                  {t, row.id});
        return out;
    });
    std::set<std::string> meetings;
    for (const auto& row : rows) {
        meetings.insert(row.meetingID);
        if (const auto path = audio_paths::contained(audioRoot(), row.path)) {
            removeIgnoringFailure(*path);
        }
    }
    std::vector<StoreChange> changes;
    for (const auto& id : meetings) {
        const auto folder = audio_paths::isPlainComponent(id)
                                ? audio_paths::contained(audioRoot(), id)
                                : std::nullopt;
        if (folder) {
            std::error_code ec;
            // The emptiness check matters because the default remove deletes a folder with all its
            // contents, and newer audio of the same meeting may still be in it.
            const bool empty = fs::is_empty(*folder, ec);
            if (!ec && empty) {
                removeIgnoringFailure(*folder);
            }
        }
        changes.push_back(StoreChange::audio(id));
    }
    notify(changes);
    return ExpiredAudio{static_cast<std::int64_t>(rows.size()),
                        static_cast<std::int64_t>(meetings.size()), kept};
}

std::int64_t OrvoStore::removeOrphanAudio(double quietPeriodSeconds) {
    // Folder names that must stay: the ids of all meetings, and the first folder of each audio
    // path, trashed rows included. They are read before the folder is listed; a meeting begun in
    // between is covered by the quiet period.
    std::set<std::string> known;
    read([&](Connection& c) {
        c.forEachRow("SELECT id FROM meetings", {}, [&](const Row& r) { known.insert(r.text(0)); });
        c.forEachRow("SELECT relative_path FROM audio_files", {}, [&](const Row& r) {
            const std::string path = r.text(0);
            std::size_t start = path.find_first_not_of('/');
            if (start == std::string::npos) return;
            // Takes the first component: "m1/me.m4a" gives "m1", and so does "/m1/me.m4a", where
            // start is 1. Without a further slash the rest of the text is taken.
            known.insert(path.substr(start, path.find('/', start) - start));
        });
    });
    const double cutoff = now() - quietPeriodSeconds;
    std::error_code ec;
    fs::directory_iterator listing(audioRoot(), ec);
    if (ec) return 0;
    // Collected first and removed afterwards, so the listing is not changed while it is being
    // walked. Loose files directly in Audio are not candidates.
    std::vector<fs::path> candidates;
    for (const auto& entry : listing) {
        const std::string name = entry.path().filename().string();
        if (known.contains(name)) continue;
        std::error_code typeError;
        // A link is never followed out of the Audio folder.
        if (!entry.is_directory(typeError) || entry.is_symlink(typeError)) continue;
        candidates.push_back(entry.path());
    }
    std::int64_t removed = 0;
    for (const auto& folder : candidates) {
        // The age is that of the newest item among the folder and its direct entries, because
        // writing to a file does not touch the folder's own time. With a cutoff of 6400, a folder
        // from 5000 holding a file from 7000 stays.
        std::optional<double> newest = modifiedAt(folder);
        std::error_code listError;
        for (const auto& entry : fs::directory_iterator(folder, listError)) {
            if (const auto at = modifiedAt(entry.path()); at && (!newest || *at > *newest))
                newest = at;
        }
        if (newest && *newest >= cutoff) continue;
        try {
            // Called directly rather than through removeIgnoringFailure, so that only folders
            // really removed are counted.
            files_.remove(folder);
            ++removed;
        } catch (const std::exception&) {
        }
    }
    return removed;
}

}  // namespace OrvoStore
