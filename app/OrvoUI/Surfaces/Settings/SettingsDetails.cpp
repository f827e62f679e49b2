/*
 * Turns model values into the finished texts, widths, inks and button states that the settings
 * rows draw. The functions keep nothing between calls, so a face is built afresh from the values
 * passed in. The face builders start from a struct's defaults and change only what the state at
 * hand calls for, so a field left alone means the default in the header. Download states share one
 * path: downloadLine words the progress and finite filters the bar's fraction. The translation
 * files control also takes its enabled state from translationFilesBlock, which keeps button and
 * reason in agreement.
 */
#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"

#include "OrvoUI/DesignSystem/ColorMath.h"
#include "OrvoUI/Model/CountFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace OrvoUI::Surfaces::SettingsDetails {

namespace {

namespace Count = Model::CountFormat;
using Model::ModelMemoryBudget;

// A double, so that dividing by it keeps the fraction that the rounding in budgetLabel needs.
constexpr double gib = 1024.0 * 1024.0 * 1024.0;

// Turns NaN and infinities into no value, which a bar shows as indeterminate and percentText words
// without a number. lround has no defined result for them.
std::optional<double> finite(std::optional<double> fraction) {
    if (fraction && std::isfinite(*fraction)) return fraction;
    return std::nullopt;
}

// Byte counts win over the percentage, which is used only when byteProgress gives no text.
std::string downloadLine(const Model::DownloadProgress& progress) {
    if (auto bytes = Count::byteProgress(progress.bytesWritten, progress.totalBytes)) return *bytes;
    return percentText(progress.fraction);
}

}  // namespace

std::string percentText(std::optional<double> fraction) {
    const auto known = finite(fraction);
    if (!known) return "Downloading…";
    // 0.125 becomes 12.5 and reads "Downloading 13%".
    return "Downloading " + std::to_string(std::lround(*known * 100)) + "%";
}

std::string progressText(const Model::ModelSetup& setup) {
    using Kind = Model::ModelSetup::Kind;
    if (setup.kind == Kind::downloading) return downloadLine(setup.progress);
    if (setup.kind == Kind::finishing) return "Finishing…";
    // A failed setup also lands here, so callers check isRunning first when the line should speak
    // only of a running one, as speechFiles does.
    return "Starting…";
}

std::string budgetLabel(const Model::ModelResidency& residency) {
    const auto text = std::string(Model::label(residency.budget));
    if (residency.budget != ModelMemoryBudget::automatic) return text;
    // A budget without a byte figure counts as 0 and reads "(0 GB)"; 4294967296 bytes divide to
    // exactly 4 and read "(4 GB)".
    const auto bytes = Model::bytes(residency.budget, residency.physicalMemory).value_or(0);
    return text + " (" + std::to_string(std::lround(static_cast<double>(bytes) / gib)) + " GB)";
}

// A budget that is not among the stops takes position 0, so the slider still has a valid place to
// stand.
int budgetPosition(ModelMemoryBudget budget) {
    const auto stops = Model::modelMemoryBudgetStops();
    const auto found = std::find(stops.begin(), stops.end(), budget);
    return found == stops.end() ? 0 : static_cast<int>(found - stops.begin());
}

// With five stops, 2.6 rounds to index 3 and 9 is held at index 4. The list must have at least one
// stop, since size() - 1 on an empty one wraps round.
ModelMemoryBudget budgetAt(double position) {
    const auto stops = Model::modelMemoryBudgetStops();
    const double last = static_cast<double>(stops.size() - 1);
    // Not a number reads as the first stop.
    const double kept = std::isnan(position) ? 0 : std::clamp(std::round(position), 0.0, last);
    // The NaN test above has to come before this cast: clamp lets NaN through, and converting it
    // to an integer is undefined.
    return stops[static_cast<std::size_t>(kept)];
}

// Text and warning are both taken from the one plan, so the warning colour cannot belong to a
// different plan than the words.
PlanLine planLine(const Model::ModelResidency& residency) {
    const auto plan = residency.translation(true);
    return {residency.describe(plan),
            plan == Model::ModelResidency::TranslationPlan::afterRecording};
}

TokenMeter tokenMeter(const Model::AccountUsage& usage, double barWidth) {
    const auto remaining = usage.weeklyRemaining();
    const auto limit = usage.weeklyLimit;
    const double used = usage.fractionUsed();
    TokenMeter meter;
    meter.text = Count::compact(remaining) + " left of " + Count::compact(limit);
    meter.accessibleValue =
        std::to_string(remaining) + " of " + std::to_string(limit) + " tokens left this week";
    meter.danger = remaining < 1;
    // The fill shows what is left, not what is used: at a width of 160 with a quarter used it is
    // 120. The floor of 4 keeps a sliver visible, so 99 % used gives 4 instead of 1.6.
    meter.fillWidth = std::max(barWidth * (1 - used), 4.0);
    // Strictly above, so exactly 0.9 does not warn yet.
    meter.warnFill = used > 0.9;
    return meter;
}

// Days count from 0. The remainder spreads the used days unevenly but repeatably: day 3 gives 111
// % 60 + 20 = 71, so 0.71 of the full height 64, or 45.44. Days outside the first seven get a stub
// of 1.28.
double usageBarHeight(int day) {
    if (day < 0 || day >= 7) return 0.02 * 64;
    return static_cast<double>((37 * day) % 60 + 20) / 100 * 64;
}

// The day range must match the one in usageBarHeight, or stubs would be drawn in the accent and
// full bars in the plain fill.
Ink usageBarInk(int day) {
    return day >= 0 && day < 7 ? Ink::accent : Ink::fill;
}

std::string usageTooltip(int day) {
    return "Oct " + std::to_string(day + 1);
}

std::vector<double> fixedStorageWidths(double width) {
    std::vector<double> widths;
    // The 4 taken off is the two gaps of 2 between three parts: a width of 204 leaves 200, giving
    // 54, 4 and 142. The floor of 2 keeps the thin middle part visible in narrow bars.
    for (const double fraction : {0.27, 0.02, 0.71})
        widths.push_back(std::max(fraction * (width - 4), 2.0));
    return widths;
}

std::vector<StorageSlice> storageSlices(const std::optional<Model::StorageUsage>& storage,
                                        const std::optional<Model::SpeechModelStatus>& speech) {
    const Model::StorageUsage usage = storage.value_or(Model::StorageUsage{});
    const std::vector<StorageSlice> all{
        {"audio",
         "Audio",
         "Recordings of your meetings, mic and system audio. They never leave this computer.",
         usage.audioBytes,
         {}},
        {"library",
         "Transcripts and summaries",
         "The database: transcripts, summaries, action items and people.",
         usage.libraryBytes,
         {}},
        {"translation",
         "Translation model",
         "In use for translating meetings on this computer.",
         usage.translationModelBytes,
         {}},
        {"unused",
         "Unused models",
         "Files nothing uses any more, such as an older copy kept after an update. Safe to "
         "delete.",
         usage.unusedModelBytes,
         {}},
        {"download",
         "Temporary setup files",
         "Temporary files used while local features are installed.",
         usage.downloadBytes,
         {}},
        {"speech",
         "Speech models",
         "Speech recognition and speaker models.",
         speech ? speech->bytesOnDisk : 0,
         {}},
        {"other", "Other", "Queues and caches.", usage.otherBytes, {}},
    };
    std::vector<StorageSlice> kept;
    // Taken by value because `all` is const: the copy can be given its size text and then moved
    // into the result.
    for (auto slice : all) {
        // Dropping empty slices here also keeps sliceWidths from giving them its minimum width.
        if (slice.bytes <= 0) continue;
        slice.size = Count::bytes(slice.bytes);
        kept.push_back(std::move(slice));
    }
    return kept;
}

std::vector<double> sliceWidths(const std::vector<StorageSlice>& slices, double width) {
    double divisor = 0;
    for (const auto& slice : slices) divisor += static_cast<double>(slice.bytes);
    // Keeps the division below defined when every slice holds 0 bytes.
    divisor = std::max(divisor, 1.0);
    // Sets aside 2 for each slice. Slices of 300 and 100 bytes in a width of 204 share 200, giving
    // 150 and 50; a slice raised to the minimum of 2 does not narrow the others.
    const double room = width - 2.0 * static_cast<double>(slices.size());
    std::vector<double> widths;
    for (const auto& slice : slices)
        widths.push_back(std::max(room * static_cast<double>(slice.bytes) / divisor, 2.0));
    return widths;
}

// The status's own text is the starting point and the switch adds ink and icon; cases that set no
// ink keep the neutral t2.
UpdateFace updateFace(const Model::AppUpdateStatus& status) {
    using Kind = Model::AppUpdateStatus::Kind;
    using Model::Icon;
    UpdateFace face;
    face.text = status.text();
    switch (status.kind) {
        case Kind::available:
        case Kind::updating:
        case Kind::installing:
            face.ink = Ink::accentText;
            face.icon = Icon::download;
            break;
        case Kind::needsNewerMacOS:
            face.icon = Icon::info;
            break;
        case Kind::failed:
            // A failure's own message is not shown here.
            face.text = "Couldn’t check";
            face.ink = Ink::danger;
            face.icon = Icon::error;
            break;
        case Kind::notChecked:
            face.icon = Icon::radioUnchecked;
            break;
        case Kind::checking:
            face.icon = Icon::progressActivity;
            break;
        case Kind::upToDate:
            face.ink = Ink::localText;
            face.icon = Icon::checkCircle;
            break;
    }
    // Installing has other phases than the download, and those show no bar. With the bar shown but
    // no finite progress, barProgress stays empty.
    face.showsBar =
        status.kind == Kind::installing && status.phase == Model::InstallPhase::downloading;
    if (face.showsBar) face.barProgress = finite(status.progress);
    face.checkEnabled = !status.isChecking();
    return face;
}

// Tones other than 1 and 2, negative ones included, get the neutral face.
ToneFace statusTone(int tone) {
    if (tone == 1) return {Model::Icon::checkCircle, Ink::localText};
    if (tone == 2) return {Model::Icon::error, Ink::danger};
    return {Model::Icon::radioUnchecked, Ink::t2};
}

EngineFace engineFace(const Model::TranslationEngineState& engine) {
    using Kind = Model::TranslationEngineState::Kind;
    EngineFace face;
    face.badge = engine.label();
    face.tone = engine.badgeTone();
    switch (engine.kind) {
        // A failed engine offers the same action as one not loaded, so the user can try again.
        case Kind::notLoaded:
        case Kind::failed:
            face.action = EngineAction::load;
            face.actionTitle = "Load";
            break;
        case Kind::ready:
            face.action = EngineAction::unload;
            face.actionTitle = "Unload";
            break;
        case Kind::needsDownload:
            face.action = EngineAction::download;
            face.actionTitle = "Download · 1.7 GB";
            face.primary = true;
            break;
        case Kind::downloading:
            face.action = EngineAction::cancel;
            face.actionTitle = "Cancel";
            face.showsProgress = true;
            face.progressLine = downloadLine(engine.progress);
            face.fraction = finite(engine.progress.fraction);
            break;
        // Nothing to press in these states: the action stays none and its title empty, and only
        // the badge speaks.
        case Kind::loading:
        case Kind::unavailable:
            break;
    }
    return face;
}

// The order of the tests matters: a running setup hides whatever is on disk, and an unknown status
// must be told apart from missing files before `speech` is read. The failure is set on its own, so
// it can stand beside any status text.
FilesFace speechFiles(const Model::ModelSetup& setup,
                      const std::optional<Model::SpeechModelStatus>& speech,
                      const Model::SpeechModelSources& sources, Model::LiveState live) {
    using Kind = Model::ModelSetup::Kind;
    FilesFace face;
    if (setup.isFailed()) face.failure = setup.message;
    if (setup.isRunning()) {
        face.running = true;
        face.tellsDownload = true;
        // The line over the bar already holds the byte counts when known.
        face.progressLine = progressText(setup);
        // Finishing and starting have no fraction, so their bar is indeterminate.
        if (setup.kind == Kind::downloading) face.fraction = finite(setup.progress.fraction);
        face.button = FilesButton::cancel;
        face.buttonID = "settings.storage.speechFiles.download";
        return face;
    }
    if (!speech) {
        face.status = "Checking…";
    } else if (speech->missing.empty()) {
        face.status = Count::bytes(speech->bytesOnDisk);
        face.button = FilesButton::remove;
        // Files can be deleted only while no live session is under way.
        face.buttonEnabled = live == Model::LiveState::idle;
        face.buttonID = "settings.storage.speechFiles.delete";
    } else {
        face.status = "Not downloaded";
        // What the last try left on disk, which the next one does not ask
        // for again.
        const std::int64_t total = sources.totalBytes.value_or(0);
        // An unknown total counts as 0, which no positive byte count is below, so the kept part is
        // told only when both figures make sense: 300 of 1000 is shown, 1000 of 1000 is not.
        if (!sources.isRunning() && sources.bytesWritten > 0 && sources.bytesWritten < total) {
            face.status += " \u00b7 " + Count::bytes(sources.bytesWritten) + " of " +
                           Count::bytes(total) + " kept for the next try";
            face.tellsDownload = true;
        }
        face.button = FilesButton::download;
        face.buttonID = "settings.storage.speechFiles.download";
    }
    return face;
}

std::optional<FilesBlock> translationFilesBlock(const Model::TranslationEngineState& engine,
                                                const std::optional<Model::StorageUsage>& storage,
                                                Model::LiveState live) {
    // While downloading Cancel is there to press; unmeasured files offer
    // no button at all.
    if (engine.kind == Model::TranslationEngineState::Kind::downloading || !storage)
        return std::nullopt;
    // Missing files are settled before the recording is looked at, so a recording never blocks
    // their download, only the deletion of files that are there.
    if (storage->translationModelBytes < 1) {
        if (engine.kind != Model::TranslationEngineState::Kind::unavailable) return std::nullopt;
        return FilesBlock{"This copy of Orvo has no Orvo service to download them from.", true};
    }
    if (live != Model::LiveState::idle)
        return FilesBlock{"Stop the recording to delete them.", false};
    return std::nullopt;
}

FilesFace translationFiles(const Model::TranslationEngineState& engine,
                           const std::optional<Model::StorageUsage>& storage, Model::LiveState live,
                           bool besideModelRow) {
    FilesFace face;
    // Where files are missing this can only mean an unavailable engine, and where they are present
    // only a live session.
    const bool blocked = translationFilesBlock(engine, storage, live).has_value();
    const std::string download =
        besideModelRow ? "settings.translation.files.download" : "settings.translation.download";
    // Comes before the storage test, so progress and Cancel show even while storage is unmeasured.
    if (engine.kind == Model::TranslationEngineState::Kind::downloading) {
        face.running = true;
        face.progressLine = downloadLine(engine.progress);
        face.fraction = finite(engine.progress.fraction);
        face.button = FilesButton::cancel;
        face.buttonID = download;
        return face;
    }
    // Unknown storage is not "not downloaded": the files may well be there.
    if (!storage) {
        face.status = "Checking…";
        return face;
    }
    if (storage->translationModelBytes < 1) {
        face.status = "Not downloaded";
        face.button = FilesButton::download;
        face.buttonID = download;
        // A build with nowhere to download the model from offers no press
        // that does nothing.
        face.buttonEnabled = !blocked;
        return face;
    }
    face.status = Count::bytes(storage->translationModelBytes);
    face.button = FilesButton::remove;
    face.buttonEnabled = !blocked;
    // besideModelRow changes only the IDs; status, button and enabled state are the same in both
    // places.
    face.buttonID = besideModelRow ? "settings.translation.files.delete"
                                   : "settings.storage.translationFiles.delete";
    return face;
}

std::vector<Swatch> swatchPalette() {
    // The first dot is given in OKLCH and converted; the rest are 8-bit channels divided by 255,
    // so 255 becomes 1.
    const auto first = DesignSystem::ColorMath::oklchToSRGB({0.52, 0.20, 282.0});
    std::vector<Swatch> palette{{first.r, first.g, first.b}};
    for (const auto& [r, g, b] :
         {std::array{10, 132, 255}, std::array{48, 176, 199}, std::array{255, 159, 10},
          std::array{255, 55, 95}, std::array{142, 142, 147}})
        palette.push_back({r / 255.0, g / 255.0, b / 255.0});
    return palette;
}

std::string storedTranslationsText(std::int64_t count, std::int64_t bytes) {
    // Without translations the byte count is left out, even when it is not 0.
    if (count <= 0) return "None";
    return std::to_string(count) + " · " + Count::bytes(bytes);
}

}  // namespace OrvoUI::Surfaces::SettingsDetails
