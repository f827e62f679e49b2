#pragma once
// What on-device translation offers the user: target languages, the ways a
// transcript shows translations, a line's translation status, the progress of
// a run and a translated selection. Raw values are stored in the settings.

#include "OrvoUI/Model/RawValues.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

enum class TranslationDestination {
    vietnamese,
    english,
    chinese,
    japanese,
    korean,
    french,
    german,
    spanish,
    portuguese,
    italian,
    russian,
    thai,
    indonesian,
    hindi,
    arabic,
};

// The two-letter code: stored under "OrvoTranslationDestination" and sent
// to the translation engine.
constexpr auto rawValueTable(TranslationDestination) {
    using D = TranslationDestination;
    return platform::rawValues<D>({
        {D::vietnamese, "vi"},
        {D::english, "en"},
        {D::chinese, "zh"},
        {D::japanese, "ja"},
        {D::korean, "ko"},
        {D::french, "fr"},
        {D::german, "de"},
        {D::spanish, "es"},
        {D::portuguese, "pt"},
        {D::italian, "it"},
        {D::russian, "ru"},
        {D::thai, "th"},
        {D::indonesian, "id"},
        {D::hindi, "hi"},
        {D::arabic, "ar"},
    });
}

std::string_view label(TranslationDestination d);       // English name
std::string_view nativeName(TranslationDestination d);  // name in the language itself

// Whether the fonts at hand draw every letter of a UTF-8 text.
using TextDrawable = std::function<bool(std::string_view text)>;

// The name a language list shows in the language's own words: its native
// name where the fonts draw its script, else its English name, so that a
// machine without fonts for the script shows a name instead of empty boxes.
struct ShownNativeName {
    std::string_view text;
    bool own = true;  // false: the English name stands in

    bool operator==(const ShownNativeName&) const = default;
};
ShownNativeName shownNativeName(TranslationDestination d, const TextDrawable& drawable);

// The targets offered before the user changes the list.
std::set<TranslationDestination> defaultEnabledTranslationDestinations();

enum class TranslationDisplayMode { inline_, sideBySide, translationOnly, off };

constexpr auto rawValueTable(TranslationDisplayMode) {
    return platform::rawValues<TranslationDisplayMode>({
        {TranslationDisplayMode::inline_, "inline"},
        {TranslationDisplayMode::sideBySide, "sideBySide"},
        {TranslationDisplayMode::translationOnly, "translationOnly"},
        {TranslationDisplayMode::off, "off"},
    });
}

inline constexpr TranslationDisplayMode defaultTranslationDisplayMode =
    TranslationDisplayMode::sideBySide;

std::string_view label(TranslationDisplayMode m);
std::string_view shortLabel(TranslationDisplayMode m);
std::string_view help(TranslationDisplayMode m);

// Reads a saved display mode, also accepting the words of earlier releases
// ("subtitle" and "hover" for inline, "replace" for translation only).
std::optional<TranslationDisplayMode> translationDisplayModeFromSaved(std::string_view saved);

enum class LineTranslationStatus { pending, done, refined, failed };

constexpr auto rawValueTable(LineTranslationStatus) {
    return platform::rawValues<LineTranslationStatus>({
        {LineTranslationStatus::pending, "Pending"},
        {LineTranslationStatus::done, "Done"},
        {LineTranslationStatus::refined, "Refined"},
        {LineTranslationStatus::failed, "Failed"},
    });
}

struct TranslationProgress {
    std::int64_t completed = 0;
    std::int64_t total = 0;

    bool isActive() const { return total > 0 && completed < total; }
    // completed / total within 0...1; 0 when there is nothing to do.
    double fraction() const;

    bool operator==(const TranslationProgress&) const = default;
};

struct TranslationSelection {
    std::string original;
    std::string translated;

    bool operator==(const TranslationSelection&) const = default;
};

}  // namespace OrvoUI::Model
