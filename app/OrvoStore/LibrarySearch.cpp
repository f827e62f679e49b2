#include "OrvoStore/OrvoStore.h"

#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/SearchText.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <algorithm>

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
    const auto range = search_text::findIgnoringCaseAndDiacritics(text, needle);
    if (!range) return std::nullopt;
    return Snippet{std::string(text.substr(0, range->first)),
                   std::string(text.substr(range->first, range->second - range->first)),
                   std::string(text.substr(range->second))};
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

// One row of an FTS5 table's own ranking.
struct Ranked {
    std::int64_t rowid;
    std::string marked;  // the snippet text
    double rank;
};

// The best hits when no filter narrows them, by bm25 first and then by the
// hit's own order among equal ranks. FTS5 ranks alone first, so that only
// its best rows are joined to their tables: among the best `fetched` rows
// every rank below the last one's is complete, so once the limit-th hit's
// rank is below it, all the hits tied with that one are in hand. Otherwise
// more rows are fetched. `lookup` gives a row's hit, or nothing when the
// joins of the filtered statement would drop the row. The hits come back in
// their final order, at most `limit`; `before(a, b)` orders equal ranks.
template <class Hit, class Lookup, class Before>
std::vector<Hit> bestUnfiltered(Connection& c, std::string_view table,
                                const std::string& expression, std::int64_t limit, Lookup&& lookup,
                                Before&& before) {
    if (limit == 0) return {};
    const std::string t(table);
    const std::string sql = "SELECT rowid, snippet(" + t +
                            ", 0, char(1), char(2), '…', 14), bm25(" + t + ")\nFROM " + t +
                            " WHERE " + t + " MATCH ?\nORDER BY bm25(" + t + ") LIMIT ?";
    for (std::int64_t fetch = std::max<std::int64_t>(4 * limit, 64);; fetch *= 8) {
        std::vector<std::pair<Hit, std::int64_t>> found;  // with their rowids
        std::optional<double> boundary;                   // rank of the limit-th hit
        std::int64_t seen = 0;
        bool past = false;  // a row ranked below the boundary was reached
        // Rows are read only up to the first one past the boundary: the
        // snippets of the rest are never made.
        c.forEachRowWhile(sql, {expression, fetch}, [&](const Row& row) {
            ++seen;
            const Ranked r{row.int_(0), row.text(1), row.double_(2)};
            if (boundary && r.rank > *boundary) {
                past = true;
                return false;
            }
            if (auto hit = lookup(r)) found.emplace_back(std::move(*hit), r.rowid);
            if (!boundary && static_cast<std::int64_t>(found.size()) == limit) boundary = r.rank;
            return true;
        });
        if (!past && seen == fetch) continue;
        // Equal in everything, hits keep the index's order, as in the sort
        // of the filtered statement.
        std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
            if (before(a.first, b.first)) return true;
            if (before(b.first, a.first)) return false;
            return a.second < b.second;
        });
        std::vector<Hit> hits;
        for (auto& [hit, rowid] : found) {
            if (static_cast<std::int64_t>(hits.size()) == limit) break;
            hits.push_back(std::move(hit));
        }
        return hits;
    }
}

// A hit with the values its ties are ordered by.
template <class Hit>
struct Keyed {
    Hit hit;
    double startedAt;
    std::int64_t first, second;  // line: seq; summary item: section and item index
};

template <class Hit>
bool keyedBefore(const Keyed<Hit>& a, const Keyed<Hit>& b) {
    if (a.hit.rank != b.hit.rank) return a.hit.rank < b.hit.rank;
    if (a.startedAt != b.startedAt) return a.startedAt > b.startedAt;
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
}

template <class Hit>
std::vector<Hit> withoutKeys(std::vector<Keyed<Hit>> keyed) {
    std::vector<Hit> hits;
    hits.reserve(keyed.size());
    for (auto& k : keyed) hits.push_back(std::move(k.hit));
    return hits;
}

// Transcript lines and their count without filters: lines by bm25, newest
// meeting first and then in line order among equal ranks.
void transcriptUnfiltered(Connection& c, const std::string& expression, std::int64_t limit,
                          SearchResults& results) {
    // Every match joins to its line and meeting (the triggers keep the index
    // in step with the lines, and a line belongs to a meeting), so the count
    // is FTS5's own.
    results.transcriptCount = c.scalarInt(
        "SELECT count(*) FROM transcript_fts WHERE transcript_fts MATCH ?", {expression});
    auto lookup = [&](const Ranked& r) {
        std::optional<Keyed<TranscriptHit>> keyed;
        c.forEachRow(
            "SELECT l.meeting_id, l.line_id, l.start_ms, l.speaker_key, s.person_id, "
            "s.display_name, p.name, m.started_at, l.seq"
            "\nFROM transcript_lines l"
            "\nJOIN meetings m ON m.id = l.meeting_id"
            "\nLEFT JOIN meeting_speakers s ON s.meeting_id = l.meeting_id AND "
            "s.speaker_key = l.speaker_key"
            "\nLEFT JOIN people p ON p.id = coalesce(s.person_id, l.speaker_key)"
            "\nWHERE l.rowid = ?",
            {r.rowid}, [&](const Row& row) {
                keyed = Keyed<TranscriptHit>{transcriptHit(row, 0, r.marked, r.rank),
                                             row.double_(7), row.int_(8), 0};
            });
        return keyed;
    };
    results.transcript = withoutKeys(bestUnfiltered<Keyed<TranscriptHit>>(
        c, "transcript_fts", expression, limit, lookup, keyedBefore<TranscriptHit>));
}

// Items of current summaries and their count without filters: by bm25,
// newest meeting first and then by section and item position.
void summariesUnfiltered(Connection& c, const std::string& expression, std::int64_t limit,
                         SearchResults& results) {
    // Matches outside current summaries are few (earlier versions only), so
    // they are counted and taken away rather than every match joined.
    results.summaryCount =
        c.scalarInt("SELECT count(*) FROM summary_fts WHERE summary_fts MATCH ?", {expression}) -
        c.scalarInt(
            "SELECT count(*) FROM summary_fts WHERE summary_fts MATCH ?"
            "\nAND +summary_fts.rowid IN (SELECT i.rowid FROM summaries su JOIN summary_items i "
            "ON i.summary_id = su.id WHERE su.is_current IS NOT 1)",
            {expression});
    auto lookup = [&](const Ranked& r) {
        std::optional<Keyed<SummaryHit>> keyed;
        c.forEachRow(
            "SELECT su.meeting_id, su.version, i.section_title, i.number, i.priority, "
            "m.started_at, i.section_index, i.item_index"
            "\nFROM summary_items i"
            "\nJOIN summaries su ON su.id = i.summary_id AND su.is_current = 1"
            "\nJOIN meetings m ON m.id = su.meeting_id"
            "\nWHERE i.rowid = ?",
            {r.rowid}, [&](const Row& row) {
                keyed = Keyed<SummaryHit>{
                    SummaryHit{row.text(0), row.int_(1), row.text(2), row.optionalText(3),
                               row.optionalText(4), OrvoStore::snippet(r.marked), r.rank},
                    row.double_(5), row.int_(6), row.int_(7)};
            });
        return keyed;
    };
    results.summaries = withoutKeys(bestUnfiltered<Keyed<SummaryHit>>(
        c, "summary_fts", expression, limit, lookup, keyedBefore<SummaryHit>));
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
std::optional<std::string> trigramPhrase(std::string_view literal) {
    std::size_t characters = 0;
    for (const char c : literal)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    if (characters < 3 || literal.find('\0') != std::string_view::npos) return std::nullopt;
    std::string phrase = "\"";
    for (const char c : literal) {
        phrase += c;
        if (c == '"') phrase += '"';
    }
    return phrase + "\"";
}

}  // namespace

// Pieces of the statements

std::optional<std::string> OrvoStore::ftsQuery(std::string_view text) {
    std::vector<std::string> phrases;
    for (const auto piece : OrvoUI::Model::unicode::wordsSeparatedByWhiteSpace(text)) {
        const auto characters = OrvoUI::Model::unicode::graphemes(piece);
        const bool searchable = std::any_of(characters.begin(), characters.end(), [](auto c) {
            return search_text::isLetter(c) || search_text::isNumber(c);
        });
        if (!searchable) continue;
        std::string phrase = "\"";
        for (const char c : piece) {
            phrase += c;
            if (c == '"') phrase += '"';
        }
        phrase += '"';
        phrases.push_back(std::move(phrase));
    }
    if (phrases.empty()) return std::nullopt;
    std::string expression;
    for (const auto& phrase : phrases) {
        if (!expression.empty()) expression += ' ';
        expression += phrase;
    }
    return expression + " *";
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
        read([&](Connection& c) {
            c.forEachRow("SELECT m.id, m.title FROM meetings m WHERE 1 = 1" + meetingClause +
                             " ORDER BY m.started_at DESC LIMIT ?",
                         with({}, false, true), [&](const Row& row) {
                             results.meetings.push_back({row.text(0), {row.text(1), "", ""}});
                         });
        });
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

    read([&](Connection& c) {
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
        if (foldedPattern.find('\x1f') == std::string::npos && titlePhrase) {
            c.forEachRow(
                "SELECT m.id, m.title, m.tags FROM meetings_trigrams x"
                "\nJOIN meetings_trigram_keys k ON k.rowid = x.rowid"
                "\nJOIN meetings m ON m.id = k.id"
                "\nWHERE meetings_trigrams MATCH ? AND m.search_folded LIKE ? ESCAPE '\\'" +
                    meetingClause + "\nORDER BY m.started_at DESC, m.rowid LIMIT ?",
                with({*titlePhrase, foldedPattern}, false, true), addMeeting);
        } else if (foldedPattern.find('\x1f') == std::string::npos) {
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
        const auto taskPhrase = trigramPhrase(trimmed);
        std::vector<SQLValue> taskValues;
        if (taskPhrase) taskValues.emplace_back(*taskPhrase);
        taskValues.emplace_back(pattern);
        c.forEachRow(std::string("SELECT a.id, a.meeting_id, a.task FROM ") +
                         (taskPhrase ? "action_items_trigrams x"
                                       "\nJOIN action_items_trigram_keys k ON k.rowid = x.rowid"
                                       "\nJOIN action_items a ON a.id = k.id"
                                     : "action_items a") +
                         (unfiltered ? "" : "\nJOIN meetings m ON m.id = a.meeting_id") +
                         "\nWHERE " + (taskPhrase ? "action_items_trigrams MATCH ? AND " : "") +
                         "a.task LIKE ? ESCAPE '\\' AND a.suggestion <> 'rejected'" +
                         meetingClause + (filters.personID ? " AND a.owner_id = ?" : "") +
                         "\nORDER BY a.position, a.rowid LIMIT ?",
                     with(std::move(taskValues), true, true), [&](const Row& row) {
                         const std::string task = row.text(2);
                         results.actionItems.push_back(
                             {row.text(0), row.text(1),
                              splitAround(task, trimmed).value_or(Snippet{task, "", ""})});
                     });
    });
    return results;
}

}  // namespace OrvoStore
