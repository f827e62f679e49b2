#pragma once
// The library and queries of the shared raw-FTS5 baseline script
// (fts5_baseline.py), made again here draw for draw: the script's seed,
// its word list (the system dictionary when there is one, else its made-up
// syllable words), its 1/(rank + 1) word weights, 6 to 18 words a line, and
// its 300 queries. Python's Mersenne Twister and its choice, randint and
// choices are reproduced exactly, so both sides search the same text.

#include <cstdint>
#include <string>
#include <vector>

namespace orvo_bench {

struct AnchorWorkload {
    std::vector<std::string> words;
    // meetings x linesPerMeeting lines, meeting-major; the script's meeting
    // m is "m" + m, its line i "L-" + i in four digits, starting at i * 4 s.
    std::vector<std::string> lines;
    std::vector<std::string> queries;  // the script's `qs`, in its order
};

AnchorWorkload anchorWorkload(int meetings, int linesPerMeeting);

// The script's match expression for a query: each word quoted, no prefix.
std::string anchorExpression(const std::string& query);

}  // namespace orvo_bench
