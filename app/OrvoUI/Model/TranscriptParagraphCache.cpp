/*
 * Serves a screen's paragraphs from one of two stores and finds the paragraph or turn that holds a
 * line. Grouped calls go through the paragrapher, while ungrouped ones keep a copy of the lines
 * beside their result. The lookups search the store that the latest paragraphs() call filled, so
 * they reflect new lines or a new mode only after that call.
 */
#include "OrvoUI/Model/TranscriptParagraphCache.h"

#include <algorithm>

namespace OrvoUI::Model {
namespace {

bool cacheHolds(const TranscriptParagraph& p, std::string_view lineID) {
    return std::any_of(p.lines.begin(), p.lines.end(),
                       [&](const TranscriptLine& l) { return l.id == lineID; });
}

}  // namespace

const std::vector<TranscriptParagraph>& TranscriptParagraphCache::paragraphs(
    const std::vector<TranscriptLine>& lines, bool grouped) {
    lastGrouped_ = grouped;
    if (grouped) {
        paragrapher_.update(lines);
        return paragrapher_.paragraphs();
    }
    // Lines are compared by value, so returning from grouped mode with unchanged lines reuses the
    // list.
    if (!single_ || single_->lines != lines)
        single_ = Single{lines, TranscriptParagrapher::singleLines(lines)};
    return single_->paragraphs;
}

const std::vector<TranscriptParagraph>* TranscriptParagraphCache::current() const {
    if (lastGrouped_) return &paragrapher_.paragraphs();
    return single_ ? &single_->paragraphs : nullptr;
}

std::optional<std::string> TranscriptParagraphCache::paragraphID(std::string_view lineID) const {
    const auto* paragraphs = current();
    if (!paragraphs) return std::nullopt;
    for (const TranscriptParagraph& p : *paragraphs)
        if (cacheHolds(p, lineID)) return p.id();
    return std::nullopt;
}

std::optional<std::string> TranscriptParagraphCache::turnID(std::string_view lineID) const {
    const auto* paragraphs = current();
    if (!paragraphs) return std::nullopt;
    // Turns are rebuilt for each lookup and last only for this loop; the id leaves as its own
    // string.
    for (const TranscriptTurn& turn : TranscriptTurn::group(*paragraphs))
        for (const TranscriptParagraph& p : turn.paragraphs)
            if (cacheHolds(p, lineID)) return turn.id();
    return std::nullopt;
}

}  // namespace OrvoUI::Model
