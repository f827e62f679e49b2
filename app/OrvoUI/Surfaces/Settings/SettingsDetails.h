#pragma once
// Every number and text the settings rows' richer controls and details
// show: the download lines, the memory budget and its slider stops, the
// translation plan line, the token meter, the usage chart, the storage
// bars, the update status, the translation engine's badge and action, and
// the two model file controls. Plain functions of model values, so the QML
// that draws them only lays them out.

#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/ModelSetup.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/SpeechModelSources.h"
#include "OrvoUI/Model/TranslationEngineState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces::SettingsDetails {

// The colours the controls use, by their token.
enum class Ink { t1, t2, t3, fill, accent, accentText, localText, danger, warn, warnText };

// "Downloading 42%", halves away from zero; "Downloading…" without a
// fraction or with one that is not a number.
std::string percentText(std::optional<double> fraction);
// The speech download's line: the byte progress when both counts are known
// and the total is at least 1, else the percentage; "Finishing…", and
// "Starting…" for every other state.
std::string progressText(const Model::ModelSetup& setup);

// "Automatic (4 GB)" for the machine's share, else the stop's label.
std::string budgetLabel(const Model::ModelResidency& residency);
// The slider's position of a budget, and the stop of a slider value,
// rounded and kept within the stops.
int budgetPosition(Model::ModelMemoryBudget budget);
Model::ModelMemoryBudget budgetAt(double position);

struct PlanLine {
    std::string text{};
    bool warning = false;  // the plan waits for the recording to end
};
PlanLine planLine(const Model::ModelResidency& residency);

// What is left of the week, over a bar `barWidth` wide.
struct TokenMeter {
    std::string text{};             // "6.7M left of 10M"
    std::string accessibleValue{};  // "6700000 of 10000000 tokens left this week"
    bool danger = false;            // nothing left
    double fillWidth = 0;
    bool warnFill = false;  // more than 90 % used
};
TokenMeter tokenMeter(const Model::AccountUsage& usage, double barWidth = 160);

// The sample usage chart: 31 days, the first seven used.
inline constexpr int usageChartDays = 31;
double usageBarHeight(int day);
Ink usageBarInk(int day);
std::string usageTooltip(int day);  // "Oct 1" … "Oct 31"

// The fixed bar of the mock table: its three widths in a bar `width` wide.
std::vector<double> fixedStorageWidths(double width);

struct StorageSlice {
    std::string id{};
    std::string title{};
    std::string detail{};
    std::int64_t bytes = 0;
    std::string size{};  // CountFormat.bytes
    bool operator==(const StorageSlice&) const = default;
};
// The slices above 0 bytes, in their fixed order; absent figures count 0.
std::vector<StorageSlice> storageSlices(const std::optional<Model::StorageUsage>& storage,
                                        const std::optional<Model::SpeechModelStatus>& speech);
// The width of each slice in a bar `width` wide with 2 between them,
// never below 2.
std::vector<double> sliceWidths(const std::vector<StorageSlice>& slices, double width);

struct UpdateFace {
    std::string text{};
    Ink ink = Ink::t2;
    Model::Icon icon = Model::Icon::radioUnchecked;
    // The download bar: shown while an update downloads, determinate with a
    // progress.
    bool showsBar = false;
    std::optional<double> barProgress{};
    bool checkEnabled = true;
};
UpdateFace updateFace(const Model::AppUpdateStatus& status);

// A status row's icon and colour by its tone.
struct ToneFace {
    Model::Icon icon = Model::Icon::radioUnchecked;
    Ink ink = Ink::t2;
};
ToneFace statusTone(int tone);

enum class EngineAction { none, load, unload, download, cancel };
struct EngineFace {
    std::string badge{};
    Model::ReadinessBadge::Tone tone = Model::ReadinessBadge::Tone::idle;
    EngineAction action = EngineAction::none;
    std::string actionTitle{};
    bool primary = false;
    // While downloading: the line over the bar and the bar's fraction
    // (none: indeterminate).
    bool showsProgress = false;
    std::string progressLine{};
    std::optional<double> fraction{};
};
EngineFace engineFace(const Model::TranslationEngineState& engine);

// One model files control.
enum class FilesButton { none, cancel, download, remove };
struct FilesFace {
    bool running = false;  // the progress block and Cancel
    // The one figure of the download, over its bar.
    std::string progressLine{};
    std::optional<double> fraction{};  // none while running: indeterminate
    std::string status{};              // when not running
    // The row itself tells how far the speech download got (running, or
    // what a cut one kept), which the speech sources' headline would repeat.
    bool tellsDownload = false;
    FilesButton button = FilesButton::none;
    bool buttonEnabled = true;
    std::string buttonID{};
    std::optional<std::string> failure{};  // the line under the row
};

// Why the translation files control's button is off, while it is: the
// build has nowhere to download the model from (the engine is
// unavailable: no Orvo service is named), or a recording holds the files.
// The control's row says it in place of its description.
struct FilesBlock {
    std::string reason{};
    bool problem = false;  // drawn as a problem: nothing the user can wait out
    bool operator==(const FilesBlock&) const = default;
};
std::optional<FilesBlock> translationFilesBlock(const Model::TranslationEngineState& engine,
                                                const std::optional<Model::StorageUsage>& storage,
                                                Model::LiveState live);

// Missing files that a cut or cancelled download of `sources` left a part
// of say so: the next try asks only for the rest.
FilesFace speechFiles(const Model::ModelSetup& setup,
                      const std::optional<Model::SpeechModelStatus>& speech,
                      const Model::SpeechModelSources& sources, Model::LiveState live);
FilesFace translationFiles(const Model::TranslationEngineState& engine,
                           const std::optional<Model::StorageUsage>& storage, Model::LiveState live,
                           bool besideModelRow);

// The mock table's six colour dots, opaque sRGB channels in 0…1.
struct Swatch {
    double r = 0;
    double g = 0;
    double b = 0;
};
std::vector<Swatch> swatchPalette();

// The stored translations: "None", or "3 · 1.2 MB".
std::string storedTranslationsText(std::int64_t count, std::int64_t bytes);

}  // namespace OrvoUI::Surfaces::SettingsDetails
