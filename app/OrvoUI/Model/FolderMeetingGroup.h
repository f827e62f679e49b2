#pragma once
// One group of the meetings library while it lists every meeting: a
// workspace, or the unfiled meetings, with its meetings in library order.

#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"

#include <vector>

namespace OrvoUI::Model {

struct FolderMeetingGroup {
    FolderScope scope{};
    std::vector<Meeting> meetings{};

    bool operator==(const FolderMeetingGroup&) const = default;
};

}  // namespace OrvoUI::Model
