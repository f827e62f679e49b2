#pragma once
// The audio track a transcript line or an audio file came from: the
// microphone ("me") or the computer's system audio ("others"). The raw values
// are what the library stores.

#include "OrvoUI/Model/EnumTable.h"

namespace OrvoUI::Model {

enum class Track { me, others };

template <>
struct RawValueTable<Track> {
    static constexpr std::array<RawValueEntry<Track>, 2> entries{{
        {Track::me, "me"},
        {Track::others, "others"},
    }};
};

ORVO_RAW_VALUE_LOOKUP(Track)

}  // namespace OrvoUI::Model
