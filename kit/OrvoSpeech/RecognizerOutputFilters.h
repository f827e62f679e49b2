#pragma once
// Clean-up of recognizer text before it becomes a transcript line. Pure
// functions: no state, no failures.

#include <optional>
#include <string>
#include <string_view>

namespace OrvoSpeech {

namespace QwenOutputFilter {

// Cuts a repeated glossary prompt, collapses phrase loops and cuts the text
// at the first run of four matching words. `context` is the glossary prompt
// the recognizer was given.
std::string clean(std::string_view text, const std::optional<std::string>& context);

// A phrase of two to six words said three or more times in a row becomes its
// last copy, as written. Returns the input untouched when nothing repeats.
std::string collapsePhraseLoops(std::string_view text);

}  // namespace QwenOutputFilter

namespace MossOutputFilter {

// Removes bracketed time stamps ("[12]", "[3.5]"), speaker tags ("[S1]") and
// a bracket left open at the end; runs of white space become one space.
std::string clean(std::string_view text);

}  // namespace MossOutputFilter

}  // namespace OrvoSpeech
