// The names and the list of the model's topics, over every area's table.

#include "OrvoUI/Model/Areas/AppModelTopic.h"

#include "OrvoUI/Model/Areas/AppModelAIAccessTopic.h"
#include "OrvoUI/Model/Areas/AppModelAnalyticsTopic.h"
#include "OrvoUI/Model/Areas/AppModelAskTopic.h"
#include "OrvoUI/Model/Areas/AppModelContextTopic.h"
#include "OrvoUI/Model/Areas/AppModelHousekeepingTopic.h"
#include "OrvoUI/Model/Areas/AppModelLayoutTopic.h"
#include "OrvoUI/Model/Areas/AppModelLibraryTopic.h"
#include "OrvoUI/Model/Areas/AppModelModelSetupTopic.h"
#include "OrvoUI/Model/Areas/AppModelNavigationTopic.h"
#include "OrvoUI/Model/Areas/AppModelOnboardingTopic.h"
#include "OrvoUI/Model/Areas/AppModelPlaybackTopic.h"
#include "OrvoUI/Model/Areas/AppModelRecordingTopic.h"
#include "OrvoUI/Model/Areas/AppModelServiceTopic.h"
#include "OrvoUI/Model/Areas/AppModelSettingsTopic.h"
#include "OrvoUI/Model/Areas/AppModelSpeakersTopic.h"
#include "OrvoUI/Model/Areas/AppModelSummariesTopic.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslationTopic.h"
#include "OrvoUI/Model/Areas/AppModelToastsTopic.h"
#include "OrvoUI/Model/Areas/AppModelTranslationTopic.h"
#include "OrvoUI/Model/Areas/AppModelWorkspacesTopic.h"

#include <cstdlib>

namespace OrvoUI::Model {

namespace {

// Maps a tagged topic to the name its area's table gives it, and lists the model's topics. Naming
// switches on the area tag, turns the stored number back into that area's enum and asks the enum's
// own rawValue. The list runs the other way, walking each area's enum and tagging its values on
// the way into one vector. Both name the areas one by one, so a new area needs a case in the
// switch and an add call in the list.
template <class Topic>
std::string_view named(AppModelTopic topic) {
    // The optional is dereferenced unchecked, so Topic must be the enum that owns the topic's
    // area; the switch in rawValue picks it to match. A topic tagged toasts with value 1 comes
    // back as toastCountdown and yields "toastCountdown".
    return rawValue(*topic.as<Topic>());
}

}  // namespace

std::string_view rawValue(AppModelTopic topic) {
    // There is no default, so a compiler that checks switches over enums can point out an area
    // added without a case.
    switch (topic.area()) {
        case AppModelTopicArea::own:
            return named<AppModelOwnTopic>(topic);
        case AppModelTopicArea::aiAccess:
            return named<AppModelAIAccessTopic>(topic);
        case AppModelTopicArea::analytics:
            return named<AppModelAnalyticsTopic>(topic);
        case AppModelTopicArea::ask:
            return named<AppModelAskTopic>(topic);
        case AppModelTopicArea::context:
            return named<AppModelContextTopic>(topic);
        case AppModelTopicArea::housekeeping:
            return named<AppModelHousekeepingTopic>(topic);
        case AppModelTopicArea::layout:
            return named<AppModelLayoutTopic>(topic);
        case AppModelTopicArea::library:
            return named<AppModelLibraryTopic>(topic);
        case AppModelTopicArea::modelSetup:
            return named<AppModelModelSetupTopic>(topic);
        case AppModelTopicArea::navigation:
            return named<AppModelNavigationTopic>(topic);
        case AppModelTopicArea::onboarding:
            return named<AppModelOnboardingTopic>(topic);
        case AppModelTopicArea::playback:
            return named<AppModelPlaybackTopic>(topic);
        case AppModelTopicArea::recording:
            return named<AppModelRecordingTopic>(topic);
        case AppModelTopicArea::service:
            return named<AppModelServiceTopic>(topic);
        case AppModelTopicArea::settings:
            return named<AppModelSettingsTopic>(topic);
        case AppModelTopicArea::speakers:
            return named<AppModelSpeakersTopic>(topic);
        case AppModelTopicArea::summaries:
            return named<AppModelSummariesTopic>(topic);
        case AppModelTopicArea::summaryTranslation:
            return named<AppModelSummaryTranslationTopic>(topic);
        case AppModelTopicArea::toasts:
            return named<AppModelToastsTopic>(topic);
        case AppModelTopicArea::translation:
            return named<AppModelTranslationTopic>(topic);
        case AppModelTopicArea::workspaces:
            return named<AppModelWorkspacesTopic>(topic);
    }
    // Reached only when the tag holds none of the listed areas. Stopping here avoids running off
    // the end of a function that must return a value.
    std::abort();
}

// The list is built on the first call and kept for the rest of the program, so callers share one
// vector and may hold the reference.
const std::vector<AppModelTopic>& allAppModelTopics() {
    static const std::vector<AppModelTopic> all = [] {
        std::vector<AppModelTopic> topics;
        // The argument serves only to deduce Topic; its value is not read. push_back converts each
        // case implicitly, and that conversion adds the area tag.
        auto add = [&topics]<class Topic>(Topic) {
            for (Topic topic : allCases<Topic>()) topics.push_back(topic);
        };
        // The calls follow the order of AppModelTopicArea, which gives the area by area order the
        // header promises. An area missing here could still be named by rawValue but would be
        // absent from the list.
        add(AppModelOwnTopic{});
        add(AppModelAIAccessTopic{});
        add(AppModelAnalyticsTopic{});
        add(AppModelAskTopic{});
        add(AppModelContextTopic{});
        add(AppModelHousekeepingTopic{});
        add(AppModelLayoutTopic{});
        add(AppModelLibraryTopic{});
        add(AppModelModelSetupTopic{});
        add(AppModelNavigationTopic{});
        add(AppModelOnboardingTopic{});
        add(AppModelPlaybackTopic{});
        add(AppModelRecordingTopic{});
        add(AppModelServiceTopic{});
        add(AppModelSettingsTopic{});
        add(AppModelSpeakersTopic{});
        add(AppModelSummariesTopic{});
        add(AppModelSummaryTranslationTopic{});
        add(AppModelToastsTopic{});
        add(AppModelTranslationTopic{});
        add(AppModelWorkspacesTopic{});
        return topics;
    }();
    return all;
}

}  // namespace OrvoUI::Model
