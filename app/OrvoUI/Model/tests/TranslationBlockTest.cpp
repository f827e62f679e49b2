// A paragraph's translation state summed up: content, shown text, overall
// status, width and the screen reader's elements.

#include "OrvoUI/Model/TranslationBlock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using Status = LineTranslationStatus;
using Line = TranslationBlock::Line;

namespace {

// Carries both a text and the done status, so it adds to the shown text and can be read out with
// its own words.
Line doneLine(std::string id, std::string text) {
    return {std::move(id), std::move(text), Status::done};
}
// Has a status but no text. The tests use it for pending and failed lines, which must then be
// described by their status.
Line statusLine(std::string id, Status status) {
    return {std::move(id), std::nullopt, status};
}
// Has neither text nor status. Such a line gives a block no content, yet it does not hold back a
// done status either, as the "all done" row of the status table shows.
Line plainLine(std::string id) {
    return {std::move(id), std::nullopt, std::nullopt};
}

// The two flags concern the refinement of the whole paragraph, not its lines. By default there is
// no refined text, none is under way and none has failed.
ParagraphTranslationState blockState(std::vector<Line> lines,
                                     std::optional<std::string> refined = {}, bool refining = false,
                                     bool failed = false) {
    return {std::move(lines), std::move(refined), refining, failed, "vi"};
}

}  // namespace

// A single line status is enough for content, and so is either refinement flag when the lines have
// no status.
TEST(TranslationBlock, AStateWithoutStatusesOrRefinementHasNoContent) {
    EXPECT_FALSE(blockState({plainLine("a"), plainLine("b")}).hasContent());
    EXPECT_FALSE(blockState({}).hasContent());
    EXPECT_TRUE(blockState({plainLine("a"), statusLine("b", Status::pending)}).hasContent());
    EXPECT_TRUE(blockState({plainLine("a")}, std::nullopt, true).hasContent());
    EXPECT_TRUE(blockState({plainLine("a")}, std::nullopt, false, true).hasContent());
}

TEST(TranslationBlock, ShownTextJoinsTheDoneLinesAndIsNotAllShownWhileOneIsPending) {
    // The pending line is skipped before joining, so one space separates the two done texts. A
    // known line without text and an unknown id both answer nullopt.
    const auto s = blockState(
        {doneLine("a", "Xin chào"), statusLine("b", Status::pending), doneLine("c", "thế giới")});
    EXPECT_EQ(TranslationBlock::shownText(s), "Xin chào thế giới");
    EXPECT_FALSE(TranslationBlock::allShown(s));
    EXPECT_EQ(s.text("a"), "Xin chào");
    EXPECT_EQ(s.text("b"), std::nullopt);
    EXPECT_EQ(s.text("z"), std::nullopt);
}

// The optional holds a value here, but an empty one. Its presence suppresses failure, both from a
// line and from the flag, while its emptiness keeps the status from becoming refined, so done is
// what remains.
TEST(TranslationBlock, AnEmptyRefinedTextCountsAsAbsentExceptThatItIsNotFailed) {
    const auto s = blockState({plainLine("a"), statusLine("b", Status::failed)}, std::string{});
    EXPECT_EQ(TranslationBlock::shownText(s), "");
    EXPECT_FALSE(TranslationBlock::allShown(s));
    EXPECT_TRUE(s.hasContent());  // through the failed line, not the refined text
    EXPECT_FALSE(blockState({plainLine("a")}, std::string{}).hasContent());
    EXPECT_FALSE(TranslationBlock::failed(s));
    EXPECT_EQ(TranslationBlock::status(s), Status::done);
    EXPECT_EQ(TranslationBlock::status(blockState({plainLine("a")}, std::string{}, false, true)),
              Status::done);
}

// Pending is decided before failed: while one line can still arrive, the failure of another is not
// reported for the block.
TEST(TranslationBlock, AFailedAndAPendingLineArePendingNotFailed) {
    const auto s = blockState({statusLine("a", Status::failed), statusLine("b", Status::pending)});
    EXPECT_TRUE(TranslationBlock::pending(s));
    EXPECT_FALSE(TranslationBlock::failed(s));
    EXPECT_EQ(TranslationBlock::status(s), Status::pending);
}

TEST(TranslationBlock, StatusTable) {
    struct Case {
        const char* name;
        ParagraphTranslationState state;
        Status status;
        bool allShown;
    };
    // Precedence runs from refined text through pending to failed, with done as the remainder. A
    // running or failed refinement outweighs lines that are done, so allShown is false there
    // although "x" is present.
    const std::vector<Case> cases = {
        {"all done", blockState({doneLine("a", "x"), plainLine("b")}), Status::done, true},
        {"no lines", blockState({}), Status::done, true},
        {"refined wins over pending", blockState({statusLine("a", Status::pending)}, "r", true),
         Status::refined, true},
        {"refining", blockState({doneLine("a", "x")}, std::nullopt, true), Status::pending, false},
        {"pending line", blockState({statusLine("a", Status::pending)}), Status::pending, false},
        {"failed line", blockState({doneLine("a", "x"), statusLine("b", Status::failed)}),
         Status::failed, false},
        {"failed refinement", blockState({doneLine("a", "x")}, std::nullopt, false, true),
         Status::failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TranslationBlock::status(c.state), c.status);
        EXPECT_EQ(TranslationBlock::allShown(c.state), c.allShown);
    }
}

TEST(TranslationBlock, BelowIsLimitedToTheInsetAndSevenHundredBesideIsNot) {
    // With an inset of 40 the limit is 40 + 700 = 740. Beside returns no limit at all, whatever
    // the inset.
    EXPECT_EQ(TranslationBlock::maxWidth(TranslationBlock::Placement::below, 40), 740.0);
    EXPECT_EQ(TranslationBlock::maxWidth(TranslationBlock::Placement::beside, 40), std::nullopt);
}

TEST(TranslationBlock, AccessibleElementsNameTheParagraphThenEachLineOrTheRefinedText) {
    using E = TranslationBlock::AccessibleElement;
    const auto lines =
        blockState({doneLine("a", "x"), plainLine("b"), statusLine("c", Status::failed),
                    statusLine("d", Status::pending)});
    // Four lines give three line elements, because "b" has no status to speak of. The paragraph
    // reads the joined text "x" but reports pending, since "d" outranks the failed "c".
    EXPECT_EQ(
        TranslationBlock::accessibleElements("a", lines),
        (std::vector<E>{{"transcript.paragraphTranslation.a", "x", Status::pending},
                        {"transcript.lineTranslation.a", "x", Status::done},
                        {"transcript.lineTranslation.c", "Translation failed", Status::failed},
                        {"transcript.lineTranslation.d", "Translating", Status::pending}}));
    // Refined text replaces the line's own text as well, so both elements read "whole" and not
    // "x".
    EXPECT_EQ(TranslationBlock::accessibleElements("a", blockState({doneLine("a", "x")}, "whole")),
              (std::vector<E>{{"transcript.paragraphTranslation.a", "whole", Status::refined},
                              {"transcript.lineTranslation.a", "whole", Status::refined}}));
    // With no text to show, the paragraph element falls back to the words for its status.
    EXPECT_EQ(
        TranslationBlock::accessibleElements("a", blockState({statusLine("a", Status::failed)}))
            .front(),
        (E{"transcript.paragraphTranslation.a", "Translation failed", Status::failed}));
    EXPECT_EQ(TranslationBlock::statusWord(Status::refined), "Refined");
    EXPECT_EQ(TranslationBlock::statusWord(Status::failed), "Failed");
}
