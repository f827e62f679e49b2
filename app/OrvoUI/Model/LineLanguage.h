#pragma once
// The language a transcript line was recognised in. The raw values are what
// the library stores and what statistics print; `mixed` marks a line holding
// more than one language.

#include "OrvoUI/Model/RawValues.h"

#include <string_view>

namespace OrvoUI::Model {

enum class LineLanguage { en, vi, mixed, zh, ja, ko, fr, de, es, th, ru };

constexpr auto rawValueTable(LineLanguage) {
    return platform::rawValues<LineLanguage>({
        {LineLanguage::en, "EN"},
        {LineLanguage::vi, "VI"},
        {LineLanguage::mixed, "Mixed"},
        {LineLanguage::zh, "ZH"},
        {LineLanguage::ja, "JA"},
        {LineLanguage::ko, "KO"},
        {LineLanguage::fr, "FR"},
        {LineLanguage::de, "DE"},
        {LineLanguage::es, "ES"},
        {LineLanguage::th, "TH"},
        {LineLanguage::ru, "RU"},
    });
}

// The case's own name in lower case ("en", "mixed"), as hashes and language
// codes spell it.
std::string_view caseName(LineLanguage language);

}  // namespace OrvoUI::Model
