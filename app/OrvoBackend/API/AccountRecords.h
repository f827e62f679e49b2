#pragma once
// The account's records at the service: the profile, a partial profile
// change, the AI token budget, and the account's AI preferences (also kept
// as this JSON in the "OrvoAccountSettings" setting).

#include "OrvoBackend/API/SharedRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::API {

struct Me {
    std::string id;
    std::string subject;
    std::string displayName;  // may be empty
    std::string locale;
    double createdAt = 0;  // seconds since 1970

    static Me read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const Me&) const = default;
};

// Only the fields being changed are sent; never a null.
struct MeUpdate {
    std::optional<std::string> displayName;
    std::optional<std::string> locale;

    static MeUpdate read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const MeUpdate&) const = default;
};

struct UserSettings {
    std::optional<TemplateID> defaultTemplate;
    std::optional<std::int64_t> liveSummaryIntervalSeconds;

    static UserSettings read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const UserSettings&) const = default;
};

struct Usage {
    struct Plan {
        std::string id;
        std::string name;
        std::optional<double> expiresAt;

        static Plan read(const Reader& reader);
        Json toJSON() const;
        bool operator==(const Plan&) const = default;
    };
    struct Weekly {
        std::int64_t limit = 0;
        std::int64_t used = 0;
        std::int64_t remaining = 0;  // as the service reports it
        double resetsAt = 0;

        static Weekly read(const Reader& reader);
        Json toJSON() const;
        bool operator==(const Weekly&) const = default;
    };
    struct Grant {
        std::int64_t tokens = 0;
        std::int64_t remaining = 0;
        std::optional<double> expiresAt;

        static Grant read(const Reader& reader);
        Json toJSON() const;
        bool operator==(const Grant&) const = default;
    };
    struct Extra {
        std::int64_t remaining = 0;
        std::vector<Grant> grants;

        static Extra read(const Reader& reader);
        Json toJSON() const;
        bool operator==(const Extra&) const = default;
    };

    Plan plan;
    Weekly weekly;
    Extra extra;
    std::int64_t availableTokens = 0;
    std::int64_t requests = 0;

    // 1 when the limit is below 1, else used / limit clamped to 0…1.
    double weeklyFractionUsed() const;

    static Usage read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const Usage&) const = default;
};

}  // namespace OrvoBackend::API
