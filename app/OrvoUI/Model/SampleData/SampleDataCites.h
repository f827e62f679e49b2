#pragma once
// Within the dataset's sources only: a citation of the demo content points into
// the main meeting and carries no label (only the room meeting's summary cites
// lines of its own).

#include "OrvoUI/Model/Citation.h"

namespace OrvoUI::Model::SampleData::detail {

inline Citation cite(const char* lineID, const char* time) {
    return Citation(lineID, time, "loan");
}

}  // namespace OrvoUI::Model::SampleData::detail
