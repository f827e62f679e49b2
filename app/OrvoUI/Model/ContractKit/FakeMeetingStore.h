#pragma once
// An in-memory meeting store that provides only the members without a
// default, so everything else runs the contract's defaults. Writes can be
// made to fail, to check that a failed write changes and announces nothing.

#include "OrvoUI/Model/Services/MeetingStore.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class FakeMeetingStore : public MeetingStore {
  public:
    // Seeding, outside the contract; announces nothing.
    void addMeeting(Meeting meeting, std::vector<TranscriptLine> lines = {});
    // A new meeting at the end of the library, announced by its id as a
    // finished recording is.
    void recordMeeting(Meeting meeting);
    // Meetings at the end of the library, announced together by their ids,
    // as a page of a library read after the first frame comes in.
    void recordMeetings(std::vector<Meeting> meetings);
    void addActionItem(ActionItem item);
    void addPerson(Person person);
    void addAudio(const std::string& meetingID, std::vector<std::int64_t> fileIDs);
    // Replaces a known meeting's lines.
    void setTranscript(const std::string& meetingID, std::vector<TranscriptLine> lines);

    bool failWrites = false;
    // Why the failed writes failed, as lastFailure tells it.
    std::optional<LibraryOpenFailure> failureCause;
    // Every setDone call, as (item id, done), so defaults built on it show.
    std::vector<std::pair<std::string, bool>> setDoneCalls;

    std::optional<LibraryOpenFailure> lastFailure() const override;
    std::vector<Meeting> meetings() const override;
    std::vector<Person> people() const override;
    std::vector<PersonSummary> directory() const override;
    std::vector<ActionItem> actionItems() const override;
    std::vector<GlossaryTerm> glossary() const override;
    std::vector<SummaryTemplate> templates() const override;
    Person person(const std::string& id) const override;
    std::optional<Meeting> meeting(const std::string& id) const override;
    std::optional<std::size_t> meetingPosition(const std::string& meetingID) const override;
    std::vector<TranscriptLine> transcript(const std::string& meetingID) const override;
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
    void renameSpeaker(const std::string& meetingID, const std::string& speakerID,
                       const std::optional<std::string>& name) override;
    std::vector<SummaryVersion> summaryVersions(const std::string& meetingID) const override;
    void setStarred(const std::string& meetingID, bool starred) override;
    void deleteMeeting(const std::string& meetingID) override;
    QCoro::Task<void> regenerateSummary(std::string meetingID) override;

    std::vector<std::string> regenerated;  // meeting ids regenerateSummary was called with

  protected:
    Meeting* find(const std::string& meetingID);

  private:
    ActionItem* findItem(const std::string& itemID);
    // Where `meetings_` holds the meeting, by an index of the ids kept beside
    // it (a library of thousands is looked up by id many times per change).
    std::optional<std::size_t> positionOf(const std::string& meetingID) const;
    void appended();

    std::vector<Meeting> meetings_;
    mutable std::unordered_map<std::string, std::size_t> positions_;
    mutable bool positionsStale_ = true;
    std::map<std::string, std::vector<TranscriptLine>> lines_;
    std::vector<ActionItem> items_;
    std::set<std::string> doneItems_;
    std::vector<Person> people_;
    std::map<std::pair<std::string, LineMark>, std::set<std::string>> marks_;
    std::map<std::string, std::vector<std::int64_t>> audio_;
    std::map<std::pair<std::string, std::string>, std::string> speakerNames_;
};

}  // namespace OrvoUI::Model::ContractKit
