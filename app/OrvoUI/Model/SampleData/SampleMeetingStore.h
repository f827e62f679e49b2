#pragma once
// The meeting store of sample mode, UI tests and screenshots: the demo
// library (SampleData) in memory, so every screen runs without a database.
// Reads give demo data; edits change this object's state for as long as it
// lives and nothing is written anywhere.
//
// - Main thread only, like every store.
// - Each stored list property announces its topic after an actual change
//   (an equal value, or an id a set already holds, announces nothing); a
//   member that changes two of them announces twice, in the order it
//   changes them. The action items' done flags, statuses and suggestion
//   answers announce `actionItems`, speaker names `people`. Per-meeting data
//   (marks, deleted audio, moved lines, speaker names, the changed-speakers
//   marks, hints, the cloud log) announces `meetingData` once per call that
//   changed any of it, after the lists. The folder for new meetings is
//   stored without a word: it is read, not observed.
// - Ids that name no demo meeting or action item change nothing, as for
//   every store; knowledge notes and logged requests are kept whatever
//   meeting they name.
// - A speaker edit's undo record holds the state from before the edit, so
//   undoing an edit also drops the records of every later one: their effect
//   went with it.
// - Summaries and web pages: one summary version serves every meeting; the
//   simulated AI work makes its checks (meeting, AI allowed) first, then
//   waits on the executor, then applies its change, so other members run
//   during the wait and a fired stop token ends it with the executor's
//   CancellationError, changing nothing. The contract's members wait with
//   a token that never fires; the overloads taking one are for callers that
//   own a stop source. Version, edited Markdown, pages and the last edit
//   instruction announce `meetingData`, the template `meetings`.
// - saveWebSummaryHTML refuses HTML the sanitizer rejects, or a layout with
//   no page, silently: the page stays, nothing is thrown. Callers must not
//   take its return as "saved".

#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/MemoryTranslations.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoRuntime/MainExecutor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class SampleMeetingStore final : public MeetingStore {
    Q_OBJECT

  public:
    // Asked for ids that name no demo person (the capture session's speakers).
    using PersonFallback = std::function<std::optional<Person>(const std::string&)>;

    struct Setup {
        PersonFallback personFallback{};
        double latency = 0;  // seconds a summary regeneration waits
        // Seconds since 1970, for deletion and note times and the demo log's
        // base; the system clock when empty.
        std::function<double()> wallClock{};
        // The zone of the demo log's base time.
        Calendar calendar = Calendar::current();
    };

    SampleMeetingStore(OrvoRuntime::MainExecutor& executor, Setup setup);

    // The demo cloud request log: three requests of "loan" from 10 October
    // 2026, 10:02:10 in the calendar's zone (1970 when that cannot be formed).
    static std::vector<CloudRequestLog> sampleCloudLog(const Calendar& calendar);

    // The pool of same-voice hints offered to meetings whose two keys speak.
    const std::vector<SpeakerHint>& sampleSpeakerHints() const;
    void setSampleSpeakerHints(std::vector<SpeakerHint> hints);

    bool isSampleStore() const override;

    std::vector<Meeting> meetings() const override;
    std::vector<Person> people() const override;
    std::vector<PersonSummary> directory() const override;
    std::vector<ActionItem> actionItems() const override;
    std::vector<GlossaryTerm> glossary() const override;
    // Keyed as the library keys terms (ASCII letter case ignored); kept in
    // memory for the session.
    void saveGlossaryTerm(const GlossaryTerm& term) override;
    void deleteGlossaryTerm(const std::string& term) override;
    void editGlossary(const std::vector<std::string>& deleting,
                      const std::vector<GlossaryTerm>& saving) override;
    // Translations made in the session are kept in memory for it, so that
    // what is shown translated is also what an export writes.
    LineTranslations storedLineTranslations(const std::string& meetingID,
                                            const std::string& target) const override;
    void storeLineTranslations(const std::string& meetingID, const std::string& target,
                               const LineTranslations& translations) override;
    std::map<std::string, StoredTranslation> storedParagraphTranslations(
        const std::string& meetingID, const std::string& target) const override;
    void storeParagraphTranslation(const std::string& meetingID, const std::string& target,
                                   const std::string& firstLineID,
                                   const StoredTranslation& translation) override;
    void forgetTranslations(const std::string& meetingID, const std::vector<std::string>& lineIDs,
                            const std::optional<std::string>& firstLineID,
                            const std::string& target) override;
    void forgetAllTranslations() override;
    std::vector<SummaryTemplate> templates() const override;
    Person person(const std::string& id) const override;
    std::optional<Meeting> meeting(const std::string& id) const override;
    std::vector<TranscriptLine> transcript(const std::string& meetingID) const override;
    // The demo summary at the current version, for every meeting of the
    // library.
    std::vector<SummarySection> summary(const std::string& meetingID) const override;
    std::vector<SearchResultGroup> search(const std::string& query) const override;
    bool isDone(const ActionItem& item) const override;
    void setDone(const std::string& itemID, bool done) override;
    void confirmSuggestion(const std::string& itemID) override;
    void rejectSuggestion(const std::string& itemID) override;
    bool isPendingSuggestion(const ActionItem& item) const override;

    std::set<std::string> marks(LineMark mark, const std::string& meetingID) const override;
    void toggleMark(LineMark mark, const std::string& meetingID,
                    const std::string& lineID) override;
    bool hasAudio(const std::string& meetingID) const override;
    std::optional<AudioDeletion> deleteAudio(const std::string& meetingID) override;
    void undoDeleteAudio(const AudioDeletion& deletion) override;
    // One name per key for the whole library; no undo record.
    void renameSpeaker(const std::string& meetingID, const std::string& speakerID,
                       const std::optional<std::string>& name) override;
    std::vector<SpeakerHint> speakerHints(const std::string& meetingID) const override;
    // Gone for every meeting.
    void declineSpeakerHint(const std::string& meetingID, const SpeakerHint& hint) override;

    void setStarred(const std::string& meetingID, bool starred) override;
    void setTitle(const std::string& meetingID, const std::string& title) override;
    // The meeting's marks, moved lines and names stay behind.
    void deleteMeeting(const std::string& meetingID) override;

    // Clears the meeting's changed-speakers mark after `latency`; the text
    // and the version stay as they were.
    QCoro::Task<void> regenerateSummary(std::string meetingID) override;
    QCoro::Task<void> regenerateSummary(std::string meetingID, std::stop_token stop);
    // Under the meeting id and the current version.
    std::optional<std::string> summaryMarkdown(const std::string& meetingID) const override;
    // Throws AIServiceError for Markdown SummaryDocument::isSafe refuses;
    // the meeting id is not checked.
    void saveSummaryMarkdown(const std::string& markdown, const std::string& meetingID) override;
    void saveSummaryVersionMarkdown(const std::string& markdown, const std::string& meetingID,
                                    std::int64_t version) override;
    // Versions 3, 2 and 1 of the demo summary, for "loan" only.
    std::vector<SummaryVersion> summaryVersions(const std::string& meetingID) const override;
    // The demo summary as it read at the version, for any meeting id.
    std::vector<SummarySection> summaryOfVersion(const std::string& meetingID,
                                                 std::int64_t version) const override;
    // Makes 1, 2 or 3 the current version of every meeting.
    void restoreSummary(const std::string& meetingID, std::int64_t version) override;
    void setTemplate(const std::string& meetingID, const std::string& templateName) override;

    // At most one page per layout, the most recently generated first.
    std::optional<WebSummary> webSummary(const std::string& meetingID,
                                         WebSummaryLayout layout) const override;
    std::vector<WebSummaryLayout> webSummaryLayouts(const std::string& meetingID) const override;
    // After `webGenerationDelay`, the demo page under the layout, first in
    // the meeting's list; the instruction is not used.
    QCoro::Task<void> generateWebSummary(std::string meetingID, WebSummaryLayout layout,
                                         std::string instruction) override;
    QCoro::Task<void> generateWebSummary(std::string meetingID, WebSummaryLayout layout,
                                         std::string instruction, std::stop_token stop);
    // Marks every occurrence of the selection " (edited)" after
    // `webGenerationDelay`. The page is looked up again after the wait: a
    // page replaced meanwhile is edited only if it still holds the
    // selection.
    QCoro::Task<WebSummary> editWebSummary(std::string meetingID, WebSummaryLayout layout,
                                           std::string selection, std::string instruction) override;
    QCoro::Task<WebSummary> editWebSummary(std::string meetingID, WebSummaryLayout layout,
                                           std::string selection, std::string instruction,
                                           std::stop_token stop);
    // Never throws; see the header note.
    void saveWebSummaryHTML(const std::string& html, const std::string& meetingID,
                            WebSummaryLayout layout) override;

    // Seconds a web page generation or edit waits; 4 at first.
    double webGenerationDelay() const;
    void setWebGenerationDelay(double seconds);
    // The instruction of the last edit that got past its wait.
    const std::string& lastWebEditInstruction() const;
    void setLastWebEditInstruction(std::string instruction);
    bool hasCurrentCloudContext(const std::string& meetingID) const override;
    bool isAIAllowed(const std::string& meetingID) const override;
    // Sets the tone, then the status text.
    bool setAIEnabled(bool enabled, const std::string& meetingID) override;

    std::vector<KnowledgeNote> knowledge() const override;
    // Replaces a note of the same id and puts it first, stamped now.
    void saveKnowledge(const KnowledgeNote& note, const std::string& origin) override;
    void deleteKnowledge(const std::string& noteID) override;

    std::vector<SearchResultGroup> searchFiltered(const std::string& query,
                                                  const SearchFilters& filters) const override;
    ActionStatus status(const ActionItem& item) const override;
    // Stores the status, then whether it is done.
    void setStatus(const std::string& itemID, ActionStatus status) override;

    // Two demo files that never exist, so nothing tries to play them.
    std::vector<AudioFileInfo> audioFiles(const std::string& meetingID) const override;
    std::vector<CloudRequestLog> cloudLog(const std::string& meetingID) const override;
    // Numbered after the last entry, whatever id it came with.
    void recordCloudRequest(const CloudRequestLog& entry) override;

    std::optional<std::string> storageLocation() const override;
    std::vector<MeetingFolder> folders() const override;
    std::optional<MeetingFolder> createFolder(const std::string& name) override;
    void renameFolder(const std::string& folderID, const std::string& name) override;
    void deleteFolder(const std::string& folderID) override;
    void reorderFolders(const std::vector<std::string>& folderIDs) override;
    void moveMeeting(const std::string& meetingID,
                     const std::optional<std::string>& folderID) override;
    // Not checked against the folders.
    std::optional<std::string> newMeetingFolderID() const override;
    void setNewMeetingFolderID(const std::optional<std::string>& folderID) override;

    std::optional<SpeakerEdit> mergeSpeaker(const std::string& meetingID,
                                            const std::string& speakerID,
                                            const std::string& into) override;
    std::optional<SpeakerEdit> reassignLines(const std::string& meetingID,
                                             const std::vector<std::string>& lineIDs,
                                             const std::string& to) override;
    // Also drops every later edit's record; an edit undone, or dropped so,
    // undoes nothing.
    void undoSpeakerEdit(const SpeakerEdit& edit) override;
    bool speakersChangedSinceSummary(const std::string& meetingID) const override;

  private:
    using LineSpeakers = std::map<std::string, std::string>;  // line id -> speaker key

    // The state from before one speaker edit of a meeting.
    struct SpeakerUndo {
        std::string meetingID;
        std::optional<LineSpeakers> lineSpeakers;
        std::map<std::string, std::string> speakerNames;
        bool changed = false;
    };

    Meeting* findMeeting(const std::string& meetingID);
    bool knowsMeeting(const std::string& meetingID) const;
    bool knowsActionItem(const std::string& itemID) const;
    double now() const;
    // Moves the lines to `to` under a new undo record, then gives `to` the
    // carried name when there is one.
    SpeakerEdit edit(const std::string& meetingID, const std::vector<std::string>& lineIDs,
                     const std::string& to, const std::optional<std::string>& carriedName);
    // Announces `people` when the names change; says whether they did.
    bool setSpeakerNames(std::map<std::string, std::string> names);
    // Says whether the mark changed; the caller announces.
    bool markSpeakersChanged(const std::string& meetingID, bool changed);
    // The checks every simulated AI call makes before its wait.
    void checkAIWork(const std::string& meetingID) const;
    WebSummary* findWebSummary(const std::string& meetingID, WebSummaryLayout layout);
    // Sanitizes against the meeting's lines and stores html, then citations.
    bool storeWebHTML(const std::string& meetingID, WebSummary& page, std::string_view html);

    OrvoRuntime::MainExecutor& executor_;
    PersonFallback personFallback_;
    double latency_;
    std::function<double()> wallClock_;

    std::vector<Meeting> meetings_;
    std::vector<MeetingFolder> folders_;
    std::optional<std::string> newMeetingFolderID_;
    std::vector<SpeakerHint> sampleSpeakerHints_;
    std::vector<KnowledgeNote> knowledge_;
    std::map<std::string, bool> done_;
    std::set<std::string> confirmed_;
    std::set<std::string> rejected_;
    std::map<std::string, std::map<LineMark, std::set<std::string>>> lineMarks_;
    std::set<std::string> audioDeleted_;
    std::map<std::string, std::string> speakerNames_;
    std::map<std::string, LineSpeakers> lineSpeakers_;  // by meeting id
    std::set<std::string> speakersChanged_;
    std::map<std::int64_t, SpeakerUndo> speakerUndo_;
    std::int64_t nextSpeakerEdit_ = 1;
    std::map<std::string, ActionStatus> statuses_;
    std::vector<CloudRequestLog> cloudRequests_;
    std::int64_t nextFolderNumber_ = 1;

    std::int64_t currentVersion_ = 3;
    std::map<std::string, std::string> summaryDocuments_;          // by meeting id + "#" + version
    std::map<std::string, std::vector<WebSummary>> webSummaries_;  // by meeting id
    std::string lastWebEditInstruction_;
    double webGenerationDelay_ = 4;
    // The demo glossary once the user has changed it.
    std::optional<std::vector<GlossaryTerm>> editedGlossary_;
    MemoryTranslations translations_;
};

}  // namespace OrvoUI::Model
