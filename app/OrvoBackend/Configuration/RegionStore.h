#pragma once
// What the app knows about service regions, kept in its settings: the last
// accepted directory (bytes as received), the user's preference and the
// measured answer times; and from them the configuration to run with.
// RegionRefresher fetches the directory and probes the active regions.

#include "OrvoBackend/Configuration/BackendConfiguration.h"
#include "OrvoBackend/Configuration/ServiceRegion.h"
#include "OrvoUI/Model/Settings.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace OrvoRuntime {
class MainExecutor;
}
namespace OrvoBackend::API {
class HTTPTransport;
}

namespace OrvoBackend::Configuration {

// ".<service domain>" of this deployment; empty when the build set none,
// which refuses every directory.
std::string_view serviceDomainSuffix();

class RegionStore {
  public:
    static constexpr const char* directoryKey = "OrvoRegionDirectory";
    static constexpr const char* preferenceKey = "OrvoRegionPreference";
    static constexpr const char* latenciesKey = "OrvoRegionLatencies";

    explicit RegionStore(std::shared_ptr<OrvoUI::Model::Settings> settings,
                         std::string allowedSuffix = std::string(serviceDomainSuffix()));

    RegionPreference preference() const;
    void setPreference(const RegionPreference& preference);
    // The stored directory when its bytes still parse.
    std::optional<RegionDirectory> directory() const;
    RegionChoice::Latencies latencies() const;

    // True when the bytes became the stored directory: they parse and their
    // revision is not below the stored one's.
    bool save(std::span<const std::uint8_t> data);
    void saveLatencies(const RegionChoice::Latencies& latencies);

    using SessionTest = std::function<bool(const BackendConfiguration&)>;
    // `baked` moved to the chosen region of the stored directory; `baked`
    // itself without a usable directory.
    BackendConfiguration configuration(const BackendConfiguration& baked,
                                       const SessionTest& hasSession) const;

    // The region's configuration: `baked` unchanged when the region is the
    // built-in one (same API URL and client id).
    static BackendConfiguration configurationOf(const ServiceRegion& region,
                                                const BackendConfiguration& baked);

  private:
    std::shared_ptr<OrvoUI::Model::Settings> settings_;
    std::string allowedSuffix_;
};

namespace RegionRefresher {
inline constexpr double directoryTimeout = 8;
inline constexpr double probeTimeout = 4;

// Fetches "<base>/v1/regions", stores it, then probes "<api_url>/health" of
// each active region, one after another, and stores the answer times. Never
// throws; every failure leaves what was stored.
QCoro::Task<void> refresh(std::string base, RegionStore store, API::HTTPTransport& transport,
                          OrvoRuntime::MainExecutor& executor);
}  // namespace RegionRefresher

}  // namespace OrvoBackend::Configuration
