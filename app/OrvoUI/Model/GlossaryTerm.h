#pragma once
// An entry of the user's glossary as the app shows it; the glossary is given
// to the recognizer as context and sent with summary requests.

#include <string>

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

}  // namespace OrvoUI::Model
