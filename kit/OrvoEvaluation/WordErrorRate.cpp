/*
 * Cuts two texts into comparable words and finds the cheapest edit between the two lists, keeping
 * just two rows of the table. Each cell carries its counts by kind instead of one cost, so the
 * last cell is the answer and no path has to be traced back.
 */
#include "OrvoEvaluation/WordErrorRate.h"

#include "Text/Text.h"

#include <algorithm>

namespace OrvoEvaluation {

double WordErrors::rate() const {
    if (referenceWords == 0) return static_cast<double>(errors());
    return static_cast<double>(errors()) / static_cast<double>(referenceWords);
}

// Adds counts, not rates, so longer texts weigh more: 1 error in 2 words and 1 in 8 make 2 in 10,
// a rate of 0.2.
WordErrors& WordErrors::operator+=(const WordErrors& other) {
    substitutions += other.substitutions;
    deletions += other.deletions;
    insertions += other.insertions;
    referenceWords += other.referenceWords;
    return *this;
}

std::vector<std::string> scoredWords(std::string_view text) {
    const std::string lower = platform::text::lowercased(text);
    const auto scalars = platform::text::scalarRanges(lower);
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < scalars.size(); ++i) {
        const auto& [scalar, range] = scalars[i];
        // An apostrophe needs a word before it and a letter, mark or number right after it: "dogs'
        // tails" gives "dogs" and "tails".
        const bool inner = (scalar == U'\'' || scalar == U'\u2019') && !word.empty() &&
                           i + 1 < scalars.size() &&
                           platform::text::isLetterMarkOrNumber(scalars[i + 1].scalar);
        if (platform::text::isLetterMarkOrNumber(scalar)) {
            word.append(lower, range.begin, range.end - range.begin);
        } else if (inner) {
            // The curly apostrophe is stored as the straight one, so both spellings compare equal.
            word.push_back('\'');
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is emptied before the next word.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

WordErrors wordErrors(std::string_view reference, std::string_view hypothesis) {
    const auto ref = scoredWords(reference);
    const auto hyp = scoredWords(hypothesis);
    // One row of the edit table at a time, each cell the cheapest way there
    // with its kinds of error, ties broken towards fewer substitutions so
    // that the split between kinds does not depend on the order of cells.
    struct Cell {
        WordErrors errors;
        std::int64_t total() const { return errors.errors(); }
    };
    std::vector<Cell> previous(hyp.size() + 1), current(hyp.size() + 1);
    // Against no reference words, the first j heard words are all insertions.
    for (std::size_t j = 1; j <= hyp.size(); ++j) {
        previous[j].errors = previous[j - 1].errors;
        ++previous[j].errors.insertions;
    }
    for (std::size_t i = 1; i <= ref.size(); ++i) {
        // Against no heard words, the first i reference words are all deletions.
        current[0].errors = previous[0].errors;
        ++current[0].errors.deletions;
        for (std::size_t j = 1; j <= hyp.size(); ++j) {
            Cell diagonal = previous[j - 1];
            if (ref[i - 1] != hyp[j - 1]) ++diagonal.errors.substitutions;
            Cell deletion = previous[j];
            ++deletion.errors.deletions;
            Cell insertion = current[j - 1];
            ++insertion.errors.insertions;
            Cell best = diagonal;
            // Reference "a b" heard as "b c" costs 2 either as two substitutions or as a deletion
            // and an insertion; the second is kept, having no substitution.
            for (const Cell* other : {&deletion, &insertion}) {
                if (other->total() < best.total() ||
                    (other->total() == best.total() &&
                     other->errors.substitutions < best.errors.substitutions)) {
                    best = *other;
                }
            }
            current[j] = best;
        }
        // The finished row becomes previous, which is why the result is read from there, also when
        // the reference is empty and the loop never ran.
        std::swap(previous, current);
    }
    WordErrors result = previous[hyp.size()].errors;
    result.referenceWords = static_cast<std::int64_t>(ref.size());
    return result;
}

}  // namespace OrvoEvaluation
