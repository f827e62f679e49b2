/*
 * Carries out authenticated requests to the service and turns each outcome into a decoded record
 * or an OrvoAPIError. The account and usage calls go through send, which encodes the body, hands
 * it to perform and decodes the answer. perform obtains the token, runs the exchange, logs it and
 * sorts the status. modelBundle calls perform directly because it must see a 304 and send
 * If-None-Match, while health goes straight to the transport without a token.
 */
#include "OrvoBackend/API/OrvoAPIClient.h"

#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/API/Routes.h"
#include "OrvoBackend/API/WireJSON.h"
#include "OrvoBackend/Auth/AuthError.h"
#include "OrvoRuntime/MainExecutor.h"

#include "Error/ProgrammingError.h"
#include "Http/Url.h"

#include <strings.h>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace OrvoBackend::API {

namespace {

using platform::pub;

bool sameName(std::string_view a, std::string_view b) {
    // The sizes must match before the bytes are compared, because a string_view need not end in a
    // null byte and strncasecmp would otherwise accept a mere prefix, such as "Accept" against
    // "Accept-Language".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Setting a field replaces an earlier one of the same name.
void setField(OrvoAPIClient::HeaderFields& fields, std::string name, std::string value) {
    // A replaced field keeps its place and its first spelling: setting "accept" after "Accept"
    // changes only the value under "Accept".
    for (auto& [existing, existingValue] : fields) {
        if (sameName(existing, name)) {
            existingValue = std::move(value);
            return;
        }
    }
    fields.emplace_back(std::move(name), std::move(value));
}

// A failure of the token provider as the client's error.
OrvoAPIError tokenFailure(std::exception_ptr failure) {
    // Rethrowing lets the handlers sort the stored exception by type. Whatever is neither an
    // AuthError nor a cancellation ends as notSignedIn.
    try {
        std::rethrow_exception(failure);
    } catch (const Auth::AuthError& error) {
        return errorForAuthFailure(error);
    } catch (const platform::CancellationError&) {
        return OrvoAPIError(OrvoAPIError::Case::cancelled);
    } catch (...) {
        return OrvoAPIError(OrvoAPIError::Case::notSignedIn);
    }
}

}  // namespace

std::string percentEncodedQueryComponent(std::string_view text) {
    // Encoding keeps a value from altering the query around it: "a&b" becomes "a%26b", so the "&"
    // cannot start another parameter.
    return platform::http::percentEncoded(text, "-._~");
}

std::string loggableRequestID(const std::optional<std::string>& requestID) {
    if (!requestID) return "-";
    std::string shown;
    for (char c : *requestID) {
        // The loop stops at the first unfit character instead of skipping it, so "ab", a line
        // break and "cd" log as "ab". The size is tested before appending: the 64th character is
        // kept and the 65th ends the loop. Bytes above 0x7f stop it whether char is signed or not.
        if (c < 0x21 || c > 0x7e || shown.size() == 64) break;
        shown += c;
    }
    return shown.empty() ? "-" : shown;
}

double OrvoAPIClient::systemWallClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

OrvoAPIClient::OrvoAPIClient(std::string baseURL, std::shared_ptr<Auth::AccessTokenProvider> tokens,
                             OrvoRuntime::MainExecutor& executor,
                             std::shared_ptr<HTTPTransport> transport, WallClock wallClock)
    : baseURL_(std::move(baseURL)),
      tokens_(std::move(tokens)),
      executor_(executor),
      transport_(transport ? std::move(transport)
                           : std::make_shared<PlatformHTTPTransport>(executor)),
      wallClock_(std::move(wallClock)) {
    platform::precondition(tokens_ != nullptr, "OrvoAPIClient: a token provider is required");
}

platform::http::Request OrvoAPIClient::buildRequest(const std::string& url, const Call& call,
                                                    const std::string& token) const {
    platform::http::Request request;
    request.method = call.method;
    request.url = url;
    request.idleTimeout = call.timeout;
    request.connectTimeout = call.timeout;
    // The token travels only as the bearer token, which never follows a
    // redirect to another host.
    request.bearerToken = token;
    HeaderFields fields;
    setField(fields, "Accept", "application/json");
    if (call.ifMatch) setField(fields, "If-Match", *call.ifMatch);
    if (call.ifNoneMatch) setField(fields, "If-None-Match", *call.ifNoneMatch);
    // Extra headers come after the built-in ones and so override Accept or the conditional fields.
    // Content-Type is set later still and wins over a caller's value whenever there is a body.
    for (const auto& [name, value] : call.headers) {
        platform::precondition(!sameName(name, "Authorization"),
                               "OrvoAPIClient: the token is the client's to send");
        setField(fields, name, value);
    }
    if (call.body) {
        setField(fields, "Content-Type", "application/json");
        request.body = *call.body;
    }
    request.headers = std::move(fields);
    return request;
}

QCoro::Task<platform::http::Response> OrvoAPIClient::perform(Call call, std::stop_token stop) {
    if (stop.stop_requested()) throw OrvoAPIError(OrvoAPIError::Case::cancelled);
    std::string token;
    std::exception_ptr failure;
    try {
        token = co_await tokens_->accessToken();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) throw tokenFailure(failure);

    const auto url = routeURL(baseURL_, call.path);
    bool repeated = false;
    while (true) {
        // The token provider is given no stop token, so a stop fired while a token was being
        // fetched takes effect here, before anything is sent.
        if (stop.stop_requested()) throw OrvoAPIError(OrvoAPIError::Case::cancelled);
        std::optional<platform::http::Response> answer;
        std::optional<TransportFailure> broken;
        // Taken anew for each exchange, so the logged time leaves out the wait for a token.
        const double start = executor_.now();
        if (!url) {
            // An unusable URL joins the transport failures, so it is logged and mapped on the same
            // path as a broken exchange.
            broken = TransportFailure::other(TransportCode::badURL);
        } else {
            try {
                answer = co_await transport_->send(buildRequest(*url, call, token), stop);
            } catch (const TransportError& error) {
                broken = error.failure();
            } catch (const platform::CancellationError&) {
                broken = TransportFailure::cancelled();
            } catch (...) {
                broken = TransportFailure::other(TransportCode::unknown);
            }
        }
        if (broken) {
            Log::api().info("{} /{} transport failure", pub(call.method), pub(call.path));
            throw errorForTransportFailure(*broken);
        }

        // Fractions of a millisecond are dropped: 1.2349 s is logged as 1234ms.
        const auto elapsed =
            static_cast<std::int64_t>(std::trunc((executor_.now() - start) * 1000));
        Log::api().info("{} /{} status={} {}ms rid={}", pub(call.method), pub(call.path),
                        pub(answer->status), pub(elapsed),
                        pub(loggableRequestID(answer->headers.value("X-Request-Id"))));

        const long status = answer->status;
        if (status >= 200 && status <= 299) co_return std::move(*answer);
        // Without If-None-Match a 304 falls through to the error below, since the caller holds
        // nothing it could refer to.
        if (status == 304 && call.ifNoneMatch) co_return std::move(*answer);
        // A first 401 renews the token and goes round again with the same call. A second 401 finds
        // repeated set and is thrown as an error, which bounds the loop at two exchanges.
        if (status == 401 && !repeated) {
            try {
                // The provider is handed the very token that was refused, so it can tell which one
                // the service rejected.
                token = co_await tokens_->accessTokenAfterRejection(token);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) throw tokenFailure(failure);
            repeated = true;
            continue;
        }
        throw OrvoAPIError::from(status, answer->body, answer->headers, wallClock_());
    }
}

template <class Response, class Body>
QCoro::Task<Versioned<Response>> OrvoAPIClient::send(RecordCall<Body> call, std::stop_token stop) {
    std::optional<std::string> encoded;
    // Encoding comes before perform, so a body that is too large is refused before a token is
    // requested. bodyLimit defaults to 0, so a call with a body must set it.
    if (call.body) encoded = encodedBody(*call.body, call.bodyLimit);
    Call exchange{.method = call.method,
                  .path = call.path,
                  .body = std::move(encoded),
                  .timeout = call.timeout,
                  .ifMatch = std::move(call.ifMatch)};
    platform::http::Response answer = co_await perform(std::move(exchange), std::move(stop));
    std::optional<Response> value;
    try {
        value = decode<Response>(answer.body);
    } catch (const std::exception&) {
        Log::api().error("{} /{} undecodable response status={}", pub(call.method), pub(call.path),
                         pub(answer.status));
        throw OrvoAPIError::invalidResponse(answer.status);
    }
    co_return Versioned<Response>{std::move(*value), answer.headers.value("ETag")};
}

// The template is defined in this source file, so this instantiation makes send<Me, MeUpdate>
// available for other translation units to link against.
template QCoro::Task<Versioned<Me>> OrvoAPIClient::send<Me, MeUpdate>(RecordCall<MeUpdate>,
                                                                      std::stop_token);

QCoro::Task<Me> OrvoAPIClient::me(std::stop_token stop) {
    // MeUpdate only fills the Body parameter here; body stays empty, nothing is encoded and the
    // limit is not consulted.
    RecordCall<MeUpdate> call{.method = "GET", .path = "v1/me"};
    auto answer = co_await send<Me>(std::move(call), std::move(stop));
    co_return std::move(answer.value);
}

QCoro::Task<Me> OrvoAPIClient::updateMe(MeUpdate update, std::stop_token stop) {
    // Field rules are checked on the record first; send then caps the encoded bytes. Both refusals
    // surface as requestTooLarge.
    if (auto violation = RequestLimits::check(update)) {
        throw OrvoAPIError::requestTooLarge(*violation);
    }
    RecordCall<MeUpdate> call{.method = "PATCH",
                              .path = "v1/me",
                              .body = std::move(update),
                              .bodyLimit = RequestLimits::maxAccountBodyBytes};
    auto answer = co_await send<Me>(std::move(call), std::move(stop));
    co_return std::move(answer.value);
}

QCoro::Task<Usage> OrvoAPIClient::usage(std::stop_token stop) {
    RecordCall<MeUpdate> call{.method = "GET", .path = "v1/usage"};
    auto answer = co_await send<Usage>(std::move(call), std::move(stop));
    co_return std::move(answer.value);
}

QCoro::Task<bool> OrvoAPIClient::health(std::stop_token stop) {
    // The same joining as every route: exactly one "/" before "health".
    const auto url = routeURL(baseURL_, "health");
    if (!url) co_return false;
    platform::http::Request request;
    request.method = "GET";
    request.url = *url;
    request.idleTimeout = Timeouts::health;
    request.connectTimeout = Timeouts::health;
    request.headers = {{"Accept", "application/json"}};
    long status = 0;
    try {
        const auto head = co_await transport_->sendForHead(std::move(request), std::move(stop));
        status = head.status;
    } catch (...) {
        // Cancellation lands here too, so a stopped check reads as false rather than throwing.
        co_return false;
    }
    co_return status == 200;
}

QCoro::Task<OrvoAPIClient::ModelBundleFetch> OrvoAPIClient::modelBundle(
    std::string bundleID, std::string platform, std::optional<std::string> etag,
    std::stop_token stop) {
    // Noted before etag is moved into the call, so the test after the exchange does not rest on a
    // moved-from value.
    const bool conditional = etag.has_value();
    Call call{.method = "GET",
              .path = "v1/app/model-bundles?bundle_id=" + percentEncodedQueryComponent(bundleID) +
                      "&platform=" + percentEncodedQueryComponent(platform),
              .ifNoneMatch = std::move(etag)};
    platform::http::Response answer = co_await perform(std::move(call), std::move(stop));
    ModelBundleFetch fetch;
    fetch.etag = answer.headers.value("ETag");
    // A 304 returns before decoding, as its body holds no manifest. The ETag is already stored, so
    // both outcomes report the one the answer carried.
    if (answer.status == 304 && conditional) {
        fetch.notModified = true;
        co_return fetch;
    }
    try {
        // Decoding applies the manifest's own checks, so a bad digest, signature or URL also ends
        // as invalidResponse with the answer's status.
        fetch.manifest = decode<ModelBundleManifest>(answer.body);
    } catch (const std::exception&) {
        throw OrvoAPIError::invalidResponse(answer.status);
    }
    co_return fetch;
}

}  // namespace OrvoBackend::API
