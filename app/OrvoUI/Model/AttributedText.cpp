/*
 * Stores text once and its attributes as spans that hold only a start; a span ends where the next
 * begins or where the text ends. All growth goes through append and appendSpan, which join equal
 * neighbours, so a given styling has just one span layout. The editing methods rely on this: they
 * build a new text from pieces and move it over the old one, which restores the layout at the
 * seams. Attribute sets are shared and never changed in place.
 */
#include "OrvoUI/Model/AttributedText.h"

#include <algorithm>
#include <cassert>

namespace OrvoUI::Model {
namespace {

template <class T>
void take(std::optional<T>& into, const std::optional<T>& from) {
    // A carried false counts as a value and replaces true; only an absent one leaves the target
    // alone.
    if (from) into = from;
}

bool sameAttributes(const std::shared_ptr<const TextAttributes>& a,
                    const std::shared_ptr<const TextAttributes>& b) {
    // The pointer test spares the full comparison when both spans share one set. Neither pointer
    // may be null.
    return a == b || *a == *b;
}

}  // namespace

// Lists the fields by hand, while the defaulted comparison picks up new ones by itself: a field
// added to TextAttributes needs a line here too, or merging drops it.
void TextAttributes::merge(const TextAttributes& other) {
    take(strong, other.strong);
    take(emphasis, other.emphasis);
    take(code, other.code);
    take(marker, other.marker);
    take(tableHeader, other.tableHeader);
    take(strikethrough, other.strikethrough);
    take(block, other.block);
    take(prefix, other.prefix);
    take(language, other.language);
    take(link, other.link);
    take(foreground, other.foreground);
    take(font, other.font);
    take(paragraph, other.paragraph);
}

AttributedText::AttributedText(std::u16string text, const TextAttributes& attributes) {
    append(text, attributes);
}

// Expects the text to be appended already. After adding 2 units to 3, the size is 5 and the new
// span starts at 3.
void AttributedText::appendSpan(std::size_t length,
                                std::shared_ptr<const TextAttributes> attributes) {
    if (length == 0) return;
    // Nothing to store: the last span runs to the end of the text, so it already covers the new
    // units.
    if (!spans_.empty() && sameAttributes(spans_.back().attributes, attributes)) return;
    spans_.push_back({text_.size() - length, std::move(attributes)});
}

void AttributedText::append(std::u16string_view text,
                            std::shared_ptr<const TextAttributes> attributes) {
    assert(attributes);
    text_.append(text);
    appendSpan(text.size(), std::move(attributes));
}

void AttributedText::append(std::u16string_view text, const TextAttributes& attributes) {
    if (text.empty()) return;
    // Compared before allocating, so text that continues the last style needs no new attribute
    // set.
    if (!spans_.empty() && *spans_.back().attributes == attributes) {
        text_.append(text);
        return;
    }
    append(text, std::make_shared<const TextAttributes>(attributes));
}

void AttributedText::append(const AttributedText& other) {
    for (std::size_t i = 0; i < other.spans_.size(); ++i) {
        const std::size_t start = other.spans_[i].start;
        append(std::u16string_view(other.text_).substr(start, other.spanEnd(i) - start),
               other.spans_[i].attributes);
    }
}

std::size_t AttributedText::spanEnd(std::size_t i) const {
    return i + 1 < spans_.size() ? spans_[i + 1].start : text_.size();
}

// Finds the first span that starts after index and steps back one. With starts 0, 3 and 7, index 3
// finds the span at 7 and returns 1. The text must not be empty, which callers ensure with their
// range checks.
std::size_t AttributedText::spanIndexAt(std::size_t index) const {
    const auto after = std::upper_bound(spans_.begin(), spans_.end(), index,
                                        [](std::size_t i, const Span& s) { return i < s.start; });
    assert(after != spans_.begin());
    return static_cast<std::size_t>(after - spans_.begin()) - 1;
}

const TextAttributes& AttributedText::attributesAt(std::size_t index) const {
    assert(index < text_.size());
    return *spans_[spanIndexAt(index)].attributes;
}

// The returned runs borrow their attributes from this text's spans, so use them before the text is
// changed or destroyed.
std::vector<AttributedText::Run> AttributedText::runs(std::size_t begin, std::size_t end) const {
    std::vector<Run> result;
    end = std::min(end, text_.size());
    if (begin >= end) return result;
    // With starts 0, 3 and 7 in 10 units, the range [2, 8) gives [2, 3), [3, 7) and [7, 8).
    for (std::size_t i = spanIndexAt(begin); i < spans_.size() && spans_[i].start < end; ++i)
        result.push_back({std::max(begin, spans_[i].start), std::min(end, spanEnd(i)),
                          spans_[i].attributes.get()});
    return result;
}

AttributedText AttributedText::substring(std::size_t begin, std::size_t end) const {
    AttributedText result;
    end = std::min(end, text_.size());
    if (begin >= end) return result;
    for (std::size_t i = spanIndexAt(begin); i < spans_.size() && spans_[i].start < end; ++i) {
        const std::size_t from = std::max(begin, spans_[i].start);
        const std::size_t to = std::min(end, spanEnd(i));
        // Passes the shared pointer on, so a substring copies units but not attribute sets.
        result.append(std::u16string_view(text_).substr(from, to - from), spans_[i].attributes);
    }
    return result;
}

void AttributedText::addAttributes(std::size_t begin, std::size_t end,
                                   const TextAttributes& attributes) {
    end = std::min(end, text_.size());
    if (begin >= end) return;
    AttributedText result = substring(0, begin);
    // The runs point into this text, which stays untouched until the final move.
    for (const Run& run : runs(begin, end)) {
        // A copy, because the set may also serve other spans and other texts.
        TextAttributes merged = *run.attributes;
        merged.merge(attributes);
        result.append(std::u16string_view(text_).substr(run.start, run.end - run.start), merged);
    }
    result.append(substring(end, text_.size()));
    *this = std::move(result);
}

void AttributedText::replace(std::size_t begin, std::size_t end,
                             const AttributedText& replacement) {
    end = std::min(end, text_.size());
    // A begin past the end is pulled back to it, which turns the call into an insertion there;
    // equal bounds insert as well.
    begin = std::min(begin, end);
    AttributedText result = substring(0, begin);
    result.append(replacement);
    result.append(substring(end, text_.size()));
    *this = std::move(result);
}

// Comparing span by span is enough because equal neighbours are always joined: the same styling
// cannot be split in two ways.
bool AttributedText::operator==(const AttributedText& other) const {
    if (text_ != other.text_ || spans_.size() != other.spans_.size()) return false;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        if (spans_[i].start != other.spans_[i].start ||
            !sameAttributes(spans_[i].attributes, other.spans_[i].attributes))
            return false;
    }
    return true;
}

}  // namespace OrvoUI::Model
