// The numbers and texts of the settings rows' richer controls and details:
// the download lines, the memory budget, the plan line, the token meter,
// the usage chart, the storage bars, the update status, the translation
// engine and the two model file controls over their state tables.

#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {

namespace SettingsDetails {
// Failures name the reason rather than its bytes.
void PrintTo(const FilesBlock& block, std::ostream* out) {
    *out << '"' << block.reason << '"' << (block.problem ? " (a problem)" : "");
}
}  // namespace SettingsDetails

namespace {

namespace Details = SettingsDetails;
using Model::DownloadProgress;
using Model::ModelMemoryBudget;
using Model::ModelSetup;
using Model::TranslationEngineState;

// Memory sizes here are binary, 1 GiB being 1,073,741,824 bytes, while the download and storage
// texts count in thousands, so 1'400'000'000 bytes read as 1.4 GB.
constexpr std::uint64_t detailsGiB = 1ULL << 30;

// Byte counts win over the fraction whenever a total above zero is known. With a total of 0 or
// none the fraction becomes a percentage, and without a usable fraction the line is just
// "Downloading…".
TEST(SettingsDetails, ProgressTextOverEverySetupState) {
    // A NaN compares false with everything and has no whole percentage, so it has to be treated
    // like a missing fraction before any rounding.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A negative count reads as zero, so -5 gives "0 KB". Percentages round to nearest with halves
    // going up: 0.424 is 42% and 0.425, exactly between, is 43%. Idle and failed setups have no
    // progress of their own and share the "Starting…" text.
    const std::vector<std::pair<ModelSetup, std::string>> cases{
        {ModelSetup::downloading({0.5, 120'000'000, 1'400'000'000}), "120 MB / 1.4 GB"},
        {ModelSetup::downloading({0.5, -5, 1'400'000'000}), "0 KB / 1.4 GB"},
        {ModelSetup::downloading({0.424, 10, 0}), "Downloading 42%"},
        {ModelSetup::downloading({0.425, std::nullopt, std::nullopt}), "Downloading 43%"},
        {ModelSetup::downloading({std::nullopt, 10, 100}), "0 KB / 0 KB"},
        {ModelSetup::downloading({}), "Downloading…"},
        {ModelSetup::downloading({nan, std::nullopt, std::nullopt}), "Downloading…"},
        {ModelSetup::finishing(), "Finishing…"},
        {ModelSetup::starting(), "Starting…"},
        {ModelSetup::idle(), "Starting…"},
        {ModelSetup::failed("disk full"), "Starting…"},
    };
    // The expected text doubles as the failure message, since these cases carry no name.
    for (const auto& [setup, text] : cases) EXPECT_EQ(Details::progressText(setup), text) << text;
}

// The automatic figure matches a quarter of the memory rounded to whole gigabytes, never below 3
// in these cases: 8 GB would give 2 but shows 3, 18 GB gives 4.5 and shows 5, and 64 GB gives 16.
TEST(SettingsDetails, BudgetLabelSliderAndPlanLine) {
    const std::vector<std::pair<std::uint64_t, std::string>> memory{
        {8, "Automatic (3 GB)"},  {12, "Automatic (3 GB)"}, {16, "Automatic (4 GB)"},
        {18, "Automatic (5 GB)"}, {36, "Automatic (9 GB)"}, {64, "Automatic (16 GB)"},
    };
    // The table holds gigabytes for reading, and the multiplication turns them into the bytes that
    // budgetLabel takes.
    for (const auto& [gib, text] : memory)
        EXPECT_EQ(Details::budgetLabel({ModelMemoryBudget::automatic, gib * detailsGiB}), text)
            << gib;
    // A budget that was picked by hand is named as it is; only the automatic one puts a figure
    // worked out from the memory in brackets.
    EXPECT_EQ(Details::budgetLabel({ModelMemoryBudget::unlimited, 16 * detailsGiB}), "No limit");
    EXPECT_EQ(Details::budgetLabel({ModelMemoryBudget::gb6, 16 * detailsGiB}), "6 GB");

    // The slider runs from 0, automatic, to 6, no limit. budgetPosition and budgetAt have to agree
    // on this order, or the handle would land on another budget than the one stored.
    EXPECT_EQ(Details::budgetPosition(ModelMemoryBudget::automatic), 0);
    EXPECT_EQ(Details::budgetPosition(ModelMemoryBudget::unlimited), 6);
    EXPECT_EQ(Details::budgetAt(3), ModelMemoryBudget::gb4);
    // Between two stops the nearest one wins, so 2.6 goes to stop 3. Past either end the value is
    // held to the range: 7.4 becomes 6 and -3 becomes 0.
    EXPECT_EQ(Details::budgetAt(2.6), ModelMemoryBudget::gb4);
    EXPECT_EQ(Details::budgetAt(7.4), ModelMemoryBudget::unlimited);
    EXPECT_EQ(Details::budgetAt(-3), ModelMemoryBudget::automatic);

    // 2 GB leaves no room beside the speech models; no limit always does.
    const auto tight = Details::planLine({ModelMemoryBudget::gb2, 16 * detailsGiB});
    // The flag and the text change together: a budget that is too tight moves the work after the
    // meeting and the sentence repeats the budget, here 2 GB.
    EXPECT_TRUE(tight.warning);
    EXPECT_EQ(tight.text, "After the meeting, to fit 2 GB");
    const auto roomy = Details::planLine({ModelMemoryBudget::unlimited, 16 * detailsGiB});
    EXPECT_FALSE(roomy.warning);
    EXPECT_EQ(roomy.text, "While recording");
}

// What is left is the limit less what was used, held at zero, and the fill is that share of a
// width of 160: 6.7M of 10M gives 160 * 0.67 = 107.2.
TEST(SettingsDetails, TokenMeterTextsFillAndColours) {
    // The danger and warn flags have different thresholds. A meter that is running low has only
    // the warning fill, while an empty one has both.
    struct Case {
        std::int64_t limit, used;
        std::string text, spoken;
        bool danger;
        double fill;
        bool warn;
    };
    // The 900 and 901 rows pin the edge of the warning: exactly a tenth left is still normal, 99
    // of 1000 is not. An empty meter keeps a fill of 4 so that it stays visible, a limit of 0
    // counts as empty instead of being divided by, and using 1500 of 1000 leaves 0 rather than
    // -500.
    const std::vector<Case> cases{
        {0, 0, "0 left of 0", "0 of 0 tokens left this week", true, 4, true},
        {10'000'000, 3'300'000, "6.7M left of 10M", "6700000 of 10000000 tokens left this week",
         false, 160 * 0.67, false},
        {1000, 900, "100 left of 1k", "100 of 1000 tokens left this week", false, 16, false},
        {1000, 901, "99 left of 1k", "99 of 1000 tokens left this week", false, 160 * 0.099, true},
        {1000, 1500, "0 left of 1k", "0 of 1000 tokens left this week", true, 4, true},
    };
    for (const auto& c : cases) {
        // Only the limit and the used tokens vary; the remaining arguments stay empty or zero so
        // that a difference can come from those two alone.
        const auto usage =
            Model::AccountUsage::make("Pro", std::nullopt, c.limit, c.used, 0, std::nullopt, 0);
        const auto meter = Details::tokenMeter(usage);
        // The visible text shortens its numbers, as in "6.7M", while the spoken value gives them
        // in full, so the two are checked apart.
        EXPECT_EQ(meter.text, c.text);
        EXPECT_EQ(meter.accessibleValue, c.spoken);
        EXPECT_EQ(meter.danger, c.danger) << c.text;
        // Shares such as 0.099 have no exact binary form, so the width is compared within a
        // tolerance.
        EXPECT_NEAR(meter.fillWidth, c.fill, 1e-9) << c.text;
        EXPECT_EQ(meter.warnFill, c.warn) << c.text;
    }
}

// Days count from zero, so day 0 is "Oct 1" and day 30 is "Oct 31". The first seven have bars of
// their own; days 7 and 30 both show the same low stub.
TEST(SettingsDetails, UsageChartBarsAndFixedStorageBar) {
    const std::vector<double> heights{12.8, 36.48, 21.76, 45.44, 30.72, 16, 39.68, 1.28};
    for (int day = 0; day < 8; ++day)
        EXPECT_NEAR(Details::usageBarHeight(day), heights[static_cast<std::size_t>(day)], 1e-9);
    EXPECT_NEAR(Details::usageBarHeight(30), 1.28, 1e-9);
    // The ink changes at the same day as the heights do: day 6 is the last accented bar and day 7
    // the first plain one.
    EXPECT_EQ(Details::usageBarInk(6), Details::Ink::accent);
    EXPECT_EQ(Details::usageBarInk(7), Details::Ink::fill);
    EXPECT_EQ(Details::usageTooltip(0), "Oct 1");
    EXPECT_EQ(Details::usageTooltip(30), "Oct 31");

    // Two gaps of 2 between three bars leave 400 of the 404, shared as 27, 2 and 71 percent: 108,
    // 8 and 284.
    const auto widths = Details::fixedStorageWidths(404);
    // This has to stop the test on failure, because the lines after it index three widths.
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_NEAR(widths[0], 108, 1e-9);
    EXPECT_NEAR(widths[1], 8, 1e-9);
    EXPECT_NEAR(widths[2], 284, 1e-9);
    // At a width of 50 the middle bar's share would be 2 percent of 46, or 0.92, so the minimum of
    // 2 takes over.
    EXPECT_NEAR(Details::fixedStorageWidths(50)[1], 2, 1e-9);
}

// Comparing the whole list of ids checks at once which slices are present, that none is extra, and
// their order.
std::vector<std::string> detailsSliceIDs(const std::vector<Details::StorageSlice>& slices) {
    std::vector<std::string> ids;
    for (const auto& slice : slices) ids.push_back(slice.id);
    return ids;
}

// A slice appears only for a positive size, and the speech models come from their own status
// rather than from the storage usage. Either source may be missing without hiding the other.
TEST(SettingsDetails, RealStorageSlicesKeepTheirOrderAndWidths) {
    // Usage that was measured but is all zero gives no slices, and no slices give no widths, so
    // there is no division by a total of zero.
    EXPECT_TRUE(Details::storageSlices(Model::StorageUsage{}, std::nullopt).empty());
    EXPECT_TRUE(Details::sliceWidths({}, 300).empty());

    Model::SpeechModelStatus speech;
    speech.bytesOnDisk = 2'000'000'000;
    const auto alone = Details::storageSlices(std::nullopt, speech);
    EXPECT_EQ(detailsSliceIDs(alone), (std::vector<std::string>{"speech"}));
    EXPECT_EQ(alone[0].size, "2 GB");
    ASSERT_EQ(Details::sliceWidths(alone, 300).size(), 1u);
    // Each slice gives up 2 of the full width, even a lone one: 300 - 2 = 298. This differs from
    // the fixed bar above, which only counts the gaps between its bars.
    EXPECT_NEAR(Details::sliceWidths(alone, 300)[0], 298, 1e-9);

    Model::StorageUsage usage;
    // The sizes are set in another order than the slices come out in, so the order checked below
    // has to come from storageSlices itself.
    usage.otherBytes = 1;
    usage.audioBytes = 10'000'000'000;
    usage.translationModelBytes = 5'000'000'000;
    usage.downloadBytes = -4;  // never a slice
    const auto slices = Details::storageSlices(usage, speech);
    // The order is fixed rather than sorted by size: the translation files come before the speech
    // files because of their place, and the single byte of other data still has its slice.
    EXPECT_EQ(detailsSliceIDs(slices),
              (std::vector<std::string>{"audio", "translation", "speech", "other"}));
    // Four slices take 4 * 2 = 8 off the 408. The audio's 10 of 17 GB then gets about 235.29 and
    // the translation files' 5 of 17 about 117.65.
    const auto widths = Details::sliceWidths(slices, 408);
    // 400 of room over 17 GB; the one byte still gets 2.
    EXPECT_NEAR(widths[0], 400.0 * 10 / 17, 1e-6);
    // The tolerance is wider than elsewhere because the one extra byte is part of the real total
    // and moves these widths by roughly 1e-8. The minimum given to the last slice is not taken out
    // of these two.
    EXPECT_NEAR(widths[1], 400.0 * 5 / 17, 1e-6);
    EXPECT_NEAR(widths[3], 2, 1e-9);
}

// The face follows the kind of status, and while installing also its phase: only the downloading
// phase shows a bar.
TEST(SettingsDetails, UpdateStatusFaces) {
    using Model::AppUpdateStatus;
    using Model::Icon;
    using Ink = Details::Ink;
    struct Case {
        AppUpdateStatus status;
        Ink ink;
        Icon icon;
    };
    // None of these rows may show a bar. That includes updating and the extracting phase, which
    // share their ink and icon with a download.
    const std::vector<Case> cases{
        {AppUpdateStatus::available("2.5.0", 130), Ink::accentText, Icon::download},
        {AppUpdateStatus::needsNewerMacOS("2.5.0", "Debian 13"), Ink::t2, Icon::info},
        {AppUpdateStatus::updating("2.5.0"), Ink::accentText, Icon::download},
        {AppUpdateStatus::installing("2.5.0", Model::InstallPhase::extracting, std::nullopt),
         Ink::accentText, Icon::download},
        {AppUpdateStatus::failed("HTTP 500"), Ink::danger, Icon::error},
        {AppUpdateStatus::notChecked(), Ink::t2, Icon::radioUnchecked},
        {AppUpdateStatus::checking(), Ink::t2, Icon::progressActivity},
        {AppUpdateStatus::upToDate(), Ink::localText, Icon::checkCircle},
    };
    for (const auto& c : cases) {
        const auto face = Details::updateFace(c.status);
        // The text is the status's own, except after a failure: there the short "Couldn’t check"
        // stands in and the reason, such as "HTTP 500", is left out of the line.
        const auto expected =
            c.status.kind == AppUpdateStatus::Kind::failed ? "Couldn’t check" : c.status.text();
        EXPECT_EQ(face.text, expected);
        EXPECT_EQ(face.ink, c.ink) << expected;
        EXPECT_EQ(face.icon, c.icon) << expected;
        EXPECT_FALSE(face.showsBar) << expected;
        // Only a check that is already under way turns the button off; it stays on during an
        // update or an installation.
        EXPECT_EQ(face.checkEnabled, c.status.kind != AppUpdateStatus::Kind::checking) << expected;
    }
    // A download whose share is unknown still shows its bar. The empty barProgress beside showsBar
    // is what tells an indeterminate bar from one at zero.
    const auto indeterminate = Details::updateFace(
        AppUpdateStatus::installing("2.5.0", Model::InstallPhase::downloading, std::nullopt));
    EXPECT_TRUE(indeterminate.showsBar);
    EXPECT_FALSE(indeterminate.barProgress);
    const auto determinate = Details::updateFace(
        AppUpdateStatus::installing("2.5.0", Model::InstallPhase::downloading, 0.3));
    EXPECT_TRUE(determinate.showsBar);
    EXPECT_EQ(determinate.barProgress, 0.3);

    // The tone is a plain number: 1 is the good outcome, 2 the error and 0 the neutral one. A
    // change of these numbers has to reach everything that passes them.
    EXPECT_EQ(Details::statusTone(1).icon, Icon::checkCircle);
    EXPECT_EQ(Details::statusTone(2).ink, Ink::danger);
    EXPECT_EQ(Details::statusTone(2).icon, Icon::error);
    EXPECT_EQ(Details::statusTone(0).ink, Ink::t2);
}

// Each state settles the badge, its tone and the one action on offer. Failed and unavailable use
// their own reason as the badge, but only failed still offers to load.
TEST(SettingsDetails, TranslationEngineOverItsSevenStates) {
    using A = Details::EngineAction;
    using Tone = Model::ReadinessBadge::Tone;
    // The primary and progress flags have no column because they follow from the action, which the
    // loop checks for all seven states.
    struct Case {
        TranslationEngineState state;
        std::string badge;
        Tone tone;
        A action;
        std::string title;
    };
    const std::vector<Case> cases{
        {TranslationEngineState::notLoaded(), "Translation loads when needed", Tone::idle, A::load,
         "Load"},
        {TranslationEngineState::loading(), "Loading translation model…", Tone::working, A::none,
         ""},
        {TranslationEngineState::ready(), "Translation ready", Tone::ready, A::unload, "Unload"},
        {TranslationEngineState::needsDownload(), "Translation model not downloaded", Tone::idle,
         A::download, "Download · 1.7 GB"},
        {TranslationEngineState::downloading({}), "Downloading translation model…", Tone::working,
         A::cancel, "Cancel"},
        {TranslationEngineState::failed("Broken file"), "Broken file", Tone::problem, A::load,
         "Load"},
        {TranslationEngineState::unavailable("Not on this computer"), "Not on this computer",
         Tone::problem, A::none, ""},
    };
    for (const auto& c : cases) {
        const auto face = Details::engineFace(c.state);
        EXPECT_EQ(face.badge, c.badge);
        EXPECT_EQ(face.tone, c.tone) << c.badge;
        EXPECT_EQ(face.action, c.action) << c.badge;
        EXPECT_EQ(face.actionTitle, c.title) << c.badge;
        // Only the download button is emphasised, and progress shows exactly where there is
        // something to cancel, so loading has a working tone but no progress.
        EXPECT_EQ(face.primary, c.action == A::download) << c.badge;
        EXPECT_EQ(face.showsProgress, c.action == A::cancel) << c.badge;
    }
    // The line prefers bytes to a percentage and a percentage to the bare word, as progressText
    // does. The fraction is handed on unchanged, which is why it can be compared exactly.
    const auto bytes =
        Details::engineFace(TranslationEngineState::downloading({0.5, 500'000'000, 1'000'000'000}));
    EXPECT_EQ(bytes.progressLine, "500 MB / 1 GB");
    EXPECT_EQ(bytes.fraction, 0.5);
    // The empty braces are absent counts, not zeros: the share alone has to be enough for a
    // percentage.
    const auto share = Details::engineFace(TranslationEngineState::downloading({0.25, {}, {}}));
    EXPECT_EQ(share.progressLine, "Downloading 25%");
    const auto unknown = Details::engineFace(TranslationEngineState::downloading({}));
    EXPECT_EQ(unknown.progressLine, "Downloading…");
    EXPECT_FALSE(unknown.fraction);
}

// A setup that is running decides the face whatever is on disk. Otherwise the speech status
// decides, and a failed setup adds its reason without changing the button.
TEST(SettingsDetails, SpeechFilesOverSetupAndStatus) {
    using B = Details::FilesButton;
    // An empty list of missing parts is what makes files count as installed; one missing part is
    // enough to offer the download again.
    Model::SpeechModelStatus installed;
    installed.bytesOnDisk = 1'500'000'000;
    Model::SpeechModelStatus missing;
    missing.missing = {"asr"};
    const std::string download = "settings.storage.speechFiles.download";
    const std::string remove = "settings.storage.speechFiles.delete";
    struct Case {
        const char* name;
        ModelSetup setup;
        std::optional<Model::SpeechModelStatus> speech;
        bool running;
        std::string line;  // the progress line, or the status text
        B button;
        std::string id;
    };
    // The starting row has installed files and still shows Cancel, as the running setup comes
    // first. No status at all means "Checking…" with no button, so nothing is offered before the
    // disk is known. Cancel and Download share one identifier because they are the same button in
    // two states.
    const std::vector<Case> cases{
        {"starting", ModelSetup::starting(), installed, true, "Starting…", B::cancel, download},
        {"finishing", ModelSetup::finishing(), std::nullopt, true, "Finishing…", B::cancel,
         download},
        {"downloading", ModelSetup::downloading({0.4, 400, 1000}), missing, true, "0 KB / 1 KB",
         B::cancel, download},
        {"checking", ModelSetup::idle(), std::nullopt, false, "Checking…", B::none, ""},
        {"installed", ModelSetup::idle(), installed, false, "1.5 GB", B::remove, remove},
        {"missing", ModelSetup::idle(), missing, false, "Not downloaded", B::download, download},
        {"failed installed", ModelSetup::failed("Disk full"), installed, false, "1.5 GB", B::remove,
         remove},
        {"failed missing", ModelSetup::failed("Disk full"), missing, false, "Not downloaded",
         B::download, download},
    };
    for (const auto& c : cases) {
        const auto face = Details::speechFiles(c.setup, c.speech, {}, Model::LiveState::idle);
        EXPECT_EQ(face.running, c.running) << c.name;
        // A running face is read through its progress line and a resting one through its status,
        // so one column serves both.
        EXPECT_EQ(c.running ? face.progressLine : face.status, c.line) << c.name;
        EXPECT_EQ(face.button, c.button) << c.name;
        EXPECT_EQ(face.buttonID, c.id) << c.name;
        EXPECT_EQ(face.failure.has_value(), c.setup.isFailed()) << c.name;
    }
    // 400 bytes are 0.4 KB and read as "0 KB", so the fraction of 0.4 carries progress that the
    // text cannot show yet.
    const auto bytes = Details::speechFiles(ModelSetup::downloading({0.4, 400, 1000}), {}, {},
                                            Model::LiveState::idle);
    EXPECT_EQ(bytes.progressLine, "0 KB / 1 KB");
    EXPECT_TRUE(bytes.tellsDownload);
    EXPECT_EQ(bytes.fraction, 0.4);
    // With a total of 0 neither the 400 bytes nor a share can be told, so the fraction stays empty
    // instead of being worked out by dividing by zero.
    const auto noTotal = Details::speechFiles(ModelSetup::downloading({std::nullopt, 400, 0}), {},
                                              {}, Model::LiveState::idle);
    EXPECT_EQ(noTotal.progressLine, "Downloading…");
    EXPECT_FALSE(noTotal.fraction);
    EXPECT_EQ(
        Details::speechFiles(ModelSetup::failed("Disk full"), installed, {}, Model::LiveState::idle)
            .failure,
        "Disk full");
    // A paused recording still counts as one: the files may be in use again, so they cannot be
    // removed yet.
    EXPECT_FALSE(Details::speechFiles(ModelSetup::idle(), installed, {}, Model::LiveState::paused)
                     .buttonEnabled);
}

// Files missing after a cut or cancelled download say what of it is kept;
// a running download, one that kept nothing or had nothing left to fetch,
// and installed files say nothing of it.
TEST(SettingsDetails, MissingSpeechFilesTellWhatALastTryKept) {
    using Activity = Model::SpeechModelSources::Activity;
    Model::SpeechModelStatus missing;
    missing.missing = {"asr"};
    Model::SpeechModelStatus installed;
    installed.bytesOnDisk = 1'500'000'000;
    // Only the three values that decide the sentence are set; everything else keeps its default.
    const auto sources = [](Activity activity, std::optional<std::int64_t> total,
                            std::int64_t written) {
        Model::SpeechModelSources value;
        value.activity = activity;
        value.totalBytes = total;
        value.bytesWritten = written;
        return value;
    };
    struct Case {
        const char* name;
        Model::SpeechModelStatus speech;
        Model::SpeechModelSources sources;
        std::string status;
        bool tellsDownload;
    };
    // The sentence needs idle sources, a known total and a count above zero but below that total.
    // The rows after the first each break one of these conditions, or have the files installed,
    // and fall back to the plain status.
    const std::vector<Case> cases{
        {"cut", missing, sources(Activity::idle, 1'200'000'000, 9'000'000),
         "Not downloaded \u00b7 9 MB of 1.2 GB kept for the next try", true},
        {"never tried", missing, {}, "Not downloaded", false},
        {"kept nothing", missing, sources(Activity::idle, 1'200'000'000, 0), "Not downloaded",
         false},
        {"size unknown", missing, sources(Activity::idle, std::nullopt, 9'000'000),
         "Not downloaded", false},
        {"every byte came", missing, sources(Activity::idle, 1'200'000'000, 1'200'000'000),
         "Not downloaded", false},
        {"sources still busy", missing, sources(Activity::importing, 1'200'000'000, 9'000'000),
         "Not downloaded", false},
        {"installed", installed, sources(Activity::idle, 1'200'000'000, 9'000'000), "1.5 GB",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setup stays idle throughout, since a running one would show its progress line
        // instead of this status.
        const auto face =
            Details::speechFiles(ModelSetup::idle(), c.speech, c.sources, Model::LiveState::idle);
        EXPECT_EQ(face.status, c.status);
        EXPECT_EQ(face.tellsDownload, c.tellsDownload);
    }
}

TEST(SettingsDetails, TranslationFilesAndStoredTranslations) {
    using B = Details::FilesButton;
    // A single byte is enough for the files to count as present, although it reads as "0 KB". The
    // choice of button therefore goes by the number, not by its text.
    Model::StorageUsage some;
    some.translationModelBytes = 1;
    // Measured and empty is not the same as an absent value: this one allows "Not downloaded",
    // while std::nullopt further down does not.
    Model::StorageUsage none;
    const auto downloading = TranslationEngineState::downloading({0.2, {}, {}});
    const auto idle = Model::LiveState::idle;

    // The last argument selects which set of identifiers the button gets, so that the same control
    // can be told apart in its two places.
    const auto running = Details::translationFiles(downloading, some, idle, false);
    EXPECT_TRUE(running.running);
    EXPECT_EQ(running.progressLine, "Downloading 20%");
    EXPECT_EQ(running.button, B::cancel);
    EXPECT_EQ(running.buttonID, "settings.translation.download");
    EXPECT_EQ(Details::translationFiles(downloading, some, idle, true).buttonID,
              "settings.translation.files.download");

    const auto sized =
        Details::translationFiles(TranslationEngineState::ready(), some, idle, false);
    EXPECT_EQ(sized.status, "0 KB");
    EXPECT_EQ(sized.button, B::remove);
    EXPECT_EQ(sized.buttonID, "settings.storage.translationFiles.delete");
    EXPECT_EQ(Details::translationFiles(TranslationEngineState::ready(), some, idle, true).buttonID,
              "settings.translation.files.delete");
    // The files are there and the engine is ready, so the recording alone is what turns deletion
    // off.
    EXPECT_FALSE(Details::translationFiles(TranslationEngineState::ready(), some,
                                           Model::LiveState::recording, true)
                     .buttonEnabled);

    const auto absent =
        Details::translationFiles(TranslationEngineState::needsDownload(), none, idle, false);
    EXPECT_EQ(absent.status, "Not downloaded");
    EXPECT_EQ(absent.button, B::download);
    EXPECT_EQ(absent.buttonID, "settings.translation.download");
    EXPECT_TRUE(absent.buttonEnabled);
    // Nowhere to download it from: the button is there, off.
    const auto unavailable = Details::translationFiles(
        TranslationEngineState::unavailable("Translation model not installed"), none, idle, false);
    EXPECT_EQ(unavailable.button, B::download);
    EXPECT_FALSE(unavailable.buttonEnabled);

    // Storage not measured yet: no claim that nothing is there, and no button.
    const auto unknown = Details::translationFiles(TranslationEngineState::needsDownload(),
                                                   std::nullopt, idle, false);
    EXPECT_EQ(unknown.status, "Checking…");
    EXPECT_EQ(unknown.button, B::none);

    // A count of zero gives "None" without a size; otherwise the count and the decimal size are
    // joined, 1'200'000 bytes being 1.2 MB.
    EXPECT_EQ(Details::storedTranslationsText(0, 0), "None");
    EXPECT_EQ(Details::storedTranslationsText(3, 1'200'000), "3 · 1.2 MB");
}

// Every state the translation files control can be in: its button is off
// exactly when there is a reason to say, and the reason is the one that
// holds.
TEST(SettingsDetails, TranslationFilesButtonIsOffOnlyWithItsReason) {
    using B = Details::FilesButton;
    using L = Model::LiveState;
    Model::StorageUsage present;
    present.translationModelBytes = 1'700'000'000;
    const Model::StorageUsage absent;
    const std::optional<Details::FilesBlock> none;
    // The flag separates the two reasons: having no source is a problem, while a recording only
    // asks the user to wait.
    const Details::FilesBlock noSource{
        "This copy of Orvo has no Orvo service to download them from.", true};
    const Details::FilesBlock recording{"Stop the recording to delete them.", false};
    const auto unavailable = TranslationEngineState::unavailable("Translation model not installed");
    const auto downloading = TranslationEngineState::downloading({0.3, {}, {}});
    struct Case {
        const char* name;
        TranslationEngineState engine;
        std::optional<Model::StorageUsage> storage;
        L live;
        B button;
        std::optional<Details::FilesBlock> block;
    };
    // A running download comes first, then whether storage was measured, then whether files are
    // there, and only then the engine. So present files can be deleted with the engine
    // unavailable, and a recording blocks deletion but neither Download nor Cancel.
    const std::vector<Case> cases{
        {"needs a download", TranslationEngineState::needsDownload(), absent, L::idle, B::download,
         none},
        {"needs a download while recording", TranslationEngineState::needsDownload(), absent,
         L::recording, B::download, none},
        {"a failed download offers it again", TranslationEngineState::failed("Try again"), absent,
         L::idle, B::download, none},
        {"nowhere to download from", unavailable, absent, L::idle, B::download, noSource},
        {"nowhere to download from, paused", unavailable, absent, L::paused, B::download, noSource},
        {"downloading: Cancel", downloading, absent, L::idle, B::cancel, none},
        {"downloading while recording: Cancel", downloading, present, L::recording, B::cancel,
         none},
        {"present", TranslationEngineState::ready(), present, L::idle, B::remove, none},
        {"present while recording", TranslationEngineState::ready(), present, L::recording,
         B::remove, recording},
        {"present while paused", TranslationEngineState::notLoaded(), present, L::paused, B::remove,
         recording},
        {"present though the engine is unavailable", unavailable, present, L::idle, B::remove,
         none},
        {"not measured", unavailable, std::nullopt, L::recording, B::none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto block = Details::translationFilesBlock(c.engine, c.storage, c.live);
        EXPECT_EQ(block, c.block);
        // The placement may change the identifier, but never which button is shown or whether it
        // is on.
        for (const bool beside : {false, true}) {
            const auto face = Details::translationFiles(c.engine, c.storage, c.live, beside);
            EXPECT_EQ(face.button, c.button);
            // With no button at all, as in the unmeasured case, there is no reason either, so
            // buttonEnabled is still expected to be true.
            EXPECT_EQ(face.buttonEnabled, !c.block.has_value());
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Surfaces
