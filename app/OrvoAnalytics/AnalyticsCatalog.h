#pragma once
// The one declarative list of the analytics events the system knows, with
// each property's kind, allowed values and whether it must be present, and
// the validator that checks an event against it.

#include "OrvoAnalytics/AnalyticsEvent.h"
#include "OrvoAnalytics/PropertyValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace OrvoAnalytics {

struct AnalyticsCatalog {
    struct Enumeration {
        std::vector<std::string> allowed;
        bool operator==(const Enumeration&) const = default;
    };
    struct Boolean {
        bool operator==(const Boolean&) const = default;
    };
    struct Integer {
        std::int64_t min = 0;
        std::int64_t max = 0;
        bool operator==(const Integer&) const = default;
    };
    // An enumeration whose allowed strings depend on another property's value.
    struct Dependent {
        std::string on;
        std::map<std::string, std::vector<std::string>> valuesByKey;
        bool operator==(const Dependent&) const = default;
    };
    using Kind = std::variant<Enumeration, Boolean, Integer, Dependent>;

    struct Property {
        std::string key;
        Kind kind;
        bool required = false;
        bool operator==(const Property&) const = default;
    };

    struct Event {
        std::string name;
        // Also the order in which missing and invalid properties are reported.
        std::vector<Property> properties;
        bool operator==(const Event&) const = default;
    };

    // Built once, on first use; safe to read from any thread.
    static const std::vector<Event>& events();
    static const std::unordered_map<std::string, const Event*>& byName();

    // The problems of the event, in report order: "unknown_event <name>"
    // alone, or "unknown_property <key>" for undeclared keys in ascending
    // order, then "missing_property <key>" and "invalid_property <key>" in the
    // event's property order. Empty when the event is valid.
    static std::vector<std::string> validate(std::string_view name, const Properties& properties);
    static std::vector<std::string> validate(const AnalyticsEvent& event);

    // Whether a present value satisfies the kind; `properties` is the whole
    // dictionary, for dependent kinds.
    static bool accepts(const Kind& kind, const PropertyValue& value, const Properties& properties);
};

}  // namespace OrvoAnalytics
