#pragma once
// The live recording screen's rules on plain values: which header rows and
// body parts the frame holds and where the summary panel goes, the panel's
// width, the summary badge and the bookmark's place on the timeline, when
// the translation popover opens by itself, the class the toolbar follows
// and its items per state, finishing and width class with their texts, the
// More menu, and the finishing status's texts. The screen's presenter reads
// the model and hands these the facts; nothing here keeps state.

#include "OrvoUI/Model/AIAccessRequest.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/LiveSummary.h"
#include "OrvoUI/Model/OverlayMode.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranscriptProgress.h"
#include "OrvoUI/Model/TranslationEngineState.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OrvoUI::Screens {

// Where the live summary panel stands: nowhere, beside the transcript at a
// fixed width (m up), instead of it at full width (s), or over it below
// the top 44 points (xs).
enum class LiveSummaryPlacement { none, beside, fullWidth, overlay };

struct LiveFrameFacts {
    Model::SizeClass sizeClass = Model::SizeClass::m;
    Model::HeightClass heightClass = Model::HeightClass::regular;
    Model::LiveState state = Model::LiveState::idle;
    std::size_t lineCount = 0;
    std::int64_t liveSegment = 0;
    bool inspectorOpen = false;
};

struct LiveFrame {
    bool segmentRow = false;
    bool captionHeader = false;
    bool timelineRow = false;
    // With it go the catch-up bar and answer.
    bool transcriptColumn = true;
    LiveSummaryPlacement summary = LiveSummaryPlacement::none;

    bool operator==(const LiveFrame&) const = default;
};

// In xs and s the segment decides, from m up the inspector; neither
// touches the other.
bool showsLiveSummary(Model::SizeClass sizeClass, std::int64_t liveSegment, bool inspectorOpen);
LiveFrame liveFrame(const LiveFrameFacts& facts);

// The summary panel's fixed width from m up (the stored width within the
// panel's range, else the class's default); none in xs and s, where it has
// no fixed width.
std::optional<double> liveSummaryWidth(Model::SizeClass sizeClass,
                                       const std::map<std::string, double>& storedWidths);

// The count of new items over all sections as decimal text; none for none.
std::optional<std::string> summaryBadge(const std::vector<Model::LiveSummarySection>& sections);

// Where the latest bookmarked line lies in the recording so far, 0 to 1;
// none without a bookmarked line.
std::optional<double> bookmarkFraction(const std::vector<Model::TranscriptLine>& lines,
                                       const std::set<std::string>& bookmarks,
                                       std::int64_t elapsedSeconds);

// A change of the live state (never its first value) to recording or
// paused while the translation model still has to be fetched.
bool opensTranslationPopover(Model::LiveState before, Model::LiveState after,
                             const Model::TranslationEngineState& engine);

enum class LiveToolbarItem {
    title,
    timer,
    start,
    idleTemplate,
    saving,
    pause,
    stop,
    levels,  // the level group, the three menus and the template picker
    compactLevels,
    privacy,
    bookmark,
    summaryPanelButton,
    more,
};

// The class the toolbar's row is arranged by, given the width the frame
// leaves the screen (less than the window's beside a docked sidebar). The
// window's class while the screen has its row's room: the labelled rows of
// l and xl want a screen as wide as l's narrowest window, m's row the room
// of an m window beside the rail. With less room an l or xl window takes
// m's row, and an m window beside a sidebar wider than the rail s's. Below
// m, and for a width that is no finite number, the window's class.
Model::SizeClass liveToolbarClass(Model::SizeClass windowClass, double contentWidth);

// Leading to trailing; the flexible spacer stands before `privacy`. The
// toolbar's class arranges the row; the window's, which the frame follows,
// decides the two items that go with it: the title, shown by the caption
// header instead in xs, and the summary panel button, whose inspector only
// the frame of m and wider shows.
std::vector<LiveToolbarItem> liveToolbarItems(Model::LiveState state, bool finishing,
                                              Model::SizeClass toolbarClass,
                                              Model::SizeClass windowClass);
// A screen as wide as its window.
inline std::vector<LiveToolbarItem> liveToolbarItems(Model::LiveState state, bool finishing,
                                                     Model::SizeClass sizeClass) {
    return liveToolbarItems(state, finishing, sizeClass, sizeClass);
}
// The title's width; 0 in xs, where the caption header shows it.
double liveTitleWidth(Model::SizeClass sizeClass);
double liveToolbarSpacing(Model::SizeClass sizeClass);

// "00:03:07"; hours always, three digits from 100 hours on.
std::string recordingPillText(std::int64_t elapsedSeconds);

// The help texts name the command table's keys ("Pause  Ctrl+P").
std::string pauseHelp(Model::LiveState state);
std::string stopHelp();
std::string bookmarkHelp();
std::string summaryPanelHelp();

// Under the toolbar while a recording runs without its speech models, in
// the words its transcript column and its meeting use.
inline const std::string audioOnlyNote{Model::transcriptPendingNote};

// The live meeting while one records, else the next recording.
Model::AIAccessTarget privacyTarget(Model::LiveState state);
std::string privacyHelp(bool aiOn, const std::string& providerLabel);

// The compact indicator's "Others" dot is lit unless the system audio is
// reported silent.
bool othersActive(const std::optional<Model::LiveBannerKind>& banner);

enum class LiveMoreAction { toggleOverlay, toggleSummary, commandPalette };

struct LiveMoreItem {
    LiveMoreAction action = LiveMoreAction::toggleOverlay;
    std::string title{};
    std::string keyText{};  // "" without a key
    bool separatorBefore = false;

    bool operator==(const LiveMoreItem&) const = default;
};

// The overlay item, below m the live summary item (it switches the
// segment), and after a divider "All Commands…".
std::vector<LiveMoreItem> liveMoreItems(Model::SizeClass sizeClass,
                                        const std::optional<Model::OverlayMode>& overlay,
                                        std::int64_t liveSegment);

// Whole seconds from `since` to `now` (seconds since 1970), the fraction
// dropped; 0 without a start and for a start still to come.
std::int64_t finishingSeconds(std::optional<double> since, double now);
std::string finishingTitle(bool settlingSpeakers);
// "0:07"; from 8 seconds on with the stage's suffix.
std::string finishingDetail(bool settlingSpeakers, std::int64_t seconds);
// "Finishing the last words…, 12 seconds".
std::string finishingAccessibleName(bool settlingSpeakers, std::int64_t seconds);

}  // namespace OrvoUI::Screens
