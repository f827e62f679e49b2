/*
 * Exercises the life of a meeting's audio on a real folder: registering, syncing, measuring,
 * moving to the trash and back, purging, ageing out and clearing orphan folders. The fixture
 * writes files below Audio, registers them for meeting "m", and the tests then compare database
 * rows, files on disk and announced changes. Reading announced() also empties it, so a bare call
 * drops what the setup caused. Time comes from the fixture's clock, which the tests set by hand
 * before the calls that depend on it.
 */
#include "OrvoStore/OrvoStore.h"

#include "FileMode.h"
#include "Files/Files.h"
#include "StoreFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

namespace fs = std::filesystem;

namespace OrvoStore {
namespace {

using test::modeOf;

// The stream is a temporary, so it is closed and its bytes are written out before the function
// returns. The default content is four bytes long, which is the size the tests expect for such
// files.
void writeFile(const fs::path& path, const std::string& bytes = "abcd") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads unformatted, so whitespace is kept; a file that can't be opened gives an empty string.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets access and modification time to whole seconds, dropping any fraction, and acts on a link
// itself rather than its target. It returns void because ASSERT_EQ needs that; a failure leaves
// only this helper, not the calling test.
void setModified(const fs::path& path, double seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class AudioFiles : public test::OneMeetingTest {
  protected:
    fs::path audio(const std::string& relative) { return root / "Audio" / relative; }
    fs::path trash(const std::string& relative) { return root / "Trash" / relative; }

    // Passes no size, so the store has to measure the file itself: four bytes. The length of 2.5
    // seconds is made up and taken as given.
    AudioFileRecord add(const std::string& relative, Track track = Track::me) {
        writeFile(audio(relative));
        return store->registerAudio("m", track, audio(relative), std::nullopt, 2.5);
    }

    // The two columns a deletion changes. The time is reduced to set or not set, and an empty
    // trash path on a deleted row means no file went to the trash for it.
    struct RowState {
        bool deleted;
        std::optional<std::string> trash;
        bool operator==(const RowState&) const = default;
    };
    // Reads the row by id whether deleted or not, which audioFiles("m", false) would not do. A
    // purged row makes at(0) throw.
    RowState state(std::int64_t id) {
        return store->read([&](Connection& c) {
            return c
                .query("SELECT deleted_at IS NOT NULL, trash_path FROM audio_files WHERE id = ?",
                       {id},
                       [](const Row& r) {
                           return RowState{r.int_(0) != 0, r.optionalText(1)};
                       })
                .at(0);
        });
    }

    // The `failAt`-th move (1-based) fails.
    void failMove(int failAt) {
        // Starts from the default operations so that only the move is replaced and the rest still
        // work on the real disk.
        auto files = OrvoStore::defaultFileOperations();
        auto real = files.move;
        files.move = [this, failAt, real](const fs::path& from, const fs::path& to) {
            // The count goes on after the failure, so just one move fails and the later ones, such
            // as those that put files back, reach the disk.
            if (++moves == failAt && failing) throw fs::filesystem_error("injected", from, to, {});
            real(from, to);
        };
        store->setFileOperations(files);
    }
    // Counts moves since failMove was called, including those that undo earlier ones.
    int moves = 0;
    // Lets a test turn the failure off without installing the operations again.
    bool failing = true;
};

TEST_F(AudioFiles, RelativePathsStayStrictlyInsideTheAudioFolder) {
    const auto outside = root.parent_path() / (root.filename().string() + "-outside");
    fs::create_directories(outside);
    // The link lies inside Audio by its spelling but leads out of the library, so comparing path
    // text alone would accept it.
    fs::create_directory_symlink(outside, root / "Audio" / "leak");
    struct Case {
        fs::path file;
        std::optional<std::string> relative;
    };
    // Dots are resolved before the check: m/./x/../me.m4a becomes m/me.m4a. The Audio folder
    // itself has no relative path, and AudioX shows that sharing the first letters of a name is
    // not enough.
    const std::vector<Case> cases = {
        {root / "Audio" / "m" / "me.m4a", "m/me.m4a"},
        {root / "Audio" / "m" / "." / "x" / ".." / "me.m4a", "m/me.m4a"},
        {root / "Audio", std::nullopt},
        {root / "Audio" / "", std::nullopt},
        {root / "Audio" / "m" / ".." / "..", std::nullopt},
        {root / "Audio" / ".." / "orvo.sqlite", std::nullopt},
        {root / "Audio" / "leak" / "me.m4a", std::nullopt},
        {root / "AudioX" / "me.m4a", std::nullopt},
        {root / "Trash" / "m" / "me.m4a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(store->relativeAudioPath(c.file), c.relative) << c.file;
    EXPECT_THROW(store->registerAudio("m", Track::me, root / "Audio" / "leak" / "x", 1, 1),
                 StoreError);
    EXPECT_THROW(store->syncAudio("m", Track::me, root / "Audio", 1), StoreError);
    // A meeting ID becomes a single folder name, so an empty one, the two dot names and one with a
    // slash are refused.
    for (const std::string id : {"", ".", "..", "a/b"})
        EXPECT_THROW(store->audioDirectory(id), StoreError) << id;
    // The refused calls must leave neither a row nor an announcement behind.
    EXPECT_TRUE(announced().empty());
    EXPECT_EQ(count("SELECT count(*) FROM audio_files"), 0);

    // A library reached through a link still has its files inside.
    const auto real = root.parent_path() / (root.filename().string() + "-real");
    const auto link = root.parent_path() / (root.filename().string() + "-link");
    // Clears what an interrupted earlier run may have left at the same names.
    fs::remove_all(real);
    fs::remove(link);
    fs::create_directories(real);
    fs::create_directory_symlink(real, link);
    {
        // The inner block closes this second store before its folder is deleted below.
        OrvoStore viaLink(link / "lib", [] { return 5.0; });
        EXPECT_EQ(viaLink.relativeAudioPath(link / "lib" / "Audio" / "m" / "a.wav"), "m/a.wav");
        // The library was opened through the link, yet the same file named by its real location
        // gives the same relative path.
        EXPECT_EQ(viaLink.relativeAudioPath(real / "lib" / "Audio" / "m" / "a.wav"), "m/a.wav");
        EXPECT_EQ(viaLink.relativeAudioPath(root / "Audio" / "m" / "a.wav"), std::nullopt);
    }
    fs::remove(link);
    fs::remove_all(real);
    fs::remove_all(outside);
}

TEST_F(AudioFiles, APathThatCannotBeResolvedIsNotCalledOutsideTheLibrary) {
    // A loop of links fails the look at the path itself, as a drive gone
    // from under the library does.
    fs::create_directories(root / "Audio" / "m");
    // The target is relative, so the link points at itself and resolving anything below it ends in
    // ELOOP.
    fs::create_symlink("loop", root / "Audio" / "m" / "loop");
    const struct {
        fs::path file;
        int errnoValue;  // 0: refused as outside the Audio folder
    } cases[] = {
        {root / "Audio" / "m" / "loop" / "me.m4a", ELOOP},
        {root / "Trash" / "m" / "me.m4a", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        // Both entry points must tell the two failures apart in the same way.
        for (const bool sync : {false, true}) {
            try {
                if (sync)
                    store->syncAudio("m", Track::me, c.file, 1);
                else
                    store->registerAudio("m", Track::me, c.file, 1, 1);
                ADD_FAILURE() << "registered";
            } catch (const platform::files::FileError& error) {
                // For the outside case the table holds 0, so an error of the file system's kind
                // fails here. The path reported is the one passed in, not one partly resolved.
                EXPECT_EQ(error.errnoValue(), c.errnoValue);
                EXPECT_EQ(error.path(), c.file);
            } catch (const StoreError& error) {
                // Only the path in Trash may end here; the loop must not be reported as outside
                // the store.
                EXPECT_EQ(c.errnoValue, 0);
                EXPECT_EQ(error.kind(), StoreError::Kind::audioOutsideStore);
            }
        }
    }
    EXPECT_TRUE(announced().empty());
    EXPECT_EQ(count("SELECT count(*) FROM audio_files"), 0);
}

TEST_F(AudioFiles, FoldersAndFilesAreOwnerOnly) {
    const auto folder = store->audioDirectory("m");
    EXPECT_EQ(folder, root / "Audio" / "m");
    EXPECT_EQ(modeOf(folder), 0700u);
    writeFile(folder / "me.wav");
    ::chmod((folder / "me.wav").c_str(), 0644);
    // The file was opened to 0644 just before, so 0600 afterwards comes from registering it and
    // not from the umask.
    store->registerAudio("m", Track::me, folder / "me.wav", std::nullopt, 1);
    EXPECT_EQ(modeOf(folder / "me.wav"), 0600u);
}

// The library's Audio folder gone since it was laid out (its drive
// unmounted under the open library, leaving the mount point without it) is
// not made again for a recording: what it would hold would land on
// whatever is at its place. The library's own folder stays as it is.
// A drive unmounted under the open library leaves its empty mount point:
// no Audio folder and no database beside it. A recording's folder is not
// made there; an Audio folder removed from beside the database is made
// again, and something else at its place is not taken for a folder.
TEST_F(AudioFiles, AMeetingsFolderIsMadeOnlyWhereTheLibraryIs) {
    // What stands at the Audio path, and whether the database is still beside it, when the
    // meeting's folder is asked for.
    enum class AtAudio { removed, removedWithTheDatabase, aFile };
    struct Case {
        const char* name;
        AtAudio audio;
        std::optional<std::string> reason;  // none: the folder is made
        const char* told;
    };
    // A file in the way gives no reason either, although no folder is made; there only the text
    // shown to the user tells the failure apart.
    const Case cases[] = {
        {"removed beside the database", AtAudio::removed, std::nullopt, ""},
        {"gone with the database", AtAudio::removedWithTheDatabase, "the drive is not available",
         "The library's drive is not available."},
        {"a file at its place", AtAudio::aFile, std::nullopt,
         "The library's Audio folder can't be written to."},
    };
    const fs::path database = root / "orvo.sqlite";
    // Beside the library rather than inside it, and on the same file system, so a plain rename can
    // move the database out and back.
    const fs::path away = root.parent_path() / (root.filename().string() + "-database-away");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fs::remove_all(root / "Audio");
        if (test.audio == AtAudio::aFile) platform::files::writeAtomically(root / "Audio", "x");
        // The store keeps its database open across the rename, so only the missing name tells it
        // that the library is gone.
        if (test.audio == AtAudio::removedWithTheDatabase) fs::rename(database, away);
        std::optional<fs::path> made;
        std::string told;
        std::optional<std::string> reason;
        try {
            // Stays unset when the call throws, which is how the checks below see that no folder
            // was made.
            made = store->audioDirectory("m");
        } catch (const platform::files::FileError& error) {
            told = error.userDescription();
            reason = platform::files::failureReason(error);
        }
        // Put back before the checks, so that the next case and the fixture find the database at
        // its place again.
        if (test.audio == AtAudio::removedWithTheDatabase) fs::rename(away, database);
        if (test.audio == AtAudio::removed) {
            EXPECT_EQ(made, root / "Audio" / "m");
            EXPECT_TRUE(fs::is_directory(root / "Audio" / "m"));
        } else {
            EXPECT_EQ(made, std::nullopt);
            EXPECT_EQ(told, test.told);
            EXPECT_EQ(reason, test.reason);
            // The refused call must not have created Audio on its way to the meeting's folder.
            EXPECT_FALSE(fs::is_directory(root / "Audio"));
        }
        // Replaces whatever the case left, a file included, by an empty folder. The same store
        // must then work again, so an earlier failure is not remembered.
        fs::remove_all(root / "Audio");
        fs::create_directory(root / "Audio");
        // Back at its place, it is used again.
        EXPECT_EQ(store->audioDirectory("m"), root / "Audio" / "m");
    }
}

TEST_F(AudioFiles, RegisterListAndHasAudio) {
    clock = 42;
    const auto first = add("m/me.wav");
    // The size of 4 was measured, as none was given, and 42 is the clock at registration.
    EXPECT_EQ(first,
              (AudioFileRecord{first.id, "m", Track::me, "m/me.wav", 4, 2.5, 42, std::nullopt}));
    EXPECT_EQ(announced(), std::vector{StoreChange::audio("m")});
    // The file does not exist; registering accepts that and keeps the given size of 99.
    const auto second = store->registerAudio("m", Track::others, audio("m/gone.wav"), 99, 1);
    EXPECT_EQ(second.byteSize, 99);
    EXPECT_EQ(store->audioFiles("m", false), (std::vector{first, second}));
    EXPECT_TRUE(store->hasAudio("m"));
    EXPECT_FALSE(store->hasAudio("other"));
    // A stored track of 'system' is read as others, so rows holding that word stay usable.
    exec("UPDATE audio_files SET track = 'system' WHERE id = ?", {second.id});
    EXPECT_EQ(store->audioFiles("m", false)[1].track, Track::others);
    EXPECT_THROW(store->registerAudio("ghost", Track::me, audio("ghost/a.wav"), 1, 1), StoreError);
}

TEST_F(AudioFiles, SyncFollowsTheDiskAndTheMeetingsLifecycle) {
    // One starting state of disk, row and meeting, with what syncAudio must return and how many
    // rows remain.
    struct Case {
        const char* what;
        const char* lifecycle;
        bool onDisk = false;
        bool rowBefore = false;
        bool rowTrashed = false;
        bool result = false;
        std::int64_t rowsAfter = 0;
    };
    // A missing file keeps or gains a row while the meeting is recording and loses it once
    // finished. A row in the trash is left alone even though the file is on disk, and no record is
    // returned.
    const std::vector<Case> cases = {
        {.what = "recording, not yet written",
         .lifecycle = "recording",
         .result = true,
         .rowsAfter = 1},
        {.what = "finished, no file, no row", .lifecycle = "finished", .rowsAfter = 0},
        {.what = "finished, file, no row",
         .lifecycle = "finished",
         .onDisk = true,
         .result = true,
         .rowsAfter = 1},
        {.what = "finished, file gone, live row",
         .lifecycle = "finished",
         .rowBefore = true,
         .rowsAfter = 0},
        {.what = "recording, file gone, live row",
         .lifecycle = "recording",
         .rowBefore = true,
         .result = true,
         .rowsAfter = 1},
        {.what = "trashed row stays trashed",
         .lifecycle = "recording",
         .onDisk = true,
         .rowBefore = true,
         .rowTrashed = true,
         .rowsAfter = 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store, so rows, files and lifecycle are reset before the next state
        // is built.
        exec("DELETE FROM audio_files");
        fs::remove_all(audio("m"));
        exec("UPDATE meetings SET lifecycle = ?", {c.lifecycle});
        // The row starts with the other track, which shows whether syncing rewrote it: a live row
        // changes to me, a trashed one keeps others.
        if (c.rowBefore)
            exec(
                "INSERT INTO audio_files (meeting_id, track, relative_path, created_at, "
                "deleted_at, trash_path) VALUES ('m', 'others', 'm/me.wav', 1, ?, ?)",
                {c.rowTrashed ? SQLValue(5.0) : SQLValue(),
                 c.rowTrashed ? SQLValue("m/me.wav") : SQLValue()});
        if (c.onDisk) writeFile(audio("m/me.wav"), "123456");
        announced();
        const auto result = store->syncAudio("m", Track::me, audio("m/me.wav"), 7.5);
        EXPECT_EQ(result.has_value(), c.result);
        EXPECT_EQ(count("SELECT count(*) FROM audio_files"), c.rowsAfter);
        // The change is announced in all six cases, also where no row was written.
        EXPECT_EQ(announced(), std::vector{StoreChange::audio("m")});
        if (result) {
            // While recording, a file not yet there counts as zero bytes.
            EXPECT_EQ(result->byteSize, c.onDisk ? 6 : 0);
            EXPECT_EQ(result->durationSeconds, 7.5);
            EXPECT_EQ(result->track, Track::me);
            EXPECT_EQ(store->audioFiles("m", false), std::vector{*result});
        }
        if (c.rowTrashed) {
            EXPECT_EQ(store->audioFiles("m", true).at(0).track, Track::others);
        }
    }

    // Two rows of one path: only the lowest id is touched.
    exec("DELETE FROM audio_files");
    exec(
        "INSERT INTO audio_files (id, meeting_id, track, relative_path, created_at) VALUES (5, "
        "'m', "
        "'me', 'm/me.wav', 1), (9, 'm', 'me', 'm/me.wav', 1)");
    // The file from the last case is still on disk, so this is an ordinary update. It returns row
    // 5, and row 9 keeps its length of 0.
    EXPECT_EQ(store->syncAudio("m", Track::others, audio("m/me.wav"), 3)->id, 5);
    EXPECT_EQ(store->audioFiles("m", false)[1].durationSeconds, 0);

    EXPECT_THROW(store->syncAudio("ghost", Track::me, audio("ghost/x.wav"), 1), StoreError);
}

// The closed files reach the store after the meeting has finished. Their
// library moved away or its drive unmounted just then does not make them
// gone: once it is back they are the meeting's audio as before.
TEST_F(AudioFiles, SyncKeepsTheRowsOfFilesOutOfReachWhenTheMeetingEnds) {
    const struct {
        const char* what;
        const char* away;  // moved aside while the files are synced
        bool deleted;      // the file itself removed instead
        bool kept;
    } cases[] = {
        {"the library folder renamed", "", false, true},
        {"the Audio folder renamed", "Audio", false, true},
        {"the file deleted", nullptr, true, false},
    };
    // Lies next to the library, so that renaming stays on one file system.
    const fs::path aside = root.parent_path() / (root.filename().string() + "-aside");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM audio_files");
        exec("UPDATE meetings SET lifecycle = 'recording'");
        // Registered when the recording began, before any audio was written.
        for (const auto* name : {"m/me.wav", "m/others.wav"})
            ASSERT_TRUE(store->syncAudio("m", Track::me, audio(name), 0));
        writeFile(audio("m/me.wav"), "123456");
        writeFile(audio("m/others.wav"), "1234");
        exec("UPDATE meetings SET lifecycle = 'finished'");

        // "" moves the library folder itself.
        const fs::path moved = c.away && *c.away ? root / c.away : root;
        const fs::path movedTo = c.away && *c.away ? aside / c.away : aside;
        if (c.away) {
            // Moving only Audio needs a parent folder for aside/Audio. When the whole library
            // moves, aside is itself the new name and is not created first.
            if (*c.away) fs::create_directories(aside);
            fs::rename(moved, movedTo);
        }
        if (c.deleted) fs::remove(audio("m/me.wav"));
        // Runs while the folder is away or the file is deleted. The meeting is already finished,
        // so a file really gone loses its row, but one that is only out of reach must not.
        const auto synced = store->syncAudio("m", Track::me, audio("m/me.wav"), 6.5);
        store->syncAudio("m", Track::others, audio("m/others.wav"), 6.5);
        // Back at its place before the rows are checked, since the checks look for the files on
        // disk.
        if (c.away) fs::rename(movedTo, moved);
        fs::remove_all(aside);

        EXPECT_EQ(synced.has_value(), c.kept);
        const auto rows = store->audioFiles("m", false);
        // A deletion costs only the row of me.wav; the row of others.wav stays in all three cases.
        ASSERT_EQ(rows.size(), c.kept ? 2u : 1u);
        for (const auto& row : rows) {
            EXPECT_TRUE(fs::exists(store->audioURL(row))) << row.relativePath;
            // The length handed in during the sync is kept even though the file could not be seen
            // then.
            EXPECT_EQ(row.durationSeconds, 6.5) << row.relativePath;
        }
        // Back within reach, the files are measured as any other.
        const auto measured = store->refreshAudio("m");
        // The last row is others.wav with four bytes. After the deletion it is the only one, so
        // the first row is checked only when both were kept.
        EXPECT_EQ(measured.back().byteSize, 4);
        if (c.kept) {
            EXPECT_EQ(measured.front().byteSize, 6);
        }
        fs::remove_all(audio("m"));
    }
}

TEST_F(AudioFiles, RefreshMeasuresFilesOnDiskAndLeavesMissingOnes) {
    const auto present = add("m/me.wav");
    // A row with made-up size and length and no file, which refreshing must return unchanged.
    const auto missing = store->registerAudio("m", Track::others, audio("m/none.wav"), 5, 9);
    // Nineteen bytes that are no sound: the size can be measured but the length cannot, so the
    // earlier 2.5 seconds stay.
    writeFile(audio("m/me.wav"), "not audio but bytes");
    announced();
    const auto rows = store->refreshAudio("m");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].byteSize, 19);
    EXPECT_EQ(rows[0].durationSeconds, present.durationSeconds)
        << "unreadable audio keeps its length";
    EXPECT_EQ(rows[1], missing);
    EXPECT_EQ(announced(), std::vector{StoreChange::audio("m")});
    fs::remove(audio("m/me.wav"));
    // With both files missing nothing is measured, and so nothing is announced.
    store->refreshAudio("m");
    EXPECT_TRUE(announced().empty()) << "nothing on disk: no write";
}

TEST_F(AudioFiles, DeleteToTrashUndoAndPurge) {
    test::LogCapture logs;
    const auto me = add("m/me.wav");
    const auto others = add("m/others.wav", Track::others);
    // A live row without a file, to be deleted and restored along with the real ones.
    const auto gone = store->registerAudio("m", Track::me, audio("m/gone.wav"), 1, 1);
    // Already occupies the place in the trash that me.wav will be moved to.
    writeFile(trash("m/me.wav"), "stale");
    announced();
    clock = 100;

    const auto deletion = store->deleteAudio("m");
    EXPECT_EQ(deletion.meetingID, "m");
    EXPECT_EQ(deletion.deletedAt, 100);
    // Compared as sets, since the order of the IDs does not matter here.
    EXPECT_EQ(std::set(deletion.fileIDs.begin(), deletion.fileIDs.end()),
              (std::set{me.id, others.id, gone.id}));
    EXPECT_EQ(announced(), std::vector{StoreChange::audio("m")});
    // Three rows are counted although only two files could be moved.
    EXPECT_EQ(logs.messages("store"), std::vector<std::string>{"audio deleted: 3 file(s)"});
    EXPECT_FALSE(fs::exists(audio("m/me.wav")));
    EXPECT_EQ(contents(trash("m/me.wav")), "abcd") << "the stale copy is replaced";
    EXPECT_EQ(modeOf(root / "Trash" / "m"), 0700u);
    EXPECT_EQ(state(me.id), (RowState{true, "m/me.wav"}));
    // Nothing was moved for this row, so it is marked deleted without a trash path.
    EXPECT_EQ(state(gone.id), (RowState{true, std::nullopt}));
    EXPECT_FALSE(store->hasAudio("m"));
    // Deleting again finds no live rows and returns an empty list, but the change is still
    // announced.
    EXPECT_EQ(store->deleteAudio("m").fileIDs, std::vector<std::int64_t>{});
    EXPECT_EQ(announced(), std::vector{StoreChange::audio("m")});

    // A purge at exactly the deletion time keeps the rows; undo brings them back.
    EXPECT_EQ(store->purgeDeletedAudio(100), 0);
    store->undoDeleteAudio(deletion);
    EXPECT_EQ(announced(), std::vector{StoreChange::audio("m")});
    EXPECT_EQ(contents(audio("m/me.wav")), "abcd");
    EXPECT_FALSE(fs::exists(trash("m/me.wav")));
    // Undo clears the deletion mark even though there is no file to bring back.
    EXPECT_EQ(state(gone.id), (RowState{false, std::nullopt}));
    EXPECT_EQ(store->audioFiles("m", false).size(), 3u);

    // Purged ids are skipped by a later undo.
    clock = 200;
    const auto again = store->deleteAudio("m");
    exec("UPDATE audio_files SET deleted_at = 150 WHERE id = ?", {others.id});
    announced();
    // The cutoff of 200.5 lies after both deletion times, 150 and 200, so all three rows go for
    // good.
    EXPECT_EQ(store->purgeDeletedAudio(200.5), 3);
    EXPECT_EQ(announced(), std::vector{StoreChange::audio("m")});
    EXPECT_FALSE(fs::exists(trash("m/others.wav")));
    // None of the IDs exists any more: no row or file returns, yet the call succeeds and announces
    // the change.
    store->undoDeleteAudio(again);
    EXPECT_EQ(announced(), std::vector{StoreChange::audio("m")});
    EXPECT_EQ(count("SELECT count(*) FROM audio_files"), 0);
    EXPECT_FALSE(fs::exists(audio("m/others.wav")));
}

// The trash folder a meeting's audio went into goes once an undo or a
// purge has emptied it; one that still holds a file stays, and a link in its
// place is never followed, not even to an empty folder.
TEST_F(AudioFiles, AnEmptiedTrashFolderGoesAfterUndoAndPurge) {
    add("m/me.wav");
    add("m/others.wav", Track::others);
    clock = 100;
    // The trash folder of the meeting is made by the deletion and emptied again by the undo at
    // once.
    store->undoDeleteAudio(store->deleteAudio("m"));
    EXPECT_FALSE(fs::exists(trash("m"))) << "after an undo";
    EXPECT_TRUE(fs::is_directory(root / "Trash"));
    EXPECT_TRUE(fs::exists(audio("m/me.wav")));

    store->deleteAudio("m");
    writeFile(trash("m/unnamed.wav"));
    // Two rows and their files go, but the folder is not empty and must not be removed with its
    // contents.
    EXPECT_EQ(store->purgeDeletedAudio(200), 2);
    EXPECT_TRUE(fs::exists(trash("m/unnamed.wav"))) << "a file no row names keeps the folder";
    fs::remove(trash("m/unnamed.wav"));

    add("m/a.wav");
    add("m/b.wav");
    const auto both = store->deleteAudio("m");
    // Gives one of the two files an earlier deletion time, so that a cutoff of 60 takes it and
    // leaves the other, deleted at 100.
    exec("UPDATE audio_files SET deleted_at = 50 WHERE id = ?", {both.fileIDs.front()});
    EXPECT_EQ(store->purgeDeletedAudio(60), 1);
    // Adds the two answers up, since which file the first ID belongs to is not fixed.
    EXPECT_EQ(fs::exists(trash("m/a.wav")) + fs::exists(trash("m/b.wav")), 1)
        << "the folder keeps the file still in the trash";
    EXPECT_EQ(store->purgeDeletedAudio(200), 1);
    EXPECT_FALSE(fs::exists(trash("m"))) << "after the last purge";

    const auto outside = root.parent_path() / (root.filename().string() + "-outside");
    fs::create_directories(outside / "empty");
    fs::create_directories(trash("other"));
    // Two links stand where a meeting's trash folder would be: one leads out of the library, the
    // other to an empty folder inside the trash.
    for (const auto& [id, target] :
         {std::pair{"linked", outside / "empty"}, std::pair{"inside", trash("other")}}) {
        exec(
            "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES (?, "
            "'T', 1, 1, 1)",
            {std::string(id)});
        // Deleted at 5 with no trash path, so the purge has no file to remove and is left with the
        // folder named after the meeting.
        exec(
            "INSERT INTO audio_files (meeting_id, track, relative_path, created_at, deleted_at) "
            "VALUES (?, 'me', ?, 1, 5)",
            {std::string(id), std::string(id) + "/me.wav"});
        fs::create_directory_symlink(target, trash(id));
    }
    // Both rows are purged, but the empty folders behind the links must survive.
    EXPECT_EQ(store->purgeDeletedAudio(200), 2);
    EXPECT_TRUE(fs::is_directory(outside / "empty"));
    EXPECT_TRUE(fs::is_directory(trash("other")));
    fs::remove_all(outside);
}

TEST_F(AudioFiles, FailedMoveToTheTrashPutsEveryFileBack) {
    const auto a = add("m/a.wav");
    const auto b = add("m/b.wav");
    const auto c = add("m/c.wav");
    // Drops the announcements of the three registrations, so that the check after the failure sees
    // only what deleteAudio did.
    announced();
    const auto before = dump();
    // The first file is already in the trash when the second move fails, so it has to be moved
    // back. That is the third move, which goes through.
    failMove(2);
    EXPECT_THROW(store->deleteAudio("m"), fs::filesystem_error);
    // The rows must be as before too, not just the files: no deletion mark may remain.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
    for (const auto* name : {"m/a.wav", "m/b.wav", "m/c.wav"}) {
        EXPECT_TRUE(fs::exists(audio(name))) << name;
        EXPECT_FALSE(fs::exists(trash(name))) << name;
    }
    for (const auto id : {a.id, b.id, c.id}) EXPECT_EQ(state(id), (RowState{false, std::nullopt}));
}

TEST_F(AudioFiles, FailedMoveBackLeavesEverythingInTheTrash) {
    add("m/a.wav");
    add("m/b.wav");
    add("m/c.wav");
    const auto deletion = store->deleteAudio("m");
    announced();
    const auto before = dump();
    // Installed after the deletion, so its three moves are not counted. Two files are back in
    // Audio when the third fails, and both must return to the trash.
    failMove(3);
    EXPECT_THROW(store->undoDeleteAudio(deletion), fs::filesystem_error);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
    for (const auto* name : {"m/a.wav", "m/b.wav", "m/c.wav"}) {
        EXPECT_FALSE(fs::exists(audio(name))) << name;
        EXPECT_TRUE(fs::exists(trash(name))) << name;
    }
    failing = false;
    // The failed attempt left rows and trash as they were, so the same deletion can still be
    // undone.
    store->undoDeleteAudio(deletion);
    EXPECT_EQ(store->audioFiles("m", false).size(), 3u);
}

TEST_F(AudioFiles, DamagedStoredPathsAreNeverFollowedOutOfTheLibrary) {
    const auto outside = root.parent_path() / (root.filename().string() + "-victim");
    writeFile(outside / "keep.wav");
    // Two rows whose paths climb out with "../../": a live one through its audio path and a
    // deleted one through its trash path. Both lead to the same file beside the library.
    exec(
        "INSERT INTO audio_files (meeting_id, track, relative_path, created_at, deleted_at, "
        "trash_path) VALUES ('m', 'me', ?, 1, NULL, NULL), ('m', 'me', 'm/x', 1, 5, ?)",
        {"../../" + outside.filename().string() + "/keep.wav",
         "../../" + outside.filename().string() + "/keep.wav"});
    const auto deletion = store->deleteAudio("m");
    // The live row is left out of the deletion instead of having the outside file moved.
    EXPECT_TRUE(deletion.fileIDs.empty());
    // The cutoff lies far beyond the deletion time of 5, so the second row is due and its trash
    // path comes into play.
    store->purgeDeletedAudio(1e9);
    EXPECT_TRUE(fs::exists(outside / "keep.wav"));
    fs::remove_all(outside);
}

// Retention

class AudioRetention : public AudioFiles {
  protected:
    // Inserts by SQL so that a meeting can start in any lifecycle state.
    void addMeeting(const std::string& id, const char* lifecycle) {
        exec(
            "INSERT INTO meetings (id, title, started_at, lifecycle, created_at, updated_at) "
            "VALUES "
            "(?, 'T', 1, ?, 1, 1)",
            {id, lifecycle});
    }
    // Gives the meeting one transcript line, without which its audio is not aged out.
    void addLine(const std::string& meetingID) {
        store->appendLines(meetingID, {NewLine::make(std::nullopt, 0, 1000, "me", std::nullopt,
                                                     LineLanguage::en, "hello")});
    }
};

TEST_F(AudioRetention, ExpiresOldAudioOfFinishedMeetingsAndPurgesItNextTime) {
    test::LogCapture logs;
    exec("UPDATE meetings SET lifecycle = 'finished'");
    addLine("m");
    addMeeting("rec", "recording");
    clock = 1000;
    add("m/old.wav");
    add("m/keep.txt");
    writeFile(audio("rec/old.wav"));
    store->registerAudio("rec", Track::me, audio("rec/old.wav"), std::nullopt, 1);
    clock = 1000 + 86'400;
    add("m/new.wav");  // exactly at the cutoff of one day below: kept
    // Now is 173,800, so one day back is 87,400. The files from 1000 are older; new.wav has
    // exactly that time and is not.
    clock = 1000 + 2 * 86'400;

    // No number of days, zero and a negative number all switch retention off: nothing is done and
    // nothing is logged.
    for (const std::optional<std::int64_t> keep :
         {std::optional<std::int64_t>(), std::optional<std::int64_t>(0),
          std::optional<std::int64_t>(-3)})
        EXPECT_EQ(store->applyAudioRetention(keep, false), OrvoStore::AudioRetentionReport{});
    EXPECT_TRUE(logs.messages("store").empty());

    announced();
    const auto first = store->applyAudioRetention(1, false);
    // The fields are, in order, files purged, files expired, meetings touched and orphan folders.
    // The two expired files are old.wav and keep.txt; the extension makes no difference.
    EXPECT_EQ(first, (OrvoStore::AudioRetentionReport{0, 2, 1, 0}));
    EXPECT_EQ(announced(), std::vector{StoreChange::audio("m")});
    EXPECT_FALSE(fs::exists(audio("m/old.wav")));
    EXPECT_TRUE(fs::exists(audio("m/new.wav")));
    EXPECT_TRUE(fs::exists(audio("rec/old.wav"))) << "a recording keeps its audio";
    // Expired files are removed outright rather than moved, so their rows are marked deleted but
    // carry no trash path.
    EXPECT_EQ(count("SELECT count(*) FROM audio_files WHERE deleted_at IS NOT NULL AND trash_path "
                    "IS NULL"),
              2);

    // One second later the two rows expired before are old enough to be purged. Two days back is
    // now 1001, so new.wav stays.
    clock += 1;
    const auto second = store->applyAudioRetention(2, false);
    EXPECT_EQ(second, (OrvoStore::AudioRetentionReport{2, 0, 0, 0}));
    EXPECT_EQ(
        logs.messages("store"),
        (std::vector<std::string>{
            "audio retention: purged 0, expired 2 file(s) in 1 meeting(s), 0 orphan folder(s)",
            "audio retention: purged 2, expired 0 file(s) in 0 meeting(s), 0 orphan folder(s)"}));

    // The last file of a meeting takes its empty folder with it.
    clock += 2 * 86'400;
    // Takes the cutoff time itself and not a number of days, so new.wav, the last live file of the
    // meeting, is due.
    EXPECT_EQ(store->expireAudio(clock), (OrvoStore::ExpiredAudio{1, 1}));
    EXPECT_FALSE(fs::exists(audio("m")));
}

TEST_F(AudioRetention, MeetingsWithoutTranscriptLinesKeepTheirAudio) {
    struct Case {
        std::string id;
        const char* lifecycle;
        bool hasLines;
        bool queued;
        bool expires;
    };
    // Only a finished meeting with lines lets its audio go. One waiting for its transcript, one
    // that never got any and one still recording keep theirs, though all four files are equally
    // old.
    const std::vector<Case> cases = {
        {"done", "finished", true, false, true},
        {"waiting", "finished", false, true, false},
        {"untranscribed", "finished", false, false, false},
        {"live", "recording", true, false, false},
    };
    clock = 1000;
    for (const auto& c : cases) {
        addMeeting(c.id, c.lifecycle);
        if (c.hasLines) addLine(c.id);
        if (c.queued) store->queueTranscription(c.id);
        writeFile(audio(c.id + "/me.wav"));
        store->registerAudio(c.id, Track::me, audio(c.id + "/me.wav"), std::nullopt, 1);
    }
    // The files date from 1000 and the cutoff of one day is 87,400, so age alone would let all of
    // them go.
    clock = 1000 + 2 * 86'400;

    announced();
    EXPECT_EQ(store->applyAudioRetention(1, false), (OrvoStore::AudioRetentionReport{0, 1, 1, 0}));
    EXPECT_EQ(announced(), std::vector{StoreChange::audio("done")});
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(audio(c.id + "/me.wav")), !c.expires) << c.id;
        EXPECT_EQ(count("SELECT count(*) FROM audio_files WHERE meeting_id = ? AND deleted_at IS "
                        "NULL",
                        {c.id}),
                  c.expires ? 0 : 1)
            << c.id;
    }

    // Once its transcript is made, the audio ages out like any other.
    store->completeTranscription("waiting", {NewLine::make(std::nullopt, 0, 1000, "me",
                                                           std::nullopt, LineLanguage::en, "hi")});
    // The meeting still without one is told as kept, not as nothing old.
    EXPECT_EQ(store->expireAudio(clock), (OrvoStore::ExpiredAudio{1, 1, 1}));
    // The kept count of 1 stands for untranscribed; live has a line but is still recording and
    // enters neither count.
    EXPECT_FALSE(fs::exists(audio("waiting/me.wav")));
    EXPECT_TRUE(fs::exists(audio("untranscribed/me.wav")));
}

TEST_F(AudioRetention, OrphanFoldersGoOnlyAfterTheQuietPeriod) {
    // Has a meeting but no audio row, which is enough to protect its folder.
    addMeeting("named", "finished");
    // No meeting is called referenced, but a row of "m" still points into that folder. The row
    // counts even though it is marked deleted.
    exec(
        "INSERT INTO audio_files (meeting_id, track, relative_path, created_at, deleted_at) VALUES "
        "('m', 'me', 'referenced/x.wav', 1, 5)");
    for (const auto* name :
         {"orphan/a.wav", "orphan/.hidden", "named/a.wav", "referenced/a.wav", "fresh/a.wav"})
        writeFile(audio(name));
    writeFile(audio("plain-file"));
    const double base = 1'000'000;
    // Done after all the writing, because creating a file changes the time of the folder that
    // holds it.
    for (const auto* path :
         {"orphan/a.wav", "orphan/.hidden", "orphan", "named/a.wav", "named", "referenced/a.wav",
          "referenced", "fresh/a.wav", "fresh", "plain-file"})
        setModified(audio(path), base);
    // The folder fresh keeps the older time, so the newer file inside it must be what holds off
    // its removal.
    setModified(audio("fresh/a.wav"), base + 2);
    struct Case {
        double clock;
        std::int64_t removed;
        bool orphanLeft;
        bool freshLeft;
    };
    // The cases run in turn on the same folders. More than 600 quiet seconds are needed, so 600
    // exactly removes nothing and 601 takes orphan. By then fresh has been quiet for 599 seconds;
    // at 603 it has reached 601 and goes as well.
    for (const Case c : {Case{base + 599, 0, true, true}, Case{base + 600, 0, true, true},
                         Case{base + 601, 1, false, true}, Case{base + 603, 1, false, false}}) {
        clock = c.clock;
        EXPECT_EQ(store->removeOrphanAudio(600), c.removed) << c.clock;
        EXPECT_EQ(fs::exists(audio("orphan")), c.orphanLeft) << c.clock;
        EXPECT_EQ(fs::exists(audio("fresh")), c.freshLeft) << c.clock;
    }
    EXPECT_TRUE(fs::exists(audio("named")));
    EXPECT_TRUE(fs::exists(audio("referenced")));
    // A plain file directly in Audio is not a folder and stays, however old it is.
    EXPECT_TRUE(fs::exists(audio("plain-file")));
    // Orphan folders belong to no meeting, so their removal is not announced.
    EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace OrvoStore
