#pragma once
// What the application model's `changed` carries: one topic of one area.
// Each area names its own topics (AppModel<Area>Topic.h), so that a view or
// a bridge area that follows one area needs only that area's topics; the
// announcement carries them as one small tagged value, made from any area's
// topic and compared with it, so that one signal and one watch serve them
// all. The fields the model keeps itself have their topics here.

#include "OrvoUI/Model/RawValues.h"

#include <compare>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// The owner of a topic: the model itself or one of its areas.
enum class AppModelTopicArea : std::uint8_t {
    own,
    aiAccess,
    analytics,
    ask,
    context,
    housekeeping,
    layout,
    library,
    modelSetup,
    navigation,
    onboarding,
    playback,
    recording,
    service,
    settings,
    speakers,
    summaries,
    summaryTranslation,
    toasts,
    translation,
    workspaces,
};

// Specialised beside each area's topics with the area that owns them.
template <class Topic>
struct AppModelTopicOf;

template <class Topic>
concept AppModelAreaTopic = requires {
    { AppModelTopicOf<Topic>::area } -> std::convertible_to<AppModelTopicArea>;
};

class AppModelTopic {
  public:
    // Implicit: every area's topic is one of the model's.
    template <AppModelAreaTopic Topic>
    constexpr AppModelTopic(Topic topic)
        : area_(AppModelTopicOf<Topic>::area), value_(static_cast<std::uint16_t>(topic)) {}

    constexpr AppModelTopicArea area() const { return area_; }

    // The area's own topic, or none when another area owns this one.
    template <AppModelAreaTopic Topic>
    constexpr std::optional<Topic> as() const {
        if (area_ != AppModelTopicOf<Topic>::area) return std::nullopt;
        return static_cast<Topic>(value_);
    }

    // Whether it is one of `topics`: where a switch over one area's topics
    // would serve for one area.
    constexpr bool oneOf(std::initializer_list<AppModelTopic> topics) const {
        for (AppModelTopic topic : topics)
            if (topic == *this) return true;
        return false;
    }

    friend constexpr bool operator==(AppModelTopic, AppModelTopic) = default;
    friend constexpr auto operator<=>(AppModelTopic, AppModelTopic) = default;

  private:
    AppModelTopicArea area_;
    std::uint16_t value_;
};

// The topics of the fields the model keeps itself (AppModel.h).
enum class AppModelOwnTopic {
    newMeetingsAIOn,
    isFinishing,
    searchFilters,
    modelResidency,
    modelThreads,
};

template <>
struct AppModelTopicOf<AppModelOwnTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::own;
};

constexpr auto rawValueTable(AppModelOwnTopic) {
    using T = AppModelOwnTopic;
    return platform::rawValues<T>({
        {T::newMeetingsAIOn, "newMeetingsAIOn"},
        {T::isFinishing, "isFinishing"},
        {T::searchFilters, "searchFilters"},
        {T::modelResidency, "modelResidency"},
        {T::modelThreads, "modelThreads"},
    });
}

// The topic's name, as its area's table gives it; names are unique across
// the areas.
std::string_view rawValue(AppModelTopic topic);
// Every topic of the model, area by area, each area's in its own order.
const std::vector<AppModelTopic>& allAppModelTopics();

}  // namespace OrvoUI::Model
