/*
 * Picks the transcript lines that best fit a question, grouped by meeting, from meetings whose
 * privacy is 'cloud'. The question becomes a full-text query that matches lines with one or more
 * of its words, once common words are left out. Matching lines are scored, the scores are summed
 * per meeting, and the best lines of the best meetings are returned with their neighbours. If the
 * question has no usable word or nothing matches, the last lines of the newest meetings are
 * returned with a score of 0. The queries of one call run inside a single read callback.
 */
#include "OrvoStore/OrvoStore.h"

#include "OrvoStore/SearchText.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <set>
#include <unordered_map>

namespace OrvoStore {
namespace {

// Counts only the words that are kept; stop words, short words and repeats do not use up places.
constexpr std::size_t kMaxQueryWords = 16;

// seq is the line's number within its meeting. A higher score is a better match, the reverse of
// what bm25 returns.
struct Hit {
    std::int64_t seq;
    double score;
};

// total covers every hit read for the meeting, including those later cut from hits, so it ranks
// the meeting by more than the lines shown.
struct MeetingHits {
    double total = 0;
    std::vector<Hit> hits;
};

}  // namespace

// Built on the first call and kept for the life of the process, so the reference stays valid.
// Entries are normalised to NFC, and a lookup has to use an NFC key in lower case to find an
// accented word.
const std::unordered_set<std::string>& OrvoStore::stopWords() {
    static const std::unordered_set<std::string> words = [] {
        std::unordered_set<std::string> set;
        for (const char* word :
             {"the",       "and",      "for",     "are",      "was",   "were",  "what",  "when",
              "where",     "which",    "who",     "whom",     "why",   "how",   "did",   "does",
              "has",       "have",     "had",     "this",     "that",  "these", "those", "with",
              "about",     "from",     "into",    "over",     "they",  "them",  "their", "there",
              "then",      "than",     "you",     "your",     "our",   "ours",  "can",   "could",
              "would",     "should",   "will",    "shall",    "any",   "all",   "some",  "not",
              "but",       "its",      "his",     "her",      "she",   "him",   "out",   "get",
              "got",       "let",      "say",     "said",     "tell",  "show",  "list",  "give",
              "anyone",    "anything", "meeting", "meetings", "last",  "week",  "month", "today",
              "yesterday", "của",      "và",      "các",      "những", "này",   "đó",    "không",
              "được",      "cho",      "với",     "là",       "thì",   "mà",    "có"})
            set.insert(platform::text::nfc(word));
        return set;
    }();
    return words;
}

// Returns nothing when no word is left. "What did we decide about pricing in 2024?" becomes
// "decide"* OR "pricing"* OR "2024"*: what, did and about are stop words, we and in are too short.
std::optional<std::string> OrvoStore::anyWordQuery(std::string_view text) {
    const std::string lower = platform::text::lowercased(text);
    std::vector<std::string> taken;
    std::set<std::string> seen;

    auto consider = [&](const std::vector<std::string_view>& characters) {
        // The piece is empty when two separators follow each other or the text ends with one.
        if (characters.empty() || taken.size() == kMaxQueryWords) return;
        const bool allNumbers = std::all_of(characters.begin(), characters.end(),
                                            [](auto c) { return search_text::isNumber(c); });
        // The length counts whole characters, not bytes, so an accented letter counts as one.
        // Short numbers are kept: "5" passes, "q3" and "in" do not.
        if (characters.size() <= 2 && !allNumbers) return;
        std::string word;
        for (auto c : characters) word += c;
        // Stop words and repeats are compared in NFC, so composed and decomposed spellings count
        // as one word. The query itself gets the word as it was written.
        const std::string key = platform::text::nfc(word);
        if (stopWords().count(key) || !seen.insert(key).second) return;
        taken.push_back(std::move(word));
    };

    std::vector<std::string_view> piece;
    for (const auto character : OrvoUI::Model::unicode::graphemes(lower)) {
        if (search_text::isLetter(character) || search_text::isNumber(character)) {
            piece.push_back(character);
        } else {
            consider(piece);
            piece.clear();
        }
    }
    // The last word has no separator after it, so it is taken here.
    consider(piece);

    if (taken.empty()) return std::nullopt;
    std::string expression;
    // The star makes each word a prefix, so "budget" also finds "budgets". OR lets a line match on
    // one word alone.
    for (const auto& word : taken) {
        if (!expression.empty()) expression += " OR ";
        // Only letters and numbers are inside the quotes, so no question can
        // form FTS5 syntax.
        expression += "\"" + word + "\"*";
    }
    return expression;
}

std::vector<MeetingExcerpt> OrvoStore::askExcerpts(std::string_view question,
                                                   const std::optional<std::string>& folderID,
                                                   std::int64_t maxMeetings,
                                                   std::int64_t linesPerMeeting,
                                                   std::int64_t context) {
    // A negative linesPerMeeting would turn into a huge size when cast below and cut nothing, and
    // a negative context would give empty windows.
    assert(linesPerMeeting >= 0 && context >= 0);
    if (maxMeetings < 1) return {};
    // Only fixed text goes into the SQL; the folder ID is bound. Each query that uses the clause
    // has to bind its values in the order of the question marks.
    const std::string folderClause = folderID ? " AND m.folder_id = ?" : "";
    const auto expression = anyWordQuery(question);

    return read([&](Connection& c) -> std::vector<MeetingExcerpt> {
        std::vector<std::string> order;  // meetings in the order of their first hit
        std::unordered_map<std::string, MeetingHits> byMeeting;
        if (expression) {
            std::vector<SQLValue> values{*expression};
            if (folderID) values.emplace_back(*folderID);
            // FTS5's bm25 gives better matches lower values, so ascending order puts the best
            // first and the limit drops the weakest. Totals therefore count at most the 2000 best
            // lines.
            c.forEachRow(
                "SELECT l.meeting_id, l.seq, bm25(transcript_fts)\n"
                "FROM transcript_fts\n"
                "JOIN transcript_lines l ON l.rowid = transcript_fts.rowid\n"
                "JOIN meetings m ON m.id = l.meeting_id\n"
                "WHERE transcript_fts MATCH ? AND m.privacy = 'cloud'" +
                    folderClause + "\nORDER BY bm25(transcript_fts) LIMIT 2000",
                values, [&](const Row& row) {
                    const std::string meeting = row.text(0);
                    // The sign is turned so that more is better: -2.5 becomes 2.5.
                    const double score = -row.double_(2);
                    auto [it, fresh] = byMeeting.try_emplace(meeting);
                    if (fresh) order.push_back(meeting);
                    // A score below zero adds nothing, so a further hit can never lower its
                    // meeting's total.
                    it->second.total += std::max(score, 0.0);
                    it->second.hits.push_back({row.int_(1), score});
                });
        }

        // Reached without a usable word as well as without a match, as both leave the map empty.
        if (byMeeting.empty()) {
            std::vector<SQLValue> values;
            if (folderID) values.emplace_back(*folderID);
            // The fallback gives at most three meetings: a maxMeetings of 10 becomes 3, while 2
            // stays 2.
            values.emplace_back(std::min<std::int64_t>(maxMeetings, 3));
            // Meetings without transcript lines are passed over here, so they do not take one of
            // the few places.
            const auto meetings = c.query(
                "SELECT m.id FROM meetings m WHERE m.privacy = 'cloud'" + folderClause +
                    "\nAND EXISTS (SELECT 1 FROM transcript_lines l WHERE l.meeting_id = m.id)"
                    "\nORDER BY m.started_at DESC LIMIT ?",
                values, [](const Row& row) { return row.text(0); });
            std::vector<MeetingExcerpt> excerpts;
            for (const auto& meeting : meetings) {
                // The inner query takes the last lines, twice linesPerMeeting of them, and the
                // outer one puts them back in spoken order. With linesPerMeeting 4 these are the
                // last 8 lines.
                auto lines = c.query(
                    "SELECT line_id FROM (SELECT line_id, start_ms, seq FROM transcript_lines "
                    "WHERE meeting_id = ?\n"
                    "                     ORDER BY start_ms DESC, seq DESC LIMIT ?) ORDER BY "
                    "start_ms, seq",
                    {meeting, linesPerMeeting * 2}, [](const Row& row) { return row.text(0); });
                excerpts.push_back({meeting, std::move(lines), 0});
            }
            return excerpts;
        }

        std::unordered_map<std::string, double> startedAt;
        c.forEachRow("SELECT id, started_at FROM meetings WHERE privacy = 'cloud'", {},
                     [&](const Row& row) { startedAt[row.text(0)] = row.double_(1); });
        // An unknown meeting counts as started at 0, so it comes last among equal totals.
        auto start = [&](const std::string& id) {
            const auto it = startedAt.find(id);
            return it == startedAt.end() ? 0.0 : it->second;
        };
        // Higher totals come first, then later starts. If both are equal the stable sort keeps the
        // order of first hits, so the meeting with the better single line leads. This has to come
        // before the cut to maxMeetings.
        std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
            const double ta = byMeeting[a].total, tb = byMeeting[b].total;
            if (ta != tb) return ta > tb;
            return start(a) > start(b);
        });
        if (order.size() > static_cast<std::size_t>(maxMeetings))
            order.resize(static_cast<std::size_t>(maxMeetings));

        std::vector<MeetingExcerpt> excerpts;
        for (const auto& meeting : order) {
            auto& entry = byMeeting[meeting];
            // Best hits first, so that the cut below drops the weakest.
            std::stable_sort(entry.hits.begin(), entry.hits.end(),
                             [](const Hit& a, const Hit& b) { return a.score > b.score; });
            if (entry.hits.size() > static_cast<std::size_t>(linesPerMeeting))
                entry.hits.resize(static_cast<std::size_t>(linesPerMeeting));
            // A set, so overlapping windows give each line once: hits at 4 and 6 with a context of
            // 2 make 2 to 8. Numbers below 0 are left out, and numbers past the end match no row.
            std::set<std::int64_t> seqs;
            for (const auto& hit : entry.hits)
                for (std::int64_t s = hit.seq - context; s <= hit.seq + context; ++s)
                    if (s >= 0) seqs.insert(s);

            std::string sql =
                "SELECT line_id FROM transcript_lines WHERE meeting_id = ? AND seq IN (";
            std::vector<SQLValue> values{meeting};
            for (const auto s : seqs) {
                // The meeting is already in values, so a size of 1 marks the first number, which
                // takes no comma. With no numbers at all the list stays empty, which SQLite
                // accepts, and the meeting comes back without lines.
                sql += values.size() == 1 ? "?" : ", ?";
                values.emplace_back(s);
            }
            sql += ") ORDER BY start_ms, seq";
            // The lines come back in spoken order, not by score, so each hit reads together with
            // its context.
            auto lines = c.query(sql, values, [](const Row& row) { return row.text(0); });
            excerpts.push_back({meeting, std::move(lines), entry.total});
        }
        return excerpts;
    });
}

}  // namespace OrvoStore
