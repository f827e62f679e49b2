// Library search and question-excerpt latency over a large library, each
// figure printed beside its anchor from the same run.
//
// The default workload is that of the shared raw-FTS5 baseline script
// (fts5_baseline.py): its library of N meetings x 200 lines, made draw for
// draw from its seed and word list (AnchorWorkload.h), and its 300 queries.
// For each query the project's search (limit 50) and the script's own raw
// statement on the same library (FTS5's best 50 transcript lines with
// snippet and bm25, and their count, on the same reader connection) run back
// to back, alternating which goes first; each query's time is the median of
// its rounds, and p50 / p95 are taken over the queries. Fifteen queries that
// match nothing are measured the same way on their own, and fourteen of one
// or two characters (shorter than a trigram) that match nothing: their cost
// must not grow with the number of meetings beyond FTS5's. Goal: project
// p95 <= 1.5 x the raw p95. Several sizes (--meetings 1000,10000) run one
// after the other, and a closing table puts their figures side by side with
// the growth from the first size to the last.
//
// --workload synthetic runs the older mix instead (titles, tags, summaries
// and action items too; very common, common and rare words, two words,
// prefixes, no match), against raw FTS5 on the project's own expressions.
//
// --shape full gives the anchor's library what a used one also holds: each
// meeting two of 50 people as participants and a speaker linked to one, a
// current summary of six items and three action items, their texts lines of
// that meeting (so the same words match them). The headline's anchor stays
// the script's statement; a second row sets beside it raw FTS5 on the
// project's own expression over both indexed tables (best 50 with snippet
// and bm25, and the match counts), what the search adds to what FTS5
// itself must do for the same question.
//
//   store_search_bench [--workload anchor|synthetic] [--shape lines|full]
//                      [--meetings N[,N...]] [--lines-per-meeting N]
//                      [--library DIR] [--rounds N]
//
// With --library the library in DIR is reused when it exists, so the slow
// build runs once (an older library is migrated when the store opens it);
// with several sizes each has its own folder DIR/N-meetings.

#include "AnchorWorkload.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "SyntheticLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

namespace fs = std::filesystem;
using OrvoStore::Connection;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& call) {
    const auto t0 = Clock::now();
    call();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Figures {
    double median, p95;
};

Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string loadAverage() {
    double load[3] = {};
    if (getloadavg(load, 3) != 3) return "unknown";
    return fmt::format("{:.2f} {:.2f} {:.2f}", load[0], load[1], load[2]);
}

// The 300 queries, in a fixed shuffled order.
std::vector<std::string> queryMix(const orvo_bench::SyntheticText& text) {
    std::vector<std::string> mix;
    std::mt19937_64 pick(300);
    auto word = [&](std::size_t low, std::size_t high) {
        return text.word(low + pick() % (high - low));
    };
    for (int i = 0; i < 45; ++i) mix.push_back(word(0, 30));       // ~3-15% of lines
    for (int i = 0; i < 75; ++i) mix.push_back(word(100, 600));    // ~0.3-1%
    for (int i = 0; i < 75; ++i) mix.push_back(word(1500, 8000));  // ~0.03-0.1%
    for (int i = 0; i < 45; ++i) mix.push_back(word(0, 400) + " " + word(0, 2000));
    for (int i = 0; i < 45; ++i) {
        const std::string w = word(0, 3000);
        mix.push_back(w.substr(0, std::min<std::size_t>(w.size(), 3 + pick() % 3)));
    }
    for (int i = 0; i < 15; ++i) mix.push_back(fmt::format("zzq{}x", i));
    std::shuffle(mix.begin(), mix.end(), pick);
    return mix;
}

// What FTS5 alone does for the same expression: best 50 transcript lines and
// summary items with snippet and bm25, and the two match counts.
void rawSearch(OrvoStore::OrvoStore& store, const std::string& expression, std::int64_t limit) {
    store.read([&](Connection& c) {
        std::size_t rows = 0;
        for (const char* table : {"transcript_fts", "summary_fts"}) {
            c.forEachRow(fmt::format("SELECT rowid, snippet({0}, 0, char(1), char(2), '…', 14), "
                                     "bm25({0}) FROM {0} WHERE {0} MATCH ? ORDER BY bm25({0}) "
                                     "LIMIT ?",
                                     table),
                         {expression, limit}, [&](const OrvoStore::Row& row) {
                             rows += row.text(1).size() > 0 ? 1 : 0;
                         });
            rows += static_cast<std::size_t>(c.scalarInt(
                fmt::format("SELECT count(*) FROM {0} WHERE {0} MATCH ?", table), {expression}));
        }
        return rows;
    });
}

// The baseline script's statement: FTS5's best 50 lines with snippet and
// bm25, and the match count.
void anchorSearch(OrvoStore::OrvoStore& store, const std::string& expression) {
    store.read([&](Connection& c) {
        std::size_t rows = 0;
        c.forEachRow(
            "SELECT rowid, snippet(transcript_fts, 0, char(1), char(2), '…', 14), "
            "bm25(transcript_fts) AS r FROM transcript_fts WHERE transcript_fts MATCH ? ORDER BY "
            "r LIMIT 50",
            {expression}, [&](const OrvoStore::Row& row) { rows += row.text(1).empty() ? 0 : 1; });
        rows += static_cast<std::size_t>(c.scalarInt(
            "SELECT count(*) FROM transcript_fts WHERE transcript_fts MATCH ?", {expression}));
        return rows;
    });
}

// The baseline script's library in the store: meeting m ("m" + m, titled
// "Meeting m", an hour after m - 1) holds its lines, and a last meeting the
// script's 2000 live lines.
void buildAnchorLibrary(OrvoStore::OrvoStore& store, const orvo_bench::AnchorWorkload& w,
                        const orvo_bench::LibraryShape& shape) {
    auto add = [&](const std::string& id, const std::string& title, double startedAt,
                   const std::vector<std::string>& texts) {
        std::vector<OrvoStore::NewLine> lines;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto at = static_cast<std::int64_t>(i) * 4000;
            lines.push_back(OrvoStore::NewLine::make(fmt::format("L-{:04d}", i), at, at + 3500,
                                                     "s1", std::nullopt,
                                                     OrvoStore::LineLanguage::en, texts[i]));
        }
        store.write([&](Connection& c) {
            c.run(
                "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES (?, "
                "?, ?, 1, 1)",
                {id, title, startedAt});
            OrvoStore::OrvoStore::insertLines(c, id, lines);
        });
    };
    const auto per = static_cast<std::size_t>(shape.linesPerMeeting);
    for (int m = 0; m < shape.meetings; ++m) {
        const auto first = w.lines.begin() + static_cast<std::ptrdiff_t>(per * m);
        add(fmt::format("m{}", m), fmt::format("Meeting {}", m), 1.6e9 + m * 3600.0,
            std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(per)));
    }
    std::vector<std::string> live;
    for (int i = 0; i < 2000; ++i) live.push_back(fmt::format("live line text number {}", i));
    add("live", "Live", 1.6e9 + shape.meetings * 3600.0, live);
}

// What a used library holds beside the lines (see --shape full), one write
// for the people and one a meeting.
void addFullShape(OrvoStore::OrvoStore& store, const orvo_bench::AnchorWorkload& w,
                  const orvo_bench::LibraryShape& shape) {
    constexpr int people = 50;
    store.write([&](Connection& c) {
        for (int p = 0; p < people; ++p)
            c.run(
                "INSERT INTO people (id, name, initials, created_at, updated_at) VALUES (?, ?, "
                "'P', 1, 1)",
                {fmt::format("p{}", p), fmt::format("Person {}", p)});
    });
    const auto per = static_cast<std::size_t>(shape.linesPerMeeting);
    const auto lineOf = [&](int m, std::size_t i) -> const std::string& {
        return w.lines[per * static_cast<std::size_t>(m) + i % per];
    };
    for (int m = 0; m < shape.meetings; ++m) {
        const std::string id = fmt::format("m{}", m);
        store.write([&](Connection& c) {
            for (std::int64_t at = 0; at < 2; ++at)
                c.run("INSERT INTO meeting_participants VALUES (?, ?, ?)",
                      {id, fmt::format("p{}", (m + at * 7) % people), at});
            c.run("INSERT INTO meeting_speakers VALUES (?, 's1', ?, NULL)",
                  {id, fmt::format("p{}", m % people)});
            c.run(
                "INSERT INTO summaries (meeting_id, version, template, created_at) VALUES (?, 1, "
                "'General', 1)",
                {id});
            const auto summary = c.lastInsertRowID();
            for (int i = 0; i < shape.summaryItemsPerMeeting; ++i)
                c.run(
                    "INSERT INTO summary_items (summary_id, section_index, section_title, "
                    "item_index, text) VALUES (?, ?, 'Notes', ?, ?)",
                    {summary, i / 3, i % 3, lineOf(m, static_cast<std::size_t>(i) * 31 + 5)});
            for (int i = 0; i < shape.actionItemsPerMeeting; ++i)
                c.run(
                    "INSERT INTO action_items (id, meeting_id, task, owner_id, position, "
                    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, 1)",
                    {fmt::format("{}-a{}", id, i), id,
                     lineOf(m, static_cast<std::size_t>(i) * 53 + 11),
                     fmt::format("p{}", (m + i) % people),
                     static_cast<std::int64_t>(m) * shape.actionItemsPerMeeting + i});
        });
    }
}

// Medians of each query's interleaved rounds of the project's search and
// its anchor.
struct Timed {
    std::vector<double> project, anchor;
};

Timed timeQueries(const std::vector<std::string>& queries, int rounds,
                  const std::function<void(const std::string&)>& ours,
                  const std::function<void(const std::string&)>& raw) {
    std::vector<std::vector<double>> project(queries.size()), anchor(queries.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < queries.size(); ++i) {
            auto first = [&] { project[i].push_back(millisecondsOf([&] { ours(queries[i]); })); };
            auto second = [&] { anchor[i].push_back(millisecondsOf([&] { raw(queries[i]); })); };
            if ((i + static_cast<std::size_t>(round)) % 2) {
                first();
                second();
            } else {
                second();
                first();
            }
        }
    }
    Timed t;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        t.project.push_back(medianOf(project[i]));
        t.anchor.push_back(medianOf(anchor[i]));
    }
    return t;
}

void printRow(const std::string& what, Figures project, Figures anchor) {
    fmt::print(
        "{:<44} median {:8.2f} ms  p95 {:8.2f} ms   | anchor median {:8.2f} ms  p95 "
        "{:8.2f} ms   p95 ratio {:5.2f}\n",
        what, project.median, project.p95, anchor.median, anchor.p95, project.p95 / anchor.p95);
}

// A project figure and its anchor's, from the same run.
struct Pair {
    Figures project, anchor;
};

struct SizeFigures {
    int meetings = 0;
    Pair search{}, nothing{}, shortNothing{};
};

SizeFigures measureLibrary(const orvo_bench::LibraryShape& shape, fs::path library, int rounds,
                           bool anchorWorkload, bool fullShape) {
    const bool temporary = library.empty();
    if (temporary) library = fs::temp_directory_path() / "orvo-search-bench";
    SizeFigures figures;
    figures.meetings = shape.meetings;
    const bool reuse = !temporary && fs::exists(library / "orvo.sqlite");
    if (temporary) fs::remove_all(library);

    double openSeconds = 0;
    std::unique_ptr<OrvoStore::OrvoStore> opened;
    openSeconds =
        millisecondsOf([&] { opened = std::make_unique<OrvoStore::OrvoStore>(library); }) / 1000.0;
    OrvoStore::OrvoStore& store = *opened;
    orvo_bench::SyntheticText text;
    // The anchor's text is made even when the library is reused: its
    // queries come after its lines in the same random sequence.
    const orvo_bench::AnchorWorkload anchorText =
        anchorWorkload ? orvo_bench::anchorWorkload(shape.meetings, shape.linesPerMeeting)
                       : orvo_bench::AnchorWorkload{};
    if (!reuse) {
        const auto t0 = Clock::now();
        if (anchorWorkload) {
            buildAnchorLibrary(store, anchorText, shape);
            if (fullShape) addFullShape(store, anchorText, shape);
        } else {
            orvo_bench::buildLibrary(store, shape, text);
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        const double lines = double(shape.meetings) * shape.linesPerMeeting;
        fmt::print("built {} meetings, {:.0f} lines in {:.1f} s wall ({:.0f} lines/s)\n",
                   shape.meetings, lines, s, lines / s);
    } else {
        fmt::print("library reused; opening (with any migration) took {:.1f} s\n", openSeconds);
    }
    store.checkpoint();
    fmt::print("load average at start: {}\n", loadAverage());

    constexpr std::int64_t limit = 50;
    const std::vector<std::string> mix = anchorWorkload ? anchorText.queries : queryMix(text);
    OrvoUI::Model::SearchFilters none;
    OrvoUI::Model::SearchFilters person;
    person.personID = "p7";
    auto ours = [&](const std::string& q) { store.search(q, none, limit); };
    // The anchor: the script's statement on its expressions, or raw FTS5 on
    // the project's own for the synthetic workload, which has no script.
    std::function<void(const std::string&)> raw = [&](const std::string& q) {
        if (anchorWorkload) {
            anchorSearch(store, orvo_bench::anchorExpression(q));
        } else {
            rawSearch(store, *OrvoStore::OrvoStore::ftsQuery(q), limit);
        }
    };

    // One warm pass, so that neither side pays for cold pages.
    for (const auto& q : mix) {
        ours(q);
        raw(q);
    }
    const Timed timed = timeQueries(mix, rounds, ours, raw);
    const std::vector<double>& projectMs = timed.project;
    fmt::print(
        "{} queries of the {} workload{}, limit {}, median of {} interleaved rounds each; anchor: "
        "{}; goal p95 ratio <= 1.50\n",
        mix.size(), anchorWorkload ? "baseline script's" : "synthetic",
        fullShape ? " on the full library" : "", limit, rounds,
        anchorWorkload ? "the script's raw FTS5 statement" : "raw FTS5 on the same expressions");
    printRow(anchorWorkload ? "search, the script's 300 queries" : "search, 300-query mix",
             figuresOf(projectMs), figuresOf(timed.anchor));
    figures.search = {figuresOf(projectMs), figuresOf(timed.anchor)};
    if (anchorWorkload) {
        // How much of the gap is the project's own expression: the last word
        // is a prefix, so more lines match and are ranked than the script's
        // exact words match. Raw FTS5 on that expression, both tables.
        const Timed own = timeQueries(mix, rounds, ours, [&](const std::string& q) {
            rawSearch(store, *OrvoStore::OrvoStore::ftsQuery(q), limit);
        });
        printRow("same, anchor raw FTS5 on the project's terms", figuresOf(own.project),
                 figuresOf(own.anchor));
    }
    std::vector<std::string> nothing;
    for (int i = 0; i < 15; ++i) nothing.push_back(fmt::format("zzq{}x", i));
    const Timed none15 = timeQueries(nothing, rounds, ours, raw);
    printRow("search, 15 queries matching nothing", figuresOf(none15.project),
             figuresOf(none15.anchor));
    figures.nothing = {figuresOf(none15.project), figuresOf(none15.anchor)};
    // Shorter than a trigram: titles, tags and tasks cannot be narrowed by
    // the trigram indexes. Letters the anchor's words and titles never hold.
    const std::vector<std::string> shortNothing = {"z",  "x",  "j",  "w",  "y",  "f",  "c",
                                                   "zx", "jw", "yf", "cz", "fx", "wy", "xc"};
    const Timed shortNone = timeQueries(shortNothing, rounds, ours, raw);
    printRow(fmt::format("search, {} 1-2 character queries", shortNothing.size()),
             figuresOf(shortNone.project), figuresOf(shortNone.anchor));
    figures.shortNothing = {figuresOf(shortNone.project), figuresOf(shortNone.anchor)};
    if (!anchorWorkload) {
        std::vector<double> filteredMs;
        for (const auto& q : mix) {
            filteredMs.push_back(millisecondsOf([&] { store.search(q, person, limit); }));
        }
        printRow("search + person filter, same mix", figuresOf(filteredMs),
                 figuresOf(timed.anchor));
    }

    // Where the time of the slowest 5% goes: each statement's time is taken
    // from its start to the next one's (or the end of the search).
    {
        std::vector<std::size_t> order(mix.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return projectMs[a] > projectMs[b]; });
        std::map<std::string, double> spent;
        std::string current;
        Clock::time_point since;
        auto close = [&] {
            if (!current.empty())
                spent[current] +=
                    std::chrono::duration<double, std::milli>(Clock::now() - since).count();
        };
        store.read([&](Connection& c) {
            c.traceStatements([&](std::string_view sql) {
                close();
                current = std::string(sql.substr(0, 60));
                std::replace(current.begin(), current.end(), '\n', ' ');
                since = Clock::now();
            });
        });
        const std::size_t slowest = mix.size() / 20;
        // The lines each expression matches: the project's last word is a
        // prefix, which in a library of similar words can match many times
        // the lines the anchor's exact word does.
        auto matches = [&](const std::string& expression) {
            return store.read([&](Connection& c) {
                return c.scalarInt(
                    "SELECT count(*) FROM transcript_fts WHERE transcript_fts MATCH ?",
                    {expression});
            });
        };
        fmt::print("slowest {} queries (project ms, anchor ms{}):\n", slowest,
                   anchorWorkload
                       ? ", transcript lines matched by the project's and the anchor's terms"
                       : "");
        for (std::size_t k = 0; k < slowest; ++k) {
            const std::string& q = mix[order[k]];
            const std::string counts =
                anchorWorkload
                    ? fmt::format("{:>8} {:>8}  ", matches(*OrvoStore::OrvoStore::ftsQuery(q)),
                                  matches(orvo_bench::anchorExpression(q)))
                    : "";
            fmt::print("  {:8.2f} {:8.2f}  {}{}\n", projectMs[order[k]], timed.anchor[order[k]],
                       counts, q);
        }
        for (std::size_t k = 0; k < slowest; ++k) {
            store.search(mix[order[k]], none, limit);
            close();
            current.clear();
        }
        store.read([](Connection& c) { c.traceStatements({}); });
        fmt::print("slowest {} queries, time by statement (ms per query):\n", slowest);
        for (const auto& [sql, ms] : spent)
            fmt::print("  {:8.2f}  {}\n", ms / static_cast<double>(slowest), sql);
    }

    if (anchorWorkload) {
        fmt::print("load average at end: {}\n", loadAverage());
        opened.reset();
        if (temporary) fs::remove_all(library);
        return figures;
    }

    // Question excerpts beside FTS5's own best 2000 lines for the same
    // any-word expression.
    const std::vector<std::string> questions = {
        "what did we decide about the budget forecast?",
        "who owns hiring and onboarding?",
        "when is the launch and what about pricing?",
        "tell me about " + text.word(700),
        "what about " + text.word(0) + " and " + text.word(3) + "?",
    };
    std::vector<double> asked, askedRaw;
    for (int round = 0; round < 6; ++round) {
        for (const auto& q : questions) {
            asked.push_back(millisecondsOf([&] { store.askExcerpts(q, std::nullopt, 5, 30, 1); }));
            const auto expression = OrvoStore::OrvoStore::anyWordQuery(q);
            askedRaw.push_back(millisecondsOf([&] {
                store.read([&](Connection& c) {
                    c.forEachRow(
                        "SELECT rowid, bm25(transcript_fts) FROM transcript_fts WHERE "
                        "transcript_fts MATCH ? ORDER BY bm25(transcript_fts) LIMIT 2000",
                        {*expression}, [](const OrvoStore::Row&) {});
                });
            }));
        }
    }
    printRow("ask excerpts (anchor: FTS5 best 2000)", figuresOf(asked), figuresOf(askedRaw));
    fmt::print("load average at end: {}\n", loadAverage());
    opened.reset();
    if (temporary) fs::remove_all(library);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    orvo_bench::LibraryShape shape;
    std::vector<int> sizes;
    fs::path library;
    int rounds = 3;
    bool anchorWorkload = true;
    bool fullShape = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--shape")) fullShape = !std::strcmp(argv[i + 1], "full");
        if (!std::strcmp(argv[i], "--meetings")) {
            std::string list = argv[i + 1];
            for (std::size_t at = 0; at <= list.size();) {
                const auto comma = std::min(list.find(',', at), list.size());
                sizes.push_back(std::atoi(list.substr(at, comma - at).c_str()));
                at = comma + 1;
            }
        }
        if (!std::strcmp(argv[i], "--lines-per-meeting"))
            shape.linesPerMeeting = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--library")) library = argv[i + 1];
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--workload"))
            anchorWorkload = std::strcmp(argv[i + 1], "synthetic") != 0;
    }
    if (sizes.empty()) sizes.push_back(shape.meetings);
    std::vector<SizeFigures> all;
    for (const int meetings : sizes) {
        shape.meetings = meetings;
        fmt::print("== {} meetings x {} lines\n", meetings, shape.linesPerMeeting);
        // Several sizes keep their libraries side by side in the folder.
        const fs::path folder = library.empty() || sizes.size() == 1
                                    ? library
                                    : library / fmt::format("{}-meetings", meetings);
        all.push_back(measureLibrary(shape, folder, rounds, anchorWorkload, fullShape));
    }
    fmt::print("\nsummary (ms; p95 over the queries, medians for those matching nothing):\n");
    fmt::print("{:>9} {:>9} {:>9} {:>6}   {:>14} {:>14}   {:>14} {:>14}\n", "meetings", "search",
               "anchor", "ratio", "nothing", "anchor", "short nothing", "anchor");
    for (const auto& f : all) {
        fmt::print("{:>9} {:>9.2f} {:>9.2f} {:>6.2f}   {:>14.3f} {:>14.3f}   {:>14.3f} {:>14.3f}\n",
                   f.meetings, f.search.project.p95, f.search.anchor.p95,
                   f.search.project.p95 / f.search.anchor.p95, f.nothing.project.median,
                   f.nothing.anchor.median, f.shortNothing.project.median,
                   f.shortNothing.anchor.median);
    }
    if (all.size() > 1) {
        const auto& a = all.front();
        const auto& b = all.back();
        fmt::print(
            "from {} to {} meetings, queries matching nothing grow {:.2f}x (anchor {:.2f}x), "
            "1-2 character ones {:.2f}x (anchor {:.2f}x); goal: no more than the anchor\n",
            a.meetings, b.meetings, b.nothing.project.median / a.nothing.project.median,
            b.nothing.anchor.median / a.nothing.anchor.median,
            b.shortNothing.project.median / a.shortNothing.project.median,
            b.shortNothing.anchor.median / a.shortNothing.anchor.median);
    }
    return 0;
}
