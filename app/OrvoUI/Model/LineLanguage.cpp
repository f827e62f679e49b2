/*
 * Spells a language by its enumerator's name, which differs in case from the stored raw value:
 * "mixed" here, "Mixed" there.
 */
#include "OrvoUI/Model/LineLanguage.h"

namespace OrvoUI::Model {

std::string_view caseName(LineLanguage language) {
    switch (language) {
        case LineLanguage::en:
            return "en";
        case LineLanguage::vi:
            return "vi";
        case LineLanguage::mixed:
            return "mixed";
        case LineLanguage::zh:
            return "zh";
        case LineLanguage::ja:
            return "ja";
        case LineLanguage::ko:
            return "ko";
        case LineLanguage::fr:
            return "fr";
        case LineLanguage::de:
            return "de";
        case LineLanguage::es:
            return "es";
        case LineLanguage::th:
            return "th";
        case LineLanguage::ru:
            return "ru";
    }
    // Reached only by a value outside the enum, which gets an empty view.
    return {};
}

}  // namespace OrvoUI::Model
