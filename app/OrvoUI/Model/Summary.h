#pragma once
// A meeting's written summary: titled sections of items backed by citations,
// and the numbered versions that regenerations produce.

#include "OrvoUI/Model/Citation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct SummaryItem {
    std::optional<std::string> number{};  // numbering label shown before the text
    bool bullet = false;
    std::optional<std::string> owner{};  // for items that are tasks
    std::string text{};
    std::optional<std::string> priority{};
    bool edited = false;  // the user changed the item
    std::vector<Citation> cites{};

    bool operator==(const SummaryItem&) const = default;
};

struct SummarySection {
    std::string title{};
    std::vector<SummaryItem> items{};

    const std::string& id() const { return title; }

    bool operator==(const SummarySection&) const = default;
};

struct SummaryVersion {
    std::int64_t number = 1;  // within the meeting, counted from 1
    std::string label{};      // e.g. "Version 2 · 09:30"
    bool isCurrent = false;

    std::int64_t id() const { return number; }

    bool operator==(const SummaryVersion&) const = default;
};

}  // namespace OrvoUI::Model
