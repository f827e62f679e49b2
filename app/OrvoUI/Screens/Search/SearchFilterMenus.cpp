/*
 * Turns the current filter set and a snapshot of the library's names into menu entries, and turns
 * a chosen entry's index back into a new filter set. `SearchFilterSources::of` gathers the names,
 * `searchFilterOptions` lays them out, and `searchFilterChoosing` rebuilds that same layout to
 * interpret the index. The two must therefore agree on the position of every entry and divider,
 * and be given the same sources. Nothing here changes the filters passed in; a choice returns a
 * copy.
 */
#include "OrvoUI/Screens/Search/SearchFilterMenus.h"

#include "OrvoUI/Model/Services/MeetingStore.h"

#include <algorithm>
#include <set>

namespace OrvoUI::Model {

namespace {

const char* const anyText = "Any";
const char* const unfiledText = "Unfiled";
const char* const anyoneText = "Anyone";

// The position in this array is also the option's index in the date menu: index 2 is shown as
// `week` and choosing it writes `week`. Reordering changes both together.
constexpr SearchDateRange dateRanges[] = {SearchDateRange::any, SearchDateRange::today,
                                          SearchDateRange::week, SearchDateRange::month,
                                          SearchDateRange::quarter};

SearchFilterOption item(std::string title, bool checked) {
    return {std::move(title), checked, false};
}

SearchFilterOption divider() {
    return {{}, false, true};
}

}  // namespace

SearchFilterSources SearchFilterSources::of(const MeetingStore& store) {
    SearchFilterSources sources;
    sources.folders = store.folders();
    for (Person& person : store.people()) {
        // Persons without a name are left out because their menu entry would be blank.
        if (!person.name.empty()) sources.people.push_back(std::move(person));
    }
    // The set merges both sources, dropping duplicates and sorting. Adding the meetings' names
    // keeps a template selectable when a meeting still carries its name but the template list does
    // not.
    std::set<std::string> names;
    for (const SummaryTemplate& summaryTemplate : store.templates()) {
        names.insert(summaryTemplate.name);
    }
    for (const Meeting& meeting : store.meetings()) names.insert(meeting.template_);
    // A meeting without a template names none.
    names.erase(std::string{});
    sources.templateNames.assign(names.begin(), names.end());
    // Holds a reference to the store, so the store must outlive these sources. Names are looked up
    // when asked for, unlike the lists above, which are copied now.
    sources.personName = [&store](const std::string& id) { return store.person(id).name; };
    return sources;
}

std::string searchFilterKey(SearchFilterKind kind) {
    switch (kind) {
        case SearchFilterKind::folder:
            return "Workspace";
        case SearchFilterKind::date:
            return "Date";
        case SearchFilterKind::person:
            return "Person";
        case SearchFilterKind::template_:
            return "Template";
        case SearchFilterKind::actionItems:
            return "Action items";
    }
    return {};
}

std::string searchFilterValueText(SearchFilterKind kind, const SearchFilters& filters,
                                  const SearchFilterSources& sources) {
    switch (kind) {
        case SearchFilterKind::folder: {
            if (!filters.folder) return anyText;
            // This test must precede the loop, which dereferences `folderID` on the understanding
            // that a scope that is not unfiled has one.
            if (filters.folder->isUnfiled()) return unfiledText;
            for (const MeetingFolder& folder : sources.folders) {
                if (folder.id == *filters.folder->folderID) return folder.name;
            }
            // A folder id that none of the listed folders has reads as "Unfiled".
            return unfiledText;
        }
        case SearchFilterKind::date:
            return std::string(label(filters.dateRange));
        case SearchFilterKind::person:
            if (!filters.personID) return anyoneText;
            // Sources built without `of` may have no lookup function, and calling an empty
            // `std::function` throws.
            return sources.personName ? sources.personName(*filters.personID) : std::string{};
        case SearchFilterKind::template_:
            return filters.template_.value_or(anyText);
        case SearchFilterKind::actionItems:
            return filters.hasActionItems ? "Has items" : anyText;
    }
    return {};
}

bool searchFilterActive(SearchFilterKind kind, const SearchFilters& filters) {
    switch (kind) {
        case SearchFilterKind::folder:
            return filters.folder.has_value();
        case SearchFilterKind::date:
            // Date has no unset state of its own; `any` is the value that means off.
            return filters.dateRange != SearchDateRange::any;
        case SearchFilterKind::person:
            return filters.personID.has_value();
        case SearchFilterKind::template_:
            return filters.template_.has_value();
        case SearchFilterKind::actionItems:
            return filters.hasActionItems;
    }
    return false;
}

bool searchFilterShown(SearchFilterKind kind, const SearchFilters& filters,
                       const SearchFilterSources& sources) {
    if (kind != SearchFilterKind::folder) return true;
    // Keeping a set filter on show after the last folder is gone leaves the user a way to clear it
    // through "Any".
    return !sources.folders.empty() || filters.folder.has_value();
}

// The layout is a contract with `searchFilterChoosing`. Folders have "Any" at 0, "Unfiled" at 1, a
// divider at 2 and the folders from 3; persons and templates have the neutral entry at 0, a
// divider at 1 and the names from 2. Dates and action items have no divider. An entry added or
// moved here needs the matching offset changed there.
std::vector<SearchFilterOption> searchFilterOptions(SearchFilterKind kind,
                                                    const SearchFilters& filters,
                                                    const SearchFilterSources& sources) {
    std::vector<SearchFilterOption> options;
    switch (kind) {
        case SearchFilterKind::folder:
            options.push_back(item(anyText, !filters.folder));
            options.push_back(item(unfiledText, filters.folder && filters.folder->isUnfiled()));
            // Without folders the menu would end in a divider. Leaving it out shifts nothing, as
            // no folder entry follows.
            if (!sources.folders.empty()) options.push_back(divider());
            for (const MeetingFolder& folder : sources.folders) {
                // An empty optional equals no value, so with no folder filter set every entry here
                // is unchecked without a separate test.
                options.push_back(
                    item(folder.name, filters.folder == FolderScope::folder(folder.id)));
            }
            break;
        case SearchFilterKind::date:
            for (const SearchDateRange range : dateRanges) {
                options.push_back(item(std::string(label(range)), filters.dateRange == range));
            }
            break;
        case SearchFilterKind::person:
            options.push_back(item(anyoneText, !filters.personID));
            options.push_back(divider());
            for (const Person& person : sources.people) {
                options.push_back(item(person.name, filters.personID == person.id));
            }
            break;
        case SearchFilterKind::template_:
            options.push_back(item(anyText, !filters.template_));
            options.push_back(divider());
            for (const std::string& name : sources.templateNames) {
                options.push_back(item(name, filters.template_ == name));
            }
            break;
        case SearchFilterKind::actionItems:
            options.push_back(item(anyText, !filters.hasActionItems));
            options.push_back(item("Has action items", filters.hasActionItems));
            break;
    }
    return options;
}

SearchFilters searchFilterChoosing(SearchFilterKind kind, std::size_t index,
                                   const SearchFilters& filters,
                                   const SearchFilterSources& sources) {
    // Built from the same arguments as the menu on screen, so the index can be checked against
    // real entries. If the sources changed in between, the same index may mean another entry.
    const auto options = searchFilterOptions(kind, filters, sources);
    // This check also guards the subtractions below: index 2 of the folders and index 1 of persons
    // and templates are dividers and have already returned, so `index - 3` and `index - 2` cannot
    // wrap around.
    if (index >= options.size() || options[index].divider) return filters;
    // "Has action items" behaves as a switch, so choosing it while checked must get past the next
    // line. The other entries act like radio buttons, where choosing the checked one changes
    // nothing.
    const bool toggle = kind == SearchFilterKind::actionItems && index == 1;
    if (options[index].checked && !toggle) return filters;
    SearchFilters next = filters;
    switch (kind) {
        case SearchFilterKind::folder: {
            if (index == 0) {
                next.folder.reset();
            } else if (index == 1) {
                next.folder = FolderScope::unfiled();
            } else {
                // Index 3 is the first folder, after "Any", "Unfiled" and the divider.
                next.folder = FolderScope::folder(sources.folders[index - 3].id);
            }
            break;
        }
        case SearchFilterKind::date:
            next.dateRange = dateRanges[index];
            break;
        case SearchFilterKind::person:
            if (index == 0) {
                next.personID.reset();
            } else {
                next.personID = sources.people[index - 2].id;
            }
            break;
        case SearchFilterKind::template_:
            if (index == 0) {
                next.template_.reset();
            } else {
                next.template_ = sources.templateNames[index - 2];
            }
            break;
        case SearchFilterKind::actionItems:
            // Index 1 inverts the flag; index 0, "Any", clears it.
            next.hasActionItems = toggle ? !filters.hasActionItems : false;
            break;
    }
    return next;
}

std::string searchFiltersMenuTitle(const SearchFilters& filters) {
    // Compares the whole set with the empty one instead of asking `searchFilterActive` for each
    // kind.
    return filters == SearchFilters::none() ? "Filters" : "Filters \u00B7 on";
}

}  // namespace OrvoUI::Model
