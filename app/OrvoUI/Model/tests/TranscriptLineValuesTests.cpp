/*
 * Checks the value records used to show a transcript: line marks and their accessibility text,
 * column sizes, the placing of time labels, glossary tips and paragraph records. Label widths are
 * passed in as plain numbers, so no font or window is needed. In the column test the metrics go
 * through fittingTimes, which sets the gutter, and the result then goes through fitTimeLabel,
 * which places the label inside it. The equality checks start from a baseline, change one thing
 * and expect a difference.
 */
#include "OrvoUI/Model/LineState.h"
#include "OrvoUI/Model/ParagraphRecords.h"
#include "OrvoUI/Model/TranscriptMetrics.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

// Writing out each default pins it, so changing one in LineState fails here instead of silently
// altering lines that never set the field.
TEST(LineState, DefaultsAreAPlainLine) {
    const LineState plain;
    const LineState spelledOut{.bookmarked = false,
                               .highlighted = false,
                               .cited = false,
                               .playing = false,
                               .translation = std::nullopt,
                               .translationStatus = std::nullopt,
                               .dimmed = false,
                               .editing = false};
    EXPECT_EQ(plain, spelledOut);
    EXPECT_EQ(plain.accessibilityValue(), "");
}

// Each entry differs from the base in one field, so a comparison that skips that field fails, and
// the printed index tells which entry it was. The empty translation counts as a change because a
// present empty string is not the same as an absent one.
TEST(LineState, EveryFieldTakesPartInEquality) {
    const LineState base;
    const std::vector<LineState> changed = {
        {.bookmarked = true}, {.highlighted = true},
        {.cited = true},      {.playing = true},
        {.translation = ""},  {.translationStatus = LineTranslationStatus::pending},
        {.dimmed = true},     {.editing = true},
    };
    for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_NE(changed[i], base) << i;
    // Both sides have a status here, so this proves that the statuses themselves are compared and
    // not merely whether one is present.
    EXPECT_NE((LineState{.translationStatus = LineTranslationStatus::done}),
              (LineState{.translationStatus = LineTranslationStatus::refined}));
}

// The parts come in a fixed order, joined by a comma and a space. Being cited, dimmed or edited
// adds nothing, and neither does a failed translation status. A translation that is present but
// empty is still announced, as "Translation: " with nothing after it.
TEST(LineState, AccessibilityValue) {
    const std::vector<std::pair<LineState, std::string>> cases = {
        {{.bookmarked = true, .highlighted = true, .playing = true, .translation = "Hello"},
         "Bookmarked, Highlighted, Playing, Translation: Hello"},
        {{.cited = true}, ""},
        {{.dimmed = true}, ""},
        {{.editing = true}, ""},
        {{.translationStatus = LineTranslationStatus::failed}, ""},
        {{.translation = ""}, "Translation: "},
        {{.highlighted = true, .translation = "Xin chào"}, "Highlighted, Translation: Xin chào"},
        {{.playing = true}, "Playing"},
    };
    for (const auto& [state, expected] : cases) EXPECT_EQ(state.accessibilityValue(), expected);
}

// The inset follows from the gutter: 12 from a gutter of 60 upwards, 10 below it, so 59.5 gives
// 10. A layout that shows no times has an inset of 0 whatever its gutter.
TEST(TranscriptMetrics, PresetsAndTimeInset) {
    struct Case {
        TranscriptMetrics metrics;
        TranscriptMetrics expected;
        double inset;
    };
    // The rows fill the metrics by position, with the gutter first and the flag for showing times
    // last, so a change in field order has to be carried over here.
    const std::vector<Case> cases = {
        {TranscriptMetrics::standard, {62, 15, 11, 26, true}, 12},
        {TranscriptMetrics::compact, {52, 13.5, 10.5, 22, true}, 10},
        {TranscriptMetrics::caption, {14, 19, 11, 26, false}, 0},
        {TranscriptMetrics::sample, {52, 14, 10.5, 24, true}, 10},
        // The threshold sits at 60.
        {{60, 15, 11, 26, true}, {60, 15, 11, 26, true}, 12},
        {{59.5, 15, 11, 26, true}, {59.5, 15, 11, 26, true}, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.metrics, c.expected);
        EXPECT_EQ(c.metrics.timeInset(), c.inset) << c.metrics.gutter;
    }
    // Without times the caption layout still keeps its column.
    EXPECT_EQ(TranscriptMetrics::caption.gutter, 14);
    // These two share a gutter of 52 and an inset of 10, so the difference has to come from the
    // other sizes.
    EXPECT_NE(TranscriptMetrics::compact, TranscriptMetrics::sample);
}

// A time label keeps 3 points clear of the text, moving left first (never
// onto the marker bar, which ends at 5) and shrinking only when it must.
TEST(TranscriptLineValues, ATimeLabelKeepsClearOfTheText) {
    using Fit = TranscriptMetrics::TimeLabelFit;
    struct Case {
        const char* name;
        TranscriptMetrics metrics;
        double width;
        Fit fit;
    };
    // The fit lists x, scale and room, where room is gutter - 3 - x. With the standard gutter of
    // 62 the label must end by 59. A width of 47 just fits at 12, and a width of 50 moves left to
    // 59 - 50 = 9. A width of 53 would need x = 6, but x stops at 7, which leaves 52 of room and a
    // scale of 52/53.
    const std::vector<Case> cases = {
        {"minutes fit at the inset", TranscriptMetrics::standard, 33, {12, 1, 47}},
        {"exactly up to the gap", TranscriptMetrics::standard, 47, {12, 1, 47}},
        {"a little wider moves left", TranscriptMetrics::standard, 50, {9, 1, 50}},
        {"hours stop at the bar and shrink", TranscriptMetrics::standard, 53, {7, 52.0 / 53, 52}},
        {"hours in the narrow column", TranscriptMetrics::compact, 50.4, {7, 42 / 50.4, 42}},
        {"nothing measured yet", TranscriptMetrics::compact, 0, {10, 1, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fit fit = c.metrics.fitTimeLabel(c.width);
        EXPECT_DOUBLE_EQ(fit.x, c.fit.x);
        EXPECT_DOUBLE_EQ(fit.scale, c.fit.scale);
        EXPECT_DOUBLE_EQ(fit.room, c.fit.room);
        if (c.width > 0) {
            // The small tolerance absorbs floating-point rounding, since width times scale may not
            // land exactly on the room, as with 50.4 * (42 / 50.4).
            EXPECT_LE(fit.x + c.width * fit.scale, c.metrics.gutter - 3 + 1e-9);
        }
    }
    // An inset of its own (the line still being spoken starts 12 in).
    EXPECT_EQ(TranscriptMetrics::compact.fitTimeLabel(30, 12), (Fit{12, 1, 37}));
    // A caller's inset is only the starting point. The limit is 52 - 3 = 49, too little for a
    // width of 50.4, so the label still moves left and stops at 7.
    EXPECT_EQ(TranscriptMetrics::compact.fitTimeLabel(50.4, 12).x, 7);
}

// Drops the hour only when it is "00", unlike shortTime(), which cuts "01:02:03" down to "02:03"
// and so loses the hour.
TEST(TranscriptMetrics, LineTimeKeepsHoursPastTheFirst) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"00:12:34", "12:34"},
        {"01:02:05", "01:02:05"},
        {"00:00:00", "00:00"},
        {"10:00:00", "10:00:00"},
        {"", ""},
    };
    for (const auto& [time, shown] : cases) {
        TranscriptLine line;
        line.time = time;
        EXPECT_EQ(lineTimeText(line), shown) << time;
    }
}

// A transcript past the first hour widens the column by what its widest
// label has over a minutes one, so the label fits at its inset at full size
// with the gap minutes have; nothing else changes.
TEST(TranscriptMetrics, FittingTimesWidensTheColumnByTheWiderLabel) {
    struct Case {
        const char* name;
        TranscriptMetrics metrics;
        double widest;
        double minutes;
        double gutter;
    };
    // The new gutter is the old one plus widest minus minutes, rounded up: 62 + 52.8 - 33 = 81.8
    // gives 82. In the compact case 52 + 50.4 - 31.5 = 70.9 passes 60, where the inset grows from
    // 10 to 12, so those 2 points are added as well: 72.9 gives 73. With 37.8 the sum is 58.3, the
    // inset stays at 10 and the gutter becomes 59.
    const std::vector<Case> cases = {
        {"minutes keep the column", TranscriptMetrics::standard, 33, 33, 62},
        {"nothing measured yet", TranscriptMetrics::standard, 0, 33, 62},
        {"hours widen it, to a whole point", TranscriptMetrics::standard, 52.8, 33, 82},
        {"hours in the narrow column, past 60: the inset steps in", TranscriptMetrics::compact,
         50.4, 31.5, 73},
        {"a little wider stays under 60", TranscriptMetrics::compact, 37.8, 31.5, 59},
        {"no times shown", TranscriptMetrics::caption, 52.8, 33, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TranscriptMetrics fitted = c.metrics.fittingTimes(c.widest, c.minutes);
        // Copying the original and replacing only the gutter makes the comparison fail if any
        // other compared size changes.
        TranscriptMetrics expected = c.metrics;
        expected.gutter = c.gutter;
        EXPECT_EQ(fitted, expected);
        // Without a shown time or a measured width there is no label to place, so those rows check
        // the gutter alone.
        if (c.metrics.showsTime && c.widest > 0) {
            const auto fit = fitted.fitTimeLabel(c.widest);
            EXPECT_EQ(fit.x, fitted.timeInset());
            EXPECT_EQ(fit.scale, 1);
            // The space after the label must be no smaller than a minutes label had before. For
            // standard hours that is 82 - 12 - 52.8 = 17.2 against 62 - 12 - 33 = 17.
            EXPECT_GE(fitted.gutter - fit.x - c.widest,
                      c.metrics.gutter - c.metrics.timeInset() - c.minutes);
        }
    }
}

TEST(TranscriptMetrics, TheWidestTimeIsTheLongestShown) {
    auto lines = [](std::vector<std::string> times) {
        std::vector<TranscriptLine> made;
        for (std::string& time : times) {
            TranscriptLine line;
            line.time = std::move(time);
            made.push_back(std::move(line));
        }
        return made;
    };
    // Length is judged on the shown text, so the times under an hour count as five characters and
    // the two with hours as eight. Of those two, the one listed first is expected.
    EXPECT_EQ(widestLineTimeText(lines({"00:00:05", "02:59:59", "00:59:59", "01:00:00"})),
              "02:59:59");
    // Both labels show five characters, so only the length is checked and either one may be
    // returned.
    EXPECT_EQ(widestLineTimeText(lines({"00:09:00", "00:12:34"})).size(), 5U) << "minutes";
    EXPECT_EQ(widestLineTimeText({}), "");
}

// The second term gets no definition and must be missing from the result, so a term without one
// never yields an empty tip.
TEST(TranscriptMetrics, GlossaryTipsKeepTermsWithADefinition) {
    std::vector<GlossaryTerm> glossary(3);
    glossary[0].term = "e-KYC";
    glossary[0].definition = "Electronic identity check";
    glossary[1].term = "roadmap";
    glossary[2].term = "SLA";
    glossary[2].definition = "Service level agreement";
    EXPECT_EQ(glossaryTipsOf(glossary),
              (std::map<std::string, std::string, std::less<>>{
                  {"e-KYC", "Electronic identity check"}, {"SLA", "Service level agreement"}}));
    EXPECT_TRUE(glossaryTipsOf({}).empty());
}

TEST(ParagraphRecords, RenderComparesEveryField) {
    ParagraphRender render;
    render.lines = {TranscriptLine{.id = "l1", .time = "00:00:01", .text = "Hi"}};
    render.states = {LineState{}};
    render.tips = {""};
    ParagraphRender moved = render;
    EXPECT_EQ(moved, render);
    // Each change below is made on a fresh copy of the baseline, so an earlier difference cannot
    // hide a field that is not compared.
    moved.reduceMotion = true;
    EXPECT_NE(moved, render);
    moved = render;
    moved.scheme = ParagraphRender::Scheme::dark;
    EXPECT_NE(moved, render);
    moved = render;
    // The change sits inside an element of states, so the comparison has to look into the states
    // and not just at how many there are.
    moved.states[0].translationStatus = LineTranslationStatus::pending;
    EXPECT_NE(moved, render);
}

TEST(ParagraphRecords, HoverEquality) {
    const ParagraphHover hover{.lineID = "l1", .rect = {62, 3, 240, 24}, .width = 480};
    EXPECT_EQ(hover, (ParagraphHover{.lineID = "l1", .rect = {62, 3, 240, 24}, .width = 480}));
    // One value moves by a single point or one character at a time: first the width, then the line
    // id, then one number of the rect.
    EXPECT_NE(hover, (ParagraphHover{.lineID = "l1", .rect = {62, 3, 240, 24}, .width = 481}));
    EXPECT_NE(hover, (ParagraphHover{.lineID = "l2", .rect = {62, 3, 240, 24}, .width = 480}));
    EXPECT_NE(hover, (ParagraphHover{.lineID = "l1", .rect = {62, 4, 240, 24}, .width = 480}));
}

// An action without a default tests as false, so calling code can check for it before use. The two
// mark actions hold a callable from the start and can be invoked without being set.
TEST(ParagraphRecords, ActionsDefaultToHarmlessMarksAndAbsentRest) {
    const ParagraphActions actions;
    EXPECT_FALSE(actions.onTap);
    EXPECT_FALSE(actions.onAsk);
    EXPECT_FALSE(actions.speakers);
    EXPECT_FALSE(actions.onMoveLines);
    EXPECT_FALSE(actions.onNewSpeaker);
    EXPECT_FALSE(actions.translation);
    // Asserted rather than expected, because the calls below need a callable to be there.
    ASSERT_TRUE(actions.onBookmark);
    ASSERT_TRUE(actions.onHighlight);
    actions.onBookmark("l1");
    actions.onHighlight("l1");
}

}  // namespace
}  // namespace OrvoUI::Model
