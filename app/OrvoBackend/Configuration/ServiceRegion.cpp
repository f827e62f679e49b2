/*
 * Turns a downloaded region directory into checked values, writes one back as JSON, and picks the
 * region to use from it. Parsing is all or nothing: the first bad field throws Invalid with a
 * short reason, and no partly read directory gets out. It first decodes every field, then checks
 * the overall shape, then each region, and last the default. Host names must lie under the allowed
 * suffix, because these URLs decide where tokens are sent. Picking relies on the result: a parsed
 * directory has at least one region and an active default.
 */
#include "OrvoBackend/Configuration/ServiceRegion.h"

#include "OrvoBackend/Configuration/BackendConfiguration.h"
#include "Text/Text.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <set>

namespace OrvoBackend::Configuration {

namespace {

using Json = nlohmann::json;

// Being noreturn, it lets integer() end in a call to it without a return value.
[[noreturn]] void refuse(std::string reason) {
    throw RegionDirectory::Invalid(std::move(reason));
}

bool matches(std::string_view text, const std::regex& pattern) {
    return std::regex_match(text.begin(), text.end(), pattern);
}

bool allowedHost(std::string_view host, std::string_view suffix) {
    // The suffix is meant to begin with a dot: with ".example.com", "api.example.com" passes and
    // "myexample.com" does not. ".example.com" alone fails the host rule for its empty first
    // label.
    return !suffix.empty() && host.ends_with(suffix) && isHostName(host);
}

// "https://<host>" with an optional "/" and nothing else: no port, user
// information, query or fragment.
bool allowedAPIURL(std::string_view url, std::string_view suffix) {
    constexpr std::string_view scheme = "https://";
    if (!url.starts_with(scheme)) return false;
    std::string_view rest = url.substr(scheme.size());
    if (rest.ends_with("/")) rest.remove_suffix(1);
    // Anything but host characters (":", "@", "/", "?", "#" among them)
    // fails the host rule.
    return allowedHost(rest, suffix);
}

const Json& member(const Json& object, const char* key) {
    // The reference returned below points into `object`, so the document must outlive its use.
    const auto found = object.find(key);
    if (found == object.end()) refuse("unreadable");
    return *found;
}

std::string text(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_string()) refuse("unreadable");
    return value.get<std::string>();
}

std::int64_t integer(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (value.is_number_integer()) {
        // The library stores non-negative numbers as unsigned. One above INT64_MAX, such as
        // 9223372036854775808, would turn negative in the conversion below, so it is refused
        // first.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            refuse("unreadable");
        return value.get<std::int64_t>();
    }
    refuse("unreadable");
}

ServiceRegion decodeRegion(const Json& object) {
    if (!object.is_object()) refuse("unreadable");
    ServiceRegion region;
    region.id = text(object, "id");
    region.name = text(object, "name");
    region.apiURL = text(object, "api_url");
    region.cognitoRegion = text(object, "cognito_region");
    region.cognitoClientID = text(object, "cognito_client_id");
    // A missing login_domain and a null one both mean that the region has none; any other type
    // refuses the directory.
    if (const auto domain = object.find("login_domain"); domain != object.end()) {
        if (domain->is_string()) {
            region.loginDomain = domain->get<std::string>();
        } else if (!domain->is_null()) {
            refuse("unreadable");
        }
    }
    const auto status = platform::fromRawValue<ServiceRegion::Status>(text(object, "status"));
    // One unknown status refuses the whole directory, not just its region.
    if (!status) refuse("unreadable");
    region.status = *status;
    return region;
}

}  // namespace

// The base class is initialised first, so the message copies `reason` before the member takes it
// by move.
RegionDirectory::Invalid::Invalid(std::string reason)
    : platform::Error("region directory refused: " + reason), reason_(std::move(reason)) {}

RegionDirectory RegionDirectory::parse(std::span<const std::uint8_t> data,
                                       std::string_view allowedSuffix) {
    return parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                 allowedSuffix);
}

RegionDirectory RegionDirectory::parse(std::string_view data, std::string_view allowedSuffix) {
    // The size is checked before parsing, so an oversized body costs no parsing work.
    if (data.size() > maxBytes) refuse("unreadable");
    const Json document = Json::parse(data.begin(), data.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) refuse("unreadable");

    RegionDirectory directory;
    // Fields are read before the version is judged, so another schema that lacks one of them is
    // refused as "unreadable" and not as "shape".
    directory.schemaVersion = integer(document, "schema_version");
    directory.revision = integer(document, "revision");
    directory.defaultID = text(document, "default");
    const Json& regions = member(document, "regions");
    if (!regions.is_array()) refuse("unreadable");
    for (const auto& region : regions) directory.regions.push_back(decodeRegion(region));

    if (directory.schemaVersion != 1 || directory.revision < 1 || directory.regions.empty() ||
        directory.regions.size() > maxRegions)
        refuse("shape");

    // Both repeats have an upper bound, so matching gives up after 8 or 40 characters however long
    // the field is.
    static const std::regex idPattern("^[a-z]{2,8}$");
    static const std::regex clientPattern("^[a-z0-9]{20,40}$");
    std::set<std::string> seen;
    for (const auto& region : directory.regions) {
        const std::string regionReason = "region " + region.id;
        // The id is inserted only once its pattern holds; `second` is false for a repeated id, of
        // which region() would only ever find the first.
        if (!matches(region.id, idPattern) || !seen.insert(region.id).second) refuse(regionReason);
        if (platform::text::trimmedHorizontalSpace(region.name).empty() ||
            platform::text::graphemeCount(region.name) > maxNameCharacters)
            refuse(regionReason);
        if (!isAWSRegion(region.cognitoRegion)) refuse(regionReason);
        if (!matches(region.cognitoClientID, clientPattern)) refuse(regionReason);
        if (!allowedAPIURL(region.apiURL, allowedSuffix)) refuse("api_url of " + region.id);
        if (region.loginDomain && !allowedHost(*region.loginDomain, allowedSuffix))
            refuse("login_domain of " + region.id);
    }
    // The check for an active default is what lets pick() fall back to it without testing its
    // status.
    const ServiceRegion* fallback = directory.region(directory.defaultID);
    if (!fallback || fallback->status != ServiceRegion::Status::active) refuse("default");
    return directory;
}

// The pointer leads into `regions` and is valid only while this directory lives and its list is
// unchanged. No id gives null, so pick() can pass its optional ids straight in.
const ServiceRegion* RegionDirectory::region(const std::optional<std::string>& id) const {
    if (!id) return nullptr;
    for (const auto& candidate : regions)
        if (candidate.id == *id) return &candidate;
    return nullptr;
}

std::string RegionDirectory::encoded() const {
    Json list = Json::array();
    for (const auto& region : regions) {
        Json object{{"id", region.id},
                    {"name", region.name},
                    {"api_url", region.apiURL},
                    {"cognito_region", region.cognitoRegion},
                    {"cognito_client_id", region.cognitoClientID},
                    {"status", std::string(platform::rawValue(region.status))}};
        // Left out when absent, which parse() reads back as no login domain.
        if (region.loginDomain) object["login_domain"] = *region.loginDomain;
        list.push_back(std::move(object));
    }
    return Json{{"schema_version", schemaVersion},
                {"revision", revision},
                {"default", defaultID},
                {"regions", std::move(list)}}
        .dump();
}

RegionPreference RegionPreference::fromStored(const std::optional<std::string>& stored) {
    if (!stored || stored->empty() || *stored == "auto") return automatic();
    // The id is not checked against any directory; if a later one no longer lists it, pick() moves
    // on to its next rule.
    return fixed(*stored);
}

std::string RegionPreference::stored() const {
    return fixedID.value_or("auto");
}

namespace RegionChoice {

const ServiceRegion& pick(const RegionDirectory& directory, const RegionPreference& preference,
                          const std::optional<std::string>& remembered,
                          const Latencies& latencies) {
    // The user's choice comes first, then the region with a stored session, then speed. The first
    // two are used even when the region is not active. The result refers into `directory`, which
    // must outlive it.
    if (const auto* fixed = directory.region(preference.fixedID)) return *fixed;
    if (const auto* known = directory.region(remembered)) return *known;
    const ServiceRegion* fastest = nullptr;
    double best = 0;
    for (const auto& region : directory.regions) {
        if (region.status != ServiceRegion::Status::active) continue;
        const auto latency = latencies.find(region.id);
        if (latency == latencies.end()) continue;
        // `best` counts only once `fastest` is set. The strict comparison keeps the earlier region
        // on a tie: times of 0.2, 0.1 and 0.1 pick the second.
        if (!fastest || latency->second < best) {
            fastest = &region;
            best = latency->second;
        }
    }
    if (fastest) return *fastest;
    // For a directory from parse() this always succeeds; the steps after it serve directories put
    // together by hand, and the last one needs at least one region.
    if (const auto* fallback = directory.region(directory.defaultID)) return *fallback;
    for (const auto& region : directory.regions)
        if (region.status == ServiceRegion::Status::active) return region;
    return directory.regions.front();
}

}  // namespace RegionChoice

}  // namespace OrvoBackend::Configuration
