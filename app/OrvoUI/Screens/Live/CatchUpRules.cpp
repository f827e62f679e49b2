/*
 * Stateless helpers for the question field, the answer's word-by-word reveal and the transcript
 * length. Counting and revealing share one word walk, so revealing as many words as were counted
 * shows the whole answer.
 */
#include "OrvoUI/Screens/Live/CatchUpRules.h"

#include <algorithm>

namespace OrvoUI::Screens {

namespace {

bool isHorizontalSpace(char c) {
    return c == ' ' || c == '\t';
}

// The visitor returns false to stop early. Without a further space, find gives npos, which min
// cuts to the text's size so that the last word is visited and the loop ends.
template <typename Visit>
void forEachWord(std::string_view text, Visit visit) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at && !visit(text.substr(at, end - at))) return;
        at = end + 1;
    }
}

}  // namespace

std::string_view askTextTrimmed(std::string_view text) {
    while (!text.empty() && isHorizontalSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isHorizontalSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool isSendableQuestion(std::string_view text) {
    return !askTextTrimmed(text).empty();
}

std::int64_t answerWordCount(std::string_view text) {
    std::int64_t count = 0;
    forEachWord(text, [&count](std::string_view) {
        ++count;
        return true;
    });
    return count;
}

std::string streamedAnswerText(std::string_view text, std::int64_t streamed) {
    std::string shown;
    std::int64_t taken = 0;
    forEachWord(text, [&](std::string_view word) {
        if (taken >= streamed) return false;
        if (taken > 0) shown += ' ';
        shown += word;
        ++taken;
        return true;
    });
    return shown;
}

std::int64_t minutesOfTranscript(const std::vector<Model::TranscriptLine>& lines) {
    if (lines.empty()) return 0;
    const std::int64_t span = lines.back().seconds() - lines.front().seconds();
    // Raising the span to 1 before dividing turns a negative span into 0 minutes; 119 seconds give
    // 1.
    return std::max<std::int64_t>(span, 1) / 60;
}

}  // namespace OrvoUI::Screens
