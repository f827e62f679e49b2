#pragma once
// The live toolbar's menus on plain values: the audio sources' summary and
// the row toggle that never leaves both sources off, and the translation
// menu's whole face (button, status mark, tooltips, spoken value and which
// content the popover holds) from the model's translation facts. Nothing
// here keeps state; the presenter reads the model and writes only through
// its setters.

#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Track.h"
#include "OrvoUI/Model/TranslationEngineState.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <optional>
#include <string>

namespace OrvoUI::Screens {

// The sources' button and its spoken texts.
struct LiveSourceSummary {
    std::string text{};            // "Mic + System", "Mic only", "System only"
    std::string accessibleName{};  // "Audio sources: " + text
    bool showsText = false;        // l and xl only

    bool operator==(const LiveSourceSummary&) const = default;
};

LiveSourceSummary liveSourceSummary(const Model::CaptureSources& sources,
                                    Model::SizeClass sizeClass);

// A row's click: its own source flips, the other keeps its value; none when
// nothing would be left on, so the caller writes nothing.
std::optional<Model::CaptureSources> toggledSources(const Model::CaptureSources& sources,
                                                    Model::Track track);

// "On" or "Off", the rows' spoken value.
std::string sourceRowValue(bool on);

// l and xl.
bool isWideToolbar(Model::SizeClass sizeClass);

struct LiveTranslationFacts {
    bool on = false;
    Model::TranslationEngineState engine{};
    bool busy = false;
    bool held = false;
    Model::TranslationProgress progress{};
    Model::TranslationDisplayMode displayMode = Model::defaultTranslationDisplayMode;
    bool wide = false;
};

enum class TranslationMark { none, dot, ring, warningDot, spinner };
enum class TranslationMenuContent { downloadRow, downloadingRow, fullMenu };

struct LiveTranslationFace {
    std::string icon{};   // "download" or "translate"
    bool tinted = false;  // the translation colour, else the quiet one
    bool filled = false;  // the capsule behind the button
    std::string text{};   // "" unless wide
    TranslationMark mark = TranslationMark::none;
    std::string markTooltip{};  // "" without a mark
    std::string help{};         // the whole menu's tooltip
    std::string accessibleValue{};
    TranslationMenuContent content = TranslationMenuContent::fullMenu;
    std::string toggleDetail{};  // the "Live translation" row's detail

    bool operator==(const LiveTranslationFace&) const = default;
};

// Missing, downloading or failed: the popover offers the download.
bool needsTranslationModel(const Model::TranslationEngineState& engine);

LiveTranslationFace liveTranslationFace(const LiveTranslationFacts& facts);

// The downloading row's detail: the byte text alone when both counts are
// known, else the percentage, else "Preparing · recording continues" (also
// for a fraction that is no finite number).
std::string translationDownloadDetail(const Model::DownloadProgress& progress);

// The segments' order: inline, side by side, translation only, off.
int displayModeSegment(Model::TranslationDisplayMode mode);
// None outside 0...3.
std::optional<Model::TranslationDisplayMode> displayModeAtSegment(int segment);

}  // namespace OrvoUI::Screens
