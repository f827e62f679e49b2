/*
 * Turns a speaker id into a palette slot through the sample data's person lookup, and the slot
 * into a colour, with slot 0 kept for the user.
 */
#include "OrvoUI/DesignSystem/Components/SpeakerColor.h"

#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/SampleData/SampleData.h"

#include <algorithm>
#include <cstdint>

namespace OrvoUI::DesignSystem {

int speakerColorSlot(std::string_view speakerID) {
    const std::int64_t slot = Model::SampleData::person(speakerID).slot;
    if (slot == 0) return 0;
    const auto palette = static_cast<std::int64_t>(Tok::paletteSize);
    // Slots past the palette wrap round and negative ones count as 1: with eight entries, slot 8
    // stays 8 and slot 9 becomes 1.
    return static_cast<int>((std::max<std::int64_t>(slot, 1) - 1) % palette + 1);
}

const OrvoColor& speakerColor(std::string_view speakerID) {
    const int slot = speakerColorSlot(speakerID);
    return slot == 0 ? Tok::me() : Tok::speaker(slot);
}

}  // namespace OrvoUI::DesignSystem
