// Library search and question-excerpt latency over a large library
// (10,000 meetings, 2,000,000 lines by default). Prints the median and the
// 95th percentile of each kind of call.
//
//   store_search_bench [--meetings N] [--lines-per-meeting N] [--library DIR]
//
// With --library the library in DIR is reused when it exists, so the slow
// build runs once.

#include "OrvoUI/Model/SearchFilters.h"
#include "SyntheticLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median, p95;
};

Figures measure(int runs, const std::function<void(int)>& call) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        call(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

}  // namespace

int main(int argc, char** argv) {
    orvo_bench::LibraryShape shape;
    fs::path library;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--meetings")) shape.meetings = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--lines-per-meeting"))
            shape.linesPerMeeting = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--library")) library = argv[i + 1];
    }
    const bool temporary = library.empty();
    if (temporary) library = fs::temp_directory_path() / "orvo-search-bench";
    const bool reuse = !temporary && fs::exists(library / "orvo.sqlite");
    if (temporary) fs::remove_all(library);

    OrvoStore::OrvoStore store(library);
    orvo_bench::SyntheticText text;
    if (!reuse) {
        const auto t0 = Clock::now();
        orvo_bench::buildLibrary(store, shape, text);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        const double lines = double(shape.meetings) * shape.linesPerMeeting;
        fmt::print("built {} meetings, {:.0f} lines in {:.1f} s ({:.0f} lines/s)\n", shape.meetings,
                   lines, s, lines / s);
    }
    store.checkpoint();

    // Queries by how many lines they match: the cost of ranking and counting
    // grows with the number of matching lines.
    struct Group {
        const char* name;
        std::vector<std::string> queries;
    };
    const std::vector<Group> groups = {
        {"very common word (~15% of lines)", {text.word(0), text.word(1), text.word(2)}},
        {"common word (~1% of lines)", {"budget", text.word(160), text.word(170)}},
        {"rare word (~0.05% of lines)", {"pricing", "security", text.word(5200)}},
        {"two words", {"budget forecast", "hiring plan", text.word(12) + " " + text.word(900)}},
        {"prefix of a word", {"bud", "onboa", "cust"}},
        {"no match", {"zzzz nothing", "qqqq"}},
    };
    const std::vector<std::string> questions = {
        "what did we decide about the budget forecast?",
        "who owns hiring and onboarding?",
        "when is the launch and what about pricing?",
        "tell me about " + text.word(700),
    };
    const std::vector<std::string> common = {"what about " + text.word(0) + " and " + text.word(3) +
                                             "?"};
    OrvoUI::Model::SearchFilters none;
    OrvoUI::Model::SearchFilters person;
    person.personID = "p7";
    OrvoUI::Model::SearchFilters unfiled;
    unfiled.folder = OrvoUI::Model::FolderScope::unfiled();

    const int runs = 30;
    auto report = [](const std::string& what, Figures f) {
        fmt::print("{:<56} median {:8.2f} ms   p95 {:8.2f} ms\n", what, f.median, f.p95);
    };
    auto each = [&](const std::vector<std::string>& list, auto&& call) {
        return measure(runs, [&](int i) { call(list[static_cast<std::size_t>(i) % list.size()]); });
    };
    for (const auto& group : groups) {
        report(std::string("search: ") + group.name,
               each(group.queries, [&](const std::string& q) { store.search(q, none, 20); }));
        report(std::string("search + person filter: ") + group.name,
               each(group.queries, [&](const std::string& q) { store.search(q, person, 20); }));
    }
    report("search: blank query, unfiled listing",
           measure(runs, [&](int) { store.search("", unfiled, 20); }));
    report("ask excerpts: ordinary questions", each(questions, [&](const std::string& q) {
               store.askExcerpts(q, std::nullopt, 5, 30, 1);
           }));
    report("ask excerpts: ordinary questions, one workspace",
           each(questions, [&](const std::string& q) { store.askExcerpts(q, "f1", 5, 30, 1); }));
    report("ask excerpts: very common words", each(common, [&](const std::string& q) {
               store.askExcerpts(q, std::nullopt, 5, 30, 1);
           }));
    report("ask excerpts: stop words only (fallback)", measure(runs, [&](int) {
               store.askExcerpts("what did they say?", std::nullopt, 5, 30, 1);
           }));
    if (temporary) fs::remove_all(library);
    return 0;
}
