#pragma once
// An in-memory meeting store that provides only the members without a
// default, so everything else runs the contract's defaults. Writes can be
// made to fail, to check that a failed write changes and announces nothing.

#include "OrvoUI/Model/MeetingStore.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class FakeMeetingStore : public MeetingStore {
  public:
    // Seeding, outside the contract; announces nothing.
    void addMeeting(Meeting meeting, std::vector<TranscriptLine> lines = {});
    void addActionItem(ActionItem item);
    void addPerson(Person person);
    void addAudio(const std::string& meetingID, std::vector<std::int64_t> fileIDs);

    bool failWrites = false;
    // Every setDone call, as (item id, done), so defaults built on it show.
    std::vector<std::pair<std::string, bool>> setDoneCalls;

    // Speaker scripting, outside the contract: a meeting's same-voice hints,
    // of which a declined one drops out.
    void setSpeakerHints(const std::string& meetingID, std::vector<SpeakerHint> hints);
    // Every call of a speaker member, in order, as "member(argument, ...)"
    // with lists as "[a b]" and an absent name as "none".
    mutable std::vector<std::string> speakerCalls;

    std::vector<Meeting> meetings() const override;
    std::vector<Person> people() const override;
    std::vector<PersonSummary> directory() const override;
    std::vector<ActionItem> actionItems() const override;
    std::vector<GlossaryTerm> glossary() const override;
    std::vector<SummaryTemplate> templates() const override;
    Person person(const std::string& id) const override;
    std::optional<Meeting> meeting(const std::string& id) const override;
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

    // Speaker edits on the lines in memory, each undone from a copy of the
    // lines it changed; failWrites makes them fail as a failed write does.
    std::vector<SpeakerHint> speakerHints(const std::string& meetingID) const override;
    void declineSpeakerHint(const std::string& meetingID, const SpeakerHint& hint) override;
    std::optional<SpeakerEdit> mergeSpeaker(const std::string& meetingID,
                                            const std::string& speakerID,
                                            const std::string& into) override;
    std::optional<SpeakerEdit> reassignLines(const std::string& meetingID,
                                             const std::vector<std::string>& lineIDs,
                                             const std::string& to) override;
    void undoSpeakerEdit(const SpeakerEdit& edit) override;
    std::string newSpeakerID(const std::string& meetingID) const override;

    std::vector<std::string> regenerated;  // meeting ids regenerateSummary was called with

  private:
    Meeting* find(const std::string& meetingID);
    ActionItem* findItem(const std::string& itemID);
    // Gives the lines `pick` chooses to `to`, keeping the earlier lines for undo.
    template <class Pick>
    std::optional<SpeakerEdit> relabel(const std::string& meetingID, const std::string& to,
                                       Pick pick);

    std::vector<Meeting> meetings_;
    std::map<std::string, std::vector<TranscriptLine>> lines_;
    std::vector<ActionItem> items_;
    std::set<std::string> doneItems_;
    std::vector<Person> people_;
    std::map<std::pair<std::string, LineMark>, std::set<std::string>> marks_;
    std::map<std::string, std::vector<std::int64_t>> audio_;
    std::map<std::pair<std::string, std::string>, std::string> speakerNames_;
    std::map<std::string, std::vector<SpeakerHint>> speakerHints_;
    std::map<std::int64_t, std::vector<TranscriptLine>> speakerUndo_;  // by edit id
    std::int64_t lastSpeakerEdit_ = 0;
};

}  // namespace OrvoUI::Model::ContractKit
