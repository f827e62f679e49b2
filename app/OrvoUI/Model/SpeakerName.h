#pragma once
// How typed person names are compared: "Đức", "duc" and "ＤＵＣ" name the same
// person; blank names never match anything.

#include <string>
#include <string_view>

namespace OrvoUI::Model::SpeakerName {

// "đ"/"Đ" read as "d"/"D", then case, accents and width folded without a
// locale, white space collapsed to single spaces and trimmed.
std::string key(std::string_view name);

bool matches(std::string_view a, std::string_view b);

// Upper-cased first characters of the first two space-separated words that
// begin with a letter ("anne marie dupont" gives "AM"); empty when no word
// does.
std::string letterInitials(std::string_view name);

}  // namespace OrvoUI::Model::SpeakerName
