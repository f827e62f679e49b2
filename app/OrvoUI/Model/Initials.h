#pragma once
// The letters an avatar shows for a display name, the same wherever a name
// is drawn as a circle: a library person, a speaker row, a typed name.

#include <string>
#include <string_view>

namespace OrvoUI::Model {

// The first characters of the first and last words (split at Unicode white
// space), upper-cased; the one word's alone when there is one; "?" when the
// name has no words.
std::string initials(std::string_view name);

}  // namespace OrvoUI::Model
