#pragma once
// The library search's answer: one group per kind of result, each hit's text
// already split around the match.

#include "OrvoUI/Model/Icon.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct SearchHit {
    std::string before{};
    std::string hit{};  // the matched text, drawn highlighted
    std::string after{};
    std::string time{};  // display time within the meeting; may be empty
    std::string meta{};  // short context line
    std::optional<std::string> meetingID{};
    std::optional<std::string> lineID{};
    std::optional<std::string> actionItemID{};

    bool operator==(const SearchHit&) const = default;
};

struct SearchResultGroup {
    Icon icon = Icon::search;
    std::string title{};  // unique among the groups of one result
    std::string count{};  // number of hits as display text
    std::vector<SearchHit> hits{};

    const std::string& id() const { return title; }

    bool operator==(const SearchResultGroup&) const = default;
};

}  // namespace OrvoUI::Model
