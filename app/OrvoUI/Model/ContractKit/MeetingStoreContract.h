#pragma once
// The typed suite every MeetingStore implementation passes. An implementer
// writes a factory type with `static MeetingStoreSubject make();` and
// instantiates the suite:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, MeetingStoreContract, ::testing::Types<MyFactory>);

#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OrvoUI::Model::ContractKit {

struct MeetingStoreSubject {
    std::shared_ptr<MeetingStore> store;
    std::string meetingID;     // an unstarred meeting without audio, with at least one line
    std::string lineID;        // one of its lines, carrying no mark, spoken by an unnamed "s1"
    std::string actionItemID;  // an open action item
    // Makes every later write fail; empty when the implementation cannot.
    std::function<void()> failWrites;
    std::shared_ptr<void> keepAlive;  // whatever the store needs kept (folders, servers)
    // Gives `meetingID` a new title straight in the library the store shares
    // with other writers, then lets the store take in what it is told of
    // it; empty when the store shares its library with nobody.
    std::function<void(const std::string& title)> retitleElsewhere;
    // Lets the store take in everything it was told so far, the echoes of
    // its own writes too, so nothing announced late escapes a count; empty
    // when the store hears of nothing later.
    std::function<void()> settle;
};

template <class Factory>
class MeetingStoreContract : public ::testing::Test {
  protected:
    MeetingStoreSubject subject = Factory::make();
    MeetingStore& store = *subject.store;

    void settle() {
        if (subject.settle) subject.settle();
    }
};

TYPED_TEST_SUITE_P(MeetingStoreContract);

TYPED_TEST_P(MeetingStoreContract, UnknownIDsAnswerNothingAndAnnounceNothing) {
    MeetingStore& store = this->store;
    const std::string unknown = "no-such-id";
    ChangeCounter<MeetingStore> changes(store);

    EXPECT_FALSE(store.meeting(unknown));
    EXPECT_TRUE(store.transcript(unknown).empty());
    EXPECT_TRUE(store.summary(unknown).empty());
    EXPECT_TRUE(store.summaryVersions(unknown).empty());
    EXPECT_TRUE(store.marks(LineMark::bookmark, unknown).empty());
    EXPECT_FALSE(store.hasAudio(unknown));
    EXPECT_FALSE(store.speakerPresence(unknown, "s1"));
    EXPECT_TRUE(store.speakerHints(unknown).empty());
    EXPECT_FALSE(store.webSummary(unknown, WebSummaryLayout::brief));
    EXPECT_FALSE(store.isAIAllowed(unknown));
    EXPECT_FALSE(store.setAIEnabled(true, unknown));
    EXPECT_TRUE(store.storedLineTranslations(unknown, "en").empty());
    EXPECT_TRUE(store.meetingContext(unknown).empty());
    EXPECT_FALSE(store.saveMeetingContext(
        AttachedContext::Item{"c1", AttachedContext::Kind::note, "Note", {}, "text", true, 0},
        unknown));
    EXPECT_TRUE(store.audioFiles(unknown).empty());
    EXPECT_TRUE(store.cloudLog(unknown).empty());
    EXPECT_FALSE(store.deleteAudio(unknown));
    EXPECT_FALSE(store.mergeSpeaker(unknown, "s2", "s1"));
    EXPECT_FALSE(store.isPendingSuggestion(ActionItem{unknown}));
    EXPECT_EQ(store.person(unknown).id, unknown);

    store.setStarred(unknown, true);
    store.setTitle(unknown, "Renamed");
    store.setDone(unknown, true);
    store.toggleMark(LineMark::bookmark, unknown, this->subject.lineID);
    store.renameSpeaker(unknown, "s1", "Ann");
    store.deleteMeeting(unknown);
    this->settle();
    EXPECT_EQ(changes.total(), 0u);
}

TYPED_TEST_P(MeetingStoreContract, EachActualChangeIsAnnouncedOnce) {
    MeetingStore& store = this->store;
    const auto& s = this->subject;
    using Topic = MeetingStore::Topic;
    this->settle();
    ChangeCounter<MeetingStore> changes(store);

    store.setStarred(s.meetingID, true);
    this->settle();
    EXPECT_TRUE(store.meeting(s.meetingID)->starred);
    EXPECT_EQ(changes.total(), 1u);

    changes.reset();
    store.toggleMark(LineMark::bookmark, s.meetingID, s.lineID);
    this->settle();
    EXPECT_EQ(store.marks(LineMark::bookmark, s.meetingID), std::set<std::string>{s.lineID});
    EXPECT_EQ(changes.total(), 1u);
    store.toggleMark(LineMark::bookmark, s.meetingID, s.lineID);
    this->settle();
    EXPECT_TRUE(store.marks(LineMark::bookmark, s.meetingID).empty());
    EXPECT_EQ(changes.total(), 2u);

    changes.reset();
    store.setDone(s.actionItemID, true);
    this->settle();
    EXPECT_EQ(changes.total(), 1u);

    // Per-meeting data changes once for each edit, whatever else the edit
    // shows in the lists.
    changes.reset();
    store.renameSpeaker(s.meetingID, "s1", "Ann");
    this->settle();
    EXPECT_EQ(changes.of(Topic::meetingData), 1u);

    changes.reset();
    const auto edit = store.reassignLines(s.meetingID, {s.lineID}, "s2");
    this->settle();
    EXPECT_EQ(changes.of(Topic::meetingData), edit ? 1u : 0u);
}

// What an edit was handed can go with its announcement: the transcript row
// whose callback asked rebuilds on it, and its captures with it. A store
// that reads the caller's id again after announcing edits or reloads the
// wrong meeting (or, the string freed, reads garbage); here the caller's
// strings are only overwritten, so a store that kept copies never sees it.
TYPED_TEST_P(MeetingStoreContract, AnEditDoesNotReadWhatItsAnnouncementTookAway) {
    MeetingStore& store = this->store;
    const auto& s = this->subject;
    this->settle();
    const auto speakerOfLine = [&] {
        for (const TranscriptLine& line : store.transcript(s.meetingID))
            if (line.id == s.lineID) return line.speakerID;
        return std::string();
    };
    ASSERT_EQ(speakerOfLine(), "s1");

    std::string callersID = s.meetingID;
    std::vector<std::string> callersLines{s.lineID};
    std::string callersTarget = "s2";
    std::optional<SpeakerEdit> callersEdit;
    QObject rebuilt;
    QObject::connect(&store, &MeetingStore::changed, &rebuilt, [&] {
        callersID = "gone";
        callersLines = {"gone"};
        callersTarget = "gone";
        if (callersEdit) callersEdit->meetingID = "gone";
    });

    const auto edit = store.reassignLines(callersID, callersLines, callersTarget);
    this->settle();
    if (!edit) GTEST_SKIP() << "this store makes no speaker edits";
    EXPECT_EQ(edit->meetingID, s.meetingID);
    EXPECT_EQ(speakerOfLine(), "s2");

    // The undo toast holds the record the undo is handed.
    callersEdit = edit;
    store.undoSpeakerEdit(*callersEdit);
    this->settle();
    EXPECT_EQ(speakerOfLine(), "s1");

    callersID = s.meetingID;
    const auto merge = store.mergeSpeaker(callersID, "s1", "s2");
    this->settle();
    ASSERT_TRUE(merge);
    EXPECT_EQ(merge->meetingID, s.meetingID);
    EXPECT_EQ(speakerOfLine(), "s2");
}

TYPED_TEST_P(MeetingStoreContract, EqualValuesAreNotAnnounced) {
    MeetingStore& store = this->store;
    const auto& s = this->subject;
    store.setStarred(s.meetingID, true);
    store.setDone(s.actionItemID, true);
    store.renameSpeaker(s.meetingID, "s1", "Ann");
    this->settle();
    ChangeCounter<MeetingStore> changes(store);

    store.setStarred(s.meetingID, true);
    store.setDone(s.actionItemID, true);
    store.storeLineTranslations(s.meetingID, "vi", {});
    store.renameSpeaker(s.meetingID, "me", "Somebody else");
    store.renameSpeaker(s.meetingID, "s1", "Ann");
    store.renameSpeaker(s.meetingID, "s1", "  Ann ");
    // The meeting has no audio to delete.
    ASSERT_FALSE(store.hasAudio(s.meetingID));
    EXPECT_FALSE(store.deleteAudio(s.meetingID));
    this->settle();
    EXPECT_EQ(changes.total(), 0u);
}

TYPED_TEST_P(MeetingStoreContract, AFailedWriteChangesAndAnnouncesNothing) {
    if (!this->subject.failWrites) GTEST_SKIP() << "writes of this store cannot be made to fail";
    MeetingStore& store = this->store;
    const auto& s = this->subject;
    s.failWrites();
    ChangeCounter<MeetingStore> changes(store);

    store.setStarred(s.meetingID, true);
    store.toggleMark(LineMark::highlight, s.meetingID, s.lineID);
    this->settle();
    EXPECT_EQ(changes.total(), 0u);
    ASSERT_TRUE(store.meeting(s.meetingID));
    EXPECT_FALSE(store.meeting(s.meetingID)->starred);
    EXPECT_TRUE(store.marks(LineMark::highlight, s.meetingID).empty());
}

TYPED_TEST_P(MeetingStoreContract, AChangeMadeElsewhereIsShownAndAnnouncedOnce) {
    const auto& s = this->subject;
    if (!s.retitleElsewhere) GTEST_SKIP() << "this store shares its library with nobody";
    MeetingStore& store = this->store;
    ChangeCounter<MeetingStore> changes(store);
    s.retitleElsewhere("Renamed elsewhere");
    this->settle();
    ASSERT_TRUE(store.meeting(s.meetingID));
    EXPECT_EQ(store.meeting(s.meetingID)->title, "Renamed elsewhere");
    EXPECT_EQ(changes.of(MeetingStore::Topic::meetings), 1u);
}

TYPED_TEST_P(MeetingStoreContract, CallsOffTheMainThreadStopDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check runs in debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MeetingStore& store = this->store;
    EXPECT_DEATH(std::thread([&] { (void)store.meetings(); }).join(), "off the main thread");
    EXPECT_DEATH(std::thread([&] { (void)store.isAIAllowed("any"); }).join(),
                 "off the main thread");
#endif
}

REGISTER_TYPED_TEST_SUITE_P(MeetingStoreContract, UnknownIDsAnswerNothingAndAnnounceNothing,
                            EachActualChangeIsAnnouncedOnce,
                            AnEditDoesNotReadWhatItsAnnouncementTookAway,
                            EqualValuesAreNotAnnounced, AFailedWriteChangesAndAnnouncesNothing,
                            AChangeMadeElsewhereIsShownAndAnnouncedOnce,
                            CallsOffTheMainThreadStopDebugBuilds);

}  // namespace OrvoUI::Model::ContractKit
