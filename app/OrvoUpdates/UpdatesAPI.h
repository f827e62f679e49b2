#pragma once
// The app's link to the update service: the wire records of the update
// check, its errors with the sentence each shows, the service's self-update
// URLs, and how an answer or a failure becomes the update status.
//
// `UpdatesClient` holds no mutable state; copies share one HTTP client and
// may be used at the same time. Its calls run on the main executor's worker
// and resume on the main thread; each makes exactly one request, retries
// nothing and caches nothing. Every failure is one `UpdatesCheckError`,
// except a download link the client refuses to send the token to, which is
// `DownloadLinkRefused` and reaches no server, and a call the executor
// stopped as it went away, which is `platform::CancellationError`. Log lines and error texts
// name the host at most: a signed download link is a secret.

#include "OrvoUI/Model/Services/AppUpdater.h"

#include "Error/Error.h"

#include <qcoro/qcorotask.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace platform::http {
class Client;
class HttpError;
}  // namespace platform::http

namespace OrvoUpdates {

namespace detail {
struct UpdatesClientState;
}

using OrvoUI::Model::AppUpdateStatus;
using OrvoUI::Model::UpdateChannel;

// The answer of the update check. Decoding is strict: a missing required
// member, or any member of another JSON type (a build given as a string or
// with a fraction), fails the whole answer; null counts as absent; members
// beyond these are ignored.
struct UpdatesResponse {
    struct Release {
        std::string version;                       // "version"
        std::int64_t build = 0;                    // "build"
        std::optional<std::string> channel;        // "channel"
        std::optional<std::string> publishedAt;    // "published_at", not parsed
        std::optional<std::string> notes;          // "notes"
        std::optional<std::string> minimumSystem;  // "minimum_system", dotted numbers
        std::optional<std::int64_t> size;          // "size", bytes
        std::optional<std::string> url;            // "url", where the signed download starts

        bool operator==(const Release&) const = default;
    };

    bool updateAvailable = false;   // "update_available"
    std::optional<Release> latest;  // "latest"

    // Throws UpdatesCheckError(unreadable).
    static UpdatesResponse decode(std::string_view body);

    bool operator==(const UpdatesResponse&) const = default;
};

class UpdatesCheckError : public platform::Error {
  public:
    enum class Case {
        serverTrouble,     // status
        unexpectedStatus,  // status
        offline,
        unreachable,
        untrustedCertificate,
        rateLimited,
        notOffered,
        unreadable,
        signInRequired,
    };

    // A case without a status; serverTrouble and unexpectedStatus have
    // their own makers.
    explicit UpdatesCheckError(Case errorCase);
    static UpdatesCheckError serverTrouble(long status);
    static UpdatesCheckError unexpectedStatus(long status);
    // The service unreachable because the proxy refused the tunnel with
    // `proxyStatus`; its own sentence says so.
    static UpdatesCheckError proxyRefused(long proxyStatus);

    // 429, 404, 5xx and any other status, for answers a request does not
    // handle itself.
    static UpdatesCheckError forStatus(long status);
    // A failure of the HTTP client. `offlinePath`: the network path reports
    // no connection.
    static UpdatesCheckError from(const platform::http::HttpError& error, bool offlinePath);

    Case errorCase() const { return case_; }
    long status() const { return status_; }
    // The proxy's status of a refused tunnel; 0 otherwise.
    long proxyStatus() const { return proxyStatus_; }
    // The sentence shown to the user.
    std::string message() const;
    std::string userDescription() const override { return message(); }

    bool operator==(const UpdatesCheckError& other) const {
        return case_ == other.case_ && status_ == other.status_ &&
               proxyStatus_ == other.proxyStatus_;
    }

  private:
    UpdatesCheckError(Case errorCase, long status, long proxyStatus = 0);

    Case case_;
    long status_ = 0;
    long proxyStatus_ = 0;
};

// A release link the client will not send the access token to: not on the
// service's own scheme, host and port, or not a URL at all.
class DownloadLinkRefused : public platform::Error {
  public:
    DownloadLinkRefused();
};

// Whether the machine has a network connection, as the system reports it.
class NetworkPath {
  public:
    virtual ~NetworkPath() = default;
    // True only when the system says there is no connection; unknown is not
    // offline. Main thread.
    virtual bool reportsNoConnection() const = 0;
};

// Qt's network information; a path that never reports offline when the
// system offers no backend.
std::shared_ptr<const NetworkPath> systemNetworkPath();

namespace UpdatesEndpoints {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// The edge URL with its trailing slashes cut, one slash and `path` after
// its own path, the query replaced by `query` (names and values
// percent-encoded but for RFC 3986's unreserved characters) and no
// fragment. An edge URL that cannot be split starts from nothing; one that
// cannot be put back together comes back unchanged.
std::string url(std::string_view edge, std::string_view path, const QueryItems& query);
// "v1/app/updates?channel=<channel>&build=<build>".
std::string updatesURL(std::string_view edge, UpdateChannel channel, std::int64_t build);
// "v1/app/appcast.xml?channel=<channel>", read by the update engine.
std::string feedURL(std::string_view edge, UpdateChannel channel);

}  // namespace UpdatesEndpoints

// The running system's version, or a minimum a release names.
struct SystemVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    auto operator<=>(const SystemVersion&) const = default;
};

namespace UpdateStatusMapping {

// An update shows only when the service offers one and its build is above
// ours; a minimum system above the running one (when that is known) makes it
// needsNewerMacOS with the minimum exactly as received.
AppUpdateStatus status(const UpdatesResponse& response, std::int64_t currentBuild,
                       const std::optional<SystemVersion>& system);
// failed with the error's message.
AppUpdateStatus status(const UpdatesCheckError& error);
// "15", "14.4" or "14.7.1", trimmed of spaces and tabs only; missing parts
// are 0; anything else is none.
std::optional<SystemVersion> parse(std::string_view text);
// The running system's version as the process information reports it;
// none when it does not read.
std::optional<SystemVersion> runningSystem();

}  // namespace UpdateStatusMapping

class UpdatesClient {
  public:
    // Idle and total, per request.
    static constexpr double requestTimeout = 20;
    static constexpr std::size_t maxBodyBytes = 1024 * 1024;

    // Without a session the client makes its own HTTP client, without a
    // network path it asks the system's. `timeout` is for tests.
    UpdatesClient(std::string edgeURL, OrvoRuntime::MainExecutor& executor,
                  std::shared_ptr<const platform::http::Client> session = {},
                  std::shared_ptr<const NetworkPath> networkPath = {},
                  double timeout = requestTimeout);

    const std::string& edgeURL() const;

    // GET of the update check, anonymous; throws UpdatesCheckError.
    QCoro::Task<UpdatesResponse> latest(UpdateChannel channel, std::int64_t build) const;
    // Whether the token may go to this release link: the edge URL's scheme,
    // host and port.
    bool acceptsDownloadURL(std::string_view url) const;
    // HEAD of the release link with the token as bearer, its redirect not
    // followed; the signed https link of a 302 or 307, unchanged. Throws
    // UpdatesCheckError, or DownloadLinkRefused before any request.
    QCoro::Task<std::string> signedDownloadURL(std::string url, std::string bearer) const;

  private:
    std::shared_ptr<const detail::UpdatesClientState> shared_;
};

}  // namespace OrvoUpdates
