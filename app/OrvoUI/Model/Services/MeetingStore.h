#pragma once
// The application model's one road to the meeting library: the lists it
// shows, a meeting's transcript, summary, marks, speakers, audio,
// translations, notes and context, the search, the workspaces and every edit
// of them.
//
// For implementers:
// - Main thread only; every member checks it (assertMainThread).
// - An unknown id never fails: edits do nothing, optional results are none,
//   lists and sets are empty, yes/no answers are false.
// - Storage failures are logged (category "store", "store access failed:
//   <description>") and otherwise answered like an unknown id; a failed write
//   changes nothing and announces nothing.
// - After each actual change emit `changed` once with the topic of what
//   changed; never for an equal value. Per-meeting queries (transcript,
//   summary, marks, audio, speakers, translations, context) share the
//   `meetingData` topic.
// - Transcript-derived text is redacted before it leaves the machine, and
//   only meetings whose AI is allowed are sent.
// Members with a body here are the defaults a partial implementation gets.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/KnowledgeNote.h"
#include "OrvoUI/Model/LibraryOpenFailure.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/MeetingList.h"
#include "OrvoUI/Model/MeetingWaveform.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/Services/MeetingStoreTopic.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryTemplate.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/WebSummary.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Model {

// How many translations the library keeps and their size in characters.
struct TranslationStorage {
    std::int64_t count = 0;
    std::int64_t bytes = 0;

    bool operator==(const TranslationStorage&) const = default;
};

class MeetingStore : public QObject, public virtual MainThreadBound {
    Q_OBJECT

  public:
    // What each `changed` concerns (MeetingStoreTopic.h).
    using Topic = MeetingStoreTopic;

    using LineTranslations = std::map<std::string, StoredTranslation>;  // by line id

    explicit MeetingStore(QObject* parent = nullptr);

    // Why the latest store call failed, when the store can tell (a full
    // disk, another program holding the library); none after one that
    // succeeded. A failed write shows by its result; this says why.
    virtual std::optional<LibraryOpenFailure> lastFailure() const;

    // The library's lists, in display order (meetings newest first).
    virtual std::vector<Meeting> meetings() const = 0;
    virtual std::vector<Person> people() const = 0;  // the user first
    virtual std::vector<PersonSummary> directory() const = 0;
    virtual std::vector<ActionItem> actionItems() const = 0;
    virtual std::vector<GlossaryTerm> glossary() const = 0;  // every change announced
    virtual std::vector<SummaryTemplate> templates() const = 0;

    // Always a person: stored (named), the fallback's, stored (unnamed), or a
    // placeholder for the id.
    virtual Person person(const std::string& id) const = 0;
    virtual std::optional<Meeting> meeting(const std::string& id) const = 0;
    // In recorded order, speaker edits applied.
    virtual std::vector<TranscriptLine> transcript(const std::string& meetingID) const = 0;
    virtual std::vector<SummarySection> summary(const std::string& meetingID) const = 0;
    virtual std::vector<SearchResultGroup> search(const std::string& query) const = 0;
    virtual bool isDone(const ActionItem& item) const = 0;
    virtual void setDone(const std::string& itemID, bool done) = 0;
    virtual void confirmSuggestion(const std::string& itemID) = 0;
    virtual void rejectSuggestion(const std::string& itemID) = 0;
    virtual bool isPendingSuggestion(const ActionItem& item) const = 0;

    // Marks, speakers and audio.
    virtual std::set<std::string> marks(LineMark mark, const std::string& meetingID) const = 0;
    virtual void toggleMark(LineMark mark, const std::string& meetingID,
                            const std::string& lineID) = 0;
    virtual bool hasAudio(const std::string& meetingID) const = 0;
    // None when there was no audio or the deletion failed; never empty ids.
    virtual std::optional<AudioDeletion> deleteAudio(const std::string& meetingID) = 0;
    virtual void undoDeleteAudio(const AudioDeletion& deletion) = 0;
    // Trimmed; none or blank clears; "me" is never renamed.
    virtual void renameSpeaker(const std::string& meetingID, const std::string& speakerID,
                               const std::optional<std::string>& name) = 0;
    virtual std::optional<SpeakerPresence> speakerPresence(const std::string& meetingID,
                                                           const std::string& speakerID) const;
    virtual std::vector<SpeakerHint> speakerHints(const std::string& meetingID) const;
    virtual void declineSpeakerHint(const std::string& meetingID, const SpeakerHint& hint);

    virtual std::vector<SummaryVersion> summaryVersions(const std::string& meetingID) const = 0;

    virtual void setStarred(const std::string& meetingID, bool starred) = 0;
    // Trimmed; a blank title is ignored.
    virtual void setTitle(const std::string& meetingID, const std::string& title);
    virtual void deleteMeeting(const std::string& meetingID) = 0;

    // Summaries, web pages and AI state. The generating members fail with
    // AIServiceError; arguments are taken by value because the work outlives
    // the call.
    virtual QCoro::Task<void> regenerateSummary(std::string meetingID) = 0;
    virtual QCoro::Task<void> regenerateSummaryWithInstruction(std::string meetingID,
                                                               std::string instruction);
    virtual std::optional<std::string> summaryMarkdown(const std::string& meetingID) const;
    // May throw the library's error.
    virtual void saveSummaryMarkdown(const std::string& markdown, const std::string& meetingID);
    // The same for a version that is not current (edits typed into it
    // before a newer one arrived); throws when the store keeps no such
    // version.
    virtual void saveSummaryVersionMarkdown(const std::string& markdown,
                                            const std::string& meetingID, std::int64_t version);
    virtual std::optional<WebSummary> webSummary(const std::string& meetingID,
                                                 WebSummaryLayout layout) const;
    virtual std::vector<WebSummaryLayout> webSummaryLayouts(const std::string& meetingID) const;
    virtual QCoro::Task<void> generateWebSummary(std::string meetingID, WebSummaryLayout layout,
                                                 std::string instruction);
    virtual QCoro::Task<WebSummary> editWebSummary(std::string meetingID, WebSummaryLayout layout,
                                                   std::string selection, std::string instruction);
    // May throw the library's error (HTML the sanitizer refuses is not stored).
    virtual void saveWebSummaryHTML(const std::string& html, const std::string& meetingID,
                                    WebSummaryLayout layout);
    virtual bool hasCurrentCloudContext(const std::string& meetingID) const;
    // Whether the meeting's transcript may be sent. The default denies.
    virtual bool isAIAllowed(const std::string& meetingID) const;
    virtual bool setAIEnabled(bool enabled, const std::string& meetingID);

    // Translations, notes, context and glossary.
    virtual LineTranslations storedLineTranslations(const std::string& meetingID,
                                                    const std::string& target) const;
    // One write; an empty map writes and announces nothing.
    virtual void storeLineTranslations(const std::string& meetingID, const std::string& target,
                                       const LineTranslations& translations);
    virtual std::map<std::string, std::string> cachedTranslations(
        const std::set<std::string>& sourceKeys) const;
    // By first line id.
    virtual std::map<std::string, StoredTranslation> storedParagraphTranslations(
        const std::string& meetingID, const std::string& target) const;
    virtual void storeParagraphTranslation(const std::string& meetingID, const std::string& target,
                                           const std::string& firstLineID,
                                           const StoredTranslation& translation);
    virtual void forgetTranslations(const std::string& meetingID,
                                    const std::vector<std::string>& lineIDs,
                                    const std::optional<std::string>& firstLineID,
                                    const std::string& target);
    virtual TranslationStorage translationStorage() const;
    virtual void forgetAllTranslations();
    virtual std::vector<KnowledgeNote> knowledge() const;  // most recently updated first
    virtual void saveKnowledge(const KnowledgeNote& note, const std::string& origin);
    virtual void deleteKnowledge(const std::string& noteID);
    virtual std::vector<AttachedContext::Item> meetingContext(const std::string& meetingID) const;
    virtual bool saveMeetingContext(const AttachedContext::Item& item,
                                    const std::string& meetingID);
    virtual void setMeetingContextIncluded(const std::string& itemID, const std::string& meetingID,
                                           bool included);
    virtual void deleteMeetingContext(const std::string& itemID, const std::string& meetingID);
    // The glossary shows each write when the call returns: the model reads
    // it back to tell a refused save from a saved term.
    virtual void saveGlossaryTerm(const GlossaryTerm& term);
    virtual void deleteGlossaryTerm(const std::string& term);
    // Many terms at once, as an import and its undo write them: the terms of
    // `deleting` go, then each of `saving` is saved as saveGlossaryTerm saves
    // it, in one write with one announcement. The default makes the single
    // calls in that order.
    virtual void editGlossary(const std::vector<std::string>& deleting,
                              const std::vector<GlossaryTerm>& saving);

    virtual std::vector<SearchResultGroup> searchFiltered(const std::string& query,
                                                          const SearchFilters& filters) const;
    // The same groups for a screen that must not wait on the search: a store
    // whose search reads the disk runs the read on a worker and makes the
    // groups on the main thread once it is back. Once `stop` is asked, nobody
    // looks at the answer: such a store ends the read early and answers none.
    // The default answers at once with searchFiltered.
    virtual QCoro::Task<std::vector<SearchResultGroup>> searchFilteredInBackground(
        std::string query, SearchFilters filters, std::stop_token stop) const;
    virtual void setTemplate(const std::string& meetingID, const std::string& templateName);
    virtual ActionStatus status(const ActionItem& item) const;
    virtual void setStatus(const std::string& itemID, ActionStatus status);

    virtual std::vector<SummarySection> summaryOfVersion(const std::string& meetingID,
                                                         std::int64_t version) const;
    virtual void restoreSummary(const std::string& meetingID, std::int64_t version);
    virtual std::vector<AudioFileInfo> audioFiles(const std::string& meetingID) const;
    // Never blocks: none while unknown, and a computation may start.
    virtual std::optional<MeetingWaveform> waveform(const std::string& meetingID);
    // A waveform that could not be made (the audio missing or unreadable
    // then) is looked for again, announced as the meeting's data, so that
    // views ask once more: for the moments the audio may be back. A
    // waveform made, or being made, is left as it is. The default does
    // nothing.
    virtual void retryWaveform(const std::string& meetingID);
    virtual std::vector<CloudRequestLog> cloudLog(const std::string& meetingID) const;
    virtual void recordCloudRequest(const CloudRequestLog& entry);

    // Workspaces.
    virtual std::optional<std::string> storageLocation() const;
    virtual std::vector<MeetingFolder> folders() const;
    virtual std::optional<MeetingFolder> createFolder(const std::string& name);
    virtual void renameFolder(const std::string& folderID, const std::string& name);
    virtual void deleteFolder(const std::string& folderID);
    virtual void reorderFolders(const std::vector<std::string>& folderIDs);
    virtual void moveMeeting(const std::string& meetingID,
                             const std::optional<std::string>& folderID);
    // Lives only as long as this object; the default discards what is set.
    virtual std::optional<std::string> newMeetingFolderID() const;
    virtual void setNewMeetingFolderID(const std::optional<std::string>& folderID);

    // Speaker edits with undo.
    virtual std::optional<SpeakerEdit> mergeSpeaker(const std::string& meetingID,
                                                    const std::string& speakerID,
                                                    const std::string& into);
    virtual std::optional<SpeakerEdit> reassignLines(const std::string& meetingID,
                                                     const std::vector<std::string>& lineIDs,
                                                     const std::string& to);
    virtual void undoSpeakerEdit(const SpeakerEdit& edit);
    virtual std::string newSpeakerID(const std::string& meetingID) const;
    virtual bool speakersChangedSinceSummary(const std::string& meetingID) const;

    // Whether this is the in-memory demo library of sample mode. The default
    // says no.
    virtual bool isSampleStore() const;

    // While `changed(meetings)` is being emitted: the ids of the meetings that
    // change added, edited or removed, the others left as they were and in
    // the same order; none when the store cannot say, which means any meeting
    // may have changed. None outside that emission. A store that never names
    // meetings stays correct: listeners then read the whole list again.
    std::optional<std::vector<std::string>> changedMeetings() const;
    // While `changed(meetingData)` is being emitted: the meetings whose
    // per-meeting data (AI permission included) that change touched; none
    // when the store cannot say, which means any meeting's may have changed.
    // None outside that emission.
    std::optional<std::vector<std::string>> changedMeetingData() const;
    // The list `meetings()` gives, shared instead of copied: kept until the
    // next `changed(meetings)`, then patched by the meetings it names (when
    // no one holds it any more and it adds none) or read again. A list once
    // handed out never changes. A store that holds its list shared may hand
    // out that list instead.
    virtual std::shared_ptr<const MeetingList> sharedMeetings() const;
    // Where `meetings()` holds the meeting now; none when the store does not
    // hold it or cannot say without reading the whole list. Lets a new
    // meeting join the shared list in its place. The default says none.
    virtual std::optional<std::size_t> meetingPosition(const std::string& meetingID) const;

  signals:
    void changed(OrvoUI::Model::MeetingStore::Topic topic);

  protected:
    // Emits `changed(meetings)` naming the meetings it touched.
    void announceMeetings(std::vector<std::string> meetingIDs);
    // Emits `changed(meetingData)` naming the meetings it touched.
    void announceMeetingData(std::vector<std::string> meetingIDs);
    // For seeding that changes `meetings()` without an announcement.
    void forgetSharedMeetings();

  private:
    // Brings the shared list up to a change of the meetings: patched by the
    // meetings it names when nobody else holds it, else dropped.
    void reviseSharedMeetings();
    // Emits `changed(topic)` with `announced` naming the meetings, and
    // `naming` telling the store's own handler that the emission names them.
    void announceNamed(Topic topic, std::optional<std::vector<std::string>>& announced,
                       bool& naming, std::vector<std::string> meetingIDs);

    std::optional<std::vector<std::string>> announcedMeetings_;
    bool naming_ = false;  // the emission about to start is `announceMeetings`'s
    std::optional<std::vector<std::string>> announcedMeetingData_;
    bool namingData_ = false;  // the emission about to start is `announceMeetingData`'s
    mutable std::shared_ptr<MeetingList> sharedMeetings_;
};

// The ids that differ between two lists of the library's meetings (added,
// removed or edited), when the meetings both hold keep their relative order;
// none when they were reordered.
std::optional<std::vector<std::string>> changedMeetingIDs(const std::vector<Meeting>& before,
                                                          const std::vector<Meeting>& after);
std::optional<std::vector<std::string>> changedMeetingIDs(const MeetingList& before,
                                                          const MeetingList& after);

// The meetings a store's changes named since the last `take`, for a list
// kept over the library that follows only those; none once a change named
// none (any meeting may have changed) or nothing has been followed yet.
class NamedMeetingChanges {
  public:
    // Called while `changed(meetings)` is being emitted.
    void note(const MeetingStore& store) { add(store.changedMeetings()); }
    // Called while `changed(meetingData)` is being emitted.
    void noteData(const MeetingStore& store) { add(store.changedMeetingData()); }
    void markStale() { ids_.reset(); }
    // What was named since the last take, and from now on nothing.
    std::optional<std::set<std::string>> take() {
        return std::exchange(ids_, std::set<std::string>{});
    }

  private:
    void add(const std::optional<std::vector<std::string>>& named) {
        if (!named) {
            markStale();
        } else if (ids_) {
            ids_->insert(named->begin(), named->end());
        }
    }
    std::optional<std::set<std::string>> ids_;
};

// Puts each of `added` in at its position in the list as it ends up, the
// others keeping their order: one pass, however many are added. False, the
// list then left as it was, when a position lies past the end.
template <class T>
bool insertAtPositions(std::vector<T>& list, std::vector<std::pair<std::size_t, T>> added) {
    if (added.empty()) return true;
    std::stable_sort(added.begin(), added.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t at = 0; at < added.size(); ++at)
        if (added[at].first > list.size() + at) return false;
    std::vector<T> merged;
    merged.reserve(list.size() + added.size());
    auto kept = list.begin();
    for (auto& [position, value] : added) {
        while (merged.size() < position) merged.push_back(std::move(*kept++));
        merged.push_back(std::move(value));
    }
    merged.insert(merged.end(), std::make_move_iterator(kept), std::make_move_iterator(list.end()));
    list = std::move(merged);
    return true;
}

}  // namespace OrvoUI::Model
