// The audio files of each meeting: their rows, the store's own trash with
// undo, and the purge of that trash.

#include "OrvoStore/AudioAvailability.h"
#include "OrvoStore/AudioPaths.h"
#include "OrvoStore/LibraryDrive.h"
#include "OrvoStore/OrvoStore.h"

#include "Files/Files.h"
#include "Media/AudioFileReader.h"

#include <cerrno>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace OrvoStore {

using OrvoUI::Model::AudioDeletion;

namespace {

// audioRow reads these columns by position, so a change in their order has to be made there as
// well. audioFilesOfFinishedMeetings spells out the same seven with a table prefix and puts
// meeting_id after them, at index 7.
constexpr const char* kAudioColumns =
    "id, track, relative_path, byte_size, duration_seconds, created_at, deleted_at";

// Takes the meeting id from the caller because kAudioColumns does not select it. A track text
// other than "me" is read as Track::others, without an error for an unknown value.
AudioFileRecord audioRow(const Row& r, const std::string& meetingID) {
    return AudioFileRecord{
        r.int_(0),    meetingID,          r.text(1) == "me" ? Track::me : Track::others,
        r.text(2),    r.int_(3),          r.double_(4),
        r.double_(5), r.optionalDouble(6)};
}

// A size that cannot be read comes back as 0, the same as an empty file. Callers that need to tell
// the two apart look for the file first, as syncAudio and refreshAudio do.
std::int64_t sizeOnDisk(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

// False both when the file is not there and when it could not be looked at. Where that difference
// decides whether a row is dropped, syncAudio asks audioAvailability instead.
bool existsOnDisk(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

// Seconds of audio the container declares, when it can be opened.
std::optional<double> declaredDuration(const fs::path& file) {
    try {
        platform::media::AudioFileReader reader(file);
        const auto frames = reader.declaredFrameCount();
        // The rate is checked before it is divided by. 480,000 frames at 48,000 per second give 10
        // seconds.
        if (!frames || reader.sampleRate() <= 0) return std::nullopt;
        return static_cast<double>(*frames) / reader.sampleRate();
    } catch (const std::exception&) {
        // A file that cannot be opened is no failure for the caller: refreshAudio then keeps the
        // duration its row already has.
        return std::nullopt;
    }
}

}  // namespace

// File operations

OrvoStore::FileOperations OrvoStore::defaultFileOperations() {
    // These use the throwing forms of the std::filesystem calls on purpose: deleteAudio and
    // undoDeleteAudio learn of a failed move only through an exception. A rename does not cross
    // file systems, so moving between Audio and Trash needs both on the same volume.
    return FileOperations{
        [](const fs::path& from, const fs::path& to) { fs::rename(from, to); },
        [](const fs::path& path) { fs::remove_all(path); },
        [](const fs::path& path) { platform::files::ensureOwnerOnlyDirectory(path); },
    };
}

// Replaces all three operations at once. A replacement has to report failure by throwing something
// derived from std::exception, since moveBack and removeIgnoringFailure catch nothing else.
void OrvoStore::setFileOperations(FileOperations operations) {
    files_ = std::move(operations);
}

// For removals that must not stop the work around them, such as clearing a stale trash copy or
// deleting files whose rows are already dealt with. What cannot be removed stays on disk.
void OrvoStore::removeIgnoringFailure(const fs::path& path) {
    try {
        files_.remove(path);
    } catch (const std::exception&) {
    }
}

// Trash repeats the layout of Audio, with one folder per meeting id. This is called once files
// have left that folder, by an undo or a purge.
void OrvoStore::removeEmptyTrashFolder(const std::string& meetingID) {
    if (!audio_paths::isPlainComponent(meetingID)) return;
    const fs::path trashRoot = root() / "Trash";
    std::error_code ec;
    // Only the folder itself: a link there is left alone, wherever it leads.
    if (!fs::is_directory(fs::symlink_status(trashRoot / meetingID, ec))) return;
    const auto folder = audio_paths::contained(trashRoot, meetingID);
    if (!folder) return;
    // Removing a folder fails unless it is empty, so a file trashed
    // meanwhile, or one no row names, keeps it.
    fs::remove(*folder, ec);
}

// Each pair is (where the file was, where it went), so the move runs from second to first. The
// latest move is undone first, and one that fails does not keep the others from being tried.
void OrvoStore::moveBack(const std::vector<std::pair<fs::path, fs::path>>& moved) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        try {
            files_.move(it->second, it->first);
        } catch (const std::exception&) {
        }
    }
}

// Paths

fs::path OrvoStore::audioDirectory(const std::string& meetingID) {
    // The id becomes a single folder name below Audio, so ".." or "a/b" is refused before anything
    // on disk is looked at or made.
    if (!audio_paths::isPlainComponent(meetingID)) throw StoreError::audioOutsideStore();
    // The Audio folder is laid out with the library. Gone while the database
    // is gone from beside it too, it was on a drive that is not mounted now
    // (its empty mount point left), and making it again would put the
    // recording on whatever is at its place; gone from beside the database,
    // it was removed, and is made again as at the library's first open.
    std::error_code looked;
    // fs::status follows links, so an Audio folder that is a link to a folder is accepted.
    const fs::file_status status = fs::status(audioRoot(), looked);
    if (!fs::is_directory(status)) {
        // A missing path may be reported with or without ENOENT, so both count as absent. The
        // not_found type also covers ENOTDIR, where something above the folder is not a folder;
        // that is not absence, and goes to the unavailable branch with its own errno.
        const bool absent =
            status.type() == fs::file_type::not_found && (!looked || looked.value() == ENOENT);
        std::error_code unused;
        if (absent && fs::exists(databaseURL(), unused)) {
            files_.makeFolder(audioRoot());
            protect(audioRoot());
        } else if (absent || looked) {
            // A plain "not there" is reported as ENODEV, because at this point the database is
            // missing too. Another errno, EACCES for example, is passed on unchanged.
            const int why = looked && looked.value() != ENOENT ? looked.value() : ENODEV;
            throw LibraryDrive::unavailable(
                "the library's Audio folder is not there: " +
                    std::error_code(why, std::generic_category()).message(),
                audioRoot(), why);
        } else {
            throw platform::files::FileError("the library's Audio folder is not a folder",
                                             audioRoot(), ENOTDIR,
                                             "The library's Audio folder can't be written to.");
        }
    }
    const fs::path folder = audioRoot() / meetingID;
    files_.makeFolder(folder);
    protect(folder);
    return folder;
}

// Nothing is returned both for a file outside Audio and for a path that could not be resolved.
// registeredAudioPath is the variant that tells the two apart, by throwing a different error for
// each.
std::optional<std::string> OrvoStore::relativeAudioPath(const fs::path& file) const {
    return audio_paths::relativeInside(audioRoot(), file);
}

// Rows store the path below Audio, so "Audio/m1/me.m4a" becomes "m1/me.m4a" and still fits after
// the library folder has moved. The file does not have to exist.
std::string OrvoStore::registeredAudioPath(const fs::path& file) const {
    std::error_code unresolved;
    auto relative = audio_paths::relativeInside(audioRoot(), file, &unresolved);
    if (relative) return *std::move(relative);
    // A path that cannot be looked at is not known to be outside: its drive
    // may be gone. Told as what it is, errno and all.
    if (unresolved)
        throw platform::files::FileError("cannot resolve the audio file: " + unresolved.message(),
                                         file, unresolved.value(),
                                         "The audio file could not be read.");
    throw StoreError::audioOutsideStore();
}

// A plain join that resolves no links and does not look at the disk. The methods here that move or
// remove files go through audio_paths::contained instead.
fs::path OrvoStore::audioURL(const AudioFileRecord& record) const {
    return audioRoot() / record.relativePath;
}

// Rows

AudioFileRecord OrvoStore::registerAudio(const std::string& meetingID, Track track,
                                         const fs::path& file, std::optional<std::int64_t> byteSize,
                                         double durationSeconds) {
    // Comes first because it throws for a file outside Audio, before permissions are changed or a
    // row is written.
    const auto relative = registeredAudioPath(file);
    // A size given by the caller wins, even 0; the disk is asked only when none was given.
    const std::int64_t size = byteSize ? *byteSize : sizeOnDisk(file);
    if (existsOnDisk(file)) protect(file);
    const double t = now();
    const auto id = write([&](Connection& c) {
        c.run(
            "INSERT INTO audio_files (meeting_id, track, relative_path, byte_size, "
            "duration_seconds, created_at) VALUES (?, ?, ?, ?, ?, ?)",
            {meetingID, std::string(rawValue(track)), relative, size, durationSeconds, t});
        return c.lastInsertRowID();
    });
    // Sent after write has returned, so that a listener reading the rows in response does not run
    // inside the write.
    notify({StoreChange::audio(meetingID)});
    return AudioFileRecord{id, meetingID, track, relative, size, durationSeconds, t, std::nullopt};
}

// Brings the row of one file in line with the disk: it is updated, inserted or deleted as needed.
// The result is empty when the row is in the trash, or when the file is gone and the meeting is
// not being recorded. An unknown meeting throws.
std::optional<AudioFileRecord> OrvoStore::syncAudio(const std::string& meetingID, Track track,
                                                    const fs::path& file, double durationSeconds) {
    const auto relative = registeredAudioPath(file);
    // The disk is looked at before the write begins, so a slow drive does not hold up the
    // database. All decisions below rest on this one look.
    const AudioAvailability reach = audioAvailability(audioRoot(), file);
    const bool exists = reach == AudioAvailability::onDisk;
    const std::int64_t size = exists ? sizeOnDisk(file) : 0;
    if (exists) protect(file);
    const double t = now();
    auto result = write([&](Connection& c) -> std::optional<AudioFileRecord> {
        const auto lifecycle = c.query("SELECT lifecycle FROM meetings WHERE id = ?", {meetingID},
                                       [](const Row& r) { return r.text(0); });
        if (lifecycle.empty()) throw StoreError::notFound("meeting");
        // A file out of reach (its library moved away, its drive unmounted
        // as the recording ended) is not known to be gone: its row stays.
        const bool kept = reach != AudioAvailability::gone || lifecycle.front() == "recording";
        const auto rows =
            c.query(std::string("SELECT ") + kAudioColumns +
                        " FROM audio_files WHERE meeting_id = ? AND relative_path "
                        "= ? ORDER BY id LIMIT 1",
                    {meetingID, relative}, [&](const Row& r) { return audioRow(r, meetingID); });
        if (!rows.empty()) {
            AudioFileRecord row = rows.front();
            // Deleted audio stays deleted: a sync arriving late must not bring back a row that
            // undoDeleteAudio or purgeDeletedAudio will deal with.
            if (row.deletedAt) return std::nullopt;
            // Only reached with the file surely gone and the meeting no longer recording, so the
            // row has nothing left to describe.
            if (!kept) {
                c.run("DELETE FROM audio_files WHERE id = ?", {row.id});
                return std::nullopt;
            }
            // The size of a file out of reach is not known: the one stored
            // stays until the file is measured again.
            const std::int64_t byteSize =
                reach == AudioAvailability::unreachable ? row.byteSize : size;
            // With 5,000,000 bytes stored, an unreachable file keeps 5,000,000, while one that is
            // gone during a recording is written as 0. Track and duration come from the caller and
            // are updated in both cases.
            c.run(
                "UPDATE audio_files SET track = ?, byte_size = ?, duration_seconds = ? WHERE id = "
                "?",
                {std::string(rawValue(track)), byteSize, durationSeconds, row.id});
            row.track = track;
            row.byteSize = byteSize;
            row.durationSeconds = durationSeconds;
            return row;
        }
        if (!kept) return std::nullopt;
        // A file that is out of reach, or not there yet during a recording, also gets its row
        // here, with a size of 0. A later syncAudio or refreshAudio that finds the file stores the
        // real size.
        c.run(
            "INSERT INTO audio_files (meeting_id, track, relative_path, byte_size, "
            "duration_seconds, created_at) VALUES (?, ?, ?, ?, ?, ?)",
            {meetingID, std::string(rawValue(track)), relative, size, durationSeconds, t});
        return AudioFileRecord{c.lastInsertRowID(), meetingID, track,       relative, size,
                               durationSeconds,     t,         std::nullopt};
    });
    notify({StoreChange::audio(meetingID)});
    return result;
}

// Measures all files first and writes the results together, so that opening containers, which can
// be slow, does not happen inside the write.
std::vector<AudioFileRecord> OrvoStore::refreshAudio(const std::string& meetingID) {
    struct Measured {
        std::int64_t id;
        std::int64_t size;
        double duration;
    };
    std::vector<Measured> measured;
    for (const auto& row : audioFiles(meetingID, false)) {
        const auto path = audio_paths::contained(audioRoot(), row.relativePath);
        // A file that is not found keeps its row and the stored values; this method never deletes
        // a row.
        if (!path || !existsOnDisk(*path)) continue;
        protect(*path);
        measured.push_back(
            {row.id, sizeOnDisk(*path), declaredDuration(*path).value_or(row.durationSeconds)});
    }
    if (!measured.empty()) {
        write([&](Connection& c) {
            for (const auto& m : measured)
                c.run("UPDATE audio_files SET byte_size = ?, duration_seconds = ? WHERE id = ?",
                      {m.size, m.duration, m.id});
        });
        notify({StoreChange::audio(meetingID)});
    }
    // Read again rather than built from the measurements, so that rows skipped above are returned
    // too.
    return audioFiles(meetingID, false);
}

// With includeDeleted the result also holds the rows expireAudio marked, whose files are already
// removed and not in the trash, until a purge drops them.
std::vector<AudioFileRecord> OrvoStore::audioFiles(const std::string& meetingID,
                                                   bool includeDeleted) {
    return read([&](Connection& c) {
        return c.query(includeDeleted ? std::string("SELECT ") + kAudioColumns +
                                            " FROM audio_files WHERE meeting_id = ? ORDER BY id"
                                      : std::string("SELECT ") + kAudioColumns +
                                            " FROM audio_files WHERE meeting_id = ? AND "
                                            "deleted_at IS NULL ORDER BY id",
                       {meetingID}, [&](const Row& r) { return audioRow(r, meetingID); });
    });
}

std::vector<AudioFileRecord> OrvoStore::audioFilesOfFinishedMeetings() {
    return read([&](Connection& c) {
        // Columns 0 to 6 have to keep the order of kAudioColumns for audioRow. The meeting id is
        // read from column 7 because the rows belong to different meetings.
        return c.query(
            "SELECT a.id, a.track, a.relative_path, a.byte_size, a.duration_seconds, a.created_at, "
            "a.deleted_at, a.meeting_id FROM audio_files a JOIN meetings m ON m.id = a.meeting_id "
            "WHERE a.deleted_at IS NULL AND m.lifecycle = ? ORDER BY a.id",
            {std::string("finished")}, [&](const Row& r) { return audioRow(r, r.text(7)); });
    });
}

// Counts rows, not files: a recording whose drive is away still counts as audio, and trashed rows
// do not.
bool OrvoStore::hasAudio(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.scalarInt(
                   "SELECT count(*) FROM audio_files WHERE meeting_id = ? AND deleted_at IS NULL",
                   {meetingID}) > 0;
    });
}

// Trash

AudioDeletion OrvoStore::deleteAudio(const std::string& meetingID) {
    const fs::path trashRoot = root() / "Trash";
    // The files are moved inside the write, so that rows and files change together. If the second
    // of two moves throws, the first file is moved back and the exception leaves the callback,
    // which undoes the row updates.
    auto deletion = write([&](Connection& c) {
        const double t = now();
        AudioDeletion out{meetingID, {}, t};
        struct Live {
            std::int64_t id;
            std::string path;
        };
        const auto rows = c.query(
            "SELECT id, relative_path FROM audio_files WHERE meeting_id = ? AND "
            "deleted_at IS NULL",
            {meetingID}, [](const Row& r) {
                return Live{r.int_(0), r.text(1)};
            });
        std::vector<std::pair<fs::path, fs::path>> moved;
        try {
            for (const auto& row : rows) {
                const auto source = audio_paths::contained(audioRoot(), row.path);
                const auto target = audio_paths::contained(trashRoot, row.path);
                // A skipped row stays live and its id is not handed out, so an undo will not touch
                // it either.
                if (!source || !target) {
                    log().error("audio row {} skipped: its path leaves the library",
                                platform::pub(row.id));
                    continue;
                }
                // Stays empty when there was no file to move. The row is still marked deleted, and
                // undoDeleteAudio then restores only the row.
                std::optional<std::string> trashPath;
                if (existsOnDisk(*source)) {
                    // The relative path is kept in the trash, so "m1/me.m4a" goes to
                    // "Trash/m1/me.m4a" and its meeting folder may have to be made first.
                    files_.makeFolder(target->parent_path());
                    // A stale copy of an earlier deletion is replaced.
                    removeIgnoringFailure(*target);
                    files_.move(*source, *target);
                    // Noted only after the move succeeded, so that moveBack handles just the files
                    // that really left their place.
                    moved.emplace_back(*source, *target);
                    trashPath = row.path;
                }
                c.run("UPDATE audio_files SET deleted_at = ?, trash_path = ? WHERE id = ?",
                      {t, trashPath, row.id});
                out.fileIDs.push_back(row.id);
            }
        } catch (...) {
            // The rows roll back, so the files return to where they say.
            moveBack(moved);
            throw;
        }
        return out;
    });
    log().info("audio deleted: {} file(s)",
               platform::pub(static_cast<std::int64_t>(deletion.fileIDs.size())));
    notify({StoreChange::audio(meetingID)});
    return deletion;
}

void OrvoStore::undoDeleteAudio(const AudioDeletion& deletion) {
    const fs::path trashRoot = root() / "Trash";
    // The mirror of deleteAudio, with the same pairing of file moves and row updates: one failed
    // move sends the files restored so far back to the trash and leaves all the rows deleted.
    write([&](Connection& c) {
        std::vector<std::pair<fs::path, fs::path>> restored;
        try {
            for (const auto id : deletion.fileIDs) {
                struct Trashed {
                    std::string path;
                    std::optional<std::string> trash;
                };
                const auto rows = c.query(
                    "SELECT relative_path, trash_path FROM audio_files WHERE id = ? AND "
                    "deleted_at IS NOT NULL",
                    {id}, [](const Row& r) {
                        return Trashed{r.text(0), r.optionalText(1)};
                    });
                // The row was purged or restored in the meantime. Such ids are passed over, so
                // running the same undo twice changes nothing the second time.
                if (rows.empty()) continue;
                if (rows.front().trash) {
                    const auto source = audio_paths::contained(trashRoot, *rows.front().trash);
                    const auto target = audio_paths::contained(audioRoot(), rows.front().path);
                    if (!source || !target) {
                        log().error("audio row {} skipped: its path leaves the library",
                                    platform::pub(id));
                        continue;
                    }
                    files_.makeFolder(target->parent_path());
                    // The trashed file has to be there still: with the default operations a
                    // missing one throws, and the whole undo is taken back.
                    files_.move(*source, *target);
                    restored.emplace_back(*source, *target);
                }
                c.run("UPDATE audio_files SET deleted_at = NULL, trash_path = NULL WHERE id = ?",
                      {id});
            }
        } catch (...) {
            // The rows stay trashed, so their files go back to the trash.
            moveBack(restored);
            throw;
        }
    });
    // Waits until the write is done, because a failed undo moves its files back into this folder.
    removeEmptyTrashFolder(deletion.meetingID);
    notify({StoreChange::audio(deletion.meetingID)});
}

// Drops the rows first and the files after. A removal that fails then leaves a stray file in
// Trash, whereas the other order could leave a row naming a file that no longer exists.
std::int64_t OrvoStore::purgeDeletedAudio(double cutoff) {
    struct Purged {
        std::int64_t id;
        std::string meetingID;
        std::optional<std::string> trash;
    };
    const auto purged = write([&](Connection& c) {
        // The comparison is strict: with a cutoff of 1000, a row deleted at 999.5 goes and one
        // deleted at exactly 1000 stays.
        auto rows = c.query(
            "SELECT id, meeting_id, trash_path FROM audio_files WHERE deleted_at IS NOT NULL AND "
            "deleted_at < ?",
            {cutoff}, [](const Row& r) {
                return Purged{r.int_(0), r.text(1), r.optionalText(2)};
            });
        for (const auto& row : rows) c.run("DELETE FROM audio_files WHERE id = ?", {row.id});
        return rows;
    });
    const fs::path trashRoot = root() / "Trash";
    std::set<std::string> meetings;
    for (const auto& row : purged) {
        meetings.insert(row.meetingID);
        // These rows never had a file in the trash: it was missing at deletion, or expireAudio
        // removed it directly.
        if (!row.trash) continue;
        if (const auto path = audio_paths::contained(trashRoot, *row.trash)) {
            removeIgnoringFailure(*path);
        }
    }
    // Runs after all files are removed, since a folder is only dropped once it is empty. The set
    // gives one attempt and one change per meeting, however many files it had.
    for (const auto& id : meetings) removeEmptyTrashFolder(id);
    std::vector<StoreChange> changes;
    for (const auto& id : meetings) changes.push_back(StoreChange::audio(id));
    notify(changes);
    return static_cast<std::int64_t>(purged.size());
}

}  // namespace OrvoStore
