#pragma once
// The About tab's credits: every third-party component the app carries and
// every model it downloads, with its licence, read from the credits the
// package's copyright file is made from (app/Orvo/desktop/credits.json).

#include "OrvoUI/Surfaces/Settings/SettingsRow.h"

#include <string_view>
#include <vector>

namespace OrvoUI::Surfaces::SettingsCredits {

// The groups of the credits in `json` (the file's text): the fonts, the
// libraries of the diagram script, the downloadable models. Throws
// nlohmann::json::exception on text that is not in the file's shape.
std::vector<SettingsRowGroup> groups(std::string_view json);

// The groups of the credits built into the app.
const std::vector<SettingsRowGroup>& builtIn();

// The credits file's text as built into the app.
std::string_view builtInText();

}  // namespace OrvoUI::Surfaces::SettingsCredits
