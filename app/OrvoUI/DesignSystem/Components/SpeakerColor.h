#pragma once
// The colour of a speaker in the waveform, the timelines and wherever a
// speaker id is drawn without a person record: the slot of the demo
// dataset's person of that id (in every mode), else the speaker key's slot,
// else slot 1. Slot 0 is the user, drawn in Tok.me.

#include "OrvoUI/DesignSystem/OrvoColor.h"

#include <string_view>

namespace OrvoUI::DesignSystem {

// 0 for the user, else the slot 1...8 of the same palette entry as the
// person's.
int speakerColorSlot(std::string_view speakerID);
const OrvoColor& speakerColor(std::string_view speakerID);

}  // namespace OrvoUI::DesignSystem
