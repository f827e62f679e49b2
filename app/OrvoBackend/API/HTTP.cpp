/*
 * Sends HTTP requests on a background executor and reports failures in one error type. Both send
 * functions first fix the redirect and timeout rules, then pack the blocking client call into a
 * callable and pass it to exchange, which awaits it and translates what it throws. The client's
 * own errors go through classify, which reduces them to the few kinds callers tell apart. The
 * shared client is held by pointer, so running work keeps it alive.
 */
#include "OrvoBackend/API/HTTP.h"

#include "OrvoRuntime/MainExecutor.h"

#include <curl/curl.h>

#include <string>
#include <utility>

namespace OrvoBackend::API {

namespace {

// The number in the text is an HTTP status for a refused proxy and the failure's own code in the
// last return. The "other" case breaks out to that return, which also serves a value outside the
// enumeration.
std::string describe(const TransportFailure& failure) {
    switch (failure.kind) {
        case TransportFailure::Kind::offline:
            return "transport failure: offline";
        case TransportFailure::Kind::untrustedCertificate:
            return "transport failure: untrusted certificate";
        case TransportFailure::Kind::timedOut:
            return "transport failure: timed out";
        case TransportFailure::Kind::cancelled:
            return "transport failure: cancelled";
        case TransportFailure::Kind::proxyRefused:
            return "transport failure: proxy refused (HTTP " + std::to_string(failure.code) + ")";
        case TransportFailure::Kind::other:
            break;
    }
    return "transport failure: code " + std::to_string(failure.code);
}

}  // namespace

TransportError::TransportError(TransportFailure failure)
    : platform::Error(describe(failure)), failure_(failure) {}

// There is no default case: kinds without a closer match are listed and break to the unknown code
// at the end, so a compiler that checks switches can point out a newly added kind.
TransportFailure classify(const platform::http::HttpError& error) {
    using Kind = platform::http::HttpError::Kind;
    switch (error.kind()) {
        case Kind::timedOut:
            return TransportFailure::timedOut();
        case Kind::untrustedCertificate:
            return TransportFailure::untrustedCertificate();
        case Kind::proxyRefused:
            return TransportFailure::proxyRefused(error.proxyStatus());
        case Kind::connectionFailed:
            return TransportFailure::offline();
        case Kind::invalidUrl:
            return TransportFailure::other(TransportCode::badURL);
        case Kind::insecureUrl:
            // The client's own scheme check carries no curl code; curl refusing
            // the protocol means the server answered in something not HTTP.
            if (error.curlCode() == CURLE_UNSUPPORTED_PROTOCOL) {
                return TransportFailure::other(TransportCode::badServerResponse);
            }
            return TransportFailure::other(TransportCode::appTransportSecurity);
        case Kind::transferFailed:
            // Tested before the curl codes, so a connection lost midway counts as offline whatever
            // code came with it.
            if (error.lostConnection()) return TransportFailure::offline();
            // Code 0 is curl's success value, so the transfer failed without curl itself reporting
            // an error; it is grouped with replies that curl could not make sense of.
            if (error.curlCode() == 0 || error.curlCode() == CURLE_WEIRD_SERVER_REPLY ||
                error.curlCode() == CURLE_BAD_CONTENT_ENCODING) {
                return TransportFailure::other(TransportCode::badServerResponse);
            }
            return TransportFailure::other(TransportCode::unknown);
        case Kind::invalidRequest:
        case Kind::tooManyRedirects:
            break;
    }
    return TransportFailure::other(TransportCode::unknown);
}

PlatformHTTPTransport::PlatformHTTPTransport(OrvoRuntime::MainExecutor& executor,
                                             std::size_t bodyLimit)
    : executor_(executor),
      client_(std::make_shared<const platform::http::Client>()),
      bodyLimit_(bodyLimit) {}

// The general version performs a full send and drops the body, so it costs the whole download.
// Status, headers and URL are moved out of the response, which is not used again.
QCoro::Task<platform::http::ResponseHead> HTTPTransport::sendForHead(
    platform::http::Request request, std::stop_token stop) {
    platform::http::Response response = co_await send(std::move(request), std::move(stop));
    platform::http::ResponseHead head;
    head.status = response.status;
    head.headers = std::move(response.headers);
    head.url = std::move(response.url);
    co_return head;
}

// Awaiting inside the try block is what lets these handlers see errors thrown by the background
// work. Their order matters: a TransportError made by the work passes unchanged, cancellation and
// HTTP errors get their own kinds, and the std::exception handler must stay last because it would
// otherwise hide the specific ones.
template <class Result, class Exchange>
QCoro::Task<Result> PlatformHTTPTransport::exchange(Exchange work, std::stop_token stop) {
    try {
        co_return co_await executor_.runInBackground(std::move(work), stop);
    } catch (const TransportError&) {
        throw;
    } catch (const platform::CancellationError&) {
        throw TransportError(TransportFailure::cancelled());
    } catch (const platform::http::HttpError& error) {
        throw TransportError(classify(error));
    } catch (const std::exception&) {
        throw TransportError(TransportFailure::other(TransportCode::unknown));
    }
}

namespace {

// The redirect policy is overwritten whatever the caller set, while the total timeout is filled in
// only when the caller gave none.
void applySessionRules(platform::http::Request& request) {
    request.redirects = platform::http::RedirectPolicy::none;
    if (!request.totalTimeout) request.totalTimeout = PlatformHTTPTransport::resourceTimeout;
}

}  // namespace

QCoro::Task<platform::http::Response> PlatformHTTPTransport::send(platform::http::Request request,
                                                                  std::stop_token stop) {
    applySessionRules(request);
    // The callable owns copies of the client pointer and the limit and takes over the request, so
    // it does not reach into this object from the background thread.
    auto work = [client = client_, limit = bodyLimit_,
                 request = std::move(request)](std::stop_token token) {
        std::string body;
        bool tooLarge = false;
        const auto handler = platform::http::collectingAtMost(limit, body, tooLarge);
        platform::http::Response response = client->send(request, handler, token);
        // A body over the limit becomes an error instead of being returned cut short. The flag can
        // only be judged once the send has finished.
        if (tooLarge) {
            throw TransportError(TransportFailure::other(TransportCode::dataLengthExceedsMaximum));
        }
        // The body was gathered by the handler in a local string, so it has to be put into the
        // response here.
        response.body = std::move(body);
        return response;
    };
    co_return co_await exchange<platform::http::Response>(std::move(work), std::move(stop));
}

QCoro::Task<platform::http::ResponseHead> PlatformHTTPTransport::sendForHead(
    platform::http::Request request, std::stop_token stop) {
    applySessionRules(request);
    auto work = [client = client_, request = std::move(request)](std::stop_token token) {
        platform::http::ResponseHead seen;
        platform::http::StreamHandler handler;
        // The head is copied out during the callback, and the response that send returns is
        // ignored. If the callback is never called, the result is a default head.
        handler.onHead = [&](const platform::http::ResponseHead& head) {
            seen = head;
            return false;
        };
        client->send(request, handler, token);
        return seen;
    };
    co_return co_await exchange<platform::http::ResponseHead>(std::move(work), std::move(stop));
}

const platform::Logger& Log::api() {
    // The reference is bound once, on the first call, which C++ makes thread-safe; later calls
    // skip the lookup.
    static const platform::Logger& logger = platform::appLogger("api");
    return logger;
}

const platform::Logger& Log::auth() {
    static const platform::Logger& logger = platform::appLogger("auth");
    return logger;
}

}  // namespace OrvoBackend::API
