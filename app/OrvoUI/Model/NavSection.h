#pragma once
// A section of the sidebar: its label, icon, the digit of its Ctrl+number
// shortcut and the screen it opens. The sidebar, the menus and the palette
// list the sections from the lists below.

#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/RawValues.h"

#include <array>
#include <optional>
#include <string_view>

namespace OrvoUI::Model {

struct Screen;

enum class NavSection { home, live, meetings, actions, ask, templates, glossary, people, search };

constexpr auto rawValueTable(NavSection) {
    using T = NavSection;
    return platform::rawValues<T>({
        {T::home, "home"},
        {T::live, "live"},
        {T::meetings, "meetings"},
        {T::actions, "actions"},
        {T::ask, "ask"},
        {T::templates, "templates"},
        {T::glossary, "glossary"},
        {T::people, "people"},
        {T::search, "search"},
    });
}

std::string_view label(NavSection section);
Icon icon(NavSection section);
// None for the sections without a shortcut (live, search).
std::optional<int> shortcutDigit(NavSection section);
// people opens the user's own page, "me".
Screen screen(NavSection section);

namespace NavSections {

inline constexpr std::array primary = {NavSection::home, NavSection::meetings, NavSection::ask,
                                       NavSection::actions};
inline constexpr std::array workspace = {NavSection::people, NavSection::templates,
                                         NavSection::glossary};
// Search is reached from the toolbar, not the sidebar.
inline constexpr std::array sidebarOrder = {
    NavSection::home,    NavSection::live,   NavSection::meetings,  NavSection::ask,
    NavSection::actions, NavSection::people, NavSection::templates, NavSection::glossary};

}  // namespace NavSections

}  // namespace OrvoUI::Model
