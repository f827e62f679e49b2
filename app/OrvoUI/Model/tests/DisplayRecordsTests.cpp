/*
 * Checks that display records compare by their full content, so that a change in one field makes
 * two records unequal, and that icons convert to and from their text codes. Records are mostly
 * copied, changed in one field and compared with the original.
 */
#include "OrvoUI/Model/Banner.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/Services/Answer.h"
#include "OrvoUI/Model/SummaryTemplate.h"
#include "OrvoUI/Model/TimelineSegment.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

// Optional fields tell absent from present-but-empty; the screens rely on it
// (a banner with an empty action label still draws a button).
TEST(DisplayRecords, AbsentDiffersFromEmpty) {
    const Banner plain{Icon::info, "Offline", "AI needs a connection", std::nullopt,
                       Banner::Tone::warn};
    Banner withAction = plain;
    withAction.action = "";
    EXPECT_NE(plain, withAction);

    const SearchHit hit{"before ", "hit", " after", "00:01", "Standup", "m1", "l1"};
    SearchHit other = hit;
    other.actionItemID = "a1";
    EXPECT_NE(hit, other);

    const SearchResultGroup lines{Icon::article, "Transcript", "1", {hit}};
    SearchResultGroup sameTitle = lines;
    sameTitle.hits.push_back(other);
    // The id stays the same when hits are added, while equality sees the difference; a group can
    // thus keep its identity as its results change.
    EXPECT_EQ(lines.id(), sameTitle.id());
    EXPECT_NE(lines, sameTitle);

    EXPECT_NE((TimelineSegment{"s1", 0, 0.5}), (TimelineSegment{"s1", 0, 0.6}));

    const Answer answer{"When?",      "Friday", {Citation("l2", "00:05", "m1")}, false,
                        std::nullopt, false,    Answer::SuggestionState::open};
    Answer suggested = answer;
    suggested.suggestion = "";
    EXPECT_NE(answer, suggested);

    EXPECT_EQ(fromRawValue<Icon>("delete"), Icon::delete_);
    EXPECT_EQ(fromRawValue<Icon>("Delete"), std::nullopt);
    EXPECT_EQ(fromRawValue<Icon>("extension"), Icon::extensionIcon);
    EXPECT_EQ(rawValue(Icon::recordDot), "radio_button_checked");
    EXPECT_EQ(allCases<Icon>().size(), 142u);
    // The round trip would fail if two icons shared a code, since one code can lead back to one
    // icon only.
    for (Icon icon : allCases<Icon>()) EXPECT_EQ(fromRawValue<Icon>(rawValue(icon)), icon);
    EXPECT_EQ(SummaryTemplate{}.icon, Icon::notes);
}

}  // namespace
}  // namespace OrvoUI::Model
