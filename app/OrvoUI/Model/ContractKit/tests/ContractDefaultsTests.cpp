// What a partial implementation gets from the contracts' defaults, checked
// through the kit's fakes (which provide only the required members).

#include "OrvoUI/Model/ContractKit/FakeAIServices.h"
#include "OrvoUI/Model/ContractKit/FakeAccountService.h"
#include "OrvoUI/Model/ContractKit/FakeLiveMeetingRecorder.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"
#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model::ContractKit {
namespace {

// Builds a transcript line in which only the id, the speaker key and the track vary; time,
// language and text are fixed because no test here depends on them. Without a source argument the
// line belongs to no track, which the presence test must not rely on.
TranscriptLine lineBy(std::string id, std::string speaker, std::optional<Track> source = {}) {
    TranscriptLine line{std::move(id), "00:00:01", std::move(speaker), LineLanguage::en, "text"};
    line.source = source;
    return line;
}

// Sets only the id and the status, leaving every other field at its default, so the same id can be
// given once to the store and again, with a conflicting status, to the code under test.
ActionItem item(std::string id, ActionStatus status) {
    ActionItem item;
    item.id = std::move(id);
    item.status = status;
    return item;
}

// The default status() is asked about a caller's copy that may disagree with the store. For a
// stored item the store's done flag wins in both directions; an id the store does not hold falls
// back to the copy's own status, which is how inProgress survives there.
TEST(MeetingStoreDefaults, StatusComesFromIsDoneAndTheItemsOwnStatus) {
    FakeMeetingStore store;
    store.addActionItem(item("stored-done", ActionStatus::done));
    store.addActionItem(item("stored-open", ActionStatus::todo));
    struct Case {
        ActionItem item;
        ActionStatus expected;
    };
    const Case cases[] = {
        {item("stored-done", ActionStatus::todo), ActionStatus::done},  // the store decides
        // The store reports it open, so its own "done" reads as to do.
        {item("stored-open", ActionStatus::done), ActionStatus::todo},
        {item("unknown", ActionStatus::inProgress), ActionStatus::inProgress},
        {item("unknown", ActionStatus::todo), ActionStatus::todo},
        {item("unknown", ActionStatus::done), ActionStatus::done},  // unknown: its own status
    };
    // Three cases share the id "unknown", so the failure message prints the status as well to tell
    // them apart.
    for (const auto& c : cases) {
        EXPECT_EQ(store.status(c.item), c.expected) << c.item.id << " " << rawValue(c.item.status);
    }
}

TEST(MeetingStoreDefaults, SetStatusMarksDoneOnlyForDone) {
    FakeMeetingStore store;
    store.addActionItem(item("a1", ActionStatus::todo));
    store.setStatus("a1", ActionStatus::inProgress);
    store.setStatus("a1", ActionStatus::done);
    store.setStatus("a1", ActionStatus::todo);
    EXPECT_EQ(store.setDoneCalls, (std::vector<std::pair<std::string, bool>>{
                                      {"a1", false}, {"a1", true}, {"a1", false}}));
}

TEST(MeetingStoreDefaults, TheFilteredSearchIsTheUnfilteredOne) {
    FakeMeetingStore store;
    Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Budget review";
    store.addMeeting(meeting);
    // Several filters are set at once, none of which the added meeting was prepared to satisfy, so
    // a default that began to apply them would be likely to return something other than the plain
    // search.
    SearchFilters narrow;
    narrow.dateRange = SearchDateRange::today;
    narrow.personID = "p9";
    narrow.hasActionItems = true;
    narrow.folder = FolderScope::unfiled();
    for (const std::string query : {"Budget", "nothing like it", ""}) {
        for (const auto& filters : {SearchFilters::none(), narrow}) {
            EXPECT_EQ(store.searchFiltered(query, filters), store.search(query)) << query;
        }
    }
    // Guards the loop above: if the plain search found nothing at all, every comparison there
    // would hold between two empty lists and prove nothing.
    EXPECT_EQ(store.search("Budget").size(), 1u);
}

// The new key is "s" plus the lowest free number from 1 up, so a gap is filled: s1 and s3 give s2.
// Keys without a positive number, such as s0, sx or s-2, block nothing, while s01 counts as number
// 1 and pushes the result to s2.
TEST(SpeakerDefaults, NewSpeakerKeysSkipEveryNumberedKeyInUse) {
    struct Case {
        std::vector<std::string> keys;
        std::string expected;
    };
    const Case cases[] = {
        {{"me", "s1", "s2", "pending"}, "s3"},
        {{"s0", "sx", "s-2", "s"}, "s1"},
        {{"me", "s1", "s3"}, "s2"},
        {{"s01"}, "s2"},
        {{}, "s1"},
    };
    for (const auto& c : cases) {
        // A fresh store and session for each case keep keys from an earlier case from counting as
        // in use.
        FakeMeetingStore store;
        FakeLiveSession session;
        std::vector<TranscriptLine> lines;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            lines.push_back(lineBy("l" + std::to_string(i), c.keys[i]));
            // The session gets the very lines the store gets, since both defaults must number
            // speakers alike.
            session.addLine(lines.back());
        }
        store.addMeeting(Meeting{"m1"}, lines);
        EXPECT_EQ(store.newSpeakerID("m1"), c.expected) << ::testing::PrintToString(c.keys);
        EXPECT_EQ(session.newSpeakerID(), c.expected) << ::testing::PrintToString(c.keys);
    }
}

// The key "me" yields no presence even though its line carries a track of its own, while s1 is
// remote because its line comes from Track::others. Store and session are checked on the same
// lines so that the two defaults stay in step.
TEST(SpeakerDefaults, TheUserHasNoPresenceWhileOthersHaveTheirTracks) {
    FakeMeetingStore store;
    FakeLiveSession session;
    const std::vector<TranscriptLine> lines = {lineBy("l1", "me", Track::me),
                                               lineBy("l2", "s1", Track::others)};
    store.addMeeting(Meeting{"m1"}, lines);
    for (const auto& line : lines) session.addLine(line);
    EXPECT_FALSE(store.speakerPresence("m1", "me"));
    EXPECT_FALSE(session.presence("me"));
    EXPECT_EQ(store.speakerPresence("m1", "s1"), SpeakerPresence::remote);
    EXPECT_EQ(session.presence("s1"), SpeakerPresence::remote);
}

TEST(RecorderDefaults, BeginningUnderAnIDMakesAMeetingOfTheRecordersOwnAndNoAudioFolder) {
    FakeLiveMeetingRecorder recorder;
    const auto id = recorder.beginLiveMeetingWithID("planned-id", "Standup", true);
    // Stops the test here when no id came back, because the lines below dereference it.
    ASSERT_TRUE(id);
    EXPECT_NE(*id, "planned-id");
    EXPECT_EQ(recorder.recordings.count(*id), 1u);
    EXPECT_EQ(recorder.recordings.at(*id).title, "Standup");
    // Asked with the planned id, which the recorder did not adopt; the default has no folder to
    // offer for it.
    EXPECT_FALSE(recorder.liveAudioDirectory("planned-id"));
}

// Runs a task that is expected to fail and hands back its AIServiceError for comparison. An
// exception of another type is not caught and ends the calling test as a failure.
template <class T>
AIServiceError failureOf(QCoro::Task<T> task) {
    OrvoRuntime::ManualMainExecutor executor;
    try {
        executor.runUntilDone(std::move(task));
    } catch (const AIServiceError& error) {
        return error;
    }
    // ADD_FAILURE records the failure and carries on, which a function returning a value needs, as
    // FAIL() works only in void functions. The aiOff returned next is just a filler to satisfy the
    // return type.
    ADD_FAILURE() << "the default did not fail";
    return AIServiceError::aiOff();
}

// The store and the summarizer word their refusals differently, "here" against "in this build", so
// each call is compared with the text of its own side. Changing either default's wording, down to
// the curly apostrophe, means changing it here too.
TEST(AIDefaults, WebSummariesAreNotAvailableWithTheExactTexts) {
    FakeMeetingStore store;
    FakeMeetingSummarizer summarizer;
    const AIServiceError here =
        AIServiceError::failed("Web summaries aren\u2019t available here.", AIFailureKind::unknown);
    const AIServiceError build = AIServiceError::failed(
        "Web summaries aren\u2019t available in this build.", AIFailureKind::unknown);
    EXPECT_EQ(failureOf(store.generateWebSummary("m1", WebSummaryLayout::brief, "")), here);
    EXPECT_EQ(failureOf(store.editWebSummary("m1", WebSummaryLayout::report, "part", "shorter")),
              here);
    EXPECT_EQ(failureOf(summarizer.summarizeWeb("m1", "General", WebSummaryLayout::brief, {}, {},
                                                std::nullopt, SummaryContext{"Title"})),
              build);
    EXPECT_EQ(failureOf(summarizer.editWeb("m1", "General", WebSummaryLayout::brief, "<p>x</p>",
                                           "x", 2, {}, {}, 60, SummaryContext{"Title"})),
              build);
    EXPECT_EQ(here.failureKind(), AIFailureKind::unknown);
}

TEST(AIDefaults, AnInstructionIsIgnoredAndAIIsDenied) {
    FakeMeetingStore store;
    Meeting meeting;
    meeting.id = "m1";
    meeting.tone = MeetingTone::ready;
    store.addMeeting(meeting);
    OrvoRuntime::ManualMainExecutor executor;
    executor.runUntilDone(store.regenerateSummaryWithInstruction("m1", "focus on dates"));
    // The default hands over to the plain regeneration: the meeting's id is recorded once and the
    // instruction leaves no trace.
    EXPECT_EQ(store.regenerated, std::vector<std::string>{"m1"});
    // A store that cannot tell the meeting's own setting never lets AI run.
    EXPECT_FALSE(store.isAIAllowed("m1"));
    // Switching AI on reports false and, as the next check shows, leaves the answer of isAIAllowed
    // unchanged.
    EXPECT_FALSE(store.setAIEnabled(true, "m1"));
    EXPECT_FALSE(store.isAIAllowed("m1"));
    EXPECT_FALSE(store.hasCurrentCloudContext("m1"));
}

// Each value assigned here differs from the default expected below; otherwise a setter that did
// keep its value would go unnoticed.
TEST(SessionDefaults, AssignedValuesAreIgnoredAndReadBackTheirDefaults) {
    FakeLiveSession session;
    session.setSources(CaptureSources{true, false});
    session.setAllowedLanguages({SpokenLanguage::ja});
    CaptureFrontEnd frontEnd;
    frontEnd.noiseFilter = NoiseFilter::deepFilterNet;
    frontEnd.echoCancellation = false;
    session.setFrontEnd(frontEnd);
    session.setSpeakersInBackground(false);
    session.setKeepsModelsLoaded(false);
    SpeakerOverrides overrides;
    overrides.names["s1"] = "Ann";
    session.setSpeakerOverrides(overrides);

    EXPECT_EQ(session.sources(), CaptureSources::both());
    EXPECT_EQ(session.allowedLanguages(),
              (std::set<SpokenLanguage>{SpokenLanguage::vi, SpokenLanguage::en}));
    EXPECT_EQ(session.frontEnd(), CaptureFrontEnd::standard());
    EXPECT_TRUE(session.speakersInBackground());
    EXPECT_TRUE(session.keepsModelsLoaded());
    EXPECT_EQ(session.speakerOverrides(), SpeakerOverrides{});
    EXPECT_EQ(session.availableNoiseFilters(),
              (std::vector<NoiseFilter>{NoiseFilter::off, NoiseFilter::deepFilterNet}));
    EXPECT_EQ(session.speechModels(), SpeechModelState::ready());
    // One sum stands in for three counters, each of which is expected to be zero.
    EXPECT_EQ(session.filteredLineCount() + session.echoLineCount() + session.backgroundLineCount(),
              0);
    EXPECT_FALSE(session.isUpdatingSummary());
    EXPECT_FALSE(session.isPreparing());
}

TEST(StoreDefaults, AWorkspaceForNewMeetingsIsNotKeptAndTranslationsAreNotStored) {
    FakeMeetingStore store;
    EXPECT_FALSE(store.isSampleStore());  // only the demo library says it is one
    // The meeting and its line l1 exist before the translation is stored, so the empty result
    // below cannot be put down to an unknown meeting or line.
    store.addMeeting(Meeting{"m1"}, {lineBy("l1", "s1")});
    store.setNewMeetingFolderID(std::string("f1"));
    EXPECT_FALSE(store.newMeetingFolderID());
    store.storeLineTranslations("m1", "vi", {{"l1", StoredTranslation{"xin chào", "k", "en"}}});
    EXPECT_TRUE(store.storedLineTranslations("m1", "vi").empty());
    EXPECT_EQ(store.translationStorage(), TranslationStorage{});
    // Creating a folder yields nothing and the list stays empty, so callers must handle the
    // refusal instead of assuming a folder id.
    EXPECT_FALSE(store.createFolder("Clients"));
    EXPECT_TRUE(store.folders().empty());
    EXPECT_FALSE(store.saveMeetingContext(
        AttachedContext::Item{"c1", AttachedContext::Kind::note, "Note", {}, "text", true, 0},
        "m1"));
}

TEST(AccountDefaults, RefreshingUsageDoesNothingAndNoSignInFailureIsKnown) {
    FakeAccountService account("ann", "pw");
    OrvoRuntime::ManualMainExecutor executor;
    // The default refresh still has to be a task that completes, or this run would not end
    // normally; usage remains empty afterwards.
    executor.runUntilDone(account.refreshUsage());
    EXPECT_FALSE(account.usage());
    EXPECT_FALSE(account.lastSignInFailure());
}

}  // namespace
}  // namespace OrvoUI::Model::ContractKit
