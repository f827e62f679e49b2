/*
 * Checks the store's meetings and the people and speakers tied to them, from creation through
 * listing and updates to deletion with its files. A typical test creates meetings from
 * meetingRecord(), clears the announcements, makes one call, and compares the stored records and
 * what was announced. Refused or failing calls are checked with a dump taken before and after,
 * which must be equal. The deletion tests also put real files in the library's Audio and Trash
 * folders and beside them, to see how far a removal reaches. The clock is set by hand wherever a
 * timestamp or an order by time matters.
 */
#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <tuple>

namespace fs = std::filesystem;

namespace OrvoStore {
namespace {

// Privacy, AI state and tags differ from what unreadable text falls back to, so the forgiving
// reads have something to change. The room voice and speaker engine fields are left at their
// defaults, which the update test relies on.
MeetingRecord meetingRecord(std::string id, double startedAt = 100,
                            std::vector<std::string> participants = {}) {
    MeetingRecord m;
    m.id = std::move(id);
    m.title = "Title " + m.id;
    m.shortTitle = "Short";
    m.startedAt = startedAt;
    m.durationSeconds = 60;
    m.template_ = "General";
    m.participantIDs = std::move(participants);
    m.privacy = PrivacyState::cloudAllowed;
    m.aiState = AIState::queued;
    m.lifecycle = MeetingLifecycle::finished;
    m.starred = true;
    m.tags = {"a", "b"};
    return m;
}

// Creates the missing folders first, since opening a file for writing does not.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

class MeetingOperations : public test::WatchedStoreTest {
  protected:
    std::string text(const std::string& sql, const std::vector<SQLValue>& values = {}) {
        return store->read([&](Connection& c) {
            auto rows = c.query(sql, values, [](const Row& r) { return r.text(0); });
            return rows.empty() ? std::string("<none>") : rows.front();
        });
    }
};

TEST_F(MeetingOperations, NewLibraryHasOnlyTheOwner) {
    EXPECT_TRUE(store->meetings().empty());
    EXPECT_EQ(store->meetingCount(), 0);
    EXPECT_FALSE(store->meeting("x"));
    // The owner's row comes with a new library, in slot 0 and without a meeting, so the directory
    // is not empty either.
    const PersonRecord me{"me", "Me", "ME", "", 0, VoiceProfile::none};
    EXPECT_EQ(store->people(), std::vector<PersonRecord>{me});
    EXPECT_EQ(store->directory(), (std::vector<DirectoryEntry>{DirectoryEntry{me, 0}}));
}

TEST_F(MeetingOperations, CreateStoresTheRecordAndPlaceholderParticipants) {
    // Moves away from the fixture's starting time, so that people created by this call can be told
    // from the owner's row seeded before it.
    clock = 500;
    const auto m = meetingRecord(
        "m1", 100,
        {"me", "speaker-3", "P. Q. Nguyen", "speaker-9", "speaker-0", "speaker-", "speaker-3"});
    store->createMeeting(m);
    // The people are announced sorted by id and without the repeat, not in the order the record
    // lists them.
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::meetings({"m1"}),
                           StoreChange::people({"P. Q. Nguyen", "me", "speaker-", "speaker-0",
                                                "speaker-3", "speaker-9"})}));

    auto expected = m;
    // A repeated person keeps its first position.
    expected.participantIDs = {"me",        "speaker-3", "P. Q. Nguyen",
                               "speaker-9", "speaker-0", "speaker-"};
    EXPECT_EQ(store->meeting("m1"), expected);
    EXPECT_EQ(store->meetings(), std::vector{expected});
    // Dropping the second speaker-3 leaves no hole: six people hold 0 to 5.
    EXPECT_EQ(text("SELECT group_concat(position, ',') FROM (SELECT position FROM "
                   "meeting_participants ORDER BY position)"),
              "0,1,2,3,4,5");

    struct Case {
        std::string id, name, initials;
        std::int64_t slot;
    };
    // How a placeholder is made from an id: speaker-3 gives "Speaker 3", "S3" and slot 3, while
    // speaker-9 keeps its number in name and initials but gets slot 1. Without a number, as in
    // "speaker-", the id itself is the name. A plain name gives the initials of its first and last
    // words, so P. Q. Nguyen becomes PN.
    for (const Case& c : std::vector<Case>{
             {"me", "Me", "ME", 0},
             {"speaker-3", "Speaker 3", "S3", 3},
             {"speaker-9", "Speaker 9", "S9", 1},
             {"speaker-0", "Speaker 0", "S0", 0},
             {"speaker-", "speaker-", "S", 1},
             {"P. Q. Nguyen", "P. Q. Nguyen", "PN", 1},
         }) {
        EXPECT_EQ(store->person(c.id),
                  (PersonRecord{c.id, c.name, c.initials, "", c.slot, VoiceProfile::none}))
            << c.id;
    }
    EXPECT_EQ(text("SELECT created_at || '/' || updated_at FROM people WHERE id = 'speaker-3'"),
              "500.0/500.0");
    // The owner's seeded row is never replaced by a placeholder.
    EXPECT_EQ(text("SELECT created_at FROM people WHERE id = 'me'"), "1700000000.0");
}

TEST_F(MeetingOperations, ListsNewestFirstThenById) {
    store->createMeeting(meetingRecord("b", 10));
    // Same start as b but created after it, so a can come first only because ties are ordered by
    // id.
    store->createMeeting(meetingRecord("a", 10));
    store->createMeeting(meetingRecord("c", 20, {"me"}));
    std::vector<std::string> ids;
    for (const auto& m : store->meetings()) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(store->meetings().front().participantIDs, std::vector<std::string>{"me"});
    EXPECT_EQ(store->meetingCount(), 3);
    EXPECT_EQ(store->meetingIDs("me"), std::vector<std::string>{"c"});
}

// Read in pages of any size, equal starts split across two pages, the list
// is meetings() itself; a cursor is a place in the order, not a row, so a
// page after a change between two reads neither skips nor repeats one.
TEST_F(MeetingOperations, PagesOfTheListFollowTheirCursor) {
    // The order is e, a, b, d, c, f. Three meetings share the start 20, so pages of 1 and 2 split
    // the tie and the id in the cursor has to carry on within it. The person named after each
    // meeting shows whether participants land on the right record.
    for (const auto& [id, start] : std::vector<std::pair<std::string, double>>{
             {"e", 30}, {"b", 20}, {"a", 20}, {"d", 20}, {"c", 10}, {"f", 5}})
        store->createMeeting(meetingRecord(id, start, {"me", "p-" + id}));
    const auto cursor = [](const MeetingRecord& m) {
        return OrvoStore::MeetingCursor{m.startedAt, m.id};
    };
    const auto whole = store->meetings();
    // Six meetings divide evenly by 1, 2, 3 and 6, where an empty page ends the reading; 7 comes
    // back short at once.
    for (const std::int64_t size : {1, 2, 3, 6, 7}) {
        std::vector<MeetingRecord> read;
        std::optional<OrvoStore::MeetingCursor> after;
        // The bound keeps a cursor that doesn't advance from looping forever. Pages of 1 need the
        // most reads, seven with the empty one.
        for (int pages = 0; pages < 10; ++pages) {
            auto page = store->meetingsAfter(after, size);
            EXPECT_LE(static_cast<std::int64_t>(page.size()), size);
            read.insert(read.end(), page.begin(), page.end());
            if (static_cast<std::int64_t>(page.size()) < size) break;
            after = cursor(page.back());
        }
        EXPECT_EQ(read, whole) << "pages of " << size;
    }
    // A size of 0 gives an empty page, not the whole list.
    EXPECT_TRUE(store->meetingsAfter(std::nullopt, 0).empty());

    // The page is e and a, so the cursor stands at start 20 and id "a", inside the tie.
    const auto first = store->meetingsAfter(std::nullopt, 2);
    ASSERT_EQ(first.back().id, "a");
    // Gone after its page was read: the next page starts where it stood.
    store->deleteMeeting("a");
    // Newer than the cursor: listed before it, so not read after it.
    store->createMeeting(meetingRecord("aa", 25));
    std::vector<std::string> ids;
    for (const auto& m : store->meetingsAfter(cursor(first.back()), 10)) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "d", "c", "f"}));
}

// The first meetings hold each workspace's newest, unfiled ones too, in
// library order, whichever workspaces the library has.
TEST_F(MeetingOperations, FirstMeetingsHoldEachWorkspacesNewest) {
    // The folders stand for the workspaces and must exist before a meeting is filed in them. They
    // stay through all cases, so "empty" means three folders without a meeting.
    for (const char* folder : {"A", "B", "C"})
        store->createFolder(folder, std::string("Folder ") + folder, std::nullopt, std::nullopt);
    struct Case {
        const char* name;
        // Meeting id, start, workspace.
        std::vector<std::tuple<std::string, double, std::optional<std::string>>> meetings;
        std::vector<std::string> first;  // of two a workspace
        // True when no meeting was left out, which includes a library that has none.
        bool complete;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}, true},
        {"unfiled only", {{"u1", 30, {}}, {"u2", 20, {}}, {"u3", 10, {}}}, {"u1", "u2"}, false},
        {"filed only",
         {{"a1", 30, "A"}, {"b1", 25, "B"}, {"a2", 20, "A"}, {"a3", 10, "A"}},
         {"a1", "b1", "a2"},
         false},
        {"every workspace fits",
         {{"c1", 40, "C"}, {"u1", 30, {}}, {"a1", 20, "A"}, {"b1", 10, "B"}},
         {"c1", "u1", "a1", "b1"},
         true},
        {"mixed",
         {{"u1", 50, {}},
          {"c1", 45, "C"},
          {"u2", 40, {}},
          {"c2", 35, "C"},
          {"u3", 30, {}},
          {"a1", 5, "A"},
          {"c3", 1, "C"}},
         {"u1", "c1", "u2", "c2", "a1"},
         false},
    };
    for (const Case& c : cases) {
        // Clears what the previous case created. The list is read before the first deletion, so
        // removing rows does not disturb the loop.
        for (const auto& m : store->meetings()) store->deleteMeeting(m.id);
        for (const auto& [id, start, folder] : c.meetings) {
            auto m = meetingRecord(id, start, {"me"});
            m.folderID = folder;
            store->createMeeting(m);
        }
        // The limit counts per workspace and not over the whole list. In "mixed", u3 and c3 are
        // the third of theirs and drop out, which makes the result incomplete, while a1 stays in
        // although it is older than u3.
        const auto first = store->firstMeetings(2);
        std::vector<std::string> ids;
        for (const auto& m : first.meetings) {
            ids.push_back(m.id);
            EXPECT_EQ(m.participantIDs, std::vector<std::string>{"me"}) << c.name;
        }
        EXPECT_EQ(ids, c.first) << c.name;
        EXPECT_EQ(first.complete, c.complete) << c.name;
    }
}

TEST_F(MeetingOperations, StoredTextsReadForgivingly) {
    store->createMeeting(meetingRecord("m"));
    struct Case {
        const char* sql;
        std::function<bool(const MeetingRecord&)> check;
    };
    // The cases run one after another on the same row without a reset, so a check looks just at
    // the column its statement set. Valid texts stand beside unknown ones to show that the
    // fallback isn't simply what is read for everything. In the tags, one number spoils the list:
    // "x" is dropped with it. Unknown privacy falls to the stricter choice, localOnly.
    const std::vector<Case> cases = {
        {"UPDATE meetings SET lifecycle = 'paused'",
         [](auto& m) { return m.lifecycle == MeetingLifecycle::finished; }},
        {"UPDATE meetings SET lifecycle = 'recording'",
         [](auto& m) { return m.lifecycle == MeetingLifecycle::recording; }},
        {"UPDATE meetings SET privacy = 'Cloud'",
         [](auto& m) { return m.privacy == PrivacyState::localOnly; }},
        {"UPDATE meetings SET ai_state = 'thinking'",
         [](auto& m) { return m.aiState == AIState::off; }},
        {"UPDATE meetings SET ai_state = 'failed'",
         [](auto& m) { return m.aiState == AIState::failed; }},
        {"UPDATE meetings SET tags = '[1, \"x\"]'", [](auto& m) { return m.tags.empty(); }},
        {"UPDATE meetings SET tags = 'nonsense'", [](auto& m) { return m.tags.empty(); }},
        {"UPDATE meetings SET room_voices = 'loud'", [](auto& m) { return !m.roomVoices; }},
        {"UPDATE meetings SET room_voices = 'separate'",
         [](auto& m) { return m.roomVoices == RoomVoices::separate; }},
        {"UPDATE meetings SET speaker_engine = 'other'", [](auto& m) { return !m.speakerEngine; }},
        {"UPDATE meetings SET starred = 7", [](auto& m) { return m.starred; }},
    };
    for (const auto& c : cases) {
        exec(c.sql);
        const auto m = store->meeting("m");
        ASSERT_TRUE(m);
        EXPECT_TRUE(c.check(*m)) << c.sql;
    }
    // An unknown profile text reads as none; the known one after it shows that the column is
    // really read.
    exec("UPDATE people SET voice_profile = 'Trained' WHERE id = 'me'");
    EXPECT_EQ(store->person("me")->voice, VoiceProfile::none);
    exec("UPDATE people SET voice_profile = 'Learning' WHERE id = 'me'");
    EXPECT_EQ(store->person("me")->voice, VoiceProfile::learning);
}

TEST_F(MeetingOperations, UpdateRewritesColumnsAndParticipantsButKeepsRosterColumns) {
    store->createMeeting(meetingRecord("m", 100, {"a", "b"}));
    // These columns are written by calls of their own. The record passed to the update below holds
    // defaults for them, which must not overwrite 4 and the chosen voices.
    store->setRoomVoices("m", RoomVoices::dropBackground, 4);
    exec("UPDATE meetings SET speaker_engine = 'hybrid'");
    // Lets updated_at move ten seconds away from created_at, so the check below can see that the
    // update left the creation time alone.
    clock += 10;
    auto changed = meetingRecord("m", 300, {"b", "c"});
    changed.title = "New";
    changed.tags = {};
    changed.folderID = std::nullopt;
    changed.aiState = AIState::failed;
    announced();
    // Participants go from a, b to b, c. The announcement names the union of both lists, so b is
    // in it although it stayed.
    store->updateMeeting(changed);
    // The people who left and joined: their meeting counts change.
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::meetings({"m"}), StoreChange::people({"a", "b", "c"})}));
    auto expected = changed;
    expected.roomVoices = RoomVoices::dropBackground;
    expected.backgroundLines = 4;
    expected.speakerEngine = SpeakerEngine::hybrid;
    EXPECT_EQ(store->meeting("m"), expected);
    EXPECT_EQ(text("SELECT created_at || '/' || updated_at FROM meetings"),
              "1700000000.0/1700000010.0");

    // An update of an id without a row: nothing, unless participants make
    // the foreign key fail.
    store->updateMeeting(meetingRecord("ghost"));
    EXPECT_EQ(store->meetingCount(), 1);
    // The person x is unknown, so the failing update could leave a placeholder behind; an equal
    // dump shows that it does not.
    const auto before = dump();
    announced();
    EXPECT_THROW(store->updateMeeting(meetingRecord("ghost", 1, {"x"})), StoreError);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
}

TEST_F(MeetingOperations, SingleColumnSetters) {
    store->createMeeting(meetingRecord("m"));
    clock = 9;
    store->setTitle("m", "Renamed");
    store->setTemplate("m", "Standup");
    store->setStarred("m", false);
    store->setAIState("m", AIState::generating);
    store->setPrivacy("m", PrivacyState::localOnly);
    // A negative count is stored as 0.
    store->setRoomVoices("m", RoomVoices::meOnly, -5);
    const auto m = store->meeting("m");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, "Renamed");
    // The short title belonged to the old title, so setting a new one empties it.
    EXPECT_EQ(m->shortTitle, "");
    EXPECT_EQ(m->template_, "Standup");
    EXPECT_FALSE(m->starred);
    EXPECT_EQ(m->aiState, AIState::generating);
    EXPECT_EQ(m->privacy, PrivacyState::localOnly);
    EXPECT_EQ(m->roomVoices, RoomVoices::meOnly);
    EXPECT_EQ(m->backgroundLines, 0);
    EXPECT_EQ(text("SELECT updated_at FROM meetings"), "9.0");

    // Only the privacy needs the meeting; the rest change nothing quietly.
    announced();
    const auto before = dump();
    // An unknown id is no error for these setters: the tables stay equal, yet both calls announce
    // the id they were given.
    store->setStarred("ghost", true);
    store->setTitle("ghost", "x");
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(announced(), (std::vector(2, StoreChange::meetings({"ghost"}))));
    // Caught by hand because the error's value and its text are both checked, which EXPECT_THROW
    // can't do.
    try {
        store->setPrivacy("ghost", PrivacyState::cloudAllowed);
        ADD_FAILURE() << "expected notFound";
    } catch (const StoreError& e) {
        EXPECT_EQ(e, StoreError::notFound("meeting"));
        EXPECT_EQ(e.description(), "Not found: meeting");
    }
    EXPECT_TRUE(announced().empty());
}

TEST_F(MeetingOperations, PeopleUpsertOrderAndDirectory) {
    clock = 10;
    store->upsertPerson({"p2", "Bao", "B", "Dev", 3, VoiceProfile::enrolled});
    // The clock goes back, so p1 is created second but with the earlier time. The list must follow
    // the time and not the order of the inserts.
    clock = 5;
    store->upsertPerson({"p1", "An", "A", "", 2, VoiceProfile::none});
    clock = 20;
    // The second write replaces the fields of p2 but keeps its creation time, 10, so it still
    // sorts after p1 at 5.
    store->upsertPerson({"p2", "Bao Tran", "BT", "Lead", 4, VoiceProfile::learning});
    EXPECT_EQ(text("SELECT created_at || '/' || updated_at FROM people WHERE id = 'p2'"),
              "10.0/20.0");
    std::vector<std::string> order;
    for (const auto& p : store->people()) order.push_back(p.id);
    // The owner (slot 0) first, then by creation time.
    EXPECT_EQ(order, (std::vector<std::string>{"me", "p1", "p2"}));
    EXPECT_EQ(store->person("p2"),
              (PersonRecord{"p2", "Bao Tran", "BT", "Lead", 4, VoiceProfile::learning}));

    store->createMeeting(meetingRecord("m1", 1, {"p2"}));
    store->createMeeting(meetingRecord("m2", 2, {"p2", "me"}));
    std::vector<std::pair<std::string, std::int64_t>> counts;
    for (const auto& e : store->directory()) counts.emplace_back(e.person.id, e.meetingCount);
    // Someone without a meeting is listed too, with a count of 0, and the order is that of
    // people().
    EXPECT_EQ(counts,
              (std::vector<std::pair<std::string, std::int64_t>>{{"me", 1}, {"p1", 0}, {"p2", 2}}));
    // Newest meeting first, as in the full list: m2 starts at 2, m1 at 1.
    EXPECT_EQ(store->meetingIDs("p2"), (std::vector<std::string>{"m2", "m1"}));
}

TEST_F(MeetingOperations, DeletePersonUnlinksItButNeverTheOwner) {
    store->createMeeting(meetingRecord("m", 1, {"me", "p"}));
    // Ties p to the meeting a second way, so the deletion has both a participant and a speaker
    // link to undo.
    store->linkSpeaker("m", "s1", "p");
    announced();
    // Refused quietly: no exception and no announcement, and the row stays.
    store->deletePerson("me");
    EXPECT_TRUE(announced().empty());
    EXPECT_TRUE(store->person("me"));

    store->deletePerson("p");
    EXPECT_EQ(announced(), (std::vector{StoreChange::people({"p"}), StoreChange::meetings({"m"})}));
    EXPECT_FALSE(store->person("p"));
    EXPECT_EQ(store->meeting("m")->participantIDs, std::vector<std::string>{"me"});
    // The speaker's row outlives the person; just its link is emptied.
    EXPECT_EQ(store->speakers("m"),
              (std::vector<SpeakerRecord>{{"m", "s1", std::nullopt, std::nullopt}}));
}

TEST_F(MeetingOperations, LinkAndNameSpeakers) {
    store->createMeeting(meetingRecord("m", 1, {"me", "p"}));
    store->upsertPerson({"p", "Phuong", "P", "", 2, VoiceProfile::none});
    announced();

    // What a link announces, in this order. The people entry is there even when its list is empty,
    // as when a speaker is unlinked.
    const auto expected = [](std::vector<std::string> people) {
        return std::vector{StoreChange::transcript("m"), StoreChange::meetings({"m"}),
                           StoreChange::people(std::move(people))};
    };
    // Already a participant: keeps its position.
    store->linkSpeaker("m", "s1", "p");
    EXPECT_EQ(announced(), expected({"p"}));
    EXPECT_EQ(store->meeting("m")->participantIDs, (std::vector<std::string>{"me", "p"}));
    // Unknown person: a placeholder, appended.
    store->linkSpeaker("m", "s2", "Lan Vo");
    EXPECT_EQ(announced(), expected({"Lan Vo"}));
    EXPECT_EQ(store->meeting("m")->participantIDs, (std::vector<std::string>{"me", "p", "Lan Vo"}));
    EXPECT_EQ(store->person("Lan Vo")->initials, "LV");
    // Naming keeps the link, and linking again keeps the name.
    store->nameSpeaker("m", "s2", "Lan");
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::transcript("m"), StoreChange::meetings({"m"})}));
    // Unlinks s2. The name "Lan" must survive this, as the comparison of the speakers below shows.
    store->linkSpeaker("m", "s2", std::nullopt);
    EXPECT_EQ(announced(), expected({}));
    // The reverse of s2: named before it is linked, so linking must fill in a row that already has
    // a name.
    store->nameSpeaker("m", "s3", "Hai");
    store->linkSpeaker("m", "s3", "p");

    auto speakers = store->speakers("m");
    // Sorted here so that the comparison does not depend on the order speakers() returns.
    std::sort(speakers.begin(), speakers.end(),
              [](auto& a, auto& b) { return a.speakerKey < b.speakerKey; });
    EXPECT_EQ(speakers, (std::vector<SpeakerRecord>{{"m", "s1", "p", std::nullopt},
                                                    {"m", "s2", std::nullopt, "Lan"},
                                                    {"m", "s3", "p", "Hai"}}));
    // Unlinking leaves the person among the participants.
    EXPECT_EQ(store->meeting("m")->participantIDs, (std::vector<std::string>{"me", "p", "Lan Vo"}));
}

TEST_F(MeetingOperations, ARenameTakesOffTheParticipantsOnlyItsEarlierNamesBrought) {
    // "p" came with the meeting; "lan" was saved before it.
    store->upsertPerson({"lan", "Lan", "L", "", 2, VoiceProfile::none});
    store->createMeeting(meetingRecord("m", 1, {"me", "p"}));
    // People created by naming get a later time than the meeting, while p and lan have the same
    // time as the meeting or an earlier one.
    clock += 60;
    // Three names in a row for s1. Anna joins and leaves when s1 becomes tahnh, who leaves in turn
    // for thanh, so just the last stays beside me and p. The last call therefore announces two
    // people, the one taken off and the one added.
    store->nameAndLinkSpeaker("m", "s1", "anna", "Anna Bell");
    store->nameAndLinkSpeaker("m", "s1", "tahnh", "Tahnh Typo");
    announced();
    store->nameAndLinkSpeaker("m", "s1", "thanh", "Thanh Trieu");
    EXPECT_EQ(announced(), (std::vector{StoreChange::transcript("m"), StoreChange::meetings({"m"}),
                                        StoreChange::people({"tahnh", "thanh"})}));
    EXPECT_EQ(store->meeting("m")->participantIDs, (std::vector<std::string>{"me", "p", "thanh"}));
    EXPECT_EQ(store->speakers("m"),
              (std::vector<SpeakerRecord>{{"m", "s1", "thanh", "Thanh Trieu"}}));
    // The people themselves stay in the library.
    EXPECT_TRUE(store->person("anna"));
    EXPECT_TRUE(store->person("tahnh"));

    // Still linked by another speaker, come with the meeting, or saved
    // before it: each stays when a speaker is named away from them.
    store->nameAndLinkSpeaker("m", "s2", "thanh", "Thanh Trieu");
    store->nameAndLinkSpeaker("m", "s3", "p", "Phuong");
    store->nameAndLinkSpeaker("m", "s4", "lan", "Lan");
    store->nameAndLinkSpeaker("m", "s1", std::nullopt, std::nullopt);
    store->nameAndLinkSpeaker("m", "s3", "hai", "Hai");
    store->nameAndLinkSpeaker("m", "s4", std::nullopt, std::nullopt);
    // s2 still holds thanh when s1 lets go, p came with the meeting, and lan was saved earlier, so
    // none of them is taken off. The order is that of joining: lan through s4, then hai, who came
    // when s3 was renamed.
    EXPECT_EQ(store->meeting("m")->participantIDs,
              (std::vector<std::string>{"me", "p", "thanh", "lan", "hai"}));
}

// What a deleted meeting's rows took with them, each named.
std::vector<StoreChange> deletionOf(const std::string& id) {
    using C = StoreChange;
    // Compared as a list, so the order counts. The caller adds people and knowledge at the end,
    // because the people depend on who took part.
    return {C::meetings({id}),   C::transcript(id),     C::summary(id),
            C::translations(id), C::marks(id),          C::audio(id),
            C::cloudLog(id),     C::meetingContext(id), C::actionItems({id})};
}

TEST_F(MeetingOperations, DeleteRemovesRowsFilesAndTrashCopies) {
    store->createMeeting(meetingRecord("m", 1, {"p"}));
    store->createMeeting(meetingRecord("other"));
    // Three rows: a file in place, one already in the trash, and one whose paths climb out. From
    // Audio, ../outside.wav leads to the library's root; from Trash, ../../escape.wav leads to the
    // folder above it.
    exec(
        "INSERT INTO audio_files (meeting_id, track, relative_path, created_at, trash_path) VALUES "
        "('m', 'me', 'm/me.wav', 1, NULL), ('m', 'others', 'm/old.wav', 1, 'm/old.wav'), "
        "('m', 'me', '../outside.wav', 1, '../../escape.wav')");
    // Gives the meeting a transcript line, so the count of 0 afterwards means something was
    // removed.
    store->appendLines(
        "m", {NewLine::make(std::nullopt, 0, 1, "s1", std::nullopt, LineLanguage::en, "hi")});
    touch(root / "Audio" / "m" / "me.wav");
    touch(root / "Trash" / "m" / "old.wav");
    touch(root / "Audio" / "other" / "keep.wav");
    touch(root / "outside.wav");
    touch(root.parent_path() / "escape.wav");
    announced();

    store->deleteMeeting("m");
    auto deleted = deletionOf("m");
    deleted.push_back(StoreChange::people({"p"}));
    deleted.push_back(StoreChange::knowledge());
    EXPECT_EQ(announced(), deleted);
    EXPECT_FALSE(store->meeting("m"));
    EXPECT_EQ(store->lineCount("m"), 0);
    EXPECT_EQ(text("SELECT count(*) FROM audio_files"), "0");
    EXPECT_EQ(text("SELECT count(*) FROM meeting_participants"), "0");
    EXPECT_FALSE(fs::exists(root / "Audio" / "m"));
    EXPECT_FALSE(fs::exists(root / "Trash" / "m" / "old.wav"));
    EXPECT_TRUE(fs::exists(root / "Audio" / "other" / "keep.wav"));
    // Damaged paths in the rows never reach outside the library's folders.
    EXPECT_TRUE(fs::exists(root / "outside.wav"));
    EXPECT_TRUE(fs::exists(root.parent_path() / "escape.wav"));
    // This file lies beside root and not in it, so the test removes it itself.
    fs::remove(root.parent_path() / "escape.wav");

    // No row: still removes the folder of that id and announces.
    touch(root / "Audio" / "ghost" / "x.wav");
    store->deleteMeeting("ghost");
    EXPECT_FALSE(fs::exists(root / "Audio" / "ghost"));
    auto ghost = deletionOf("ghost");
    // No participants are found for an unknown id, so the people entry is present but empty.
    ghost.push_back(StoreChange::people(std::vector<std::string>{}));
    ghost.push_back(StoreChange::knowledge());
    EXPECT_EQ(announced(), ghost);
}

// A meeting deleted after its audio went to the trash takes its trash
// folder with it; another meeting's trash stays, and a link in the place of
// the folder never leads the removal out of the library.
TEST_F(MeetingOperations, DeleteTakesTheMeetingsTrashFolderWithIt) {
    // Lies beside the library and takes its name from root, so libraries with different names
    // don't share it.
    const fs::path outside = root.parent_path() / (root.filename().string() + "-outside");
    for (const std::string id : {"m", "other"}) {
        store->createMeeting(meetingRecord(id));
        touch(root / "Audio" / id / "me.wav");
        store->registerAudio(id, Track::me, root / "Audio" / id / "me.wav", std::nullopt, 1);
        // Deleting the audio moves the file from Audio to the meeting's folder in Trash. The
        // assertion makes sure of that first, since otherwise the later checks would pass with
        // nothing to remove.
        store->deleteAudio(id);
        ASSERT_TRUE(fs::exists(root / "Trash" / id / "me.wav"));
    }
    store->createMeeting(meetingRecord("linked"));
    touch(outside / "keep.wav");
    // Stands where the trash folder of "linked" would be. A removal that followed it would empty a
    // folder outside the library.
    fs::create_directory_symlink(outside, root / "Trash" / "linked");

    store->deleteMeeting("m");
    // Looks at the entry itself without following links, so even a dangling link would count as
    // still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "Trash" / "m")));
    EXPECT_TRUE(fs::is_directory(root / "Trash"));
    EXPECT_TRUE(fs::exists(root / "Trash" / "other" / "me.wav"));
    store->deleteMeeting("linked");
    EXPECT_TRUE(fs::exists(outside / "keep.wav"));
    fs::remove_all(outside);
}

TEST_F(MeetingOperations, DeleteRefusesIdsThatAreNotOnePathComponent) {
    // Joined to the Audio folder, "" and "." mean the folder itself, ".." the library's root,
    // "../x" a sibling, and "a/b" a folder two levels down. The last id needs its length of 3
    // spelled out, because a plain literal would end at the zero byte and become "a".
    const std::vector<std::string> refused = {"", ".", "..", "../x", "a/b", std::string("a\0b", 3)};
    store->createMeeting(meetingRecord("m"));
    for (const auto& id : refused) {
        // The refused ids get real rows, so a refusal can't be put down to a missing meeting, and
        // the dump would show a row that was deleted anyway.
        exec(
            "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES (?, 't', "
            "1, 1, 1)",
            {id});
    }
    // Files placed where a removal by these ids would reach: directly in Audio, in x beside it,
    // and in the nested a/b.
    touch(root / "Audio" / "keep.wav");
    touch(root / "x" / "keep.wav");
    touch(root / "Audio" / "a" / "b" / "keep.wav");
    const auto before = dump();
    announced();
    for (const auto& id : refused) {
        // The try block lets the test check the kind of error, and the id in the message tells
        // which one was accepted or failed differently.
        try {
            store->deleteMeeting(id);
            ADD_FAILURE() << "accepted " << id;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::audioOutsideStore) << id;
        }
    }
    // Taken after all six attempts: none may have removed a row before it was refused.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
    EXPECT_TRUE(fs::exists(root / "Audio" / "keep.wav"));
    EXPECT_TRUE(fs::exists(root / "x" / "keep.wav"));
    EXPECT_TRUE(fs::exists(root / "Audio" / "a" / "b" / "keep.wav"));
}

TEST_F(MeetingOperations, FailingStatementLeavesEveryTableAsItWas) {
    store->createMeeting(meetingRecord("m", 1, {"me"}));
    const auto before = dump();
    announced();
    // The duplicate id fails after nothing; the participants would come after.
    EXPECT_THROW(store->createMeeting(meetingRecord("m", 1, {"new person"})), StoreError);
    // The list names a person the library doesn't know, so an equal dump also rules out a leftover
    // placeholder for "new person".
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace OrvoStore
