// The editor view's rules: when and where the selection toolbar stands, the
// shelf's width and columns, and the formatting controls' help texts.

#include "OrvoUI/Screens/Summary/SummaryEditorRules.h"

#include <gtest/gtest.h>

namespace OrvoUI::Screens {
namespace {

// The expected centres fit a toolbar 304 wide, or 104 when locked, whose left edge is 12 left of
// the anchor: 200 - 12 + 152 = 340. Vertically the centre is 28 above the anchor, 150 - 28 = 122,
// but not less than 30.
TEST(SummaryEditorRules, TheToolbarCentreFollowsTheAnchorInsideTheSpace) {
    struct Case {
        const char* name;
        QPointF anchor;
        double width, height;
        bool locked;
        QPointF centre;
    };
    // Clamping keeps the toolbar inside the space: 800 - 152 = 648 when editing, 800 - 52 = 748
    // when locked. If the space is narrower than the toolbar the left limit wins, so a width of
    // 280 gives 152 and not 128.
    const Case cases[] = {
        {"in the middle: 12 left of the anchor", {200, 150}, 800, 600, false, {340, 122}},
        {"near the right edge, editing", {780, 150}, 800, 600, false, {648, 122}},
        {"near the right edge, viewing", {780, 150}, 800, 600, true, {748, 122}},
        {"narrower than the toolbar", {100, 150}, 280, 600, false, {152, 122}},
        {"at the left edge", {0, 150}, 800, 600, false, {152, 122}},
        {"viewing at the left edge", {0, 150}, 800, 600, true, {52, 122}},
        {"on the first line", {200, 10}, 800, 600, false, {340, 30}},
        {"near the bottom", {200, 587}, 800, 600, false, {340, 559}},
        {"in a space too low for it", {200, 40}, 800, 40, false, {340, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectionToolbarCentre(c.anchor, c.width, c.height, c.locked), c.centre);
    }
}

TEST(SummaryEditorRules, TheToolbarStandsByTheFirstSelectedCharacterThatShows) {
    struct Case {
        const char* name;
        QString text;
        int begin, end;
        int anchor;
    };
    // U+2029 ends a paragraph in the editor's document, U+2028 a line.
    const Case cases[] = {
        {"a word", QStringLiteral("Risks\u2029The sync"), 6, 9, 6},
        {"from the end of a heading", QStringLiteral("Risks\u2029The sync"), 5, 9, 6},
        {"past blank paragraphs", QStringLiteral("a\u2029\u2029 \u2029b"), 1, 6, 5},
        {"from the end of a line", QStringLiteral("a\u2028\tb"), 1, 4, 3},
        {"a wrapped line's closing space", QStringLiteral("one two"), 3, 7, 4},
        {"nothing but line ends", QStringLiteral("a\u2029\u2029b"), 1, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule reads characters by position through a callback, so a plain string can stand in
        // for the editor's document.
        EXPECT_EQ(selectionToolbarAnchor(c.begin, c.end, [&](int at) { return c.text.at(at); }),
                  c.anchor);
    }
}

TEST(SummaryEditorRules, TheToolbarShowsForAVisibleSelectionUnlessTheShelfOrTheLockHidesIt) {
    struct Case {
        const char* name;
        SelectionToolbarInputs inputs;
        bool shows;
    };
    // Each hidden row fails for one reason only, with the other inputs left favourable. The last
    // flag matters only when the fourth is set: the first row shows without it, while the two
    // viewing rows differ in nothing else.
    const Case cases[] = {
        {"a selection in view", {3, true, false, false, false}, true},
        {"a caret", {0, true, false, false, true}, false},
        {"scrolled away or near the bottom", {3, false, false, false, true}, false},
        {"the shelf open", {3, true, true, false, true}, false},
        {"viewing without assistance", {3, true, false, true, false}, false},
        {"viewing with assistance", {3, true, false, true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(showsSelectionToolbar(c.inputs), c.shows);
    }
}

TEST(SummaryEditorRules, TheShelfIsKeptBetween260And510WithFourColumnsFrom420) {
    // The shelf takes the space less 24 within its limits: 400 gives 376, 200 would give 176 and
    // is raised to 260, and 534 gives exactly 510.
    const std::pair<double, double> widths[] = {{200, 260}, {400, 376}, {600, 510}, {534, 510}};
    for (const auto& [space, shelf] : widths) {
        SCOPED_TRACE(space);
        EXPECT_EQ(formattingShelfWidth(space), shelf);
    }
    EXPECT_EQ(formattingShelfColumns(formattingShelfWidth(200)), 2);
    EXPECT_EQ(formattingShelfColumns(formattingShelfWidth(400)), 2);
    EXPECT_EQ(formattingShelfColumns(formattingShelfWidth(600)), 4);
    EXPECT_EQ(formattingShelfColumns(419), 2);
    // The width is not rounded before the comparison, so 419.9 still gets two columns.
    EXPECT_EQ(formattingShelfColumns(419.9), 2);
    EXPECT_EQ(formattingShelfColumns(420), 4);
}

TEST(SummaryEditorRules, HelpTextsNameTheCommandTablesKeys) {
    const QList<SummaryInlineFormatFace> formats = SummaryEditorRules::inlineFormatList();
    ASSERT_EQ(formats.size(), 4);
    const QString helps[] = {QStringLiteral("Bold (Ctrl+B)"), QStringLiteral("Italic (Ctrl+I)"),
                             QStringLiteral("Strikethrough (Ctrl+Shift+X)"),
                             QStringLiteral("Inline code")};
    // A format without a key, such as inline code, has its bare name with no parentheses.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(formats[i].help, helps[i]);
    EXPECT_EQ(SummaryEditorRules::shelfHint(), QStringLiteral("Ctrl+B / I"));
}

TEST(SummaryEditorRules, StyleTitlesFollowTheBlockStylesOrder) {
    const QList<SummaryBlockStyleFace> styles = SummaryEditorRules::blockStyleList();
    ASSERT_EQ(styles.size(), 8);
    const char* titles[] = {"Paragraph",     "Title",         "Section", "Subheading",
                            "Bulleted list", "Numbered list", "Quote",   "Code block"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(styles[i].title, QLatin1String(titles[i]));
        // Looks the title up again by the list's own style identifier, so the list and the lookup
        // must agree.
        EXPECT_EQ(SummaryEditorRules::styleTitle(styles[i].style), QLatin1String(titles[i]));
    }
    // An unknown style gives an empty title instead of falling back to another style's.
    EXPECT_EQ(SummaryEditorRules::styleTitle(QStringLiteral("heading4")), QString());
}

}  // namespace
}  // namespace OrvoUI::Screens
