#pragma once
// The records an accepted event travels in: the full QueuedEvent kept in the
// on-disk queue, and the reduced WireEvent/WireBatch that is uploaded (five
// fields per event: ids, locale, device and properties stay local).

#include "OrvoAnalytics/PropertyValue.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoAnalytics {

// The operating-system name reported in events.
inline constexpr std::string_view platformName = "linux";

struct QueuedEvent {
    struct App {
        std::string version;
        std::string build;
        std::string channel;
        bool operator==(const App&) const = default;
    };
    struct OS {
        std::string name{platformName};
        std::string version;
        std::string arch;
        bool operator==(const OS&) const = default;
    };

    std::string eventID;
    std::string name;
    std::string occurredAt;
    std::string installID;
    std::string sessionID;
    App app;
    OS os;
    std::string deviceClass;
    std::string locale;
    Properties properties;

    bool operator==(const QueuedEvent&) const = default;
};

// Compact JSON, keys in declaration order: "event_id", "name",
// "occurred_at", "install_id", "session_id", "app", "os", "device_class",
// "locale", "properties". Decoding requires every key with its JSON type.
void to_json(nlohmann::ordered_json& json, const QueuedEvent::App& app);
void to_json(nlohmann::ordered_json& json, const QueuedEvent::OS& os);
void to_json(nlohmann::ordered_json& json, const QueuedEvent& event);
void from_json(const nlohmann::json& json, QueuedEvent::App& app);
void from_json(const nlohmann::json& json, QueuedEvent::OS& os);
void from_json(const nlohmann::json& json, QueuedEvent& event);

struct WireEvent {
    std::string eventID;
    std::string name;
    std::string at;
    std::string platform{platformName};
    std::int64_t appBuild = 0;

    // Event name to the name the service knows. Only these events are
    // queued and uploaded.
    static const std::map<std::string, std::string, std::less<>>& serverNames();
    static std::optional<std::string_view> serverName(std::string_view eventName);

    // Nothing when the event has no server name or its build is not a
    // decimal integer of at least 1.
    static std::optional<WireEvent> from(const QueuedEvent& event);
};

struct WireBatch {
    std::vector<WireEvent> events;
};

void to_json(nlohmann::ordered_json& json, const WireEvent& event);
void to_json(nlohmann::ordered_json& json, const WireBatch& batch);

// A fresh random UUID (version 4) in lower-case canonical form.
std::string makeUUID();

}  // namespace OrvoAnalytics

template <>
struct std::hash<OrvoAnalytics::QueuedEvent> {
    std::size_t operator()(const OrvoAnalytics::QueuedEvent& event) const noexcept;
};
