/*
 * Follows a live meeting through its writer: begin, append lines, finish, and resume one that was
 * left unfinished. The writer goes by the meeting's id, and the store's own state decides what is
 * allowed, so a writer for an unknown id fails when it is used and one for a finished meeting may
 * still rename and mark but not append. Announcements are compared after clearing those of the
 * setup.
 */
#include "OrvoStore/LiveTranscriptWriter.h"

#include "StoreErrorOf.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

using test::errorOf;

NewLine liveLine(std::string text) {
    return NewLine::make(std::nullopt, 0, std::nullopt, "s1", std::nullopt, LineLanguage::en,
                         std::move(text));
}

class LiveWriter : public test::WatchedStoreTest {
  protected:
    std::shared_ptr<OrvoStore> shared() {
        // The fixture's store pointer stays the owner. The empty deleter lets a writer share the
        // store without freeing it a second time, so no writer may be used after the fixture
        // releases the store.
        return std::shared_ptr<OrvoStore>(store.get(), [](OrvoStore*) {});
    }
    LiveTranscriptWriter begin(const std::string& id, PrivacyState privacy,
                               std::optional<double> startedAt = 100,
                               std::optional<std::string> folder = std::nullopt) {
        return beginLiveMeeting(shared(), id, "Live " + id, startedAt, "General", {"me"}, privacy,
                                folder);
    }
};

TEST_F(LiveWriter, BeginsRecordingAndFinishesWithTheAIStateRule) {
    clock = 555;
    auto cloud = begin("c", PrivacyState::cloudAllowed, std::nullopt);
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::meetings({"c"}), StoreChange::people({"me"})}));
    auto local = begin("l", PrivacyState::localOnly);
    auto chosen = begin("x", PrivacyState::localOnly);
    const auto c = store->meeting("c");
    EXPECT_EQ(c->aiState, AIState::generating);
    EXPECT_EQ(c->lifecycle, MeetingLifecycle::recording);
    EXPECT_EQ(c->startedAt, 555) << "no start given: the store's clock";
    EXPECT_EQ(store->meeting("l")->aiState, AIState::off);

    announced();
    // Without a given state, finishing queues a meeting that was generating and leaves one that
    // was off as it is. A given state wins, even for a local meeting: x ends as failed.
    EXPECT_EQ(cloud.finish(60, std::nullopt)->aiState, AIState::queued);
    EXPECT_EQ(announced(), std::vector{StoreChange::meetings({"c"})});
    EXPECT_EQ(local.finish(61, std::nullopt)->aiState, AIState::off);
    EXPECT_EQ(chosen.finish(62, AIState::failed)->aiState, AIState::failed);
    // Finishing twice is accepted and takes the newer duration, 90 in place of 60.
    const auto again = cloud.finish(90, std::nullopt);
    EXPECT_EQ(again->lifecycle, MeetingLifecycle::finished);
    EXPECT_EQ(again->durationSeconds, 90);
    EXPECT_EQ(errorOf([&] { LiveTranscriptWriter("ghost", shared()).finish(1, std::nullopt); }),
              StoreError::notFound("meeting"));
}

TEST_F(LiveWriter, AFolderDeletedMeanwhileIsDroppedButOtherFailuresAreNot) {
    // An unknown folder must not stop a recording from starting, so the meeting is created
    // unfiled.
    begin("a", PrivacyState::localOnly, 1, "no-such-folder");
    EXPECT_EQ(store->meeting("a")->folderID, std::nullopt);
    exec("INSERT INTO folders (id, name, created_at, updated_at) VALUES ('f', 'F', 1, 1)");
    // The id is taken: the folder is fine, so the failure stands.
    EXPECT_THROW(begin("a", PrivacyState::localOnly, 1, "f"), StoreError);
    begin("b", PrivacyState::localOnly, 1, "f");
    EXPECT_EQ(store->meeting("b")->folderID, "f");
}

TEST_F(LiveWriter, AppendsOnlyWhileRecording) {
    auto w = begin("m", PrivacyState::localOnly);
    announced();
    EXPECT_EQ(w.append(liveLine("a")).id, "L-0001");
    // Ids count from 1 and seq from 0: after "a" at 0, "c" has seq 2. The batch of two lines makes
    // a single announcement.
    const auto two = w.append(std::vector{liveLine("b"), liveLine("c")});
    EXPECT_EQ(two[1].seq, 2);
    EXPECT_EQ(announced(), std::vector(2, StoreChange::transcript("m")));
    // The running duration is stored without an announcement, unlike an append.
    w.setDuration(30);
    EXPECT_EQ(store->meeting("m")->durationSeconds, 30);
    EXPECT_TRUE(announced().empty());

    w.finish(40, std::nullopt);
    announced();
    const auto before = dump();
    // An empty batch is accepted even after the finish, while a single line is refused.
    EXPECT_TRUE(w.append(std::vector<NewLine>{}).empty());
    const auto finished = errorOf([&] { w.append(liveLine("late")); });
    EXPECT_EQ(finished, StoreError::meetingFinished("m"));
    EXPECT_EQ(finished.description(), "Meeting m is already finished");
    // A late duration is ignored without an error, so the 40 given to finish stays.
    w.setDuration(99);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
    EXPECT_EQ(errorOf([&] { LiveTranscriptWriter("ghost", shared()).append(liveLine("x")); }),
              StoreError::notFound("meeting"));
}

TEST_F(LiveWriter, TitleMarksAndSpeakersAlsoAfterTheFinish) {
    auto w = begin("m", PrivacyState::localOnly);
    w.append(liveLine("a"));
    w.finish(1, std::nullopt);
    announced();
    w.setTitle("Renamed");
    EXPECT_EQ(announced(), std::vector{StoreChange::meetings({"m"})});
    EXPECT_EQ(store->meeting("m")->title, "Renamed");
    // A toggle returns the new state: on, then off at the second call. The highlight set in
    // between does not affect the bookmark.
    EXPECT_TRUE(w.toggleBookmark("L-0001"));
    EXPECT_TRUE(w.toggleHighlight("L-0001"));
    EXPECT_FALSE(w.toggleBookmark("L-0001"));
    w.nameSpeaker("s1", "Lan");
    EXPECT_EQ(store->speakers("m").at(0).displayName, "Lan");
    EXPECT_EQ(errorOf([&] { LiveTranscriptWriter("ghost", shared()).setTitle("x"); }),
              StoreError::notFound("meeting"));
}

TEST_F(LiveWriter, ResumeAndUnfinishedMeetings) {
    // The returned writers are dropped at once. That does not finish a meeting: old and new still
    // count as unfinished.
    begin("old", PrivacyState::localOnly, 10);
    begin("new", PrivacyState::localOnly, 20);
    begin("done", PrivacyState::localOnly, 30).finish(5, std::nullopt);
    std::vector<std::string> ids;
    for (const auto& m : store->unfinishedMeetings()) ids.push_back(m.id);
    // Newest start first, 20 before 10; the finished meeting is left out.
    EXPECT_EQ(ids, (std::vector<std::string>{"new", "old"}));

    EXPECT_EQ(resumeLiveMeeting(shared(), "old").meetingID(), "old");
    EXPECT_EQ(errorOf([&] { resumeLiveMeeting(shared(), "ghost"); }),
              StoreError::notFound("meeting"));
    EXPECT_EQ(errorOf([&] { resumeLiveMeeting(shared(), "done"); }),
              StoreError::meetingFinished("done"));
}

}  // namespace
}  // namespace OrvoStore
