#pragma once
// The form of the floating recording overlay: the smallest with the
// recording state, the standard one with the live lines, and the one with the
// catch-up question. What each form shows is the overlay's.

#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class OverlayMode { compact, standard, ask };

constexpr auto rawValueTable(OverlayMode) {
    return platform::rawValues<OverlayMode>({
        {OverlayMode::compact, "compact"},
        {OverlayMode::standard, "standard"},
        {OverlayMode::ask, "ask"},
    });
}

}  // namespace OrvoUI::Model
