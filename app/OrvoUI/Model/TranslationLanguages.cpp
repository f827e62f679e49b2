/*
 * Supplies the texts for target languages and display modes, reads saved modes and computes the
 * finished share of a run. The texts come from constant tables indexed by the enumerator's value.
 * No row names its enumerator, so the rows must keep the order of the enum declarations.
 */
#include "OrvoUI/Model/TranslationLanguages.h"

#include <algorithm>

namespace OrvoUI::Model {
namespace {

using D = TranslationDestination;
using M = TranslationDisplayMode;

struct DestinationNames {
    std::string_view label;
    std::string_view nativeName;
};

// In declaration order.
constexpr std::array<DestinationNames, 15> destinations = {{
    {"Vietnamese", "Tiếng Việt"},
    {"English", "English"},
    {"Chinese", "中文"},
    {"Japanese", "日本語"},
    {"Korean", "한국어"},
    {"French", "Français"},
    {"German", "Deutsch"},
    {"Spanish", "Español"},
    {"Portuguese", "Português"},
    {"Italian", "Italiano"},
    {"Russian", "Русский"},
    {"Thai", "ไทย"},
    {"Indonesian", "Bahasa Indonesia"},
    {"Hindi", "हिन्दी"},
    {"Arabic", "العربية"},
}};

struct ModeNames {
    std::string_view label;
    std::string_view shortLabel;
    std::string_view help;
};

// A mode inserted in the middle of the enum needs its row at the same place, or the later modes
// show their neighbour's texts.
constexpr std::array<ModeNames, 4> modes = {{
    {"Inline", "Inline", "The translation under the original"},
    {"Side by side", "Side by side", "The original and the translation in two columns"},
    {"Translation only", "Only", "Only the translation; hover a line for the original"},
    {"Off", "Off", "Translations are kept but not shown"},
}};

}  // namespace

// The index is not checked, so the value must be a declared enumerator.
std::string_view label(D d) {
    return destinations[static_cast<std::size_t>(d)].label;
}
std::string_view nativeName(D d) {
    return destinations[static_cast<std::size_t>(d)].nativeName;
}

ShownNativeName shownNativeName(D d, const TextDrawable& drawable) {
    const std::string_view own = nativeName(d);
    // An empty function object would throw here, so callers must pass a callable one.
    if (drawable(own)) return {own, true};
    return {label(d), false};
}

std::set<D> defaultEnabledTranslationDestinations() {
    return {D::vietnamese, D::english};
}

std::string_view label(M m) {
    return modes[static_cast<std::size_t>(m)].label;
}
std::string_view shortLabel(M m) {
    return modes[static_cast<std::size_t>(m)].shortLabel;
}
std::string_view help(M m) {
    return modes[static_cast<std::size_t>(m)].help;
}

std::optional<M> translationDisplayModeFromSaved(std::string_view saved) {
    // These words are not in the raw value table, so they are translated before the lookup.
    if (saved == "subtitle" || saved == "hover") return M::inline_;
    if (saved == "replace") return M::translationOnly;
    return fromRawValue<M>(saved);
}

double TranslationProgress::fraction() const {
    // Dividing 0 by 0 would give NaN, which std::clamp passes through.
    if (total == 0) return 0;
    // Counts that run ahead stay in range: 5 of 4 gives 1.0, not 1.25.
    return std::clamp(static_cast<double>(completed) / static_cast<double>(total), 0.0, 1.0);
}

}  // namespace OrvoUI::Model
