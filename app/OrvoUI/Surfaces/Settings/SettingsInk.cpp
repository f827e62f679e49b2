/*
 * Maps each ink to the token name that QML looks up. The strings must match the token names there
 * exactly, since a misspelt one is not caught when this code is built.
 */
#include "OrvoUI/Surfaces/Settings/SettingsInk.h"

namespace OrvoUI::Surfaces {

namespace Details = SettingsDetails;

QString inkName(Details::Ink ink) {
    using I = Details::Ink;
    switch (ink) {
        case I::t1:
            return "t1";
        case I::t2:
            return "t2";
        case I::t3:
            return "t3";
        case I::fill:
            return "fill";
        case I::accent:
            return "accent";
        case I::accentText:
            return "accentText";
        case I::localText:
            return "localText";
        case I::danger:
            return "danger";
        case I::warn:
            return "warn";
        case I::warnText:
            return "warnText";
    }
    // Reached only by a value outside the enumerators, which then gets the neutral ink.
    return "t2";
}

}  // namespace OrvoUI::Surfaces
