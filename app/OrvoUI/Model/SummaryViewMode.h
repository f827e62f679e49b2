#pragma once
// How the summary tab shows a summary: its overview or the whole document.

#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class SummaryViewMode { overview, document };

constexpr auto rawValueTable(SummaryViewMode) {
    return platform::rawValues<SummaryViewMode>({
        {SummaryViewMode::overview, "overview"},
        {SummaryViewMode::document, "document"},
    });
}

}  // namespace OrvoUI::Model
