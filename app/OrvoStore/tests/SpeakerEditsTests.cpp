/*
 * Exercises merging speakers, reassigning lines and undoing both on one small meeting, through the
 * public calls of the store and direct SQL. The fixture rebuilds that meeting for a test and
 * offers text snapshots, so an undo is judged by comparing the text before the edit with the text
 * after it. A shared clock sets the times the store writes, and announced() hands over the changes
 * published since its last call, so it has to be drained before the step whose announcements are
 * checked. Later tests cover refused edits, undo order, damaged undo data, override replay,
 * summary staleness and fresh key choice.
 */
#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace OrvoStore {
namespace {

using Strings = std::vector<std::string>;

// One meeting "m": lines on s1, s3, s4, pending and unknown; s3 linked to
// person A and named, s5 linked to B without lines; roster uids 1 to 5 with
// voices; participants me, A, B.
class SpeakerEdits : public test::WatchedStoreTest {
  protected:
    // Also called by hand inside the case loop below, so it has to work repeatedly within one
    // test.
    void SetUp() override {
        WatchedStoreTest::SetUp();
        store->upsertPerson(
            PersonRecord::make("pa", "Ann Lee", std::nullopt, "", 2, VoiceProfile::none));
        store->upsertPerson(
            PersonRecord::make("pb", "Bo Ek", std::nullopt, "", 3, VoiceProfile::none));
        MeetingRecord meeting;
        meeting.id = "m";
        meeting.title = "Weekly";
        meeting.participantIDs = {"me", "pa", "pb"};
        store->createMeeting(meeting);
        store->appendLines("m", {line("l1", "s1", 1), line("l2", "s3", 3), line("l3", "s1", 1),
                                 line("l4", "s4", 4), line("l5", "pending", std::nullopt),
                                 line("l6", "s3", 3), line("l7", "unknown", 7)});
        // Numbers and voices scale with the uid, so entries swapped or mixed up by an edit show in
        // state(). Uid 3, for instance, gets the voice {0.5, -0.375}. There is no entry for uid 7,
        // which the line l7 carries.
        std::vector<MeetingSpeakerInfo> roster;
        for (std::int64_t uid = 1; uid <= 5; ++uid)
            roster.push_back(MeetingSpeakerInfo{"s" + std::to_string(uid), uid, false, std::nullopt,
                                                1.5 * uid, 0.25, 0.1 * uid, false,
                                                std::vector<float>{0.5f, -0.125f * uid}});
        store->setRoster("m", roster, SpeakerEngine::unified);
        store->linkSpeaker("m", "s3", "pa");
        store->nameSpeaker("m", "s3", "Ann");
        store->linkSpeaker("m", "s5", "pb");
        // Drops the changes published by the setup itself, so a test's first announced() covers
        // its own calls.
        announced();
    }

    // The uid is optional because a pending line has none, and that decides which uids a merge can
    // record.
    static NewLine line(const char* id, const char* key, std::optional<std::int64_t> uid) {
        return NewLine::make(id, 0, std::nullopt, key, Track::others, LineLanguage::en, "words",
                             uid);
    }

    // The five things an edit may change, as text.
    std::string state() {
        return store->read([](Connection& c) {
            std::string out;
            // Reads column 0 alone, so each query joins its columns into one text. The closing
            // "--" keeps the sections apart, so a row cannot move from one query's output to the
            // next without changing the result.
            const auto rows = [&](const std::string& sql) {
                c.forEachRow(sql, {}, [&](const Row& r) { out += r.text(0) + "\n"; });
                out += "--\n";
            };
            // quote() turns NULL into the text NULL. Without it a single NULL column would make
            // the whole joined value NULL, and NULL could not be told from an empty string. The
            // updated_at column is left out of these queries because an edit stamps it and the
            // snapshot covers what undo must restore.
            rows(
                "SELECT quote(line_id) || quote(speaker_key) || quote(speaker_uid) FROM "
                "transcript_lines WHERE meeting_id = 'm' ORDER BY seq");
            rows(
                "SELECT quote(speaker_key) || quote(person_id) || quote(display_name) FROM "
                "meeting_speakers WHERE meeting_id = 'm'");
            rows(
                "SELECT quote(speaker_uid) || quote(speaker_key) || quote(is_me) || "
                "quote(me_evidence) || quote(mic_seconds) || quote(system_seconds) || "
                "quote(first_seen) || quote(is_background) || quote(voice) FROM meeting_roster "
                "WHERE meeting_id = 'm'");
            rows(
                "SELECT quote(person_id) || quote(position) FROM meeting_participants WHERE "
                "meeting_id = 'm'");
            // Part of the snapshot, so undo has to put back the earlier time rather than stamp the
            // current one.
            rows("SELECT quote(speakers_changed_at) FROM meetings WHERE id = 'm'");
            return out;
        });
    }

    std::map<std::string, std::string> lineKeys() {
        std::map<std::string, std::string> out;
        for (const auto& l : store->lines("m")) out[l.id] = l.speakerKey;
        return out;
    }

    // Dereferences the lookup directly, so the meeting "m" must exist.
    std::vector<std::string> participants() { return store->meeting("m")->participantIDs; }
};

// A merge or an undo names the people whose participation it may change.
std::vector<StoreChange> mergeChanges(const std::set<std::string>& people) {
    // The changes are compared as a vector, so their order counts. The set gives the people in id
    // order without duplicates.
    return {StoreChange::transcript("m"), StoreChange::meetings({"m"}),
            StoreChange::people(std::vector<std::string>(people.begin(), people.end()))};
}
// Reassigning lines leaves links and participants alone, so no people are named here.
const std::vector<StoreChange> kLinesChanges = {StoreChange::transcript("m"),
                                                StoreChange::meetings({"m"})};

TEST_F(SpeakerEdits, EachEditChangesWhatItShouldAndItsUndoRestoresEverything) {
    struct Case {
        const char* what;
        // Optional extra links made before the snapshot is taken; they therefore survive the undo.
        std::function<void(OrvoStore&)> setup;
        std::function<std::optional<SpeakerEditResult>(OrvoStore&)> edit;
        std::int64_t lineCount;
        // Lists just the lines that move; the others are expected to keep their key.
        std::map<std::string, std::string> movedLines;  // line -> new key
        SpeakerAliasRecord alias;                       // id, meeting and time not compared
        // Must be in speaker key order, since the stored rows are sorted that way before the
        // comparison.
        std::vector<SpeakerRecord> speakersAfter;
        Strings participantsAfter;
    };
    const auto speaker = [](const char* key, std::optional<std::string> person,
                            std::optional<std::string> name) {
        return SpeakerRecord{"m", key, std::move(person), std::move(name)};
    };
    using Kind = SpeakerAliasRecord::Kind;
    // Either side of a merge may be a person id or a key. A person with several keys resolves to
    // the one with the most lines: with s4 (one line) and s5 (none) both linked to pb, s4 wins.
    // The target keeps its own person and gets no name from the source, as when s3 "Ann" goes into
    // s5, but an unlinked target such as s1 takes both. Line ids are recorded for pending and
    // unknown, which are shared by lines of no settled speaker, and uids for the rest; unknown
    // also records the uid 7 of its line.
    const std::vector<Case> cases = {
        {"person into a key: the key takes the person and the name",
         {},
         [](OrvoStore& s) { return s.mergeSpeaker("m", "pa", "s1"); },
         2,
         {{"l2", "s1"}, {"l6", "s1"}},
         {0, "m", Kind::merge, {"s3"}, "s1", {3}, {}, 0},
         {speaker("s1", "pa", "Ann"), speaker("s5", "pb", std::nullopt)},
         {"me", "pa", "pb"}},
        {"key into a person with two keys: the one with more lines",
         [](OrvoStore& s) { s.linkSpeaker("m", "s4", "pb"); },
         [](OrvoStore& s) { return s.mergeSpeaker("m", "s1", "pb"); },
         2,
         {{"l1", "s4"}, {"l3", "s4"}},
         {0, "m", Kind::merge, {"s1"}, "s4", {1}, {}, 0},
         {speaker("s3", "pa", "Ann"), speaker("s4", "pb", std::nullopt),
          speaker("s5", "pb", std::nullopt)},
         {"me", "pa", "pb"}},
        {"a tie on line count goes to the smaller key",
         [](OrvoStore& s) { s.linkSpeaker("m", "s1", "pa"); },
         [](OrvoStore& s) { return s.mergeSpeaker("m", "s4", "pa"); },
         1,
         {{"l4", "s1"}},
         {0, "m", Kind::merge, {"s4"}, "s1", {4}, {}, 0},
         {speaker("s1", "pa", std::nullopt), speaker("s3", "pa", "Ann"),
          speaker("s5", "pb", std::nullopt)},
         {"me", "pa", "pb"}},
        {"a person leaves when nothing points to it any more",
         {},
         [](OrvoStore& s) { return s.mergeSpeaker("m", "s3", "s5"); },
         2,
         {{"l2", "s5"}, {"l6", "s5"}},
         {0, "m", Kind::merge, {"s3"}, "s5", {3}, {}, 0},
         {speaker("s5", "pb", std::nullopt)},
         {"me", "pb"}},
        {"pending into s2 keeps the moved line ids",
         {},
         [](OrvoStore& s) { return s.mergeSpeaker("m", "pending", "s2"); },
         1,
         {{"l5", "s2"}},
         {0, "m", Kind::merge, {"pending"}, "s2", {}, {"l5"}, 0},
         {speaker("s3", "pa", "Ann"), speaker("s5", "pb", std::nullopt)},
         {"me", "pa", "pb"}},
        {"unknown into s2 keeps the moved line ids",
         {},
         [](OrvoStore& s) { return s.mergeSpeaker("m", "unknown", "s2"); },
         1,
         {{"l7", "s2"}},
         {0, "m", Kind::merge, {"unknown"}, "s2", {7}, {"l7"}, 0},
         {speaker("s3", "pa", "Ann"), speaker("s5", "pb", std::nullopt)},
         {"me", "pa", "pb"}},
        {"a partial reassignment skips the line already on the target",
         {},
         [](OrvoStore& s) {
             // Of five ids two count: l1 is already on s1, the second l2 is a duplicate and zz
             // matches no line. l6 stays on s3, so s3 keeps its row and person A stays a
             // participant.
             return s.reassignLines("m", {"l4", "l1", "l2", "l2", "zz"}, "s1");
         },
         2,
         {{"l2", "s1"}, {"l4", "s1"}},
         {0, "m", Kind::lines, {"s3", "s4"}, "s1", {}, {"l2", "l4"}, 0},
         {speaker("s3", "pa", "Ann"), speaker("s5", "pb", std::nullopt)},
         {"me", "pa", "pb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case must not see the edits of the one before it, so the store is let go and the
        // meeting built anew.
        store.reset();
        SetUp();
        if (c.setup) c.setup(*store);
        // Clears the changes from the rebuilding and from the case's extra links, so the next call
        // returns those of the edit alone.
        announced();
        const auto before = state();
        const auto keysBefore = lineKeys();
        const auto attendedBefore = participants();
        // Collects the people the undo should announce: participants before the edit, people
        // linked to a key before it and, added further down, participants after it. A person who
        // left through the merge is thus still named.
        std::set<std::string> undone(attendedBefore.begin(), attendedBefore.end());
        for (const auto& speaker : store->speakers("m"))
            if (speaker.personID) undone.insert(*speaker.personID);
        // A time not used during setup, so the stamps checked below can only come from this edit.
        clock = 1'800'000'000.0;
        const auto result = c.edit(*store);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->lineCount, c.lineCount);
        EXPECT_EQ(announced(), c.alias.kind == Kind::merge
                                   ? mergeChanges({attendedBefore.begin(), attendedBefore.end()})
                                   : kLinesChanges);

        // Starting from all the old keys also catches a line that moved without being listed.
        auto expectedKeys = keysBefore;
        for (const auto& [id, key] : c.movedLines) expectedKeys[id] = key;
        EXPECT_EQ(lineKeys(), expectedKeys);
        const auto aliases = store->speakerAliases("m");
        ASSERT_EQ(aliases.size(), 1u);
        auto alias = c.alias;
        // The id and time are known only after the edit, so they are filled in before the whole
        // record is compared.
        alias.id = result->id;
        alias.createdAt = clock;
        EXPECT_EQ(aliases.front(), alias);
        auto speakers = store->speakers("m");
        std::sort(speakers.begin(), speakers.end(),
                  [](const auto& a, const auto& b) { return a.speakerKey < b.speakerKey; });
        EXPECT_EQ(speakers, c.speakersAfter);
        EXPECT_EQ(participants(), c.participantsAfter);
        // The edit has to write the same time to both columns.
        EXPECT_EQ(count("SELECT count(*) FROM meetings WHERE speakers_changed_at = ? AND "
                        "updated_at = ?",
                        {clock, clock}),
                  1);
        // Merged roster entries follow their key, uids and voices intact.
        for (const auto uid :
             alias.kind == Kind::merge ? alias.speakerUIDs : std::vector<std::int64_t>{})
            EXPECT_EQ(count("SELECT count(*) FROM meeting_roster WHERE speaker_uid = ? AND "
                            "speaker_key = ? AND voice IS NOT NULL",
                            {uid, alias.toKey}),
                      uid == 7 ? 0 : 1);

        for (const auto& person : participants()) undone.insert(person);
        // Later than the edit, so an undo that stamped the current time into speakers_changed_at
        // would fail the state comparison.
        clock = 1'900'000'000.0;
        store->undoSpeakerEdit("m", result->id);
        // Undo names people even for a line reassignment, although that edit itself announced
        // none.
        EXPECT_EQ(announced(), mergeChanges(undone));
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(store->speakerAliases("m").empty());
        // The first undo removed the stored edit, so repeating it finds nothing and must stay
        // silent.
        store->undoSpeakerEdit("m", result->id);
        EXPECT_TRUE(announced().empty());
    }
}

TEST_F(SpeakerEdits, EditsWithNothingToMoveStoreNothing) {
    // The cases share one store without a rebuild, which works because a refused edit leaves it
    // unchanged. Key s5 is refused as a source for having no lines, though it is linked to B; as a
    // target it is accepted elsewhere.
    const std::vector<std::pair<const char*, std::function<std::optional<SpeakerEditResult>()>>>
        cases = {
            {"a key into itself", [&] { return store->mergeSpeaker("m", "s1", "s1"); }},
            {"a person into its only key", [&] { return store->mergeSpeaker("m", "pa", "s3"); }},
            {"into pending", [&] { return store->mergeSpeaker("m", "s1", "pending"); }},
            {"into unknown", [&] { return store->mergeSpeaker("m", "s1", "unknown"); }},
            {"a named key without lines", [&] { return store->mergeSpeaker("m", "s5", "s1"); }},
            {"lines to unknown", [&] { return store->reassignLines("m", {"l1"}, "unknown"); }},
            {"lines already there",
             [&] {
                 // Both lines already sit on s1, so after skipping them nothing is left to move.
                 return store->reassignLines("m", {"l1", "l3"}, "s1");
             }},
            {"another meeting's lines", [&] { return store->reassignLines("x", {"l1"}, "s4"); }},
            {"no lines", [&] { return store->reassignLines("m", {}, "s4"); }},
        };
    const auto before = dump();
    for (const auto& [what, edit] : cases) {
        EXPECT_FALSE(edit()) << what;
        EXPECT_EQ(dump(), before) << what;
        EXPECT_TRUE(announced().empty()) << what;
    }
}

TEST_F(SpeakerEdits, OnlyTheNewestEditCanBeUndone) {
    // Has to exist before the refused undo below, whose single log message is counted.
    test::LogCapture logs;
    const auto original = state();
    const auto first = store->mergeSpeaker("m", "pa", "s1");
    const auto afterFirst = state();
    const auto second = store->reassignLines("m", {"l4"}, "s1");
    ASSERT_TRUE(first && second);
    announced();
    const auto afterSecond = state();

    // The first edit is no longer the newest, so the request is refused and logged, and both
    // stored edits remain.
    store->undoSpeakerEdit("m", first->id);
    EXPECT_EQ(state(), afterSecond);
    EXPECT_TRUE(announced().empty());
    EXPECT_EQ(store->speakerAliases("m").size(), 2u);
    EXPECT_EQ(logs.messages("store").size(), 1u);

    // Another meeting's id, an id never stored: nothing.
    store->undoSpeakerEdit("other", second->id);
    store->undoSpeakerEdit("m", 999);
    EXPECT_EQ(state(), afterSecond);
    EXPECT_TRUE(announced().empty());

    // Removing the second edit makes the first the newest, so the two can be undone in reverse
    // order, back to the starting state.
    store->undoSpeakerEdit("m", second->id);
    EXPECT_EQ(state(), afterFirst);
    store->undoSpeakerEdit("m", first->id);
    EXPECT_EQ(state(), original);
}

TEST_F(SpeakerEdits, UndoPutsBackParticipantGapsAndDeletedPeople) {
    // The first merge removes A (position 1), leaving me 0 and B 2.
    ASSERT_TRUE(store->mergeSpeaker("m", "s3", "s5"));
    const auto gapped = state();
    // Person B is linked to s5, which now holds l2 and l6, so this moves those two lines to s1.
    const auto edit = store->mergeSpeaker("m", "pb", "s1");
    ASSERT_TRUE(edit);
    // Undo has to restore a link and a participation that point to B, so it must first recreate
    // the person.
    store->deletePerson("pb");
    store->undoSpeakerEdit("m", edit->id);
    // B must return at position 2, not at 1 as renumbering would give.
    EXPECT_EQ(state(), gapped);
    const auto b = store->person("pb");
    ASSERT_TRUE(b);
    // The undo data does not bring back the person's details, so B returns as a placeholder and
    // not as "Bo Ek".
    EXPECT_EQ(*b, OrvoStore::placeholderPerson("pb"));
}

TEST_F(SpeakerEdits, PayloadsWithoutVoicesOrPositionsStillUndo) {
    const auto edit = store->mergeSpeaker("m", "s3", "s5");
    ASSERT_TRUE(edit);
    // Takes the stored undo data out, strips the optional parts and writes it back, to show that
    // undo copes with data that lacks them.
    auto undo = *JSONColumn::decodeIfValid<SpeakerEditUndo>(store->read([&](Connection& c) {
        return c
            .query("SELECT undo FROM speaker_aliases WHERE id = ?", {edit->id},
                   [](const Row& r) { return r.text(0); })
            .front();
    }));
    for (auto& row : undo.roster) row.voice.reset();
    undo.participantPositions.reset();
    exec("UPDATE speaker_aliases SET undo = ? WHERE id = ?", {JSONColumn::encode(undo), edit->id});
    store->undoSpeakerEdit("m", edit->id);
    // Without positions the order of the participant list is still restored, with A between me and
    // B.
    EXPECT_EQ(participants(), (Strings{"me", "pa", "pb"}));
    // Undo writes the roster rows from its data, so the stripped voices become NULL in all five.
    EXPECT_EQ(count("SELECT count(*) FROM meeting_roster WHERE voice IS NULL"), 5);
    EXPECT_EQ(lineKeys().at("l2"), "s3");

    // A payload that does not decode changes nothing.
    const auto again = store->mergeSpeaker("m", "s3", "s5");
    ASSERT_TRUE(again);
    // Valid JSON, but without the fields the undo data needs, so decoding fails.
    exec("UPDATE speaker_aliases SET undo = '{}' WHERE id = ?", {again->id});
    announced();
    const auto before = dump();
    store->undoSpeakerEdit("m", again->id);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
}

TEST_F(SpeakerEdits, OverridesReplayTheStoredEdits) {
    ASSERT_TRUE(store->mergeSpeaker("m", "pa", "s1"));
    ASSERT_TRUE(store->mergeSpeaker("m", "pending", "s2"));
    ASSERT_TRUE(store->reassignLines("m", {"l4"}, "s2"));
    ASSERT_TRUE(store->mergeSpeaker("m", "s2", "s4"));

    // Built by hand in the order of the edits, since a later step acts on the result of earlier
    // ones. The last merge covers uid 2 from the roster entry of s2 and uid 4, which l4 brought
    // along when it was moved there.
    SpeakerOverrides expected;
    expected.merge("s3", "s1", std::set<std::int64_t>{3});
    expected.move({"l5"}, "s2");
    expected.move({"l4"}, "s2");
    expected.merge("s2", "s4", std::set<std::int64_t>{2, 4});
    const auto overrides = store->speakerOverrides("m");
    EXPECT_EQ(overrides, expected);
    // The line that was pending resolves to the target even when a later
    // sync gives it a settled key.
    EXPECT_EQ(overrides.speaker("l5", "s3", 3), "s4");
    // Without a uid the key alone is enough to follow the merge.
    EXPECT_EQ(overrides.speaker("l2", "s3", std::nullopt), "s1");
    EXPECT_EQ(store->speakerOverrides("x"), SpeakerOverrides{});
}

TEST_F(SpeakerEdits, StalenessAgainstTheCurrentSummary) {
    EXPECT_FALSE(store->speakersChangedSinceSummary("m"));
    // The edit and the summary below both get time 100, which sets up the check for equal times.
    clock = 100;
    ASSERT_TRUE(store->reassignLines("m", {"l1"}, "s4"));
    EXPECT_FALSE(store->speakersChangedSinceSummary("m")) << "no summary yet";
    store->saveSummary("m", "General", {});
    EXPECT_FALSE(store->speakersChangedSinceSummary("m")) << "equal times";
    // One step later than the summary, so 101 against 100 counts as changed; the comparison is
    // strict.
    clock = 101;
    const auto later = store->reassignLines("m", {"l3"}, "s4");
    ASSERT_TRUE(later);
    EXPECT_TRUE(store->speakersChangedSinceSummary("m"));
    // Undo restores the earlier change time of 100, although the clock still reads 101, so the
    // summary is current again.
    store->undoSpeakerEdit("m", later->id);
    EXPECT_FALSE(store->speakersChangedSinceSummary("m"));
    EXPECT_FALSE(store->speakersChangedSinceSummary("ghost"));
}

TEST_F(SpeakerEdits, FreshKeysSkipEveryKeyInUse) {
    // Lines s1, s3, s4; rows s3, s5; roster s1 to s5.
    EXPECT_EQ(store->newSpeakerKey("m"), "s6");
    // Roster uid 2 was the sole user of s2, as no line or speaker row has that key. Once it is
    // gone the lowest free number is 2, so gaps are filled before counting on to s6.
    exec("DELETE FROM meeting_roster WHERE speaker_uid = 2");
    EXPECT_EQ(store->newSpeakerKey("m"), "s2");
    EXPECT_EQ(store->newSpeakerKey("empty"), "s1");
}

}  // namespace
}  // namespace OrvoStore
