#pragma once
// What a text view fades in after its text was replaced: the stretch of the
// new text that differs from the old, found by user-perceived characters so
// that an emoji or a letter with its marks is never cut, the selection
// carried across the change, and the fade's opacity over time. Offsets and
// ranges are UTF-16 units, as the view counts them. Pure.

#include "OrvoUI/Model/SummaryDocument.h"

#include <string_view>

namespace OrvoUI::Model::SummaryRevealRange {

inline constexpr double stepSeconds = 0.02;
inline constexpr double fadeSeconds = 0.16;

// The stretch of `current` that differs from `previous`: empty at the end
// for equal texts and for text removed at the end, the appended part for
// text appended.
UTF16Range changedRange(std::u16string_view previous, std::u16string_view current);
// A selection of `previous` in `current`: before the change it stays, after
// it it moves by the change in length, inside it it ends inside the new
// stretch; never beyond the new text's end.
UTF16Range selection(UTF16Range selected, std::u16string_view previous,
                     std::u16string_view current);
// The fade's opacity `elapsed` seconds in, for a colour of `base` opacity:
// an ease-out from 0, `base` once the fade is over.
double opacity(double base, double elapsed);

}  // namespace OrvoUI::Model::SummaryRevealRange
