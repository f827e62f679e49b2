/*
 * Turns the account's records from JSON into plain structs and back. A read function takes members
 * from a Reader by name and hands them to the struct in field order, so the order of the
 * initialisers has to follow the order of the declarations. The matching toJSON writes the same
 * member names through a Writer. Times are numbers in memory and text on the wire, and a missing
 * expiry stays missing in both directions.
 */
#include "OrvoBackend/API/AccountRecords.h"

#include "OrvoBackend/API/WireJSON.h"

#include <algorithm>

namespace OrvoBackend::API {

namespace {

// Only an absent member gives none. A member that is there goes to asTimestamp, and no error is
// caught here, so a malformed time is not mistaken for a missing one.
std::optional<double> optionalTimestamp(const Reader& r, std::string_view key) {
    auto member = r.memberIfPresent(key);
    if (!member) return std::nullopt;
    return member->asTimestamp();
}

// Keeps none as none, so that putIfPresent can leave the member out.
std::optional<std::string> formatted(const std::optional<double>& at) {
    if (!at) return std::nullopt;
    return formatTimestamp(*at);
}

}  // namespace

Me Me::read(const Reader& r) {
    return {r.required<std::string>("id"), r.required<std::string>("subject"),
            r.required<std::string>("display_name"), r.required<std::string>("locale"),
            r.requiredTimestamp("created_at")};
}

Json Me::toJSON() const {
    return Writer()
        .put("id", id)
        .put("subject", subject)
        .put("display_name", displayName)
        .put("locale", locale)
        .put("created_at", formatTimestamp(createdAt))
        .take();
}

MeUpdate MeUpdate::read(const Reader& r) {
    // Both members may be missing, so an empty object is a valid update; the shape therefore has
    // to be checked on its own.
    r.requireObject();
    return {r.optional<std::string>("display_name"), r.optional<std::string>("locale")};
}

Json MeUpdate::toJSON() const {
    return Writer().putIfPresent("display_name", displayName).putIfPresent("locale", locale).take();
}

UserSettings UserSettings::read(const Reader& r) {
    r.requireObject();
    // The interval is taken as it comes, with no range check here.
    return {r.optional<TemplateID>("default_template"),
            r.optional<std::int64_t>("live_summary_interval_s")};
}

Json UserSettings::toJSON() const {
    return Writer()
        .putIfPresent("default_template", defaultTemplate)
        .putIfPresent("live_summary_interval_s", liveSummaryIntervalSeconds)
        .take();
}

Usage::Plan Usage::Plan::read(const Reader& r) {
    return {r.required<std::string>("id"), r.required<std::string>("name"),
            optionalTimestamp(r, "expires_at")};
}

Json Usage::Plan::toJSON() const {
    return Writer()
        .put("id", id)
        .put("name", name)
        .putIfPresent("expires_at", formatted(expiresAt))
        .take();
}

Usage::Weekly Usage::Weekly::read(const Reader& r) {
    // The remaining count is read, not worked out as limit minus used, and nothing here requires
    // the three numbers to agree.
    return {r.required<std::int64_t>("limit"), r.required<std::int64_t>("used"),
            r.required<std::int64_t>("remaining"), r.requiredTimestamp("resets_at")};
}

Json Usage::Weekly::toJSON() const {
    return Writer()
        .put("limit", limit)
        .put("used", used)
        .put("remaining", remaining)
        .put("resets_at", formatTimestamp(resetsAt))
        .take();
}

Usage::Grant Usage::Grant::read(const Reader& r) {
    return {r.required<std::int64_t>("tokens"), r.required<std::int64_t>("remaining"),
            optionalTimestamp(r, "expires_at")};
}

Json Usage::Grant::toJSON() const {
    return Writer()
        .put("tokens", tokens)
        .put("remaining", remaining)
        .putIfPresent("expires_at", formatted(expiresAt))
        .take();
}

Usage::Extra Usage::Extra::read(const Reader& r) {
    return {r.required<std::int64_t>("remaining"), r.required<std::vector<Grant>>("grants")};
}

Json Usage::Extra::toJSON() const {
    return Writer().put("remaining", remaining).put("grants", grants).take();
}

double Usage::weeklyFractionUsed() const {
    if (weekly.limit < 1) return 1;
    // Converting before the division keeps the fraction: 30 of 40 gives 0.75, where integer
    // division would give 0. Going over the limit, such as 50 of 40, gives 1.25 and is clamped to
    // 1.
    return std::clamp(double(weekly.used) / double(weekly.limit), 0.0, 1.0);
}

Usage Usage::read(const Reader& r) {
    return {r.required<Plan>("plan"), r.required<Weekly>("weekly"), r.required<Extra>("extra"),
            r.required<std::int64_t>("available_tokens"), r.required<std::int64_t>("requests")};
}

Json Usage::toJSON() const {
    return Writer()
        .put("plan", plan)
        .put("weekly", weekly)
        .put("extra", extra)
        .put("available_tokens", availableTokens)
        .put("requests", requests)
        .take();
}

}  // namespace OrvoBackend::API
