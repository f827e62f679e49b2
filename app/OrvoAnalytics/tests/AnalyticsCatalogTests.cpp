/*
 * Checks that the analytics catalog and the typed events agree. everyEvent() builds samples of the
 * typed events with their optional parts absent and present; one test validates them all, and
 * another derives the declared and required keys from what they produce. The remaining tests pass
 * hand-written properties to validate() to pin its messages and their order, and probe the integer
 * range check directly.
 */
#include "OrvoAnalytics/AnalyticsCatalog.h"

#include <gtest/gtest.h>

#include <set>

namespace OrvoAnalytics {
namespace {

using Ev = AnalyticsEvent;
using Catalog = AnalyticsCatalog;
using Problems = std::vector<std::string>;

// Wraps around the case list, so any index is valid for an enumeration of any non-zero size.
template <class T>
T pick(std::size_t i) {
    const auto cases = allCases<T>();
    return cases[i % cases.size()];
}

// Every case, with every optional absent and then present, walking through
// the values of each enumeration.
std::vector<Ev> everyEvent() {
    std::vector<Ev> events;
    // With 23 steps, pick() reaches each value of an enumeration that has up to 23 cases; a longer
    // one needs a higher bound here. Shorter ones simply repeat.
    for (std::size_t i = 0; i < 23; ++i) {
        for (const bool present : {false, true}) {
            // The argument serves only to deduce T, and its value is ignored. opt(Ev::EndReason{})
            // is empty in the absent round and holds pick<Ev::EndReason>(i) in the present one.
            const auto opt = [present, i]<class T>(T) -> std::optional<T> {
                if (!present) return std::nullopt;
                return pick<T>(i);
            };
            events.push_back(Ev::AppLaunched{
                i % 2 == 0, present ? std::optional(i % 3 == 0) : std::nullopt,
                present ? std::optional(true) : std::nullopt, opt(Ev::LaunchKind{})});
            events.push_back(Ev::CrashDetected{pick<Ev::CrashType>(i)});
            events.push_back(Ev::OnboardingStepViewed{pick<Ev::OnboardingStep>(i)});
            events.push_back(Ev::OnboardingStepCompleted{pick<Ev::OnboardingStep>(i)});
            events.push_back(Ev::OnboardingStepSkipped{pick<Ev::OnboardingStep>(i)});
            // Here present also supplies a plain flag, so that both of its values occur;
            // RecordingStopped below uses the opposite value for the same purpose.
            events.push_back(
                Ev::RecordingStarted{pick<Ev::Sources>(i), present, opt(Ev::RecordingTrigger{})});
            events.push_back(Ev::RecordingStopped{pick<Ev::DurationBucket>(i), pick<Ev::Sources>(i),
                                                  !present, opt(Ev::EndReason{}),
                                                  opt(Ev::SpeakersBucket{})});
            events.push_back(Ev::CaptureCondition{pick<Ev::CaptureConditionKind>(i)});
            events.push_back(
                Ev::ModelDownloadFinished{pick<Ev::DownloadOutcome>(i), opt(Ev::DurationBucket{})});
            events.push_back(Ev::SummaryGenerated{pick<Ev::Template>(i), pick<Ev::LatencyBucket>(i),
                                                  pick<Ev::SummaryOutcome>(i),
                                                  opt(Ev::SummaryMode{})});
            events.push_back(Ev::AskUsed{pick<Ev::AskScope>(i), opt(Ev::AskOutcome{}),
                                         opt(Ev::LatencyBucket{})});
            events.push_back(Ev::SearchUsed{pick<Ev::CountBucket>(i), opt(Ev::SearchScope{})});
            events.push_back(
                Ev::ExportUsed{pick<Ev::ExportFormat>(i), opt(Ev::ExportDestination{})});
            // SettingsChanged is added four times, once for each kind of change built here, since
            // the values that are valid depend on the setting.
            events.push_back(Ev::SettingsChanged{
                {Ev::SettingChange::Toggle{pick<Ev::ToggleSetting>(i), present}}});
            events.push_back(Ev::SettingsChanged{{pick<Ev::UILanguage>(i)}});
            events.push_back(Ev::SettingsChanged{{pick<Ev::LiveSummaryInterval>(i)}});
            events.push_back(Ev::SettingsChanged{{pick<Ev::Template>(i)}});
            events.push_back(Ev::SignInCompleted{opt(Ev::SignInTrigger{})});
            events.push_back(
                Ev::SignInFailed{pick<Ev::SignInFailureReason>(i), opt(Ev::SignInTrigger{})});
            events.push_back(Ev::ErrorShown{pick<Ev::ErrorCode>(i), opt(Ev::ErrorSurface{})});
        }
    }
    return events;
}

TEST(AnalyticsCatalogTest, EveryTypedEventValidates) {
    std::set<std::string> seen;
    for (const auto& event : everyEvent()) {
        seen.emplace(event.name());
        EXPECT_EQ(Catalog::validate(event), Problems{}) << event.name();
    }
    // Each round adds 20 events, four of which share the settings_changed name, so 17 distinct
    // names remain. A new event has to be added to everyEvent() and to this count.
    EXPECT_EQ(seen.size(), 17u);
}

TEST(AnalyticsCatalogTest, MirrorsTheTypedEventsOneToOne) {
    const auto& events = Catalog::events();
    // An event added to the variant without a catalog entry fails here, before the entries are
    // compared by position.
    ASSERT_EQ(events.size(), std::variant_size_v<Ev::Case>);
    // Entries in case order; declared keys are what the fullest event of the
    // case yields, required keys what the emptiest yields.
    std::vector<std::string> order;
    // Keeps each name at its first appearance, which turns the repeated rounds into a single list
    // of names.
    for (const auto& event : everyEvent()) {
        const std::string name(event.name());
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
    // everyEvent() lists the cases in declaration order.
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].name, order[i]);

    // The first map collects the union of the keys seen for a name, the second their intersection.
    // An optional key such as the trigger of recording_started is missing from half of the events,
    // so it ends up in the union alone.
    std::map<std::string, std::set<std::string>> produced;
    std::map<std::string, std::set<std::string>> alwaysProduced;
    for (const auto& event : everyEvent()) {
        std::set<std::string> keys;
        for (const auto& [key, value] : event.properties()) keys.insert(key);
        const std::string name(event.name());
        produced[name].insert(keys.begin(), keys.end());
        // The first event of a name seeds the intersection with its own keys. Starting from an
        // empty set would keep it empty for good.
        auto [it, fresh] = alwaysProduced.emplace(name, keys);
        if (!fresh) {
            std::set<std::string> both;
            // std::set iterates in sorted order, as set_intersection requires. The result goes
            // into a separate set because the output must not overlap the inputs.
            std::set_intersection(it->second.begin(), it->second.end(), keys.begin(), keys.end(),
                                  std::inserter(both, both.begin()));
            it->second = both;
        }
    }
    for (const auto& event : events) {
        std::set<std::string> declared, required;
        for (const auto& property : event.properties) {
            declared.insert(property.key);
            if (property.required) required.insert(property.key);
        }
        // Comparing whole sets catches both directions: a key the catalog declares but no event
        // yields, and a key an event yields but the catalog lacks.
        EXPECT_EQ(declared, produced[event.name]) << event.name;
        EXPECT_EQ(required, alwaysProduced[event.name]) << event.name;
    }
}

TEST(AnalyticsCatalogTest, ReportsProblemsInOrder) {
    const auto en = [](const char* s) { return PropertyValue::enumValue(s); };
    const auto b = [](bool v) { return PropertyValue::boolean(v); };
    struct Case {
        const char* name;
        Properties properties;
        Problems problems;
    };
    // Problems are compared as whole lists, so order counts as well as content. In the
    // settings_changed rows the key decides which values are valid: "en" suits ui_language but not
    // launch_at_login. When the key is unknown, missing or mistyped, a value that is present is
    // reported too. Rows with an empty problem list show which properties may be left out.
    const std::vector<Case> cases = {
        {"", {{"x", b(true)}}, {"unknown_event "}},
        {"app_opened", {{"first_launch", b(true)}}, {"unknown_event app_opened"}},
        {"sign_in_completed", {}, {}},
        {"app_launched", {{"first_launch", b(true)}}, {}},
        {"app_launched", {}, {"missing_property first_launch"}},
        {"app_launched", {{"first_launch", en("true")}}, {"invalid_property first_launch"}},
        {"crash_detected", {{"type", b(true)}}, {"invalid_property type"}},
        {"crash_detected", {{"type", en("panic")}}, {"invalid_property type"}},
        {"crash_detected", {{"type", en("Crash")}}, {"invalid_property type"}},
        // Undeclared keys first, sorted, then the event's own order.
        {"recording_started",
         {{"zeta", b(true)}, {"alpha", en("x")}, {"ai_on", en("yes")}, {"trigger", en("voice")}},
         {"unknown_property alpha", "unknown_property zeta", "missing_property sources",
          "invalid_property ai_on", "invalid_property trigger"}},
        {"settings_changed", {{"key", en("ui_language")}, {"value", en("en")}}, {}},
        {"settings_changed", {{"key", en("ui_language")}, {"value", en("vi")}}, {}},
        {"settings_changed",
         {{"key", en("ui_language")}, {"value", en("on")}},
         {"invalid_property value"}},
        {"settings_changed", {{"key", en("launch_at_login")}, {"value", en("off")}}, {}},
        {"settings_changed",
         {{"key", en("launch_at_login")}, {"value", en("en")}},
         {"invalid_property value"}},
        {"settings_changed",
         {{"key", en("volume")}, {"value", en("on")}},
         {"invalid_property key", "invalid_property value"}},
        {"settings_changed",
         {{"value", en("on")}},
         {"missing_property key", "invalid_property value"}},
        {"settings_changed", {{"key", en("ui_language")}}, {"missing_property value"}},
        {"settings_changed",
         {{"key", b(true)}, {"value", en("on")}},
         {"invalid_property key", "invalid_property value"}},
        {"settings_changed",
         {{"key", en("ui_language")}, {"value", b(true)}},
         {"invalid_property value"}},
    };
    for (const auto& c : cases) {
        // Adds the event name to a failure message, since every row fails at the same line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Catalog::validate(c.name, c.properties), c.problems);
    }
}

}  // namespace
}  // namespace OrvoAnalytics

namespace OrvoAnalytics {
namespace {

TEST(AnalyticsCatalogTest, IntegerKindsAcceptTheirClosedRange) {
    // Both ends belong to the range: -2 and 5 are accepted, while -3 and 6, one step outside, are
    // not.
    const AnalyticsCatalog::Kind kind = AnalyticsCatalog::Integer{-2, 5};
    const Properties none;
    for (const std::int64_t v : {-2, 0, 5}) {
        EXPECT_TRUE(AnalyticsCatalog::accepts(kind, PropertyValue::integer(v), none)) << v;
    }
    for (const std::int64_t v : {-3, 6}) {
        EXPECT_FALSE(AnalyticsCatalog::accepts(kind, PropertyValue::integer(v), none)) << v;
    }
    // Values of another type are not converted: the text "1" and the flag true are refused
    // although 1 lies within the range.
    EXPECT_FALSE(AnalyticsCatalog::accepts(kind, PropertyValue::enumValue("1"), none));
    EXPECT_FALSE(AnalyticsCatalog::accepts(kind, PropertyValue::boolean(true), none));
}

}  // namespace
}  // namespace OrvoAnalytics
