#pragma once
// A colour token's name, for the settings controls' faces to give QML.

#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"

#include <QString>

namespace OrvoUI::Surfaces {

// A colour token's name, as `Tok[name]` reads it.
QString inkName(SettingsDetails::Ink ink);

}  // namespace OrvoUI::Surfaces
