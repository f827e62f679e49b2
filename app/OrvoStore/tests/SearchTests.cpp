/*
 * Checks how typed text becomes search hits. The first tests call the helpers that build the FTS5
 * expression, the LIKE pattern and the snippet. The others fill a store through LibraryBuilder or
 * raw SQL and look at the groups search returns: meetings, transcript lines, summary items and
 * action items. Expected hits are written out or come from a second route to the same answer, such
 * as a LIKE scan, a search with a filter every meeting passes, or a statement run on an older
 * schema. Trace callbacks record the statements a search starts, and tests of leftover index rows
 * control the upkeep's delay themselves.
 */
#include "OrvoStore/OrvoStore.h"

#include "LibraryBuilder.h"
#include "OrvoStore/SQLite/Schema.h"
#include "OrvoStore/SearchText.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string_view>
#include <thread>

namespace OrvoStore {
namespace {

using OrvoUI::Model::FolderScope;
using OrvoUI::Model::SearchDateRange;
using OrvoUI::Model::SearchFilters;
using test::LibraryBuilder;
using test::MeetingRow;

// Quoting makes FTS5 read each piece as plain text, so operators such as OR and NEAR( lose their
// meaning. The star stands outside the last pair of quotes, because inside them it would be text
// and no longer ask for a prefix.
TEST(SearchPieces, FtsQueryQuotesEveryPieceAndPrefixesTheLast) {
    // Pieces end at any blank, tabs and newlines included, and a piece without a letter or digit
    // is dropped. The fourth text splits into a lone quote, OR, NEAR( and a lone star, of which
    // the middle two stay. A quote inside a piece is doubled, so ab"cd becomes "ab""cd". When no
    // piece is left the result is nullopt, not an empty expression.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"budget review Q3", R"("budget" "review" "Q3" *)"},
        {"  plan\n", R"("plan" *)"},
        {"ab\"cd", R"("ab""cd" *)"},
        {"\" OR NEAR( *", R"("OR" "NEAR(" *)"},
        {"-- !! ...", std::nullopt},
        {"50%", R"("50%" *)"},
        {"", std::nullopt},
        {"ngân\tsách", R"("ngân" "sách" *)"},
    };
    for (const auto& [text, expression] : cases)
        EXPECT_EQ(OrvoStore::ftsQuery(text), expression) << text;
}

// A piece said again finds no other line, so its phrase comes once; the
// last piece stays the prefix. Only the first 32 different pieces count.
TEST(SearchPieces, FtsQueryTakesEachPieceOnceAndAtMost32) {
    // Both words31 and first32 hold w1 to w31, the first as typed and the second as quoted
    // phrases. The expected texts below add the 32nd piece themselves, because what comes last
    // carries the star.
    std::string many, words31, first32;
    for (int i = 1; i <= 40; ++i) {
        const std::string word = "w" + std::to_string(i);
        many += word + " ";
        if (i < 32) words31 += word + " ";
        if (i < 32) first32 += "\"" + word + "\" ";
    }
    std::string pasted;
    // Eight hundred copies of one word stand for a pasted page. Without the rule that a piece
    // counts once, the expression would carry 800 phrases; with it, two remain: the whole word and
    // its prefix form.
    for (int i = 0; i < 800; ++i) pasted += "ananba ";
    // A repeated last piece appears twice because a whole word and a prefix are different
    // conditions. Pieces are compared by exact spelling, so Plan and plan both stay. Reading ends
    // at the 33rd different piece: in the last case w33 is that piece, so the w1 before it becomes
    // the prefix, although w1 was already taken as a phrase. In the case before it, w33 ends the
    // reading long before the closing w1 is reached.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"plan plan plan", R"("plan" "plan" *)"},
        {"a b a b", R"("a" "b" "b" *)"},
        {"plan budget plan", R"("plan" "budget" "plan" *)"},
        {"Plan plan", R"("Plan" "plan" *)"},
        {"plan -- plan !!", R"("plan" "plan" *)"},
        {pasted, R"("ananba" "ananba" *)"},
        {many, first32 + R"("w32" *)"},
        {many + "w1", first32 + R"("w32" *)"},
        {words31 + "w32 w1 w33", first32 + R"("w32" "w1" *)"},
    };
    for (const auto& [text, expression] : cases)
        EXPECT_EQ(OrvoStore::ftsQuery(text), expression) << text.substr(0, 80);
}

// The backslash is the escape character the LIKE statements name in their ESCAPE clause, so it
// must be escaped itself, as % and _ are. In the C++ literals each one is written twice: the first
// pattern is really %50\%%, where only the outer percent signs are wildcards.
TEST(SearchPieces, LikePatternEscapesWildcardsAndBackslash) {
    EXPECT_EQ(OrvoStore::likePattern("50%"), "%50\\%%");
    EXPECT_EQ(OrvoStore::likePattern("a_b\\c"), "%a\\_b\\\\c%");
    // An empty text gives a pattern that matches any text, so a blank query has to be handled
    // before a pattern is built from it.
    EXPECT_EQ(OrvoStore::likePattern(""), "%%");
}

// In the marked text \x01 opens a match and \x02 closes it. The snippet is split into the text
// before the first match, the match, and all that follows; the marks themselves never reach the
// result.
TEST(SearchPieces, SnippetHighlightsOnlyTheFirstMatch) {
    struct Case {
        std::string marked;
        Snippet snippet;
    };
    // Later matches lose their marks but keep their words, a closing mark without an opening one
    // is dropped, and a match left open runs to the end. Some literals are cut in two after \x01
    // because a hex escape takes in every hex digit that follows: written in one piece, \x01budget
    // would swallow the b.
    const std::vector<Case> cases = {
        {"plain text", {"plain text", "", ""}},
        {"stray \x02mark", {"stray mark", "", ""}},
        {"…the \x01"
         "budget\x02 and \x01"
         "budget\x02 again…",
         {"…the ", "budget", " and budget again…"}},
        {"\x01open to the end", {"", "open to the end", ""}},
        {"a \x01"
         "b\x02",
         {"a ", "b", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(OrvoStore::snippet(c.marked), c.snippet) << c.marked;
}

// A small library with known answers for the word "budget": four transcript lines, four current
// summary items, two action items that are not rejected, and two meetings, one through a tag and
// one through its short title. Tests rely on these counts, so a row added here that holds the word
// changes several expectations at once.
class Search : public test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // A fixed time keeps the week and month filters stable. The meetings lie 1, 20, 40, 60 and
        // 61 days before it, so a week takes in only the first and a month the first two.
        clock = 1'750'000'000;  // the store's now
        const double day = 86400;
        LibraryBuilder b(*store);
        b.folder("f1");
        b.meeting({"m-new", "Weekly Café sync", clock - 1 * day, "cloud", "f1"});
        // After the start time come privacy, folder, short title, tags as JSON text, and template.
        // This meeting has "budget" only in a tag and is the only one here with the template
        // Retro.
        b.meeting({"m-old", "Planning review", clock - 20 * day, "local", std::nullopt, "",
                   R"(["budget-2025","Ops"])", "Retro"});
        b.meeting({"m-short", "Standup", clock - 40 * day, "local", std::nullopt, "Budget chat"});
        b.meeting({"m-50", "50% off plan", clock - 60 * day});
        // Sits next to "50% off plan" to show that a percent sign is searched for as text: were it
        // a wildcard, the query 50% would find this title too.
        b.meeting({"m-ways", "50 ways", clock - 61 * day});
        b.lines("m-new",
                {"we need the q3 planning doc", "q3 numbers look fine", "the budget is tight",
                 "say foo\"bar twice"},
                "s1");
        // The first line repeats one of m-new word for word, so the two tie in rank and the order
        // must come from the start time. The speaker key is a person's id here, not a label such
        // as s1.
        b.lines("m-old", {"the budget is tight", "another budget line"}, "p-linh");
        b.lines("m-short", {"budget budget", "ngân sách quý ba"}, "s2");
        store->write([&](Connection& c) {
            // The speakers cover three cases: a key linked to a person, a key with only a typed
            // name, and a key that is itself a person's id. Version 1 of m-new's summary is no
            // longer current but holds the word "budget", so a search that forgot the version
            // would count five items. The current items go in out of reading order, and a3 is a
            // rejected suggestion.
            c.execute(
                "INSERT INTO people (id, name, initials, created_at, updated_at) VALUES "
                "('p-linh', 'Linh Tran', 'LT', 1, 1), ('p-minh', 'Minh Vo', 'MV', 1, 1);"
                "INSERT INTO meeting_speakers VALUES ('m-new', 's1', 'p-minh', NULL);"
                "INSERT INTO meeting_speakers VALUES ('m-short', 's2', NULL, 'Guest');"
                "INSERT INTO meeting_speakers VALUES ('m-old', 'p-linh', NULL, NULL);"
                "INSERT INTO meeting_participants VALUES ('m-new', 'p-minh', 0);"
                "INSERT INTO summaries (id, meeting_id, version, template, created_at, is_current) "
                "VALUES (1, 'm-new', 1, 'General', 1, 0), (2, 'm-new', 2, 'General', 2, 1), "
                "(3, 'm-old', 1, 'Retro', 1, 1);"
                "INSERT INTO summary_items (summary_id, section_index, section_title, item_index, "
                "number, priority, text) VALUES "
                "(1, 0, 'Old', 0, NULL, NULL, 'budget from the old version'),"
                "(2, 1, 'Risks', 0, '2', 'High', 'budget overrun'),"
                "(2, 0, 'Decisions', 1, NULL, NULL, 'budget overrun'),"
                "(2, 0, 'Decisions', 0, '1', NULL, 'budget overrun'),"
                "(3, 0, 'Notes', 0, NULL, NULL, 'budget overrun');"
                "INSERT INTO action_items (id, meeting_id, task, owner_id, suggestion, position, "
                "created_at, updated_at) VALUES "
                "('a1', 'm-new', 'Draft the Budget memo', 'p-minh', 'none', 1, 1, 1),"
                "('a2', 'm-old', 'Review budget', 'p-linh', 'none', 0, 1, 1),"
                "('a3', 'm-short', 'Budget idea', NULL, 'rejected', 2, 1, 1);");
        });
    }

    SearchResults run(const std::string& q, SearchFilters f = {}, std::int64_t limit = 20) {
        return store->search(q, f, limit);
    }

    static std::vector<std::string> meetingIDs(const SearchResults& r) {
        std::vector<std::string> out;
        for (const auto& m : r.meetings) out.push_back(m.meetingID);
        return out;
    }
    // Line ids count from L0 within a meeting, so only the pair of meeting and line names a hit.
    static std::vector<std::string> lineKeys(const SearchResults& r) {
        std::vector<std::string> out;
        for (const auto& t : r.transcript) out.push_back(t.meetingID + "/" + t.lineID);
        return out;
    }
    static std::vector<std::string> itemIDs(const SearchResults& r) {
        std::vector<std::string> out;
        for (const auto& a : r.actionItems) out.push_back(a.itemID);
        return out;
    }
};

// Lines go through FTS5, which needs every piece somewhere in the line, while titles need the
// whole query as one run of text. That is why "Q3 plan" finds the line with "q3 planning" but no
// meeting.
TEST_F(Search, QueriesByTable) {
    struct Case {
        std::string query;
        std::vector<std::string> lines;
        std::vector<std::string> meetings;
    };
    // The second line of m-new also has q3 but no word that begins with plan, so it stays out.
    // Case and diacritics don't count on either side: "ngan sach" finds "ngân sách", and both
    // "cafe" and "CAFÉ" find "Café".
    const std::vector<Case> cases = {
        {"Q3 plan", {"m-new/L0"}, {}},     {"50%", {}, {"m-50"}},   {"foo\"bar", {"m-new/L3"}, {}},
        {"ngan sach", {"m-short/L1"}, {}}, {"cafe", {}, {"m-new"}}, {"CAFÉ", {}, {"m-new"}},
    };
    for (const auto& c : cases) {
        const auto r = run(c.query);
        EXPECT_EQ(lineKeys(r), c.lines) << c.query;
        EXPECT_EQ(meetingIDs(r), c.meetings) << c.query;
        // The result carries the query as it was typed, so it can be matched to the text that
        // asked for it.
        EXPECT_EQ(r.query, c.query);
    }
}

TEST_F(Search, MeetingSnippetsFromTitleTagOrShortTitle) {
    auto r = run("cafe");
    ASSERT_EQ(r.meetings.size(), 1u);
    // The match is found in folded text but cut from the title as written, so the highlight keeps
    // its accent and capital.
    EXPECT_EQ(r.meetings[0].snippet, (Snippet{"Weekly ", "Café", " sync"}));

    // The blanks around the word are trimmed before matching. m-old comes first because it started
    // 20 days ago and m-short 40.
    r = run(" budget ");
    EXPECT_EQ(meetingIDs(r), (std::vector<std::string>{"m-old", "m-short"}));
    // When the title itself does not match, it is shown whole and the matching tag follows as the
    // highlight, the full tag and not just the part that was typed.
    EXPECT_EQ(r.meetings[0].snippet, (Snippet{"Planning review \u00b7 #", "budget-2025", ""}));
    EXPECT_EQ(r.meetings[1].snippet, (Snippet{"Standup \u00b7 #", "budget", ""}))
        << "found through the short title: the trimmed query stands in";
    // Tags are matched by their text, not their JSON spelling.
    EXPECT_TRUE(run("2025\",\"Ops").meetings.empty());
}

TEST_F(Search, TranscriptHitsNamesRanksAndTies) {
    const auto r = run("budget");
    // The four are L2 of m-new, both lines of m-old and the first line of m-short, which counts
    // once although it says the word twice.
    EXPECT_EQ(r.transcriptCount, 4);
    // Equal bm25 (same text): newest meeting first; within a meeting by seq.
    const auto keys = lineKeys(r);
    const auto newTight = std::find(keys.begin(), keys.end(), "m-new/L2");
    const auto oldTight = std::find(keys.begin(), keys.end(), "m-old/L0");
    ASSERT_NE(newTight, keys.end());
    ASSERT_NE(oldTight, keys.end());
    EXPECT_LT(newTight, oldTight);
    // FTS5's bm25 gives better matches smaller numbers, so ranks that never fall from one hit to
    // the next mean best first.
    for (std::size_t i = 1; i < r.transcript.size(); ++i)
        EXPECT_LE(r.transcript[i - 1].rank, r.transcript[i].rank);

    std::map<std::string, std::pair<std::string, std::string>> speakers;
    // Each meeting in this library has a single speaker key, so it does no harm that a later line
    // overwrites the entry of an earlier one.
    for (const auto& t : r.transcript) speakers[t.meetingID] = {t.speakerID, t.speakerName};
    EXPECT_EQ(speakers["m-new"], std::make_pair(std::string("p-minh"), std::string("Minh Vo")));
    EXPECT_EQ(speakers["m-old"], std::make_pair(std::string("p-linh"), std::string("Linh Tran")));
    // Without a linked person the speaker's id stays the key of the line, and the name typed for
    // that key is shown.
    EXPECT_EQ(speakers["m-short"], std::make_pair(std::string("s2"), std::string("Guest")));

    for (const auto& t : r.transcript) {
        if (t.meetingID == "m-new") {
            EXPECT_EQ(t.snippet, (Snippet{"the ", "budget", " is tight"}));
        }
    }

    // The limit cuts each list but not the counts, which still tell how many hits there are in
    // all.
    const auto limited = run("budget", {}, 2);
    EXPECT_EQ(limited.transcript.size(), 2u);
    EXPECT_EQ(limited.transcriptCount, 4);
    EXPECT_EQ(limited.summaryCount, 4);
    EXPECT_EQ(limited.summaries.size(), 2u);
    // SQLite reads a negative LIMIT as no limit, so a value passed straight into the statement
    // would list everything instead of nothing.
    EXPECT_TRUE(run("budget", {}, -1).isEmpty()) << "a negative limit lists nothing";
}

// With no person and no typed name, the number in a key such as s3 or speaker-12 makes the name. A
// key of another shape is shown as it is.
TEST_F(Search, PlaceholderNamesForUnknownSpeakers) {
    LibraryBuilder b(*store);
    b.meeting({"m-x", "Other", 1});
    b.lines("m-x", {"zebra one"}, "s3");
    b.lines("m-x", {"zebra two"}, "speaker-12");
    b.lines("m-x", {"zebra three"}, "guest key");
    std::vector<std::string> names;
    for (const auto& t : run("zebra").transcript) names.push_back(t.speakerName);
    // Sorted because only the names matter here. The order is by character, so "Speaker 12" comes
    // before "Speaker 3" and capitals before small letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Speaker 12", "Speaker 3", "guest key"}));
}

TEST_F(Search, SummaryItemsOfCurrentVersionsOnly) {
    const auto r = run("budget");
    std::vector<std::string> order;
    // The version is part of each key, so an item from m-new's first summary would show up as
    // m-new/1. A dash stands for an item without a number.
    for (const auto& s : r.summaries)
        order.push_back(s.meetingID + "/" + std::to_string(s.version) + "/" + s.sectionTitle + "/" +
                        s.number.value_or("-"));
    // Same text, same bm25: newest meeting first, then section and item.
    EXPECT_EQ(order, (std::vector<std::string>{"m-new/2/Decisions/1", "m-new/2/Decisions/-",
                                               "m-new/2/Risks/2", "m-old/1/Notes/-"}));
    EXPECT_EQ(r.summaries[2].priority, std::optional<std::string>("High"));
    EXPECT_EQ(r.summaries[0].priority, std::nullopt);
    EXPECT_EQ(r.summaryCount, 4);
}

// Each statement on a full-text index sets up its match again, which for a
// prefix merges the doclists of every term it covers: the summaries' index
// is passed over to rank and count, then for the snippets, and no more (the
// items of earlier versions are taken away without another pass); a title
// index without a candidate for the pattern is not asked again for rows.
TEST_F(Search, IndexPassesOfAnUnfilteredSearch) {
    std::map<std::string, int> passes;
    // The callback gets the SQL of each statement the store's reads start, which lets the test
    // count passes over an index by looking for its MATCH clause.
    store->traceReads([&](std::string_view sql) {
        for (const char* index : {"summary_fts MATCH", "meetings_trigrams MATCH"})
            if (sql.find(index) != std::string_view::npos) ++passes[index];
    });
    const auto budget = run("budget");
    EXPECT_EQ(budget.summaryCount, 4);
    EXPECT_EQ(passes["summary_fts MATCH"], 2);
    // The first search also asked the title index, as "budget" has titles and tags to find. Its
    // passes must go before the next search is counted.
    passes.clear();
    const auto overrun = run("overrun");
    // The callback holds a reference to a local map, so it is taken off before the test ends and
    // the map is gone.
    store->traceReads({});
    EXPECT_TRUE(overrun.meetings.empty());
    EXPECT_EQ(overrun.summaryCount, 4);
    // No title, short title or tag holds "overrun", so the one pass that looks for candidates
    // comes back empty and no second one follows.
    EXPECT_EQ(passes["meetings_trigrams MATCH"], 1);
}

// Titles and tasks are narrowed through their index by the query's first
// 64 characters, and the pattern decides the rest: a pasted page reads the
// index as its first line does.
TEST_F(Search, ALongQueryNarrowsTitlesAndTasksByItsStart) {
    // The unit is 33 characters long, so two of them make 66 and already pass the 64 that narrow
    // the index. Wanted and near texts agree for 83 characters and part only at "review" and
    // "overview", so the index alone lets both through.
    const std::string unit = "quarterly budget review and plan ";
    const std::string wanted = unit + unit + "quarterly budget review";
    LibraryBuilder(*store).meeting({"m-long", wanted, clock - 2 * 86400});
    // This one is newer than the wanted meeting, so it would be listed first if the full pattern
    // did not rule it out.
    LibraryBuilder(*store).meeting({"m-near", unit + unit + "quarterly budget overview", clock});
    store->write([&](Connection& c) {
        // The task begins with other words, so the match has to be found inside the text and not
        // only at its start.
        c.run(
            "INSERT INTO action_items (id, meeting_id, task, position, created_at, "
            "updated_at) VALUES ('a-long', 'm-long', ?, 3, 1, 1), ('a-near', 'm-near', ?, 4, "
            "1, 1)",
            {"Send the " + wanted, "Send the " + unit + unit + "quarterly budget overview"});
    });
    const auto found = run(wanted);
    EXPECT_EQ(meetingIDs(found), (std::vector<std::string>{"m-long"}));
    EXPECT_EQ(itemIDs(found), (std::vector<std::string>{"a-long"}));

    // Every trigram of the page is in both indexes, though not the page.
    const std::string twice = "ananba quarterly plan ananba quarterly plan";
    // The phrase stands twice in the row so that the trigrams across the seam, such as "n a"
    // between "plan" and "ananba", are indexed too. The row has 43 characters, fewer than either
    // query below, so no pattern can match it although the index offers it as a candidate.
    LibraryBuilder(*store).meeting({"m-page", twice, clock - 3 * 86400});
    store->write([&](Connection& c) {
        c.run(
            "INSERT INTO action_items (id, meeting_id, task, position, created_at, "
            "updated_at) VALUES ('a-page', 'm-page', ?, 5, 1, 1)",
            {twice});
    });
    int reads = 0;
    store->traceReads([&](std::string_view sql) {
        if (sql.find("trigrams") != std::string_view::npos) ++reads;
    });
    // Sets the counter back, runs one search that must find no title and no task, and returns how
    // many statements named a trigram index.
    auto readsFor = [&](const std::string& q) {
        reads = 0;
        const auto r = run(q);
        EXPECT_TRUE(r.meetings.empty() && r.actionItems.empty()) << q.substr(0, 80);
        return reads;
    };
    std::string page;
    while (page.size() < 4000) page += "ananba quarterly plan ";
    // The first 64 characters are two rounds of 22 and 20 more. The whole page runs past 4000
    // characters and must cost the same number of statements, because only those first 64 are
    // looked up.
    const int start = readsFor(page.substr(0, 64));
    EXPECT_GT(start, 0);
    // Equal counts alone would also hold if neither query touched the index, which is why the
    // check before this one asks for more than zero.
    EXPECT_EQ(readsFor(page), start);
    store->traceReads({});
}

// A search asked to stop ends inside the statement it is in: none of its
// later statements starts, only the read's COMMIT, and the reader serves the
// next search as ever. One asked before it starts reads nothing.
TEST_F(Search, AStoppedSearchEndsInTheStatementItIsIn) {
    std::vector<std::string> texts;
    // Many matching lines of two lengths give the ranking real work. With the four lines of the
    // fixture they make the 3004 counted at the end.
    for (int i = 0; i < 3000; ++i)
        texts.push_back("budget line " + std::to_string(i) + (i % 3 ? " again" : ""));
    LibraryBuilder(*store).meeting({"m-many", "Many lines", clock}).lines("m-many", texts);
    std::stop_source stop;
    std::vector<std::string> afterStop;
    // The check for a stop comes before the request, so the statement that sets off the stop is
    // not listed itself, only those that start after it. The trace sees a statement as it starts,
    // so the stop arrives while the transcript statement has yet to do its work.
    store->traceReads([&](std::string_view sql) {
        // Statements FTS5 runs for its own tables name them with their schema.
        if (stop.stop_requested() && sql.find("'main'.") == std::string_view::npos)
            afterStop.emplace_back(sql);
        if (sql.find("FROM transcript_fts f") != std::string_view::npos) stop.request_stop();
    });
    // The overload with a stop token returns an optional: no value means the search was stopped,
    // which differs from a search that ran and found nothing.
    const auto stopped = store->search("budget", {}, 20, stop.get_token());
    EXPECT_FALSE(stopped);
    // The COMMIT matters: without it the reader would stay inside its transaction and hold on to
    // an old state of the library.
    EXPECT_EQ(afterStop, (std::vector<std::string>{"COMMIT"}));

    afterStop.clear();
    store->traceReads([&](std::string_view sql) { afterStop.emplace_back(sql); });
    // The token comes from a source already asked to stop, so not even a BEGIN may show up in the
    // trace.
    EXPECT_FALSE(store->search("budget", {}, 20, stop.get_token()));
    EXPECT_TRUE(afterStop.empty());
    store->traceReads({});
    // A new source has no stop requested, so this search runs to its end on the reader the stopped
    // one used.
    const auto next = store->search("budget", {}, 20, std::stop_source().get_token());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->transcriptCount, 3004);
    EXPECT_EQ(next->transcript.size(), 20u);
}

// The background search reads on a connection of its own: in the middle of
// its statements the reader is free for another read (here on the same
// thread, which on a shared connection would stop the process), and the
// search still sees the one state it started with.
TEST_F(Search, ABackgroundSearchLeavesTheReaderFree) {
    std::optional<std::int64_t> linesMeanwhile;
    store->traceReads([&](std::string_view sql) {
        // Runs its body once. The read below is traced as well and calls back into this function,
        // where its SQL has no transcript_fts and returns here.
        if (linesMeanwhile || sql.find("FROM transcript_fts f") == std::string_view::npos) return;
        // Counted before the write that follows, so it gives the fixture's eight lines: four of
        // m-new and two each of m-old and m-short.
        linesMeanwhile = store->read(
            [](Connection& c) { return c.scalarInt("SELECT count(*) FROM transcript_lines"); });
        // A write that commits in the middle of the search. Its line holds "budget", so it would
        // raise the count to five if later statements of the search saw it.
        LibraryBuilder(*store).meeting({"m-late", "Late", clock}).lines("m-late", {"budget late"});
    });
    const auto found = store->search("budget", {}, 20, std::stop_source().get_token());
    store->traceReads({});
    EXPECT_EQ(linesMeanwhile, 8);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->transcriptCount, 4) << "the line written meanwhile is not in this search";
    // A search started after the write sees the new line, which shows that it was committed and
    // only hidden from the earlier one.
    EXPECT_EQ(run("budget").transcriptCount, 5);
}

TEST_F(Search, ActionItemsSkipRejectedSuggestions) {
    const auto r = run("budget");
    // Tasks are ordered by position and not by rank or date: a2 has position 0 and a1 position 1.
    EXPECT_EQ(itemIDs(r), (std::vector<std::string>{"a2", "a1"}));
    EXPECT_EQ(r.actionItems[1].snippet, (Snippet{"Draft the ", "Budget", " memo"}));
    SearchFilters withItems;
    withItems.hasActionItems = true;
    // A blank query with a filter lists meetings. m-short is missing because its one item is a
    // rejected suggestion, which does not count as having items.
    EXPECT_EQ(meetingIDs(run("", withItems)), (std::vector<std::string>{"m-new", "m-old"}));
}

// Titles, tags and tasks are found through an index of their trigrams; after
// every kind of edit the search finds what a scan of the rows finds, in the
// same order, for patterns long enough for the index and shorter ones.
TEST_F(Search, TitleAndTaskIndexFollowsEveryEdit) {
    // The answer without any index. Titles are compared in their folded form, tasks as they stand,
    // so a task is found without regard to case for ASCII letters only. Both lists break ties by
    // rowid, which the search must do too for the lists to be equal.
    auto scanned = [&](const std::string& q, std::int64_t limit) {
        const std::string pattern = OrvoStore::likePattern(std::string(search_text::trimmed(q)));
        std::pair<std::vector<std::string>, std::vector<std::string>> found;
        store->read([&](Connection& c) {
            c.forEachRow(
                "SELECT id FROM meetings WHERE search_folded LIKE orvo_fold(?) ESCAPE '\\' "
                "ORDER BY started_at DESC, rowid LIMIT ?",
                {pattern, limit}, [&](const Row& row) { found.first.push_back(row.text(0)); });
            c.forEachRow(
                "SELECT id FROM action_items WHERE task LIKE ? ESCAPE '\\' AND suggestion <> "
                "'rejected' ORDER BY position, rowid LIMIT ?",
                {pattern, limit}, [&](const Row& row) { found.second.push_back(row.text(0)); });
        });
        return found;
    };
    // The edits build on each other, so each step is checked on the library the earlier ones left.
    // The upsert goes through the update branch because a1 exists, the starred edit changes no
    // searched text, and the new meeting starts exactly when m-50 does, so the two tie on date.
    const std::vector<std::pair<std::string, std::string>> edits = {
        {"as built", ""},
        {"a title", "UPDATE meetings SET title = 'Budget offsite' WHERE id = 'm-ways'"},
        {"tags", "UPDATE meetings SET tags = '[\"Memo\", \"Café\"]' WHERE id = 'm-50'"},
        {"a short title", "UPDATE meetings SET short_title = 'Plan ops' WHERE id = 'm-new'"},
        {"an untracked column", "UPDATE meetings SET starred = 1 WHERE id = 'm-old'"},
        {"a task", "UPDATE action_items SET task = 'Plan the offsite' WHERE id = 'a2'"},
        {"an upserted task",
         "INSERT INTO action_items (id, meeting_id, task, position, created_at, updated_at) "
         "VALUES ('a1', 'm-new', 'Budget memo, final', 1, 1, 1) ON CONFLICT(id) DO UPDATE SET "
         "task = excluded.task"},
        {"a new meeting and item",
         "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES "
         "('m-tie', 'Budget tie', 1750000000 - 60 * 86400, 1, 1);"
         "INSERT INTO action_items (id, meeting_id, task, position, created_at, updated_at) "
         "VALUES ('a4', 'm-tie', 'BUDGET tie item', 1, 1, 1)"},
        {"a deleted meeting", "DELETE FROM meetings WHERE id = 'm-old'"},
        {"a deleted item", "DELETE FROM action_items WHERE id = 'a3'"},
    };
    // The index works on three characters, so "ab" and "e" need another way to their hits. "zzq"
    // is long enough but found nowhere.
    const std::vector<std::string> queries = {"budget", "BUD", "cafe", "Café", "plan", "50%",
                                              "memo",   "ops", "tie",  "ab",   "zzq",  "e"};
    std::size_t found = 0;
    for (const auto& [edit, sql] : edits) {
        if (!sql.empty()) store->write([&](Connection& c) { c.execute(sql); });
        for (const auto& q : queries) {
            // A limit of 1 shows whether the first hit is the right one even when others tie with
            // it; 20 shows the whole list.
            for (const std::int64_t limit : {1, 20}) {
                const auto r = run(q, {}, limit);
                const auto [meetings, items] = scanned(q, limit);
                EXPECT_EQ(meetingIDs(r), meetings) << "after " << edit << ": " << q;
                EXPECT_EQ(itemIDs(r), items) << "after " << edit << ": " << q;
                found += meetings.size() + items.size();
            }
        }
    }
    // Two empty lists are equal as well, so the sum makes sure the comparisons had something to
    // compare.
    EXPECT_GT(found, 100u);
}

// The person means something else in each group: the speaker for lines, the owner for action
// items, and someone who took part for meetings and their summaries.
TEST_F(Search, PersonFilterActsOnEveryGroup) {
    SearchFilters f;
    f.personID = "p-minh";
    auto r = run("budget", f);
    // L2 was said by s1, the key the fixture links to p-minh in this meeting. The link belongs to
    // the meeting, so the same key elsewhere would not count.
    EXPECT_EQ(lineKeys(r), std::vector<std::string>{"m-new/L2"});
    EXPECT_EQ(r.transcriptCount, 1);
    EXPECT_EQ(itemIDs(r), std::vector<std::string>{"a1"});
    EXPECT_EQ(r.summaryCount, 3) << "summaries of the meetings the person took part in";
    // A speaker key equal to the person id counts as that person.
    f.personID = "p-linh";
    r = run("budget", f);
    auto keys = lineKeys(r);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"m-old/L0", "m-old/L1"}));
    // The fixture writes no participant row for p-linh, so this meeting passes through her speaker
    // key alone.
    EXPECT_EQ(meetingIDs(r), std::vector<std::string>{"m-old"});
    EXPECT_EQ(itemIDs(r), std::vector<std::string>{"a2"});
}

TEST_F(Search, FiltersAndBlankQueries) {
    EXPECT_EQ(run("   ").meetings.size(), 0u);
    // A blank query without a filter returns nothing instead of the whole library.
    EXPECT_TRUE(run("").isEmpty());

    SearchFilters unfiled;
    unfiled.folder = FolderScope::unfiled();
    auto r = run("  ", unfiled);
    // With a filter the blank query lists the meetings that pass, newest first. Only m-new lies in
    // a folder, so the other four are left.
    EXPECT_EQ(meetingIDs(r), (std::vector<std::string>{"m-old", "m-short", "m-50", "m-ways"}));
    EXPECT_EQ(r.meetings[0].snippet, (Snippet{"Planning review", "", ""}));
    EXPECT_TRUE(r.transcript.empty());
    EXPECT_EQ(r.transcriptCount, 0);
    // Not blank, yet without a letter or digit, so it does not fall back to listing the filtered
    // meetings as a blank query does.
    EXPECT_TRUE(run("?!", unfiled).isEmpty()) << "punctuation only reads nothing";

    SearchFilters week;
    week.dateRange = SearchDateRange::week;
    EXPECT_EQ(meetingIDs(run("", week)), std::vector<std::string>{"m-new"});
    SearchFilters month;
    month.dateRange = SearchDateRange::month;
    EXPECT_EQ(lineKeys(run("tight", month)), (std::vector<std::string>{"m-new/L2", "m-old/L0"}));

    SearchFilters retro;
    retro.template_ = "Retro";
    EXPECT_EQ(meetingIDs(run("", retro)), std::vector<std::string>{"m-old"});
    SearchFilters folder;
    folder.folder = FolderScope::folder("f1");
    EXPECT_EQ(lineKeys(run("tight", folder)), std::vector<std::string>{"m-new/L2"});
}

// Unfiltered searches find their lines and summary items by FTS5's ranking
// first, and action items without the join; with a filter that every
// meeting passes they take the joined statements. Both must give the same hits in the same order,
// also when far more hits tie at the limit than are ranked at first, and the same counts.
class SearchRanking : public test::StoreTest {};

TEST_F(SearchRanking, UnfilteredLinesEqualTheJoinedStatement) {
    LibraryBuilder b(*store);
    for (int i = 0; i < 90; ++i) {
        const std::string id = "m" + std::to_string(i);
        // Start times out of step with insertion, two meetings per start.
        b.meeting({id, "Meeting " + id, 1e9 + (i * 37 % 45) * 60.0});
        // The two equal lines in each of 90 meetings make 180 hits of the same rank, more than
        // most of the limits below, so the cut falls among ties. "budget" finds 251 lines in all:
        // these 180, then 30, 23 and 18 from the conditions that follow, the last group only
        // because "budgeting" begins with it.
        std::vector<std::string> texts = {"budget note", "budget note", "plan"};
        if (i % 3 == 0) texts.push_back("budget budget plan");
        if (i % 4 == 0) texts.push_back("the plan for the budget of the next quarter");
        if (i % 5 == 0) texts.push_back("budgeting is planning");
        b.lines(id, texts, i % 2 ? "s1" : "me");
    }
    store->write([](Connection& c) {
        // Summaries: every third meeting has an earlier version that is no
        // longer current; items tie across meetings, sections and positions.
        for (int i = 0; i < 90; ++i) {
            const std::string id = "m" + std::to_string(i);
            // Meetings whose number divides by three get versions 1 and 2, with only the second
            // current; the others get one, which is current. The same expression sets the loop's
            // end and the flag, so the two have to change together.
            for (int version = 1; version <= (i % 3 ? 1 : 2); ++version) {
                c.run(
                    "INSERT INTO summaries (meeting_id, version, template, created_at, "
                    "is_current) VALUES (?, ?, 'General', 1, ?)",
                    {id, std::int64_t{version}, std::int64_t{version == (i % 3 ? 1 : 2)}});
                const auto summary = c.lastInsertRowID();
                // Items 0 and 1 go into section 1, items 2 and 3 into section 0. The order of
                // insertion is thus the reverse of the section order, and a tie broken by rowid
                // would show.
                for (int item = 0; item < 4; ++item)
                    c.run(
                        "INSERT INTO summary_items (summary_id, section_index, section_title, "
                        "item_index, text) VALUES (?, ?, 'Notes', ?, ?)",
                        {summary, std::int64_t{1 - item / 2}, std::int64_t{item % 2},
                         std::string(item == 3 ? "plan the budget" : "budget item")});
            }
            // Action items tie on their positions; every seventh is rejected.
            for (int a = 0; a < 2; ++a)
                c.run(
                    "INSERT INTO action_items (id, meeting_id, task, suggestion, position, "
                    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, 1)",
                    {id + "-a" + std::to_string(a), id,
                     std::string(a ? "Plan the budget" : "budget review"),
                     std::string(i % 7 ? "none" : "rejected"), std::int64_t{(i + a) % 3}});
        }
        // Only m1 and m3 get names for s1, one through a person and one typed. The other lines
        // take the fallback, so the comparison covers all three ways to a speaker's name.
        c.execute(
            "INSERT INTO people (id, name, initials, created_at, updated_at) VALUES "
            "('p1', 'Pat One', 'PO', 1, 1);"
            "INSERT INTO meeting_speakers VALUES ('m1', 's1', 'p1', NULL);"
            "INSERT INTO meeting_speakers VALUES ('m3', 's1', NULL, 'Guest');");
    });
    SearchFilters everyMeeting;
    // Every meeting here has this template, so the filter removes nothing. It is there only to
    // send the search down the joined route.
    everyMeeting.template_ = "General";
    auto keys = [](const SearchResults& r) {
        std::vector<std::string> out;
        for (const auto& t : r.transcript) out.push_back(t.meetingID + "/" + t.lineID);
        return out;
    };
    for (const std::string query : {"budget", "bud", "budget plan", "plan", "quarter", "zzz"}) {
        for (const std::int64_t limit : {1, 3, 20, 70, 200, 1000}) {
            const auto fast = store->search(query, {}, limit);
            const auto joined = store->search(query, everyMeeting, limit);
            // Compares plain lists of ids first, because a failure then prints where the order
            // differs. The EXPECT_TRUE after it compares whole hits but would only report false.
            EXPECT_EQ(keys(fast), keys(joined)) << query << ", limit " << limit;
            EXPECT_TRUE(fast.transcript == joined.transcript) << query << ", limit " << limit;
            EXPECT_EQ(fast.transcriptCount, joined.transcriptCount) << query;
            EXPECT_TRUE(fast.summaries == joined.summaries) << query << ", limit " << limit;
            EXPECT_EQ(fast.summaryCount, joined.summaryCount) << query;
            EXPECT_TRUE(fast.actionItems == joined.actionItems) << query << ", limit " << limit;
            EXPECT_TRUE(fast.meetings == joined.meetings) << query << ", limit " << limit;
            // Two equal lists could both be too short. This ties the length to the count: for
            // "budget" a limit of 200 must give 200 lines and a limit of 1000 all 251.
            EXPECT_EQ(fast.transcript.size(),
                      std::min<std::size_t>(static_cast<std::size_t>(limit),
                                            static_cast<std::size_t>(joined.transcriptCount)));
        }
    }
}

// The best-ranked matches may all belong to rows the joins drop (items of
// earlier summary versions); the hits then come from further down.
TEST_F(SearchRanking, UnfilteredItemsBeyondDroppedBestMatches) {
    LibraryBuilder b(*store);
    b.meeting({"m1", "Meeting m1", 1e9});
    store->write([](Connection& c) {
        // Both versions hold 12 items with the word, and bm25 favours short texts, so the 12 best
        // of 24 matches all belong to version 1. A search that took the best matches up to the
        // limit and then dropped old versions would come back empty for a limit of 12.
        for (int version = 1; version <= 2; ++version) {
            c.run(
                "INSERT INTO summaries (meeting_id, version, template, created_at, is_current) "
                "VALUES ('m1', ?, 'General', 1, ?)",
                {std::int64_t{version}, std::int64_t{version == 2}});
            const auto summary = c.lastInsertRowID();
            // The earlier version's short items outrank every current one.
            for (int item = 0; item < 12; ++item)
                c.run(
                    "INSERT INTO summary_items (summary_id, section_index, section_title, "
                    "item_index, text) VALUES (?, 0, 'Notes', ?, ?)",
                    {summary, std::int64_t{item},
                     std::string(version == 1 ? "budget"
                                              : "the budget for the quarter, item " +
                                                    std::to_string(item))});
        }
    });
    SearchFilters everyMeeting;
    everyMeeting.template_ = "General";
    for (const std::int64_t limit : {1, 5, 12, 20}) {
        const auto fast = store->search("budget", {}, limit);
        const auto joined = store->search("budget", everyMeeting, limit);
        // Stops the test on a wrong length, which is the sign that the search did not look far
        // enough down the ranking.
        ASSERT_EQ(fast.summaries.size(), std::min<std::size_t>(static_cast<std::size_t>(limit), 12))
            << "limit " << limit;
        EXPECT_TRUE(fast.summaries == joined.summaries) << "limit " << limit;
        EXPECT_EQ(fast.summaryCount, 12);
        EXPECT_EQ(joined.summaryCount, 12);
    }
}

// Rows removed or rewritten after they were indexed: a deleted meeting's
// lines and summaries, an edited line, a summary no longer current. The
// unfiltered search ranks, counts and snippets what remains exactly as the
// joined statement does, and names no deleted meeting.
TEST_F(SearchRanking, UnfilteredSearchAfterDeletionsAndEdits) {
    LibraryBuilder b(*store);
    for (int i = 0; i < 24; ++i) {
        const std::string id = "m" + std::to_string(i);
        // Four meetings share each of the six start times, so equal lines also tie on date and the
        // last rule of the order decides.
        b.meeting({id, "Meeting " + id, 1e9 + (i % 6) * 60.0});
        b.lines(id, {"budget note", "the budget plan", "plan", "budget budget review"},
                i % 2 ? "s1" : "me");
    }
    store->write([](Connection& c) {
        for (int i = 0; i < 24; ++i) {
            // Leaves is_current out, so these summaries take the column's default. The count of 40
            // at the end shows that they start as current.
            c.run(
                "INSERT INTO summaries (meeting_id, version, template, created_at) VALUES (?, 1, "
                "'General', 1)",
                {"m" + std::to_string(i)});
            const auto summary = c.lastInsertRowID();
            for (int item = 0; item < 3; ++item)
                c.run(
                    "INSERT INTO summary_items (summary_id, section_index, section_title, "
                    "item_index, text) VALUES (?, 0, 'Notes', ?, ?)",
                    {summary, std::int64_t{item}, std::string(item ? "budget item" : "plan")});
        }
        // Plain SQL and not deleteMeeting, so the rows go by way of the tables themselves. The
        // line is edited in both of its text columns: the search text that is matched and the text
        // that is shown.
        c.execute(
            "DELETE FROM meetings WHERE id IN ('m5', 'm11', 'm17');"
            "UPDATE transcript_lines SET search_text = 'nothing here', text = 'nothing here' "
            "WHERE meeting_id = 'm2' AND line_id = 'L1';"
            "UPDATE summaries SET is_current = 0 WHERE meeting_id = 'm3';");
    });
    SearchFilters everyMeeting;
    everyMeeting.template_ = "General";
    for (const std::string query : {"budget", "plan", "budget plan", "bud", "review", "nothing"}) {
        for (const std::int64_t limit : {1, 7, 50}) {
            const auto fast = store->search(query, {}, limit);
            const auto joined = store->search(query, everyMeeting, limit);
            EXPECT_TRUE(fast.transcript == joined.transcript) << query << ", limit " << limit;
            EXPECT_TRUE(fast.summaries == joined.summaries) << query << ", limit " << limit;
            EXPECT_EQ(fast.transcriptCount, joined.transcriptCount) << query;
            EXPECT_EQ(fast.summaryCount, joined.summaryCount) << query;
            for (const auto& t : fast.transcript) {
                EXPECT_NE(t.meetingID, "m5");
                EXPECT_NE(t.meetingID, "m11");
                // The word "nothing" is what the edited line now says, so for that query the line
                // is the right answer. For the others it may no longer appear.
                if (query != "nothing") {
                    EXPECT_FALSE(t.meetingID == "m2" && t.lineID == "L1") << "an edited line";
                }
            }
            for (const auto& su : fast.summaries) EXPECT_NE(su.meetingID, "m3") << query;
        }
    }
    // 21 meetings left, one line of one of them no longer holds the word.
    EXPECT_EQ(store->search("budget", {}, 5).transcriptCount, 21 * 3 - 1);
    // Each meeting has two items with "budget" and one with only "plan". Of the 21 meetings left,
    // m3 has no current summary any more, which leaves 20.
    EXPECT_EQ(store->search("budget", {}, 5).summaryCount, 20 * 2);
    // The snippet comes from the new text, so at() both checks that there is a hit and reads the
    // edited words.
    EXPECT_EQ(store->search("nothing", {}, 5).transcript.at(0).snippet,
              (Snippet{"", "nothing", " here"}));
}

// Every full-text index passes FTS5's own check against its rows.
void expectIndexesAgree(Connection& c) {
    // FTS5 takes its commands as an insert into the column named after the table itself. That
    // needs a connection that may write, though no row is added, so callers run this inside
    // store->write.
    for (const char* index :
         {"transcript_fts", "summary_fts", "meetings_trigrams", "meetings_short_grams",
          "action_items_trigrams", "action_items_short_grams"})
        EXPECT_NO_THROW(c.run(std::string("INSERT INTO ") + index + " (" + index +
                              ") VALUES ('integrity-check')"))
            << index;
}

// A meeting deleted through the store leaves its rows in the full-text
// indexes for the upkeep to take out later. Before that, after a restart
// in between, and after it, no search shows or counts anything of it, and
// a line or item given one of its rowids meanwhile is found by its own
// words only.
TEST_F(SearchRanking, DeletedMeetingsAreGoneBeforeTheirIndexRowsAre) {
    // With no delay set the upkeep does not run on its own, so the index rows stay until
    // payIndexDebts is called and the state before it can be tested.
    store->setIndexUpkeepDelay(std::nullopt);
    LibraryBuilder b(*store);
    for (int i = 0; i < 8; ++i) {
        const std::string id = "m" + std::to_string(i);
        b.meeting({id, "Budget meeting " + id, 1e9 + i * 60.0});
        // "zebra crossing" and the task "Zebra budget" exist only in the meeting deleted below, so
        // any hit for zebra before m8 is added must come from a leftover index row.
        b.lines(id, {"budget note", "the budget plan", i == 7 ? "zebra crossing" : "plan"},
                i % 2 ? "s1" : "me");
        store->saveSummary(id, "General",
                           {{"Notes", {{.text = "budget item"}, {.text = "plan " + id}}}});
        store->write([&](Connection& c) {
            c.run(
                "INSERT INTO action_items (id, meeting_id, task, position, created_at, "
                "updated_at) VALUES (?, ?, ?, ?, 1, 1)",
                {id + "-a", id, std::string(i == 7 ? "Zebra budget" : "Budget review"),
                 std::int64_t{i}});
        });
    }
    // m2 leaves a gap in the middle and m7 frees the highest rowids, the ones new rows are given
    // next.
    const std::vector<std::string> gone = {"m2", "m7"};  // m7 holds the newest rowids
    for (const auto& id : gone) store->deleteMeeting(id);
    EXPECT_GT(store->indexDebts(), 0) << "the index rows wait for the upkeep";

    SearchFilters everyMeeting;
    everyMeeting.template_ = "General";
    std::int64_t zebras = 0;  // lines of meetings left
    // Checks the unfiltered search against the joined one, then looks for the deleted ids in all
    // four groups. The comparison alone would not do, since both routes could share the same
    // leftover. It reads zebras by reference, so the expected number can change between calls.
    const auto expectNoneOfTheDeleted = [&](const std::string& when) {
        // The lengths matter: "zeb" is just long enough for the trigram indexes, while "ze" is
        // answered by the index of short pieces.
        for (const std::string query : {"budget", "plan", "zebra", "bud", "zeb", "ze"}) {
            for (const std::int64_t limit : {1, 50}) {
                const auto fast = store->search(query, {}, limit);
                const auto joined = store->search(query, everyMeeting, limit);
                EXPECT_TRUE(fast.transcript == joined.transcript) << when << ": " << query;
                EXPECT_TRUE(fast.summaries == joined.summaries) << when << ": " << query;
                EXPECT_EQ(fast.transcriptCount, joined.transcriptCount) << when << ": " << query;
                EXPECT_EQ(fast.summaryCount, joined.summaryCount) << when << ": " << query;
                EXPECT_TRUE(fast.meetings == joined.meetings) << when << ": " << query;
                EXPECT_TRUE(fast.actionItems == joined.actionItems) << when << ": " << query;
                std::vector<std::string> named;
                for (const auto& t : fast.transcript) named.push_back(t.meetingID);
                for (const auto& su : fast.summaries) named.push_back(su.meetingID);
                for (const auto& m : fast.meetings) named.push_back(m.meetingID);
                for (const auto& a : fast.actionItems) named.push_back(a.meetingID);
                for (const auto& id : gone)
                    EXPECT_EQ(std::count(named.begin(), named.end(), id), 0)
                        << when << ": " << query << " shows " << id;
            }
        }
        const auto budget = store->search("budget", {}, 5);
        // Six meetings are left with two "budget" lines each. The limit of 5 cuts the lists but
        // not this count, while the six titles are cut to five.
        EXPECT_EQ(budget.transcriptCount, 6 * 2) << when;
        EXPECT_EQ(budget.summaryCount, 6) << when;
        EXPECT_EQ(budget.meetings.size(), 5u) << when;
        EXPECT_EQ(store->search("budget", {}, 50).actionItems.size(), 6u) << when;
        EXPECT_EQ(store->search("zebra", {}, 5).transcriptCount, zebras) << when;
    };
    expectNoneOfTheDeleted("before the upkeep");

    // New rows take the rowids the newest deleted meeting left.
    b.meeting({"m8", "Quarterly offsite", 1e9 + 8 * 60.0});
    // Words that m7 left in the index under these rowids must not bring up m8. The lines hold no
    // "budget", so the twelve counted again after the reopening would go up if they did.
    store->appendLines("m8", {NewLine::make(std::nullopt, 0, 1, "me", std::nullopt,
                                            LineLanguage::en, "crossing the offsite river"),
                              NewLine::make(std::nullopt, 1, 2, "me", std::nullopt,
                                            LineLanguage::en, "zebra stripes")});
    store->saveSummary("m8", "General", {{"Notes", {{.text = "offsite agenda"}}}});
    zebras = 1;
    const auto crossing = store->search("crossing", {}, 5);
    ASSERT_EQ(crossing.transcript.size(), 1u);
    EXPECT_EQ(crossing.transcript[0].meetingID, "m8");
    EXPECT_EQ(crossing.transcriptCount, 1);
    EXPECT_EQ(store->search("zebra", {}, 5).transcriptCount, 1);
    EXPECT_EQ(store->search("agenda", {}, 5).summaryCount, 1);
    // "plan m7" was an item of the deleted summary. Both pieces must be in one item, and those of
    // the other meetings carry their own ids.
    EXPECT_EQ(store->search("plan m7", {}, 5).summaryCount, 0);

    // Stopped before the upkeep ran, as a crash would stop it.
    reopen();
    // Set again because the reopened store would otherwise start paying by itself, and the check
    // that follows needs the debts still open.
    store->setIndexUpkeepDelay(std::nullopt);
    expectNoneOfTheDeleted("after reopening");
    EXPECT_EQ(store->search("crossing", {}, 5).transcriptCount, 1);

    // Pays at once and returns how much was done; more than zero proves that the debts outlived
    // the reopening.
    EXPECT_GT(store->payIndexDebts(), 0);
    EXPECT_EQ(store->indexDebts(), 0);
    expectNoneOfTheDeleted("after the upkeep");
    EXPECT_EQ(store->search("crossing", {}, 5).transcriptCount, 1);
    EXPECT_EQ(store->search("zebra", {}, 5).transcriptCount, 1);
    EXPECT_EQ(store->search("offsite", {}, 5).meetings.size(), 1u);
    store->write([](Connection& c) {
        // Every index agrees with its rows again, the new ones included.
        expectIndexesAgree(c);
        // FTS5 keeps one docsize row for each indexed text, so equal counts mean no leftover and
        // no gap. Here both are 20: three lines in each of six meetings and two in m8.
        EXPECT_EQ(c.scalarInt("SELECT count(*) FROM transcript_fts_docsize"),
                  c.scalarInt("SELECT count(*) FROM transcript_lines"));
    });
}

// The upkeep pays on its own once its delay has passed, and so do the debts
// an earlier run left, once the store is open again.
TEST_F(SearchRanking, UpkeepPaysTheDebtsOfADeletionByItself) {
    LibraryBuilder b(*store);
    const auto paidByItself = [&](const std::string& when) {
        // Waits up to 500 times 10 ms, five seconds, and stops as soon as the debts are gone, so a
        // slow machine does not fail the test and a quick one does not wait.
        for (int i = 0; i < 500 && store->indexDebts() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(store->indexDebts(), 0) << when;
        // The deleted meeting held the only lines, so an empty docsize table means the index rows
        // are really out, not just crossed off the list of debts.
        EXPECT_EQ(count("SELECT count(*) FROM transcript_fts_docsize"), 0) << when;
    };
    store->setIndexUpkeepDelay(0.0);
    b.meeting({"m1", "Budget", 1e9});
    b.lines("m1", {"budget note"}, "me");
    store->deleteMeeting("m1");
    paidByItself("after a deletion");

    // Keeps the upkeep from paying at once, so there is a debt left for the next opening to find.
    store->setIndexUpkeepDelay(std::nullopt);
    b.meeting({"m2", "Budget", 1e9});
    b.lines("m2", {"budget note"}, "me");
    store->deleteMeeting("m2");
    reopen();
    // The opening set the upkeep going; with no delay it pays at once.
    store->setIndexUpkeepDelay(0.0);
    paidByItself("after reopening");
}

// A library of the version before index debts, holding meetings whose rows
// that version's triggers indexed, is migrated when it opens. A meeting
// deleted then is neither found nor counted, before its debts are paid and
// after, and every index agrees with its rows again once they are.
TEST(SearchMigration, MeetingOfTheVersionBeforeDebtsIsDeletedCleanly) {
    const auto root = test::freshDir("stores", "search-migration-debts");
    {
        std::filesystem::create_directories(root);
        // The connection lives in its own block, so it is closed and the file complete before the
        // store opens it.
        Connection c((root / "orvo.sqlite").string(), false);
        // Builds the schema only up to this version. Rows inserted below are therefore indexed by
        // that version's triggers, which is the state the migration has to take over.
        SQLite::Schema::migrate(c, 18);
        for (const std::string m : {"m1", "m2", "m3"}) {
            const std::vector<SQLValue> id = {m};
            c.run(
                "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES (?, "
                "'Budget ' || ?, 100, 1, 1)",
                {m, m});
            // The line id is L- and the number of lines the meeting already has, so they become
            // L-0 and L-1. ?1 and ?2 use a bound value again, which is why two values fill the
            // row, and the same text goes into the shown and the searched column.
            for (const char* text : {"the budget forecast", "budget zebra"})
                c.run(
                    "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, "
                    "speaker_key, track, language, text, search_text) VALUES (?, 'L-' || "
                    "(SELECT count(*) FROM transcript_lines WHERE meeting_id = ?1), 0, 0, 's1', "
                    "'me', 'EN', ?2, ?2)",
                    {m, std::string(text)});
            c.run(
                "INSERT INTO summaries (meeting_id, version, template, created_at) VALUES (?, 1, "
                "'General', 1)",
                id);
            c.run(
                "INSERT INTO summary_items (summary_id, section_index, section_title, "
                "item_index, text) VALUES ((SELECT id FROM summaries WHERE meeting_id = ?), 0, "
                "'Notes', 0, 'budget agenda')",
                id);
            c.run(
                "INSERT INTO action_items (id, meeting_id, task, created_at, updated_at) VALUES "
                "(? || '-a', ?1, 'Budget deck', 1, 1)",
                id);
        }
    }
    OrvoStore store(root);
    // Stops here if the migration did not reach the current version, as the checks that follow
    // would then fail for another reason.
    ASSERT_EQ(store.schemaVersion(), SQLite::Schema::currentVersion);
    store.setIndexUpkeepDelay(std::nullopt);
    store.deleteMeeting("m2");
    EXPECT_GT(store.indexDebts(), 0);
    const auto expectOnlyTheOthers = [&](const std::string& when) {
        for (const std::string query : {"budget", "zebra", "bud", "bu"}) {
            const auto found = store.search(query, {}, 50);
            std::set<std::string> named;
            for (const auto& t : found.transcript) named.insert(t.meetingID);
            for (const auto& su : found.summaries) named.insert(su.meetingID);
            for (const auto& m : found.meetings) named.insert(m.meetingID);
            for (const auto& a : found.actionItems) named.insert(a.meetingID);
            // A set, because only the meetings named count here. "zebra" occurs in lines alone, so
            // both ids have to come from the transcript group for that query.
            EXPECT_EQ(named, (std::set<std::string>{"m1", "m3"})) << when << ": " << query;
        }
        const auto budget = store.search("budget", {}, 1);
        // Two meetings with two "budget" lines each, and one summary item each. A limit of 1 makes
        // sure these are full counts and not the lengths of the lists.
        EXPECT_EQ(budget.transcriptCount, 4) << when;
        EXPECT_EQ(budget.summaryCount, 2) << when;
        EXPECT_EQ(store.search("zebra", {}, 1).transcriptCount, 2) << when;
    };
    expectOnlyTheOthers("before the upkeep");
    EXPECT_GT(store.payIndexDebts(), 0);
    EXPECT_EQ(store.indexDebts(), 0);
    expectOnlyTheOthers("after the upkeep");
    store.write([](Connection& c) {
        expectIndexesAgree(c);
        // One row for each meeting left, and below one for each action item, so the deleted
        // meeting is out of the trigram and the short-piece index alike.
        EXPECT_EQ(c.scalarInt("SELECT count(*) FROM meetings_trigrams"), 2);
        EXPECT_EQ(c.scalarInt("SELECT count(*) FROM action_items_short_grams"), 2);
    });
}

// A library written by the previous version (before meetings kept their
// folded search text) is migrated when it opens and then finds the same
// meetings, in the same order, as that version's statement found.
TEST(SearchMigration, MigratedLibraryFindsTheSameMeetings) {
    const auto root = test::freshDir("stores", "search-migration");
    const std::vector<std::string> queries = {"cafe", "CAFÉ", "budget", "plan", "o",   "50%",
                                              "sync", "été",  "x_y",    "ops",  "zzz", "#"};
    // Filled on the old schema before the migration, by query and limit. A query that found
    // nothing has no entry; reading it later creates an empty list, which is the right
    // expectation.
    std::map<std::pair<std::string, std::int64_t>, std::vector<std::string>> before;
    {
        std::filesystem::create_directories(root);
        Connection c((root / "orvo.sqlite").string(), false);
        SQLite::Schema::migrate(c, 14);
        // Tags come in awkward forms on purpose: text that is no JSON, an object instead of a
        // list, and a list with a number in it. Shared start times make ties, so "plan" finds m2,
        // m4 and m6, and a limit of 2 cuts between m4 and m6, which started together.
        const std::vector<MeetingRow> rows = {
            {"m1", "Weekly Café sync", 500},
            {"m2", "Budget plan", 400, "cloud", std::nullopt, "", R"(["ops","ÉTÉ"])"},
            {"m3", "Standup", 400, "cloud", std::nullopt, "Budget chat"},
            {"m4", "50% off plan", 300, "cloud", std::nullopt, "", "not json"},
            {"m5", "x_y review", 300, "cloud", std::nullopt, "", R"({"k": "plan"})"},
            {"m6", "Plan B", 300, "cloud", std::nullopt, "", R"([1, "Budget-2025"])"},
            {"m7", "Other", 200},
        };
        for (const auto& m : rows)
            c.run(
                "INSERT INTO meetings (id, title, short_title, started_at, template, privacy, "
                "tags, folder_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1)",
                {m.id, m.title, m.shortTitle, m.startedAt, m.template_, m.privacy, m.tags,
                 m.folderID});
        for (const auto& q : queries) {
            for (const std::int64_t limit : {2, 50}) {
                const std::string pattern =
                    OrvoStore::likePattern(std::string(search_text::trimmed(q)));
                // The old version's statement, spelled out because its tables have no folded
                // search text yet. The nested CASE hands json_each an empty list unless the tags
                // are a valid JSON array, since json_each fails on broken JSON. So "plan" inside
                // m5's object is not a tag and must not be found after the migration either.
                c.forEachRow(
                    "SELECT m.id FROM meetings m"
                    "\nWHERE (orvo_fold(m.title) LIKE orvo_fold(?) ESCAPE '\\'"
                    " OR orvo_fold(m.short_title) LIKE orvo_fold(?) ESCAPE '\\'"
                    " OR EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(m.tags) THEN CASE "
                    "json_type(m.tags) WHEN 'array' THEN m.tags ELSE '[]' END ELSE '[]' END) t"
                    " WHERE t.type = 'text' AND orvo_fold(t.value) LIKE orvo_fold(?) ESCAPE "
                    "'\\'))"
                    "\nORDER BY m.started_at DESC LIMIT ?",
                    {pattern, pattern, pattern, limit}, [&](const Row& row) {
                        before[{q, limit}].push_back(row.text(0));
                    });
            }
        }
    }
    OrvoStore store(root);
    EXPECT_EQ(store.schemaVersion(), SQLite::Schema::currentVersion);
    std::size_t found = 0;
    for (const auto& q : queries) {
        for (const std::int64_t limit : {2, 50}) {
            std::vector<std::string> after;
            for (const auto& m : store.search(q, {}, limit).meetings) after.push_back(m.meetingID);
            EXPECT_EQ(after, before[std::make_pair(q, limit)]) << q << ", limit " << limit;
            found += after.size();
        }
    }
    // Guards against both versions finding nothing, which would make every comparison pass.
    EXPECT_GT(found, 10u);
}

// What every meeting and item a LIKE scan finds for a query, in the
// search's order: the answer the index of short pieces must give.
std::pair<std::vector<std::string>, std::vector<std::string>> shortPatternScan(
    Connection& c, const std::string& query, std::int64_t limit) {
    const std::string pattern = OrvoStore::likePattern(std::string(search_text::trimmed(query)));
    std::pair<std::vector<std::string>, std::vector<std::string>> found;
    c.forEachRow(
        "SELECT id FROM meetings WHERE search_folded LIKE orvo_fold(?) ESCAPE '\\' ORDER BY "
        "started_at DESC, rowid LIMIT ?",
        {pattern, limit}, [&](const Row& row) { found.first.push_back(row.text(0)); });
    c.forEachRow(
        "SELECT id FROM action_items WHERE task LIKE ? ESCAPE '\\' AND suggestion <> 'rejected' "
        "ORDER BY position, rowid LIMIT ?",
        {pattern, limit}, [&](const Row& row) { found.second.push_back(row.text(0)); });
    return found;
}

// Puts a search result into the same pair of id lists as shortPatternScan, meetings first and
// action items second, so the two compare directly.
std::pair<std::vector<std::string>, std::vector<std::string>> shortPatternHits(
    const SearchResults& r) {
    std::pair<std::vector<std::string>, std::vector<std::string>> found;
    for (const auto& m : r.meetings) found.first.push_back(m.meetingID);
    for (const auto& a : r.actionItems) found.second.push_back(a.itemID);
    return found;
}

// One- and two-character queries (a query needs a letter or digit):
// ASCII in either case, letters with diacritics and ones LIKE only matches
// in their own case, LIKE's wildcards as text, a character that folds into
// two, and ones found nowhere. Limits of 1 and 40 take both the index and the newest-first walk.
const std::vector<std::string> shortPatternQueries = {
    "e", "E", "pl", "PL", "é", "ü", "Ü", "x_", "5%", "ss", "ß", "#1", " a", "zx", "q", "ö", "ä"};

// Titles, short titles, tags and tasks full of accents, wildcards and symbols, with a check that
// runs every short query against a scan of the same rows.
class ShortPatternSearch : public test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        LibraryBuilder b(*store);
        for (int i = 0; i < 30; ++i) {
            const std::string id = "m" + std::to_string(i);
            const std::vector<std::string> titles = {"Weekly sync", "Plan",   "Café",     "50% off",
                                                     "x_y",         "Straße", "Über uns", "Q&A"};
            // 30 meetings share 12 start times, so meetings 0, 12 and 24 tie. Every fifth also has
            // a short title and every fourth has tags, which brings text from all three sources
            // into one index row. "5%" has to find nothing in "50% off", though as a wildcard it
            // would.
            b.meeting({id, titles[static_cast<std::size_t>(i) % titles.size()] + " " + id,
                       1e9 + (i * 7 % 12) * 60.0, "cloud", std::nullopt, i % 5 ? "" : "ÜBER plan",
                       i % 4 ? "[]" : R"(["ops","#1","Ärger"])"});
        }
        store->write([](Connection& c) {
            for (int i = 0; i < 40; ++i) {
                const std::vector<std::string> tasks = {"Plan the offsite", "Send über-deck",
                                                        "50% of PLAN",      "Ärger klären",
                                                        "x_y review",       "ok"};
                // The 40 items cycle through four positions, so about ten tie on each and rowid
                // decides among them. Every ninth is a rejected suggestion that both the scan and
                // the search must leave out.
                c.run(
                    "INSERT INTO action_items (id, meeting_id, task, suggestion, position, "
                    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, 1)",
                    {"a" + std::to_string(i), "m" + std::to_string(i % 30),
                     tasks[static_cast<std::size_t>(i) % tasks.size()],
                     std::string(i % 9 ? "none" : "rejected"), std::int64_t{i % 4}});
            }
        });
    }

    // Returns the number of hits over all queries and limits, so the caller can make sure that the
    // lists it found equal were not simply empty.
    std::size_t compareWithScan(const std::string& after) {
        std::size_t found = 0;
        for (const auto& q : shortPatternQueries) {
            for (const std::int64_t limit : {1, 40}) {
                const auto hits = shortPatternHits(store->search(q, {}, limit));
                const auto scanned =
                    store->read([&](Connection& c) { return shortPatternScan(c, q, limit); });
                EXPECT_EQ(hits.first, scanned.first) << after << ": " << q << ", limit " << limit;
                EXPECT_EQ(hits.second, scanned.second) << after << ": " << q << ", limit " << limit;
                found += hits.first.size() + hits.second.size();
            }
        }
        return found;
    }
};

TEST_F(ShortPatternSearch, FindWhatAScanFindsAfterEveryEdit) {
    // Each edit stays in place for the next. "zx" has no match at first and gains one through the
    // tag and one through the task, then loses both to the deletions, so the index is seen to take
    // words in and to give them up.
    const std::vector<std::pair<std::string, std::string>> edits = {
        {"as built", ""},
        {"a title", "UPDATE meetings SET title = 'Öl und Wasser' WHERE id = 'm3'"},
        {"tags", "UPDATE meetings SET tags = '[\"Zx\"]' WHERE id = 'm4'"},
        {"a short title", "UPDATE meetings SET short_title = 'Qö' WHERE id = 'm5'"},
        {"a task", "UPDATE action_items SET task = 'ZX it' WHERE id = 'a2'"},
        {"an upserted task",
         "INSERT INTO action_items (id, meeting_id, task, position, created_at, updated_at) "
         "VALUES ('a1', 'm1', 'Über alles', 1, 1, 1) ON CONFLICT(id) DO UPDATE SET task = "
         "excluded.task"},
        {"a deleted meeting and its items", "DELETE FROM meetings WHERE id IN ('m1', 'm4')"},
        {"a deleted item", "DELETE FROM action_items WHERE id = 'a2'"},
        {"a new meeting in a deleted one's place",
         "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES ('m40', "
         "'Neu', 1e9, 1, 1)"},
    };
    std::size_t found = 0;
    for (const auto& [edit, sql] : edits) {
        if (!sql.empty()) store->write([&](Connection& c) { c.execute(sql); });
        found += compareWithScan("after " + edit);
    }
    EXPECT_GT(found, 300u);
    // The deleted meetings are gone from the index, not only from the join.
    const auto leftOver = store->read([](Connection& c) {
        // Goes through the table that ties an index rowid to a meeting id, and counts index rows
        // whose meeting no longer exists. The search joins to the meetings and would hide such
        // rows, so they have to be counted directly.
        return c.scalarInt(
            "SELECT count(*) FROM meetings_short_grams g WHERE g.rowid NOT IN (SELECT k.rowid "
            "FROM meetings_trigram_keys k JOIN meetings m ON m.id = k.id)");
    });
    EXPECT_EQ(leftOver, 0);
}

// A library of the previous version, without the index of short pieces, is
// migrated when it opens and then finds what that version found.
TEST(ShortPatternMigration, ALibraryOfThePreviousVersionFindsTheSame) {
    const auto root = test::freshDir("stores", "short-pattern-migration");
    std::map<std::pair<std::string, std::int64_t>,
             std::pair<std::vector<std::string>, std::vector<std::string>>>
        before;
    {
        std::filesystem::create_directories(root);
        Connection c((root / "orvo.sqlite").string(), false);
        // At this version the meetings already keep their folded text, so shortPatternScan runs
        // here as it does on the current schema. Only the index of short pieces is still to come.
        SQLite::Schema::migrate(c, 16);
        // m2 and m3 start together, and a1 and a3 share a position, so the order among ties has to
        // survive the migration as well.
        c.execute(
            "INSERT INTO meetings (id, title, short_title, started_at, tags, created_at, "
            "updated_at) VALUES ('m1', 'Café plan', '', 300, '[\"Ops\"]', 1, 1), ('m2', "
            "'Straße', 'Über', 200, '[]', 1, 1), ('m3', '50% off', '', 200, '[\"é\"]', 1, 1);"
            "INSERT INTO action_items (id, meeting_id, task, position, created_at, updated_at) "
            "VALUES ('a1', 'm1', 'Plan it', 0, 1, 1), ('a2', 'm2', 'über deck', 1, 1, 1), "
            "('a3', 'm3', '50% of PLAN', 0, 1, 1);");
        for (const auto& q : shortPatternQueries)
            for (const std::int64_t limit : {1, 40})
                before[{q, limit}] = shortPatternScan(c, q, limit);
    }
    OrvoStore store(root);
    EXPECT_EQ(store.schemaVersion(), SQLite::Schema::currentVersion);
    std::size_t found = 0;
    for (const auto& q : shortPatternQueries) {
        for (const std::int64_t limit : {1, 40}) {
            const auto after = shortPatternHits(store.search(q, {}, limit));
            EXPECT_EQ(after, before[std::make_pair(q, limit)]) << q << ", limit " << limit;
            found += after.first.size() + after.second.size();
        }
    }
    EXPECT_GT(found, 15u);
    const auto indexed = store.read([](Connection& c) {
        return c.scalarInt("SELECT count(*) FROM meetings_short_grams") +
               c.scalarInt("SELECT count(*) FROM action_items_short_grams");
    });
    // Three meetings and three action items: the migration itself must index the rows that were
    // already there, since no trigger runs for them when the library opens.
    EXPECT_EQ(indexed, 6);
}

}  // namespace
}  // namespace OrvoStore
