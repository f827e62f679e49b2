/*
 * Fills a store with made-up meetings whose words follow a skewed frequency curve, so searches
 * meet both common and rare terms. The constructor builds a ranked vocabulary and, index for
 * index, its running weights; sentences draw from both, lines are made of sentences, and the
 * library build writes those lines with the rows around them. Each sentence advances the one
 * random generator in the text object, so adding, dropping or reordering a call changes all text
 * drawn after it.
 */
#include "SyntheticLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace orvo_bench {
namespace {

const char* const kSyllables[] = {"ba", "ko",  "ri",  "ten", "mo", "lu", "san", "de", "vi",  "qua",
                                  "no", "phi", "tra", "el",  "on", "ge", "mar", "zu", "pla", "ne"};

}  // namespace

SyntheticText::SyntheticText(std::uint64_t seed) : random_(seed) {
    // 8000 made-up words of two to four syllables...
    std::mt19937_64 g(seed ^ 0x5eed);
    // Repeats are kept: two syllables give only 400 combinations, so a short word can hold several
    // ranks and turn up more often than one rank's weight suggests.
    while (vocabulary_.size() < 8000) {
        std::string w;
        const int n = 2 + static_cast<int>(g() % 3);
        for (int i = 0; i < n; ++i) w += kSyllables[g() % std::size(kSyllables)];
        vocabulary_.push_back(w);
    }
    // ...and a few real ones the benchmark's questions name, placed at
    // frequency ranks from about 1% of lines down to about 0.03%.
    const std::pair<std::size_t, const char*> real[] = {
        {150, "budget"},      {400, "forecast"},  {800, "hiring"},   {1500, "roadmap"},
        {2500, "customer"},   {3500, "launch"},   {5000, "pricing"}, {6000, "security"},
        {7000, "onboarding"}, {7900, "retention"}};
    for (const auto& [rank, word] : real) vocabulary_[rank] = word;
    double total = 0;
    for (std::size_t rank = 0; rank < vocabulary_.size(); ++rank) {
        // The weight falls with rank: rank 0 is drawn about 22 times as often as rank 150, since
        // (155 / 5)^0.9 is about 22.
        total += 1.0 / std::pow(static_cast<double>(rank + 5), 0.9);
        cumulative_.push_back(total);
    }
}

std::string SyntheticText::sentence(int words) {
    std::uniform_real_distribution<double> pick(0, cumulative_.back());
    std::string out;
    for (int i = 0; i < words; ++i) {
        // Finds the first running total not below the pick. The totals begin near 0.235 and 0.434,
        // so a pick of 0.3 gives rank 1. Picks stay below the last total, so the index is in
        // range.
        const auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), pick(random_));
        if (!out.empty()) out += ' ';
        out += vocabulary_[static_cast<std::size_t>(it - cumulative_.begin())];
    }
    return out;
}

std::vector<OrvoStore::NewLine> syntheticLines(SyntheticText& text, int count) {
    std::vector<OrvoStore::NewLine> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string speaker = i % 3 == 0 ? "me" : fmt::format("s{}", 1 + i % 4);
        lines.push_back(OrvoStore::NewLine::make(std::nullopt, i * 4000, i * 4000 + 3500, speaker,
                                                 std::nullopt, OrvoStore::LineLanguage::en,
                                                 text.sentence(8 + i % 9), std::nullopt));
    }
    return lines;
}

void buildLibrary(OrvoStore::OrvoStore& store, const LibraryShape& shape, SyntheticText& text) {
    using OrvoStore::Connection;
    store.write([&](Connection& c) {
        for (int p = 0; p < 50; ++p)
            c.run(
                "INSERT INTO people (id, name, initials, created_at, updated_at) VALUES (?, ?, "
                "'P', 1, 1)",
                {fmt::format("p{}", p), fmt::format("Person {}", p)});
        c.run("INSERT INTO folders (id, name, created_at, updated_at) VALUES ('f1', 'Work', 1, 1)");
    });
    const double start = 1.6e9;
    for (int m = 0; m < shape.meetings; ++m) {
        // The read benchmark rebuilds these ids from a number, so the five-digit padding must
        // match there.
        const std::string id = fmt::format("m{:05d}", m);
        store.write([&](Connection& c) {
            c.run(
                "INSERT INTO meetings (id, title, started_at, privacy, tags, folder_id, "
                "lifecycle, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'finished', 1, 1)",
                {id, text.sentence(3), start + m * 3600.0, m % 2 ? "cloud" : "local",
                 fmt::format("[\"{}\"]", text.word(m % 200)),
                 m % 10 == 0 ? OrvoStore::SQLValue("f1") : OrvoStore::SQLValue()});
            // Meeting 49 has participant p49 and speaker p0; its first two action items, if it has
            // that many, go to the same two people.
            c.run("INSERT INTO meeting_participants VALUES (?, ?, 0)",
                  {id, fmt::format("p{}", m % 50)});
            c.run("INSERT INTO meeting_speakers VALUES (?, 's1', ?, NULL)",
                  {id, fmt::format("p{}", (m + 1) % 50)});
            OrvoStore::OrvoStore::insertLines(c, id, syntheticLines(text, shape.linesPerMeeting));
            c.run(
                "INSERT INTO summaries (meeting_id, version, template, created_at) VALUES (?, "
                "1, 'General', 1)",
                {id});
            // Read before the items go in, because each further insert can change the connection's
            // last row id.
            const auto summary = c.lastInsertRowID();
            // Three items to a section: item 4 becomes section 1, item 1.
            for (int i = 0; i < shape.summaryItemsPerMeeting; ++i)
                c.run(
                    "INSERT INTO summary_items (summary_id, section_index, section_title, "
                    "item_index, text) VALUES (?, ?, 'Notes', ?, ?)",
                    {summary, i / 3, i % 3, text.sentence(12)});
            for (int i = 0; i < shape.actionItemsPerMeeting; ++i)
                c.run(
                    "INSERT INTO action_items (id, meeting_id, task, owner_id, position, "
                    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, 1)",
                    {fmt::format("{}-a{}", id, i), id, text.sentence(6),
                     fmt::format("p{}", (m + i) % 50),
                     // Positions run over all meetings, as the store gives them.
                     static_cast<std::int64_t>(m) * shape.actionItemsPerMeeting + i});
        });
    }
}

}  // namespace orvo_bench
