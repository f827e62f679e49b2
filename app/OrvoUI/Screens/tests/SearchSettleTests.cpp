/*
 * Checks when a search is counted: once its query and filters have stood unchanged for 1.5
 * seconds, SearchSettle reports its result count a single time. The tests call evaluate as the
 * screen would, move the executor's time by hand with advance, and read what the callback has
 * collected.
 */
#include "OrvoUI/Screens/Search/SearchSettle.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace OrvoUI::Model {
namespace {

struct SettleRig {
    OrvoRuntime::ManualMainExecutor executor;
    std::vector<std::int64_t> reported;
    // Declared last because it uses the two members above; it is also destroyed first, while both
    // still exist. The callback holds this, so a rig must stay where it was made.
    SearchSettle settle{executor, [this](std::int64_t count) { reported.push_back(count); }};
};

SearchFilters actionItemsOnly() {
    SearchFilters filters;
    filters.hasActionItems = true;
    return filters;
}

TEST(SearchSettle, TypingAWordCountsOnceAfterTheLastKeyWithItsResults) {
    SettleRig rig;
    rig.settle.evaluate("b", {}, 40);
    rig.executor.advance(0.2);
    rig.settle.evaluate("bu", {}, 9);
    rig.executor.advance(0.2);
    rig.settle.evaluate("bud", {}, 3);
    // Each key restarted the wait, so it runs from "bud" alone: 1.49 seconds fall just short and
    // the next 0.01 completes it. The counts 40 and 9 are dropped.
    rig.executor.advance(1.49);
    EXPECT_TRUE(rig.reported.empty());
    rig.executor.advance(0.01);
    EXPECT_EQ(rig.reported, (std::vector<std::int64_t>{3}));
    rig.executor.advance(10);
    EXPECT_EQ(rig.reported.size(), 1u);
}

TEST(SearchSettle, SameIdentityDoesNotRestartNorChangeTheCount) {
    SettleRig rig;
    rig.settle.evaluate("budget", {}, 3);
    rig.executor.advance(1.0);
    // New library data: the same search shows more results.
    rig.settle.evaluate("budget", {}, 8);
    // The wait still runs from the first call, 1.0 + 0.5 seconds, and reports the count given
    // then.
    rig.executor.advance(0.5);
    EXPECT_EQ(rig.reported, (std::vector<std::int64_t>{3}));
}

TEST(SearchSettle, BlankWithoutFiltersIsNeverCounted) {
    for (const char* query : {"", "  ", "\t"}) {
        SettleRig rig;
        rig.settle.evaluate(query, SearchFilters::none(), 0);
        rig.executor.advance(60);
        EXPECT_TRUE(rig.reported.empty()) << ::testing::Message() << "\"" << query << "\"";
    }
    // A line break is not blank.
    SettleRig rig;
    rig.settle.evaluate("\n", SearchFilters::none(), 0);
    rig.executor.advance(1.5);
    EXPECT_EQ(rig.reported.size(), 1u);
}

TEST(SearchSettle, AFilterAloneCountsAndAFilterChangeRestarts) {
    SettleRig rig;
    rig.settle.evaluate("", actionItemsOnly(), 4);
    rig.executor.advance(1.5);
    EXPECT_EQ(rig.reported, (std::vector<std::int64_t>{4}));
    rig.settle.evaluate("budget", {}, 2);
    rig.executor.advance(1.0);
    rig.settle.evaluate("budget", actionItemsOnly(), 1);
    rig.executor.advance(1.0);
    // Two seconds after "budget" first came, but only one after its filter changed, so nothing new
    // is reported yet.
    EXPECT_EQ(rig.reported.size(), 1u);
    rig.executor.advance(0.5);
    EXPECT_EQ(rig.reported, (std::vector<std::int64_t>{4, 1}));
}

TEST(SearchSettle, StoppingCancelsAndTheNextEvaluationStartsAfresh) {
    SettleRig rig;
    rig.settle.evaluate("budget", {}, 3);
    rig.executor.advance(1.4);
    rig.settle.stop();
    rig.executor.advance(5);
    EXPECT_TRUE(rig.reported.empty());
    // Coming back with the same query counts it anew.
    rig.settle.evaluate("budget", {}, 5);
    // The 1.4 seconds waited before stop do not carry over; the whole wait runs again.
    rig.executor.advance(1.5);
    EXPECT_EQ(rig.reported, (std::vector<std::int64_t>{5}));
}

TEST(SearchSettle, DestructionCancelsTheWait) {
    OrvoRuntime::ManualMainExecutor executor;
    std::vector<std::int64_t> reported;
    {
        SearchSettle settle(executor, [&](std::int64_t count) { reported.push_back(count); });
        settle.evaluate("budget", {}, 3);
        executor.advance(0.5);
    }
    // The executor and the vector outlive settle, so a wait left running would show up as a
    // reported count.
    executor.advance(5);
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace OrvoUI::Model
