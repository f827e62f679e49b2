/*
 * Builds the table of known analytics events once and checks events against it. The helpers turn
 * enum types into lists of allowed strings, so the table follows the enums without a second list
 * to maintain. Validation looks the name up in an index of pointers into that table, reports
 * undeclared keys, then walks the declared properties and passes each present value to the check
 * for its kind. The whole property dictionary travels along, because one kind needs a sibling
 * property to decide. Problems are collected as strings rather than thrown.
 */
#include "OrvoAnalytics/AnalyticsCatalog.h"

#include <cassert>

namespace OrvoAnalytics {
namespace {

using Catalog = AnalyticsCatalog;
using Ev = AnalyticsEvent;

template <platform::RawValueEnum T>
Catalog::Property en(std::string key, bool required) {
    // The allowed strings are copied from the enum's raw values, so a case added to T is accepted
    // here with no further edit.
    const auto& names = allRawValues<T>();
    return {std::move(key), Catalog::Enumeration{{names.begin(), names.end()}}, required};
}

Catalog::Property boolean(std::string key, bool required) {
    return {std::move(key), Catalog::Boolean{}, required};
}

// The "value" property of a settings change. Its allowed strings are gathered per setting key, so
// a string valid for one setting is still refused for another that doesn't list it. A key with an
// empty list would refuse every value.
Catalog::Property settingValue() {
    // "key" must match the name of the sibling property declared beside this one in the event; the
    // lookup is by string, so renaming only one of them makes every value invalid.
    Catalog::Dependent dependent{"key", {}};
    for (const Ev::SettingKey key : allCases<Ev::SettingKey>()) {
        const auto allowed = Ev::allowedValues(key);
        const bool inserted = dependent.valuesByKey
                                  .emplace(std::string(rawValue(key)),
                                           std::vector<std::string>(allowed.begin(), allowed.end()))
                                  .second;
        // With assertions compiled out, emplace keeps the first entry for a repeated key and drops
        // the later one.
        assert(inserted && "setting keys must be unique");
        (void)inserted;
    }
    return {"value", std::move(dependent), true};
}

std::vector<Catalog::Event> makeEvents() {
    // The flag closing each property says whether its absence is a problem; optional properties
    // are still checked when present.
    return {
        {"app_launched",
         {boolean("first_launch", true), boolean("signed_in", false), boolean("ai_enabled", false),
          en<Ev::LaunchKind>("launch_kind", false)}},
        {"crash_detected", {en<Ev::CrashType>("type", true)}},
        {"onboarding_step_viewed", {en<Ev::OnboardingStep>("step", true)}},
        {"onboarding_step_completed", {en<Ev::OnboardingStep>("step", true)}},
        {"onboarding_step_skipped", {en<Ev::OnboardingStep>("step", true)}},
        {"recording_started",
         {en<Ev::Sources>("sources", true), boolean("ai_on", true),
          en<Ev::RecordingTrigger>("trigger", false)}},
        {"recording_stopped",
         {en<Ev::DurationBucket>("duration_bucket", true), en<Ev::Sources>("sources", true),
          boolean("ai_on", true), en<Ev::EndReason>("end_reason", false),
          en<Ev::SpeakersBucket>("speakers_bucket", false)}},
        {"capture_condition", {en<Ev::CaptureConditionKind>("kind", true)}},
        {"model_download_finished",
         {en<Ev::DownloadOutcome>("outcome", true),
          en<Ev::DurationBucket>("duration_bucket", false)}},
        {"summary_generated",
         {en<Ev::Template>("template", true), en<Ev::LatencyBucket>("latency_bucket", true),
          en<Ev::SummaryOutcome>("outcome", true), en<Ev::SummaryMode>("mode", false)}},
        {"ask_used",
         {en<Ev::AskScope>("scope", true), en<Ev::AskOutcome>("outcome", false),
          en<Ev::LatencyBucket>("latency_bucket", false)}},
        {"search_used",
         {en<Ev::CountBucket>("result_count_bucket", true), en<Ev::SearchScope>("scope", false)}},
        {"export_used",
         {en<Ev::ExportFormat>("format", true), en<Ev::ExportDestination>("destination", false)}},
        {"settings_changed", {en<Ev::SettingKey>("key", true), settingValue()}},
        {"sign_in_completed", {en<Ev::SignInTrigger>("trigger", false)}},
        {"sign_in_failed",
         {en<Ev::SignInFailureReason>("reason", true), en<Ev::SignInTrigger>("trigger", false)}},
        {"error_shown", {en<Ev::ErrorCode>("code", true), en<Ev::ErrorSurface>("surface", false)}},
    };
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    for (const auto& item : list) {
        if (item == value) return true;
    }
    return false;
}

}  // namespace

// Dispatches on the alternative the kind holds. A value of another type yields a null pointer from
// its accessor and is refused, not converted.
bool Catalog::accepts(const Kind& kind, const PropertyValue& value, const Properties& properties) {
    struct Visitor {
        const PropertyValue& value;
        const Properties& properties;

        bool operator()(const Catalog::Enumeration& e) const {
            const auto* text = value.asEnum();
            return text && contains(e.allowed, *text);
        }
        bool operator()(const Catalog::Boolean&) const { return value.asBool() != nullptr; }
        // Both bounds are inclusive, so a default range of 0 to 0 accepts only 0.
        bool operator()(const Catalog::Integer& range) const {
            const auto* number = value.asInt();
            return number && range.min <= *number && *number <= range.max;
        }
        // Needs the sibling property to be present, to be an enum value and to have an entry in
        // the table; failing any of these refuses the value, even if its text is allowed for some
        // other key.
        bool operator()(const Catalog::Dependent& d) const {
            const auto* text = value.asEnum();
            if (!text) return false;
            const auto other = properties.find(d.on);
            if (other == properties.end()) return false;
            const auto* key = other->second.asEnum();
            if (!key) return false;
            const auto allowed = d.valuesByKey.find(*key);
            return allowed != d.valuesByKey.end() && contains(allowed->second, *text);
        }
    };
    // A kind added to the variant needs its own overload in the visitor, or this call doesn't
    // compile.
    return std::visit(Visitor{value, properties}, kind);
}

const std::vector<Catalog::Event>& Catalog::events() {
    static const std::vector<Event> events = makeEvents();
    return events;
}

// The pointers refer to elements of the vector held by events(), which stays valid because that
// vector is static and const. Indexing a temporary copy would leave them dangling.
const std::unordered_map<std::string, const Catalog::Event*>& Catalog::byName() {
    static const auto table = [] {
        std::unordered_map<std::string, const Event*> table;
        for (const auto& event : events()) {
            const bool inserted = table.emplace(event.name, &event).second;
            assert(inserted && "event names must be unique");
            (void)inserted;
        }
        return table;
    }();
    return table;
}

std::vector<std::string> Catalog::validate(std::string_view name, const Properties& properties) {
    const auto& table = byName();
    // The map is keyed by std::string without transparent lookup, hence the temporary built from
    // the view.
    const auto found = table.find(std::string(name));
    if (found == table.end()) return {"unknown_event " + std::string(name)};
    const Event& event = *found->second;

    std::vector<std::string> problems;
    // Properties is ordered by key, which is the ascending order wanted here.
    for (const auto& [key, value] : properties) {
        bool declared = false;
        for (const auto& property : event.properties) declared = declared || property.key == key;
        if (!declared) problems.push_back("unknown_property " + key);
    }
    // Absence and invalidity exclude each other for one property, but one cause can surface twice:
    // "settings_changed" with a "value" and no "key" gives "missing_property key", then
    // "invalid_property value", as the dependent check can't find its sibling.
    for (const auto& property : event.properties) {
        const auto value = properties.find(property.key);
        if (value == properties.end()) {
            if (property.required) problems.push_back("missing_property " + property.key);
        } else if (!accepts(property.kind, value->second, properties)) {
            problems.push_back("invalid_property " + property.key);
        }
    }
    return problems;
}

std::vector<std::string> Catalog::validate(const AnalyticsEvent& event) {
    return validate(event.name(), event.properties());
}

}  // namespace OrvoAnalytics
