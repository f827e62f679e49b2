// The live screen's rules on plain values: the frame by window class and
// state, the summary panel's width, the badge and the bookmark's place, the
// translation popover's opening, the class the toolbar's row takes beside
// the sidebar, its items per state and class with their texts, the More
// menu and the finishing status's texts.

#include "OrvoUI/Screens/Live/LiveScreenRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::HeightClass;
using Model::LiveState;
using Model::SizeClass;
using Model::TranslationEngineState;
using Placement = LiveSummaryPlacement;

// Turns a window size into facts through the model's own classifiers, so the cases below name
// pixels and test the class limits along with the frame rule. The defaults are a recording without
// lines, segment 0 and a closed inspector; a case passes only what it changes.
LiveFrameFacts liveRulesFacts(double width, double height, LiveState state = LiveState::recording,
                              std::size_t lines = 0, std::int64_t segment = 0,
                              bool inspector = false) {
    return {.sizeClass = Model::sizeClass(width),
            .heightClass = Model::heightClass(height),
            .state = state,
            .lineCount = lines,
            .liveSegment = segment,
            .inspectorOpen = inspector};
}

// Builds a line for the bookmark test. Only the id and the time differ between lines; the speaker
// and the text are fixed filler that no expectation here reads.
Model::TranscriptLine liveRulesLine(std::string id, std::string time) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.speakerID = "s1";
    line.text = "words";
    return line;
}

TEST(LiveFrameRules, HeaderRowsAndBodyPartsFollowTheWindowClassAndState) {
    // Two different inputs can open the summary. Below 960 wide it is the segment, from 960 up it
    // is the inspector, and the one that does not belong to the class is ignored. Both values can
    // therefore outlive a resize: segment 1 at 1000 wide and an open inspector at 800 wide both
    // leave the summary at none.
    struct Case {
        const char* name;
        LiveFrameFacts facts;
        // The whole frame is compared at once, so a case also fails when a part it was not written
        // for changes. A field added to the frame takes part if its equality includes it.
        LiveFrame frame;
    };
    // The pairs 699 and 700, 959 and 960, and 599 and 600 sit on both sides of a limit, so a limit
    // moved by one pixel fails here. The caption header stands below 700 and the segment row from
    // 700 to 959. The timeline needs a width of 700, a height of 600 and either a running or
    // paused recording or lines left over from one: idle with 3 lines shows it, idle with none
    // does not.
    const Case cases[] = {
        {"699 recording: caption, no timeline",
         liveRulesFacts(699, 800),
         {.segmentRow = false,
          .captionHeader = true,
          .timelineRow = false,
          .transcriptColumn = true,
          .summary = Placement::none}},
        {"700: segment row and timeline",
         liveRulesFacts(700, 800),
         {.segmentRow = true,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = true,
          .summary = Placement::none}},
        {"959 still s",
         liveRulesFacts(959, 800),
         {.segmentRow = true,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = true,
          .summary = Placement::none}},
        {"960: no segment row",
         liveRulesFacts(960, 800),
         {.segmentRow = false,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = true,
          .summary = Placement::none}},
        {"1280 with the inspector",
         liveRulesFacts(1280, 800, LiveState::recording, 0, 0, true),
         {.segmentRow = false,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = true,
          .summary = Placement::beside}},
        {"1680 paused with the inspector",
         liveRulesFacts(1680, 900, LiveState::paused, 0, 0, true),
         {.segmentRow = false,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = true,
          .summary = Placement::beside}},
        {"599 high: never a timeline",
         liveRulesFacts(1280, 599),
         {.segmentRow = false,
          .captionHeader = false,
          .timelineRow = false,
          .transcriptColumn = true,
          .summary = Placement::none}},
        {"600 high: timeline",
         liveRulesFacts(1280, 600),
         {.segmentRow = false,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = true,
          .summary = Placement::none}},
        {"idle without lines: no timeline",
         liveRulesFacts(1280, 800, LiveState::idle),
         {.segmentRow = false,
          .captionHeader = false,
          .timelineRow = false,
          .transcriptColumn = true,
          .summary = Placement::none}},
        {"idle with lines left: timeline",
         liveRulesFacts(1280, 800, LiveState::idle, 3),
         {.segmentRow = false,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = true,
          .summary = Placement::none}},
        {"s with Summary: panel instead of transcript",
         liveRulesFacts(800, 800, LiveState::recording, 0, 1),
         {.segmentRow = true,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = false,
          .summary = Placement::fullWidth}},
        {"xs with Summary: over the transcript",
         liveRulesFacts(600, 800, LiveState::recording, 0, 1),
         {.segmentRow = false,
          .captionHeader = true,
          .timelineRow = false,
          .transcriptColumn = true,
          .summary = Placement::overlay}},
        {"segment 1 left over does nothing in m",
         liveRulesFacts(1000, 800, LiveState::recording, 0, 1, false),
         {.segmentRow = false,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = true,
          .summary = Placement::none}},
        {"the inspector does nothing in s",
         liveRulesFacts(800, 800, LiveState::recording, 0, 0, true),
         {.segmentRow = true,
          .captionHeader = false,
          .timelineRow = true,
          .transcriptColumn = true,
          .summary = Placement::none}},
    };
    for (const Case& c : cases) {
        // The checks below do not stop the loop, so one run can report several cases; the trace is
        // what tells them apart in the output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(liveFrame(c.facts), c.frame);
    }
}

TEST(LiveFrameRules, ThePanelWidthIsStoredAndUsedPerClassFromMUp) {
    // The key carries the class, so a width dragged in m must not leak into l or xl. With 420
    // stored for m, those two still give their own defaults of 340 and 380.
    const std::map<std::string, double> storedInM = {{"liveInspector.M", 420}};
    EXPECT_EQ(liveSummaryWidth(SizeClass::m, storedInM), 420);
    EXPECT_EQ(liveSummaryWidth(SizeClass::l, storedInM), 340);
    EXPECT_EQ(liveSummaryWidth(SizeClass::xl, storedInM), 380);
    EXPECT_EQ(liveSummaryWidth(SizeClass::m, {}), 300);
    // Below m there is no side panel to size, so the result is empty even though a width is
    // stored. A caller has to test it before use.
    EXPECT_FALSE(liveSummaryWidth(SizeClass::s, storedInM));
    EXPECT_FALSE(liveSummaryWidth(SizeClass::xs, storedInM));
    // A stored width is limited on reading: 1000 comes back as 560, so an outsized value from the
    // settings cannot push the transcript away.
    EXPECT_EQ(liveSummaryWidth(SizeClass::m, {{"liveInspector.M", 1000}}), 560);
    // NaN compares false with both limits, so a plain clamp would return it unchanged. The rule
    // has to treat it as not stored, which gives the m default of 300.
    EXPECT_EQ(liveSummaryWidth(SizeClass::m, {{"liveInspector.M", std::nan("")}}), 300);
}

// The new mark is set after construction because the initializer list stops at the citation. Id
// and mark are the two things the badge test varies.
Model::LiveSummaryItem liveRulesItem(std::string id, bool isNew) {
    Model::LiveSummaryItem item{std::move(id), "text", Model::Citation("l1", "00:00:01", "live")};
    item.isNew = isNew;
    return item;
}

TEST(LiveFrameRules, TheBadgeCountsNewItemsOverEverySection) {
    Model::LiveSummarySection decisions{.key = "d", .title = "Decisions"};
    decisions.items.push_back(liveRulesItem("a", false));
    // No sections, and sections without a new item, both give an empty result and not the text
    // "0", so the badge disappears instead of showing a zero.
    EXPECT_FALSE(summaryBadge({}));
    EXPECT_FALSE(summaryBadge({decisions}));
    Model::LiveSummarySection actions{.key = "t", .title = "Actions"};
    actions.items.push_back(liveRulesItem("b", true));
    // The badge is ready text, not a number. The old item "a" does not count, which leaves only
    // "b".
    EXPECT_EQ(summaryBadge({decisions, actions}), "1");
    decisions.items.push_back(liveRulesItem("c", true));
    // One new item now sits in each section, so the count of 2 shows that the sum runs across
    // sections and does not stop at the first one with something new.
    EXPECT_EQ(summaryBadge({decisions, actions}), "2");
}

TEST(LiveFrameRules, TheBookmarkFractionTakesTheLatestBookmarkedLine) {
    // In seconds the stamps are 0, 30, 60 and 3723. The expectations below fit one formula: the
    // latest bookmarked stamp divided by the largest of the elapsed time, the stamps of the lines
    // and 1. The floor of 1 avoids dividing 0 by 0 at the start, and counting the stamps keeps a
    // line ahead of the clock from giving more than 1.
    const std::vector<Model::TranscriptLine> lines = {
        liveRulesLine("l1", "00:00:00"), liveRulesLine("l2", "00:00:30"),
        liveRulesLine("l3", "00:01:00"), liveRulesLine("l4", "01:02:03")};
    EXPECT_FALSE(bookmarkFraction(lines, {}, 100));
    // A bookmark whose line is not in the list has no stamp to place, so the result is empty, the
    // same as with no bookmark at all.
    EXPECT_FALSE(bookmarkFraction({}, {"l1"}, 100));
    // Elapsed 0 and the line at 0: the denominator is 1.
    EXPECT_EQ(bookmarkFraction({lines[0]}, {"l1"}, 0), 0.0);
    // A line past the elapsed time, alone: its own stamp is the largest.
    EXPECT_EQ(bookmarkFraction({lines[0], lines[2]}, {"l3"}, 10), 1.0);
    // The latest of two bookmarks counts; "1:02:03" is 3723 s.
    EXPECT_DOUBLE_EQ(*bookmarkFraction(lines, {"l1", "l3"}, 120), 60.0 / 3723.0);
    // Here the elapsed time is the larger value: the bookmark at 3723 s over 7446 s is exactly one
    // half. The earlier bookmark at 30 s plays no part.
    EXPECT_DOUBLE_EQ(*bookmarkFraction(lines, {"l2", "l4"}, 7446), 0.5);
}

TEST(LiveFrameRules, TheTranslationPopoverOpensOnAStartOrPauseWhileTheModelIsMissing) {
    // The rule looks at a change, so a case needs the state on both sides of it. With the later
    // state alone, the popover could not tell a fresh start from an update in the middle of a
    // recording.
    struct Case {
        const char* name;
        LiveState before;
        LiveState after;
        TranslationEngineState engine;
        bool opens;
    };
    // Two conditions must hold together. The state must have changed to recording or paused, and
    // the engine must need a download, be downloading or have failed. Loading, not loaded and
    // ready keep the popover closed. The last case matters most in use: without it a popover the
    // user has closed would open again on each update.
    const Case cases[] = {
        {"start, needs download", LiveState::idle, LiveState::recording,
         TranslationEngineState::needsDownload(), true},
        {"start, downloading", LiveState::idle, LiveState::recording,
         TranslationEngineState::downloading({0.3, std::nullopt, std::nullopt}), true},
        {"start, failed", LiveState::idle, LiveState::recording,
         TranslationEngineState::failed("no room"), true},
        {"start, ready", LiveState::idle, LiveState::recording, TranslationEngineState::ready(),
         false},
        {"start, loading", LiveState::idle, LiveState::recording, TranslationEngineState::loading(),
         false},
        {"start, not loaded", LiveState::idle, LiveState::recording,
         TranslationEngineState::notLoaded(), false},
        {"pause, needs download", LiveState::recording, LiveState::paused,
         TranslationEngineState::needsDownload(), true},
        {"back to idle", LiveState::recording, LiveState::idle,
         TranslationEngineState::needsDownload(), false},
        {"no change", LiveState::recording, LiveState::recording,
         TranslationEngineState::needsDownload(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(opensTranslationPopover(c.before, c.after, c.engine), c.opens);
    }
}

TEST(LiveToolbarRules, ItemsStandWhereTheStateFinishingAndClassPutThem) {
    using I = LiveToolbarItem;
    struct Case {
        const char* name;
        LiveState state;
        // Finishing is separate from the state: the cases pair it with both recording and paused
        // and expect the same kind of row, and with idle it changes nothing.
        bool finishing;
        SizeClass sizeClass;
        // The vectors compare element by element, so the order of the items is part of the rule
        // and not only which ones are there.
        std::vector<I> items;
    };
    // Two changes explain the table. Finishing puts the saving item where pause and stop stood and
    // leaves the rest of the row alone. The class decides the extras: xs has no title and no
    // levels, s adds the title and compact levels, m and l take full levels and the summary panel
    // button. The idle template also waits for m.
    const Case cases[] = {
        {"idle xs", LiveState::idle, false, SizeClass::xs, {I::start, I::privacy, I::more}},
        {"idle s", LiveState::idle, false, SizeClass::s, {I::title, I::start, I::privacy, I::more}},
        {"idle m",
         LiveState::idle,
         false,
         SizeClass::m,
         {I::title, I::start, I::idleTemplate, I::privacy, I::summaryPanelButton, I::more}},
        {"idle l",
         LiveState::idle,
         false,
         SizeClass::l,
         {I::title, I::start, I::idleTemplate, I::privacy, I::summaryPanelButton, I::more}},
        {"recording xs",
         LiveState::recording,
         false,
         SizeClass::xs,
         {I::timer, I::pause, I::stop, I::privacy, I::bookmark, I::more}},
        {"recording s",
         LiveState::recording,
         false,
         SizeClass::s,
         {I::title, I::timer, I::pause, I::stop, I::compactLevels, I::privacy, I::bookmark,
          I::more}},
        {"recording m",
         LiveState::recording,
         false,
         SizeClass::m,
         {I::title, I::timer, I::pause, I::stop, I::levels, I::privacy, I::bookmark,
          I::summaryPanelButton, I::more}},
        {"paused l",
         LiveState::paused,
         false,
         SizeClass::l,
         {I::title, I::timer, I::pause, I::stop, I::levels, I::privacy, I::bookmark,
          I::summaryPanelButton, I::more}},
        {"finishing xs",
         LiveState::paused,
         true,
         SizeClass::xs,
         {I::timer, I::saving, I::privacy, I::bookmark, I::more}},
        {"finishing s",
         LiveState::paused,
         true,
         SizeClass::s,
         {I::title, I::timer, I::saving, I::compactLevels, I::privacy, I::bookmark, I::more}},
        {"finishing m",
         LiveState::recording,
         true,
         SizeClass::m,
         {I::title, I::timer, I::saving, I::levels, I::privacy, I::bookmark, I::summaryPanelButton,
          I::more}},
        {"finishing l",
         LiveState::paused,
         true,
         SizeClass::l,
         {I::title, I::timer, I::saving, I::levels, I::privacy, I::bookmark, I::summaryPanelButton,
          I::more}},
        {"idle while finishing shows the start",
         LiveState::idle,
         true,
         SizeClass::m,
         {I::title, I::start, I::idleTemplate, I::privacy, I::summaryPanelButton, I::more}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(liveToolbarItems(c.state, c.finishing, c.sizeClass), c.items);
    }
    // The title and the gaps both shrink with the class: 120 at s against 300 at xl, and a spacing
    // of 4 at s against 8 from m.
    EXPECT_EQ(liveTitleWidth(SizeClass::s), 120);
    EXPECT_EQ(liveTitleWidth(SizeClass::xl), 300);
    EXPECT_EQ(liveToolbarSpacing(SizeClass::s), 4);
    EXPECT_EQ(liveToolbarSpacing(SizeClass::m), 8);
}

// Beside a docked sidebar the screen is narrower than the window: the
// labelled row of l needs a screen of l's width, m's row an m window's
// room beside the rail; the title and the summary panel button still go
// with the window's frame.
TEST(LiveToolbarRules, TheRowFollowsTheRoomTheScreenHasBesideTheSidebar) {
    // The window and the sidebar are given apart because the rule needs both: the class of the
    // whole window, and the width left once the sidebar is taken off.
    struct Case {
        double window;
        double sidebar;
        SizeClass row;
    };
    // The m row needs 896 px, which is 960 less the 64 of the rail: 1116 - 220 = 896 gives m and
    // 1115 - 220 = 895 gives s. The l row needs 1280: 1500 - 220 reaches it, 1499 - 220 does not.
    // An xl window keeps xl from the same 1280, as 1680 - 320 = 1360 shows. With 640 left, a 960
    // window falls to s and not to xs.
    const Case cases[] = {
        {600, 0, SizeClass::xs},    {800, 0, SizeClass::s},    {960, 0, SizeClass::m},
        {960, 64, SizeClass::m},    {1279, 64, SizeClass::m},  {1043, 180, SizeClass::s},
        {1116, 220, SizeClass::m},  {1115, 220, SizeClass::s}, {960, 320, SizeClass::s},
        {1280, 0, SizeClass::l},    {1280, 64, SizeClass::m},  {1280, 220, SizeClass::m},
        {1300, 220, SizeClass::m},  {1430, 220, SizeClass::m}, {1499, 220, SizeClass::m},
        {1500, 220, SizeClass::l},  {1679, 220, SizeClass::l}, {1680, 320, SizeClass::xl},
        {1900, 220, SizeClass::xl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window << " beside " << c.sidebar);
        EXPECT_EQ(liveToolbarClass(Model::sizeClass(c.window), c.window - c.sidebar), c.row);
    }
    // A width that is not yet a number must not shrink the row. Each comparison with NaN is false,
    // so the rule has to handle it on purpose and keep the window's class.
    EXPECT_EQ(liveToolbarClass(SizeClass::l, std::nan("")), SizeClass::l);

    using I = LiveToolbarItem;
    // The third argument is the row's class and the fourth the window's. The row of s brings the
    // compact levels, while the window of m brings the summary panel button, which the
    // three-argument call for s above does not return. Swapping the two arguments would give full
    // levels and no button.
    EXPECT_EQ(liveToolbarItems(LiveState::recording, false, SizeClass::s, SizeClass::m),
              (std::vector<I>{I::title, I::timer, I::pause, I::stop, I::compactLevels, I::privacy,
                              I::bookmark, I::summaryPanelButton, I::more}));
    // When idle, m and l hold the same items, so an m row in an l window must neither lose nor
    // repeat any.
    EXPECT_EQ(liveToolbarItems(LiveState::idle, false, SizeClass::m, SizeClass::l),
              (std::vector<I>{I::title, I::start, I::idleTemplate, I::privacy,
                              I::summaryPanelButton, I::more}));
}

TEST(LiveToolbarRules, TextsNameTheCommandTableKeys) {
    // Hours have at least two digits and do not wrap at a day or at 99: 360000 s is 100 hours. In
    // between, 187 s is 3 minutes and 7 seconds.
    EXPECT_EQ(recordingPillText(0), "00:00:00");
    EXPECT_EQ(recordingPillText(187), "00:03:07");
    EXPECT_EQ(recordingPillText(3599), "00:59:59");
    EXPECT_EQ(recordingPillText(3600), "01:00:00");
    EXPECT_EQ(recordingPillText(360000), "100:00:00");
    // The help texts join the label and the shortcut with two spaces, and the expectations hold
    // the full literal. A changed shortcut or label has to be changed here as well.
    EXPECT_EQ(pauseHelp(LiveState::recording), "Pause  Ctrl+P");
    EXPECT_EQ(pauseHelp(LiveState::paused), "Resume  Ctrl+P");
    EXPECT_EQ(stopHelp(), "Stop recording  Ctrl+Shift+R");
    EXPECT_EQ(bookmarkHelp(), "Bookmark this moment  Ctrl+B");
    EXPECT_EQ(summaryPanelHelp(), "Live summary panel  Ctrl+Alt+I");
    EXPECT_EQ(privacyHelp(true, "Orvo Cloud"),
              "Audio stays local. Transcript text is sent to Orvo Cloud.");
    // With nothing sent, the service's name must not appear, although the caller still passes it.
    EXPECT_EQ(privacyHelp(false, "Orvo Cloud"), "Nothing is sent to the cloud.");
    // Before a recording there is no live meeting to set access for, so the target is the next
    // recording. Paused still counts as live.
    EXPECT_EQ(privacyTarget(LiveState::idle),
              Model::AIAccessTarget{Model::AIAccessTarget::NextRecording{}});
    EXPECT_EQ(privacyTarget(LiveState::recording),
              Model::AIAccessTarget{Model::AIAccessTarget::Live{}});
    EXPECT_EQ(privacyTarget(LiveState::paused),
              Model::AIAccessTarget{Model::AIAccessTarget::Live{}});
    // Only the two banners that report missing sound turn the others off. An echo banner, or no
    // banner, leaves them active, so testing merely for the presence of a banner would be wrong.
    EXPECT_FALSE(othersActive(Model::LiveBannerKind::silent));
    EXPECT_FALSE(othersActive(Model::LiveBannerKind::nothingRecorded));
    EXPECT_TRUE(othersActive(Model::LiveBannerKind::echo));
    EXPECT_TRUE(othersActive(std::nullopt));
}

TEST(LiveToolbarRules, TheMoreMenuHoldsTheSummaryItemOnlyBelowM) {
    // Comparing the titles as one list checks number and order together; the index lookups further
    // down rely on that having held.
    const auto titles = [](const std::vector<LiveMoreItem>& items) {
        std::vector<std::string> out;
        for (const LiveMoreItem& item : items) out.push_back(item.title);
        return out;
    };
    const auto wide = liveMoreItems(SizeClass::m, std::nullopt, 0);
    EXPECT_EQ(titles(wide),
              (std::vector<std::string>{"Show Floating Overlay", "All Commands\u2026"}));
    EXPECT_EQ(wide[0].keyText, "Ctrl+Shift+O");
    EXPECT_EQ(wide[1].keyText, "Ctrl+K");
    EXPECT_TRUE(wide[1].separatorBefore);
    // Segment 1 is passed on purpose: at xl it must not bring the summary item back. The overlay's
    // title depends only on whether a mode is set, since compact here and ask below both give
    // "Hide".
    EXPECT_EQ(titles(liveMoreItems(SizeClass::xl, Model::OverlayMode::compact, 1)),
              (std::vector<std::string>{"Hide Floating Overlay", "All Commands\u2026"}));
    const auto narrow = liveMoreItems(SizeClass::s, Model::OverlayMode::ask, 0);
    EXPECT_EQ(titles(narrow),
              (std::vector<std::string>{"Hide Floating Overlay", "Show Live Summary",
                                        "All Commands\u2026"}));
    // On a narrow screen the summary item goes in at index 1 and moves the commands item to the
    // end. It shows no shortcut, hence the empty key text.
    EXPECT_EQ(narrow[1].action, LiveMoreAction::toggleSummary);
    EXPECT_EQ(narrow[1].keyText, "");
    // Segment 1 means the summary is already showing, so the same item now offers to hide it.
    EXPECT_EQ(liveMoreItems(SizeClass::xs, std::nullopt, 1)[1].title, "Hide Live Summary");
}

TEST(FinishingStatusRules, DetailElapsedAndAccessibleName) {
    struct Case {
        bool settling;
        std::int64_t seconds;
        const char* detail;
    };
    // The remark after the time appears only once the wait is noticeable. Without settling it
    // starts at exactly 8 s; while settling, 7 s still has none and 125 s has the longer one.
    // Minutes do not turn into hours here: 3600 s reads 60:00, whereas the recording pill shows
    // 01:00:00 for the same value.
    const Case cases[] = {
        {false, 0, "0:00"},
        {false, 7, "0:07"},
        {false, 8, "0:08 \u00b7 saving follows"},
        {true, 7, "0:07"},
        {true, 125, "2:05 \u00b7 long meetings take longer; nothing is lost"},
        {false, 75, "1:15 \u00b7 saving follows"},
        {false, 3600, "60:00 \u00b7 saving follows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << (c.settling ? " settling" : ""));
        EXPECT_EQ(finishingDetail(c.settling, c.seconds), c.detail);
    }
    // Without a start time nothing has elapsed. Fractions are cut and not rounded, so 12.9 s gives
    // 12, and a current time before the start gives 0 and not a negative count.
    EXPECT_EQ(finishingSeconds(std::nullopt, 1000), 0);
    EXPECT_EQ(finishingSeconds(1000.0, 1012.9), 12);
    EXPECT_EQ(finishingSeconds(1000.0, 999.5), 0);
    EXPECT_EQ(finishingSeconds(1000.0, 500), 0);
    EXPECT_EQ(finishingTitle(false), "Finishing the last words\u2026");
    EXPECT_EQ(finishingTitle(true), "Finishing speaker labels\u2026");
    // The accessible name carries the elapsed seconds as a plain count, not in the minutes and
    // seconds of the visible detail.
    EXPECT_EQ(finishingAccessibleName(false, 12), "Finishing the last words\u2026, 12 seconds");
    EXPECT_EQ(finishingAccessibleName(true, 1), "Finishing speaker labels\u2026, 1 seconds");
}

}  // namespace
}  // namespace OrvoUI::Screens
