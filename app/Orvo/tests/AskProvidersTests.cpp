/*
 * Checks what a question to the assistant is given to read: a meeting's or live session's
 * transcript, excerpts and notes from the library, and the text attached to a model. The fixture
 * seeds a library in a temporary folder and opens a PersistentMeetingStore on it. Many expected
 * values are read back from that store, so a test compares two routes to the same data. The later
 * tests drop the session, the store and the model in turn and use weak pointers to show who keeps
 * what alive.
 */
#include "Orvo/AskProviders.h"

#include "ProviderLibrary.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace Orvo {
namespace {

using OrvoBackend::Adapters::AskTranscript;
using OrvoUI::Model::AskScope;

// Members are destroyed in reverse order, so the store goes before the library, the executor it
// was built with and the folder holding the files. Keep the folder declared first.
class AskProviders : public ::testing::Test {
  public:
    void SetUp() override {
        library = testing::seededProviderLibrary(folder.path() / "library");
        store = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(library, executor, false);
    }

    // Flattens the store's glossary to its terms in the store's order, the shape in which a
    // transcript carries it.
    std::vector<std::string> glossary() const {
        std::vector<std::string> terms;
        for (const auto& term : store->glossary()) terms.push_back(term.term);
        return terms;
    }

    // Keeps the order of the lines, so comparing the result checks their sequence as well as their
    // presence.
    static std::vector<std::string> lineIDs(const AskTranscript& transcript) {
        std::vector<std::string> ids;
        for (const auto& line : transcript.lines) ids.push_back(line.id);
        return ids;
    }

    // Says which meeting the attached text was asked for.
    static std::string attachedFor(const std::optional<std::string>& meetingID) {
        // No meeting ID means a recording that has no meeting yet. The ID is put into the text, so
        // the result shows which one was passed on: "m1" gives "context of m1".
        return "context of " + meetingID.value_or("the next recording");
    }

    platform::testing::TemporaryFolder folder{"orvo-providers"};
    OrvoRuntime::ManualMainExecutor executor;
    std::shared_ptr<OrvoStore::OrvoStore> library;
    std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> store;
};

TEST_F(AskProviders, AMeetingQuestionGetsItsLinesNamesAndContextAndOtherScopesNone) {
    // The null pointer is the live session; a meeting scope is answered from the store without
    // one.
    const auto transcript = askTranscript(AskScope::meeting("m1"), *store, nullptr, attachedFor);
    ASSERT_TRUE(transcript);
    EXPECT_EQ(transcript->meetingID, "m1");
    EXPECT_EQ(lineIDs(*transcript), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(transcript->speakerName("p-ann"), "Ann Lee");
    EXPECT_EQ(transcript->speakerName("s1"), store->person("s1").name);
    // A key that does not occur in the lines comes back unchanged.
    EXPECT_EQ(transcript->speakerName("p-bob"), "p-bob");
    EXPECT_EQ(transcript->glossary, glossary());
    // Pins the seeded size, so the comparison above cannot pass on two empty lists.
    EXPECT_EQ(transcript->glossary.size(), 2u);
    EXPECT_TRUE(transcript->aiEnabled);
    // Title and folder stay unset for a question about one meeting; askLibrary fills them in for
    // its excerpts.
    EXPECT_EQ(transcript->title, std::nullopt);
    EXPECT_EQ(transcript->folderID, std::nullopt);
    EXPECT_EQ(transcript->attached, "context of m1");

    // AI off is said, not hidden: the service refuses on it.
    const auto off = askTranscript(AskScope::meeting("m3"), *store, nullptr, attachedFor);
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->aiEnabled);

    struct Case {
        const char* name;
        AskScope scope;
    };
    // Each of these scopes gives no transcript at all rather than an empty one, so a caller must
    // test the result before using it.
    for (const auto& c : {Case{"no lines", AskScope::meeting("m4")},
                          Case{"unknown meeting", AskScope::meeting("gone")},
                          Case{"live without a session", AskScope::live()},
                          Case{"workspace", AskScope::folder("f1")},
                          Case{"all meetings", AskScope::allMeetings()}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(askTranscript(c.scope, *store, nullptr, attachedFor));
    }
}

TEST_F(AskProviders, ALiveQuestionUsesTheSessionAndLiveUntilTheRecordingHasAMeeting) {
    OrvoUI::Model::ContractKit::FakeLiveSession live;
    live.start();
    // A session that has started but has no lines is treated like a meeting without lines: no
    // transcript.
    EXPECT_FALSE(askTranscript(AskScope::live(), *store, &live, attachedFor));

    OrvoUI::Model::TranscriptLine line;
    line.id = "x1";
    line.speakerID = "s2";
    line.text = "Budget first";
    live.addLine(line);
    live.rename("s2", std::string("Chi"));
    live.setAIEnabled(true);
    // No recorded meeting is set yet, so the transcript goes under the ID "live" and the attached
    // text is asked for with no ID.
    const auto pending = askTranscript(AskScope::live(), *store, &live, attachedFor);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->meetingID, "live");
    EXPECT_EQ(pending->attached, "context of the next recording");
    EXPECT_EQ(pending->speakerName("s2"), live.displayName("s2"));
    // The library has a name for p-ann, but no live line carries that key, so it comes back as it
    // is.
    EXPECT_EQ(pending->speakerName("p-ann"), "p-ann");
    EXPECT_EQ(pending->glossary, glossary());
    EXPECT_TRUE(pending->aiEnabled);

    // From here the same live scope answers under the recorded meeting's ID, for the transcript
    // and the attached text alike. The AI flag follows the session's latest setting.
    live.setRecordedMeetingID(std::string("M9"));
    live.setAIEnabled(false);
    const auto recorded = askTranscript(AskScope::live(), *store, &live, attachedFor);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->meetingID, "M9");
    EXPECT_EQ(recorded->attached, "context of M9");
    EXPECT_FALSE(recorded->aiEnabled);
}

TEST_F(AskProviders, ALibraryQuestionGetsTitledExcerptsOfAIMeetings) {
    const auto meeting = store->meeting("m1");
    ASSERT_TRUE(meeting);
    const auto found = askLibrary("budget", std::nullopt, *store);
    std::vector<std::string> ids;
    for (const auto& t : found) ids.push_back(t.meetingID);
    std::vector<std::string> expected;
    // The same search made directly on the store with a limit of 5. Comparing the lists in order
    // means askLibrary may neither drop a match nor rearrange them.
    for (const auto& [id, lines] : store->askExcerpts("budget", std::nullopt, 5))
        expected.push_back(id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(ids.size(), 2u);  // m3 keeps its text
    for (const auto& t : found) {
        SCOPED_TRACE(t.meetingID);
        const auto m = store->meeting(t.meetingID);
        ASSERT_TRUE(m);
        // The title joins the meeting's short name and its time with a middle dot, so an excerpt
        // can be told from others once it has left the store.
        EXPECT_EQ(t.title, m->short_ + " \u00b7 " + m->when);
        EXPECT_EQ(t.folderID, m->folderID);
        EXPECT_TRUE(t.aiEnabled);
        EXPECT_EQ(t.attached, "");
        EXPECT_EQ(t.glossary, glossary());
        EXPECT_EQ(t.speakerName("p-ann"), "Ann Lee");
        EXPECT_FALSE(t.lines.empty());
    }
}

TEST_F(AskProviders, NotesGoOnlyWhereTheirMeetingsTextMayGo) {
    // Matches are split in two: notes of the meeting asked about, here k1, and those from
    // elsewhere in the library, here k2. A note of the first kind is not repeated in the second.
    const auto notes = askNotes("budget", std::string("m1"), *store);
    ASSERT_EQ(notes.meeting.size(), 1u);
    EXPECT_EQ(notes.meeting[0],
              (OrvoBackend::API::ChatNote{"k1", "meeting", "What about the budget?", "Approved"}));
    ASSERT_EQ(notes.library.size(), 1u);
    EXPECT_EQ(notes.library[0].id, "k2");
    EXPECT_EQ(notes.library[0].scope, "library");

    // A meeting with AI off gets none, though the library has matches.
    const auto off = askNotes("budget", std::string("m3"), *store);
    EXPECT_TRUE(off.meeting.empty());
    EXPECT_TRUE(off.library.empty());

    // The app's permission for m2 says off while the library still says on:
    // its note stays home too.
    library->setPrivacy("m2", OrvoStore::PrivacyState::localOnly);
    store->reload();
    library->setPrivacy("m2", OrvoStore::PrivacyState::cloudAllowed);
    // Makes sure the store still holds the stricter answer before the checks below rely on it.
    ASSERT_FALSE(store->isAIAllowed("m2"));
    EXPECT_TRUE(askNotes("budget", std::string("m1"), *store).library.empty());
    // With no meeting named, other notes may well be found, so only the absence of k2 is checked.
    for (const auto& note : askNotes("budget", std::nullopt, *store).library)
        EXPECT_NE(note.id, "k2");
}

TEST_F(AskProviders, TheAgentEnvironmentReadsTheLibraryDeniesAndLogsToIt) {
    StoreAgentEnvironment env(store);
    EXPECT_EQ(env.meetings(), store->meetings());
    EXPECT_EQ(env.transcript("m1"), store->transcript("m1"));
    EXPECT_TRUE(env.transcript("gone").empty());
    // The second argument is not the ID of a meeting, yet the name is found, so the lookup does
    // not depend on it.
    EXPECT_EQ(env.speakerName("p-ann", "any meeting"), "Ann Lee");
    EXPECT_TRUE(env.isAIAllowed("m1"));
    EXPECT_FALSE(env.isAIAllowed("m3"));

    std::vector<std::string> expected;
    for (const auto& [id, lines] : store->askExcerpts("budget", std::nullopt, 1))
        expected.push_back(id);
    // The limit counts meetings: two match "budget", a limit of 1 gives the first of them and a
    // limit of 5 gives both.
    EXPECT_EQ(env.searchMeetings("budget", 1), expected);
    EXPECT_EQ(env.searchMeetings("budget", 1).size(), 1u);
    EXPECT_EQ(env.searchMeetings("budget", 5).size(), 2u);

    OrvoUI::Model::AgentAction action;
    action.kind = OrvoUI::Model::AgentAction::Kind::readMeeting;
    // The answer arrives through the manual executor, which has to be run until it is there. The
    // environment refuses by itself, with nobody to ask.
    EXPECT_EQ(executor.runUntilDone(env.ask(action)), OrvoUI::Model::AgentDecision::deny);
    env.emitEvent(OrvoUI::Model::AgentEvent{});

    OrvoUI::Model::CloudRequestLog entry;
    entry.meetingID = "m1";
    entry.kind = OrvoUI::Model::CloudRequestKind::finalSummary;
    entry.succeeded = true;
    // Only the difference is checked, so entries the seeded library may already have do not
    // matter.
    const auto before = store->cloudLog("m1").size();
    env.logCloud(entry);
    EXPECT_EQ(store->cloudLog("m1").size(), before + 1);
}

TEST_F(AskProviders, TheServicesProvidersReadWhatStillExistsAndLetTheLibraryGo) {
    auto live = std::make_shared<OrvoUI::Model::ContractKit::FakeLiveSession>();
    live->start();
    OrvoUI::Model::TranscriptLine line;
    line.id = "x1";
    line.speakerID = "s2";
    line.text = "Budget first";
    live->addLine(line);
    // No model in the box: no attached text, but the questions still go.
    auto providers = askServiceProviders(store, store, live, std::make_shared<ModelRef>());

    const auto meeting = providers.transcript(AskScope::meeting("m1"));
    ASSERT_TRUE(meeting);
    EXPECT_EQ(lineIDs(*meeting), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(meeting->attached, "");
    ASSERT_TRUE(providers.transcript(AskScope::live()));
    EXPECT_EQ(providers.transcript(AskScope::live())->meetingID, "live");
    // The session is not the provider's to keep.
    std::weak_ptr<OrvoUI::Model::LiveSession> weakLive = live;
    // This was the last strong reference, so the session expires at once unless a provider holds
    // one. A live question is then answered as if there were no session.
    live.reset();
    EXPECT_TRUE(weakLive.expired());
    EXPECT_FALSE(providers.transcript(AskScope::live()));

    const auto excerpts = providers.library("budget", std::nullopt);
    EXPECT_EQ(excerpts.size(), askLibrary("budget", std::nullopt, *store).size());
    EXPECT_EQ(excerpts.size(), 2u);
    EXPECT_EQ(providers.notes("budget", std::string("m1")).meeting.size(), 1u);

    // Only the transcript provider keeps the store; without it the library
    // goes, and the others answer empty.
    providers.transcript = nullptr;
    // Clearing the transcript provider has destroyed its reference, which leaves the fixture's
    // pointer as the last one. If another provider kept the store, the weak pointer would not
    // expire.
    std::weak_ptr<OrvoStore::UI::PersistentMeetingStore> weakStore = store;
    store.reset();
    EXPECT_TRUE(weakStore.expired());
    EXPECT_TRUE(providers.library("budget", std::nullopt).empty());
    const auto notes = providers.notes("budget", std::string("m1"));
    EXPECT_TRUE(notes.meeting.empty());
    EXPECT_TRUE(notes.library.empty());
}

TEST(AskProviderContext, TheAttachedTextIsTheModelsDigestWhileTheBoxHoldsOne) {
    OrvoUI::Model::ContractKit::AppModelTesting app;
    auto box = std::make_shared<ModelRef>();
    // Made while the box is still empty. The box is shared and read at each call, so a model put
    // in later is found by this same function.
    const AttachedText attached = attachedContextDigest(box);
    app.live->setAIEnabled(true);
    OrvoUI::Model::AttachedContext::Item item;
    item.id = "c1";
    item.name = "Agenda";
    item.text = "Budget first, then hiring";
    item.addedAt = 1;
    Staging::set(contextOf(*app).pendingContext, {item});
    const std::string digest = contextOf(*app).attachedContextDigest(std::nullopt);
    // An empty digest would make the comparison below indistinguishable from the case without a
    // model.
    ASSERT_FALSE(digest.empty());

    EXPECT_EQ(attached(std::nullopt), "");
    box->model = app.model;
    EXPECT_EQ(attached(std::nullopt), digest);
    // The box never keeps the model: once it is gone the text is empty.
    EXPECT_TRUE(app.release().expired());
    EXPECT_EQ(attached(std::nullopt), "");
}

}  // namespace
}  // namespace Orvo
