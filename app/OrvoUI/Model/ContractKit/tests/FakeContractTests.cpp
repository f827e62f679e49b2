// The kit's own fakes pass the contract suites, so the suites are known to
// hold for an implementation that relies on every default.

#include "OrvoUI/Model/ContractKit/AIServiceContracts.h"
#include "OrvoUI/Model/ContractKit/AccountServiceContract.h"
#include "OrvoUI/Model/ContractKit/FakeAIServices.h"
#include "OrvoUI/Model/ContractKit/FakeAccountService.h"
#include "OrvoUI/Model/ContractKit/FakeLiveMeetingRecorder.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"
#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"
#include "OrvoUI/Model/ContractKit/LiveMeetingRecorderContract.h"
#include "OrvoUI/Model/ContractKit/LiveSessionContract.h"
#include "OrvoUI/Model/ContractKit/MeetingStoreContract.h"

#include "OrvoRuntime/ManualMainExecutor.h"

namespace OrvoUI::Model::ContractKit {
namespace {

// Each call makes its own executor, and the returned function shares ownership of it, so the
// executor lives as long as any copy of that function and two subjects never share one. The task
// is moved on, since a coroutine task has a single owner.
std::function<void(QCoro::Task<void>)> runner() {
    auto executor = std::make_shared<OrvoRuntime::ManualMainExecutor>();
    return [executor](QCoro::Task<void> task) { executor->runUntilDone(std::move(task)); };
}

struct FakeStoreFactory {
    static MeetingStoreSubject make() {
        auto store = std::make_shared<FakeMeetingStore>();
        Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Planning";
        // The ids tie the seed data together: the line belongs to "m1", the action item below
        // names "m1" as its meeting, and the subject hands out "m1", "l1" and "a1". Change an id
        // here and it must change in all these places.
        store->addMeeting(meeting,
                          {TranscriptLine{"l1", "00:00:01", "s1", LineLanguage::en, "Hi"}});
        ActionItem item;
        item.id = "a1";
        item.meetingID = "m1";
        store->addActionItem(item);
        // The hook captures the store pointer by value, so it switches failWrites on the very
        // store under test and keeps that store alive.
        return {store, "m1", "l1", "a1", [store] { store->failWrites = true; }, {}, {}, {}};
    }
};

struct FakeRecorderFactory {
    static LiveMeetingRecorderSubject make() {
        auto recorder = std::make_shared<FakeLiveMeetingRecorder>();
        // The count is read from the recorder at each call, so it follows recordings made after
        // the subject was built.
        return {recorder, [recorder] { return recorder->recordings.size(); }, {}};
    }
};

struct FakeSessionFactory {
    static LiveSessionSubject make() { return {std::make_shared<FakeLiveSession>(), runner(), {}}; }
};

struct FakeAccountFactory {
    static AccountServiceSubject make() {
        // Both literals go to the fake and again to the subject; the two pairs must stay equal.
        return {std::make_shared<FakeAccountService>("ann@example.com", "correct horse"),
                runner(),
                "ann@example.com",
                "correct horse",
                {}};
    }
};

struct FakeAskFactory {
    static AskServiceSubject make() {
        auto ask = std::make_shared<FakeAskService>();
        ask->answerGiven.text = "Phase 2.";
        // The scope listed as failing is the one the subject carries second, while "m1" stays off
        // the list, so one subject offers both an answering and a failing scope.
        ask->failing = {AskScope::meeting("empty")};
        return {ask, runner(), AskScope::meeting("m1"), AskScope::meeting("empty"), {}};
    }
};

struct FakeLiveSummarizerFactory {
    static LiveSummarizerSubject make() {
        return {std::make_shared<FakeLiveSummarizer>(),
                runner(),
                {TranscriptLine{"l1", "00:00:01", "s1", LineLanguage::en, "Hi"}},
                {}};
    }
};

struct FakeMeetingSummarizerFactory {
    static MeetingSummarizerSubject make() {
        auto summarizer = std::make_shared<FakeMeetingSummarizer>();
        // One section with no content is enough to make the draft's section list non-empty.
        summarizer->draft.sections = {SummarySection{"Overview", {}}};
        return {summarizer,
                runner(),
                "m1",
                {TranscriptLine{"l1", "00:00:01", "s1", LineLanguage::en, "Hi"}},
                {}};
    }
};

// The type lists name the factories, not the fakes: a suite obtains its subject through the static
// make().
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, MeetingStoreContract, ::testing::Types<FakeStoreFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, AskServiceContract, ::testing::Types<FakeAskFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, LiveSummarizerContract,
                               ::testing::Types<FakeLiveSummarizerFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, MeetingSummarizerContract,
                               ::testing::Types<FakeMeetingSummarizerFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, LiveMeetingRecorderContract,
                               ::testing::Types<FakeRecorderFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, LiveSessionContract, ::testing::Types<FakeSessionFactory>);
// The same session factory serves a second suite here, so a change to it affects both.
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, RecordingLiveSessionContract,
                               ::testing::Types<FakeSessionFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, AccountServiceContract, ::testing::Types<FakeAccountFactory>);

// The default reads the lines once for several speakers and finds for each
// what it finds for that speaker alone.
TEST(LiveSessionDefaults, PresencesOfSeveralSpeakersAreThoseOfEachAlone) {
    FakeLiveSession session;
    auto line = [](std::string id, std::string key, Track source) {
        return TranscriptLine{
            .id = std::move(id), .time = "", .speakerID = std::move(key), .source = source};
    };
    // Traced by speaker: "s1" has only a me line and comes out as room, while "s2" has one line on
    // each track and comes out as both. "me" has a line too, yet is expected to have no presence.
    session.setLines({line("l1", "s1", Track::me), line("l2", "s2", Track::others),
                      line("l3", "s2", Track::me), line("l4", "me", Track::me)});
    // "s1" is asked for twice and "s9" has no line. Four entries are expected from five keys: the
    // repeat collapses, and a speaker without lines still gets an entry, which holds nullopt.
    const auto found = session.presences({"s1", "s2", "me", "s1", "s9"});
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(found.at("s1"), SpeakerPresence::room);
    EXPECT_EQ(found.at("s2"), SpeakerPresence::both);
    EXPECT_EQ(found.at("me"), std::nullopt);
    EXPECT_EQ(found.at("s9"), std::nullopt);
    for (const char* key : {"s1", "s2", "me", "s9"})
        EXPECT_EQ(session.presence(key), found.at(key)) << key;
}

}  // namespace
}  // namespace OrvoUI::Model::ContractKit
