/*
 * Turns a meetings layout into its display text; a value outside the enumerators gives an empty
 * string view.
 */
#include "OrvoUI/Model/MeetingsLayout.h"

namespace OrvoUI::Model {

std::string_view label(MeetingsLayout layout) {
    switch (layout) {
        case MeetingsLayout::list:
            return "List";
        case MeetingsLayout::cards:
            return "Cards";
        case MeetingsLayout::compact:
            return "Compact";
    }
    return {};
}

}  // namespace OrvoUI::Model
