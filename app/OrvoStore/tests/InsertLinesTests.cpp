/*
 * Checks how a batch of transcript lines is given sequence numbers and ids, which columns are
 * filled in, and that a batch is stored whole or not at all. Lines go in through insertLines
 * inside a store write, so an error thrown there undoes the whole batch. The tests then look at
 * the returned records or read the table directly. Two meetings exist from the start, because a
 * line must belong to a stored meeting and numbering has to be shown to be separate for each.
 */
#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

class InsertLines : public test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        store->write([](Connection& c) {
            c.run(
                "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES "
                "('m1', 'T', 1, 1, 1), ('m2', 'T', 1, 1, 1)");
        });
    }

    std::vector<LineRecord> append(const std::string& meeting, std::vector<NewLine> lines) {
        return store->write(
            [&](Connection& c) { return OrvoStore::insertLines(c, meeting, lines); });
    }

    // Start, end, speaker key, language and the final 7 are fixed, so tests vary just the text
    // and, if they need to, the id. Without an id the store generates one.
    static NewLine line(std::string text, std::optional<std::string> id = std::nullopt) {
        return NewLine::make(std::move(id), 1500, 2500, "s1", std::nullopt, LineLanguage::vi,
                             std::move(text), 7);
    }

    std::vector<std::pair<std::int64_t, std::string>> stored(const std::string& meeting) {
        return store->read([&](Connection& c) {
            return c.query(
                "SELECT seq, line_id FROM transcript_lines WHERE meeting_id = ? ORDER BY seq",
                {meeting}, [](const Row& r) { return std::make_pair(r.int_(0), r.text(1)); });
        });
    }
};

TEST_F(InsertLines, SequenceNumbersAndGeneratedIdsContinue) {
    const auto first = append("m1", {line("a"), line("b"), line("c")});
    ASSERT_EQ(first.size(), 3u);
    // The track was left open; a line spoken by s1 is stored under others.
    EXPECT_EQ(first[0], (LineRecord{"L-0001", "m1", 0, 1500, 2500, "s1", Track::others,
                                    LineLanguage::vi, "a", false, 7}));
    EXPECT_EQ(first[2].id, "L-0003");
    // A line with its own id still takes a sequence number, so "custom" sits at 4.
    const auto second = append("m1", {line("d"), line("e", "custom")});
    EXPECT_EQ(second[0].seq, 3);
    EXPECT_EQ(second[0].id, "L-0004");
    EXPECT_EQ(second[1].id, "custom");
    EXPECT_EQ(second[1].seq, 4);
    EXPECT_EQ(append("m2", {line("x")})[0].id, "L-0001") << "numbering is per meeting";
    EXPECT_TRUE(append("m1", {}).empty());

    // Deleting the last line hands its number (and generated id) out again;
    // a gap in the middle stays.
    store->write([](Connection& c) {
        c.run("DELETE FROM transcript_lines WHERE meeting_id = 'm1' AND seq IN (1, 4)");
    });
    // With 1 and 4 deleted the highest number left is 3, so the new line gets 4. The generated id
    // is the sequence number plus one, padded to four digits: L-0005.
    EXPECT_EQ(append("m1", {line("f")})[0].id, "L-0005");
    EXPECT_EQ(stored("m1"), (std::vector<std::pair<std::int64_t, std::string>>{
                                {0, "L-0001"}, {2, "L-0003"}, {3, "L-0004"}, {4, "L-0005"}}));
}

TEST_F(InsertLines, WideIdsAndStoredColumns) {
    store->write([](Connection& c) {
        c.run(
            "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, speaker_key, "
            "track, language, text, search_text) VALUES ('m1', 'old', 9999, 0, 'me', 'me', 'EN', "
            "'x', 'x')");
    });
    // The next number after 9999 is 10000, so the id is L-10001. Four digits is a minimum width,
    // and longer numbers are not cut.
    EXPECT_EQ(append("m1", {line("a")})[0].id, "L-10001");
    // The search text keeps the words inside square brackets without the brackets, and drops curly
    // braces together with what they hold.
    auto n = NewLine::make(std::nullopt, 0, std::nullopt, "me", std::nullopt, LineLanguage::en,
                           "we use [e-KYC] {um }daily");
    append("m2", {n});
    const auto row = store->read([](Connection& c) {
        return c.query(
            "SELECT track, language, search_text, end_ms IS NULL, speaker_uid IS NULL, "
            "edited FROM transcript_lines WHERE meeting_id = 'm2'",
            {}, [](const Row& r) {
                return r.text(0) + "|" + r.text(1) + "|" + r.text(2) + "|" +
                       std::to_string(r.int_(3)) + std::to_string(r.int_(4)) +
                       std::to_string(r.int_(5));
            });
    });
    // The closing digits say that end_ms is null (1), speaker_uid is null (1) and edited is 0.
    EXPECT_EQ(row, std::vector<std::string>{"me|EN|we use e-KYC daily|110"});
}

TEST_F(InsertLines, AFailingLineLeavesNoneOfTheBatch) {
    append("m1", {line("a", "dup")});
    // b is valid by itself, but c reuses the id "dup", so b is undone as well and just the line
    // from the first append remains.
    EXPECT_THROW(append("m1", {line("b"), line("c", "dup"), line("d")}), StoreError);
    EXPECT_EQ(stored("m1").size(), 1u);
    try {
        append("nope", {line("a")});
        FAIL() << "a line of a missing meeting must fail";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.code(), 787 /* SQLITE_CONSTRAINT_FOREIGNKEY */);
    }
}

}  // namespace
}  // namespace OrvoStore
