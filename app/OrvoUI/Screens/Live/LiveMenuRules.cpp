/*
 * Works out what the live toolbar's source and translation controls show, from plain values and
 * without keeping state. liveTranslationFace() settles once whether the translation model is still
 * needed and passes that to the helpers for the button text and the accessible value, where it
 * outranks the on/off switch. The help text follows its own order instead, starting with held
 * translation. The display mode functions at the end translate between modes and segment numbers.
 */
#include "OrvoUI/Screens/Live/LiveMenuRules.h"

#include "OrvoUI/Model/CountFormat.h"

#include <cmath>

namespace OrvoUI::Screens {

using Model::TranslationEngineState;
using Kind = Model::TranslationEngineState::Kind;

bool isWideToolbar(Model::SizeClass sizeClass) {
    return sizeClass == Model::SizeClass::l || sizeClass == Model::SizeClass::xl;
}

LiveSourceSummary liveSourceSummary(const Model::CaptureSources& sources,
                                    Model::SizeClass sizeClass) {
    std::string text(sources.label());
    return {text, "Audio sources: " + text, isWideToolbar(sizeClass)};
}

// Leaves `sources` as it is and hands back what setting() makes of the flipped track, so the
// caller has to apply the result.
std::optional<Model::CaptureSources> toggledSources(const Model::CaptureSources& sources,
                                                    Model::Track track) {
    return sources.setting(track, !sources.isOn(track));
}

std::string sourceRowValue(bool on) {
    return on ? "On" : "Off";
}

// A running or failed download still counts as needing the model, which keeps the download face up
// until the engine moves on. An unavailable engine does not count, as its face offers no download.
bool needsTranslationModel(const TranslationEngineState& engine) {
    return engine.kind == Kind::needsDownload || engine.kind == Kind::downloading ||
           engine.kind == Kind::failed;
}

namespace {

// Being busy matters only for an engine that is ready or not loaded; in the other states the
// engine's own mark wins, so a failed engine keeps its warning dot even while busy.
TranslationMark engineMark(const TranslationEngineState& engine, bool busy) {
    switch (engine.kind) {
        case Kind::notLoaded:
        case Kind::ready:
            return busy ? TranslationMark::spinner : TranslationMark::dot;
        case Kind::loading:
        case Kind::downloading:
            return TranslationMark::spinner;
        case Kind::needsDownload:
            return TranslationMark::ring;
        case Kind::unavailable:
        case Kind::failed:
            return TranslationMark::warningDot;
    }
    return TranslationMark::dot;
}

// The order decides: held lines are explained first, then running progress, and both show even
// with live translation off. With 3 of 10 lines done and nothing held, it reads "Translating 3 of
// 10 lines".
std::string menuHelp(const LiveTranslationFacts& facts) {
    if (facts.held)
        return "Lines are translated after the meeting, to fit the memory for models (Settings)";
    if (facts.progress.isActive())
        return "Translating " + std::to_string(facts.progress.completed) + " of " +
               std::to_string(facts.progress.total) + " lines";
    if (!facts.on) return "Translation";
    return "Live translation is on · " + facts.engine.label();
}

// A needed model hides the on state: a failed engine with translation on reads "Translation
// download required".
std::string accessibleValue(const LiveTranslationFacts& facts, bool modelNeeded) {
    if (modelNeeded)
        return facts.engine.kind == Kind::downloading ? "Downloading translation"
                                                      : "Translation download required";
    if (!facts.on) return "Off";
    return "Live translation on, " + std::string(Model::label(facts.displayMode)) + ", " +
           (facts.busy ? std::string("translating") : facts.engine.label());
}

std::string buttonText(const LiveTranslationFacts& facts, bool modelNeeded) {
    if (!facts.wide) return {};
    if (modelNeeded)
        return facts.engine.kind == Kind::downloading ? "Downloading" : "Download translation";
    return facts.on ? "Translating" : "Translate";
}

}  // namespace

LiveTranslationFace liveTranslationFace(const LiveTranslationFacts& facts) {
    const bool modelNeeded = needsTranslationModel(facts.engine);
    LiveTranslationFace face;
    face.icon = modelNeeded ? "download" : "translate";
    // Tint and fill differ when a model is needed while translation is off: the button is then
    // tinted but not filled.
    face.tinted = modelNeeded || facts.on;
    face.filled = facts.on;
    face.text = buttonText(facts, modelNeeded);
    if (modelNeeded || facts.on) {
        face.mark = engineMark(facts.engine, facts.busy);
        face.markTooltip = facts.busy ? "Translating" : facts.engine.label();
    }
    face.help = menuHelp(facts);
    face.accessibleValue = accessibleValue(facts, modelNeeded);
    // Downloading also counts as needing the model, so it must be tested first or its row would
    // never be chosen. In the remaining states the content keeps its default.
    if (facts.engine.kind == Kind::downloading)
        face.content = TranslationMenuContent::downloadingRow;
    else if (modelNeeded)
        face.content = TranslationMenuContent::downloadRow;
    face.toggleDetail = facts.held ? "After the meeting, to fit memory" : facts.engine.label();
    return face;
}

std::string translationDownloadDetail(const Model::DownloadProgress& progress) {
    if (auto bytes = Model::CountFormat::byteProgress(progress.bytesWritten, progress.totalBytes))
        return *bytes;
    if (!progress.fraction || !std::isfinite(*progress.fraction))
        return "Preparing · recording continues";
    const auto percent = static_cast<long long>(std::llround(*progress.fraction * 100.0));
    return std::to_string(percent) + "% · recording continues";
}

// Must stay the inverse of displayModeAtSegment(): a number changed in one has to change in the
// other, or a picked segment would select a different mode.
int displayModeSegment(Model::TranslationDisplayMode mode) {
    switch (mode) {
        case Model::TranslationDisplayMode::inline_:
            return 0;
        case Model::TranslationDisplayMode::sideBySide:
            return 1;
        case Model::TranslationDisplayMode::translationOnly:
            return 2;
        case Model::TranslationDisplayMode::off:
            return 3;
    }
    return 0;
}

std::optional<Model::TranslationDisplayMode> displayModeAtSegment(int segment) {
    switch (segment) {
        case 0:
            return Model::TranslationDisplayMode::inline_;
        case 1:
            return Model::TranslationDisplayMode::sideBySide;
        case 2:
            return Model::TranslationDisplayMode::translationOnly;
        case 3:
            return Model::TranslationDisplayMode::off;
        // A number outside 0 to 3, such as -1, yields no mode, so the caller can tell it from a
        // real choice.
        default:
            return std::nullopt;
    }
}

}  // namespace OrvoUI::Screens
