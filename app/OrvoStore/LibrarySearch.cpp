#include "OrvoStore/OrvoStore.h"

#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/SQLite/DocumentRank.h"
#include "OrvoStore/SQLite/ShortGrams.h"
#include "OrvoStore/SearchText.h"
#include "OrvoUI/Model/FoldedSearch.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/SearchWords.h"
#include "Text/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stop_token>
#include <unordered_map>
#include <unordered_set>

namespace OrvoStore {
namespace {

constexpr char kStartMark = '\x01';
constexpr char kEndMark = '\x02';

std::string withoutMarks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != kStartMark && c != kEndMark) out += c;
    return out;
}

// A text split around the first loose match of `needle`, or nothing.
std::optional<Snippet> splitAround(std::string_view text, std::string_view needle) {
    const auto found = OrvoUI::Model::foldedMatches(text, needle, 1);
    if (found.empty()) return std::nullopt;
    const auto& range = found.front();
    return Snippet{std::string(text.substr(0, range.begin)),
                   std::string(text.substr(range.begin, range.end - range.begin)),
                   std::string(text.substr(range.end))};
}

Snippet meetingSnippet(const std::string& title, const std::string& tagsJSON,
                       std::string_view trimmed) {
    if (auto inTitle = splitAround(title, trimmed)) return *inTitle;
    const auto tags = JSONColumn::decode(tagsJSON, std::vector<std::string>{});
    const auto tag = std::find_if(tags.begin(), tags.end(), [&](const std::string& t) {
        return platform::text::containsIgnoringCaseAndDiacritics(t, trimmed);
    });
    // Found only through the short title: the query itself stands for it.
    return Snippet{title + " \u00b7 #", tag != tags.end() ? *tag : std::string(trimmed), ""};
}

// One transcript hit from the columns meeting_id, line_id, start_ms,
// speaker_key, s.person_id, s.display_name and p.name, from `first` on.
TranscriptHit transcriptHit(const Row& row, int first, std::string_view marked, double rank) {
    TranscriptHit hit;
    hit.meetingID = row.text(first);
    hit.lineID = row.text(first + 1);
    hit.startMs = row.int_(first + 2);
    hit.speakerID = row.optionalText(first + 4).value_or(row.text(first + 3));
    if (auto name = row.optionalText(first + 6)) {
        hit.speakerName = *name;
    } else if (auto shown = row.optionalText(first + 5)) {
        hit.speakerName = *shown;
    } else {
        hit.speakerName = OrvoStore::placeholderPerson(hit.speakerID).name;
    }
    hit.snippet = OrvoStore::snippet(marked);
    hit.rank = rank;
    return hit;
}

// One match of an FTS5 table with its bm25 rank.
struct Ranked {
    std::int64_t rowid;
    double rank;
};

// The values equal ranks are ordered by: the newest meeting first, then the
// hit's position (line: seq; summary item: section and item index).
struct TieKey {
    double startedAt;
    std::int64_t first, second;
};

// The rowids of `rows` as a JSON array, for json_each.
std::string rowidArray(const std::vector<Ranked>& rows) {
    std::string array = "[";
    for (const Ranked& r : rows) {
        if (array.size() > 1) array += ',';
        array += std::to_string(r.rowid);
    }
    return array + "]";
}

// The phrases of an expression of ftsQuery's form: its quoted texts.
std::size_t phraseCount(std::string_view expression) {
    std::size_t phrases = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        if (expression[i] != '"') continue;
        if (quoted && i + 1 < expression.size() && expression[i + 1] == '"') {
            ++i;  // a quote inside the phrase
            continue;
        }
        quoted = !quoted;
        if (quoted) ++phrases;
    }
    return phrases;
}

// The best `limit` matches when no filter narrows them, in their final
// order (bm25, then the tie key, then the index's order, as in the sort of
// the filtered statement), and in `matches` the number of all matches.
// FTS5 ranks every match once, unordered, and only rows that can still be
// among the best are kept: those ranked no worse than the `fetch`-th best
// seen so far. Every match ranked no worse than the last kept one is then
// in hand, so once `limit` of the kept rows survive the joins, the best
// hits and all their ties are among them; otherwise more are kept. `keysOf`
// gives the tie keys of the kept rows (a JSON array of their rowids) by
// rowid, leaving out rows the joins of the filtered statement would drop;
// one statement for all of them, since ties at the limit can be thousands.
// Snippets and the hits' other columns are left to the caller, for the
// final rows only. With `matched`, the rowids of all matches are put there
// in the index's order, for a count the joins would otherwise make.
template <class KeysOf>
std::vector<Ranked> bestUnfiltered(Connection& c, std::string_view table,
                                   const std::string& expression, std::int64_t limit,
                                   std::int64_t& matches, KeysOf&& keysOf,
                                   std::vector<std::int64_t>* matched = nullptr) {
    const std::string t(table);
    const std::string join = "\nFROM " + t + " f LEFT JOIN " + t +
                             "_docsize d ON d.id = f.rowid WHERE " + t + " MATCH ?";
    // bm25's own number, with each row's size read by the join.
    const std::string ranked = "SELECT f.rowid, orvo_bm25(" + t + ", d.sz)" + join;
    // A query of one phrase: each row's weight during the pass, its rank
    // once the pass has counted the matches (see DocumentRank.h).
    const std::string weighed = "SELECT f.rowid, orvo_instances(" + t + "), d.sz" + join;
    std::optional<SQLite::OnePhraseRank> onePhrase;
    if (phraseCount(expression) == 1) {
        c.forEachRow("SELECT block FROM " + t + "_data WHERE id = 1", {}, [&](const Row& row) {
            onePhrase = SQLite::OnePhraseRank::fromAverages(row.text(0));
        });
    }
    const auto wanted = static_cast<std::size_t>(limit);
    auto byRank = [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; };
    for (std::size_t fetch = std::max<std::size_t>(wanted, 1);; fetch *= 8) {
        std::vector<Ranked> kept;
        double worst = std::numeric_limits<double>::infinity();
        bool dropped = false;  // a match ranked below `worst` was left out
        // Weights become ranks only after the pass, and two weights a hair
        // apart may then make one rank: a weight ranks the row by a margin
        // far above that rounding, so rows that may tie are kept.
        auto keeps = [&](double rank) {
            return onePhrase ? rank <= worst + std::abs(worst) * 1e-9 : rank <= worst;
        };
        // Keeps the best `fetch` and their ties; ranks above them go.
        auto prune = [&] {
            if (kept.size() <= fetch) return;
            std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(fetch - 1),
                             kept.end(), byRank);
            worst = kept[fetch - 1].rank;
            const auto before = kept.size();
            std::erase_if(kept, [&](const Ranked& r) { return !keeps(r.rank); });
            dropped = dropped || kept.size() != before;
        };
        auto take = [&](std::int64_t rowid, double rank) {
            ++matches;
            if (matched) matched->push_back(rowid);
            if (!keeps(rank)) {
                dropped = true;
                return;
            }
            kept.push_back({rowid, rank});
            if (kept.size() >= 2 * fetch) prune();
        };
        auto restart = [&] {
            matches = 0;
            if (matched) matched->clear();
        };
        restart();
        if (onePhrase) {
            bool unweighed = false;  // a row without an instance count or size
            c.forEachRowWhile(weighed, {expression}, [&](const Row& row) {
                const auto size = row.isNull(2) ? std::nullopt : SQLite::documentSize(row.text(2));
                unweighed = row.isNull(1) || !size;
                if (!unweighed) take(row.int_(0), -onePhrase->weight(row.double_(1), *size));
                return !unweighed;
            });
            if (unweighed) {
                // Ranked by bm25 after all, from the start.
                onePhrase.reset();
                kept.clear();
                worst = std::numeric_limits<double>::infinity();
                dropped = false;
                restart();
            } else {
                for (Ranked& r : kept) r.rank = onePhrase->rank(-r.rank, matches);
                worst = std::numeric_limits<double>::infinity();
            }
        }
        if (!onePhrase) {
            c.forEachRow(ranked, {expression},
                         [&](const Row& row) { take(row.int_(0), row.double_(1)); });
        }
        prune();
        if (kept.empty()) return {};
        std::vector<std::pair<TieKey, Ranked>> found;
        found.reserve(kept.size());
        const auto keys = keysOf(rowidArray(kept));
        for (const Ranked& r : kept)
            if (const auto key = keys.find(r.rowid); key != keys.end())
                found.emplace_back(key->second, r);
        if (found.size() < wanted && dropped) continue;
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            if (a.second.rank != b.second.rank) return a.second.rank < b.second.rank;
            if (a.first.startedAt != b.first.startedAt)
                return a.first.startedAt > b.first.startedAt;
            if (a.first.first != b.first.first) return a.first.first < b.first.first;
            if (a.first.second != b.first.second) return a.first.second < b.first.second;
            return a.second.rowid < b.second.rowid;
        });
        std::vector<Ranked> best;
        for (std::size_t i = 0; i < std::min(wanted, found.size()); ++i)
            best.push_back(found[i].second);
        return best;
    }
}

// The marked snippets of the given matching rows, as the ranking statement
// would make them, by rowid. One statement for all: each statement on the
// index sets up its match again, which for a prefix merges the doclists of
// every term it covers. Only the rows asked for get a snippet; the range
// keeps the walk to the matches between them.
std::unordered_map<std::int64_t, std::string> snippetsOf(Connection& c, const std::string& table,
                                                         const std::string& expression,
                                                         const std::vector<Ranked>& rows) {
    std::unordered_map<std::int64_t, std::string> marked;
    if (rows.empty()) return marked;
    std::int64_t low = rows.front().rowid, high = rows.front().rowid;
    for (const Ranked& r : rows) {
        low = std::min(low, r.rowid);
        high = std::max(high, r.rowid);
    }
    const std::string wanted = rowidArray(rows);
    c.forEachRow("SELECT rowid, snippet(" + table + ", 0, char(1), char(2), '…', 14) FROM " +
                     table + " WHERE " + table +
                     " MATCH ? AND rowid BETWEEN ? AND ?"
                     "\nAND +rowid IN (SELECT value FROM json_each(?))",
                 {expression, low, high, wanted},
                 [&](const Row& row) { marked[row.int_(0)] = row.text(1); });
    return marked;
}

// The matches of `table` that are rows of deleted meetings still waiting
// for the index upkeep: FTS5 counts them, though no join reaches them.
std::int64_t staleMatches(Connection& c, const std::string& table, const std::string& expression) {
    if (c.scalarInt("SELECT EXISTS (SELECT 1 FROM search_index_debts WHERE index_name = ?)",
                    {table}) == 0)
        return 0;
    return c.scalarInt("SELECT count(*) FROM " + table + " WHERE " + table +
                           " MATCH ? AND rowid IN (SELECT index_rowid FROM search_index_debts "
                           "WHERE index_name = ?)",
                       {expression, table});
}

// Transcript lines and their count without filters: lines by bm25, newest
// meeting first and then in line order among equal ranks.
void transcriptUnfiltered(Connection& c, const std::string& expression, std::int64_t limit,
                          SearchResults& results) {
    // Every match joins to its line and meeting (the triggers keep the index
    // in step with the lines, and a line belongs to a meeting), so the count
    // is FTS5's own, less the rows of deleted meetings it still holds.
    auto keysOf = [&](const std::string& rowids) {
        std::unordered_map<std::int64_t, TieKey> keys;
        c.forEachRow(
            "SELECT l.rowid, m.started_at, l.seq FROM transcript_lines l"
            "\nJOIN meetings m ON m.id = l.meeting_id"
            "\nWHERE l.rowid IN (SELECT value FROM json_each(?))",
            {rowids}, [&](const Row& row) {
                keys[row.int_(0)] = TieKey{row.double_(1), row.int_(2), 0};
            });
        return keys;
    };
    const auto best =
        bestUnfiltered(c, "transcript_fts", expression, limit, results.transcriptCount, keysOf);
    results.transcriptCount -= staleMatches(c, "transcript_fts", expression);
    if (best.empty()) return;
    auto marked = snippetsOf(c, "transcript_fts", expression, best);
    std::unordered_map<std::int64_t, TranscriptHit> hits;
    c.forEachRow(
        "SELECT l.rowid, l.meeting_id, l.line_id, l.start_ms, l.speaker_key, s.person_id, "
        "s.display_name, p.name"
        "\nFROM transcript_lines l"
        "\nLEFT JOIN meeting_speakers s ON s.meeting_id = l.meeting_id AND "
        "s.speaker_key = l.speaker_key"
        "\nLEFT JOIN people p ON p.id = coalesce(s.person_id, l.speaker_key)"
        "\nWHERE l.rowid IN (SELECT value FROM json_each(?))",
        {rowidArray(best)}, [&](const Row& row) {
            const std::int64_t rowid = row.int_(0);
            hits.emplace(rowid, transcriptHit(row, 1, marked[rowid], 0));
        });
    for (const Ranked& r : best) {
        if (auto hit = hits.find(r.rowid); hit != hits.end()) {
            hit->second.rank = r.rank;
            results.transcript.push_back(std::move(hit->second));
        }
    }
}

// Items of current summaries and their count without filters: by bm25,
// newest meeting first and then by section and item position.
void summariesUnfiltered(Connection& c, const std::string& expression, std::int64_t limit,
                         SearchResults& results) {
    auto keysOf = [&](const std::string& rowids) {
        std::unordered_map<std::int64_t, TieKey> keys;
        c.forEachRow(
            "SELECT i.rowid, m.started_at, i.section_index, i.item_index FROM summary_items i"
            "\nJOIN summaries su ON su.id = i.summary_id AND su.is_current = 1"
            "\nJOIN meetings m ON m.id = su.meeting_id"
            "\nWHERE i.rowid IN (SELECT value FROM json_each(?))",
            {rowids}, [&](const Row& row) {
                keys[row.int_(0)] = TieKey{row.double_(1), row.int_(2), row.int_(3)};
            });
        return keys;
    };
    std::int64_t matches = 0;
    std::vector<std::int64_t> matched;
    const auto best =
        bestUnfiltered(c, "summary_fts", expression, limit, matches, keysOf, &matched);
    // Matches outside current summaries are few (earlier versions only, once
    // the stale ones are off), so
    // they are taken away from the pass's own count rather than every match
    // joined: the items of earlier versions, found through their summaries,
    // against the matches in hand, without another pass over the index.
    results.summaryCount = matches - staleMatches(c, "summary_fts", expression);
    if (matches > 0) {
        std::vector<std::int64_t> earlier;
        c.forEachRow(
            "SELECT rowid FROM summary_items WHERE summary_id IN"
            "\n(SELECT id FROM summaries WHERE is_current IS NOT 1)",
            {}, [&](const Row& row) { earlier.push_back(row.int_(0)); });
        if (!earlier.empty()) {
            std::sort(earlier.begin(), earlier.end());
            if (!std::is_sorted(matched.begin(), matched.end()))
                std::sort(matched.begin(), matched.end());
            std::size_t i = 0;
            for (const std::int64_t rowid : matched) {
                while (i < earlier.size() && earlier[i] < rowid) ++i;
                if (i == earlier.size()) break;
                if (earlier[i] == rowid) --results.summaryCount;
            }
        }
    }
    if (best.empty()) return;
    auto marked = snippetsOf(c, "summary_fts", expression, best);
    std::unordered_map<std::int64_t, SummaryHit> hits;
    c.forEachRow(
        "SELECT i.rowid, su.meeting_id, su.version, i.section_title, i.number, i.priority"
        "\nFROM summary_items i JOIN summaries su ON su.id = i.summary_id"
        "\nWHERE i.rowid IN (SELECT value FROM json_each(?))",
        {rowidArray(best)}, [&](const Row& row) {
            const std::int64_t rowid = row.int_(0);
            hits.emplace(rowid,
                         SummaryHit{row.text(1), row.int_(2), row.text(3), row.optionalText(4),
                                    row.optionalText(5), OrvoStore::snippet(marked[rowid]), 0});
        });
    for (const Ranked& r : best) {
        if (auto hit = hits.find(r.rowid); hit != hits.end()) {
            hit->second.rank = r.rank;
            results.summaries.push_back(std::move(hit->second));
        }
    }
}

// The text a LIKE pattern of likePattern's form ("%" + escaped + "%")
// matches as a substring, or nothing for any other pattern.
std::optional<std::string> likeLiteral(std::string_view pattern) {
    if (pattern.size() < 2 || pattern.front() != '%' || pattern.back() != '%') return std::nullopt;
    std::string literal;
    const std::string_view inner = pattern.substr(1, pattern.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
        literal += inner[i];
    }
    return literal;
}

// An FTS5 phrase over a trigram index that every text containing `literal`
// matches (the index folds case as LIKE does, and more), or nothing when
// the literal is shorter than a trigram: then the index cannot narrow.
// Only the literal's first characters go into it: every text holding the
// literal holds them, the LIKE behind the index checks the rest, and the
// phrase of a pasted page had the index match thousands of trigrams in
// every candidate.
std::optional<std::string> trigramPhrase(std::string_view literal) {
    constexpr std::size_t kMaxPhraseCharacters = 64;
    std::size_t characters = 0;
    std::size_t end = literal.size();  // behind the last character taken
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if ((static_cast<unsigned char>(literal[i]) & 0xC0) == 0x80) continue;
        if (characters == kMaxPhraseCharacters) {
            end = i;
            break;
        }
        ++characters;
    }
    if (characters < 3 || literal.find('\0') != std::string_view::npos) return std::nullopt;
    std::string phrase = "\"";
    for (const char c : literal.substr(0, end)) {
        phrase += c;
        if (c == '"') phrase += '"';
    }
    return phrase + "\"";
}

// While it lives, the connection's statements end once `stop` is asked;
// it goes before the read's COMMIT, which must run whatever was asked.
class StopChecks {
  public:
    StopChecks(Connection& c, const std::stop_token& stop) : c_(c) {
        if (stop.stop_possible()) c_.stopWhen([stop] { return stop.stop_requested(); });
    }
    ~StopChecks() { c_.stopWhen({}); }
    StopChecks(const StopChecks&) = delete;
    StopChecks& operator=(const StopChecks&) = delete;

  private:
    Connection& c_;
};

// How the meetings matching a pattern are best found: through the
// candidates an index of theirs gives for `phrase` (`index` is
// "meetings_trigrams" or "meetings_short_grams") or by walking meetings
// newest first until `limit` match. The index reads and sorts every
// candidate, the walk about limit x meetings / matches rows, so a common
// pattern is walked and a rare one looked up. Candidates are counted only
// up to where the walk becomes the cheaper way; none at all means no
// meeting matches, and nothing more is read.
enum class MeetingLookup { walk, index, none };

MeetingLookup meetingLookup(Connection& c, const std::string& index, const std::string& phrase,
                            std::int64_t limit) {
    const std::int64_t all =
        c.scalarInt("SELECT coalesce(max(rowid), 0) FROM meetings_trigram_keys");
    const auto most = static_cast<std::int64_t>(std::sqrt(
        static_cast<double>(std::max<std::int64_t>(limit, 1)) * static_cast<double>(all)));
    const std::int64_t candidates = c.scalarInt(
        "SELECT count(*) FROM (SELECT 1 FROM " + index + " WHERE " + index + " MATCH ? LIMIT ?)",
        {phrase, most + 1});
    if (candidates == 0) return MeetingLookup::none;
    return candidates <= most ? MeetingLookup::index : MeetingLookup::walk;
}

}  // namespace

// Pieces of the statements

std::optional<std::string> OrvoStore::ftsQuery(std::string_view text) {
    // The searchable pieces, up to the last one the cap lets in.
    const std::vector<std::string_view> pieces = OrvoUI::Model::searchWords(text).pieces;
    if (pieces.empty()) return std::nullopt;
    auto quoted = [](std::string_view piece) {
        std::string phrase = "\"";
        for (const char c : piece) {
            phrase += c;
            if (c == '"') phrase += '"';
        }
        return phrase + '"';
    };
    // A piece said again asks for nothing new of an AND, so its phrase is
    // written once; the last piece stays a prefix even when it came before.
    std::string expression;
    std::unordered_set<std::string_view> written;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (!written.insert(pieces[i]).second) continue;
        expression += quoted(pieces[i]);
        expression += ' ';
    }
    return expression + quoted(pieces.back()) + " *";
}

std::string OrvoStore::likePattern(std::string_view text) {
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

Snippet OrvoStore::snippet(std::string_view marked) {
    const auto start = marked.find(kStartMark);
    if (start == std::string_view::npos) return Snippet{withoutMarks(marked), "", ""};
    Snippet out{std::string(marked.substr(0, start)), "", ""};
    const auto rest = marked.substr(start + 1);
    const auto end = rest.find(kEndMark);
    if (end == std::string_view::npos) {
        out.hit = std::string(rest);
    } else {
        out.hit = std::string(rest.substr(0, end));
        out.after = withoutMarks(rest.substr(end + 1));
    }
    return out;
}

std::pair<std::string, std::vector<SQLValue>> OrvoStore::meetingConditions(
    const OrvoUI::Model::SearchFilters& filters, std::string_view alias) const {
    const std::string a(alias);
    std::vector<std::string> conditions;
    std::vector<SQLValue> values;
    if (filters.dateRange != OrvoUI::Model::SearchDateRange::any) {
        if (const auto since = OrvoUI::Model::since(filters.dateRange, now_(),
                                                    OrvoUI::Model::Calendar::current())) {
            conditions.push_back(a + ".started_at >= ?");
            values.emplace_back(*since);
        }
    }
    if (filters.template_) {
        conditions.push_back(a + ".template = ?");
        values.emplace_back(*filters.template_);
    }
    if (filters.folder) {
        if (filters.folder->isUnfiled()) {
            conditions.push_back(a + ".folder_id IS NULL");
        } else {
            conditions.push_back(a + ".folder_id = ?");
            values.emplace_back(*filters.folder->folderID);
        }
    }
    if (filters.hasActionItems) {
        conditions.push_back("EXISTS (SELECT 1 FROM action_items fa WHERE fa.meeting_id = " + a +
                             ".id AND fa.suggestion <> 'rejected')");
    }
    if (filters.personID) {
        conditions.push_back(
            "(EXISTS (SELECT 1 FROM meeting_participants fp WHERE fp.meeting_id = " + a +
            ".id AND fp.person_id = ?)\n OR EXISTS (SELECT 1 FROM meeting_speakers fs WHERE "
            "fs.meeting_id = " +
            a + ".id AND (fs.person_id = ? OR fs.speaker_key = ?)))");
        for (int i = 0; i < 3; ++i) values.emplace_back(*filters.personID);
    }
    std::string text;
    for (const auto& condition : conditions) {
        if (!text.empty()) text += " AND ";
        text += condition;
    }
    return {text, values};
}

// The search

SearchResults OrvoStore::search(std::string_view query, const OrvoUI::Model::SearchFilters& filters,
                                std::int64_t limit) {
    return *searchOn(Side::reader, query, filters, limit, std::stop_token());
}

std::optional<SearchResults> OrvoStore::search(std::string_view query,
                                               const OrvoUI::Model::SearchFilters& filters,
                                               std::int64_t limit, std::stop_token stop) {
    return searchOn(Side::searcher, query, filters, limit, stop);
}

std::optional<SearchResults> OrvoStore::searchOn(Side side, std::string_view query,
                                                 const OrvoUI::Model::SearchFilters& filters,
                                                 std::int64_t limit, const std::stop_token& stop) {
    if (stop.stop_requested()) return std::nullopt;
    // One read whose statements end once `stop` is asked; false then.
    auto reading = [&](const auto& body) {
        try {
            readOn(side, [&](Connection& c) {
                const StopChecks checks(c, stop);
                body(c);
            });
            return true;
        } catch (const StoreError& error) {
            if (error.interrupted() && stop.stop_requested()) return false;
            throw;
        }
    };
    SearchResults results;
    results.query = std::string(query);
    const auto expression = ftsQuery(query);
    const std::string trimmed(search_text::trimmed(query));
    if (!expression && !(trimmed.empty() && filters.isActive())) return results;

    // A negative LIMIT would mean "no limit" to SQLite.
    const std::int64_t cap = std::max<std::int64_t>(limit, 0);
    const auto where = meetingConditions(filters, "m");
    const std::string& conditions = where.first;
    const std::vector<SQLValue>& conditionValues = where.second;
    const std::string meetingClause = conditions.empty() ? "" : " AND " + conditions;
    auto with = [&](std::vector<SQLValue> first, bool person, bool withLimit) {
        first.insert(first.end(), conditionValues.begin(), conditionValues.end());
        if (person && filters.personID) first.emplace_back(*filters.personID);
        if (withLimit) first.emplace_back(cap);
        return first;
    };

    if (!expression) {
        const bool done = reading([&](Connection& c) {
            c.forEachRow("SELECT m.id, m.title FROM meetings m WHERE 1 = 1" + meetingClause +
                             " ORDER BY m.started_at DESC LIMIT ?",
                         with({}, false, true), [&](const Row& row) {
                             results.meetings.push_back({row.text(0), {row.text(1), "", ""}});
                         });
        });
        if (!done) return std::nullopt;
        return results;
    }

    const std::string personClause =
        filters.personID ? " AND coalesce(s.person_id, l.speaker_key) = ?" : "";
    const std::string transcriptJoins =
        "\nJOIN transcript_lines l ON l.rowid = transcript_fts.rowid"
        "\nJOIN meetings m ON m.id = l.meeting_id"
        "\nLEFT JOIN meeting_speakers s ON s.meeting_id = l.meeting_id AND s.speaker_key = "
        "l.speaker_key";
    const std::string summaryJoins =
        "\nJOIN summaries su ON su.id = i.summary_id AND su.is_current = 1"
        "\nJOIN meetings m ON m.id = su.meeting_id"
        "\nWHERE summary_fts MATCH ?";
    const std::string pattern = likePattern(trimmed);

    const bool done = reading([&](Connection& c) {
        // A person filter is also a meeting condition.
        const bool unfiltered = conditions.empty();
        if (unfiltered) {
            transcriptUnfiltered(c, *expression, cap, results);
        } else {
            c.forEachRow(
                "SELECT l.meeting_id, l.line_id, l.start_ms, l.speaker_key, s.person_id, "
                "s.display_name, p.name,"
                "\nsnippet(transcript_fts, 0, char(1), char(2), '…', 14), bm25(transcript_fts)"
                "\nFROM transcript_fts" +
                    transcriptJoins +
                    "\nLEFT JOIN people p ON p.id = coalesce(s.person_id, l.speaker_key)"
                    "\nWHERE transcript_fts MATCH ?" +
                    meetingClause + personClause +
                    "\nORDER BY bm25(transcript_fts), m.started_at DESC, l.seq\nLIMIT ?",
                with({*expression}, true, true), [&](const Row& row) {
                    results.transcript.push_back(
                        transcriptHit(row, 0, row.text(7), row.double_(8)));
                });

            results.transcriptCount =
                c.scalarInt("SELECT count(*) FROM transcript_fts" + transcriptJoins +
                                "\nWHERE transcript_fts MATCH ?" + meetingClause + personClause,
                            with({*expression}, true, false));
        }

        if (unfiltered) {
            summariesUnfiltered(c, *expression, cap, results);
        } else {
            c.forEachRow(
                "SELECT su.meeting_id, su.version, i.section_title, i.number, i.priority,"
                "\nsnippet(summary_fts, 0, char(1), char(2), '…', 14), bm25(summary_fts)"
                "\nFROM summary_fts"
                "\nJOIN summary_items i ON i.rowid = summary_fts.rowid" +
                    summaryJoins + meetingClause +
                    "\nORDER BY bm25(summary_fts), m.started_at DESC, i.section_index, i.item_index"
                    "\nLIMIT ?",
                with({*expression}, false, true), [&](const Row& row) {
                    results.summaries.push_back({row.text(0), row.int_(1), row.text(2),
                                                 row.optionalText(3), row.optionalText(4),
                                                 snippet(row.text(5)), row.double_(6)});
                });

            results.summaryCount = c.scalarInt(
                "SELECT count(*) FROM summary_fts JOIN summary_items i ON i.rowid = "
                "summary_fts.rowid" +
                    summaryJoins + meetingClause,
                with({*expression}, false, false));
        }

        // Titles and tags are compared folded on both sides, so "cafe" finds
        // "Café" (LIKE alone folds ASCII letters only), and tags by their
        // decoded text rather than their JSON spelling. Each meeting keeps its
        // three folded, joined by the unit separator: a pattern without that
        // character matches the joined text exactly when it matches one of
        // them.
        auto addMeeting = [&](const Row& row) {
            results.meetings.push_back(
                {row.text(0), meetingSnippet(row.text(1), row.text(2), trimmed)});
        };
        // Among equal start times meetings come in rowid order, as a walk of
        // the start-time index gives them, whichever way they are found.
        const std::string foldedPattern = platform::text::foldCaseAndDiacritics(pattern);
        const auto literal = likeLiteral(foldedPattern);
        const auto titlePhrase = literal ? trigramPhrase(*literal) : std::nullopt;
        const bool separated = foldedPattern.find('\x1f') != std::string::npos;
        const auto byTitles = !separated && titlePhrase
                                  ? meetingLookup(c, "meetings_trigrams", *titlePhrase, cap)
                                  : MeetingLookup::walk;
        const auto gram = literal && byTitles == MeetingLookup::walk
                              ? SQLite::shortGramToken(*literal)
                              : std::nullopt;
        const auto byGrams =
            !separated && gram ? meetingLookup(c, "meetings_short_grams", "\"" + *gram + "\"", cap)
                               : MeetingLookup::walk;
        if (byTitles == MeetingLookup::none || byGrams == MeetingLookup::none) {
            // No candidate, no match.
        } else if (byTitles == MeetingLookup::index) {
            c.forEachRow(
                "SELECT m.id, m.title, m.tags FROM meetings_trigrams x"
                "\nJOIN meetings_trigram_keys k ON k.rowid = x.rowid"
                "\nJOIN meetings m ON m.id = k.id"
                "\nWHERE meetings_trigrams MATCH ? AND m.search_folded LIKE ? ESCAPE '\\'" +
                    meetingClause + "\nORDER BY m.started_at DESC, m.rowid LIMIT ?",
                with({*titlePhrase, foldedPattern}, false, true), addMeeting);
        } else if (byGrams == MeetingLookup::index) {
            c.forEachRow(
                "SELECT m.id, m.title, m.tags FROM meetings_short_grams x"
                "\nJOIN meetings_trigram_keys k ON k.rowid = x.rowid"
                "\nJOIN meetings m ON m.id = k.id"
                "\nWHERE meetings_short_grams MATCH ? AND m.search_folded LIKE ? ESCAPE '\\'" +
                    meetingClause + "\nORDER BY m.started_at DESC, m.rowid LIMIT ?",
                with({"\"" + *gram + "\"", foldedPattern}, false, true), addMeeting);
        } else if (!separated) {
            c.forEachRow(
                "SELECT m.id, m.title, m.tags FROM meetings m"
                "\nWHERE m.search_folded LIKE ? ESCAPE '\\'" +
                    meetingClause + "\nORDER BY m.started_at DESC, m.rowid LIMIT ?",
                with({foldedPattern}, false, true), addMeeting);
        } else {
            c.forEachRow(
                "SELECT m.id, m.title, m.tags FROM meetings m"
                "\nWHERE (orvo_fold(m.title) LIKE orvo_fold(?) ESCAPE '\\'"
                " OR orvo_fold(m.short_title) LIKE orvo_fold(?) ESCAPE '\\'"
                " OR EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(m.tags) THEN CASE "
                "json_type(m.tags) WHEN 'array' THEN m.tags ELSE '[]' END ELSE '[]' END) t"
                " WHERE t.type = 'text' AND orvo_fold(t.value) LIKE orvo_fold(?) ESCAPE '\\'))" +
                    meetingClause + "\nORDER BY m.started_at DESC, m.rowid LIMIT ?",
                with({pattern, pattern, pattern}, false, true), addMeeting);
        }

        // Without a condition on the meeting the join is left out: every
        // action item belongs to a meeting. Equal positions keep rowid order.
        // Items are sorted whichever way they are found, so an index that
        // can narrow them is always taken.
        const auto taskPhrase = trigramPhrase(trimmed);
        const auto taskGram = taskPhrase ? std::nullopt : SQLite::shortGramToken(trimmed);
        const std::string taskIndex =
            taskPhrase ? "action_items_trigrams" : "action_items_short_grams";
        std::vector<SQLValue> taskValues;
        if (taskPhrase) taskValues.emplace_back(*taskPhrase);
        if (taskGram) taskValues.emplace_back("\"" + *taskGram + "\"");
        taskValues.emplace_back(pattern);
        c.forEachRow(
            std::string("SELECT a.id, a.meeting_id, a.task FROM ") +
                (taskPhrase || taskGram
                     ? taskIndex + " x"
                                   "\nJOIN action_items_trigram_keys k ON k.rowid = x.rowid"
                                   "\nJOIN action_items a ON a.id = k.id"
                     : "action_items a") +
                (unfiltered ? "" : "\nJOIN meetings m ON m.id = a.meeting_id") + "\nWHERE " +
                (taskPhrase || taskGram ? taskIndex + " MATCH ? AND " : "") +
                "a.task LIKE ? ESCAPE '\\' AND a.suggestion <> 'rejected'" + meetingClause +
                (filters.personID ? " AND a.owner_id = ?" : "") +
                "\nORDER BY a.position, a.rowid LIMIT ?",
            with(std::move(taskValues), true, true), [&](const Row& row) {
                const std::string task = row.text(2);
                results.actionItems.push_back(
                    {row.text(0), row.text(1),
                     splitAround(task, trimmed).value_or(Snippet{task, "", ""})});
            });
    });
    if (!done) return std::nullopt;
    return results;
}

}  // namespace OrvoStore
