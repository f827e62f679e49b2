#pragma once
// Character classes the glossary import trims and splits with (internal to
// the import's sources).

#include "OrvoUI/Model/UnicodeText.h"

#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::GlossaryImport::detail {

// A character whose first code point ends a line: LF, VT, FF, CR (CR LF is
// one character), NEL, LS or PS.
bool isLineEnd(std::string_view character);

// Splits at characters equal to one of `separators` (each one character),
// dropping empty pieces.
std::vector<std::string_view> split(std::string_view text,
                                    const std::vector<std::string_view>& separators);

// Lines split at every line end, empty lines kept.
std::vector<std::string_view> lines(std::string_view text);

bool containsCharacter(std::string_view text, std::string_view character);

}  // namespace OrvoUI::Model::GlossaryImport::detail
