#pragma once
// The dates servers put in headers, and the wait a Retry-After asks for.

#include "Http/Response.h"

#include <optional>
#include <string_view>

namespace platform::http {

// "Sun, 06 Nov 1994 08:49:37 GMT" (UTC accepted for GMT) as seconds since
// 1970; day and month names are English whatever the process locale. None
// for another form or a day the month does not have.
std::optional<double> parseHTTPDate(std::string_view text);

// The Retry-After's wait in seconds from wallNow (seconds since 1970): a
// finite, non-negative number of seconds as it stands, a date as the time
// left until it (0 once past). None without a readable header.
std::optional<double> retryAfterSeconds(const Headers& headers, double wallNow);

}  // namespace platform::http
