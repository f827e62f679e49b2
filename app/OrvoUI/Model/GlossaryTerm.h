#pragma once
// An entry of the user's glossary as the app shows it; the glossary is given
// to the recognizer as context and sent with summary requests.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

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

// A glossary kept in memory (the sample and test stores) as the library
// keeps its rows: `term` updates the one under its key, whose spelling
// stays, or comes last, and a deletion removes the one under the key.
// Whether the glossary changed.
inline bool keepLibraryTerm(std::vector<GlossaryTerm>& glossary, const GlossaryTerm& term) {
    const auto known = std::find_if(glossary.begin(), glossary.end(), [&](const GlossaryTerm& g) {
        return sameLibraryTermKey(g.term, term.term);
    });
    if (known == glossary.end()) {
        glossary.push_back(term);
        return true;
    }
    GlossaryTerm kept = term;
    kept.term = known->term;
    if (*known == kept) return false;
    *known = std::move(kept);
    return true;
}

inline bool dropLibraryTerm(std::vector<GlossaryTerm>& glossary, std::string_view term) {
    return std::erase_if(glossary, [&](const GlossaryTerm& g) {
               return sameLibraryTermKey(g.term, term);
           }) > 0;
}

}  // namespace OrvoUI::Model
