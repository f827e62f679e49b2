// The sample store over the demo library: the contract suite, its fresh
// state, people, action items, marks, audio, the AI flag, the cloud log,
// knowledge notes and search.

#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/ContractKit/MeetingStoreContract.h"
#include "OrvoUI/Model/Export/TranscriptExport.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleDataResults.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace OrvoUI::Model {
namespace {

using StoreChanges = ContractKit::ChangeCounter<MeetingStore>;
using StoreTopic = MeetingStore::Topic;

// 10 Oct 2026 10:02:10 in Berlin (summer time, UTC+2).
constexpr double berlinLogBase = 1'791'619'330;

// Members are built in order and destroyed in reverse, so the executor and the clock exist before
// the store that takes them and outlive it. The store's time function captures this, so a rig must
// stay where it was built; a copied or moved rig would leave the lambda reading the old object's
// clock.
struct SampleStoreRig {
    OrvoRuntime::ManualMainExecutor executor;
    double clock = 1'800'000'000;
    SampleMeetingStore store;

    // The clock is passed as a function, not a value, so a test moves the store's time by
    // assigning rig.clock. The calendar is fixed to Berlin so that the demo log times checked
    // against berlinLogBase don't depend on the machine's time zone.
    explicit SampleStoreRig(SampleMeetingStore::PersonFallback fallback = {})
        : store(executor, {std::move(fallback), 0, [this] { return clock; },
                           Calendar{"Europe/Berlin", "en_GB"}}) {}
};

// Gives a copy that the caller may change without touching the demo data. An unknown id records a
// failure and returns a default item, so the test runs on and its later checks on that item mean
// nothing.
ActionItem demoItem(const std::string& id) {
    for (const ActionItem& item : SampleData::actionItems()) {
        if (item.id == id) return item;
    }
    ADD_FAILURE() << "no demo item " << id;
    return {};
}

class SampleStoreTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so no state passes between tests. The rig
    // must stay declared above the reference that is bound to its store.
    SampleStoreRig rig;
    SampleMeetingStore& store = rig.store;
};

TEST_F(SampleStoreTest, AFreshStoreShowsTheDemoLibrary) {
    EXPECT_TRUE(store.isSampleStore());
    EXPECT_EQ(store.meetings(), SampleData::meetings());
    EXPECT_EQ(store.folders(), SampleData::folders());
    EXPECT_EQ(store.directory(), SampleData::directory());
    EXPECT_EQ(store.people(), SampleData::people());
    EXPECT_EQ(store.transcript("plan"), SampleData::roomMeetingLines());
    EXPECT_EQ(store.transcript("standup"), SampleData::meetingLines());
    EXPECT_EQ(store.storageLocation(), "~/.local/share/Orvo");
    EXPECT_TRUE(store.knowledge().empty());
    EXPECT_FALSE(store.newMeetingFolderID());

    // a7 and a8 start done whatever the item handed in says.
    for (const char* id : {"a7", "a8"}) {
        ActionItem item = demoItem(id);
        item.status = ActionStatus::todo;
        EXPECT_TRUE(store.isDone(item)) << id;
    }
    EXPECT_FALSE(store.isDone(demoItem("a1")));
    // The demo library comes with one bookmark, on l7 of "loan". The toggle test relies on it,
    // since there a single toggle has to clear it.
    EXPECT_EQ(store.marks(LineMark::bookmark, "loan"), std::set<std::string>{"l7"});
    EXPECT_TRUE(store.marks(LineMark::highlight, "loan").empty());

    const auto log = store.cloudLog("loan");
    // Must be a fatal check: the loop indexes the three-entry table by the log's size, and log[2]
    // is read after it.
    ASSERT_EQ(log.size(), 3u);
    // Id and offset in seconds from the base time. With the base at 10:02:10, 648 s gives 10:12:58
    // and 3030 s gives 10:52:40.
    const std::pair<std::int64_t, double> expected[] = {{1, 0}, {2, 648}, {3, 3030}};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].id, expected[i].first);
        EXPECT_DOUBLE_EQ(log[i].sentAt, berlinLogBase + expected[i].second);
        EXPECT_EQ(log[i].model, "orvo-ai");
        EXPECT_TRUE(log[i].succeeded);
        // Without a source hash these entries can't make a meeting's cloud context current, which
        // is why "loan" starts without one although all three requests succeeded.
        EXPECT_FALSE(log[i].sourceContextHash);
    }
    EXPECT_EQ(log[2].kind, CloudRequestKind::finalSummary);
    EXPECT_EQ(log[2].redactions, 1);
    EXPECT_EQ(log[2].costUSD, 0.16);
    for (const Meeting& meeting : SampleData::meetings()) {
        if (meeting.id == "loan") continue;
        EXPECT_TRUE(store.cloudLog(meeting.id).empty()) << meeting.id;
    }
}

// The log is fixed to a wall-clock time, so its instant moves with the zone. 10:02:10 in UTC comes
// 2 h (7200 s) after the same reading in Berlin, and in New York, at UTC-4 in October, 6 h after
// it. With an unknown zone the base falls to 0 and the spacing stays, so the second entry is at
// 648.
TEST(SampleStoreCloudLog, BaseTimeIsTheDemoDateInTheCalendarsZone) {
    const struct {
        const char* zone;
        double base;
    } cases[] = {
        {"Europe/Berlin", berlinLogBase},
        {"UTC", berlinLogBase + 7200},
        {"America/New_York", berlinLogBase + 6 * 3600},
        {"No/Such_Zone", 0},  // the date cannot be formed there
    };
    for (const auto& c : cases) {
        const auto log = SampleMeetingStore::sampleCloudLog(Calendar{c.zone, "en_GB"});
        ASSERT_EQ(log.size(), 3u);
        EXPECT_DOUBLE_EQ(log[0].sentAt, c.base) << c.zone;
        EXPECT_DOUBLE_EQ(log[1].sentAt, c.base + 648) << c.zone;
    }
    // A day or month out of range gives no date; 30 February isn't rolled over into March.
    EXPECT_FALSE(dateAt(Calendar{"UTC", "en_GB"}, 2026, 2, 30, 10, 0, 0));
    EXPECT_FALSE(dateAt(Calendar{"UTC", "en_GB"}, 2026, 13, 1, 10, 0, 0));
}

// The lookup goes through three sources in turn: the demo people, then the fallback handed to the
// store, then a person made from the key alone. A stored name is laid over whichever source
// answered.
TEST(SampleStorePeople, PersonComesFromDemoFallbackOrKeyAndTakesStoredNames) {
    std::vector<std::string> asked;
    // Records each id it is asked for and knows only s7. The vector is captured by reference, so
    // it is declared before the rig and outlives the store that holds this function.
    SampleStoreRig rig([&](const std::string& id) -> std::optional<Person> {
        asked.push_back(id);
        if (id == "s7") return Person{"s7", "Capture Seven", "CS", "remote", 5};
        return std::nullopt;
    });
    SampleMeetingStore& store = rig.store;

    EXPECT_EQ(store.person("zofia"), SampleData::peopleByID().at("zofia"));
    EXPECT_EQ(store.person("s7"), (Person{"s7", "Capture Seven", "CS", "remote", 5}));
    EXPECT_EQ(store.person("s9"), SampleData::person("s9"));
    EXPECT_EQ(store.person("nobody").id, "nobody");
    // Checked before the renames, because the later lookups of s7 could ask the fallback again and
    // lengthen the list.
    EXPECT_EQ(asked, (std::vector<std::string>{"s7", "s9", "nobody"}));  // never for demo people

    StoreChanges changes(store);
    // The name is trimmed and the initials are worked out again from its first and last words:
    // "Zofia Nowak Berg" gives ZB, and the single word "Ola" gives O. Role and the other fields
    // stay. The rename is made in "plan", yet person(), which takes no meeting, shows it too.
    store.renameSpeaker("plan", "zofia", "  Zofia Nowak Berg ");
    store.renameSpeaker("plan", "s7", "Ola");
    EXPECT_EQ(changes.of(StoreTopic::people), 2u);
    EXPECT_EQ(changes.of(StoreTopic::meetingData), 2u);  // names show in every meeting's lines
    // Two renames with two announcements each, one per topic, make four; a rename touches no other
    // topic.
    EXPECT_EQ(changes.total(), 4u);
    EXPECT_EQ(store.person("zofia"),
              (Person{"zofia", "Zofia Nowak Berg", "ZB", "Product Owner", 1}));
    EXPECT_EQ(store.person("s7"), (Person{"s7", "Ola", "O", "remote", 5}));

    const auto people = store.people();
    ASSERT_EQ(people.size(), SampleData::people().size());
    // The renamed person keeps their place in the list, and the neighbour at index 2 is unchanged.
    EXPECT_EQ(people[1], store.person("zofia"));
    EXPECT_EQ(people[2], SampleData::people()[2]);
    for (const Person& person : people) EXPECT_NE(person.id, "s7");  // not added
}

// Steps on one item, then what it shows.
struct ItemStep {
    std::variant<bool, ActionStatus> value;  // setDone or setStatus
};

// Status and done flag are two stored properties. setStatus writes both, the flag being true just
// for done; setDone writes only the flag. A stored status wins over the flag, so done followed by
// setDone(false) still reads done while isDone is false. With no stored status the flag decides:
// true reads as done, false reads as the item's own status, or as to do if the item was done by
// itself.
TEST_F(SampleStoreTest, ActionItemStatusFollowsStatusAndDoneOrders) {
    const struct {
        const char* name;
        const char* item;
        std::vector<ItemStep> steps;
        ActionStatus status;
        bool done;
    } cases[] = {
        {"untouched open item", "a1", {}, ActionStatus::todo, false},
        {"set done", "a1", {{true}}, ActionStatus::done, true},
        {"status done", "a1", {{ActionStatus::done}}, ActionStatus::done, true},
        {"status done, then not done",
         "a1",
         {{ActionStatus::done}, {false}},
         ActionStatus::done,
         false},
        {"status in progress, then done",
         "a1",
         {{ActionStatus::inProgress}, {true}},
         ActionStatus::inProgress,
         true},
        {"own done item marked not done", "a7", {{false}}, ActionStatus::todo, false},
        {"own in-progress item marked not done", "a2", {{false}}, ActionStatus::inProgress, false},
        {"own in-progress item marked done", "a2", {{true}}, ActionStatus::done, true},
        {"status to do on a done item", "a8", {{ActionStatus::todo}}, ActionStatus::todo, false},
        {"done, then status in progress",
         "a1",
         {{true}, {ActionStatus::inProgress}},
         ActionStatus::inProgress,
         false},
    };
    for (const auto& c : cases) {
        // Each case needs its own store, because several of them use a1 and the orders would
        // otherwise add up.
        SampleStoreRig fresh;
        for (const ItemStep& step : c.steps) {
            if (const bool* done = std::get_if<bool>(&step.value))
                fresh.store.setDone(c.item, *done);
            else
                fresh.store.setStatus(c.item, std::get<ActionStatus>(step.value));
        }
        EXPECT_EQ(fresh.store.status(demoItem(c.item)), c.status) << c.name;
        EXPECT_EQ(fresh.store.isDone(demoItem(c.item)), c.done) << c.name;
    }
}

// A translation shown in the sample library is also what an export writes.
TEST_F(SampleStoreTest, TranslationsMadeInTheSessionAreKeptAndExported) {
    // This local copy must live to the end of the test, since first and second are references into
    // its lines.
    const auto lines = store.transcript("standup");
    ASSERT_GE(lines.size(), 2u);
    const std::string& first = lines[0].id;
    const std::string& second = lines[1].id;
    EXPECT_TRUE(store.storedLineTranslations("standup", "vi").empty());
    // Translations are kept by meeting, language and line id, so neither "de" nor the meeting
    // "plan" sees what is stored here for "standup" in "vi".
    store.storeLineTranslations(
        "standup", "vi", {{first, {"Xin chào", "k1", "en"}}, {second, {"Tạm biệt", "k2", "en"}}});
    // A paragraph's translation is filed under the id of its first line, in a store apart from the
    // line translations. That is why the same id can hold both "Xin chào" and "Đoạn văn".
    store.storeParagraphTranslation("standup", "vi", first, {"Đoạn văn", "span", ""});
    EXPECT_EQ(store.storedLineTranslations("standup", "vi").at(first).text, "Xin chào");
    EXPECT_TRUE(store.storedLineTranslations("standup", "de").empty());
    EXPECT_TRUE(store.storedLineTranslations("plan", "vi").empty());
    EXPECT_EQ(store.storedParagraphTranslations("standup", "vi").size(), 1u);

    TranscriptExport::Options options;
    options.paragraphs = false;
    const auto exported =
        TranscriptExport::make("standup", store, options, TranslationDestination::vietnamese);
    EXPECT_TRUE(exported.translationLanguage);
    // The first line takes the paragraph's translation stored under it.
    bool found = false;
    // Looks for the second line's text, as the first line's own translation is covered by the
    // paragraph's. Every turn is searched so that the test doesn't depend on how lines are grouped
    // into turns.
    for (const auto& turn : exported.turns)
        for (const auto& paragraph : turn.paragraphs)
            found = found || paragraph.translation == std::optional<std::string>("Tạm biệt");
    EXPECT_TRUE(found);

    // Takes the line ids to drop and, separately, the id the paragraph is filed under. The second
    // line isn't named, so its translation has to survive.
    store.forgetTranslations("standup", {first}, first, "vi");
    EXPECT_EQ(store.storedLineTranslations("standup", "vi").count(first), 0u);
    EXPECT_EQ(store.storedLineTranslations("standup", "vi").count(second), 1u);
    EXPECT_TRUE(store.storedParagraphTranslations("standup", "vi").empty());
    store.forgetAllTranslations();
    EXPECT_TRUE(store.storedLineTranslations("standup", "vi").empty());
}

TEST_F(SampleStoreTest, GlossaryEditsAreKeptAndKeyedAsTheLibraryKeysTerms) {
    const std::size_t demo = SampleData::glossary().size();
    int announced = 0;
    // Connected without a context object, the lambda runs directly inside the emitting call, so
    // the count is up to date as soon as a store method returns.
    QObject::connect(&store, &MeetingStore::changed, [&](MeetingStore::Topic topic) {
        if (topic == MeetingStore::Topic::glossary) ++announced;
    });
    store.saveGlossaryTerm({"Kanban", "Term", "", "Boards", "EN", "0"});
    ASSERT_EQ(store.glossary().size(), demo + 1);
    // "KANBAN" and "Kanban" share one key, so this updates the entry and the list doesn't grow.
    store.saveGlossaryTerm({"KANBAN", "Term", "kan ban", "Boards", "EN", "0"});
    ASSERT_EQ(store.glossary().size(), demo + 1);
    // Updated under its key, with the spelling it was stored with, as the
    // library keeps it.
    EXPECT_EQ(store.glossary().back().term, "Kanban");
    EXPECT_EQ(store.glossary().back().aliases, "kan ban");
    store.saveGlossaryTerm({"KANBAN", "Term", "kan ban", "Boards", "EN", "0"});
    // One for the new term and one for the added alias. The third write differs from the stored
    // entry only in spelling, which isn't taken over, so it counts as equal. The delete below
    // brings the count to three, and deleting again adds nothing.
    EXPECT_EQ(announced, 2);  // an equal write changes nothing
    store.deleteGlossaryTerm("kanban");
    EXPECT_EQ(store.glossary(), SampleData::glossary());
    store.deleteGlossaryTerm("kanban");
    EXPECT_EQ(announced, 3);
}

TEST_F(SampleStoreTest, SetStatusAnnouncesEachPropertyItChanges) {
    StoreChanges changes(store);
    store.setStatus("a1", ActionStatus::done);  // the status, then the done flag
    EXPECT_EQ(changes.of(StoreTopic::actionItems), 2u);
    changes.reset();
    store.setStatus("a1", ActionStatus::done);
    store.setStatus("a7", ActionStatus::done);  // a7's done flag is already set
    // The sum of both calls: the repeated status on a1 announces nothing, and a7 announces its
    // status alone.
    EXPECT_EQ(changes.of(StoreTopic::actionItems), 1u);
    changes.reset();
    store.setStatus("no-such-item", ActionStatus::done);
    store.confirmSuggestion("no-such-item");
    store.rejectSuggestion("no-such-item");
    // An id that isn't in the library is ignored without a write, so nothing is announced and the
    // item still reads as to do.
    EXPECT_EQ(changes.total(), 0u);
    EXPECT_EQ(store.status(ActionItem{"no-such-item"}), ActionStatus::todo);
}

// An item is pending if it is AI-suggested and has been neither confirmed nor rejected; either
// answer ends it, and so do both together.
TEST_F(SampleStoreTest, PendingSuggestionsAreUnansweredAISuggestedItems) {
    const struct {
        const char* name;
        const char* item;
        bool confirm, reject, pending;
    } cases[] = {
        {"AI-suggested, unanswered", "a3", false, false, true},
        {"not AI-suggested", "a1", false, false, false},
        {"confirmed", "a3", true, false, false},
        {"rejected", "a9", false, true, false},
        {"confirmed, then rejected", "a3", true, true, false},
    };
    for (const auto& c : cases) {
        // a3 is answered in some cases and must be unanswered in others, so the cases can't share
        // a store.
        SampleStoreRig fresh;
        if (c.confirm) fresh.store.confirmSuggestion(c.item);
        if (c.reject) fresh.store.rejectSuggestion(c.item);
        EXPECT_EQ(fresh.store.isPendingSuggestion(demoItem(c.item)), c.pending) << c.name;
    }
    StoreChanges changes(store);
    store.confirmSuggestion("a3");
    store.confirmSuggestion("a3");
    // The second confirmation finds the answer already stored and announces nothing.
    EXPECT_EQ(changes.of(StoreTopic::actionItems), 1u);
}

TEST_F(SampleStoreTest, ARejectedSuggestionLeavesTheList) {
    // Fetches the list on each call, so it shows the effect of the latest answer.
    const auto listed = [&](const std::string& id) {
        const auto items = store.actionItems();
        return std::any_of(items.begin(), items.end(),
                           [&](const ActionItem& item) { return item.id == id; });
    };
    ASSERT_TRUE(listed("a9"));
    const auto before = store.actionItems().size();
    store.rejectSuggestion("a9");
    EXPECT_FALSE(listed("a9"));
    EXPECT_EQ(store.actionItems().size(), before - 1);
    // Only a rejection takes an item off the list; a confirmed one stops being pending but stays
    // listed.
    store.confirmSuggestion("a3");
    EXPECT_TRUE(listed("a3"));
}

TEST_F(SampleStoreTest, AMarkToggledTwiceIsGone) {
    StoreChanges changes(store);
    // Marks are kept apart by kind and by meeting: this highlight must not show up among the
    // bookmarks.
    store.toggleMark(LineMark::highlight, "standup", "l3");
    EXPECT_EQ(store.marks(LineMark::highlight, "standup"), std::set<std::string>{"l3"});
    EXPECT_TRUE(store.marks(LineMark::bookmark, "standup").empty());
    store.toggleMark(LineMark::highlight, "standup", "l3");
    EXPECT_TRUE(store.marks(LineMark::highlight, "standup").empty());
    // The demo's own bookmark goes with one toggle, just like a mark set in the session.
    store.toggleMark(LineMark::bookmark, "loan", "l7");
    EXPECT_TRUE(store.marks(LineMark::bookmark, "loan").empty());
    EXPECT_EQ(changes.of(StoreTopic::meetingData), 3u);
    EXPECT_EQ(changes.total(), 3u);
}

TEST_F(SampleStoreTest, DeletedAudioComesBackWithUndo) {
    const std::vector<AudioFileInfo> files{
        {"mic-me.m4a", Track::me, 24'100'000, 3128, "/nonexistent/Orvo/Audio/loan/mic-me.m4a",
         false},
        {"system-others.m4a", Track::others, 31'600'000, 3128,
         "/nonexistent/Orvo/Audio/loan/system-others.m4a", false},
    };
    EXPECT_TRUE(store.hasAudio("loan"));
    EXPECT_EQ(store.audioFiles("loan"), files);

    StoreChanges changes(store);
    const auto deletion = store.deleteAudio("loan");
    // The returned record carries the meeting and the store's clock time, and it is what undo
    // needs. A second deletion finds no audio, returns nothing and announces nothing.
    EXPECT_EQ(deletion, (AudioDeletion{"loan", {1, 2}, rig.clock}));
    EXPECT_FALSE(store.hasAudio("loan"));
    EXPECT_TRUE(store.audioFiles("loan").empty());
    EXPECT_FALSE(store.deleteAudio("loan"));
    EXPECT_EQ(changes.of(StoreTopic::meetingData), 1u);

    store.undoDeleteAudio(*deletion);
    // Undo can be repeated: the second call finds the audio restored, so the count stops at two,
    // one for the deletion and one for the first undo.
    store.undoDeleteAudio(*deletion);
    EXPECT_EQ(changes.of(StoreTopic::meetingData), 2u);
    EXPECT_EQ(store.audioFiles("loan"), files);
    EXPECT_TRUE(store.hasAudio("standup"));
}

TEST_F(SampleStoreTest, TurningAIOffSetsTheToneThenTheStatus) {
    std::vector<std::pair<MeetingTone, std::string>> seen;
    // Reads the meeting from inside the signal, so each pair is the state at that moment. This
    // shows the order of the writes: at the first signal the tone is already local while the
    // status is still the old one.
    QObject::connect(&store, &MeetingStore::changed, [&](StoreTopic topic) {
        if (topic != StoreTopic::meetings) return;
        const auto shown = store.meeting("loan");
        seen.emplace_back(shown->tone, shown->status);
    });
    StoreChanges changes(store);
    EXPECT_TRUE(store.setAIEnabled(false, "loan"));
    EXPECT_EQ(seen, (std::vector<std::pair<MeetingTone, std::string>>{
                        {MeetingTone::local, "Summary ready"}, {MeetingTone::local, "AI off"}}));
    EXPECT_EQ(changes.total(), 2u);
    EXPECT_FALSE(store.isAIAllowed("loan"));

    // Even a request sent with the lines' hash does not count while AI is off.
    CloudRequestLog sent;
    sent.meetingID = "loan";
    sent.succeeded = true;
    sent.sourceContextHash = SummaryDocument::contextHash(store.transcript("loan"));
    // The request is logged even while AI is off. It is only left out of the answer, so it counts
    // as soon as AI is turned on again below, without being sent a second time.
    store.recordCloudRequest(sent);
    EXPECT_FALSE(store.hasCurrentCloudContext("loan"));

    seen.clear();
    // The result tells whether the meeting exists, not whether something changed: a repeat returns
    // true and announces nothing, while an unknown id returns false.
    EXPECT_TRUE(store.setAIEnabled(false, "loan"));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(store.setAIEnabled(true, "loan"));
    EXPECT_EQ(store.meeting("loan")->status, "AI on");
    EXPECT_TRUE(store.isAIAllowed("loan"));
    EXPECT_TRUE(store.hasCurrentCloudContext("loan"));

    EXPECT_FALSE(store.setAIEnabled(false, "no-such-meeting"));
    EXPECT_FALSE(store.setAIEnabled(true, "no-such-meeting"));
    EXPECT_TRUE(store.isAIAllowed("arch"));  // queued still counts as allowed
    EXPECT_FALSE(store.isAIAllowed("vqb"));  // the demo's AI-off meeting
}

// A meeting's context is current if its log holds a successful request whose hash equals the hash
// of its present lines. The test breaks these conditions one at a time: success, meeting, then
// lines.
TEST_F(SampleStoreTest, ARequestWithTheLinesHashIsCurrentUntilALineMoves) {
    EXPECT_FALSE(store.hasCurrentCloudContext("loan"));
    CloudRequestLog sent;
    // The store numbers entries itself: after the three demo entries these two become 4 and 5, and
    // 99 is dropped.
    sent.id = 99;
    sent.meetingID = "loan";
    sent.kind = CloudRequestKind::ask;
    sent.succeeded = false;
    sent.sourceContextHash = SummaryDocument::contextHash(store.transcript("loan"));

    StoreChanges changes(store);
    store.recordCloudRequest(sent);  // a failed request does not count
    EXPECT_FALSE(store.hasCurrentCloudContext("loan"));
    sent.succeeded = true;
    store.recordCloudRequest(sent);
    EXPECT_TRUE(store.hasCurrentCloudContext("loan"));
    EXPECT_FALSE(store.hasCurrentCloudContext("standup"));  // same lines, other meeting
    // Recording announces the failed request as well, because it joins the log even though it
    // doesn't count as context.
    EXPECT_EQ(changes.of(StoreTopic::meetingData), 2u);

    const auto log = store.cloudLog("loan");
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3].id, 4);
    EXPECT_EQ(log[4].id, 5);

    CloudRequestLog across;
    across.kind = CloudRequestKind::askAcross;
    store.recordCloudRequest(across);
    EXPECT_EQ(store.cloudLog("loan").size(), 5u);  // entries of no meeting never match

    // Giving one line to another speaker changes the hash of the lines, so the recorded one no
    // longer matches.
    ASSERT_TRUE(store.reassignLines("loan", {"l1"}, "s5"));
    EXPECT_FALSE(store.hasCurrentCloudContext("loan"));
}

// The store stamps a note with its own clock, so the 5 handed in is never kept. Saving under a
// known id removes the old note and puts the new one in front: n1 moves ahead of n2 with time 200,
// while n2 keeps 100.
TEST_F(SampleStoreTest, ANoteSavedTwiceIsOneNoteFirstWithTheNewTime) {
    StoreChanges changes(store);
    rig.clock = 100;
    store.saveKnowledge(KnowledgeNote{"n1", "loan", "Q1", "A1", 5}, "ask");
    store.saveKnowledge(KnowledgeNote{"n2", "loan", "Q2", "A2", 5}, "ask");
    EXPECT_EQ(changes.of(StoreTopic::knowledge), 2u);
    rig.clock = 200;
    store.saveKnowledge(KnowledgeNote{"n1", "loan", "Q1", "A1 again", 5}, "ask");
    EXPECT_EQ(changes.of(StoreTopic::knowledge), 4u);  // removed, then inserted
    EXPECT_EQ(store.knowledge(), (std::vector<KnowledgeNote>{{"n1", "loan", "Q1", "A1 again", 200},
                                                             {"n2", "loan", "Q2", "A2", 100}}));
    store.deleteKnowledge("n2");
    store.deleteKnowledge("n2");
    // Four from the saves and one from the first deletion; deleting a missing note is silent.
    EXPECT_EQ(changes.of(StoreTopic::knowledge), 5u);
    EXPECT_EQ(store.knowledge().size(), 1u);
}

// The query isn't matched against anything: blank text gives no groups, and other text gives the
// demo groups. Tabs, the ideographic space and the no-break space count as blank, but a line break
// counts as text.
TEST_F(SampleStoreTest, SearchGivesTheDemoGroupsForAnyTextButSpaces) {
    for (const char* blank : {"", "   ", "\t \t", "\u3000\u00a0"})
        EXPECT_TRUE(store.search(blank).empty()) << "'" << blank << "'";
    for (const char* query : {"\n", " e-KYC ", "anything"})
        EXPECT_EQ(store.search(query), SampleData::searchGroups()) << "'" << query << "'";
}

// A group as a filter leaves it: its title, count text and hits' meetings.
struct KeptGroup {
    std::string title;
    std::string count;
    std::vector<std::string> meetings;

    // Lets EXPECT_EQ compare whole vectors of groups, so order, titles and counts are checked at
    // once.
    bool operator==(const KeptGroup&) const = default;
};

std::vector<KeptGroup> keptGroups(const std::vector<SearchResultGroup>& groups) {
    std::vector<KeptGroup> kept;
    for (const auto& group : groups) {
        KeptGroup k{group.title, group.count, {}};
        // A hit without a meeting becomes "-", so it would show up in a failed comparison and not
        // drop out unnoticed.
        for (const auto& hit : group.hits) k.meetings.push_back(hit.meetingID.value_or("-"));
        kept.push_back(std::move(k));
    }
    return kept;
}

// A filter is judged on the meeting a hit belongs to, not on the hit. Groups keep their order,
// take the number of hits left as their count and vanish when none are left.
TEST_F(SampleStoreTest, FiltersKeepHitsOfMatchingMeetingsAndRecountGroups) {
    SearchFilters byTemplate;
    byTemplate.template_ = "Technical discussion";
    SearchFilters byPerson;
    byPerson.personID = "ingvild";
    SearchFilters withItems;
    withItems.hasActionItems = true;
    SearchFilters today;
    today.dateRange = SearchDateRange::today;
    SearchFilters week;
    week.dateRange = SearchDateRange::week;
    SearchFilters unfiled;
    unfiled.folder = FolderScope::unfiled();
    SearchFilters kelvara;
    kelvara.folder = FolderScope::folder("f-kelvara");
    SearchFilters classFolder;
    classFolder.folder = FolderScope::folder("f-class");

    // Of the three transcript hits two belong to "loan" and one to "arch", so the count reads 1
    // here and 2 below. Summaries and action items have hits of "loan" alone and are missing here.
    const std::vector<KeptGroup> onlyArch{{"MEETINGS", "1", {"arch"}},
                                          {"TRANSCRIPT", "1", {"arch"}}};
    const std::vector<KeptGroup> onlyLoan{{"MEETINGS", "1", {"loan"}},
                                          {"TRANSCRIPT", "2", {"loan", "loan"}},
                                          {"SUMMARIES", "1", {"loan"}},
                                          {"ACTION ITEMS", "1", {"loan"}}};
    // Every hit kept, the demo's count texts replaced by the hits shown.
    const std::vector<KeptGroup> all{{"MEETINGS", "2", {"loan", "arch"}},
                                     {"TRANSCRIPT", "3", {"loan", "loan", "arch"}},
                                     {"SUMMARIES", "1", {"loan"}},
                                     {"ACTION ITEMS", "1", {"loan"}}};
    const struct {
        const char* name;
        SearchFilters filters;
        std::vector<KeptGroup> kept;
    } cases[] = {
        {"template", byTemplate, onlyArch},
        {"person", byPerson, onlyArch},
        {"with action items", withItems, all},  // both demo meetings have items
        {"today", today, onlyLoan},
        {"this week", week, all},
        {"unfiled", unfiled, onlyArch},
        {"folder", kelvara, onlyLoan},
        {"folder without these meetings", classFolder, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keptGroups(store.searchFiltered("e-KYC", c.filters)), c.kept) << c.name;

    // With no filter set the groups come back untouched, with the demo's own count texts; a set
    // filter recounts them even if it keeps every hit.
    EXPECT_EQ(store.searchFiltered("e-KYC", SearchFilters::none()), SampleData::searchGroups());
    // Blank text still gives nothing, whatever the filter would keep.
    EXPECT_TRUE(store.searchFiltered(" ", withItems).empty());

    // Hits of a meeting that is gone leave; groups left empty go.
    store.deleteMeeting("loan");
    EXPECT_EQ(keptGroups(store.searchFiltered("e-KYC", withItems)), onlyArch);
}

}  // namespace
}  // namespace OrvoUI::Model

namespace OrvoUI::Model::ContractKit {
namespace {

// The executor comes first for the same reason as in the rig above: the store holds on to it and
// must be destroyed before it.
struct SampleStoreContractRig {
    OrvoRuntime::ManualMainExecutor executor;
    SampleMeetingStore store{executor, {}};
};

struct SampleStoreFactory {
    // The contract suite calls this for a subject in a known state. Its rules about "plan", rm2
    // and a1 depend on the demo data, so a change to those demo entries can break contract tests.
    static MeetingStoreSubject make() {
        auto rig = std::make_shared<SampleStoreContractRig>();
        // "plan" is unstarred and unmarked, and its rm2 is the unnamed s1's;
        // every demo meeting has audio until it is deleted.
        EXPECT_TRUE(rig->store.deleteAudio("plan"));
        // This pointer leads to the store but shares ownership of the whole rig, so the executor
        // lives as long as any copy of the store pointer.
        std::shared_ptr<MeetingStore> store(rig, &rig->store);
        return {store, "plan", "rm2", "a1", {}, rig, {}, {}};
    }
};

}  // namespace

// Runs the registered contract tests against the sample store. It has to stand in the suite's own
// namespace, because the macro uses names that the registration created there.
INSTANTIATE_TYPED_TEST_SUITE_P(Sample, MeetingStoreContract, ::testing::Types<SampleStoreFactory>);

}  // namespace OrvoUI::Model::ContractKit
