#pragma once
// The service's regions as its region directory lists them: the strictly
// checked document, the user's region preference, and the rule that picks
// one region. Pure values; storage and download live in RegionStore.

#include "Error/Error.h"
#include "RawValue/RawValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoBackend::Configuration {

struct ServiceRegion {
    // Only active regions are chosen automatically and probed.
    enum class Status { active, maintenance, draining };

    std::string id;
    std::string name;
    std::string apiURL;
    std::string cognitoRegion;
    std::string cognitoClientID;
    std::optional<std::string> loginDomain;
    Status status = Status::active;

    bool operator==(const ServiceRegion&) const = default;
};

constexpr auto rawValueTable(ServiceRegion::Status) {
    using S = ServiceRegion::Status;
    return platform::rawValues<S>(
        {{S::active, "active"}, {S::maintenance, "maintenance"}, {S::draining, "draining"}});
}

struct RegionDirectory {
    static constexpr std::size_t maxBytes = 65'536;
    static constexpr std::size_t maxRegions = 8;
    static constexpr std::size_t maxNameCharacters = 60;

    // Why a document was refused: "unreadable", "shape", "region <id>",
    // "api_url of <id>", "login_domain of <id>" or "default".
    class Invalid : public platform::Error {
      public:
        explicit Invalid(std::string reason);
        const std::string& reason() const { return reason_; }
        bool operator==(const Invalid& other) const { return reason_ == other.reason_; }

      private:
        std::string reason_;
    };

    std::int64_t schemaVersion = 1;
    std::int64_t revision = 1;
    std::string defaultID;
    std::vector<ServiceRegion> regions;  // the service's order breaks every tie

    // Every host must end with `allowedSuffix` (".<service domain>"); an
    // empty suffix refuses every directory. Throws Invalid.
    static RegionDirectory parse(std::span<const std::uint8_t> data,
                                 std::string_view allowedSuffix);
    static RegionDirectory parse(std::string_view data, std::string_view allowedSuffix);

    const ServiceRegion* region(const std::optional<std::string>& id) const;
    // The document with the wire keys; an absent login domain is left out.
    std::string encoded() const;

    bool operator==(const RegionDirectory&) const = default;
};

// Automatic, or one region by id while the directory has it.
struct RegionPreference {
    std::optional<std::string> fixedID;  // none: automatic

    static RegionPreference automatic() { return {}; }
    static RegionPreference fixed(std::string id) { return {std::move(id)}; }
    // Absent, empty or "auto": automatic; any other text names a region as
    // written.
    static RegionPreference fromStored(const std::optional<std::string>& stored);
    std::string stored() const;

    bool operator==(const RegionPreference&) const = default;
};

namespace RegionChoice {
// Seconds a region took to answer its health probe, by region id.
using Latencies = std::map<std::string, double>;

// The fixed preference, else the remembered region, else the fastest active
// region, else the default, the first active, the first. `directory` must
// hold a region.
const ServiceRegion& pick(const RegionDirectory& directory, const RegionPreference& preference,
                          const std::optional<std::string>& remembered, const Latencies& latencies);
}  // namespace RegionChoice

}  // namespace OrvoBackend::Configuration
