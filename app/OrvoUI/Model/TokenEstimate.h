#pragma once
// A rough size of a transcript in tokens, as the question composers show it:
// "~3 tokens", "~999 tokens", "~2.4k tokens". About four characters make a
// token, and every line costs twelve more for its speaker and time. No
// locale: the decimal separator is always ".".

#include "OrvoUI/Model/TranscriptLine.h"

#include <string>
#include <vector>

namespace OrvoUI::Model::TokenEstimate {

// Characters are grapheme clusters of each line's stored text.
std::string text(const std::vector<TranscriptLine>& lines);

}  // namespace OrvoUI::Model::TokenEstimate
