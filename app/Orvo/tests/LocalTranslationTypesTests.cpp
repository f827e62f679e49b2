/*
 * Checks the small value types of local translation: the texts errors show, and how errors, items
 * and states compare and hash. Equality has to look at what a value carries and not only at its
 * kind or its text, because the sets here rely on it to drop duplicates.
 */
#include "Orvo/LocalTranslationTypes.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace Orvo;
using Error = LocalTranslationError;

TEST(LocalTranslationTypes, ErrorTextsAndEquality) {
    EXPECT_EQ(Error::failed(1).userDescription(), "Local translation process failed");
    EXPECT_EQ(Error::failed(-1).userDescription(), "Local translation process failed");
    EXPECT_EQ(Error::rejected("empty translation").userDescription(),
              "Local translation failed: empty translation");
    EXPECT_EQ(Error::rejected("").userDescription(), "Local translation failed: ");
    EXPECT_EQ(Error::missingConfiguration().userDescription(),
              "Local translation model is not configured");
    EXPECT_EQ(Error::invalidResponse().userDescription(),
              "Local translation returned an invalid response");

    // The first two share one user text and differ only in their code, so an equality built on the
    // text would fail here. The two rejections differ only in their reason.
    const std::vector<Error> distinct = {Error::failed(1),
                                         Error::failed(-1),
                                         Error::rejected(""),
                                         Error::rejected("x"),
                                         Error::missingConfiguration(),
                                         Error::invalidResponse()};
    // Compares all 36 ordered pairs, so each value is checked against itself and each unequal pair
    // in both directions.
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        for (std::size_t j = 0; j < distinct.size(); ++j) {
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;
        }
    }
    EXPECT_EQ(Error::failed(7), Error::failed(7));
    EXPECT_EQ(Error::rejected("x"), Error::rejected("x"));
}

TEST(LocalTranslationTypes, ItemsAndStates) {
    const LocalTranslationItem item{"hello", "en", "vi"};
    EXPECT_EQ(item, (LocalTranslationItem{"hello", "en", "vi"}));
    // Each of these differs from the item in exactly one value, so an equality that skipped one of
    // the three would be caught.
    for (const auto& other :
         {LocalTranslationItem{"hello!", "en", "vi"}, LocalTranslationItem{"hello", "vi", "vi"},
          LocalTranslationItem{"hello", "en", "en"}}) {
        EXPECT_NE(item, other);
    }
    // The item given twice counts once. The third entry swaps the two languages and must stay
    // separate, which leaves two.
    std::unordered_set<LocalTranslationItem> set{item, item, {"hello", "vi", "en"}};
    EXPECT_EQ(set.size(), 2u);

    EXPECT_NE(LocalTranslationState::notLoaded, LocalTranslationState::loading);
    // Five entries with ready given twice leave four, so the four states are distinct as set keys.
    std::unordered_set<LocalTranslationState> states{
        LocalTranslationState::notLoaded, LocalTranslationState::loading,
        LocalTranslationState::ready, LocalTranslationState::failed, LocalTranslationState::ready};
    EXPECT_EQ(states.size(), 4u);
}
