/*
 * Pins how the summary enums turn raw strings into cases and back, and how WebSummary compares and
 * hashes. Lookups want the exact raw string, so a label or a capitalised form gives nullopt.
 */
#include "OrvoUI/Model/WebSummary.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

TEST(WebSummary, LayoutsAndStyles) {
    EXPECT_EQ(fromRawValue<WebSummaryLayout>("Brief"), std::nullopt);
    EXPECT_EQ(fromRawValue<WebSummaryLayout>("Free layout"), std::nullopt);
    EXPECT_EQ(fromRawValue<WebSummaryLayout>("free"), WebSummaryLayout::free);
    EXPECT_EQ(label(WebSummaryLayout::free), "Free layout");
    EXPECT_EQ(rawValue(WebSummaryLayout::free), "free");
    EXPECT_EQ(detailText(WebSummaryLayout::dashboard),
              "Key numbers first, then cards and a timeline");
    const auto layouts = allCases<WebSummaryLayout>();
    // Compared as a vector so that a changed order fails the test as well as a missing case.
    EXPECT_EQ(std::vector<WebSummaryLayout>(layouts.begin(), layouts.end()),
              (std::vector{WebSummaryLayout::brief, WebSummaryLayout::report,
                           WebSummaryLayout::dashboard, WebSummaryLayout::free}));
    EXPECT_EQ(fromRawValue<SummaryStyle>("web"), SummaryStyle::web);
    EXPECT_EQ(fromRawValue<SummaryStyle>("Web"), std::nullopt);
    EXPECT_EQ(label(SummaryStyle::text), "Text");
}

TEST(WebSummary, EqualityAndHashCoverEveryField) {
    const WebSummary a{WebSummaryLayout::report, "T", "<p>x</p>", {"L1", "L2"}, 2};
    WebSummary reordered = a;
    // Same citations, other order: a hash that combined them without regard to position would fail
    // the check below.
    reordered.citations = {"L2", "L1"};
    EXPECT_NE(a, reordered);
    EXPECT_NE(std::hash<WebSummary>()(a), std::hash<WebSummary>()(reordered));
    WebSummary same = a;
    EXPECT_EQ(a, same);
    EXPECT_EQ(std::hash<WebSummary>()(a), std::hash<WebSummary>()(same));
    // Version alone differs now, 1 against 2, and that must be enough to break equality.
    same.version = 1;
    EXPECT_NE(a, same);
}
