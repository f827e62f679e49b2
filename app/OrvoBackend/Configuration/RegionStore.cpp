/*
 * Keeps the region directory, the user's preference and the measured answer times in the app's
 * settings, and turns them into the configuration to run with. A refresh downloads a directory,
 * stores it if it is valid and not older than the stored one, and then times a health request to
 * each active region. It does not switch the running configuration itself; the stored results
 * count the next time a configuration is computed. Reading goes through the same validation as
 * saving, so stored bytes that no longer pass are treated as no directory.
 */
#include "OrvoBackend/Configuration/RegionStore.h"

#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/API/Routes.h"
#include "OrvoRuntime/MainExecutor.h"

#include "Log/Log.h"

#include <algorithm>
#include <exception>
#include <utility>

#ifndef ORVO_SERVICE_DOMAIN_SUFFIX
#define ORVO_SERVICE_DOMAIN_SUFFIX ""
#endif

namespace OrvoBackend::Configuration {

namespace {

const platform::Logger& logger() {
    static const platform::Logger& instance = platform::appLogger("regions");
    return instance;
}

}  // namespace

std::string_view serviceDomainSuffix() {
    return ORVO_SERVICE_DOMAIN_SUFFIX;
}

RegionStore::RegionStore(std::shared_ptr<OrvoUI::Model::Settings> settings,
                         std::string allowedSuffix)
    : settings_(std::move(settings)), allowedSuffix_(std::move(allowedSuffix)) {}

RegionPreference RegionStore::preference() const {
    return RegionPreference::fromStored(settings_->string(preferenceKey));
}

void RegionStore::setPreference(const RegionPreference& preference) {
    settings_->setString(preferenceKey, preference.stored());
}

std::optional<RegionDirectory> RegionStore::directory() const {
    const auto bytes = settings_->bytes(directoryKey);
    if (!bytes || bytes->empty()) return std::nullopt;
    try {
        // The suffix in force now decides, not the one at saving time, so a directory stored under
        // another service domain stops counting.
        return RegionDirectory::parse(*bytes, allowedSuffix_);
    } catch (const RegionDirectory::Invalid&) {
        return std::nullopt;
    }
}

RegionChoice::Latencies RegionStore::latencies() const {
    return settings_->numberMap(latenciesKey).value_or(RegionChoice::Latencies{});
}

bool RegionStore::save(std::span<const std::uint8_t> data) {
    std::optional<RegionDirectory> fetched;
    try {
        fetched = RegionDirectory::parse(data, allowedSuffix_);
    } catch (const RegionDirectory::Invalid& invalid) {
        logger().error("region directory refused: {}", invalid.reason());
        return false;
    }
    // With revision 7 stored, 6 is ignored, while 7 or 8 replaces it. If the stored bytes no
    // longer parse there is nothing to compare with, and any valid revision is taken.
    if (const auto stored = directory(); stored && fetched->revision < stored->revision) {
        logger().info("region directory of an older revision ignored");
        return false;
    }
    settings_->setBytes(directoryKey, data);
    return true;
}

void RegionStore::saveLatencies(const RegionChoice::Latencies& latencies) {
    settings_->setNumberMap(latenciesKey, latencies);
}

BackendConfiguration RegionStore::configurationOf(const ServiceRegion& region,
                                                  const BackendConfiguration& baked) {
    // Both are compared as exact text. Returning `baked` itself keeps every field of it, including
    // those a directory does not carry.
    if (region.apiURL == baked.edgeURL && region.cognitoClientID == baked.clientID) return baked;
    // A directory has no callback scheme, so the app's own is carried over to every region.
    return BackendConfiguration(region.apiURL, region.cognitoRegion, region.cognitoClientID,
                                region.loginDomain, baked.oauthScheme);
}

BackendConfiguration RegionStore::configuration(const BackendConfiguration& baked,
                                                const SessionTest& hasSession) const {
    const auto stored = directory();
    if (!stored) return baked;
    // A directory that does not list the app's own client id is ignored as a whole, whatever the
    // user's preference says.
    const bool servesOurClient =
        std::any_of(stored->regions.begin(), stored->regions.end(),
                    [&](const ServiceRegion& r) { return r.cognitoClientID == baked.clientID; });
    if (!servesOurClient) return baked;
    std::optional<std::string> remembered;
    for (const auto& region : stored->regions) {
        // Each test may block on the keyring, so the search stops at the first region, in
        // directory order, that has a session.
        if (hasSession(configurationOf(region, baked))) {
            remembered = region.id;
            break;
        }
    }
    const auto& chosen = RegionChoice::pick(*stored, preference(), remembered, latencies());
    return configurationOf(chosen, baked);
}

namespace RegionRefresher {

// `base` and `store` are taken by value so that they live in the coroutine across its suspensions;
// `transport` and `executor` are references and must outlive the task.
QCoro::Task<void> refresh(std::string base, RegionStore store, API::HTTPTransport& transport,
                          OrvoRuntime::MainExecutor& executor) {
    const auto url = API::routeURL(base, "v1/regions");
    if (!url) co_return;
    platform::http::Request request;
    request.url = *url;
    request.headers = {{"Accept", "application/json"}};
    request.idleTimeout = directoryTimeout;
    // The directory names where tokens go; it is taken as served, never
    // from a redirect.
    request.redirects = platform::http::RedirectPolicy::none;
    platform::http::Response response;
    try {
        response = co_await transport.send(std::move(request));
    } catch (const std::exception&) {
        logger().info("region directory not fetched");
        co_return;
    }
    if (response.status != 200) {
        logger().info("region directory answered {}", response.status);
        co_return;
    }
    const auto* body = reinterpret_cast<const std::uint8_t*>(response.body.data());
    // A refused or older directory ends the refresh before any probe, which leaves the earlier
    // answer times in place.
    if (!store.save(std::span<const std::uint8_t>(body, response.body.size()))) co_return;
    const auto directory = store.directory();
    if (!directory) co_return;

    RegionChoice::Latencies measured;
    for (const auto& region : directory->regions) {
        if (region.status != ServiceRegion::Status::active) continue;
        const auto probeURL = API::routeURL(region.apiURL, "health");
        if (!probeURL) continue;
        platform::http::Request probe;
        probe.url = *probeURL;
        probe.idleTimeout = probeTimeout;
        probe.redirects = platform::http::RedirectPolicy::none;
        // Nothing here caches, so every probe reaches the region.
        probe.headers = {{"Cache-Control", "no-cache"}};
        const double started = executor.now();
        try {
            const auto answer = co_await transport.send(std::move(probe));
            // A probe that throws or answers anything but 200 leaves its region out of the map, so
            // pick() does not consider that region by speed.
            if (answer.status == 200) measured[region.id] = executor.now() - started;
        } catch (const std::exception&) {
        }
    }
    // The new map is stored as a whole, so a region that failed this time loses its earlier time.
    // If no region answered, as when offline, the old map stays.
    if (!measured.empty()) store.saveLatencies(measured);
}

}  // namespace RegionRefresher

}  // namespace OrvoBackend::Configuration
