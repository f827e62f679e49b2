#pragma once
// The rules of the avatars and the citation chip: the initials' size and
// the ring's width by diameter, the stack's overflow count and spoken
// names, and the chip's caption and spoken text.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {

// The initials' font size for an avatar `size` points across.
double initialsSize(double size);
// The width of the slot-coloured ring drawn inside the avatar's edge.
double ringWidth(double size);

struct AvatarStackLook {
    std::size_t shown;
    std::string overflow;  // "+N", or empty when everyone is shown
};
AvatarStackLook avatarStackLook(std::size_t people, int max);
// Every name, also of those not shown.
std::string avatarStackAccessibilityName(const std::vector<std::string>& names);

// Prefix, time and label, those present joined by " · ".
std::string citationChipCaption(const std::string& time, const std::optional<std::string>& label,
                                const std::optional<std::string>& prefix);
std::string citationChipAccessibilityName(const std::string& time,
                                          const std::optional<std::string>& label,
                                          const std::optional<std::string>& prefix);

}  // namespace OrvoUI::DesignSystem
