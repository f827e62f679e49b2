#pragma once
// The audio track a transcript line or an audio file came from: the
// microphone ("me") or the computer's system audio ("others"). The raw values
// are what the library stores.

#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class Track { me, others };

constexpr auto rawValueTable(Track) {
    return platform::rawValues<Track>({
        {Track::me, "me"},
        {Track::others, "others"},
    });
}

}  // namespace OrvoUI::Model
