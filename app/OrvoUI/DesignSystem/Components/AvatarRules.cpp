/*
 * Works out the sizes and texts of avatars, avatar stacks and citation chips from plain values.
 * The functions are independent of each other and keep no state, so they can be called in any
 * order.
 */
#include "OrvoUI/DesignSystem/Components/AvatarRules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace OrvoUI::DesignSystem {

double initialsSize(double size) {
    // Each bound is exclusive; from 40 on the initials grow with the disc.
    constexpr std::array<std::pair<double, double>, 6> steps{
        {{19, 7.5}, {21, 8}, {24, 8.5}, {29, 9.5}, {31, 10}, {40, 10.5}}};
    // The first bound above `size` wins, so the steps must stay in ascending order. A size of 19
    // fails the first bound and gets 8; 40 passes them all and gets 0.3 * 40 = 12.
    for (const auto& [below, font] : steps) {
        if (size < below) {
            return font;
        }
    }
    return 0.3 * size;
}

double ringWidth(double size) {
    if (size >= 56) {
        return 2.5;
    }
    return size >= 28 ? 2 : 1.5;
}

AvatarStackLook avatarStackLook(std::size_t people, int max) {
    // A negative `max` becomes 0 before the cast; as an unsigned number it would turn huge and
    // show everyone.
    const std::size_t limit = static_cast<std::size_t>(std::max(max, 0));
    if (people <= limit) {
        return {people, {}};
    }
    // Seven people with a `max` of 5 give 5 shown and "+2".
    return {limit, "+" + std::to_string(people - limit)};
}

std::string avatarStackAccessibilityName(const std::vector<std::string>& names) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        joined += (i == 0 ? "" : ", ") + names[i];
    }
    return joined;
}

std::string citationChipCaption(const std::string& time, const std::optional<std::string>& label,
                                const std::optional<std::string>& prefix) {
    // Presence decides, not content: a prefix that is present but empty still brings its
    // separator.
    std::string caption = prefix ? *prefix + " · " : std::string();
    caption += time;
    if (label) {
        caption += " · " + *label;
    }
    return caption;
}

std::string citationChipAccessibilityName(const std::string& time,
                                          const std::optional<std::string>& label,
                                          const std::optional<std::string>& prefix) {
    std::string name = "Source";
    if (prefix) {
        name += " in " + *prefix;
    }
    name += " at " + time;
    if (label) {
        name += ", " + *label;
    }
    return name;
}

}  // namespace OrvoUI::DesignSystem
