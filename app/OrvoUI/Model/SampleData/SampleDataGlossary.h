#pragma once
// The demo dataset's glossary and search content: the library's terms, the
// glossary screen's suggestions and packs, and the canned search answer
// (SampleData.h has the dataset's rules).

#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/SearchResult.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::SampleData {

// Nine terms. It holds "sprint" while the lines mark "sprints": tips come
// from glossaryTips, never from here.
const std::vector<GlossaryTerm>& glossary();

// A term heard often enough that the glossary screen offers to add it.
struct GlossarySuggestion {
    std::string term{};
    std::int64_t count = 0;  // times heard
    std::string meeting{};   // the short title of the meeting it was heard in
    std::string note{};

    bool operator==(const GlossarySuggestion&) const = default;
};

// A ready-made set of terms the glossary screen offers.
struct Pack {
    Icon icon = Icon::notes;
    std::string name{};
    std::string count{};  // e.g. "86 terms"
    bool installed = false;

    bool operator==(const Pack&) const = default;
};

const std::vector<GlossarySuggestion>& glossarySuggestions();
const std::vector<Pack>& packs();

// The search screen's first query in sample mode, and the groups the sample
// store answers every query with.
inline constexpr std::string_view searchQuery = "e-KYC";
const std::vector<SearchResultGroup>& searchGroups();

}  // namespace OrvoUI::Model::SampleData
