#pragma once
// The application's face of the meeting library: the eight library lists in
// memory as app records, kept in step with every change the store announces,
// the per-meeting AI permission, the speaker edits, summaries generated
// through the summarizer, and the recording the live capture session saves
// through it. Answers every member of both interfaces itself. Lives on the main thread; a
// listener thread only hands the store's changes to the main executor, one
// at a time.

#include "OrvoStore/LiveTranscriptWriter.h"
#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/UI/ListedAction.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/KnowledgeNote.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/MeetingWaveform.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/Services/LiveMeetingRecorder.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Services/Summarizers.h"
#include "OrvoUI/Model/Services/TranscriptionQueue.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryTemplate.h"

#include <qcoro/qcorotask.h>
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace OrvoStore::UI {

struct PersistentMeetingStoreTestPeer;
namespace DisplayFormat {
class Dates;
}

// The library's lists as stored, read together.
struct Snapshot {
    std::vector<MeetingRecord> meetings{};
    std::vector<PersonRecord> people{};
    std::vector<DirectoryEntry> directory{};
    std::vector<PlacedActionItem> actionItems{};  // rejected suggestions left out
    std::vector<GlossaryRecord> glossary{};
    std::vector<TemplateRecord> templates{};
    std::vector<FolderRecord> folders{};
    std::vector<KnowledgeRecord> knowledge{};
    // False when `meetings` holds only the top of each workspace's list,
    // and `actionItems` only those meetings' items.
    bool meetingsComplete = true;
    // False when `directory` was left for its first reader to read.
    bool directoryRead = true;

    // Each list in its own read; the first failure is thrown, so there is
    // never a partial snapshot.
    static Snapshot read(OrvoStore& store);
    // The same with the meetings read only as far as the newest `perFolder`
    // of each workspace (OrvoStore::firstMeetings), and their action items,
    // and without the directory, whose meeting counts go over every
    // meeting's participants.
    static Snapshot readFirst(OrvoStore& store, std::size_t perFolder);
    bool operator==(const Snapshot&) const = default;
};

// How the meetings are read at start, so that the first frame on a large
// library waits only for what it shows: first the newest `firstPage`
// meetings of each workspace and of none, which is the top of the list in
// any grouping and workspace, with their action items; then, once `later`
// runs what it is handed (the app hands it the work that waits for its
// first frame), the whole list read on a worker `restPage` meetings a read,
// the meetings each page adds put in at their places on a turn of their
// own as the page comes, each page announced by the meetings it adds, and
// then every action item. Nothing shown moves. Without `later` everything
// is read at once. `whole`, when set, runs once the rest is in, after its
// last page and its action items: the moment the start's reading leaves
// behind what it freed.
struct MeetingPaging {
    using Later = std::function<void(std::function<void()> work)>;
    std::size_t firstPage = 60;
    std::size_t restPage = 250;
    Later later{};
    std::function<void()> whole{};
};

class PersistentMeetingStore : public OrvoUI::Model::MeetingStore,
                               public OrvoUI::Model::LiveMeetingRecorder,
                               public OrvoUI::Model::TranscriptionQueue {
    Q_OBJECT

  public:
    using Topic = OrvoUI::Model::MeetingStore::Topic;
    using Clock = std::function<double()>;
    using PersonFallback =
        std::function<std::optional<OrvoUI::Model::Person>(const std::string& key)>;
    // The text of what is attached to a meeting, sent with its AI requests.
    using AttachedContextText = std::function<std::string(const std::string& meetingID)>;

    // Reads the first snapshot (empty lists when it fails, logged), its
    // meetings as `paging` says, and, when `observe`, starts following the
    // store's changes.
    PersistentMeetingStore(std::shared_ptr<OrvoStore> store, OrvoRuntime::MainExecutor& executor,
                           bool observe = true, Clock now = OrvoStore::systemNow,
                           PersonFallback personFallback = {},
                           OrvoUI::Model::Calendar calendar = OrvoUI::Model::Calendar::current(),
                           MeetingPaging paging = {});
    // Stops and joins the listener and closes its change stream.
    ~PersistentMeetingStore() override;

    PersistentMeetingStore(const PersistentMeetingStore&) = delete;
    PersistentMeetingStore& operator=(const PersistentMeetingStore&) = delete;

    OrvoStore& store() const { return *store_; }

    std::vector<OrvoUI::Model::Meeting> meetings() const override;
    // The list itself, not a copy of it: the next change of the meetings
    // while it is held goes to a list of its own.
    std::shared_ptr<const OrvoUI::Model::MeetingList> sharedMeetings() const override;
    std::vector<OrvoUI::Model::Person> people() const override;
    std::vector<OrvoUI::Model::PersonSummary> directory() const override;
    std::vector<OrvoUI::Model::ActionItem> actionItems() const override;
    std::vector<OrvoUI::Model::GlossaryTerm> glossary() const override;
    std::vector<OrvoUI::Model::KnowledgeNote> knowledge() const override;
    std::vector<OrvoUI::Model::SummaryTemplate> templates() const override;
    std::vector<OrvoUI::Model::MeetingFolder> folders() const override;
    // Grows by one for every change of per-meeting data.
    std::int64_t revision() const { return revision_; }
    // False while the meetings or the action items are only those of the
    // first pages (MeetingPaging).
    bool hasWholeList() const { return wholeList_ && wholeActions_; }

    // Whether the store announced changes not applied yet; they are applied
    // on the main thread, one posted task each.
    bool hasUnappliedChanges() const;

    // A full snapshot, applied; a failed read keeps the lists (logged).
    void reload();
    // From now on, at each local midnight and whenever the wall clock is
    // set to another day, makes the texts that depend on today again (each
    // meeting's `when`, each action item's overdue flag), announces the
    // lists that changed, then `today`. Waits on the executor, waking for
    // nothing else; ends with the object.
    void followDays();
    // A drive was mounted or unmounted: the audio of the meetings looked at
    // lately is looked at again, and the meetings whose files came within
    // reach or went out of it are announced (`meetingData`).
    void drivesChanged();
    // The same with the snapshot read on a worker (the reader connection),
    // applied back on the main thread while the object still exists.
    QCoro::Task<void> refresh();
    std::optional<OrvoUI::Model::Meeting> meeting(const std::string& id) const override;
    std::optional<std::size_t> meetingPosition(const std::string& meetingID) const override;
    // The stored person unless it is still named by its id, then the
    // fallback, then the stored one, then the placeholder.
    OrvoUI::Model::Person person(const std::string& id) const override;

    // Per-meeting reads: from the store on every call (an empty answer when
    // the read fails); `revision` tells when to read again.
    std::vector<OrvoUI::Model::TranscriptLine> transcript(
        const std::string& meetingID) const override;
    std::vector<OrvoUI::Model::SummarySection> summary(const std::string& meetingID) const override;
    // None for the user's own speaker, without a read.
    std::optional<OrvoUI::Model::SpeakerPresence> speakerPresence(
        const std::string& meetingID, const std::string& speakerID) const override;
    std::vector<OrvoUI::Model::SpeakerHint> speakerHints(
        const std::string& meetingID) const override;
    // The revision grows also when the pair could not be stored, so a view
    // showing the hint reads again.
    void declineSpeakerHint(const std::string& meetingID,
                            const OrvoUI::Model::SpeakerHint& hint) override;

    void setStarred(const std::string& meetingID, bool starred) override;
    // Trimmed; a blank title is ignored without a store call.
    void setTitle(const std::string& meetingID, const std::string& title) override;
    void setTemplate(const std::string& meetingID, const std::string& templateName) override;
    void moveMeeting(const std::string& meetingID,
                     const std::optional<std::string>& folderID) override;
    void deleteMeeting(const std::string& meetingID) override;

    // Action items, answered from the cached records where they can be.
    bool isDone(const OrvoUI::Model::ActionItem& item) const override;
    ActionStatus status(const OrvoUI::Model::ActionItem& item) const override;
    bool isPendingSuggestion(const OrvoUI::Model::ActionItem& item) const override;
    void setDone(const std::string& itemID, bool done) override;
    void setStatus(const std::string& itemID, ActionStatus status) override;
    void confirmSuggestion(const std::string& itemID) override;
    void rejectSuggestion(const std::string& itemID) override;

    std::set<std::string> marks(OrvoUI::Model::LineMark mark,
                                const std::string& meetingID) const override;
    void toggleMark(OrvoUI::Model::LineMark mark, const std::string& meetingID,
                    const std::string& lineID) override;
    bool hasAudio(const std::string& meetingID) const override;
    std::vector<OrvoUI::Model::AudioFileInfo> audioFiles(
        const std::string& meetingID) const override;
    // None when there was no audio or it could not be deleted; the
    // waveform is forgotten either way.
    std::optional<OrvoUI::Model::AudioDeletion> deleteAudio(const std::string& meetingID) override;
    void undoDeleteAudio(const OrvoUI::Model::AudioDeletion& deletion) override;
    // Never blocks: the memo, else none while one computation per meeting
    // runs on a worker, after which the revision grows.
    std::optional<OrvoUI::Model::MeetingWaveform> waveform(const std::string& meetingID) override;
    // Forgets that the meeting had no waveform to make; announces it only
    // when it had none.
    void retryWaveform(const std::string& meetingID) override;
    // The library folder, "~/..." when it lies in the home folder.
    std::optional<std::string> storageLocation() const override;

    static constexpr std::int64_t waveformBins = 300;
    static constexpr const char* translationEngine = "m2m100";

    // Folders: names normalised (a refused name changes nothing), new ids
    // upper-case UUIDs.
    std::optional<OrvoUI::Model::MeetingFolder> createFolder(const std::string& name) override;
    void renameFolder(const std::string& folderID, const std::string& name) override;
    void deleteFolder(const std::string& folderID) override;
    void reorderFolders(const std::vector<std::string>& folderIDs) override;

    void saveGlossaryTerm(const OrvoUI::Model::GlossaryTerm& term) override;
    void deleteGlossaryTerm(const std::string& term) override;
    void editGlossary(const std::vector<std::string>& deleting,
                      const std::vector<OrvoUI::Model::GlossaryTerm>& saving) override;
    // The list is read again also when the write failed.
    void saveKnowledge(const OrvoUI::Model::KnowledgeNote& note,
                       const std::string& origin) override;
    void deleteKnowledge(const std::string& noteID) override;
    // The notes a question about a meeting (or the library) sends along:
    // at most 12 of the meeting's, newest first, and 4 of other AI-allowed
    // meetings', best match first.
    struct QuestionKnowledge {
        std::vector<OrvoUI::Model::KnowledgeNote> meeting{};
        std::vector<OrvoUI::Model::KnowledgeNote> library{};
        bool operator==(const QuestionKnowledge&) const = default;
    };
    QuestionKnowledge knowledgeForQuestion(const std::string& question,
                                           const std::optional<std::string>& meetingID) const;

    LineTranslations storedLineTranslations(const std::string& meetingID,
                                            const std::string& target) const override;
    void storeLineTranslations(const std::string& meetingID, const std::string& target,
                               const LineTranslations& translations) override;
    std::map<std::string, std::string> cachedTranslations(
        const std::set<std::string>& sourceKeys) const override;
    std::map<std::string, OrvoUI::Model::StoredTranslation> storedParagraphTranslations(
        const std::string& meetingID, const std::string& target) const override;
    void storeParagraphTranslation(const std::string& meetingID, const std::string& target,
                                   const std::string& firstLineID,
                                   const OrvoUI::Model::StoredTranslation& translation) override;
    void forgetTranslations(const std::string& meetingID, const std::vector<std::string>& lineIDs,
                            const std::optional<std::string>& firstLineID,
                            const std::string& target) override;
    void forgetAllTranslations() override;

    // "Version 2 · 09:30", newest first.
    std::vector<OrvoUI::Model::SummaryVersion> summaryVersions(
        const std::string& meetingID) const override;
    // Empty for a version the meeting does not have.
    std::vector<OrvoUI::Model::SummarySection> summaryOfVersion(
        const std::string& meetingID, std::int64_t version) const override;
    void restoreSummary(const std::string& meetingID, std::int64_t version) override;
    std::vector<OrvoUI::Model::AttachedContext::Item> meetingContext(
        const std::string& meetingID) const override;
    // False when the library refused or could not store it.
    bool saveMeetingContext(const OrvoUI::Model::AttachedContext::Item& item,
                            const std::string& meetingID) override;
    void setMeetingContextIncluded(const std::string& itemID, const std::string& meetingID,
                                   bool included) override;
    void deleteMeetingContext(const std::string& itemID, const std::string& meetingID) override;
    std::vector<OrvoUI::Model::CloudRequestLog> cloudLog(
        const std::string& meetingID) const override;
    // Logged; a successful request of an AI-allowed meeting whose hash still
    // matches the transcript also becomes the meeting's upload proof.
    void recordCloudRequest(const OrvoUI::Model::CloudRequestLog& entry) override;
    // Whether the transcript last sent is still the meeting's transcript.
    bool hasCurrentCloudContext(const std::string& meetingID) const override;
    OrvoUI::Model::TranslationStorage translationStorage() const override;

    // At most 20 hits a list, grouped for the search screen.
    std::vector<OrvoUI::Model::SearchResultGroup> search(const std::string& query) const override;
    std::vector<OrvoUI::Model::SearchResultGroup> searchFiltered(
        const std::string& query, const OrvoUI::Model::SearchFilters& filters) const override;
    // The store's search on a worker, on a reader connection of its own, so
    // the main thread's reads never wait for it; the groups made from its
    // records back on the main thread, as searchFiltered makes them, or none
    // once this object is gone. A search not started when the object goes
    // is skipped, and the object's end waits for one running.
    // A stop ends the search where it is: no groups then.
    QCoro::Task<std::vector<OrvoUI::Model::SearchResultGroup>> searchFilteredInBackground(
        std::string query, OrvoUI::Model::SearchFilters filters,
        std::stop_token stop) const override;

    // Summaries through the summarizer. Each request checks the meeting
    // before its one await and again after it: a meeting whose AI went off,
    // or off and on, meanwhile keeps nothing of the answer (aiOff) and gets
    // back the AI state it had. Failures are AIServiceError.
    void setSummarizer(std::shared_ptr<OrvoUI::Model::MeetingSummarizer> summarizer) {
        summarizer_ = std::move(summarizer);
    }
    void setAttachedContext(AttachedContextText attachedContext) {
        attachedContext_ = std::move(attachedContext);
    }
    QCoro::Task<void> regenerateSummary(std::string meetingID) override;
    QCoro::Task<void> regenerateSummaryWithInstruction(std::string meetingID,
                                                       std::string instruction) override;
    QCoro::Task<void> generateWebSummary(std::string meetingID,
                                         OrvoUI::Model::WebSummaryLayout layout,
                                         std::string instruction) override;
    // Rewrites the selected part of the newest page of the layout; the
    // selection must be found in the page before and exactly once after.
    QCoro::Task<OrvoUI::Model::WebSummary> editWebSummary(std::string meetingID,
                                                          OrvoUI::Model::WebSummaryLayout layout,
                                                          std::string selection,
                                                          std::string instruction) override;
    std::optional<std::string> summaryMarkdown(const std::string& meetingID) const override;
    // Throws StoreError.
    void saveSummaryMarkdown(const std::string& markdown, const std::string& meetingID) override;
    void saveSummaryVersionMarkdown(const std::string& markdown, const std::string& meetingID,
                                    std::int64_t version) override;
    std::optional<OrvoUI::Model::WebSummary> webSummary(
        const std::string& meetingID, OrvoUI::Model::WebSummaryLayout layout) const override;
    std::vector<OrvoUI::Model::WebSummaryLayout> webSummaryLayouts(
        const std::string& meetingID) const override;
    // Throws StoreError; citations may name any line of the meeting.
    void saveWebSummaryHTML(const std::string& html, const std::string& meetingID,
                            OrvoUI::Model::WebSummaryLayout layout) override;
    // The excerpts a library question sends: up to 30 lines with one line
    // of context per meeting, only of meetings whose AI is allowed now.
    std::vector<std::pair<std::string, std::vector<OrvoUI::Model::TranscriptLine>>> askExcerpts(
        const std::string& question, const std::optional<std::string>& folderID,
        std::int64_t maxMeetings) const;

    // Speakers of a stored meeting. A rename matches people by their name's
    // comparison key (a "p-" id first) or makes one; no name unlinks.
    // "me" is never renamed.
    void renameSpeaker(const std::string& meetingID, const std::string& speakerID,
                       const std::optional<std::string>& name) override;
    std::optional<OrvoUI::Model::SpeakerEdit> mergeSpeaker(const std::string& meetingID,
                                                           const std::string& speakerID,
                                                           const std::string& into) override;
    std::optional<OrvoUI::Model::SpeakerEdit> reassignLines(const std::string& meetingID,
                                                            const std::vector<std::string>& lineIDs,
                                                            const std::string& to) override;
    void undoSpeakerEdit(const OrvoUI::Model::SpeakerEdit& edit) override;
    std::string newSpeakerID(const std::string& meetingID) const override;
    bool speakersChangedSinceSummary(const std::string& meetingID) const override;

    // The live capture session's recording (see LiveMeetingRecorder). Ids
    // are upper-case UUIDs.
    std::optional<std::string> beginLiveMeeting(const std::string& title, bool aiEnabled) override;
    std::optional<std::string> beginLiveMeetingWithID(const std::string& meetingID,
                                                      const std::string& title,
                                                      bool aiEnabled) override;
    // Writes new lines, and for a stored line whatever of its speaker,
    // text, times or language changed since it was last written.
    void syncLiveLines(const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                       const std::string& meetingID) override;
    void setLiveAIEnabled(bool enabled, const std::string& meetingID) override;
    // The AI state comes from the stored privacy; the argument is not used.
    // A finish the library refuses (a full disk) is tried again once the
    // recording's files are closed, then every `finishRetrySeconds`, until
    // it is written.
    void finishLiveMeeting(const std::string& meetingID, const std::string& title,
                           const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                           const SpeakerNames& speakerNames, const LineIDs& bookmarks,
                           const LineIDs& highlights, std::int64_t durationSeconds,
                           bool aiEnabled) override;
    std::optional<std::filesystem::path> liveAudioDirectory(const std::string& meetingID) override;
    void updateLiveAudio(const std::vector<OrvoUI::Model::LiveAudioFile>& files,
                         const std::string& meetingID) override;
    void removeLiveLines(const std::vector<std::string>& lineIDs,
                         const std::string& meetingID) override;
    void setLiveRoomVoices(RoomVoices roomVoices, std::int64_t backgroundLines,
                           const std::string& meetingID) override;
    void setLiveSpeakers(const std::vector<OrvoUI::Model::MeetingSpeakerInfo>& speakers,
                         SpeakerEngine engine, const std::string& meetingID) override;
    void saveLiveProgress(const std::string& meetingID, const std::string& title,
                          const LineIDs& bookmarks, const LineIDs& highlights,
                          const SpeakerNames& speakerNames, std::int64_t durationSeconds) override;
    void checkpointLiveMeeting(const std::string& meetingID) override;
    void queueTranscription(const std::string& meetingID) override;
    std::optional<OrvoUI::Model::LiveWriteFailure> liveWriteFailure(
        const std::string& meetingID) const override;

    // Meetings recorded with their audio alone (see TranscriptionQueue), and
    // recordings recovery finished. A meeting that holds lines already keeps
    // them: the pass gives them only their speakers (speakersFromPass) and,
    // when it made one, the roster.
    std::vector<OrvoUI::Model::QueuedTranscription> queuedTranscriptions() override;
    bool completeTranscription(const std::string& meetingID,
                               const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                               const std::vector<OrvoUI::Model::MeetingSpeakerInfo>& speakers,
                               SpeakerEngine engine) override;
    // How far each waiting meeting's transcript has got (0 to 1), shown as
    // its status: "Transcript pending" at 0, else "Transcribing · 42%".
    void setTranscriptProgress(std::map<std::string, double> progress);

    // Finishes the meetings the run that ended left recording, with the
    // lines and duration of their last save and the track files found in
    // their folders; the number finished. Only the meetings the library's
    // live marker names are looked at, so the work does not grow with the
    // library; a library without a marker (never recorded into by this
    // version) is searched whole once. Each meeting finished with a track
    // file is queued for the pass over its audio (see completeTranscription).
    // One whose finish the library refuses (a full disk) is tried again
    // every `finishRetrySeconds` until it is written.
    // With `later`, that whole search finishes the recordings left at once
    // and hands `later` the check of every finished meeting's files and of
    // the folders no meeting owns, which then runs on a worker; the marker
    // says the check is owed until it has run, so a run that ends before
    // it leaves it to the next launch.
    int recoverInterruptedRecordings(const MeetingPaging::Later& later = {});
    // The line of the marker that says the library's files are still to be
    // checked; no meeting id reads so.
    static constexpr const char* filesUncheckedLine = "/files-unchecked";
    // The meetings the last recovery finished, in the order it found them,
    // then those it finished on a later try.
    const std::vector<std::string>& recoveredMeetingIDs() const { return recovered_; }
    // Told of each meeting a later try finishes, after the launch read the
    // ones above: the user hears of it as the launch would have told them.
    using Recovered = std::function<void(const std::string& meetingID)>;
    void onRecoveredLater(Recovered told) { recoveredLater_ = std::move(told); }
    // The file in the library folder naming the meetings being recorded,
    // one id a line: written when a recording gets its audio folder or its
    // row, and cleared of it once the recording closed its files.
    static constexpr const char* liveMarkerName = "live-recordings";
    // The least sound that makes a meeting of a folder a recording left
    // without a row.
    static constexpr double keptSoundSeconds = 1.0;
    // How often a recording's refused finish is tried again: a disk made
    // room on shows the meeting finished within this.
    static constexpr double finishRetrySeconds = 10;

    // A plain value; deleting its folder clears it.
    std::optional<std::string> newMeetingFolderID() const override { return newMeetingFolderID_; }
    void setNewMeetingFolderID(const std::optional<std::string>& folderID) override {
        newMeetingFolderID_ = folderID;
    }

    // What was last written for a line of a recording, so a sync writes
    // only what differs.
    struct StoredLine {
        std::string key{};
        std::optional<std::int64_t> uid{};
        std::int64_t startMs = 0;
        std::optional<std::int64_t> endMs{};
        LineLanguage language = LineLanguage::en;
        std::string text{};
        bool operator==(const StoredLine&) const = default;
    };

    bool isAIAllowed(const std::string& meetingID) const override;
    // True when the permission was stored; the meeting's AI generation grows
    // only when the permission really flips.
    bool setAIEnabled(bool enabled, const std::string& meetingID) override;
    std::int64_t aiRevision(const std::string& meetingID) const;

    // The store call, or nothing when it threw: the failure is logged as
    // "store access failed: " and a text that never carries SQLite's message.
    // A body without a result gives `Done` when it ran.
    struct Done {};
    template <class Body>
    using LoadResult = std::conditional_t<std::is_void_v<std::invoke_result_t<Body&>>, Done,
                                          std::invoke_result_t<Body&>>;
    template <class Body>
    std::optional<LoadResult<Body>> load(Body&& body) const {
        lastFailure_.reset();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
                body();
                return Done{};
            } else {
                return body();
            }
        } catch (const std::exception& error) {
            noteFailure(error);
            return std::nullopt;
        }
    }
    std::optional<OrvoUI::Model::LibraryOpenFailure> lastFailure() const override;

  private:
    friend struct PersistentMeetingStoreTestPeer;

    // load() for a write of a live recording: its first failure is kept for
    // liveWriteFailure.
    template <class Body>
    std::optional<LoadResult<Body>> liveLoad(const std::string& meetingID, Body&& body) {
        return load([&]() -> decltype(auto) {
            try {
                return body();
            } catch (const std::exception& error) {
                noteLiveFailure(meetingID, error);
                throw;
            }
        });
    }
    void noteLiveFailure(const std::string& meetingID, const std::exception& error);

    void logFailure(const std::exception& error) const { logFailure(*store_, error); }
    // Logs a failure of load() and keeps its cause for lastFailure.
    void noteFailure(const std::exception& error) const;
    // The search screen's groups of the store's answer.
    std::vector<OrvoUI::Model::SearchResultGroup> groupsOf(const SearchResults& results) const;
    static void logFailure(const OrvoStore& store, const std::exception& error);

    // `own`: the echo of this object's own write, announced already.
    void apply(const StoreChange& change, bool own = false);
    // What this object showed by itself for one of its own writes: the
    // meetings read again (or gone), the meetings whose action items were
    // put right, the people read again, and whether the knowledge notes
    // were. The write's echo naming no more than that changes nothing a
    // second read would show, so it is not read again; anything it names
    // beyond, and every other writer's change, is.
    struct ShownWrite {
        std::vector<std::string> meetings{};
        std::vector<std::string> actionsOf{};
        std::vector<std::string> people{};
        bool knowledge = false;
    };
    // Kept by the serial of the write's OwnWrites scope (none without a
    // stream), until a later own write's echo comes.
    void noteShown(const ChangeStream::OwnWrites& own, ShownWrite shown);
    // Whether the delivered change is the echo of what noteShown kept.
    bool echoShown(const ChangeStream::Delivered& delivered);
    // While it lives, what this object's writes announce on its own stream
    // is taken as already shown (no stream: nothing to mark).
    ChangeStream::OwnWrites ownWrites() { return ChangeStream::OwnWrites(stream_.get()); }
    void apply(const Snapshot& snapshot);
    const OrvoUI::Model::MeetingList& listed() const { return *list_; }
    // The list to change, copied first while someone else holds it.
    OrvoUI::Model::MeetingList::Entries& ownMeetings();
    void setMeetings(const std::vector<MeetingRecord>& records);
    // A meeting of the whole list read after the first pages, as the list
    // would show it.
    struct RestMeeting {
        MeetingRecord record{};
        OrvoUI::Model::Meeting meeting{};
    };
    // A page of the whole list, in library order.
    using RestPage = std::vector<RestMeeting>;
    // Every action item, read after the rest's last page.
    struct RestActions {
        std::vector<PlacedActionItem> items{};
        // actionReadings_ when the rest began.
        std::uint64_t actionsAt = 0;
    };
    // Reads the rest on a worker a page at a time, each page its own short
    // read, so that a read on the main thread meanwhile waits for one page
    // at most, never for the whole list; each page is put in on a turn of
    // its own as it comes, then the action items (read again here if a
    // change of them was applied meanwhile).
    QCoro::Task<void> readRest(std::size_t pageSize);
    // Puts in the page's meetings the list does not hold and no change
    // named meanwhile, at their places; nothing once the list was read
    // whole since `reading`.
    void putRest(RestPage page, std::uint64_t reading);
    // The rest's action items, unless the list holds them all already.
    void putRestActions(const RestActions& rest);
    // Reads the named meetings alone, each by its id, and puts each in its
    // place in the list (added, changed, moved or gone), naming those that
    // changed; a failed read keeps the list.
    // False when the read failed.
    bool patchMeetings(const std::vector<std::string>& meetingIDs);
    // The same from records in hand (none: the meeting is gone).
    void showMeetings(std::vector<std::pair<std::string, std::optional<MeetingRecord>>> rows);
    // Makes every listed meeting's texts again with `dates`; whether any
    // changed.
    bool redateMeetings(DisplayFormat::Dates& dates);
    // What another day changes, done once the clock shows one.
    void startDay();
    static QCoro::Task<void> waitForDays(OrvoRuntime::MainExecutor& executor,
                                         std::weak_ptr<bool> alive, PersistentMeetingStore* self,
                                         std::stop_token stop);
    // Whether what the list shows changed.
    bool place(const std::string& meetingID, std::optional<MeetingRecord> record,
               DisplayFormat::Dates& dates);
    // The meeting as the list shows it, its transcript's progress included.
    OrvoUI::Model::Meeting shown(const MeetingRecord& record, DisplayFormat::Dates& dates) const;
    OrvoUI::Model::Meeting withProgress(OrvoUI::Model::Meeting meeting) const;
    // Where the list holds the meeting, found by halving on its place in
    // library order (newest first, then by id) from its cached record.
    std::optional<std::size_t> positionOf(const std::string& meetingID) const;
    // After an edit of one meeting that may also change its people and its
    // action items: the meeting read alone, those two lists again, and the
    // revision once, which is what a full reload would have changed.
    void reloadAround(const std::string& meetingID);
    // The meeting read alone, and the people who attended it before or
    // after, whose meeting counts an edit of it changes; a person an edit
    // made or renamed attends it once linked.
    void patchAround(const std::string& meetingID);
    void setPeople(const std::vector<PersonRecord>& people);
    void setDirectory(const std::vector<DirectoryEntry>& directory);
    // Leaves the directory unread until its next reader (directoryOwed_).
    void oweDirectory();
    // The directory read for its first reader, while it is owed; a failed
    // read leaves it owed.
    void readOwedDirectory() const;
    void setActions(const std::vector<PlacedActionItem>& records);
    // Reads the named meetings' action items alone and puts each in its
    // place by position, taking out those that went; a failed read keeps
    // the list.
    void patchActions(std::vector<std::string> meetingIDs);
    // The named meetings' items as read, by position, each put where the
    // list holds it; false, changing nothing, unless the list holds just
    // those items at just those positions.
    bool replaceActions(const std::vector<PlacedActionItem>& fresh,
                        const std::vector<std::string>& meetingIDs,
                        const DisplayFormat::Dates& dates);
    // After a write of one action item: its meeting's items read again.
    void reloadAction(const std::string& itemID);
    // The listed item, found by halving on its position; none when the
    // list does not hold it.
    const OrvoUI::Model::ActionItem* listedAction(const std::string& itemID) const;
    // Whether the item's suggestion awaits the user, kept for a listed one.
    void notePending(const ActionItemRecord& item);
    // Takes the meeting's items out of the list and the caches, each found
    // by its position when `itemIDs` (read before they went) are all the
    // list holds of it, else by a pass over the list; whether it held any.
    bool dropActionsOf(const std::string& meetingID,
                       const std::optional<std::vector<std::string>>& itemIDs);
    // Reads the named people alone, each with its meeting count and index,
    // and puts them in their places in the people and the directory, taking
    // out those that went; a failed read keeps both lists (false).
    bool patchPeople(std::vector<std::string> personIDs);
    template <class T>
    void publish(std::vector<T>& field, std::vector<T> value, Topic topic);
    template <class T, class Read, class Convert>
    void reloadList(std::vector<T>& field, Read&& read, Convert&& convert, Topic topic);
    void bumpRevision();
    // The same, naming the meetings whose data changed.
    void bumpRevision(std::vector<std::string> meetingIDs);
    void reloadMeetings();
    void reloadPeople();
    void listen(std::stop_token stop);

    // What follows a rename: everything, only the lists a recording's
    // rename changes, or nothing (the caller reloads).
    enum class Reload { all, lists, none };
    void renameSpeakerKeys(const std::string& meetingID, const std::string& speakerID,
                           const std::optional<std::string>& name, Reload reload);
    void reloadAfterEdit(const std::string& meetingID, Reload reload);
    std::optional<std::string> personNamed(const std::string& name) const;
    std::string freshPersonID();
    std::optional<OrvoUI::Model::SpeakerEdit> finishEdit(
        const std::string& meetingID,
        const std::optional<std::optional<SpeakerEditResult>>& result);
    void registerLeftAudio(const std::string& meetingID);
    // The ids the marker names; none when the library has no marker.
    // `unchecked` tells whether it says the files are still to be checked.
    std::optional<std::set<std::string>> readLiveMarker(bool* unchecked = nullptr) const;
    void markLive(const std::string& meetingID);
    void unmarkLive(const std::string& meetingID);
    void writeLiveMarker();
    // Writes the finishes the library refused before; those of meetings
    // gone or finished meanwhile are dropped.
    void finishUnfinished();
    // The same for the meetings a launch's recovery could not finish.
    void finishUnrecovered();
    // Starts the tries every `finishRetrySeconds` unless they run already.
    void retryRefusedFinishes();
    static QCoro::Task<void> retryFinishes(OrvoRuntime::MainExecutor& executor,
                                           std::weak_ptr<bool> alive, PersistentMeetingStore* self,
                                           std::stop_token stop);
    // Finishes it and queues its speaker pass. `quiet` keeps a failure out
    // of the log, for a try after one that was logged.
    bool finishInterrupted(const MeetingRecord& meeting, bool quiet = false);
    // Queued only with a track file to run over.
    void queueSpeakerPass(const std::string& meetingID);
    void refreshCutFiles(const std::vector<AudioFileRecord>& rows);
    // A row for a folder a kill left before its first line, when its audio
    // holds enough sound; the folder goes otherwise.
    std::optional<MeetingRecord> adoptLeftFolder(const std::string& meetingID);
    void recoverWholeLibrary(int& finished);
    // The files of every finished meeting whose close a kill cut, and the
    // folders no meeting owns (removed once quiet), read on a worker; the
    // cut ones are finished here. The marker then no longer says it is owed.
    QCoro::Task<void> checkLibraryFiles();
    // The same at once, on this thread.
    void checkFilesNow();
    void reloadActions();
    void reloadFolders();
    void reloadKnowledge();
    void reloadGlossary();
    void forgetWaveform(const std::string& meetingID);
    // Among the cached meetings or being recorded. Edits that would
    // otherwise announce something (a reload, a person made for a name)
    // skip any other id, so an unknown id announces nothing.
    // Until the list is whole, a meeting it does not hold yet is looked for
    // in the store.
    bool knowsMeeting(const std::string& meetingID) const {
        return meetingRecords_.contains(meetingID) || liveWriters_.contains(meetingID) ||
               (!wholeList_ && unlistedMeeting(meetingID));
    }
    // A meeting the list does not hold, read from the store; none once the
    // list is whole.
    std::optional<OrvoUI::Model::Meeting> unlistedMeeting(const std::string& meetingID) const;
    // The context hash of the meeting's transcript; none (logged) when a
    // line cannot be hashed.
    std::optional<std::string> transcriptHash(const std::string& meetingID) const;
    QCoro::Task<void> computeWaveform(std::string meetingID);
    static std::string newUpperUUID();
    // Whether the object a task or closure holds through `alive_` exists.
    static bool isAlive(const std::weak_ptr<bool>& alive);

    // What an AI request takes along once its checks passed.
    struct Request {
        MeetingRecord record{};
        std::int64_t generation = 0;
        std::vector<OrvoUI::Model::TranscriptLine> lines{};
        OrvoUI::Model::SummaryContext context{};
        OrvoUI::Model::SpeakerNameFunction speakerName{};
    };
    // The checks every AI request starts with; throws AIServiceError.
    MeetingRecord requestedMeeting(const std::string& meetingID) const;
    // The rest of the preparation before the await; `markGenerating` for a
    // summary or a page, not for a part edit.
    Request prepareRequest(const MeetingRecord& record, const std::string& instruction,
                           bool markGenerating);
    // Whether an answer that arrived may still be stored.
    bool stillAllowed(const Request& request) const;
    // A request abandoned because AI went off: the state it had before, or
    // off when the meeting is now local.
    void restoreAIState(const Request& request);
    // A failed generation: 'failed' while the meeting's AI is unchanged,
    // then the error as AIServiceError.
    [[noreturn]] void failGeneration(const Request& request, std::exception_ptr error);
    // After a summary's or page's await: throws what failed, or aiOff
    // (the AI state put back) when the answer may no longer be kept.
    void admitAnswer(const Request& request, std::exception_ptr failure);
    void setAIStateShown(const std::string& meetingID, AIState state);
    void attach(const OrvoUI::Model::SummaryDraft& draft, const std::string& meetingID,
                const std::string& templateName);

    // The progress last written for a recording; a meeting without one has
    // written nothing, so its first save writes the duration even when 0.
    struct SavedProgress {
        std::string title{};
        LineIDs bookmarks{};
        LineIDs highlights{};
        SpeakerNames names{};
        std::int64_t duration = -1;
    };

    std::shared_ptr<OrvoStore> store_;
    OrvoRuntime::MainExecutor& executor_;
    Clock now_;
    PersonFallback personFallback_;
    OrvoUI::Model::Calendar calendar_;
    std::shared_ptr<OrvoUI::Model::MeetingSummarizer> summarizer_;
    AttachedContextText attachedContext_;

    // The meetings as the list shows them, handed out as they are by
    // sharedMeetings; a change while another holds them goes to a copy (of
    // the pointers: a meeting in the list is never changed, only replaced).
    std::shared_ptr<OrvoUI::Model::MeetingList> list_ =
        std::make_shared<OrvoUI::Model::MeetingList>();
    std::vector<OrvoUI::Model::Person> people_;
    // Owed while nobody has read it since a snapshot left it unread: its
    // first reader reads it, and until then changes of people leave it to
    // that read, since no one holds a copy to tell.
    mutable std::vector<OrvoUI::Model::PersonSummary> directory_;
    mutable bool directoryOwed_ = false;
    std::vector<ListedAction> actionItems_;
    std::vector<OrvoUI::Model::GlossaryTerm> glossary_;
    std::vector<OrvoUI::Model::KnowledgeNote> knowledge_;
    std::vector<OrvoUI::Model::SummaryTemplate> templates_;
    std::vector<OrvoUI::Model::MeetingFolder> folders_;
    std::int64_t revision_ = 0;
    std::map<std::string, std::int64_t> aiRevisions_;
    std::map<std::string, MeetingRecord> meetingRecords_;
    // Whether list_ is the whole list; until it is, the meetings changes
    // named, whose rows they read by themselves, which the rest must leave
    // as they are.
    bool wholeList_ = true;
    std::unordered_set<std::string> namedBeforeWhole_;
    // Grows with every reading of the whole list, so that a rest read
    // before one is dropped.
    std::uint64_t listReadings_ = 0;
    // Grows with every reading of action items, whole or by meeting.
    std::uint64_t actionReadings_ = 0;
    // Whether the action items are all the library's, not only those of
    // the meetings of the first pages.
    bool wholeActions_ = true;
    // The start of the day the list's date texts were made on: once another
    // day has begun, every meeting's are made again.
    std::optional<double> shownDay_;
    std::map<std::string, PersonRecord> peopleByID_;
    // The listed items whose suggestion awaits the user; the rest of an
    // item's record is what its listed item shows (listedAction).
    std::unordered_set<std::string> pendingSuggestions_;
    // Every listed action item's position, which orders the list.
    std::unordered_map<std::string, std::int64_t> actionPositions_;
    // How many listed action items each meeting has.
    std::unordered_map<std::string, std::size_t> actionCounts_;
    // The start of the day the action items' due texts were made on.
    std::optional<double> actionsDay_;
    // The day `today` last announced, and the wait for the next one.
    std::optional<double> announcedDay_;
    std::optional<std::stop_source> days_;
    std::map<std::string, double> transcriptProgress_;
    std::optional<std::string> newMeetingFolderID_;
    std::map<std::string, LiveTranscriptWriter> liveWriters_;
    std::map<std::string, std::unordered_map<std::string, StoredLine>> liveSpeakers_;
    std::map<std::string, OrvoUI::Model::SpeakerOverrides> liveOverrides_;
    std::map<std::string, SavedProgress> savedProgress_;
    std::set<std::string> markedLive_;
    // Whether the whole search's file check is still owed (see
    // recoverInterruptedRecordings).
    bool filesUnchecked_ = false;
    // Finished recordings whose files are still closing; the marker keeps
    // them until the files are reported.
    std::set<std::string> closingLive_;
    // Recordings of this run whose finish the library refused: what the
    // finish writes, and whether their files were reported since. The
    // marker keeps them until the finish is written and the files are in.
    struct UnfinishedLive {
        std::int64_t durationSeconds = 0;
        bool filesClosed = false;
    };
    std::map<std::string, UnfinishedLive> unfinishedLive_;
    // Meetings the launch's recovery could not finish (a full disk): tried
    // again with the refused finishes above, and kept by the marker until
    // one is written.
    std::set<std::string> unrecovered_;
    std::optional<std::stop_source> finishRetries_;
    // Whether load() leaves a failure out of the log.
    bool quietFailures_ = false;
    // The first failed write of each recording of this run, and once it was
    // finished the lines it could not keep.
    std::map<std::string, OrvoUI::Model::LiveWriteFailure> liveFailures_;
    // Why the latest load() failed; none after one that succeeded.
    mutable std::optional<OrvoUI::Model::LibraryOpenFailure> lastFailure_;
    std::vector<std::string> recovered_;
    Recovered recoveredLater_;
    std::map<std::string, OrvoUI::Model::MeetingWaveform> waveformMemo_;
    // MeetingPaging::whole, until the rest is in.
    std::function<void()> restIn_;
    std::set<std::string> waveformMissing_;
    std::set<std::string> waveformTasks_;
    // Whether each file was on disk or out of reach when audioFiles last
    // answered, for the meetings asked about last (newest last): what a
    // drive change is compared with.
    using AudioReach = std::vector<std::pair<bool, bool>>;
    mutable std::vector<std::pair<std::string, AudioReach>> audioReach_;
    static constexpr std::size_t audioReachKept = 16;
    void noteAudioReach(const std::string& meetingID,
                        const std::vector<OrvoUI::Model::AudioFileInfo>& files) const;

    // Posted work checks it on the main thread, where the object dies too.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The searches on workers: closed when the object goes, which then
    // waits until none runs.
    struct Searches {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
        bool closed = false;
    };
    std::shared_ptr<Searches> searches_ = std::make_shared<Searches>();
    std::shared_ptr<ChangeStream> stream_;
    std::map<std::uint64_t, ShownWrite> shownWrites_;
    // The listener takes the next change only once the main thread applied
    // the last, so a main thread far behind lets the stream fold its
    // backlog into one `all`.
    std::counting_semaphore<> applied_{0};
    std::jthread listener_;
};

}  // namespace OrvoStore::UI
