// The sample store's speaker edits with their undo, same-voice hints,
// meeting edits and workspace folders.

#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/SampleData/SampleData.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

using SpeakerChanges = ContractKit::ChangeCounter<MeetingStore>;
using SpeakerTopic = MeetingStore::Topic;

// The executor is declared before the store because members are built in declaration order and the
// store's constructor takes a reference to the executor. It also outlives the store on
// destruction. The second setting is the latency; at 0 a regeneration on this store ends without a
// wait.
struct SpeakerStoreRig {
    OrvoRuntime::ManualMainExecutor executor;
    SampleMeetingStore store{executor, {{}, 0, [] { return 1'800'000'000.0; }, {}}};
};

// What speaker edits can change, compared as a whole.
struct SpeakerState {
    std::vector<TranscriptLine> standup, plan;
    std::vector<Person> people;
    std::vector<Person> keys;  // the speaker keys the tests name
    bool standupChanged = false, planChanged = false;

    // The defaulted comparison goes through each member, so a field added here takes part in the
    // before and after checks without further work.
    bool operator==(const SpeakerState&) const = default;
};

// The result holds copies, so a snapshot taken before an edit stays as it was while the store
// changes. Tests take one, act, take another and compare the two.
SpeakerState speakerState(const SampleMeetingStore& store) {
    SpeakerState state;
    state.standup = store.transcript("standup");
    state.plan = store.transcript("plan");
    state.people = store.people();
    // The fixed order of the keys lets two snapshots be compared position by position. A key
    // outside this list, such as s9, shows up only through the other members.
    for (const char* key : {"s1", "s2", "s7", "s8"}) state.keys.push_back(store.person(key));
    state.standupChanged = store.speakersChangedSinceSummary("standup");
    state.planChanged = store.speakersChangedSinceSummary("plan");
    return state;
}

// Gives one key per line in transcript order with repeats kept, so a test can compare the whole
// sequence or count how many lines a speaker still has.
std::vector<std::string> speakersOf(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> keys;
    for (const auto& line : lines) keys.push_back(line.speakerID);
    return keys;
}

// GoogleTest builds a new fixture object for each test, so every test starts from the untouched
// demo data and its first speaker edit gets id 1.
class SampleSpeakerTest : public ::testing::Test {
  protected:
    SpeakerStoreRig rig;
    // Must stay below rig: the reference then binds to a store that is already constructed.
    SampleMeetingStore& store = rig.store;
};

TEST_F(SampleSpeakerTest, RenamingNamesTheKeyEverywhereWithoutAnUndoRecord) {
    SpeakerChanges changes(store);
    // Only the outer whitespace goes; the two spaces inside the name stay. The initials come from
    // the two words, so "Ann  Lee" gives "AL".
    store.renameSpeaker("plan", "s1", "  Ann  Lee\n");
    EXPECT_EQ(store.person("s1").name, "Ann  Lee");
    EXPECT_EQ(store.person("s1").initials, "AL");
    // The first rename went through plan and this one goes through standup, yet it counts as
    // equal: the name belongs to the speaker key, not to the meeting.
    store.renameSpeaker("standup", "s1", "Ann  Lee");  // equal: nothing to tell
    EXPECT_EQ(changes.of(SpeakerTopic::people), 1u);
    EXPECT_EQ(changes.of(SpeakerTopic::meetingData), 1u);
    // One people and one meetingData announcement make the total of 2, which shows that no other
    // topic fired and that the equal rename was silent.
    EXPECT_EQ(changes.total(), 2u);
    EXPECT_FALSE(store.speakersChangedSinceSummary("plan"));

    // The first edit still gets the first id: a rename took none.
    const auto edit = store.reassignLines("plan", {"rm3"}, "s1");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->id, 1);

    // A blank name and an absent one both clear the stored name. Each round stores "Ann" first so
    // that there is something to clear, and the key then reads as the plain demo person again.
    for (const std::optional<std::string>& blank :
         {std::optional<std::string>(" \t "), std::optional<std::string>()}) {
        store.renameSpeaker("arch", "s1", "Ann");
        store.renameSpeaker("arch", "s1", blank);
        EXPECT_EQ(store.person("s1"), SampleData::person("s1"));
    }
}

TEST_F(SampleSpeakerTest, MergesThatCannotApplyGiveNoneAndChangeNothing) {
    const SpeakerState before = speakerState(store);
    SpeakerChanges changes(store);
    // The refused pairs are a key into itself, the two targets "pending" and "unknown", and two
    // sources without a line in plan: s9, and zofia, who speaks in standup.
    const std::pair<const char*, const char*> cases[] = {
        {"s1", "s1"}, {"s1", "pending"}, {"s1", "unknown"}, {"s9", "s1"}, {"zofia", "s1"}};
    for (const auto& [source, target] : cases)
        EXPECT_FALSE(store.mergeSpeaker("plan", source, target)) << source << " into " << target;
    // Both checks are needed: the counter catches an announcement without a change, the snapshot a
    // change without an announcement.
    EXPECT_EQ(changes.total(), 0u);
    EXPECT_EQ(speakerState(store), before);
}

TEST(SampleSpeakerMerge, CarriesTheSourcesNameOnlyToAnUnnamedNonDemoTarget) {
    // A null name means no rename is made before the merge. The target keeps its own name when it
    // has one or is a demo person: Ann merged into Bo still shows "Bo", while Ann merged into the
    // unnamed s7 shows "Ann".
    const struct {
        const char* name;
        const char* meeting;
        const char* source;
        const char* sourceName;  // stored before the merge, when set
        const char* target;
        const char* targetName;  // stored before the merge, when set
        std::string shown;       // the target's name afterwards
    } cases[] = {
        {"named source into a new key", "plan", "s1", "Ann", "s7", nullptr, "Ann"},
        {"demo person into a new key", "standup", "zofia", nullptr, "s7", nullptr, "Zofia Marsk"},
        {"into a named key", "plan", "s1", "Ann", "s2", "Bo", "Bo"},
        {"into a demo person", "plan", "s1", "Ann", "marek", nullptr, "Marek Holm"},
        {"unnamed source", "plan", "s1", nullptr, "s7", nullptr, SampleData::person("s7").name},
    };
    for (const auto& c : cases) {
        // A new rig for each case keeps names from leaking into the next one and makes 1 the
        // expected edit id, even after the renames below, since a rename uses up no id.
        SpeakerStoreRig rig;
        SampleMeetingStore& store = rig.store;
        if (c.sourceName) store.renameSpeaker(c.meeting, c.source, c.sourceName);
        if (c.targetName) store.renameSpeaker(c.meeting, c.target, c.targetName);
        // Taken after the renames, so the later comparison includes the stored name and not only
        // the demo one.
        const Person sourceBefore = store.person(c.source);
        // The lines are counted before the merge, because afterwards the source has none left. The
        // count is the last field expected in the returned edit.
        std::size_t sourceLines = 0;
        for (const auto& line : store.transcript(c.meeting))
            sourceLines += line.speakerID == c.source;

        const auto edit = store.mergeSpeaker(c.meeting, c.source, c.target);
        // This has to be a fatal assertion because the optional is dereferenced right after it. A
        // failure ends the whole test, so the remaining cases don't run.
        ASSERT_TRUE(edit) << c.name;
        EXPECT_EQ(*edit, (SpeakerEdit{c.meeting, 1, static_cast<std::int64_t>(sourceLines)}))
            << c.name;
        EXPECT_EQ(store.person(c.target).name, c.shown) << c.name;
        EXPECT_EQ(store.person(c.source), sourceBefore) << c.name;  // keeps its own name
        const auto speakers = speakersOf(store.transcript(c.meeting));
        EXPECT_EQ(std::count(speakers.begin(), speakers.end(), c.source), 0) << c.name;
        EXPECT_TRUE(store.speakersChangedSinceSummary(c.meeting)) << c.name;
    }
}

TEST_F(SampleSpeakerTest, ReassigningMovesOnlyLinesOnAnotherSpeaker) {
    SpeakerChanges changes(store);
    // These three calls move nothing: both lines are on s1 already, "pending" is not accepted as a
    // target, and the line id is unknown. They announce nothing and leave the mark unset.
    EXPECT_FALSE(store.reassignLines("plan", {"rm2", "rm5"}, "s1"));  // already s1's
    EXPECT_FALSE(store.reassignLines("plan", {"rm2"}, "pending"));
    EXPECT_FALSE(store.reassignLines("plan", {"no-such-line"}, "s3"));
    EXPECT_EQ(changes.total(), 0u);
    EXPECT_FALSE(store.speakersChangedSinceSummary("plan"));

    // Of the four ids only two count: rm5 is given twice and one id is unknown, so the edit
    // reports 2 moved lines.
    const auto edit = store.reassignLines("plan", {"rm5", "rm2", "rm5", "no-such-line"}, "s9");
    EXPECT_EQ(edit, (SpeakerEdit{"plan", 1, 2}));  // no record was made before
    // Plan starts as me, s1, s2, me, s1, me. The second and fifth lines move to s9 and keep their
    // places, although rm5 was named before rm2.
    EXPECT_EQ(speakersOf(store.transcript("plan")),
              (std::vector<std::string>{"me", "s9", "s2", "me", "s9", "me"}));
    EXPECT_EQ(changes.of(SpeakerTopic::meetingData), 1u);  // the lines and the mark, once
    EXPECT_EQ(changes.total(), 1u);
    EXPECT_TRUE(store.speakersChangedSinceSummary("plan"));
    EXPECT_EQ(store.transcript("standup"), SampleData::meetingLines());
}

TEST_F(SampleSpeakerTest, UndoingNewestFirstRestoresTheStateBeforeTheFirstEdit) {
    const SpeakerState before = speakerState(store);
    std::vector<SpeakerTopic> told;
    // A list of topics is recorded here because the order matters; the change counter used
    // elsewhere is only asked for totals.
    QObject::connect(&store, &MeetingStore::changed,
                     [&](SpeakerTopic topic) { told.push_back(topic); });
    // A merge that carries a name announces people before meetingData, and its undo is expected to
    // do the same.
    const std::vector<SpeakerTopic> listThenData{SpeakerTopic::people, SpeakerTopic::meetingData};

    const auto first = store.mergeSpeaker("standup", "zofia", "s7");  // carries "Zofia Marsk"
    EXPECT_EQ(told, listThenData);
    // This rename falls between the two edits, so the first record holds s8 without a name and the
    // second holds it as "Eve". That is what tells the two undos apart below.
    store.renameSpeaker("standup", "s8", "Eve");
    const auto second = store.reassignLines("standup", {"l3"}, "s8");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->id, 2);

    store.undoSpeakerEdit(*second);
    EXPECT_EQ(store.person("s8").name, "Eve");  // named before the second edit
    told.clear();
    // Undoing the first edit goes back to the state before it, which also removes "Eve", a name
    // given later by a plain rename. The snapshot covers s8, so the final comparison would notice
    // if it stayed.
    store.undoSpeakerEdit(*first);
    EXPECT_EQ(told, listThenData);
    EXPECT_EQ(speakerState(store), before);
}

TEST_F(SampleSpeakerTest, UndoingOldestFirstTakesTheLaterEditWithIt) {
    const SpeakerState before = speakerState(store);
    const auto first = store.mergeSpeaker("standup", "zofia", "s7");
    const auto second = store.reassignLines("standup", {"l3", "l1"}, "s8");
    // An edit in another meeting made after the first one. It is there to show that undoing the
    // first edit also makes this later handle useless.
    const auto otherMeeting = store.reassignLines("plan", {"rm3"}, "s1");
    ASSERT_TRUE(first && second && otherMeeting);

    store.undoSpeakerEdit(*first);
    SpeakerState undone = speakerState(store);
    // Standup's lines, the speaker keys and standup's mark are back after one call, although the
    // second edit had moved l1 and l3 to s8 in between.
    EXPECT_EQ(undone.standup, before.standup);
    EXPECT_EQ(undone.keys, before.keys);
    EXPECT_FALSE(undone.standupChanged);

    // Their records held the first edit's effect; they bring nothing back.
    SpeakerChanges changes(store);
    // An undo drops its own record and the later ones, across meetings. Each of the three handles
    // now matches nothing, so these calls must be silent and leave the state as it is.
    store.undoSpeakerEdit(*second);
    store.undoSpeakerEdit(*otherMeeting);
    store.undoSpeakerEdit(*first);
    EXPECT_EQ(changes.total(), 0u);
    EXPECT_EQ(speakerState(store), undone);
}

TEST_F(SampleSpeakerTest, AnEditIsUndoneOnceAndOnlyByItsOwnHandle) {
    const SpeakerState before = speakerState(store);
    const auto edit = store.reassignLines("plan", {"rm3"}, "s1");
    ASSERT_TRUE(edit);
    SpeakerChanges changes(store);
    // The id is a valid one here, but the meeting differs, and in the next call the meeting is
    // right but the id was not given out. A record is found only when both match.
    store.undoSpeakerEdit(SpeakerEdit{"standup", edit->id, 1});  // another meeting's handle
    store.undoSpeakerEdit(SpeakerEdit{"plan", 42, 1});
    EXPECT_EQ(changes.total(), 0u);

    store.undoSpeakerEdit(*edit);
    EXPECT_EQ(speakerState(store), before);
    // Undoing a plain reassignment announces meetingData alone; no name changed, so people stays
    // silent.
    EXPECT_EQ(changes.of(SpeakerTopic::meetingData), 1u);
    EXPECT_EQ(changes.total(), 1u);
    changes.reset();
    store.undoSpeakerEdit(*edit);
    EXPECT_EQ(changes.total(), 0u);
    EXPECT_EQ(speakerState(store), before);
}

TEST_F(SampleSpeakerTest, TheChangedMarkFollowsEditsUndosAndRegeneration) {
    EXPECT_FALSE(store.speakersChangedSinceSummary("plan"));
    const auto first = store.reassignLines("plan", {"rm3"}, "s1");
    EXPECT_TRUE(store.speakersChangedSinceSummary("plan"));
    EXPECT_FALSE(store.speakersChangedSinceSummary("standup"));

    // Regenerating clears the mark, since the summary then reflects the current speakers. The edit
    // records survive it: the first edit is still undone at the end of this test.
    rig.executor.runUntilDone(store.regenerateSummary("plan"));
    EXPECT_FALSE(store.speakersChangedSinceSummary("plan"));
    const auto second = store.reassignLines("plan", {"rm5"}, "s2");
    EXPECT_TRUE(store.speakersChangedSinceSummary("plan"));
    // An undo restores the mark as it was when its edit was made. The second edit came after the
    // regeneration, so the mark goes back to unset.
    store.undoSpeakerEdit(*second);
    EXPECT_FALSE(store.speakersChangedSinceSummary("plan"));  // as after the regeneration

    // rm5 starts on s1 and was put back there by the undo above, so this is a real move and sets
    // the mark again.
    const auto third = store.reassignLines("plan", {"rm5"}, "s2");
    ASSERT_TRUE(first && third);
    store.undoSpeakerEdit(*first);  // back to before the first edit: no mark
    EXPECT_FALSE(store.speakersChangedSinceSummary("plan"));
}

TEST_F(SampleSpeakerTest, RegenerationWaitsTheLatencyAndRefusesAIOffAndUnknownMeetings) {
    // A second store on the same executor, with a latency of 0.6. Advancing 0.5 leaves its mark in
    // place, and 0.1 more reaches the latency and lets the task finish.
    SampleMeetingStore slow(rig.executor, {{}, 0.6, {}, {}});
    ASSERT_TRUE(slow.reassignLines("plan", {"rm3"}, "s1"));
    auto task = slow.regenerateSummary("plan");
    rig.executor.advance(0.5);
    EXPECT_TRUE(slow.speakersChangedSinceSummary("plan"));
    rig.executor.advance(0.1);
    rig.executor.runUntilDone(std::move(task));
    EXPECT_FALSE(slow.speakersChangedSinceSummary("plan"));

    // This meeting has AI off. The refusals are checked on the fixture's store, which has no
    // latency.
    EXPECT_THROW(rig.executor.runUntilDone(store.regenerateSummary("vqb")), AIServiceError);
    EXPECT_THROW(rig.executor.runUntilDone(store.regenerateSummary("no-such-meeting")),
                 AIServiceError);
}

TEST_F(SampleSpeakerTest, ANewSpeakerKeyIsTheFirstNumberNoLineUses) {
    // rm3 was the one line of s2, so moving it to s3 leaves a gap. The search starts at 1, finds
    // s1 in use and returns s2 rather than s4. Standup has no numbered speaker and gives s1.
    ASSERT_TRUE(store.reassignLines("plan", {"rm3"}, "s3"));  // plan now speaks s1 and s3
    EXPECT_EQ(store.newSpeakerID("plan"), "s2");
    EXPECT_EQ(store.newSpeakerID("plan"), "s2");  // nothing is reserved
    EXPECT_EQ(store.newSpeakerID("standup"), "s1");
}

TEST_F(SampleSpeakerTest, HintsNeedBothKeysSpeakingAndADeclinedHintIsGoneEverywhere) {
    const SpeakerHint roomPair{"s1", "s2", {1, 2}, 0.8};
    const SpeakerHint demoPair{"zofia", "marek", {3, 4}, 0.7};
    // No line is spoken by s9, so this hint is listed for no meeting, yet the store keeps it: it
    // is still in the raw list at the end.
    const SpeakerHint halfHeard{"s1", "s9", {1, 9}, 0.9};
    SpeakerChanges changes(store);
    store.setSampleSpeakerHints({roomPair, demoPair, halfHeard});
    // Setting an equal list again is silent, so the two calls make one announcement.
    store.setSampleSpeakerHints({roomPair, demoPair, halfHeard});
    EXPECT_EQ(changes.of(SpeakerTopic::meetingData), 1u);

    EXPECT_EQ(store.speakerHints("plan"), std::vector<SpeakerHint>{roomPair});
    EXPECT_EQ(store.speakerHints("standup"), std::vector<SpeakerHint>{demoPair});
    EXPECT_TRUE(store.speakerHints("no-such-meeting").empty());

    SpeakerHint declined = roomPair;
    // Declining matches by id and not by full equality, so a changed similarity still removes the
    // hint. It is declined through standup although it is shown for plan, and the repeated call
    // finds nothing and stays silent.
    declined.similarity = 0.61;  // the same hint by its id
    store.declineSpeakerHint("standup", declined);
    store.declineSpeakerHint("standup", declined);
    EXPECT_EQ(changes.of(SpeakerTopic::meetingData), 2u);
    EXPECT_TRUE(store.speakerHints("plan").empty());
    EXPECT_EQ(store.sampleSpeakerHints(), (std::vector<SpeakerHint>{demoPair, halfHeard}));
}

TEST_F(SampleSpeakerTest, MeetingEditsTrimTitlesStarAndDelete) {
    SpeakerChanges changes(store);
    store.setTitle("plan", "  Sprint planning\n");
    EXPECT_EQ(store.meeting("plan")->title, "Sprint planning");
    // The short title is a separate field and keeps its value when the title changes.
    EXPECT_EQ(store.meeting("plan")->short_, "S14 Planning");
    store.setStarred("plan", true);
    store.setStarred("plan", true);
    EXPECT_TRUE(store.meeting("plan")->starred);
    store.moveMeeting("plan", "f-class");
    EXPECT_EQ(store.meeting("plan")->folderID, "f-class");
    store.moveMeeting("plan", std::nullopt);
    EXPECT_FALSE(store.meeting("plan")->folderID);
    store.deleteMeeting("plan");
    EXPECT_FALSE(store.meeting("plan"));
    EXPECT_EQ(store.meetings().size(), SampleData::meetings().size() - 1);
    // Five edits take effect: the title, the star, two moves and the deletion. The second
    // setStarred finds the value already set and adds nothing.
    EXPECT_EQ(changes.of(SpeakerTopic::meetings), 5u);
    EXPECT_EQ(changes.total(), 5u);
}

TEST_F(SampleSpeakerTest, EditsThatNameNothingChangeNothing) {
    // In the last case only f-class is listed. Unlisted folders follow in their old order, so the
    // result equals the present order and counts as no change.
    const struct {
        const char* name;
        std::function<void(SampleMeetingStore&)> edit;
    } cases[] = {
        {"move to an unknown folder", [](auto& s) { s.moveMeeting("loan", "no-such-folder"); }},
        {"move an unknown meeting", [](auto& s) { s.moveMeeting("no-such-meeting", "f-class"); }},
        {"blank title", [](auto& s) { s.setTitle("loan", " \n\t "); }},
        {"title of an unknown meeting", [](auto& s) { s.setTitle("no-such-meeting", "Title"); }},
        {"delete an unknown meeting", [](auto& s) { s.deleteMeeting("no-such-meeting"); }},
        {"blank folder name", [](auto& s) { s.renameFolder("f-class", "   "); }},
        {"rename an unknown folder", [](auto& s) { s.renameFolder("no-such-folder", "Name"); }},
        {"blank new folder", [](auto& s) { (void)s.createFolder(" \t"); }},
        {"delete an unknown folder", [](auto& s) { s.deleteFolder("no-such-folder"); }},
        {"reorder into the same order", [](auto& s) { s.reorderFolders({"f-class"}); }},
    };
    for (const auto& c : cases) {
        SpeakerStoreRig fresh;
        SpeakerChanges changes(fresh.store);
        c.edit(fresh.store);
        EXPECT_EQ(changes.total(), 0u) << c.name;
        EXPECT_EQ(fresh.store.meetings(), SampleData::meetings()) << c.name;
        EXPECT_EQ(fresh.store.folders(), SampleData::folders()) << c.name;
    }
}

TEST_F(SampleSpeakerTest, CreatedFoldersFollowTheHighestPosition) {
    SpeakerChanges changes(store);
    EXPECT_FALSE(store.createFolder("   "));
    // Folder names are trimmed and inner runs of whitespace become one space, unlike speaker
    // names, which keep theirs. The demo folders end at position 1, so this one gets 2 and the
    // next 3.
    EXPECT_EQ(store.createFolder("  Team \t notes "),
              (MeetingFolder{"f-new-1", "Team notes", std::nullopt, std::nullopt, 2}));
    EXPECT_EQ(store.createFolder("Team notes"),  // a name taken is not refused
              (MeetingFolder{"f-new-2", "Team notes", std::nullopt, std::nullopt, 3}));
    store.deleteFolder("f-new-2");
    store.deleteFolder("f-new-1");
    EXPECT_EQ(store.createFolder("Again")->id, "f-new-3");  // numbers only grow
    // Positions, unlike id numbers, are used again: with both new folders deleted the highest is
    // 1, so "Again" lands on 2.
    EXPECT_EQ(store.folders().back().position, 2);
    // Three creations and two deletions make five; the blank name at the start announced nothing.
    EXPECT_EQ(changes.of(SpeakerTopic::folders), 5u);

    store.renameFolder("f-new-3", "  Renamed ");
    EXPECT_EQ(store.folders().back().name, "Renamed");
    EXPECT_EQ(changes.of(SpeakerTopic::folders), 6u);
}

TEST(SampleFolderOrder, ListedFoldersComeFirstAndPositionsAreRenumbered) {
    const struct {
        const char* name;
        std::vector<std::string> order;
        std::vector<std::string> ids;
    } cases[] = {
        {"partial, with repeats and unknown ids",
         {"f-new-1", "no-such-folder", "f-new-1"},
         {"f-new-1", "f-class", "f-kelvara"}},
        {"two of three", {"f-kelvara", "f-class"}, {"f-kelvara", "f-class", "f-new-1"}},
        {"none", {}, {"f-class", "f-kelvara", "f-new-1"}},
    };
    for (const auto& c : cases) {
        SpeakerStoreRig fresh;
        // The order before each case is f-class, f-kelvara, f-new-1. In the first case the
        // repeated f-new-1 counts once, the unknown id is skipped, and the two unlisted folders
        // follow as they stood.
        ASSERT_TRUE(fresh.store.createFolder("Third"));
        fresh.store.reorderFolders(c.order);
        std::vector<std::string> ids;
        const auto folders = fresh.store.folders();
        for (std::size_t i = 0; i < folders.size(); ++i) {
            ids.push_back(folders[i].id);
            // Positions are expected to equal the index, so they run from 0 without gaps even when
            // the given order was empty.
            EXPECT_EQ(folders[i].position, static_cast<std::int64_t>(i)) << c.name;
        }
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

TEST_F(SampleSpeakerTest, DeletingAFolderUnfilesItsMeetingsAndClearsTheNewMeetingFolder) {
    store.setNewMeetingFolderID("f-kelvara");
    std::vector<SpeakerTopic> order;
    QObject::connect(&store, &MeetingStore::changed,
                     [&](SpeakerTopic topic) { order.push_back(topic); });
    store.deleteFolder("f-kelvara");
    // One announcement for each topic, folders first, however many meetings lost their folder.
    EXPECT_EQ(order, (std::vector<SpeakerTopic>{SpeakerTopic::folders, SpeakerTopic::meetings}));
    EXPECT_EQ(store.folders(), (std::vector<MeetingFolder>{SampleData::folders()[0]}));
    for (const Meeting& meeting : store.meetings()) EXPECT_FALSE(meeting.folderID) << meeting.id;
    EXPECT_FALSE(store.newMeetingFolderID());

    store.setNewMeetingFolderID("anything");  // neither checked nor announced
    EXPECT_EQ(store.newMeetingFolderID(), "anything");
    // Still the two announcements from the deletion, which shows that setting the folder for new
    // meetings tells nobody.
    EXPECT_EQ(order.size(), 2u);
}

}  // namespace
}  // namespace OrvoUI::Model
