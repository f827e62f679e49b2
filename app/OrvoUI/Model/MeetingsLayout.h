#pragma once
// How the meetings screen lists meetings; kept between runs by its raw value.

#include "OrvoUI/Model/RawValues.h"

#include <string_view>

namespace OrvoUI::Model {

enum class MeetingsLayout { list, cards, compact };

constexpr auto rawValueTable(MeetingsLayout) {
    return platform::rawValues<MeetingsLayout>({
        {MeetingsLayout::list, "list"},
        {MeetingsLayout::cards, "cards"},
        {MeetingsLayout::compact, "compact"},
    });
}

// "List", "Cards", "Compact".
std::string_view label(MeetingsLayout layout);

}  // namespace OrvoUI::Model
