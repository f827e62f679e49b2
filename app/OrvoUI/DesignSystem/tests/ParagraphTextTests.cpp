// The paragraph text item: how a speaker's lines become one text, its
// line rectangles and their cache, its hit tests, its size, its drawing
// sampled from offscreen renders in both schemes, and the caret's timer
// (pointer, selection and drag are in ParagraphPointerTests.cpp).
// ORVO_WRITE_RENDERS=<folder> saves the renders there to look at.

#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Components/ItemTimer.h"
#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "ParagraphTextFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Model::LineState;
using Model::ParagraphRender;
using Model::TranscriptLine;
using Model::TranscriptMetrics;
using namespace ParagraphTesting;

using ParagraphTextRender = ParagraphText;

// The three pairs fit 1.6 times the font size, rounded up to a whole unit: 15 gives 24, 13.5 gives
// 21.6 and so 22, and 19 gives 30.4 and so 31. The last one tells rounding up from rounding to the
// nearest.
TEST_F(ParagraphText, LineHeightsFollowTheFontSize) {
    struct Case {
        double fontSize;
        double lineHeight;
    };
    for (const Case c : {Case{15, 24}, Case{13.5, 22}, Case{19, 31}}) {
        ParagraphTextItem item;
        ParagraphRender render = paragraphRenderOf({"word"});
        render.metrics.fontSize = c.fontSize;
        item.apply(render);
        EXPECT_EQ(item.lineHeight(), c.lineHeight) << c.fontSize;
        // One word fits in 600, so the height is one line plus 6 of vertical inset: 30, 28 and 37
        // for the three sizes.
        EXPECT_EQ(item.heightForWidth(600), c.lineHeight + 6) << c.fontSize;
    }
}

// Each case gives the text joined from a render and, for every line of it, the range that line
// takes up there. Hit tests, marks and selection count in these same character positions, so a
// change to the joining moves them all.
TEST_F(ParagraphText, TextAndRanges) {
    struct Case {
        const char* name;
        std::function<void(ParagraphRender&)> make;
        QString text;
        // Each range is a start and a length. A line that shows no characters keeps its place in
        // the list as {-1, 0}, so that the index of a range stays the index of its line.
        std::vector<CharRange> ranges;
        std::optional<CharRange> partial;
    };
    // An empty render gives a single space rather than an empty text, which keeps one line to lay
    // out and measure.
    const std::vector<Case> cases = {
        {"empty", [](ParagraphRender& r) { r = ParagraphRender{}; }, " ", {}, std::nullopt},
        {"empty line between",
         [](ParagraphRender& r) {
             // The empty line still brings its joining space: "One" ends at 3, the spaces stand at
             // 3 and 4, and "two" starts at 5.
             r = paragraphRenderOf({"One", "", "two"});
         },
         "One  two",
         {{0, 3}, {-1, 0}, {5, 3}},
         std::nullopt},
        {"filler only, hidden",
         [](ParagraphRender& r) {
             // The braces mark a filler. With the filler hidden nothing of the line is left, and
             // the result is the same as for an empty line.
             r = paragraphRenderOf({"One", "{um}", "two"});
         },
         "One  two",
         {{0, 3}, {-1, 0}, {5, 3}},
         std::nullopt},
        {"trailing spaces kept in the text",
         [](ParagraphRender& r) {
             // The blanks count towards the positions but not towards the line's own range: "One"
             // keeps length 3, its blanks fill 3 to 5, the joining space is 6, and "two" starts at
             // 7.
             r = paragraphRenderOf({"One  \t", "two"});
         },
         "One  \t two",
         {{0, 3}, {7, 3}},
         std::nullopt},
        {"paragraph translation",
         [](ParagraphRender& r) {
             r = paragraphRenderOf({"Eins", "zwei", "drei"});
             r.translatedParagraph = "One two three";
         },
         "One two three",
         {{0, 13}, {-1, 0}, {-1, 0}},
         std::nullopt},
        {"translation of line 2 only",
         [](ParagraphRender& r) {
             r = paragraphRenderOf({"Eins", "zwei", "drei"});
             // A line without a translation of its own shows its original text, so both languages
             // can stand in one paragraph. The ranges follow the text shown: "three" has length 5
             // where "drei" had 4.
             r.translatedLines = {std::nullopt, std::nullopt, "three"};
         },
         "Eins zwei three",
         {{0, 4}, {5, 4}, {10, 5}},
         std::nullopt},
        {"language tag after two spaces",
         [](ParagraphRender& r) {
             r = paragraphRenderOf({"One"});
             // The tag belongs to no line: the range of "One" ends at 3, before the two spaces and
             // the tag.
             r.languageTag = "EN";
         },
         "One  EN",
         {{0, 3}},
         std::nullopt},
        {"language tag leading without lines",
         [](ParagraphRender& r) {
             r = ParagraphRender{};
             // The two spaces come before the tag even with nothing ahead of them, and the single
             // space that stands for an empty text is not added as well.
             r.languageTag = "EN";
         },
         "  EN",
         {},
         std::nullopt},
        {"partial after a space",
         [](ParagraphRender& r) {
             r = paragraphRenderOf({"One"});
             // The joining space at 3 belongs to neither side: the line ends before it and the
             // partial's eight characters start at 4.
             r.partial = "and then";
         },
         "One and then",
         {{0, 3}},
         CharRange{4, 8}},
        {"partial alone",
         [](ParagraphRender& r) {
             r = ParagraphRender{};
             // With no line ahead of it the partial needs no joining space and starts at 0.
             r.partial = "and then";
         },
         "and then",
         {},
         CharRange{0, 8}},
    };
    for (const Case& c : cases) {
        ParagraphRender render;
        c.make(render);
        // A new item for each case, so that no text or range is carried over from the one before.
        ParagraphTextItem item;
        item.apply(render);
        EXPECT_EQ(item.text(), c.text) << c.name;
        EXPECT_EQ(item.lineRanges(), c.ranges) << c.name;
        EXPECT_EQ(item.partialRange(), c.partial) << c.name;
    }
}

TEST_F(ParagraphText, EmptyRenderIsOneLineTall) {
    ParagraphTextItem item;
    item.apply(ParagraphRender{});
    // The space that stands for an empty text is laid out as one line: 24 + 6 = 30, the same
    // height as a word at font size 15.
    EXPECT_EQ(item.heightForWidth(400), 30);
}

TEST_F(ParagraphText, LinesWithoutCharactersHaveNoRectangles) {
    ParagraphTextItem item;
    ParagraphRender render = paragraphRenderOf({"One", "", "two"});
    render.translatedParagraph = std::nullopt;
    item.apply(render);
    item.layOut(600);
    // The middle line shows nothing but keeps its empty entry, so that rectangles can be looked up
    // by line index.
    ASSERT_EQ(item.lineRects().size(), 3u);
    EXPECT_EQ(item.lineRects()[0].size(), 1u);
    EXPECT_TRUE(item.lineRects()[1].empty());
    EXPECT_EQ(item.lineRects()[2].size(), 1u);
    // A range without its trailing blanks ends at the last visible glyph.
    ParagraphTextItem spaced;
    // The blanks push "two" further along in this text, but the first line's rectangle has to end
    // where it ends without them. Otherwise a tint would run on past the word.
    spaced.apply(paragraphRenderOf({"One   ", "two"}));
    spaced.layOut(600);
    ParagraphTextItem plain;
    plain.apply(paragraphRenderOf({"One", "two"}));
    plain.layOut(600);
    EXPECT_DOUBLE_EQ(spaced.lineRects()[0][0].right(), plain.lineRects()[0][0].right());
}

// The insets alone take 76 of the width, so a width of 10 would leave less than nothing for the
// text. The column is held at 20 or more, which keeps the layout and the height meaningful while a
// parent still has no real size.
TEST_F(ParagraphText, NarrowWidthsLayOutTwentyWide) {
    ParagraphTextItem narrow;
    narrow.apply(paragraphRenderOf({"a b c d e f g h"}));
    ParagraphTextItem twenty;
    twenty.apply(paragraphRenderOf({"a b c d e f g h"}));
    // Gutter 62 + 14 + 20 is the narrowest width that lays out as given.
    EXPECT_EQ(narrow.heightForWidth(10), twenty.heightForWidth(62 + 14 + 20));
    // More than one line's height shows that the text did wrap. Without this, two unwrapped
    // layouts would agree as well.
    EXPECT_GT(narrow.heightForWidth(10), 30);
    // The rectangles are those of the layout made for the height just asked for. The column starts
    // at 62 and is 20 wide, and the 0.5 leaves room for fractions in the glyph widths.
    for (const auto& rects : narrow.lineRects())
        for (const QRectF& rect : rects) EXPECT_LE(rect.right(), 62 + 20 + 0.5);
}

// The layout count tells a cached answer from a new layout: a call that changes neither text nor
// width must leave it as it is.
TEST_F(ParagraphText, RectanglesAreCachedPerWidth) {
    ParagraphTextItem item;
    item.setWidth(500);
    item.apply(paragraphRenderOf({"One", "two"}));
    // Measuring the item laid it out for its width already.
    const int measured = item.layoutCount();
    EXPECT_EQ(item.laidOutWidth(), 500);
    item.layOut(500);
    item.layOut(500);
    EXPECT_EQ(item.layoutCount(), measured);
    // New text makes the kept layout void, and the item lays itself out again at once for its own
    // width. That is the one added layout, so the request for 500 that follows adds none.
    item.apply(paragraphRenderOf({"One", "three"}));
    EXPECT_EQ(item.layoutCount(), measured + 1);
    item.layOut(500);
    EXPECT_EQ(item.layoutCount(), measured + 1);
    // Another width can't use the rectangles made for 500, so it costs one more layout.
    item.layOut(400);
    EXPECT_EQ(item.layoutCount(), measured + 2);
}

// States arrive often while a recording plays, and each comes as a whole render. Only a change in
// the text shown may cost a layout or the reader's selection.
TEST_F(ParagraphText, StateChangesKeepTheTextAndTheSelection) {
    ParagraphTextItem item;
    ParagraphRender render = paragraphRenderOf({"One", "two"});
    item.apply(render);
    item.layOut(500);
    const int laidOut = item.layoutCount();
    item.select({0, 3});
    // Neither a line's state nor whether it can be tapped changes a glyph position, so the layout
    // and the selected range both stay.
    render.states[1].highlighted = true;
    render.tappable = true;
    item.apply(render);
    item.layOut(500);
    EXPECT_EQ(item.layoutCount(), laidOut);
    EXPECT_EQ(item.selectedRange(), (CharRange{0, 3}));
    // The selection is kept as character positions, which would point at other characters once the
    // text differs. It is dropped, and the selected text is then nullopt rather than an empty
    // string.
    render.lines[1].text = "three";
    item.apply(render);
    EXPECT_EQ(item.selectedRange(), CharRange{});
    EXPECT_EQ(item.selectedText(), std::nullopt);
}

// A find marks where the lines show what it looks for, without regard to
// case or the blanks around it: not in filler words left out, nor in a line
// shown as its translation. Its current match is counted within its line.
TEST_F(ParagraphText, AFindMarksItsMatchesInTheTextShownAndKnowsTheCurrentOne) {
    using Model::FindMatch;
    struct Case {
        const char* name;
        std::function<void(ParagraphRender&)> make;
        // The ranges are positions in the whole paragraph text, in order.
        std::vector<CharRange> ranges;
        // An index into `ranges`, while the render names the current match by its line and its
        // place within that line.
        std::optional<std::size_t> current;
    };
    // "The BRD is due. brd, then Brd again." with the filler left out.
    const std::vector<Case> cases = {
        {"each in order",
         [](ParagraphRender& r) {
             r.currentFind = FindMatch{1, 1};
         },
         {{4, 3}, {16, 3}, {26, 3}},
         2},
        {"filler shown",
         [](ParagraphRender& r) {
             r.showFiller = true;
             r.currentFind = FindMatch{1, 2};
         },
         {{4, 3}, {16, 3}, {26, 3}, {33, 3}},
         3},
        {"current elsewhere",
         [](ParagraphRender& r) {
             r.currentFind = FindMatch{0, 1};
         },
         {{4, 3}, {16, 3}, {26, 3}},
         std::nullopt},
        {"line shown as its translation",
         [](ParagraphRender& r) {
             // The translation contains the word too, but a line shown translated gets no marks,
             // and so a current match in it is not found either.
             r.translatedLines = {std::nullopt, "BRD translated"};
             r.currentFind = FindMatch{1, 0};
         },
         {{4, 3}},
         std::nullopt},
        {"paragraph shown as its translation",
         [](ParagraphRender& r) { r.translatedParagraph = "The BRD, translated"; },
         {},
         std::nullopt},
        {"blank find", [](ParagraphRender& r) { r.find = " \t"; }, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphRender render =
            paragraphRenderOf({"The BRD is due.", "brd, then Brd {um BRD }again."});
        // Set before `make` runs, so that the blank case can put its own find in its place.
        render.find = " bRd ";
        c.make(render);
        ParagraphTextItem item;
        item.apply(render);
        EXPECT_EQ(item.findRanges(), c.ranges);
        EXPECT_EQ(item.currentFindRange(), c.current);
    }

    // The current match moves without the text being built or laid out again.
    ParagraphTextItem item;
    // One match in each line, so moving from {0, 0} to {1, 0} moves the index from 0 to 1 and
    // changes nothing else.
    ParagraphRender render = paragraphRenderOf({"The BRD is due.", "brd again"});
    render.find = "brd";
    render.currentFind = FindMatch{0, 0};
    item.apply(render);
    item.layOut(500);
    const int laidOut = item.layoutCount();
    render.currentFind = FindMatch{1, 0};
    item.apply(render);
    item.layOut(500);
    EXPECT_EQ(item.layoutCount(), laidOut);
    EXPECT_EQ(item.currentFindRange(), 1u);
    render.find.clear();
    item.apply(render);
    EXPECT_TRUE(item.findRanges().empty());
    EXPECT_EQ(item.currentFindRange(), std::nullopt);
}

// Two questions are asked of a point: which character it stands for, which needs it to be inside
// the text area, and which line it is on, which goes by the line's rectangles with a margin around
// them.
TEST_F(ParagraphText, HitTests) {
    ParagraphTextItem item;
    item.setWidth(500);
    item.apply(paragraphRenderOf({"Hello world", "again"}));
    item.layOut(500);
    const QRectF first = item.lineRects()[0][0];
    const QRectF second = item.lineRects()[1][0];
    const double y = first.center().y();
    // The text area starts at x 62 and y 3, and both edges belong to it: 61.9 and 2.9 are outside,
    // 62 is character 0.
    EXPECT_EQ(item.characterIndex({61.9, y}), std::nullopt);
    EXPECT_EQ(item.characterIndex({70, 2.9}), std::nullopt);
    EXPECT_EQ(item.characterIndex({62, y}), 0);
    // The margin is 3 on the left as on the right, and its edge still counts. This point is left
    // of the text area, so the line hit test must not go through the character index.
    EXPECT_EQ(item.lineIndexAt({first.left() - 3, y}), 0);
    EXPECT_EQ(item.lineIndexAt({first.left() - 3.1, y}), std::nullopt);
    // Right of the last line's glyphs there is no text to stand in for.
    EXPECT_EQ(item.lineIndexAt({second.right() + 3, y}), 1);
    EXPECT_EQ(item.lineIndexAt({second.right() + 3.1, y}), std::nullopt);
    // The joined text is "Hello world again". Three characters from 5 are " wo", and the selected
    // text comes back without the blank at its start.
    item.select({5, 3});
    EXPECT_EQ(item.selectedText(), QStringLiteral("wo"));
    // A selection of one blank is still a selection: its text is empty once trimmed, but it is not
    // nullopt.
    item.select({5, 1});
    EXPECT_EQ(item.selectedText(), QString());
    // The text has 17 characters, so a range that starts at 20 selects nothing and gives nullopt.
    item.select({20, 5});
    EXPECT_EQ(item.selectedText(), std::nullopt);
    EXPECT_EQ(item.screenFrameOfLine(0), QRectF());
    // An index past the last line gives the same empty rectangle and must not reach into the list.
    EXPECT_EQ(item.screenFrameOfLine(7), QRectF());
    EXPECT_EQ(item.screenFrameOfPartial(), QRectF());
}

TEST_F(ParagraphText, UnconstrainedWidthIsNaturalPlusInsets) {
    ParagraphTextItem item;
    item.apply(paragraphRenderOf({"Short"}));
    // Rounding up matters: a column even a fraction narrower than the text would wrap it. 62 is
    // the gutter and 14 the inset on the right.
    EXPECT_DOUBLE_EQ(item.implicitWidth(), std::ceil(item.naturalWidth()) + 62 + 14);
    ParagraphTextItem longer;
    std::vector<std::string> words;
    // Eighty lines of one word join to 399 characters, far more than fits, so the width stops at
    // the cap of 760.
    for (int i = 0; i < 80; ++i) words.push_back("word");
    longer.apply(paragraphRenderOf(words));
    EXPECT_EQ(longer.implicitWidth(), 760);
}

TEST_F(ParagraphText, ImplicitWidthIsNaturalPlusInsetsAtEveryGivenWidth) {
    // Text that wraps at the widest implicit width takes it without being laid
    // out as one line; a break of its own is no wrap.
    const std::vector<std::vector<std::string>> texts = {
        {"Short"},
        {std::string(90, 'x')},
        std::vector<std::string>(80, "word"),
        {"One line\nand another"},
        {"One line\u2028and another"},
    };
    // One width below the cap, one at it and one above it: the implicit width has to come from the
    // text and not from the width the item was given.
    for (const double width : {500.0, 760.0, 900.0}) {
        for (const auto& lines : texts) {
            ParagraphTextItem item;
            item.setWidth(width);
            item.apply(paragraphRenderOf(lines));
            // The natural width is asked for separately here, which checks the short cut taken for
            // wrapping text against the full measurement.
            EXPECT_DOUBLE_EQ(item.implicitWidth(),
                             std::min(std::ceil(item.naturalWidth()) + 62 + 14, 760.0))
                << lines.front() << " at " << width;
        }
    }
}

// In a scene the width comes from a binding and the height has to follow from it, without anyone
// calling for a layout.
TEST_F(ParagraphText, ParentWidthGivesItsHeight) {
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 500; height: 400
            property alias text: text
            ParagraphTextItem { id: text; width: parent.width }
        })");
    ASSERT_NE(root, nullptr);
    auto* item = qobject_cast<ParagraphTextItem*>(root->property("text").value<QQuickItem*>());
    ASSERT_NE(item, nullptr);
    ParagraphRender render = paragraphRenderOf(
        {"A first line of the paragraph that goes on for a while,",
         "and a second one that makes the paragraph wrap across more than one line of text."});
    item->apply(render);
    harness.settle();
    // This item is in no scene and is asked for the height at 500 directly, so it says what the
    // bound item should have arrived at.
    ParagraphTextItem reference;
    reference.apply(render);
    EXPECT_EQ(item->implicitHeight(), reference.heightForWidth(500));
    // Taller than one line, so the text did wrap at 500 and the equality above depends on the
    // width.
    EXPECT_GT(item->implicitHeight(), 30);
}

// The blink needs a partial, a window and motion allowed. The test adds and takes away these
// conditions one at a time and looks at the timer after each.
TEST_F(ParagraphText, CaretBlinksOnlyInAWindowWithPartialAndMotion) {
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 500; height: 100
            property alias text: text
            ParagraphTextItem { id: text; width: 500 }
        })");
    ASSERT_NE(root, nullptr);
    auto* rootItem = qobject_cast<QQuickItem*>(root);
    auto* item = qobject_cast<ParagraphTextItem*>(root->property("text").value<QQuickItem*>());
    ManualTimers timers;
    // Put in before the first render, so that the timer made for the caret is one the test can
    // fire.
    item->setTimerFactory(timers.factory());
    ParagraphRender render = paragraphRenderOf({"One"});
    item->apply(render);
    EXPECT_FALSE(item->caretRunning());
    // A partial that is there but still empty counts: the caret shows that speech is awaited
    // before the first word comes.
    render.partial = "";
    item->apply(render);
    ASSERT_TRUE(item->caretRunning());
    ASSERT_EQ(timers.made.size(), 1u);
    // The caret starts switched on, and each firing switches it over: off, then on.
    timers.made[0]->fire();
    EXPECT_FALSE(item->caretOn());
    timers.made[0]->fire();
    EXPECT_TRUE(item->caretOn());
    // Switched off once more, so that the check for a caret left on after leaving the window can't
    // pass by chance.
    timers.made[0]->fire();
    // Leaving the window stops it with the caret on.
    item->setParentItem(nullptr);
    EXPECT_FALSE(item->caretRunning());
    EXPECT_TRUE(item->caretOn());
    // The render with its partial was kept while the item was outside, so coming back to the
    // window is enough to start the blink again.
    item->setParentItem(rootItem);
    EXPECT_TRUE(item->caretRunning());
    // The partial and the window are still there, so it is the reduced motion alone that stops the
    // timer.
    render.reduceMotion = true;
    item->apply(render);
    EXPECT_FALSE(item->caretRunning());
}

// While the content moves under a resting pointer, the line below it keeps changing. The hover is
// dropped at the first movement and looked up again when a timer runs out after the last.
TEST_F(ParagraphText, ScrollingClearsHoverUntilItSettles) {
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Flickable {
            width: 500; height: 60
            contentWidth: 500; contentHeight: 400
            property alias text: text
            ParagraphTextItem { id: text; width: 500 }
        })");
    ASSERT_NE(root, nullptr);
    auto* flickable = qobject_cast<QQuickItem*>(root);
    auto* item = qobject_cast<ParagraphTextItem*>(root->property("text").value<QQuickItem*>());
    ManualTimers timers;
    item->setTimerFactory(timers.factory());
    int cleared = 0;
    std::vector<std::optional<std::string>> hovers;
    item->setOnHoverCleared([&] { ++cleared; });
    item->setOnHover([&](const std::optional<Model::ParagraphHover>& hover) {
        hovers.push_back(hover ? std::optional<std::string>(hover->lineID) : std::nullopt);
    });
    // The scene outlives this body: the harness ends it, and the item, taken
    // out of its window then, clears the hover it holds and reports that.
    // Through these callbacks it would write into this body's frame, gone by
    // then, over whatever the teardown keeps there (a return address).
    const auto detach = qScopeGuard([item] {
        item->setOnHover({});
        item->setOnHoverCleared({});
        // The factory in use refers to `timers`, a local of this body. The guard is declared after
        // the locals and so runs before they are destroyed.
        item->setTimerFactory(qtItemTimers());
    });
    ParagraphRender render = paragraphRenderOf({"Hello world", "again"});
    item->apply(render);
    item->layOut(500);
    const QPointF first = item->lineRects()[0].front().center();
    QTest::mouseMove(harness.window(), item->mapToScene(first).toPoint());
    ASSERT_EQ(item->hovered(), 0);
    flickable->setProperty("contentY", 24);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(item->hovered(), std::nullopt);
    // Two more movements in the same scroll: the hover is already gone, so it is not reported as
    // cleared again.
    flickable->setProperty("contentY", 0);
    flickable->setProperty("contentY", 4);
    EXPECT_EQ(cleared, 1);
    std::vector<ManualTimers::Timer*> running;
    // The item may have asked for timers for other uses as well, so the one waiting for the scroll
    // to settle is found by its being the one still running.
    for (auto* timer : timers.made)
        if (timer->running) running.push_back(timer);
    ASSERT_EQ(running.size(), 1u);
    // A manual timer doesn't stop itself when fired, so it is marked as run out first.
    running[0]->running = false;
    running[0]->fire();
    // The pointer rests at scene y of `first`; 4 pt of scroll keep line 0 under it.
    EXPECT_EQ(item->hovered(), 0);
    // The line under the pointer is found again without a call to the hover callback.
    EXPECT_TRUE(hovers.empty());
}

// Renders one item alone into an image of its size.
QImage paintedImage(ParagraphTextItem& item, double width, ColorScheme scheme) {
    // Width first, since the height follows from it. The item is in no window, so no scene sets
    // its size.
    item.setWidth(width);
    const double height = item.heightForWidth(width);
    item.setHeight(height);
    QImage image(static_cast<int>(width), static_cast<int>(std::ceil(height)),
                 QImage::Format_ARGB32_Premultiplied);
    // The tints are translucent, so the colours sampled later depend on what lies below. The
    // samples are compared with tints composed over this same window colour.
    image.fill(Tok::win().color(scheme));
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

// Blending and rounding to eight bits can move a channel by a step or two, so each may be off by
// 3. Alpha is not compared.
void expectPaintNear(const QColor& actual, const QColor& expected, const char* what) {
    EXPECT_NEAR(actual.red(), expected.red(), 3) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 3) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 3) << what;
}

QColor composedOver(const QColor& top, const QColor& base) {
    // Plain source-over for an opaque base. Black at alpha 10 of 255 over white gives 255 - 10 =
    // 245 in each channel.
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + base.redF() * (1 - a),
                            top.greenF() * a + base.greenF() * (1 - a),
                            top.blueF() * a + base.blueF() * (1 - a));
}

TEST_F(ParagraphTextRender, TintsBarsTimeAndCaret) {
    const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The narrow width leaves 300 - 76 = 224 for the text, where the paragraph wraps and a
        // line can have more than one rectangle.
        for (const double width : {300.0, 720.0}) {
            ParagraphTextItem item;
            ParagraphRender render = paragraphRenderOf(
                {"We looked at the roadmap again.", "It slips a week,", "so the launch moves.",
                 "The vendor signs on Friday.", "Everything else stays."});
            render.scheme = scheme == ColorScheme::dark ? ParagraphRender::Scheme::dark
                                                        : ParagraphRender::Scheme::light;
            // One state for each line, so that each sample shows the effect of a single state.
            render.states[0].cited = true;
            render.states[1].highlighted = true;
            render.states[2].playing = true;
            render.states[3].bookmarked = true;
            render.tappable = true;
            render.partial = "and the next";
            item.apply(render);
            // Set by hand in place of a pointer, which an item outside a window doesn't get.
            item.setHovered(4);
            const QImage image = paintedImage(item, width, scheme);
            if (!folder.isEmpty())
                image.save(
                    QDir(folder).filePath(QStringLiteral("paragraph-%1-%2.png")
                                              .arg(scheme == ColorScheme::dark ? "dark" : "light")
                                              .arg(static_cast<int>(width))));
            const QColor window = Tok::win().color(scheme);
            // Read after painting: `paintedImage` laid the item out for this width, and the
            // samples need the rectangles that were drawn.
            const auto& rects = item.lineRects();
            // Above the glyphs of each line's first rectangle, inside its tint.
            auto tintOf = [&](int line) {
                const QRectF rect = rects[static_cast<std::size_t>(line)].front();
                return image.pixelColor(static_cast<int>(rect.center().x()),
                                        static_cast<int>(rect.top() + 1.5));
            };
            const QColor accentSoft = composedOver(Tok::accentSoft().color(scheme), window);
            expectPaintNear(tintOf(0), accentSoft, "cited");
            expectPaintNear(tintOf(1), composedOver(Tok::warnSoft().color(scheme), window),
                            "highlighted");
            expectPaintNear(tintOf(2), accentSoft, "playing");
            // A bookmark gives a bar but no tint, so the window colour has to show here.
            expectPaintNear(tintOf(3), window, "bookmarked only");
            const QColor hover =
                scheme == ColorScheme::dark ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 10);
            expectPaintNear(tintOf(4), composedOver(hover, window), "hovered");
            // The bars at x = 2 beside the playing and the bookmarked line.
            for (const int line : {2, 3}) {
                const QRectF rect = rects[static_cast<std::size_t>(line)].front();
                // One unit inside the bar's left edge, at the middle of the line's height.
                expectPaintNear(image.pixelColor(3, static_cast<int>(rect.center().y())),
                                Tok::accent().color(scheme), "bar");
            }
            // The time label takes the accent text colour while a line plays.
            const QColor accentText = Tok::accentText().color(scheme);
            // Glyph edges are blended, so few pixels have the exact colour: one pixel within 12 in
            // each channel is enough. The search starts at x 10, which keeps the accent bar near x
            // 3 from being taken for the label.
            bool labelInAccent = false;
            for (int y = 3; y < 26 && !labelInAccent; ++y)
                for (int x = 10; x < 50 && !labelInAccent; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    labelInAccent = std::abs(c.red() - accentText.red()) < 12 &&
                                    std::abs(c.green() - accentText.green()) < 12 &&
                                    std::abs(c.blue() - accentText.blue()) < 12;
                }
            EXPECT_TRUE(labelInAccent);
        }
    }
}

// A time past the first hour is wider than the minutes: it still ends
// before the text's column, in the wide and the narrow layout.
TEST_F(ParagraphTextRender, ATimePastTheFirstHourKeepsClearOfTheText) {
    for (const auto& metrics :
         {Model::TranscriptMetrics::standard, Model::TranscriptMetrics::compact}) {
        SCOPED_TRACE(metrics.gutter);
        ParagraphTextItem item;
        ParagraphRender render = paragraphRenderOf({"Sorry, one more thing."});
        render.lines[0].time = "03:59:53";
        render.metrics = metrics;
        item.apply(render);
        const QImage image = paintedImage(item, 400, ColorScheme::light);
        if (const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS"); !folder.isEmpty())
            image.save(QDir(folder).filePath(
                QStringLiteral("paragraph-hours-%1.png").arg(static_cast<int>(metrics.gutter))));
        const QColor window = Tok::win().color(ColorScheme::light);
        // Starts as an empty span, with left beyond right, which each inked pixel then widens.
        int inkLeft = image.width(), inkRight = -1;
        for (int y = 0; y < static_cast<int>(metrics.timeLineHeight); ++y)
            for (int x = 0; x < static_cast<int>(metrics.gutter); ++x)
                if (image.pixelColor(x, y) != window) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        // With no ink the right edge would still be -1 and the left one the image's width, and
        // both checks below would pass on a label that was not drawn.
        ASSERT_GE(inkRight, 0) << "the label is drawn";
        EXPECT_GE(inkLeft, 6) << "clear of the marker bar";
        // Two columns at least stay free before the text: in a gutter of 62 the last ink may be at
        // 59.
        EXPECT_LT(inkRight, static_cast<int>(metrics.gutter) - 2) << "clear of the text";
    }
}

// Every match in the marker colour, the current one stronger and ringed;
// the rest of the line stays plain.
TEST_F(ParagraphTextRender, TheCurrentMatchStandsOutFromTheOthers) {
    const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        ParagraphTextItem item;
        // Two lines that match and one that doesn't. The words stand alone, so the middle of each
        // line's rectangle is the middle of its mark.
        ParagraphRender render = paragraphRenderOf({"BRD", "BRD", "plain"});
        render.scheme = scheme == ColorScheme::dark ? ParagraphRender::Scheme::dark
                                                    : ParagraphRender::Scheme::light;
        render.find = "brd";
        render.currentFind = Model::FindMatch{1, 0};
        item.apply(render);
        const QImage image = paintedImage(item, 400, scheme);
        if (!folder.isEmpty())
            image.save(
                QDir(folder).filePath(QStringLiteral("paragraph-find-%1.png")
                                          .arg(scheme == ColorScheme::dark ? "dark" : "light")));
        const QColor window = Tok::win().color(scheme);
        const auto& rects = item.lineRects();
        // Inside the mark, below the capitals and above its ring.
        auto markOf = [&](int line) {
            const QRectF rect = rects[static_cast<std::size_t>(line)].front();
            return image.pixelColor(static_cast<int>(rect.center().x()),
                                    static_cast<int>(rect.bottom() - 6));
        };
        const QColor other = markOf(0);
        const QColor current = markOf(1);
        expectPaintNear(other, composedOver(Tok::warnSoft().color(scheme), window), "other");
        QColor strong = Tok::warn().color(scheme);
        // The current match uses the full warning colour at its own opacity, which differs by
        // scheme, and not the soft colour of the others.
        strong.setAlphaF(scheme == ColorScheme::dark ? 0.45 : 0.4);
        expectPaintNear(current, composedOver(strong, window), "current");
        // Both colours could be right by their tokens and still look alike. The sum over the three
        // channels has to differ by more than 40, well above the tolerance of 3 in each.
        EXPECT_GT(std::abs(current.blue() - other.blue()) + std::abs(current.red() - other.red()) +
                      std::abs(current.green() - other.green()),
                  40);
        expectPaintNear(markOf(2), window, "no match");
    }
}

// Without times the bar stands just left of the text.
TEST_F(ParagraphTextRender, BarWithoutTimes) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ParagraphTextItem item;
        ParagraphRender render = paragraphRenderOf({"A bookmarked line"});
        render.scheme = scheme == ColorScheme::dark ? ParagraphRender::Scheme::dark
                                                    : ParagraphRender::Scheme::light;
        render.metrics = TranscriptMetrics::caption;
        // A gutter other than the usual one shows that the bar is placed from the gutter: 40 - 8 =
        // 32, and the sample at 33 is just inside it.
        render.metrics.gutter = 40;
        render.states[0].bookmarked = true;
        item.apply(render);
        const QImage image = paintedImage(item, 400, scheme);
        const int y = static_cast<int>(item.lineRects()[0].front().center().y());
        expectPaintNear(image.pixelColor(33, y), Tok::accent().color(scheme), "bar at gutter - 8");
        // This is where the bar stands when times are shown, so it must be empty here.
        expectPaintNear(image.pixelColor(3, y), Tok::win().color(scheme), "nothing at 2");
    }
}

// Where the caret stands: a column of accent 2 pt right of the partial's
// last glyph.
TEST_F(ParagraphTextRender, CaretAfterThePartial) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ParagraphTextItem item;
        ParagraphRender render;
        render.scheme = scheme == ColorScheme::dark ? ParagraphRender::Scheme::dark
                                                    : ParagraphRender::Scheme::light;
        // The partial is the whole text, so it starts at the gutter and its end is the end of the
        // text.
        render.partial = "and then";
        item.apply(render);
        const QImage image = paintedImage(item, 400, scheme);
        // A layout made apart from the item, with the same text and font, gives the place of the
        // last glyph's edge without asking the item for it.
        QTextLayout probe(item.text(), ParagraphFonts::text(15).font);
        probe.beginLayout();
        QTextLine line = probe.createLine();
        // Wide enough that the text can't wrap, so the first line holds all of it.
        line.setLineWidth(1000);
        probe.endLayout();
        // Position 8 is after the last of the eight characters, and the gutter of 62 turns it into
        // the item's own coordinates.
        const double end = 62 + line.cursorToX(8);
        // The top inset of 3 plus half of the 24 line height: the middle of the line.
        const int y = static_cast<int>(3 + 12);
        // Three samples on one row close the caret in from both sides: window colour at 1 past the
        // text, accent at 3 and window colour again at 5.
        expectPaintNear(image.pixelColor(static_cast<int>(end + 3), y), Tok::accent().color(scheme),
                        "caret");
        expectPaintNear(image.pixelColor(static_cast<int>(end + 1), y), Tok::win().color(scheme),
                        "gap");
        expectPaintNear(image.pixelColor(static_cast<int>(end + 5), y), Tok::win().color(scheme),
                        "past");
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
