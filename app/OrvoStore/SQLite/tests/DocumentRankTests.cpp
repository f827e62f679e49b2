#include "OrvoStore/SQLite/Connection.h"
#include "OrvoStore/SQLite/DocumentRank.h"

#include "TestDirs.h"

#include <gtest/gtest.h>

#include <random>

using namespace OrvoStore::SQLite;

namespace {

// Lines of a small vocabulary, so terms repeat within a line and across
// lines of many lengths (one longer than 127 tokens); one word is in every
// line (its inverse document frequency is clamped), some carry diacritics
// the index folds.
class DocumentRank : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto dir = test::freshDir("document-rank", "library");
        db = std::make_unique<Connection>((dir / "t.sqlite").string(), false);
        db->execute(
            "CREATE TABLE lines (rowid INTEGER PRIMARY KEY, text TEXT NOT NULL);"
            "CREATE VIRTUAL TABLE lines_fts USING fts5(text, content = 'lines', content_rowid = "
            "'rowid', tokenize = 'unicode61 remove_diacritics 2');"
            "CREATE TRIGGER lines_ai AFTER INSERT ON lines BEGIN INSERT INTO lines_fts (rowid, "
            "text) VALUES (new.rowid, new.text); END;");
        const std::vector<std::string> words = {"budget", "budgets", "bud",  "plan", "planning",
                                                "ngân",   "sách",    "café", "q3",   "review"};
        std::mt19937 pick(11);
        db->execute("BEGIN");
        for (int i = 0; i < 400; ++i) {
            std::string text = "every";
            const int length = 1 + static_cast<int>(pick() % 17);
            for (int w = 0; w < length; ++w) {
                // Skewed, so the first words come often and twice in a line.
                const auto rank = std::min(pick() % words.size(), pick() % words.size());
                text += " " + words[rank];
            }
            db->run("INSERT INTO lines (rowid, text) VALUES (?, ?)",
                    {std::int64_t{i * 3 + 1}, text});
        }
        // Sizes of 128 tokens and more take two bytes in the docsize blob.
        std::string longLine = "every";
        for (int w = 0; w < 150; ++w) longLine += w % 3 ? " plan" : " budget";
        db->run("INSERT INTO lines (rowid, text) VALUES (5000, ?)", {longLine});
        db->execute("COMMIT");
    }
    std::unique_ptr<Connection> db;
};

TEST_F(DocumentRank, EqualsBm25ToTheLastBitForEveryMatch) {
    std::vector<std::string> expressions = {
        R"("budget")",      R"("budget" *)",         R"("bud" *)",     R"("plan" "budget" *)",
        R"("every")",       R"("every" "review" *)", R"("ngan" *)",    R"("cafe" "q3")",
        R"("budget plan")", R"("sách" "ngân" *)",    R"("nothing" *)", R"("b" *)",
    };
    // A phrase named twice, and the operators: each phrase counts what bm25
    // counts, near-filtered, or nothing in a row without it.
    expressions.insert(expressions.end(),
                       {R"("plan" "plan" "budget" "plan" *)", R"("plan" OR "review")",
                        R"(NEAR("budget" "plan", 2))", R"("budget" NOT "plan")"});
    std::size_t compared = 0;
    for (const auto& expression : expressions) {
        std::vector<std::pair<std::int64_t, double>> reference;
        db->forEachRow(
            "SELECT rowid, bm25(lines_fts) FROM lines_fts WHERE lines_fts MATCH ?", {expression},
            [&](const Row& row) { reference.emplace_back(row.int_(0), row.double_(1)); });
        // The size from the docsize row, from nothing, and from a blob that
        // ends inside its varint: the last two read it as bm25 does.
        for (const std::string size : {"d.sz", "NULL", "x'81'"}) {
            std::vector<std::pair<std::int64_t, double>> ranked;
            db->forEachRow("SELECT f.rowid, orvo_bm25(lines_fts, " + size +
                               ") FROM lines_fts f LEFT JOIN lines_fts_docsize d ON d.id = "
                               "f.rowid WHERE lines_fts MATCH ?",
                           {expression}, [&](const Row& row) {
                               ranked.emplace_back(row.int_(0), row.double_(1));
                           });
            ASSERT_EQ(ranked.size(), reference.size()) << expression << ", size " << size;
            for (std::size_t i = 0; i < ranked.size(); ++i) {
                EXPECT_EQ(ranked[i].first, reference[i].first) << expression;
                // Bitwise: ties in rank order hits, so near is not enough.
                EXPECT_EQ(ranked[i].second, reference[i].second)
                    << expression << ", size " << size << ", row " << ranked[i].first;
            }
            compared += ranked.size();
        }
    }
    EXPECT_GT(compared, 3000u);
}

TEST_F(DocumentRank, AWrongSizeChangesTheRank) {
    // The size argument is what the rank is made of: a row read as longer
    // than it is ranks worse, so the check above can tell a misread size.
    double fromIndex = 0, asLonger = 0;
    db->forEachRow(
        "SELECT orvo_bm25(lines_fts, d.sz), orvo_bm25(lines_fts, x'40') FROM lines_fts f JOIN "
        "lines_fts_docsize d ON d.id = f.rowid WHERE lines_fts MATCH '\"budget\"' LIMIT 1",
        {}, [&](const Row& row) {
            fromIndex = row.double_(0);
            asLonger = row.double_(1);
        });
    EXPECT_LT(fromIndex, asLonger);
    EXPECT_LT(fromIndex, 0.0);
}

// A query of one phrase ranked by the caller from each match's instance
// count and size, once the matches are counted, gives bm25's number too;
// also for a word in every line, whose inverse frequency bm25 clamps.
TEST_F(DocumentRank, OnePhraseRanksEqualBm25) {
    std::optional<OnePhraseRank> rank;
    db->forEachRow("SELECT block FROM lines_fts_data WHERE id = 1", {},
                   [&](const Row& row) { rank = OnePhraseRank::fromAverages(row.text(0)); });
    ASSERT_TRUE(rank);
    std::size_t compared = 0;
    for (const std::string expression :
         {R"("budget")", R"("budget" *)", R"("b" *)", R"("every")", R"("ngan" *)", R"("q3")"}) {
        struct Match {
            double instances;
            std::int64_t size;
            double bm25;
        };
        std::vector<Match> found;
        db->forEachRow(
            "SELECT orvo_instances(lines_fts), d.sz, bm25(lines_fts) FROM lines_fts f JOIN "
            "lines_fts_docsize d ON d.id = f.rowid WHERE lines_fts MATCH ?",
            {expression}, [&](const Row& row) {
                found.push_back(
                    {row.double_(0), documentSize(row.text(1)).value_or(-1), row.double_(2)});
            });
        ASSERT_FALSE(found.empty()) << expression;
        for (const auto& m : found) {
            EXPECT_EQ(rank->rank(rank->weight(m.instances, m.size),
                                 static_cast<std::int64_t>(found.size())),
                      m.bm25)
                << expression;
        }
        compared += found.size();
    }
    EXPECT_GT(compared, 1000u);
    // More than one phrase: the count of one would not do.
    EXPECT_EQ(db->scalarInt("SELECT count(*) FROM lines_fts WHERE lines_fts MATCH '\"plan\" "
                            "\"budget\"' AND orvo_instances(lines_fts) IS NOT NULL"),
              0);
    EXPECT_FALSE(OnePhraseRank::fromAverages(""));
    EXPECT_FALSE(documentSize("\x81"));
    EXPECT_EQ(documentSize(std::string_view("\x81\x00", 2)), 128);
}

}  // namespace
