#pragma once
// The catch-up views' arithmetic on plain values: what counts as a question
// worth sending from the ask bar, how an answer is cut into the words the
// card reveals one at a time, and how long the live transcript is.

#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Screens {

// `streamed` at this value shows an answer whole.
inline constexpr std::int64_t wholeAnswer = std::numeric_limits<std::int64_t>::max();

// Spaces and tabs off both ends; line breaks stay, so a lone line break is
// a question (the model trims it again and refuses it).
std::string_view askTextTrimmed(std::string_view text);
bool isSendableQuestion(std::string_view text);

// Words are split at U+0020 only; runs of spaces make no empty words.
std::int64_t answerWordCount(std::string_view text);
// The first `streamed` words joined by single spaces, every word when
// `streamed` reaches the count.
std::string streamedAnswerText(std::string_view text, std::int64_t streamed);

// Whole minutes between the first and the last line, 0 under a minute and
// without lines.
std::int64_t minutesOfTranscript(const std::vector<Model::TranscriptLine>& lines);

}  // namespace OrvoUI::Screens
