/*
 * Translates between the update service and the app's update status, without doing any networking
 * itself. UpdatesEndpoints builds the addresses to ask, UpdatesResponse::decode reads the JSON
 * answer, and UpdateStatusMapping weighs it against the running build and system. A failed request
 * or refused status becomes an UpdatesCheckError, which carries one text for the log and another,
 * from message(), for the user. The functions share no state, and the version parser here also
 * serves the choice of a feed item.
 */
#include "OrvoUpdates/UpdatesAPI.h"

#include "OrvoUpdates/DecimalInteger.h"

#include "Http/HttpError.h"
#include "Http/Url.h"
#include "Text/Text.h"

#include <nlohmann/json.hpp>

#include <QSysInfo>
#include <QUrl>

#include <limits>

namespace OrvoUpdates {

namespace {

using Json = nlohmann::json;

// Signals a missing or mistyped member from the helpers below. It stays inside this file: decode
// catches it and throws the unreadable error instead.
struct Undecodable {};

// Treats an explicit null like an absent member. The pointer points into the given object, so it
// must not outlive it.
const Json* member(const Json& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

// Absent is fine and gives none, but a value of another type throws, so a malformed answer is not
// taken for a shorter one.
std::optional<std::string> optionalText(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) throw Undecodable();
    return value->get<std::string>();
}

// A JSON integer that fits 64 signed bits; a fraction (even 42.0) is not one.
std::optional<std::int64_t> optionalInteger(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    // The JSON library stores integers without a minus sign as unsigned, so they need their own
    // bound: 9223372036854775807 passes and 9223372036854775808 is refused before the cast could
    // wrap it.
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw Undecodable();
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    // Fractions end here, as do integers too large for 64 bits, which the library stores as
    // floating point. What gets past was written with a minus sign.
    if (!value->is_number_integer()) throw Undecodable();
    return value->get<std::int64_t>();
}

// Turns none into a decoding failure, which makes an optional reader serve a mandatory member.
template <class T>
T required(std::optional<T> value) {
    if (!value) throw Undecodable();
    return std::move(*value);
}

// Only the version and build are mandatory. The other members may be missing, yet one of the wrong
// type still fails the whole answer.
UpdatesResponse::Release decodeRelease(const Json& object) {
    if (!object.is_object()) throw Undecodable();
    UpdatesResponse::Release release;
    release.version = required(optionalText(object, "version"));
    release.build = required(optionalInteger(object, "build"));
    release.channel = optionalText(object, "channel");
    release.publishedAt = optionalText(object, "published_at");
    release.notes = optionalText(object, "notes");
    release.minimumSystem = optionalText(object, "minimum_system");
    release.size = optionalInteger(object, "size");
    release.url = optionalText(object, "url");
    return release;
}

std::string describe(UpdatesCheckError::Case errorCase, long status, long proxyStatus) {
    using Case = UpdatesCheckError::Case;
    // Comes before the switch because a proxy refusal is stored as unreachable with status 0, and
    // the switch would lose the proxy's code. A 407 gives "proxy refused (HTTP 407)".
    if (proxyStatus != 0) {
        return "update service: proxy refused (HTTP " + std::to_string(proxyStatus) + ")";
    }
    switch (errorCase) {
        case Case::serverTrouble:
            return "update service: server trouble (HTTP " + std::to_string(status) + ")";
        case Case::unexpectedStatus:
            return "update service: unexpected status (HTTP " + std::to_string(status) + ")";
        case Case::offline:
            return "update service: offline";
        case Case::unreachable:
            return "update service: unreachable";
        case Case::untrustedCertificate:
            return "update service: untrusted certificate";
        case Case::rateLimited:
            return "update service: rate limited";
        case Case::notOffered:
            return "update service: updates not offered";
        case Case::unreadable:
            return "update service: unreadable answer";
        case Case::signInRequired:
            return "update service: sign-in required";
    }
    return "update service: failure";
}

}  // namespace

// MARK: - Records

UpdatesResponse UpdatesResponse::decode(std::string_view body) {
    // With exceptions off, malformed text comes back as a discarded value, so it takes the same
    // path as a document that is not an object.
    const Json json = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        throw UpdatesCheckError(UpdatesCheckError::Case::unreadable);
    }
    try {
        UpdatesResponse response;
        const Json* available = member(json, "update_available");
        // The flag has no default: missing, null or not a boolean makes the answer unreadable.
        if (!available || !available->is_boolean()) throw Undecodable();
        response.updateAvailable = available->get<bool>();
        // A missing release is accepted even when the flag is true; status then reports up to
        // date.
        if (const Json* latest = member(json, "latest")) response.latest = decodeRelease(*latest);
        return response;
    } catch (const Undecodable&) {
        throw UpdatesCheckError(UpdatesCheckError::Case::unreadable);
    }
}

// MARK: - Errors

UpdatesCheckError::UpdatesCheckError(Case errorCase) : UpdatesCheckError(errorCase, 0) {}

UpdatesCheckError::UpdatesCheckError(Case errorCase, long status, long proxyStatus)
    : platform::Error(describe(errorCase, status, proxyStatus)),
      case_(errorCase),
      status_(status),
      proxyStatus_(proxyStatus) {}

UpdatesCheckError UpdatesCheckError::serverTrouble(long status) {
    return UpdatesCheckError(Case::serverTrouble, status);
}

UpdatesCheckError UpdatesCheckError::unexpectedStatus(long status) {
    return UpdatesCheckError(Case::unexpectedStatus, status);
}

// Keeps the case unreachable, so code that looks at the case alone needs no extra branch; the
// proxy's own status only changes the texts.
UpdatesCheckError UpdatesCheckError::proxyRefused(long proxyStatus) {
    return UpdatesCheckError(Case::unreachable, 0, proxyStatus);
}

// For answers already known to be failures: success is not told apart, and a 200 would come out as
// unexpectedStatus. 503 becomes server trouble, 403 an unexpected status.
UpdatesCheckError UpdatesCheckError::forStatus(long status) {
    if (status == 429) return UpdatesCheckError(Case::rateLimited);
    if (status == 404) return UpdatesCheckError(Case::notOffered);
    if (status >= 500 && status <= 599) return serverTrouble(status);
    return unexpectedStatus(status);
}

// The order decides. A certificate or proxy failure proves that something answered, so both are
// settled before the network path may turn the failure into offline.
UpdatesCheckError UpdatesCheckError::from(const platform::http::HttpError& error,
                                          bool offlinePath) {
    if (error.kind() == platform::http::HttpError::Kind::untrustedCertificate) {
        return UpdatesCheckError(Case::untrustedCertificate);
    }
    // Not offline, whatever the network path says: the proxy answered.
    if (error.kind() == platform::http::HttpError::Kind::proxyRefused) {
        return proxyRefused(error.proxyStatus());
    }
    if (error.lostConnection() || offlinePath) return UpdatesCheckError(Case::offline);
    return UpdatesCheckError(Case::unreachable);
}

std::string UpdatesCheckError::message() const {
    // Tested first for the same reason as in describe: the case alone would say only that the
    // service can't be reached.
    if (proxyStatus_ != 0) return platform::http::proxyRefusalText(proxyStatus_);
    switch (case_) {
        case Case::serverTrouble:
            return "The update service isn\u2019t working right now. Try again later.";
        case Case::unexpectedStatus:
            return "The update service answered with an error (HTTP " + std::to_string(status_) +
                   ").";
        case Case::offline:
            return "You\u2019re offline. Connect to the internet and try again.";
        case Case::unreachable:
            return "Can\u2019t reach the Orvo update service. Try again later.";
        case Case::untrustedCertificate:
            return "This computer doesn\u2019t trust the update service\u2019s certificate.";
        case Case::rateLimited:
            return "Too many checks for now. Try again in a few minutes.";
        case Case::notOffered:
            return "This Orvo service doesn\u2019t offer updates.";
        case Case::unreadable:
            return "The update service sent an answer Orvo can\u2019t read.";
        case Case::signInRequired:
            return "Sign in to Orvo to install updates.";
    }
    return "Can\u2019t reach the Orvo update service. Try again later.";
}

// Neither text includes the refused link, so it reaches neither the log nor the user.
DownloadLinkRefused::DownloadLinkRefused()
    : platform::Error("update download link refused: not on the service's origin",
                      "The update\u2019s download link is missing. Check for updates again.") {}

// MARK: - Endpoints

namespace UpdatesEndpoints {

// The path must come without a leading slash, as one is added here. The query pairs keep the order
// given.
std::string url(std::string_view edge, std::string_view path, const QueryItems& query) {
    const QString edgeText = QString::fromUtf8(edge.data(), static_cast<qsizetype>(edge.size()));
    QUrl components(edgeText, QUrl::StrictMode);
    if (!components.isValid()) components = QUrl();

    // Trailing slashes go, so the join has exactly one: a base path of "/orvo/" gives
    // "/orvo/v1/app/updates" and an empty one "/v1/app/updates". The path is taken in encoded form
    // because it is set again in strict mode, where existing escapes must stay as they are.
    QString basePath = components.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/')) basePath.chop(1);
    components.setPath(
        basePath + u'/' + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())),
        QUrl::StrictMode);

    // Names and values are encoded before the separators are added, so a separator inside a value
    // can't be mistaken for a real one.
    std::string encodedQuery;
    for (const auto& [name, value] : query) {
        if (!encodedQuery.empty()) encodedQuery += '&';
        encodedQuery += platform::http::percentEncoded(name, "-._~");
        encodedQuery += '=';
        encodedQuery += platform::http::percentEncoded(value, "-._~");
    }
    // A null string removes the query altogether, where an empty one would leave a bare "?".
    // Either branch drops a query the edge brought along.
    if (query.empty()) {
        components.setQuery(QString());
    } else {
        components.setQuery(QString::fromStdString(encodedQuery), QUrl::StrictMode);
    }
    components.setFragment(QString());

    // If the path or query was rejected in strict mode, the edge goes back as it was given.
    if (!components.isValid()) return std::string(edge);
    return components.toString(QUrl::FullyEncoded).toStdString();
}

std::string updatesURL(std::string_view edge, UpdateChannel channel, std::int64_t build) {
    return url(edge, "v1/app/updates",
               {{"channel", std::string(OrvoUI::Model::rawValue(channel))},
                {"build", std::to_string(build)}});
}

// Sends no build number, so the same feed serves every build of a channel and UpdateFeed::choose
// does the comparing.
std::string feedURL(std::string_view edge, UpdateChannel channel) {
    return url(edge, "v1/app/appcast.xml",
               {{"channel", std::string(OrvoUI::Model::rawValue(channel))}});
}

}  // namespace UpdatesEndpoints

// MARK: - Status mapping

namespace UpdateStatusMapping {

AppUpdateStatus status(const UpdatesResponse& response, std::int64_t currentBuild,
                       const std::optional<SystemVersion>& system) {
    // The service's flag alone is not enough: at build 120, an offered build 120 is still up to
    // date. The release is tested before its build is read.
    if (!response.updateAvailable || !response.latest || currentBuild >= response.latest->build) {
        return AppUpdateStatus::upToDate();
    }
    const auto& latest = *response.latest;
    // On system 13.2, a minimum of "14" needs a newer system, while "13.2" is met. If the minimum
    // doesn't parse or the running system is unknown, the update counts as available.
    if (latest.minimumSystem && system) {
        const auto minimum = parse(*latest.minimumSystem);
        if (minimum && *system < *minimum) {
            // Passes on the minimum as the service wrote it, not the padded form used for
            // comparing.
            return AppUpdateStatus::needsNewerMacOS(latest.version, *latest.minimumSystem);
        }
    }
    return AppUpdateStatus::available(latest.version, latest.build);
}

AppUpdateStatus status(const UpdatesCheckError& error) {
    return AppUpdateStatus::failed(error.message());
}

std::optional<SystemVersion> parse(std::string_view text) {
    text = platform::text::trimmedHorizontalSpace(text);
    std::vector<std::int64_t> parts;
    while (true) {
        const auto dot = text.find('.');
        // Without a further dot, find returns npos and substr takes the whole rest, which is the
        // last part.
        const auto number = decimalInteger(text.substr(0, dot));
        if (!number) return std::nullopt;
        parts.push_back(*number);
        if (parts.size() > 3) return std::nullopt;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    // Padding with zeros makes "14" and "14.0" equal when compared.
    parts.resize(3, 0);
    return SystemVersion{parts[0], parts[1], parts[2]};
}

// A system that names itself by something other than numbers gives none, and the minimum system
// checks are then skipped.
std::optional<SystemVersion> runningSystem() {
    return parse(QSysInfo::productVersion().toStdString());
}

}  // namespace UpdateStatusMapping

}  // namespace OrvoUpdates
