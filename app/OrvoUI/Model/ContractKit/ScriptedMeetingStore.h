#pragma once
// The fake meeting store with speaker editing scripted on top: merges and
// line moves edit the lines in memory and are undone from a copy, hints are
// set per meeting, and every call of a speaker member is recorded. Line and
// paragraph translations are kept in memory per meeting and target, so are
// summaries with their versions and edited Markdown, and transcript and
// audio file reads are counted. Its summary, page and page-edit calls are
// held until the test finishes them; pages, audio files and waveforms are
// seeded. The application model's tests run on it; FakeMeetingStore itself
// keeps the contract's defaults.

#include "OrvoUI/Model/ContractKit/FakeWorkspaceStore.h"
#include "OrvoUI/Model/MemoryTranslations.h"

#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class ScriptedMeetingStore : public FakeWorkspaceStore {
  public:
    // A meeting's same-voice hints, of which a declined one drops out.
    void setSpeakerHints(const std::string& meetingID, std::vector<SpeakerHint> hints);
    // Every call of a speaker member, in order, as "member(argument, ...)"
    // with lists as "[a b]" and an absent name as "none".
    mutable std::vector<std::string> speakerCalls;

    // Replaces the glossary as a whole (a reordering, say), announced even
    // when equal, as every glossary change is.
    void setGlossary(std::vector<GlossaryTerm> glossary);
    std::vector<GlossaryTerm> glossary() const override;
    // Terms are keyed as the library keys them, ignoring ASCII letter case
    // only: a known term is replaced where it stands (its new spelling
    // included), a new one goes last, and a deletion removes the term under
    // that key.
    void saveGlossaryTerm(const GlossaryTerm& term) override;
    void deleteGlossaryTerm(const std::string& term) override;
    // The same edits in turn, announced once when one of them changed the
    // glossary.
    void editGlossary(const std::vector<std::string>& deleting,
                      const std::vector<GlossaryTerm>& saving) override;

    // Every setTitle call as (meeting, title), known meeting or not; a known
    // meeting takes the title, unless failWrites.
    std::vector<std::pair<std::string, std::string>> titleCalls;
    void setTitle(const std::string& meetingID, const std::string& title) override;

    // failWrites makes the edits fail as a failed write does.
    void renameSpeaker(const std::string& meetingID, const std::string& speakerID,
                       const std::optional<std::string>& name) override;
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

    // How many times a transcript was read, of any meeting.
    mutable std::int64_t transcriptReads = 0;
    // Every forgetTranslations call as "forget(meeting, [lines], first, target)"
    // with an absent first line as "none".
    std::vector<std::string> forgetCalls;
    std::vector<TranscriptLine> transcript(const std::string& meetingID) const override;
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
    // Every stored line and paragraph translation, sized by its text.
    TranslationStorage translationStorage() const override;
    // Attached context kept per meeting id, known meeting or not, as the
    // contract allows. A save replaces the item with its id where it stands
    // or appends it; failWrites refuses it. Every context write is recorded
    // in order as "save <meeting> <item>", "include <meeting> <item> <0|1>"
    // or "delete <meeting> <item>"; a write that changed something announces
    // meetingData.
    std::vector<std::string> contextCalls;
    // Seeding, outside the contract; announces nothing.
    void setAIAllowed(const std::string& meetingID, bool allowed);
    bool isAIAllowed(const std::string& meetingID) const override;
    // As the library does: false for a meeting it does not hold, or with
    // failWrites; a change announces meetingData. Every call is recorded as
    // "ai <meeting> <0|1>".
    bool setAIEnabled(bool enabled, const std::string& meetingID) override;
    std::vector<std::string> aiCalls;
    std::vector<AttachedContext::Item> meetingContext(const std::string& meetingID) const override;
    bool saveMeetingContext(const AttachedContext::Item& item,
                            const std::string& meetingID) override;
    void setMeetingContextIncluded(const std::string& itemID, const std::string& meetingID,
                                   bool included) override;
    void deleteMeetingContext(const std::string& itemID, const std::string& meetingID) override;

    // Summaries kept in memory per meeting: the sections, the versions and
    // the edited Markdown. A save announces meetingData when it changed the
    // text; failWrites makes it throw, as a failed write does. Seeding
    // announces nothing.
    void setSummary(const std::string& meetingID, std::vector<SummarySection> sections);
    void setSummaryVersions(const std::string& meetingID, std::vector<SummaryVersion> versions);
    void setStoredSummaryMarkdown(const std::string& meetingID, std::string markdown);
    std::vector<SummarySection> summary(const std::string& meetingID) const override;
    std::vector<SummaryVersion> summaryVersions(const std::string& meetingID) const override;
    std::optional<std::string> summaryMarkdown(const std::string& meetingID) const override;
    void saveSummaryMarkdown(const std::string& markdown, const std::string& meetingID) override;
    // Every saveSummaryMarkdown call as (meeting, markdown), failed or not.
    std::vector<std::pair<std::string, std::string>> summarySaves;
    void saveSummaryVersionMarkdown(const std::string& markdown, const std::string& meetingID,
                                    std::int64_t version) override;
    // Every saveSummaryVersionMarkdown call as (meeting#version, markdown),
    // failed or not; the text is kept nowhere else.
    std::vector<std::pair<std::string, std::string>> summaryVersionSaves;
    // The meetings whose speakers changed after their summary was made.
    std::set<std::string> speakersChangedMeetings;
    bool speakersChangedSinceSummary(const std::string& meetingID) const override;

    // The three AI members record each call in order, as
    // "summary <meeting> <instruction>", "page <meeting> <layout>
    // <instruction>" or "edit <meeting> <layout> <selection> <instruction>",
    // and are held until the test finishes them, oldest first. A finished
    // page stores "<p>page <instruction></p>" as the meeting's newest page
    // in the layout; a finished edit stores "<p>edited</p>" and returns it.
    std::vector<std::string> aiRequests;
    std::size_t heldAICount() const { return heldAI_.size(); }
    // With `failure` the oldest held call throws it and stores nothing.
    void finishAI(std::exception_ptr failure = nullptr);
    QCoro::Task<void> regenerateSummaryWithInstruction(std::string meetingID,
                                                       std::string instruction) override;
    QCoro::Task<void> generateWebSummary(std::string meetingID, WebSummaryLayout layout,
                                         std::string instruction) override;
    QCoro::Task<WebSummary> editWebSummary(std::string meetingID, WebSummaryLayout layout,
                                           std::string selection, std::string instruction) override;
    // Pages per meeting, the most recently stored first; seeding announces
    // nothing. A save with failWrites throws and keeps the page.
    void setWebSummary(const std::string& meetingID, WebSummary page);
    std::optional<WebSummary> webSummary(const std::string& meetingID,
                                         WebSummaryLayout layout) const override;
    std::vector<WebSummaryLayout> webSummaryLayouts(const std::string& meetingID) const override;
    void saveWebSummaryHTML(const std::string& html, const std::string& meetingID,
                            WebSummaryLayout layout) override;
    // Every restore as "restore <meeting> <version>".
    std::vector<std::string> restoreCalls;
    void restoreSummary(const std::string& meetingID, std::int64_t version) override;
    // The sections of earlier versions as seeded; a version never seeded
    // has none, as one the store no longer holds.
    void setSummaryOfVersion(const std::string& meetingID, std::int64_t version,
                             std::vector<SummarySection> sections);
    std::vector<SummarySection> summaryOfVersion(const std::string& meetingID,
                                                 std::int64_t version) const override;

    // Audio files and waveforms as seeded, and whether it passes for the
    // sample store; every read of the audio files is counted.
    void setAudioFiles(const std::string& meetingID, std::vector<AudioFileInfo> files);
    void setWaveform(const std::string& meetingID, MeetingWaveform waveform);
    bool sampleStore = false;
    mutable std::int64_t audioFileReads = 0;
    std::vector<AudioFileInfo> audioFiles(const std::string& meetingID) const override;
    std::optional<MeetingWaveform> waveform(const std::string& meetingID) override;
    bool isSampleStore() const override { return sampleStore; }

    // A meeting's cloud request log as seeded; seeding announces nothing.
    void setCloudLog(const std::string& meetingID, std::vector<CloudRequestLog> log);
    std::vector<CloudRequestLog> cloudLog(const std::string& meetingID) const override;

    // Knowledge notes kept in memory, most recently updated first, as the
    // library lists them; a save replaces the note with its id. failWrites
    // drops a save or deletion without a word, as the guarded library does.
    // Every call is recorded in order as (note, origin), a deletion with
    // origin "delete" and only the note's id.
    std::vector<std::pair<KnowledgeNote, std::string>> knowledgeCalls;
    std::vector<KnowledgeNote> knowledge() const override;
    void saveKnowledge(const KnowledgeNote& note, const std::string& origin) override;
    void deleteKnowledge(const std::string& noteID) override;

    // The library's templates as seeded, and every template choice as
    // "setTemplate(meeting, name)"; a known meeting takes it unless
    // failWrites.
    std::vector<SummaryTemplate> templateList;
    std::vector<std::string> templateCalls;
    std::vector<SummaryTemplate> templates() const override;
    void setTemplate(const std::string& meetingID, const std::string& templateName) override;

    // The people directory as seeded (empty until set); a set announces
    // directory when the list changed.
    void setDirectory(std::vector<PersonSummary> directory);
    std::vector<PersonSummary> directory() const override;
    // Replaces or adds a person, announcing people.
    void putPerson(const Person& person);
    Person person(const std::string& id) const override;

    // The filtered search answers `searchScript` when set, else the plain
    // search; every call is counted, and the filters of the last one kept.
    std::function<std::vector<SearchResultGroup>(const std::string&, const SearchFilters&)>
        searchScript;
    mutable int searchCalls = 0;
    mutable SearchFilters lastSearchFilters{};
    std::vector<SearchResultGroup> searchFiltered(const std::string& query,
                                                  const SearchFilters& filters) const override;
    // With `holdSearches`, each background search waits, in the order asked,
    // until answerSearch(i) answers the i-th with what searchFiltered finds
    // then (`heldSearches` its query, `stopAsked` whether its caller asked it
    // to stop); otherwise it answers at once.
    bool holdSearches = false;
    QCoro::Task<std::vector<SearchResultGroup>> searchFilteredInBackground(
        std::string query, SearchFilters filters, std::stop_token stop) const override;
    std::vector<std::string> heldSearches() const;
    bool stopAsked(std::size_t index) const;
    void answerSearch(std::size_t index);

  private:
    struct HeldAI {
        std::coroutine_handle<> waiter{};
        std::exception_ptr failure{};
        bool finished = false;
    };
    struct HeldAIWait {
        std::shared_ptr<HeldAI> held;
        bool await_ready() const noexcept { return held->finished; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { held->waiter = waiter; }
        void await_resume() const {
            if (held->failure) std::rethrow_exception(held->failure);
        }
    };
    HeldAIWait holdAI();
    struct HeldSearch {
        std::string query{};
        SearchFilters filters{};
        std::stop_token stop{};
        std::coroutine_handle<> waiter{};
        std::vector<SearchResultGroup> groups{};
        bool answered = false;
    };
    struct HeldSearchWait {
        std::shared_ptr<HeldSearch> held;
        bool await_ready() const noexcept { return held->answered; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { held->waiter = waiter; }
        void await_resume() const noexcept {}
    };
    mutable std::vector<std::shared_ptr<HeldSearch>> heldSearches_;
    void storePage(const std::string& meetingID, WebSummary page);

    // Gives the lines `pick` chooses to `to`, keeping the earlier lines for undo.
    template <class Pick>
    std::optional<SpeakerEdit> relabel(const std::string& meetingID, const std::string& to,
                                       Pick pick);

    std::map<std::string, std::vector<SpeakerHint>> hints_;
    std::map<std::int64_t, std::vector<TranscriptLine>> undo_;  // by edit id
    std::int64_t lastEdit_ = 0;
    std::vector<GlossaryTerm> glossary_;
    MemoryTranslations translations_;
    std::map<std::string, std::vector<AttachedContext::Item>> context_;
    std::set<std::string> aiAllowed_;
    std::map<std::string, std::vector<SummarySection>> summaries_;
    std::map<std::string, std::vector<SummaryVersion>> summaryVersions_;
    std::map<std::pair<std::string, std::int64_t>, std::vector<SummarySection>> versionSections_;
    std::map<std::string, std::string> summaryMarkdown_;
    std::deque<std::shared_ptr<HeldAI>> heldAI_;
    std::map<std::string, std::vector<WebSummary>> pages_;  // newest first
    std::map<std::string, std::vector<AudioFileInfo>> audioFiles_;
    std::map<std::string, MeetingWaveform> waveforms_;
    std::vector<KnowledgeNote> knowledge_;
    std::map<std::string, std::vector<CloudRequestLog>> cloudLogs_;
    std::vector<PersonSummary> directory_;
    std::map<std::string, Person> putPeople_;
};

}  // namespace OrvoUI::Model::ContractKit
