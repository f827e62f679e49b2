/*
 * Checks transcript lines from appending to deletion: generated ids, the times and speakers shown,
 * edits, the search text, and marks. Writes go through the store and are read back both as stored
 * rows, with lines(), and as the displayed form, with transcript(). Some tests write SQL through
 * exec() to build references or damaged values directly. The queue read by announced() runs on
 * between calls, so expected lists also count the setup steps since the last drain.
 */
#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace OrvoStore {

using OrvoUI::Model::LineMark;

namespace {

// Without an id the store generates one, such as "L-0001"; tests pass an id to force a clash or to
// tell lines apart. No end time and no speaker number are set.
NewLine line(std::string text, std::optional<std::string> id = std::nullopt,
             std::int64_t startMs = 0, std::string speaker = "s1") {
    return NewLine::make(std::move(id), startMs, std::nullopt, std::move(speaker), std::nullopt,
                         LineLanguage::en, std::move(text));
}

class TranscriptOperations : public test::OneMeetingTest {
  protected:
    // In the order lines() returns them.
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const auto& l : store->lines("m")) out.push_back(l.id);
        return out;
    }
};

TEST_F(TranscriptOperations, AppendAnnouncesAndAnEmptyListDoesNothing) {
    EXPECT_TRUE(store->appendLines("m", {}).empty());
    EXPECT_TRUE(announced().empty());
    const auto stored = store->appendLines("m", {line("a"), line("b")});
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(announced(), std::vector{StoreChange::transcript("m")});
    EXPECT_EQ(store->lines("m"), stored);
    EXPECT_EQ(store->lineCount("m"), 2);
}

TEST_F(TranscriptOperations, FailingLineMidBatchKeepsNoneOfIt) {
    store->appendLines("m", {line("a", "x")});
    const auto before = dump();
    announced();
    // The second line repeats an id: the first one's row must go as well.
    EXPECT_THROW(store->appendLines("m", {line("b"), line("c", "x")}), StoreError);
    // An unknown meeting is refused as a whole, too.
    EXPECT_THROW(store->appendLines("ghost", {line("b")}), StoreError);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
}

TEST_F(TranscriptOperations, GeneratedIdsSkipEverythingTheMeetingStillNames) {
    store->appendLines("m", {line("a"), line("b")});
    // The last line goes, but something still names it: a new line must not
    // take its id. Each kind of reference on its own.
    struct Case {
        const char* what;
        std::string sql;
    };
    const std::vector<Case> cases = {
        {"citation",
         "INSERT INTO summary_items (summary_id, section_index, section_title, item_index, text, "
         "citations) VALUES ((SELECT id FROM summaries), 0, 'S', 0, 't', "
         "'[{\"lineID\":\"@LINE\",\"time\":\"00:00:01\",\"meetingID\":\"m\"}]')"},
        {"action item",
         "INSERT INTO action_items (id, meeting_id, task, source_line_id, created_at, updated_at) "
         "VALUES ('a', 'm', 't', '@LINE', 1, 1)"},
        {"paragraph translation",
         "INSERT INTO paragraph_translations (meeting_id, first_line_id, target, span_key, text, "
         "engine, created_at) VALUES ('m', '@LINE', 'VI', 'k', 't', 'e', 1)"},
        {"speaker edit",
         "INSERT INTO speaker_aliases (meeting_id, kind, to_key, line_ids, undo, created_at) "
         "VALUES ('m', 'lines', 's2', '[\"@LINE\"]', '{}', 1)"},
    };
    // The citation case picks its summary with a bare SELECT, so exactly one must exist.
    exec(
        "INSERT INTO summaries (meeting_id, version, template, created_at) VALUES ('m', 1, 'G', "
        "1)");
    // Each round names the last line, deletes it and appends another. Starting from L-0002, the
    // four rounds produce L-0003, L-0004, L-0005 and L-0006, since references from earlier rounds
    // stay in place.
    for (const auto& c : cases) {
        const auto last = store->lines("m").back();
        std::string sql = c.sql;
        sql.replace(sql.find("@LINE"), 5, last.id);
        exec(sql);
        store->deleteLine("m", last.id);
        const auto added = store->appendLines("m", {line("new")});
        // The position is reused even though the id is not.
        EXPECT_EQ(added[0].seq, last.seq) << c.what;
        EXPECT_NE(added[0].id, last.id) << c.what;
    }
    EXPECT_EQ(ids(), (std::vector<std::string>{"L-0001", "L-0006"}));

    // Nothing names it: the number is handed out again, and a batch never
    // gives a generated id that a later line of it brings along.
    store->deleteLine("m", "L-0006");
    // L-0006 is free again and goes to "p". "q" brings L-0007 along, so "r" has to skip it and
    // gets L-0008.
    const auto batch = store->appendLines("m", {line("p"), line("q", "L-0007"), line("r")});
    EXPECT_EQ(batch[0].id, "L-0006");
    EXPECT_EQ(batch[2].id, "L-0008");
}

TEST_F(TranscriptOperations, StoredTextsReadForgivingly) {
    store->appendLines("m", {line("a")});
    // Values the enums do not know: the language falls back to en, the track reads as others, and
    // a nonzero edited counts as true.
    exec("UPDATE transcript_lines SET language = 'XX', track = 'system', edited = 3");
    const auto l = store->lines("m").at(0);
    EXPECT_EQ(l.language, LineLanguage::en);
    EXPECT_EQ(l.track, Track::others);
    EXPECT_TRUE(l.edited);
    // The displayed form gives no source for this row, although lines() reads its track as others.
    EXPECT_EQ(store->transcript("m").at(0).source, std::nullopt);
}

TEST_F(TranscriptOperations, TranscriptTimesSpeakersAndOrder) {
    struct Case {
        std::int64_t startMs;
        std::string time;
        std::optional<double> startSeconds;
    };
    // The clock text drops the fraction and stops at zero. startSeconds is filled in when the
    // start is not a whole second: 12345 shows 00:00:12 with 12.345, while 12000 needs no extra
    // value. A start of -1500 shows 00:00:00 but keeps -1.5.
    const std::vector<Case> cases = {
        {0, "00:00:00", std::nullopt},       {1000, "00:00:01", std::nullopt},
        {12000, "00:00:12", std::nullopt},   {12345, "00:00:12", 12.345},
        {3723000, "01:02:03", std::nullopt}, {-1000, "00:00:00", std::nullopt},
        {-1500, "00:00:00", -1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startMs);
        // Leaves the new line as the sole one, so at(0) below is the line of this case.
        exec("DELETE FROM transcript_lines");
        store->appendLines("m", {NewLine::make(std::nullopt, c.startMs, c.startMs + 2500, "me",
                                               std::nullopt, LineLanguage::vi, "t", 4)});
        const auto t = store->transcript("m").at(0);
        EXPECT_EQ(t.time, c.time);
        EXPECT_EQ(t.startSeconds, c.startSeconds);
        // Unlike the start, the end is given even for whole seconds: a start of -1500 ends at 1000
        // ms, which reads as 1.0.
        EXPECT_DOUBLE_EQ(*t.endSeconds, static_cast<double>(c.startMs + 2500) / 1000);
        EXPECT_EQ(t.source, Track::me);
        EXPECT_EQ(t.language, LineLanguage::vi);
        EXPECT_EQ(t.speakerUID, 4);
    }

    exec("DELETE FROM transcript_lines");
    store->appendLines("m", {line("late", "x", 5000, "s1"), line("first", "y", 1000, "s2"),
                             line("tie", "z", 5000, "s2")});
    // Linking changes the speaker shown for "s2" to "p"; "s1" has no link and keeps its own key.
    store->linkSpeaker("m", "s2", "p");
    const auto t = store->transcript("m");
    ASSERT_EQ(t.size(), 3u);
    // Sorted by start time; the two lines at 5000 keep the order they were appended in.
    EXPECT_EQ(t[0].id, "y");
    EXPECT_EQ(t[1].id, "x");
    EXPECT_EQ(t[2].id, "z");
    EXPECT_EQ(t[0].speakerID, "p");
    EXPECT_EQ(t[1].speakerID, "s1");
    EXPECT_FALSE(t[1].endSeconds);
}

TEST_F(TranscriptOperations, EditReassignAndDelete) {
    store->appendLines("m", {line("hello"), line("world")});
    store->editLine("m", "L-0001", "an [e-KYC] {um} check");
    store->reassignLine("m", "L-0002", "s7");
    store->reassignLine("m", "L-0001", "s3", 11);
    // One for the append, one for the edit and one for each reassignment.
    EXPECT_EQ(announced(), std::vector(4, StoreChange::transcript("m")));
    const auto lines = store->lines("m");
    EXPECT_EQ(lines[0].text, "an [e-KYC] {um} check");
    EXPECT_TRUE(lines[0].edited);
    EXPECT_EQ(lines[0].speakerKey, "s3");
    EXPECT_EQ(lines[0].speakerUID, 11);
    EXPECT_EQ(lines[1].speakerKey, "s7");
    // A new speaker alone does not mark a line as edited; that flag follows the text.
    EXPECT_FALSE(lines[1].edited);
    // The stored text keeps its markers, but the search text loses them: square brackets go and
    // their content stays, curly braces go together with their content. The spaces on both sides
    // of {um} remain, hence the double space.
    EXPECT_EQ(store->read([](Connection& c) {
        return c.query("SELECT search_text FROM transcript_lines WHERE line_id = 'L-0001'", {},
                       [](const Row& r) { return r.text(0); });
    }),
              std::vector<std::string>{"an e-KYC  check"});
    // The full-text index follows the edit.
    EXPECT_EQ(store->read([](Connection& c) {
        return c.scalarInt("SELECT count(*) FROM transcript_fts WHERE transcript_fts MATCH 'kyc'");
    }),
              1);
    // Passing nullopt explicitly clears the number 11 set above.
    store->reassignLine("m", "L-0001", "s3", std::nullopt);
    EXPECT_EQ(store->lines("m")[0].speakerUID, std::nullopt);

    // Unknown ids change nothing and still announce.
    announced();
    const auto before = dump();
    store->editLine("m", "nope", "x");
    store->deleteLine("m", "nope");
    EXPECT_EQ(dump(), before);
    // The edit announces the transcript; the delete announces the transcript and then the marks.
    EXPECT_EQ(announced(), (std::vector{StoreChange::transcript("m"), StoreChange::transcript("m"),
                                        StoreChange::marks("m")}));
}

TEST_F(TranscriptOperations, MarksSetToggleAndGoWithTheirLine) {
    store->appendLines("m", {line("a"), line("b")});
    announced();
    clock = 10;
    store->setMark(LineMark::bookmark, "m", "L-0001", true);
    clock = 20;
    store->setMark(LineMark::bookmark, "m", "L-0001", true);
    // Setting a mark that is already set keeps its first time, 10, though it is still announced.
    EXPECT_EQ(
        store->read([](Connection& c) { return c.scalarInt("SELECT created_at FROM line_marks"); }),
        10);
    EXPECT_TRUE(store->toggleMark(LineMark::highlight, "m", "L-0001"));
    EXPECT_TRUE(store->toggleMark(LineMark::highlight, "m", "L-0002"));
    // The result is the state after the toggle, so false means the mark was removed.
    EXPECT_FALSE(store->toggleMark(LineMark::highlight, "m", "L-0002"));
    // Two setMark calls and three toggles.
    EXPECT_EQ(announced(), std::vector(5, StoreChange::marks("m")));
    EXPECT_EQ(store->marks(LineMark::bookmark, "m"), std::set<std::string>{"L-0001"});
    EXPECT_EQ(store->marks(LineMark::highlight, "m"), std::set<std::string>{"L-0001"});
    store->setMark(LineMark::bookmark, "m", "L-0002", false);

    store->deleteLine("m", "L-0001");
    // The first entry comes from clearing a bookmark that L-0002 never had; the other two come
    // from the delete, which takes both kinds of mark with the line.
    EXPECT_EQ(announced(), (std::vector{StoreChange::marks("m"), StoreChange::transcript("m"),
                                        StoreChange::marks("m")}));
    EXPECT_TRUE(store->marks(LineMark::bookmark, "m").empty());
    EXPECT_TRUE(store->marks(LineMark::highlight, "m").empty());
}

}  // namespace
}  // namespace OrvoStore
