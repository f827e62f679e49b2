/*
 * Translates events between memory, the JSON kept on disk and the reduced JSON that is uploaded.
 * Reading is strict: a missing key or a wrong type throws, and the nested app and os objects
 * follow the same rule. For upload, WireEvent::from looks up the server name and parses the build,
 * yielding nothing if either fails, and the batch encoder wraps the surviving events in one
 * object.
 */
#include "OrvoAnalytics/QueuedEvent.h"

#include "Crypto/Crypto.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace OrvoAnalytics {
namespace {

// A required member that must hold a JSON string.
std::string stringMember(const nlohmann::json& json, const char* key) {
    // at() throws when the key is missing, so absent and mistyped members both surface as json
    // exceptions.
    const auto& value = json.at(key);
    if (!value.is_string()) {
        throw nlohmann::json::type_error::create(
            302, std::string("\"") + key + "\" is not a string", &value);
    }
    return value.get<std::string>();
}

// Optional sign, then digits, nothing else, within 64 bits.
std::optional<std::int64_t> parseBuild(std::string_view text) {
    // The sign is taken off by hand because std::from_chars does not accept a leading plus. "+42"
    // gives 42 and "-7" gives -7, while "", "+", "4.2" and " 42" give nothing.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Also rejects a second sign; from_chars alone would read the rest of "+-5" as -5.
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits beyond the 64-bit range are reported as an error here. The magnitude is never
    // negative at this point, so negating it cannot overflow.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

void to_json(nlohmann::ordered_json& json, const QueuedEvent::App& app) {
    json = nlohmann::ordered_json{
        {"version", app.version}, {"build", app.build}, {"channel", app.channel}};
}

void to_json(nlohmann::ordered_json& json, const QueuedEvent::OS& os) {
    json = nlohmann::ordered_json{{"name", os.name}, {"version", os.version}, {"arch", os.arch}};
}

void to_json(nlohmann::ordered_json& json, const QueuedEvent& event) {
    // Starts as an object so that an event without properties is written as {}. A
    // default-constructed value would be written as null, which from_json refuses.
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    for (const auto& [key, value] : event.properties) properties[key] = value;
    json = nlohmann::ordered_json::object();
    // ordered_json keeps insertion order, so the order of these assignments is the key order in
    // the output.
    json["event_id"] = event.eventID;
    json["name"] = event.name;
    json["occurred_at"] = event.occurredAt;
    json["install_id"] = event.installID;
    json["session_id"] = event.sessionID;
    json["app"] = event.app;
    json["os"] = event.os;
    json["device_class"] = event.deviceClass;
    json["locale"] = event.locale;
    json["properties"] = std::move(properties);
}

void from_json(const nlohmann::json& json, QueuedEvent::App& app) {
    app.version = stringMember(json, "version");
    app.build = stringMember(json, "build");
    app.channel = stringMember(json, "channel");
}

void from_json(const nlohmann::json& json, QueuedEvent::OS& os) {
    os.name = stringMember(json, "name");
    os.version = stringMember(json, "version");
    os.arch = stringMember(json, "arch");
}

void from_json(const nlohmann::json& json, QueuedEvent& event) {
    // Members are filled in place, so when a later one throws, the event is left partly
    // overwritten and should be discarded.
    event.eventID = stringMember(json, "event_id");
    event.name = stringMember(json, "name");
    event.occurredAt = stringMember(json, "occurred_at");
    event.installID = stringMember(json, "install_id");
    event.sessionID = stringMember(json, "session_id");
    event.app = json.at("app").get<QueuedEvent::App>();
    event.os = json.at("os").get<QueuedEvent::OS>();
    event.deviceClass = stringMember(json, "device_class");
    event.locale = stringMember(json, "locale");
    const auto& properties = json.at("properties");
    // items() would also walk an array, using its indexes as keys, so the type is checked first.
    if (!properties.is_object()) {
        throw nlohmann::json::type_error::create(302, "\"properties\" is not an object",
                                                 &properties);
    }
    // emplace does not replace existing entries, so properties left in a reused target would
    // otherwise survive.
    event.properties.clear();
    for (const auto& [key, value] : properties.items()) {
        event.properties.emplace(key, value.get<PropertyValue>());
    }
}

const std::map<std::string, std::string, std::less<>>& WireEvent::serverNames() {
    // Built on first use and kept until the process ends, which is what lets serverName() return a
    // view into it. The transparent comparator allows lookup by string_view without making a
    // string.
    static const std::map<std::string, std::string, std::less<>> names{
        {"app_launched", "app.launched"},
        {"recording_started", "meeting.started"},
        {"recording_stopped", "meeting.saved"},
        {"model_download_finished", "model.install.completed"},
    };
    return names;
}

std::optional<std::string_view> WireEvent::serverName(std::string_view eventName) {
    const auto& names = serverNames();
    const auto found = names.find(eventName);
    if (found == names.end()) return std::nullopt;
    return std::string_view(found->second);
}

std::optional<WireEvent> WireEvent::from(const QueuedEvent& event) {
    const auto name = serverName(event.name);
    if (!name) return std::nullopt;
    const auto build = parseBuild(event.app.build);
    // A build of "412" passes as the number 412; "0", "-3" and "1.2" leave the event without a
    // wire form.
    if (!build || *build < 1) return std::nullopt;
    return WireEvent{event.eventID, std::string(*name), event.occurredAt, std::string(platformName),
                     *build};
}

void to_json(nlohmann::ordered_json& json, const WireEvent& event) {
    json = nlohmann::ordered_json::object();
    json["event_id"] = event.eventID;
    json["name"] = event.name;
    json["at"] = event.at;
    json["platform"] = event.platform;
    json["app_build"] = event.appBuild;
}

void to_json(nlohmann::ordered_json& json, const WireBatch& batch) {
    // An explicit array makes an empty batch encode as [] and not as null.
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (const auto& event : batch.events) events.push_back(event);
    json = nlohmann::ordered_json::object();
    json["events"] = std::move(events);
}

std::string makeUUID() {
    return platform::crypto::randomUUID();
}

}  // namespace OrvoAnalytics

std::size_t std::hash<OrvoAnalytics::QueuedEvent>::operator()(
    const OrvoAnalytics::QueuedEvent& event) const noexcept {
    // The event id is unique per event; hashing it alone keeps equal events
    // in one bucket.
    return std::hash<std::string>{}(event.eventID);
}
