/*
 * Turns a failed service call into one error value with a case, optional details, a log text and a
 * sentence for the user. An HTTP answer goes through `from`, which looks for an error payload in
 * the body, falls back to the status, and finds the case through the code text. Failures that
 * arise without such an answer are built by the constructor or the named factories. The names and
 * sentences come from one constant table indexed by the case's enum value, so table and enum must
 * stay in the same order.
 */
#include "OrvoBackend/API/APIError.h"

#include "OrvoBackend/API/WireJSON.h"

#include "Http/HttpDate.h"
#include "Http/HttpError.h"
#include "Http/Response.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace OrvoBackend::API {

namespace {

using Case = OrvoAPIError::Case;

struct CaseInfo {
    Case errorCase;
    std::string_view name;
    std::string_view userText;
};

constexpr std::string_view wentWrong = "Something went wrong talking to Orvo.";
constexpr std::string_view signIn = "Sign in to Orvo to use AI features.";
constexpr std::string_view tooLong = "This meeting is too long to send in one request.";

// Row n must describe the enumerator whose value is n, since lookup goes by position:
// `rateLimited` has value 7 and sits in the eighth row. A case added to the enum needs its row at
// the same place and a larger array size.
constexpr std::array<CaseInfo, 23> cases{{
    {Case::badRequest, "badRequest", "The request was not accepted."},
    {Case::unauthorized, "unauthorized", signIn},
    {Case::budgetExceeded, "budgetExceeded", "Your monthly AI budget is used up."},
    {Case::forbidden, "forbidden", "You don\u2019t have access to this."},
    {Case::notFound, "notFound", "Not found."},
    {Case::conflict, "conflict", "This was changed elsewhere. Reload and try again."},
    {Case::payloadTooLarge, "payloadTooLarge", tooLong},
    {Case::rateLimited, "rateLimited", "Too many requests. Try again in a moment."},
    {Case::invalidModelOutput, "invalidModelOutput",
     "The AI answer could not be verified. Try again."},
    {Case::providerError, "providerError", "The AI provider failed. Try again later."},
    {Case::providerTimeout, "providerTimeout", "The AI provider took too long. Try again."},
    {Case::serviceUnavailable, "serviceUnavailable",
     "Orvo\u2019s AI service is unavailable right now."},
    {Case::internalError, "internalError", wentWrong},
    {Case::unexpected, "unexpected", wentWrong},
    {Case::requestTooLarge, "requestTooLarge", tooLong},
    {Case::notSignedIn, "notSignedIn", signIn},
    {Case::aiDisabled, "aiDisabled", "AI is off for this meeting."},
    {Case::emptyTranscript, "emptyTranscript", "There\u2019s no transcript to work with yet."},
    {Case::offline, "offline", "You\u2019re offline."},
    {Case::timedOut, "timedOut", "The request timed out."},
    {Case::cancelled, "cancelled", "Cancelled."},
    {Case::invalidResponse, "invalidResponse", wentWrong},
    {Case::transport, "transport", wentWrong},
}};

// The reference points into a constant that lives as long as the program, so callers may keep
// views of its texts.
const CaseInfo& infoOf(Case errorCase) {
    return cases[static_cast<std::size_t>(errorCase)];
}

// The codes the service writes, and the case each stands for.
constexpr std::array<std::pair<std::string_view, Case>, 13> caseForCode{{
    {"bad_request", Case::badRequest},
    {"unauthorized", Case::unauthorized},
    {"budget_exceeded", Case::budgetExceeded},
    {"forbidden", Case::forbidden},
    {"not_found", Case::notFound},
    {"conflict", Case::conflict},
    {"payload_too_large", Case::payloadTooLarge},
    {"rate_limited", Case::rateLimited},
    {"invalid_model_output", Case::invalidModelOutput},
    {"provider_error", Case::providerError},
    {"provider_timeout", Case::providerTimeout},
    {"service_unavailable", Case::serviceUnavailable},
    {"internal", Case::internalError},
}};

// The standard reason phrases (RFC 9110) of the statuses the service uses.
std::string reasonPhrase(long status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 422:
            return "Unprocessable Content";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            break;
    }
    // Statuses without a phrase of their own are named by range, the higher one first because 500
    // and above would also pass the 400 test. So 507 gives "Server Error", 418 "Client Error" and
    // 302 "Unknown Status".
    if (status >= 500) return "Server Error";
    if (status >= 400) return "Client Error";
    return "Unknown Status";
}

// Reads the form {"error":{"code":...,"message":...,"request_id":...}}. `ServerError::read`
// requires all three strings, so a payload lacking one of them counts as not being in this form,
// and the caller goes on to the flat one.
std::optional<ServerError> nestedError(const Json& json) {
    try {
        return Reader(json, "").required<ServerError>("error");
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Reads the form {"error":"rate_limited","message":"..."}, where `error` itself is the code. The
// message may be absent and becomes empty, and the request ID is always empty because this form is
// not searched for one.
std::optional<ServerError> flatError(const Json& json) {
    try {
        const Reader reader(json, "");
        return ServerError{reader.required<std::string>("error"),
                           reader.optional<std::string>("message").value_or(""), ""};
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace

ServerError ServerError::read(const Reader& r) {
    return {r.required<std::string>("code"), r.required<std::string>("message"),
            r.required<std::string>("request_id")};
}

Json ServerError::toJSON() const {
    return Writer().put("code", code).put("message", message).put("request_id", requestID).take();
}

// Only the case name goes into the log text. The service's own message and the request ID stay in
// the payload.
std::string OrvoAPIError::logText(Case errorCase) {
    return "service error: " + std::string(infoOf(errorCase).name);
}

// Both texts handed to the base depend on the case alone. The factories below add their details
// afterwards, so those reach the user's sentence only through `userDescription`.
OrvoAPIError::OrvoAPIError(Case errorCase, std::optional<ServerError> serverError)
    : platform::Error(logText(errorCase), std::string(infoOf(errorCase).userText)),
      case_(errorCase),
      serverError_(std::move(serverError)) {}

// The wait is kept apart from the server payload because it comes from the headers, and it may be
// empty even for a rate limit.
OrvoAPIError OrvoAPIError::rateLimited(std::optional<double> retryAfter,
                                       std::optional<ServerError> serverError) {
    OrvoAPIError error(Case::rateLimited, std::move(serverError));
    error.retryAfter_ = retryAfter;
    return error;
}

OrvoAPIError OrvoAPIError::unexpected(std::int64_t status, std::optional<ServerError> serverError) {
    OrvoAPIError error(Case::unexpected, std::move(serverError));
    error.number_ = status;
    return error;
}

OrvoAPIError OrvoAPIError::requestTooLarge(RequestLimits::Violation violation) {
    OrvoAPIError error(Case::requestTooLarge);
    error.violation_ = std::move(violation);
    return error;
}

OrvoAPIError OrvoAPIError::invalidResponse(std::int64_t status) {
    OrvoAPIError error(Case::invalidResponse);
    error.number_ = status;
    return error;
}

OrvoAPIError OrvoAPIError::transport(std::int64_t code) {
    OrvoAPIError error(Case::transport);
    error.number_ = code;
    return error;
}

// Shares its case with `transport` but leaves `number_` empty, so a proxy's HTTP status cannot be
// mistaken for a transport code. `userDescription` picks the proxy's own sentence by this field.
OrvoAPIError OrvoAPIError::proxyRefused(std::int64_t status) {
    OrvoAPIError error(Case::transport);
    error.proxyStatus_ = status;
    return error;
}

// Each code given here has an entry in `caseForCode`, except "unknown", which matches none and so
// makes `from` end in `unexpected`. A new status needs a code that is in that table to get its own
// case.
std::string OrvoAPIError::defaultCode(long status) {
    switch (status) {
        case 400:
            return "bad_request";
        case 401:
            return "unauthorized";
        case 402:
            return "budget_exceeded";
        case 403:
            return "forbidden";
        case 404:
            return "not_found";
        case 409:
            return "conflict";
        case 413:
            return "payload_too_large";
        case 422:
            return "invalid_model_output";
        case 429:
            return "rate_limited";
        case 500:
            return "internal";
        case 502:
            return "provider_error";
        case 503:
            return "service_unavailable";
        case 504:
            return "provider_timeout";
        default:
            return "unknown";
    }
}

std::optional<double> OrvoAPIError::retryAfter(const platform::http::Headers& headers, double now) {
    return platform::http::retryAfterSeconds(headers, now);
}

OrvoAPIError OrvoAPIError::from(long status, std::string_view body,
                                const platform::http::Headers& headers, double now) {
    std::optional<ServerError> decoded;
    // With exceptions off, text that is not JSON gives a discarded value, so an empty body or an
    // HTML page leaves `decoded` empty and the status decides.
    const Json json = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!json.is_discarded()) {
        decoded = nestedError(json);
        if (!decoded) decoded = flatError(json);
    }
    // A code in the body outranks the status: a 500 whose body says "rate_limited" becomes
    // `rateLimited`. The status supplies the code only when neither form could be read.
    const std::string code = decoded ? decoded->code : defaultCode(status);
    const ServerError built{code, reasonPhrase(status), ""};
    for (const auto& [text, errorCase] : caseForCode) {
        if (text != code) continue;
        // These named cases keep an absent payload absent, so a bare 503 has no server error at
        // all. The default branch fills in `built`, so a bare 404 does have one. Only a rate limit
        // reads the retry header.
        switch (errorCase) {
            case Case::rateLimited:
                return rateLimited(retryAfter(headers, now), decoded);
            case Case::unauthorized:
            case Case::providerTimeout:
            case Case::serviceUnavailable:
            case Case::internalError:
                return OrvoAPIError(errorCase, decoded);
            default:
                return OrvoAPIError(errorCase, decoded ? *decoded : built);
        }
    }
    // Reached when the code is in no table entry. The payload is still passed on, so a 400 with an
    // unfamiliar code keeps both the number 400 and the service's details.
    return unexpected(status, decoded);
}

// Empty only when there is no payload. A payload from the flat form or from the status gives an
// empty string instead, so a caller that needs a real ID must check for both.
std::optional<std::string> OrvoAPIError::requestID() const {
    if (!serverError_) return std::nullopt;
    return serverError_->requestID;
}

bool OrvoAPIError::isTransient() const {
    // A case not listed counts as lasting. That includes `internalError`, `unexpected` and
    // `transport`, even when the status behind them was in the 500 range, and also a case newly
    // added to the enum.
    switch (case_) {
        case Case::rateLimited:
        case Case::providerError:
        case Case::providerTimeout:
        case Case::serviceUnavailable:
        case Case::offline:
        case Case::timedOut:
            return true;
        default:
            return false;
    }
}

std::string OrvoAPIError::userDescription() const {
    // A refused profile field has nothing to do with a meeting's length.
    if (case_ == Case::requestTooLarge && violation_ &&
        violation_->kind == RequestLimits::Violation::Kind::fieldInvalid &&
        (violation_->name == "display_name" || violation_->name == "locale")) {
        return std::string(infoOf(Case::badRequest).userText);
    }
    // This must come before the table lookup, which would give the general sentence of
    // `transport`.
    if (proxyStatus_) return platform::http::proxyRefusalText(*proxyStatus_);
    return std::string(infoOf(case_).userText);
}

bool OrvoAPIError::operator==(const OrvoAPIError& other) const {
    // A detail field added to the class has to be added here too, or errors that differ only in it
    // would compare equal.
    return case_ == other.case_ && serverError_ == other.serverError_ &&
           retryAfter_ == other.retryAfter_ && number_ == other.number_ &&
           violation_ == other.violation_ && proxyStatus_ == other.proxyStatus_;
}

// The view stays valid without an error object, because it refers to the constant table.
std::string_view caseName(OrvoAPIError::Case errorCase) {
    return infoOf(errorCase).name;
}

}  // namespace OrvoBackend::API
