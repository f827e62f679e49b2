#pragma once
// Cleans machine-translated text: one line, no stray spaces before
// punctuation, a space after sentence punctuation, and in English capitalised
// sentence starts. Numbers, times, ellipses, runs of punctuation and dotted
// names such as example.com come through unchanged.

#include <string>
#include <string_view>

namespace OrvoUI::Model::TranslationGrammar {

std::string correct(std::string_view text, std::string_view language);

}  // namespace OrvoUI::Model::TranslationGrammar
