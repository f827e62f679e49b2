#pragma once
// Deterministic synthetic meetings for the store benchmarks: word-salad
// transcript lines with a skewed vocabulary, summaries and action items.

#include "OrvoStore/OrvoStore.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orvo_bench {

class SyntheticText {
  public:
    explicit SyntheticText(std::uint64_t seed = 42);
    // A sentence of `words` words drawn with a Zipf-like skew.
    std::string sentence(int words);
    const std::string& word(std::size_t rank) const { return vocabulary_[rank]; }
    std::size_t vocabularySize() const { return vocabulary_.size(); }
    std::mt19937_64& random() { return random_; }

  private:
    std::vector<std::string> vocabulary_;
    std::mt19937_64 random_;
    std::vector<double> cumulative_;
};

std::vector<OrvoStore::NewLine> syntheticLines(SyntheticText& text, int count);

struct LibraryShape {
    int meetings = 10'000;
    int linesPerMeeting = 200;
    int summaryItemsPerMeeting = 6;
    int actionItemsPerMeeting = 3;
};

// Fills an empty store with finished meetings (no recording left to
// recover); one write transaction per meeting, through the store's line
// insertion.
void buildLibrary(OrvoStore::OrvoStore& store, const LibraryShape& shape, SyntheticText& text);

}  // namespace orvo_bench
