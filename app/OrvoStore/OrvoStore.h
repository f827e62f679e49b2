#pragma once
// The meeting library on disk: the library folder, one writer and one
// query-only reader connection on "orvo.sqlite", write and read transactions,
// and the change stream on which committed writes are announced.
// Those are in OrvoStore.cpp; each section of operations below names the
// file that implements it.

#include "Log/Log.h"
#include "OrvoStore/ChangeStream.h"
#include "OrvoStore/MeetingExcerpt.h"
#include "OrvoStore/Records.h"
#include "OrvoStore/SQLite/Connection.h"
#include "OrvoStore/SQLite/StoreError.h"
#include "OrvoStore/SearchResults.h"
#include "OrvoStore/SpeakerEditUndo.h"
#include "OrvoStore/StoreChange.h"

#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/MeetingWaveform.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/WebSummary.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace OrvoUI::Model {
struct SearchFilters;
}

namespace OrvoStore {

using SQLite::Connection;
using SQLite::Row;
using SQLite::SQLValue;
using SQLite::StoreError;

class OrvoStore {
  public:
    // Seconds since 1970; the times the store writes come from it.
    using Clock = std::function<double()>;
    static double systemNow();

    // Lays out `root` ("Audio", "Trash"), opens and migrates the database
    // and seeds the user's own person. Throws platform::files::FileError when
    // a folder cannot be made, StoreError for the database.
    explicit OrvoStore(std::filesystem::path root, Clock now = systemNow);
    // The same at defaultRoot().
    OrvoStore();
    ~OrvoStore();

    OrvoStore(const OrvoStore&) = delete;
    OrvoStore& operator=(const OrvoStore&) = delete;

    // Throws platform::files::FileError (ENAMETOOLONG) when the database at
    // `root` would have a path longer than SQLite opens; nothing is made.
    static void checkDatabasePath(const std::filesystem::path& root);

    // "$XDG_DATA_HOME/Orvo", else "~/.local/share/Orvo". Throws
    // platform::files::FileError when neither variable gives a folder.
    static std::filesystem::path defaultRoot();

    const std::filesystem::path& root() const { return root_; }
    static constexpr std::string_view databaseName = "orvo.sqlite";
    std::filesystem::path databaseURL() const { return root_ / databaseName; }
    std::filesystem::path audioRoot() const { return root_ / "Audio"; }
    double now() const { return now_(); }
    const platform::Logger& log() const { return log_; }

    // Owner-only access for something the library made: 0700 for a folder,
    // 0600 for a file. Never fails; a refusal is ignored.
    static void protect(const std::filesystem::path& path);

    // Runs `body` with the writer inside BEGIN IMMEDIATE ... COMMIT; any
    // exception rolls the whole transaction back and is rethrown. Callers
    // announce their changes with notify() after this returns.
    template <class Body>
    auto write(Body&& body) -> std::invoke_result_t<Body&, Connection&> {
        Transaction transaction(*this, Side::writer);
        if constexpr (std::is_void_v<std::invoke_result_t<Body&, Connection&>>) {
            body(transaction.connection());
            transaction.commit();
        } else {
            auto result = body(transaction.connection());
            transaction.commit();
            return result;
        }
    }

    // Runs `body` with the query-only reader inside one deferred read
    // transaction, so every statement sees one committed state.
    template <class Body>
    auto read(Body&& body) -> std::invoke_result_t<Body&, Connection&> {
        return readOn(Side::reader, std::forward<Body>(body));
    }

    // A full write-ahead-log checkpoint; true when the statement ran. Never
    // throws: a failure is logged.
    bool checkpoint();

    // Who copies the write-ahead log into the database between full
    // checkpoints (IndexUpkeep.cpp): the upkeep, on its own connection off
    // every committing thread, once a commit leaves the log at
    // `upkeepPages` and after each round of index upkeep; the committing
    // writer itself only at `writerPages`, when the upkeep has fallen that
    // far behind, so the log stays bounded whatever keeps the upkeep.
    // Closing the store still copies it whole, as every commit is in it.
    enum class Checkpointer { upkeep, writer };
    struct LogCheckpoints {
        int upkeepPages = 1000;
        int writerPages = 4000;
    };
    void setLogCheckpoints(LogCheckpoints pages);
    // Called on the checkpointing thread as each of those checkpoints
    // starts (no result) and once it ends, with whether it copied the whole
    // log; empty stops it.
    using CheckpointTrace = std::function<void(Checkpointer, std::optional<bool> complete)>;
    void traceCheckpoints(CheckpointTrace trace);

    // A new stream that receives every change announced from now on. The
    // listener ends it with ChangeStream::finish() or by dropping it.
    std::shared_ptr<ChangeStream> changes();

    // Delivers the changes, in order, to every open stream. Call it after
    // the write returned (after COMMIT, outside the writer's lock).
    void notify(std::initializer_list<StoreChange> changes);
    void notify(const std::vector<StoreChange>& changes);

    // The database's user_version, read on the reader.
    std::int64_t schemaVersion();

    // Number of open change streams.
    std::size_t listenerCount() const;

    // Reports every data-changing statement the writer runs outside a
    // transaction (see Connection::traceUnguardedWrites); empty stops it.
    void traceUnguardedWrites(Connection::UnguardedWriteTrace trace);
    // Reports every statement the readers run (the reader's and the
    // background search's); empty stops it.
    void traceReads(Connection::StatementTrace trace);

    // Meetings (MeetingOperations.cpp)

    // Unless its comment says otherwise, a write below is one transaction that
    // announces its changes after the commit, and an update of an id
    // without a row changes nothing and still announces.

    // The row and its participants; an existing id fails (StoreError).
    void createMeeting(const MeetingRecord& meeting);
    // Every column of the record but the room voices, background lines and
    // speaker engine; then the participants.
    void updateMeeting(const MeetingRecord& meeting);
    // Newest start first, equal starts by id.
    std::vector<MeetingRecord> meetings();
    // The top of that list for every workspace: the newest `perFolder`
    // meetings of each folder id (and of none), in the same order, with the
    // participants of those meetings alone. `complete` when no folder id has
    // more, so the meetings are the whole list.
    struct FirstMeetings {
        std::vector<MeetingRecord> meetings{};
        bool complete = true;
    };
    FirstMeetings firstMeetings(std::int64_t perFolder);
    // A page of meetings(): the `limit` meetings listed after `after` (from
    // the top when none), with their participants, in one short read. Read
    // page after page, the list never holds the reader for long; a cursor
    // is a place in the order, so meetings added or removed between two
    // pages make none of the others be skipped or read twice.
    struct MeetingCursor {
        double startedAt = 0;
        std::string id;
    };
    std::vector<MeetingRecord> meetingsAfter(const std::optional<MeetingCursor>& after,
                                             std::int64_t limit);
    std::optional<MeetingRecord> meeting(const std::string& id);
    std::int64_t meetingCount();
    // Also clears the short title.
    void setTitle(const std::string& id, const std::string& title);
    void setTemplate(const std::string& id, const std::string& templateName);
    void setStarred(const std::string& id, bool starred);
    void setAIState(const std::string& id, AIState state);
    // notFound("meeting") for an id without a row.
    void setPrivacy(const std::string& id, PrivacyState privacy);
    // A negative count is stored as 0.
    void setRoomVoices(const std::string& id, RoomVoices voices, std::int64_t backgroundLines);
    // The row with everything that belongs to it, then its audio on disk
    // (failures to remove files ignored). An id that is not one path
    // component inside the Audio folder is refused with audioOutsideStore
    // before anything is touched. Its rows leave the full-text indexes
    // later, through the index upkeep below; no search finds them meanwhile.
    void deleteMeeting(const std::string& id);

    // Search index upkeep (IndexUpkeep.cpp)

    // Rows that deleted meetings left in the full-text indexes, each one a
    // debt that the writer pays after the deletion has been announced: one
    // batch for every deletion of a short while, in the background, and
    // the debts a closed or crashed run left, once the store is open again.
    // A search never shows those rows, nor counts them.
    std::int64_t indexDebts();
    // Pays every debt now, in transactions of at most 2,000 debts; returns
    // how many were paid. Announces nothing: no search result changes.
    std::int64_t payIndexDebts();
    // How long the background upkeep waits after a deletion, so that the
    // deletions of a burst are paid together (half a second unless set);
    // none: only payIndexDebts() pays.
    void setIndexUpkeepDelay(std::optional<double> seconds);

    // Inside the caller's write transaction; announce nothing.
    static void insertMeeting(Connection& c, const MeetingRecord& meeting, double now);
    // Replaces the participants, creating placeholder people for unknown
    // ids; a repeated id keeps its first position.
    static void writeParticipants(Connection& c, const std::string& meetingID,
                                  const std::vector<std::string>& personIDs, double now);
    // The placeholder person of `personID` unless a row exists.
    static void ensurePerson(Connection& c, const std::string& personID, double now);
    static void upsertPersonRow(Connection& c, const PersonRecord& person, double now);
    // Every meeting's participant ids in position order.
    static std::map<std::string, std::vector<std::string>> participants(Connection& c);
    // One meeting's participant ids, in position order.
    static std::vector<std::string> participantsOf(Connection& c, const std::string& meetingID);

    // People (MeetingOperations.cpp; placeholderPerson in PlaceholderPeople.cpp)

    // The person shown for a speaker key or person id that has no `people`
    // row. Reads nothing and cannot fail.
    static PersonRecord placeholderPerson(std::string_view keyOrID);

    // Inserts or updates; an update keeps the creation time.
    void upsertPerson(const PersonRecord& person);
    // Slot 0 (the user) first, then by creation, then by insertion.
    std::vector<PersonRecord> people();
    std::optional<PersonRecord> person(const std::string& id);
    // People in the order of people() with their meeting counts.
    std::vector<DirectoryEntry> directory();
    // The named people that exist, each with its entry and its index in
    // that order, by index; one read, so the indexes agree.
    std::vector<PlacedPerson> placedPeople(const std::vector<std::string>& ids);
    // Newest meeting first.
    std::vector<std::string> meetingIDs(const std::string& withPerson);
    // "me" is never deleted (and nothing is announced for it).
    void deletePerson(const std::string& id);

    // Meeting speakers (MeetingOperations.cpp)

    // Sets (or with no name clears) a speaker's display name; its link stays.
    void nameSpeaker(const std::string& meetingID, const std::string& speakerKey,
                     const std::optional<std::string>& name);
    // Links a speaker to a person (placeholder made when unknown, appended
    // to the participants when not one yet) or unlinks it; its name stays.
    void linkSpeaker(const std::string& meetingID, const std::string& speakerKey,
                     const std::optional<std::string>& personID);
    // A rename of a speaker: links it (as linkSpeaker) and names it in one
    // write. The person it was linked to before, when made after the
    // meeting, stops being a participant once nothing in the meeting points
    // to them, so that a name typed and then corrected leaves no one
    // behind; the person stays in the library.
    void nameAndLinkSpeaker(const std::string& meetingID, const std::string& speakerKey,
                            const std::optional<std::string>& personID,
                            const std::optional<std::string>& name);
    // In no defined order.
    std::vector<SpeakerRecord> speakers(const std::string& meetingID);

    // Roster (RosterOperations.cpp)

    // Replaces the meeting's roster (a repeated uid keeps the later entry)
    // and records the engine that made it.
    void setRoster(const std::string& meetingID,
                   const std::vector<OrvoUI::Model::MeetingSpeakerInfo>& roster,
                   SpeakerEngine engine);
    // The same inside the caller's write transaction; announces nothing.
    static void writeRoster(Connection& c, const std::string& meetingID,
                            const std::vector<OrvoUI::Model::MeetingSpeakerInfo>& roster,
                            SpeakerEngine engine, double now);
    // By uid.
    std::vector<OrvoUI::Model::MeetingSpeakerInfo> roster(const std::string& meetingID);
    OrvoUI::Model::SpeakerPairSet declinedSpeakerHints(const std::string& meetingID);
    // Neither hint operation announces anything.
    void declineSpeakerHint(const std::string& meetingID, OrvoUI::Model::SpeakerPair pair);
    void clearSpeakerHint(const std::string& meetingID, OrvoUI::Model::SpeakerPair pair);
    // Where a speaker key, or a person with every key linked to it, was
    // heard: from the roster's seconds when it has rows for them, else from
    // their lines' tracks. None for "me".
    std::optional<OrvoUI::Model::SpeakerPresence> speakerPresence(const std::string& meetingID,
                                                                  const std::string& speakerID);
    // A voiceprint as stored: a JSON array of the shortest decimal texts
    // that read back as the same floats; none for an empty voice or one
    // holding a NaN or an infinity.
    static std::optional<std::string> encodeVoice(const std::optional<std::vector<float>>& voice);
    // None for NULL or text that is not such an array.
    static std::optional<std::vector<float>> decodeVoice(const std::optional<std::string>& text);

    // Audio files (AudioFiles.cpp)

    // The moves, removals and folder creations of the audio operations, so
    // a test can make one of them fail. Each throws on failure.
    struct FileOperations {
        std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>
            move;
        // The item and everything in it.
        std::function<void(const std::filesystem::path&)> remove;
        // With its missing parents, owner-only.
        std::function<void(const std::filesystem::path&)> makeFolder;
    };
    static FileOperations defaultFileOperations();
    void setFileOperations(FileOperations operations);

    // root/Audio/<id>, made (owner-only) when missing. audioOutsideStore for
    // an id that is not one plain folder name.
    std::filesystem::path audioDirectory(const std::string& meetingID);
    // The file's path below root/Audio (links resolved), when it lies
    // strictly inside it.
    std::optional<std::string> relativeAudioPath(const std::filesystem::path& file) const;
    std::filesystem::path audioURL(const AudioFileRecord& record) const;
    // A new row for the file (audioOutsideStore when it is not inside
    // root/Audio); the size is read from disk when not given.
    AudioFileRecord registerAudio(const std::string& meetingID, Track track,
                                  const std::filesystem::path& file,
                                  std::optional<std::int64_t> byteSize, double durationSeconds);
    // Brings the row of a file in line with the disk: updated while the file
    // exists or the meeting records, dropped otherwise; a trashed row is
    // left alone. Only the lowest id of one path is ever touched.
    std::optional<AudioFileRecord> syncAudio(const std::string& meetingID, Track track,
                                             const std::filesystem::path& file,
                                             double durationSeconds);
    // Sizes and lengths of the meeting's live files as found on disk.
    std::vector<AudioFileRecord> refreshAudio(const std::string& meetingID);
    // By id.
    std::vector<AudioFileRecord> audioFiles(const std::string& meetingID, bool includeDeleted);
    // The live rows of every finished meeting, by id.
    std::vector<AudioFileRecord> audioFilesOfFinishedMeetings();
    bool hasAudio(const std::string& meetingID);
    // Moves the meeting's live files into the store's trash. When a move
    // fails, the files already moved go back and nothing changes.
    OrvoUI::Model::AudioDeletion deleteAudio(const std::string& meetingID);
    // Moves a deletion's files back; ids purged meanwhile are skipped. When
    // a move fails, the files already back return to the trash and nothing
    // changes.
    void undoDeleteAudio(const OrvoUI::Model::AudioDeletion& deletion);
    // Removes rows deleted strictly before `cutoff` and their trash copies.
    std::int64_t purgeDeletedAudio(double cutoff);

    // Waveform cache (WaveformCache.cpp)

    // "id:size:mtime" of each live file found on disk, in id order, joined
    // by ";"; empty when no file is found.
    std::string waveformSourceKey(const std::string& meetingID);
    // The stored waveform of the meeting's current files, if any.
    std::optional<OrvoUI::Model::MeetingWaveform> cachedWaveform(const std::string& meetingID,
                                                                 std::int64_t bins);
    // The cached waveform, else computed from the files (outside every lock)
    // and stored while the meeting still exists; nothing without usable
    // audio. Announces nothing.
    std::optional<OrvoUI::Model::MeetingWaveform> waveform(const std::string& meetingID,
                                                           std::int64_t bins);

    // Audio retention (AudioRetention.cpp)

    struct AudioRetentionReport {
        std::int64_t purged = 0;
        std::int64_t expired = 0;
        std::int64_t expiredMeetings = 0;
        std::int64_t orphanFolders = 0;
        bool operator==(const AudioRetentionReport&) const = default;
    };
    // Empties the trash, expires finished meetings' audio older than
    // `keepDays` (none, 0 or less: nothing expires) and, when asked, removes
    // audio folders nothing refers to that were quiet for 600 s.
    AudioRetentionReport applyAudioRetention(std::optional<std::int64_t> keepDays,
                                             bool removeOrphans);
    struct ExpiredAudio {
        std::int64_t files = 0;
        std::int64_t meetings = 0;
        // Finished meetings whose audio is older than the cutoff and stays
        // for want of a transcript line.
        std::int64_t keptWithoutTranscript = 0;
        bool operator==(const ExpiredAudio&) const = default;
    };
    // Files of finished meetings registered before `cutoff`: rows marked
    // deleted without a trash copy, files removed. A meeting with no
    // transcript line keeps its audio until it has one.
    ExpiredAudio expireAudio(double cutoff);
    // Folders of root/Audio named after no meeting and no row whose newest
    // entry is older than the quiet period (by the store's clock).
    std::int64_t removeOrphanAudio(double quietPeriodSeconds);
    // The quiet period of the retention pass.
    static constexpr double orphanQuietPeriod = 600;

    // Speaker edits (SpeakerEdits.cpp)

    // Moves the lines and roster entries of a speaker key, or of every key
    // of a person, to the target (a key with lines, else the person's key
    // with the most lines, else the id itself). Nothing when nothing moves or
    // the target is "pending" or "unknown".
    std::optional<SpeakerEditResult> mergeSpeaker(const std::string& meetingID,
                                                  const std::string& speakerID,
                                                  const std::string& into);
    // Moves the given lines that are not on the target yet.
    std::optional<SpeakerEditResult> reassignLines(const std::string& meetingID,
                                                   const std::vector<std::string>& lineIDs,
                                                   const std::string& to);
    // Puts back what the meeting's newest edit changed and forgets the edit.
    // Any other id changes nothing: an older edit is refused (and logged),
    // because restoring its snapshot would wipe the edits made after it.
    void undoSpeakerEdit(const std::string& meetingID, std::int64_t id);
    // By id.
    std::vector<SpeakerAliasRecord> speakerAliases(const std::string& meetingID);
    // The stored edits replayed in order, for re-syncing live lines.
    OrvoUI::Model::SpeakerOverrides speakerOverrides(const std::string& meetingID);
    // Whether the speakers were edited after the current summary was made.
    bool speakersChangedSinceSummary(const std::string& meetingID);
    // The first "s" key the meeting uses nowhere.
    std::string newSpeakerKey(const std::string& meetingID);

    // Inside an edit's write transaction.
    static std::string targetKey(Connection& c, const std::string& meetingID,
                                 const std::string& requested);
    static std::vector<std::string> keys(Connection& c, const std::string& meetingID,
                                         const std::string& sourceID);
    static SpeakerEditUndo snapshot(Connection& c, const std::string& meetingID,
                                    std::vector<SpeakerEditUndo::Line> lines);
    // Takes the person off the meeting's participants when no speaker of it
    // links to them and no line bears their id; whether it did.
    static bool dropUnlinkedParticipant(Connection& c, const std::string& meetingID,
                                        const std::string& personID);

    // Summary documents (SummaryDocuments.cpp)

    // The edited Markdown of the meeting's current version, if saved.
    std::optional<std::string> summaryMarkdown(const std::string& meetingID);
    // notFound("valid summary document") for text that fails the document
    // safety check, notFound("summary") without a current version (or
    // without the version named).
    void saveSummaryMarkdown(const std::string& markdown, const std::string& meetingID,
                             std::optional<std::int64_t> version = std::nullopt);
    // The hash of the transcript context last sent for the meeting; no
    // announcement.
    void rememberCloudContext(const std::string& meetingID, const std::string& hash);
    std::optional<std::string> cloudContextHash(const std::string& meetingID);

    // Web summary pages (WebSummaries.cpp)

    // Stores the sanitised page as the current one of its layout and sets
    // the meeting's AI state to ready; the citations are those the sanitiser
    // found. notFound("valid web summary") for a refused page (before any
    // transaction), notFound("meeting") without a meeting row.
    OrvoUI::Model::WebSummary saveWebSummary(const std::string& meetingID,
                                             const OrvoUI::Model::WebSummary& page,
                                             const std::unordered_set<std::string>& allowedLines);
    // The newest page of the layout.
    std::optional<OrvoUI::Model::WebSummary> webSummary(const std::string& meetingID,
                                                        OrvoUI::Model::WebSummaryLayout layout);
    // Each stored layout once, the one written last first.
    std::vector<OrvoUI::Model::WebSummaryLayout> webSummaryLayouts(const std::string& meetingID);
    // The page of the layout written last.
    std::optional<OrvoUI::Model::WebSummary> webSummary(const std::string& meetingID);
    // Replaces the HTML and citations of the layout's newest page, sanitised
    // under that page's version; notFound("valid web summary") for refused
    // HTML or when the meeting has no page of the layout.
    void updateWebSummaryHTML(const std::string& meetingID, OrvoUI::Model::WebSummaryLayout layout,
                              const std::string& html,
                              const std::unordered_set<std::string>& allowedLines);

    // Folders (FolderOperations.cpp)

    struct FolderCountsRecord {
        std::int64_t all = 0;
        std::int64_t unfiled = 0;
        std::map<std::string, std::int64_t> byFolder{};
        bool operator==(const FolderCountsRecord&) const = default;
    };
    // By position, then creation, then insertion.
    std::vector<FolderRecord> folders();
    std::optional<FolderRecord> folder(const std::string& id);
    // Placed after the last folder; an existing id fails (StoreError).
    FolderRecord createFolder(const std::string& id, const std::string& name,
                              const std::optional<std::string>& color,
                              const std::optional<std::string>& icon);
    // notFound("folder") for an unknown id.
    void renameFolder(const std::string& id, const std::string& name);
    // An absent value clears it. notFound("folder") for an unknown id.
    void setFolderAppearance(const std::string& id, const std::optional<std::string>& color,
                             const std::optional<std::string>& icon);
    // Unfiles its meetings (returned: how many), then deletes it.
    std::int64_t deleteFolder(const std::string& id);
    // The named folders first in the given order (unknown ids and repeats
    // dropped), the rest after them as they were; positions 0, 1, 2, ...
    void reorderFolders(const std::vector<std::string>& ids);
    // No folder: unfiled. notFound("folder") or notFound("meeting").
    void moveMeeting(const std::string& meetingID, const std::optional<std::string>& folderID);
    // Newest first, then by id; no folder: the unfiled meetings.
    std::vector<std::string> meetingIDsInFolder(const std::optional<std::string>& folderID);
    FolderCountsRecord folderCounts();

    // Action items (LibraryLists.cpp)

    // Inside the caller's write transaction: inserts at the end of all
    // items, or updates every field but the position and creation time.
    static void upsertAction(Connection& c, const ActionItemRecord& item, double now);
    void upsertActionItem(const ActionItemRecord& item);
    // One transaction, one announcement.
    void upsertActionItems(const std::vector<ActionItemRecord>& items);
    // By position; no meeting: every meeting's.
    std::vector<ActionItemRecord> actionItems(const std::optional<std::string>& meetingID,
                                              bool includeRejected);
    std::optional<ActionItemRecord> actionItem(const std::string& id);
    // Those not rejected with their positions: every meeting's by position,
    // or the named meetings' in turn, each by position.
    std::vector<PlacedActionItem> placedActionItems(
        const std::optional<std::vector<std::string>>& meetingIDs);
    void setDone(const std::string& id, bool done);
    void setStatus(const std::string& id, ActionStatus status);
    void setSuggestion(const std::string& id, SuggestionState state);
    void setSync(const std::string& id, SyncState state,
                 const std::optional<std::string>& externalKey);
    void deleteActionItem(const std::string& id);

    // Glossary (LibraryLists.cpp)

    // Inside the caller's write transaction: a term that differs from a
    // stored one only in ASCII case updates it, keeping its spelling and
    // position.
    static void upsertGlossary(Connection& c, const GlossaryRecord& term, double now);
    void upsertGlossaryTerm(const GlossaryRecord& term);
    // Drops the terms of `source`, then stores the given ones under it.
    void replaceGlossary(const std::string& source, const std::vector<GlossaryRecord>& terms);
    // By position.
    std::vector<GlossaryRecord> glossary();
    // Matched without regard to ASCII case.
    void deleteGlossaryTerm(const std::string& term);
    // The terms of `deleting` go, then each of `saving` is upserted as
    // upsertGlossaryTerm does it: one transaction, one announcement, and
    // nothing at all for two empty lists.
    void editGlossary(const std::vector<std::string>& deleting,
                      const std::vector<GlossaryRecord>& saving);

    // Templates (LibraryLists.cpp)

    // Inside the caller's write transaction; an existing name keeps its
    // position.
    static void upsertTemplate(Connection& c, const TemplateRecord& summaryTemplate, double now);
    void upsertTemplate(const TemplateRecord& summaryTemplate);
    // The given templates alone, at positions 0, 1, 2, ...
    void replaceTemplates(const std::vector<TemplateRecord>& summaryTemplates);
    // By position.
    std::vector<TemplateRecord> templates();
    void deleteTemplate(const std::string& name);

    // Translations (Translations.cpp)

    // Stores each record whose line exists in the meeting (others are
    // dropped), replacing an earlier translation of the line into the same
    // target. Nothing for an empty list.
    void saveLineTranslations(const std::string& meetingID,
                              const std::vector<LineTranslationRecord>& translations);
    // By line id.
    std::map<std::string, LineTranslationRecord> lineTranslations(const std::string& meetingID,
                                                                  const std::string& target);
    // Translated texts by source key, from any meeting; asked in chunks of
    // 500 keys.
    std::map<std::string, std::string> cachedTranslations(const std::set<std::string>& sourceKeys);
    void saveParagraphTranslation(const std::string& meetingID,
                                  const ParagraphTranslationRecord& translation);
    // By first line id.
    std::map<std::string, ParagraphTranslationRecord> paragraphTranslations(
        const std::string& meetingID, const std::string& target);
    // The lines' translations into `target` and, when given, the paragraph's.
    void deleteTranslations(const std::string& meetingID, const std::vector<std::string>& lineIDs,
                            const std::optional<std::string>& firstLineID,
                            const std::string& target);
    // Every meeting's; announces `all`.
    void deleteAllTranslations();
    struct TranslationStorage {
        std::int64_t count = 0;
        std::int64_t bytes = 0;  // UTF-8 bytes of the translated texts
        bool operator==(const TranslationStorage&) const = default;
    };
    TranslationStorage translationStorage();

    // Knowledge notes (Knowledge.cpp)

    // Trimmed and cut to 500 (question) and 2,000 (answer) characters;
    // notFound("a question and an answer") when either is left empty. An
    // existing id keeps its meeting and creation time.
    KnowledgeRecord saveKnowledge(const KnowledgeRecord& note);
    void deleteKnowledge(const std::string& id);
    // Newest update first.
    std::vector<KnowledgeRecord> allKnowledge();
    struct KnowledgeForQuestion {
        std::vector<KnowledgeRecord> meeting;  // the asked meeting's newest
        std::vector<KnowledgeRecord> library;  // other AI-allowed meetings', best match first
        bool operator==(const KnowledgeForQuestion&) const = default;
    };
    // Only notes of meetings whose privacy allows AI ("cloud") are given,
    // the asked meeting's included.
    KnowledgeForQuestion knowledgeForQuestion(std::string_view question,
                                              const std::optional<std::string>& meetingID,
                                              std::int64_t meetingLimit, std::int64_t libraryLimit);

    // Meeting context (MeetingContext.cpp)

    static constexpr std::int64_t maxContextItems = 12;
    static constexpr std::size_t maxContextBody = 262144;
    // Adds the item at the end of its meeting's list or updates its name,
    // body and inclusion. notFound("a name and some text"), ("the meeting")
    // also for an id of another meeting's item, or ("room for another item").
    void saveMeetingContext(const MeetingContextRecord& item);
    void setMeetingContextIncluded(const std::string& id, const std::string& meetingID,
                                   bool included);
    void deleteMeetingContext(const std::string& id, const std::string& meetingID);
    // In list order.
    std::vector<MeetingContextRecord> meetingContext(const std::string& meetingID);

    // Cloud request log (CloudLogOperations.cpp)

    // Stores the entry (without its meeting when that meeting does not
    // exist) and returns it with its new id and the meeting id stored.
    OrvoUI::Model::CloudRequestLog recordCloudRequest(const OrvoUI::Model::CloudRequestLog& log);
    // Oldest first, equal times in the order recorded.
    std::vector<OrvoUI::Model::CloudRequestLog> cloudRequests(const std::string& meetingID);

    // Transcript lines (TranscriptOperations.cpp; insertLines in LineInsertion.cpp)

    // Appends lines to one meeting inside the caller's open write
    // transaction: sequence numbers continue after the highest stored one, a
    // line without an id gets "L-%04d" of its sequence number + 1, and each
    // row stores its search text (the text without marks and fillers).
    // Announces nothing; the caller does.
    // A generated id that the meeting still uses for something (a line, a
    // summary citation, an action item's source line, a paragraph
    // translation, a speaker edit) is skipped for the next free number, so
    // an old reference never lands on a new line.
    static std::vector<LineRecord> insertLines(Connection& connection, const std::string& meetingID,
                                               const std::vector<NewLine>& lines);

    // One write around insertLines; nothing for an empty list.
    std::vector<LineRecord> appendLines(const std::string& meetingID,
                                        const std::vector<NewLine>& lines);
    // In storage order.
    std::vector<LineRecord> lines(const std::string& meetingID);
    // As the app shows them, by start then storage order; a speaker key
    // linked to a person reads as that person's id.
    std::vector<OrvoUI::Model::TranscriptLine> transcript(const std::string& meetingID);
    std::int64_t lineCount(const std::string& meetingID);
    // Also recomputes the search text and marks the line edited.
    void editLine(const std::string& meetingID, const std::string& lineID, const std::string& text);
    void reassignLine(const std::string& meetingID, const std::string& lineID,
                      const std::string& speakerKey);
    void reassignLine(const std::string& meetingID, const std::string& lineID,
                      const std::string& speakerKey, std::optional<std::int64_t> speakerUID);
    // The line and both of its marks.
    void deleteLine(const std::string& meetingID, const std::string& lineID);
    // Setting a set mark keeps its first creation time.
    void setMark(OrvoUI::Model::LineMark mark, const std::string& meetingID,
                 const std::string& lineID, bool on);
    // True when the mark is set afterwards.
    bool toggleMark(OrvoUI::Model::LineMark mark, const std::string& meetingID,
                    const std::string& lineID);
    std::set<std::string> marks(OrvoUI::Model::LineMark mark, const std::string& meetingID);

    // Live meetings (SummaryOperations.cpp; unfinishedMeetings in MeetingOperations.cpp)

    // Transcripts made later from a meeting's audio (TranscriptionQueue.cpp)

    // The meeting waits for its transcript; queuing it again keeps its
    // place. notFound("meeting") without a row.
    void queueTranscription(const std::string& meetingID);
    // Takes the meeting off the queue, if it waits; announces nothing.
    void unqueueTranscription(const std::string& meetingID);
    // Finished meetings still waiting, the longest waiting first.
    std::vector<std::string> queuedTranscriptions();
    // The lines appended and the meeting taken off the queue in one write,
    // so a failure leaves it waiting with no line added. Announces
    // transcript and meetings.
    std::vector<LineRecord> completeTranscription(const std::string& meetingID,
                                                  const std::vector<NewLine>& lines);
    // For a meeting that holds its lines already: the speakers a pass over
    // its audio settled, the roster replaced when one is given (with the
    // engine that made it), and the meeting taken off the queue, in one
    // write. Announces transcript and meetings.
    void completeSpeakerPass(const std::string& meetingID,
                             const std::vector<OrvoUI::Model::MeetingSpeakerInfo>& roster,
                             SpeakerEngine engine, const std::vector<LineSpeaker>& speakers);

    // Meetings still recording, newest start first; the others' rows are
    // not read.
    std::vector<MeetingRecord> unfinishedMeetings();
    // Stores a summary version exactly as saveSummary does.
    SummaryRecord attachSummary(const std::string& meetingID, const std::string& templateName,
                                const std::vector<SummarySectionRecord>& sections) {
        return saveSummary(meetingID, templateName, sections);
    }
    // A generated summary in one transaction: the new current version as
    // saveSummary stores it, the meeting's pending suggestions removed and
    // `suggestions` appended, so a failure leaves the old summary and its
    // suggestions as they were. Announces summary, meetings, actionItems.
    SummaryRecord attachSummary(const std::string& meetingID, const std::string& templateName,
                                const std::vector<SummarySectionRecord>& sections,
                                const std::vector<ActionItemRecord>& suggestions);

    // Summary versions (SummaryOperations.cpp)

    // Stores a new current version (numbered after the highest) and sets
    // the meeting's AI state to ready. notFound("meeting") without a row.
    SummaryRecord saveSummary(const std::string& meetingID, const std::string& templateName,
                              const std::vector<SummarySectionRecord>& sections);
    // The same inside the caller's write transaction; announces nothing.
    static SummaryRecord insertSummary(Connection& c, const std::string& meetingID,
                                       const std::string& templateName,
                                       const std::vector<SummarySectionRecord>& sections,
                                       double now);
    std::optional<SummaryRecord> currentSummary(const std::string& meetingID);
    std::optional<SummaryRecord> summary(const std::string& meetingID, std::int64_t version);
    // Ascending.
    std::vector<std::int64_t> summaryVersions(const std::string& meetingID);
    // Newest first.
    std::vector<SummaryVersionInfo> summaryVersionInfo(const std::string& meetingID);
    // Makes a stored version the current one; notFound("summary") for a
    // number the meeting does not have, leaving the current one as it is.
    void restoreSummary(const std::string& meetingID, std::int64_t version);

    // Library search (LibrarySearch.cpp)

    // Meetings by title, short title or tag, transcript lines, current
    // summary items and action items matching `query` under `filters`; each
    // list holds at most `limit` hits. A blank query with active filters
    // lists the meetings that pass them. One read on the reader.
    SearchResults search(std::string_view query, const OrvoUI::Model::SearchFilters& filters,
                         std::int64_t limit);
    // The same for a caller off the main thread, given up once `stop` is
    // asked, even inside a statement: nothing then. It reads on a reader of
    // its own, so the main thread's reads never wait for it: in
    // write-ahead logging, reads on separate connections do not wait for
    // one another, only those sharing one connection take turns.
    std::optional<SearchResults> search(std::string_view query,
                                        const OrvoUI::Model::SearchFilters& filters,
                                        std::int64_t limit, std::stop_token stop);

    // The filter conditions on the meetings table under `alias`, joined by
    // " AND ", with the values for their placeholders.
    std::pair<std::string, std::vector<SQLValue>> meetingConditions(
        const OrvoUI::Model::SearchFilters& filters, std::string_view alias) const;

    // Every white-space separated piece holding a letter or number, as a
    // quoted phrase (quotes doubled), the last one a prefix; none without
    // such a piece. A piece given again is written once, and the pieces
    // after the 32nd different one are left out.
    static std::optional<std::string> ftsQuery(std::string_view text);
    // Matches `text` anywhere, with backslash as the escape character.
    static std::string likePattern(std::string_view text);
    // Cuts SQLite's snippet text (match marked by characters 1 and 2).
    static Snippet snippet(std::string_view marked);

    // Question excerpts (AskExcerpts.cpp)

    // The best transcript excerpts for a question among the meetings whose
    // privacy allows AI ("cloud"), optionally within one workspace; best
    // meeting first. Falls back to the latest lines of the newest meetings
    // when no word of the question matches. `linesPerMeeting` and `context`
    // must not be negative.
    std::vector<MeetingExcerpt> askExcerpts(std::string_view question,
                                            const std::optional<std::string>& folderID,
                                            std::int64_t maxMeetings, std::int64_t linesPerMeeting,
                                            std::int64_t context);

    // Any significant word of `text` as a prefix term, joined by " OR ";
    // none when no word is left.
    static std::optional<std::string> anyWordQuery(std::string_view text);
    // The 87 lower-case words (NFC) the any-word query leaves out.
    static const std::unordered_set<std::string>& stopWords();

  private:
    // relativeAudioPath for a file about to be registered: audioOutsideStore
    // when it lies outside, a FileError when it cannot be resolved at all.
    std::string registeredAudioPath(const std::filesystem::path& file) const;
    enum class Side { writer, reader, searcher };

    // The single-item update behind the action-item setters; `assignment`
    // is always one of the setters' literal texts.
    enum class ActionAssignment { status, suggestion, sync };
    void updateAction(const std::string& id, ActionAssignment assignment,
                      std::vector<SQLValue> values);

    // The meeting columns a one-column setter may write.
    enum class MeetingColumn { starred, aiState };
    void updateColumn(const std::string& id, MeetingColumn column, const SQLValue& value);

    // Clean-up that must not fail the operation it follows.
    void removeIgnoringFailure(const std::filesystem::path& path);
    // The folder the trash made for a meeting, once nothing is left in it;
    // a folder still holding anything, or a link in its place, stays.
    void removeEmptyTrashFolder(const std::string& meetingID);
    // Undoes moves (from, to) newest first, ignoring failures.
    void moveBack(
        const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& moved);

    // One locked use of a connection inside a transaction. Taking the same
    // connection twice on one thread would deadlock, so it is caught here.
    class Transaction {
      public:
        Transaction(OrvoStore& store, Side side);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        Connection& connection() { return *connection_; }
        void commit();

      private:
        OrvoStore& store_;
        Side side_;
        Connection* connection_;
        std::unique_lock<std::mutex> lock_;
        bool finished_ = false;
    };
    // The mutex, owner and connection of a side.
    struct SideParts {
        std::mutex& mutex;
        std::atomic<std::thread::id>& owner;
        Connection& connection;
    };
    SideParts parts(Side side);

    // read() on the reader or the background search's own.
    template <class Body>
    auto readOn(Side side, Body&& body) -> std::invoke_result_t<Body&, Connection&> {
        Transaction transaction(*this, side);
        return body(transaction.connection());
    }
    // Both searches, reading on `side`.
    std::optional<SearchResults> searchOn(Side side, std::string_view query,
                                          const OrvoUI::Model::SearchFilters& filters,
                                          std::int64_t limit, const std::stop_token& stop);

    struct Observers {
        mutable std::mutex mutex;
        std::uint64_t nextID = 0;
        std::map<std::uint64_t, std::weak_ptr<ChangeStream>> streams;
    };

    void deliver(const std::vector<StoreChange>& changes);

    // Wakes the upkeep, started on first use, to pay the debts once the
    // delay has passed.
    void scheduleIndexUpkeep();
    // Wakes it to checkpoint the log at once.
    void requestCheckpoint();
    void runIndexUpkeep();
    // One transaction of payIndexDebts; how many were paid.
    std::int64_t payIndexDebtBatch();
    // The writer's hook after each commit to the log.
    void afterLogCommit(int logPages);
    // A passive checkpoint by `who`; failures are logged.
    void checkpointLog(Checkpointer who);

    std::filesystem::path root_;
    Clock now_;
    const platform::Logger& log_;
    std::unique_ptr<Connection> writer_;
    std::mutex writerMutex_;
    std::atomic<std::thread::id> writerOwner_{};
    std::unique_ptr<Connection> reader_;
    std::mutex readerMutex_;
    std::atomic<std::thread::id> readerOwner_{};
    // The background search's reader, as the reader is.
    std::unique_ptr<Connection> searcher_;
    std::mutex searcherMutex_;
    std::atomic<std::thread::id> searcherOwner_{};
    // Used by the upkeep alone, for its checkpoints.
    std::unique_ptr<Connection> checkpointer_;
    // Held by a full checkpoint and the upkeep's, which would otherwise find
    // each other busy and skip their work.
    std::mutex checkpointMutex_;
    std::atomic<int> upkeepCheckpointPages_{LogCheckpoints{}.upkeepPages};
    std::atomic<int> writerCheckpointPages_{LogCheckpoints{}.writerPages};
    std::mutex checkpointTraceMutex_;
    CheckpointTrace checkpointTrace_;
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
    FileOperations files_ = defaultFileOperations();

    // The index upkeep's thread and what it waits for, under upkeepMutex_.
    std::mutex upkeepMutex_;
    std::condition_variable upkeepWake_;
    std::optional<std::chrono::steady_clock::duration> upkeepDelay_ =
        std::chrono::milliseconds(500);
    std::optional<std::chrono::steady_clock::time_point> upkeepDue_;
    bool checkpointWanted_ = false;
    bool upkeepStopping_ = false;
    std::thread upkeep_;
};

}  // namespace OrvoStore
