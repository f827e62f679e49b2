/*
 * Turns a detail tab into its title, with a shorter form for the actions tab alone.
 */
#include "OrvoUI/Model/DetailTab.h"

namespace OrvoUI::Model {

std::string_view label(DetailTab tab, bool compact) {
    switch (tab) {
        case DetailTab::summary:
            return "Summary";
        case DetailTab::transcript:
            return "Transcript";
        case DetailTab::actions:
            return compact ? "Actions" : "Action Items";
        case DetailTab::chat:
            return "Chat";
        case DetailTab::info:
            return "Info";
    }
    // Only a value outside the enumerators gets here, and it yields an empty title.
    return {};
}

}  // namespace OrvoUI::Model
