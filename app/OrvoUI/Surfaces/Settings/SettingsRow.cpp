/*
 * Holds the fixed facts about the settings tabs and the names of the control kinds, and answers
 * lookups into them. Both tables are indexed by enum value, so the order of their entries is part
 * of their meaning. A control's kind comes from its position in the variant, and its name from
 * that kind's position in kindNames.
 */
#include "OrvoUI/Surfaces/Settings/SettingsRow.h"

#include "OrvoUI/DesignSystem/ColorMath.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace OrvoUI::Surfaces {

namespace {

using Model::Icon;
using T = SettingsTab;

struct TabFacts {
    SettingsTab tab;
    Icon icon;
    TabTint tint;
    const char* title;  // empty: the raw value capitalised
};

// Rows stand in SettingsTab's declaration order, because factsOf() uses the enum value as the
// index and does not search by `tab`. The last two rows are the tabs that listed() leaves out. The
// empty tint of `ai` is a placeholder that tint() never reads.
constexpr std::array<TabFacts, 14> tabFacts{{
    {T::general, Icon::settings, {142, 142, 147}, ""},
    {T::audio, Icon::mic, {255, 55, 95}, "Recording"},
    {T::transcription, Icon::subtitles, {48, 176, 199}, ""},
    {T::translation, Icon::translate, {12, 131, 136}, ""},
    {T::ai, Icon::autoAwesome, {}, "AI & Account"},
    {T::privacy, Icon::shield, {10, 132, 255}, "Privacy"},
    {T::storage, Icon::hardDrive, {99, 99, 102}, ""},
    {T::models, Icon::memory, {94, 92, 230}, "Models & Memory"},
    {T::shortcuts, Icon::keyboard, {142, 142, 147}, ""},
    {T::advanced, Icon::science, {99, 99, 102}, ""},
    {T::updates, Icon::download, {142, 142, 147}, ""},
    {T::about, Icon::info, {142, 142, 147}, ""},
    {T::appearance, Icon::palette, {94, 92, 230}, ""},
    {T::integrations, Icon::extensionIcon, {52, 199, 89}, ""},
}};

const TabFacts& factsOf(SettingsTab tab) {
    return tabFacts[static_cast<std::size_t>(tab)];
}

constexpr std::array<std::string_view, 35> kindNames{
    "toggle",
    "popup",
    "segment",
    "button",
    "value",
    "status",
    "command",
    "slider",
    "preview",
    "keepAudio",
    "meter",
    "uiScale",
    "swatches",
    "chart",
    "tokenMeter",
    "stack",
    "realStack",
    "speechFiles",
    "translationFiles",
    "updateStatus",
    "knowledgeNotes",
    "allowedLanguages",
    "speakerEngine",
    "voiceEnrollment",
    "noiseFilter",
    "translationDisplay",
    "translationDestination",
    "serverRegion",
    "translationLanguages",
    "translationEngine",
    "translationStorage",
    "modelBudget",
    "translationPlan",
    "modelThreads",
    "none",
};

// Only the counts are compared: two swapped names would still compile and give the wrong kind to
// QML.
static_assert(std::variant_size_v<SettingsControl> == kindNames.size());

}  // namespace

namespace SettingsTabs {

const std::vector<SettingsTab>& all() {
    static const std::vector<SettingsTab> tabs = [] {
        std::vector<SettingsTab> out;
        for (const auto& facts : tabFacts) out.push_back(facts.tab);
        return out;
    }();
    return tabs;
}

const std::vector<SettingsTab>& listed() {
    // Takes the first 12 of the 14 rows, so a tab added or moved in the table changes this cut.
    // isListed() names the two excluded tabs itself and must be kept in step.
    static const std::vector<SettingsTab> tabs(all().begin(), all().begin() + 12);
    return tabs;
}

bool isListed(SettingsTab tab) {
    return tab != T::appearance && tab != T::integrations;
}

std::string title(SettingsTab tab) {
    const auto& facts = factsOf(tab);
    if (*facts.title) return facts.title;
    std::string text(Model::rawValue(tab));
    bool wordStart = true;
    for (char& c : text) {
        if (wordStart && std::isalpha(static_cast<unsigned char>(c)))
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A space makes the next character a word start, so a raw value "ab cd" would become "Ab
        // Cd".
        wordStart = c == ' ';
    }
    return text;
}

Icon icon(SettingsTab tab) {
    return factsOf(tab).icon;
}

TabTint tint(SettingsTab tab) {
    if (tab != T::ai) return factsOf(tab).tint;
    // The light value of the accent button token, in both appearances.
    static const TabTint accent = [] {
        const auto rgb = DesignSystem::RGBA::oklch(0.52, 0.20, 282);
        // Turns a 0…1 channel into 0–255, rounding to the nearest step: 0.5 gives 127.5 and so
        // 128. The clamp comes first, so a channel outside 0…1 ends at 0 or 255.
        const auto channel = [](double v) {
            return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        };
        return TabTint{channel(rgb.r), channel(rgb.g), channel(rgb.b)};
    }();
    return accent;
}

}  // namespace SettingsTabs

std::string_view controlKindName(SettingsControlKind kind) {
    return kindNames[static_cast<std::size_t>(kind)];
}

SettingsControlKind kindOf(const SettingsControl& control) {
    return static_cast<SettingsControlKind>(control.index());
}

}  // namespace OrvoUI::Surfaces
