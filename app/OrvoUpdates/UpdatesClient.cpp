/*
 * Sends the update service's two requests, the check and the HEAD that trades a release link for a
 * signed one, and turns transport failures into the client's errors. A public call hands the
 * shared state to a coroutine, which builds a request from it, awaits `exchange` and then judges
 * the status. `exchange` moves the blocking `fetch` to the executor's worker and translates what
 * it throws. Statuses are left to the callers, because 302 and 401 have a meaning of their own
 * only for the signed download.
 */
#include "OrvoUpdates/UpdatesAPI.h"

#include "OrvoRuntime/MainExecutor.h"

#include "Http/Client.h"
#include "Http/HttpError.h"
#include "Http/Url.h"

#include "Error/Error.h"

#include <QNetworkInformation>

#include <stop_token>

namespace OrvoUpdates {

namespace {

// A body past the cap ends the transfer; the answer counts as unreadable.
struct BodyTooLarge {};

class QtNetworkPath final : public NetworkPath {
  public:
    bool reportsNoConnection() const override {
        // Loaded on first use, on the main thread that asks.
        static const bool loaded =
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        // Without a loaded backend there is no instance to ask, so the answer is then false, as it
        // is for an unknown reachability.
        const QNetworkInformation* information = loaded ? QNetworkInformation::instance() : nullptr;
        return information &&
               information->reachability() == QNetworkInformation::Reachability::Disconnected;
    }
};

// Runs on the calling thread until the transfer ends. The collector writes into the two locals,
// and the flag is looked at before the body is handed over, so a cut-off body never passes for a
// complete one.
platform::http::Response fetch(const platform::http::Client& client,
                               const platform::http::Request& request, std::size_t limit,
                               std::stop_token stop) {
    std::string body;
    bool tooLarge = false;
    platform::http::Response response =
        client.send(request, platform::http::collectingAtMost(limit, body, tooLarge), stop);
    if (tooLarge) throw BodyTooLarge();
    response.body = std::move(body);
    return response;
}

}  // namespace

std::shared_ptr<const NetworkPath> systemNetworkPath() {
    static const auto path = std::make_shared<const QtNetworkPath>();
    return path;
}

// Shared as const by the client, its copies and their running coroutines, so it needs no lock. The
// executor is only referenced and must outlive them all.
struct detail::UpdatesClientState {
    std::string edgeURL;
    OrvoRuntime::MainExecutor& executor;
    std::shared_ptr<const platform::http::Client> session;
    std::shared_ptr<const NetworkPath> networkPath;
    double timeout;

    // The total limit equals the other two, so it bounds the whole request: 15 of 20 seconds spent
    // connecting leave 5 for the answer.
    platform::http::Request request(std::string method, std::string url) const {
        platform::http::Request request;
        request.method = std::move(method);
        request.url = std::move(url);
        request.connectTimeout = timeout;
        request.idleTimeout = timeout;
        request.totalTimeout = timeout;
        return request;
    }
};

namespace {

// One exchange on the executor's worker; every failure of it as the
// client's error. The coroutines hold the shared state, so they outlive a
// dropped client. The exchange takes the executor's stop token: a quit
// while the service hangs would otherwise wait out the whole time-out. A
// stopped exchange stays a CancellationError, never a failed check.
QCoro::Task<platform::http::Response> exchange(
    std::shared_ptr<const detail::UpdatesClientState> shared, platform::http::Request request) {
    // Made before the await: g++ 12 destroys a capture made inside a
    // co_await operand twice.
    auto work = [session = shared->session, request = std::move(request)](std::stop_token stop) {
        // The lambda owns its request and a share of the session, so the worker touches nothing in
        // the coroutine's frame.
        return fetch(*session, request, UpdatesClient::maxBodyBytes, stop);
    };
    // Set by each handler that does not rethrow; success returns, so the throw at the end always
    // finds a value.
    std::optional<UpdatesCheckError> failure;
    try {
        co_return co_await shared->executor.runInBackground(std::move(work));
    } catch (const platform::CancellationError&) {
        throw;
    } catch (const BodyTooLarge&) {
        failure = UpdatesCheckError(UpdatesCheckError::Case::unreadable);
    } catch (const platform::http::HttpError& error) {
        // Asked here and not in the worker, since the network path may be read only on the main
        // thread, where the await resumes.
        failure = UpdatesCheckError::from(error, shared->networkPath->reportsNoConnection());
    } catch (...) {
        failure = UpdatesCheckError(UpdatesCheckError::Case::unreachable);
    }
    throw *failure;
}

QCoro::Task<UpdatesResponse> latestTask(std::shared_ptr<const detail::UpdatesClientState> shared,
                                        UpdateChannel channel, std::int64_t build) {
    auto request =
        shared->request("GET", UpdatesEndpoints::updatesURL(shared->edgeURL, channel, build));
    request.headers = {{"Accept", "application/json"}};
    const platform::http::Response response = co_await exchange(shared, std::move(request));
    // Zero or less is no HTTP status, so it must not reach `forStatus` as if the service had
    // answered.
    if (response.status <= 0) throw UpdatesCheckError(UpdatesCheckError::Case::unreadable);
    if (response.status < 200 || response.status > 299) {
        throw UpdatesCheckError::forStatus(response.status);
    }
    co_return UpdatesResponse::decode(response.body);
}

QCoro::Task<std::string> signedDownloadTask(
    std::shared_ptr<const detail::UpdatesClientState> shared, std::string url, std::string bearer) {
    auto request = shared->request("HEAD", std::move(url));
    request.bearerToken = std::move(bearer);
    // The redirect is itself the answer: following it would lose the Location header and start the
    // download.
    request.redirects = platform::http::RedirectPolicy::none;
    const platform::http::Response response = co_await exchange(shared, std::move(request));
    const long status = response.status;
    if (status <= 0) throw UpdatesCheckError(UpdatesCheckError::Case::unreadable);
    if (status == 401 || status == 403) {
        throw UpdatesCheckError(UpdatesCheckError::Case::signInRequired);
    }
    if (status == 302 || status == 307) {
        // The scheme exactly as written: only an https link is handed on.
        const auto location = response.headers.value("Location");
        // The comparison is case-sensitive, so a link starting with "HTTPS:" is not handed on.
        if (location && location->starts_with("https:")) {
            bool parses = true;
            try {
                // The origin is not used; the call only shows, by not throwing, that the link
                // splits as a URL.
                platform::http::originOf(*location);
            } catch (const platform::http::HttpError&) {
                parses = false;
            }
            if (parses) co_return *location;
        }
    }
    // A 302 or 307 without a usable link ends here too, as does a 200, so the caller gets a link
    // or an error, never an empty string.
    throw UpdatesCheckError::forStatus(status);
}

// The co_return is never reached, but it makes this a coroutine: the refusal is thrown where the
// task is awaited, not out of `signedDownloadURL`.
QCoro::Task<std::string> refusedLink() {
    throw DownloadLinkRefused();
    co_return std::string();
}

}  // namespace

// Null arguments are replaced here, so `exchange` can use the session and the network path without
// checking them.
UpdatesClient::UpdatesClient(std::string edgeURL, OrvoRuntime::MainExecutor& executor,
                             std::shared_ptr<const platform::http::Client> session,
                             std::shared_ptr<const NetworkPath> networkPath, double timeout)
    : shared_(std::make_shared<const detail::UpdatesClientState>(detail::UpdatesClientState{
          std::move(edgeURL), executor,
          session ? std::move(session) : std::make_shared<const platform::http::Client>(),
          networkPath ? std::move(networkPath) : systemNetworkPath(), timeout})) {}

const std::string& UpdatesClient::edgeURL() const {
    return shared_->edgeURL;
}

bool UpdatesClient::acceptsDownloadURL(std::string_view url) const {
    return platform::http::sameOrigin(url, shared_->edgeURL);
}

QCoro::Task<UpdatesResponse> UpdatesClient::latest(UpdateChannel channel,
                                                   std::int64_t build) const {
    return latestTask(shared_, channel, build);
}

QCoro::Task<std::string> UpdatesClient::signedDownloadURL(std::string url,
                                                          std::string bearer) const {
    if (!acceptsDownloadURL(url)) return refusedLink();
    return signedDownloadTask(shared_, std::move(url), std::move(bearer));
}

}  // namespace OrvoUpdates
