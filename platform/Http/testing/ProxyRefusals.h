#pragma once
// The proxy refusals the tests put the app through, with the sentence every
// surface shows for each and the few words of a model row.

namespace platform::http::testing {

struct ProxyRefusal {
    int status;
    const char* text;
    const char* reason;
};

inline constexpr ProxyRefusal proxyRefusals[] = {
    {407,
     "Orvo can\u2019t get through this computer\u2019s proxy: it asks for a password (HTTP 407). "
     "Check the proxy settings, then try again.",
     "the proxy asks for a password (HTTP 407)"},
    {403,
     "Orvo can\u2019t get through this computer\u2019s proxy: it refused the connection (HTTP "
     "403). Check the proxy settings, then try again.",
     "the proxy refused the connection (HTTP 403)"},
};

}  // namespace platform::http::testing
