// Every guarded store call of the observable store: what it answers when
// the store succeeds, and its fallback, with exactly one log line, when the
// writer is locked by another connection or the table it needs is gone.

#include "ObservableFixture.h"

#include <algorithm>
#include <functional>

namespace OrvoStore::UI {

using OrvoUI::Model::LineMark;
using OrvoUI::Model::MeetingSpeakerInfo;
using OrvoUI::Model::SpeakerPair;

namespace {

using OrvoUI::Model::SpeakerHint;

// Builds a roster entry whose voice is the vector (1, lean, 0), so close leans give nearly
// parallel voices. With leans 0.1 and 0.12 the cosine is 1.012 / (1.00499 × 1.00717), about
// 0.9998. The tests below count on that pair giving one speaker hint.
MeetingSpeakerInfo speaker(const std::string& key, std::int64_t uid, float lean) {
    MeetingSpeakerInfo info;
    info.key = key;
    info.uid = uid;
    info.systemSeconds = 30;
    info.voice = std::vector<float>{1.0f, lean, 0.0f};
    return info;
}

// Two speakers of m1 that sound alike, lines of both, a current summary,
// and one term, template, folder and note, so every list and read has
// something to lose.
class GuardedStore : public ObservableStore {
  protected:
    // The base fixture goes first: everything after it writes to its store, and m1 itself is not
    // created here. The ids chosen here (p1, L1, L2, s1, s2, a1) are spelled out again in the
    // tests and rows below, so a change here has to be followed there.
    void SetUp() override {
        ObservableStore::SetUp();
        store->upsertPerson(
            PersonRecord::make("p1", "Ann", std::nullopt, "", 2, VoiceProfile::none));
        // Two keys are in use, s1 and s2, which is why the newSpeakerID row expects s3 when it can
        // go by the lines alone. L2 comes second, so the mergeSpeaker row finds it at index 1.
        store->appendLines("m1", {NewLine::make("L1", 0, 2000, "s1", std::nullopt, LineLanguage::en,
                                                "Hello there", 1),
                                  NewLine::make("L2", 2000, 4000, "s2", std::nullopt,
                                                LineLanguage::en, "Hello back", 2)});
        // The uids 1 and 2 come back as the hint's SpeakerPair{1, 2}, and the declineSpeakerHint
        // row passes the same pair.
        store->setRoster("m1", {speaker("s1", 1, 0.1f), speaker("s2", 2, 0.12f)},
                         SpeakerEngine::unified);
        SummaryItemRecord item;
        item.text = "Ship it";
        store->saveSummary("m1", "General", {{"Decisions", {item}}});
        // One record per list is enough, but none may be missing: keepsOnChange stops at an empty
        // list, because an empty list would equal itself whether or not the fallback worked.
        GlossaryRecord term;
        term.term = "Orvo";
        store->upsertGlossaryTerm(term);
        TemplateRecord summaryTemplate;
        summaryTemplate.name = "Standup";
        store->upsertTemplate(summaryTemplate);
        store->createFolder("F1", "Work", std::nullopt, std::nullopt);
        KnowledgeRecord note;
        note.id = "k1";
        note.question = "Who ships?";
        note.answer = "Ann";
        note.meetingID = "m1";
        note.origin = "typed";
        store->saveKnowledge(note);
        ActionItemRecord action;
        action.id = "a1";
        action.meetingID = "m1";
        action.task = "Write notes";
        store->upsertActionItem(action);
    }
};

// Covers the answers of a working store, which the failure rows are read against. An empty hint
// list in a row means something only because the same call returns one hint here.
TEST_F(GuardedStore, PerMeetingReadsAskTheStoreEveryTime) {
    auto observable = make(false);
    EXPECT_EQ(observable->transcript("m1").size(), 2u);
    const auto summary = observable->summary("m1");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].items.at(0).text, "Ship it");
    EXPECT_TRUE(observable->summary("m2").empty());
    EXPECT_TRUE(observable->speakerPresence("m1", "s1").has_value());

    // Counts the statements traced on the read side during a single call. Zero shows that "me" is
    // answered without asking the database at all, not merely that nothing was found for it.
    std::size_t reads = 0;
    store->traceReads([&](std::string_view) { ++reads; });
    EXPECT_FALSE(observable->speakerPresence("m1", "me").has_value());
    EXPECT_EQ(reads, 0u);
    // The tracer holds a reference to the local counter, while the store belongs to the fixture
    // and outlives this body, so the tracer is taken off before the counter goes away.
    store->traceReads({});

    const auto hints = observable->speakerHints("m1");
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].pair, (SpeakerPair{1, 2}));
    // Taken right before the decline, so the expected step of exactly one belongs to the decline
    // alone.
    const auto revision = observable->revision();
    observable->declineSpeakerHint("m1", hints[0]);
    EXPECT_EQ(observable->revision(), revision + 1);
    EXPECT_TRUE(observable->speakerHints("m1").empty());

    // Nothing per meeting is kept: a line written behind the store's back
    // is read at the next call.
    store->appendLines(
        "m1", {NewLine::make("L3", 5000, 6000, "s1", std::nullopt, LineLanguage::en, "More", 1)});
    // No queue is run and no change is waited for between the append and this read, so the third
    // line can only come from a new read of the store.
    EXPECT_EQ(observable->transcript("m1").size(), 3u);
}

// The failure toasts say why a write failed: a lock held elsewhere is
// another program's, a table gone a failure the store cannot name, and a
// call that works clears what the last one left.
TEST_F(GuardedStore, AFailedWriteKeepsWhyItFailed) {
    using OrvoUI::Model::LibraryOpenFailure;
    // Each case breaks the store in one way and names the cause that lastFailure() must then
    // report.
    struct Case {
        const char* what;
        bool locked;  // else the meetings table is gone
        LibraryOpenFailure cause;
    };
    // The locked case has to come first. It undoes itself with a rollback, whereas nothing in the
    // loop brings the meetings table back once it is hidden, and the next pass would build its
    // observable on a broken library.
    for (const Case& c : {Case{"locked", true, LibraryOpenFailure::inUse},
                          Case{"table gone", false, LibraryOpenFailure::unknown}}) {
        SCOPED_TRACE(c.what);
        auto observable = make(false);
        EXPECT_EQ(observable->lastFailure(), std::nullopt);
        std::unique_ptr<Connection> locker;
        if (c.locked) {
            // The busy timeout belongs to one connection, so it is set through the store's own
            // writer and not on the locker. It is set before the lock is taken, while the writer
            // is still free.
            store->write([](Connection& db) { db.execute("PRAGMA busy_timeout = 20"); });
            locker = std::make_unique<Connection>(store->databaseURL().string(), false);
            // IMMEDIATE takes the write lock at once. A plain BEGIN waits for the first statement
            // that needs a lock, so the store's writer would still get through.
            locker->execute("BEGIN IMMEDIATE");
        } else {
            hide("meetings");
        }
        // The title asked for differs from the stored one in both cases, so reading "Title m1"
        // afterwards shows that the failed write did not reach the list in memory either.
        observable->setTitle("m1", std::string("Renamed ") + c.what);
        EXPECT_EQ(observable->meeting("m1")->title, "Title m1");
        EXPECT_EQ(observable->lastFailure(), c.cause);
        // A second failing write must leave the cause standing: only a success clears it. Starring
        // needs the meetings table too, so it fails in both cases.
        observable->setStarred("m1", true);
        EXPECT_EQ(observable->lastFailure(), c.cause);
        (void)storeLog();
        // The locker is null in the table case, which ends here since its failure cannot be
        // lifted.
        if (!locker) continue;
        // Frees the write lock while the same observable lives on, so the next call shows a
        // success clearing the cause that this very object had kept.
        locker->execute("ROLLBACK");
        observable->setStarred("m1", true);
        EXPECT_TRUE(observable->meeting("m1")->starred);
        EXPECT_EQ(observable->lastFailure(), std::nullopt);
    }
}

// Hands over a snapshot with two records of one id that disagree on title and privacy. If the
// later record won, the lookup would answer "Second" and AI would be allowed for a meeting whose
// first record is localOnly.
TEST_F(ObservableStore, TheFirstRecordOfAnIdWins) {
    auto observable = make(false);
    MeetingRecord local;
    local.id = "dup";
    local.title = "First";
    local.privacy = PrivacyState::localOnly;
    // Copying keeps the id "dup"; the two lines below change only what the checks can tell apart.
    MeetingRecord cloud = local;
    cloud.title = "Second";
    cloud.privacy = PrivacyState::cloudAllowed;
    Snapshot snapshot;
    snapshot.meetings = {local, cloud};
    PersistentMeetingStoreTestPeer::apply(*observable, snapshot);
    EXPECT_FALSE(observable->isAIAllowed("dup"));
    EXPECT_EQ(observable->meeting("dup")->title, "First");
}

// How the store is made to fail: with busy, another connection holds the write lock; with
// tableGone, the row's table is hidden before the call.
enum class Failure { busy, tableGone };

// One guarded call. The name becomes part of the test's name, so it must be unique in the table
// and hold only letters, digits and underscores, as Google Test requires.
struct Row {
    const char* name;
    // This is the table that gets hidden, so it must be the one whose loss makes this call fail.
    // The two people rows differ in this: one loses people, the other meeting_participants.
    const char* table;  // what its store call needs
    // Decides whether cases() adds a busy case. Marking a read as a write would make its test wait
    // for a failure that a locked writer does not cause.
    bool writes;
    // Runs the operation with the store failing and checks its fallback.
    std::function<void(ObservableStore&, PersistentMeetingStore&)> fallback;
};

// Announces `change` and applies it; the list must keep what it had.
template <class List>
std::function<void(ObservableStore&, PersistentMeetingStore&)> keepsOnChange(
    StoreChange change, List (PersistentMeetingStore::*list)() const) {
    // The change and the member pointer are captured by value, because the function is stored in a
    // static table and called long after keepsOnChange has returned.
    return [change, list](ObservableStore& fixture, PersistentMeetingStore& observable) {
        auto& f = fixture;
        const auto before = (observable.*list)();
        ASSERT_FALSE(before.empty());
        f.store->notify({change});
        // The change is not applied within notify(), so the test waits until the failed read has
        // been logged and then runs what was queued. Comparing sooner would pass before anything
        // had tried to replace the list.
        ASSERT_TRUE(f.settle([&] { return f.logged(); }));
        f.executor.runQueued();
        EXPECT_EQ((observable.*list)(), before);
    };
}

// The table is built once and kept, so the positions that cases() stores in Case::row point at the
// same rows when the tests run. Adding a row is enough to get its tests.
const std::vector<Row>& rows() {
    using P = PersistentMeetingStore;
    static const std::vector<Row> table = {
        {"glossaryChange", "glossary_terms", false,
         keepsOnChange(StoreChange::glossary(), &P::glossary)},
        {"templatesChange", "templates", false,
         keepsOnChange(StoreChange::templates(), &P::templates)},
        {"knowledgeChange", "knowledge", false,
         keepsOnChange(StoreChange::knowledge(), &P::knowledge)},
        {"meetingsChange", "meetings", false, keepsOnChange(StoreChange::meetings(), &P::meetings)},
        {"peopleChangePeopleRead", "people", false,
         keepsOnChange(StoreChange::people(), &P::people)},
        {"peopleChangeDirectoryRead", "meeting_participants", false,
         keepsOnChange(StoreChange::people(), &P::directory)},
        {"foldersChange", "folders", false, keepsOnChange(StoreChange::folders(), &P::folders)},
        {"actionItemsChange", "action_items", false,
         keepsOnChange(StoreChange::actionItems(), &P::actionItems)},
        // The fifth list of the snapshot: the four before it were read.
        {"reloadAtTheFifthList", "glossary_terms", false,
         [](ObservableStore&, P& observable) {
             const auto meetings = observable.meetings();
             const auto revision = observable.revision();
             // One failed list gives up the whole reload: the lists read before it are not put in
             // place, the glossary keeps its term and the revision stays.
             observable.reload();
             EXPECT_EQ(observable.meetings(), meetings);
             EXPECT_FALSE(observable.glossary().empty());
             EXPECT_EQ(observable.revision(), revision);
         }},
        {"speakerPresence", "meeting_roster", false,
         [](ObservableStore&, P& observable) {
             EXPECT_FALSE(observable.speakerPresence("m1", "s1").has_value());
         }},
        {"speakerHintsRoster", "meeting_roster", false,
         [](ObservableStore&, P& observable) {
             EXPECT_TRUE(observable.speakerHints("m1").empty());
         }},
        // A failed read of the declined pairs counts as none declined.
        {"speakerHintsDeclined", "meeting_speaker_hints", false,
         [](ObservableStore&, P& observable) {
             EXPECT_EQ(observable.speakerHints("m1").size(), 1u);
         }},
        {"transcript", "transcript_lines", false,
         [](ObservableStore&, P& observable) { EXPECT_TRUE(observable.transcript("m1").empty()); }},
        {"summary", "summaries", false,
         [](ObservableStore&, P& observable) { EXPECT_TRUE(observable.summary("m1").empty()); }},
        {"declineSpeakerHint", "meeting_speaker_hints", true,
         [](ObservableStore&, P& observable) {
             const auto revision = observable.revision();
             observable.declineSpeakerHint("m1", SpeakerHint{"s1", "s2", {1, 2}, 0.9});
             // The revision moves even though the decline could not be stored. The toggleMark row
             // below expects the opposite, so the two calls cannot share one rule for failures.
             EXPECT_EQ(observable.revision(), revision + 1);
         }},
        {"setStarred", "meetings", true,
         [](ObservableStore& fixture, P& observable) {
             // Drops what was announced while the observable was built, so the list stays empty
             // only if the failed call itself announces nothing.
             fixture.topics.clear();
             observable.setStarred("m1", true);
             EXPECT_TRUE(fixture.topics.empty());
             EXPECT_FALSE(observable.meeting("m1")->starred);
         }},
        {"setAIEnabled", "meetings", true,
         [](ObservableStore& fixture, P& observable) {
             fixture.topics.clear();
             // A refused change leaves everything as it was: AI is still allowed for m1 and its
             // revision is still 0. The caller learns of it from the false result, since no topic
             // is announced.
             EXPECT_FALSE(observable.setAIEnabled(false, "m1"));
             EXPECT_TRUE(observable.isAIAllowed("m1"));
             EXPECT_EQ(observable.aiRevision("m1"), 0);
             EXPECT_TRUE(fixture.topics.empty());
         }},
        // A rename whose new person cannot be stored links nothing.
        {"renameSpeakerPersonWrite", "people", true,
         [](ObservableStore& fixture, P& observable) {
             observable.renameSpeaker("m1", "s1", "Brand New");
             EXPECT_TRUE(fixture.store->speakers("m1").empty());
         }},
        {"mergeSpeaker", "speaker_aliases", true,
         [](ObservableStore& fixture, P& observable) {
             const auto revision = observable.revision();
             EXPECT_FALSE(observable.mergeSpeaker("m1", "s2", "s1"));
             EXPECT_EQ(observable.revision(), revision);
             // Reads the store directly, past the observable: L2 still belongs to s2, so no half
             // of the merge was kept.
             EXPECT_EQ(fixture.store->lines("m1").at(1).speakerKey, "s2");
         }},
        {"reassignLines", "speaker_aliases", true,
         [](ObservableStore&, P& observable) {
             EXPECT_FALSE(observable.reassignLines("m1", {"L1"}, "s2"));
         }},
        // The undo still reloads everything.
        {"undoSpeakerEdit", "speaker_aliases", true,
         [](ObservableStore&, P& observable) {
             const auto revision = observable.revision();
             observable.undoSpeakerEdit({"m1", 1, 1});
             EXPECT_EQ(observable.revision(), revision + 1);
         }},
        // Without the roster the store cannot answer; the lines use s1, s2.
        {"newSpeakerID", "meeting_roster", false,
         [](ObservableStore&, P& observable) { EXPECT_EQ(observable.newSpeakerID("m1"), "s3"); }},
        {"speakersChangedSinceSummary", "summaries", false,
         [](ObservableStore&, P& observable) {
             EXPECT_FALSE(observable.speakersChangedSinceSummary("m1"));
         }},
        {"beginLiveMeeting", "meetings", true,
         [](ObservableStore& fixture, P& observable) {
             fixture.topics.clear();
             EXPECT_FALSE(observable.beginLiveMeeting("Standup", true));
             EXPECT_TRUE(fixture.topics.empty());
         }},
        {"toggleMark", "line_marks", true,
         [](ObservableStore&, P& observable) {
             const auto revision = observable.revision();
             observable.toggleMark(LineMark::bookmark, "m1", "L1");
             // A mark that is stored moves the revision by one, so an unchanged number here means
             // that no refresh took place.
             EXPECT_EQ(observable.revision(), revision);
         }},
        {"marks", "line_marks", false,
         [](ObservableStore&, P& observable) {
             EXPECT_TRUE(observable.marks(LineMark::bookmark, "m1").empty());
         }},
        // Nothing was deleted, so nothing is announced.
        {"deleteAudio", "audio_files", true,
         [](ObservableStore& fixture, P& observable) {
             const auto revision = observable.revision();
             fixture.topics.clear();
             EXPECT_FALSE(observable.deleteAudio("m1"));
             EXPECT_EQ(observable.revision(), revision);
             EXPECT_TRUE(fixture.topics.empty());
         }},
        {"audioFiles", "audio_files", false,
         [](ObservableStore&, P& observable) { EXPECT_TRUE(observable.audioFiles("m1").empty()); }},
        {"setDone", "action_items", true,
         [](ObservableStore& fixture, P& observable) {
             fixture.topics.clear();
             observable.setDone("a1", true);
             EXPECT_TRUE(fixture.topics.empty());
         }},
        {"setTitle", "meetings", true,
         [](ObservableStore& fixture, P& observable) {
             fixture.topics.clear();
             observable.setTitle("m1", "New title");
             EXPECT_TRUE(fixture.topics.empty());
             EXPECT_EQ(observable.meeting("m1")->title, "Title m1");
         }},
    };
    return table;
}

// A row by its position and one way to fail; each pair becomes a test of its own.
struct Case {
    std::size_t row;
    Failure failure;
};

class GuardedCall : public GuardedStore, public ::testing::WithParamInterface<Case> {};

// The order matters: build the observable while the store works, let its queue drain, empty the
// log, break the store, and only then call. Whatever is logged after that comes from the one call
// under test.
TEST_P(GuardedCall, FallsBackWithOneLogLine) {
    const auto& row = rows()[GetParam().row];
    auto observable = make(true);
    // Work left from building the observable would otherwise meet the broken store later and add a
    // second log line.
    ASSERT_TRUE(settle([&] { return executor.queuedCount() == 0; }));
    (void)storeLog();
    std::string expected;
    std::unique_ptr<Connection> locker;
    if (GetParam().failure == Failure::busy) {
        // The writer would wait out its whole busy timeout for the locker;
        // a short one gives the same SQLite error without the wait.
        store->write([](Connection& c) { c.execute("PRAGMA busy_timeout = 20"); });
        // The locker is declared outside this block so that its lock lasts through the fallback;
        // closing the connection would end the transaction.
        locker = std::make_unique<Connection>(store->databaseURL().string(), false);
        locker->execute("BEGIN IMMEDIATE");
        // SQLite's result code 5 is SQLITE_BUSY. The other branch expects 1, SQLITE_ERROR, which
        // is what a statement on a missing table gets.
        expected = "store access failed: SQLite error 5";
    } else {
        hide(row.table);
        expected = "store access failed: SQLite error 1";
    }
    // A failed ASSERT inside a row leaves only that row's function, so the log is still checked
    // below.
    row.fallback(*this, *observable);
    // Runs what the call has queued, so that a second failure from a follow-up read would be
    // logged before the count.
    executor.runQueued();
    // The whole list is compared, so silence fails the test just as a repeated line does.
    EXPECT_EQ(storeLog(), std::vector<std::string>{expected});
    if (locker) locker->execute("ROLLBACK");
}

// Each row gives a table case, and a writing row a busy case as well. For example, glossaryChange
// at index 0 gives only {0, tableGone}, while declineSpeakerHint at index 14 gives {14, tableGone}
// and {14, busy}.
std::vector<Case> cases() {
    std::vector<Case> out;
    for (std::size_t i = 0; i < rows().size(); ++i) {
        out.push_back({i, Failure::tableGone});
        // Reads go to the reader connection, which a locked writer never
        // holds up.
        if (rows()[i].writes) out.push_back({i, Failure::busy});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Rows, GuardedCall, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Joins the row's name and the failure, as in setTitleBusy and
                             // setTitleTableGone. Without the suffix, the two cases of a writing
                             // row would share one name.
                             return std::string(rows()[info.param.row].name) +
                                    (info.param.failure == Failure::busy ? "Busy" : "TableGone");
                         });

}  // namespace
}  // namespace OrvoStore::UI
