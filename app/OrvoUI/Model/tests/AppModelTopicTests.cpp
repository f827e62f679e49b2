/*
 * Checks the value type that carries topics of separate area enums as one AppModelTopic. An area's
 * enum value converts to it directly, and comparison takes the area into account as well as the
 * number. No model is built; the tests work on topic values and the full list alone.
 */
#include "OrvoUI/Model/Areas/AppModelLibraryTopic.h"
#include "OrvoUI/Model/Areas/AppModelNavigationTopic.h"
#include "OrvoUI/Model/Areas/AppModelToastsTopic.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace OrvoUI::Model {
namespace {

TEST(AppModelTopic, AreasThatNumberTheirTopicsAlikeAreToldApart) {
    // The first topic of every area has the same number.
    const AppModelTopic screen = AppModelNavigationTopic::screen;
    const AppModelTopic pending = AppModelLibraryTopic::pendingMeetingDeletions;
    const AppModelTopic toast = AppModelToastsTopic::toast;
    EXPECT_NE(screen, pending);
    EXPECT_NE(pending, toast);
    EXPECT_EQ(screen, AppModelNavigationTopic::screen);
    EXPECT_EQ(screen.as<AppModelNavigationTopic>(), AppModelNavigationTopic::screen);
    // Asking for another area gives no value, even where the number would fit that area's enum.
    EXPECT_EQ(screen.as<AppModelLibraryTopic>(), std::nullopt);
    EXPECT_TRUE(pending.oneOf({screen, AppModelLibraryTopic::pendingMeetingDeletions}));
    EXPECT_FALSE(pending.oneOf({screen, toast, AppModelLibraryTopic::libraryFolder}));
    EXPECT_EQ(rawValue(pending), "pendingMeetingDeletions");
}

TEST(AppModelTopic, EveryTopicIsListedOnceUnderItsOwnName) {
    std::set<AppModelTopic> topics;
    std::set<std::string> names;
    std::set<AppModelTopicArea> areas;
    for (AppModelTopic topic : allAppModelTopics()) {
        areas.insert(topic.area());
        // insert reports false for a value already in the set, so a topic listed twice fails here.
        // Names are checked apart from topics, because two areas could use the same name for
        // different topics.
        EXPECT_TRUE(topics.insert(topic).second) << rawValue(topic);
        EXPECT_TRUE(names.insert(std::string(rawValue(topic))).second) << rawValue(topic);
    }
    EXPECT_TRUE(names.contains("screen"));
    EXPECT_TRUE(names.contains("newMeetingsAIOn"));
    EXPECT_TRUE(names.contains("summaryTranslationBusy"));
    // The model's own fields and its twenty areas.
    EXPECT_EQ(areas.size(), 21u);
}

}  // namespace
}  // namespace OrvoUI::Model
