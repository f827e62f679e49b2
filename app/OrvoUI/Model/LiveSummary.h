#pragma once
// The rolling summary of a recording in progress: sections with stable keys
// holding items, each resting on one transcript line.

#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Icon.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

struct LiveSummaryItem {
    std::string id{};
    std::string text{};
    Citation cite;
    std::optional<std::string> ownerID{};  // for items that are tasks
    std::optional<std::string> due{};
    bool isNew = false;
    bool edited = false;
    bool pinned = false;

    bool operator==(const LiveSummaryItem&) const = default;
};

struct LiveSummarySection {
    std::string key{};  // stable across updates
    std::string title{};
    Icon icon = Icon::notes;
    std::vector<LiveSummaryItem> items{};

    const std::string& id() const { return key; }

    bool operator==(const LiveSummarySection&) const = default;
};

// The sections with a renamed speaker's old name replaced as a whole word in
// every item text; everything else is unchanged.
std::vector<LiveSummarySection> renamingSpeaker(const std::vector<LiveSummarySection>& sections,
                                                std::string_view from, std::string_view to);

}  // namespace OrvoUI::Model
