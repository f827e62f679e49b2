#pragma once
// The rules of the small read-only badges and labels: the meeting status
// words, the tag's two sizes, the privacy badge's text and padding, and
// the accessibility texts of the pill and the language tag. QML only lays
// them out.

#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/Icon.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::DesignSystem {

enum class StatusWord { local, aiOn, queued, generating, failed, synced };

inline constexpr std::array<StatusWord, 6> allStatusWords{
    StatusWord::local,      StatusWord::aiOn,   StatusWord::queued,
    StatusWord::generating, StatusWord::failed, StatusWord::synced};

std::string_view statusWordText(StatusWord word);
Model::Icon statusWordIcon(StatusWord word);
Token statusWordColor(StatusWord word);
// Only an exact, case-sensitive shown text names a word.
std::optional<StatusWord> statusWordFromText(std::string_view text);

struct TagMetrics {
    double horizontalPadding;
    double verticalPadding;
    double radius;
};
// Small below 11 points, large from 11 on.
TagMetrics tagMetrics(double size);

struct PrivacyBadgeLook {
    std::string text;  // empty: the icon stands alone
    Model::Icon icon;
    double leadingPadding;
    double trailingPadding;
    // Fixed whatever the label says: the badge is about where text goes.
    std::string accessibilityName;
};
PrivacyBadgeLook privacyBadgeLook(bool aiOn, const std::optional<std::string>& label);

// The pill's tooltip and accessibility name; the time is its value.
std::string_view recordingPillName(bool paused);
std::string langTagAccessibilityName(std::string_view text);

}  // namespace OrvoUI::DesignSystem
