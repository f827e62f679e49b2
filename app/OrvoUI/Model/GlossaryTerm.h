#pragma once
// An entry of the user's glossary as the app shows it; the glossary is given
// to the recognizer as context and sent with summary requests.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

struct GlossaryTerm {
    std::string term{};  // as it should be written; unique in the glossary
    std::string type{};  // category label, e.g. "Acronym" or "Jargon"
    std::string aliases{};
    std::string definition{};
    std::string language{};  // a LineLanguage raw value, e.g. "EN" or "Mixed"
    std::string seen{};      // how often heard, as display text

    const std::string& id() const { return term; }

    bool operator==(const GlossaryTerm&) const = default;
};

// Whether the library keeps both texts under one key: it folds ASCII letter
// case only, so "term" and "Term" are one row there, "über" and "Über" two.
inline bool sameLibraryTermKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace OrvoUI::Model
