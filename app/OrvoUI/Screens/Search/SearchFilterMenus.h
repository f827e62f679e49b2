#pragma once
// The search filters as the filter row shows them: each filter's key, value
// text and options with their checks, what choosing an option writes, and
// which filters are offered. Plain rules over the library's workspaces,
// people and template names, so the chips and the narrow menu share them.

#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SearchFilters.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

class MeetingStore;

enum class SearchFilterKind { folder, date, person, template_, actionItems };

inline constexpr SearchFilterKind searchFilterKinds[] = {
    SearchFilterKind::folder, SearchFilterKind::date, SearchFilterKind::person,
    SearchFilterKind::template_, SearchFilterKind::actionItems};

// What the filter texts and options are made from.
struct SearchFilterSources {
    std::vector<MeetingFolder> folders{};  // in the store's order
    std::vector<Person> people{};          // named persons, in the store's order
    // Template and meeting template names, once each, in code-point order.
    std::vector<std::string> templateNames{};
    // The name the store gives a person id (speaker keys included).
    std::function<std::string(const std::string&)> personName{};

    static SearchFilterSources of(const MeetingStore& store);
};

// One entry of an option list; a divider has no title and is never checked.
struct SearchFilterOption {
    std::string title{};
    bool checked = false;
    bool divider = false;

    bool operator==(const SearchFilterOption&) const = default;
};

// "Workspace", "Date", "Person", "Template", "Action items".
std::string searchFilterKey(SearchFilterKind kind);
std::string searchFilterValueText(SearchFilterKind kind, const SearchFilters& filters,
                                  const SearchFilterSources& sources);
bool searchFilterActive(SearchFilterKind kind, const SearchFilters& filters);
// The Workspace filter is offered with workspaces or while it is set.
bool searchFilterShown(SearchFilterKind kind, const SearchFilters& filters,
                       const SearchFilterSources& sources);
std::vector<SearchFilterOption> searchFilterOptions(SearchFilterKind kind,
                                                    const SearchFilters& filters,
                                                    const SearchFilterSources& sources);
// The set after choosing option `index` of the kind's list: the option's
// value when it is off, the same set when it is on ("Has action items"
// toggles); a divider or an index past the list changes nothing.
SearchFilters searchFilterChoosing(SearchFilterKind kind, std::size_t index,
                                   const SearchFilters& filters,
                                   const SearchFilterSources& sources);
// The narrow window's menu button: "Filters", or "Filters · on".
std::string searchFiltersMenuTitle(const SearchFilters& filters);

}  // namespace OrvoUI::Model
