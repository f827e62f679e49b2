/*
 * Maps each sidebar section to its label, icon, shortcut digit and screen. The first three come
 * from one table indexed by the section's enum value, while the screen comes from a switch,
 * because people needs an argument.
 */
#include "OrvoUI/Model/NavSection.h"

#include "OrvoUI/Model/Screen.h"

#include <iterator>

namespace OrvoUI::Model {

namespace {

struct NavSectionFacts {
    std::string_view label;
    Icon icon;
    std::optional<int> shortcutDigit;
};

// In the order of the cases.
constexpr NavSectionFacts navSectionFacts[] = {
    {"Home", Icon::home, 1},
    {"Live", Icon::recordDot, std::nullopt},
    {"Meetings", Icon::folderOpen, 2},
    {"Action Items", Icon::taskAlt, 3},
    {"Ask", Icon::autoAwesome, 4},
    {"Templates", Icon::article, 5},
    {"Glossary", Icon::menuBook, 6},
    {"People", Icon::group, 7},
    {"Search", Icon::search, std::nullopt},
};
// Catches a section added without a row, but checks the count only. Reordering the enum means
// reordering the rows as well, or sections take each other's labels and icons.
static_assert(std::size(navSectionFacts) == allCases<NavSection>().size());

const NavSectionFacts& sectionFacts(NavSection section) {
    // The cast relies on the cases being numbered from 0 without gaps, so explicit enum values
    // would break the lookup.
    return navSectionFacts[static_cast<std::size_t>(section)];
}

}  // namespace

std::string_view label(NavSection section) {
    return sectionFacts(section).label;
}

Icon icon(NavSection section) {
    return sectionFacts(section).icon;
}

std::optional<int> shortcutDigit(NavSection section) {
    return sectionFacts(section).shortcutDigit;
}

Screen screen(NavSection section) {
    using K = Screen::Kind;
    switch (section) {
        case NavSection::home:
            return {K::home};
        case NavSection::live:
            return {K::live};
        case NavSection::meetings:
            return {K::meetings};
        case NavSection::actions:
            return {K::actions};
        case NavSection::ask:
            return {K::ask};
        case NavSection::templates:
            return {K::templates};
        case NavSection::glossary:
            return {K::glossary};
        case NavSection::people:
            return Screen::people("me");
        case NavSection::search:
            return {K::search};
    }
    // Reached only by a value outside the enum.
    return {};
}

}  // namespace OrvoUI::Model
