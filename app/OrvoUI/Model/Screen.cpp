/*
 * Maps a screen to its sidebar section by kind alone, so meeting, tab, person and request make no
 * difference. Screens without a section of their own share one: onboarding gives home,
 * templateEditor gives templates.
 */
#include "OrvoUI/Model/Screen.h"

namespace OrvoUI::Model {

std::optional<NavSection> Screen::section() const {
    switch (kind) {
        case Kind::home:
        case Kind::onboarding:
            return NavSection::home;
        case Kind::live:
            return NavSection::live;
        case Kind::meetings:
        case Kind::detail:
            return NavSection::meetings;
        case Kind::search:
            return NavSection::search;
        case Kind::ask:
            return NavSection::ask;
        case Kind::actions:
            return NavSection::actions;
        case Kind::people:
            return NavSection::people;
        case Kind::templates:
        case Kind::templateEditor:
            return NavSection::templates;
        case Kind::glossary:
            return NavSection::glossary;
        case Kind::settings:
            return std::nullopt;
    }
    // Reached only if kind holds a value outside the enumerators.
    return std::nullopt;
}

}  // namespace OrvoUI::Model
