#pragma once
// The language a transcript line was recognised in. The raw values are what
// the library stores and what statistics print; `mixed` marks a line holding
// more than one language.

#include "OrvoUI/Model/EnumTable.h"

#include <string_view>

namespace OrvoUI::Model {

enum class LineLanguage { en, vi, mixed, zh, ja, ko, fr, de, es, th, ru };

template <>
struct RawValueTable<LineLanguage> {
    static constexpr std::array<RawValueEntry<LineLanguage>, 11> entries{{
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
    }};
};

ORVO_RAW_VALUE_LOOKUP(LineLanguage)

// The case's own name in lower case ("en", "mixed"), as hashes and language
// codes spell it.
std::string_view caseName(LineLanguage language);

}  // namespace OrvoUI::Model
