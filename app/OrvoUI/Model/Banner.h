#pragma once
// A message strip with an icon, a title, a body, an optional action and a
// tone; the shared banner view draws it.

#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/RawValues.h"

#include <optional>
#include <string>

namespace OrvoUI::Model {

struct Banner {
    enum class Tone { warn, danger, info, neutral };

    Icon icon = Icon::info;
    std::string title{};
    std::string body{};
    std::optional<std::string> action{};  // label of the action button, absent when none
    Tone tone = Tone::info;

    bool operator==(const Banner&) const = default;
};

constexpr auto rawValueTable(Banner::Tone) {
    return platform::rawValues<Banner::Tone>({
        {Banner::Tone::warn, "warn"},
        {Banner::Tone::danger, "danger"},
        {Banner::Tone::info, "info"},
        {Banner::Tone::neutral, "neutral"},
    });
}

}  // namespace OrvoUI::Model
