#pragma once
// How the action items screen lists its items.

#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class ActionView { list, board };

constexpr auto rawValueTable(ActionView) {
    return platform::rawValues<ActionView>({
        {ActionView::list, "list"},
        {ActionView::board, "board"},
    });
}

}  // namespace OrvoUI::Model
