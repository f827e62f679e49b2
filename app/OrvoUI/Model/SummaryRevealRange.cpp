/*
 * Compares two texts character by character from both ends to find the stretch that changed, and
 * uses that comparison in both directions to move a selection from the old text to the new. The
 * fade's opacity is worked out separately, from the elapsed time alone.
 */
#include "OrvoUI/Model/SummaryRevealRange.h"

#include "Error/ProgrammingError.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace OrvoUI::Model::SummaryRevealRange {
namespace {

// The offsets between user-perceived characters, 0 and the end included.
std::vector<std::int64_t> characterBounds(std::u16string_view text) {
    // The leading 0 is there even for an empty text, so size() - 1 is the number of characters and
    // cannot wrap below zero.
    std::vector<std::int64_t> bounds{0};
    if (text.empty()) return bounds;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) {
        platform::programmingError("ICU character break iterator unavailable");
    }
    // This aliases the caller's buffer without copying it, so it has to stay in scope while the
    // iterator runs.
    const icu::UnicodeString alias(false, text.data(), static_cast<int32_t>(text.size()));
    characters->setText(alias);
    characters->first();
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE;
         end = characters->next()) {
        bounds.push_back(end);
    }
    return bounds;
}

std::u16string_view character(std::u16string_view text, const std::vector<std::int64_t>& bounds,
                              std::size_t i) {
    return text.substr(static_cast<std::size_t>(bounds[i]),
                       static_cast<std::size_t>(bounds[i + 1] - bounds[i]));
}

std::int64_t mapped(std::int64_t offset, UTF16Range old, UTF16Range now) {
    // An offset right at the start of the change counts as before it and stays.
    if (offset <= old.location) return offset;
    if (offset < old.location + old.length) {
        return now.location + std::min(offset - old.location, now.length);
    }
    return offset + now.length - old.length;
}

}  // namespace

UTF16Range changedRange(std::u16string_view previous, std::u16string_view current) {
    const std::vector<std::int64_t> a = characterBounds(previous);
    const std::vector<std::int64_t> b = characterBounds(current);
    const std::size_t countA = a.size() - 1;
    const std::size_t countB = b.size() - 1;
    std::size_t prefix = 0;
    while (prefix < countA && prefix < countB &&
           character(previous, a, prefix) == character(current, b, prefix)) {
        ++prefix;
    }
    std::size_t endA = countA;
    std::size_t endB = countB;
    // Stopping at the prefix keeps a character from being counted twice: "aa" to "aaa" has a
    // prefix of 2 and gives the range 2, length 1.
    while (endA > prefix && endB > prefix &&
           character(previous, a, endA - 1) == character(current, b, endB - 1)) {
        --endA;
        --endB;
    }
    return {b[prefix], b[endB] - b[prefix]};
}

UTF16Range selection(UTF16Range selected, std::u16string_view previous,
                     std::u16string_view current) {
    // With the arguments swapped, this is the stretch of the previous text that was replaced. From
    // "one two" to "one big two" it is 4, length 0, and the new stretch is 4, length 4, so a
    // selection at 6 of length 1 moves to 10.
    const UTF16Range old = changedRange(current, previous);
    const UTF16Range now = changedRange(previous, current);
    const auto length = static_cast<std::int64_t>(current.size());
    const std::int64_t start =
        std::clamp<std::int64_t>(mapped(selected.location, old, now), 0, length);
    // Clamping from start upwards keeps the length from going negative.
    const std::int64_t end = std::clamp<std::int64_t>(
        mapped(selected.location + selected.length, old, now), start, length);
    return {start, end - start};
}

double opacity(double base, double elapsed) {
    const double t = elapsed / fadeSeconds;
    if (t >= 1) return base;
    // Halfway, at 0.08 s, rest is 0.5 and the result is 0.75 of base. A negative elapsed time
    // counts as 0.
    const double rest = 1 - std::max(t, 0.0);
    return base * (1 - rest * rest);
}

}  // namespace OrvoUI::Model::SummaryRevealRange
