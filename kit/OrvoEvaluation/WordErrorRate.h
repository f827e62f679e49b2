#pragma once
// Word error rate of a transcript against its reference: the fewest word
// substitutions, deletions and insertions that turn one into the other,
// over the reference's words. Both sides are compared as words only:
// lower-cased, punctuation dropped (an apostrophe inside a word stays, so
// "let's" is one word), so the figure counts what was heard, not how it
// was written down. Numbers are compared as written ("15th" is not
// "fifteenth").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoEvaluation {

struct WordErrors {
    std::int64_t substitutions = 0;
    std::int64_t deletions = 0;
    std::int64_t insertions = 0;
    std::int64_t referenceWords = 0;

    std::int64_t errors() const { return substitutions + deletions + insertions; }
    // errors over reference words; 0 for an empty reference and hypothesis,
    // 1 per inserted word when only the reference is empty.
    double rate() const;

    WordErrors& operator+=(const WordErrors& other);
    friend bool operator==(const WordErrors&, const WordErrors&) = default;
};

// The words of a text as the scoring compares them.
std::vector<std::string> scoredWords(std::string_view text);

WordErrors wordErrors(std::string_view reference, std::string_view hypothesis);

}  // namespace OrvoEvaluation
