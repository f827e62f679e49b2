#pragma once
// One kind of summary the user can pick for a meeting; meetings refer to
// their template by name.

#include "OrvoUI/Model/Icon.h"

#include <string>
#include <vector>

namespace OrvoUI::Model {

struct SummaryTemplate {
    Icon icon = Icon::notes;
    std::string name{};                   // unique, e.g. "General"
    std::string kind{};                   // where it comes from, e.g. "Built-in" or "Yours"
    std::string description{};            // one sentence on what the summary covers
    std::vector<std::string> sections{};  // section titles, in order
    std::string rule{};                   // when the template applies

    const std::string& id() const { return name; }

    bool operator==(const SummaryTemplate&) const = default;
};

}  // namespace OrvoUI::Model
