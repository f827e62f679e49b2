/*
 * Table-driven checks of two readers: parseHTTPDate, which turns a date text into seconds since
 * 1970, and retryAfterSeconds, which turns a header into a wait counted from a given time. Text
 * that can't be read must come back as nullopt.
 */
#include "Http/HttpDate.h"

#include <gtest/gtest.h>

namespace platform::http {
namespace {

TEST(HttpDate, ReadsTheOneFormServersSend) {
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777.0},
        {"Sun, 06 Nov 1994 08:49:37 UTC", 784111777.0},
        {"Tue, 01 Jan 2030 00:00:00 GMT", 1893456000.0},
        {"Thu, 29 Feb 2024 12:00:00 GMT", 1709208000.0},
        {"Sun, 31 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 CET", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMTx", std::nullopt},
        {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
        {"Xyz, 06 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Now 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 0x Nov 1994 08:49:37 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Whole seconds of this size are exact in a double, so plain equality needs no tolerance.
        EXPECT_EQ(parseHTTPDate(c.text), c.seconds);
    }
}

Headers headersWith(std::string name, std::string value) {
    Headers headers;
    headers.add(std::move(name), std::move(value));
    return headers;
}

TEST(HttpDate, RetryAfterReadsSecondsAndDates) {
    // 1 Jan 2030 00:00:00 UTC.
    const double now = 1893456000;
    // A plain number is the wait itself, while a date has `now` taken off: 1893456150 - 1893456000
    // = 150. An hour-old date would give -3600, and 0 is expected instead.
    const struct {
        const char* value;
        std::optional<double> seconds;
    } cases[] = {
        {"120", 120.0},
        {" 7 ", 7.0},
        {"0", 0.0},
        {"Tue, 01 Jan 2030 00:02:30 GMT", 150.0},
        // A date gone by: at once.
        {"Mon, 31 Dec 2029 23:00:00 GMT", 0.0},
        {"-5", std::nullopt},
        {"inf", std::nullopt},
        {"soon", std::nullopt},
        {"Tue, 31 Feb 2030 00:00:00 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(retryAfterSeconds(headersWith("retry-after", c.value), now), c.seconds);
    }
    // An absent header reads like an unreadable one, distinct from 0, which means no wait.
    EXPECT_EQ(retryAfterSeconds(headersWith("Content-Type", "text/plain"), now), std::nullopt);
}

}  // namespace
}  // namespace platform::http
