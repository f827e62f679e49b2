// The service errors: mapping of every status and body form, Retry-After,
// transient cases and user texts; the request-limit violations' sentences.

#include "OrvoBackend/API/APIError.h"

#include "Http/Response.h"
#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <optional>

namespace OrvoBackend::API {
namespace {

using Case = OrvoAPIError::Case;
using platform::http::Headers;
using RequestLimits::Violation;

// Checks how a status, a body and headers become one `OrvoAPIError`, and what that error then
// tells its callers: its payload, request ID, wait time, whether it is transient, and its text.
// `OrvoAPIError::from` and `retryAfter` take the current time as an argument, so the results do
// not depend on the clock. A code in the body is decisive when it can be read, and the status
// serves as the fallback. The last test covers the sentences of the request-limit violations and
// their equality, on which comparisons of whole errors depend.
Headers headers(std::initializer_list<std::pair<std::string, std::string>> entries) {
    Headers h;
    for (const auto& [name, value] : entries) h.add(name, value);
    return h;
}

// Crosses 15 statuses with 7 body forms. The code in each body is the status's own default, so the
// case must be the same for all seven forms and only the payload may differ. Bodies whose code
// disagrees with the status are left to the next test.
TEST(OrvoAPIError, EveryStatusAndBodyForm) {
    struct Status {
        long status;
        Case errorCase;
        bool builtWithoutBody;  // else the payload is absent without a usable body
        const char* reason;
    };
    const Status statuses[] = {
        {400, Case::badRequest, true, "Bad Request"},
        {401, Case::unauthorized, false, ""},
        {402, Case::budgetExceeded, true, "Payment Required"},
        {403, Case::forbidden, true, "Forbidden"},
        {404, Case::notFound, true, "Not Found"},
        {409, Case::conflict, true, "Conflict"},
        {413, Case::payloadTooLarge, true, "Content Too Large"},
        {422, Case::invalidModelOutput, true, "Unprocessable Content"},
        {429, Case::rateLimited, false, ""},
        {500, Case::internalError, false, ""},
        {502, Case::providerError, true, "Bad Gateway"},
        {503, Case::serviceUnavailable, false, ""},
        {504, Case::providerTimeout, false, ""},
        {418, Case::unexpected, false, ""},
        {501, Case::unexpected, false, ""},
    };
    for (const auto& s : statuses) {
        const std::string code = OrvoAPIError::defaultCode(s.status);
        const std::string nested =
            R"({"error":{"code":")" + code + R"(","message":"m","request_id":"r7"}})";
        const std::string nestedNullID =
            R"({"error":{"code":")" + code + R"(","message":"m","request_id":null}})";
        const std::string flat = R"({"error":")" + code + R"(","message":"flat m"})";
        const std::string flatBare = R"({"error":")" + code + R"("})";
        // The payload expected when the body is of no use: the default code with the status's
        // reason phrase as the message, or nothing. For an empty 404 that is the code for 404,
        // `Not Found` and an empty request ID.
        const std::optional<ServerError> built =
            s.builtWithoutBody ? std::optional<ServerError>(ServerError{code, s.reason, ""})
                               : std::nullopt;
        struct Form {
            std::string body;
            std::optional<ServerError> payload;
        };
        // The nested form needs its message and a non-null request ID. With a null ID the whole
        // body is disregarded, so even its message `m` gives way to the reason phrase. The flat
        // form is more tolerant: without a message it still decodes, with an empty text.
        const Form forms[] = {
            {nested, ServerError{code, "m", "r7"}},
            {nestedNullID, built},
            {flat, ServerError{code, "flat m", ""}},
            {flatBare, ServerError{code, "", ""}},
            {"", built},
            {"<html>busy</html>", built},
            {R"({"error":{"code":")" + code + R"("}})", built},  // neither form
        };
        for (const auto& form : forms) {
            const auto error = OrvoAPIError::from(s.status, form.body, Headers{}, 0);
            SCOPED_TRACE(std::to_string(s.status) + " " + form.body);
            EXPECT_EQ(error.errorCase(), s.errorCase);
            // An unknown code keeps the decoded error; a known one without a
            // body takes the status's fallback.
            const bool decodedForm =
                form.body == nested || form.body == flat || form.body == flatBare;
            if (s.errorCase == Case::unexpected || s.errorCase == Case::rateLimited) {
                EXPECT_EQ(error.serverError(), decodedForm ? form.payload : std::nullopt);
            } else {
                EXPECT_EQ(error.serverError(), form.payload);
            }
            // Several statuses share this case, here 418 and 501, so the number must be kept in
            // the error to tell them apart.
            if (s.errorCase == Case::unexpected) {
                EXPECT_EQ(error.number(), s.status);
            }
        }
    }
}

TEST(OrvoAPIError, TheBodyCodeBeatsTheStatus) {
    // The code makes this a rate limit despite the status 500, and the wait of 30 seconds is then
    // taken from the header. The header's name is in lower case here and is still found.
    const auto limited = OrvoAPIError::from(
        500, R"({"error":{"code":"rate_limited","message":"slow down","request_id":"abc"}})",
        headers({{"retry-after", "30"}}), 0);
    EXPECT_EQ(limited,
              OrvoAPIError::rateLimited(30, ServerError{"rate_limited", "slow down", "abc"}));
    EXPECT_EQ(limited.requestID(), "abc");
    EXPECT_TRUE(limited.isTransient());

    const auto conflict =
        OrvoAPIError::from(400, R"({"error":"conflict","message":"stale"})", Headers{}, 0);
    EXPECT_EQ(conflict, OrvoAPIError(Case::conflict, ServerError{"conflict", "stale", ""}));
    // The flat form carries no request ID, which reads as an empty string because a payload
    // exists. The 401 below has no payload at all, so there the ID is absent.
    EXPECT_EQ(conflict.requestID(), "");

    // An unknown code is not replaced by the meaning of its status: this 429 becomes `unexpected`,
    // not a rate limit, and keeps both the number and the service's payload.
    const auto odd = OrvoAPIError::from(
        429, R"({"error":{"code":"teapot","message":"m","request_id":"r"}})", Headers{}, 0);
    EXPECT_EQ(odd, OrvoAPIError::unexpected(429, ServerError{"teapot", "m", "r"}));

    const auto unauthorized = OrvoAPIError::from(401, "", Headers{}, 0);
    EXPECT_FALSE(unauthorized.serverError());
    EXPECT_FALSE(unauthorized.requestID());
}

TEST(OrvoAPIError, RetryAfterReadsSecondsAndHTTPDates) {
    const double now = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
    // This local type hides the alias `Case` for the error cases within this test.
    struct Case {
        std::string value;
        std::optional<double> expected;
    };
    // Dates are turned into a wait from `now`: 08:51:07 is 90 seconds after 08:49:37, while
    // 08:00:00 has already passed and gives 0. A negative number of seconds is refused instead of
    // being raised to 0. `inf` is refused too, although common number parsers accept it, and so
    // are a zone other than GMT and a day that November does not have.
    const Case cases[] = {
        {" 12 ", 12.0},
        {"\t1.5", 1.5},
        {"0", 0.0},
        {"-3", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {"Sun, 06 Nov 1994 08:51:07 GMT", 90.0},
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0.0},
        {"Sun, 06 Nov 1994 08:51:07 PST", std::nullopt},
        {"Sun, 31 Nov 1994 08:51:07 GMT", std::nullopt},
    };
    // The same under a decimal-comma locale, which Qt gives the app from the
    // user's: "1.5" is still a second and a half.
    for (const bool comma : {false, true}) {
        // The optional holds the locale only during the second pass and releases it when that pass
        // ends. A parser that follows the C locale would stop at the point in `1.5` and return 1.
        std::optional<platform::testing::CommaDecimalLocale> numbers;
        if (comma) numbers.emplace();
        for (const auto& c : cases) {
            EXPECT_EQ(OrvoAPIError::retryAfter(headers({{"Retry-After", c.value}}), now),
                      c.expected)
                << "'" << c.value << "'" << (comma ? " under a decimal comma" : "");
        }
    }
    EXPECT_EQ(OrvoAPIError::retryAfter(headers({{"RETRY-AFTER", "7"}}), now), 7.0);
    EXPECT_EQ(OrvoAPIError::retryAfter(headers({{"X-Retry", "7"}}), now), std::nullopt);
}

TEST(OrvoAPIError, TransientCasesAndUserTexts) {
    EXPECT_TRUE(OrvoAPIError(Case::providerError).isTransient());
    EXPECT_TRUE(OrvoAPIError(Case::offline).isTransient());
    // An internal error counts as final, unlike a provider error, although both stand for 5xx
    // statuses.
    for (auto quiet : {Case::internalError, Case::cancelled, Case::notSignedIn}) {
        EXPECT_FALSE(OrvoAPIError(quiet).isTransient()) << caseName(quiet);
    }
    EXPECT_FALSE(OrvoAPIError::transport(-1202).isTransient());
    EXPECT_FALSE(OrvoAPIError::invalidResponse(200).isTransient());
    EXPECT_FALSE(OrvoAPIError::unexpected(418, {}).isTransient());

    // A request refused on the device and one the service rejects with 413 show the user the same
    // sentence. The violation's own description is not part of it.
    EXPECT_EQ(OrvoAPIError::requestTooLarge(Violation::noLines()).userDescription(),
              OrvoAPIError(Case::payloadTooLarge).userDescription());
    EXPECT_EQ(OrvoAPIError(Case::notSignedIn).userDescription(),
              "Sign in to Orvo to use AI features.");
    EXPECT_EQ(OrvoAPIError(Case::unauthorized).userDescription(),
              "Sign in to Orvo to use AI features.");
    EXPECT_EQ(OrvoAPIError(Case::forbidden).userDescription(),
              "You don\u2019t have access to this.");
    EXPECT_EQ(OrvoAPIError(Case::serviceUnavailable).userDescription(),
              "Orvo\u2019s AI service is unavailable right now.");
    EXPECT_EQ(OrvoAPIError::unexpected(418, {}).userDescription(),
              "Something went wrong talking to Orvo.");
    // The log text names the case only, never the service's message.
    const auto error = OrvoAPIError(Case::conflict, ServerError{"conflict", "secret words", "r"});
    EXPECT_EQ(std::string(error.what()), "service error: conflict");
}

TEST(RequestLimitViolation, Descriptions) {
    // Positions are zero-based and printed as given, so `lineTextTooLong(0, 4002)` names
    // `lines[0]` first and the length second. Most limits are fixed in the sentence itself, but
    // `bodyTooLarge` receives its limit as the second argument. These factories only record what
    // they are told; they check nothing, as `tooManyLines(1)` below shows.
    const std::pair<Violation, std::string> cases[] = {
        {Violation::noLines(), "no transcript lines"},
        {Violation::tooManyLines(20001), "20001 lines; at most 20000"},
        {Violation::lineTextTooLong(0, 4002), "lines[0].text has 4002 characters; at most 4000"},
        {Violation::lineIDInvalid(3), "lines[3].id must have 1...128 characters"},
        {Violation::speakerTooLong(3), "lines[3].speaker is longer than 200 characters"},
        {Violation::transcriptTooLong(600001),
         "the transcript has 600001 characters; at most 600000"},
        {Violation::tooManyGlossaryTerms(501), "glossary has 501 terms; at most 500"},
        {Violation::glossaryTermTooLong(9), "glossary[9] is longer than 100 characters"},
        {Violation::previousOutlineTooLong(65537),
         "previous has 65537 characters as JSON; at most 65536"},
        {Violation::questionInvalid(0), "question has 0 characters; 1...1000 allowed"},
        {Violation::tooManyHistoryTurns(11), "history has 11 turns; at most 10"},
        {Violation::historyTurnInvalid(2), "history[2] is empty or too long"},
        {Violation::meetingIDMissing(), "meeting_id is empty"},
        {Violation::fieldInvalid("knowledge"), "knowledge is empty or too long"},
        {Violation::bodyTooLarge(5000, 4096), "body is 5000 bytes; at most 4096"},
    };
    for (const auto& [violation, text] : cases) EXPECT_EQ(violation.description(), text);
    // Equality looks at both the kind and the numbers: the first pair shares the number 3 but
    // differs in kind, the second differs only in its count.
    EXPECT_NE(Violation::lineIDInvalid(3), Violation::speakerTooLong(3));
    EXPECT_NE(Violation::tooManyLines(1), Violation::tooManyLines(2));
    // The error compares its violation too. Without that, a test expecting one refused limit would
    // also accept another.
    EXPECT_NE(OrvoAPIError::requestTooLarge(Violation::tooManyLines(1)),
              OrvoAPIError::requestTooLarge(Violation::tooManyLines(2)));
}

}  // namespace
}  // namespace OrvoBackend::API
