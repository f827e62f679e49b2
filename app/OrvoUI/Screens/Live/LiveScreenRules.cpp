/*
 * Decides from size classes, the live state and a few plain values how the live screen is arranged
 * and worded. The size classes are compared by order as well as by name, so the rules rest on the
 * enum running from xs up to xl. showsLiveSummary alone settles whether the summary is open, and
 * liveFrame builds its placement on that answer. The functions keep nothing between calls and can
 * be called in any order; the help and key texts are looked up in the command table each time.
 */
#include "OrvoUI/Screens/Live/LiveScreenRules.h"

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/Window/RootLayout.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/Panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace OrvoUI::Screens {

namespace {

using Model::LiveState;
using Model::SizeClass;

// The classes where the segment, not the inspector, opens the summary. A class added below m has
// to be named here too, or it would get the inspector's rules, a fixed panel width and the wider
// toolbar spacing.
bool narrow(SizeClass sizeClass) {
    return sizeClass == SizeClass::xs || sizeClass == SizeClass::s;
}

std::string hinted(const char* label, App::CommandID id) {
    return App::OrvoCommands::hint(QString::fromUtf8(label), id).toStdString();
}

std::string keyTextOf(App::CommandID id) {
    return App::OrvoCommands::keyText(id).toStdString();
}

}  // namespace

// Neither value is changed by the choice: segment 1 picked in s is ignored while the window is m
// or wider and counts again once it is narrowed.
bool showsLiveSummary(SizeClass sizeClass, std::int64_t liveSegment, bool inspectorOpen) {
    return narrow(sizeClass) ? liveSegment == 1 : inspectorOpen;
}

LiveFrame liveFrame(const LiveFrameFacts& facts) {
    LiveFrame frame;
    frame.segmentRow = facts.sizeClass == SizeClass::s;
    frame.captionHeader = facts.sizeClass == SizeClass::xs;
    // Idle alone does not remove the timeline: with 12 lines left from a recording it stays, with
    // none it goes. A short window or xs drops it in every state.
    frame.timelineRow = facts.heightClass != Model::HeightClass::short_ &&
                        facts.sizeClass != SizeClass::xs &&
                        (facts.state != LiveState::idle || facts.lineCount > 0);
    const bool shown = showsLiveSummary(facts.sizeClass, facts.liveSegment, facts.inspectorOpen);
    // Only s trades the transcript for the summary. In xs the summary is laid over the transcript,
    // so the column has to stay.
    frame.transcriptColumn = !(facts.sizeClass == SizeClass::s && facts.liveSegment == 1);
    if (shown) {
        switch (facts.sizeClass) {
            case SizeClass::xs:
                frame.summary = LiveSummaryPlacement::overlay;
                break;
            case SizeClass::s:
                frame.summary = LiveSummaryPlacement::fullWidth;
                break;
            // Takes m, l and xl, where `shown` means that the inspector is open.
            default:
                frame.summary = LiveSummaryPlacement::beside;
                break;
        }
    }
    return frame;
}

std::optional<double> liveSummaryWidth(SizeClass sizeClass,
                                       const std::map<std::string, double>& storedWidths) {
    if (narrow(sizeClass)) return std::nullopt;
    // Widths are stored per panel and class, so one set in l leaves m's width alone.
    const auto found = storedWidths.find(Model::key(Model::Panel::liveInspector, sizeClass));
    return Model::shownWidth(
        Model::Panel::liveInspector, sizeClass,
        found == storedWidths.end() ? std::nullopt : std::optional(found->second));
}

std::optional<std::string> summaryBadge(const std::vector<Model::LiveSummarySection>& sections) {
    std::int64_t count = 0;
    for (const Model::LiveSummarySection& section : sections)
        count += std::count_if(section.items.begin(), section.items.end(),
                               [](const Model::LiveSummaryItem& item) { return item.isNew; });
    // No badge at all rather than a "0".
    if (count < 1) return std::nullopt;
    return std::to_string(count);
}

std::optional<double> bookmarkFraction(const std::vector<Model::TranscriptLine>& lines,
                                       const std::set<std::string>& bookmarks,
                                       std::int64_t elapsedSeconds) {
    // At least 1, so that a bookmark in the first second divides by something. The last line may
    // also start after the clock's value: with 100 seconds elapsed, the last line at 120 and the
    // bookmark at 60, the result is 60 / 120 = 0.5.
    std::int64_t denominator = std::max<std::int64_t>(elapsedSeconds, 1);
    if (!lines.empty()) denominator = std::max(denominator, lines.back().seconds());
    // From the back, so the first hit is the latest bookmarked line; a bookmark whose line is not
    // in the list is passed over.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (!bookmarks.contains(line->id)) continue;
        // The cap matters if a line carries a later time than the last one, which alone entered
        // the denominator.
        return std::min(double(line->seconds()) / double(denominator), 1.0);
    }
    return std::nullopt;
}

bool opensTranslationPopover(LiveState before, LiveState after,
                             const Model::TranslationEngineState& engine) {
    using Kind = Model::TranslationEngineState::Kind;
    // Going from recording to paused is a change as well, and so is resuming; going idle opens
    // nothing.
    if (before == after || after == LiveState::idle) return false;
    return engine.kind == Kind::failed || engine.kind == Kind::downloading ||
           engine.kind == Kind::needsDownload;
}

SizeClass liveToolbarClass(SizeClass windowClass, double contentWidth) {
    // The comparisons below need a finite width. At s and below there is no narrower row to fall
    // back to here.
    if (windowClass <= SizeClass::s || !std::isfinite(contentWidth)) return windowClass;
    // The window's class, not the content's: an xl window whose screen is only as wide as l keeps
    // xl's row.
    if (Model::sizeClass(contentWidth) >= SizeClass::l) return windowClass;
    // Adding the rail's width gives the window that would leave this much room beside the rail.
    // Without it, an m window near its lower bound would drop to s's row although only the rail
    // stands beside the screen.
    if (Model::sizeClass(contentWidth + App::RootLayout::railWidth) >= SizeClass::m)
        return SizeClass::m;
    return SizeClass::s;
}

// An idle m window squeezed to s's row gives title, start, privacy, summaryPanelButton, more. A
// recording in xs gives timer, pause, stop, privacy, bookmark, more.
std::vector<LiveToolbarItem> liveToolbarItems(LiveState state, bool finishing,
                                              SizeClass toolbarClass, SizeClass windowClass) {
    using I = LiveToolbarItem;
    const bool idle = state == LiveState::idle;
    const bool wide = toolbarClass >= SizeClass::m;
    std::vector<I> items;
    if (windowClass != SizeClass::xs) items.push_back(I::title);
    if (idle) {
        items.push_back(I::start);
        if (wide) items.push_back(I::idleTemplate);
    } else {
        items.push_back(I::timer);
        // One saving item stands in for pause and stop, so neither is offered while the recording
        // is finishing.
        if (finishing) {
            items.push_back(I::saving);
        } else {
            items.push_back(I::pause);
            items.push_back(I::stop);
        }
        if (wide) items.push_back(I::levels);
        // Tested for s alone, not for everything below m: xs gets no level item.
        if (toolbarClass == SizeClass::s) items.push_back(I::compactLevels);
    }
    items.push_back(I::privacy);
    if (!idle) items.push_back(I::bookmark);
    if (windowClass >= SizeClass::m) items.push_back(I::summaryPanelButton);
    items.push_back(I::more);
    return items;
}

double liveTitleWidth(SizeClass sizeClass) {
    switch (sizeClass) {
        case SizeClass::xs:
            return 0;
        case SizeClass::s:
            return 120;
        case SizeClass::m:
            return 170;
        case SizeClass::l:
            return 236;
        case SizeClass::xl:
            return 300;
    }
    // Reached only by a value outside the enum; it gets m's width.
    return 170;
}

double liveToolbarSpacing(SizeClass sizeClass) {
    return narrow(sizeClass) ? 4 : 8;
}

std::string recordingPillText(std::int64_t elapsedSeconds) {
    return Model::formatClock(elapsedSeconds);
}

// Only the paused state reads "Resume"; idle reads "Pause" like recording.
std::string pauseHelp(LiveState state) {
    return hinted(state == LiveState::paused ? "Resume" : "Pause", App::CommandID::pauseResume);
}

std::string stopHelp() {
    return hinted("Stop recording", App::CommandID::toggleRecording);
}

std::string bookmarkHelp() {
    return hinted("Bookmark this moment", App::CommandID::bookmark);
}

std::string summaryPanelHelp() {
    return hinted("Live summary panel", App::CommandID::toggleInspector);
}

// A paused recording still counts as the live meeting.
Model::AIAccessTarget privacyTarget(LiveState state) {
    if (state == LiveState::idle) return {Model::AIAccessTarget::NextRecording{}};
    return {Model::AIAccessTarget::Live{}};
}

std::string privacyHelp(bool aiOn, const std::string& providerLabel) {
    if (!aiOn) return "Nothing is sent to the cloud.";
    return "Audio stays local. Transcript text is sent to " + providerLabel + ".";
}

bool othersActive(const std::optional<Model::LiveBannerKind>& banner) {
    // An empty optional is unequal to both kinds, so without a banner the others count as active.
    return banner != Model::LiveBannerKind::silent &&
           banner != Model::LiveBannerKind::nothingRecorded;
}

std::vector<LiveMoreItem> liveMoreItems(SizeClass sizeClass,
                                        const std::optional<Model::OverlayMode>& overlay,
                                        std::int64_t liveSegment) {
    std::vector<LiveMoreItem> items;
    items.push_back({LiveMoreAction::toggleOverlay,
                     overlay ? "Hide Floating Overlay" : "Show Floating Overlay",
                     keyTextOf(App::CommandID::toggleOverlay), false});
    // The summary item has no key text, and its title follows the segment because that is what
    // opens the summary in these classes.
    if (narrow(sizeClass)) {
        items.push_back({LiveMoreAction::toggleSummary,
                         liveSegment == 1 ? "Hide Live Summary" : "Show Live Summary", "", false});
    }
    items.push_back({LiveMoreAction::commandPalette, "All Commands\u2026",
                     keyTextOf(App::CommandID::commandPalette), true});
    return items;
}

std::int64_t finishingSeconds(std::optional<double> since, double now) {
    if (!since || !std::isfinite(*since) || !std::isfinite(now)) return 0;
    // From 100.0 to 107.9 gives 7. A start later than `now` gives a negative number, which the
    // next line turns into 0.
    const double elapsed = std::trunc(now - *since);
    return elapsed > 0 ? static_cast<std::int64_t>(elapsed) : 0;
}

std::string finishingTitle(bool settlingSpeakers) {
    return settlingSpeakers ? "Finishing speaker labels\u2026" : "Finishing the last words\u2026";
}

// Minutes are not split into hours: 7 gives "0:07", 67 gives "1:07" with the suffix, 3725 gives
// "62:05" with the suffix.
std::string finishingDetail(bool settlingSpeakers, std::int64_t seconds) {
    const std::int64_t whole = std::max<std::int64_t>(seconds, 0);
    // The largest 64-bit value has 18 digits of minutes; with the colon, two digits and the
    // terminator that is 22 characters.
    char clock[32];
    std::snprintf(clock, sizeof clock, "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
    std::string detail = clock;
    if (whole >= 8)
        detail += settlingSpeakers ? " \u00b7 long meetings take longer; nothing is lost"
                                   : " \u00b7 saving follows";
    return detail;
}

// Spoken as plain seconds, so 67 reads "67 seconds" where the detail shows "1:07"; a negative
// count reads 0.
std::string finishingAccessibleName(bool settlingSpeakers, std::int64_t seconds) {
    return finishingTitle(settlingSpeakers) + ", " +
           std::to_string(std::max<std::int64_t>(seconds, 0)) + " seconds";
}

}  // namespace OrvoUI::Screens
