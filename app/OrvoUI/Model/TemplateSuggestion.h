#pragma once
// Picks the summary template to propose when a recording ends, from the
// meeting's title, its current template and the library's templates.

#include "OrvoUI/Model/SummaryTemplate.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::TemplateSuggestion {

// First rule that applies: a template whose name occurs in the title; the
// template sharing most title words of three or more characters; the current
// template; "General"; the first template. None without templates. Templates
// with an empty name are never proposed by the title rules (an empty name
// occurs in every title).
std::optional<std::string> suggest(std::string_view title, std::string_view current,
                                   const std::vector<SummaryTemplate>& templates);

}  // namespace OrvoUI::Model::TemplateSuggestion
