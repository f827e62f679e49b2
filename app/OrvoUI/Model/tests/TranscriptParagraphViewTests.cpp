/*
 * Tests how a paragraph of transcript lines is prepared for drawing, and how the hover toolbar
 * over it comes and goes. A view takes the paragraph, a callback for each line's state and a set
 * of inputs; placement, render data, menu context and equality are then read from it. Equality
 * matters because two equal views must look alike, while a change in anything drawn must make them
 * differ. The hover tests run a tracker on hand-fired waits, so no test depends on real time.
 */
#include "OrvoUI/Model/TranscriptParagraphView.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

using Mode = TranslationDisplayMode;
using Status = LineTranslationStatus;
using Placement = TranslationBlock::Placement;

// Designated initializers must follow the order in which the members are declared. The members
// left out, such as the start and end, keep their defaults.
TranscriptLine paragraphViewLine(const std::string& id, const std::string& time,
                                 const std::string& text) {
    return {.id = id, .time = time, .speakerID = "s1", .text = text};
}

// Three lines of one speaker. The translation cases refer to them by the ids l1 to l3, and entries
// missing there count as untranslated.
TranscriptParagraph paragraphViewParagraph() {
    return TranscriptParagraph({paragraphViewLine("l1", "00:04:12", "First words."),
                                paragraphViewLine("l2", "00:04:15", "Second words."),
                                paragraphViewLine("l3", "00:04:19", "Third words.")});
}

LineState plainLineState(const TranscriptLine&) {
    return {};
}

TranscriptParagraphView paragraphView(TranscriptParagraphView::Inputs inputs) {
    return TranscriptParagraphView(paragraphViewParagraph(), plainLineState, std::move(inputs));
}

ParagraphTranslationState translationOf(std::vector<TranslationBlock::Line> lines,
                                        std::optional<std::string> refined = std::nullopt) {
    return {.lines = std::move(lines), .refined = std::move(refined), .target = "de"};
}

ParagraphTranslationState allDone() {
    return translationOf({{"l1", "Erste.", Status::done},
                          {"l2", "Zweite.", Status::done},
                          {"l3", "Dritte.", Status::done}});
}

ParagraphActions withTranslationBundle(bool live = false) {
    ParagraphActions actions;
    actions.translation = ParagraphActions::Translation{.liveTranslation = live};
    return actions;
}

// Searches depth first, so a command inside a submenu is found before a later one at the outer
// level. The pointer leads into the given items: keep the menu in a named variable for as long as
// the result is used. A missing title gives null.
const TranscriptMenu::Command* findCommand(const std::vector<TranscriptMenu::Item>& items,
                                           const std::string& title) {
    for (const TranscriptMenu::Item& item : items) {
        if (const auto* command = item.command(); command && command->title == title)
            return command;
        if (const auto* submenu = item.submenu())
            if (const auto* inner = findCommand(submenu->items, title)) return inner;
    }
    return nullptr;
}

TEST(TranscriptParagraphViewTest, TheStateIsAskedOncePerLineInOrder) {
    std::vector<std::string> asked;
    const TranscriptParagraphView view(paragraphViewParagraph(),
                                       [&](const TranscriptLine& line) {
                                           asked.push_back(line.id);
                                           return LineState{.playing = line.id == "l2"};
                                       },
                                       {});
    // The calls are checked before anything is read from the view, so the states must be collected
    // during construction. The callback holds a reference to a local list, and later reads come
    // from states().
    EXPECT_EQ(asked, (std::vector<std::string>{"l1", "l2", "l3"}));
    ASSERT_EQ(view.states().size(), 3u);
    EXPECT_TRUE(view.states()[1].playing);
    EXPECT_FALSE(view.states()[0].playing);
}

struct PlacementCase {
    const char* name;
    Mode mode;
    double contentWidth;
    std::optional<ParagraphTranslationState> translation;
    std::optional<Placement> placement;
};

TEST(TranscriptParagraphViewTest, TheBlockStandsByTheEffectiveMode) {
    const ParagraphTranslationState pending =
        translationOf({{"l1", "Erste.", Status::done}, {"l2", std::nullopt, Status::pending}});
    // Side by side needs a width of 760; at 759.5 the block falls back to below. In translation
    // only the translation takes the place of the text, so a block appears just while lines are
    // pending, and refined text for the whole paragraph removes it even then. A line with neither
    // text nor status is no content and gives no block.
    const std::vector<PlacementCase> cases = {
        {"side by side just too narrow", Mode::sideBySide, 759.5, allDone(), Placement::below},
        {"side by side at the limit", Mode::sideBySide, 760, allDone(), Placement::beside},
        {"inline wide", Mode::inline_, 1200, allDone(), Placement::below},
        {"translation only, all done", Mode::translationOnly, 1200, allDone(), std::nullopt},
        {"translation only, pending", Mode::translationOnly, 1200, pending, Placement::below},
        {"translation only, refined", Mode::translationOnly, 1200,
         translationOf({{"l1", std::nullopt, Status::pending}}, "Alles."), std::nullopt},
        {"off", Mode::off, 1200, allDone(), std::nullopt},
        {"no translation", Mode::inline_, 1200, std::nullopt, std::nullopt},
        {"a translation without content", Mode::inline_, 1200,
         translationOf({{"l1", std::nullopt, std::nullopt}}), std::nullopt},
    };
    for (const PlacementCase& c : cases) {
        const auto view =
            paragraphView({.translationDisplayMode = c.mode, .translation = c.translation});
        EXPECT_EQ(view.blockPlacement(c.contentWidth), c.placement) << c.name;
    }
}

TEST(TranscriptParagraphViewTest, TheMenuMarksTheStoredModeWhateverTheWidthDraws) {
    const auto view = paragraphView({.translationDisplayMode = Mode::sideBySide,
                                     .translation = allDone(),
                                     .actions = withTranslationBundle()});
    // The width changes what is drawn, not the stored choice. At 759.5 the view draws inline, yet
    // the menu still has to check side by side.
    EXPECT_EQ(view.effectiveMode(759.5), Mode::inline_);
    EXPECT_EQ(view.effectiveMode(760), Mode::sideBySide);
    const TranscriptMenu menu(view.menuContext());
    const auto* sideBySide = findCommand(menu.items, "Side by side");
    ASSERT_NE(sideBySide, nullptr);
    EXPECT_TRUE(sideBySide->checked);
    const auto* inlineMode = findCommand(menu.items, "Inline");
    // The menu may come without this command, so its mark is tested only if it is there.
    if (inlineMode != nullptr) {
        EXPECT_FALSE(inlineMode->checked);
    }
}

struct RenderCase {
    const char* name;
    Mode mode;
    std::optional<ParagraphTranslationState> translation;
    std::optional<std::string> partial;
    // An empty list means the original text is drawn. Otherwise there is one entry for each line
    // of the paragraph, and an entry without a value marks a line that has no finished translation
    // to show.
    std::vector<std::optional<std::string>> translatedLines;
    std::optional<std::string> translatedParagraph;
    bool keepsTag;
};

TEST(TranscriptParagraphViewTest, TheRenderReplacesTheTextOnlyInTranslationOnly) {
    using Lines = std::vector<std::optional<std::string>>;
    // Only lines with the status done supply their text: pending, failed and refined ones give no
    // value, and neither does l3 when the translation lacks it. If an id occurs twice the first
    // entry decides, so the later finished text for l1 is ignored. Refined text goes to the
    // paragraph field and leaves the line entries without values. A text without a status is no
    // content, so the original text and its tag stay.
    const std::vector<RenderCase> cases = {
        {"all done", Mode::translationOnly, allDone(), std::nullopt,
         Lines{"Erste.", "Zweite.", "Dritte."}, std::nullopt, false},
        {"pending lines give a partial list", Mode::translationOnly,
         translationOf({{"l1", "Erste.", Status::done},
                        {"l2", std::nullopt, Status::pending},
                        {"l3", "Dritte.", Status::failed}}),
         std::nullopt, Lines{"Erste.", std::nullopt, std::nullopt}, std::nullopt, false},
        {"a refined line without refined text", Mode::translationOnly,
         translationOf({{"l1", "Erste.", Status::refined}, {"l2", "Zweite.", Status::done}}),
         std::nullopt, Lines{std::nullopt, "Zweite.", std::nullopt}, std::nullopt, false},
        {"the first entry of a line id counts", Mode::translationOnly,
         translationOf({{"l1", std::nullopt, Status::pending}, {"l1", "Spät.", Status::done}}),
         std::nullopt, Lines{std::nullopt, std::nullopt, std::nullopt}, std::nullopt, false},
        {"refined paragraph", Mode::translationOnly,
         translationOf({{"l1", "Erste.", Status::refined}}, "Alles zusammen."), std::nullopt,
         Lines{std::nullopt, std::nullopt, std::nullopt}, "Alles zusammen.", false},
        {"inline keeps the text", Mode::inline_, allDone(), std::nullopt, Lines{}, std::nullopt,
         true},
        {"side by side keeps the text", Mode::sideBySide, allDone(), std::nullopt, Lines{},
         std::nullopt, true},
        {"off keeps the text", Mode::off, allDone(), std::nullopt, Lines{}, std::nullopt, true},
        {"translation only without content", Mode::translationOnly,
         translationOf({{"l1", "Erste.", std::nullopt}}), std::nullopt, Lines{}, std::nullopt,
         true},
        {"a partial suppresses the tag", Mode::inline_, allDone(), "and then", Lines{},
         std::nullopt, false},
    };
    for (const RenderCase& c : cases) {
        const auto view = paragraphView({.languageTag = "FR",
                                         .partial = c.partial,
                                         .translationDisplayMode = c.mode,
                                         .translation = c.translation});
        // The dark scheme and reduced motion are passed so that the checks below can see both
        // values arrive in the render data.
        const ParagraphRender render = view.render({}, ParagraphRender::Scheme::dark, true);
        EXPECT_EQ(render.translatedLines, c.translatedLines) << c.name;
        EXPECT_EQ(render.translatedParagraph, c.translatedParagraph) << c.name;
        EXPECT_EQ(render.languageTag, c.keepsTag ? std::optional<std::string>("FR") : std::nullopt)
            << c.name;
        EXPECT_EQ(render.lines.size(), 3u) << c.name;
        EXPECT_EQ(render.scheme, ParagraphRender::Scheme::dark) << c.name;
        EXPECT_TRUE(render.reduceMotion) << c.name;
    }
}

TEST(TranscriptParagraphViewTest, OffStillOffersTheTranslationCommands) {
    const auto view = paragraphView({.translationDisplayMode = Mode::off,
                                     .translation = allDone(),
                                     .actions = withTranslationBundle()});
    // The mode governs only what is drawn. The translation itself stays in the view, so the menu
    // can still copy it, renew it or hide it.
    EXPECT_EQ(view.blockPlacement(1200), std::nullopt);
    EXPECT_TRUE(view.render({}, ParagraphRender::Scheme::light, false).translatedLines.empty());
    const auto titles = TranscriptMenu(view.menuContext()).titles();
    for (const char* title : {"Copy Translation", "Retranslate", "Hide Translation"})
        EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
    // The line texts are joined in order with one space between them.
    EXPECT_EQ(view.translationText(), "Erste. Zweite. Dritte.");
}

TEST(TranscriptParagraphViewTest, ATranslationWithoutContentIsNone) {
    // The second line has a text but no status, which still does not count as content. The view
    // drops such a translation altogether, so it equals a view that was given none.
    const auto empty =
        paragraphView({.translation = translationOf(
                           {{"l1", std::nullopt, std::nullopt}, {"l2", "Zweite.", std::nullopt}})});
    EXPECT_FALSE(empty.translation().has_value());
    EXPECT_EQ(empty.translationText(), std::nullopt);
    EXPECT_FALSE(empty.menuContext().hasTranslation);
    EXPECT_EQ(empty, paragraphView({}));
}

TEST(TranscriptParagraphViewTest, TipsListEveryGlossaryRunWithATip) {
    const TranscriptParagraphView::GlossaryTips apiOnly = {{"API", "interface"}};
    const TranscriptParagraphView::GlossaryTips both = {{"API", "interface"}, {"SDK", "kit"}};
    const std::vector<TranscriptLine> lines = {
        paragraphViewLine("a", "00:00:01", "The [API] and the [SDK]."),
        paragraphViewLine("b", "00:00:02", "No terms here."),
        paragraphViewLine("c", "00:00:03", "The [api] again, then [API] and [API]."),
    };
    // Terms match by exact case: the third line has three marked runs, but [api] finds no tip and
    // the two [API] give one row each. Repeats are not merged, and [SDK] is skipped while it has
    // no tip. A line without tips keeps an empty string, so the result can be read by line index.
    EXPECT_EQ(TranscriptParagraphView::tips(lines, apiOnly),
              (std::vector<std::string>{"API: interface", "", "API: interface\nAPI: interface"}));
    EXPECT_EQ(TranscriptParagraphView::tips(lines, both)[0], "API: interface\nSDK: kit");
    EXPECT_EQ(TranscriptParagraphView::tips(lines, {}), (std::vector<std::string>{"", "", ""}));
}

TEST(TranscriptParagraphViewTest, EqualityIgnoresCallbacksButNotWhatTheyShow) {
    ParagraphActions one;
    one.onBookmark = [](const std::string&) {};
    ParagraphActions other;
    other.onHighlight = [](const std::string&) {};
    // Two std::function objects cannot be compared with each other, so equality can look no
    // further than whether a callback is set. For bookmark and highlight even that makes no
    // difference.
    EXPECT_EQ(paragraphView({.actions = one}), paragraphView({.actions = other}));

    ParagraphActions tappable;
    tappable.onTap = [](const std::string&) {};
    // Setting onTap does count, because the render data carries it as tappable. The same goes for
    // asking, naming a new speaker and the translation bundle below.
    EXPECT_NE(paragraphView({.actions = tappable}), paragraphView({}));
    EXPECT_TRUE(paragraphView({.actions = tappable}).render({}, {}, false).tappable);

    ParagraphActions asking;
    asking.onAsk = [](const std::string&) {};
    ParagraphActions naming;
    naming.onNewSpeaker = [](const std::vector<std::string>&) {};
    EXPECT_NE(paragraphView({.actions = asking}), paragraphView({}));
    EXPECT_NE(paragraphView({.actions = naming}), paragraphView({}));
    EXPECT_NE(paragraphView({.actions = withTranslationBundle()}), paragraphView({}));

    // Switching live translation must reach every paragraph's check mark.
    const auto off = paragraphView({.actions = withTranslationBundle(false)});
    const auto on = paragraphView({.actions = withTranslationBundle(true)});
    EXPECT_NE(off, on);
    EXPECT_FALSE(off.menuContext().liveTranslation);
    EXPECT_TRUE(on.menuContext().liveTranslation);
    const TranscriptMenu menu(on.menuContext());
    const auto* live = findCommand(menu.items, "Live Translation");
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->checked);
}

TEST(TranscriptParagraphViewTest, EqualityFollowsEveryDrawnInput) {
    using Inputs = TranscriptParagraphView::Inputs;
    // Each entry changes one input from its default, so a failure names the field that equality
    // leaves out. The mode entry uses off because the default is a different mode.
    const std::vector<std::pair<const char*, Inputs>> changed = {
        {"metrics", {.metrics = TranscriptMetrics::compact}},
        {"filler", {.showFiller = true}},
        {"tag", {.languageTag = "DE"}},
        {"partial", {.partial = "and"}},
        {"actions shown", {.showsActions = true}},
        {"dimmed", {.dimmed = true}},
        {"editing", {.editing = true}},
        {"mode", {.translationDisplayMode = Mode::off}},
        {"translation", {.translation = allDone()}},
        {"selection", {.selectionTranslation = TranslationSelection{"a", ""}}},
    };
    for (const auto& [name, inputs] : changed)
        EXPECT_NE(paragraphView(inputs), paragraphView({})) << name;
    const auto selection = [](std::string translated) {
        return paragraphView({.selectionTranslation = TranslationSelection{"a", translated}});
    };
    // The selected text is the same on both sides, so the views can differ only by the translation
    // arriving for it.
    EXPECT_NE(selection(""), selection("b"));
    // The inputs are equal here and only the state of l3 differs, so equality has to cover the
    // line states as well.
    const TranscriptParagraphView marked(
        paragraphViewParagraph(),
        [](const TranscriptLine& line) { return LineState{.bookmarked = line.id == "l3"}; }, {});
    EXPECT_NE(marked, paragraphView({}));
}

TEST(TranscriptParagraphViewTest, TheParagraphIsNamedByItsFirstLine) {
    auto paragraph = paragraphViewParagraph();
    const TranscriptParagraphView three(paragraph, plainLineState, {});
    // A paragraph can grow while it is on screen. Its identifier and label come from the first
    // line, so appending a line must leave both as they are.
    paragraph.lines.push_back(paragraphViewLine("l4", "00:05:30", "More."));
    const TranscriptParagraphView four(paragraph, plainLineState, {});
    for (const auto* view : {&three, &four}) {
        EXPECT_EQ(view->accessibilityIdentifier(), "transcript.paragraph.l1");
        // The hours are left out of the label when they are zero: 00:04:12 is read as 04:12.
        EXPECT_EQ(view->accessibilityLabel(), "Paragraph at 04:12");
    }
    EXPECT_EQ(four.menuContext().paragraphLineCount, 4);
}

// A scheduler whose waits run only when a test fires them.
struct SteppedWaits {
    std::vector<std::pair<double, std::function<void()>>> waits;

    ParagraphHoverTracker::Scheduler scheduler() {
        // The function keeps a pointer to this object, so the object must stay in place and
        // outlive the tracker that uses the function.
        return [this](double seconds, std::function<void()> fire) {
            waits.emplace_back(seconds, std::move(fire));
        };
    }
    void fireAll() {
        // The waits are taken out before they run. A callback that schedules another wait then
        // adds to the emptied list, not to the one being walked, and that wait is left for the
        // next call.
        auto due = std::move(waits);
        waits.clear();
        for (auto& [seconds, fire] : due) fire();
    }
};

ParagraphHover hoverOver(const std::string& lineID, double x = 10, double y = 30) {
    return {.lineID = lineID, .rect = {.x = x, .y = y, .width = 80, .height = 20}, .width = 500};
}

// The order of the members matters: the tracker is initialized with a scheduler from waits, so
// waits must exist first, and it is destroyed after the tracker. Both callbacks point into this
// rig, so a copy would still report to the original.
struct HoverRig {
    SteppedWaits waits;
    int changes = 0;
    ParagraphHoverTracker tracker{waits.scheduler(), [this] { ++changes; }};

    // The tracker ignores hovers until actions are shown. Switching them on does not count as a
    // change, which the tests that compare the counter rely on.
    HoverRig() { tracker.setShowsActions(true); }
    std::optional<std::string> lineID() const {
        if (!tracker.current()) return std::nullopt;
        return tracker.current()->lineID;
    }
};

TEST(ParagraphHoverTrackerTest, StepsThroughEveryTransition) {
    const std::vector<std::string> ids = {"l1", "l2"};
    struct Step {
        const char* name;
        std::function<void(HoverRig&)> act;
        std::optional<std::string> hovered;
        bool pending;
    };
    // The steps share one rig, and each starts from the state the previous one left, so they
    // cannot be reordered. Moving to another line takes effect at once, while moving to none keeps
    // the line until the wait has passed. That gives the pointer time to reach the toolbar, which
    // then holds the line until it is left.
    const std::vector<Step> steps = {
        {"a line", [](HoverRig& r) { r.tracker.hover(hoverOver("l1")); }, "l1", false},
        {"another line", [](HoverRig& r) { r.tracker.hover(hoverOver("l2")); }, "l2", false},
        {"none: clearing pending", [](HoverRig& r) { r.tracker.hover(std::nullopt); }, "l2", true},
        {"a line cancels the clearing",
         [](HoverRig& r) {
             // The wait from the previous step is still in the list. Firing it after the new hover
             // shows that it was cancelled and cannot clear l1.
             r.tracker.hover(hoverOver("l1"));
             r.waits.fireAll();
         },
         "l1", false},
        {"none, then into the toolbar",
         [](HoverRig& r) {
             // Entering the toolbar does not cancel the clearing, which stays pending. The hold
             // takes effect when the wait fires and finds the toolbar hovered.
             r.tracker.hover(std::nullopt);
             r.tracker.setToolbarHovered(true);
         },
         "l1", true},
        {"the wait fires while the toolbar is held", [](HoverRig& r) { r.waits.fireAll(); }, "l1",
         false},
        {"leaving the toolbar clears at once",
         [](HoverRig& r) { r.tracker.setToolbarHovered(false); }, std::nullopt, false},
        {"a line again", [](HoverRig& r) { r.tracker.hover(hoverOver("l2")); }, "l2", false},
        {"none, and the wait passes",
         [](HoverRig& r) {
             r.tracker.hover(std::nullopt);
             r.waits.fireAll();
         },
         std::nullopt, false},
        {"a line, then cleared from outside",
         [](HoverRig& r) {
             r.tracker.hover(hoverOver("l1"));
             r.tracker.setToolbarHovered(true);
             r.tracker.hover(std::nullopt);
             // Clearing from outside overrides the held toolbar and cancels the pending wait. The
             // wait itself stays in the list for the next step to fire.
             r.tracker.hoverCleared();
         },
         std::nullopt, false},
        {"a stale wait after clearing does nothing",
         [](HoverRig& r) {
             r.tracker.hover(hoverOver("l2"));
             r.waits.fireAll();
         },
         "l2", false},
    };
    HoverRig rig;
    for (const Step& step : steps) {
        step.act(rig);
        EXPECT_EQ(rig.lineID(), step.hovered) << step.name;
        EXPECT_EQ(rig.tracker.clearPending(), step.pending) << step.name;
        // Both ids are in the list, so the toolbar has a line exactly when a line is hovered.
        EXPECT_EQ(rig.tracker.toolbarLine(ids).has_value(), step.hovered.has_value()) << step.name;
    }
    // The last steps never report the toolbar as left, so it must have been hoverCleared() that
    // reset the flag. Left set, it would keep a later line from clearing.
    EXPECT_FALSE(rig.tracker.toolbarHovered());
}

TEST(ParagraphHoverTrackerTest, WaitsTheClearDelayAndCancelsBeforeEachReport) {
    HoverRig rig;
    rig.tracker.hover(hoverOver("l1"));
    rig.tracker.hover(std::nullopt);
    // A repeated report of no line restarts the delay: it schedules a second wait and makes the
    // first one stale.
    rig.tracker.hover(std::nullopt);
    ASSERT_EQ(rig.waits.waits.size(), 2u);
    EXPECT_DOUBLE_EQ(rig.waits.waits[0].first, 0.35);
    // Only the last wait is live: firing the first alone clears nothing.
    auto first = std::move(rig.waits.waits[0].second);
    first();
    EXPECT_EQ(rig.lineID(), "l1");
    rig.waits.waits[1].second();
    EXPECT_EQ(rig.lineID(), std::nullopt);
    // One change is the line appearing and one is it clearing. Neither the two reports of no line
    // nor the stale wait may count.
    EXPECT_EQ(rig.changes, 2);
}

TEST(ParagraphHoverTrackerTest, TakesNoHoverWithoutActions) {
    HoverRig rig;
    rig.tracker.setShowsActions(false);
    rig.tracker.hover(hoverOver("l1"));
    // With no line taken there is nothing to clear, so this must not schedule a wait either.
    rig.tracker.hover(std::nullopt);
    EXPECT_EQ(rig.lineID(), std::nullopt);
    EXPECT_TRUE(rig.waits.waits.empty());
    EXPECT_EQ(rig.changes, 0);
}

TEST(ParagraphHoverTrackerTest, AStrayLineShowsNoToolbar) {
    HoverRig rig;
    // The tracker accepts an id the paragraph does not have, for example of a line that has since
    // gone. The check comes with toolbarLine(), which finds no index for it and so shows no
    // toolbar.
    rig.tracker.hover(hoverOver("gone"));
    EXPECT_EQ(rig.tracker.toolbarLine({"l1", "l2"}), std::nullopt);
    rig.tracker.hover(hoverOver("l2"));
    EXPECT_EQ(rig.tracker.toolbarLine({"l1", "l2"}), 1u);
}

TEST(ParagraphHoverTrackerTest, TheToolbarStaysOverTheText) {
    struct OffsetCase {
        const char* name;
        ParagraphHover hover;
        ParagraphHoverTracker::Offset offset;
    };
    // The toolbar stands 4 to the left of the line's start and 28 above its top, so a line at 40,
    // 60 gives 36, 32. The offset goes no higher than -26, which the top line reaches since 0 less
    // 28 is beyond it. On the right it stops 170 short of the text width: at 300 the wanted 246
    // becomes 130. The left edge wins over that limit, so a width of 100 gives 0 and not -70.
    const std::vector<OffsetCase> cases = {
        {"inside", hoverOver("l", 40, 60), {36, 32}},
        {"top line", hoverOver("l", 40, 0), {36, -26}},
        {"line starting at 2", hoverOver("l", 2, 30), {0, 2}},
        {"narrow text", {.lineID = "l", .rect = {.x = 250, .y = 30}, .width = 300}, {130, 2}},
        {"text narrower than the toolbar",
         {.lineID = "l", .rect = {.x = 50}, .width = 100},
         {0, -26}},
    };
    for (const OffsetCase& c : cases)
        EXPECT_EQ(ParagraphHoverTracker::toolbarOffset(c.hover), c.offset) << c.name;
}

}  // namespace
}  // namespace OrvoUI::Model
