#pragma once
// Within the dataset's sources only: every citation of the demo content points
// into the main meeting and carries no label.

#include "OrvoUI/Model/Citation.h"

namespace OrvoUI::Model::SampleData::detail {

inline Citation cite(const char* lineID, const char* time) {
    return Citation(lineID, time, "loan");
}

}  // namespace OrvoUI::Model::SampleData::detail
