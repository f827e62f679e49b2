/*
 * Turns an event into what gets reported: a fixed name picked by the variant's index, and keyed
 * properties filled in by visiting the active case. Raw seconds, counts and template names are
 * first reduced to enumerators by the static functions here; properties() later writes those
 * enumerators as their table texts. The key and value of a settings change are both derived from
 * one stored variant, so they always describe the same setting. JSON conversion works on single
 * property values, and the hash is computed from the same properties that are reported.
 */
#include "OrvoAnalytics/AnalyticsEvent.h"

#include "Text/Text.h"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace OrvoAnalytics {
namespace {

using Event = AnalyticsEvent;

// Names in case order of Event::Case.
constexpr std::array<std::string_view, std::variant_size_v<Event::Case>> eventNames{
    "app_launched",
    "crash_detected",
    "onboarding_step_viewed",
    "onboarding_step_completed",
    "onboarding_step_skipped",
    "recording_started",
    "recording_stopped",
    "capture_condition",
    "model_download_finished",
    "summary_generated",
    "ask_used",
    "search_used",
    "export_used",
    "settings_changed",
    "sign_in_completed",
    "sign_in_failed",
    "error_shown",
};

// Collects the properties of one event. The overload follows from the field's type, so
// properties() can pass a flag, an enum or an optional of either with the same call.
struct PropertyBuilder {
    Properties properties;

    // Stores the enumerator's table text, not its number, as an owned string.
    template <platform::RawValueEnum T>
    void add(const char* key, T value) {
        properties.emplace(key, PropertyValue::enumValue(std::string(rawValue(value))));
    }
    // Integers and pointers convert to bool implicitly, so pass a real flag here; a count would be
    // recorded as true or false.
    void add(const char* key, bool value) {
        properties.emplace(key, PropertyValue::boolean(value));
    }
    template <class T>
    void add(const char* key, const std::optional<T>& value) {
        // Forwards to the overload for the contained type. An empty optional adds nothing, which
        // keeps "not known" distinct from false.
        if (value) add(key, *value);
    }
};

}  // namespace

// Settings

Event::SettingKey Event::SettingChange::key() const {
    // There is no catch-all overload, so a new payload type in the variant does not compile until
    // it is given a key here.
    struct Visitor {
        SettingKey operator()(const Toggle& toggle) const {
            // Every switch is declared as the key of its name.
            return static_cast<SettingKey>(toggle.setting);
        }
        SettingKey operator()(UILanguage) const { return SettingKey::uiLanguage; }
        SettingKey operator()(LiveSummaryInterval) const { return SettingKey::liveSummaryInterval; }
        SettingKey operator()(Template) const { return SettingKey::defaultTemplate; }
    };
    return std::visit(Visitor{}, change);
}

std::string Event::SettingChange::value() const {
    return std::visit(
        [](const auto& payload) -> std::string {
            // Only the matching branch is instantiated for each payload type, which is needed
            // because the enums have no "on" member to read.
            if constexpr (std::is_same_v<std::decay_t<decltype(payload)>, Toggle>) {
                return payload.on ? "on" : "off";
            } else {
                // For example, LiveSummaryInterval::s120 gives "120s" and Template::standup gives
                // "standup".
                return std::string(rawValue(payload));
            }
        },
        change);
}

// Must stay in step with value(): what that returns for a change has to be in the list returned
// for the change's key.
std::vector<std::string_view> Event::allowedValues(SettingKey key) {
    switch (key) {
        case SettingKey::uiLanguage: {
            const auto& names = allRawValues<UILanguage>();
            return {names.begin(), names.end()};
        }
        case SettingKey::liveSummaryInterval: {
            const auto& names = allRawValues<LiveSummaryInterval>();
            return {names.begin(), names.end()};
        }
        case SettingKey::defaultTemplate: {
            const auto& names = allRawValues<Template>();
            return {names.begin(), names.end()};
        }
        // Covers the switch keys. A new key that is not a switch needs its own case above, or it
        // would be listed as "on" and "off".
        default:
            return {"on", "off"};
    }
}

// Buckets

Event::DurationBucket Event::durationBucket(double seconds) {
    // Each test relies on the earlier ones having failed: 60 skips the first and gives m1to5,
    // 299.9 also gives m1to5, 300 gives m5to15. Negative values land in lt1m.
    if (seconds < 60) return DurationBucket::lt1m;
    if (seconds < 300) return DurationBucket::m1to5;
    if (seconds < 900) return DurationBucket::m5to15;
    if (seconds < 1800) return DurationBucket::m15to30;
    if (seconds < 3600) return DurationBucket::m30to60;
    if (seconds < 7200) return DurationBucket::m60to120;
    return DurationBucket::gt120m;
}

// A lower bound belongs to its bucket: 1.9 gives lt2s, 2 gives s2to5, and 60 gives gt60s.
Event::LatencyBucket Event::latencyBucket(double seconds) {
    if (seconds < 2) return LatencyBucket::lt2s;
    if (seconds < 5) return LatencyBucket::s2to5;
    if (seconds < 10) return LatencyBucket::s5to10;
    if (seconds < 30) return LatencyBucket::s10to30;
    if (seconds < 60) return LatencyBucket::s30to60;
    return LatencyBucket::gt60s;
}

Event::LatencyBucket Event::latencyBucket(std::int64_t seconds, std::int64_t attoseconds) {
    // A second has 10^18 attoseconds, so 1 second and 500000000000000000 attoseconds make 1.5 and
    // give lt2s.
    return latencyBucket(static_cast<double>(seconds) + static_cast<double>(attoseconds) / 1e18);
}

Event::CountBucket Event::countBucket(std::int64_t count) {
    // Negative counts are treated as zero. From the third test on, the upper bounds are inclusive:
    // 5 gives from2to5 and 6 gives from6to20.
    if (count <= 0) return CountBucket::zero;
    if (count == 1) return CountBucket::one;
    if (count <= 5) return CountBucket::from2to5;
    if (count <= 20) return CountBucket::from6to20;
    if (count <= 100) return CountBucket::from21to100;
    return CountBucket::over100;
}

std::optional<Event::SpeakersBucket> Event::speakersBucket(std::int64_t count) {
    // No speakers means no bucket, so properties() leaves "speakers_bucket" out of the event.
    if (count <= 0) return std::nullopt;
    if (count == 1) return SpeakersBucket::one;
    if (count == 2) return SpeakersBucket::two;
    if (count <= 5) return SpeakersBucket::from3to5;
    if (count <= 10) return SpeakersBucket::from6to10;
    return SpeakersBucket::over10;
}

std::optional<Event::OnboardingStep> Event::onboardingStep(std::int64_t number) {
    // Step numbers start at 1 and enumerators at 0, so 1 becomes welcome and 8 becomes ready. The
    // range check must run first, since the cast itself accepts numbers that have no enumerator.
    if (number < 1 || number > 8) return std::nullopt;
    return static_cast<OnboardingStep>(number - 1);
}

Event::Template Event::templateKind(std::optional<std::string_view> templateName) {
    if (!templateName) return Template::custom;
    // Trimming and lowercasing let " Daily Stand-Up " match the entry "daily stand-up".
    const std::string folded =
        platform::text::lowercased(platform::text::trimmedHorizontalSpace(*templateName));
    // Entries are compared with the folded name, so they must be written in lower case without
    // surrounding spaces.
    static constexpr std::pair<std::string_view, Template> names[] = {
        {"requirement workshop", Template::requirementWorkshop},
        {"requirement-workshop", Template::requirementWorkshop},
        {"stand-up", Template::standup},
        {"standup", Template::standup},
        {"daily stand-up", Template::standup},
        {"client call", Template::clientCall},
        {"client-call", Template::clientCall},
        {"technical discussion", Template::techDiscussion},
        {"tech discussion", Template::techDiscussion},
        {"tech-discussion", Template::techDiscussion},
    };
    for (const auto& [name, kind] : names) {
        if (folded == name) return kind;
    }
    // A name outside the table is reduced to custom, so its text does not reach the event.
    return Template::custom;
}

Event::LiveSummaryInterval Event::liveSummaryInterval(std::int64_t seconds) {
    // Picks the nearest of 60, 120, 180 and 300 by testing the midpoints 90, 150 and 240. A tie
    // goes up: 89 gives s60, 90 gives s120.
    if (seconds < 90) return LiveSummaryInterval::s60;
    if (seconds < 150) return LiveSummaryInterval::s120;
    if (seconds < 240) return LiveSummaryInterval::s180;
    return LiveSummaryInterval::s300;
}

// Name and properties

std::string_view Event::name() const {
    // The index ties each name to a position in Case. Inserting or moving a case means changing
    // eventNames at the same position, as a shorter list would still compile with empty names at
    // its end.
    return eventNames[event.index()];
}

Properties Event::properties() const {
    PropertyBuilder b;
    std::visit(
        [&b](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, AppLaunched>) {
                b.add("first_launch", e.firstLaunch);
                b.add("signed_in", e.signedIn);
                b.add("ai_enabled", e.aiEnabled);
                b.add("launch_kind", e.launchKind);
            } else if constexpr (std::is_same_v<T, CrashDetected>) {
                b.add("type", e.type);
            } else if constexpr (std::is_same_v<T, OnboardingStepViewed> ||
                                 std::is_same_v<T, OnboardingStepCompleted> ||
                                 std::is_same_v<T, OnboardingStepSkipped>) {
                b.add("step", e.step);
            } else if constexpr (std::is_same_v<T, RecordingStarted>) {
                b.add("sources", e.sources);
                b.add("ai_on", e.aiOn);
                b.add("trigger", e.trigger);
            } else if constexpr (std::is_same_v<T, RecordingStopped>) {
                b.add("duration_bucket", e.duration);
                b.add("sources", e.sources);
                b.add("ai_on", e.aiOn);
                b.add("end_reason", e.endReason);
                b.add("speakers_bucket", e.speakers);
            } else if constexpr (std::is_same_v<T, CaptureCondition>) {
                b.add("kind", e.kind);
            } else if constexpr (std::is_same_v<T, ModelDownloadFinished>) {
                b.add("outcome", e.outcome);
                b.add("duration_bucket", e.duration);
            } else if constexpr (std::is_same_v<T, SummaryGenerated>) {
                b.add("template", e.template_);
                b.add("latency_bucket", e.latency);
                b.add("outcome", e.outcome);
                b.add("mode", e.mode);
            } else if constexpr (std::is_same_v<T, AskUsed>) {
                b.add("scope", e.scope);
                b.add("outcome", e.outcome);
                b.add("latency_bucket", e.latency);
            } else if constexpr (std::is_same_v<T, SearchUsed>) {
                b.add("result_count_bucket", e.results);
                b.add("scope", e.scope);
            } else if constexpr (std::is_same_v<T, ExportUsed>) {
                b.add("format", e.format);
                b.add("destination", e.destination);
            } else if constexpr (std::is_same_v<T, SettingsChanged>) {
                b.add("key", e.change.key());
                // value() already returns text, so it bypasses add(), which has no overload for
                // strings.
                b.properties.emplace("value", PropertyValue::enumValue(e.change.value()));
            } else if constexpr (std::is_same_v<T, SignInCompleted>) {
                b.add("trigger", e.trigger);
            } else if constexpr (std::is_same_v<T, SignInFailed>) {
                b.add("reason", e.reason);
                b.add("trigger", e.trigger);
            } else {
                // Makes a newly added case fail to compile until it has its own branch above.
                static_assert(std::is_same_v<T, ErrorShown>);
                b.add("code", e.code);
                b.add("surface", e.surface);
            }
        },
        event);
    // A member of a local object is not moved implicitly on return, so without std::move the
    // properties would be copied.
    return std::move(b.properties);
}

// Property values

void to_json(nlohmann::json& json, const PropertyValue& value) {
    // Writes the bare value with no type tag, so from_json has to recover the kind from the JSON
    // type.
    std::visit([&json](const auto& v) { json = v; }, value.storage);
}

// ordered_json is a separate type from json and needs its own overload.
void to_json(nlohmann::ordered_json& json, const PropertyValue& value) {
    std::visit([&json](const auto& v) { json = v; }, value.storage);
}

void from_json(const nlohmann::json& json, PropertyValue& value) {
    // Non-negative integers are parsed as unsigned, hence the upper limit below:
    // 9223372036854775807 is accepted, one more falls through to the string read and throws.
    // Floating-point numbers throw too. The target is unchanged after a throw, because the read
    // comes before the assignment.
    if (json.is_boolean()) {
        value = PropertyValue::boolean(json.get<bool>());
    } else if (json.is_number_integer() &&
               !(json.is_number_unsigned() &&
                 json.get<std::uint64_t>() >
                     static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
        value = PropertyValue::integer(json.get<std::int64_t>());
    } else {
        // Throws the string attempt's type error for anything else.
        value = PropertyValue::enumValue(json.get<std::string>());
    }
}

}  // namespace OrvoAnalytics

std::size_t std::hash<OrvoAnalytics::AnalyticsEvent>::operator()(
    const OrvoAnalytics::AnalyticsEvent& event) const noexcept {
    // Starting from the index separates cases with equal properties, such as a viewed and a
    // completed onboarding step.
    std::size_t seed = event.event.index();
    // Each step folds in the current seed, so the result depends on the order in which hashes are
    // mixed.
    const auto mix = [&seed](std::size_t h) {
        seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    for (const auto& [key, value] : event.properties()) {
        mix(std::hash<std::string>{}(key));
        mix(std::hash<OrvoAnalytics::PropertyValue>{}(value));
    }
    return seed;
}
